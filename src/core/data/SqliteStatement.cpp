/*
 * Runs statements straight on an SQLite handle that Qt's SQLite driver opened, and gives that
 * handle out only when the driver is linked against the same SQLite library as this program.
 * SqliteStatement prepares its text once, then rebinds and steps it, and reads columns without a
 * QVariant per value. Its error text is copied from the connection right after each failing call,
 * since the connection's message changes with the next call. SameLibrarySqliteHandle checks the
 * driver, that the connection is open, the handle's type and the library before the handle may
 * reach MakeSqliteStatement.
 */
#include "core/data/StatementBackends.h"

#include <QByteArray>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
// The library check runs only where dlfcn.h exists; elsewhere driverUsesOurLibrary answers false.
#define LANSHI_HAVE_DLFCN 1
#endif

namespace lanshi {

namespace {

class SqliteStatement final : public StatementBackend {
public:
    SqliteStatement(sqlite3* handle, const QString& sql) : m_handle(handle)
    {
        const QByteArray utf8 = sql.toUtf8();
        // The byte length is passed so SQLite need not scan for a terminator. On failure
        // m_statement stays null, which prepared() reports and which sqlite3_finalize accepts in
        // the destructor.
        if (sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &m_statement, nullptr) !=
            SQLITE_OK)
            keepError();
    }
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }

    bool prepared() const override { return m_statement != nullptr; }

    bool bind(const QVariantList& values) override
    {
        // Rewinding comes first because SQLite refuses new bindings on a statement that is
        // mid-run. Clearing drops the values of the previous run, so a placeholder left unbound is
        // NULL rather than old data.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        for (int i = 0; i < values.size(); ++i) {
            // SQLite counts placeholders from 1. Binding stops at the first refusal and keeps its
            // message.
            if (bindOne(i + 1, ToBoundValue(values.at(i))) != SQLITE_OK) {
                keepError();
                return false;
            }
        }
        return true;
    }

    void reset() override { sqlite3_reset(m_statement); }

    Step step() override
    {
        switch (sqlite3_step(m_statement)) {
        case SQLITE_ROW:
            return Step::Row;
        case SQLITE_DONE:
            // This is read only at the end of a run, so changes() gives the rows of the last
            // finished statement.
            m_changes = sqlite3_changes(m_handle);
            return Step::Done;
        default:
            keepError();
            // A failed step leaves the statement to be rewound before its next use.
            sqlite3_reset(m_statement);
            return Step::Error;
        }
    }

    int changes() const override { return m_changes; }
    int columnCount() const override { return sqlite3_column_count(m_statement); }
    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(m_statement, column));
    }

    QString text(int column) const override
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            // 78 rather than SQLite's own 78.0, as a number read through Qt gives it.
            return QString::number(sqlite3_column_double(m_statement, column), 'g',
                                   QLocale::FloatingPointShortest);
        default: {
            // UTF-16 from SQLite gives a string of the exact size; decoding UTF-8 ourselves reserves
            // a character per byte, three times the room Chinese text needs.
            const void* data = sqlite3_column_text16(m_statement, column);
            // Halving the byte count gives the number of UTF-16 units. A null pointer gives an
            // empty text.
            return data ? QString(static_cast<const QChar*>(data),
                                  sqlite3_column_bytes16(m_statement, column) / 2)
                        : QString();
        }
        }
    }
    double number(int column) const override { return sqlite3_column_double(m_statement, column); }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, column));
        case SQLITE_BLOB:
            // The blob's bytes are copied into the QByteArray, because SQLite's buffer lasts only
            // until the next step.
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                       sqlite3_column_bytes(m_statement, column)));
        default:
            return QVariant(text(column));
        }
    }

    bool utf8(int column, QByteArrayView* bytes) const override
    {
        // Only a column whose type is text is handed over as its raw bytes; for any other type the
        // caller falls back to text().
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return false;
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        *bytes = QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
        return data != nullptr;
    }

    QString error() const override { return m_error; }
    QString errorClass() const override { return QStringLiteral("QSqlError::StatementError"); }

private:
    int bindOne(int position, const BoundValue& value)
    {
        // Each alternative of BoundValue has its own SQLite binding, and monostate falls through
        // to NULL.
        if (const auto* n = std::get_if<std::int64_t>(&value))
            return sqlite3_bind_int64(m_statement, position, *n);
        if (const auto* d = std::get_if<double>(&value))
            return sqlite3_bind_double(m_statement, position, *d);
        if (const auto* t = std::get_if<QString>(&value)) {
            const QByteArray utf8 = t->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must do because utf8 is freed
            // when this function returns.
            return sqlite3_bind_text(m_statement, position, utf8.constData(), int(utf8.size()),
                                     SQLITE_TRANSIENT);
        }
        return sqlite3_bind_null(m_statement, position);
    }

    void keepError() { m_error = QString::fromUtf8(sqlite3_errmsg(m_handle)); }

    sqlite3* m_handle;
    sqlite3_stmt* m_statement = nullptr;
    int m_changes = 0;
    QString m_error;
};

/// True when the module that holds Qt's SQLite driver resolves SQLite to the same library as this
/// program: the address of sqlite3_libversion seen from both sides is compared, not a version
/// text (two copies of one version are still two libraries with their own state).
bool driverUsesOurLibrary(const QSqlDriver* driver)
{
#ifdef LANSHI_HAVE_DLFCN
    // The driver's class, and so its virtual table, lives in the module Qt loaded it from.
    const void* vtable = *reinterpret_cast<void* const*>(driver);
    // dladdr maps the vtable address to the file of the module that holds it. Without a file name
    // the check cannot be made, so the answer is no.
    Dl_info info{};
    if (!dladdr(vtable, &info) || !info.dli_fname)
        return false;
    // RTLD_NOLOAD only finds a module that is already in the process and never loads one. The
    // reference it takes is released right after the lookup.
    void* module = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!module)
        return false;
    void* theirs = dlsym(module, "sqlite3_libversion");
    dlclose(module);
    // RTLD_DEFAULT resolves the symbol the same way this program's own calls to SQLite resolve it.
    // Equal addresses mean one library with one shared state.
    void* ours = dlsym(RTLD_DEFAULT, "sqlite3_libversion");
    return theirs != nullptr && theirs == ours;
#else
    Q_UNUSED(driver);
    return false;
#endif
}

} // namespace

std::unique_ptr<StatementBackend> MakeSqliteStatement(sqlite3* handle, const QString& sql)
{
    return std::make_unique<SqliteStatement>(handle, sql);
}

sqlite3* SameLibrarySqliteHandle(const QSqlDatabase& connection)
{
    const QSqlDriver* driver = connection.driver();
    if (!driver || !connection.isOpen())
        return nullptr;
    const QVariant handle = driver->handle();
    // Qt's SQLite driver names its handle type "sqlite3*"; any other driver or type yields
    // nullptr.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    if (!driverUsesOurLibrary(driver))
        return nullptr;
    // The QVariant holds the pointer itself, which is read out of its storage.
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace lanshi
