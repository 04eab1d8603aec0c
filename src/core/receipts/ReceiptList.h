#pragma once

#include "core/Result.h"
#include "core/auth/Session.h"
#include "core/receipts/ReceiptStore.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace lanshi {

class Database;

/// What the receipt list is ordered by: the stored order (newest first, or oldest first when
/// reversed) or one column's values.
enum class ReceiptListKey {
    Stored,
    ReceiptNO,
    ReceiptDate,
    TotalMoney,
    PayUnit,
    PayType,
    Accountant,
    Payee,
    Remark,
    Voided, ///< the receipts in use before (ascending) or after the voided ones
};

struct ReceiptListOrder {
    ReceiptListKey key = ReceiptListKey::Stored;
    bool descending = false;
};

/// The receipts a list filter shows, in the order asked for, read a page at a time: opening costs
/// a count, so that a list of a million receipts shows as fast as one of a hundred. In the stored
/// order the pages are read straight from the table; in any other order the ids are read once in
/// that order (texts compared as the user's language sorts them, dates as dates, totals as
/// numbers, receipts of equal value newest first) and a page is read by its ids.
///
/// A receipt added or deleted after opening is put in or taken out in place (added(), removed()),
/// so that the list follows the book without being opened again.
class ReceiptListPages final {
public:
    /// In the stored order the first rows are read by their position; rows beyond through the ids.
    static constexpr int kOffsetRows = 512;

    static Result<ReceiptListPages> Open(const Database& db, const QString& filter, const QDateTime& now,
                                         ReceiptListOrder order = {});

    int count() const { return m_count; }
    ReceiptListOrder order() const { return m_order; }
    const ReceiptListRange& range() const { return m_range; }

    /// Up to n rows from position first on, in the order shown.
    Result<std::vector<ReceiptListRow>> page(int first, int n) const;
    /// Where the receipt with this number (letter case ignored) stands; -1 when it is not listed.
    Result<int> positionOf(const QString& receiptNO) const;

    /// Takes in a receipt stored after opening (the newest of the book). Its position, or -1
    /// when the filter does not show it.
    Result<int> added(const QString& receiptNO);
    /// Takes out the receipt that stood at this position (already deleted from the book).
    void removed(int position);
    /// Puts the receipt at this position, voided or unvoided since, where the order now wants it:
    /// its new position (the same unless the list is ordered by the void mark).
    Result<int> changed(int position, const QString& receiptNO);

private:
    ReceiptListPages(const Database& db, ReceiptListRange range, ReceiptListOrder order)
        : m_db(&db), m_range(std::move(range)), m_order(order)
    {
    }
    /// The ids of every listed receipt in the order; only for an order other than the stored one.
    Status readOrderedIds();
    /// The id of the stored receipt with this number when the filter shows it, else 0.
    Result<qint64> listedId(const QString& receiptNO) const;
    /// True when the receipt of id a is shown before the one of id b (both stored, a ≠ b).
    Result<bool> shownBefore(qint64 a, qint64 b) const;

    const Database* m_db;
    ReceiptListRange m_range;
    ReceiptListOrder m_order;
    int m_count = 0;
    /// The listed ids in the order: read on opening for any order but the stored one; in the stored
    /// order only once a page beyond kOffsetRows is asked for.
    mutable std::vector<qint64> m_ids;
    mutable bool m_storedIdsRead = false;
};

/// Every receipt the filter shows, in the order: for deleting what a list shows, and for tests.
Result<std::vector<ReceiptListRow>> ReadWholeList(const Database& db, const QString& filter,
                                                  const QDateTime& now, ReceiptListOrder order = {});

/// Deletes every receipt of the range (header and lines) in one transaction, each logged with its
/// content: all or none. Refused for a user who is no administrator.
Status DeleteListedReceipts(const Database& db, const Session& session, const ReceiptListRange& range,
                            const QDateTime& moment);

} // namespace lanshi
