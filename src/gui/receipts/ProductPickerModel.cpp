/*
 * Feeds the product picker of the receipt lines from a page reader: search() resets the list to
 * the first page for a text, and the view's fetchMore() appends the following pages for as long as
 * the last read came back full. Each page is asked for by the id of the last product held, so
 * m_products must be emptied before a new search reads, or the new search would carry on after the
 * old list.
 */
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

void ProductPickerModel::setReader(ProductPageReader reader)
{
    m_reader = std::move(reader);
}

std::vector<ProductMatch> ProductPickerModel::readPage()
{
    m_moreLeft = false;
    if (!m_reader)
        return {};
    // The page is keyed by the id of the last product held (0 when the list is empty) rather than
    // by a row offset.
    const ProductPage page{m_products.empty() ? 0 : m_products.back().id, kProductPickerPageRows};
    Result<std::vector<ProductMatch>> found = m_reader(m_text, page);
    if (!found)
        return {};
    // A full page leaves m_moreLeft true even when nothing follows it; fetchMore() then reads an
    // empty page and inserts nothing.
    m_moreLeft = found->size() >= size_t(page.rows);
    return std::move(found).value();
}

void ProductPickerModel::search(const QString& text)
{
    beginResetModel();
    m_text = text;
    m_products.clear();
    m_products = readPage();
    endResetModel();
}

bool ProductPickerModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_moreLeft;
}

void ProductPickerModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<ProductMatch> next = readPage();
    if (next.empty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(next.size()) - 1);
    m_products.insert(m_products.end(), std::make_move_iterator(next.begin()),
                      std::make_move_iterator(next.end()));
    endInsertRows();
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
        // The number counts from 1 by the row's place in the list, not from anything stored with
        // the product.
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
