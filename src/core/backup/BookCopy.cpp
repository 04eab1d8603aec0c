/*
 * Copies a whole book, table by table, from one database into another within one transaction of
 * the target, and compares both sides before committing. CopyBook first refuses a target that
 * already holds receipts or log entries. It then runs copyTable for every layout table except the
 * kept receipt count, and compares fingerprint results with sameFingerprint for every table. Any
 * failure returns before the commit, so nothing is committed unless every table was copied and
 * matched.
 */
#include "core/backup/BookCopy.h"

#include "core/data/BookLayout.h"
#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"

#include <QVariantList>

#include <cmath>

namespace lanshi {

namespace {

/// The table the engine keeps by itself as receipts come and go: never copied, counted again.
const QString kKeptCountTable = QStringLiteral("tb_ReceiptCount");

// The names are spelled for the engine of the given database, in the layout's column order, so the
// source and target lists line up position by position.
QStringList columnNames(const Database& db, const layout::Table& table)
{
    QStringList names;
    for (const layout::Column& column : table.columns)
        names << layout::ColumnName(db.kind(), column.name);
    return names;
}

Result<qint64> countRows(const Database& db, const QString& table)
{
    // The table name is put into the SQL text directly and is not bound as a parameter.
    Statement count(db, QStringLiteral("select count(*) from %1").arg(table));
    if (!count.next())
        return Failure::database();
    return count.integer(0);
}

/// The row count and the sum of every number column of a table, for comparing both sides.
Result<QList<double>> fingerprint(const Database& db, const layout::Table& table)
{
    // The first value is the row count, followed by one sum per non-text column in layout order;
    // coalesce turns the sum of an empty table into 0 instead of null.
    QStringList parts{QStringLiteral("count(*)")};
    for (const layout::Column& column : table.columns) {
        if (column.type != layout::Type::Text)
            parts << QStringLiteral("coalesce(sum(%1), 0)").arg(layout::ColumnName(db.kind(), column.name));
    }
    Statement select(db,
                     QStringLiteral("select %1 from %2").arg(parts.join(QStringLiteral(", ")), table.name));
    if (!select.next())
        return Failure::database();
    QList<double> values;
    for (int i = 0; i < parts.size(); ++i)
        values << select.number(i);
    return values;
}

bool sameFingerprint(const QList<double>& a, const QList<double>& b)
{
    // Lists of different length come from different sets of columns and never match.
    if (a.size() != b.size())
        return false;
    // The tolerance is 0.005 per value: sums of 1234.50 and 1234.504 match, while 1234.50 and
    // 1234.51 do not.
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Sums of amounts over many rows: equal to the cent, whatever order the engines add in.
        if (std::abs(a[i] - b[i]) > 0.005)
            return false;
    }
    return true;
}

Status copyTable(const Database& from, const Database& to, const layout::Table& table, qint64* copied)
{
    const QStringList names = columnNames(to, table);
    // The target's own rows, such as the rows a new book was supplied with, are deleted first, so
    // the copied keys cannot collide with them.
    Statement clear(to, QStringLiteral("delete from %1").arg(table.name));
    if (!clear.exec())
        return Failure::database();
    // The source is read ordered by its first column, so the rows reach the target in ascending
    // order of that column.
    Statement select(from, QStringLiteral("select %1 from %2 order by 1")
                               .arg(columnNames(from, table).join(QStringLiteral(", ")), table.name));
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    Statement insert(
        to, QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table.name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    while (select.next()) {
        QVariantList values;
        values.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            values << select.value(i);
        // The first bind or insert that fails stops the copy; the counter keeps the number of rows
        // inserted before it.
        if (!insert.bind(values) || !insert.exec())
            return Failure::database();
        ++*copied;
    }
    // This separates a read error from the normal end of the rows.
    if (select.failed())
        return Failure::database();
    // New rows are numbered after the copied ones.
    for (const layout::Column& column : table.columns) {
        // Only keyed integer columns get their numbering moved on; when the dialect returns empty
        // SQL, nothing is run for that column.
        if (column.key != layout::Key::None && column.type == layout::Type::Integer) {
            const QString sql = to.dialect().continueKeyAfterRows(table.name, column.name);
            if (!sql.isEmpty() && !Statement(to, sql).exec())
                return Failure::database();
        }
    }
    return {};
}

} // namespace

Result<BookCopyReport> CopyBook(const Database& from, const Database& to)
{
    // Both tables are checked before the transaction starts, so a refused target is left
    // untouched.
    for (const QString& table : {QStringLiteral("tb_ReceiptMain"), QStringLiteral("tb_OperationLog")}) {
        const Result<qint64> rows = countRows(to, table);
        if (!rows)
            return rows.failure();
        if (*rows > 0)
            return Failure::refused(
                QStringLiteral("目标数据库中已经有收据或操作日志，不会覆盖：只能复制到新建的数据库。"));
    }
    BookCopyReport report;
    Transaction transaction(to);
    if (!transaction.active())
        return Failure::database();
    for (const layout::Table& table : layout::TheBook().tables) {
        // The kept receipt count is not copied, but it is still compared in the fingerprint loop
        // below.
        if (table.name == kKeptCountTable)
            continue;
        qint64 copied = 0;
        // The first table that fails to copy ends the copy before anything is committed.
        if (const Status done = copyTable(from, to, table, &copied); !done)
            return done.failure();
        report.rows += copied;
        report.tables << QStringLiteral("%1: %2 行").arg(table.name).arg(copied);
    }
    // Both books, table by table: the same rows and the same sums, or nothing is kept.
    for (const layout::Table& table : layout::TheBook().tables) {
        // Each table is fingerprinted on both sides inside the still open transaction of the
        // target.
        const Result<QList<double>> source = fingerprint(from, table);
        const Result<QList<double>> target = fingerprint(to, table);
        if (!source || !target)
            return Failure::database();
        // A mismatch is reported as a conversion failure that names the table.
        if (!sameFingerprint(*source, *target))
            return Failure::conversion(
                QStringLiteral("复制后表 %1 的行数或合计与原数据库不同，没有复制。").arg(table.name));
    }
    // The commit happens only after every table has matched.
    if (!transaction.commit())
        return Failure::database();
    return report;
}

} // namespace lanshi
