/*
 * Converts between a stored receipt and the entry form's text fields. The header and lines are
 * copied field by field, with money and quantities turned into display text. A product chosen in
 * the picker is written into a single line.
 */
#include "core/receipts/ReceiptEntry.h"

#include "core/money/Money.h"
#include "core/refdata/ProductSearch.h"

namespace lanshi {

ReceiptEntryHeader EntryHeaderOf(const StoredReceipt& receipt)
{
    const ReceiptHeader& h = receipt.header;
    ReceiptEntryHeader entry;
    entry.receiptNO = h.receiptNO;
    entry.date = receipt.date;
    entry.time = receipt.time;
    entry.payUnit = h.payUnit;
    entry.payType = h.payType;
    entry.accountant = h.accountant;
    entry.payee = h.payee;
    // Both the money text and the capitals come from the one stored total, so they always agree.
    entry.totalText = MoneyText(h.totalMoney);
    entry.totalBigText = AmountToCapitals(h.totalMoney);
    entry.remark = h.remark;
    return entry;
}

EntryLines EntryLinesOf(const StoredReceipt& receipt)
{
    EntryLines lines;
    // The entry has a fixed number of lines: extra stored lines are dropped, and entry lines past
    // the stored count stay as default-constructed.
    const size_t count = std::min(receipt.lines.size(), lines.size());
    for (size_t k = 0; k < count; ++k) {
        const ReceiptLine& stored = receipt.lines[k];
        EntryLine& line = lines[k];
        line.product = stored.product;
        line.unit = stored.proUnit;
        // Format 'g' with 15 significant digits drops trailing zeros and the binary rounding tail
        // of the double, so 2.0 prints "2" and 0.1 prints "0.1".
        line.quantity = QString::number(stored.num, 'g', 15);
        line.price = MoneyText(stored.price);
        line.amount = MoneyText(stored.subTotal);
        line.remark = stored.remark;
    }
    return lines;
}

void FillLineWithProduct(EntryLine& line, const ProductMatch& product, bool withRemark)
{
    line.product = product.name;
    line.unit = product.unit;
    line.quantity = QStringLiteral("1");
    // The amount equals the price because the quantity was just set to 1.
    line.price = product.priceText();
    line.amount = product.priceText();
    // Without withRemark the line keeps whatever remark it already had.
    if (withRemark)
        line.remark = product.remark;
}

} // namespace lanshi
