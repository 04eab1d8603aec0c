/*
 * Stores the tables and pictures a template is filled with, under lower-case keys so that every
 * lookup ignores case. Each row is resized to the column count when added, so value() only needs
 * bounds checks.
 */
#include "core/report/ReportData.h"

namespace lanshi::report {

ReportDataSet::ReportDataSet(QStringList columns) : m_columns(std::move(columns))
{
    // With duplicate names differing only in case, the later column wins the index.
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns[i].toLower(), i);
}

void ReportDataSet::addRow(QVariantList values)
{
    // Short rows are padded with invalid QVariants, long ones truncated.
    values.resize(m_columns.size());
    m_rows.append(std::move(values));
}

int ReportDataSet::columnIndex(const QString& column) const
{
    return m_index.value(column.toLower(), -1);
}

QVariant ReportDataSet::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QVariant();
    return m_rows[row][column];
}

void ReportData::setDataSet(const QString& name, ReportDataSet dataSet)
{
    m_sets.insert(name.toLower(), std::move(dataSet));
}

const ReportDataSet* ReportData::dataSet(const QString& name) const
{
    const auto it = m_sets.constFind(name.toLower());
    // The pointer refers into the hash; a later setDataSet may change the hash and invalidate it.
    return it == m_sets.constEnd() ? nullptr : &*it;
}

void ReportData::setImage(const QString& objectName, QImage image)
{
    m_images.insert(objectName.toLower(), std::move(image));
}

QImage ReportData::image(const QString& objectName) const
{
    return m_images.value(objectName.toLower());
}

} // namespace lanshi::report
