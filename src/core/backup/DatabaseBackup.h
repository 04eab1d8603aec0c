#pragma once

#include "core/Result.h"
#include "core/audit/OperationLog.h"
#include "core/data/ServerConnection.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace lanshi {

class AppPaths;
class Database;

/// The folder that backups go to when the settings name none: "D:\澜石票据助手数据库备份" on
/// Windows, the folder "澜石票据助手数据库备份" in the user's home folder elsewhere.
QString DefaultBackupFolder();
/// The backup folder of this program folder: the setting "BackupFolder", or the default.
QString BackupFolder(const AppPaths& paths);

/// "Data_" + the moment as "yyyy-MM-dd-hhmmss" + ".bak"; a note goes between them after an
/// underscore ("Data_2015-09-13-140509_还原前.bak"). A backup of a book on a server (a pg_dump
/// archive) ends in ".pgdump" instead.
QString BackupFileName(const QDateTime& moment, const QString& note = {}, BookKind kind = BookKind::Sqlite);
/// The ending of the backups of a book of that kind: "bak" or "pgdump".
QString BackupFileSuffix(BookKind kind);

/// A file's path as the clerk reads it in a message: absolute, with the system's separators.
QString ShownPath(const QString& file);

/// Writes a backup file whole or not at all: write() fills a temporary file beside target (which
/// must not exist yet), which is renamed to target only when write() succeeds, the folder synced so
/// the rename survives a power cut. On any failure the temporary goes and nothing stands under the
/// backup's name.
Status WriteBackupFile(const QString& target, const std::function<Status(const QString& temporary)>& write);

/// Writes a complete, consistent copy of the open database to target, which must not exist yet.
/// The copy goes through SQLite's backup API into a temporary file beside target and is renamed
/// to target only when whole: a failed copy leaves nothing, and a file of that name is never
/// replaced. The copy is a database file of its own (no journal beside it).
Status CopyDatabaseTo(const Database& db, const QString& target);

/// Backs the open database up into the folder (created when missing, one level only) under the
/// name of the moment; the file written. Two backups in the same second: the second fails and
/// the first stays. A book on a server is written by pg_dump (DumpServerBook). With an actor the book's log
/// gets a 备份 entry naming the file (after the copy: the backup holds the log as it was before).
Result<QString> BackupDatabase(const Database& db, const QString& folder, const QDateTime& moment,
                               const QString& note = {}, const std::optional<LogActor>& actor = std::nullopt);

/// Checks that the file is a receipt database this program can take back: an SQLite file with
/// our application id, a layout version this program knows, passing SQLite's quick check and
/// holding every table of the layout. Opens the file read-only; the failure says why, in Chinese.
Status CheckRestoreFile(const QString& file);

/// What a receipt book holds, as the restore question shows it beside the book in use.
struct BookSummary {
    int receipts = 0;
    QString lastReceiptDate; ///< "yyyy-MM-dd" of the latest receipt; empty without receipts
    /// False for a backup of a book on a server: what it holds shows only once it is restored.
    bool known = true;
    /// "128 张收据，最后一张的日期 2015-09-13", or "没有收据" (or that it shows when restored).
    QString text() const;
};

/// What the open database holds.
Result<BookSummary> SummarizeBook(const Database& db);
/// Checks the file as CheckRestoreFile does (the same failures), then says what it holds. A backup
/// of a book on a server is checked as far as it can be without restoring it (CheckServerBackupFile).
Result<BookSummary> SummarizeRestoreFile(const QString& file, BookKind kind = BookKind::Sqlite);

/// Replaces the contents of the open database by those of the backup file. The file is checked
/// first (CheckRestoreFile) and refused with the reason before anything changes; then a safety
/// copy of the current database is written to the backup folder, and the file is copied into the
/// open database through SQLite's backup API, in one write transaction: the open file is never
/// renamed over or deleted, and a copy that fails leaves it as it was. A backup of an older layout
/// is then brought up to this program's layout as at start (UpgradeDatabase, with its own backup);
/// when that fails the restore stands and the next start upgrades or names why it cannot. A book
/// on a server is restored from a pg_dump archive instead (RestoreServerBook). With an
/// actor the restored book's log gets a 还原 entry naming the file and the safety copy. The safety
/// copy written.
Result<QString> RestoreDatabase(Database& db, const QString& file, const QString& backupFolder,
                                const QDateTime& moment, const std::optional<LogActor>& actor = std::nullopt);

} // namespace lanshi
