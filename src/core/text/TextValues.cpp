/*
 * Makes typed numbers plain and reads them: full-width digits, signs and points are mapped to
 * ASCII, the text is trimmed, checked against one pattern, and only then converted with
 * std::from_chars. The truth-value reader reuses the same check for its numeric form.
 */
#include "core/text/TextValues.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace lanshi {

QString NormalizeNumberText(const QString& text)
{
    QString plain = text;
    for (QChar& c : plain) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF10' && u <= u'\uFF19')
            c = QChar(u'0' + (u - u'\uFF10'));
        else if (u == u'\uFF0E' || u == u'\u3002')
            c = QLatin1Char('.');
        else if (u == u'\uFF0B')
            c = QLatin1Char('+');
        else if (u == u'\uFF0D' || u == u'\u2212')
            c = QLatin1Char('-');
    }
    return plain;
}

QString HalfWidthText(const QString& text)
{
    QString plain = text;
    for (QChar& c : plain) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF01' && u <= u'\uFF5E')
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == u'\u3000')
            c = QLatin1Char(' ');
    }
    return plain;
}

namespace {

/// True for a plain decimal number, already made half-width and trimmed.
bool isPlainNumber(const QString& plain)
{
    // Accepts "12", "12.", ".5" and "-3e2". Rejects "." and "1e", as both alternatives need a
    // digit and an exponent needs at least one digit; at most one sign is allowed.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(plain).hasMatch();
}

} // namespace

bool IsNumberText(const QString& text)
{
    return isPlainNumber(NormalizeNumberText(text).trimmed());
}

Result<double> ParseNumberText(const QString& text)
{
    const QString plain = NormalizeNumberText(text).trimmed();
    double value = 0;
    bool ok = false;
    if (isPlainNumber(plain)) {
        // Only ASCII digits, sign, point and exponent are left: read as C reads them, correctly
        // rounded and a good deal cheaper than the locale-aware reading of a QString.
        const QByteArray ascii = plain.toLatin1();
        const char* begin = ascii.constData();
        const char* end = begin + ascii.size();
        // std::from_chars does not take a leading '+', so it is stepped over; the pattern has
        // already ruled out a second sign.
        if (*begin == '+')
            ++begin;
        const auto [stop, error] = std::from_chars(begin, end, value);
        // A value out of a double's range returns an error and fails here, and the whole text must
        // be consumed.
        ok = error == std::errc() && stop == end;
    }
    if (!ok || !std::isfinite(value))
        return Failure::conversion(QStringLiteral("“%1”不是有效的数字。").arg(text));
    return value;
}

Result<bool> ParseBoolText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (IsNumberText(t))
        return NormalizeNumberText(t).toDouble() != 0;
    return Failure::conversion(QStringLiteral("“%1”不是有效的真假值。").arg(text));
}

} // namespace lanshi
