#include "core/backup/DatabaseBackup.h"

#include "core/backup/AutoBackup.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/backup/ServerBackup.h"
#include "core/backup/SqliteFile.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/Settings.h"
#include "core/data/Statement.h"
#include "core/receipts/ReceiptNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lanshi {

namespace {

const QByteArray kSqliteHeader("SQLite format 3\0", 16);

/// The receipt lines, about ten rows a receipt. SQLite's full check looks each of them up in both
/// of its indexes, which takes seconds on a book of ten years; neither index is unique, so a
/// comparison of what each index holds with the rows sees the same missing and altered entries.
const QString kLineTable = QStringLiteral("tb_ReceiptDetail");

QString shown(const QString& file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

void removeWithJournals(const QString& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

/// Makes a rename in the folder survive a power cut.
void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

/// What the file's first bytes say, before SQLite is let near it.
Status checkHeader(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return Failure::file(QStringLiteral("文件不存在：%1").arg(shown(file)));
    if (!info.isFile())
        return Failure::file(QStringLiteral("所选的不是文件：%1").arg(shown(file)));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Failure::file(QStringLiteral("文件无法读取：%1").arg(shown(file)));
    if (f.size() == 0)
        return Failure::file(QStringLiteral("文件是空的：%1").arg(shown(file)));
    if (f.read(kSqliteHeader.size()) != kSqliteHeader || f.size() < 100)
        return Failure::file(QStringLiteral("文件不是数据库文件：%1").arg(shown(file)));
    // A backup is one closed file. A log or journal beside it means another program has it open
    // (and may be writing it), or its writer never finished: what the file holds alone is not
    // what that program sees.
    for (const char* suffix : {"-wal", "-journal"}) {
        if (QFileInfo(file + QLatin1String(suffix)).size() > 0)
            return Failure::file(
                QStringLiteral("文件正被其他程序使用，或没有完整写入：%1\r请关闭使用它的程序后再试。")
                    .arg(shown(file)));
    }
    return {};
}

/// The checks of a file to be restored, on its open connection (inside its read transaction, so
/// that what is checked is what gets copied).
Status checkOpenFile(const SqliteFile& source, const QString& file)
{
    const QString name = shown(file);
    const Result<QString> applicationId = source.value(QStringLiteral("PRAGMA application_id"));
    if (!applicationId)
        return Failure::file(QStringLiteral("文件不是有效的数据库：%1\r%2").arg(name, applicationId.error()));
    if (applicationId->toInt() != Database::kApplicationId)
        return Failure::file(QStringLiteral("文件不是澜石票据助手的数据库：%1").arg(name));
    const Result<QString> version = source.value(QStringLiteral("PRAGMA user_version"));
    if (!version)
        return Failure::file(QStringLiteral("无法读取数据库版本：%1\r%2").arg(name, version.error()));
    if (version->toInt() > Database::kSchemaVersion)
        return Failure::file(QStringLiteral("备份文件由较新版本的程序创建，本程序无法使用：%1").arg(name));
    if (version->toInt() < 1)
        return Failure::file(QStringLiteral("文件不是澜石票据助手的数据库：%1").arg(name));
    const Result<QString> quickCheck = source.value(QStringLiteral("PRAGMA quick_check"));
    if (!quickCheck || *quickCheck != QLatin1String("ok"))
        return Failure::file(
            QStringLiteral("备份文件已损坏：%1\r%2")
                .arg(name, quickCheck ? QStringLiteral("数据库自检没有通过。") : quickCheck.error()));
    // A backup of an older layout lacks by right what the later layouts added; the upgrade after
    // the restore adds it.
    const QStringList added = CreatedAfterVersion(SchemaSteps(), version->toInt());
    QStringList tables = SchemaTableNames();
    QStringList indexes = SchemaIndexNames();
    for (const QString& created : added) {
        tables.removeAll(created);
        indexes.removeAll(created);
    }
    for (const QString& table : tables) {
        const Result<QString> found = source.value(
            QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?1"), {table});
        if (!found)
            return Failure::file(QStringLiteral("备份文件已损坏：%1\r%2").arg(name, found.error()));
        if (found->toInt() != 1)
            return Failure::file(QStringLiteral("备份文件缺少数据表 %1：%2").arg(table, name));
    }
    // Without its unique index a receipt number could be stored twice.
    for (const QString& index : indexes) {
        const Result<QString> found = source.value(
            QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?1"), {index});
        if (!found)
            return Failure::file(QStringLiteral("备份文件已损坏：%1\r%2").arg(name, found.error()));
        if (found->toInt() != 1)
            return Failure::file(QStringLiteral("备份文件缺少索引 %1：%2").arg(index, name));
    }
    // The quick check reads every page but never compares an index with its table: restored with
    // an index that misses a receipt number, the program would not find that number and would
    // store a second receipt under it, and a receipt would print without the lines its index lost.
    for (const QString& table : tables) {
        const Result<bool> agree =
            table == kLineTable ? IndexesHoldTheirRows(source, table) : TableIntegrityOk(source, table);
        if (!agree.ok())
            return Failure::file(QStringLiteral("备份文件已损坏：%1\r%2").arg(name, agree.error()));
        if (!*agree)
            return Failure::file(
                QStringLiteral("备份文件已损坏：%1\r数据表 %2 的索引与数据不一致。").arg(name, table));
    }
    return {};
}

/// Opens the file read-only and starts the read transaction in which it is checked and copied.
Result<std::shared_ptr<SqliteFile>> openForRestore(const QString& file)
{
    if (Status header = checkHeader(file); !header)
        return header.failure();
    Result<std::shared_ptr<SqliteFile>> source = SqliteFile::open(file, SqliteFile::Mode::ReadOnly);
    if (!source)
        return source.failure();
    const SqliteFile& s = **source;
    if (Status begun = s.exec(QStringLiteral("BEGIN")); !begun)
        return begun.failure();
    // The first read takes the read lock: a file that another program is writing waits or fails here.
    if (const Result<QString> first = s.value(QStringLiteral("select count(*) from sqlite_master")); !first) {
        return Failure::file((s.lastErrorWasBusy() ? QStringLiteral("文件正被其他程序写入：%1\r%2")
                                                   : QStringLiteral("备份文件已损坏：%1\r%2"))
                                 .arg(shown(file), first.error()));
    }
    if (Status checked = checkOpenFile(s, file); !checked)
        return checked.failure();
    return source;
}

Result<BookSummary> summarize(const SqliteFile& book)
{
    const Result<QString> count = book.value(QStringLiteral("select count(*) from tb_ReceiptMain"));
    if (!count)
        return count.failure();
    const Result<QString> last = book.value(QStringLiteral("select max(ReceiptDate) from tb_ReceiptMain"));
    if (!last)
        return last.failure();
    return BookSummary{count->toInt(), last->left(10)};
}

} // namespace

QString BookSummary::text() const
{
    if (!known)
        return QStringLiteral("数据库服务器的备份，所存的收据在还原时检查");
    if (receipts <= 0)
        return QStringLiteral("没有收据");
    return QStringLiteral("%1 张收据，最后一张的日期 %2").arg(receipts).arg(lastReceiptDate);
}

Result<BookSummary> SummarizeBook(const Database& db)
{
    if (!db.isOpen())
        return Failure::file(QStringLiteral("数据库没有打开。"));
    if (db.kind() == BookKind::Postgres) {
        Statement count(db, QStringLiteral("select count(*), max(ReceiptDate) from tb_ReceiptMain"));
        if (!count.next())
            return Failure::database();
        return BookSummary{int(count.integer(0)), count.text(1).left(10)};
    }
    Result<std::shared_ptr<SqliteFile>> book = SqliteFile::of(db, SqliteFile::Mode::ReadOnly);
    if (!book)
        return book.failure();
    return summarize(**book);
}

Result<BookSummary> SummarizeRestoreFile(const QString& file, BookKind kind)
{
    if (kind == BookKind::Postgres) {
        if (Status checked = CheckServerBackupFile(file); !checked)
            return checked.failure();
        BookSummary summary;
        summary.known = false;
        return summary;
    }
    Result<std::shared_ptr<SqliteFile>> source = openForRestore(file);
    if (!source)
        return source.failure();
    const Result<BookSummary> summary = summarize(**source);
    static_cast<void>((*source)->exec(QStringLiteral("COMMIT")));
    return summary;
}

QString DefaultBackupFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("D:/澜石票据助手数据库备份");
#else
    return QDir::home().filePath(QStringLiteral("澜石票据助手数据库备份"));
#endif
}

QString BackupFolder(const AppPaths& paths)
{
    const QString chosen = ReadSetting(paths.configFile(), Settings::BackupFolder).trimmed();
    return chosen.isEmpty() ? DefaultBackupFolder() : QDir::cleanPath(chosen);
}

QString BackupFileSuffix(BookKind kind)
{
    return kind == BookKind::Postgres ? QStringLiteral("pgdump") : QStringLiteral("bak");
}

QString BackupFileName(const QDateTime& moment, const QString& note, BookKind kind)
{
    QString name = QStringLiteral("Data_") + moment.toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    if (!note.isEmpty())
        name += QLatin1Char('_') + note;
    return name + QLatin1Char('.') + BackupFileSuffix(kind);
}

QString ShownPath(const QString& file)
{
    return shown(file);
}

Status WriteBackupFile(const QString& target, const std::function<Status(const QString& temporary)>& write)
{
    const QFileInfo info(target);
    if (info.exists())
        return Failure::file(QStringLiteral("同名的备份文件已存在：%1").arg(shown(target)));
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return Failure::file(QStringLiteral("备份文件夹不存在：%1").arg(shown(folder.path())));

    QTemporaryFile reserved(folder.filePath(info.fileName() + QStringLiteral(".XXXXXX.part")));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        return Failure::file(QStringLiteral("备份文件夹不能写入：%1").arg(shown(folder.path())));
    const QString temporary = reserved.fileName();
    reserved.close();
    auto cleanUp = qScopeGuard([&] { removeWithJournals(temporary); });
    if (Status written = write(temporary); !written)
        return written;
    if (!QFile::rename(temporary, target)) {
        return Failure::file(QFileInfo::exists(target)
                                 ? QStringLiteral("同名的备份文件已存在：%1").arg(shown(target))
                                 : QStringLiteral("备份文件无法写入：%1").arg(shown(target)));
    }
    cleanUp.dismiss();
    syncFolder(folder.absolutePath());
    return {};
}

Status CopyDatabaseTo(const Database& db, const QString& target)
{
    return WriteBackupFile(target, [&db](const QString& temporary) -> Status {
        Result<std::shared_ptr<SqliteFile>> source = SqliteFile::of(db, SqliteFile::Mode::ReadOnly);
        if (!source)
            return source.failure();
        Result<std::shared_ptr<SqliteFile>> copy = SqliteFile::open(temporary, SqliteFile::Mode::ReadWrite);
        if (!copy)
            return copy.failure();
        if (Status copied = CopyAllPages(**source, **copy); !copied)
            return Failure::file(QStringLiteral("复制数据库时出错：%1").arg(copied.error()));
        // The pages carry the live file's WAL mark; a backup is one file that opens on its own.
        const Result<QString> mode = (*copy)->value(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (!mode || mode->compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            return Failure::file(QStringLiteral("复制数据库时出错：%1").arg(mode.error()));
        if (Status closed = (*copy)->close(); !closed)
            return Failure::file(QStringLiteral("复制数据库时出错：%1").arg(closed.error()));
        return {};
    });
}

Result<QString> BackupDatabase(const Database& db, const QString& folder, const QDateTime& moment,
                               const QString& note, const std::optional<LogActor>& actor)
{
    const QDir dir(folder);
    // One level only: a folder on a disk that is not there is not made somewhere else.
    if (!dir.exists() && !QDir().mkdir(dir.absolutePath()))
        return Failure::file(QStringLiteral("无法创建备份文件夹：%1").arg(shown(folder)));
    const QString target = dir.filePath(BackupFileName(moment, note, db.kind()));
    if (Status copied = db.kind() == BookKind::Postgres ? DumpServerBook(db.address().server, target)
                                                        : CopyDatabaseTo(db, target);
        !copied)
        return copied.failure();
    // The backup is made: a log that cannot be written does not undo it.
    if (actor)
        static_cast<void>(
            AppendLog(db, {LogKind::Backup, *actor, {}, QStringLiteral("备份文件：") + shown(target)}));
    return target;
}

namespace {

/// The begin number the book keeps, when it keeps one that is a whole number (none in a book of
/// an older layout, or one that never numbered a receipt).
struct KeptBeginNum {
    QString text;
    qint64 value = 0;
};

std::optional<KeptBeginNum> keptBeginNum(const Database& db)
{
    Statement select(db, QStringLiteral("select BeginNum from tb_ReceiptNumbering where ID = 1"),
                     Statement::Reporting::Quiet);
    if (!select.next())
        return std::nullopt;
    KeptBeginNum kept{select.text(0)};
    bool whole = false;
    kept.value = kept.text.toLongLong(&whole);
    return whole ? std::optional<KeptBeginNum>(kept) : std::nullopt;
}

/// Puts the live book's begin number back when the restored one is behind it.
void keepBeginNumAtLeast(const Database& db, const std::optional<KeptBeginNum>& live)
{
    if (!live)
        return;
    if (const std::optional<KeptBeginNum> restored = keptBeginNum(db);
        restored && restored->value >= live->value)
        return;
    static_cast<void>(WriteReceiptBeginNum(db, live->text));
}

} // namespace

Status CheckRestoreFile(const QString& file)
{
    Result<std::shared_ptr<SqliteFile>> source = openForRestore(file);
    if (!source)
        return source.failure();
    return {};
}

namespace {

/// What every restore does once the chosen book is in place.
void finishRestore(const Database& db, const std::optional<KeptBeginNum>& liveBeginNum, const QString& file,
                   const QString& safetyCopy, const std::optional<LogActor>& actor)
{
    // The count the book keeps is taken from its rows: a file changed by another tool without the
    // triggers cannot leave the receipt list counting rows that are not there.
    static_cast<void>(db.ExecSql(
        QStringLiteral("update tb_ReceiptCount set Receipts = (select count(*) from tb_ReceiptMain)")));
    keepBeginNumAtLeast(db, liveBeginNum);
    if (actor) {
        // The restore is done whether or not its entry can be written; a failed statement has
        // shown its report.
        static_cast<void>(AppendLog(
            db,
            {LogKind::Restore,
             *actor,
             {},
             QStringLiteral("还原自：%1\n还原前的数据库备份为：%2").arg(shown(file), shown(safetyCopy))}));
    }
}

} // namespace

Result<QString> RestoreDatabase(Database& db, const QString& file, const QString& backupFolder,
                                const QDateTime& moment, const std::optional<LogActor>& actor)
{
    if (!db.isOpen())
        return Failure::file(QStringLiteral("数据库没有打开。"));
    if (db.kind() == BookKind::Postgres) {
        const std::optional<KeptBeginNum> liveBeginNum = keptBeginNum(db);
        const Result<QString> safetyCopy = RestoreServerBook(db, file, backupFolder, moment);
        if (safetyCopy)
            finishRestore(db, liveBeginNum, file, *safetyCopy, actor);
        return safetyCopy;
    }
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(db.fileName()).canonicalFilePath())
        return Failure::file(QStringLiteral("所选的文件就是正在使用的数据库：%1").arg(shown(file)));
    Result<std::shared_ptr<SqliteFile>> source = openForRestore(file);
    if (!source)
        return source.failure();

    const Result<QString> safetyCopy = BackupDatabase(db, backupFolder, moment, RestoreSafetyNote());
    if (!safetyCopy)
        return Failure::file(
            QStringLiteral("无法先备份当前的数据库，没有还原。\r%1").arg(safetyCopy.error()));

    // Numbers handed out on paper are never handed out again: the numbering goes on from where the
    // live book stands, not from where the backup left it.
    const std::optional<KeptBeginNum> liveBeginNum = keptBeginNum(db);

    Result<std::shared_ptr<SqliteFile>> live = SqliteFile::of(db, SqliteFile::Mode::ReadWrite);
    if (!live)
        return live.failure();
    if (Status copied = CopyAllPages(**source, **live); !copied)
        return Failure::file(
            QStringLiteral("复制备份文件时出错，当前的数据库没有改变。\r%1").arg(copied.error()));
    // Ends the read transaction of the copy; nothing was written through this connection.
    static_cast<void>((*source)->exec(QStringLiteral("COMMIT")));
    const Result<QString> upgraded =
        UpgradeDatabase(db, SchemaSteps(), Database::kSchemaVersion, backupFolder, moment);
    if (upgraded)
        finishRestore(db, liveBeginNum, file, *safetyCopy, actor);
    return *safetyCopy;
}

} // namespace lanshi
