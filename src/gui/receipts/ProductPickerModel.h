#pragma once

#include "gui/common/ColumnTableModel.h"
#include "core/refdata/ProductSearch.h"

#include <vector>

namespace lanshi {

/// The products found for the product picker of the receipt lines.
class ProductPickerModel final : public ColumnTableModel {
    Q_OBJECT
public:
    enum Column : int { ColRowNo = 0, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColumnCount };

    explicit ProductPickerModel(QObject* parent = nullptr);

    void setProducts(std::vector<ProductMatch> products);
    const ProductMatch& product(int row) const { return m_products.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QVariant cellData(int row, int column, int role) const override;

private:
    std::vector<ProductMatch> m_products;
};

} // namespace lanshi
