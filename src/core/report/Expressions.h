#pragma once

#include "core/report/ReportData.h"
#include "core/report/ReportModel.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

namespace lanshi::report {

/// Where in the report an expression is evaluated.
struct ExpressionContext {
    const ReportData* data = nullptr;
    QString currentDataSet; ///< the data source of the master band being printed, if any
    int currentRow = -1;    ///< its row
    int line = 0;           ///< [Line#]: number of the current row in its band, from 1
    int page = 1;           ///< [Page#]
    int totalPages = 1;     ///< [TotalPages#]
    QString copyName;       ///< [CopyName]
    QDateTime now;          ///< [Date], [Time]
    /// Rows of each data source (lower-case name) printed so far: what SUM adds up.
    QHash<QString, int> rowsDone;
    /// … and of them, those printed before the current page began: PAGESUM adds up the rest.
    QHash<QString, int> rowsBeforePage;
};

/// The value of one expression (the text between "[" and "]"). Sets *recognised to false and
/// gives an empty value when the expression cannot be read.
QVariant EvaluateExpression(const QString& expression, const ExpressionContext& context, bool* recognised);

/// A memo's text with every "[…]" expression replaced by its value under the display format;
/// the text around the expressions is printed as it stands. Expressions that cannot be read
/// print empty and are added to *unrecognised.
QString ExpandText(const QString& text, const ExpressionContext& context, FormatKind kind,
                   const QString& formatStr, QSet<QString>* unrecognised);

} // namespace lanshi::report
