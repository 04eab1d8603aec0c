/*
 * Sorts on the model's sort role, comparing strings by locale, and numbers the rows in column 0.
 */
#include "gui/common/RowNumberProxy.h"

#include "gui/common/ColumnTableModel.h"

namespace lanshi {

RowNumberProxy::RowNumberProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(ColumnTableModel::SortRole);
    setSortLocaleAware(true);
}

QVariant RowNumberProxy::data(const QModelIndex& index, int role) const
{
    // This is the proxy's own row, so the third shown row reads 3 after any sort.
    if (role == Qt::DisplayRole && index.isValid() && index.column() == 0)
        return QString::number(index.row() + 1);
    return QSortFilterProxyModel::data(index, role);
}

} // namespace lanshi
