#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

namespace lanshi {

class Database;

/// A connection of our own to a database file, opened straight through SQLite, for the copies
/// that go past Qt's driver (backup, restore). Closed with the object.
class SqliteFile final {
public:
    enum class Mode { ReadOnly, ReadWrite };

    /// Opens an existing file; on failure the result says why.
    static Result<std::shared_ptr<SqliteFile>> open(const QString& file, Mode mode);
    /// The connection of the open database, or a connection of our own to its file when Qt's
    /// driver does not run on our SQLite library.
    static Result<std::shared_ptr<SqliteFile>> of(const Database& db, Mode mode);

    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_handle; }
    /// The last error of the connection, as SQLite words it.
    QString lastError() const;
    /// True when the last error was a lock held by another connection (a writer at work).
    bool lastErrorWasBusy() const;
    /// Runs a statement that gives one value (a pragma, a count), its texts bound in order; the
    /// value as text.
    Result<QString> value(const QString& sql, const QStringList& binds = {}) const;
    /// Runs a statement that gives no rows.
    Status exec(const QString& sql) const;
    /// Closes the connection now; a failure to close (a write that could not be finished) is told.
    Status close();

private:
    SqliteFile(sqlite3* handle, bool owned) : m_handle(handle), m_owned(owned) {}

    sqlite3* m_handle = nullptr;
    bool m_owned = true;
};

/// Copies every page of the source database over the destination database in one step: the
/// source is read in one read transaction (its open one, or one taken for the copy), so the copy
/// is one consistent state of it, and writers on other connections cannot make it start over.
/// The destination changes in one write transaction: wholly or not at all.
Status CopyAllPages(const SqliteFile& source, const SqliteFile& destination);

/// SQLite's full check of one table and its indexes (PRAGMA integrity_check on the table): every
/// row looked up in every index, keys in order, unique keys once, NOT NULL kept. True when it
/// finds nothing. PRAGMA quick_check leaves out all of it but NOT NULL.
Result<bool> TableIntegrityOk(const SqliteFile& file, const QString& table);

/// True when every index of the table holds exactly the table's rows: for each index, what a scan
/// of the index gives (row ids and key values) is compared with what a scan of the table gives, by
/// count and by a sum of hashes of every entry. A missing, extra or altered entry is seen; the order
/// of the entries is not. One pass over the table and one over each index, where the full check
/// looks every row up in every index. A table with a unique, partial or expression index gets the
/// full check (TableIntegrityOk) instead.
Result<bool> IndexesHoldTheirRows(const SqliteFile& file, const QString& table);

} // namespace lanshi
