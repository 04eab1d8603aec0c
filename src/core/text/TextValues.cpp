#include "core/text/TextValues.h"

#include <QRegularExpression>

#include <cmath>

namespace lanshi {

bool IsNumberText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text.trimmed()).hasMatch();
}

Result<double> ParseNumberText(const QString& text)
{
    bool ok = false;
    double value = 0;
    if (IsNumberText(text))
        value = text.trimmed().toDouble(&ok);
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
        return t.toDouble() != 0;
    return Failure::conversion(QStringLiteral("“%1”不是有效的真假值。").arg(text));
}

} // namespace lanshi
