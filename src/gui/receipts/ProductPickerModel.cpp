#include "ProductPickerModel.h"

namespace lanshi {

namespace {

struct ColumnInfo {
    const char16_t* header;
    int width;
};

constexpr ColumnInfo kColumns[ProductPickerModel::ColumnCount] = {
    {u"序号", 45}, {u"助记码", 100}, {u"名称及规格", 200}, {u"单位", 70}, {u"单价", 100}, {u"明细备注", 100},
};

} // namespace

void ProductPickerModel::setProducts(std::vector<ProductMatch> products)
{
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

int ProductPickerModel::columnWidth(Column column)
{
    return kColumns[column].width;
}

int ProductPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

int ProductPickerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProductPickerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const ProductMatch& p = m_products[size_t(index.row())];
    switch (Column(index.column())) {
    case ColRowNo:
        return QString::number(index.row() + 1);
    case ColCode:
        return p.code;
    case ColName:
        return p.name;
    case ColUnit:
        return p.unit;
    case ColPrice:
        return p.priceText();
    case ColRemark:
        return p.remark;
    case ColumnCount:
        break;
    }
    return {};
}

QVariant ProductPickerModel::headerData(int section, Qt::Orientation orientation, int role) const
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
