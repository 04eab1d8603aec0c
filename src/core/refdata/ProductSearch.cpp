#include "core/refdata/ProductSearch.h"

#include "core/data/Database.h"
#include "core/data/Statement.h"
#include "core/money/Money.h"
#include "core/text/Blanks.h"

namespace lanshi {

QString ProductMatch::priceText() const
{
    return MoneyText(price);
}

namespace {

struct SearchQuery {
    QString sql;
    QVariantList binds;
};

/// The query for the products found by the search text, newest first: the picker's rules, written
/// once for every list that searches the catalogue.
SearchQuery searchQuery(const QString& columns, const QString& searchText)
{
    const QString text = TrimBlanks(searchText);
    QString sql = QStringLiteral("select %1 from tb_Product").arg(columns);
    QVariantList binds;
    if (!text.isEmpty()) {
        // "%" and "_" typed by the clerk are characters to find, not wildcards.
        QString literal = text;
        literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('%'), QLatin1String("\\%"))
            .replace(QLatin1Char('_'), QLatin1String("\\_"));
        const QString pattern = QLatin1Char('%') + literal + QLatin1Char('%');
        sql += QStringLiteral(" where Code like ? escape '\\' or Name like ? escape '\\'");
        binds << pattern << pattern;
    }
    sql += QStringLiteral(" order by ID desc");
    return {sql, binds};
}

} // namespace

Result<std::vector<ProductMatch>> SearchProducts(const Database& db, const QString& searchText)
{
    const SearchQuery query = searchQuery(QStringLiteral("Code, Name, Unit, Price, Remark"), searchText);
    Statement select(db, query.sql);
    if (!select.bind(query.binds))
        return Failure::database();
    std::vector<ProductMatch> matches;
    while (select.next()) {
        // The price is written as text only for the rows that are shown.
        matches.push_back({select.text(0), select.text(1), select.text(2), select.number(3), select.text(4)});
    }
    if (select.failed())
        return Failure::database();
    return matches;
}

Result<std::vector<ProductRow>> SearchProductRows(const Database& db, const QString& searchText)
{
    const SearchQuery query = searchQuery(QStringLiteral("ID, Code, Name, Unit, Price, Remark"), searchText);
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
