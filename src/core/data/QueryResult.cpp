/*
 * Holds a select's column names and cells in one flat row-major list, with a lower-cased name
 * index for lookups by name.
 */
#include "core/data/QueryResult.h"

namespace lanshi {

QueryResult::QueryResult(QStringList columns, std::vector<QVariant> cells)
    : m_open(true), m_columns(std::move(columns)), m_cells(std::move(cells))
{
    // With duplicate names the later column wins, as insert replaces the earlier entry.
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns.at(i).toLower(), i);
}

int QueryResult::columnIndex(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant QueryResult::value(int row, int column) const
{
    // An unknown name arrives here as -1; any out-of-range position gives a null QVariant.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // Row r, column c sits at r × columnCount + c: row 2, column 1 of a 3-column result is cell 7.
    return m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
}

QString QueryResult::text(int row, int column) const
{
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

double QueryResult::toDouble(int row, const QString& column) const
{
    return value(row, column).toDouble();
}

qint64 QueryResult::toInt(int row, const QString& column) const
{
    return value(row, column).toLongLong();
}

} // namespace lanshi
