#pragma once

#include "core/Result.h"
#include "core/stats/StatChart.h"
#include "core/stats/StatConditions.h"
#include "core/stats/StatTable.h"
#include "core/sheets/FileWrite.h" // WriteFileAtomically, which the writers below end with

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lanshi {

/// What an export writes beside the table.
struct StatExportOptions {
    QString title; ///< the window's caption: sheet and page title
    /// The rows in the order shown (indexes into the table); empty for the table's own order.
    std::vector<int> order;
    /// The xlsx workbook carries a chart of this kind over the table's chart columns.
    std::optional<StatChartKind> chart;
    /// Lines under the title for whoever reads the file without the program: the period, the
    /// conditions, when it was made (StatExportHeading); none for a bare table.
    QStringList heading;
};

/// The heading of an export of a run on these conditions: "统计期间：…", "统计条件：…", the
/// window's own lines (extra, such as "汇总方式：按月"), a note for each empty condition
/// ("注：条件“收据编号”为空：…") and "制表时间：2015年09月13日 14:05".
QStringList StatExportHeading(const StatConditions& conditions, const QStringList& extra,
                              const QDateTime& made);

/// The label of the total row under the rows: "合计（3 项）".
QString StatTotalLabel(const StatTable& table);
/// Whether the total row sums a column: the chart's amount and the counts. Prices and quantities
/// (of different units) are not summed.
bool StatColumnTotalled(const StatTable& table, int column);

/// Every export writes the title, the heading lines, the table with its header row, and under the
/// rows a total row (StatTotalLabel, the sums of the totalled columns).
/// Writes the table as an xlsx workbook: title and heading merged over the table's width, a bold
/// header row frozen with everything above it, numbers as numbers (money with two decimals), the
/// total row as sums (SUM formulas with their values), column widths from the table's.
Status WriteStatXlsx(const QString& file, const StatTable& table, const StatExportOptions& options);
/// Writes the table as a docx document holding one table: bold header row repeated on every
/// page, the grid's alignments, columns as wide as their longest text (header included) so that
/// numbers, dates and receipt numbers never wrap; landscape when that is wider than a portrait
/// page; on a page still too narrow, the columns of words give way first.
Status WriteStatDocx(const QString& file, const StatTable& table, const StatExportOptions& options);
/// Writes the table as an HTML page in UTF-8, every text escaped.
Status WriteStatHtml(const QString& file, const StatTable& table, const StatExportOptions& options);

} // namespace lanshi
