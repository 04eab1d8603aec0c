#pragma once

#include "refdata/ProductSearch.h"

#include <QAbstractTableModel>

#include <vector>

namespace lanshi {

/// The products found for the product picker of the receipt lines.
class ProductPickerModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int { ColRowNo = 0, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setProducts(std::vector<ProductMatch> products);
    const ProductMatch& product(int row) const { return m_products.at(size_t(row)); }

    static int columnWidth(Column column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ProductMatch> m_products;
};

} // namespace lanshi
