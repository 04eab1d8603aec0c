/*
 * Builds the program's read-only whole-row table views: fixed settings for selection, editing and
 * headers, plus the few that a ListViewLook varies.
 */
#include "gui/common/ListView.h"

#include <QHeaderView>
#include <QTableView>

namespace lanshi {

QTableView* MakeListView(const QString& name, QAbstractItemModel* model, const ListViewLook& look,
                         QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    QHeaderView* rows = view->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(look.rowHeight);
    QHeaderView* columns = view->horizontalHeader();
    // A header height of 0 or less leaves the header at the size its style gives it.
    if (look.headerHeight > 0)
        columns->setFixedHeight(look.headerHeight);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(look.stretchLast);
    columns->setHighlightSections(false);
    if (look.sortable) {
        // No arrow until the user sorts: the rows come in the order the store gives them.
        columns->setSortIndicator(-1, Qt::AscendingOrder);
        // Enabling sorting sorts at once by the indicator's section, so the -1 set above must come
        // first.
        view->setSortingEnabled(true);
    }
    return view;
}

} // namespace lanshi
