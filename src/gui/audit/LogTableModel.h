#pragma once

#include "core/audit/OperationLog.h"
#include "gui/audit/AuditTableModel.h"

#include <vector>

namespace lanshi {

/// The rows of the operation log as the log window lists them.
class LogTableModel final : public AuditTableModel {
    Q_OBJECT
public:
    enum Column { Time, User, Kind, ReceiptNO, Details };

    explicit LogTableModel(QObject* parent = nullptr);

    void setRows(std::vector<LogRow> rows);
    const std::vector<LogRow>& rows() const { return m_rows; }
    /// The row holding the log entry with that ID; -1 when it is not listed.
    int rowOfId(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QString cellText(int row, int column) const override;

private:
    std::vector<LogRow> m_rows;
};

} // namespace lanshi
