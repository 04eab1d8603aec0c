#pragma once

class QAbstractItemModel;
class QString;
class QTableView;
class QWidget;

namespace lanshi {

/// How a list of whole rows looks; everything else is the same in every list of the program.
struct ListViewLook {
    int rowHeight = 24;
    int headerHeight = 0;     ///< 0 keeps the header's own height
    bool sortable = true;     ///< a click on a column header sorts (through the model's proxy)
    bool stretchLast = false; ///< the last column takes the width that is left
};

/// A read-only list of whole rows: one row selected at a time, alternating colours, no row
/// header, fixed row heights, columns the user may widen, no sort shown until a header is clicked.
/// The model is usually a sort proxy over a vector model (RowNumberProxy for lists with 序号).
QTableView* MakeListView(const QString& name, QAbstractItemModel* model, const ListViewLook& look,
                         QWidget* parent);

} // namespace lanshi
