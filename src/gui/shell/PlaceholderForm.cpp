/*
 * Passes the context, caption and parent straight to FormWindow and adds nothing.
 */
#include "gui/shell/PlaceholderForm.h"

namespace lanshi {

PlaceholderForm::PlaceholderForm(AppContext& context, const QString& caption, QWidget* parent)
    : FormWindow(context, caption, parent)
{
}

} // namespace lanshi
