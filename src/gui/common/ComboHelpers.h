#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace lanshi {

/// Replaces the box's entries with the names and selects the first one (nothing when there are
/// none). Gives the number of names; when they could not be read the failure is shown (unless the
/// data layer has shown it already), the box keeps its entries and 0 is given. The one filler of every pick
/// list: the names come from the core, never from SQL written here.
int BindComboBox1(QComboBox* box, const Result<QStringList>& names);

/// Selects the entry equal to the text (letter case counts); when there is none, nothing is
/// selected and an editable box shows the text.
void SetComboBoxItemIndex(QComboBox* box, const QString& text);

} // namespace lanshi
