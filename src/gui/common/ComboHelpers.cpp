/*
 * Fills combo boxes and selects their entries, showing a read failure unless the data layer has
 * already reported it.
 */
#include "gui/common/ComboHelpers.h"

#include "core/data/Messages.h"

#include <QComboBox>

namespace lanshi {

int BindComboBox1(QComboBox* box, const Result<QStringList>& names)
{
    if (!names) {
        if (!names.failure().reported())
            ShowError(names.error());
        return 0;
    }
    box->clear();
    // Clearing the edit text as well keeps an editable box from showing text left over from before
    // the refill.
    box->clearEditText();
    box->addItems(names.value());
    box->setCurrentIndex(names->isEmpty() ? -1 : 0);
    return int(names->size());
}

void SetComboBoxItemIndex(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return;
        }
    }
    if (box->isEditable())
        box->setEditText(text);
}

} // namespace lanshi
