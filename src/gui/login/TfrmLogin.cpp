#include "gui/login/TfrmLogin.h"

#include "core/auth/DirectLogin.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "core/text/Blanks.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppIcons.h"
#include "gui/common/AppStyle.h"
#include "gui/common/ClickableLabel.h"
#include "gui/login/LoginHelpers.h"
#include "gui/login/LoginPictures.h"
#include "gui/login/TfrmSetPassword.h"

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

/// A label that acts as a button: a pointing hand, a hint, its place on the panel.
ClickableLabel* pictureButton(QWidget* panel, const char* name, const QString& tip, const QRect& place)
{
    auto* button = new ClickableLabel(panel);
    button->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(place);
    return button;
}

} // namespace

TfrmLogin::TfrmLogin(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_context(context)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);

    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("imgBackground"));
    m_background->setScaledContents(true);

    buildPanel();
    FormCreate();
}

void TfrmLogin::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("spnlLoginUI"));
    m_panel->setFixedSize(kPanelWidth, kPanelHeight);

    const qreal dpr = devicePixelRatioF();
    m_panelPicture = new QLabel(m_panel);
    m_panelPicture->setObjectName(QStringLiteral("imgLoginUI"));
    m_panelPicture->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    m_panelPicture->setPixmap(
        SvgPixmap(QStringLiteral(":/lanshi/login/login-panel.svg"), QSize(kPanelWidth, kPanelHeight), dpr));

    auto* title = new QLabel(QStringLiteral("澜石票据助手"), m_panel);
    title->setObjectName(QStringLiteral("lblLoginTitle"));
    title->setFont(AppFont(22, true));
    title->setGeometry(90, 20, 300, 34);
    auto* subtitle = new QLabel(QStringLiteral("V3.0  用户登录"), m_panel);
    subtitle->setObjectName(QStringLiteral("lblLoginSubtitle"));
    subtitle->setFont(AppFont(13));
    subtitle->setGeometry(92, 56, 300, 22);

    buildFields();

    m_loginButton = pictureButton(m_panel, "imgLogin", QStringLiteral("登录"),
                                  QRect(QPoint(kFieldLeft, kLoginButtonTop), kLoginButtonSize));
    m_loginButton->setPictures(LoginButtonPicture(kLoginButtonSize, false, dpr),
                               LoginButtonPicture(kLoginButtonSize, true, dpr));
    connect(m_loginButton, &ClickableLabel::clicked, this, &TfrmLogin::imgLoginClick);

    m_exitButton = pictureButton(m_panel, "imgExit", QStringLiteral("关闭"),
                                 QRect(QPoint(kPanelWidth - kExitSize.width() - 12, 12), kExitSize));
    m_exitButton->setPictures(
        SvgPixmap(QStringLiteral(":/lanshi/login/login-close.svg"), kExitSize, dpr),
        SvgPixmap(QStringLiteral(":/lanshi/login/login-close-hover.svg"), kExitSize, dpr));
    connect(m_exitButton, &ClickableLabel::clicked, this, &TfrmLogin::imgExitClick);

    // Only the three boxes take the focus, in this order.
    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle),
                       static_cast<QWidget*>(m_directLoginText), static_cast<QWidget*>(m_loginButton),
                       static_cast<QWidget*>(m_exitButton), static_cast<QWidget*>(m_panelPicture)})
        w->setFocusPolicy(Qt::NoFocus);
    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_directLogin);
}

// The login name, the password and the direct-login box.
void TfrmLogin::buildFields()
{
    m_userName = new QComboBox(m_panel);
    m_userName->setObjectName(QStringLiteral("cbUserName"));
    m_userName->setFont(AppFont(16, true));
    m_userName->setEditable(true);
    m_userName->setInsertPolicy(QComboBox::NoInsert);
    // The style sheet gives the combo box's own edit box the window font unless it has its own.
    m_userName->lineEdit()->setFont(AppFont(16, true));
    m_userName->setGeometry(kFieldLeft, kUserTop, kFieldWidth, kFieldHeight);

    m_password = new QLineEdit(m_panel);
    m_password->setObjectName(QStringLiteral("edtPWD"));
    // Shows "*" for every character: the style sheet gives the character (see lanshi.qss).
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral("初始密码为空"));
    m_password->setFont(AppFont(16, true));
    m_password->setGeometry(kFieldLeft, kPasswordTop, kFieldWidth, kFieldHeight);
    m_password->installEventFilter(this);

    m_directLogin = new QCheckBox(m_panel);
    m_directLogin->setObjectName(QStringLiteral("chkDirectLogin"));
    m_directLogin->setChecked(false);
    m_directLogin->setGeometry(kFieldLeft, kDirectLoginTop, 20, 24);

    m_directLoginText = pictureButton(m_panel, "lblDirectLoginTxt", QString(),
                                      QRect(kFieldLeft + 24, kDirectLoginTop, 200, 24));
    m_directLoginText->setText(QStringLiteral("下次直接进入系统"));
    connect(m_directLoginText, &ClickableLabel::clicked, this, &TfrmLogin::lblDirectLoginTxtClick);
}

void TfrmLogin::FormCreate()
{
    if (m_context.db && m_context.db->isOpen())
        BindActiveUserNames(m_userName, *m_context.db);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    m_panel->move((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2);
}

void TfrmLogin::prepare(LoginPurpose purpose)
{
    m_purpose = purpose;
    m_exitChosen = false;
    if (purpose == LoginPurpose::SwitchUser && m_context.db && m_context.db->isOpen())
        BindActiveUserNames(m_userName, *m_context.db);
    m_password->clear();
    m_directLogin->setChecked(false);
    m_password->setFocus();
}

bool TfrmLogin::run(LoginPurpose purpose)
{
    prepare(purpose);
    return exec() == QDialog::Accepted;
}

void TfrmLogin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_background->setGeometry(rect());
    m_background->setPixmap(
        SvgPixmap(QStringLiteral(":/lanshi/login/login-background.svg"), size(), devicePixelRatioF()));
    m_background->lower();
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmLogin::FormShow()
{
    m_password->setFocus();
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
    if (watched == m_password && event->type() == QEvent::KeyPress) {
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
        // The login may show a message box: it opens once the key event has returned. A held
        // Enter asks once.
        if (!m_loginQueued) {
            m_loginQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_loginQueued = false;
                    imgLoginClick();
                },
                Qt::QueuedConnection);
        }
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
    if (m_purpose == LoginPurpose::SwitchUser) {
        // Nobody new logged in: the session and the status bar stay as they are.
        done(QDialog::Rejected);
        return;
    }
    m_exitChosen = true;
    emit exitClicked();
    done(QDialog::Rejected);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void TfrmLogin::lblDirectLoginTxtClick()
{
    m_directLogin->setChecked(!m_directLogin->isChecked());
}

void TfrmLogin::reject()
{
    // At start only a login or the exit picture ends this window.
    if (m_purpose == LoginPurpose::SwitchUser)
        imgExitClick();
}

bool TfrmLogin::CheckLogin()
{
    if (!m_context.db)
        return false;
    const Result<LoginAccount> account =
        LogIn(*m_context.db, m_userName->currentText(), m_password->text(), m_context.now());
    if (!account) {
        // A database failure has been reported already; a refusal is shown here.
        if (!account.failure().reported()) {
            ShowError(account.error());
            m_password->clear();
            m_password->setFocus();
        }
        return false;
    }
    m_context.session.CurrentUserName = account->UserName;
    m_context.session.CurrentPower = account->Power;
    emit loggedIn(account.value());
    // Every window that decides by the rights of the session reads them again.
    emit m_context.hub->userChanged();
    // A login that cannot store the choice still succeeds.
    static_cast<void>(SetDirectLogin(*m_context.db, m_directLogin->isChecked()));
    // An administrator without a password is asked for one at every such login, once this
    // window has closed; the question may be put off.
    if (m_context.session.isAdministrator() && TrimBlanks(m_password->text()).isEmpty()) {
        RunAfterEvent(this, [this] {
            auto* offer = new TfrmSetPassword(m_context, parentWidget());
            offer->setWindowFlag(Qt::Window);
            offer->show();
            offer->raise();
            offer->activateWindow();
        });
    }
    return true;
}

} // namespace lanshi
