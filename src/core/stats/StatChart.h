#pragma once

#include "core/stats/StatTable.h"

#include <QString>

#include <vector>

namespace lanshi {

/// The kinds of chart the statistics draw.
enum class StatChartKind { Bar, Pie, Line, Area, Point };

/// One point of a chart: its label and its amount in whole cents.
struct StatChartPoint {
    QString label;
    qint64 cents = 0;
};

/// What a chart of a statistics table draws: its points, and how they were summed from the rows.
struct StatChartPoints {
    std::vector<StatChartPoint> points;
    /// Empty when every row is a point of its own; otherwise how the rows were summed, for the
    /// chart's title ("100000 行，按月汇总").
    QString note;

    /// The sum of the points, in whole cents: the table's total, however the rows were summed.
    qint64 totalCents() const;
};

/// The label "其他" of the point that sums the rows left out.
QString StatChartOtherLabel();

/// The points of a chart of the table: its label column as the labels, its value column (money)
/// as the amounts, summed in whole cents. Up to maxPoints rows, every row is a point, in the
/// table's order. Beyond that the rows are summed, so that a chart never draws more than
/// maxPoints points:
///  - rows labelled with a date (a StatKind::Date column) per day, week (from its Monday), month
///    or year, the finest of these that gives at most maxPoints points, oldest first; rows whose
///    date cannot be read are summed as one last point "其他";
///  - other rows (or dates spread over more years than maxPoints) per label; when there are
///    still too many labels, the largest maxPoints - 1 of them, largest first, and the rest summed
///    as "其他".
/// The sum of the points is always the table's total (StatTable::totalCents).
StatChartPoints ChartPoints(const StatTable& table, int maxPoints);

} // namespace lanshi
