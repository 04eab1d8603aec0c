#pragma once

#include <QString>

#include <vector>

namespace lanshi {

/// What a column of a statistics table holds, which decides how it is shown and exported.
enum class StatKind {
    RowNumber, ///< 序号: the position of the row, from 1
    Text,
    /// a date as stored, shown and written as text: "2015-09-13 10:00:00", "2015-09-13" or the
    /// month "2015-09"; a chart sums rows dated so per day, week, month or year
    Date,
    Money,    ///< whole cents, shown as money text ("1234.50")
    Quantity, ///< a quantity, shown in its shortest form ("2.5", "12")
    Count     ///< a whole number of things (receipts)
};

/// A column of a statistics table: header, width on screen in pixels, kind.
struct StatColumn {
    const char16_t* header;
    int width;
    StatKind kind;
};

/// One cell as stored: the text of a text column, or the number of the others (cents for money).
struct StatValue {
    QString text;
    double number = 0;
};

/// A statistics result as the grids show it and the exports write it: fixed columns, the first
/// always 序号, and rows of values. The total of the money column is kept in whole cents, so that
/// the sum of many rows is exact.
class StatTable final {
public:
    StatTable() = default;
    /// columns[0] must be the row number; labelColumn and valueColumn feed the chart.
    StatTable(std::vector<StatColumn> columns, int labelColumn, int valueColumn);

    const std::vector<StatColumn>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_width == 0 ? 0 : int(m_cells.size() / m_width); }
    StatKind kind(int column) const { return m_columns[size_t(column)].kind; }
    /// True for the column drawn centred (序号); the others are left-aligned, as on screen.
    bool isCentred(int column) const { return kind(column) == StatKind::RowNumber; }
    /// True for the columns exported as numbers.
    bool isNumeric(int column) const
    {
        return kind(column) != StatKind::Text && kind(column) != StatKind::Date;
    }

    void reserve(size_t rows) { m_cells.reserve(rows * m_width); }
    /// Appends a row: one value per column after the row number, in column order.
    void addRow(std::initializer_list<StatValue> values);
    /// Appends an empty row and gives its values to fill (every column after the row number).
    StatValue* newRow()
    {
        m_cells.resize(m_cells.size() + m_width);
        return &m_cells[m_cells.size() - m_width];
    }

    /// The cell as shown on screen.
    QString text(int row, int column) const;
    /// The cell's number (money in units, not cents); 0 for a text cell.
    double number(int row, int column) const;
    /// A money cell in whole cents.
    qint64 cents(int row, int column) const;

    /// The column a chart labels its points with, and the column it draws.
    int labelColumn() const { return m_labelColumn; }
    int valueColumn() const { return m_valueColumn; }
    /// The sum of the chart's money column over all rows, in whole cents.
    qint64 totalCents() const;

    /// The receipts the conditions found: those counted, and the voided ones left out of every
    /// total (told apart beside the result).
    void setReceiptCounts(qint64 counted, qint64 voided)
    {
        m_countedReceipts = counted;
        m_voidedReceipts = voided;
    }
    qint64 countedReceipts() const { return m_countedReceipts; }
    qint64 voidedReceipts() const { return m_voidedReceipts; }

private:
    const StatValue& cell(int row, int column) const
    {
        return m_cells[size_t(row) * m_width + size_t(column) - 1];
    }

    std::vector<StatColumn> m_columns;
    size_t m_width = 0; ///< stored values per row: every column but the row number
    std::vector<StatValue> m_cells;
    int m_labelColumn = 0;
    int m_valueColumn = 0;
    qint64 m_countedReceipts = 0;
    qint64 m_voidedReceipts = 0;
};

/// Whole cents of an amount as its money text shows it (MoneyText's rounding).
qint64 MoneyCents(double amount);
/// Money text of whole cents: optional "-", digits, ".", two decimals.
QString CentsText(qint64 cents);
/// A quantity in its shortest plain form, never in exponent notation.
QString QuantityText(double quantity);

} // namespace lanshi
