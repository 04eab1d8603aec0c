#pragma once

#include "core/data/StatementBackend.h"

#include <memory>

class QSqlDatabase;
class QSqlDriver;
struct sqlite3;

namespace lanshi {

/// A statement read straight through SQLite: no QVariant per value, texts as UTF-8.
std::unique_ptr<StatementBackend> MakeSqliteStatement(sqlite3* handle, const QString& sql);

/// A statement through Qt's driver of the connection.
std::unique_ptr<StatementBackend> MakeQtStatement(const QSqlDatabase& connection, const QString& sql);

/// The SQLite handle of a Qt connection when Qt's driver runs on the very SQLite library this
/// program links (a handle of another SQLite copy must never reach our calls); nullptr otherwise.
sqlite3* SameLibrarySqliteHandle(const QSqlDatabase& connection);

} // namespace lanshi
