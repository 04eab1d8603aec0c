#pragma once

#include "core/money/EntryLine.h"

#include <QString>

namespace lanshi {

/// The columns of the receipt entry grid; column 0 holds the line numbers, grid row r line r + 1.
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

/// The text of a line shown in a grid column (ColProduct to ColRemark).
inline QString& CellOf(EntryLine& line, int column)
{
    switch (column) {
    case ColUnit:
        return line.unit;
    case ColQuantity:
        return line.quantity;
    case ColPrice:
        return line.price;
    case ColAmount:
        return line.amount;
    case ColRemark:
        return line.remark;
    default:
        return line.product;
    }
}

} // namespace lanshi
