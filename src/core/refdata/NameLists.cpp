#include "NameLists.h"

#include "data/Database.h"
#include "data/Statement.h"

namespace lanshi {

bool IsNameTable(const QString& table)
{
    return table == NameTable::ProductUnit || table == NameTable::PayType || table == NameTable::PayUnit ||
           table == NameTable::Payee || table == NameTable::Accountant || table == NameTable::Remark;
}

Result<QStringList> ReadNameList(const Database& db, const QString& table)
{
    if (!IsNameTable(table))
        return Failure::refused(QStringLiteral("不是名称表：%1").arg(table));
    // The table name is one of the six constants, never outside text. Rows come in the order they
    // were added.
    return SelectTexts(db, QStringLiteral("select Name from %1 order by ID").arg(table));
}

QStringList GetProductUnitNames(const Database& db)
{
    return ReadNameList(db, NameTable::ProductUnit).valueOr({});
}

QStringList GetRemarkNames(const Database& db)
{
    return ReadNameList(db, NameTable::Remark).valueOr({});
}

} // namespace lanshi
