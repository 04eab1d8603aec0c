#pragma once

#include "core/Result.h"
#include "core/data/ServerConnection.h"

#include <QDateTime>
#include <QString>

namespace lanshi {

class Database;

/// The PostgreSQL program of that name ("pg_dump", "pg_restore"): the one on PATH, else the newest
/// of Debian's /usr/lib/postgresql/<version>/bin; empty when there is none.
QString FindPostgresProgram(const QString& name);

/// The libpq connection string of the server connection, with databaseName in place of its
/// database when one is given: every value quoted, backslashes and quotes escaped, so no value
/// can add a key of its own. No password: libpq finds it in the password or service file.
QString LibpqConnectionString(const ServerConnection& server, const QString& databaseName = {});

/// Writes the book on the server to target (which must not exist yet) through
/// "pg_dump --format=custom": into a temporary file beside target, renamed to target only when
/// whole, so a failed dump leaves nothing under a backup's name. The failure names the server and
/// gives pg_dump's own words after it.
Status DumpServerBook(const ServerConnection& server, const QString& target);

/// Checks that the file is a pg_dump archive of a server book as far as it can be told without
/// restoring it: the archive's mark and a table of contents that pg_restore reads, holding the
/// book's mark table. A copy of the SQLite file is named as such. The failure says why, in Chinese.
Status CheckServerBackupFile(const QString& file);

/// Replaces the book on the server by the backup file. Refused while other connections are open
/// on the book; then a safety backup of the live book (note "还原前"), the file restored into a
/// scratch database of the server and checked there (every table of the layout, the book's mark,
/// a layout version this program reads; an older one upgraded there), and only then the
/// databases swapped by name through the maintenance database "postgres", the old one dropped and
/// db opened again on the restored book. Any failure before the swap leaves the live book as it
/// was (and db open on it). The safety backup written. RestoreDatabase adds what every restore
/// does after (the kept count, the begin number, the log entry).
Result<QString> RestoreServerBook(Database& db, const QString& file, const QString& backupFolder,
                                  const QDateTime& moment);

} // namespace lanshi
