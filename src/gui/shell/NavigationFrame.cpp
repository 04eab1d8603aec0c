#include "gui/shell/NavigationFrame.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lanshi {

namespace {
constexpr int kEntryRole = Qt::UserRole;
} // namespace

NavigationFrame::NavigationFrame(const NavGroupEntry& group, QWidget* parent)
    : QFrame(parent), m_tree(new QTreeWidget(this))
{
    setObjectName(group.frameName);
    setFrameShape(QFrame::NoFrame);

    m_tree->setObjectName(QStringLiteral("sTreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(0);
    m_tree->setIconSize(QSize(24, 24));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const std::vector<NavEntry>& entries = NavEntries();
    for (size_t row = 0; row < entries.size(); ++row) {
        const NavEntry& entry = entries[row];
        if (entry.group != group.id)
            continue;
        auto* item = new QTreeWidgetItem(m_tree, {entry.command});
        item->setIcon(0, AppIcon(entry.icon));
        item->setData(0, kEntryRole, int(row));
    }
    m_tree->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

void NavigationFrame::setEntryAllowed(int entry, bool allowed, const QString& why)
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        if (item->data(0, kEntryRole).toInt() != entry)
            continue;
        item->setFlags(allowed ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        item->setToolTip(0, allowed ? QString() : why);
        if (!allowed)
            item->setSelected(false);
    }
}

bool NavigationFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != m_tree->viewport() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
         type != QEvent::MouseButtonRelease))
        return QFrame::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return QFrame::eventFilter(watched, event);
    // The tree would clear its selection on a click beside the entries: it stays on the last
    // command chosen, which such a click runs again.
    const QTreeWidgetItem* under = m_tree->itemAt(mouse->position().toPoint());
    // A disabled entry is no command: the click neither runs it nor the one chosen before.
    if (under && !(under->flags() & Qt::ItemIsEnabled))
        return true;
    const bool besideEntries = !under;
    if (type == QEvent::MouseButtonRelease) {
        // The press has updated the selection. The command runs once the mouse event has
        // returned: it may open a window or a message box.
        QMetaObject::invokeMethod(this, &NavigationFrame::sTreeView1Click, Qt::QueuedConnection);
    }
    return besideEntries || QFrame::eventFilter(watched, event);
}

void NavigationFrame::sTreeView1Click()
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    emit commandChosen(selected.first()->data(0, kEntryRole).toInt());
}

} // namespace lanshi
