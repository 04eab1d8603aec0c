#pragma once

#include "core/Result.h"
#include "core/data/ServerConnection.h"

#include <QString>

namespace lanshi {

/// Creates a new receipt database whose administrator "admin" has the empty password (hashed).
/// Refuses to touch an existing file.
Status CreateNewDatabase(const QString& file);

/// Lays out a new book in an empty database on a PostgreSQL server, its administrator "admin"
/// with the empty password, as CreateNewDatabase does for a file.
Status CreateNewServerBook(const ServerConnection& server);

} // namespace lanshi
