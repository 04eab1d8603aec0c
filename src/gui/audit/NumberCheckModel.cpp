/*
 * Holds one NumberCheck and lists its rows. setCheck replaces the check whole inside a model
 * reset, cellText reads each column from the row's fields, and rowColor gives the base class a
 * text colour from the row's state.
 */
#include "gui/audit/NumberCheckModel.h"

#include "core/money/Money.h"

namespace lanshi {

NumberCheckModel::NumberCheckModel(QObject* parent)
    : AuditTableModel({{u"编号", 170},
                       {u"状态", 70},
                       {u"日期", 95},
                       {u"金额", 90},
                       {u"操作人", 80},
                       {u"时间", 150},
                       {u"原因/说明", 420}},
                      parent)
{
}

void NumberCheckModel::setCheck(NumberCheck check)
{
    beginResetModel();
    m_check = std::move(check);
    endResetModel();
}

int NumberCheckModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_check.rows.size());
}

QString NumberCheckModel::cellText(int row, int column) const
{
    const NumberCheckRow& r = m_check.rows[size_t(row)];
    switch (Column(column)) {
    case ReceiptNO:
        return r.receiptNO;
    case State:
        return NumberStateName(r.state);
    case Date:
        return r.date;
    case Amount:
        // A row without an amount shows an empty cell rather than a zero.
        return r.amount ? MoneyText(*r.amount) : QString();
    case Actor:
        return r.actor;
    case Moment:
        return r.moment;
    case Note:
        return r.note;
    }
    return {};
}

QColor NumberCheckModel::rowColor(int row) const
{
    switch (m_check.rows[size_t(row)].state) {
    case NumberState::Missing:
        return QColor(0xc0, 0x10, 0x10);
    case NumberState::Voided:
    case NumberState::Deleted:
        return QColor(0x70, 0x70, 0x70);
    case NumberState::Issued:
        break;
    }
    // Issued rows fall through to an invalid colour, which the base class takes as the list's own.
    return {};
}

} // namespace lanshi
