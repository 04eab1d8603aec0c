#pragma once

#include "core/Result.h"
#include "core/audit/OperationLog.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace lanshi {

class AppPaths;
class Database;

/// A backup the program made, as its file name tells ("Data_yyyy-MM-dd-hhmmss[_note].bak", ".pgdump"
/// for a book on a server).
struct BackupFile {
    QString path;
    QDateTime moment;
    QString note; ///< empty for a backup made with "备份数据库"
    bool automatic() const;
    /// The copy of the data a restore replaced ("Data_…_还原前.bak"): not of the data in use.
    bool ofReplacedData() const;
};

/// The note of the backups made when the program ends ("Data_…_自动.bak").
QString AutomaticBackupNote();
/// The note of the safety copy a restore makes of the data it replaces ("Data_…_还原前.bak").
QString RestoreSafetyNote();

/// The program's backups in the folder, newest first; other files are left out. Empty when the
/// folder is missing.
QList<BackupFile> ListBackups(const QString& folder);

/// What the default page says about backups: when the last backup of the data in use was made
/// (safety copies of replaced data do not count), and whether the clerk should back up now (none
/// yet, the last older than seven days, or the folder not there).
struct BackupTip {
    QString text;
    bool warn = false;
};
BackupTip LastBackupTip(const QString& folder, const QDateTime& now);

/// What the backup at the end of a run did.
enum class AutoBackupOutcome {
    Made,          ///< a new automatic backup was written (older automatic ones pruned)
    NothingChanged ///< nothing changed since the last backup
};

/// The automatic backup when the program ends: whenever something changed since the last backup
/// (changedThisRun, or changes of an earlier run that no backup took yet, kept in the setting
/// "BackupPending"), then the newest "BackupKeep" automatic backups are kept and older automatic ones
/// deleted; backups made by hand are never deleted. A failure keeps the changes pending for the next end of a
/// run.
Result<AutoBackupOutcome> BackUpAtEnd(const Database& db, const AppPaths& paths, const QDateTime& now,
                                      bool changedThisRun,
                                      const std::optional<LogActor>& actor = std::nullopt);

/// Marks that the database holds changes no backup took yet (a run that ended without closing).
void MarkBackupPending(const AppPaths& paths);
/// A backup made by hand took every change so far.
void ClearBackupPending(const AppPaths& paths);

/// Deletes the automatic backups in the folder beyond the newest keep (at least one is kept).
void PruneAutomaticBackups(const QString& folder, int keep);

/// Removes the temporary files of backups cut short by a crash: "….bak.XXXXXX.part" files (with
/// their journals) in the folder last written over an hour before now, so that a backup another
/// program is writing into the same folder is left alone.
void RemoveStaleBackupParts(const QString& folder, const QDateTime& now);

} // namespace lanshi
