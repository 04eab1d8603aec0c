#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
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

/// The name as a name list decides duplicates: full-width Latin letters and digits as their
/// half-width forms ("ＫＧ" as "KG") and the letter case of every letter ignored, not only A-Z
/// ("Ä" as "ä"). Only the comparison uses it: names are stored as typed.
QString NameKey(const QString& name);

/// True when a row of the table holds the name: in a name table when a name has its NameKey; in
/// the product table with the letter case of A-Z ignored (the column's collation). Any other
/// table is refused. A name with a single quote is looked up like any other.
Result<bool> NameExists(const Database& db, const QString& table, const QString& name);

/// Adds a name to a name table, as given. Duplicates are not checked here: windows add with
/// AddName.
Status InsertName(const Database& db, const QString& table, const QString& name);

/// What AddName (or AddProduct) did with a name.
struct AddedName {
    /// Why the name was not added.
    enum class Refusal {
        None,      ///< added
        Empty,     ///< nothing but blanks: the hint EmptyNameHint()
        Duplicate, ///< the table holds it already, in some letter case: DuplicateNameHint(name)
        Database   ///< the database failed (reported), or the table is none of the name tables
    };
    Refusal refusal = Refusal::None;
    /// The name without its blanks at both ends: the one stored, or the one refused.
    QString name;
    /// Ok when added; otherwise the failure, with the hint as its message for Empty and Duplicate.
    Status status;

    bool added() const { return refusal == Refusal::None; }
};

/// "提示: 请填写名称！"
QString EmptyNameHint();
/// "提示: 名称已存在: " and the name.
QString DuplicateNameHint(const QString& name);

/// The name as the clerk typed it: without the blanks at both ends (see TrimBlanks).
QString TypedName(const QString& typed);

/// Adds the typed name to a name table as the name windows do: the blanks at both ends removed,
/// refused when nothing is left or when the table holds the name already (see NameExists: "ＫＧ"
/// beside "kg" is refused), otherwise stored as typed. Check and insert run in one transaction.
AddedName AddName(const Database& db, const QString& table, const QString& typed);

/// The steps of AddName for a table whose rows hold more than a name (the product catalogue):
/// name is the name already without its blanks; insert writes the row when the name is neither
/// empty nor taken, inside the transaction of the check.
AddedName AddNamedRow(const Database& db, const QString& table, const QString& name,
                      const std::function<Status(const QString& name)>& insert);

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
