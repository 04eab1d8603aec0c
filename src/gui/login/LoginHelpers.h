#pragma once

class QComboBox;

namespace lanshi {

class Database;

/// Fills the box with the login names of the active accounts (entries and edit text replaced)
/// and selects the first one; with no active account nothing is selected.
void BindActiveUserNames(QComboBox* box, const Database& db);

} // namespace lanshi
