#pragma once

#include "core/Result.h"

#include <QString>

namespace lanshi {

/// Creates a new receipt database whose administrator "admin" has the empty password (hashed).
/// Refuses to touch an existing file.
Status CreateNewDatabase(const QString& file);

} // namespace lanshi
