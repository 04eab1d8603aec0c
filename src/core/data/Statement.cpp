/*
 * Carries a Statement through prepare, bind, step and read, on top of whichever StatementBackend
 * the Database hands out, and reports failures through the data layer's error report. A Kept
 * statement is taken from the Database. It is rewound and handed back when destroyed, but only if
 * it was prepared and the kept generation is unchanged. m_failed and m_done stop stepping until
 * bind() clears them.
 */
#include "core/data/Statement.h"

#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "core/data/StatementBackend.h"

namespace lanshi {

namespace {

/// The function named in the error report: the data layer's select or its write.
QString reportedFunction(const QString& sql)
{
    // The first six characters decide: "  SELECT id" gives GetQuery, while "insert" or "with ..."
    // gives ExecSql.
    const QString head = sql.trimmed().left(6);
    return head.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 ? QStringLiteral("GetQuery")
                                                                           : QStringLiteral("ExecSql");
}

} // namespace

Statement::Statement(const Database& db, const QString& sql, Reporting reporting, Preparation preparation)
    : m_db(db),
      m_backend(preparation == Preparation::Kept ? db.takeKeptStatement(sql) : db.prepareStatement(sql)),
      m_keptSql(preparation == Preparation::Kept ? sql : QString()), m_keptGeneration(db.keptGeneration()),
      m_function(reportedFunction(sql)), m_reporting(db.isQuiet() ? Reporting::Quiet : reporting)
{
    // A statement that could not be prepared is failed from the start, so next() and exec() return
    // false at once.
    if (!m_backend->prepared())
        fail();
}

Statement::~Statement()
{
    // The statement is finalised with this object, not handed back, when it was prepared once, was
    // never prepared, or was taken before the database's kept generation changed.
    if (m_keptSql.isEmpty() || !m_backend->prepared() || m_keptGeneration != m_db.keptGeneration())
        return;
    m_backend->reset();
    m_db.keepStatement(m_keptSql, std::move(m_backend), m_keptGeneration);
}

void Statement::fail()
{
    // Every failure is noted on the database. Only the first since the last bind is shown to the
    // clerk, or kept as text when the database is quiet.
    m_db.noteFailure();
    if (!m_failed && m_reporting == Reporting::Report)
        ShowErrorReport(m_function, m_backend->errorClass(), m_backend->error());
    else if (!m_failed && m_db.isQuiet())
        m_db.keepErrorReport(ErrorReportText(m_function, m_backend->errorClass(), m_backend->error()));
    m_failed = true;
}

bool Statement::bind(const QVariantList& values)
{
    if (!m_backend->prepared())
        return false;
    // Clearing both flags lets a failed or finished statement run again with the new values.
    m_failed = false;
    m_done = false;
    if (!m_backend->bind(values)) {
        fail();
        return false;
    }
    return true;
}

bool Statement::next()
{
    // Once the statement is at its end or has failed, it is not stepped again until bind() rewinds
    // it.
    if (m_failed || m_done)
        return false;
    switch (m_backend->step()) {
    case StatementBackend::Step::Row:
        return true;
    case StatementBackend::Step::Done:
        m_done = true;
        return false;
    case StatementBackend::Step::Error:
        break;
    }
    fail();
    return false;
}

bool Statement::exec()
{
    while (next()) {
    }
    return !m_failed;
}

int Statement::changes() const
{
    return m_backend->changes();
}

int Statement::columnCount() const
{
    return m_backend->columnCount();
}

QString Statement::columnName(int column) const
{
    return m_backend->columnName(column);
}

QString Statement::text(int column) const
{
    return m_backend->text(column);
}

double Statement::number(int column) const
{
    return m_backend->number(column);
}

qint64 Statement::integer(int column) const
{
    return m_backend->integer(column);
}

bool Statement::isNull(int column) const
{
    return m_backend->isNull(column);
}

QVariant Statement::value(int column) const
{
    return m_backend->value(column);
}

QString Statement::sharedText(int column)
{
    // A column of mostly different texts would only fill the pool: it stops growing.
    constexpr qsizetype kPoolLimit = 4096;
    QByteArrayView bytes;
    if (!m_backend->utf8(column, &bytes))
        return m_backend->text(column);
    // The lookup uses the engine's bytes directly, so a repeated text costs no UTF-8 decoding;
    // only a new text is decoded.
    const std::string_view key = BytesOf(bytes);
    if (const auto found = m_shared.find(key); found != m_shared.end())
        return found->second;
    const QString text = QString::fromUtf8(bytes);
    // Past 4096 entries, new texts are still returned but are no longer pooled.
    if (m_shared.size() < size_t(kPoolLimit))
        m_shared.emplace(std::string(key), text);
    return text;
}

QByteArrayView Statement::utf8(int column, QByteArray& scratch) const
{
    QByteArrayView bytes;
    if (m_backend->utf8(column, &bytes))
        return bytes;
    // The returned view points into scratch, so it stays valid only while scratch is unchanged.
    scratch = m_backend->text(column).toUtf8();
    return scratch;
}

Result<QStringList> SelectTexts(const Database& db, const QString& sql, const QVariantList& binds)
{
    Statement select(db, sql);
    if (!select.bind(binds))
        return Failure::database();
    QStringList texts;
    while (select.next())
        texts << select.text(0);
    // A step failure ends the loop just as the end of rows does. failed() tells the two apart, so
    // a partial list is never returned.
    if (select.failed())
        return Failure::database();
    return texts;
}

} // namespace lanshi
