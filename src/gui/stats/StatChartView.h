#pragma once

#include "core/stats/StatChart.h"
#include "core/stats/StatTable.h"

#include <QtCharts/QChartView>

#include <vector>

class QCategoryAxis;
class QGraphicsSimpleTextItem;

namespace lanshi {

/// The statistics chart "dbcht1": one series drawn from a result, labelled from the result's label
/// column with its value column as the value. Every kind has the same look: one colour per point
/// from one palette, no 3D. A chart shows at most what can be read, at any size:
///  - beyond kMaxPoints rows (kPieSlices for a pie) the core sums the rows into fewer points
///    (ChartPoints: per day, week, month or year, or the largest and "其他"), and the title says so;
///  - the labels along the points are dates or months (a receipt's time of day is left out), as
///    many as fit whole: upright, turned, or thinned to round steps, laid out again whenever the
///    plot's width changes, so that Qt Charts never cuts one to "...";
///  - the amount axis starts at zero, its ticks and the value texts in money text with grouped
///    digits, in 万 once amounts reach 10万 (ChartAmountText);
///  - a value text is shown only where it is whole: above a bar or inside its end, above (or below)
///    a point, never over another value text, never outside the plot.
class StatChartView final : public QChartView {
    Q_OBJECT
public:
    explicit StatChartView(QWidget* parent = nullptr);

    /// Draws the table as a chart of that kind, titled with the window's caption.
    void draw(const StatTable& table, StatChartKind kind, const QString& title);

    StatChartKind kind() const { return m_kind; }
    /// Points drawn by the series (slices of a pie, "其他" included).
    int pointCount() const { return int(m_points.points.size()); }
    /// The points drawn, as the core summed them from the table.
    const StatChartPoints& points() const { return m_points; }
    /// The value texts made for the points, in point order (none beyond kValueLabelPoints); a
    /// text that has no whole place at the chart's size is hidden, not cut.
    QStringList valueTexts() const;
    /// The items of those texts, for a look at where they stand.
    const std::vector<QGraphicsSimpleTextItem*>& valueTextItems() const { return m_valueTexts; }
    /// The unit of the amounts written on the chart.
    ChartUnit unit() const { return m_unit; }

    /// Points beyond which a bar, line, area or point chart sums its rows.
    static constexpr int kMaxPoints = 200;
    /// Slices beyond which a pie sums its rows.
    static constexpr int kPieSlices = 12;
    /// Points up to which every point carries its value text.
    static constexpr int kValueLabelPoints = 40;

private:
    void drawPie(QChart* chart);
    void drawSeries(QChart* chart, StatChartKind kind);
    /// After every change of the plot area: the axis labels again when the width changed, then
    /// the value texts at their points.
    void plotAreaChanged();
    /// Chooses the points that carry an axis label, and their angle, for a plot this wide.
    void layoutAxisLabels(double plotWidth);
    /// Puts the value texts at their points again.
    void placeValueTexts();

    StatChartKind m_kind = StatChartKind::Bar;
    StatChartPoints m_points;
    ChartUnit m_unit = ChartUnit::Yuan;
    QAbstractSeries* m_valueSeries = nullptr;
    QCategoryAxis* m_axisX = nullptr;
    /// The axis text of every point; empty where it repeats its neighbour's (the same day).
    QStringList m_axisTexts;
    double m_axisWidth = -1;
    std::vector<QGraphicsSimpleTextItem*> m_valueTexts;
};

} // namespace lanshi
