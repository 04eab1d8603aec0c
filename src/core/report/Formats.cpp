/*
 * Turns report values into printed text. ToNumber and ToDateTime convert a QVariant when they can,
 * and PlainText prints it with no format. DisplayText picks FormatNumber for a numeric format
 * containing "%", FormatFloat for other numeric formats and FormatDateTime for date formats, and
 * falls back to PlainText when the value does not convert. FormatFloat and FormatNumber both round
 * through fixedDigits, which works on the 17-digit decimal text of the double, and groupThousands
 * adds the commas. The functions keep no state beyond compiled regular expressions.
 */
#include "core/report/Formats.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace lanshi::report {

namespace {

/// Digits of |value| with exactly `decimals` decimals. Halves round away from zero, decided on
/// the value's 17 significant digits: 0.125 gives "0.13", 2.675 (stored as 2.67499…) "2.67".
QString fixedDigits(double value, int decimals)
{
    // The sign is dropped here; callers add "-" themselves, so rounding is symmetric about zero.
    value = std::abs(value);
    // Infinity and NaN come back as QString::number prints them, without rounding.
    if (!std::isfinite(value))
        return QString::number(value);
    // Sixteen decimals in exponent form give 17 significant digits, enough to tell any two doubles
    // apart.
    const QString e = QString::number(value, 'e', 16); // d.dddddddddddddddde±XX
    const qsizetype ePos = e.indexOf('e');
    const QString digits = e.left(ePos).remove('.');
    // Example: 1234.5 gives "1.2345000000000000e+03", so digits is "12345000000000000" and
    // pointPos is 4, splitting into "1234" and "5000000000000". A pointPos of 0 or less means the
    // value is below 1, and frac gets that many leading zeros.
    const int pointPos = e.mid(ePos + 1).toInt() + 1; // digits before the decimal point
    QString whole, frac;
    if (pointPos <= 0) {
        whole = QStringLiteral("0");
        frac = QString(-pointPos, '0') + digits;
    } else if (pointPos >= digits.size()) {
        whole = digits + QString(pointPos - digits.size(), '0');
    } else {
        whole = digits.left(pointPos);
        frac = digits.mid(pointPos);
    }
    // Only the first dropped digit decides rounding. Example: 0.125 to 2 decimals has digits
    // "12500000000000000" and pointPos 0, so whole is "0", frac starts "125", next is '5' and kept
    // "012" becomes "013", printed "0.13".
    const QChar next = frac.size() > decimals ? frac[decimals] : QChar('0');
    // leftJustified pads with zeros when frac has fewer digits than requested decimals.
    QString kept = (whole + frac.left(decimals)).leftJustified(whole.size() + decimals, '0');
    // Adds one at the last kept digit, turning 9s into 0s as the carry moves left; when every
    // digit was 9, a leading 1 is added: "999" becomes "1000".
    if (next >= '5') {
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            kept.prepend('1');
    }
    const qsizetype wholeSize = kept.size() - decimals;
    QString out = kept.left(wholeSize);
    // Removes leading zeros but always keeps the last digit, so a whole part of "000" becomes "0".
    out.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
    if (decimals > 0)
        out += '.' + kept.mid(wholeSize);
    return out;
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits left, counting
        // itself: "1234567" gives "1,234,567". The input must hold digits only, with no sign or
        // point.
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The digit pattern runs from the first to the last of 0, #, . and , outside quotes. Whatever
// precedes it is the prefix, whatever follows is the suffix.
QString formatSection(const QString& section, double value, bool withSign)
{
    // prefix, digit pattern, suffix; quoted text in the prefix and suffix is printed without quotes
    qsizetype first = -1, last = -1;
    bool quoted = false;
    QChar quote;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (quoted) {
            if (c == quote)
                quoted = false;
            continue;
        }
        if (c == '\'' || c == '"') {
            quoted = true;
            quote = c;
            continue;
        }
        if (c == '0' || c == '#' || c == '.' || c == ',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    auto unquote = [](QString s) {
        s.remove('\'');
        s.remove('"');
        return s;
    };
    // A section without digit characters prints as its own text, quotes removed, and the value is
    // not shown.
    if (first < 0)
        return unquote(section);
    const QString prefix = unquote(section.left(first));
    const QString suffix = unquote(section.mid(last + 1));
    const QString digits = section.mid(first, last - first + 1);
    const qsizetype dot = digits.indexOf('.');
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString fracPart = dot < 0 ? QString() : digits.mid(dot + 1);
    // Each '0' after the point is a decimal always shown, and each '#' one shown only when not
    // zero. Example "#,##0.0#": decimals 1 to 2, at least 1 integer digit, grouped. For 1234.5
    // this gives "1234.50", trimmed to "1,234.5".
    const int minDecimals = int(fracPart.count('0'));
    const int maxDecimals = minDecimals + int(fracPart.count('#'));
    const int minInt = int(intPart.count('0'));
    const bool grouping = intPart.contains(',');

    QString text = fixedDigits(value, maxDecimals);
    QString whole = text, frac;
    if (const qsizetype d = text.indexOf('.'); d >= 0) {
        whole = text.left(d);
        frac = text.mid(d + 1);
    }
    while (frac.size() > minDecimals && frac.endsWith('0'))
        frac.chop(1);
    // The integer part loses all its leading zeros and is padded back to minInt, so "#.##" prints
    // 0.5 as ".5".
    whole.remove(QRegularExpression(QStringLiteral("^0+")));
    while (whole.size() < minInt)
        whole.prepend('0');
    if (grouping)
        whole = groupThousands(whole);
    QString out = whole;
    if (!frac.isEmpty())
        out += '.' + frac;
    // "-" is printed only for a negative value that still shows a nonzero digit, so -0.001 under
    // "0.00" prints "0.00". The sign goes before the prefix.
    const bool negative = withSign && value < 0 && (out.contains(QRegularExpression("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

} // namespace

QString FormatFloat(const QString& pattern, double value)
{
    // Three sections mean positive;negative;zero. A negative or zero section prints without an
    // automatic sign, so "0.00;(0.00)" prints -3 as "(3.00)". An empty or absent section falls
    // back to the first one, which does add "-". The zero check comes first and also catches -0.0.
    const QStringList sections = pattern.split(';');
    if (sections.size() >= 3 && value == 0 && !sections[2].isEmpty())
        return formatSection(sections[2], value, false);
    if (sections.size() >= 2 && value < 0 && !sections[1].isEmpty())
        return formatSection(sections[1], value, false);
    return formatSection(sections[0], value, true);
}

QString FormatDateTime(const QString& pattern, const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Month and weekday names for mmm, mmmm, ddd and dddd come from the Chinese locale, whatever
    // the system locale is.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QString out;
    bool afterHour = false;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    // Counts the run of the same letter, ignoring case, starting at the current position.
    auto run = [&](QChar c) {
        qsizetype k = i;
        while (k < n && pattern[k].toLower() == c)
            ++k;
        return int(k - i);
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = pattern[i].toLower();
        // Quoted text is copied without its quotes. An unterminated quote runs to the end of the
        // pattern, and afterHour is left as it was.
        if (c == '\'' || c == '"') {
            const qsizetype end = pattern.indexOf(pattern[i], i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        int count = 0;
        switch (c.unicode()) {
        case 'y':
            count = run(c);
            // One or two y's print the last two digits of the year; three or more print all of it.
            out += count >= 3 ? QString::number(date.year()) : two(date.year() % 100);
            afterHour = false;
            break;
        case 'm':
            count = run(c);
            // Right after an h token, "m" or "mm" means minutes. Only letter tokens reset
            // afterHour, so "hh:mm" reads minutes while "dd/mm" reads the month. Three or more m's
            // after an hour still print a month name.
            if (afterHour && count <= 2)
                out += count == 2 ? two(time.minute()) : QString::number(time.minute());
            else if (count >= 4)
                out += chinese.monthName(date.month(), QLocale::LongFormat);
            else if (count == 3)
                out += chinese.monthName(date.month(), QLocale::ShortFormat);
            else
                out += count == 2 ? two(date.month()) : QString::number(date.month());
            afterHour = false;
            break;
        case 'd':
            count = run(c);
            if (count >= 4)
                out += chinese.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (count == 3)
                out += chinese.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += count == 2 ? two(date.day()) : QString::number(date.day());
            afterHour = false;
            break;
        case 'h':
            // Runs longer than two are cut to two, and the remaining letters start a new token:
            // "hhh" prints the hour twice.
            count = std::min(run(c), 2);
            out += count == 2 ? two(time.hour()) : QString::number(time.hour());
            afterHour = true;
            break;
        // "n" always means minutes, whatever comes before it.
        case 'n':
            count = std::min(run(c), 2);
            out += count == 2 ? two(time.minute()) : QString::number(time.minute());
            afterHour = false;
            break;
        case 's':
            count = std::min(run(c), 2);
            out += count == 2 ? two(time.second()) : QString::number(time.second());
            afterHour = false;
            break;
        default:
            // Any other character is copied in its original case, one at a time.
            count = 1;
            out += pattern[i];
            break;
        }
        i += count;
    }
    return out;
}

QString FormatNumber(const QString& pattern, double value)
{
    // Only the first "%" item is formatted; the width, optional precision and kind letter are
    // captured, and the case of the letter does not matter.
    static const QRegularExpression item(QStringLiteral("%(-?)(\\d*)(?:\\.(\\d+))?([dfngseDFNGSE])"));
    const QRegularExpressionMatch m = item.match(pattern);
    // "%%" becomes "%" only when the pattern holds no item.
    if (!m.hasMatch())
        return QString(pattern).replace(QLatin1String("%%"), QLatin1String("%"));
    const bool leftAlign = !m.captured(1).isEmpty();
    const int width = m.captured(2).toInt();
    const bool hasPrecision = !m.captured(3).isEmpty();
    // The precision is capped at 18 decimals.
    const int precision = std::min(m.captured(3).toInt(), 18);
    const QChar kind = m.captured(4).at(0).toLower();
    QString text;
    switch (kind.unicode()) {
    case 'd':
        text = (value < 0 ? QStringLiteral("-") : QString()) + fixedDigits(value, 0);
        break;
    case 'f':
    case 'n': {
        // f and n default to 2 decimals. Example: "%.2n" with 1234567.891 gives "1,234,567.89".
        const int decimals = hasPrecision ? precision : 2;
        QString digits = fixedDigits(value, decimals);
        if (kind == 'n') {
            const qsizetype dot = digits.indexOf('.');
            digits =
                groupThousands(dot < 0 ? digits : digits.left(dot)) + (dot < 0 ? QString() : digits.mid(dot));
        }
        const bool negative = value < 0 && digits.contains(QRegularExpression("[1-9]"));
        text = (negative ? QStringLiteral("-") : QString()) + digits;
        break;
    }
    case 'e':
        // 'e' prints with a capital E and 15 decimals unless a precision is given.
        text = QString::number(value, 'E', hasPrecision ? precision : 15);
        break;
    case 'g':
        // A precision of 0 counts as none and gives 15 significant digits.
        text = QString::number(value, 'g', hasPrecision && precision > 0 ? precision : 15);
        break;
    default:
        text = PlainText(value);
        break;
    }
    // The width only pads, never truncates. Example: "%10.1f" with 3.14159 gives "3.1" padded with
    // seven spaces on the left, or on the right when written "%-10.1f".
    if (text.size() < width)
        text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
    QString out = pattern;
    out.replace(m.capturedStart(), m.capturedLength(), text);
    return out;
}

std::optional<double> ToNumber(const QVariant& value)
{
    // Only numeric types and strings convert; a Bool or a date does not count as a number.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return std::nullopt;
        bool ok = false;
        // Text is read in the C locale, so "1.5" converts and "1,5" does not; non-finite results
        // count as not a number.
        const double d = QLocale::c().toDouble(s, &ok);
        if (ok && std::isfinite(d))
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> ToDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        // The formats are tried in order and the first that gives a valid date-time wins.
        for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                 QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-ddTHH:mm:ss")}) {
            const QDateTime dt = QDateTime::fromString(s, f);
            if (dt.isValid())
                return dt;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString PlainText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole values below 1e15 print without decimals (3.0 gives "3"); any other value prints
        // with up to 15 significant digits, so 2.5 gives "2.5".
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        // Booleans print as "True" and "False"; every remaining type uses QVariant's own text.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString DisplayText(const QVariant& value, FormatKind kind, const QString& formatStr)
{
    // With no format string, or a value that does not convert to the format's kind, the value
    // prints as PlainText.
    if (kind == FormatKind::Numeric && !formatStr.isEmpty()) {
        if (const auto n = ToNumber(value))
            return formatStr.contains('%') ? FormatNumber(formatStr, *n) : FormatFloat(formatStr, *n);
    } else if (kind == FormatKind::DateTime && !formatStr.isEmpty()) {
        if (const auto dt = ToDateTime(value))
            return FormatDateTime(formatStr, *dt);
    }
    return PlainText(value);
}

} // namespace lanshi::report
