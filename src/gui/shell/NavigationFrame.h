#pragma once

#include "gui/shell/FormTable.h"

#include <QFrame>

class QTreeWidget;

namespace lanshi {

/// The content of a navigation group (framPrint, framBase, framStat, framDatabase): the tree
/// sTreeView1 of the group's commands, made from the window table.
/// A click on the tree runs the selected command, also when the click lands on empty space;
/// before anything is selected a click does nothing.
class NavigationFrame final : public QFrame {
    Q_OBJECT
public:
    explicit NavigationFrame(const NavGroupEntry& group, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    /// Enables or disables the entry of that row of NavEntries(); a disabled entry shows why in its
    /// tooltip, and a click on it runs nothing.
    void setEntryAllowed(int entry, bool allowed, const QString& why);

signals:
    /// The command of the selected entry was chosen: its row in NavEntries().
    void commandChosen(int entry);

public slots:
    void sTreeView1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_tree;
};

} // namespace lanshi
