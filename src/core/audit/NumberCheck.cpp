/*
 * Checks the receipt numbers of one series over a date range. Every number dated in the range is
 * gathered: the receipts still stored, and numbers the operation log shows as added or deleted but
 * no longer stored. Each is split into prefix, optional yyMMdd date part and running number, and
 * sorted; the holes between neighbours become missing rows. foundNumbers feeds both
 * CheckReceiptNumbers and NumberSeriesInRange, which guesses the series worth offering. Numbers
 * are compared ignoring ASCII letter case, both in the SQL and in numberKey, so differently cased
 * spellings count as one.
 */
#include "core/audit/NumberCheck.h"

#include "core/audit/OperationLog.h"
#include "core/auth/Permissions.h"
#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/money/Money.h"
#include "core/receipts/ReceiptRecords.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace lanshi {

namespace {

// The date part as series text shows and parses it; the two-digit year is read as 20yy.
const QString kDatePattern = QStringLiteral("yyMMdd");
// The word for the running number in series text; ParseNumberSeries also accepts it as a trailing
// part.
const QString kRunning = QStringLiteral("序号");
constexpr qsizetype kDatePartLength = 6;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Empty text is refused, so a number ending right after its prefix or date part has no running
// number.
bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

/// The date a six-digit date part stands for (20yy, as the numbering writes this century's years).
QDate dateOfPart(QStringView part)
{
    // Anything but exactly six digits is no date; "26011" gives an invalid date.
    if (part.size() != kDatePartLength || !allDigits(part))
        return {};
    // "260131" gives 2026-01-31; "261331" gives an invalid date because there is no month 13.
    return QDate::fromString(QStringLiteral("20") + part.toString(), QStringLiteral("yyyyMMdd"));
}

/// True when digits start with a date part the numbering wrote: six digits of a date within a month
/// of the receipt's date (when known), and a running number after them.
bool startsWithDatePart(QStringView digits, const QDate& receiptDate)
{
    // Needs at least one digit after the six. Take "2601150007" on a receipt dated 2026-01-20: the
    // part reads 2026-01-15, 5 days off, so it counts. A receipt with no valid date is judged by
    // the part's validity alone.
    const QDate date = dateOfPart(digits.left(kDatePartLength));
    return digits.size() > kDatePartLength && date.isValid() &&
           (!receiptDate.isValid() || qAbs(date.daysTo(receiptDate)) <= 31);
}

/// The key under which the store and the log compare numbers: letter case ignored, as the
/// columns do (A-Z only).
QString numberKey(const QString& number)
{
    // Only a–z are shifted; every other character, digits included, stays as it is.
    QString key = number;
    for (QChar& c : key) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return key;
}

/// A number the store or the log knows, dated.
struct FoundNumber {
    QString receiptNO;
    QDate date;
    // A stored receipt that is not voided keeps this state.
    NumberState state = NumberState::Issued;
    // Empty when no total was stored or the log entry held none that parses.
    std::optional<double> amount;
    QString actor;
    QString moment;
    QString note;
};

/// What the log says of a number no longer stored: its last add and delete entries.
struct LoggedNumber {
    QString receiptNO;
    // The kind of the latest entry seen for the number. lastAdd and lastDelete each keep the
    // latest entry of their own kind.
    bool lastIsDelete = false;
    LogRow lastAdd;
    LogRow lastDelete;
};

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// An invalid date is never in range, so a log-only number whose date cannot be read is dropped. An
// invalid bound leaves that end open.
bool inRange(const QDate& date, const QDate& from, const QDate& to)
{
    return date.isValid() && (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
}

/// The add and delete entries of the numbers no longer stored, by number. Their dates are in the
/// entries' content, so the range is applied afterwards.
Result<QHash<QString, LoggedNumber>> numbersGone(const Database& db)
{
    // Only numbers no stored receipt has are kept, compared ignoring case through the dialect.
    // Ordering by ID lets each later entry overwrite the earlier ones in the loop below.
    Statement select(db, QStringLiteral("select l.ReceiptNO, l.Kind, l.LogTime, l.UserName, l.Details "
                                        "from tb_OperationLog l where l.Kind in (?, ?) and l.ReceiptNO <> '' "
                                        "and not exists (select 1 from tb_ReceiptMain m where %1) "
                                        "order by l.ID")
                             .arg(db.dialect().columnsEqualIgnoringCase(QStringLiteral("m.ReceiptNO"),
                                                                        QStringLiteral("l.ReceiptNO"))));
    const QString deleteCode = LogKindCode(LogKind::Delete);
    if (!select.bind({LogKindCode(LogKind::Add), deleteCode}))
        return Failure::database();
    QHash<QString, LoggedNumber> numbers;
    while (select.next()) {
        LogRow row;
        row.receiptNO = select.text(0);
        row.kindCode = select.text(1);
        row.logTime = select.text(2);
        row.userName = select.text(3);
        row.details = select.text(4);
        // Entries are merged under the upper-cased key, so "ab1" and "AB1" become one number.
        // receiptNO keeps the spelling of the latest entry.
        LoggedNumber& logged = numbers[numberKey(row.receiptNO)];
        logged.receiptNO = row.receiptNO;
        // A number deleted, added again and then gone ends with an add, so fromLog treats it as
        // missing rather than deleted.
        logged.lastIsDelete = row.kindCode == deleteCode;
        (logged.lastIsDelete ? logged.lastDelete : logged.lastAdd) = row;
    }
    // A statement that failed part way is reported instead of returning a partial list.
    if (select.failed())
        return Failure::database();
    return numbers;
}

/// "user<US>time" of a stored number's last entry of the kind bound in its place.
QString lastEntrySql(const SqlDialect& dialect)
{
    // The newest entry by ID of the bound kind, as user and time joined by character 31 in one
    // column. With no such entry, the split in foundNumbers does not give two parts and the value
    // is ignored.
    return QStringLiteral("(select l.UserName || %1 || l.LogTime from tb_OperationLog l "
                          "where %2 and l.Kind = ? order by l.ID desc limit 1)")
        .arg(dialect.character(31),
             dialect.columnsEqualIgnoringCase(QStringLiteral("l.ReceiptNO"), QStringLiteral("m.ReceiptNO")));
}

std::optional<double> describedAmount(const QString& details)
{
    bool ok = false;
    // A missing or non-numeric 总金额 field leaves the amount empty.
    const double amount = DescribedField(details, QStringLiteral("总金额")).toDouble(&ok);
    return ok ? std::optional<double>(amount) : std::nullopt;
}

/// The date the log kept of a receipt no longer stored: the receipt's own date from the entry's
/// content, or the day of the entry when the content holds none.
QDate describedDate(const LogRow& entry)
{
    // left(10) keeps the yyyy-MM-dd of a date written with its time.
    const QString date = DescribedField(entry.details, QStringLiteral("日期")).left(10);
    const QDate described = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return described.isValid() ? described
                               : QDate::fromString(entry.logTime.left(10), QStringLiteral("yyyy-MM-dd"));
}

FoundNumber fromLog(const LoggedNumber& logged)
{
    FoundNumber found;
    found.receiptNO = logged.receiptNO;
    // The last entry was a delete, so the receipt went by the program's delete. Who deleted it and
    // when come from that entry.
    if (logged.lastIsDelete) {
        const LogRow& entry = logged.lastDelete;
        found.state = NumberState::Deleted;
        found.date = describedDate(entry);
        found.amount = describedAmount(entry.details);
        found.actor = entry.userName;
        found.moment = entry.logTime;
        const QString payUnit = DescribedField(entry.details, QStringLiteral("交款单位"));
        // The payer's unit from the delete entry, when it holds one, points the reader to the
        // receipt that was there.
        found.note = payUnit.isEmpty() ? QStringLiteral("已删除，内容见操作日志")
                                       : QStringLiteral("删除前交款单位：%1").arg(payUnit);
        return found;
    }
    // Added, never deleted, and not stored: it went by another way than the program's delete.
    const LogRow& entry = logged.lastAdd;
    // No actor or moment here: the note carries who added it and when.
    found.state = NumberState::Missing;
    found.date = describedDate(entry);
    found.amount = describedAmount(entry.details);
    found.note = QStringLiteral("操作日志记有 %1 由 %2 添加，但没有删除记录，收据已不在库中")
                     .arg(entry.logTime, entry.userName);
    return found;
}

/// Every number dated in the range that the store or the log knows.
Result<std::vector<FoundNumber>> foundNumbers(const Database& db, const QDate& from, const QDate& to)
{
    std::vector<FoundNumber> found;
    // Who added a stored receipt, and whether it was deleted before, from the log by its number.
    Statement select(db,
                     QStringLiteral("select m.ReceiptNO, m.ReceiptDate, m.TotalMoney, m.Voided, m.VoidedBy, "
                                    "m.VoidedAt, m.VoidReason, %1, %2 from tb_ReceiptMain m "
                                    "where m.ReceiptDate >= ? and m.ReceiptDate <= ?")
                         .arg(lastEntrySql(db.dialect()), lastEntrySql(db.dialect())));
    // Open ends are bound as an empty text and 9999-12-31. The end gets " 23:59:59" so that a date
    // stored with a time on the last day still falls inside.
    const QString first = from.isValid() ? dayText(from) : QString();
    const QString last =
        (to.isValid() ? dayText(to) : QStringLiteral("9999-12-31")) + QStringLiteral(" 23:59:59");
    // The two lastEntrySql placeholders come before the dates in the SQL, so Add and Delete are
    // bound first. Column 7 is then the last add and column 8 the last delete.
    if (!select.bind({LogKindCode(LogKind::Add), LogKindCode(LogKind::Delete), first, last}))
        return Failure::database();
    while (select.next()) {
        FoundNumber number;
        number.receiptNO = select.text(0);
        number.date = QDate::fromString(select.text(1).left(10), QStringLiteral("yyyy-MM-dd"));
        number.amount = select.number(2);
        const QStringList added = select.text(7).split(QChar(31));
        const QStringList deleted = select.text(8).split(QChar(31));
        // A voided receipt shows who voided it, when, and why. Otherwise the actor and moment come
        // from its last add entry, if the log has one.
        if (select.integer(3) != 0) {
            number.state = NumberState::Voided;
            number.actor = select.text(4);
            number.moment = select.text(5);
            number.note = QStringLiteral("作废原因：") + select.text(6);
        } else if (added.size() == 2) {
            number.actor = added[0];
            number.moment = added[1];
        }
        // A delete entry for a number still stored means it was deleted and issued again. This is
        // appended to any void reason with "；".
        if (deleted.size() == 2) {
            const QString before =
                QStringLiteral("曾于 %1 由 %2 删除，后重新开具").arg(deleted[1], deleted[0]);
            number.note = number.note.isEmpty() ? before : number.note + QStringLiteral("；") + before;
        }
        found.push_back(number);
    }
    if (select.failed())
        return Failure::database();

    Result<QHash<QString, LoggedNumber>> gone = numbersGone(db);
    if (!gone)
        return gone.failure();
    // Log-only numbers only get a date in fromLog, so the range is applied here.
    for (const LoggedNumber& number : std::as_const(*gone)) {
        FoundNumber fromTheLog = fromLog(number);
        if (inRange(fromTheLog.date, from, to))
            found.push_back(std::move(fromTheLog));
    }
    return found;
}

/// A found number with its parts in the series being checked.
struct Placed {
    NumberParts parts;
    // Points into the vector foundNumbers returned; CheckReceiptNumbers keeps that vector alive
    // while building rows from it.
    const FoundNumber* number;
};

NumberCheckRow rowOf(const FoundNumber& n)
{
    NumberCheckRow row;
    row.receiptNO = n.receiptNO;
    row.state = n.state;
    row.date = n.date.isValid() ? dayText(n.date) : QString();
    row.amount = n.amount;
    row.actor = n.actor;
    row.moment = n.moment;
    row.note = n.note;
    return row;
}

QString padded(qint64 value, qsizetype width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

/// The missing numbers between two neighbours of the series.
void addGap(const NumberSeries& series, const Placed& before, const Placed& after,
            std::vector<NumberCheckRow>& rows)
{
    // Neighbours with running values 7 and 11 give first 8 and last 10, so 0008, 0009 and 0010 are
    // missing. Adjacent or equal values give last < first and no rows.
    const qint64 first = before.parts.value + 1;
    const qint64 last = after.parts.value - 1;
    if (last < first)
        return;
    // Between two days the date part of a missing number is not known: either day, or one between.
    const bool sameDay = before.parts.datePart == after.parts.datePart;
    // For neighbours on different days, each of the six date characters is written as "?".
    const QString datePart = sameDay ? before.parts.datePart : QString(kDatePartLength, QLatin1Char('?'));
    // The width of the earlier neighbour's running part keeps its leading zeros, as in 0008.
    const qsizetype width = before.parts.running.size();
    const auto number = [&](qint64 value) { return series.prefix + datePart + padded(value, width); };
    QString note = QStringLiteral("库中和操作日志中都没有这个编号");
    if (!sameDay)
        note += QStringLiteral("；日期部分在 %1 与 %2 之间").arg(before.parts.datePart, after.parts.datePart);
    const qint64 count = last - first + 1;
    // A run longer than kMaxListedMissingRun becomes one row whose numbers field holds the run's
    // length. The list stays short, and count() still adds every number in the run.
    if (count > kMaxListedMissingRun) {
        NumberCheckRow run;
        run.receiptNO = number(first) + QStringLiteral(" – ") + number(last);
        run.state = NumberState::Missing;
        run.numbers = count;
        run.note = QStringLiteral("共 %1 个编号都没有记录（收据起始数可能被改过）；").arg(count) + note;
        rows.push_back(run);
        return;
    }
    for (qint64 value = first; value <= last; ++value) {
        NumberCheckRow row;
        row.receiptNO = number(value);
        row.state = NumberState::Missing;
        row.note = note;
        rows.push_back(row);
    }
}

} // namespace

QString NumberSeries::text() const
{
    QStringList parts;
    if (!prefix.isEmpty())
        parts << prefix;
    if (withDate)
        parts << kDatePattern;
    parts << kRunning;
    return parts.join(QStringLiteral(" + "));
}

std::optional<NumberSeries> ParseNumberSeries(const QString& text)
{
    // "AB + yyMMdd + 序号" gives prefix AB with a date part. "yyMMdd" alone gives a dated series
    // with no prefix. "A + B" is refused. An empty text gives an empty prefix and no date, so it
    // is refused too.
    QStringList parts = text.split(QLatin1Char('+'));
    for (QString& part : parts)
        part = part.trimmed();
    // The trailing 序号 may be left out; 序号 alone is the series of bare running numbers.
    if (parts.size() > 1 && parts.last() == kRunning)
        parts.removeLast();
    else if (parts.size() == 1 && parts.first() == kRunning)
        return NumberSeries{};
    NumberSeries series;
    if (!parts.isEmpty() && parts.last() == kDatePattern) {
        series.withDate = true;
        parts.removeLast();
    }
    // More than one part left means two prefixes, or a date part that is not last.
    if (parts.size() > 1)
        return std::nullopt;
    series.prefix = parts.isEmpty() ? QString() : parts.first();
    if (series.prefix.isEmpty() && !series.withDate)
        return std::nullopt;
    // Refuses texts such as "序号 + 序号", where a keyword would stand as the prefix.
    if (series.prefix == kRunning || series.prefix == kDatePattern)
        return std::nullopt;
    return series;
}

std::optional<NumberParts> SplitReceiptNO(const NumberSeries& series, const QString& number)
{
    // The prefix matches ignoring case, as the stored numbers are compared. An empty prefix
    // matches every number.
    if (!number.startsWith(series.prefix, Qt::CaseInsensitive))
        return std::nullopt;
    QStringView rest = QStringView(number).mid(series.prefix.size());
    NumberParts parts;
    if (series.withDate) {
        // For dated series AB, "AB2601150003" gives date part 260115 and running part 0003 with
        // value 3. An impossible date refuses the number.
        if (!dateOfPart(rest.left(kDatePartLength)).isValid())
            return std::nullopt;
        parts.datePart = rest.left(kDatePartLength).toString();
        rest = rest.mid(kDatePartLength);
    }
    if (!allDigits(rest))
        return std::nullopt;
    bool ok = false;
    // A running part too long for qint64 fails here, and the number is left out of the series.
    parts.value = rest.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The text is kept with its leading zeros so that gap numbers are padded to the same width.
    parts.running = rest.toString();
    return parts;
}

std::optional<NumberSeries> GuessNumberSeries(const QString& number, const QDate& receiptDate)
{
    qsizetype digits = 0;
    // Counts the trailing digits. "AB2601150003" has ten, giving prefix "AB"; those ten digits are
    // then tested for a date part. A number of digits only gives an empty prefix.
    while (digits < number.size() && isDigit(number.at(number.size() - 1 - digits)))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    const QString prefix = number.left(number.size() - digits);
    return NumberSeries{prefix, startsWithDatePart(QStringView(number).mid(prefix.size()), receiptDate)};
}

QString NumberStateName(NumberState state)
{
    switch (state) {
    case NumberState::Issued:
        return QStringLiteral("已开");
    case NumberState::Voided:
        return QStringLiteral("已作废");
    case NumberState::Deleted:
        return QStringLiteral("已删除");
    case NumberState::Missing:
        return QStringLiteral("缺号");
    }
    // Reached only for a value outside the listed states.
    return {};
}

qint64 NumberCheck::count(NumberState state) const
{
    // Adds each row's numbers rather than counting rows, so a collapsed missing run counts once
    // for each of its numbers.
    qint64 n = 0;
    for (const NumberCheckRow& row : rows) {
        if (row.state == state)
            n += row.numbers;
    }
    return n;
}

QString NumberCheck::countsText() const
{
    const std::array<qint64, 4> counts{count(NumberState::Issued), count(NumberState::Voided),
                                       count(NumberState::Deleted), count(NumberState::Missing)};
    // The total is the sum of the four state counts.
    return QStringLiteral("共 %1 个编号：已开 %2，作废 %3，删除 %4，缺号 %5")
        .arg(counts[0] + counts[1] + counts[2] + counts[3])
        .arg(counts[0])
        .arg(counts[1])
        .arg(counts[2])
        .arg(counts[3]);
}

Result<std::vector<NumberSeries>> NumberSeriesInRange(const Database& db, const QDate& from, const QDate& to)
{
    Result<std::vector<FoundNumber>> found = foundNumbers(db, from, to);
    if (!found)
        return found.failure();
    std::vector<NumberSeries> series;
    for (const FoundNumber& number : *found) {
        const std::optional<NumberSeries> guessed = GuessNumberSeries(number.receiptNO, number.date);
        if (!guessed)
            continue;
        // Series are the same when both have or both lack a date part and their prefixes match
        // ignoring case. The first spelling met is the one kept.
        const bool known = std::any_of(series.cbegin(), series.cend(), [&](const NumberSeries& s) {
            return s.withDate == guessed->withDate &&
                   s.prefix.compare(guessed->prefix, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            series.push_back(*guessed);
    }
    // Ordered by prefix ignoring case, with the undated series before the dated one of the same
    // prefix.
    std::sort(series.begin(), series.end(), [](const NumberSeries& a, const NumberSeries& b) {
        const int byPrefix = a.prefix.compare(b.prefix, Qt::CaseInsensitive);
        return byPrefix != 0 ? byPrefix < 0 : a.withDate < b.withDate;
    });
    return series;
}

Result<NumberCheck> CheckReceiptNumbers(const Database& db, const Session& session,
                                        const NumberSeries& series, const QDate& from, const QDate& to)
{
    // The administrator check comes before any query is run.
    if (Status allowed = RequireAdministrator(session, AdminCommand::CheckNumbers); !allowed)
        return allowed.failure();
    Result<std::vector<FoundNumber>> found = foundNumbers(db, from, to);
    if (!found)
        return found.failure();
    std::vector<Placed> placed;
    for (const FoundNumber& number : *found) {
        std::optional<NumberParts> parts = SplitReceiptNO(series, number.receiptNO);
        // A number with a date part after the prefix belongs to the dated series, not to this one
        // with a running number of ten digits.
        if (!parts || (!series.withDate && startsWithDatePart(parts->running, number.date)))
            continue;
        placed.push_back({std::move(*parts), &number});
    }
    // Sorted by date part, which orders days within one century and is empty for undated series.
    // Then by running value, then by number text, so that "AB0003" and "AB003" sit side by side
    // with no gap between them.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.parts.datePart != b.parts.datePart)
            return a.parts.datePart < b.parts.datePart;
        if (a.parts.value != b.parts.value)
            return a.parts.value < b.parts.value;
        return a.number->receiptNO < b.number->receiptNO;
    });
    NumberCheck check{series, from, to, {}};
    check.rows.reserve(placed.size());
    // Gaps are sought only between neighbours, never before the first number or after the last, as
    // the heading's note says.
    for (size_t i = 0; i < placed.size(); ++i) {
        if (i > 0)
            addGap(series, placed[i - 1], placed[i], check.rows);
        check.rows.push_back(rowOf(*placed[i].number));
    }
    return check;
}

} // namespace lanshi
