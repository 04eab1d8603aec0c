/*
 * Runs one write statement and tells a failed statement apart from one that matched no row, by the
 * count of changed rows.
 */
#include "core/data/RowWrite.h"

#include "core/data/Statement.h"

namespace lanshi {

Status WriteOneRow(const Database& db, const QString& sql, const QVariantList& binds)
{
    Statement write(db, sql);
    if (!write.bind(binds) || !write.exec())
        return Failure::database();
    if (write.changes() == 0)
        return Failure::refused(QStringLiteral("记录已不存在。"));
    return {};
}

} // namespace lanshi
