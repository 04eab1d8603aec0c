/*
 * Turns a statistics table into chart points, and writes amounts, axis ticks and axis labels for a
 * chart. ChartPoints makes each row a point when the rows fit. Otherwise, for a date label column,
 * sumPerSpan tries the spans of kSpans in order and keeps the first whose keys fit; failing that,
 * sumPerLabel merges equal labels and folds the smallest into one "其他" point. readDate serves both
 * the span summing and isDateTime, which decides the axis text. Amounts stay in whole cents until
 * hundredthsText and hundredthsOfWan write them in yuan or 万.
 */
#include "core/stats/StatChart.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace lanshi {

namespace {

/// How much of a date a label gives.
enum class Precision { None, Month, Day };

// A label read as a date. Precision None means it could not be read, and the date is then a null
// QDate. Month labels keep the first of their month.
struct LabelDate {
    QDate date;
    Precision precision = Precision::None;
};

/// The number written with `count` decimal digits from `from`, or -1.
int digitsAt(const QString& text, int from, int count)
{
    // text.at is read without a bounds check, so the caller must first make sure from + count lies
    // within the text; readDate's size tests do this. Example: "2015-09" gives digitsAt(text, 5,
    // 2) = 9.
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
    // Seven characters are enough to read the year (0…3) and the month (5…6). A non-digit year
    // gives -1, and a year of 0000 gives 0; year < 1 refuses both.
    if (text.size() < 7 || text.at(4) != u'-')
        return {};
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    if (year < 1 || month < 1 || month > 12)
        return {};
    // Exactly seven characters is a month label such as "2015-09", which stands for that month's
    // first day.
    if (text.size() == 7)
        return {QDate(year, month, 1), Precision::Month};
    // "2015-09-13 10:00" passes because a blank follows the day, while "2015-09-131" is refused.
    // Lengths 8 and 9 are refused too.
    if (text.size() < 10 || text.at(7) != u'-' || (text.size() > 10 && text.at(10).isDigit()))
        return {};
    // A non-digit day makes digitsAt return -1, which makes the QDate invalid. The same happens to
    // impossible days such as "2015-02-30", so both count as unread.
    const QDate date(year, month, digitsAt(text, 8, 2));
    return date.isValid() ? LabelDate{date, Precision::Day} : LabelDate{};
}

QString twoDigits(int value)
{
    // Zero-padded to two digits: 9 gives "09".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString yearText(int year)
{
    // Zero-padded to four digits: 987 gives "0987".
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString dayText(qint64 julianDay)
{
    // Turns a day or week key, which is a Julian day, back into "yyyy-MM-dd".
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

// sumPerSpan takes the first span that fits, so finer spans must come first. Day and week need a
// full date; month and year need only a month. The week key steps back to Monday: a Sunday
// (dayOfWeek 7) loses 6 days. The month key is year * 12 + month - 1, so 2015-09 gives 24188.
const Span kSpans[] = {
    {u"按日汇总", Precision::Day, [](const QDate& d) { return d.toJulianDay(); }, dayText},
    // A week is labelled with its Monday, a plain date as the axis shows it; the note says so.
    {u"按周汇总，日期为每周的周一", Precision::Day,
     [](const QDate& d) { return d.toJulianDay() - (d.dayOfWeek() - 1); }, dayText},
    {u"按月汇总", Precision::Month, [](const QDate& d) { return qint64(d.year()) * 12 + d.month() - 1; },
     [](qint64 month) {
         // Decodes a month key: 24188 / 12 = 2015 and 24188 % 12 = 8, which gives "2015-09".
         return yearText(int(month / 12)) + QLatin1Char('-') + twoDigits(int(month % 12) + 1);
     }},
    {u"按年汇总", Precision::Month, [](const QDate& d) { return qint64(d.year()); },
     [](qint64 year) { return yearText(int(year)); }},
};

/// The rows summed per day, week, month or year, the finest that fits; false when none does.
bool sumPerSpan(const StatTable& table, int maxPoints, StatChartPoints& out)
{
    // Each label is read once, before any span is tried.
    const int rows = table.rowCount();
    std::vector<LabelDate> dates(size_t(rows), LabelDate{});
    // unread is set when any label is not a date. monthsOnly is set when any label gives only a
    // month; those rows cannot be placed on a day, so the day and week spans are skipped.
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
        // Unread rows take one point of their own at the end, so the dated sums get one point
        // fewer. ChartPoints keeps maxPoints at least 1, so this never wraps below zero.
        const size_t room = size_t(maxPoints) - (unread ? 1 : 0);
        bool fits = true;
        for (int row = 0; row < rows && fits; ++row) {
            const qint64 cents = table.cents(row, table.valueColumn());
            const LabelDate& date = dates[size_t(row)];
            if (date.precision == Precision::None)
                unreadCents += cents;
            else
                sums[span.key(date.date)] += cents;
            // The span is abandoned as soon as its keys outgrow the room, without reading the
            // remaining rows.
            fits = sums.size() <= room;
        }
        if (!fits)
            continue;
        // std::map iterates its keys in ascending order, and every key grows with the date, so the
        // points come oldest first.
        for (const auto& [key, cents] : sums)
            out.points.push_back({span.label(key), cents});
        // The unread sum goes last, even when it is zero, so the points still add up to the
        // table's total.
        if (unread)
            out.points.push_back({StatChartOtherLabel(), unreadCents});
        out.note = QString::number(rows) + QStringLiteral(" 行，") + QString::fromUtf16(span.name);
        return true;
    }
    // Returned when even years do not fit. out has not been touched, so sumPerLabel can fill it.
    return false;
}

/// The rows summed per label; beyond maxPoints labels the largest and "其他".
void sumPerLabel(const StatTable& table, int maxPoints, StatChartPoints& out)
{
    // Labels are kept in the order they are first met; index maps each label (exact text) to its
    // place in labels.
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
    // The note mentions the merge only when some labels repeat, that is, when there are fewer
    // labels than rows.
    if (labels.size() < size_t(rows))
        note += QStringLiteral("按") + header + QStringLiteral("汇总为 %1 项，").arg(labels.size());
    if (labels.size() <= size_t(maxPoints)) {
        // Every note so far ends with "，"; chop drops it when nothing more follows.
        note.chop(1);
        out.points = std::move(labels);
        out.note = note;
        return;
    }
    // stable_sort keeps labels with equal amounts in the order they were first met.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const StatChartPoint& a, const StatChartPoint& b) { return a.cents > b.cents; });
    // One point is kept back for "其他". Example: maxPoints 10 and 25 labels keep the 9 largest and
    // sum the other 16.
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

namespace {

/// Digits grouped by thousands: "1,234,567".
QString groupedDigits(quint64 value)
{
    // Commas are inserted from the right. "1234567" gets one at 4 ("1234,567"), then one at 1
    // ("1,234,567"), and the loop ends at -2.
    QString digits = QString::number(value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

quint64 magnitudeOf(qint64 value)
{
    // Negating the smallest qint64 would overflow, so -(value + 1) is taken first and 1 is added
    // in unsigned. Example: -5 gives 4 + 1 = 5.
    return value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
}

/// A number of hundredths as grouped digits and two decimals, trailing zero decimals left out
/// when `trim`.
QString hundredthsText(qint64 hundredths, bool trim)
{
    // Example: 123450 with trim gives "1,234.5"; -30 without trim gives "-0.30". The sign is added
    // after the digits are built from the magnitude.
    const quint64 magnitude = magnitudeOf(hundredths);
    QString text = groupedDigits(magnitude / 100);
    const int rest = int(magnitude % 100);
    if (!trim || rest != 0) {
        text += QLatin1Char('.');
        text += QLatin1Char(char('0' + rest / 10));
        if (!trim || rest % 10 != 0)
            text += QLatin1Char(char('0' + rest % 10));
    }
    return hundredths < 0 ? QLatin1Char('-') + text : text;
}

/// Cents in hundredths of 万 (10,000 cents each), rounded half away from zero.
qint64 hundredthsOfWan(qint64 cents)
{
    // Rounds on the magnitude and then puts the sign back. Example: 7790234 cents gives (7790234 +
    // 5000) / 10000 = 779, which is written as "7.79万".
    const quint64 magnitude = magnitudeOf(cents);
    const qint64 rounded = qint64((magnitude + 5000) / 10000);
    return cents < 0 ? -rounded : rounded;
}

/// Whether a label is a stored time: "yyyy-MM-dd hh:mm…".
bool isDateTime(const QString& label)
{
    // A blank at index 10 and a colon at 13 follow a full date in the first ten characters.
    return label.size() >= 16 && label.at(10) == u' ' && label.at(13) == u':' &&
           readDate(label.left(10)).precision == Precision::Day;
}

} // namespace

ChartUnit ChartUnitFor(qint64 largestCents)
{
    // 10,000,000 cents is 10万 yuan.
    return magnitudeOf(largestCents) >= 10000000 ? ChartUnit::TenThousand : ChartUnit::Yuan;
}

ChartUnit ChartUnitFor(const std::vector<StatChartPoint>& points)
{
    quint64 largest = 0;
    for (const StatChartPoint& point : points)
        largest = std::max(largest, magnitudeOf(point.cents));
    // The same threshold, on the largest magnitude. No points gives Yuan.
    return largest >= 10000000 ? ChartUnit::TenThousand : ChartUnit::Yuan;
}

QString ChartAmountText(qint64 cents, ChartUnit unit)
{
    if (unit == ChartUnit::Yuan)
        return hundredthsText(cents, false);
    return hundredthsText(hundredthsOfWan(cents), false) + QStringLiteral("万");
}

QString ChartTickText(qint64 cents, ChartUnit unit)
{
    // A zero tick reads "0" in either unit, not "0.00" or "0万".
    if (cents == 0)
        return QStringLiteral("0");
    if (unit == ChartUnit::Yuan)
        return hundredthsText(cents, true);
    return hundredthsText(hundredthsOfWan(cents), true) + QStringLiteral("万");
}

std::vector<qint64> ChartAxisTicks(qint64 low, qint64 high, int wanted)
{
    // The axis always takes in zero, so bars grow from a zero tick.
    low = std::min<qint64>(low, 0);
    high = std::max<qint64>(high, 0);
    if (high == low)
        high = low + 100; // nothing to draw: an axis up to 1.00
    // Example: low 0, high 123456, wanted 5. raw is 24691.2 and power is 10000; 10000 and 20000
    // fall short, so step is 25000. The ticks are 0, 25000, …, 125000.
    const double raw = double(high - low) / std::max(1, wanted);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw)
            break;
    }
    // The step is rounded to whole cents and is at least one cent, so a tiny range still advances.
    const auto whole = std::max<qint64>(1, std::llround(step));
    // Integer division truncates toward zero, so a negative low can land above itself. Example:
    // low -30 and whole 25 give -25, which steps back to -50.
    qint64 first = (low / whole) * whole;
    if (first > low)
        first -= whole;
    std::vector<qint64> ticks;
    for (qint64 tick = first;; tick += whole) {
        ticks.push_back(tick);
        if (tick >= high)
            break;
    }
    return ticks;
}

bool ChartPointsOnOneDay(const std::vector<StatChartPoint>& points)
{
    if (points.empty())
        return false;
    // The day is taken from the first label. Every label, the first one included, must be a time
    // that starts with that day.
    const QString day = points.front().label.left(10);
    for (const StatChartPoint& point : points) {
        if (!isDateTime(point.label) || !point.label.startsWith(day))
            return false;
    }
    return true;
}

QString ChartAxisText(const QString& label, bool oneDay)
{
    if (!isDateTime(label))
        return label;
    // mid(11, 5) keeps "hh:mm".
    return oneDay ? label.mid(11, 5) : label.left(10);
}

StatChartPoints ChartPoints(const StatTable& table, int maxPoints)
{
    // Keeps at least one point, so the room and kept counts further on never start from zero or
    // less.
    maxPoints = std::max(1, maxPoints);
    StatChartPoints out;
    const int rows = table.rowCount();
    // Few enough rows: each row is its own point, in table order, and the note stays empty.
    if (rows <= maxPoints) {
        out.points.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row)
            out.points.push_back(
                {table.text(row, table.labelColumn()), table.cents(row, table.valueColumn())});
        return out;
    }
    // Only a date column tries the spans. When none fits, out is still empty and is summed per
    // label.
    if (table.kind(table.labelColumn()) == StatKind::Date && sumPerSpan(table, maxPoints, out))
        return out;
    sumPerLabel(table, maxPoints, out);
    return out;
}

} // namespace lanshi
