#pragma once

#include "core/stats/StatExport.h"
#include "core/stats/StatTable.h"

#include <QtCharts/QChartView>

namespace lanshi {

/// The statistics chart "dbcht1": one series drawn from a result, one point per row, labelled
/// from the result's label column with its value column as the value. Every kind has the same
/// look: one colour per point from one palette, value labels, no 3D. Many rows stay readable:
/// axis labels are thinned and turned, value labels left out where they would pile up, and a pie
/// folds its smallest slices into "其他".
class StatChartView final : public QChartView {
    Q_OBJECT
public:
    explicit StatChartView(QWidget* parent = nullptr);

    /// Draws the table as a chart of that kind, titled with the window's caption.
    void draw(const StatTable& table, StatChartKind kind, const QString& title);

    StatChartKind kind() const { return m_kind; }
    /// Points drawn by the series (slices of a pie, "其他" included).
    int pointCount() const { return m_pointCount; }

    /// Rows beyond which a pie shows the rest as one slice "其他".
    static constexpr int kPieSlices = 12;
    /// Points up to which every point carries its value label.
    static constexpr int kValueLabelPoints = 40;

private:
    void drawPie(QChart* chart, const StatTable& table);
    void drawSeries(QChart* chart, const StatTable& table, StatChartKind kind);

    StatChartKind m_kind = StatChartKind::Bar;
    int m_pointCount = 0;
};

} // namespace lanshi
