#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <vector>

class QTableView;

namespace lanshi {

/// A read-only list of the audit windows: texts that may run over several lines show on one line
/// (their line breaks as "；"), the whole text in the cell's tooltip, wrapped; all cells left-aligned.
/// Subclasses hold the rows and give each cell's text.
class AuditTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        const char16_t* header;
        int width; ///< pixels
    };

    explicit AuditTableModel(std::vector<Column> columns, QObject* parent = nullptr);

    /// Gives the view's columns their widths.
    void applyColumnWidths(QTableView* view) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const final;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// The whole text of a cell; row and column are in range.
    virtual QString cellText(int row, int column) const = 0;

protected:
    /// The text colour of a row; invalid for the list's own.
    virtual QColor rowColor(int row) const;

private:
    std::vector<Column> m_columns;
};

} // namespace lanshi
