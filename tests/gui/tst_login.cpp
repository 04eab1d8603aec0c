/*
 * Qt Test cases drive the login window from outside, through its named child widgets, and check
 * the session, the stored direct-login setting and every message it reports. initTestCase builds a
 * template database once. init gives each test its own copy of that database, a context pointing
 * at it, a main window and a login window parented to that main window. Messages are normally
 * caught by a RecordingSink; one test swaps in real message boxes. Some tests call makeLogin again
 * after changing the database, because the window reads its user list when it is built or when
 * prepare runs.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/UserLogin.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/common/MessageBoxSink.h"
#include "core/data/Database.h"
#include "gui/login/TfrmLogin.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace lanshi;
using lanshi::test::MessageBoxCloser;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {
// Lines in this text are broken with '\r'; when it is shown in a real message box, those breaks
// appear as '\n'.
const QString kLoginRefused =
    QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。");
} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void window_asLaidOut();
    void userList_activeAccountsOnly();
    void userList_noActiveAccount_nothingSelected();
    void login_succeeds_data();
    void login_succeeds();
    void login_refused_data();
    void login_refused();
    void login_databaseFailure_reportedOnce();
    void enterKey_logsInFromPasswordBoxOnly();
    void label_togglesDirectLogin();
    void escapeAndClose_doNotEndTheLogin();
    void exitPicture_endsProgram();
    void directLogin_onAndOff_decidesNextStart();
    void directLogin_missingRow_loginStillSucceeds();
    void realBoxes_failedLoginByEnter_thenLogin();
    void heldEnter_asksOnce();
    void switchUser_login_data();
    void switchUser_login();
    void switchUser_leaving_keepsCurrentUser_data();
    void switchUser_leaving_keepsCurrentUser();
    void switchUser_readsNamesAgainAndStartsEmpty();
    void adminWithoutPassword_isAskedForOneUntilSet();

private:
    void makeLogin();
    void typeLogin(const QString& name, const QString& password);
    QString storedDirectLogin() const;
    // Looks up a child of the login window by object name. A missing name ends the whole run with
    // qFatal instead of letting a test go on with a null pointer.
    template <class T> T* child(const char* name) const
    {
        T* found = m_login->findChild<T*>(name);
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    // Holds the database with the two inserted accounts; it is filled once and each test copies
    // its file.
    std::unique_ptr<TestFolder> m_template;
    // Per-test folder that receives a fresh copy of the template database in init, so changes made
    // by one test never reach the next.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmLogin> m_login;
};

void TestLogin::initTestCase()
{
    ApplyAppStyle(*qApp); // the program's look, style sheet included
    // Password hashing is slow on purpose: the accounts are made once, every test gets a copy.
    m_template = std::make_unique<TestFolder>();
    QVERIFY(m_template->isValid());
    Database db(m_template->paths().databaseFile());
    QVERIFY(db.open());
    const QString insert =
        "insert into tb_User (UserName, RealName, PWD, Power, Status) values (?, ?, ?, ?, ?)";
    // Only active accounts should appear in the name box; "old" is inserted as inactive so the
    // list test and the disabled-account refusal have a case to check.
    QVERIFY(db.ExecInsert(insert, {"Clerk", "李文员", HashPassword("Secret 1"), "普通用户", "有效"}));
    QVERIFY(db.ExecInsert(insert, {"old", "老员工", HashPassword("x"), "普通用户", "失效"}));
}

void TestLogin::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>(false);
    QVERIFY(m_folder->isValid());
    // Copying the file is much faster than hashing the passwords again for every test.
    QVERIFY(QFile::copy(m_template->paths().databaseFile(), m_folder->paths().databaseFile()));
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // The session starts empty, so a test can tell whether a login has written to it.
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{}});
    m_main = std::make_unique<TfrmMain>(*m_context);
    makeLogin();
}

void TestLogin::makeLogin()
{
    // Resetting first destroys the old window before the new one is built, so two login windows
    // never exist together under the main window.
    m_login.reset();
    m_login = std::make_unique<TfrmLogin>(*m_context, m_main.get()); // as the program makes it
    // This is the same connection the program makes, so a successful login also updates the main
    // window's status panel, which the tests read.
    connect(m_login.get(), &TfrmLogin::loggedIn, m_main.get(), &TfrmMain::showLoggedInUser);
    // Driven as a plain window: a test never waits on a modal one.
    m_login->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_login.get()));
}

void TestLogin::cleanup()
{
    // Teardown runs in reverse order of creation. The login window is a child of the main window,
    // so resetting the main window first would delete it under its unique_ptr. The database goes
    // before the folder that holds its file.
    m_login.reset();
    m_main.reset();
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

void TestLogin::typeLogin(const QString& name, const QString& password)
{
    auto* box = child<QComboBox>("cbUserName");
    // The editable combo box is typed into through its line edit; clearing it first replaces any
    // name already shown or typed.
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), name);
    auto* pwd = child<QLineEdit>("edtPWD");
    pwd->clear();
    QTest::keyClicks(pwd, password);
}

QString TestLogin::storedDirectLogin() const
{
    // Reads the single DirectLogin row of tb_Setting; the tests expect "-1" after a ticked login
    // and "0" otherwise.
    return m_db->GetQuery("select Content from tb_Setting where Item = 'DirectLogin'").text(0, "Content");
}

void TestLogin::window_asLaidOut()
{
    QCOMPARE(m_login->windowTitle(), QStringLiteral("登录"));
    QVERIFY(m_login->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_login->geometry(), QGuiApplication::primaryScreen()->geometry());
    auto* panel = child<QWidget>("spnlLoginUI");
    QCOMPARE(panel->size(), QSize(450, 330));
    // The panel is centred on a window that covers the primary screen; on a 1920x1080 screen it
    // sits at (735, 375).
    QCOMPARE(panel->pos(), QPoint((m_login->width() - 450) / 2, (m_login->height() - 330) / 2));
    QVERIFY(!child<QLabel>("imgBackground")->pixmap().isNull());
    QVERIFY(!child<QLabel>("imgLoginUI")->pixmap().isNull());
    QVERIFY(!child<QLabel>("imgLogin")->pixmap().isNull());
    QVERIFY(!child<QLabel>("imgExit")->pixmap().isNull());
    QCOMPARE(child<QLabel>("imgLogin")->toolTip(), QStringLiteral("登录"));
    QCOMPARE(child<QLabel>("imgExit")->toolTip(), QStringLiteral("关闭"));
    QCOMPARE(child<QLabel>("imgLogin")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(child<QLabel>("lblDirectLoginTxt")->text(), QStringLiteral("下次直接进入系统"));

    auto* box = child<QComboBox>("cbUserName");
    auto* pwd = child<QLineEdit>("edtPWD");
    auto* check = child<QCheckBox>("chkDirectLogin");
    QVERIFY(box->isEditable());
    QCOMPARE(pwd->echoMode(), QLineEdit::Password);
    // Typing three characters, one of them a blank, checks that each one shows as '*'.
    QTest::keyClicks(pwd, "a b");
    QCOMPARE(pwd->displayText(), QStringLiteral("***"));
    pwd->clear();
    QCOMPARE(pwd->toolTip(), QStringLiteral("初始密码为空"));
    QVERIFY(check->text().isEmpty());
    QVERIFY(!check->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(box->lineEdit()), static_cast<QWidget*>(pwd)}) {
        QCOMPARE(w->font().pixelSize(), 16);
        QVERIFY(w->font().bold());
    }
    // The focus starts in the password box; the tab order is name, password, check box.
    QCOMPARE(m_login->focusWidget(), pwd);
    // Tab only moves the focus inside the active window, so the test waits for activation before
    // walking the tab order.
    QVERIFY(QTest::qWaitForWindowActive(m_login.get()));
    box->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pwd);
    QTest::keyClick(pwd, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), check);
    // Tabbing past the check box wraps back to the name box, closing the cycle.
    QTest::keyClick(check, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box);
}

void TestLogin::userList_activeAccountsOnly()
{
    auto* box = child<QComboBox>("cbUserName");
    // admin is not inserted in initTestCase, so it comes with the copied database; it lists before
    // Clerk, and the inactive "old" is left out.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("admin"));
    QCOMPARE(box->itemText(1), QStringLiteral("Clerk"));
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), QStringLiteral("admin"));
}

void TestLogin::userList_noActiveAccount_nothingSelected()
{
    QVERIFY(m_db->ExecUpdate("update tb_User set Status = '失效'"));
    makeLogin();
    auto* box = child<QComboBox>("cbUserName");
    // With no active account, the box stays empty and nothing is selected (index -1), rather than
    // showing a stale name.
    QCOMPARE(box->count(), 0);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->currentText(), QString());
}

void TestLogin::login_succeeds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("panel");

    QTest::newRow("admin, empty password") << "admin"
                                           << "" << false << "admin"
                                           << "管理员"
                                           << "当前用户: 系统管理员(admin)  权限: 管理员";
    // The name matches regardless of letter case, but the session gets the stored spelling
    // "admin". A password made only of blanks passes for admin's empty one.
    QTest::newRow("name in capitals, blanks as password, ticked")
        << "ADMIN"
        << "   " << true << "admin"
        << "管理员"
        << "当前用户: 系统管理员(admin)  权限: 管理员";
    // Blanks around the clerk's password are accepted; the next data set shows that letter case
    // inside the password still matters.
    QTest::newRow("normal user, blanks around password") << "clerk"
                                                         << " Secret 1 " << false << "Clerk"
                                                         << "普通用户"
                                                         << "当前用户: 李文员(Clerk)  权限: 普通用户";
}

void TestLogin::login_succeeds()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, tick);
    QFETCH(QString, userName);
    QFETCH(QString, power);
    QFETCH(QString, panel);

    // Each row presets the opposite of what it expects. With tick true the row starts at "0" and
    // must end at "-1", which proves the login itself wrote the value.
    QVERIFY(m_db->ExecUpdate("update tb_Setting set Content = ? where Item = 'DirectLogin'",
                             {tick ? "0" : "-1"}));
    QSignalSpy loggedIn(m_login.get(), &TfrmLogin::loggedIn);
    typeLogin(name, password);
    if (tick)
        QTest::mouseClick(child<QCheckBox>("chkDirectLogin"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>("imgLogin"), Qt::LeftButton);

    QVERIFY(m_sink->messages.isEmpty());
    QCOMPARE(loggedIn.count(), 1);
    // The window is shown with show() rather than exec(), but accepting it still sets result() and
    // hides it.
    QCOMPARE(m_login->result(), int(QDialog::Accepted));
    QVERIFY(!m_login->isVisible());
    QCOMPARE(m_context->session.CurrentUserName, userName);
    QCOMPARE(m_context->session.CurrentPower, power);
    QCOMPARE(m_main->statusPanelText(1), panel);
    QCOMPARE(storedDirectLogin(), tick ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TestLogin::login_refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");

    QTest::newRow("wrong password") << "admin"
                                    << "secret";
    QTest::newRow("password in other letter case") << "Clerk"
                                                   << "secret 1";
    QTest::newRow("disabled account") << "old"
                                      << "x";
    // Unlike the password, a blank before the name is not ignored, so " admin" matches no account.
    QTest::newRow("leading blank in name") << " admin"
                                           << "";
    QTest::newRow("unknown name") << "nobody"
                                  << "";
}

void TestLogin::login_refused()
{
    QFETCH(QString, name);
    QFETCH(QString, password);

    // The check box is ticked before the refused login; the stored value must still be "-1"
    // afterwards.
    QVERIFY(m_db->ExecUpdate("update tb_Setting set Content = '-1' where Item = 'DirectLogin'"));
    QSignalSpy userChanged(m_context->hub.get(), &SignalHub::userChanged);
    typeLogin(name, password);
    QTest::mouseClick(child<QCheckBox>("chkDirectLogin"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>("imgLogin"), Qt::LeftButton);

    QCOMPARE(userChanged.count(), 0);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Error);
    QCOMPARE(m_sink->messages.first().text, kLoginRefused);
    QVERIFY(m_login->isVisible());
    // After a refusal, the typed name stays, the password is cleared and the focus goes back to
    // the password box for the next try.
    QCOMPARE(child<QComboBox>("cbUserName")->currentText(), name);
    QCOMPARE(child<QLineEdit>("edtPWD")->text(), QString());
    QCOMPARE(m_login->focusWidget(), child<QLineEdit>("edtPWD"));
    QVERIFY(m_context->session.CurrentUserName.isEmpty());
    QVERIFY(m_context->session.CurrentPower.isEmpty());
    QCOMPARE(m_main->statusPanelText(1), QString());
    QCOMPARE(storedDirectLogin(), QStringLiteral("-1"));
}

void TestLogin::login_databaseFailure_reportedOnce()
{
    // Dropping tb_User makes the account check itself fail. The user should get exactly one Report
    // message and no separate Error about a wrong password.
    m_db->ExecSql("drop table tb_User");
    typeLogin("admin", "");
    QTest::mouseClick(child<QLabel>("imgLogin"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Report);
    QVERIFY(m_login->isVisible());
    QVERIFY(m_context->session.CurrentUserName.isEmpty());
}

void TestLogin::enterKey_logsInFromPasswordBoxOnly()
{
    auto* box = child<QComboBox>("cbUserName");
    typeLogin("admin", "");
    // Return and Enter pressed in the name box must not log in or add the typed name to the list.
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box->lineEdit(), Qt::Key_Enter);
    // Flushing the event queue shows that no deferred login was posted by those keys.
    QApplication::processEvents(); // nothing was queued either
    QVERIFY(m_login->isVisible());
    QVERIFY(m_sink->messages.isEmpty());
    QCOMPARE(box->count(), 2); // Enter adds no entry

    // A wrong password first: Enter gives the error like a click.
    // The login runs once the key event has returned.
    typeLogin("admin", "wrong");
    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Return);
    // QTRY is needed because the login runs from the event queue after the key event returns, not
    // inside it.
    QTRY_COMPARE(m_sink->count(MessageSink::Kind::Error), 1);
    QVERIFY(m_login->isVisible());

    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Enter);
    QTRY_VERIFY(!m_login->isVisible());
    QCOMPARE(m_login->result(), int(QDialog::Accepted));
    QCOMPARE(m_context->session.CurrentUserName, QStringLiteral("admin"));
}

void TestLogin::label_togglesDirectLogin()
{
    auto* check = child<QCheckBox>("chkDirectLogin");
    auto* label = child<QLabel>("lblDirectLoginTxt");
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(check->isChecked());
    QTest::mouseClick(label, Qt::LeftButton);
    QVERIFY(!check->isChecked());
}

void TestLogin::escapeAndClose_doNotEndTheLogin()
{
    // During a start, Escape, close() and reject() all leave the window open; only the exit
    // picture can leave it.
    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Escape);
    QVERIFY(m_login->isVisible());
    m_login->close();
    QVERIFY(m_login->isVisible());
    m_login->reject();
    QVERIFY(m_login->isVisible());
    QVERIFY(m_context->session.CurrentUserName.isEmpty());
}

void TestLogin::exitPicture_endsProgram()
{
    QSignalSpy exit(m_login.get(), &TfrmLogin::exitClicked);
    QTest::mouseClick(child<QLabel>("imgExit"), Qt::LeftButton);
    QCOMPARE(exit.count(), 1);
    // exitChosen lets the caller tell apart this rejection from one made while switching users,
    // where exitClicked is not sent.
    QVERIFY(m_login->exitChosen());
    QVERIFY(!m_login->isVisible());
    QCOMPARE(m_login->result(), int(QDialog::Rejected));
    QVERIFY(m_context->session.CurrentUserName.isEmpty());
    // Leaving by the exit picture does not write the direct-login setting; it keeps the "0" the
    // copied database holds.
    QCOMPARE(storedDirectLogin(), QStringLiteral("0"));
}

void TestLogin::directLogin_onAndOff_decidesNextStart()
{
    // A ticked login: the next start opens without asking, nobody logged in.
    typeLogin("Clerk", "Secret 1");
    // Clicking the label ticks the check box, just as label_togglesDirectLogin shows.
    QTest::mouseClick(child<QLabel>("lblDirectLoginTxt"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>("imgLogin"), Qt::LeftButton);
    QCOMPARE(storedDirectLogin(), QStringLiteral("-1"));

    int asked = 0;
    auto nextStart = std::make_unique<TfrmMain>(*m_context);
    // The runner counts how often the new main window asks for a login; returning true stands for
    // a successful login.
    nextStart->setLoginRunner([&asked](LoginPurpose) {
        ++asked;
        return true;
    });
    nextStart->show();
    // With direct login stored as "-1", showing the main window skips the login, so the status
    // panel reports nobody logged in.
    QCOMPARE(asked, 0);
    QVERIFY(m_context->session.CurrentUserName.isEmpty());
    QCOMPARE(nextStart->statusPanelText(1), QStringLiteral("当前用户: [未登录]"));

    // An unticked login switches it off again: the start after asks.
    makeLogin();
    typeLogin("admin", "");
    QTest::mouseClick(child<QLabel>("imgLogin"), Qt::LeftButton);
    QCOMPARE(storedDirectLogin(), QStringLiteral("0"));
    nextStart = std::make_unique<TfrmMain>(*m_context);
    nextStart->setLoginRunner([&asked](LoginPurpose) {
        ++asked;
        return true;
    });
    nextStart->show();
    // After the unticked login stored "0", the next start asks once.
    QCOMPARE(asked, 1);
}

void TestLogin::directLogin_missingRow_loginStillSucceeds()
{
    // Without a DirectLogin row, the login must still succeed and report nothing.
    QVERIFY(m_db->ExecDelete("delete from tb_Setting where Item = 'DirectLogin'"));
    typeLogin("admin", "");
    QTest::mouseClick(child<QCheckBox>("chkDirectLogin"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>("imgLogin"), Qt::LeftButton);
    QCOMPARE(m_login->result(), int(QDialog::Accepted));
    QCOMPARE(m_context->session.CurrentUserName, QStringLiteral("admin"));
    QVERIFY(m_sink->messages.isEmpty());
    // The setting is only updated, never inserted, so the table stays empty.
    QCOMPARE(m_db->GetQuery("select count(*) as n from tb_Setting").toInt(0, "n"), 0);
}

void TestLogin::realBoxes_failedLoginByEnter_thenLogin()
{
    // The program's own boxes: the error opens after the key event and is closed with Enter,
    // then the window goes on as the clerk expects.
    MessageSink* recording = messageSink();
    MessageBoxSink real;
    setMessageSink(&real);
    // QCOMPARE and QVERIFY return early on failure, so the guard puts the recording sink back even
    // when the test fails partway.
    const auto restore = qScopeGuard([recording] { setMessageSink(recording); });
    // The closer records the title and text of each message box it sees and closes it, so the
    // modal box cannot block the test.
    MessageBoxCloser closer;

    typeLogin("admin", "wrong");
    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Return);
    // The box opens only after the key event has returned, so nothing is recorded yet; the QTRY on
    // the next line waits for it.
    QCOMPARE(closer.boxes.size(), 0); // not from inside the key event
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.first().title, QStringLiteral("错误"));
    QCOMPARE(closer.boxes.first().text, QString(kLoginRefused).replace('\r', '\n'));
    // Waits until the box has closed before checking that the password was cleared and the window
    // stayed open.
    QTRY_VERIFY(!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    QTRY_COMPARE(child<QLineEdit>("edtPWD")->text(), QString());
    QVERIFY(m_login->isVisible());
    QCOMPARE(child<QComboBox>("cbUserName")->currentText(), QStringLiteral("admin"));

    QTest::keyClicks(child<QLineEdit>("edtPWD"), "wrong again");
    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Enter);
    QTRY_COMPARE(closer.boxes.size(), 2);
    QTRY_COMPARE(child<QLineEdit>("edtPWD")->text(), QString());

    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Return);
    QTRY_VERIFY(!m_login->isVisible());
    QCOMPARE(m_login->result(), int(QDialog::Accepted));
    QCOMPARE(m_context->session.CurrentUserName, QStringLiteral("admin"));
    // The successful login adds no third box.
    QCOMPARE(closer.boxes.size(), 2);
}

void TestLogin::heldEnter_asksOnce()
{
    typeLogin("admin", "wrong");
    auto* pwd = child<QLineEdit>("edtPWD");
    // Three quick presses stand for a held key; processEvents then runs whatever they queued, and
    // only one refusal may come of it.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(pwd, Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(m_sink->count(MessageSink::Kind::Error), 1);
}

void TestLogin::switchUser_login_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("panel");

    QTest::newRow("administrator to normal user")
        << "Clerk"
        << "Secret 1"
        << "Clerk" << QString::fromUtf16(kPowerNormalUser) << "当前用户: 李文员(Clerk)  权限: 普通用户";
    QTest::newRow("administrator again")
        << "admin"
        << ""
        << "admin" << QString::fromUtf16(kPowerAdministrator) << "当前用户: 系统管理员(admin)  权限: 管理员";
}

void TestLogin::switchUser_login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, userName);
    QFETCH(QString, power);
    QFETCH(QString, panel);

    // The session is set by hand to admin, standing for an earlier login, before the window is
    // prepared for switching users.
    m_context->session = {"admin", "管理员"};
    m_login->hide();
    m_login->prepare(LoginPurpose::SwitchUser);
    m_login->show();
    // The windows hear of the new session once it holds the new account.
    QSignalSpy userChanged(m_context->hub.get(), &SignalHub::userChanged);
    // Captured inside the signal handler, this shows the session already held the new account when
    // the windows were told of it.
    QString sessionWhenTold;
    connect(m_context->hub.get(), &SignalHub::userChanged, this,
            [&] { sessionWhenTold = m_context->session.CurrentUserName; });
    typeLogin(name, password);
    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Return);
    QTRY_VERIFY(!m_login->isVisible());
    QCOMPARE(userChanged.count(), 1);
    QCOMPARE(sessionWhenTold, userName);
    QCOMPARE(m_login->result(), int(QDialog::Accepted));
    QCOMPARE(m_context->session.CurrentUserName, userName);
    QCOMPARE(m_context->session.CurrentPower, power);
    QCOMPARE(m_main->statusPanelText(TfrmMain::kUserPanel), panel);
    // isAdministrator must agree with the stored power, e.g. true for "管理员" and false for "普通用户".
    QCOMPARE(m_context->session.isAdministrator(), power == QStringLiteral("管理员"));
    // Logging in again switches direct login off unless ticked, as every login does.
    QCOMPARE(storedDirectLogin(), QStringLiteral("0"));
}

void TestLogin::switchUser_leaving_keepsCurrentUser_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("exit picture") << false;
    QTest::newRow("Escape") << true;
}

void TestLogin::switchUser_leaving_keepsCurrentUser()
{
    QFETCH(bool, byEscape);

    QVERIFY(m_db->ExecUpdate("update tb_Setting set Content = '-1' where Item = 'DirectLogin'"));
    m_context->session = {"admin", "管理员"};
    // The status panel is filled the way a real login would fill it, so the test can see it is
    // left unchanged.
    m_main->showLoggedInUser({"admin", "系统管理员", "管理员"});
    m_login->hide();
    m_login->prepare(LoginPurpose::SwitchUser);
    m_login->show();
    QSignalSpy exit(m_login.get(), &TfrmLogin::exitClicked);
    QSignalSpy userChanged(m_context->hub.get(), &SignalHub::userChanged);

    typeLogin("Clerk", "wrong");
    if (byEscape)
        QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Escape);
    else
        QTest::mouseClick(child<QLabel>("imgExit"), Qt::LeftButton);
    // Runs anything the key or click queued before the results are read.
    QApplication::processEvents();

    QVERIFY(!m_login->isVisible());
    QCOMPARE(m_login->result(), int(QDialog::Rejected));
    // When switching users, the exit picture only closes the window; it does not send exitClicked,
    // so the program does not end.
    QCOMPARE(exit.count(), 0);
    QCOMPARE(userChanged.count(), 0); // the user who was logged in stays
    QVERIFY(!m_login->exitChosen());
    QVERIFY(m_sink->messages.isEmpty());
    QCOMPARE(m_context->session.CurrentUserName, QStringLiteral("admin"));
    QCOMPARE(m_context->session.CurrentPower, QStringLiteral("管理员"));
    QCOMPARE(m_main->statusPanelText(TfrmMain::kUserPanel),
             QStringLiteral("当前用户: 系统管理员(admin)  权限: 管理员"));
    QCOMPARE(storedDirectLogin(), QStringLiteral("-1"));

    // Shown for a start again, the window cannot be left but by the exit picture.
    m_login->prepare(LoginPurpose::Start);
    m_login->show();
    // After prepare(Start), Escape is ignored again, so the purpose decides whether leaving is
    // allowed.
    QTest::keyClick(child<QLineEdit>("edtPWD"), Qt::Key_Escape);
    QVERIFY(m_login->isVisible());
}

void TestLogin::switchUser_readsNamesAgainAndStartsEmpty()
{
    // Stale password text and a ticked box are left from before; prepare(SwitchUser) must clear
    // both and read the name list again, which now includes the new account.
    QTest::keyClicks(child<QLineEdit>("edtPWD"), "left over");
    QTest::mouseClick(child<QLabel>("lblDirectLoginTxt"), Qt::LeftButton);
    QVERIFY(m_db->ExecInsert(
        "insert into tb_User (UserName, RealName, PWD, Power, Status) values (?, ?, ?, ?, ?)",
        {"new", "新员工", "", "普通用户", "有效"}));
    m_login->hide();
    m_login->prepare(LoginPurpose::SwitchUser);
    m_login->show();

    auto* box = child<QComboBox>("cbUserName");
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(2), QStringLiteral("new"));
    QCOMPARE(child<QLineEdit>("edtPWD")->text(), QString());
    QVERIFY(!child<QCheckBox>("chkDirectLogin")->isChecked());
    QCOMPARE(m_login->focusWidget(), child<QLineEdit>("edtPWD"));
}


void TestLogin::adminWithoutPassword_isAskedForOneUntilSet()
{
    // The default page says so in red while admin has no password.
    auto* line = m_main->findChild<QLabel*>("lblAdminPassword");
    QVERIFY(line);
    // The signal is sent by hand so the main window checks admin's password without a login having
    // happened.
    emit m_context->hub->userChanged();
    QVERIFY(!line->isHidden());
    // Looks the offer up by name each time; QTRY_VERIFY(!offer()) then waits until the dialog has
    // actually been destroyed, not just hidden.
    const auto offer = [this] { return m_main->findChild<QDialog*>("frmSetPassword"); };
    const auto logInAsAdmin = [this](const QString& password) {
        makeLogin();
        typeLogin("admin", password);
        QTest::mouseClick(child<QLabel>("imgLogin"), Qt::LeftButton);
        QCOMPARE(m_login->result(), int(QDialog::Accepted));
    };

    // Put off at the first login...
    logInAsAdmin("");
    QTRY_VERIFY(offer() && offer()->isVisible());
    QTest::mouseClick(offer()->findChild<QPushButton*>("btnLater"), Qt::LeftButton);
    // "Later" closes the offer without changing the password, so the red line stays visible.
    QTRY_VERIFY(!offer());
    QVERIFY(!line->isHidden());

    // ...asked again at the next; two different passwords are refused, then one is set.
    logInAsAdmin("");
    QTRY_VERIFY(offer() && offer()->isVisible());
    QTest::keyClicks(offer()->findChild<QLineEdit*>("edtPWD"), "Secret 1");
    QTest::keyClicks(offer()->findChild<QLineEdit*>("edtConfPWD"), "Secret 2");
    QTest::mouseClick(offer()->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    // Passwords that differ keep the dialog open with a message instead of saving either one.
    QCOMPARE(offer()->findChild<QLabel*>("lblMsg")->text(), QStringLiteral("提示: 两次输入的密码不相同！"));
    auto* confirmation = offer()->findChild<QLineEdit*>("edtConfPWD");
    confirmation->clear();
    QTest::keyClicks(confirmation, "Secret 1");
    QTest::mouseClick(offer()->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QTRY_VERIFY(!offer());
    QVERIFY(line->isHidden());
    // After the change, the new password passes the account check and the empty one no longer
    // does.
    QVERIFY(CheckLoginAccount(*m_db, "admin", "Secret 1").ok());
    QVERIFY(!CheckLoginAccount(*m_db, "admin", "").ok());
    QVERIFY(m_sink->messages.isEmpty());

    // With its password admin is asked nothing more.
    logInAsAdmin("Secret 1");
    // Gives a queued offer the chance to appear before checking that none was made.
    QCoreApplication::processEvents();
    QVERIFY(!offer());
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
