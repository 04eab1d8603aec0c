#pragma once

#include "Result.h"

#include <QString>
#include <QStringList>

namespace lanshi {

class Database;

/// The six tables of names that receipts pick from.
namespace NameTable {
inline const QString ProductUnit = QStringLiteral("tb_ProductUnit");
inline const QString PayType = QStringLiteral("tb_PayType");
inline const QString PayUnit = QStringLiteral("tb_PayUnit");
inline const QString Payee = QStringLiteral("tb_Payee");
inline const QString Accountant = QStringLiteral("tb_Accountant");
inline const QString Remark = QStringLiteral("tb_Remark");
} // namespace NameTable

/// True for the six name tables (letter case counts); no other table name is ever used.
bool IsNameTable(const QString& table);

/// Every name of a name table, in the order the rows were added. A table that is no name table
/// is refused.
Result<QStringList> ReadNameList(const Database& db, const QString& table);

/// The names of the product units, for the unit drop-down of the receipt lines (none when they
/// cannot be read; the failure has been reported).
QStringList GetProductUnitNames(const Database& db);

/// The ready-made remarks, for the remark drop-down of the receipt lines.
QStringList GetRemarkNames(const Database& db);

} // namespace lanshi
