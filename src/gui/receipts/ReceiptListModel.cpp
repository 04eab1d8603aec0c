#include "ReceiptListModel.h"

#include "money/Money.h"

namespace lanshi {

namespace {

struct ColumnInfo {
    const char16_t* header;
    int width;
};

constexpr ColumnInfo kColumns[ReceiptListModel::ColumnCount] = {
    {u"序号", 45},     {u"收据单号", 150}, {u"收据日期", 160}, {u"总金额", 90},    {u"交款单位", 260},
    {u"付款方式", 90}, {u"会计", 85},      {u"收款人", 85},    {u"收据备注", 200},
};

} // namespace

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

int ReceiptListModel::columnWidth(Column column)
{
    return kColumns[column].width;
}

int ReceiptListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReceiptListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReceiptListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != SortRole)
        return {};
    const ReceiptListRow& r = m_rows[size_t(index.row())];
    switch (Column(index.column())) {
    case ColRowNo:
        return role == SortRole ? QVariant(index.row() + 1) : QVariant(QString::number(index.row() + 1));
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

QVariant ReceiptListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(kColumns[section].header);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

} // namespace lanshi
