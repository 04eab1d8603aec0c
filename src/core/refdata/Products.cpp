/*
 * Handles product prices, and reads and writes the product table. Typed or pasted price text is
 * filtered character by character by PriceKeyAccepted and PastedPriceText. ParseProductPrice then
 * validates the text and rounds it to cents, and PriceRoundingNotice reports when that rounding
 * changes the value. Reading goes through the product search with an empty text. Writes are single
 * statements through WriteOneRow, and AddProduct adds a name check through AddNamedRow.
 */
#include "core/refdata/Products.h"

#include "core/data/RowWrite.h"
#include "core/data/Statement.h"
#include "core/money/Money.h"
#include "core/refdata/ProductSearch.h"
#include "core/text/Blanks.h"
#include "core/text/TextValues.h"

namespace lanshi {

Result<double> ParseProductPrice(const QString& text)
{
    const Result<double> price = ParseMoneyText(text);
    if (!price)
        return Failure::conversion(QStringLiteral("提示: 单价格式不正确！"));
    // The range is checked on the parsed value, before rounding.
    if (!IsAmountInRange(price.value()))
        return Failure::conversion(QStringLiteral("提示: 单价太大，整数部分最多 %1 位！").arg(kMaxIntegerDigits));
    // Prices are kept rounded to two decimals, as the receipt lines show them.
    return RoundTypedToCents(price.value());
}

QString PriceRoundingNotice(const QString& text)
{
    const Result<double> price = ParseProductPrice(text);
    // The || ensures ParseMoneyText is read only when ParseProductPrice succeeded, which requires
    // that same parse to succeed. An unchanged value gives no notice.
    if (!price || price.value() == ParseMoneyText(text).value())
        return {};
    return QStringLiteral("单价 %1 将按 %2 保存").arg(TrimBlanks(text), MoneyText(price.value()));
}

bool PriceKeyAccepted(const QString& boxText, QChar typed)
{
    if (typed >= QLatin1Char('0') && typed <= QLatin1Char('9'))
        return true;
    if (typed == QLatin1Char('.'))
        return !boxText.contains(QLatin1Char('.'));
    // A minus is accepted only as the first character.
    if (typed == QLatin1Char('-'))
        return boxText.isEmpty();
    return false;
}

QString PastedPriceText(const QString& boxText, const QString& pasted)
{
    QString box = boxText;
    QString accepted;
    for (const QChar c : pasted) {
        if (PriceKeyAccepted(box, c)) {
            // Accepted characters are appended to the working box, so later checks see them.
            // Pasting "1.2.3" into an empty box gives "1.23" because the second "." is rejected.
            box += c;
            accepted += c;
        }
    }
    return accepted;
}

Result<std::vector<ProductRow>> ReadProducts(const Database& db)
{
    return SearchProductRows(db, QString());
}

Status InsertProduct(const Database& db, const ProductFields& p)
{
    return WriteOneRow(db,
                       QStringLiteral("insert into tb_Product (Code, Name, Unit, Price, Remark)"
                                      " values (?, ?, ?, ?, ?)"),
                       {p.code, p.name, p.unit, p.price, p.remark});
}

AddedName AddProduct(const Database& db, const ProductFields& product)
{
    // AddNamedRow checks the typed name and passes the name to store into the callback. The
    // callback inserts a copy of the product with that name.
    return AddNamedRow(db, kProductTable, TypedName(product.name), [&](const QString& name) {
        ProductFields checked = product;
        checked.name = name;
        return InsertProduct(db, checked);
    });
}

Status UpdateProduct(const Database& db, qint64 id, const ProductFields& p)
{
    return WriteOneRow(
        db,
        QStringLiteral("update tb_Product set Code = ?, Name = ?, Unit = ?, Price = ?, Remark = ?"
                       " where ID = ?"),
        {p.code, p.name, p.unit, p.price, p.remark, id});
}

Status DeleteProduct(const Database& db, qint64 id)
{
    return WriteOneRow(db, QStringLiteral("delete from tb_Product where ID = ?"), {id});
}

} // namespace lanshi
