#pragma once

#include "core/money/EntryLine.h"
#include "core/Result.h"

#include <QString>

namespace lanshi {

/// An amount as two-decimal text: optional "-", digits, ".", two decimals, no grouping.
/// Halves round away from zero, decided on the value's first 18 significant digits
/// (0.125 gives "0.13", 2.675 gives "2.67").
QString MoneyText(double amount);

/// The value rounded to hundredths as the decimal number that was typed: halves away from zero,
/// decided on its first 15 significant digits, which a typed number keeps exactly (12.345 gives
/// 12.35 and 2.675 gives 2.68, where MoneyText sees the binary value's 2.67499…).
double RoundTypedToCents(double value);

/// Quantities, prices, amounts and totals have at most this many digits before the point: a REAL
/// column keeps 15 significant digits exactly (12 and two decimals), and the capitals name places
/// up to 千亿.
inline constexpr int kMaxIntegerDigits = 12;

/// True when the value, rounded to hundredths, has at most kMaxIntegerDigits before the point.
bool IsAmountInRange(double value);

/// Parses a number as the clerk types it (see ParseNumberText): anything else is the conversion
/// failure "“<text>”不是有效的数字。", and a number out of range (see IsAmountInRange) the
/// conversion failure "“<text>”太大：整数部分最多 12 位。".
Result<double> ParseAmount(const QString& text);

/// Reads a money text as the clerk types it or as a spreadsheet shows it: a number as
/// ParseNumberText reads it, after a currency sign ("￥", "¥", "RMB", "CNY", full-width forms too,
/// blanks after it allowed; a sign may stand before or after it) and with thousands separators
/// ("," or "，") only where they belong: one to three digits, then groups of three up to the point
/// ("1,280.00" is 1280, "1,28" and "12,80" are no number). Anything else is the conversion failure
/// "“<text>”不是有效的数字。". Nothing is rounded here.
Result<double> ParseMoneyText(const QString& text);

/// The amount in Chinese financial capitals, every place written out with its unit
/// (0 gives "零元零角零分"); a negative amount gets one "负" in front.
QString AmountToCapitals(double amount);

/// The amount in the standard form of financial capitals used by banks: places of value only,
/// one "零" for a run of zeros inside the number, "整" after 元 or 角 when nothing follows
/// (80 gives "捌拾元整", 1005.05 "壹仟零伍元零伍分", 100000 "壹拾万元整", 0 "零元整").
QString AmountToStandardCapitals(double amount);

/// The two forms of capitals a receipt can carry.
enum class CapitalsForm {
    EveryPlace = 0, ///< AmountToCapitals: every place written with its unit (the default)
    Standard = 1    ///< AmountToStandardCapitals
};

/// The capitals of the amount in the chosen form.
QString AmountToCapitals(double amount, CapitalsForm form);

/// The character for one money column of a form: the index-th character from the right of the
/// amount text (1 is the last), "￥" just left of the first character, empty further left.
QString MoneyColumnChar(const QString& amountText, int index);

/// True for what the clerk may have typed so far on the way to a number: nothing, a lone sign,
/// a lone "." or a sign and "." ("-", ".", "-.", full-width ones too).
bool IsPartialNumber(const QString& text);

/// What RecalcLine did with the line.
enum class LineAmount {
    Computed, ///< amount = quantity × price, in money text
    Waiting   ///< quantity or price is not complete yet: the amount is empty until it is
};

/// Recomputes the line's amount from its quantity and price. Partial input (see IsPartialNumber)
/// is not an error: the line waits with its amount empty. A quantity or price that is no number
/// or out of range, or a product out of range, is a conversion failure naming the field
/// ("单价“1x”不是有效的数字。") and empties the amount too: no amount stands that does not follow
/// from the numbers shown.
Result<LineAmount> RecalcLine(EntryLine& line);

/// The sum of the lines' amounts (empty amounts count 0) as money text. An amount that is no
/// number, or a sum out of range, is a conversion failure naming the line.
Result<QString> EntryTotal(const EntryLines& lines);

/// "第 n 行的" in front of a message about one field of line n (from 1).
QString AtLine(int lineNumber, const QString& message);

} // namespace lanshi
