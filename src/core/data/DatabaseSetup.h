#pragma once

#include "core/Result.h"
#include "core/data/ServerConnection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lanshi {

class Database;

/// Creates a new receipt database holding the tables, the rows the program relies on
/// (print settings, the direct-login switch, the administrator "admin")
/// and a few sample names and products. The administrator's password hash is made by the caller
/// (the data layer knows nothing of passwords). Refuses to touch an existing file; on a failure
/// no partial file is left behind and the failure says why.
Status CreateDatabase(const QString& file, const QString& adminPasswordHash);

/// Lays out a new book in an empty database on a PostgreSQL server, with the same tables, rules
/// and supplied rows as a new SQLite book, in one transaction. Refuses a database that holds a
/// book or any table already; the failure says why, in Chinese.
Status CreateServerBook(const ServerConnection& server, const QString& adminPasswordHash);

/// The statements of a built-in script (":/lanshi/upgrade-to-3.sql"), comment lines left out;
/// a script that cannot be read is a file failure.
Result<QStringList> ScriptStatements(const QString& resourceName);

/// The names of the tables of the built-in layout, in the order the layout creates them.
QStringList SchemaTableNames();

/// The names of the indexes of the built-in layout, in the order the layout creates them.
QStringList SchemaIndexNames();

/// The statements that add the search index of product codes and names to a database of
/// layout version 1: the index, the triggers that keep it current, and its filling from the
/// products already there. A new database has them from the start.
QStringList ProductSearchIndexStatements();

/// The statements that add the kept count of the receipts to a database of layout version 3: the
/// table, the triggers that keep it, and its first count. A new database has them from the start.
QStringList ReceiptCountStatements();

/// The number of receipts the book keeps (tb_ReceiptCount), read at once instead of counted; none
/// when it cannot be read.
std::optional<qint64> KeptReceiptCount(const Database& db);

/// The statement that adds the table of the begin number to a database of layout version 4. A new
/// database has it from the start.
QStringList ReceiptNumberingStatements();

/// The names of the search index and of its triggers; a search uses the index only when all of
/// them are there.
QStringList ProductSearchIndexNames();

} // namespace lanshi
