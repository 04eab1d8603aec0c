#include "ReceiptListModel.h"

#include "money/Money.h"

namespace lanshi {

ReceiptListModel::ReceiptListModel(QObject* parent)
    : ColumnTableModel({{u"序号", 45},
                        {u"收据单号", 150},
                        {u"收据日期", 160},
                        {u"总金额", 90},
                        {u"交款单位", 260},
                        {u"付款方式", 90},
                        {u"会计", 85},
                        {u"收款人", 85},
                        {u"收据备注", 200}},
                       parent)
{
}

void ReceiptListModel::setRows(std::vector<ReceiptListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QStringList ReceiptListModel::receiptNumbers() const
{
    QStringList numbers;
    numbers.reserve(qsizetype(m_rows.size()));
    for (const ReceiptListRow& row : m_rows)
        numbers << row.receiptNO;
    return numbers;
}

int ReceiptListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReceiptListModel::cellData(int row, int column, int role) const
{
    const ReceiptListRow& r = m_rows[size_t(row)];
    switch (Column(column)) {
    case ColRowNo:
        return role == SortRole ? QVariant(row + 1) : QVariant(QString::number(row + 1));
    case ColReceiptNO:
        return r.receiptNO;
    case ColReceiptDate:
        return r.receiptDate;
    case ColTotalMoney:
        return role == SortRole ? QVariant(r.totalMoney) : QVariant(MoneyText(r.totalMoney));
    case ColPayUnit:
        return r.payUnit;
    case ColPayType:
        return r.payType;
    case ColAccountant:
        return r.accountant;
    case ColPayee:
        return r.payee;
    case ColRemark:
        return r.remark;
    case ColumnCount:
        break;
    }
    return {};
}

} // namespace lanshi
