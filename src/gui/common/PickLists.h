#pragma once

#include <QString>

class QComboBox;

namespace lanshi {

class AppPaths;
class Database;

/// Replaces the box's entries with the names of a name table and selects the first one
/// (nothing when the table is empty). When the names cannot be read the box keeps its entries.
void BindNameComboBox(QComboBox* box, const Database& db, const QString& table);

/// Replaces the box's entries with the names of the folder's files (see ListFiles); selects nothing.
void ListFilesToComboBox(const QString& folder, QComboBox* box, bool cutExtension, const QString& extension);

/// Lists the template names of the program's template folder into the box and selects the
/// first one when there is one.
void ListTemplatesToComboBox(QComboBox* box, const AppPaths& paths);

} // namespace lanshi
