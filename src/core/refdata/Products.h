#pragma once

#include "core/Result.h"
#include "core/refdata/NameLists.h"

#include <QString>

#include <vector>

namespace lanshi {

class Database;

/// What the clerk gives for a product. The window trims code, name and remark; the unit is kept
/// as typed.
struct ProductFields {
    QString code;
    QString name;
    QString unit;
    double price = 0;
    QString remark;
};

/// One product of the catalogue as the product window lists it.
struct ProductRow {
    qint64 id = 0;
    ProductFields fields;
    /// The price in its plain number form as stored ("12.5", "78").
    QString priceText;
};

/// The price typed into the price box or read from a price list: a money text ("12.5", "-3",
/// ".5", "￥1,280.00", see ParseMoneyText) rounded to two decimals, as prices are kept. A lone "-"
/// or ".", an empty box or letters are refused with the hint "提示: 单价格式不正确！"; a price out
/// of range (see IsAmountInRange) with "提示: 单价太大，整数部分最多 12 位！".
Result<double> ParseProductPrice(const QString& text);

/// What storing the price does to it when it has more than two decimals: "单价 0.125 将按 0.13
/// 保存" (the price as given, then as kept); empty when the price is kept as given or is no price.
QString PriceRoundingNotice(const QString& text);

/// The key filter of the price box: true when the typed character may go into a box that holds
/// boxText. Digits always; "." only while the box holds none; "-" only into an empty box. Every
/// other character is dropped (control characters included); the caret and a selection do not
/// matter.
bool PriceKeyAccepted(const QString& boxText, QChar typed);

/// What of a pasted text goes into the price box: its characters one by one as if typed (see
/// PriceKeyAccepted) into a box that holds boxText (the box without its selection), "￥1,280.00"
/// giving "1280.00".
QString PastedPriceText(const QString& boxText, const QString& pasted);

/// Every product, newest first.
Result<std::vector<ProductRow>> ReadProducts(const Database& db);

/// Adds a product as given. Duplicate names are not checked here: windows add with AddProduct.
Status InsertProduct(const Database& db, const ProductFields& product);

/// Adds a product as the product window does: its name without the blanks at both ends, refused
/// when nothing is left or when a product has that name already (letter case of A-Z ignored),
/// as AddName refuses a name.
AddedName AddProduct(const Database& db, const ProductFields& product);

/// Changes every field of the product; a product that is gone is refused without a report.
Status UpdateProduct(const Database& db, qint64 id, const ProductFields& product);

/// Deletes the product; a product that is gone is refused without a report.
Status DeleteProduct(const Database& db, qint64 id);

} // namespace lanshi
