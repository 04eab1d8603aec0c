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

Result<std::vector<ProductMatch>> SearchProducts(const Database& db, const QString& searchText)
{
    const QString text = TrimBlanks(searchText);
    QString sql = QStringLiteral("select Code, Name, Unit, Price, Remark from tb_Product");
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

    std::vector<ProductMatch> matches;
    Statement select(db, sql);
    if (!select.bind(binds))
        return Failure::database();
    while (select.next()) {
        // The price is written as text only for the rows that are shown.
        matches.push_back({select.text(0), select.text(1), select.text(2), select.number(3), select.text(4)});
    }
    if (select.failed())
        return Failure::database();
    return matches;
}

} // namespace lanshi
