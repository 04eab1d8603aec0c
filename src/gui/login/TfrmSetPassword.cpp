/*
 * Asks an administrator whose account has no password to type a new one twice, and stores it with
 * SetOwnPassword for the current session at the context's current time. The constructor lays out
 * the explanation, the two masked boxes, a red hint line and the two buttons. 设置密码 runs btnOKClick
 * and 以后再说 rejects the dialog. The dialog accepts only after a successful save, once the hub has
 * announced accountsChanged; any failure leaves it open with a hint.
 */
#include "gui/login/TfrmSetPassword.h"

#include "core/auth/UserAccounts.h"
#include "core/text/Blanks.h"
#include "gui/common/AppContext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanshi {

TfrmSetPassword::TfrmSetPassword(AppContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmSetPassword"));
    setWindowTitle(QStringLiteral("设置管理员密码"));
    // The dialog deletes itself when it closes, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* why = new QLabel(QStringLiteral("帐号 %1 还没有密码：任何人都能以管理员身份登录，修改和删除收据。\n"
                                          "请现在设置一个密码（区分大小写）。")
                               .arg(m_context.session.CurrentUserName),
                           this);
    why->setObjectName(QStringLiteral("lblWhy"));
    // Plain text, so the user name placed in the message is shown exactly as stored and never read
    // as markup.
    why->setTextFormat(Qt::PlainText);
    why->setWordWrap(true);
    m_edtPWD = new QLineEdit(this);
    m_edtPWD->setObjectName(QStringLiteral("edtPWD"));
    m_edtPWD->setEchoMode(QLineEdit::Password);
    m_edtConfPWD = new QLineEdit(this);
    m_edtConfPWD->setObjectName(QStringLiteral("edtConfPWD"));
    m_edtConfPWD->setEchoMode(QLineEdit::Password);
    m_lblMsg = new QLabel(this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setTextFormat(Qt::PlainText);
    m_lblMsg->setStyleSheet(QStringLiteral("color: #b3261e;"));
    m_btnOK = new QPushButton(QStringLiteral("设置密码"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, Enter in either password box presses 设置密码.
    m_btnOK->setDefault(true);
    m_btnLater = new QPushButton(QStringLiteral("以后再说"), this);
    m_btnLater->setObjectName(QStringLiteral("btnLater"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("新密码:"), m_edtPWD);
    fields->addRow(QStringLiteral("确认密码:"), m_edtConfPWD);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnLater);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(why);
    layout->addLayout(fields);
    layout->addWidget(m_lblMsg);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_btnOK, &QPushButton::clicked, this, &TfrmSetPassword::btnOKClick);
    connect(m_btnLater, &QPushButton::clicked, this, &QDialog::reject);
    m_edtPWD->setFocus();
}

void TfrmSetPassword::showHint(const QString& text)
{
    m_lblMsg->setText(text);
}

void TfrmSetPassword::btnOKClick()
{
    // The same blanks and comparison as the account window.
    if (TrimBlanks(m_edtPWD->text()) != TrimBlanks(m_edtConfPWD->text())) {
        showHint(QStringLiteral("提示: 两次输入的密码不相同！"));
        return;
    }
    const Status set = SetOwnPassword(*m_context.db, m_context.session, m_edtPWD->text(), m_context.now());
    if (!set) {
        // A failure marked as reported gets only the general hint; any other failure shows its own
        // error text.
        showHint(set.failure().reported() ? QStringLiteral("提示: 设置失败！") : set.error());
        return;
    }
    // Whoever listens on the hub hears of the change before the dialog closes.
    emit m_context.hub->accountsChanged();
    accept();
}

} // namespace lanshi
