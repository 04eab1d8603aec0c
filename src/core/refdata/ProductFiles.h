#pragma once

#include "core/Result.h"
#include "core/refdata/Products.h"

#include <QString>

#include <optional>
#include <vector>

namespace lanshi {

class Database;

/// Writes the whole catalogue, oldest product first, as an xlsx workbook "产品列表" with the
/// columns 助记码, 产品名称, 单位, 单价 (a number shown with two decimals) and 备注, the form the
/// import reads back. Gives the number of products written; a failure leaves no partial file.
Result<int> ExportProductsXlsx(const Database& db, const QString& file);

/// The most product rows one file may bring.
inline constexpr int kMaxImportRows = 100000;
/// The most characters of one text of a product in a file (name, code, unit, remark).
inline constexpr int kMaxImportText = 200;

/// What the import does with a row of the file.
enum class ImportAction {
    Add,      ///< a new product
    Existing, ///< a product of that name is in the catalogue: skipped or updated, as chosen
    Refused   ///< the row has a problem and is not imported
};

/// One product row of the file as the preview shows it.
struct ProductImportRow {
    int line = 0; ///< the row's number in the file, as the spreadsheet shows it
    ProductFields fields;
    QString priceText; ///< the price as the file holds it
    ImportAction action = ImportAction::Add;
    QString problem; ///< why a refused row is not imported
    /// The price the catalogue holds for an existing name: what an update replaces.
    std::optional<double> storedPrice;
    /// What storing does to a price with more than two decimals (see PriceRoundingNotice).
    QString priceNotice;
};

/// A file read for import, before anything is stored.
struct ProductImportPlan {
    QString file;
    /// "Excel工作簿", "CSV文件（UTF-8）", "CSV文件（GBK）", …
    QString formatName;
    /// Whether the file has these columns; updating a product leaves those it lacks as stored.
    bool hasCode = false;
    bool hasUnit = false;
    bool hasRemark = false;
    std::vector<ProductImportRow> rows;

    int count(ImportAction action) const;
    /// The rows that are imported and whose price is rounded on storing.
    int roundedPrices() const;
};

/// Reads a chosen xlsx or CSV file for import. Its first row names the columns (产品名称 or
/// 名称, 单价 or 价格 are needed; 助记码, 单位, 备注 may be there, in any order). Every later
/// row is checked: a missing name, a missing price or one that is no money text (see
/// ParseMoneyText: "￥1,280.00" is read as a spreadsheet shows it), an over-long text, or a name
/// that an earlier row of the file already has refuses the row with its problem; a name the
/// catalogue holds (letter case of A-Z ignored, as on adding) marks it as existing, with the
/// price stored for it. A price with
/// more than two decimals gets its notice. Texts are trimmed of blanks. Stores nothing; a file that cannot be read is refused with the reason.
Result<ProductImportPlan> ReadProductImport(const Database& db, const QString& file);

/// What to do with rows whose name is already in the catalogue.
enum class ExistingProducts { Skip, Update };

struct ProductImportOutcome {
    int added = 0;
    int updated = 0; ///< rows of the file that changed stored products
    int skipped = 0; ///< rows left out because their name is already in the catalogue
};

/// Stores every row of the plan that is not refused, in one transaction: a new name is added;
/// a name in the catalogue (decided again inside the transaction) is skipped, or its products
/// take the row's price and the texts of the columns the file has. When any statement fails
/// nothing at all is stored.
Result<ProductImportOutcome> ImportProducts(const Database& db, const ProductImportPlan& plan,
                                            ExistingProducts existing);

} // namespace lanshi
