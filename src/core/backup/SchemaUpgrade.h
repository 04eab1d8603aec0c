#pragma once

#include "core/Result.h"
#include "core/data/ServerConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace lanshi {

class AppPaths;
class Database;

/// The statements that bring the layout from the version before toVersion to toVersion.
struct SchemaStep {
    int toVersion = 0;
    QStringList statements;
};

/// The program's steps from each older layout to the next, on the book's engine: to 2, the search
/// index of the products; to 3, the void columns and the operation log; to 4, the kept count of the
/// receipts; to 5, the begin number of the numbering.
std::vector<SchemaStep> SchemaSteps(BookKind kind = BookKind::Sqlite);

/// The tables and indexes that the steps above version create: what a database of that version
/// lacks by right, as a restore checks it.
QStringList CreatedAfterVersion(const std::vector<SchemaStep>& steps, int version);

/// The layout version the open database carries (its user_version).
Result<int> StoredSchemaVersion(const Database& db);

/// Brings a database of an older layout to targetVersion: first a backup of it into the backup
/// folder (note "升级前"), then every step above its version and the new version number in one
/// transaction, so that a failure leaves it as it was. The backup written; empty when the
/// database is at targetVersion already. A database of a newer layout is refused untouched.
Result<QString> UpgradeDatabase(const Database& db, const std::vector<SchemaStep>& steps, int targetVersion,
                                const QString& backupFolder, const QDateTime& moment);

/// Opens the program's database at start and brings a database of an older layout up to this
/// program's (UpgradeDatabase into the backup folder of the settings). Empty when the database is
/// open and ready; else, with the database closed, what the clerk is told before the program
/// opens without it: why, in Chinese, and that receipts cannot be read or saved.
QString OpenDatabaseAtStart(Database& db, const AppPaths& paths, const QDateTime& now);

} // namespace lanshi
