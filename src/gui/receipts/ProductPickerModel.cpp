#include "gui/receipts/ProductPickerModel.h"

namespace lanshi {

ProductPickerModel::ProductPickerModel(QObject* parent)
    : ColumnTableModel({{u"序号", 45},
                        {u"助记码", 100},
                        {u"名称及规格", 200},
                        {u"单位", 70},
                        {u"单价", 100},
                        {u"明细备注", 100}},
                       parent)
{
}

void ProductPickerModel::setProducts(std::vector<ProductMatch> products)
{
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
}

int ProductPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_products.size());
}

QVariant ProductPickerModel::cellData(int row, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const ProductMatch& p = m_products[size_t(row)];
    switch (Column(column)) {
    case ColRowNo:
        return QString::number(row + 1);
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

} // namespace lanshi
