#pragma once

#include <QString>

#include <array>

namespace lanshi {

/// A receipt has at most this many lines.
inline constexpr int kEntryLineCount = 40;

/// One line of a receipt being typed, as the texts the clerk sees.
struct EntryLine {
    QString product;
    QString unit;
    QString quantity;
    QString price;
    QString amount;
    QString remark;

    /// True when nothing at all is typed into the line.
    bool isEmpty() const;
    void clear() { *this = EntryLine(); }
    bool operator==(const EntryLine&) const = default;
};

using EntryLines = std::array<EntryLine, kEntryLineCount>;

} // namespace lanshi
