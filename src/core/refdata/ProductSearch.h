#pragma once

#include <QString>

#include <vector>

namespace lanshi {

class Database;

/// One product found for the picker of the receipt lines.
struct ProductMatch {
    QString code;
    QString name;
    QString unit;
    QString priceText; ///< the price as two-decimal money text
    QString remark;
};

/// The products whose code or name contains the search text (blanks around it ignored; "%" and
/// "_" act as wildcards), newest first. An empty search text finds every product.
/// A failed select is reported and gives no products.
std::vector<ProductMatch> SearchProducts(const Database& db, const QString& searchText);

} // namespace lanshi
