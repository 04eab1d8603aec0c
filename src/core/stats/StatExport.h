#pragma once

#include "core/Result.h"
#include "core/stats/StatChart.h"
#include "core/stats/StatTable.h"
#include "core/sheets/FileWrite.h" // WriteFileAtomically, which the writers below end with

#include <QString>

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
};

/// Writes the table as an xlsx workbook: a bold, frozen header row, numbers as numbers (money with
/// two decimals), column widths from the table's.
Status WriteStatXlsx(const QString& file, const StatTable& table, const StatExportOptions& options);
/// Writes the table as a docx document holding one table: bold header row repeated on every
/// page, the grid's alignments, landscape when the table is wider than a portrait page.
Status WriteStatDocx(const QString& file, const StatTable& table, const StatExportOptions& options);
/// Writes the table as an HTML page in UTF-8, every text escaped.
Status WriteStatHtml(const QString& file, const StatTable& table, const StatExportOptions& options);

} // namespace lanshi
