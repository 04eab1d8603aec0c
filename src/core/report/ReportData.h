#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lanshi::report {

/// The rows of one data source: named columns (letter case ignored when looked up) and rows of
/// values. Values are plain: text, numbers, or date-times (also as "yyyy-MM-dd HH:mm:ss" text).
class ReportDataSet final {
public:
    ReportDataSet() = default;
    explicit ReportDataSet(QStringList columns);

    /// Appends a row; missing values at the end are empty, surplus ones are dropped.
    void addRow(QVariantList values);

    const QStringList& columns() const { return m_columns; }
    int rowCount() const { return int(m_rows.size()); }
    /// The column's position, letter case ignored; -1 when there is none.
    int columnIndex(const QString& column) const;
    /// The value in a row, or an invalid QVariant when row or column does not exist.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const { return value(row, columnIndex(column)); }

private:
    QStringList m_columns;
    QHash<QString, int> m_index; ///< lower-case name → position
    QList<QVariantList> m_rows;
};

/// Everything a template is filled with: data sources by name (frxDsSetting, frxDsMain,
/// frxDsDetail for receipts) and pictures by the name of the picture object they go into
/// ("PicLogo"). Knows nothing of where the values came from.
class ReportData final {
public:
    /// Sets (or replaces) a data source; names compare without regard to letter case.
    void setDataSet(const QString& name, ReportDataSet dataSet);
    /// The data source, or nullptr when none has that name.
    const ReportDataSet* dataSet(const QString& name) const;

    /// A picture for the picture object of that name, instead of the one the template holds.
    void setImage(const QString& objectName, QImage image);
    /// The picture given for an object; a null image when none was.
    QImage image(const QString& objectName) const;

private:
    QHash<QString, ReportDataSet> m_sets;
    QHash<QString, QImage> m_images;
};

} // namespace lanshi::report
