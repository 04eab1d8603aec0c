#include "TfrmLogin.h"

#include "LoginHelpers.h"
#include "LoginPictures.h"
#include "auth/DirectLogin.h"
#include "auth/UserLogin.h"
#include "common/AppContext.h"
#include "common/AppIcons.h"
#include "common/AppStyle.h"
#include "common/ClickableLabel.h"
#include "data/Database.h"
#include "data/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace lanshi {

namespace {

constexpr int kFieldLeft = 76;
constexpr int kFieldWidth = 334;
constexpr int kFieldHeight = 38;
constexpr int kUserTop = 122;
constexpr int kPasswordTop = 172;
constexpr int kDirectLoginTop = 222;
constexpr QSize kLoginButtonSize(334, 44);
constexpr int kLoginButtonTop = 262;
constexpr QSize kExitSize(24, 24);

const QString kLoginFailed =
    QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。");

} // namespace

TfrmLogin::TfrmLogin(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_context(context)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);

    m_imgBackground = new QLabel(this);
    m_imgBackground->setObjectName(QStringLiteral("imgBackground"));
    m_imgBackground->setScaledContents(true);

    buildPanel();
    FormCreate();
}

void TfrmLogin::buildPanel()
{
    m_spnlLoginUI = new QWidget(this);
    m_spnlLoginUI->setObjectName(QStringLiteral("spnlLoginUI"));
    m_spnlLoginUI->setFixedSize(kPanelWidth, kPanelHeight);

    const qreal dpr = devicePixelRatioF();
    m_imgLoginUI = new QLabel(m_spnlLoginUI);
    m_imgLoginUI->setObjectName(QStringLiteral("imgLoginUI"));
    m_imgLoginUI->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    m_imgLoginUI->setPixmap(
        SvgPixmap(QStringLiteral(":/lanshi/login/login-panel.svg"), QSize(kPanelWidth, kPanelHeight), dpr));

    auto* title = new QLabel(QStringLiteral("澜石票据助手"), m_spnlLoginUI);
    title->setObjectName(QStringLiteral("lblLoginTitle"));
    title->setFont(AppFont(22, true));
    title->setGeometry(90, 20, 300, 34);
    auto* subtitle = new QLabel(QStringLiteral("V3.0  用户登录"), m_spnlLoginUI);
    subtitle->setObjectName(QStringLiteral("lblLoginSubtitle"));
    subtitle->setFont(AppFont(13));
    subtitle->setGeometry(92, 56, 300, 22);

    m_cbUserName = new QComboBox(m_spnlLoginUI);
    m_cbUserName->setObjectName(QStringLiteral("cbUserName"));
    m_cbUserName->setFont(AppFont(16, true));
    m_cbUserName->setEditable(true);
    m_cbUserName->setInsertPolicy(QComboBox::NoInsert);
    // The style sheet gives the combo box's own edit box the window font unless it has its own.
    m_cbUserName->lineEdit()->setFont(AppFont(16, true));
    m_cbUserName->setGeometry(kFieldLeft, kUserTop, kFieldWidth, kFieldHeight);

    m_edtPWD = new QLineEdit(m_spnlLoginUI);
    m_edtPWD->setObjectName(QStringLiteral("edtPWD"));
    // Shows "*" for every character: the style sheet gives the character (see lanshi.qss).
    m_edtPWD->setEchoMode(QLineEdit::Password);
    m_edtPWD->setToolTip(QStringLiteral("初始密码为空"));
    m_edtPWD->setFont(AppFont(16, true));
    m_edtPWD->setGeometry(kFieldLeft, kPasswordTop, kFieldWidth, kFieldHeight);
    m_edtPWD->installEventFilter(this);

    m_chkDirectLogin = new QCheckBox(m_spnlLoginUI);
    m_chkDirectLogin->setObjectName(QStringLiteral("chkDirectLogin"));
    m_chkDirectLogin->setChecked(false);
    m_chkDirectLogin->setGeometry(kFieldLeft, kDirectLoginTop, 20, 24);

    m_lblDirectLoginTxt = new ClickableLabel(m_spnlLoginUI);
    m_lblDirectLoginTxt->setObjectName(QStringLiteral("lblDirectLoginTxt"));
    m_lblDirectLoginTxt->setText(QStringLiteral("下次直接进入系统"));
    m_lblDirectLoginTxt->setCursor(Qt::PointingHandCursor);
    m_lblDirectLoginTxt->setGeometry(kFieldLeft + 24, kDirectLoginTop, 200, 24);
    connect(m_lblDirectLoginTxt, &ClickableLabel::clicked, this, &TfrmLogin::lblDirectLoginTxtClick);

    m_imgLogin = new ClickableLabel(m_spnlLoginUI);
    m_imgLogin->setObjectName(QStringLiteral("imgLogin"));
    m_imgLogin->setToolTip(QStringLiteral("登录"));
    m_imgLogin->setCursor(Qt::PointingHandCursor);
    m_imgLogin->setGeometry(QRect(QPoint(kFieldLeft, kLoginButtonTop), kLoginButtonSize));
    m_imgLogin->setPictures(LoginButtonPicture(kLoginButtonSize, false, dpr),
                            LoginButtonPicture(kLoginButtonSize, true, dpr));
    connect(m_imgLogin, &ClickableLabel::clicked, this, &TfrmLogin::imgLoginClick);

    m_imgExit = new ClickableLabel(m_spnlLoginUI);
    m_imgExit->setObjectName(QStringLiteral("imgExit"));
    m_imgExit->setToolTip(QStringLiteral("关闭"));
    m_imgExit->setCursor(Qt::PointingHandCursor);
    m_imgExit->setGeometry(QRect(QPoint(kPanelWidth - kExitSize.width() - 12, 12), kExitSize));
    m_imgExit->setPictures(SvgPixmap(QStringLiteral(":/lanshi/login/login-close.svg"), kExitSize, dpr),
                           SvgPixmap(QStringLiteral(":/lanshi/login/login-close-hover.svg"), kExitSize, dpr));
    connect(m_imgExit, &ClickableLabel::clicked, this, &TfrmLogin::imgExitClick);

    // Only the three boxes take the focus, in this order.
    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle),
                       static_cast<QWidget*>(m_lblDirectLoginTxt), static_cast<QWidget*>(m_imgLogin),
                       static_cast<QWidget*>(m_imgExit), static_cast<QWidget*>(m_imgLoginUI)})
        w->setFocusPolicy(Qt::NoFocus);
    setTabOrder(m_cbUserName, m_edtPWD);
    setTabOrder(m_edtPWD, m_chkDirectLogin);
}

void TfrmLogin::FormCreate()
{
    if (m_context.db && m_context.db->isOpen())
        BindActiveUserNames(m_cbUserName, *m_context.db);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    m_spnlLoginUI->move((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2);
}

void TfrmLogin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_imgBackground->setGeometry(rect());
    m_imgBackground->setPixmap(
        SvgPixmap(QStringLiteral(":/lanshi/login/login-background.svg"), size(), devicePixelRatioF()));
    m_imgBackground->lower();
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmLogin::FormShow()
{
    m_edtPWD->setFocus();
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    // Keys the focused box left alone arrive here; Enter logs in only from the window itself.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() != nullptr && focusWidget() != this) {
        event->accept();
        return;
    }
    FormKeyDown(event);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edtPWD && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FormKeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        imgLoginClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmLogin::imgLoginClick()
{
    if (CheckLogin())
        accept();
}

void TfrmLogin::imgExitClick()
{
    m_exitChosen = true;
    emit exitClicked();
    done(QDialog::Rejected);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void TfrmLogin::lblDirectLoginTxtClick()
{
    m_chkDirectLogin->setChecked(!m_chkDirectLogin->isChecked());
}

void TfrmLogin::reject()
{
    // Only a login or the exit picture ends this window.
}

bool TfrmLogin::CheckLogin()
{
    if (!m_context.db)
        return false;
    const LoginCheck check = CheckLoginAccount(*m_context.db, m_cbUserName->currentText(), m_edtPWD->text());
    switch (check.outcome) {
    case LoginCheck::Outcome::Accepted:
        m_context.session.CurrentUserName = check.account.UserName;
        m_context.session.CurrentPower = check.account.Power;
        emit loggedIn(check.account);
        // A login that cannot store the choice still succeeds.
        static_cast<void>(SetDirectLogin(*m_context.db, m_chkDirectLogin->isChecked()));
        return true;
    case LoginCheck::Outcome::Refused:
        ShowError(kLoginFailed);
        m_edtPWD->clear();
        m_edtPWD->setFocus();
        return false;
    case LoginCheck::Outcome::Failed:
        break;
    }
    return false;
}

} // namespace lanshi
