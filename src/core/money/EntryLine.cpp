#include "EntryLine.h"

namespace lanshi {

QString& EntryLine::cell(int column)
{
    return const_cast<QString&>(static_cast<const EntryLine*>(this)->cell(column));
}

const QString& EntryLine::cell(int column) const
{
    switch (column) {
    case ColProduct:
        return product;
    case ColUnit:
        return unit;
    case ColQuantity:
        return quantity;
    case ColPrice:
        return price;
    case ColAmount:
        return amount;
    case ColRemark:
        return remark;
    default:
        break;
    }
    static const QString none;
    return none;
}

} // namespace lanshi
