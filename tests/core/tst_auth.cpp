/*
 * Tests the login check, the list of active user names, the parsing of truth values from text, and
 * reading and writing the direct-login setting, all against a real database file. initTestCase
 * hashes three accounts once into a template database, and init gives every test its own copy of
 * that file, so a test may drop tables or change rows without touching the others. A RecordingSink
 * made inside a test catches the messages shown to the user, so each test can check whether a
 * failure was reported once or stayed silent.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/auth/DirectLogin.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"
#include "core/text/TextValues.h"

#include <QFile>
#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

class TestAuth : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void checkLogin_data();
    void checkLogin();
    void checkLogin_sameNameTwice_eachPasswordFindsItsAccount();
    void checkLogin_unreadableAccounts_failsOnce();
    void activeUserNames_onlyActiveInOrder();

    void textToBool_data();
    void textToBool();
    void getDirectLogin_data();
    void getDirectLogin();
    void getDirectLogin_missingRow_isOff();
    void getDirectLogin_unreadable_errorAlreadyReported();
    void setDirectLogin_storesAndReadsBack();
    void setDirectLogin_missingRow_changesNothing();

private:
    void addUser(const QString& name, const QString& realName, const QString& password, const QString& power,
                 const QString& status);
    QString storedDirectLogin() const;

    // Built once in initTestCase and never changed afterwards; every test copies its database
    // file.
    std::unique_ptr<TestFolder> m_template;
    // A new folder for each test, replaced in init.
    std::unique_ptr<TestFolder> m_folder;
    // The connection to the current test's copy; it is reset before the folder it points into is
    // replaced.
    std::unique_ptr<Database> m_db;
};

// Opens a connection on the template folder only long enough to add the accounts, then closes it,
// so init copies a file that no connection holds open.
void TestAuth::initTestCase()
{
    // Hashing is slow on purpose: the accounts are made once and every test gets a copy.
    m_template = std::make_unique<TestFolder>();
    QVERIFY(m_template->isValid());
    m_db = std::make_unique<Database>(m_template->paths().databaseFile());
    QVERIFY(m_db->open());
    // The new database holds "admin" (系统管理员, empty password).
    addUser("Clerk", "李文员", "Secret 1", "普通用户", "有效");
    // The status text 失效 marks this account as not active: it is refused at login and left out of
    // the active names.
    addUser("old", "老员工", "x", "普通用户", "失效");
    addUser("张三", "张三", "密码", "管理员", "有效");
    m_db.reset();
}

void TestAuth::init()
{
    // The previous test's connection is closed first, before its folder is replaced and the new
    // copy is opened.
    m_db.reset();
    m_folder = std::make_unique<TestFolder>(false);
    QVERIFY(m_folder->isValid());
    // QFile::copy does not overwrite an existing file, so this relies on the new folder having no
    // database file of its own yet.
    QVERIFY(QFile::copy(m_template->paths().databaseFile(), m_folder->paths().databaseFile()));
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

void TestAuth::addUser(const QString& name, const QString& realName, const QString& password,
                       const QString& power, const QString& status)
{
    // Only the hash of the password is stored, never its text; the status decides whether the
    // account counts as active.
    QVERIFY(m_db->ExecInsert(
        "insert into tb_User (UserName, RealName, PWD, Power, Status) values (?, ?, ?, ?, ?)",
        {name, realName, HashPassword(password), power, status}));
}

QString TestAuth::storedDirectLogin() const
{
    // Reads the raw text of the setting, past the parsing of GetDirectLogin, so a test can see
    // exactly what SetDirectLogin wrote.
    return m_db->GetQuery("select Content from tb_Setting where Item = 'DirectLogin'").text(0, "Content");
}

void TestAuth::checkLogin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("power");

    // The rows set the rules: the name is matched without regard to letter case but must have no
    // blanks around it, the password is trimmed at both ends but keeps its letter case and inner
    // blanks, and storedName is the name as it is stored, not as typed.
    QTest::newRow("empty password") << "admin"
                                    << "" << true << "admin"
                                    << "管理员";
    QTest::newRow("blanks count as empty password") << "admin"
                                                    << "   " << true << "admin"
                                                    << "管理员";
    QTest::newRow("name in other letter case") << "ADMIN"
                                               << "" << true << "admin"
                                               << "管理员";
    QTest::newRow("leading blank in name") << " admin"
                                           << "" << false << ""
                                           << "";
    QTest::newRow("trailing blank in name") << "admin "
                                            << "" << false << ""
                                            << "";
    QTest::newRow("password") << "Clerk"
                              << "Secret 1" << true << "Clerk"
                              << "普通用户";
    QTest::newRow("blanks around password") << "cLERK"
                                            << "  Secret 1 " << true << "Clerk"
                                            << "普通用户";
    QTest::newRow("password letter case counts") << "Clerk"
                                                 << "secret 1" << false << ""
                                                 << "";
    QTest::newRow("inner blank of password counts") << "Clerk"
                                                    << "Secret1" << false << ""
                                                    << "";
    QTest::newRow("wrong password for empty one") << "admin"
                                                  << "x" << false << ""
                                                  << "";
    QTest::newRow("disabled account") << "old"
                                      << "x" << false << ""
                                      << "";
    QTest::newRow("chinese name and password") << "张三"
                                               << "密码" << true << "张三"
                                               << "管理员";
    QTest::newRow("unknown name") << "nobody"
                                  << "" << false << ""
                                  << "";
    QTest::newRow("empty name") << ""
                                << "" << false << ""
                                << "";
    // A name holding quotes and a condition is refused like any unknown name, with no message.
    QTest::newRow("quote in name") << "admin' or '1'='1"
                                   << "" << false << ""
                                   << "";
}

void TestAuth::checkLogin()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, storedName);
    QFETCH(QString, power);

    RecordingSink sink;
    // Whatever the cause, every refusal is of kind Refused with the same text kLoginFailed, so the
    // message never tells which part was wrong, and nothing reaches the sink.
    const Result<LoginAccount> check = CheckLoginAccount(*m_db, name, password);
    QCOMPARE(check.ok(), accepted);
    if (accepted) {
        QCOMPARE(check->UserName, storedName);
        QCOMPARE(check->Power, power);
    } else {
        QCOMPARE(check.failure().kind, Failure::Kind::Refused);
        QCOMPARE(check.error(), QString::fromUtf16(kLoginFailed));
    }
    QVERIFY(sink.messages.isEmpty());
}

void TestAuth::checkLogin_sameNameTwice_eachPasswordFindsItsAccount()
{
    // Two accounts whose names differ only in letter case: "TWIN" matches both, and the password
    // decides which account is found.
    addUser("Twin", "甲", "one", "普通用户", "有效");
    addUser("twin", "乙", "two", "管理员", "有效");
    QCOMPARE(CheckLoginAccount(*m_db, "TWIN", "one")->RealName, QStringLiteral("甲"));
    const Result<LoginAccount> second = CheckLoginAccount(*m_db, "TWIN", "two");
    QVERIFY(second.ok());
    QCOMPARE(second->RealName, QStringLiteral("乙"));
    // The account found gives its name as stored, "twin", not as typed.
    QCOMPARE(second->UserName, QStringLiteral("twin"));
}

void TestAuth::checkLogin_unreadableAccounts_failsOnce()
{
    // Without the accounts table the read fails; the failure is reported once through the sink and
    // marked as reported, so a caller must not report it again.
    m_db->ExecSql("drop table tb_User");
    RecordingSink sink;
    const Result<LoginAccount> check = CheckLoginAccount(*m_db, "admin", "");
    QVERIFY(check.failure().reported());
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QCOMPARE(sink.messages.size(), 1);
}

void TestAuth::activeUserNames_onlyActiveInOrder()
{
    // Only accounts whose status is active, in the order they were added; the disabled "old" is
    // left out.
    QCOMPARE(ActiveUserNames(*m_db).value(), QStringList({"admin", "Clerk", "张三"}));
    QVERIFY(m_db->ExecUpdate("update tb_User set Status = '失效'"));
    // With no active account the result is an empty list, not a failure.
    QCOMPARE(ActiveUserNames(*m_db).value(), QStringList());
}

void TestAuth::textToBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("value");

    // Any number counts, zero (also written 0.00) as false and every other number as true,
    // exponents included; the words true and false count in any letter case; anything else, such
    // as yes, empty text, two numbers or hexadecimal, fails.
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("-1") << "-1" << true << true;
    QTest::newRow("1") << "1" << true << true;
    QTest::newRow("other number") << "2.5" << true << true;
    QTest::newRow("zero with decimals") << "0.00" << true << false;
    QTest::newRow("exponent") << "1e3" << true << true;
    QTest::newRow("true") << "true" << true << true;
    QTest::newRow("TRUE") << "TRUE" << true << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("yes") << "yes" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("two numbers") << "1 2" << false << false;
    QTest::newRow("hexadecimal") << "0x1" << false << false;
}

void TestAuth::textToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, value);

    const Result<bool> result = ParseBoolText(text);
    QCOMPARE(result.ok(), ok);
    if (ok)
        QCOMPARE(*result, value);
    else
        QCOMPARE(result.error(), QStringLiteral("“%1”不是有效的真假值。").arg(text));
}

void TestAuth::getDirectLogin_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("value");
    QTest::addColumn<QString>("error");

    // The stored text is trimmed first: empty or only blanks means off, and a failure quotes the
    // trimmed text after the setting's own name, as the last row shows with " on ".
    QTest::newRow("on") << "-1" << true << true << "";
    QTest::newRow("off") << "0" << true << false << "";
    QTest::newRow("empty is off") << "" << true << false << "";
    QTest::newRow("blanks are off") << "   " << true << false << "";
    QTest::newRow("blanks around on") << " -1 " << true << true << "";
    QTest::newRow("word true") << "True" << true << true << "";
    QTest::newRow("word false") << "false" << true << false << "";
    QTest::newRow("other number") << "5" << true << true << "";
    QTest::newRow("not a truth value") << "yes" << false << false << "直接登录的设置“yes”不是有效的真假值。";
    QTest::newRow("message shows the trimmed text")
        << " on " << false << false << "直接登录的设置“on”不是有效的真假值。";
}

void TestAuth::getDirectLogin()
{
    QFETCH(QString, content);
    QFETCH(bool, ok);
    QFETCH(bool, value);
    QFETCH(QString, error);

    // The new database has a DirectLogin row, so this update sets the content each data row tests.
    QVERIFY(m_db->ExecUpdate("update tb_Setting set Content = ? where Item = 'DirectLogin'", {content}));
    RecordingSink sink;
    const Result<bool> result = GetDirectLogin(*m_db);
    QCOMPARE(result.ok(), ok);
    if (ok)
        QCOMPARE(*result, value);
    // Compared on success too: a successful result must carry an empty error.
    QCOMPARE(result.error(), error);
    QVERIFY(sink.messages.isEmpty());
}

void TestAuth::getDirectLogin_missingRow_isOff()
{
    // With no DirectLogin row at all the setting reads as off, not as a failure.
    QVERIFY(m_db->ExecDelete("delete from tb_Setting where Item = 'DirectLogin'"));
    const Result<bool> result = GetDirectLogin(*m_db);
    QVERIFY(result.ok());
    QCOMPARE(*result, false);
}

void TestAuth::getDirectLogin_unreadable_errorAlreadyReported()
{
    // Dropping the settings table makes the read itself fail, which is reported once, unlike a bad
    // value, which is only returned.
    m_db->ExecSql("drop table tb_Setting");
    RecordingSink sink;
    const Result<bool> result = GetDirectLogin(*m_db);
    QVERIFY(!result.ok());
    QVERIFY(result.failure().reported());
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
}

void TestAuth::setDirectLogin_storesAndReadsBack()
{
    // True is stored as the text -1 and false as 0, and each reads back through GetDirectLogin.
    QVERIFY(SetDirectLogin(*m_db, true));
    QCOMPARE(storedDirectLogin(), QStringLiteral("-1"));
    QCOMPARE(*GetDirectLogin(*m_db), true);
    QVERIFY(SetDirectLogin(*m_db, false));
    QCOMPARE(storedDirectLogin(), QStringLiteral("0"));
    QCOMPARE(*GetDirectLogin(*m_db), false);
}

void TestAuth::setDirectLogin_missingRow_changesNothing()
{
    // SetDirectLogin only changes an existing row: with the row gone it is refused, inserts
    // nothing and shows no message.
    QVERIFY(m_db->ExecDelete("delete from tb_Setting where Item = 'DirectLogin'"));
    RecordingSink sink;
    QCOMPARE(SetDirectLogin(*m_db, true).failure().kind, Failure::Kind::Refused);
    QCOMPARE(m_db->GetQuery("select count(*) as n from tb_Setting where Item = 'DirectLogin'").toInt(0, "n"),
             0);
    QVERIFY(sink.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
