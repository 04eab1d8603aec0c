/*
 * Finds, rates, makes and prunes the program's backup files in the backup folder. Each file name
 * carries the backup's moment and an optional note; ListBackups parses the names into a list
 * sorted newest first, and LastBackupTip and PruneAutomaticBackups both work from that list.
 * BackUpAtEnd combines the run's changes with the BackupPending setting, writes a backup with the
 * automatic note through BackupDatabase, sets or clears the pending flag depending on the outcome,
 * and then prunes to the configured keep count. RemoveStaleBackupParts deletes the temporary files
 * left by backups that were cut short.
 */
#include "core/backup/AutoBackup.h"

#include "core/backup/DatabaseBackup.h"
#include "core/data/AppPaths.h"
#include "core/data/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace lanshi {

namespace {

// The limit is in calendar days: a gap of 7 days still shows a plain tip, and a gap of 8 days
// warns.
constexpr int kWarnAfterDays = 7;

const QRegularExpression& backupNamePattern()
{
    // Capture 1 is the moment and capture 2 the note after the underscore; when there is no note,
    // the unmatched group captures an empty string.
    static const QRegularExpression pattern(
        QStringLiteral("^Data_(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:_(.+))?\\.(?:bak|pgdump)$"));
    return pattern;
}

QString shownMoment(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

bool BackupFile::automatic() const
{
    return note == AutomaticBackupNote();
}

bool BackupFile::ofReplacedData() const
{
    return note == RestoreSafetyNote();
}

QString AutomaticBackupNote()
{
    return QStringLiteral("自动");
}

QString RestoreSafetyNote()
{
    return QStringLiteral("还原前");
}

QList<BackupFile> ListBackups(const QString& folder)
{
    QList<BackupFile> found;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return found;
    const QStringList names =
        dir.entryList({QStringLiteral("Data_*.bak"), QStringLiteral("Data_*.pgdump")}, QDir::Files);
    // The wildcards are looser than the pattern, so names that fail the pattern, or whose moment
    // is no real date and time, are skipped.
    for (const QString& name : names) {
        const QRegularExpressionMatch match = backupNamePattern().match(name);
        if (!match.hasMatch())
            continue;
        const QDateTime moment =
            QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd-hhmmss"));
        if (!moment.isValid())
            continue;
        found.append({dir.filePath(name), moment, match.captured(2)});
    }
    // Newest moment first; two backups made in the same second are ordered by path, so every call
    // lists them in the same order.
    std::sort(found.begin(), found.end(), [](const BackupFile& a, const BackupFile& b) {
        return a.moment != b.moment ? a.moment > b.moment : a.path > b.path;
    });
    return found;
}

BackupTip LastBackupTip(const QString& folder, const QDateTime& now)
{
    const QString shownFolder = QDir::toNativeSeparators(folder);
    // A path that exists but is not a folder gets its own message, separate from a missing folder.
    if (!QFileInfo(folder).isDir() && QFileInfo::exists(folder))
        return {QStringLiteral("备份目录不是文件夹：%1，请更改备份目录。").arg(shownFolder), true};
    // A folder on a USB disk that is not plugged in looks like no folder at all.
    if (!QFileInfo::exists(folder))
        return {QStringLiteral("找不到备份目录（还没有备份过，或备份所在的磁盘没有接上），请及时备份。"),
                true};
    const QList<BackupFile> backups = ListBackups(folder);
    // Safety copies are skipped; because the list is sorted newest first, the first remaining
    // entry is the newest backup of the data in use.
    const auto newest = std::find_if(backups.cbegin(), backups.cend(),
                                     [](const BackupFile& b) { return !b.ofReplacedData(); });
    if (newest == backups.cend())
        return {QStringLiteral("还没有备份过数据库，请及时备份。"), true};
    const QDateTime last = newest->moment;
    // Dates are compared, not hours: a backup made just before midnight counts as 1 day old a few
    // minutes later.
    const qint64 days = last.date().daysTo(now.date());
    if (days > kWarnAfterDays) {
        return {QStringLiteral("上次备份：%1，已超过 %2 天，请及时备份数据库！")
                    .arg(shownMoment(last))
                    .arg(kWarnAfterDays),
                true};
    }
    // Zero or fewer days also covers a backup dated after now, for example when the clock was set
    // back.
    const QString ago = days <= 0   ? QStringLiteral("今天")
                        : days == 1 ? QStringLiteral("昨天")
                                    : QStringLiteral("%1 天前").arg(days);
    return {QStringLiteral("上次备份：%1（%2）").arg(shownMoment(last), ago), false};
}

void MarkBackupPending(const AppPaths& paths)
{
    // The flag is read first, so a setting that already holds the value is not written again.
    if (!ReadSetting(paths.configFile(), Settings::BackupPending))
        static_cast<void>(WriteSetting(paths.configFile(), Settings::BackupPending, true));
}

void ClearBackupPending(const AppPaths& paths)
{
    if (ReadSetting(paths.configFile(), Settings::BackupPending))
        static_cast<void>(WriteSetting(paths.configFile(), Settings::BackupPending, false));
}

Result<AutoBackupOutcome> BackUpAtEnd(const Database& db, const AppPaths& paths, const QDateTime& now,
                                      bool changedThisRun, const std::optional<LogActor>& actor)
{
    const bool pending = ReadSetting(paths.configFile(), Settings::BackupPending);
    // With no change this run and none pending from earlier runs, no backup is made.
    if (!changedThisRun && !pending)
        return AutoBackupOutcome::NothingChanged;
    // Every end with changes is backed up, however many ends a day has: the keep count, not the
    // calendar, bounds how many automatic backups stay.
    const QString folder = BackupFolder(paths);
    const Result<QString> made = BackupDatabase(db, folder, now, AutomaticBackupNote(), actor);
    // On failure the changes stay pending, so the next end of a run tries again.
    if (!made) {
        MarkBackupPending(paths);
        return made.failure();
    }
    ClearBackupPending(paths);
    // A settings file that cannot be read, or a count that is no count, keeps the default number:
    // never a reason to delete a month of backups.
    const int keep = ReadSetting(paths.configFile(), Settings::BackupKeep);
    PruneAutomaticBackups(folder, keep > 0 ? keep : Settings::BackupKeep.defaultValue);
    return AutoBackupOutcome::Made;
}

void PruneAutomaticBackups(const QString& folder, int keep)
{
    // Keep is raised to at least 1, so a keep of 0 or a negative one still leaves the newest
    // automatic backup.
    keep = std::max(keep, 1);
    int kept = 0;
    // Only automatic backups are counted, newest first: with keep 3 and five automatic backups,
    // the newest three stay and the older two are removed, while backups made by hand and safety
    // copies are left alone.
    for (const BackupFile& backup : ListBackups(folder)) {
        if (!backup.automatic())
            continue;
        if (kept < keep)
            ++kept;
        else
            QFile::remove(backup.path);
    }
}

void RemoveStaleBackupParts(const QString& folder, const QDateTime& now)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    // This matches the temporary "….bak.XXXXXX.part" names that the backup writer reserves, with
    // or without a journal suffix.
    static const QRegularExpression part(
        QStringLiteral("^Data_.*\\.(?:bak|pgdump)\\.[^.]+\\.part(-journal|-wal|-shm)?$"));
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("Data_*.part*")}, QDir::Files);
    for (const QFileInfo& entry : entries) {
        // Only parts whose last write is more than 3600 seconds (one hour) before now are removed.
        if (part.match(entry.fileName()).hasMatch() && entry.lastModified().secsTo(now) > 3600)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace lanshi
