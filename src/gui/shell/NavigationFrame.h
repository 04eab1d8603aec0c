#pragma once

#include "common/AppIcons.h"

#include <QFrame>
#include <QList>
#include <QString>

class QTreeWidget;

namespace lanshi {

/// One entry of a navigation group.
struct NavCommand {
    QString text;
    AppIconId icon;
};

/// The content of a navigation group: the tree sTreeView1 of its commands.
/// A click on the tree runs the selected command, also when the click lands on empty space;
/// before anything is selected a click does nothing.
class NavigationFrame : public QFrame {
    Q_OBJECT
public:
    NavigationFrame(const QString& name, const QList<NavCommand>& commands, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_sTreeView1; }

signals:
    void commandChosen(const QString& command);

public slots:
    void sTreeView1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_sTreeView1;
};

} // namespace lanshi
