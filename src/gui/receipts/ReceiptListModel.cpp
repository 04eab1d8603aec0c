#include "gui/receipts/ReceiptListModel.h"

#include "core/money/Money.h"

#include <algorithm>

namespace lanshi {

ReceiptListModel::ReceiptListModel(QObject* parent)
    : ColumnTableModel({{u"序号", 45},
                        {u"收据单号", 150},
                        {u"收据日期", 160},
                        {u"总金额", 90},
                        {u"交款单位", 220},
                        {u"付款方式", 90},
                        {u"会计", 85},
                        {u"收款人", 85},
                        {u"收据备注", 150}},
                       parent)
{
}

void ReceiptListModel::setRows(std::vector<ReceiptListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    std::reverse(m_rows.begin(), m_rows.end());
    endResetModel();
}

void ReceiptListModel::prependRow(ReceiptListRow row)
{
    beginInsertRows({}, 0, 0);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

int ReceiptListModel::rowOf(const QString& receiptNO) const
{
    for (size_t i = m_rows.size(); i-- > 0;) {
        if (m_rows[i].receiptNO.compare(receiptNO, Qt::CaseInsensitive) == 0)
            return int(m_rows.size() - 1 - i);
    }
    return -1;
}

bool ReceiptListModel::removeReceipt(const QString& receiptNO)
{
    const int row = rowOf(receiptNO);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + qsizetype(storedIndex(row)));
    endRemoveRows();
    return true;
}

QStringList ReceiptListModel::receiptNumbers() const
{
    QStringList numbers;
    numbers.reserve(qsizetype(m_rows.size()));
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it)
        numbers << it->receiptNO;
    return numbers;
}

int ReceiptListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReceiptListModel::cellData(int row, int column, int role) const
{
    const ReceiptListRow& r = receipt(row);
    switch (Column(column)) {
    case ColRowNo:
        // Sorting by 序号 gives back the stored order; the proxy shows the position on screen.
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

bool ReceiptListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto* model = qobject_cast<const ReceiptListModel*>(sourceModel());
    if (!model)
        return QSortFilterProxyModel::lessThan(left, right);
    const ReceiptListRow& a = model->receipt(left.row());
    const ReceiptListRow& b = model->receipt(right.row());
    const auto text = [](const QString& x, const QString& y) {
        return QString::localeAwareCompare(x, y) < 0;
    };
    switch (ReceiptListModel::Column(left.column())) {
    case ReceiptListModel::ColRowNo:
        return left.row() < right.row();
    case ReceiptListModel::ColReceiptNO:
        return text(a.receiptNO, b.receiptNO);
    case ReceiptListModel::ColReceiptDate:
        return a.receiptDate < b.receiptDate; // stored as yyyy-MM-dd HH:mm:ss
    case ReceiptListModel::ColTotalMoney:
        return a.totalMoney < b.totalMoney;
    case ReceiptListModel::ColPayUnit:
        return text(a.payUnit, b.payUnit);
    case ReceiptListModel::ColPayType:
        return text(a.payType, b.payType);
    case ReceiptListModel::ColAccountant:
        return text(a.accountant, b.accountant);
    case ReceiptListModel::ColPayee:
        return text(a.payee, b.payee);
    case ReceiptListModel::ColRemark:
        return text(a.remark, b.remark);
    case ReceiptListModel::ColumnCount:
        break;
    }
    return false;
}

} // namespace lanshi
