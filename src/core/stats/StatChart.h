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
///  - rows labelled with a date (a StatKind::Date column) per day, week (labelled with its
///    Monday's date), month
///    or year, the finest of these that gives at most maxPoints points, oldest first; rows whose
///    date cannot be read are summed as one last point "其他";
///  - other rows (or dates spread over more years than maxPoints) per label; when there are
///    still too many labels, the largest maxPoints - 1 of them, largest first, and the rest summed
///    as "其他".
/// The sum of the points is always the table's total (StatTable::totalCents).
StatChartPoints ChartPoints(const StatTable& table, int maxPoints);

/// How a chart writes its amounts: in yuan, or in 万 (ten thousand yuan) once the largest amount
/// reaches 10万, where yuan would run to eight or more digits.
enum class ChartUnit { Yuan, TenThousand };
/// The unit of a chart whose largest amount (by size, either sign) is that many cents.
ChartUnit ChartUnitFor(qint64 largestCents);
/// The unit of a chart of these points.
ChartUnit ChartUnitFor(const std::vector<StatChartPoint>& points);
/// An amount as a chart writes it: grouped digits and two decimals ("1,234.56", "-0.30"), or in
/// 万 with two decimals ("779.02万").
QString ChartAmountText(qint64 cents, ChartUnit unit);
/// A tick of the amount axis: as ChartAmountText but without trailing zero decimals ("20,000",
/// "2.5", "1,500万", "0.5万", "0").
QString ChartTickText(qint64 cents, ChartUnit unit);
/// The ticks of an amount axis that takes in low … high (cents) and zero: round steps (1, 2, 2.5
/// or 5 times a power of ten, at least a cent), about `wanted` of them, from the first tick at or
/// below min(low, 0) to the first at or above max(high, 0). Bars grow from the zero tick.
std::vector<qint64> ChartAxisTicks(qint64 low, qint64 high, int wanted = 5);
/// The text of a point's label on the axis along the points: a stored time of day is left out
/// ("2015-09-13 10:00:00" reads "2015-09-13") unless every point is on the same day, when only
/// the time is left ("10:00"); other labels as they are.
QString ChartAxisText(const QString& label, bool oneDay);
/// True when every point's label is a time on one and the same day (ChartAxisText's oneDay).
bool ChartPointsOnOneDay(const std::vector<StatChartPoint>& points);

} // namespace lanshi
