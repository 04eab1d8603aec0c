/*
 * Feeds the log window's table with five fixed columns: setRows swaps the whole row list inside a
 * model reset so that the proxy and the view read it again, and each cell's text comes straight
 * from the matching LogRow field.
 */
#include "gui/audit/LogTableModel.h"

namespace lanshi {

LogTableModel::LogTableModel(QObject* parent)
    : AuditTableModel({{u"时间", 150}, {u"用户", 90}, {u"操作", 100}, {u"收据编号", 140}, {u"内容", 560}},
                      parent)
{
}

void LogTableModel::setRows(std::vector<LogRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int LogTableModel::rowOfId(qint64 id) const
{
    // Scans in model order, not the view's sorted order, and returns the first row with that ID.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].id == id)
            return int(r);
    }
    return -1;
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString LogTableModel::cellText(int row, int column) const
{
    const LogRow& r = m_rows[size_t(row)];
    switch (Column(column)) {
    case Time:
        return r.logTime;
    case User:
        return r.userName;
    case Kind:
        return r.kindName();
    case ReceiptNO:
        return r.receiptNO;
    case Details:
        return r.details;
    }
    // A column number outside the enum gives an empty text.
    return {};
}

} // namespace lanshi
