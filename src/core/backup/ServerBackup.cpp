#include "core/backup/ServerBackup.h"

#include "core/backup/AutoBackup.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/data/BookLayout.h"
#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace lanshi {

namespace {

/// The first bytes of every archive "pg_dump --format=custom" writes.
const QByteArray kArchiveMark("PGDMP");
const QByteArray kSqliteHeader("SQLite format 3\0", 16);
/// The longest name PostgreSQL keeps whole; a longer one would be cut and could name another database.
constexpr int kMaxNameLength = 63;

QString quoted(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

/// An identifier for statement text: only names isPlainIdentifier passes, quoted so that their
/// letter case is kept.
QString identifier(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

struct RunOutcome {
    bool ok = false;
    QString said; ///< what the program wrote to its error output, or why it did not run
};

/// Runs a PostgreSQL program with its arguments as they are: no shell sees them.
RunOutcome runProgram(const QString& name, const QStringList& arguments)
{
    const QString program = FindPostgresProgram(name);
    if (program.isEmpty())
        return {false,
                QStringLiteral("本机找不到 PostgreSQL 的程序 %1（软件包 postgresql-client）。").arg(name)};
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted())
        return {false, QStringLiteral("程序 %1 无法启动：%2").arg(program, process.errorString())};
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit)
        return {false, said.isEmpty() ? QStringLiteral("程序 %1 意外结束。").arg(name) : said};
    return {process.exitCode() == 0, said};
}

/// A connection of its own to one database of the server, closed with the object.
class ServerSession final {
public:
    ServerSession(const ServerConnection& server, const QString& databaseName, const QString& purpose)
        : m_name(QStringLiteral("lanshi-%1-%2").arg(purpose).arg(quintptr(this)))
    {
        ServerConnection target = server;
        target.database = databaseName;
        m_status = ConnectToServer(m_name, target);
    }
    ~ServerSession()
    {
        if (!m_status)
            return;
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    const Status& status() const { return m_status; }
    /// Runs a statement of our own text; the server's words when it fails.
    Status exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            return Failure::database(q.lastError().text());
        return {};
    }

private:
    QString m_name;
    Status m_status;
};

/// How many connections other than this one are open on its database. The server process of a
/// connection just closed (a pg_dump that has ended) stays in the list for a moment after its
/// client has gone: as PostgreSQL itself does before renaming a database, a count above none is
/// asked again for a short while before it is taken.
Result<int> otherConnections(const Database& db)
{
    constexpr int kTries = 30;
    constexpr int kPauseMs = 100;
    int others = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kPauseMs);
        Statement count(db,
                        QStringLiteral("select count(*) from pg_catalog.pg_stat_activity "
                                       "where datname = current_database() and pid <> pg_backend_pid()"),
                        Statement::Reporting::Quiet);
        if (!count.next())
            return Failure::database(db.lastErrorReport());
        others = int(count.integer(0));
        if (others == 0)
            break;
    }
    return others;
}

Result<QString> currentDatabaseName(const Database& db)
{
    Statement name(db, QStringLiteral("select current_database()"), Statement::Reporting::Quiet);
    if (!name.next())
        return Failure::database(db.lastErrorReport());
    return name.text(0);
}

/// Checks the book restored into the scratch database and brings an older layout up to this
/// program's; the failure says why.
Status checkRestoredBook(const ServerConnection& scratch, const QString& backupFolder,
                         const QDateTime& moment)
{
    Database book(scratch);
    book.setQuiet(true);
    // Opening checks the book's mark and that its layout is not newer than this program's.
    if (!book.open())
        return Failure::file(
            QStringLiteral("备份文件中的不是澜石票据助手的数据库。\r%1").arg(book.openError()));
    const Result<int> version = StoredSchemaVersion(book);
    if (!version || *version < 1)
        return Failure::file(QStringLiteral("备份文件中的数据库没有可用的版本号。"));
    QStringList tables = layout::TableNames();
    for (const QString& added : CreatedAfterVersion(SchemaSteps(BookKind::Postgres), *version))
        tables.removeAll(added);
    for (const QString& table : tables) {
        Statement found(book, book.dialect().countTables(), Statement::Reporting::Quiet);
        if (!found.bind({table}) || !found.next())
            return Failure::file(
                QStringLiteral("无法检查备份文件中的数据表：%1").arg(book.lastErrorReport()));
        if (found.integer(0) != 1)
            return Failure::file(QStringLiteral("备份文件缺少数据表 %1。").arg(table));
    }
    if (*version < Database::kSchemaVersion) {
        const Result<QString> upgraded = UpgradeDatabase(book, SchemaSteps(BookKind::Postgres),
                                                         Database::kSchemaVersion, backupFolder, moment);
        if (!upgraded)
            return Failure::file(
                QStringLiteral(
                    "备份文件是较旧版本的数据库（第 %1 版），在服务器上无法升级到本程序的版本。\r%2")
                    .arg(*version)
                    .arg(upgraded.error().isEmpty() ? book.lastErrorReport() : upgraded.error()));
    }
    return {};
}

} // namespace

QString FindPostgresProgram(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // By version, not by text: 9.6 comes before 15.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString& version : found) {
        const QFileInfo program(versions.filePath(version + QStringLiteral("/bin/") + name));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return {};
}

QString LibpqConnectionString(const ServerConnection& server, const QString& databaseName)
{
    QStringList parts;
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            parts << QLatin1String(key) + QLatin1Char('=') + quoted(value);
    };
    add("host", server.host);
    add("port", QString::number(server.port));
    add("dbname", databaseName.isEmpty() ? server.database : databaseName);
    add("user", server.user);
    add("sslmode", server.sslMode);
    add("service", server.service);
    // A server that does not answer must not hold the backup for minutes.
    add("connect_timeout", QStringLiteral("10"));
    add("application_name", QStringLiteral("lanshi-receipt"));
    return parts.join(QLatin1Char(' '));
}

Status DumpServerBook(const ServerConnection& server, const QString& target)
{
    return WriteBackupFile(target, [&](const QString& temporary) -> Status {
        // Never a password question on the terminal the program was started from: the password
        // file or the service file holds it, or the server's refusal is what the clerk is told.
        const RunOutcome dumped = runProgram(
            QStringLiteral("pg_dump"),
            {QStringLiteral("--no-password"), QStringLiteral("--format=custom"), QStringLiteral("--file"),
             temporary, QStringLiteral("--dbname"), LibpqConnectionString(server)});
        if (!dumped.ok)
            return Failure::file(
                QStringLiteral("无法备份数据库服务器 %1 上的数据库。\r%2").arg(server.shown(), dumped.said));
        // pg_dump closes its file without syncing it: the backup must survive a power cut.
        QFile written(temporary);
        if (!written.open(QIODevice::ReadWrite))
            return Failure::file(QStringLiteral("备份文件无法写入：%1").arg(ShownPath(target)));
#ifdef Q_OS_UNIX
        if (::fsync(written.handle()) != 0)
            return Failure::file(QStringLiteral("备份文件无法写入：%1").arg(ShownPath(target)));
#endif
        return {};
    });
}

Status CheckServerBackupFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return Failure::file(QStringLiteral("文件不存在：%1").arg(ShownPath(file)));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Failure::file(QStringLiteral("文件无法读取：%1").arg(ShownPath(file)));
    const QByteArray head = f.read(kSqliteHeader.size());
    if (head.startsWith(kSqliteHeader))
        return Failure::file(QStringLiteral("所选的是本机数据库文件的备份，不能还原到数据库服务器上：%1")
                                 .arg(ShownPath(file)));
    if (!head.startsWith(kArchiveMark))
        return Failure::file(QStringLiteral("文件不是数据库服务器的备份文件：%1").arg(ShownPath(file)));
    f.close();
    // The table of contents only: damage further in shows when the data is restored.
    const RunOutcome listed = runProgram(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    if (!listed.ok)
        return Failure::file(QStringLiteral("备份文件已损坏：%1\r%2").arg(ShownPath(file), listed.said));
    return {};
}

Result<QString> RestoreServerBook(Database& db, const QString& file, const QString& backupFolder,
                                  const QDateTime& moment)
{
    if (!db.isOpen() || db.kind() != BookKind::Postgres)
        return Failure::file(QStringLiteral("数据库服务器上的数据库没有打开。"));
    if (Status checked = CheckServerBackupFile(file); !checked)
        return checked.failure();
    const ServerConnection server = db.address().server;

    const Result<QString> liveName = currentDatabaseName(db);
    if (!liveName)
        return Failure::database(QStringLiteral("无法读取数据库名。\r%1").arg(liveName.error()));
    const QString stamp = moment.toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString scratchName = *liveName + QStringLiteral("_restore_") + stamp;
    const QString oldName = *liveName + QStringLiteral("_old_") + stamp;
    if (!Database::isPlainIdentifier(*liveName) || oldName.toUtf8().size() > kMaxNameLength ||
        scratchName.toUtf8().size() > kMaxNameLength)
        return Failure::refused(
            QStringLiteral("服务器上的数据库名“%1”太长，或含有字母、数字和下划线以外的字符，"
                           "无法还原。")
                .arg(*liveName));

    const Result<int> others = otherConnections(db);
    if (!others)
        return Failure::database(QStringLiteral("无法查看数据库的连接。\r%1").arg(others.error()));
    if (*others > 0)
        return Failure::refused(
            QStringLiteral("还有 %1 个连接正在使用服务器上的这个数据库（其他收银台的程序）。"
                           "请先关闭其他电脑上的本程序，再还原。")
                .arg(*others));

    const Result<QString> safetyCopy = BackupDatabase(db, backupFolder, moment, RestoreSafetyNote());
    if (!safetyCopy)
        return Failure::file(
            QStringLiteral("无法先备份当前的数据库，没有还原。\r%1").arg(safetyCopy.error()));

    const ServerSession maintenance(server, QStringLiteral("postgres"), QStringLiteral("maintenance"));
    if (!maintenance.status())
        return Failure::database(QStringLiteral("无法连接服务器的维护数据库 postgres，没有还原。\r%1")
                                     .arg(maintenance.status().error()));
    if (Status made = maintenance.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                                           .arg(identifier(scratchName)));
        !made)
        return Failure::database(
            QStringLiteral("无法在服务器上建立还原用的数据库（用户需要 CREATEDB 权限），没有还原。\r%1")
                .arg(made.error()));
    bool scratchStands = true;
    auto dropScratch = qScopeGuard([&] {
        if (scratchStands)
            static_cast<void>(
                maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(identifier(scratchName))));
    });

    const RunOutcome restored =
        runProgram(QStringLiteral("pg_restore"),
                   {QStringLiteral("--no-password"), QStringLiteral("--exit-on-error"),
                    QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
                    QStringLiteral("--dbname"), LibpqConnectionString(server, scratchName), file});
    if (!restored.ok)
        return Failure::file(
            QStringLiteral("备份文件无法还原（文件不完整或已损坏），当前的数据库没有改变：%1\r%2")
                .arg(ShownPath(file), restored.said));
    ServerConnection scratch = server;
    scratch.database = scratchName;
    if (Status checked = checkRestoredBook(scratch, backupFolder, moment); !checked)
        return Failure::file(QStringLiteral("备份文件不能还原，当前的数据库没有改变：%1\r%2")
                                 .arg(ShownPath(file), checked.error()));

    // The swap: the live book's connection closed, both names changed in one transaction, so the
    // book is under its name before and after, never missing.
    db.close();
    auto reopen = qScopeGuard([&] { db.open(); });
    const Status swapped = [&]() -> Status {
        if (Status begun = maintenance.exec(QStringLiteral("BEGIN")); !begun)
            return begun;
        Status renamed = maintenance.exec(
            QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(identifier(*liveName), identifier(oldName)));
        if (renamed)
            renamed = maintenance.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                           .arg(identifier(scratchName), identifier(*liveName)));
        if (renamed)
            renamed = maintenance.exec(QStringLiteral("COMMIT"));
        if (!renamed)
            static_cast<void>(maintenance.exec(QStringLiteral("ROLLBACK")));
        return renamed;
    }();
    if (!swapped)
        return Failure::database(
            QStringLiteral("无法在服务器上换入还原的数据库（用户需要是数据库的所有者，且没有其他连接），"
                           "当前的数据库没有改变。\r%1")
                .arg(swapped.error()));
    scratchStands = false;
    // The restored book is in place; an old copy that cannot be dropped now only takes room.
    static_cast<void>(
        maintenance.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(identifier(oldName))));
    reopen.dismiss();
    if (!db.open())
        return Failure::database(QStringLiteral("数据库已还原，但无法重新连接：%1").arg(db.openError()));
    return *safetyCopy;
}

} // namespace lanshi
