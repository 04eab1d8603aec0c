#pragma once

#include "core/receipts/ReceiptStore.h"
#include "core/money/EntryLine.h"

namespace lanshi {

struct ProductMatch;

/// A stored receipt as the entry shows it again: the header fields (the stored total in money
/// text, the stored capitals) …
ReceiptEntryHeader EntryHeaderOf(const StoredReceipt& receipt);

/// … and its lines: stored line k in line k, the quantity as the plain number it is ("2", "1.5"),
/// price and amount in money text. Lines beyond the entry's forty are left out.
EntryLines EntryLinesOf(const StoredReceipt& receipt);

/// A product picked for a line: its name, unit and price go in, the quantity becomes 1 and the
/// amount the price; its remark too when asked (a click on the picker takes it, Enter does not).
void FillLineWithProduct(EntryLine& line, const ProductMatch& product, bool withRemark);

} // namespace lanshi
