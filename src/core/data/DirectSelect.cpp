/*
 * Runs a select and passes each row to a visitor. Rows are read through SQLite's C API when Qt's
 * driver is built on the same SQLite library as this program, and through GetQuery otherwise.
 * SelectedRow points either at the live statement or at a row of a QueryResult, so a visitor reads
 * values the same way on both paths. sameLibraryHandle picks the path on each call. bindValue
 * binds values as GetQuery binds them, and errors are reported under the GetQuery name.
 */
#include "DirectSelect.h"

#include "Database.h"
#include "Messages.h"
#include "QueryResult.h"

#include <QLocale>
#include <QSqlDriver>

#include <sqlite3.h>

namespace lanshi {

namespace {

// A process-wide switch that sameLibraryHandle checks on every SelectRows call.
bool g_directEnabled = true;

sqlite3_stmt* statementOf(void* p)
{
    return static_cast<sqlite3_stmt*>(p);
}

/// The SQLite handle of the connection when Qt's driver uses the very library this program links;
/// a handle of another SQLite copy must never be passed to ours.
sqlite3* sameLibraryHandle(const Database& db)
{
    if (!g_directEnabled || !db.isOpen())
        return nullptr;
    const QVariant handle = db.connection().driver()->handle();
    // Only the QSQLITE driver hands out a handle named "sqlite3*"; any other driver goes through
    // GetQuery.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // Which library Qt's driver runs on is fixed for the process: ask once, not on every select.
    static const bool sameLibrary = [&db] {
        const QueryResult version = db.GetQuery(QStringLiteral("select sqlite_version()"));
        return version.rowCount() == 1 && version.text(0, 0) == QLatin1String(sqlite3_libversion());
    }();
    if (!sameLibrary)
        return nullptr;
    // The QVariant holds the sqlite3* value itself; constData points at that pointer.
    return *static_cast<sqlite3* const*>(handle.constData());
}

void reportSqlite(sqlite3* db)
{
    ShowErrorReport(QStringLiteral("GetQuery"), QStringLiteral("QSqlError::StatementError"),
                    QString::fromUtf8(sqlite3_errmsg(db)));
}

bool bindValue(sqlite3_stmt* statement, int position, const QVariant& value)
{
    // Bool and the 32- and 64-bit signed and unsigned types other than ULongLong bind as int64. A
    // QVariant with no type binds NULL, and every other type, ULongLong included, binds as its
    // text.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(statement, position) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, position, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, position, value.toDouble()) == SQLITE_OK;
    default: {
        // Texts are never NULL, as in GetQuery.
        static const char16_t empty[] = u"";
        // A null QString has no data pointer, and SQLite would store a null pointer as NULL;
        // pointing at the static empty string stores empty text. The length is in bytes, two per
        // UTF-16 unit, and SQLITE_TRANSIENT makes SQLite copy the text before this local goes
        // away.
        const QString text = value.toString();
        const void* data =
            text.isNull() ? static_cast<const void*>(empty) : static_cast<const void*>(text.utf16());
        return sqlite3_bind_text16(statement, position, data, int(text.size() * 2), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    }
}

} // namespace

QString SelectedRow::text(int column) const
{
    if (m_result)
        return m_result->text(m_row, column);
    sqlite3_stmt* statement = statementOf(m_statement);
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        // The same text as a number read through Qt gives: 78 rather than SQLite's 78.0.
        return QString::number(sqlite3_column_double(statement, column), 'g', QLocale::FloatingPointShortest);
    default: {
        // sqlite3_column_bytes16 is called after sqlite3_column_text16 so that it measures the
        // UTF-16 form; halving the byte count gives the QChar count.
        const void* data = sqlite3_column_text16(statement, column);
        return data ? QString(static_cast<const QChar*>(data), sqlite3_column_bytes16(statement, column) / 2)
                    : QString();
    }
    }
}

double SelectedRow::number(int column) const
{
    if (m_result)
        return m_result->value(m_row, column).toDouble();
    // SQLite converts text to a number, and NULL gives 0.0.
    return sqlite3_column_double(statementOf(m_statement), column);
}

bool SelectRows(const Database& db, const QString& sql, const QVariantList& binds,
                const std::function<void(const SelectedRow&)>& visit)
{
    SelectedRow row;
    sqlite3* handle = sameLibraryHandle(db);
    if (!handle) {
        // The result lives in this block, and row.m_result points at it only while the loop runs.
        const QueryResult result = db.GetQuery(sql, binds);
        if (!result.isOpen())
            return false;
        row.m_result = &result;
        for (row.m_row = 0; row.m_row < result.rowCount(); ++row.m_row)
            visit(row);
        return true;
    }

    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * 2), &statement, nullptr) != SQLITE_OK) {
        reportSqlite(handle);
        // Finalizing a null statement does nothing, so this is correct even when prepare produced
        // no statement.
        sqlite3_finalize(statement);
        return false;
    }
    for (int i = 0; i < binds.size(); ++i) {
        // SQLite numbers parameters from 1.
        if (!bindValue(statement, i + 1, binds.at(i))) {
            reportSqlite(handle);
            sqlite3_finalize(statement);
            return false;
        }
    }
    row.m_statement = statement;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        visit(row);
    // Any step result other than SQLITE_DONE, such as an error or a busy database, is a failure,
    // even after some rows have already been passed to visit.
    const bool ok = step == SQLITE_DONE;
    if (!ok)
        reportSqlite(handle);
    sqlite3_finalize(statement);
    return ok;
}

void SetDirectSelectEnabled(bool enabled)
{
    g_directEnabled = enabled;
}

} // namespace lanshi
