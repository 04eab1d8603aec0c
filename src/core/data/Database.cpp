#include "Database.h"

#include "Messages.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace lanshi {

namespace {

QAtomicInt g_connectionCounter;

QString errorClassName(const QSqlError& error)
{
    switch (error.type()) {
    case QSqlError::ConnectionError:
        return QStringLiteral("QSqlError::ConnectionError");
    case QSqlError::StatementError:
        return QStringLiteral("QSqlError::StatementError");
    case QSqlError::TransactionError:
        return QStringLiteral("QSqlError::TransactionError");
    case QSqlError::UnknownError:
    case QSqlError::NoError:
        break;
    }
    return QStringLiteral("QSqlError::UnknownError");
}

void reportSqlError(const QString& function, const QSqlError& error)
{
    ShowErrorReport(function, errorClassName(error), error.text());
}

/// Texts are never stored as NULL: a null QString is bound as an empty text.
void bindAll(QSqlQuery& query, const QVariantList& binds)
{
    for (const QVariant& v : binds) {
        if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(v);
    }
}

} // namespace

Database::Database(QString file)
    : m_file(std::move(file)),
      m_connectionName(QStringLiteral("lanshi-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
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
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = connection();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::open()
{
    close();
    m_openError.clear();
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
    if (!info.isWritable()) {
        m_openError = QStringLiteral("数据库文件是只读的，无法保存数据：%1").arg(shown);
        return false;
    }

    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        // mode=rw: a missing file is an error, never a new empty database.
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        if (!db.open()) {
            m_openError = QStringLiteral("无法打开数据库文件：%1\r%2").arg(shown, db.lastError().text());
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
                m_openError = QStringLiteral("文件不是有效的数据库：%1\r%2").arg(shown, q.lastError().text());
            } else if (q.value(0).toInt() != kApplicationId) {
                m_openError = QStringLiteral("文件不是澜石票据助手的数据库：%1").arg(shown);
            } else if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
                m_openError = QStringLiteral("无法读取数据库版本：%1").arg(shown);
            } else if (q.value(0).toInt() < 1) {
                m_openError = QStringLiteral("文件不是澜石票据助手的数据库：%1").arg(shown);
            } else if (q.value(0).toInt() > kSchemaVersion) {
                m_openError =
                    QStringLiteral("数据库由较新版本的程序创建，本程序无法使用：%1").arg(shown);
            } else if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
                       !q.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
                       !q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
                m_openError = QStringLiteral("无法设置数据库：%1\r%2").arg(shown, q.lastError().text());
            } else {
                ok = true;
            }
        }
    }
    if (!ok)
        close();
    return ok;
}

QueryResult Database::GetQuery(const QString& sql, const QVariantList& binds) const
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        ShowErrorReport(QStringLiteral("GetQuery"), QStringLiteral("QSqlError::ConnectionError"),
                        QStringLiteral("数据库未打开：%1").arg(QDir::toNativeSeparators(m_file)));
        return {};
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        reportSqlError(QStringLiteral("GetQuery"), q.lastError());
        return {};
    }
    bindAll(q, binds);
    if (!q.exec()) {
        reportSqlError(QStringLiteral("GetQuery"), q.lastError());
        return {};
    }
    const QSqlRecord record = q.record();
    QStringList columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    std::vector<QVariant> cells;
    const int n = int(columns.size());
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            cells.push_back(q.value(i));
    }
    if (q.lastError().isValid()) {
        reportSqlError(QStringLiteral("GetQuery"), q.lastError());
        return {};
    }
    return QueryResult(std::move(columns), std::move(cells));
}

bool Database::ExecSql(const QString& sql, const QVariantList& binds) const
{
    return ExecCount(sql, binds) > 0;
}

int Database::ExecCount(const QString& sql, const QVariantList& binds) const
{
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        ShowErrorReport(QStringLiteral("ExecSql"), QStringLiteral("QSqlError::ConnectionError"),
                        QStringLiteral("数据库未打开：%1").arg(QDir::toNativeSeparators(m_file)));
        return -1;
    }
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        reportSqlError(QStringLiteral("ExecSql"), q.lastError());
        return -1;
    }
    bindAll(q, binds);
    if (!q.exec()) {
        reportSqlError(QStringLiteral("ExecSql"), q.lastError());
        return -1;
    }
    return q.numRowsAffected();
}

bool Database::isPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool Database::Exists(const QString& table, const QString& column, const QString& value, bool ignoreCase) const
{
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column)) {
        ShowErrorReport(QStringLiteral("Exists"), QStringLiteral("InvalidArgument"),
                        QStringLiteral("无效的表名或列名：%1.%2").arg(table, column));
        return false;
    }
    const QString sql = QStringLiteral("select 1 from %1 where %2 = ? collate %3 limit 1")
                            .arg(table, column, ignoreCase ? QStringLiteral("nocase") : QStringLiteral("binary"));
    const QueryResult r = GetQuery(sql, {value});
    return r.rowCount() > 0;
}

QStringList Database::GetStringList(const QString& sql, const QVariantList& binds) const
{
    const QueryResult r = GetQuery(sql, binds);
    QStringList list;
    list.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i)
        list << r.text(i, 0);
    return list;
}

qint64 Database::lastInsertId() const
{
    const QueryResult r = GetQuery(QStringLiteral("select last_insert_rowid()"));
    return r.rowCount() > 0 ? r.value(0, 0).toLongLong() : 0;
}

bool Database::execRaw(const QString& sql, const QString& function) const
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    if (!db.isOpen() || !q.exec(sql)) {
        if (db.isOpen())
            reportSqlError(function, q.lastError());
        else
            ShowErrorReport(function, QStringLiteral("QSqlError::ConnectionError"),
                            QStringLiteral("数据库未打开：%1").arg(QDir::toNativeSeparators(m_file)));
        return false;
    }
    return true;
}

bool Database::beginImmediate() const
{
    return execRaw(QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("Transaction"));
}

bool Database::commit() const
{
    return execRaw(QStringLiteral("COMMIT"), QStringLiteral("Transaction"));
}

void Database::rollback() const
{
    QSqlDatabase db = connection();
    if (db.isOpen()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK")); // nothing to report when no transaction is open any more
    }
}

} // namespace lanshi
