#include "gui/stats/StatChartView.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lanshi {

namespace {

/// One colour per point, repeating.
QColor paletteColor(int index)
{
    static const QColor colors[] = {"#4f81bd", "#c0504d", "#9bbb59", "#8064a2", "#4bacc6", "#f79646",
                                    "#2c4d75", "#772c2a", "#5f7530", "#4d3b62", "#276a7c", "#b65708"};
    return colors[index % int(std::size(colors))];
}

/// Bars up to this many get a colour each (one bar set per point); more share one colour.
constexpr int kColouredBars = 60;
/// Width in pixels a turned axis label needs beside its neighbour.
constexpr int kAxisLabelPitch = 16;

/// Axis texts: every step-th label shown, the others blank. The axis wants distinct texts, so
/// repeated and blanked labels are told apart by invisible characters.
QStringList axisLabels(const StatTable& table, int step)
{
    QStringList labels;
    QHash<QString, int> seen;
    for (int row = 0; row < table.rowCount(); ++row) {
        QString label = row % step == 0 ? table.text(row, table.labelColumn()) : QString();
        const int repeat = seen[label]++;
        label += QString(repeat, QChar(0x200B));
        labels << label;
    }
    return labels;
}

} // namespace

StatChartView::StatChartView(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("dbcht1"));
    setRenderHint(QPainter::Antialiasing);
    // The view starts with a chart of its own; setChart() would only release that one, not delete it.
    chart()->legend()->hide();
}

void StatChartView::draw(const StatTable& table, StatChartKind kind, const QString& title)
{
    m_kind = kind;
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(16); // the style sheet's font may be sized in pixels: no point size to grow
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    if (kind == StatChartKind::Pie)
        drawPie(chart, table);
    else
        drawSeries(chart, table, kind);
    QChart* old = this->chart();
    setChart(chart);
    delete old;
}

void StatChartView::drawPie(QChart* chart, const StatTable& table)
{
    auto* series = new QPieSeries;
    series->setName(chart->title());
    const int rows = table.rowCount();
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    const int value = table.valueColumn();
    if (rows > kPieSlices) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return table.number(a, value) > table.number(b, value); });
    }
    const int shown = rows > kPieSlices ? kPieSlices - 1 : rows;
    auto addSlice = [&](const QString& label, double amount, int index) {
        QPieSlice* slice =
            series->append(label + QStringLiteral(": ") + CentsText(std::llround(amount * 100)), amount);
        slice->setColor(paletteColor(index));
        slice->setLabelVisible(true);
        slice->setLabelArmLengthFactor(0.12);
    };
    for (int i = 0; i < shown; ++i)
        addSlice(table.text(order[size_t(i)], table.labelColumn()), table.number(order[size_t(i)], value), i);
    if (rows > shown) {
        double rest = 0;
        for (int i = shown; i < rows; ++i)
            rest += table.number(order[size_t(i)], value);
        addSlice(QStringLiteral("其他"), rest, shown);
    }
    // Slivers keep their colour but not their label, which would pile up on the neighbours'.
    for (QPieSlice* slice : series->slices())
        slice->setLabelVisible(slice->percentage() >= 0.02);
    series->setPieSize(0.62);
    chart->addSeries(series);
    m_pointCount = int(series->count());
}

void StatChartView::drawSeries(QChart* chart, const StatTable& table, StatChartKind kind)
{
    const int rows = table.rowCount();
    const int value = table.valueColumn();
    const bool valueLabels = rows <= kValueLabelPoints;
    m_pointCount = rows;

    // Axis labels: turned when there are more than a few, thinned so that they never pile up.
    const int plotWidth = std::max(400, width() - 120);
    const int fit = std::max(1, plotWidth / kAxisLabelPitch);
    const int step = std::max(1, int(std::ceil(double(rows) / fit)));
    auto* axisX = new QBarCategoryAxis;
    axisX->append(axisLabels(table, step));
    axisX->setLabelsAngle(rows > 8 ? -60 : 0);
    axisX->setGridLineVisible(false);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    double top = 0;
    for (int row = 0; row < rows; ++row)
        top = std::max(top, table.number(row, value));
    axisY->setRange(0, top > 0 ? top * 1.12 : 1);
    axisY->applyNiceNumbers();

    if (kind == StatChartKind::Bar) {
        auto* series = new QStackedBarSeries;
        series->setName(chart->title());
        if (rows <= kColouredBars) {
            // A set per point, holding only its own bar: each point keeps its colour.
            for (int row = 0; row < rows; ++row) {
                auto* set = new QBarSet(table.text(row, table.labelColumn()));
                for (int i = 0; i < rows; ++i)
                    *set << (i == row ? table.number(row, value) : 0.0);
                set->setColor(paletteColor(row));
                set->setBorderColor(paletteColor(row).darker(120));
                series->append(set);
            }
        } else {
            auto* set = new QBarSet(chart->title());
            for (int row = 0; row < rows; ++row)
                *set << table.number(row, value);
            set->setColor(paletteColor(0));
            set->setBorderColor(paletteColor(0));
            series->append(set);
        }
        series->setBarWidth(0.7);
        series->setLabelsVisible(valueLabels);
        series->setLabelsFormat(QStringLiteral("@value"));
        series->setLabelsPrecision(12);
        // Turned along the bar, a long amount stays inside a narrow bar.
        series->setLabelsAngle(-90);
        series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        return;
    }

    QXYSeries* line =
        kind == StatChartKind::Point ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
    line->setName(chart->title());
    for (int row = 0; row < rows; ++row)
        line->append(row, table.number(row, value));
    QPen pen(paletteColor(0));
    pen.setWidth(2);
    line->setPen(pen);
    line->setColor(paletteColor(0));
    if (kind == StatChartKind::Area) {
        // The area takes its look itself: Qt Charts 6.4 fails on an area whose line carries
        // per-point settings.
        auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
        line->setParent(area); // the area draws from the line but does not own it
        area->setName(chart->title());
        QColor fill = paletteColor(0);
        fill.setAlpha(110);
        area->setBrush(fill);
        area->setPen(pen);
        area->setPointsVisible(true);
        area->setPointLabelsVisible(valueLabels);
        area->setPointLabelsFormat(QStringLiteral("@yPoint"));
        chart->addSeries(area);
        area->attachAxis(axisX);
        area->attachAxis(axisY);
        return;
    }
    line->setPointsVisible(true);
    line->setPointLabelsVisible(valueLabels);
    line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    line->setPointLabelsClipping(false);
    if (auto* scatter = qobject_cast<QScatterSeries*>(line)) {
        scatter->setMarkerSize(11);
        scatter->setBorderColor(Qt::transparent);
    }
    for (int row = 0; row < rows; ++row)
        line->setPointConfiguration(row, QXYSeries::PointConfiguration::Color, paletteColor(row));
    chart->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
}

} // namespace lanshi
