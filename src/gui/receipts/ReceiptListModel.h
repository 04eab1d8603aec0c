#pragma once

#include "core/receipts/ReceiptList.h"
#include "gui/common/ColumnTableModel.h"

#include <QDateTime>

#include <optional>
#include <unordered_map>
#include <vector>

namespace lanshi {

class Database;

/// The stored receipts of the receipt list, one row per receipt, read a page at a time as the
/// view paints them: showing a list of a million receipts costs what one of a hundred does. A
/// header click orders the list in the database (序号 gives back the stored order, newest first).
/// Receipts added or stored again go in at their place and removed ones go out, without reading
/// the list again.
class ReceiptListModel final : public ColumnTableModel {
    Q_OBJECT
public:
    enum Column : int {
        ColRowNo = 0,
        ColReceiptNO,
        ColReceiptDate,
        ColTotalMoney,
        ColPayUnit,
        ColPayType,
        ColAccountant,
        ColPayee,
        ColRemark,
        ColStatus, ///< "已作废" for a voided receipt
        ColumnCount
    };
    explicit ReceiptListModel(QObject* parent = nullptr);

    /// Shows the receipts of the filter on the day of now, in the order chosen last.
    Status show(const Database& db, const QString& filter, const QDateTime& now);
    /// Shows nothing (the receipts are gone).
    void clear();
    /// Puts a receipt just stored in its place; -1 when the list does not show it.
    int addReceipt(const QString& receiptNO);
    /// Takes the receipt with this number out (it is already deleted); false when it is not listed.
    bool removeReceipt(const QString& receiptNO);
    /// Shows the receipt with this number as it is now stored (voided, or its void taken back), at
    /// the place the order now gives it: its row, -1 when it is not listed.
    int changeReceipt(const QString& receiptNO);
    /// The row of the receipt with this number (letter case ignored); -1 when it is not listed.
    int rowOf(const QString& receiptNO) const;
    /// The number of the receipt in this row; empty when the row cannot be read.
    QString receiptNO(int row) const;
    /// True when the receipt in this row is voided.
    bool isVoided(int row) const;
    /// The date range shown; nullopt before the first show().
    std::optional<ReceiptListRange> range() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    /// A read of the list failed, perhaps while the view painted or a header was clicked, where no
    /// box may open: what to tell the clerk, once until the list is shown again.
    void readFailed(const QString& text);

protected:
    QVariant cellData(int row, int column, int role) const override;
    /// A voided receipt is greyed and struck through, its reason in the tooltip.
    QVariant cellLook(int row, int column, int role) const override;

private:
    /// The row from the page it is on, read when first asked for; nullptr when it cannot be read.
    const ReceiptListRow* rowAt(int row) const;
    void forgetPages() const { m_blocks.clear(); }
    void reportFailure(const Failure& failure) const;

    const Database* m_db = nullptr;
    QString m_filter;
    QDateTime m_now;
    ReceiptListOrder m_order;
    std::optional<ReceiptListPages> m_pages;
    /// The pages read so far, by their first row / kBlockRows.
    mutable std::unordered_map<int, std::vector<ReceiptListRow>> m_blocks;
    mutable bool m_failureReported = false;
};

} // namespace lanshi
