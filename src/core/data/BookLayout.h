#pragma once

#include "core/data/ServerConnection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace lanshi {

/// The layout of the receipt book, declared once: its tables, columns, keys, indexes, which texts
/// compare without regard to letter case, the rules the engine keeps itself (the kept count of
/// the receipts, the operation log that only grows, the search index of the products) and the
/// rows a new book starts with. The statements of either engine are made from it; each part
/// names the layout version that brought it, so the steps from an older book are made from it too.
namespace layout {

enum class Type { Integer, Real, Text };
enum class Key { None, Primary, PrimaryAutoIncrement };

struct Column {
    QString name;
    Type type = Type::Text;
    Key key = Key::None;
    bool notNull = true;
    /// The default as written in a statement ("''", "0"); empty: none.
    QString defaultValue;
    /// Letters A-Z compare in either case (SQLite's NOCASE).
    bool noCase = false;
    /// A condition every value must meet; empty: none.
    QString check;
    int since = 1;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    int since = 1;
};

struct IndexColumn {
    QString name;
    bool noCase = false;
};

struct Index {
    QString name;
    QString table;
    std::vector<IndexColumn> columns;
    bool unique = false;
    int since = 1;
};

/// Rows the engine refuses to change or delete once written.
struct AppendOnly {
    QString table;
    QString noUpdateTrigger;
    QString noUpdateMessage;
    QString noDeleteTrigger;
    QString noDeleteMessage;
    int since = 1;
};

/// A one-row table holding how many rows another table has, kept by the engine as rows come and go.
struct KeptCount {
    QString countTable;
    QString countColumn;
    QString countedTable;
    QString insertTrigger;
    QString deleteTrigger;
    int since = 1;
};

/// The search index of texts of a table: every run of three characters, letters A-Z folded.
struct SearchIndex {
    QString name;
    QString table;
    QString key;
    QStringList columns;
    QString insertTrigger;
    QString updateTrigger;
    QString deleteTrigger;
    int since = 1;
};

/// Rows a new book starts with.
struct Rows {
    QString table;
    QStringList columns;
    std::vector<QVariantList> rows;
};

struct Book {
    std::vector<Table> tables;
    std::vector<Index> indexes;
    std::vector<AppendOnly> appendOnly;
    std::vector<KeptCount> keptCounts;
    std::vector<SearchIndex> searchIndexes;
    std::vector<Rows> rows;
};

/// The layout of this program's books.
const Book& TheBook();

/// A column's name as the engine reads it in a statement: a word the engines keep for themselves
/// ("index") is quoted, the others stand as they are.
QString ColumnName(BookKind kind, const QString& identifier);

/// The statements that make a new book on the engine, its supplied rows included (the
/// administrator, whose password hash the caller makes, is not among them), and on PostgreSQL the
/// book's own functions and its mark. The layout version is set by the caller.
QStringList NewBookStatements(BookKind kind);

/// The statements that bring a book from the layout before toVersion to toVersion.
QStringList StepStatements(BookKind kind, int toVersion);

/// The names of the tables, of the indexes and of the search index with its triggers, as SQLite
/// names them, in the order a new book creates them.
QStringList TableNames();
QStringList IndexNames();
QStringList SearchIndexNames();

} // namespace layout

} // namespace lanshi
