#pragma once

#include "core/data/ServerConnection.h"

#include <QString>
#include <QStringList>

namespace lanshi {

/// What the two engines of the book spell differently, in one place: the connection hands out
/// the one of its engine (Database::dialect()), and callers write their statements through it
/// instead of asking which engine they talk to.
///
/// Letter case: the book compares its text keys as SQLite's NOCASE does, folding only A-Z. On
/// PostgreSQL the function nocase(text) of the book folds exactly those letters; its indexes are
/// built on it.
class SqlDialect final {
public:
    static const SqlDialect& of(BookKind kind);

    BookKind kind() const { return m_kind; }

    /// The statement that opens a write transaction, taking the write lock at once where the engine
    /// would otherwise take it at the first write.
    QString beginWrite() const;

    /// "column = ?", letters A-Z matching in either case.
    QString equalsIgnoringCase(const QString& column) const;
    /// "column = ?", letter case counting even where the column ignores it.
    QString equalsExactly(const QString& column) const;
    /// "left = right" for two columns, letters A-Z matching in either case.
    QString columnsEqualIgnoringCase(const QString& left, const QString& right) const;
    /// The character of this code as an expression (a separator joined into a text).
    QString character(int code) const;
    /// "column like ?" with the escape character '\', letters A-Z matching in either case; bind a
    /// pattern from LikeContaining() or LikeStartingWith().
    QString likeIgnoringCase(const QString& column) const;
    /// The column as the list is ordered by it when letter case does not count.
    QString orderIgnoringCase(const QString& column) const;

    /// A pattern finding the text anywhere: "%" and "_" typed by the clerk are characters to find.
    static QString LikeContaining(const QString& text);
    /// A pattern finding texts that begin with the text.
    static QString LikeStartingWith(const QString& text);

    /// Inserts a row or, when a row of the same key is there (the key compared as the table
    /// declares it), changes its other columns: one placeholder per column, in the order given,
    /// the key first.
    QString upsert(const QString& table, const QString& key, const QStringList& columns) const;

    /// " limit ? offset ?": bind the rows of a page, then the rows before it.
    static QString page();

    /// The part of a stored date text ('yyyy-MM-dd HH:mm:ss') that a statistic groups by.
    enum class DatePart { Year, Month, Day };
    QString datePart(const QString& column, DatePart part) const;

    /// Whether the products' search index is a table of its own that a search joins (SQLite's
    /// full-text index) rather than indexes the engine uses for "like" by itself (PostgreSQL's
    /// trigram indexes).
    bool searchIndexIsTable() const { return m_kind == BookKind::Sqlite; }

    /// The layout version the book carries, as one row of one column; and the statement that sets
    /// it (a number of ours, never a value typed by anybody).
    QString readLayoutVersion() const;
    QString writeLayoutVersion(int version) const;
    /// After rows were written with their keys given: the statement that makes the engine number
    /// new rows of the table after them (empty where the engine does so by itself, as SQLite does).
    /// Plain names of the layout only.
    QString continueKeyAfterRows(const QString& table, const QString& keyColumn) const;
    /// A select counting the tables of this name (one bound value).
    QString countTables() const;

private:
    explicit SqlDialect(BookKind kind) : m_kind(kind) {}
    BookKind m_kind;
};

} // namespace lanshi
