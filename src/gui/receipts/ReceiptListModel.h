#pragma once

#include "receipts/ReceiptStore.h"

#include <QAbstractTableModel>

#include <vector>

namespace lanshi {

/// The stored receipts of the receipt list, one row per receipt, newest first.
class ReceiptListModel final : public QAbstractTableModel {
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
    /// Typed values for sorting: numbers sort as numbers.
    static constexpr int SortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    /// Replaces every row.
    void setRows(std::vector<ReceiptListRow> rows);
    const ReceiptListRow& receipt(int row) const { return m_rows.at(size_t(row)); }
    /// The numbers of every receipt, top to bottom.
    QStringList receiptNumbers() const;

    /// The width of a column on screen, in pixels.
    static int columnWidth(Column column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ReceiptListRow> m_rows;
};

} // namespace lanshi
