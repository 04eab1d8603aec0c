#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace lanshi {

/// The rows of one select, read by row and by column name (letter case ignored).
/// A NULL value reads as empty text and as zero. A failed select gives a closed result with no rows.
class QueryResult final {
public:
    QueryResult() = default;
    QueryResult(QStringList columns, std::vector<QVariant> cells);

    bool isOpen() const { return m_open; }
    int rowCount() const { return m_columns.isEmpty() ? 0 : int(m_cells.size() / size_t(m_columns.size())); }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columns() const { return m_columns; }
    /// Position of a column by name, letter case ignored; -1 when the result has no such column.
    int columnIndex(const QString& name) const;

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const { return value(row, columnIndex(column)); }
    QString text(int row, int column) const;
    QString text(int row, const QString& column) const { return text(row, columnIndex(column)); }
    double toDouble(int row, const QString& column) const;
    qint64 toInt(int row, const QString& column) const;

private:
    bool m_open = false;
    QStringList m_columns;
    QHash<QString, int> m_index;
    std::vector<QVariant> m_cells; // row-major
};

} // namespace lanshi
