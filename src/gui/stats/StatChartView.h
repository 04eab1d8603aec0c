#pragma once

#include "core/stats/StatChart.h"
#include "core/stats/StatTable.h"

#include <QtCharts/QChartView>

#include <vector>

class QGraphicsSimpleTextItem;

namespace lanshi {

/// The statistics chart "dbcht1": one series drawn from a result, labelled from the result's label
/// column with its value column as the value. Every kind has the same look: one colour per point
/// from one palette, value texts in money text, no 3D. A chart shows at most what can be read:
/// beyond kMaxPoints rows (kPieSlices for a pie) the core sums the rows into fewer points
/// (ChartPoints: per day, week, month or year, or the largest and "其他"), and the title says so.
/// Axis labels are thinned and turned, value texts left out where they would pile up.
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
    /// The value texts shown at the points, in point order (none beyond kValueLabelPoints).
    QStringList valueTexts() const;

    /// Points beyond which a bar, line, area or point chart sums its rows.
    static constexpr int kMaxPoints = 200;
    /// Slices beyond which a pie sums its rows.
    static constexpr int kPieSlices = 12;
    /// Points up to which every point carries its value text.
    static constexpr int kValueLabelPoints = 40;

private:
    void drawPie(QChart* chart);
    void drawSeries(QChart* chart, StatChartKind kind);
    /// Puts the value texts at their points again (after every change of the plot area).
    void placeValueTexts();

    StatChartKind m_kind = StatChartKind::Bar;
    StatChartPoints m_points;
    QAbstractSeries* m_valueSeries = nullptr;
    std::vector<QGraphicsSimpleTextItem*> m_valueTexts;
};

} // namespace lanshi
