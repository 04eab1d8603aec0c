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
    m_formShow([this] { FormShow(); });
}

} // namespace lanshi
