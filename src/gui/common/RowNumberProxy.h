#pragma once

#include <QSortFilterProxyModel>

namespace lanshi {

/// A list as shown: sorted by a header click (on the model's SortRole, so numbers sort as
/// numbers), with its first column, 序号, numbering the rows in the order they are shown. A list of
/// many rows compares its own values in a lessThan of a subclass.
class RowNumberProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RowNumberProxy(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace lanshi
