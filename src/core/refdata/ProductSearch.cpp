#include "core/refdata/ProductSearch.h"

#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/money/Money.h"
#include "core/text/Blanks.h"

namespace lanshi {

QString ProductMatch::priceText() const
{
    return MoneyText(price);
}

namespace {

/// The index holds every run of three characters: a shorter text is in none of them.
constexpr qsizetype kIndexedLength = 3;

/// The columns of a product as both lists read them, from the product table "p".
const QString kMatchColumns = QStringLiteral("p.ID, p.Code, p.Name, p.Unit, p.Price, p.Remark");

/// True when the search index of the products and every trigger that keeps it current are there:
/// a database of an older layout (a backup restored a moment ago) has none, and an index without
/// its triggers would miss the products added since. Where the engine's own indexes serve "like"
/// (PostgreSQL's trigram indexes), there is no table to search and the products are read by their
/// condition alone.
bool hasProductIndex(const Database& db)
{
    if (!db.dialect().searchIndexIsTable())
        return false;
    static const QStringList names = ProductSearchIndexNames();
    if (names.isEmpty())
        return false;
    QStringList marks;
    QVariantList binds;
    for (const QString& name : names) {
        marks << QStringLiteral("?");
        binds << name;
    }
    Statement found(db, QStringLiteral("select count(*) from sqlite_master where name in (%1)")
                            .arg(marks.join(QStringLiteral(", "))));
    return found.bind(binds) && found.next() && found.integer(0) == names.size();
}

/// Whether the trimmed search text is looked up in the index.
bool throughIndex(const Database& db, const QString& text)
{
    // Counted in characters, as the index cuts them: a character beyond U+FFFF is one, not two.
    return text.toUcs4().size() >= kIndexedLength && hasProductIndex(db);
}

struct SearchQuery {
    QString sql;
    QVariantList binds;
};

/// The query for the products found by the search text, newest first: the picker's rules, written
/// once for every list that searches the catalogue. The index, where it is used, only narrows the
/// products looked at; each of them is then held to the same condition as without it.
SearchQuery searchQuery(const Database& db, const QString& searchText, const ProductPage& page)
{
    const QString text = TrimBlanks(searchText);
    QString from = QStringLiteral("tb_Product p");
    // The column the products are ordered and paged by: the product's ID, or the index's own
    // row number (the same number), which lets the index hand out its rows newest first.
    QString key = QStringLiteral("p.ID");
    QStringList conditions;
    QVariantList binds;
    if (text.contains(QChar(0))) {
        // The engine ends a pattern at its first NUL and would find every product holding what
        // comes before it; no product holds a NUL.
        conditions << QStringLiteral("1 = 0");
    } else if (!text.isEmpty()) {
        if (throughIndex(db, text)) {
            from = QStringLiteral("fts_Product f cross join tb_Product p on p.ID = f.rowid");
            key = QStringLiteral("f.rowid");
            // One phrase: the text as it is, its quotes doubled, never read as the index's own syntax.
            QString phrase = text;
            phrase.replace(QLatin1Char('"'), QLatin1String("\"\""));
            conditions << QStringLiteral("fts_Product match ?");
            binds << QLatin1Char('"') + phrase + QLatin1Char('"');
        }
        // "%" and "_" typed by the clerk are characters to find, not wildcards.
        const QString pattern = SqlDialect::LikeContaining(text);
        const SqlDialect& dialect = db.dialect();
        conditions << QStringLiteral("(%1 or %2)")
                          .arg(dialect.likeIgnoringCase(QStringLiteral("p.Code")),
                               dialect.likeIgnoringCase(QStringLiteral("p.Name")));
        binds << pattern << pattern;
    }
    if (page.before > 0) {
        conditions << key + QStringLiteral(" < ?");
        binds << page.before;
    }
    QString sql = QStringLiteral("select %1 from %2").arg(kMatchColumns, from);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by %1 desc").arg(key);
    if (page.rows > 0) {
        sql += QStringLiteral(" limit ?");
        binds << page.rows;
    }
    return {sql, binds};
}

} // namespace

bool SearchesThroughIndex(const Database& db, const QString& searchText)
{
    return throughIndex(db, TrimBlanks(searchText));
}

Result<std::vector<ProductMatch>> SearchProducts(const Database& db, const QString& searchText,
                                                 const ProductPage& page)
{
    const SearchQuery query = searchQuery(db, searchText, page);
    Statement select(db, query.sql);
    if (!select.bind(query.binds))
        return Failure::database();
    std::vector<ProductMatch> matches;
    if (page.rows > 0)
        matches.reserve(size_t(page.rows));
    while (select.next()) {
        // The price is written as text only for the rows that are shown.
        matches.push_back({select.integer(0), select.text(1), select.text(2), select.text(3),
                           select.number(4), select.text(5)});
    }
    if (select.failed())
        return Failure::database();
    return matches;
}

Result<std::vector<ProductRow>> SearchProductRows(const Database& db, const QString& searchText)
{
    const SearchQuery query = searchQuery(db, searchText, {});
    Statement select(db, query.sql);
    if (!select.bind(query.binds))
        return Failure::database();
    std::vector<ProductRow> rows;
    while (select.next()) {
        rows.push_back({select.integer(0),
                        {select.text(1), select.text(2), select.text(3), select.number(4), select.text(5)},
                        select.text(4)});
    }
    if (select.failed())
        return Failure::database();
    return rows;
}

} // namespace lanshi
