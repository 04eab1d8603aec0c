#include "ProductSearch.h"

#include "Blanks.h"
#include "data/Database.h"
#include "data/DirectSelect.h"
#include "money/Money.h"

namespace lanshi {

QString ProductMatch::priceText() const
{
    return MoneyText(price);
}

std::vector<ProductMatch> SearchProducts(const Database& db, const QString& searchText)
{
    const QString text = TrimBlanks(searchText);
    QString sql = QStringLiteral("select Code, Name, Unit, Price, Remark from tb_Product");
    QVariantList binds;
    if (!text.isEmpty()) {
        const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
        sql += QStringLiteral(" where Code like ? or Name like ?");
        binds << pattern << pattern;
    }
    sql += QStringLiteral(" order by ID desc");

    std::vector<ProductMatch> matches;
    SelectRows(db, sql, binds, [&matches](const SelectedRow& row) {
        // The price is written as text only for the rows that are shown.
        matches.push_back({row.text(0), row.text(1), row.text(2), row.number(3), row.text(4)});
    });
    return matches;
}

} // namespace lanshi
