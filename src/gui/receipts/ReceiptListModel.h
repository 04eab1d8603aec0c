#pragma once

#include "common/ColumnTableModel.h"
#include "receipts/ReceiptStore.h"

#include <vector>

namespace lanshi {

/// The stored receipts of the receipt list, one row per receipt, newest first.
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

    /// Replaces every row.
    void setRows(std::vector<ReceiptListRow> rows);
    const ReceiptListRow& receipt(int row) const { return m_rows.at(size_t(row)); }
    /// The numbers of every receipt, top to bottom.
    QStringList receiptNumbers() const;

    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QVariant cellData(int row, int column, int role) const override;

private:
    std::vector<ReceiptListRow> m_rows;
};

} // namespace lanshi
