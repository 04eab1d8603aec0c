/*
 * Decides whether a receipt line is blank, ignoring whitespace around each of its six texts.
 */
#include "core/money/EntryLine.h"

namespace lanshi {

bool EntryLine::isEmpty() const
{
    for (const QString* text : {&product, &unit, &quantity, &price, &amount, &remark}) {
        if (!text->trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace lanshi
