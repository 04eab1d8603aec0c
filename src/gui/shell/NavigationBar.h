#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace lanshi {

/// The navigation bar along the left edge: one title button per group; below an open title its
/// group's content. At most one group is open; a click on the open group's title closes it.
/// A group's content is created when the group is opened for the first time.
class NavigationBar final : public QWidget {
    Q_OBJECT
public:
    using FrameFactory = std::function<QWidget*()>;

    explicit NavigationBar(QWidget* parent = nullptr);

    /// Adds a group; its title button is named "sfrmbr1Item<n>". Gives the group's number.
    int addGroup(const QString& caption, const QIcon& icon, FrameFactory createFrame);
    int groupCount() const { return int(m_groups.size()); }
    /// The open group, -1 when none is open.
    int openGroup() const { return m_open; }
    QToolButton* titleButton(int group) const;
    /// The group's content; nullptr until the group was first opened.
    QWidget* frame(int group) const;

public slots:
    /// Opens the group, closing the one that was open; closes it when it is the open one.
    void toggleGroup(int group);

private:
    struct Group {
        QToolButton* title = nullptr;
        FrameFactory createFrame;
        QWidget* frame = nullptr;
    };

    void applyOpenGroup();

    QVBoxLayout* m_layout;
    QList<Group> m_groups;
    int m_open = -1;
};

} // namespace lanshi
