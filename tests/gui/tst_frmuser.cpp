/*
 * Drives the account window (TfrmUser) with the Qt Test harness against a real database, either on
 * its own with a session set by hand or inside the real main window with its real login window.
 * initTestCase hashes two extra accounts once into a template database. init gives each test a
 * fresh copy of that database, so no test sees another's writes. open() and startProgram() build
 * the windows, and cleanup() takes them down in a fixed order. The tests check which controls each
 * session may use, that refused actions leave every stored column as it was, and that the rights
 * follow the session when the user is switched.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/auth/DirectLogin.h"
#include "core/auth/UserAccounts.h"
#include "core/auth/UserLogin.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "core/data/Database.h"
#include "gui/login/TfrmLogin.h"
#include "gui/refdata/TfrmUser.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace lanshi;
using namespace lanshi::test;

namespace {
// Power names as stored in the Power column; the window's rights checks compare the session's
// power against these.
const QString kAdmin = QStringLiteral("管理员");
const QString kNormal = QStringLiteral("普通用户");
// The session InsertUser acts under while the template accounts are made.
const Session kAdminSession{"admin", kAdmin};

/// The passwords of the three accounts of the test's database.
QString passwordOf(const QString& userName)
{
    // Only boss and clerk get a password here; any other name, admin included, is answered with an
    // empty one.
    return userName == "boss" ? "b" : userName == "clerk" ? "c" : "";
}

/// Answers the real login window, shown modally by the main window, as a clerk would: the name,
/// the password and a click on the login picture, as soon as the window is up. A login window
/// still up after ten seconds is closed, so that a failed login fails the test instead of hanging.
class LoginAnswerer final : public QObject {
public:
    // Polls every 10 ms instead of waiting for a signal. The answerer then works even while the
    // main window runs the login window modally inside its own event loop.
    explicit LoginAnswerer(TfrmLogin* login) : m_login(login)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    /// The next showing of the login window logs in as userName.
    void answer(const QString& userName) { m_pending = userName; }
    // Counts the logins typed; switchUser waits for this to grow by one before it checks the
    // session.
    int answered = 0;

private:
    // One tick: while the login window is hidden the clock is reset. While it is up, a pending
    // name is typed once, or the window is closed after ten seconds with nothing pending.
    void poll()
    {
        if (!m_login->isVisible()) {
            m_upSince.invalidate();
            return;
        }
        if (!m_upSince.isValid())
            m_upSince.start();
        // The pending name is taken and cleared before typing, so a later tick never types it
        // again into the same or the next showing.
        if (m_pending) {
            const QString userName = *m_pending;
            m_pending.reset();
            auto* name = m_login->findChild<QComboBox*>("cbUserName");
            auto* password = m_login->findChild<QLineEdit*>("edtPWD");
            // Both boxes are cleared first, so the typed text replaces whatever the window already
            // shows instead of adding to it.
            name->lineEdit()->clear();
            QTest::keyClicks(name->lineEdit(), userName);
            password->clear();
            QTest::keyClicks(password, passwordOf(userName));
            // Counted before the click, since the click may close the window and return control
            // elsewhere before this tick ends.
            ++answered;
            QTest::mouseClick(m_login->findChild<QLabel*>("imgLogin"), Qt::LeftButton);
        } else if (m_upSince.elapsed() > 10000) {
            m_login->done(QDialog::Rejected);
        }
    }

    TfrmLogin* m_login;
    // Empty means no login is wanted for the next showing.
    std::optional<QString> m_pending;
    // Invalid while the login window is hidden; started on the first tick that finds it visible.
    QElapsedTimer m_upSince;
    // Declared last, so it is destroyed first and no tick runs after the other members are gone.
    QTimer m_timer;
};
} // namespace

// One test object for the whole run: the template folder lives across all tests, and everything
// else is remade by init and open or startProgram.
class TestFrmUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formShow_listsAccountsWithoutPasswords();
    void rightsTable_data();
    void rightsTable();
    void add_refusals_data();
    void add_refusals();
    void add_storesAHash_andResets();
    void change_emptyPasswordBoxes_keepThePassword();
    void normalUser_changesOwnRealNameAndPasswordOnly();
    void lastAdministrator_isKept();
    void directLoginBox_storesAtOnce_evenForNobody();
    void switchUser_rightsFollowTheSession_data();
    void switchUser_rightsFollowTheSession();
    void userChanged_letsGoOfThePickedAccount();

private:
    void open(const QString& user, const QString& power);
    /// The real main window with the real login window, as the program makes them; firstUser logs
    /// in at start, or nobody does (direct login) when it is empty. The account window opens in
    /// its tab from the navigation.
    void startProgram(const QString& firstUser);
    /// 切换用户 from the user panel of the status bar, logging in as userName.
    void switchUser(const QString& userName);
    /// Every column of every account, password hashes included.
    QStringList snapshot() const;
    // Aborts the whole run on a missing control. A QVERIFY inside a helper would only return from
    // the helper, and the test would then go on with a null pointer.
    template <typename T> T* find(const char* name) const
    {
        T* w = m_window->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    QTableView* list() const { return find<QTableView>("sgList"); }
    // Unlike find, this has no null check, so the name must match an existing control.
    bool enabled(const char* name) const
    {
        return m_window->findChild<QWidget*>(QLatin1String(name))->isEnabled();
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    void clickAccount(const QString& userName);
    UserRow stored(const QString& userName) const;

    // Holds the database with the hashed accounts that init copies for every test.
    std::unique_ptr<TestFolder> m_template;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    /// The window open() makes; the one of startProgram() belongs to the main window.
    std::unique_ptr<TfrmUser> m_ownWindow;
    // Points either into m_ownWindow or at the form owned by the main window; the tests use it the
    // same way in both cases.
    TfrmUser* m_window = nullptr;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmLogin> m_login;
    std::unique_ptr<LoginAnswerer> m_answerer;
    std::unique_ptr<RecordingSink> m_sink;
};

// The style is applied before any window is made, so every window the tests build has it.
void TestFrmUser::initTestCase()
{
    ApplyAppStyle(*qApp);
    // Hashing is slow on purpose: the accounts are made once and every test gets a copy.
    m_template = std::make_unique<TestFolder>();
    QVERIFY(m_template->isValid());
    Database db(m_template->paths().databaseFile());
    QVERIFY(db.open());
    QVERIFY(InsertUser(db, kAdminSession, {0, "boss", "老板", kAdmin, "有效"}, "b").ok());
    QVERIFY(InsertUser(db, kAdminSession, {0, "clerk", "李文员", kNormal, "有效"}, "c").ok());
}

void TestFrmUser::cleanupTestCase()
{
    m_template.reset();
}

void TestFrmUser::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>(false);
    // A file copy keeps the stored hashes, so each test starts from the same three accounts
    // without hashing again.
    QVERIFY(QFile::copy(m_template->paths().databaseFile(), m_folder->paths().databaseFile()));
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

void TestFrmUser::cleanup()
{
    // The answerer goes first because its timer still polls m_login. The windows go before the
    // context they were built with, the context before the database it points to, and the folder
    // after the database that has its file open.
    m_answerer.reset();
    m_ownWindow.reset();
    // The login window was made with the main window as its second argument, so it is released
    // before the main window.
    m_login.reset();
    m_main.reset();
    m_window = nullptr;
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

void TestFrmUser::open(const QString& user, const QString& power)
{
    // The window is built only after the session is set, so its first enabling of the controls
    // uses these rights.
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{}});
    m_context->session = {user, power};
    m_ownWindow = std::make_unique<TfrmUser>(*m_context);
    m_window = m_ownWindow.get();
    m_window->resize(1100, 650);
    m_window->show();
    // Mouse clicks are only delivered reliably to an exposed window, hence the wait before any
    // test clicks.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
}

void TestFrmUser::startProgram(const QString& firstUser)
{
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{}});
    // Direct login is stored when no first user is given, so the program starts without asking
    // anyone to log in.
    QVERIFY(SetDirectLogin(*m_db, firstUser.isEmpty()).ok());
    m_main = std::make_unique<TfrmMain>(*m_context);
    m_login = std::make_unique<TfrmLogin>(*m_context, m_main.get());
    connect(m_login.get(), &TfrmLogin::loggedIn, m_main.get(), &TfrmMain::showLoggedInUser);
    // The main window runs its login window through this callback, and the answerer types into
    // that same window.
    m_main->setLoginRunner([this](LoginPurpose purpose) { return m_login->run(purpose); });
    m_answerer = std::make_unique<LoginAnswerer>(m_login.get());
    // The name is set before show(), since the comparison below expects the login to have finished
    // once the main window is exposed.
    if (!firstUser.isEmpty())
        m_answerer->answer(firstUser);
    m_main->resize(1400, 900);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    QCOMPARE(m_context->session.CurrentUserName, firstUser);
    // Opens the account window from the navigation; form() then returns the same object that lives
    // in its tab.
    m_main->runCommand("登录用户");
    m_window = qobject_cast<TfrmUser*>(m_main->form(FormId::User));
    QVERIFY(m_window);
    QVERIFY(m_window->isVisible());
}

void TestFrmUser::switchUser(const QString& userName)
{
    // Taking the count first lets the wait below tell this login apart from earlier ones.
    const int before = m_answerer->answered;
    m_answerer->answer(userName);
    // Lives until the end of this function, so it is in place when the double click opens the
    // panel's menu.
    PopupMenuChooser chooser; // picks 切换用户 from the panel's menu
    QTest::mouseDClick(m_main->findChild<QLabel*>("stsbr1Panel1"), Qt::LeftButton);
    QTRY_COMPARE(m_answerer->answered, before + 1);
    // The session is read only after the login window is gone, when the login has either finished
    // or been rejected.
    QTRY_VERIFY(!m_login->isVisible());
    QCOMPARE(m_context->session.CurrentUserName, userName);
    QVERIFY(m_main->statusPanelText(TfrmMain::kUserPanel).contains("(" + userName + ")"));
}

QStringList TestFrmUser::snapshot() const
{
    // Joins every column, PWD included, into one string per account, ordered by ID. Any write to
    // any account, even a rehash of the same password, then changes the list.
    return m_db->GetStringList(
        "select ID || '|' || UserName || '|' || RealName || '|' || PWD || '|' || Power || '|' || Status"
        " from tb_User order by ID");
}

void TestFrmUser::clickAccount(const QString& userName)
{
    // Matches the user name in column 2 and clicks column 3 of the first matching row; the model
    // is read again each turn.
    for (int row = 0; row < list()->model()->rowCount(); ++row) {
        if (list()->model()->index(row, 2).data().toString() == userName) {
            ClickCell(list(), row, 3);
            return;
        }
    }
    // QFAIL only returns from this helper. The test is marked failed, but its next lines still run
    // on whatever is picked.
    QFAIL(qPrintable("no row of " + userName));
}

UserRow TestFrmUser::stored(const QString& userName) const
{
    // Reads through the program's own reader rather than SQL. A name not found yields a default
    // row, so tests check a deletion by comparing userName.
    const std::vector<UserRow> rows = ReadUsers(*m_db).value();
    for (const UserRow& row : rows) {
        if (row.userName == userName)
            return row;
    }
    return {};
}

void TestFrmUser::formShow_listsAccountsWithoutPasswords()
{
    open("admin", kAdmin);
    QAbstractItemModel* model = list()->model();
    // The model shows three accounts in six columns; admin comes first and clerk third. No cell
    // may contain the hash prefix that stored passwords begin with.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 6);
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("admin")); // oldest first
    QCOMPARE(model->index(2, 3).data().toString(), QStringLiteral("李文员"));
    QCOMPARE(model->index(2, 4).data().toString(), kNormal);
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            QVERIFY(!model->index(row, column).data().toString().contains("argon2"));
    }
    QVERIFY(enabled("btnAdd"));
    QVERIFY(!enabled("btnUpdate"));
    // The help label must show exactly the text the window class exposes, and that text must
    // include the warning sentence checked next.
    QCOMPARE(find<QLabel>("lbl6")->text(), TfrmUser::helpText());
    QVERIFY(find<QLabel>("lbl6")->text().contains("不能修改任何用户帐号"));
    QCOMPARE(edit("edtPWD")->echoMode(), QLineEdit::Password);
}

// Each row gives the session's user and power, the account clicked, and whether the power and
// status lists, 修改 and 删除 are then enabled.
void TestFrmUser::rightsTable_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("lists");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("remove");
    // A session named ADMIN clicking the admin row counts as its own row, so the window matches
    // user names regardless of case.
    QTest::newRow("admin: own row") << "ADMIN" << kAdmin << "admin" << false << true << false;
    QTest::newRow("admin: other row") << "admin" << kAdmin << "clerk" << true << true << true;
    // An administrator other than admin may not touch the admin row at all, not even to change it.
    QTest::newRow("administrator: admin row") << "boss" << kAdmin << "admin" << false << false << false;
    QTest::newRow("administrator: own row") << "boss" << kAdmin << "boss" << true << true << true;
    QTest::newRow("administrator: other row") << "boss" << kAdmin << "clerk" << true << true << true;
    QTest::newRow("normal user: own row") << "clerk" << kNormal << "clerk" << false << true << false;
    QTest::newRow("normal user: other row") << "clerk" << kNormal << "boss" << false << false << false;
    // An empty session gets no rights on any row.
    QTest::newRow("nobody: own-looking row") << ""
                                             << ""
                                             << "admin" << false << false << false;
}

void TestFrmUser::rightsTable()
{
    QFETCH(QString, user);
    QFETCH(QString, power);
    QFETCH(QString, row);
    QFETCH(bool, lists);
    QFETCH(bool, change);
    QFETCH(bool, remove);
    open(user, power);
    // 增加 is enabled only for a session with administrator power, before any account is picked.
    QCOMPARE(enabled("btnAdd"), power == kAdmin);
    clickAccount(row);
    QCOMPARE(edit("edtUserName")->text(), row);
    // Picking an account locks the user name and 增加. The real name, password boxes and
    // direct-login box stay open for every session; only the lists and buttons depend on the row.
    QVERIFY(!enabled("edtUserName"));
    QVERIFY(!enabled("btnAdd"));
    QVERIFY(enabled("edtRealName"));
    QVERIFY(enabled("edtPWD"));
    QVERIFY(enabled("chkDirectLogin"));
    QCOMPARE(enabled("cbPower"), lists);
    QCOMPARE(enabled("cbStatus"), lists);
    QCOMPARE(enabled("btnUpdate"), change);
    QCOMPARE(enabled("btnDelete"), remove);
    // 重置 gives 增加 back to administrators only.
    click("btnClean");
    QCOMPARE(enabled("btnAdd"), power == kAdmin);
    QVERIFY(enabled("edtUserName"));
    QCOMPARE(edit("edtUserName")->text(), QString());
}

// Each row holds the four boxes typed before 增加 and the hint the refusal must show.
void TestFrmUser::add_refusals_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("realName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("hint");
    QTest::newRow("blank user name") << "  "
                                     << "某人"
                                     << ""
                                     << ""
                                     << "提示: 用户名不能为空！";
    QTest::newRow("passwords differ") << "new"
                                      << "某人"
                                      << "abc"
                                      << "abd"
                                      << "提示: 两次输入的密码不相同！";
    // Passwords that differ only in case are still refused, so the comparison is case-sensitive.
    QTest::newRow("passwords differ in case") << "new"
                                              << "某人"
                                              << "abc"
                                              << "ABC"
                                              << "提示: 两次输入的密码不相同！";
    // ADMIN is refused as taken although admin is stored in lower case: user-name uniqueness
    // ignores case.
    QTest::newRow("ADMIN taken") << "ADMIN"
                                 << "某人"
                                 << ""
                                 << ""
                                 << "提示: 用户名已存在！";
    // The real name must be unique as well as the user name.
    QTest::newRow("real name taken") << "new"
                                     << "李文员"
                                     << ""
                                     << ""
                                     << "提示: 真实姓名已存在！";
}

void TestFrmUser::add_refusals()
{
    QFETCH(QString, userName);
    QFETCH(QString, realName);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, hint);
    open("admin", kAdmin);
    edit("edtUserName")->setText(userName);
    edit("edtRealName")->setText(realName);
    edit("edtPWD")->setText(password);
    edit("edtConfPWD")->setText(confirmation);
    click("btnAdd");
    QCOMPARE(m_window->hint(), hint);
    // The refusal writes nothing: still three accounts, and the boxes keep what was typed.
    QCOMPARE(ReadUsers(*m_db)->size(), size_t(3));
    QCOMPARE(edit("edtUserName")->text(), userName); // boxes unchanged
}

void TestFrmUser::add_storesAHash_andResets()
{
    // boss, an administrator other than admin, may add accounts.
    open("boss", kAdmin);
    edit("edtUserName")->setFocus();
    // Typed as keys into the focused box. The spaces around the name and password, and the
    // apostrophe, test trimming and quoting.
    TypeText(" O'Hara ");
    edit("edtRealName")->setFocus();
    TypeText("奥哈拉");
    edit("edtPWD")->setFocus();
    // " pw 1 " against "pw 1" is accepted and the login works with "pw 1", so both boxes are
    // trimmed before they are compared and hashed.
    TypeText(" pw 1 ");
    edit("edtConfPWD")->setFocus();
    TypeText("pw 1");
    find<QComboBox>("cbPower")->setCurrentText(kNormal);
    // Return submits the add. The QTRY wait allows the hint to arrive after the key press has been
    // handled.
    PressKey(Qt::Key_Return);
    QTRY_COMPARE(m_window->hint(), QStringLiteral("提示: 增加成功！"));
    const UserRow added = stored("O'Hara");
    QCOMPARE(added.realName, QStringLiteral("奥哈拉"));
    QCOMPARE(added.power, kNormal);
    // Logging in as o'hara works although O'Hara was stored, so login names also match regardless
    // of case.
    QCOMPARE(CheckLoginAccount(*m_db, "o'hara", "pw 1").ok(), true);
    // The plain password appears in no PWD cell; only its hash is stored.
    QVERIFY(!m_db->GetStringList("select PWD from tb_User").join(' ').contains("pw 1"));
    QCOMPARE(list()->model()->rowCount(), 4);
    QCOMPARE(edit("edtUserName")->text(), QString());
    QCOMPARE(edit("edtPWD")->text(), QString());
    // A successful add resets the form, and the power list goes back to administrator.
    QCOMPARE(find<QComboBox>("cbPower")->currentText(), kAdmin);
}

// Changing only the real name with both password boxes empty keeps the old password. An empty
// password is not stored in its place.
void TestFrmUser::change_emptyPasswordBoxes_keepThePassword()
{
    open("admin", kAdmin);
    clickAccount("clerk");
    edit("edtRealName")->setText("李文员（财务）");
    click("btnUpdate");
    QCOMPARE(m_window->hint(), QStringLiteral("提示: 修改成功！"));
    QCOMPARE(stored("clerk").realName, QStringLiteral("李文员（财务）"));
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "c").ok(), true);
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "").ok(), false);

    clickAccount("clerk");
    edit("edtPWD")->setText("新密码");
    // The confirmation's trailing space is trimmed, so the two boxes match and the new password is
    // stored.
    edit("edtConfPWD")->setText("新密码 ");
    click("btnUpdate");
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "新密码").ok(), true);
}

void TestFrmUser::normalUser_changesOwnRealNameAndPasswordOnly()
{
    open("clerk", kNormal);
    clickAccount("clerk");
    // Even a power chosen behind the disabled list is not written.
    find<QComboBox>("cbPower")->setCurrentText(kAdmin);
    edit("edtRealName")->setText("小李");
    edit("edtPWD")->setText("x");
    edit("edtConfPWD")->setText("x");
    click("btnUpdate");
    QCOMPARE(m_window->hint(), QStringLiteral("提示: 修改成功！"));
    QCOMPARE(stored("clerk").power, kNormal);
    QCOMPARE(stored("clerk").realName, QStringLiteral("小李"));
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "x").ok(), true);
    // Another account: the buttons are off, and the action itself refuses too.
    clickAccount("boss");
    // The slots are called directly, bypassing the disabled buttons, to show that the actions
    // check the rights themselves.
    m_window->btnUpdateClick();
    m_window->btnDeleteClick();
    QCOMPARE(stored("boss").realName, QStringLiteral("老板"));
    // Neither action reports success, and boss's real name is unchanged.
    QVERIFY(!m_window->hint().contains("成功"));
}

void TestFrmUser::lastAdministrator_isKept()
{
    // admin was disabled long ago: boss is the one active administrator.
    QVERIFY(m_db->ExecSql("update tb_User set Status = '失效' where UserName = 'admin'"));
    open("boss", kAdmin);
    clickAccount("boss");
    find<QComboBox>("cbStatus")->setCurrentText("失效");
    click("btnUpdate");
    // Both disabling and deleting the last active administrator are refused with the same hint,
    // and the row stays as it was.
    QCOMPARE(m_window->hint(), LastAdministratorHint());
    QCOMPARE(stored("boss").status, QStringLiteral("有效"));
    clickAccount("boss");
    click("btnDelete");
    QCOMPARE(m_window->hint(), LastAdministratorHint());
    QCOMPARE(stored("boss").userName, QStringLiteral("boss"));
    // Neither refusal puts anything into the recording sink.
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmUser::directLoginBox_storesAtOnce_evenForNobody()
{
    // An empty session: 增加 is off, yet the direct-login box is stored on each click.
    open("", "");
    QCheckBox* box = find<QCheckBox>("chkDirectLogin");
    QVERIFY(!box->isChecked());
    QVERIFY(!enabled("btnAdd"));
    QTest::mouseClick(box, Qt::LeftButton);
    // Each click writes at once, with no 修改 needed: checked stores true, unchecked stores false.
    QVERIFY(GetDirectLogin(*m_db).value());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!GetDirectLogin(*m_db).value());
    // Without its row nothing is stored and the box shows so.
    QVERIFY(m_db->ExecSql("delete from tb_Setting"));
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    // With the setting row gone the write fails, and the box is unchecked again to match what is
    // stored.
    QCOMPARE(m_window->hint(), QStringLiteral("提示: 保存失败！"));
}

void TestFrmUser::switchUser_rightsFollowTheSession_data()
{
    // Who logs in at start (nobody: direct login), who logs in by 切换用户 with the account window
    // open (none: nobody switches), and then the rights table of Permissions.h written out: may
    // add accounts, and on each account "p" power and status, "c" change, "d" delete.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("onAdmin");
    QTest::addColumn<QString>("onBoss");
    QTest::addColumn<QString>("onClerk");
    QTest::newRow("admin, then a normal user") << "admin"
                                               << "clerk" << false << ""
                                               << ""
                                               << "c";
    QTest::newRow("admin, then another administrator") << "admin"
                                                       << "boss" << true << ""
                                                       << "pcd"
                                                       << "pcd";
    QTest::newRow("another administrator, then admin") << "boss"
                                                       << "admin" << true << "c"
                                                       << "pcd"
                                                       << "pcd";
    QTest::newRow("a normal user, then admin") << "clerk"
                                               << "admin" << true << "c"
                                               << "pcd"
                                               << "pcd";
    QTest::newRow("nobody, then a normal user") << ""
                                                << "clerk" << false << ""
                                                << ""
                                                << "c";
    // Nobody at start and no switch: no add and no rights on any account.
    QTest::newRow("nobody logged in") << ""
                                      << "" << false << ""
                                      << ""
                                      << "";
}

void TestFrmUser::switchUser_rightsFollowTheSession()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(bool, add);
    QFETCH(QString, onAdmin);
    QFETCH(QString, onBoss);
    QFETCH(QString, onClerk);
    startProgram(first);
    // Only rows with a second user switch; the nobody row checks the window exactly as first
    // shown.
    if (!then.isEmpty()) {
        // The window was first shown with the rights of the first user, and left with an account
        // picked and a password typed.
        clickAccount("clerk");
        edit("edtPWD")->setText("left over");
        edit("edtConfPWD")->setText("left over");
        // Exactly one userChanged must be emitted per switch.
        QSignalSpy changed(m_context->hub.get(), &SignalHub::userChanged);
        switchUser(then);
        QCOMPARE(changed.count(), 1);
        // The switch keeps the open window instead of building a new one, so the clearing seen
        // below is done by that window itself.
        QCOMPARE(m_main->form(FormId::User), m_window); // the same window, its tab still open
    }

    // Nothing picked or typed before carries over; 增加 follows the new rights.
    QCOMPARE(edit("edtUserName")->text(), QString());
    QCOMPARE(edit("edtPWD")->text(), QString());
    QVERIFY(enabled("edtUserName"));
    QCOMPARE(enabled("btnAdd"), add);
    QVERIFY(!enabled("btnUpdate"));
    QVERIFY(!enabled("btnDelete"));

    // Baseline for every refused action below: each must leave all columns of all accounts as they
    // are here.
    const QStringList before = snapshot();
    if (!add) {
        // Not even a click the disabled button would not give: no account, least of all an
        // administrator.
        edit("edtUserName")->setText("intruder");
        edit("edtRealName")->setText("闯入者");
        // Administrator power is chosen to show that even a new administrator account is refused.
        find<QComboBox>("cbPower")->setCurrentText(kAdmin);
        m_window->btnAddClick();
        QCOMPARE(m_window->hint(), NoAccountRightHint());
        QCOMPARE(snapshot(), before);
        // Resets the form, so the account loop starts with nothing typed.
        click("btnClean");
    }
    const QList<std::pair<QString, QString>> accounts{
        {"admin", onAdmin}, {"boss", onBoss}, {"clerk", onClerk}};
    for (const auto& [account, rights] : accounts) {
        const QByteArray row = account.toUtf8();
        clickAccount(account);
        // The account name is the failure message, so a failing check names the row it failed on.
        QVERIFY2(enabled("cbPower") == rights.contains('p'), row);
        QVERIFY2(enabled("cbStatus") == rights.contains('p'), row);
        QVERIFY2(enabled("btnUpdate") == rights.contains('c'), row);
        QVERIFY2(enabled("btnDelete") == rights.contains('d'), row);
        if (!rights.contains('c')) {
            // Another administrator's password, say: refused, nothing written.
            edit("edtRealName")->setText("改名");
            edit("edtPWD")->setText("x");
            edit("edtConfPWD")->setText("x");
            m_window->btnUpdateClick();
            QVERIFY2(m_window->hint() == NoAccountRightHint(), row);
            QVERIFY2(snapshot() == before, row);
            // Reset and re-pick, so the checks that follow start from the stored values and not
            // from the refused text.
            click("btnClean");
            clickAccount(account);
        } else if (!rights.contains('p')) {
            // The own account: a power chosen behind the disabled list is not written.
            const QString power = stored(account).power;
            // Picks the other power and a disabled status. The success below with an unchanged
            // snapshot shows that neither is written, and the rewrite of the same real name
            // changes nothing.
            find<QComboBox>("cbPower")->setCurrentText(power == kAdmin ? kNormal : kAdmin);
            find<QComboBox>("cbStatus")->setCurrentText("失效");
            m_window->btnUpdateClick();
            QVERIFY2(m_window->hint() == QStringLiteral("提示: 修改成功！"), row);
            QVERIFY2(snapshot() == before, row);
            click("btnClean");
            clickAccount(account);
        }
        // Delete is tried wherever it is not allowed, including after the change checks above.
        if (!rights.contains('d')) {
            m_window->btnDeleteClick();
            QVERIFY2(m_window->hint() == NoAccountRightHint(), row);
            QVERIFY2(snapshot() == before, row);
        }
    }
    // No check in the loop may have put anything into the recording sink.
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmUser::userChanged_letsGoOfThePickedAccount()
{
    // The fault: opened by admin, left to a normal user, the window kept admin's rights.
    open("admin", kAdmin);
    clickAccount("boss");
    QVERIFY(enabled("btnDelete"));
    // The session changes without any signal, as happens just before a switch announces itself.
    m_context->session = {"clerk", kNormal};
    // Even before the window hears of it, an action asks the session of now.
    m_window->btnDeleteClick();
    QCOMPARE(m_window->hint(), NoAccountRightHint());
    QCOMPARE(stored("boss").userName, QStringLiteral("boss"));
    // Emitted by hand, as a switch would: the window must drop the picked account and reapply
    // rights from the session.
    emit m_context->hub->userChanged();
    QVERIFY(!enabled("btnAdd"));
    QVERIFY(!enabled("btnDelete"));
    QVERIFY(!enabled("btnUpdate"));
    QCOMPARE(edit("edtUserName")->text(), QString());
    m_window->btnUpdateClick(); // nothing picked any more
    QCOMPARE(m_window->hint(), NoAccountRightHint());
    // And back: the rights come back with the session.
    m_context->session = {"admin", kAdmin};
    emit m_context->hub->userChanged();
    QVERIFY(enabled("btnAdd"));
    clickAccount("boss");
    QVERIFY(enabled("btnDelete"));
    QCOMPARE(m_sink->messages.size(), 0);
}

// Creates the application and runs every private slot in order. The moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestFrmUser)
#include "tst_frmuser.moc"
