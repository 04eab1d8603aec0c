#include "FormWindow.h"

#include "AppContext.h"

namespace lanshi {

FormWindow::FormWindow(AppContext& context, const QString& caption, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setWindowTitle(caption);
}

void FormWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_formShown) {
        m_formShown = true;
        FormShow();
    }
}

} // namespace lanshi
