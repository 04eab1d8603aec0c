#pragma once

#include "core/audit/NumberCheck.h"
#include "gui/audit/AuditTableModel.h"

namespace lanshi {

/// The lines of a number check as its window lists them; a missing number in red, a voided or
/// deleted one in grey.
class NumberCheckModel final : public AuditTableModel {
    Q_OBJECT
public:
    enum Column { ReceiptNO, State, Date, Amount, Actor, Moment, Note };

    explicit NumberCheckModel(QObject* parent = nullptr);

    void setCheck(NumberCheck check);
    const NumberCheck& check() const { return m_check; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QString cellText(int row, int column) const override;

protected:
    QColor rowColor(int row) const override;

private:
    NumberCheck m_check;
};

} // namespace lanshi
