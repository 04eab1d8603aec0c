#include "gui/stats/StatChartView.h"

#include <QDate>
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
#include <QtMath>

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
/// The share of its slot a bar fills.
constexpr double kBarWidth = 0.7;
/// What Qt Charts takes from each label's share of the axis (its padding on both sides), with a
/// little to spare: a label wider than its share less this is cut to "...".
constexpr double kLabelPadding = 12;
/// Space between two labels along the axis, and between a value text and its point.
constexpr double kLabelGap = 6;
/// Value texts: their size in pixels.
constexpr int kValueTextPixels = 11;

double amount(const StatChartPoint& point)
{
    return double(point.cents) / 100.0;
}

/// The width and height of a box turned by `angle` degrees.
QSizeF turned(const QSizeF& size, int angle)
{
    const double radians = qDegreesToRadians(double(angle));
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    return {size.width() * c + size.height() * s, size.width() * s + size.height() * c};
}

/// Which points carry a label along the axis, and at what angle.
struct AxisPlan {
    int angle = 0;
    std::vector<int> shown;
};

/// The steps that thin the labels of a month axis (a label each quarter, half year, year …) and of
/// any other (days: each week, fortnight …).
const int kMonthSteps[] = {1, 2, 3, 4, 6, 12, 24, 36, 60, 120, 240, 600, 1200};
const int kOtherSteps[] = {1,   2,   3,   5,   7,    10,   14,   20,    30,    50,    70,    100,
                           200, 300, 500, 700, 1000, 2000, 5000, 10000, 20000, 50000, 100000};

/// The points whose label is shown, and its angle, on an axis `width` pixels long: every label
/// upright if they fit, else turned by 60 or by 90 degrees; else turned by 90 degrees and thinned
/// (to round steps where every point has its own label, `phase` giving each point's place in
/// time so that, say, a yearly step falls on the Januaries). Every label shown is whole: it keeps
/// to the axis, clear of its neighbours, within the equal share of the axis Qt Charts gives each.
AxisPlan planAxis(const QStringList& texts, const std::vector<qint64>& phase, bool months, double width,
                  const QFontMetricsF& metrics)
{
    AxisPlan plan;
    const int count = int(texts.size());
    if (count == 0 || width <= 0)
        return plan;
    std::vector<int> candidates;
    std::vector<QSizeF> sizes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (texts[i].isEmpty())
            continue;
        candidates.push_back(i);
        // Qt Charts measures a label as a text document: a little wider than its characters.
        sizes[size_t(i)] = QSizeF(metrics.horizontalAdvance(texts[i]) + 4, metrics.height() + 2);
    }
    const bool everyPoint = candidates.size() == size_t(count);
    const double slot = width / count;
    // The labels from left to right that keep to the axis and clear of the one before; with a
    // step, only the points on it, and none left out for its neighbour (`crowded` says so).
    bool crowded = false;
    auto greedy = [&](int angle, double gap, int step) {
        std::vector<int> shown;
        crowded = false;
        double free = 0; // the axis left of this is taken
        for (const int i : candidates) {
            if (step > 1 && phase[size_t(i)] % step != 0)
                continue;
            const double centre = (i + 0.5) * slot;
            const double half = turned(sizes[size_t(i)], angle).width() / 2;
            if (centre - half < 0 || centre + half > width + 1)
                continue;
            if (centre - half < free) {
                crowded = true;
                continue;
            }
            shown.push_back(i);
            free = centre + half + gap;
        }
        return shown;
    };
    auto whole = [&](const std::vector<int>& shown, int angle) {
        const double share = width / double(shown.size() + 1) - kLabelPadding;
        return std::all_of(shown.begin(), shown.end(),
                           [&](int i) { return turned(sizes[size_t(i)], angle).width() <= share; });
    };
    for (const int angle : {0, -60, -90}) {
        std::vector<int> shown = greedy(angle, kLabelGap, 1);
        if (shown.size() == candidates.size() && whole(shown, angle))
            return {angle, std::move(shown)};
    }
    plan.angle = -90;
    if (everyPoint) {
        const int* begin = months ? std::begin(kMonthSteps) : std::begin(kOtherSteps);
        const int* end = months ? std::end(kMonthSteps) : std::end(kOtherSteps);
        for (const int* step = begin; step != end; ++step) {
            std::vector<int> shown = greedy(-90, kLabelGap, *step);
            if (!crowded && whole(shown, -90)) {
                plan.shown = std::move(shown);
                return plan;
            }
        }
        return plan;
    }
    for (double gap = kLabelGap; gap < width; gap = gap * 1.5 + 4) {
        std::vector<int> shown = greedy(-90, gap, 1);
        if (whole(shown, -90)) {
            plan.shown = std::move(shown);
            return plan;
        }
    }
    return plan;
}

/// A point's place in time for thinning: months and days counted from year 0, else its index.
qint64 phaseOf(const QString& text, int index)
{
    const QDate month = QDate::fromString(text, QStringLiteral("yyyy-MM"));
    if (month.isValid())
        return qint64(month.year()) * 12 + month.month() - 1;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return day.toJulianDay();
    return index;
}

/// The scene rectangle of a text standing at `pos`, upright or turned to read upwards.
QRectF textRect(const QPointF& pos, const QSizeF& size, bool turnedUp)
{
    return turnedUp ? QRectF(pos.x(), pos.y() - size.width(), size.height(), size.width())
                    : QRectF(pos, size);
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
    m_unit = ChartUnitFor(m_points.points);
    m_valueSeries = nullptr;
    m_axisX = nullptr;
    m_axisTexts.clear();
    m_axisWidth = -1;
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
    connect(chart, &QChart::plotAreaChanged, this, &StatChartView::plotAreaChanged);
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
        QPieSlice* slice = series->append(
            point.label + QStringLiteral(": ") + ChartAmountText(point.cents, m_unit), amount(point));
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
    const bool valueTexts = count <= kValueLabelPoints;

    // Along the points: a date (or month, or name) for each, told apart where a name repeats; a
    // receipt's time of day left out, and the same day labelled once.
    const bool oneDay = ChartPointsOnOneDay(points);
    QSet<QString> used;
    QHash<QString, int> repeats;
    for (int i = 0; i < count; ++i) {
        const QString text = ChartAxisText(points[size_t(i)].label, oneDay);
        const bool sameDayAsBefore = i > 0 && text != points[size_t(i)].label &&
                                     text == ChartAxisText(points[size_t(i) - 1].label, oneDay);
        QString label = text;
        if (sameDayAsBefore) {
            label.clear();
        } else {
            while (used.contains(label))
                label = text + QStringLiteral(" (%1)").arg(++repeats[text] + 1);
            used.insert(label);
        }
        m_axisTexts << label;
    }
    m_axisX = new QCategoryAxis;
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisX->setStartValue(-0.5);
    m_axisX->setGridLineVisible(false);
    chart->addAxis(m_axisX, Qt::AlignBottom);

    // The amounts: from zero, in round steps, in money text; room above the highest bar for its text.
    qint64 low = 0;
    qint64 high = 0;
    for (const StatChartPoint& point : points) {
        low = std::min(low, point.cents);
        high = std::max(high, point.cents);
    }
    const double headroom = valueTexts ? 1.08 : 1.0;
    const std::vector<qint64> ticks =
        ChartAxisTicks(qint64(double(low) * headroom), qint64(double(high) * headroom));
    auto* axisY = new QCategoryAxis;
    axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const double tickStep = ticks.size() > 1 ? double(ticks[1] - ticks[0]) / 100.0 : 1.0;
    axisY->setStartValue(double(ticks.front()) / 100.0 - tickStep);
    for (const qint64 tick : ticks)
        axisY->append(ChartTickText(tick, m_unit), double(tick) / 100.0);
    chart->addAxis(axisY, Qt::AlignLeft);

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
        series->setBarWidth(kBarWidth);
        chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(axisY);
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
            area->attachAxis(m_axisX);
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
            line->attachAxis(m_axisX);
            line->attachAxis(axisY);
            m_valueSeries = line;
        }
    }
    m_axisX->setRange(-0.5, std::max(1, count) - 0.5);
    axisY->setRange(double(ticks.front()) / 100.0, double(ticks.back()) / 100.0);
    // A first guess of the plot's width; the labels are laid out again once the chart has its own.
    layoutAxisLabels(std::max(200, width() - 150));

    // The value of each point in money text, where there are few enough points to read them.
    if (valueTexts) {
        QFont font = chart->titleFont();
        font.setBold(false);
        font.setPixelSize(kValueTextPixels);
        for (const StatChartPoint& point : points) {
            auto* text = new QGraphicsSimpleTextItem(ChartAmountText(point.cents, m_unit), chart);
            text->setFont(font);
            text->setVisible(false); // until placed
            m_valueTexts.push_back(text);
        }
    }
}

void StatChartView::plotAreaChanged()
{
    const double width = chart()->plotArea().width();
    if (m_axisX && width > 0 && std::abs(width - m_axisWidth) > 0.5)
        layoutAxisLabels(width);
    placeValueTexts();
}

void StatChartView::layoutAxisLabels(double plotWidth)
{
    if (!m_axisX)
        return;
    m_axisWidth = plotWidth;
    std::vector<qint64> phase;
    bool months = !m_axisTexts.isEmpty();
    for (int i = 0; i < m_axisTexts.size(); ++i) {
        phase.push_back(phaseOf(m_axisTexts[i], i));
        months = months && QDate::fromString(m_axisTexts[i], QStringLiteral("yyyy-MM")).isValid();
    }
    const AxisPlan plan =
        planAxis(m_axisTexts, phase, months, plotWidth, QFontMetricsF(m_axisX->labelsFont()));
    const QStringList old = m_axisX->categoriesLabels();
    for (const QString& label : old)
        m_axisX->remove(label);
    m_axisX->setLabelsAngle(plan.angle);
    for (const int i : plan.shown)
        m_axisX->append(m_axisTexts[i], double(i));
}

void StatChartView::placeValueTexts()
{
    if (!m_valueSeries || m_valueTexts.empty())
        return;
    const QRectF plot = chart()->plotArea().adjusted(-1, -1, 1, 1);
    const int count = int(m_valueTexts.size());
    const double slot = plot.width() / count;
    const double zero = chart()->mapToPosition(QPointF(0, 0), m_valueSeries).y();
    const bool bars = m_kind == StatChartKind::Bar;
    // Bars left to right; the points of a line from the largest amount down, so that the peaks
    // keep their texts where neighbours would cover each other.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (!bars) {
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            return std::abs(m_points.points[size_t(a)].cents) > std::abs(m_points.points[size_t(b)].cents);
        });
    }
    std::vector<QRectF> taken;
    for (const int i : order) {
        QGraphicsSimpleTextItem* text = m_valueTexts[size_t(i)];
        const qint64 cents = m_points.points[size_t(i)].cents;
        const QPointF at = chart()->mapToPosition(QPointF(double(i), double(cents) / 100.0), m_valueSeries);
        const QSizeF size = text->boundingRect().size();
        struct Place {
            QPointF pos;
            bool turnedUp;
            bool inside;
        };
        std::vector<Place> places;
        const bool down = cents < 0; // a bar below zero grows downwards
        if (bars) {
            // Upright where the amount is no wider than its slot, else turned along the bar; beyond
            // the bar's end first, inside it where there is no room beyond.
            const bool turnedUp = size.width() + 4 > slot;
            const double along = turnedUp ? size.width() : size.height();
            const double across = turnedUp ? size.height() : size.width();
            const double left = at.x() - across / 2;
            const double beyond = down ? at.y() + kLabelGap / 2 : at.y() - kLabelGap / 2 - along;
            const double within = down ? at.y() - kLabelGap / 2 - along : at.y() + kLabelGap / 2;
            const bool roomWithin =
                std::abs(at.y() - zero) >= along + kLabelGap && across + 2 <= slot * kBarWidth;
            auto pos = [&](double top) { return turnedUp ? QPointF(left, top + along) : QPointF(left, top); };
            places.push_back({pos(beyond), turnedUp, false});
            if (roomWithin)
                places.push_back({pos(within), turnedUp, true});
        } else {
            const QPointF above(at.x() - size.width() / 2, at.y() - kLabelGap - size.height());
            const QPointF below(at.x() - size.width() / 2, at.y() + kLabelGap);
            places.push_back({down ? below : above, false, false});
            places.push_back({down ? above : below, false, false});
        }
        bool placed = false;
        for (const Place& place : places) {
            const QRectF rect = textRect(place.pos, size, place.turnedUp);
            if (!plot.contains(rect))
                continue;
            if (std::any_of(taken.begin(), taken.end(), [&](const QRectF& t) { return t.intersects(rect); }))
                continue;
            text->setRotation(place.turnedUp ? -90 : 0);
            text->setPos(place.pos);
            text->setBrush(place.inside ? QColor(Qt::white) : QColor(0x40, 0x40, 0x40));
            taken.push_back(rect.adjusted(-2, -1, 2, 1));
            placed = true;
            break;
        }
        text->setVisible(placed);
    }
}

} // namespace lanshi
