#pragma once

#include "gui/common/ColumnTableModel.h"
#include "core/refdata/ProductSearch.h"

#include <vector>

namespace lanshi {

/// The products found for the product picker of the receipt lines. It holds the first page of
/// them and reads the next page when the list asks for more (scrolled to its end, or ↓ on the last
/// row): a search that matches the whole catalogue reads no more than is looked at.
class ProductPickerModel final : public ColumnTableModel {
    Q_OBJECT
public:
    enum Column : int { ColRowNo = 0, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColumnCount };

    explicit ProductPickerModel(QObject* parent = nullptr);

    void setReader(ProductPageReader reader);
    /// Shows the first page of the products found by the text (none without a reader, or when the
    /// database fails).
    void search(const QString& text);
    const ProductMatch& product(int row) const { return m_products.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    /// Adds the next page of the products found, if there is one.
    void fetchMore(const QModelIndex& parent) override;

protected:
    QVariant cellData(int row, int column, int role) const override;

private:
    /// The page after the products held; m_moreLeft false once a page came back short or failed.
    std::vector<ProductMatch> readPage();

    ProductPageReader m_reader;
    QString m_text;
    std::vector<ProductMatch> m_products;
    bool m_moreLeft = false;
};

} // namespace lanshi
