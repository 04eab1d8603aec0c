/*
 * Serves a table view from a fixed column list: cellText supplies the contents and rowCount the
 * rows. This base turns them into single-line display text, wrapping tooltips, left alignment,
 * header labels and the column widths the view applies. rowColor here returns an invalid colour,
 * which data() turns into no foreground at all.
 */
#include "gui/audit/AuditTableModel.h"

#include <QTableView>
#include <QTextDocument>

namespace lanshi {

AuditTableModel::AuditTableModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void AuditTableModel::applyColumnWidths(QTableView* view) const
{
    // Column c of the view gets the pixel width of entry c in the list.
    for (size_t c = 0; c < m_columns.size(); ++c)
        view->setColumnWidth(int(c), m_columns[c].width);
}

int AuditTableModel::columnCount(const QModelIndex& parent) const
{
    // Only the invalid root index has columns, as a flat table has no children under a valid
    // parent.
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant AuditTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        QString text = cellText(index.row(), index.column());
        // Line breaks become the full-width semicolon so a cell stays on one line: "a\r\nb" shows
        // as "a；b". Replacing "\r\n" before "\n" keeps a stray "\r" from being left.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("；"));
        text.replace(QLatin1Char('\n'), QStringLiteral("；"));
        return text;
    }
    case Qt::ToolTipRole: {
        // Rich text, so that a long line wraps instead of running off the screen.
        const QString text = cellText(index.row(), index.column());
        // Empty text returns an invalid value, so the cell has no tooltip.
        return text.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole: {
        const QColor color = rowColor(index.row());
        // An invalid colour gives an invalid value, leaving the view's default text colour.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

QVariant AuditTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(m_columns[size_t(section)].header);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QColor AuditTableModel::rowColor(int) const
{
    return {};
}

} // namespace lanshi
