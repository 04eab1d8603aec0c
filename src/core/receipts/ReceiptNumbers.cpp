#include "core/receipts/ReceiptNumbers.h"

#include "core/data/Settings.h"
#include "core/text/Blanks.h"
#include "core/text/TextValues.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace lanshi {

Result<ReceiptNOSettings> ReadReceiptNOSettings(const QString& iniFile)
{
    ReceiptNOSettings settings;
    settings.prefix = ReadSetting(iniFile, Settings::ReceiptNOPreCustom);
    const Result<bool> withDate = ParseBoolText(ReadSetting(iniFile, Settings::ReceiptNOPreDate));
    if (!withDate.ok())
        return Failure::conversion(QStringLiteral("收据编号的日期前缀设置") + withDate.error());
    settings.withDate = withDate.value();
    settings.beginNum = ReadReceiptBeginNum(iniFile);
    return settings;
}

QString ReceiptNOSettings::build(const QDate& today) const
{
    const QString datePart = withDate ? today.toString(QStringLiteral("yyMMdd")) : QString();
    return prefix + datePart + beginNum;
}

Result<QString> BuildReceiptNO(const QString& iniFile, const QDate& today)
{
    const Result<ReceiptNOSettings> settings = ReadReceiptNOSettings(iniFile);
    if (!settings)
        return settings.failure();
    return settings->build(today);
}

Result<QString> CheckReceiptBeginNum(const QString& typed)
{
    // Full-width digits, as a Chinese input method types them, are the digits they look like.
    const QString text = TrimBlanks(NormalizeNumberText(typed));
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digitsOnly)
        return Failure::conversion(QStringLiteral("提示: 起始数只能是数字！"));
    bool inRange = false;
    if (text.toLongLong(&inRange) > kMaxReceiptBeginNum || !inRange)
        return Failure::conversion(QStringLiteral("提示: 起始数太大，最大为%1！").arg(kMaxReceiptBeginNum));
    return text;
}

QString ReadReceiptBeginNum(const QString& iniFile)
{
    return ReadSetting(iniFile, Settings::ReceiptNOBeginNum);
}

Result<QString> NextReceiptBeginNum(const QString& current)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    bool ok = integer.match(current).hasMatch();
    const qint64 value = ok ? current.toLongLong(&ok) : 0;
    if (!ok || value < std::numeric_limits<qint32>::min() || value > kMaxReceiptBeginNum)
        return Failure::conversion(QStringLiteral("收据起始编号“%1”不是有效的整数。").arg(current));

    const qint64 next = value + 1;
    QString digits = QString::number(qAbs(next));
    const int width = int(current.size()); // at least as many digits as the stored text had characters
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return (next < 0 ? QStringLiteral("-") : QString()) + digits;
}

Status WriteReceiptBeginNum(const QString& iniFile, const QString& beginNum)
{
    if (const Status stored = WriteSetting(iniFile, Settings::ReceiptNOBeginNum, beginNum); !stored)
        return Failure::file(QStringLiteral("无法保存下一个收据编号。") + stored.error());
    return {};
}

Result<QString> AdvanceReceiptBeginNum(const QString& iniFile)
{
    const Result<QString> next = NextReceiptBeginNum(ReadReceiptBeginNum(iniFile));
    if (!next)
        return next;
    if (const Status stored = WriteReceiptBeginNum(iniFile, next.value()); !stored)
        return stored.failure();
    return next;
}

} // namespace lanshi
