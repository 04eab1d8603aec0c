#include "core/backup/SqliteFile.h"

#include "core/data/Database.h"
#include "core/data/StatementBackends.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace lanshi {

namespace {

/// How long a copy waits for a lock held by another connection before it gives up.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyRetryMs = 100;

/// What an SQLite result code means, in the clerk's words; SQLite's own text only for the rare
/// codes that have none here.
QString describe(int code, const char* sqliteText)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("文件不是数据库，或已损坏。");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("文件正被其他程序使用。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满。");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("文件不能写入。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("文件无法打开。");
    case SQLITE_IOERR:
        return QStringLiteral("读写文件时出错。");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足。");
    case SQLITE_INTERRUPT:
        return QStringLiteral("操作被中断。");
    default:
        return QStringLiteral("数据库错误 %1：%2").arg(code).arg(QString::fromUtf8(sqliteText));
    }
}

/// A statement on a connection of ours: prepared, its texts bound in order, finalised with the object.
class Query final {
public:
    Query(sqlite3* handle, const QString& sql, const QStringList& binds = {})
    {
        m_rc = sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &m_statement, nullptr);
        for (int i = 0; m_rc == SQLITE_OK && i < binds.size(); ++i) {
            const QByteArray text = binds.at(i).toUtf8();
            m_rc =
                sqlite3_bind_text(m_statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    /// Steps to the next row; false at the end and on an error (see failed()).
    bool next()
    {
        if (m_rc != SQLITE_OK && m_rc != SQLITE_ROW)
            return false;
        m_rc = sqlite3_step(m_statement);
        return m_rc == SQLITE_ROW;
    }
    bool failed() const { return m_rc != SQLITE_OK && m_rc != SQLITE_ROW && m_rc != SQLITE_DONE; }
    sqlite3_stmt* statement() const { return m_statement; }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_rc = SQLITE_OK;
};

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

/// The value, with its type, folded into the hash so far. Text and blobs by their stored bytes, so
/// that an index entry and its row hash alike only when they are equal.
size_t hashValue(sqlite3_value* value, size_t seed)
{
    const int type = sqlite3_value_type(value);
    seed = qHash(type, seed);
    switch (type) {
    case SQLITE_INTEGER:
        return qHash(qint64(sqlite3_value_int64(value)), seed);
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        return qHash(QByteArrayView(reinterpret_cast<const char*>(&number), sizeof number), seed);
    }
    case SQLITE_NULL:
        return seed;
    default: {
        const char* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        return qHash(QByteArrayView(bytes, sqlite3_value_bytes(value)), seed);
    }
    }
}

/// The SQL aggregate lanshi_row_digest(v1, v2, …): what a set of rows holds, whatever their order,
/// as the sum of a hash of each row's values. With the count, equal digests of an index and of its table
/// mean that no entry is missing, none is extra and none differs from its row.
constexpr const char* kRowDigest = "lanshi_row_digest";

void rowDigestStep(sqlite3_context* context, int count, sqlite3_value** values)
{
    auto* sum = static_cast<quint64*>(sqlite3_aggregate_context(context, sizeof(quint64)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    size_t hash = 0;
    for (int i = 0; i < count; ++i)
        hash = hashValue(values[i], hash);
    *sum += hash;
}

void rowDigestFinal(sqlite3_context* context)
{
    const auto* sum = static_cast<const quint64*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? qint64(*sum) : 0);
}

} // namespace

Result<std::shared_ptr<SqliteFile>> SqliteFile::open(const QString& file, Mode mode)
{
    sqlite3* handle = nullptr;
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = handle ? describe(sqlite3_extended_errcode(handle), sqlite3_errmsg(handle))
                                   : describe(rc, sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        return Failure::file(QStringLiteral("无法打开文件：%1\r%2").arg(QDir::toNativeSeparators(file), why));
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    return std::shared_ptr<SqliteFile>(new SqliteFile(handle, true));
}

Result<std::shared_ptr<SqliteFile>> SqliteFile::of(const Database& db, Mode mode)
{
    if (!db.isOpen())
        return Failure::file(QStringLiteral("数据库没有打开。"));
    // A book on a server is no file of ours: it has no name here, and an empty name would open a
    // new empty database in its place (its backups go through pg_dump, ServerBackup).
    if (db.kind() != BookKind::Sqlite)
        return Failure::file(QStringLiteral("数据库在数据库服务器上，本机没有它的数据库文件。"));
    if (sqlite3* handle = SameLibrarySqliteHandle(db.connection()))
        return std::shared_ptr<SqliteFile>(new SqliteFile(handle, false));
    return open(db.fileName(), mode);
}

SqliteFile::~SqliteFile()
{
    if (m_owned && m_handle)
        sqlite3_close_v2(m_handle);
}

Status SqliteFile::close()
{
    if (!m_owned || !m_handle)
        return {};
    const int rc = sqlite3_close(m_handle);
    if (rc != SQLITE_OK) {
        const QString why = lastError();
        sqlite3_close_v2(m_handle);
        m_handle = nullptr;
        return Failure::file(why);
    }
    m_handle = nullptr;
    return {};
}

QString SqliteFile::lastError() const
{
    return describe(sqlite3_extended_errcode(m_handle), sqlite3_errmsg(m_handle));
}

bool SqliteFile::lastErrorWasBusy() const
{
    const int code = sqlite3_errcode(m_handle);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

Result<QString> SqliteFile::value(const QString& sql, const QStringList& binds) const
{
    Query query(m_handle, sql, binds);
    const QString text = query.next() ? query.text(0) : QString();
    if (query.failed())
        return Failure::file(lastError());
    return text;
}

Status SqliteFile::exec(const QString& sql) const
{
    const Result<QString> done = value(sql);
    if (!done)
        return done.failure();
    return {};
}

Status CopyAllPages(const SqliteFile& source, const SqliteFile& destination)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
    if (!backup)
        return Failure::file(destination.lastError());
    // -1: all pages in this one step. A step-wise copy starts over whenever another connection
    // writes, and under a steady writer it never ends.
    int rc = SQLITE_OK;
    for (int waited = 0;; waited += kBusyRetryMs) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= kBusyTimeoutMs)
            break;
        sqlite3_sleep(kBusyRetryMs);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return Failure::file(describe(rc, sqlite3_errstr(rc)));
    if (finished != SQLITE_OK)
        return Failure::file(destination.lastError());
    return {};
}

Result<bool> TableIntegrityOk(const SqliteFile& file, const QString& table)
{
    // One message is enough to know: the first thing found.
    Query check(file.handle(), QStringLiteral("select * from pragma_integrity_check(?1) limit 1"), {table});
    const bool ok = check.next() && check.text(0) == QLatin1String("ok");
    if (check.failed())
        return Failure::file(file.lastError());
    return ok;
}

Result<bool> IndexesHoldTheirRows(const SqliteFile& file, const QString& table)
{
    struct Index {
        QString name;
        QStringList keys; ///< its columns, in its order
    };
    std::vector<Index> indexes;
    bool onlyPlain = true;
    {
        Query list(file.handle(),
                   QStringLiteral("select name, \"unique\", partial from pragma_index_list(?1)"), {table});
        while (list.next()) {
            Index index{list.text(0), {}};
            onlyPlain = onlyPlain && list.integer(1) == 0 && list.integer(2) == 0;
            Query keys(
                file.handle(),
                QStringLiteral("select cid, name from pragma_index_xinfo(?1) where key = 1 order by seqno"),
                {index.name});
            while (keys.next()) {
                onlyPlain = onlyPlain && keys.integer(0) >= 0;
                index.keys << keys.text(1);
            }
            if (keys.failed())
                return Failure::file(file.lastError());
            indexes.push_back(std::move(index));
        }
        if (list.failed())
            return Failure::file(file.lastError());
    }
    // A unique key, a condition or an expression needs more than a comparison of contents.
    if (!onlyPlain)
        return TableIntegrityOk(file, table);
    if (indexes.empty())
        return true;

    if (sqlite3_create_function_v2(file.handle(), kRowDigest, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   nullptr, rowDigestStep, rowDigestFinal, nullptr) != SQLITE_OK)
        return Failure::file(file.lastError());
    auto digestOf = [](const QStringList& columns) {
        QStringList values{QStringLiteral("rowid")};
        for (const QString& column : columns)
            values << quotedName(column);
        return QStringLiteral("%1(%2)").arg(QLatin1String(kRowDigest), values.join(QLatin1Char(',')));
    };
    // The table read once, with a digest for each index; then each index read on its own.
    QStringList digests{QStringLiteral("count(*)")};
    for (const Index& index : indexes)
        digests << digestOf(index.keys);
    Query rows(file.handle(), QStringLiteral("select %1 from %2 not indexed")
                                  .arg(digests.join(QLatin1Char(',')), quotedName(table)));
    if (!rows.next())
        return Failure::file(file.lastError());
    for (size_t i = 0; i < indexes.size(); ++i) {
        // Only the row id and the index's own columns are asked for: all are read from the index.
        Query entries(file.handle(),
                      QStringLiteral("select count(*), %1 from %2 indexed by %3")
                          .arg(digestOf(indexes[i].keys), quotedName(table), quotedName(indexes[i].name)));
        if (!entries.next())
            return Failure::file(file.lastError());
        if (entries.integer(0) != rows.integer(0) || entries.integer(1) != rows.integer(int(i) + 1))
            return false;
    }
    return true;
}

} // namespace lanshi
