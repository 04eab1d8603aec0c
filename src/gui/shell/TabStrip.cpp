/*
 * A tab bar whose tabs keep a width between kMinTabWidth and kMaxTabWidth at the fixed strip
 * height, with a right-click menu that only emits tabCloseRequested and leaves the closing to
 * whoever handles that signal.
 */
#include "gui/shell/TabStrip.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>

namespace lanshi {

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("chrmtbsMain"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);
    setTabsClosable(true);
    setMovable(true);
    setUsesScrollButtons(true);
    setExpanding(false);
    setDocumentMode(true);
    setDrawBase(false);
    setElideMode(Qt::ElideRight);
}

QSize TabStrip::tabSizeHint(int index) const
{
    const QSize hint = QTabBar::tabSizeHint(index);
    // Example: a caption hinted at 120 pixels gets 180, one at 260 gets 200 and is elided at its
    // right end.
    return {std::clamp(hint.width(), kMinTabWidth, kMaxTabWidth), kHeight};
}

QSize TabStrip::minimumTabSizeHint(int index) const
{
    // Matching the preferred size keeps tabs from being squeezed below 180 pixels; scroll buttons
    // appear instead.
    return tabSizeHint(index);
}

void TabStrip::contextMenuEvent(QContextMenuEvent* event)
{
    // -1 when the click lands beside the tabs, which leaves only closing all of them.
    const int index = tabAt(event->pos());
    QMenu menu(this);
    QAction* closeThis = menu.addAction(QStringLiteral("关闭标签页"));
    QAction* closeOthers = menu.addAction(QStringLiteral("关闭其他标签页"));
    QAction* closeAll = menu.addAction(QStringLiteral("关闭所有标签页"));
    closeThis->setEnabled(index >= 0);
    closeOthers->setEnabled(index >= 0 && count() > 1);
    closeAll->setEnabled(count() > 0);
    const QAction* chosen = menu.exec(event->globalPos());
    if (chosen == closeThis)
        emit tabCloseRequested(index);
    else if (chosen == closeOthers)
        requestCloseAllBut(index);
    else if (chosen == closeAll)
        requestCloseAllBut(-1);
}

void TabStrip::requestCloseAllBut(int keep)
{
    // Goes from the last index down, so that when a receiver removes each tab as asked, the
    // indexes still to come stay valid.
    for (int i = count() - 1; i >= 0; --i) {
        if (i != keep)
            emit tabCloseRequested(i);
    }
}

} // namespace lanshi
