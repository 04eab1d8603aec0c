/*
 * Stores statistics cells row by row in one flat vector without the row number column, and reads
 * them as screen text, numbers or cents by each column's kind. Money cells hold cents as doubles
 * and are rounded with llround whenever read. The free functions turn amounts into cents, and
 * cents or quantities into text.
 */
#include "core/stats/StatTable.h"

#include "core/money/Money.h"

#include <cmath>
#include <cstdlib>

namespace lanshi {

// The row number column is never stored, as it comes from the row index, so m_width is one less
// than the column count; the assertion requires that column to exist and come first.
StatTable::StatTable(std::vector<StatColumn> columns, int labelColumn, int valueColumn)
    : m_columns(std::move(columns)), m_width(m_columns.size() - 1), m_labelColumn(labelColumn),
      m_valueColumn(valueColumn)
{
    Q_ASSERT(!m_columns.empty() && m_columns.front().kind == StatKind::RowNumber);
}

void StatTable::addRow(std::initializer_list<StatValue> values)
{
    Q_ASSERT(values.size() == m_width);
    m_cells.insert(m_cells.end(), values);
}

QString StatTable::text(int row, int column) const
{
    switch (kind(column)) {
    case StatKind::RowNumber:
        return QString::number(row + 1);
    case StatKind::Text:
    case StatKind::Date:
        return cell(row, column).text;
    case StatKind::Money:
        // Money cells hold cents, so 123450 shows as "1234.50".
        return CentsText(std::llround(cell(row, column).number));
    case StatKind::Quantity:
        return QuantityText(cell(row, column).number);
    case StatKind::Count:
        return QString::number(std::llround(cell(row, column).number));
    }
    return {};
}

double StatTable::number(int row, int column) const
{
    switch (kind(column)) {
    case StatKind::RowNumber:
        return row + 1;
    case StatKind::Text:
    case StatKind::Date:
        return 0;
    case StatKind::Money:
        // Money cells hold cents: 123450 gives 1234.5 units.
        return double(cents(row, column)) / 100.0;
    case StatKind::Quantity:
    case StatKind::Count:
        return cell(row, column).number;
    }
    return 0;
}

qint64 StatTable::cents(int row, int column) const
{
    return std::llround(cell(row, column).number);
}

qint64 StatTable::totalCents() const
{
    qint64 total = 0;
    // A value column of 0 or less, or one that is not money, gives a total of 0.
    if (m_valueColumn <= 0 || kind(m_valueColumn) != StatKind::Money)
        return total;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        total += cents(row, m_valueColumn);
    return total;
}

qint64 MoneyCents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // Stored amounts are already whole cents: their hundredfold lies next to a whole number, where
    // the money text rounds the same way. Only other values need the money text's own rounding.
    const double hundredfold = amount * 100.0;
    // Hundredfolds beyond 1e13 skip the nearness test and go through the money text. Below it, an
    // amount such as 12.34, whose hundredfold lies within 1e-4 of 1234, gives 1234 directly.
    if (std::fabs(hundredfold) < 1e13) {
        const double nearest = std::round(hundredfold);
        if (std::fabs(hundredfold - nearest) < 1e-4)
            return qint64(nearest);
    }
    // The money text with its point removed is read as a whole number, so a text of "1234.57"
    // becomes 123457.
    QString text = MoneyText(amount);
    text.remove(QLatin1Char('.'));
    return text.toLongLong();
}

QString CentsText(qint64 cents)
{
    const bool negative = cents < 0;
    // Negation is done as -(cents+1), then +1 in unsigned arithmetic, so the lowest qint64 is
    // never negated directly. For example, -5 gives 4+1=5, shown as "-0.05".
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString text = QString::number(magnitude / 100);
    const int hundredths = int(magnitude % 100);
    text += QLatin1Char('.');
    text += QLatin1Char(char('0' + hundredths / 10));
    text += QLatin1Char(char('0' + hundredths % 10));
    return negative ? QLatin1Char('-') + text : text;
}

QString QuantityText(double quantity)
{
    if (!std::isfinite(quantity))
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise, so 0.1+0.2 shows as "0.3". Exponent forms such
    // as "1e+20" are redone with six fixed decimals, and trailing zeros and the point are cut;
    // 1e-7 thus becomes "0".
    QString text = QString::number(quantity, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(quantity, 'f', 6);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace lanshi
