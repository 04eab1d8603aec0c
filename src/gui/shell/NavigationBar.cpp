/*
 * Lays out the left navigation as one column: the group titles in the order they were added, a
 * trailing stretch, and under the open title its frame. addGroup creates only the title.
 * toggleGroup builds a group's frame through its factory the first time the group opens and puts
 * it just below its title. applyOpenGroup then updates the checked titles, the frames' visibility
 * and the stretch.
 */
#include "gui/shell/NavigationBar.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace lanshi {

namespace {
constexpr int kTitleHeight = 40;
constexpr int kTitleIconSize = 32;
} // namespace

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sfrmbr1"));
    setAttribute(Qt::WA_StyledBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // This stretch is always the layout's last item; addGroup and applyOpenGroup rely on that.
    m_layout->addStretch(1);
}

int NavigationBar::addGroup(const QString& caption, const QIcon& icon, FrameFactory createFrame)
{
    // Group numbers are positions in m_groups, from 0, and match the number in the title's object
    // name.
    const int group = int(m_groups.size());
    auto* title = new QToolButton(this);
    title->setObjectName(QStringLiteral("sfrmbr1Item%1").arg(group));
    title->setText(caption);
    title->setIcon(icon);
    title->setIconSize(QSize(kTitleIconSize, kTitleIconSize));
    title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title->setCheckable(true);
    title->setAutoRaise(true);
    title->setFixedHeight(kTitleHeight);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setCursor(Qt::PointingHandCursor);
    // The title is checkable, but applyOpenGroup resets its checked state after each click, so it
    // shows the open group rather than the click.
    connect(title, &QToolButton::clicked, this, [this, group] { toggleGroup(group); });
    // Titles go before the closing stretch.
    m_layout->insertWidget(m_layout->count() - 1, title);
    m_groups.append({title, std::move(createFrame), nullptr});
    return group;
}

QToolButton* NavigationBar::titleButton(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).title : nullptr;
}

QWidget* NavigationBar::frame(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).frame : nullptr;
}

void NavigationBar::toggleGroup(int group)
{
    if (group < 0 || group >= m_groups.size())
        return;
    // With group 1 open, a click on 1 gives -1 and every group is closed; a click on 2 gives 2.
    m_open = m_open == group ? -1 : group;
    if (m_open >= 0) {
        Group& g = m_groups[m_open];
        // A factory that returns nullptr leaves the group open with no content, and it is called
        // again the next time the group opens.
        if (!g.frame && g.createFrame) {
            g.frame = g.createFrame();
            if (g.frame)
                m_layout->insertWidget(m_layout->indexOf(g.title) + 1, g.frame, 1);
        }
    }
    applyOpenGroup();
}

void NavigationBar::applyOpenGroup()
{
    for (int i = 0; i < m_groups.size(); ++i) {
        const Group& g = m_groups.at(i);
        g.title->setChecked(i == m_open);
        if (g.frame)
            g.frame->setVisible(i == m_open);
    }
    // With a group open its content takes the free height, otherwise the titles stay at the top.
    m_layout->setStretch(m_layout->count() - 1, m_open >= 0 ? 0 : 1);
}

} // namespace lanshi
