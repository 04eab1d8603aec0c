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

Result<QString> SqliteFile::value(const QString& sql) const
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return Failure::file(lastError());
    QString text;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    const QString why = ok ? QString() : lastError();
    sqlite3_finalize(statement);
    if (!ok)
        return Failure::file(why);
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

} // namespace lanshi
