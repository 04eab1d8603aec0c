#pragma once

#include <QString>
#include <QVariantList>

class QComboBox;

namespace lanshi {

class Database;

/// Replaces the box's entries with the named column of every row and selects the first entry.
/// Gives the number of rows; when the select fails the box keeps its entries and 0 is given.
int BindComboBox1(QComboBox* box, const Database& db, const QString& sql, const QString& column,
                  const QVariantList& binds = {});

/// Selects the entry equal to the text (letter case counts); when there is none, nothing is
/// selected and an editable box shows the text.
void SetComboBoxItemIndex(QComboBox* box, const QString& text);

} // namespace lanshi
