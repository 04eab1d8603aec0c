/*
 * The base of the program's read-only tables. Columns are fixed by the ColumnSpec list. data()
 * passes each role to the subclass's cellData or cellLook, adds centring, and gives a sort value
 * that falls back to the displayed one.
 */
#include "gui/common/ColumnTableModel.h"

#include <QTableView>

namespace lanshi {

ColumnTableModel::ColumnTableModel(std::vector<ColumnSpec> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void ColumnTableModel::applyColumnWidths(QTableView* view) const
{
    for (int column = 0; column < columnCount(); ++column)
        view->setColumnWidth(column, m_columns[size_t(column)].width);
}

int ColumnTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ColumnTableModel::data(const QModelIndex& index, int role) const
{
    // Bounds are checked here so that cellData and cellLook may assume the row and column are in
    // range.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == SortRole) {
        const QVariant typed = cellData(index.row(), index.column(), SortRole);
        // A subclass that gives nothing for SortRole has the column sorted by its displayed text.
        return typed.isValid() ? typed : cellData(index.row(), index.column(), Qt::DisplayRole);
    }
    if (role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::ToolTipRole)
        return cellLook(index.row(), index.column(), role);
    return role == Qt::DisplayRole ? cellData(index.row(), index.column(), role) : QVariant();
}

QVariant ColumnTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections keep Qt's default header data, which numbers the
    // rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(m_columns[size_t(section)].header);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

} // namespace lanshi
