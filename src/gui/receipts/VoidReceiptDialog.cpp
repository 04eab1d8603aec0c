/*
 * Builds the void-receipt question: a plain-text note naming the receipt and what voiding means,
 * an editable list of usual reasons with none chosen, a red message line and the buttons "作废" and
 * "取消". The overridden accept() is the only path to closing with success. It refuses a reason that
 * is empty after trimming, then passes the reason to the action. The dialog closes only when the
 * returned Status is true; otherwise the status's error goes to the red line.
 */
#include "gui/receipts/VoidReceiptDialog.h"

#include "core/receipts/ReceiptRecords.h"
#include "core/text/Blanks.h"
#include "gui/common/FormControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanshi {

VoidReceiptDialog::VoidReceiptDialog(const QString& receipt, Action action, QWidget* parent)
    : QDialog(parent), m_action(std::move(action))
{
    setObjectName(QStringLiteral("dlgVoidReceipt"));
    setWindowTitle(QStringLiteral("作废收据"));
    auto* layout = new QVBoxLayout(this);

    QLabel* what =
        MakeLabel(QStringLiteral("lblVoidWhat"),
                  QStringLiteral("将作废收据：%1\n\n作废的收据仍然保留，可以查看和打印（带“作废”印记），"
                                 "但不能修改，也不计入统计。作废会记入操作日志。")
                      .arg(receipt),
                  this);
    // Plain text, so a receipt description is shown as typed and never read as rich text.
    what->setTextFormat(Qt::PlainText);
    what->setWordWrap(true);
    layout->addWidget(what);

    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(QStringLiteral("lblVoidReason"), QStringLiteral("作废原因："), this));
    m_cbReason = new QComboBox(this);
    m_cbReason->setObjectName(QStringLiteral("cbVoidReason"));
    m_cbReason->setEditable(true);
    // A typed reason stays in the edit box only and is never added to the list of usual reasons.
    m_cbReason->setInsertPolicy(QComboBox::NoInsert);
    m_cbReason->addItems(UsualVoidReasons());
    // With no item chosen the text starts empty, so accept() refuses until a reason is picked or
    // typed.
    m_cbReason->setCurrentIndex(-1);
    m_cbReason->lineEdit()->setPlaceholderText(QStringLiteral("选择或输入原因（必填）"));
    m_cbReason->setMinimumWidth(320);
    row->addWidget(m_cbReason, 1);
    layout->addLayout(row);

    m_lblMsg = MakeLabel(QStringLiteral("lblMsg"), QString(), this);
    m_lblMsg->setTextFormat(Qt::PlainText);
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setStyleSheet(QStringLiteral("color: #c00000;"));
    layout->addWidget(m_lblMsg);

    m_btnOk = new QPushButton(QStringLiteral("作废"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    connect(m_btnOk, &QPushButton::clicked, this, &VoidReceiptDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &VoidReceiptDialog::reject);
    // Any edit of the reason clears an earlier refusal or error from the red line.
    connect(m_cbReason, &QComboBox::editTextChanged, m_lblMsg, &QLabel::clear);
    m_cbReason->setFocus();
}

QString VoidReceiptDialog::reason() const
{
    return TrimBlanks(m_cbReason->currentText());
}

void VoidReceiptDialog::accept()
{
    // reason() trims, so a reason made only of blanks counts as empty here.
    if (reason().isEmpty()) {
        m_lblMsg->setText(QStringLiteral("请选择或输入作废原因。"));
        m_cbReason->setFocus();
        return;
    }
    // The reason is read again after the check; with no action set, a default-constructed Status
    // is tested instead.
    const Status done = m_action ? m_action(reason()) : Status();
    if (!done) {
        m_lblMsg->setText(done.error());
        m_cbReason->setFocus();
        return;
    }
    // Reached only with a reason and a successful action.
    QDialog::accept();
}

} // namespace lanshi
