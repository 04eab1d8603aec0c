#pragma once

#include "core/Result.h"
#include "core/refdata/Products.h"

#include <QString>

#include <functional>
#include <vector>

namespace lanshi {

class Database;

/// One product found for the picker of the receipt lines.
struct ProductMatch {
    qint64 id = 0;
    QString code;
    QString name;
    QString unit;
    double price = 0;
    QString remark;

    /// The price as two-decimal money text (12.5 gives "12.50").
    QString priceText() const;
};

/// Which of the products found to read: at most `rows` of them (0: all), those older than the
/// product with the ID `before` (0: from the newest). A list reads its first page, then the page
/// after the last product it holds.
struct ProductPage {
    qint64 before = 0;
    int rows = 0;
};

/// The products the picker reads at a time: more than it shows at once, so that ↓ and the scroll
/// bar go on for a while before the next page is read.
constexpr int kProductPickerPageRows = 50;

/// The products whose code or name contains the search text (blanks around it ignored; "%", "_"
/// and the backslash are characters like any other, not wildcards; letters A-Z in either case),
/// newest first; the page says which of them. An empty search text finds every product, a text
/// with a NUL character none.
/// A text of three characters or more is looked up in the search index of the products where the
/// database has it (see ProductSearchIndexNames); what is found is the same either way.
Result<std::vector<ProductMatch>> SearchProducts(const Database& db, const QString& searchText,
                                                 const ProductPage& page = {});

/// Reads a page of the products found by a search text: SearchProducts on a database, for a list
/// that reads on as it scrolls.
using ProductPageReader =
    std::function<Result<std::vector<ProductMatch>>(const QString& searchText, const ProductPage& page)>;

/// The same products as SearchProducts finds, all of them, as the product window lists them (with
/// ID and the price as stored).
Result<std::vector<ProductRow>> SearchProductRows(const Database& db, const QString& searchText);

/// Whether SearchProducts finds searchText through the search index on this database: a text of
/// three characters or more on a database that has the index and its triggers.
bool SearchesThroughIndex(const Database& db, const QString& searchText);

} // namespace lanshi
