#pragma once

#include "core/Result.h"
#include "core/auth/Session.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace lanshi {

class Database;

/// A series of receipt numbers as the numbering makes them: the custom prefix, the date part
/// "yyMMdd" when the date prefix is on, then the running number.
struct NumberSeries {
    QString prefix;
    bool withDate = false;

    /// "SJ + yyMMdd + 序号", "SJ + 序号", "yyMMdd + 序号" or "序号": what the series box shows.
    QString text() const;
    bool operator==(const NumberSeries&) const = default;
};

/// The series a text names: the form text() writes (blanks around "+" optional, "序号" at the end
/// optional), or a bare prefix typed without the date part. None for an empty text or one whose
/// parts are not in that order.
std::optional<NumberSeries> ParseNumberSeries(const QString& text);

/// A receipt number taken apart by a series.
struct NumberParts {
    QString datePart; ///< "260131"; empty for a series without a date part
    QString running;  ///< the running number as written, with its leading zeros
    qint64 value = 0; ///< the running number's value
};

/// The parts of number in the series: the prefix (letter case ignored), the date part (six digits
/// of a real date) when the series has one, then digits only. None for a number of another series.
std::optional<NumberParts> SplitReceiptNO(const NumberSeries& series, const QString& number);

/// The series a number most likely comes from: its trailing digits are the running number, and
/// their first six a date part when they make a date within a month of the receipt's date (when
/// known). None for a number that ends in no digit.
std::optional<NumberSeries> GuessNumberSeries(const QString& number, const QDate& receiptDate = {});

/// What became of a number of a series.
enum class NumberState {
    Issued,  ///< 已开: stored, not voided
    Voided,  ///< 已作废: stored and voided
    Deleted, ///< 已删除: not stored; the log holds its delete entry
    Missing, ///< 缺号: not stored, and the log does not say it was deleted
};

/// "已开", "已作废", "已删除", "缺号".
QString NumberStateName(NumberState state);

/// One line of the check: a number, or a run of missing numbers too long to list one by one.
struct NumberCheckRow {
    QString receiptNO; ///< a run: "SJ0005 – SJ0998"; a date part that cannot be told: "??????"
    NumberState state = NumberState::Issued;
    qint64 numbers = 1; ///< how many numbers the line stands for (more only for a run of missing ones)
    QString date;       ///< the receipt's date "yyyy-MM-dd"; empty when none is known
    std::optional<double> amount;
    QString actor;  ///< who issued, voided or deleted it
    QString moment; ///< when, "yyyy-MM-dd HH:mm:ss"
    QString note;   ///< the void reason, what was deleted, or what is known of a missing number
};

/// Missing runs longer than this are one line (a begin number changed by hand leaves such runs).
inline constexpr qint64 kMaxListedMissingRun = 20;

/// The result of a check.
struct NumberCheck {
    NumberSeries series;
    QDate from;
    QDate to;
    std::vector<NumberCheckRow> rows; ///< in the order of the series

    /// How many numbers are in the state (runs counted by their numbers).
    qint64 count(NumberState state) const;
    /// "共 12 个编号：已开 8，作废 1，删除 2，缺号 1"
    QString countsText() const;
};

/// The series of the numbers dated in the range (stored ones by their date, deleted ones by the
/// date the log kept of them), by prefix and then without the date part first.
Result<std::vector<NumberSeries>> NumberSeriesInRange(const Database& db, const QDate& from, const QDate& to);

/// Every number of the series dated in the range, in the order of its running number (by date part
/// first): issued and voided ones as stored (the void columns give who, when and why), deleted ones
/// from the log's delete entries, and the numbers between them that are neither as missing. Gaps are
/// sought only between the first and the last number of the series in the range; a running number
/// that falls back (the begin number set lower by hand) starts afresh and leaves no gap. A number
/// deleted and then stored again is issued. A series without a date part leaves out the numbers
/// whose digits begin with one (GuessNumberSeries): they are the dated series'. Refused for a user
/// who is no administrator: the log's entries say who deleted what.
Result<NumberCheck> CheckReceiptNumbers(const Database& db, const Session& session,
                                        const NumberSeries& series, const QDate& from, const QDate& to);

} // namespace lanshi
