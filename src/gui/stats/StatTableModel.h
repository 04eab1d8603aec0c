#pragma once

#include "gui/common/ColumnTableModel.h"
#include "core/stats/StatTable.h"

#include <QSortFilterProxyModel>

namespace lanshi {

/// A statistics result in a grid: the core's table as it is, numbers sorting as numbers.
class StatTableModel final : public ColumnTableModel {
    Q_OBJECT
public:
    explicit StatTableModel(const StatTable& empty, QObject* parent = nullptr);

    /// Shows another result (of the same columns or others).
    void setTable(StatTable table);
    const StatTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    QVariant cellData(int row, int column, int role) const override;

private:
    static std::vector<ColumnSpec> specs(const StatTable& table);

    StatTable m_table;
};

/// A statistics grid as shown: sorted by a header click, 序号 numbering the rows as shown, 序号
/// centred and the other columns left-aligned, every cell centred from top to bottom.
class StatTableProxy final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit StatTableProxy(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// The table's rows in the order shown.
    std::vector<int> shownOrder() const;
};

} // namespace lanshi
