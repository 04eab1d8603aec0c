/*
 * Opens a receipt book, either a SQLite file or a database on a PostgreSQL server, under a Qt
 * connection name unique to each Database object, and checks that it is ours and not newer than
 * this program before any statement runs. Statements go through Statement, which prepares them
 * here or takes them from m_kept and hands them back with the keptGeneration() it saw.
 * dropKeptStatements bumps that generation whenever the connection closes, reconnects or changes
 * engine, so a statement from before is finalised rather than kept. m_failedSinceCheck and
 * m_inTransaction decide when reconnectIfLost may connect again.
 */
#include "core/data/Database.h"

#include "core/data/AppPaths.h"
#include "core/data/Messages.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/StatementBackends.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

namespace lanshi {

namespace {

// Shared by every Database object, so each gets its own connection name: the first three objects
// get "lanshi-0", "lanshi-1" and "lanshi-2", even when built on different threads.
QAtomicInt g_connectionCounter;

/// True when SQLite found the file itself unusable (no database, or a damaged one); false when it
/// could not read it for another reason (a full disk, an input/output error, a lock).
bool isDamagedFile(const QSqlError& error)
{
    // The native code is SQLite's result code as text; an empty code gives 0, which matches
    // neither value, so that error counts as not damaged.
    const int code = error.nativeErrorCode().toInt();
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

} // namespace

Database::Database(QString file)
    : m_file(std::move(file)),
      m_connectionName(QStringLiteral("lanshi-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::Database(const BookAddress& address)
    : m_kind(address.kind), m_file(address.file), m_server(address.server),
      m_connectionName(QStringLiteral("lanshi-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::Database(ServerConnection server)
    : m_kind(BookKind::Postgres), m_server(std::move(server)),
      m_connectionName(QStringLiteral("lanshi-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

std::unique_ptr<Database> Database::OfSettings(const AppPaths& paths)
{
    if (ReadBookKind(paths.configFile()) == BookKind::Sqlite)
        return std::make_unique<Database>(paths.databaseFile());
    // Unusable server settings still give an object, with an empty server and the saved reason;
    // openServer reports that reason when open() is called.
    const Result<ServerConnection> server = ReadServerConnection(paths.configFile());
    auto db = std::make_unique<Database>(server.valueOr({}));
    if (!server)
        db->m_settingsError = QStringLiteral("无法连接数据库服务器：%1").arg(server.error());
    return db;
}

const SqlDialect& Database::dialect() const
{
    return SqlDialect::of(m_kind);
}

Database::~Database()
{
    // Closing here finalises the kept statements and removes the Qt connection of this name.
    close();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && connection().isOpen();
}

void Database::close()
{
    // A prepared statement must never outlive its connection.
    dropKeptStatements();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The copy lives only inside this block, because removeDatabase below wants no
        // QSqlDatabase of this name still alive.
        QSqlDatabase db = connection();
        db.close();
    }
    // The raw SQLite handle belonged to the connection just closed.
    m_directHandle = nullptr;
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::open(Access access)
{
    m_access = access;
    m_failedSinceCheck = false;
    m_inTransaction = false;
    const bool readOnly = access == Access::ReadOnly;
    // A second open() first drops the previous connection and its kept statements.
    close();
    m_openError.clear();
    if (m_kind == BookKind::Postgres)
        return openServer(access);
    // The file is checked here so each reason gets its own message before SQLite tries the file.
    const QFileInfo info(m_file);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists()) {
        m_openError = QStringLiteral("数据库文件不存在：%1").arg(shown);
        return false;
    }
    if (!info.isFile() || !info.isReadable()) {
        m_openError = QStringLiteral("数据库文件无法读取：%1").arg(shown);
        return false;
    }
    if (!readOnly && !QFileInfo(info.absolutePath()).isWritable()) {
        // The journal files beside the database must be created there before anything is saved.
        m_openError = QStringLiteral("数据库所在的文件夹不能写入，无法打开数据库保存数据：%1")
                          .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    if (!readOnly && !info.isWritable()) {
        m_openError = QStringLiteral("数据库文件是只读的，无法保存数据：%1").arg(shown);
        return false;
    }

    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // The URI option lets "?mode=" below take effect; the busy timeout lets a statement wait
        // up to 5000 ms for another connection's lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        // mode=rw: a missing file is an error, never a new empty database.
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        if (!db.open()) {
            m_openError = QStringLiteral("无法打开数据库文件：%1\r%2").arg(shown, db.lastError().text());
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
                m_openError = (isDamagedFile(q.lastError()) ? QStringLiteral("文件不是有效的数据库：%1\r%2")
                                                            : QStringLiteral("无法读取数据库文件：%1\r%2"))
                                  .arg(shown, q.lastError().text());
            } else if (q.value(0).toInt() != kApplicationId) {
                m_openError = QStringLiteral("文件不是澜石票据助手的数据库：%1").arg(shown);
            } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                m_openError = QStringLiteral("无法读取数据库版本：%1").arg(shown);
            } else if (q.value(0).toInt() < 1) {
                m_openError = QStringLiteral("文件不是澜石票据助手的数据库：%1").arg(shown);
            } else if (q.value(0).toInt() > kSchemaVersion) {
                m_openError = QStringLiteral("数据库由较新版本的程序创建，本程序无法使用：%1").arg(shown);
            } else if (readOnly) {
                // The journal mode is the writing connection's to set; this one only reads.
                ok = q.exec(QStringLiteral("PRAGMA query_only=ON"));
                if (!ok)
                    m_openError = QStringLiteral("无法设置数据库：%1\r%2").arg(shown, q.lastError().text());
                else
                    m_directHandle = SameLibrarySqliteHandle(db);
            } else if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
                       !q.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
                       !q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
                m_openError = QStringLiteral("无法设置数据库：%1\r%2").arg(shown, q.lastError().text());
            } else {
                ok = true;
                m_directHandle = SameLibrarySqliteHandle(db);
            }
        }
    }
    // Any failure after addDatabase removes the connection again, so isOpen() stays false and
    // openError() holds the reason.
    if (!ok)
        close();
    return ok;
}

bool Database::openServer(Access access)
{
    if (!m_settingsError.isEmpty()) {
        m_openError = m_settingsError;
        return false;
    }
    const Status connected = ConnectToServer(m_connectionName, m_server);
    if (!connected) {
        m_openError = connected.error();
        return false;
    }
    const QString shown = m_server.shown();
    {
        // The lanshi_book row plays the part that application_id and user_version play in a SQLite
        // file.
        QSqlQuery q(connection());
        // The book's mark, as the SQLite file carries it in its header.
        if (!q.exec(QStringLiteral("select Application, Layout from lanshi_book")) || !q.next()) {
            m_openError =
                QStringLiteral("服务器上的数据库不是澜石票据助手的数据库，或还没有建立收据表：%1").arg(shown);
        } else if (q.value(0).toLongLong() != kApplicationId) {
            m_openError = QStringLiteral("服务器上的数据库不是澜石票据助手的数据库：%1").arg(shown);
        } else if (q.value(1).toInt() > kSchemaVersion) {
            m_openError = QStringLiteral("数据库由较新版本的程序创建，本程序无法使用：%1").arg(shown);
        } else if (access == Access::ReadOnly &&
                   !q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))) {
            m_openError = QStringLiteral("无法设置数据库：%1\r%2").arg(shown, q.lastError().text());
        }
    }
    // close() also removes the connection that ConnectToServer made under this name.
    if (!m_openError.isEmpty()) {
        close();
        return false;
    }
    return true;
}

bool Database::reconnectIfLost() const
{
    // A book closed here has no connection any more; one the driver closed on a loss still has.
    if (m_kind != BookKind::Postgres || !m_failedSinceCheck || m_inTransaction ||
        !QSqlDatabase::contains(m_connectionName))
        return true;
    // Cleared before probing, so one failure leads to at most one probe.
    m_failedSinceCheck = false;
    QSqlDatabase db = connection();
    if (db.isOpen()) {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("select 1")))
            return true;
    }
    // The statements of the old connection go with it; the connection keeps its server and options.
    dropKeptStatements();
    db.close();
    if (!db.open())
        return false;
    // Read-only access is a session setting, so the new session needs it again.
    if (m_access == Access::ReadOnly) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    }
    return true;
}

std::unique_ptr<StatementBackend> Database::prepareStatement(const QString& sql) const
{
    // The result is ignored; a connection that is still lost shows up as the failure of the
    // statement itself.
    reconnectIfLost();
    if (m_directHandle && !m_qtDriverOnly)
        return MakeSqliteStatement(m_directHandle, sql);
    return MakeQtStatement(connection(), sql);
}

std::unique_ptr<StatementBackend> Database::takeKeptStatement(const QString& sql) const
{
    reconnectIfLost();
    const auto kept = m_kept.find(sql);
    if (kept == m_kept.end())
        return prepareStatement(sql);
    // Taken off the map, so two Statements of the same text never share one prepared statement.
    std::unique_ptr<StatementBackend> statement = std::move(kept->second);
    m_kept.erase(kept);
    return statement;
}

void Database::keepStatement(const QString& sql, std::unique_ptr<StatementBackend> statement,
                             quint64 generation) const
{
    // A statement from an older generation is destroyed when this returns. If one of the same text
    // was handed back first, try_emplace keeps that one and this one is destroyed too.
    if (generation == m_keptGeneration)
        m_kept.try_emplace(sql, std::move(statement));
}

void Database::dropKeptStatements() const
{
    m_kept.clear();
    ++m_keptGeneration;
}

void Database::setCancelFlag(const std::atomic_bool* flag)
{
    if (!m_directHandle)
        return;
    // SQLite asks every thousand steps of its machine; a non-zero answer interrupts the statement.
    sqlite3_progress_handler(
        m_directHandle, flag ? 1000 : 0,
        [](void* data) { return static_cast<const std::atomic_bool*>(data)->load() ? 1 : 0; },
        const_cast<std::atomic_bool*>(flag));
}

void Database::setQtDriverOnly(bool on)
{
    // Statements kept so far belong to the engine that is being left.
    dropKeptStatements();
    m_qtDriverOnly = on;
}

QueryResult Database::GetQuery(const QString& sql, const QVariantList& binds) const
{
    Statement select(*this, sql);
    if (!select.bind(binds))
        return {};
    std::vector<QVariant> cells;
    int columns = -1;
    // Cells are stored row after row, with the column count read on the first row: 2 rows of 3
    // columns give 6 cells.
    while (select.next()) {
        if (columns < 0)
            columns = select.columnCount();
        for (int i = 0; i < columns; ++i)
            cells.push_back(select.value(i));
    }
    if (select.failed())
        return {};
    // Names are read after the loop, so a select that returns no rows still carries its column
    // names.
    QStringList names;
    for (int i = 0; i < select.columnCount(); ++i)
        names << select.columnName(i);
    return QueryResult(std::move(names), std::move(cells));
}

bool Database::ExecSql(const QString& sql, const QVariantList& binds) const
{
    // Both -1 (failed) and 0 (no row matched) give false.
    return ExecCount(sql, binds) > 0;
}

int Database::ExecCount(const QString& sql, const QVariantList& binds) const
{
    Statement statement(*this, sql);
    if (!statement.bind(binds) || !statement.exec())
        return -1;
    return statement.changes();
}

bool Database::isPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool Database::Exists(const QString& table, const QString& column, const QString& value,
                      bool ignoreCase) const
{
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column)) {
        ShowErrorReport(QStringLiteral("Exists"), QStringLiteral("InvalidArgument"),
                        QStringLiteral("无效的表名或列名：%1.%2").arg(table, column));
        return false;
    }
    // Only names checked above are placed into the text; the value is bound to the condition that
    // the dialect spells.
    const QString condition =
        ignoreCase ? dialect().equalsIgnoringCase(column) : dialect().equalsExactly(column);
    Statement select(*this, QStringLiteral("select 1 from %1 where %2 limit 1").arg(table, condition));
    return select.bind({value}) && select.next();
}

qint64 Database::changesSinceOpen() const
{
    // The server counts no changes per connection: a book there is backed up by the server's tools.
    if (!isOpen() || m_kind != BookKind::Sqlite)
        return 0;
    // SQLite's total_changes() counts the changes of this one connection only.
    return GetQuery(QStringLiteral("select total_changes()")).value(0, 0).toLongLong();
}

QStringList Database::GetStringList(const QString& sql, const QVariantList& binds) const
{
    Statement select(*this, sql);
    QStringList list;
    if (!select.bind(binds))
        return list;
    while (select.next())
        list << select.text(0);
    // A failure part way through gives an empty list, never the rows read so far.
    return select.failed() ? QStringList() : list;
}

bool Database::beginImmediate() const
{
    // A connection lost while the book stood idle shows only when it is used: on a server the
    // begin is tried quietly first, and after a failure the next try finds the loss and connects
    // again (reconnectIfLost), saying nothing unless that fails too.
    if (m_kind == BookKind::Postgres &&
        Statement(*this, dialect().beginWrite(), Statement::Reporting::Quiet, Statement::Preparation::Kept)
            .exec()) {
        m_inTransaction = true;
        return true;
    }
    m_inTransaction =
        Statement(*this, dialect().beginWrite(), Statement::Reporting::Report, Statement::Preparation::Kept)
            .exec();
    return m_inTransaction;
}

bool Database::commit() const
{
    const bool committed =
        Statement(*this, QStringLiteral("COMMIT"), Statement::Reporting::Report, Statement::Preparation::Kept)
            .exec();
    // Cleared even when the commit fails, so reconnectIfLost is no longer held back by a
    // transaction that has ended.
    m_inTransaction = false;
    return committed;
}

void Database::rollback() const
{
    // Nothing to report when no transaction is open any more.
    Statement(*this, QStringLiteral("ROLLBACK"), Statement::Reporting::Quiet, Statement::Preparation::Kept)
        .exec();
    m_inTransaction = false;
}

} // namespace lanshi
