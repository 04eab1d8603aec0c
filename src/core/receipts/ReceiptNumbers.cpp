/*
 * Builds receipt numbers from a custom prefix, an optional yyMMdd date and a begin number, and
 * checks, reads and advances that number. The begin number is read from row 1 of
 * tb_ReceiptNumbering when an open database has that row, and from the ini setting otherwise.
 * AdvanceReceiptBeginNum reads the current number, increments it keeping its width, and writes it
 * back as row 1. LockReceiptNumbering touches row 1 without changing an existing number.
 */
#include "core/receipts/ReceiptNumbers.h"

#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/data/Statement.h"
#include "core/text/Blanks.h"
#include "core/text/TextValues.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace lanshi {

Result<ReceiptNOSettings> ReadReceiptNOSettings(const Database* db, const QString& iniFile)
{
    ReceiptNOSettings settings;
    settings.prefix = ReadSetting(iniFile, Settings::ReceiptNOPreCustom);
    const Result<bool> withDate = ParseBoolText(ReadSetting(iniFile, Settings::ReceiptNOPreDate));
    // A boolean setting that does not parse fails the whole read, with the parse error after the
    // setting's name.
    if (!withDate.ok())
        return Failure::conversion(QStringLiteral("收据编号的日期前缀设置") + withDate.error());
    settings.withDate = withDate.value();
    const Result<QString> beginNum = ReadReceiptBeginNum(db, iniFile);
    if (!beginNum)
        return beginNum.failure();
    settings.beginNum = beginNum.value();
    return settings;
}

QString ReceiptNOSettings::build(const QDate& today) const
{
    // The date adds six digits (year in two digits, month, day). Prefix "A", no date and begin
    // number "0012" give "A0012".
    const QString datePart = withDate ? today.toString(QStringLiteral("yyMMdd")) : QString();
    return prefix + datePart + beginNum;
}

Result<QString> BuildReceiptNO(const Database* db, const QString& iniFile, const QDate& today)
{
    const Result<ReceiptNOSettings> settings = ReadReceiptNOSettings(db, iniFile);
    if (!settings)
        return settings.failure();
    return settings->build(today);
}

Result<QString> CheckReceiptBeginNum(const QString& typed)
{
    // Full-width digits, as a Chinese input method types them, are the digits they look like.
    const QString text = TrimBlanks(NormalizeNumberText(typed));
    // Text that is empty after normalising and trimming counts as not digits.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digitsOnly)
        return Failure::conversion(QStringLiteral("提示: 起始数只能是数字！"));
    bool inRange = false;
    // toLongLong clears inRange when the digits overflow a 64-bit integer, so too many digits are
    // refused along with values above the maximum.
    if (text.toLongLong(&inRange) > kMaxReceiptBeginNum || !inRange)
        return Failure::conversion(QStringLiteral("提示: 起始数太大，最大为%1！").arg(kMaxReceiptBeginNum));
    return text;
}

Result<QString> ReadReceiptBeginNum(const Database* db, const QString& iniFile)
{
    // A null or closed database falls back to the ini setting, as does an open one with no row 1.
    if (db && db->isOpen()) {
        Statement select(*db, QStringLiteral("select BeginNum from tb_ReceiptNumbering where ID = 1"),
                         Statement::Reporting::Report, Statement::Preparation::Kept);
        const bool found = select.next();
        if (select.failed())
            return Failure::database();
        if (found)
            return select.text(0);
    }
    return ReadSetting(iniFile, Settings::ReceiptNOBeginNum);
}

Result<QString> NextReceiptBeginNum(const QString& current)
{
    // The pattern allows a sign, so stored texts like "-05" are accepted.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    bool ok = integer.match(current).hasMatch();
    const qint64 value = ok ? current.toLongLong(&ok) : 0;
    if (!ok || value < std::numeric_limits<qint32>::min() || value > kMaxReceiptBeginNum)
        return Failure::conversion(QStringLiteral("收据起始编号“%1”不是有效的整数。").arg(current));

    const qint64 next = value + 1;
    QString digits = QString::number(qAbs(next));
    // The width counts the whole text, sign included. "0099" gives "0100", "-05" gives -4 padded
    // to "004" and then "-004", and "999" grows to "1000" because padding never cuts.
    const int width = int(current.size()); // at least as many digits as the stored text had characters
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return (next < 0 ? QStringLiteral("-") : QString()) + digits;
}

Status WriteReceiptBeginNum(const Database& db, const QString& beginNum)
{
    // The upsert creates row 1 the first time and afterwards replaces its BeginNum.
    Statement upsert(db,
                     QStringLiteral("insert into tb_ReceiptNumbering (ID, BeginNum) values (1, ?) "
                                    "on conflict (ID) do update set BeginNum = excluded.BeginNum"),
                     Statement::Reporting::Report, Statement::Preparation::Kept);
    if (!upsert.bind({beginNum}) || !upsert.exec())
        return Failure::database();
    return {};
}

Status LockReceiptNumbering(const Database& db, const QString& iniFile)
{
    // An update that changes nothing, so that the existing row is locked where rows are.
    Statement lock(db,
                   QStringLiteral("insert into tb_ReceiptNumbering (ID, BeginNum) values (1, ?) "
                                  "on conflict (ID) do update set BeginNum = tb_ReceiptNumbering.BeginNum"),
                   Statement::Reporting::Report, Statement::Preparation::Kept);
    // The ini value is only used if row 1 does not exist yet; an existing row keeps its number.
    if (!lock.bind({ReadSetting(iniFile, Settings::ReceiptNOBeginNum)}) || !lock.exec())
        return Failure::database();
    return {};
}

Result<QString> AdvanceReceiptBeginNum(const Database& db, const QString& iniFile)
{
    // When no row exists the ini value is advanced and the write creates row 1, so later reads
    // come from the database.
    const Result<QString> current = ReadReceiptBeginNum(&db, iniFile);
    if (!current)
        return current;
    const Result<QString> next = NextReceiptBeginNum(current.value());
    if (!next)
        return next;
    if (const Status stored = WriteReceiptBeginNum(db, next.value()); !stored)
        return stored.failure();
    return next;
}

} // namespace lanshi
