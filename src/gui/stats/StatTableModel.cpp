/*
 * Puts a core StatTable into a grid and lets it sort. StatTableModel takes its column headers and
 * widths from the table once, at construction. It serves each cell as text, or as a number under
 * the sort role for numeric columns. StatTableProxy sits over it and sorts by that role. It
 * renumbers column 0 in the order shown, and shownOrder maps the shown rows back to table rows.
 */
#include "gui/stats/StatTableModel.h"

namespace lanshi {

// The column specs are fixed here from the given table and setTable never changes them, so a
// result with other columns needs a new model, as StatWindow::showTable makes.
StatTableModel::StatTableModel(const StatTable& empty, QObject* parent)
    : ColumnTableModel(specs(empty), parent), m_table(empty)
{
}

std::vector<ColumnTableModel::ColumnSpec> StatTableModel::specs(const StatTable& table)
{
    std::vector<ColumnSpec> specs;
    for (const StatColumn& column : table.columns())
        specs.push_back({column.header, column.width});
    return specs;
}

void StatTableModel::setTable(StatTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int StatTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

QVariant StatTableModel::cellData(int row, int column, int role) const
{
    // Numeric columns sort by value, so 9 comes before 10 instead of after it as text would.
    if (role == SortRole && m_table.isNumeric(column))
        return m_table.number(row, column);
    return m_table.text(row, column);
}

StatTableProxy::StatTableProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(ColumnTableModel::SortRole);
    setSortLocaleAware(true);
}

QVariant StatTableProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // The number comes from the proxy row, so after any header sort 序号 still reads 1, 2, 3 down
    // the screen.
    if (role == Qt::DisplayRole && index.column() == 0)
        return QString::number(index.row() + 1);
    return QSortFilterProxyModel::data(index, role);
}

std::vector<int> StatTableProxy::shownOrder() const
{
    std::vector<int> order;
    const int rows = rowCount();
    order.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row)
        order.push_back(mapToSource(index(row, 0)).row());
    return order;
}

} // namespace lanshi
