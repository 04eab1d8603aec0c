/*
 * Turns amounts into the two-decimal text a receipt shows and into Chinese financial capitals, and
 * reads and checks the numbers a clerk types. Rounding to hundredths works on printed decimal
 * digits in hundredthsDigits rather than on the binary value. MoneyText and RoundTypedToCents
 * build on those digits, and IsAmountInRange measures the length of MoneyText's result. RecalcLine
 * stores each line's amount as money text of quantity × price, and EntryTotal parses those texts
 * again to sum them.
 */
#include "core/money/Money.h"

#include "core/text/TextValues.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lanshi {

namespace {

// One digit before the point and 17 after it in the %e text that hundredthsDigits reads.
constexpr int kSignificantDigits = 18;

// Shared by RecalcLine and EntryTotal when a product or a sum passes IsAmountInRange's limit.
const QString kTooLarge = QStringLiteral("数值太大，无法计算金额。");

/// Decimal digits of |amount| rounded to hundredths, as the integer number of hundredths.
std::string hundredthsDigits(double amount, int significantDigits = kSignificantDigits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significantDigits - 1, std::fabs(amount));
    std::string digits;
    digits += buf[0];
    // Drops the point of "d.ddd…e±xx", so digits holds significantDigits digits, the first nonzero
    // unless the amount is zero.
    digits.append(buf + 2, size_t(significantDigits - 1));
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);

    // digits d1 d2 ... stand for 0.d1d2... x 10^(exponent+1); keeping `keep` of them leaves hundredths.
    const int keep = exponent + 1 + 2;
    // Too small to reach half a hundredth: 0.0001 has exponent -4, so keep is -1.
    if (keep < 0)
        return "0";
    // Every digit lies at or above hundredths, so zeros fill the rest: 1e20 gives 10^22
    // hundredths.
    if (keep >= significantDigits)
        return digits + std::string(size_t(keep - significantDigits), '0');

    // The first dropped digit decides, so halves go away from zero. keep may be 0: 0.005 (exponent
    // -3) rounds its empty kept part up to "1", one hundredth.
    const bool roundUp = digits[size_t(keep)] >= '5';
    std::string kept = digits.substr(0, size_t(keep));
    if (roundUp) {
        // Carry: trailing 9s become 0s, and a leading 1 is added when all were 9, so "999" becomes
        // "1000".
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9')
            kept[size_t(i--)] = '0';
        if (i >= 0)
            ++kept[size_t(i)];
        else
            kept.insert(kept.begin(), '1');
    }
    // Leading zeros come from an amount of 0, whose kept digits are "000".
    const size_t firstNonZero = kept.find_first_not_of('0');
    return firstNonZero == std::string::npos ? "0" : kept.substr(firstNonZero);
}

// Indexed by a character's digitValue.
const QChar kCapitalDigits[10] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
// Units of places -2 to 11; places beyond keep the last unit.
const QChar kCapitalUnits[14] = {u'分', u'角', u'元', u'拾', u'佰', u'千', u'万',
                                 u'拾', u'佰', u'千', u'亿', u'十', u'佰', u'千'};

} // namespace

QString MoneyText(double amount)
{
    // NaN and infinities print as zero.
    if (!std::isfinite(amount))
        return QStringLiteral("0.00");
    // Most amounts are whole cents already (typed, stored, or a sum of such): their hundredfold
    // lies next to a whole number, the very number the rounding below arrives at. Written straight
    // from it, without printing eighteen digits first.
    const double hundredfold = amount * 100.0;
    // Example: 12.5 gives hundredfold 1250 and cents 1250, written as "12", ".", "5", "0".
    if (std::fabs(hundredfold) < 1e13) {
        const double nearest = std::round(hundredfold);
        if (std::fabs(hundredfold - nearest) < 1e-4) {
            const auto cents = qint64(std::fabs(nearest));
            QString text = QString::number(cents / 100);
            text += QLatin1Char('.');
            text += QLatin1Char(char('0' + cents % 100 / 10));
            text += QLatin1Char(char('0' + cents % 10));
            // The sign follows the rounded cents, so -0.0000001 gives "0.00", not "-0.00".
            return nearest < 0 ? QLatin1Char('-') + text : text;
        }
    }
    std::string digits = hundredthsDigits(amount);
    // A value that rounds to nothing loses its sign here too.
    const bool negative = amount < 0 && digits != "0";
    // Padding gives the point a digit before it: 5 hundredths becomes "005", then "0.05".
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, 1, '.');
    return (negative ? QStringLiteral("-") : QString()) + QString::fromLatin1(digits.c_str());
}

double RoundTypedToCents(double value)
{
    if (!std::isfinite(value))
        return value;
    // A typed number keeps 15 significant digits exactly: its halves are decided on those.
    const double hundredths = std::strtod(hundredthsDigits(value, 15).c_str(), nullptr);
    return (value < 0 ? -hundredths : hundredths) / 100;
}

bool IsAmountInRange(double value)
{
    // "999999999999.99": the integer digits, the point and two decimals.
    return std::isfinite(value) && MoneyText(std::fabs(value)).size() <= kMaxIntegerDigits + 3;
}

Result<double> ParseAmount(const QString& text)
{
    // A parse failure passes through with ParseNumberText's own message; only a parsed value is
    // range-checked.
    const Result<double> value = ParseNumberText(text);
    if (value && !IsAmountInRange(value.value()))
        return Failure::conversion(
            QStringLiteral("“%1”太大：整数部分最多 %2 位。").arg(text).arg(kMaxIntegerDigits));
    return value;
}

Result<double> ParseMoneyText(const QString& text)
{
    const auto refused = [&text] {
        return Failure::conversion(QStringLiteral("“%1”不是有效的数字。").arg(text));
    };
    QString t = NormalizeNumberText(HalfWidthText(text)).trimmed();
    QString sign;
    // A sign is taken only while none has been taken, so it may stand before or after the currency
    // mark. In "-￥-5" the second "-" stays in t and is refused below.
    const auto takeSign = [&] {
        if (sign.isEmpty() && (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))) {
            sign = t.left(1);
            t = t.mid(1).trimmed();
        }
    };
    takeSign();
    // The \s* removes blanks between the mark and the number, and case is ignored, so "rmb 12"
    // leaves "12".
    static const QRegularExpression currency(QStringLiteral("^(?:\\x{FFE5}|\\x{00A5}|RMB|CNY)\\s*"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = currency.match(t); m.hasMatch()) {
        t = t.mid(m.capturedLength());
        takeSign();
    }
    if (t.contains(QLatin1Char(','))) {
        // t must begin with a digit, which the sign removal above allows: "12,345.5" becomes
        // "12345.5", while "1234,567" fails because its first group has four digits.
        static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(?:,\\d{3})+(?:\\.\\d*)?$"));
        if (!grouped.match(t).hasMatch())
            return refused();
        t.remove(QLatin1Char(','));
    }
    // Only the number itself is left: no second sign, no blank inside.
    if (t.isEmpty() || t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+') || t != t.trimmed())
        return refused();
    // The sign goes back in front for ParseNumberText, but its failure message is replaced by the
    // uniform refusal.
    const Result<double> value = ParseNumberText(sign + t);
    if (!value)
        return refused();
    return value;
}

QString AmountToCapitals(double amount)
{
    const QString text = MoneyText(std::fabs(amount));
    QString out;
    // The loop walks the money text from the right, starting at place -2 for the 分 digit and
    // skipping the point: 10.5 ("10.50") gives 壹拾零元伍角零分.
    int place = -2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.'))
            continue;
        const int unit = std::min(place + 2, int(std::size(kCapitalUnits)) - 1);
        out.prepend(kCapitalUnits[unit]);
        out.prepend(kCapitalDigits[c.digitValue()]);
        ++place;
    }
    // No 负 when the amount rounds to 0.00, as -0.001 does.
    if (amount < 0 && text != QLatin1String("0.00"))
        out.prepend(u'负');
    return out;
}

QString AmountToStandardCapitals(double amount)
{
    static const QChar digitUnits[4] = {QChar(), u'拾', u'佰', u'仟'};
    const QString text = MoneyText(std::fabs(amount));
    // The integer part drops the point and the two decimals, which are read as jiao and fen.
    const QString integer = text.left(text.size() - 3);
    const int jiao = text.at(text.size() - 2).digitValue();
    const int fen = text.at(text.size() - 1).digitValue();

    // Integer part: a run of zeros between written digits becomes one 零, also across 万 and 亿;
    // zeros at the end of the integer part are not written.
    QString out;
    bool pendingZero = false;
    const int length = int(integer.size());
    // A zero integer part writes nothing, not even 元: 0.5 gives 伍角整 and 0.05 gives 伍分.
    if (integer != QLatin1String("0")) {
        for (int i = 0; i < length; ++i) {
            const int place = length - 1 - i; // 0: 元
            const int digit = integer.at(i).digitValue();
            if (digit == 0) {
                pendingZero = true;
            } else {
                if (pendingZero && !out.isEmpty())
                    out += u'零';
                pendingZero = false;
                out += kCapitalDigits[digit];
                if (!digitUnits[place % 4].isNull())
                    out += digitUnits[place % 4];
            }
            // The end of a group of four names the group when any of its digits is written.
            if (place % 4 == 0 && place > 0) {
                // The window covers places place+3 down to place. For 100010000 the 1 at place 8
                // adds 亿 (group 2), and the 1 at place 4 adds 万 after 零, giving 壹亿零壹万元整.
                const int groupStart = std::max(0, i - 3);
                bool written = false;
                for (int k = groupStart; k <= i; ++k)
                    written = written || integer.at(k) != u'0';
                if (written) {
                    const int group = place / 4;
                    if (group % 2 == 1)
                        out += u'万';
                    // Group 2 is 亿 alone; group 3 would give 万亿.
                    out += QString(group / 2, u'亿');
                }
            }
        }
        out += u'元';
    }

    if (jiao == 0 && fen == 0) {
        out += out.isEmpty() ? QStringLiteral("零元整") : QStringLiteral("整");
    } else {
        if (jiao != 0) {
            out += kCapitalDigits[jiao];
            out += u'角';
        } else if (!out.isEmpty()) {
            out += u'零'; // 元 followed by 分 with no 角
        }
        if (fen != 0) {
            out += kCapitalDigits[fen];
            out += u'分';
        } else {
            out += u'整';
        }
    }
    if (amount < 0 && text != QLatin1String("0.00"))
        out.prepend(u'负');
    return out;
}

QString AmountToCapitals(double amount, CapitalsForm form)
{
    return form == CapitalsForm::Standard ? AmountToStandardCapitals(amount) : AmountToCapitals(amount);
}

QString MoneyColumnChar(const QString& amountText, int index)
{
    const int length = int(amountText.size());
    // Example for "12.50": index 1 is "0", 3 is the point, 5 is "1", 6 is "￥", and 0 or 7 is
    // empty.
    if (index >= 1 && index <= length)
        return amountText.at(length - index);
    if (index == length + 1)
        return QStringLiteral("￥");
    return QString();
}

bool IsPartialNumber(const QString& text)
{
    // Empty text matches too, so a blank quantity or price counts as partial.
    static const QRegularExpression partial(QStringLiteral("^[+-]?\\.?$"));
    return partial.match(NormalizeNumberText(text).trimmed()).hasMatch();
}

QString AtLine(int lineNumber, const QString& message)
{
    return QStringLiteral("第 %1 行的").arg(lineNumber) + message;
}

Result<LineAmount> RecalcLine(EntryLine& line)
{
    // An amount that does not follow from what the line shows now must not stand in the total.
    if (IsPartialNumber(line.quantity) || IsPartialNumber(line.price)) {
        line.amount.clear();
        return LineAmount::Waiting;
    }
    const Result<double> quantity = ParseAmount(line.quantity);
    const Result<double> price = ParseAmount(line.price);
    // The short-circuit keeps value() from being read on a failed result. The amount is cleared
    // before any failure returns.
    if (!quantity || !price || !IsAmountInRange(quantity.value() * price.value()))
        line.amount.clear();
    if (!quantity)
        return Failure::conversion(QStringLiteral("数量") + quantity.error());
    if (!price)
        return Failure::conversion(QStringLiteral("单价") + price.error());
    // In-range factors can still leave the range: 10000000 × 1000000 is 1e13, with 14 integer
    // digits, and is refused.
    const double amount = quantity.value() * price.value();
    if (!IsAmountInRange(amount))
        return Failure::conversion(kTooLarge);
    // MoneyText rounds the product: 3 × 0.125 gives "0.38".
    line.amount = MoneyText(amount);
    return LineAmount::Computed;
}

Result<QString> EntryTotal(const EntryLines& lines)
{
    double total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank amounts, including those RecalcLine cleared, add nothing.
        if (lines[i].amount.trimmed().isEmpty())
            continue;
        const Result<double> amount = ParseAmount(lines[i].amount);
        // The first bad line stops the sum, with its number counted from 1.
        if (!amount)
            return Failure::conversion(AtLine(int(i) + 1, QStringLiteral("金额") + amount.error()));
        total += amount.value();
    }
    // Only the sum is checked here: two lines of 600000000000.00 are each in range, but their
    // total has 13 integer digits.
    if (!IsAmountInRange(total))
        return Failure::conversion(kTooLarge);
    return MoneyText(total);
}

} // namespace lanshi
