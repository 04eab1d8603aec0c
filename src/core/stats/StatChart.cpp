#include "core/stats/StatChart.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <map>

namespace lanshi {

namespace {

/// How much of a date a label gives.
enum class Precision { None, Month, Day };

struct LabelDate {
    QDate date;
    Precision precision = Precision::None;
};

/// The number written with `count` decimal digits from `from`, or -1.
int digitsAt(const QString& text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

/// A stored date: "yyyy-MM-dd" with anything after it but a digit (a time of day), or "yyyy-MM".
LabelDate readDate(const QString& text)
{
    if (text.size() < 7 || text.at(4) != u'-')
        return {};
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    if (year < 1 || month < 1 || month > 12)
        return {};
    if (text.size() == 7)
        return {QDate(year, month, 1), Precision::Month};
    if (text.size() < 10 || text.at(7) != u'-' || (text.size() > 10 && text.at(10).isDigit()))
        return {};
    const QDate date(year, month, digitsAt(text, 8, 2));
    return date.isValid() ? LabelDate{date, Precision::Day} : LabelDate{};
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString dayText(qint64 julianDay)
{
    const QDate date = QDate::fromJulianDay(julianDay);
    return yearText(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-') +
           twoDigits(date.day());
}

/// A span of time that rows are summed over: its name in the note, the precision its key needs,
/// the key of a date (increasing with the date) and the label of a key.
struct Span {
    const char16_t* name;
    Precision needs;
    qint64 (*key)(const QDate&);
    QString (*label)(qint64);
};

const Span kSpans[] = {
    {u"按日汇总", Precision::Day, [](const QDate& d) { return d.toJulianDay(); }, dayText},
    {u"按周汇总", Precision::Day, [](const QDate& d) { return d.toJulianDay() - (d.dayOfWeek() - 1); },
     [](qint64 monday) { return dayText(monday) + QStringLiteral("起"); }},
    {u"按月汇总", Precision::Month, [](const QDate& d) { return qint64(d.year()) * 12 + d.month() - 1; },
     [](qint64 month) {
         return yearText(int(month / 12)) + QLatin1Char('-') + twoDigits(int(month % 12) + 1);
     }},
    {u"按年汇总", Precision::Month, [](const QDate& d) { return qint64(d.year()); },
     [](qint64 year) { return yearText(int(year)); }},
};

/// The rows summed per day, week, month or year, the finest that fits; false when none does.
bool sumPerSpan(const StatTable& table, int maxPoints, StatChartPoints& out)
{
    const int rows = table.rowCount();
    std::vector<LabelDate> dates(size_t(rows), LabelDate{});
    bool unread = false;
    bool monthsOnly = false;
    for (int row = 0; row < rows; ++row) {
        dates[size_t(row)] = readDate(table.text(row, table.labelColumn()));
        unread = unread || dates[size_t(row)].precision == Precision::None;
        monthsOnly = monthsOnly || dates[size_t(row)].precision == Precision::Month;
    }
    for (const Span& span : kSpans) {
        if (span.needs == Precision::Day && monthsOnly)
            continue;
        std::map<qint64, qint64> sums;
        qint64 unreadCents = 0;
        const size_t room = size_t(maxPoints) - (unread ? 1 : 0);
        bool fits = true;
        for (int row = 0; row < rows && fits; ++row) {
            const qint64 cents = table.cents(row, table.valueColumn());
            const LabelDate& date = dates[size_t(row)];
            if (date.precision == Precision::None)
                unreadCents += cents;
            else
                sums[span.key(date.date)] += cents;
            fits = sums.size() <= room;
        }
        if (!fits)
            continue;
        for (const auto& [key, cents] : sums)
            out.points.push_back({span.label(key), cents});
        if (unread)
            out.points.push_back({StatChartOtherLabel(), unreadCents});
        out.note = QString::number(rows) + QStringLiteral(" 行，") + QString::fromUtf16(span.name);
        return true;
    }
    return false;
}

/// The rows summed per label; beyond maxPoints labels the largest and "其他".
void sumPerLabel(const StatTable& table, int maxPoints, StatChartPoints& out)
{
    const int rows = table.rowCount();
    std::vector<StatChartPoint> labels;
    QHash<QString, size_t> index;
    for (int row = 0; row < rows; ++row) {
        const QString label = table.text(row, table.labelColumn());
        auto at = index.constFind(label);
        if (at == index.constEnd()) {
            at = index.insert(label, labels.size());
            labels.push_back({label, 0});
        }
        labels[*at].cents += table.cents(row, table.valueColumn());
    }
    const QString header = QString::fromUtf16(table.columns()[size_t(table.labelColumn())].header);
    QString note = QString::number(rows) + QStringLiteral(" 行，");
    if (labels.size() < size_t(rows))
        note += QStringLiteral("按") + header + QStringLiteral("汇总为 %1 项，").arg(labels.size());
    if (labels.size() <= size_t(maxPoints)) {
        note.chop(1);
        out.points = std::move(labels);
        out.note = note;
        return;
    }
    std::stable_sort(labels.begin(), labels.end(),
                     [](const StatChartPoint& a, const StatChartPoint& b) { return a.cents > b.cents; });
    const size_t kept = size_t(std::max(0, maxPoints - 1));
    qint64 rest = 0;
    for (size_t i = kept; i < labels.size(); ++i)
        rest += labels[i].cents;
    note += QStringLiteral("显示金额最大的 %1 项，其余 %2 项合为“%3”")
                .arg(kept)
                .arg(labels.size() - kept)
                .arg(StatChartOtherLabel());
    labels.resize(kept);
    labels.push_back({StatChartOtherLabel(), rest});
    out.points = std::move(labels);
    out.note = note;
}

} // namespace

qint64 StatChartPoints::totalCents() const
{
    qint64 total = 0;
    for (const StatChartPoint& point : points)
        total += point.cents;
    return total;
}

QString StatChartOtherLabel()
{
    return QStringLiteral("其他");
}

StatChartPoints ChartPoints(const StatTable& table, int maxPoints)
{
    maxPoints = std::max(1, maxPoints);
    StatChartPoints out;
    const int rows = table.rowCount();
    if (rows <= maxPoints) {
        out.points.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            out.points.push_back(
                {table.text(row, table.labelColumn()), table.cents(row, table.valueColumn())});
        return out;
    }
    if (table.kind(table.labelColumn()) == StatKind::Date && sumPerSpan(table, maxPoints, out))
        return out;
    sumPerLabel(table, maxPoints, out);
    return out;
}

} // namespace lanshi
