#pragma once

#include "core/Result.h"
#include "core/audit/NumberCheck.h"
#include "core/audit/OperationLog.h"
#include "core/report/ReportData.h"
#include "core/report/ReportDocument.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace lanshi {

class AppPaths;

/// The log window's conditions as its export names them: "日期：2026-01-01 至 2026-01-31",
/// "用户：全部", "操作：作废", "收据编号：全部".
QStringList LogFilterText(const LogFilter& filter);

/// Writes the log rows as an xlsx workbook: the title 操作日志, the conditions, the count and when
/// it was exported over a table of 时间, 用户, 操作, 收据编号, 内容 (the statistics' workbook
/// writer: bold frozen header row, a count row under the rows).
Status WriteLogXlsx(const QString& file, const std::vector<LogRow>& rows, const LogFilter& filter,
                    const QDateTime& made);

/// What is said under the title of the number check's exports and printout: the period, the
/// series, the counts, where gaps are sought, when it was made.
QStringList NumberCheckHeading(const NumberCheck& check, const QDateTime& made);

/// Writes the check as an xlsx workbook: heading over a table of 编号, 状态, 日期, 金额, 操作人,
/// 时间, 原因/说明.
Status WriteNumberCheckXlsx(const QString& file, const NumberCheck& check, const QDateTime& made);

/// The name of the data source of the check's lines in the printout's layout.
inline constexpr const char16_t* kNumberCheckLines = u"frxDsNumbers";
/// The name of the data source of its one row of heading texts.
inline constexpr const char16_t* kNumberCheckHead = u"frxDsCheck";

/// The file of the printout's layout: the one shipped with the program (share/lanshi-receipt/Reports),
/// else the copy in the data folder's report folder.
QString NumberCheckReportFile(const AppPaths& paths);

/// The data the printout's layout is filled with: frxDsCheck (Title, Period, Series, Counts, Note,
/// Made) and frxDsNumbers (ReceiptNO, State, ReceiptDate, Amount, Actor, Moment, Note), a note
/// longer than a printed line holds going on in lines of its own under its number.
report::ReportData NumberCheckReportData(const NumberCheck& check, const QDateTime& made);

/// The check laid out on the pages of the shipped layout; values that still do not fit are named
/// in the document's cuts. A missing or unreadable layout is a report failure.
Result<report::ReportDocument> LayoutNumberCheck(const AppPaths& paths, const NumberCheck& check,
                                                 const QDateTime& made);

} // namespace lanshi
