#pragma once

#include <QAbstractTableModel>

#include <vector>

class QTableView;

namespace lanshi {

/// A read-only table of fixed columns, each with a header text and a width on screen; every cell
/// and header is centred. Subclasses hold the rows and give the cell values.
class ColumnTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct ColumnSpec {
        const char16_t* header;
        int width; ///< pixels
    };
    /// Typed values for sorting (numbers sort as numbers); DisplayRole where a subclass gives none.
    static constexpr int SortRole = Qt::UserRole;

    explicit ColumnTableModel(std::vector<ColumnSpec> columns, QObject* parent = nullptr);

    /// Gives the view's columns their widths.
    void applyColumnWidths(QTableView* view) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const final;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    /// The value of a cell for DisplayRole or SortRole; row and column are in range.
    virtual QVariant cellData(int row, int column, int role) const = 0;
    /// How a cell looks beyond its text: ForegroundRole, FontRole, ToolTipRole; nothing by default.
    virtual QVariant cellLook(int row, int column, int role) const
    {
        static_cast<void>(row);
        static_cast<void>(column);
        static_cast<void>(role);
        return {};
    }

private:
    std::vector<ColumnSpec> m_columns;
};

} // namespace lanshi
