/*
 * Supplies cell contents for the three reference-data lists: names, products and users. Each
 * constructor hands its column captions and widths to the column model. Each cellData maps a
 * column to a field of the row, giving numbers under SortRole so that 序号, ID and 单价 sort by value.
 * On screen, 序号 and ID show as text.
 */
#include "gui/refdata/RefDataModels.h"

namespace lanshi {

namespace {

/// 序号: sorting by it gives back the order read; the proxy shows the position on screen.
QVariant RowNumber(int row, int role)
{
    // 1-based; under SortRole an int, so row 10 sorts after row 9 and not after row 1 as text
    // would.
    return role == ColumnTableModel::SortRole ? QVariant(row + 1) : QVariant(QString::number(row + 1));
}

QVariant Id(qint64 id, int role)
{
    // Same split for the database id: numeric for sorting, text for display.
    return role == ColumnTableModel::SortRole ? QVariant(id) : QVariant(QString::number(id));
}

} // namespace

// ID gets width 0; the form also hides column 1.
NameListModel::NameListModel(const char16_t* caption, QObject* parent)
    : RowListModel({{u"序号", 60}, {u"ID", 0}, {caption, 1020}}, parent)
{
}

QVariant NameListModel::cellData(int row, int column, int role) const
{
    const NameRow& r = m_rows[size_t(row)];
    switch (Column(column)) {
    case ColRowNo:
        return RowNumber(row, role);
    case ColID:
        return Id(r.id, role);
    case ColName:
        return r.name;
    // ColumnCount is not a real column, so it falls through to an empty value.
    case ColumnCount:
        break;
    }
    return {};
}

ProductListModel::ProductListModel(QObject* parent)
    : RowListModel({{u"序号", 60},
                    {u"ID", 0},
                    {u"助记码", 120},
                    {u"产品名称", 400},
                    {u"单位", 135},
                    {u"单价", 135},
                    {u"备注", 190}},
                   parent)
{
}

QVariant ProductListModel::cellData(int row, int column, int role) const
{
    const ProductRow& r = m_rows[size_t(row)];
    switch (Column(column)) {
    case ColRowNo:
        return RowNumber(row, role);
    case ColID:
        return Id(r.id, role);
    case ColCode:
        return r.fields.code;
    case ColName:
        return r.fields.name;
    case ColUnit:
        return r.fields.unit;
    case ColPrice:
        // Sorts by the stored price value while showing the formatted price text.
        return role == SortRole ? QVariant(r.fields.price) : QVariant(r.priceText);
    case ColRemark:
        return r.fields.remark;
    case ColumnCount:
        break;
    }
    return {};
}

UserListModel::UserListModel(QObject* parent)
    : RowListModel({{u"序号", 60},
                    {u"ID", 0},
                    {u"用户名", 150},
                    {u"真实姓名", 150},
                    {u"用户权限", 150},
                    {u"状态", 150}},
                   parent)
{
}

QVariant UserListModel::cellData(int row, int column, int role) const
{
    const UserRow& r = m_rows[size_t(row)];
    switch (Column(column)) {
    case ColRowNo:
        return RowNumber(row, role);
    case ColID:
        return Id(r.id, role);
    case ColUserName:
        return r.userName;
    case ColRealName:
        return r.realName;
    case ColPower:
        return r.power;
    case ColStatus:
        return r.status;
    case ColumnCount:
        break;
    }
    return {};
}

} // namespace lanshi
