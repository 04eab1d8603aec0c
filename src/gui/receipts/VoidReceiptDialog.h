#pragma once

#include "core/Result.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace lanshi {

/// The question "dlgVoidReceipt" before a receipt is voided: which receipt, what voiding means,
/// and the reason, chosen from the usual ones or typed. "作废" hands the reason to the action;
/// without a reason, or when the action refuses, the box says why in red and stays open. Esc and
/// "取消" void nothing. Opened with open(): it never blocks the window behind it.
class VoidReceiptDialog final : public QDialog {
    Q_OBJECT
public:
    using Action = std::function<Status(const QString& reason)>;

    /// receipt describes the receipt for the clerk ("R20150913001，2015-09-13，￥1,280.00").
    VoidReceiptDialog(const QString& receipt, Action action, QWidget* parent);

    /// The reason as typed, without blanks at its ends.
    QString reason() const;

public slots:
    void accept() override;

private:
    Action m_action;
    QComboBox* m_cbReason = nullptr;
    QLabel* m_lblMsg = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

} // namespace lanshi
