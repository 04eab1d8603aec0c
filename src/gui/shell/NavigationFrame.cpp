#include "NavigationFrame.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lanshi {

NavigationFrame::NavigationFrame(const QString& name, const QList<NavCommand>& commands, QWidget* parent)
    : QFrame(parent), m_sTreeView1(new QTreeWidget(this))
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);

    m_sTreeView1->setObjectName(QStringLiteral("sTreeView1"));
    m_sTreeView1->setHeaderHidden(true);
    m_sTreeView1->setColumnCount(1);
    m_sTreeView1->setRootIsDecorated(false);
    m_sTreeView1->setIndentation(0);
    m_sTreeView1->setIconSize(QSize(24, 24));
    m_sTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sTreeView1->setUniformRowHeights(true);
    m_sTreeView1->setFrameShape(QFrame::NoFrame);
    m_sTreeView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const NavCommand& command : commands) {
        auto* item = new QTreeWidgetItem(m_sTreeView1, {command.text});
        item->setIcon(0, AppIcon(command.icon));
    }
    m_sTreeView1->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sTreeView1);
}

bool NavigationFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sTreeView1->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The tree has updated its selection on the press; the command runs on the release.
        sTreeView1Click();
    }
    return QFrame::eventFilter(watched, event);
}

void NavigationFrame::sTreeView1Click()
{
    const QList<QTreeWidgetItem*> selected = m_sTreeView1->selectedItems();
    if (selected.isEmpty())
        return;
    emit commandChosen(selected.first()->text(0));
}

} // namespace lanshi
