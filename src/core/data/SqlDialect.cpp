/*
 * Builds the SQL fragments that differ between the SQLite and the PostgreSQL book, chosen by the
 * book kind each dialect was made for. Callers get one of two shared dialects from of and splice
 * its fragments into their statements. A fragment with '?' expects its values bound in the order
 * the marks appear. On PostgreSQL, comparing without regard to letter case calls a function nocase
 * on both sides, so the database must offer it.
 */
#include "core/data/SqlDialect.h"

#include "core/data/BookLayout.h"

namespace lanshi {

namespace {

bool isSqlite(BookKind kind)
{
    return kind == BookKind::Sqlite;
}

/// Whether the layout declares the column to compare without regard to letter case.
bool declaredNoCase(const QString& table, const QString& column)
{
    // Table and column are matched in any letter case; a column the layout does not declare counts
    // as case-sensitive.
    for (const layout::Table& declared : layout::TheBook().tables) {
        if (declared.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const layout::Column& c : declared.columns) {
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.noCase;
        }
    }
    return false;
}

QString escapedForLike(const QString& text)
{
    QString literal = text;
    // The backslash is doubled first, so the escapes added next are not doubled again: "5%_a\b"
    // becomes "5\%\_a\\b", matching the escape '\' of likeIgnoringCase.
    literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return literal;
}

} // namespace

const SqlDialect& SqlDialect::of(BookKind kind)
{
    // Both dialects are built on the first call and live for the whole run; any kind but Sqlite
    // gets the PostgreSQL one.
    static const SqlDialect sqlite(BookKind::Sqlite);
    static const SqlDialect postgres(BookKind::Postgres);
    return isSqlite(kind) ? sqlite : postgres;
}

QString SqlDialect::beginWrite() const
{
    // SQLite's deferred BEGIN upgrades to a write lock later and can then fail with "database is
    // locked"; PostgreSQL locks rows as they are written.
    return isSqlite(m_kind) ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString SqlDialect::equalsIgnoringCase(const QString& column) const
{
    // E.g. equalsIgnoringCase("Name") gives "Name = ? collate nocase" on SQLite and "nocase(Name)
    // = nocase(?)" on PostgreSQL.
    return isSqlite(m_kind) ? QStringLiteral("%1 = ? collate nocase").arg(column)
                            : QStringLiteral("nocase(%1) = nocase(?)").arg(column);
}

QString SqlDialect::equalsExactly(const QString& column) const
{
    // Naming SQLite's binary collation compares exactly even when the column is declared nocase.
    return isSqlite(m_kind) ? QStringLiteral("%1 = ? collate binary").arg(column)
                            : QStringLiteral("%1 = ?").arg(column);
}

QString SqlDialect::columnsEqualIgnoringCase(const QString& left, const QString& right) const
{
    return isSqlite(m_kind) ? QStringLiteral("%1 = %2 collate nocase").arg(left, right)
                            : QStringLiteral("nocase(%1) = nocase(%2)").arg(left, right);
}

QString SqlDialect::character(int code) const
{
    // A character by its code as an SQL expression: character(10) gives char(10) on SQLite and
    // chr(10) on PostgreSQL.
    return QStringLiteral("%1(%2)")
        .arg(isSqlite(m_kind) ? QStringLiteral("char") : QStringLiteral("chr"))
        .arg(code);
}

QString SqlDialect::likeIgnoringCase(const QString& column) const
{
    // SQLite's like ignores the case of A-Z by itself.
    return isSqlite(m_kind) ? QStringLiteral("%1 like ? escape '\\'").arg(column)
                            : QStringLiteral("nocase(%1) like nocase(?) escape '\\'").arg(column);
}

QString SqlDialect::orderIgnoringCase(const QString& column) const
{
    return isSqlite(m_kind) ? QStringLiteral("%1 collate nocase").arg(column)
                            : QStringLiteral("nocase(%1)").arg(column);
}

QString SqlDialect::LikeContaining(const QString& text)
{
    return QLatin1Char('%') + escapedForLike(text) + QLatin1Char('%');
}

QString SqlDialect::LikeStartingWith(const QString& text)
{
    return escapedForLike(text) + QLatin1Char('%');
}

QString SqlDialect::upsert(const QString& table, const QString& key, const QStringList& columns) const
{
    QStringList marks;
    QStringList sets;
    for (const QString& column : columns) {
        marks << QStringLiteral("?");
        // The key is inserted but never updated; every other column takes the value of the row
        // that was refused.
        if (column != key)
            sets << QStringLiteral("%1 = excluded.%1").arg(column);
    }
    // PostgreSQL names the unique index of a key that ignores letter case by its expression.
    const QString target =
        isSqlite(m_kind) || !declaredNoCase(table, key) ? key : QStringLiteral("nocase(%1)").arg(key);
    // E.g. table T, key Id, columns Id and Name give "insert into T (Id, Name) values (?, ?) on
    // conflict (Id) do update set Name = excluded.Name".
    return QStringLiteral("insert into %1 (%2) values (%3) on conflict (%4) do update set %5")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), target,
             sets.join(QStringLiteral(", ")));
}

QString SqlDialect::page()
{
    // Bind the number of rows first, then the number of rows to skip.
    return QStringLiteral(" limit ? offset ?");
}

QString SqlDialect::datePart(const QString& column, DatePart part) const
{
    // The column is taken as text starting with yyyy-mm-dd: 4 characters give the year, 7 the year
    // and month, anything else 10, the whole date.
    const int length = part == DatePart::Year ? 4 : part == DatePart::Month ? 7 : 10;
    // Both engines cut texts alike; only the function's name differs.
    return QStringLiteral("%1(%2, 1, %3)")
        .arg(isSqlite(m_kind) ? QStringLiteral("substr") : QStringLiteral("substring"), column)
        .arg(length);
}

QString SqlDialect::readLayoutVersion() const
{
    // SQLite keeps the version in the file's user_version; PostgreSQL keeps it in column Layout of
    // table lanshi_book.
    return isSqlite(m_kind) ? QStringLiteral("PRAGMA user_version")
                            : QStringLiteral("select Layout from lanshi_book");
}

QString SqlDialect::writeLayoutVersion(int version) const
{
    return isSqlite(m_kind) ? QStringLiteral("PRAGMA user_version = %1").arg(version)
                            : QStringLiteral("update lanshi_book set Layout = %1").arg(version);
}

QString SqlDialect::continueKeyAfterRows(const QString& table, const QString& keyColumn) const
{
    // An empty text for SQLite, where no sequence is set.
    if (isSqlite(m_kind))
        return {};
    // The identity's sequence, named by the table (folded as any name) and the column (as stored).
    return QStringLiteral(
               "select setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%3), 0) + 1, false) "
               "from %1")
        .arg(table, keyColumn.toLower(), keyColumn);
}

QString SqlDialect::countTables() const
{
    // The table name is bound; PostgreSQL compares it lower-cased, as it keeps unquoted names
    // folded to lower case.
    return isSqlite(m_kind)
               ? QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?")
               : QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = "
                                "current_schema() and tablename = lower(?)");
}

} // namespace lanshi
