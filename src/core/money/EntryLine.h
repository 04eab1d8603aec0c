#pragma once

#include <QString>

#include <array>

namespace lanshi {

/// The columns of the receipt entry grid; column 0 holds the line numbers.
enum EntryColumn : int {
    ColLineNo = 0,
    ColProduct = 1,
    ColUnit = 2,
    ColQuantity = 3,
    ColPrice = 4,
    ColAmount = 5,
    ColRemark = 6,
    EntryColumnCount = 7
};

/// A receipt has at most this many lines.
inline constexpr int kEntryLineCount = 40;

/// One line of the receipt entry grid, as the texts the clerk sees.
struct EntryLine {
    QString product;
    QString unit;
    QString quantity;
    QString price;
    QString amount;
    QString remark;

    /// The text of a grid column (1 to 6).
    QString& cell(int column);
    const QString& cell(int column) const;
    void clear() { *this = EntryLine(); }
};

using EntryLines = std::array<EntryLine, kEntryLineCount>;

} // namespace lanshi
