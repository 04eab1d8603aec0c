#pragma once

#include <QString>

namespace lanshi {

/// Creates a new receipt database holding the tables, the rows the program relies on
/// (print settings, the direct-login switch, the administrator "admin" with an empty password)
/// and a few sample names and products. Refuses to touch an existing file.
/// On failure returns false and puts the reason in *error; no partial file is left behind.
bool CreateDatabase(const QString& file, QString* error);

} // namespace lanshi
