#include "gui/stats/StatChartView.h"

#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QSet>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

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
/// Width in pixels an upright axis label needs beside its neighbour.
constexpr int kAxisLabelPitch = 22;

double amount(const StatChartPoint& point)
{
    return double(point.cents) / 100.0;
}

/// The axis along the points: the label of every step-th point at its place, the others left
/// out. The axis wants distinct labels; a label shown before gets its count (" (2)").
QCategoryAxis* pointAxis(const std::vector<StatChartPoint>& points, int step)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(-0.5);
    QSet<QString> used;
    QHash<QString, int> repeats;
    for (size_t i = 0; i < points.size(); i += size_t(step)) {
        QString label = points[i].label;
        while (used.contains(label))
            label = points[i].label + QStringLiteral(" (%1)").arg(++repeats[points[i].label] + 1);
        used.insert(label);
        axis->append(label, double(i));
    }
    return axis;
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
    m_points = ChartPoints(table, kind == StatChartKind::Pie ? kPieSlices : kMaxPoints);
    m_valueSeries = nullptr;
    m_valueTexts.clear(); // they belong to the old chart
    auto* chart = new QChart;
    chart->setTitle(m_points.note.isEmpty()
                        ? title
                        : title + QStringLiteral("（") + m_points.note + QStringLiteral("）"));
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(16); // the style sheet's font may be sized in pixels: no point size to grow
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    if (kind == StatChartKind::Pie)
        drawPie(chart);
    else
        drawSeries(chart, kind);
    QChart* old = this->chart();
    setChart(chart);
    delete old;
    placeValueTexts();
}

QStringList StatChartView::valueTexts() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem* text : m_valueTexts)
        texts << text->text();
    return texts;
}

void StatChartView::drawPie(QChart* chart)
{
    auto* series = new QPieSeries;
    series->setName(chart->title());
    int index = 0;
    for (const StatChartPoint& point : m_points.points) {
        QPieSlice* slice =
            series->append(point.label + QStringLiteral(": ") + CentsText(point.cents), amount(point));
        slice->setColor(paletteColor(index++));
        slice->setLabelVisible(true);
        slice->setLabelArmLengthFactor(0.12);
    }
    // Slivers keep their colour but not their label, which would pile up on the neighbours'.
    for (QPieSlice* slice : series->slices())
        slice->setLabelVisible(slice->percentage() >= 0.02);
    series->setPieSize(0.62);
    chart->addSeries(series);
}

void StatChartView::drawSeries(QChart* chart, StatChartKind kind)
{
    const std::vector<StatChartPoint>& points = m_points.points;
    const int count = int(points.size());

    // Axis labels: thinned so that they never pile up, and turned as far as they must be to
    // fit beside each other (the axis cuts a label short that does not fit its share of the width).
    const int plotWidth = std::max(400, width() - 120);
    const int fit = std::max(1, plotWidth / kAxisLabelPitch - 1);
    const int step = std::max(1, int(std::ceil(double(count) / fit)));
    QCategoryAxis* axisX = pointAxis(points, step);
    axisX->setGridLineVisible(false);
    auto* axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    const QFontMetricsF metrics(axisX->labelsFont());
    double widest = 0;
    for (const QString& label : axisX->categoriesLabels())
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const double room = double(plotWidth) / (axisX->count() + 1) - 6;
    const bool upright = widest <= room;
    const bool slanting = 0.5 * widest + 0.87 * metrics.height() <= room; // turned by 60 degrees
    axisX->setLabelsAngle(upright ? 0 : slanting ? -60 : -90);

    double top = 0;
    double bottom = 0;
    for (const StatChartPoint& point : points) {
        top = std::max(top, amount(point));
        bottom = std::min(bottom, amount(point));
    }
    auto setRanges = [&] {
        axisX->setRange(-0.5, std::max(1, count) - 0.5);
        axisY->setRange(bottom * 1.12, top > 0 ? top * 1.12 : 1);
        axisY->applyNiceNumbers();
    };

    if (kind == StatChartKind::Bar) {
        auto* series = new QStackedBarSeries;
        series->setName(chart->title());
        if (count <= kColouredBars) {
            // A set per point, holding only its own bar: each point keeps its colour.
            for (int i = 0; i < count; ++i) {
                auto* set = new QBarSet(points[size_t(i)].label);
                for (int j = 0; j < count; ++j)
                    *set << (j == i ? amount(points[size_t(i)]) : 0.0);
                set->setColor(paletteColor(i));
                set->setBorderColor(paletteColor(i).darker(120));
                series->append(set);
            }
        } else {
            auto* set = new QBarSet(chart->title());
            for (const StatChartPoint& point : points)
                *set << amount(point);
            set->setColor(paletteColor(0));
            set->setBorderColor(paletteColor(0));
            series->append(set);
        }
        series->setBarWidth(0.7);
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        setRanges();
        m_valueSeries = series;
    } else {
        QXYSeries* line =
            kind == StatChartKind::Point ? static_cast<QXYSeries*>(new QScatterSeries) : new QLineSeries;
        line->setName(chart->title());
        for (int i = 0; i < count; ++i)
            line->append(i, amount(points[size_t(i)]));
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
            chart->addSeries(area);
            area->attachAxis(axisX);
            area->attachAxis(axisY);
            m_valueSeries = area;
        } else {
            line->setPointsVisible(true);
            if (auto* scatter = qobject_cast<QScatterSeries*>(line)) {
                scatter->setMarkerSize(11);
                scatter->setBorderColor(Qt::transparent);
            }
            for (int i = 0; i < count; ++i)
                line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, paletteColor(i));
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
            m_valueSeries = line;
        }
        setRanges();
    }

    // The value of each point in money text, where there are few enough points to read them.
    if (count <= kValueLabelPoints) {
        QFont font = chart->titleFont();
        font.setBold(false);
        font.setPixelSize(11);
        for (const StatChartPoint& point : points) {
            auto* text = new QGraphicsSimpleTextItem(CentsText(point.cents), chart);
            text->setFont(font);
            text->setBrush(QColor(0x40, 0x40, 0x40));
            m_valueTexts.push_back(text);
        }
        connect(chart, &QChart::plotAreaChanged, this, &StatChartView::placeValueTexts);
    }
}

void StatChartView::placeValueTexts()
{
    if (!m_valueSeries || m_valueTexts.empty())
        return;
    const QRectF plot = chart()->plotArea();
    const double slot = plot.width() / double(m_valueTexts.size());
    for (size_t i = 0; i < m_valueTexts.size(); ++i) {
        QGraphicsSimpleTextItem* text = m_valueTexts[i];
        const QPointF at =
            chart()->mapToPosition(QPointF(double(i), amount(m_points.points[i])), m_valueSeries);
        const QRectF box = text->boundingRect();
        // Along a narrow bar, a long amount stays over its own bar.
        const bool turned = m_kind == StatChartKind::Bar && box.width() + 4 > slot;
        text->setRotation(turned ? -90 : 0);
        if (turned) {
            // Turned, the text reads upwards from its position: above the bar where there is
            // room, else inside the bar's end.
            double foot = at.y() - 3;
            if (foot - box.width() < plot.top())
                foot = at.y() + 3 + box.width();
            text->setPos(at.x() - box.height() / 2, foot);
        } else {
            text->setPos(at.x() - box.width() / 2, at.y() - box.height() - 4);
        }
    }
}

} // namespace lanshi
