#pragma once

#include "EntryLine.h"
#include "Result.h"

#include <QString>

namespace lanshi {

/// An amount as two-decimal text: optional "-", digits, ".", two decimals, no grouping.
/// Halves round away from zero, decided on the value's first 18 significant digits
/// (0.125 gives "0.13", 2.675 gives "2.67").
QString MoneyText(double amount);

/// Parses a number as the clerk types it: optional sign, digits, optional "." and fraction,
/// optional exponent, blanks around ignored. Anything else is a conversion error
/// "'<text>' is not a valid floating point value".
Result<double> ParseAmount(const QString& text);

/// The amount in Chinese financial capitals, every place written out with its unit
/// (0 gives "零元零角零分"); a negative amount gets one "负" in front.
QString AmountToCapitals(double amount);

/// The character for one money column of a form: the index-th character from the right of the
/// amount text (1 is the last), "￥" just left of the first character, empty further left.
QString MoneyColumnChar(const QString& amountText, int index);

/// What RecalcLineAndTotal did.
struct RecalcOutcome {
    enum class Status {
        Updated, ///< the total was recomputed; totalText holds it
        Skipped, ///< a lone "-" is being typed as the price: nothing changed
        Failed   ///< a number did not parse; error holds the message
    };
    Status status = Status::Skipped;
    QString totalText;
    QString error;
};

/// Recomputes the current line's amount (only when the current column is the quantity or price
/// column and both are filled) and the total of all lines. row counts from 1, column as the grid's.
/// On a conversion error the line amount already written stays and the total is not given.
RecalcOutcome RecalcLineAndTotal(EntryLines& lines, int currentRow, int currentColumn);

} // namespace lanshi
