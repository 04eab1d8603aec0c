#pragma once

#include "core/auth/UserAccounts.h"
#include "gui/common/ColumnTableModel.h"
#include "core/refdata/NameLists.h"
#include "core/refdata/Products.h"

#include <vector>

namespace lanshi {

/// A list of rows read once from the core; the subclass says what each column shows.
template <class Row> class RowListModel : public ColumnTableModel {
public:
    using ColumnTableModel::ColumnTableModel;

    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const Row& row(int index) const { return m_rows[size_t(index)]; }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    std::vector<Row> m_rows;
};

/// The rows of a name table: 序号, ID (hidden), the name under the window's caption.
class NameListModel final : public RowListModel<NameRow> {
public:
    enum Column : int { ColRowNo = 0, ColID, ColName, ColumnCount };
    NameListModel(const char16_t* caption, QObject* parent = nullptr);

protected:
    QVariant cellData(int row, int column, int role) const override;
};

/// The product catalogue: 序号, ID (hidden), 助记码, 产品名称, 单位, 单价, 备注.
class ProductListModel final : public RowListModel<ProductRow> {
public:
    enum Column : int { ColRowNo = 0, ColID, ColCode, ColName, ColUnit, ColPrice, ColRemark, ColumnCount };
    explicit ProductListModel(QObject* parent = nullptr);

protected:
    QVariant cellData(int row, int column, int role) const override;
};

/// The accounts: 序号, ID (hidden), 用户名, 真实姓名, 用户权限, 状态. No password.
class UserListModel final : public RowListModel<UserRow> {
public:
    enum Column : int { ColRowNo = 0, ColID, ColUserName, ColRealName, ColPower, ColStatus, ColumnCount };
    explicit UserListModel(QObject* parent = nullptr);

protected:
    QVariant cellData(int row, int column, int role) const override;
};

} // namespace lanshi
