#pragma once

#include "core/Result.h"
#include "core/refdata/Products.h"

#include <QString>

#include <vector>

namespace lanshi {

class Database;

/// One product found for the picker of the receipt lines.
struct ProductMatch {
    QString code;
    QString name;
    QString unit;
    double price = 0;
    QString remark;

    /// The price as two-decimal money text (12.5 gives "12.50").
    QString priceText() const;
};

/// The products whose code or name contains the search text (blanks around it ignored; "%", "_"
/// and the backslash are characters like any other, not wildcards), newest first. An empty search text
/// finds every product.
Result<std::vector<ProductMatch>> SearchProducts(const Database& db, const QString& searchText);

/// The same products as SearchProducts finds, as the product window lists them (with ID and the
/// price as stored).
Result<std::vector<ProductRow>> SearchProductRows(const Database& db, const QString& searchText);

} // namespace lanshi
