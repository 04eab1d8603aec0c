#pragma once

#include "gui/common/ColumnTableModel.h"
#include "gui/common/RowNumberProxy.h"
#include "core/receipts/ReceiptStore.h"


#include <vector>

namespace lanshi {

/// The stored receipts of the receipt list, one row per receipt, newest first. Receipts added or
/// stored again go in at the top and removed ones go out, without reading the list again.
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
        ColumnCount
    };
    explicit ReceiptListModel(QObject* parent = nullptr);

    /// Replaces every row (newest first).
    void setRows(std::vector<ReceiptListRow> rows);
    /// Puts a receipt at the top, as the newest.
    void prependRow(ReceiptListRow row);
    /// Takes the receipt with this number out; false when it is not listed.
    bool removeReceipt(const QString& receiptNO);
    /// The row of the receipt with this number (letter case ignored); -1 when it is not listed.
    int rowOf(const QString& receiptNO) const;

    const ReceiptListRow& receipt(int row) const { return m_rows[storedIndex(row)]; }
    /// The numbers of every receipt, top to bottom.
    QStringList receiptNumbers() const;

    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QVariant cellData(int row, int column, int role) const override;

private:
    /// Rows are kept oldest first, so that a new receipt is appended, not moved in front of all.
    size_t storedIndex(int row) const { return m_rows.size() - 1 - size_t(row); }

    std::vector<ReceiptListRow> m_rows;
};

/// The receipt list as shown: a list numbered in the order shown, sorted on the rows' own values.
class ReceiptListProxy final : public RowNumberProxy {
    Q_OBJECT
public:
    using RowNumberProxy::RowNumberProxy;

protected:
    /// Compares the rows' own values, without a QVariant per comparison: a sort of 100,000
    /// receipts makes some two million of them.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace lanshi
