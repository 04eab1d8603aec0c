/*
 * Serves the receipt list from ReceiptListPages, which counts, orders and pages the receipts of a
 * filter in the database. rowAt() reads a block of 128 rows the first time any row in it is asked
 * for, and keeps blocks by their index; each successful show, clear, sort, add, remove or change
 * drops them all, so rows are read again as the view repaints. sort() reopens the pages in the new
 * order and carries persistent indexes over by receipt number. addReceipt(), removeReceipt() and
 * changeReceipt() tell the pages first and then announce the row change. Read failures go out once
 * through readFailed until show() succeeds again.
 */
#include "gui/receipts/ReceiptListModel.h"

#include "core/money/Money.h"

#include <QColor>
#include <QFont>

namespace lanshi {

namespace {

/// Rows read at a time: a screenful and more, so that scrolling reads seldom.
constexpr int kBlockRows = 128;
/// Pages kept before the oldest are let go: memory stays the same however far one scrolls.
constexpr size_t kKeptBlocks = 64;

// Maps a column to the key the database orders by; 序号 and any column not listed fall back to the
// stored order.
ReceiptListKey keyOf(int column)
{
    switch (ReceiptListModel::Column(column)) {
    case ReceiptListModel::ColReceiptNO:
        return ReceiptListKey::ReceiptNO;
    case ReceiptListModel::ColReceiptDate:
        return ReceiptListKey::ReceiptDate;
    case ReceiptListModel::ColTotalMoney:
        return ReceiptListKey::TotalMoney;
    case ReceiptListModel::ColPayUnit:
        return ReceiptListKey::PayUnit;
    case ReceiptListModel::ColPayType:
        return ReceiptListKey::PayType;
    case ReceiptListModel::ColAccountant:
        return ReceiptListKey::Accountant;
    case ReceiptListModel::ColPayee:
        return ReceiptListKey::Payee;
    case ReceiptListModel::ColRemark:
        return ReceiptListKey::Remark;
    case ReceiptListModel::ColStatus:
        return ReceiptListKey::Voided;
    case ReceiptListModel::ColRowNo:
    case ReceiptListModel::ColumnCount:
        break;
    }
    return ReceiptListKey::Stored;
}

} // namespace

ReceiptListModel::ReceiptListModel(QObject* parent)
    : ColumnTableModel({{u"序号", 45},
                        {u"收据单号", 150},
                        {u"收据日期", 150},
                        {u"总金额", 90},
                        {u"交款单位", 190},
                        {u"付款方式", 90},
                        {u"会计", 85},
                        {u"收款人", 85},
                        {u"收据备注", 150},
                        {u"状态", 60}},
                       parent)
{
}

// Emits readFailed at most once between successful show() calls, since rowAt() may fail again on
// every paint.
void ReceiptListModel::reportFailure(const Failure& failure) const
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    emit const_cast<ReceiptListModel*>(this)->readFailed(failure.message);
}

Status ReceiptListModel::show(const Database& db, const QString& filter, const QDateTime& now)
{
    Result<ReceiptListPages> pages = ReceiptListPages::Open(db, filter, now, m_order);
    if (!pages) {
        // A filter that is none (a position out of range in the settings) lists nothing, quietly.
        if (pages.failure().kind != Failure::Kind::Refused)
            reportFailure(pages.failure());
        return pages.failure();
    }
    // A successful open lets the next failure be reported again.
    m_failureReported = false;
    beginResetModel();
    m_db = &db;
    m_filter = filter;
    m_now = now;
    m_pages = std::move(pages).value();
    // Pages kept from the old filter or day must go, or rowAt() would serve their rows.
    forgetPages();
    endResetModel();
    return {};
}

void ReceiptListModel::clear()
{
    beginResetModel();
    m_pages.reset();
    forgetPages();
    endResetModel();
}

void ReceiptListModel::sort(int column, Qt::SortOrder order)
{
    // A column of -1 (sorting turned off) gives the stored order, ascending, whatever order is
    // passed.
    const ReceiptListOrder wanted{keyOf(column), column >= 0 && order == Qt::DescendingOrder};
    if (wanted.key == m_order.key && wanted.descending == m_order.descending)
        return;
    m_order = wanted;
    // With no list shown only the order is kept; the next show() opens with it.
    if (m_db && m_pages) {
        // A failure is reported by the database layer; the list stays as it was.
        Result<ReceiptListPages> pages = ReceiptListPages::Open(*m_db, m_filter, m_now, m_order);
        if (!pages) {
            reportFailure(pages.failure());
            return;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Each persistent index (such as the view's current row and selection) is remembered by
        // its receipt number, read before the pages are replaced, and looked up again in the new
        // order; one whose number cannot be read or found becomes invalid.
        const QModelIndexList kept = persistentIndexList();
        QStringList numbers;
        for (const QModelIndex& index : kept)
            numbers << receiptNO(index.row());
        m_pages = std::move(pages).value();
        forgetPages();
        QModelIndexList moved;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const int row = numbers[i].isEmpty() ? -1 : rowOf(numbers[i]);
            moved << (row < 0 ? QModelIndex() : index(row, kept[i].column()));
        }
        changePersistentIndexList(kept, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
}

// The pages give the new receipt's row in the current order; a negative row means the filter or
// range leaves it out, and nothing is announced.
int ReceiptListModel::addReceipt(const QString& receiptNO)
{
    if (!m_pages)
        return -1;
    const Result<int> row = m_pages->added(receiptNO);
    if (!row.ok()) {
        reportFailure(row.failure());
        return -1;
    }
    if (*row < 0)
        return -1;
    // The count grew in the pages already: the rows are announced around it.
    beginInsertRows({}, *row, *row);
    // Every cached row at or after the new one has shifted down one, so the whole cache is
    // dropped.
    forgetPages();
    endInsertRows();
    return *row;
}

bool ReceiptListModel::removeReceipt(const QString& receiptNO)
{
    if (!m_pages)
        return false;
    // The receipt is gone from the book: its row is found among the pages read, where a receipt
    // just chosen always is.
    int row = -1;
    for (const auto& [block, rows] : m_blocks) {
        for (size_t i = 0; i < rows.size() && row < 0; ++i) {
            if (rows[i].receiptNO.compare(receiptNO, Qt::CaseInsensitive) == 0)
                row = block * kBlockRows + int(i);
        }
    }
    // The receipt is not on any page read, so the list is shown again from the database; the
    // result is whether that show succeeded.
    if (row < 0) {
        if (!m_db)
            return false;
        return bool(show(*m_db, m_filter, m_now));
    }
    beginRemoveRows({}, row, row);
    m_pages->removed(row);
    forgetPages();
    endRemoveRows();
    return true;
}

int ReceiptListModel::changeReceipt(const QString& receiptNO)
{
    const int row = rowOf(receiptNO);
    if (row < 0 || !m_pages)
        return -1;
    const Result<int> now = m_pages->changed(row, receiptNO);
    if (!now.ok()) {
        reportFailure(now.failure());
        return -1;
    }
    // Still in the same place: the cache is dropped so the row is read afresh, and every column of
    // it is repainted.
    if (*now == row) {
        forgetPages();
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return row;
    }
    // Ordered by the void mark: the row moves to its new place.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex& index : kept) {
        // Persistent indexes follow the move: when row 2 goes to 5, an index on 2 goes to 5, those
        // on 3 to 5 move up one (4 becomes 3), and those past 5 stay; a move from 5 to 2 shifts
        // rows 2 to 4 down one instead.
        int to = index.row();
        if (to == row)
            to = *now;
        else if (row < to && to <= *now)
            --to;
        else if (*now <= to && to < row)
            ++to;
        moved << this->index(to, index.column());
    }
    forgetPages();
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return *now;
}

int ReceiptListModel::rowOf(const QString& receiptNO) const
{
    if (!m_pages)
        return -1;
    // Pages already read are searched first; only a receipt outside them costs a query for its
    // position.
    for (const auto& [block, rows] : m_blocks) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].receiptNO.compare(receiptNO, Qt::CaseInsensitive) == 0)
                return block * kBlockRows + int(i);
        }
    }
    const Result<int> row = m_pages->positionOf(receiptNO);
    return row ? *row : -1;
}

QString ReceiptListModel::receiptNO(int row) const
{
    const ReceiptListRow* r = rowAt(row);
    return r ? r->receiptNO : QString();
}

bool ReceiptListModel::isVoided(int row) const
{
    const ReceiptListRow* r = rowAt(row);
    return r && r->voided;
}

std::optional<ReceiptListRange> ReceiptListModel::range() const
{
    if (!m_pages)
        return std::nullopt;
    return m_pages->range();
}

int ReceiptListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_pages ? 0 : m_pages->count();
}

const ReceiptListRow* ReceiptListModel::rowAt(int row) const
{
    if (!m_pages || row < 0 || row >= m_pages->count())
        return nullptr;
    // Example: row 300 lies in block 2 (rows 256 to 383), at offset 44.
    const int block = row / kBlockRows;
    auto it = m_blocks.find(block);
    if (it == m_blocks.end()) {
        Result<std::vector<ReceiptListRow>> rows = m_pages->page(block * kBlockRows, kBlockRows);
        if (!rows) {
            reportFailure(rows.failure());
            return nullptr;
        }
        // Once 64 pages are held, all of them are dropped before the new one goes in, so no more
        // than 64 pages of 128 rows are ever kept.
        if (m_blocks.size() >= kKeptBlocks)
            m_blocks.clear();
        it = m_blocks.emplace(block, std::move(rows).value()).first;
    }
    const size_t offset = size_t(row - block * kBlockRows);
    // A page that came back shorter than the count promised gives nullptr for its missing rows.
    return offset < it->second.size() ? &it->second[offset] : nullptr;
}

QVariant ReceiptListModel::cellData(int row, int column, int role) const
{
    // 序号 comes from the row's place alone, with no page read; SortRole gives it as a number.
    if (column == ColRowNo)
        return role == SortRole ? QVariant(row + 1) : QVariant(QString::number(row + 1));
    const ReceiptListRow* r = rowAt(row);
    if (!r)
        return {};
    switch (Column(column)) {
    case ColReceiptNO:
        return r->receiptNO;
    case ColReceiptDate:
        return r->receiptDate;
    case ColTotalMoney:
        // SortRole gives the raw amount, the other roles its money text.
        return role == SortRole ? QVariant(r->totalMoney) : QVariant(MoneyText(r->totalMoney));
    case ColPayUnit:
        return r->payUnit;
    case ColPayType:
        return r->payType;
    case ColAccountant:
        return r->accountant;
    case ColPayee:
        return r->payee;
    case ColRemark:
        return r->remark;
    case ColStatus:
        return r->voided ? QStringLiteral("已作废") : QString();
    case ColRowNo:
    case ColumnCount:
        break;
    }
    return {};
}

QVariant ReceiptListModel::cellLook(int row, int column, int role) const
{
    const ReceiptListRow* r = rowAt(row);
    // Only voided rows change their look; the others keep the defaults.
    if (!r || !r->voided)
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        // The 状态 cell is red and not struck through, so the mark stays readable, while the other
        // cells are grey and struck through.
        return column == ColStatus ? QColor(0xb0, 0x20, 0x20) : QColor(Qt::gray);
    case Qt::FontRole: {
        if (column == ColStatus)
            return {};
        QFont font;
        font.setStrikeOut(true);
        return font;
    }
    case Qt::ToolTipRole:
        return QStringLiteral("已作废：") + r->voidReason;
    default:
        return {};
    }
}

} // namespace lanshi
