#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace lanshi {

/// Creates a new receipt database holding the tables, the rows the program relies on
/// (print settings, the direct-login switch, the administrator "admin")
/// and a few sample names and products. The administrator's password hash is made by the caller
/// (the data layer knows nothing of passwords). Refuses to touch an existing file; on a failure
/// no partial file is left behind and the failure says why.
Status CreateDatabase(const QString& file, const QString& adminPasswordHash);

/// The statements of a built-in script (":/lanshi/upgrade-to-2.sql"), comment lines left out;
/// a script that cannot be read is a file failure.
Result<QStringList> ScriptStatements(const QString& resourceName);

/// The names of the tables of the built-in layout, in the order the layout creates them.
QStringList SchemaTableNames();

/// The names of the indexes of the built-in layout, in the order the layout creates them.
QStringList SchemaIndexNames();

} // namespace lanshi
