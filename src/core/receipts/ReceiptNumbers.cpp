#include "ReceiptNumbers.h"

#include "data/IniHelper.h"

#include <QRegularExpression>

#include <limits>

namespace lanshi {

namespace {
const QString kMain = QStringLiteral("Main");
} // namespace

Result<bool> ParseBoolText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (number.match(t).hasMatch())
        return t.toDouble() != 0;
    return ConversionError{QStringLiteral("'%1' is not a valid boolean value").arg(text)};
}

Result<QString> BuildReceiptNO(const QString& iniFile, const QDate& today)
{
    const QString prefix = ReadIniString(kMain, QStringLiteral("ReceiptNOPreCustom"), QString(), iniFile);
    const Result<bool> withDate =
        ParseBoolText(ReadIniString(kMain, QStringLiteral("ReceiptNOPreDate"), QString(), iniFile));
    if (!withDate)
        return ConversionError{withDate.error()};
    const QString datePart = withDate.value() ? today.toString(QStringLiteral("yyMMdd")) : QString();
    return prefix + datePart + ReadReceiptBeginNum(iniFile);
}

QString ReadReceiptBeginNum(const QString& iniFile)
{
    return ReadIniString(kMain, QStringLiteral("ReceiptNOBeginNum"), QString(), iniFile);
}

Result<QString> AdvanceReceiptBeginNum(const QString& iniFile)
{
    const QString current = ReadReceiptBeginNum(iniFile);
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    bool ok = integer.match(current).hasMatch();
    const qint64 value = ok ? current.toLongLong(&ok) : 0;
    if (!ok || value < std::numeric_limits<qint32>::min() || value >= std::numeric_limits<qint32>::max())
        return ConversionError{QStringLiteral("''%1'' is not a valid integer value").arg(current)};

    const qint64 next = value + 1;
    QString digits = QString::number(qAbs(next));
    const int width = int(current.size()); // at least as many digits as the stored text had characters
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    const QString text = (next < 0 ? QStringLiteral("-") : QString()) + digits;
    if (!WriteIniString(kMain, QStringLiteral("ReceiptNOBeginNum"), text, iniFile))
        return ConversionError{QStringLiteral("无法保存下一个收据编号到设置文件：%1").arg(iniFile)};
    return text;
}

} // namespace lanshi
