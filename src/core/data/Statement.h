#pragma once

#include "core/Result.h"
#include "core/text/BytesMap.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace lanshi {

class Database;
class StatementBackend;

/// One prepared statement on the program's connection: prepared once, bound, stepped and
/// finalised when it goes out of scope. Every step is checked; the first failure is shown once as
/// the data layer's three-line error report, and the statement stays failed until it is bound
/// again. The engine behind it (SQLite read straight through the connection's handle, or Qt's
/// driver) is chosen by the database; callers only see this class.
///
///     Statement select(db, "select Name from tb_PayUnit where ID > ?");
///     select.bind({10});
///     while (select.next())
///         names << select.text(0);
///     if (select.failed())
///         return Failure::database();
class Statement final {
public:
    /// Whether a failure is reported to the clerk (a rollback that finds no transaction is not).
    enum class Reporting { Report, Quiet };
    /// Whether the prepared statement ends with this object, or is kept on the connection for the
    /// next Statement of the same text: for the few statements every receipt runs again (the
    /// transaction's begin and commit, the inserts of a receipt). A kept statement is rewound
    /// when it is handed back, so it never holds a read of the database while it waits.
    enum class Preparation { Once, Kept };

    Statement(const Database& db, const QString& sql, Reporting reporting = Reporting::Report,
              Preparation preparation = Preparation::Once);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Binds the values to the "?" placeholders in order and rewinds the statement, so that a
    /// statement prepared once runs again with new values. Texts are never bound as NULL.
    bool bind(const QVariantList& values);
    /// Steps to the next row of a select: true while there is one, false at the end and after a
    /// failure (failed() tells them apart).
    bool next();
    /// Runs a statement to its end (a write, or a select whose rows are not wanted).
    bool exec();
    /// Rows changed by the last exec().
    int changes() const;
    /// True when preparing, binding or stepping failed.
    bool failed() const { return m_failed; }

    int columnCount() const;
    QString columnName(int column) const;
    /// The column's text; NULL gives an empty text, a real number its shortest form ("78", "2.5").
    QString text(int column) const;
    /// The column as a number; NULL gives 0.
    double number(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;
    /// The column as a typed value (text, integer, real number, or an invalid value for NULL).
    QVariant value(int column) const;
    /// As text(), for columns that repeat few values over many rows (paying units, payment types,
    /// names): equal texts share one string, so a long list holds each of them once.
    QString sharedText(int column);
    /// The column's text in UTF-8: the engine's own bytes where it keeps them so (valid until the
    /// next step), otherwise converted into scratch. For a pass over many rows that compares and
    /// counts texts before it keeps any of them.
    QByteArrayView utf8(int column, QByteArray& scratch) const;

private:
    void fail();

    const Database& m_db;
    std::unique_ptr<StatementBackend> m_backend;
    BytesMap<QString> m_shared; ///< the texts sharedText() gave, by their UTF-8 bytes
    QString m_keptSql;          ///< the text it is kept under; empty for a statement prepared once
    quint64 m_keptGeneration = 0;
    QString m_function;
    Reporting m_reporting;
    bool m_failed = false;
    bool m_done = false;
};

/// The first column of every row of a select, as text: the names of a pick list and the like.
Result<QStringList> SelectTexts(const Database& db, const QString& sql, const QVariantList& binds = {});

} // namespace lanshi
