#pragma once

#include "core/Result.h"

#include <QDate>
#include <QString>

namespace lanshi {

/// The next receipt number: custom prefix + (when the date prefix is on) today as "yyMMdd"
/// + begin number, all from the settings file. Changes no setting. A date switch that is no
/// truth value is a conversion failure.
Result<QString> BuildReceiptNO(const QString& iniFile, const QDate& today);

/// The three settings a receipt number is built from, read once, for building several numbers
/// in a row (skipping those that are taken) before anything is stored.
struct ReceiptNOSettings {
    QString prefix;
    bool withDate = false;
    QString beginNum;

    /// The number these settings build on that day (as BuildReceiptNO).
    QString build(const QDate& today) const;
};
/// Reads them; a date switch that is no truth value is a conversion failure (as BuildReceiptNO).
Result<ReceiptNOSettings> ReadReceiptNOSettings(const QString& iniFile);

/// The largest begin number that can still be advanced (the counter is a 32-bit integer).
inline constexpr qint64 kMaxReceiptBeginNum = 2147483646;

/// The begin number as typed into the number settings, without its blanks at both ends, when it
/// may be stored, full-width digits made half-width: digits 0-9 only, not empty, at most kMaxReceiptBeginNum. Refused otherwise, as a
/// conversion failure whose message is the hint: "提示: 起始数只能是数字！" (empty, or anything
/// but the digits 0-9), "提示: 起始数太大，最大为2147483646！".
Result<QString> CheckReceiptBeginNum(const QString& typed);

/// The stored begin number, unchanged.
QString ReadReceiptBeginNum(const QString& iniFile);

/// The begin number after this one: one added, its width kept with leading zeros. A text that is
/// no whole number is a conversion failure (what AdvanceReceiptBeginNum reports).
Result<QString> NextReceiptBeginNum(const QString& current);

/// Stores the begin number; a settings file that cannot be written is a file failure.
Status WriteReceiptBeginNum(const QString& iniFile, const QString& beginNum);

/// Adds one to the stored begin number, keeping its width with leading zeros, and stores it.
/// Gives the stored text; a begin number that is no whole number is a conversion failure and
/// stays as it was; a settings file that cannot be written is a file failure.
Result<QString> AdvanceReceiptBeginNum(const QString& iniFile);

} // namespace lanshi
