#pragma once

#include "core/Result.h"

#include <QDate>
#include <QString>

namespace lanshi {

class Database;

// Where the numbering lives: the custom prefix and the date switch in the settings file, the begin
// number in the book (tb_ReceiptNumbering), where it moves on in the transaction that stores the
// receipt it numbered. A book that has not numbered a receipt since it got that table takes the
// begin number of the settings file, as older books did. Reads that are given no book (nullptr, or
// a book that is not open) read the settings file alone.

/// The next receipt number: custom prefix + (when the date prefix is on) today as "yyMMdd"
/// + begin number. Changes nothing. A date switch that is no truth value is a conversion failure.
Result<QString> BuildReceiptNO(const Database* db, const QString& iniFile, const QDate& today);

/// The three settings a receipt number is built from, read once, for building several numbers
/// in a row (skipping those that are taken) before anything is stored.
struct ReceiptNOSettings {
    QString prefix;
    bool withDate = false;
    QString beginNum;

    /// The number these settings build on that day (as BuildReceiptNO).
    QString build(const QDate& today) const;
};
/// Reads them; a date switch that is no truth value is a conversion failure (as BuildReceiptNO), a
/// book that cannot be read a database failure.
Result<ReceiptNOSettings> ReadReceiptNOSettings(const Database* db, const QString& iniFile);

/// The largest begin number that can still be advanced (the counter is a 32-bit integer).
inline constexpr qint64 kMaxReceiptBeginNum = 2147483646;

/// The begin number as typed into the number settings, without its blanks at both ends, when it
/// may be stored, full-width digits made half-width: digits 0-9 only, not empty, at most kMaxReceiptBeginNum.
/// Refused otherwise, as a conversion failure whose message is the hint: "提示: 起始数只能是数字！" (empty,
/// or anything but the digits 0-9), "提示: 起始数太大，最大为2147483646！".
Result<QString> CheckReceiptBeginNum(const QString& typed);

/// The stored begin number, unchanged: the book's, else the settings file's.
Result<QString> ReadReceiptBeginNum(const Database* db, const QString& iniFile);

/// The begin number after this one: one added, its width kept with leading zeros. A text that is
/// no whole number is a conversion failure (what AdvanceReceiptBeginNum reports).
Result<QString> NextReceiptBeginNum(const QString& current);

/// Inside the caller's transaction, before a receipt is numbered: makes sure the book holds the
/// begin number (the settings file's when it holds none yet) and holds its row until the
/// transaction ends, so that two programs sharing the book number one receipt after the other (on
/// a server the row is locked; SQLite's writing transaction holds the whole book already). A
/// failure is a database failure (reported).
Status LockReceiptNumbering(const Database& db, const QString& iniFile);

/// Stores the begin number in the book, inside the caller's transaction when there is one; a
/// failure is a database failure (reported).
Status WriteReceiptBeginNum(const Database& db, const QString& beginNum);

/// Adds one to the stored begin number, keeping its width with leading zeros, and stores it in the
/// book. Gives the stored text; a begin number that is no whole number is a conversion failure and
/// stays as it was.
Result<QString> AdvanceReceiptBeginNum(const Database& db, const QString& iniFile);

} // namespace lanshi
