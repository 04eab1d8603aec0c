#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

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

/// The product catalogue.
inline const QString kProductTable = QStringLiteral("tb_Product");

/// True for the six name tables (letter case counts); no other table name is ever used.
bool IsNameTable(const QString& table);

/// Every name of a name table, in the order the rows were added. A table that is no name table
/// is refused.
Result<QStringList> ReadNameList(const Database& db, const QString& table);

/// One row of a name table as the name windows list it.
struct NameRow {
    qint64 id = 0;
    QString name;
};

/// Every row of a name table, newest first.
Result<std::vector<NameRow>> ReadNameRows(const Database& db, const QString& table);

/// True when a row of the table holds the name, letter case ignored (A-Z as in the table's
/// collation). The table is a name table or the product table; any other is refused. A name with
/// a single quote is looked up like any other.
Result<bool> NameExists(const Database& db, const QString& table, const QString& name);

/// Adds a name to a name table, as given (the window trims it). Duplicates are not checked here.
Status InsertName(const Database& db, const QString& table, const QString& name);

/// Renames the row; a row that is gone is refused ("修改失败") without an error report.
Status UpdateName(const Database& db, const QString& table, qint64 id, const QString& name);

/// Deletes the row; a row that is gone is refused without an error report.
Status DeleteName(const Database& db, const QString& table, qint64 id);

/// The names of the product units, for the unit drop-down of the receipt lines (none when they
/// cannot be read; the failure has been reported).
QStringList GetProductUnitNames(const Database& db);

/// The ready-made remarks, for the remark drop-down of the receipt lines.
QStringList GetRemarkNames(const Database& db);

} // namespace lanshi
