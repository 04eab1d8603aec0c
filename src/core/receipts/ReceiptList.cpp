/*
 * Serves the receipt list a page at a time for one filter and one order. Open turns the filter
 * into a date range. In the stored order it only counts rows, using the book's kept count for the
 * whole book or a count query for a range. Any other order has readOrderedIds read every listed id
 * up front. page reads rows either by limit/offset or in id batches from m_ids. positionOf, added,
 * removed and changed keep m_count and m_ids in step with later inserts, deletes and voids. Every
 * statement is quiet, and failures come back as kUnreadable or kListChanged for the caller to
 * show.
 */
#include "core/receipts/ReceiptList.h"

#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/receipts/ReceiptRecords.h"

#include <algorithm>
#include <unordered_map>

namespace lanshi {

namespace {

/// The list is read while the window paints or a header is clicked, where no box may open: a
/// failure is kept quiet here and said once the event is over.
const QString kUnreadable =
    QStringLiteral("收据列表无法从数据库读取。请刷新列表；如果一再出现，请检查数据库文件。");
const QString kListChanged = QStringLiteral("收据列表已被其他操作改变，请刷新列表。");

const QString kListColumns = QStringLiteral("select ID, ReceiptNO, ReceiptDate, TotalMoney, PayUnit, "
                                            "PayType, Accountant, Payee, Remark, Voided, VoidReason "
                                            "from tb_ReceiptMain");

// The name is pasted into SQL text, since a column cannot be a bound value. Only these fixed names
// can come back; an out-of-range key falls to "ID".
QString columnOf(ReceiptListKey key)
{
    switch (key) {
    case ReceiptListKey::Stored:
        return QStringLiteral("ID");
    case ReceiptListKey::ReceiptNO:
        return QStringLiteral("ReceiptNO");
    case ReceiptListKey::ReceiptDate:
        return QStringLiteral("ReceiptDate");
    case ReceiptListKey::TotalMoney:
        return QStringLiteral("TotalMoney");
    case ReceiptListKey::PayUnit:
        return QStringLiteral("PayUnit");
    case ReceiptListKey::PayType:
        return QStringLiteral("PayType");
    case ReceiptListKey::Accountant:
        return QStringLiteral("Accountant");
    case ReceiptListKey::Payee:
        return QStringLiteral("Payee");
    case ReceiptListKey::Remark:
        return QStringLiteral("Remark");
    case ReceiptListKey::Voided:
        return QStringLiteral("Voided");
    }
    return QStringLiteral("ID");
}

/// Dates and totals are ordered by the database; texts in the user's language, as the program
/// compares them everywhere else.
bool sortsAsText(ReceiptListKey key)
{
    // Stored, ReceiptDate, TotalMoney and Voided are ordered in SQL. Every other key is sorted in
    // C++ with localeAwareCompare.
    return key != ReceiptListKey::Stored && key != ReceiptListKey::ReceiptDate &&
           key != ReceiptListKey::TotalMoney && key != ReceiptListKey::Voided;
}

/// The condition of the range, with its values added to binds; empty for the whole book.
QString rangeCondition(const ReceiptListRange& range, QVariantList& binds)
{
    // Binds are appended in placeholder order, so callers add their own values after these (page
    // adds limit and offset, positionOf the id).
    if (range.all)
        return {};
    binds << range.from << range.to;
    return QStringLiteral("ReceiptDate between ? and ?");
}

QString whereOf(const QString& condition)
{
    // The leading space lets the result be appended straight after the table name.
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

ReceiptListRow rowOf(Statement& s)
{
    // The positions follow kListColumns. Column 0 (ID) is skipped, and any non-zero Voided value
    // reads as true.
    return {s.text(1),       s.text(2),       s.number(3),     s.sharedText(4),   s.sharedText(5),
            s.sharedText(6), s.sharedText(7), s.sharedText(8), s.integer(9) != 0, s.text(10)};
}

/// The stored order: newest first, oldest first when reversed.
QString storedOrder(bool reversed)
{
    // The file treats a higher ID as newer throughout; reversed lists ascending IDs.
    return reversed ? QStringLiteral(" order by ID asc") : QStringLiteral(" order by ID desc");
}

} // namespace

Result<ReceiptListPages> ReceiptListPages::Open(const Database& db, const QString& filter,
                                                const QDateTime& now, ReceiptListOrder order)
{
    Result<ReceiptListRange> range = ListRangeFor(filter, now);
    if (!range)
        return range.failure();
    ReceiptListPages pages(db, std::move(range).value(), order);
    if (order.key == ReceiptListKey::Stored) {
        // Every receipt: the count the book keeps, read at once; a range is counted on its dates.
        if (pages.m_range.all) {
            // When the book has no kept count, the code falls through to counting with a query.
            if (const std::optional<qint64> kept = KeptReceiptCount(db)) {
                pages.m_count = int(*kept);
                return pages;
            }
        }
        QVariantList binds;
        Statement count(db,
                        QStringLiteral("select count(*) from tb_ReceiptMain") +
                            whereOf(rangeCondition(pages.m_range, binds)),
                        Statement::Reporting::Quiet);
        // A failed bind and a count query that yields no row are both reported as unreadable.
        if (!count.bind(binds) || !count.next())
            return Failure::database(kUnreadable);
        pages.m_count = int(count.integer(0));
        return pages;
    }
    // Any other order needs all ids in that order before any page can be served; this also sets
    // m_count.
    if (const Status read = pages.readOrderedIds(); !read)
        return read.failure();
    return pages;
}

Status ReceiptListPages::readOrderedIds()
{
    QVariantList binds;
    const QString where = whereOf(rangeCondition(m_range, binds));
    const QString column = columnOf(m_order.key);
    const QString direction = m_order.descending ? QStringLiteral(" desc") : QStringLiteral(" asc");
    // Clearing first keeps a second read from appending to the old ids.
    m_ids.clear();
    if (!sortsAsText(m_order.key)) {
        // Equal values keep the stored order, newest first, whichever way the column sorts.
        Statement select(*m_db,
                         QStringLiteral("select ID from tb_ReceiptMain") + where +
                             QStringLiteral(" order by ") + column + direction + QStringLiteral(", ID desc"),
                         Statement::Reporting::Quiet);
        if (!select.bind(binds))
            return Failure::database(kUnreadable);
        while (select.next())
            m_ids.push_back(select.integer(0));
        // next() returning false means either the end or an error; failed() tells which.
        if (select.failed())
            return Failure::database(kUnreadable);
    } else {
        struct Keyed {
            qint64 id;
            QString text;
        };
        // The rows are read in ID descending order, which the stable sort below preserves among
        // equal texts.
        std::vector<Keyed> keyed;
        Statement select(*m_db,
                         QStringLiteral("select ID, ") + column + QStringLiteral(" from tb_ReceiptMain") +
                             where + storedOrder(false),
                         Statement::Reporting::Quiet);
        if (!select.bind(binds))
            return Failure::database(kUnreadable);
        while (select.next())
            keyed.push_back({select.integer(0), select.sharedText(1)});
        if (select.failed())
            return Failure::database(kUnreadable);
        // A stable sort from the stored order: equal texts stay newest first.
        if (m_order.descending)
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                // Swapping the arguments reverses the order without reversing the sequence, so
                // ties still keep newest first. Texts "A"(id 5), "A"(id 3), "B"(id 4) come out
                // 5,3,4 ascending and 4,5,3 descending.
                return QString::localeAwareCompare(b.text, a.text) < 0;
            });
        else
            std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                return QString::localeAwareCompare(a.text, b.text) < 0;
            });
        m_ids.reserve(keyed.size());
        for (const Keyed& k : keyed)
            m_ids.push_back(k.id);
    }
    // In these orders the count is the number of ids read.
    m_count = int(m_ids.size());
    return {};
}

Result<std::vector<ReceiptListRow>> ReceiptListPages::page(int first, int n) const
{
    std::vector<ReceiptListRow> rows;
    // Out-of-range requests are clipped. With 100 rows, (90, 50) reads 10 rows, and a first of 120
    // leaves n negative and returns no rows.
    first = std::max(first, 0);
    n = std::min(n, m_count - first);
    if (n <= 0)
        return rows;
    rows.reserve(size_t(n));
    // Limit/offset is used only when the whole page lies within the first kOffsetRows rows.
    if (m_order.key == ReceiptListKey::Stored && first + n <= kOffsetRows) {
        QVariantList binds;
        Statement select(*m_db,
                         kListColumns + whereOf(rangeCondition(m_range, binds)) +
                             storedOrder(m_order.descending) + QStringLiteral(" limit ? offset ?"),
                         Statement::Reporting::Quiet);
        // Limit and offset follow the range's dates, matching the placeholders' order in the text.
        binds << n << first;
        if (!select.bind(binds))
            return Failure::database(kUnreadable);
        while (select.next())
            rows.push_back(rowOf(select));
        if (select.failed())
            return Failure::database(kUnreadable);
        return rows;
    }
    // Further down the stored order an offset would walk every row before the page (seconds at
    // the end of a million receipts): the ids are read once, in that order, and the page by its ids.
    if (m_order.key == ReceiptListKey::Stored && !m_storedIdsRead) {
        QVariantList binds;
        Statement select(*m_db,
                         QStringLiteral("select ID from tb_ReceiptMain") +
                             whereOf(rangeCondition(m_range, binds)) + storedOrder(m_order.descending),
                         Statement::Reporting::Quiet);
        if (!select.bind(binds))
            return Failure::database(kUnreadable);
        std::vector<qint64> ids;
        ids.reserve(size_t(m_count));
        while (select.next())
            ids.push_back(select.integer(0));
        if (select.failed())
            return Failure::database(kUnreadable);
        // A different number of ids means receipts came or went without added() or removed(). The
        // list is refused rather than shown shifted.
        if (ids.size() != size_t(m_count))
            return Failure::refused(kListChanged);
        m_ids = std::move(ids);
        m_storedIdsRead = true;
    }
    // The ids of a page, read a batch per statement and put back in the list's order.
    constexpr int kBatch = 500;
    // Rows are sized up front so each one can be written to its slot as it arrives.
    rows.resize(size_t(n));
    for (int start = 0; start < n; start += kBatch) {
        const int size = std::min(kBatch, n - start);
        QString marks;
        QVariantList binds;
        // "in (...)" returns rows in any order, so each id maps to its index within the page.
        std::unordered_map<qint64, size_t> slot;
        slot.reserve(size_t(size));
        for (int i = start; i < start + size; ++i) {
            const qint64 id = m_ids[size_t(first + i)];
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            binds << id;
            slot.emplace(id, size_t(i));
        }
        Statement select(*m_db, kListColumns + QStringLiteral(" where ID in (") + marks + QLatin1Char(')'),
                         Statement::Reporting::Quiet);
        if (!select.bind(binds))
            return Failure::database(kUnreadable);
        size_t found = 0;
        while (select.next()) {
            // An id not asked for is ignored, so found counts only the page's own rows.
            if (const auto it = slot.find(select.integer(0)); it != slot.end()) {
                rows[it->second] = rowOf(select);
                ++found;
            }
        }
        if (select.failed())
            return Failure::database(kUnreadable);
        // Fewer rows than ids means a listed receipt was deleted since the ids were read.
        if (found != size_t(size))
            return Failure::refused(kListChanged);
    }
    return rows;
}

Result<int> ReceiptListPages::positionOf(const QString& receiptNO) const
{
    const Result<qint64> listed = listedId(receiptNO);
    if (!listed.ok())
        return listed.failure();
    // An id of 0 from listedId means the receipt is missing or outside the range.
    if (*listed == 0)
        return -1;
    const qint64 id = *listed;
    if (m_order.key != ReceiptListKey::Stored) {
        // In a sorted order the position is found by a linear search of the ids.
        const auto it = std::find(m_ids.cbegin(), m_ids.cend(), id);
        return it == m_ids.cend() ? -1 : int(it - m_ids.cbegin());
    }
    // In the stored order a receipt stands after every listed one that is newer (older, reversed).
    QVariantList binds;
    QString condition = rangeCondition(m_range, binds);
    if (!condition.isEmpty())
        condition += QStringLiteral(" and ");
    // A descending stored order lists oldest first, so the receipts before this one are the older,
    // lower IDs. In the default order, with ids 1..10 listed, id 7 has 3 higher ids (10, 9, 8)
    // before it and stands at position 3.
    condition += m_order.descending ? QStringLiteral("ID < ?") : QStringLiteral("ID > ?");
    binds << id;
    Statement before(*m_db, QStringLiteral("select count(*) from tb_ReceiptMain") + whereOf(condition),
                     Statement::Reporting::Quiet);
    if (!before.bind(binds) || !before.next())
        return Failure::database(kUnreadable);
    return int(before.integer(0));
}

Result<qint64> ReceiptListPages::listedId(const QString& receiptNO) const
{
    // The dialect supplies the case-insensitive comparison of ReceiptNO with the one bound value.
    Statement find(*m_db,
                   QStringLiteral("select ID, ReceiptDate from tb_ReceiptMain where %1")
                       .arg(m_db->dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))),
                   Statement::Reporting::Quiet);
    if (!find.bind({receiptNO}))
        return Failure::database(kUnreadable);
    // No row is a real "not found" (0) unless the statement failed.
    if (!find.next())
        return find.failed() ? Result<qint64>(Failure::database(kUnreadable)) : Result<qint64>(0);
    // A receipt outside the list's date range counts as not listed.
    return m_range.contains(find.text(1)) ? find.integer(0) : 0;
}

Result<bool> ReceiptListPages::shownBefore(qint64 a, qint64 b) const
{
    const QString column = columnOf(m_order.key);
    Statement values(*m_db,
                     QStringLiteral("select ID, ") + column +
                         QStringLiteral(" from tb_ReceiptMain where ID in (?, ?)"),
                     Statement::Reporting::Quiet);
    if (!values.bind({a, b}))
        return Failure::database(kUnreadable);
    QVariant va;
    QVariant vb;
    // With "in (a, b)" a row whose ID is not a must be b; the a ≠ b precondition keeps the two
    // apart.
    while (values.next())
        (values.integer(0) == a ? va : vb) = values.value(1);
    if (values.failed())
        return Failure::database(kUnreadable);
    // A receipt missing its row was deleted since the list was read.
    if (!va.isValid() || !vb.isValid())
        return Failure::refused(kListChanged);
    int compared = 0;
    if (sortsAsText(m_order.key))
        compared = QString::localeAwareCompare(va.toString(), vb.toString());
    else if (m_order.key == ReceiptListKey::TotalMoney || m_order.key == ReceiptListKey::Voided)
        compared = va.toDouble() < vb.toDouble() ? -1 : (vb.toDouble() < va.toDouble() ? 1 : 0);
    else
        compared = va.toString().compare(vb.toString());
    // Only the value comparison is flipped; the tie rule below stays newest first either way.
    if (m_order.descending)
        compared = -compared;
    // Equal values: the newer first.
    return compared != 0 ? compared < 0 : a > b;
}

Result<int> ReceiptListPages::added(const QString& receiptNO)
{
    const Result<qint64> listed = listedId(receiptNO);
    if (!listed.ok())
        return listed.failure();
    if (*listed == 0)
        return -1;
    const qint64 id = *listed;
    if (m_order.key == ReceiptListKey::Stored) {
        // A newly stored receipt is the newest. It goes first in the default order and last when
        // the order is reversed. The ids are only updated if they were already read.
        ++m_count;
        if (m_storedIdsRead)
            m_ids.insert(m_order.descending ? m_ids.end() : m_ids.begin(), id);
        return m_order.descending ? m_count - 1 : 0;
    }
    // Its place among the ordered ids, found by comparing values in the database.
    size_t low = 0;
    size_t high = m_ids.size();
    // A binary search finds the first id not shown before the new receipt, relying on m_ids
    // already being in this order. Each step costs one query, about 20 for a million receipts.
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const Result<bool> before = shownBefore(m_ids[middle], id);
        if (!before.ok())
            return before.failure();
        if (*before)
            low = middle + 1;
        else
            high = middle;
    }
    m_ids.insert(m_ids.begin() + qsizetype(low), id);
    ++m_count;
    return int(low);
}

void ReceiptListPages::removed(int position)
{
    // A position outside the list is ignored and nothing changes.
    if (position < 0 || position >= m_count)
        return;
    // In the stored order before any far page, m_ids is empty and only the count tracks the
    // removal.
    if (!m_ids.empty())
        m_ids.erase(m_ids.begin() + position);
    --m_count;
}

Result<int> ReceiptListPages::changed(int position, const QString& receiptNO)
{
    // Only an order by the void mark can move a receipt when its void mark changes; every other
    // order keeps the position.
    if (m_order.key != ReceiptListKey::Voided)
        return position;
    removed(position);
    // Taken out and put back through added(), which finds the new place by comparing values in the
    // database.
    return added(receiptNO);
}

Result<std::vector<ReceiptListRow>> ReadWholeList(const Database& db, const QString& filter,
                                                  const QDateTime& now, ReceiptListOrder order)
{
    const Result<ReceiptListPages> pages = ReceiptListPages::Open(db, filter, now, order);
    if (!pages)
        return pages.failure();
    // Asking for every row at once takes the id path for anything past kOffsetRows in the stored
    // order.
    return pages->page(0, pages->count());
}

Status DeleteListedReceipts(const Database& db, const Session& session, const ReceiptListRange& range,
                            const QDateTime& moment)
{
    QVariantList binds;
    // The numbers are selected by the date range alone, not by a filter, and handed to the logged
    // delete.
    const Result<QStringList> numbers = SelectTexts(
        db, QStringLiteral("select ReceiptNO from tb_ReceiptMain") + whereOf(rangeCondition(range, binds)),
        binds);
    if (!numbers)
        return numbers.failure();
    return DeleteReceiptsLogged(db, session, *numbers, moment);
}

} // namespace lanshi
