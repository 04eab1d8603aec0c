/*
 * Emits aboutToDropDown just before the popup opens, so the list can be refilled first.
 */
#include "gui/common/DropDownComboBox.h"

namespace lanshi {

void DropDownComboBox::showPopup()
{
    emit aboutToDropDown();
    QComboBox::showPopup();
}

} // namespace lanshi
