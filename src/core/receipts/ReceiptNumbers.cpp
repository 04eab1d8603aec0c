#include "core/receipts/ReceiptNumbers.h"

#include "core/data/Settings.h"
#include "core/text/TextValues.h"

#include <QRegularExpression>

#include <limits>

namespace lanshi {

Result<QString> BuildReceiptNO(const QString& iniFile, const QDate& today)
{
    const QString prefix = ReadSetting(iniFile, Settings::ReceiptNOPreCustom);
    const Result<bool> withDate = ParseBoolText(ReadSetting(iniFile, Settings::ReceiptNOPreDate));
    if (!withDate.ok())
        return Failure::conversion(QStringLiteral("收据编号的日期前缀设置") + withDate.error());
    const QString datePart = withDate.value() ? today.toString(QStringLiteral("yyMMdd")) : QString();
    return prefix + datePart + ReadReceiptBeginNum(iniFile);
}

QString ReadReceiptBeginNum(const QString& iniFile)
{
    return ReadSetting(iniFile, Settings::ReceiptNOBeginNum);
}

Result<QString> AdvanceReceiptBeginNum(const QString& iniFile)
{
    const QString current = ReadReceiptBeginNum(iniFile);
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
    const QString text = (next < 0 ? QStringLiteral("-") : QString()) + digits;
    if (const Status stored = WriteSetting(iniFile, Settings::ReceiptNOBeginNum, text); !stored)
        return Failure::file(QStringLiteral("无法保存下一个收据编号。") + stored.error());
    return text;
}

} // namespace lanshi
