#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/Permissions.h"
#include "core/auth/UserAccounts.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"

#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {
const QString kAdmin = QStringLiteral("管理员");
const QString kNormal = QStringLiteral("普通用户");
const QString kActive = QStringLiteral("有效");
const QString kDisabled = QStringLiteral("失效");
} // namespace

class TestUserAccounts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void insert_storesAHashThatLogsIn();
    void fullWidthSpaceInPassword_logsIn();
    void exists_ignoresLetterCase();
    void update_withoutNewPassword_keepsIt();
    void update_withEmptyNewPassword_setsItEmpty();
    void lastAdministrator_isKept_data();
    void lastAdministrator_isKept();
    void secondAdministrator_canBeDemotedAndDeleted();
    void goneAccount_isRefusedWithoutReport();

    void adminName_data();
    void adminName();
    void rights_data();
    void rights();

private:
    qint64 idOf(const QString& userName) const;
    UserRow row(const QString& userName) const;

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestUserAccounts::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

void TestUserAccounts::cleanup()
{
    m_db.reset();
    m_folder.reset();
}

UserRow TestUserAccounts::row(const QString& userName) const
{
    const std::vector<UserRow> rows = ReadUsers(*m_db).value();
    for (const UserRow& r : rows) {
        if (r.userName == userName)
            return r;
    }
    return {};
}

qint64 TestUserAccounts::idOf(const QString& userName) const
{
    return row(userName).id;
}

void TestUserAccounts::insert_storesAHashThatLogsIn()
{
    QVERIFY(InsertUser(*m_db, {0, "Clerk", "李文员", kNormal, kActive}, "Secret 1").ok());
    const QString stored = m_db->GetStringList("select PWD from tb_User where UserName = 'Clerk'").value(0);
    QVERIFY(!stored.contains("Secret"));
    QVERIFY(stored.startsWith("$argon2id$"));
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "Secret 1").ok(), true);
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "secret 1").ok(), false);
    const std::vector<UserRow> users = ReadUsers(*m_db).value();
    QCOMPARE(users.size(), size_t(2));
    QCOMPARE(users.front().userName, QStringLiteral("admin")); // oldest first
    QCOMPARE(users.back().realName, QStringLiteral("李文员"));
}

void TestUserAccounts::fullWidthSpaceInPassword_logsIn()
{
    // The account window keeps a full-width space at the end of a password; the login must too.
    QVERIFY(InsertUser(*m_db, {0, "clerk", "", kNormal, kActive}, QStringLiteral("pw\u3000")).ok());
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", QStringLiteral(" pw\u3000 ")).ok(), true);
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "pw").ok(), false);
}

void TestUserAccounts::exists_ignoresLetterCase()
{
    QVERIFY(InsertUser(*m_db, {0, "O'Hara", "", kNormal, kActive}, "").ok());
    QVERIFY(UserNameExists(*m_db, "ADMIN").value());
    QVERIFY(UserNameExists(*m_db, "o'hara").value());
    QVERIFY(!UserNameExists(*m_db, "nobody").value());
    QVERIFY(RealNameExists(*m_db, "").value()); // O'Hara has an empty real name
    QVERIFY(!RealNameExists(*m_db, "李文员").value());
}

void TestUserAccounts::update_withoutNewPassword_keepsIt()
{
    QVERIFY(InsertUser(*m_db, {0, "clerk", "a", kNormal, kActive}, "pw").ok());
    UserRow clerk = row("clerk");
    clerk.realName = "新名字";
    QVERIFY(UpdateUser(*m_db, clerk, std::nullopt).ok());
    QCOMPARE(row("clerk").realName, QStringLiteral("新名字"));
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "pw").ok(), true);
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "").ok(), false);
}

void TestUserAccounts::update_withEmptyNewPassword_setsItEmpty()
{
    QVERIFY(InsertUser(*m_db, {0, "clerk", "a", kNormal, kActive}, "pw").ok());
    QVERIFY(UpdateUser(*m_db, row("clerk"), QString()).ok());
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "").ok(), true);
}

void TestUserAccounts::lastAdministrator_isKept_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("delete") << "delete";
    QTest::newRow("disable") << "disable";
    QTest::newRow("demote") << "demote";
}

void TestUserAccounts::lastAdministrator_isKept()
{
    QFETCH(QString, change);
    RecordingSink sink;
    // A second administrator who is disabled does not count.
    QVERIFY(InsertUser(*m_db, {0, "boss", "老板", kAdmin, kDisabled}, "").ok());
    UserRow admin = row("admin");
    Status outcome;
    if (change == "delete") {
        outcome = DeleteUser(*m_db, admin.id);
    } else {
        (change == "disable" ? admin.status : admin.power) = change == "disable" ? kDisabled : kNormal;
        outcome = UpdateUser(*m_db, admin, QString("new"));
    }
    QCOMPARE(outcome.failure().kind, Failure::Kind::Refused);
    QCOMPARE(outcome.error(), LastAdministratorHint());
    const UserRow kept = row("admin");
    QCOMPARE(kept.power, kAdmin);
    QCOMPARE(kept.status, kActive);
    QCOMPARE(CheckLoginAccount(*m_db, "admin", "").ok(), true); // password kept too
    QCOMPARE(sink.messages.size(), 0);
}

void TestUserAccounts::secondAdministrator_canBeDemotedAndDeleted()
{
    QVERIFY(InsertUser(*m_db, {0, "boss", "老板", kAdmin, kActive}, "").ok());
    UserRow admin = row("admin");
    admin.power = kNormal;
    QVERIFY(UpdateUser(*m_db, admin, std::nullopt).ok());
    QVERIFY(DeleteUser(*m_db, idOf("admin")).ok());
    // boss is now the last one.
    QCOMPARE(DeleteUser(*m_db, idOf("boss")).error(), LastAdministratorHint());
}

void TestUserAccounts::goneAccount_isRefusedWithoutReport()
{
    RecordingSink sink;
    QCOMPARE(DeleteUser(*m_db, 9999).failure().kind, Failure::Kind::Refused);
    QCOMPARE(UpdateUser(*m_db, {9999, "x", "y", kNormal, kActive}, std::nullopt).failure().kind,
             Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0);
}

void TestUserAccounts::adminName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isAdmin");
    QTest::newRow("lower") << "admin" << true;
    QTest::newRow("mixed case") << "AdMiN" << true;
    QTest::newRow("blank after") << "admin " << false;
    QTest::newRow("other") << "admin2" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUserAccounts::adminName()
{
    QFETCH(QString, name);
    QFETCH(bool, isAdmin);
    QCOMPARE(IsAdminUserName(name), isAdmin);
}

void TestUserAccounts::rights_data()
{
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("currentUser");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("powerAndStatus");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("add");
    QTest::newRow("admin, own row") << kAdmin << "Admin"
                                    << "admin" << false << true << false << true;
    QTest::newRow("admin, other row") << kAdmin << "admin"
                                      << "clerk" << true << true << true << true;
    QTest::newRow("administrator, admin row") << kAdmin << "boss"
                                              << "ADMIN" << false << false << false << true;
    QTest::newRow("administrator, own row") << kAdmin << "boss"
                                            << "boss" << true << true << true << true;
    QTest::newRow("administrator, other row") << kAdmin << "boss"
                                              << "clerk" << true << true << true << true;
    QTest::newRow("normal user, own row") << kNormal << "clerk"
                                          << "clerk" << false << true << false << false;
    QTest::newRow("normal user, own row other case") << kNormal << "clerk"
                                                     << "Clerk" << false << false << false << false;
    QTest::newRow("normal user, other row") << kNormal << "clerk"
                                            << "boss" << false << false << false << false;
    QTest::newRow("nobody, any row") << ""
                                     << ""
                                     << "" << false << false << false << false;
    QTest::newRow("unknown power") << "管理员 "
                                   << "admin"
                                   << "admin" << false << false << false << false;
}

void TestUserAccounts::rights()
{
    QFETCH(QString, power);
    QFETCH(QString, currentUser);
    QFETCH(QString, row);
    QFETCH(bool, powerAndStatus);
    QFETCH(bool, change);
    QFETCH(bool, remove);
    QFETCH(bool, add);
    const Permissions permissions(Session{currentUser, power});
    const AccountRights rights = permissions.forAccount(row);
    QCOMPARE(rights.powerAndStatus, powerAndStatus);
    QCOMPARE(rights.change, change);
    QCOMPARE(rights.remove, remove);
    QCOMPARE(permissions.canAddAccounts(), add);
}

QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"
