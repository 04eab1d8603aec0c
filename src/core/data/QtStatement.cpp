/*
 * Adapts a Qt SQL query to the StatementBackend interface, so statements run over QSqlDatabase
 * connections. The constructor prepares the text, or on PostgreSQL keeps a statement that is no
 * row statement to run unprepared. bind resets the query and binds values by position. step runs
 * the query on its first call after a bind or reset, then walks the rows. An error the statement
 * sets itself (closed connection, values for an unprepared statement) takes precedence over the
 * driver's last error in error and errorClass.
 */
#include "core/data/StatementBackends.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace lanshi {

namespace {

// Maps the driver's error type to a class name for error reports; NoError and UnknownError both
// read as UnknownError.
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

QVariant toQt(const BoundValue& value)
{
    // Each alternative of BoundValue becomes the matching QVariant; any other becomes a null
    // QVariant, which Qt binds as SQL NULL.
    if (const auto* n = std::get_if<std::int64_t>(&value))
        return QVariant(qlonglong(*n));
    if (const auto* d = std::get_if<double>(&value))
        return QVariant(*d);
    if (const auto* t = std::get_if<QString>(&value))
        return QVariant(*t);
    return QVariant();
}

/// PostgreSQL prepares only reads and writes of rows: a transaction's begin and end and the
/// statements that lay out a book run as they are, without values.
bool runsUnprepared(const QSqlDatabase& connection, const QString& sql)
{
    if (connection.driverName() != QLatin1String("QPSQL"))
        return false;
    // Only the first word after leading blanks counts, whole and in any letter case: "  SELECT 1"
    // is prepared, while "BEGIN" or "create table …" runs unprepared.
    static const QRegularExpression rowStatement(
        QStringLiteral("^\\s*(select|insert|update|delete|with|values)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !rowStatement.match(sql).hasMatch();
}

class QtStatement final : public StatementBackend {
public:
    QtStatement(const QSqlDatabase& connection, const QString& sql) : m_query(connection)
    {
        // Qt reads PostgreSQL's forward-only results a row at a time, one result per connection:
        // a second statement run meanwhile would end the first one's rows. Its results are read
        // whole instead (the lists read pages of rows).
        m_query.setForwardOnly(connection.driverName() != QLatin1String("QPSQL"));
        if (!connection.isOpen())
            m_error = QStringLiteral("数据库未打开");
        else if (runsUnprepared(connection, sql))
            m_unprepared = sql;
        else
            m_prepared = m_query.prepare(sql);
        // An unprepared statement counts as prepared; a closed connection leaves this false.
        m_prepared = m_prepared || !m_unprepared.isEmpty();
    }

    bool prepared() const override { return m_prepared; }

    bool bind(const QVariantList& values) override
    {
        // finish releases the rows of the previous run; clearing m_executed makes the next step
        // execute anew.
        m_query.finish();
        m_executed = false;
        // An unprepared statement takes no values, so any value is refused; an empty list is
        // accepted.
        if (!m_unprepared.isEmpty() && !values.isEmpty()) {
            m_error = QStringLiteral("这条语句不接受参数");
            return false;
        }
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, toQt(ToBoundValue(values.at(i))));
        return true;
    }

    void reset() override
    {
        m_query.finish();
        m_executed = false;
    }

    Step step() override
    {
        if (!m_executed) {
            m_executed = true;
            // Only the first step after a bind or reset executes; later steps only advance through
            // the rows.
            if (!(m_unprepared.isEmpty() ? m_query.exec() : m_query.exec(m_unprepared)))
                return Step::Error;
            // The changed-row count is taken once, right after execution; a select keeps 0.
            m_changes = m_query.isSelect() ? 0 : m_query.numRowsAffected();
        }
        if (!m_query.isSelect())
            return Step::Done;
        if (m_query.next())
            return Step::Row;
        // next() is false both at the end and on a failed fetch; the driver's last error tells
        // them apart.
        return m_query.lastError().isValid() ? Step::Error : Step::Done;
    }

    int changes() const override { return m_changes; }
    int columnCount() const override { return m_query.record().count(); }
    QString columnName(int column) const override { return m_query.record().fieldName(column); }
    QString text(int column) const override
    {
        const QVariant v = m_query.value(column);
        return v.isNull() ? QString() : v.toString();
    }
    double number(int column) const override { return m_query.value(column).toDouble(); }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }
    bool isNull(int column) const override { return m_query.isNull(column); }
    QVariant value(int column) const override
    {
        const QVariant v = m_query.value(column);
        return v.isNull() ? QVariant() : v;
    }

    // Always false: this backend gives no direct UTF-8 view of a column.
    bool utf8(int, QByteArrayView*) const override { return false; }

    QString error() const override { return m_error.isEmpty() ? m_query.lastError().text() : m_error; }
    QString errorClass() const override
    {
        // An error set by the statement itself is always classed as a connection error.
        return m_error.isEmpty() ? errorClassName(m_query.lastError())
                                 : QStringLiteral("QSqlError::ConnectionError");
    }

private:
    QSqlQuery m_query;
    QString m_unprepared; ///< the text of a statement run as it is; empty for a prepared one
    bool m_prepared = false;
    // Whether the query has run since the last bind or reset.
    bool m_executed = false;
    int m_changes = 0;
    QString m_error;
};

} // namespace

// A backend is always made, even on a closed connection; prepared() and error() then tell of the
// failure.
std::unique_ptr<StatementBackend> MakeQtStatement(const QSqlDatabase& connection, const QString& sql)
{
    return std::make_unique<QtStatement>(connection, sql);
}

} // namespace lanshi
