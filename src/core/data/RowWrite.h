#pragma once

#include "core/Result.h"

#include <QString>
#include <QVariantList>

namespace lanshi {

class Database;

/// Runs an insert, update or delete that is meant to change at least one row. A failed statement
/// is a database failure (reported); a statement that changed no row (the row is gone) is refused
/// without a report.
Status WriteOneRow(const Database& db, const QString& sql, const QVariantList& binds);

} // namespace lanshi
