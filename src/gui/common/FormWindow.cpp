/*
 * The base of the program's form windows. FormShow runs once, on the first show, and pressOnEnter
 * turns Return or Enter into a click on a given button.
 */
#include "gui/common/FormWindow.h"

#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

namespace lanshi {

FormWindow::FormWindow(AppContext& context, const QString& caption, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setWindowTitle(caption);
}

void FormWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_formShow([this] { FormShow(); });
}

bool FormWindow::pressOnEnter(QKeyEvent* event, QAbstractButton* button)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    const QPointer<QAbstractButton> pressed(button);
    // The QPointer lets the click be skipped if the button has been deleted by the time the action
    // runs, and a disabled button is not clicked.
    RunAfterEvent(this, [pressed] {
        if (pressed && pressed->isEnabled())
            pressed->click();
    });
    event->accept();
    return true;
}

} // namespace lanshi
