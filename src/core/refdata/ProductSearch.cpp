#include "ProductSearch.h"

#include "Blanks.h"
#include "data/Database.h"
#include "money/Money.h"

namespace lanshi {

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

    const QueryResult rows = db.GetQuery(sql, binds);
    std::vector<ProductMatch> matches;
    matches.reserve(size_t(rows.rowCount()));
    for (int i = 0; i < rows.rowCount(); ++i) {
        matches.push_back({rows.text(i, 0), rows.text(i, 1), rows.text(i, 2),
                           MoneyText(rows.value(i, 3).toDouble()), rows.text(i, 4)});
    }
    return matches;
}

} // namespace lanshi
