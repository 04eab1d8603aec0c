#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

namespace lanshi {

class Database;
class QueryResult;

/// One row handed out by SelectRows; valid only inside the visitor.
class SelectedRow final {
public:
    /// The column's text; NULL gives an empty text.
    QString text(int column) const;
    /// The column as a number; NULL gives 0.
    double number(int column) const;

private:
    friend bool SelectRows(const Database&, const QString&, const QVariantList&,
                           const std::function<void(const SelectedRow&)>&);
    SelectedRow() = default;

    void* m_statement = nullptr;           // sqlite3_stmt* when read straight from SQLite
    const QueryResult* m_result = nullptr; // otherwise the rows of GetQuery
    int m_row = 0;
};

/// Runs a select on the program's connection and hands every row to visit, in order. For the big
/// lists (receipts, products): the rows are read straight from SQLite, without a QVariant per value,
/// when Qt's driver runs on the same SQLite library as this program, and through GetQuery otherwise.
/// Values are bound as GetQuery binds them. False when the select failed (reported as by GetQuery).
bool SelectRows(const Database& db, const QString& sql, const QVariantList& binds,
                const std::function<void(const SelectedRow&)>& visit);

/// Switches the direct reading off (and on again); for comparing both ways in tests.
void SetDirectSelectEnabled(bool enabled);

} // namespace lanshi
