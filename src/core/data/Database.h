#pragma once

#include "core/data/QueryResult.h"
#include "core/data/ServerConnection.h"

#include <QSqlDatabase>
#include <QString>

#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <unordered_map>

struct sqlite3;

namespace lanshi {

class AppPaths;
class SqlDialect;
class StatementBackend;

/// Where a connection finds its book: enough to open another connection to the same book (a
/// worker's, on a thread of its own).
struct BookAddress {
    BookKind kind = BookKind::Sqlite;
    QString file;
    ServerConnection server;
};

/// The one connection of the program to its receipt database.
///
/// Every statement is prepared and every value bound. Each operation catches its own database
/// errors, shows them once as the three-line error report and gives an empty or false result.
class Database final {
public:
    /// Our mark in the file header, so that a foreign SQLite file is never taken for ours.
    static constexpr int kApplicationId = 0x4C535244; // "LSRD"
    /// The layout version this program writes and reads (2: the search index of the products; 3: the
    /// void columns and the operation log; 4: the kept count of the receipts; 5: the begin number of the
    /// numbering).
    static constexpr int kSchemaVersion = 5;

    /// The book in the SQLite file.
    explicit Database(QString file);
    /// The book in a database on a PostgreSQL server.
    explicit Database(ServerConnection server);
    /// The book at the address (another connection to the book of one that is open).
    explicit Database(const BookAddress& address);
    BookAddress address() const { return {m_kind, m_file, m_server}; }
    /// The book the settings file of the data folder chooses (ReadBookKind): its SQLite file, or
    /// the database on the server it names. Server settings that cannot be used are what open()
    /// then says.
    static std::unique_ptr<Database> OfSettings(const AppPaths& paths);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// How open() opens the book: for reading and saving (the program's connection), or only for
    /// reading (a connection of a worker that runs a long select beside it).
    enum class Access { ReadWrite, ReadOnly };

    /// Opens the existing file (never creates it), or connects to the server and checks that the
    /// database there holds a book of ours. On failure openError() says why, in Chinese.
    bool open(Access access = Access::ReadWrite);
    void close();
    bool isOpen() const;
    QString openError() const { return m_openError; }
    const QString& fileName() const { return m_file; }
    BookKind kind() const { return m_kind; }
    /// How the statements of this book's engine are spelled where the engines differ.
    const SqlDialect& dialect() const;
    QSqlDatabase connection() const;

    /// Runs a select; the result is closed (and reported) when the statement fails.
    QueryResult GetQuery(const QString& sql, const QVariantList& binds = {}) const;
    /// Runs a statement; true when it affected at least one row.
    bool ExecSql(const QString& sql, const QVariantList& binds = {}) const;
    /// Runs a statement; the number of rows it affected, or -1 when it failed (reported).
    int ExecCount(const QString& sql, const QVariantList& binds = {}) const;
    bool ExecInsert(const QString& sql, const QVariantList& binds = {}) const { return ExecSql(sql, binds); }
    bool ExecUpdate(const QString& sql, const QVariantList& binds = {}) const { return ExecSql(sql, binds); }
    bool ExecDelete(const QString& sql, const QVariantList& binds = {}) const { return ExecSql(sql, binds); }
    /// True when a row holds the value in the column; with ignoreCase letters A-Z match in either case.
    bool Exists(const QString& table, const QString& column, const QString& value, bool ignoreCase) const;
    /// Rows inserted, changed or deleted through this connection since it was opened; 0 when closed.
    qint64 changesSinceOpen() const;
    /// The first column of every row, as text.
    QStringList GetStringList(const QString& sql, const QVariantList& binds = {}) const;

    /// A prepared statement of the engine behind the connection; use Statement rather than this.
    std::unique_ptr<StatementBackend> prepareStatement(const QString& sql) const;
    /// The statement of this text kept on the connection, taken off it (prepared now when none is
    /// kept), and handing it back for the next use; Statement with Preparation::Kept does both.
    /// A statement in use is off the connection, so two of the same text never share one. One
    /// handed back after the connection was closed or changed its engine since it was taken
    /// (another keptGeneration()) is finalised instead.
    std::unique_ptr<StatementBackend> takeKeptStatement(const QString& sql) const;
    void keepStatement(const QString& sql, std::unique_ptr<StatementBackend> statement,
                       quint64 generation) const;
    quint64 keptGeneration() const { return m_keptGeneration; }
    /// True when statements read straight through SQLite (Qt's driver runs on our SQLite library).
    bool readsDirectly() const { return m_directHandle != nullptr; }
    /// Sends every statement through Qt's driver (on) or lets SQLite be read directly where it
    /// can (off, the default); for comparing both engines in tests.
    void setQtDriverOnly(bool on);

    /// A quiet connection never shows a statement's failure (no box may open off the window's
    /// thread); it keeps the error report of the last one for the caller to pass on.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    bool isQuiet() const { return m_quiet; }
    QString lastErrorReport() const { return m_lastErrorReport; }
    void keepErrorReport(const QString& report) const { m_lastErrorReport = report; }
    /// Makes a running statement stop with an interruption once the flag is set (from any thread);
    /// nullptr lets statements run to their end. Only where SQLite is read directly.
    void setCancelFlag(const std::atomic_bool* flag);

    /// On a server book, after a statement failed: when the connection to the server turns out to
    /// be gone (the server restarted, the network dropped) and no transaction is open, connects
    /// again, dropping the statements kept on the old connection. Every statement asks before it is
    /// prepared, so the action after the one that met the loss works again; a transaction that met
    /// it is rolled back by the server and stays failed. False when the server cannot be reached.
    bool reconnectIfLost() const;
    /// Told by every statement that fails: on a server book a lost connection shows only so.
    void noteFailure() const { m_failedSinceCheck = true; }

    /// Transaction control; use Transaction rather than these.
    bool beginImmediate() const;
    bool commit() const;
    void rollback() const;

    /// A plain name of a table or column (letters, digits, underscore), the only text ever
    /// placed into statements instead of being bound.
    static bool isPlainIdentifier(const QString& name);

private:
    bool openServer(Access access);

    BookKind m_kind = BookKind::Sqlite;
    QString m_file;
    ServerConnection m_server;
    QString m_settingsError;
    QString m_connectionName;
    QString m_openError;
    sqlite3* m_directHandle = nullptr;
    bool m_qtDriverOnly = false;
    bool m_quiet = false;
    mutable QString m_lastErrorReport;
    /// Kept statements by their text; emptied before the connection closes or changes engine.
    mutable std::unordered_map<QString, std::unique_ptr<StatementBackend>> m_kept;
    mutable quint64 m_keptGeneration = 0;
    Access m_access = Access::ReadWrite;
    mutable bool m_failedSinceCheck = false;
    mutable bool m_inTransaction = false;
    /// Finalises every kept statement and refuses those still in use when they come back.
    void dropKeptStatements() const;
};

} // namespace lanshi
