#pragma once

#include "core/Result.h"
#include "core/data/AppPaths.h"

#include <QString>

namespace lanshi {

/// The database password written into the connection string of the local kind, unless the
/// settings key "DatabasePassword" of section "Main" says otherwise.
inline constexpr char kDefaultDatabasePassword[] = "mot&kev";
/// The 13-character key of the server kinds' encoded passwords, unless "DecryptKey" says otherwise.
inline constexpr char kDefaultDecryptKey[] = "LanshiReceipt";

/// The connection string of a database kind: "access" (letter case counts) names this program's
/// database file; "mssql", "sybase_oledb" and "sybase_odbc" (any letter case) read their section of
/// the settings file; anything else gives an empty text. A password that cannot be decoded is
/// reported and left empty.
QString GetConnString(const AppPaths& paths, const QString& kind);

/// Decodes a password of the settings file: pairs of hexadecimal digits, the first pair the seed.
/// An empty key means the default key. A text shorter than three characters or a pair that is not
/// hexadecimal is a conversion error.
Result<QString> DecryptString(const QString& text, const QString& key);

} // namespace lanshi
