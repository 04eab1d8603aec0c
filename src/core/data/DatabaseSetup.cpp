/*
 * Creates new books and hands out pieces of the built-in layout for upgrades. CreateDatabase
 * builds a fresh SQLite file, and CreateServerBook fills an empty PostgreSQL database. Each runs
 * the layout's statements, inserts the administrator row and records the application id and layout
 * version within one transaction. Each registers its own named connection, uses it inside an inner
 * block, and removes it only after the QSqlDatabase handle has gone out of scope. The remaining
 * functions pass through statement lists, table and index names and the kept receipt count, or
 * split a built-in script into statements.
 */
#include "core/data/DatabaseSetup.h"

#include "core/data/BookLayout.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace lanshi {

namespace {

/// Splits a script into statements: comment lines are dropped, a statement ends with a line ending
/// in ';' (a trigger, whose body holds statements of its own, with its line "END;").
QStringList statementsOf(const QString& script)
{
    // The trigger test runs on the text gathered so far, not on the current line, so once a
    // statement began with CREATE TRIGGER its inner ';' lines do not end it. For "CREATE TRIGGER t
    // AFTER INSERT ON a BEGIN", "UPDATE b SET n = n + 1;", "END;" the result is one statement of
    // three lines.
    static const QRegularExpression triggerStart(QStringLiteral("^\\s*CREATE\\s+TRIGGER\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // A trigger's body holds statements of its own: it ends at a line that ends with its END.
    static const QRegularExpression triggerEnd(QStringLiteral("(^|\\s)END;$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        // Only whole lines starting with "--" are dropped; a comment after code on the same line
        // stays in the statement.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        // The untrimmed line is kept, so a statement keeps its indentation and line breaks; only
        // its ends are trimmed when it is stored.
        current += line + QLatin1Char('\n');
        const bool ends = triggerStart.match(current).hasMatch() ? triggerEnd.match(trimmed).hasMatch()
                                                                 : trimmed.endsWith(QLatin1Char(';'));
        if (ends) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // Text left after the last line ending in ';' still becomes a statement of its own instead of
    // being lost.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

/// The supplied account "admin", whose password hash the caller made.
bool insertAdministrator(QSqlQuery& q, const QString& hash)
{
    // Positional binds: the addBindValue calls below must follow the order of the column list.
    q.prepare(QStringLiteral(
        "insert into tb_User (UserName, RealName, PWD, Power, Status) values (?, ?, ?, ?, ?)"));
    q.addBindValue(QStringLiteral("admin"));
    q.addBindValue(QStringLiteral("系统管理员"));
    q.addBindValue(hash);
    q.addBindValue(QStringLiteral("管理员"));
    q.addBindValue(QStringLiteral("有效"));
    return q.exec();
}

// Empty text with *error set means the file could not be opened; empty text with *error untouched
// means the file itself is empty, which ScriptStatements tells apart.
QString readResource(const QString& name, QString* error)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取内置文件：%1").arg(name);
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

bool fill(QSqlDatabase& db, const QString& hash, QString* error)
{
    QSqlQuery q(db);
    // On any failure below, fill returns without a ROLLBACK; CreateDatabase then closes the
    // connection and deletes the file and its companion files.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *error = q.lastError().text();
        return false;
    }
    for (const QString& statement : layout::NewBookStatements(BookKind::Sqlite)) {
        if (!q.exec(statement)) {
            *error = QStringLiteral("%1\r%2").arg(q.lastError().text(), statement.left(200));
            return false;
        }
    }
    // An empty hash fails the whole creation, so CreateDatabase deletes the file it just made.
    if (hash.isEmpty()) {
        *error = QStringLiteral("没有管理员的密码散列");
        return false;
    }
    // The chain stops at the first step that fails; insertAdministrator uses this same query
    // object, so lastError describes whichever step failed.
    if (!insertAdministrator(q, hash) ||
        !q.exec(QStringLiteral("PRAGMA application_id = %1").arg(Database::kApplicationId)) ||
        !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(Database::kSchemaVersion)) ||
        !q.exec(QStringLiteral("COMMIT"))) {
        *error = q.lastError().text();
        return false;
    }
    // Runs after COMMIT because SQLite does not switch to WAL inside a transaction; its result is
    // ignored, so the book still counts as created in its default journal mode.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    return true;
}

} // namespace

Status CreateDatabase(const QString& file, const QString& adminPasswordHash)
{
    if (QFileInfo::exists(file))
        return Failure::file(QStringLiteral("文件已存在，不会覆盖：%1").arg(file));
    QString reason;
    // The address of the argument makes the connection name unique among calls running at the same
    // time.
    const QString connection = QStringLiteral("lanshi-create-%1").arg(quintptr(&file));
    bool ok = false;
    {
        // The inner block destroys this handle before removeDatabase, which expects no
        // QSqlDatabase object for the connection to remain.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            reason = db.lastError().text();
        else
            ok = fill(db, adminPasswordHash, &reason);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok) {
        // The empty suffix removes the database file itself; the others remove SQLite's side files
        // from a half-made book.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        return Failure::file(QStringLiteral("无法创建数据库：%1\r%2").arg(file, reason));
    }
    return {};
}

Status CreateServerBook(const ServerConnection& server, const QString& adminPasswordHash)
{
    if (adminPasswordHash.isEmpty())
        return Failure::refused(QStringLiteral("没有管理员的密码散列"));
    const QString connection = QStringLiteral("lanshi-create-server-%1").arg(quintptr(&server));
    const Status connected = ConnectToServer(connection, server);
    if (!connected)
        return connected;
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QSqlQuery q(db);
        // PostgreSQL lays out a book in a transaction: a failure leaves the database empty.
        if (!q.exec(QStringLiteral(
                "select count(*) from pg_catalog.pg_tables where schemaname = current_schema()")) ||
            !q.next()) {
            // The count covers every table in the current schema, so any table at all, even one
            // that is not from this layout, refuses the book.
            reason = q.lastError().text();
        } else if (q.value(0).toInt() != 0) {
            reason = QStringLiteral("数据库中已经有数据表，不会覆盖");
        } else if (!q.exec(QStringLiteral("BEGIN"))) {
            reason = q.lastError().text();
        } else {
            for (const QString& statement : layout::NewBookStatements(BookKind::Postgres)) {
                if (!q.exec(statement)) {
                    reason = QStringLiteral("%1\r%2").arg(q.lastError().text(), statement.left(200));
                    break;
                }
            }
            if (reason.isEmpty() &&
                (!insertAdministrator(q, adminPasswordHash) ||
                 !q.exec(QStringLiteral("insert into lanshi_book (Application, Layout) values (%1, %2)")
                             .arg(Database::kApplicationId)
                             .arg(Database::kSchemaVersion)) ||
                 !q.exec(QStringLiteral("COMMIT"))))
                reason = q.lastError().text();
            // ROLLBACK runs only when BEGIN succeeded; a failure before BEGIN has nothing to undo.
            if (!reason.isEmpty())
                q.exec(QStringLiteral("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!reason.isEmpty())
        return Failure::database(
            QStringLiteral("无法在数据库服务器 %1 上建立收据数据库：\r%2").arg(server.shown(), reason));
    return {};
}

Result<QStringList> ScriptStatements(const QString& resourceName)
{
    QString error;
    const QString script = readResource(resourceName, &error);
    // An empty script is a failure either way: the read error when there is one, otherwise a
    // message that the built-in file is empty.
    if (script.isEmpty())
        return Failure::file(error.isEmpty() ? QStringLiteral("内置文件是空的：%1").arg(resourceName)
                                             : error);
    return statementsOf(script);
}

QStringList SchemaTableNames()
{
    return layout::TableNames();
}

QStringList SchemaIndexNames()
{
    return layout::IndexNames();
}

QStringList ProductSearchIndexStatements()
{
    return layout::StepStatements(BookKind::Sqlite, 2);
}

QStringList ReceiptCountStatements()
{
    return layout::StepStatements(BookKind::Sqlite, 4);
}

std::optional<qint64> KeptReceiptCount(const Database& db)
{
    // Quiet reporting shows no error when the table is missing; next() fails then, and so does an
    // empty table, and both give nullopt.
    Statement kept(db, QStringLiteral("select Receipts from tb_ReceiptCount where ID = 1"),
                   Statement::Reporting::Quiet);
    if (!kept.next())
        return std::nullopt;
    return kept.integer(0);
}

QStringList ReceiptNumberingStatements()
{
    return layout::StepStatements(BookKind::Sqlite, 5);
}

QStringList ProductSearchIndexNames()
{
    return layout::SearchIndexNames();
}

} // namespace lanshi
