/*
 * Tests the core account calls (inserting, updating, deleting, password setting and login checks)
 * against a real database file, and also the pure rights checks of Permissions and
 * IsAdminUserName. initTestCase builds one template database that holds admin, boss and clerk.
 * init copies that file into a fresh folder for each test, and cleanup drops the database before
 * its folder. Most tests take a snapshot of every tb_User column before a refused call and compare
 * it afterwards, so a refusal must leave every row and password hash unchanged. A RecordingSink's
 * messages are expected to stay empty, which shows that refusals are not reported.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/Permissions.h"
#include "core/auth/UserAccounts.h"
#include "core/auth/Session.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"

#include <QFile>
#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {
// Power and status values exactly as stored in tb_User; a trailing blank, as in "管理员 ", makes a
// value unknown and refused.
const QString kAdmin = QStringLiteral("管理员");
const QString kNormal = QStringLiteral("普通用户");
const QString kActive = QStringLiteral("有效");
const QString kDisabled = QStringLiteral("失效");
/// The sessions of the rights table.
const Session kAdminSession{"admin", kAdmin};
// boss is a second active administrator, so admin is never the only one in the default data.
const Session kBossSession{"boss", kAdmin};
const Session kClerkSession{"clerk", kNormal};
// Empty user name and power: the session of nobody logged in.
const Session kNobody{};

// Maps an actor column of the data tables to its session; any other text, the empty actor
// included, gives kNobody.
Session sessionOf(const QString& actor)
{
    if (actor == "admin")
        return kAdminSession;
    if (actor == "boss")
        return kBossSession;
    if (actor == "clerk")
        return kClerkSession;
    return kNobody;
}
} // namespace

class TestUserAccounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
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
    void coreRights_data();
    void coreRights();
    void add_refusals_data();
    void add_refusals();
    void update_changedLoginName_isRefused_data();
    void update_changedLoginName_isRefused();
    void update_unknownPowerOrStatus_isRefused();

    void setOwnPassword_endsTheAdministratorWithoutPassword();
    void adminName_data();
    void adminName();
    void rights_data();
    void rights();

private:
    // Gives 0 for an account that does not exist, because row then returns a default UserRow.
    qint64 idOf(const QString& userName) const;
    UserRow row(const QString& userName) const;
    /// Every column of every account, password hashes included.
    QStringList snapshot() const;

    /// admin, boss (a second active administrator) and clerk (a normal user), made once.
    std::unique_ptr<TestFolder> m_template;
    // Made fresh in init for each test and dropped in cleanup, so no test sees another's changes.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

// The passwords "b" and "c" given here are the ones the later login checks use for boss and clerk.
void TestUserAccounts::initTestCase()
{
    // Hashing is slow on purpose: the accounts are made once and every test gets a copy.
    m_template = std::make_unique<TestFolder>();
    QVERIFY(m_template->isValid());
    Database db(m_template->paths().databaseFile());
    QVERIFY(db.open());
    QVERIFY(InsertUser(db, kAdminSession, {0, "boss", "老板", kAdmin, kActive}, "b").ok());
    QVERIFY(InsertUser(db, kAdminSession, {0, "clerk", "李文员", kNormal, kActive}, "c").ok());
}

void TestUserAccounts::cleanupTestCase()
{
    m_template.reset();
}

void TestUserAccounts::init()
{
    m_folder = std::make_unique<TestFolder>(false);
    QVERIFY(m_folder->isValid());
    // QFile::copy refuses to overwrite, so this fails if the fresh folder already holds a database
    // file.
    QVERIFY(QFile::copy(m_template->paths().databaseFile(), m_folder->paths().databaseFile()));
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

// Blank passwords and a session without a user are refused and leave the flag set; a padded
// password is stored without its blanks and only as a hash.
void TestUserAccounts::setOwnPassword_endsTheAdministratorWithoutPassword()
{
    const auto withoutPassword = [this] {
        const Result<bool> found = AdministratorWithoutPassword(*m_db);
        return found.ok() && *found;
    };
    QVERIFY(withoutPassword()); // the supplied admin
    const Session admin{"admin", QString::fromUtf16(kPowerAdministrator)};
    // A password of blanks only counts as empty and is refused.
    QVERIFY(!SetOwnPassword(*m_db, admin, "  ").ok());
    QVERIFY(!SetOwnPassword(*m_db, Session{}, "Secret 1").ok());
    QVERIFY(withoutPassword());
    // The blanks around "Secret 1" are dropped, as the following login with the bare "Secret 1"
    // shows.
    const Status set = SetOwnPassword(*m_db, admin, " Secret 1 ");
    QVERIFY2(set.ok(), qPrintable(set.error()));
    QVERIFY(!withoutPassword());
    QVERIFY(CheckLoginAccount(*m_db, "admin", "Secret 1").ok());
    QVERIFY(!CheckLoginAccount(*m_db, "admin", "").ok());
    QCOMPARE(m_db->GetQuery("select PWD from tb_User where UserName = 'admin'").text(0, "PWD").contains("Secret"),
             false);
}

void TestUserAccounts::cleanup()
{
    // The database goes before the folder that holds its file.
    m_db.reset();
    m_folder.reset();
}

UserRow TestUserAccounts::row(const QString& userName) const
{
    // Reads all accounts and scans them; a missing name yields a default UserRow, whose id the
    // tests treat as 0.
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

QStringList TestUserAccounts::snapshot() const
{
    // One '|'-joined string per account in ID order, so any change to any column, the hash
    // included, changes the list.
    return m_db->GetStringList(
        "select ID || '|' || UserName || '|' || RealName || '|' || PWD || '|' || Power || '|' || Status"
        " from tb_User order by ID");
}

void TestUserAccounts::insert_storesAHashThatLogsIn()
{
    // boss, an administrator other than admin, adds a normal user whose names carry blanks on both
    // sides.
    QVERIFY(InsertUser(*m_db, kBossSession, {0, " Typist ", " 王打字 ", kNormal, kActive}, "Secret 1").ok());
    const QString stored = m_db->GetStringList("select PWD from tb_User where UserName = 'Typist'").value(0);
    QVERIFY(!stored.contains("Secret"));
    QVERIFY(stored.startsWith("$argon2id$"));
    // The login name matches without regard to letter case ("typist" finds "Typist"), but the
    // password is case-sensitive.
    QCOMPARE(CheckLoginAccount(*m_db, "typist", "Secret 1").ok(), true);
    QCOMPARE(CheckLoginAccount(*m_db, "typist", "secret 1").ok(), false);
    const std::vector<UserRow> users = ReadUsers(*m_db).value();
    // admin, boss and clerk from the template, plus Typist.
    QCOMPARE(users.size(), size_t(4));
    QCOMPARE(users.front().userName, QStringLiteral("admin")); // oldest first
    QCOMPARE(users.back().userName, QStringLiteral("Typist")); // the names without their blanks
    QCOMPARE(users.back().realName, QStringLiteral("王打字"));
}

void TestUserAccounts::fullWidthSpaceInPassword_logsIn()
{
    // The account window keeps a full-width space at the end of a password; the login must too.
    QVERIFY(InsertUser(*m_db, kAdminSession, {0, "typist", "", kNormal, kActive}, QStringLiteral("pw\u3000"))
                .ok());
    // The surrounding ASCII blanks are ignored but the full-width space stays part of the
    // password, so "pw" alone fails.
    QCOMPARE(CheckLoginAccount(*m_db, "typist", QStringLiteral(" pw\u3000 ")).ok(), true);
    QCOMPARE(CheckLoginAccount(*m_db, "typist", "pw").ok(), false);
}

void TestUserAccounts::exists_ignoresLetterCase()
{
    // The apostrophe checks that names with quotes are looked up correctly; an empty password is
    // accepted.
    QVERIFY(InsertUser(*m_db, kAdminSession, {0, "O'Hara", "", kNormal, kActive}, "").ok());
    QVERIFY(UserNameExists(*m_db, "ADMIN").value());
    QVERIFY(UserNameExists(*m_db, "o'hara").value());
    QVERIFY(!UserNameExists(*m_db, "nobody").value());
    QVERIFY(RealNameExists(*m_db, "").value()); // O'Hara has an empty real name
    QVERIFY(RealNameExists(*m_db, "李文员").value());
    QVERIFY(!RealNameExists(*m_db, "王打字").value());
}

void TestUserAccounts::update_withoutNewPassword_keepsIt()
{
    UserRow clerk = row("clerk");
    clerk.realName = "新名字";
    // std::nullopt means keep the stored password; clerk may change its own real name.
    QVERIFY(UpdateUser(*m_db, kClerkSession, clerk, std::nullopt).ok());
    QCOMPARE(row("clerk").realName, QStringLiteral("新名字"));
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "c").ok(), true);
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "").ok(), false);
}

void TestUserAccounts::update_withEmptyNewPassword_setsItEmpty()
{
    // An empty QString, unlike std::nullopt, sets the password to empty.
    QVERIFY(UpdateUser(*m_db, kClerkSession, row("clerk"), QString()).ok());
    QCOMPARE(CheckLoginAccount(*m_db, "clerk", "").ok(), true);
}

void TestUserAccounts::lastAdministrator_isKept_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("delete") << "delete";
    QTest::newRow("disable") << "disable";
    QTest::newRow("demote") << "demote";
}

// Each way of taking away the last active administrator must be refused with
// LastAdministratorHint, with nothing written and nothing reported.
void TestUserAccounts::lastAdministrator_isKept()
{
    QFETCH(QString, change);
    RecordingSink sink;
    // admin was disabled long ago and a third administrator is disabled too: boss is the one
    // active administrator left, and no right of boss's lets the last one go.
    QVERIFY(m_db->ExecSql("update tb_User set Status = '失效' where UserName = 'admin'"));
    // chief is an administrator but disabled, so it does not count as an active one.
    QVERIFY(InsertUser(*m_db, kBossSession, {0, "chief", "主管", kAdmin, kDisabled}, "").ok());
    UserRow boss = row("boss");
    const QStringList before = snapshot();
    Status outcome;
    if (change == "delete") {
        outcome = DeleteUser(*m_db, kBossSession, boss.id);
    } else {
        (change == "disable" ? boss.status : boss.power) = change == "disable" ? kDisabled : kNormal;
        // A new password is passed too, so the login check below proves it was not written along
        // with the refused change.
        outcome = UpdateUser(*m_db, kBossSession, boss, QString("new"));
    }
    QCOMPARE(outcome.failure().kind, Failure::Kind::Refused);
    QCOMPARE(outcome.error(), LastAdministratorHint());
    QCOMPARE(snapshot(), before); // password kept too
    QCOMPARE(CheckLoginAccount(*m_db, "boss", "b").ok(), true);
    QCOMPARE(sink.messages.size(), 0);
}

void TestUserAccounts::secondAdministrator_canBeDemotedAndDeleted()
{
    // With admin, boss and chief all active administrators, boss is not the last one and may
    // demote itself.
    QVERIFY(InsertUser(*m_db, kAdminSession, {0, "chief", "主管", kAdmin, kActive}, "").ok());
    UserRow boss = row("boss");
    boss.power = kNormal;
    QVERIFY(UpdateUser(*m_db, kBossSession, boss, std::nullopt).ok()); // boss demotes itself
    QCOMPARE(row("boss").power, kNormal);
    QVERIFY(DeleteUser(*m_db, kAdminSession, idOf("boss")).ok());
    // admin disabled by hand: chief is now the last one.
    QVERIFY(m_db->ExecSql("update tb_User set Status = '失效' where UserName = 'admin'"));
    const Session chief{"chief", kAdmin};
    // admin is disabled and boss is gone, so chief is the last active administrator and cannot
    // delete itself.
    QCOMPARE(DeleteUser(*m_db, chief, idOf("chief")).error(), LastAdministratorHint());
    QCOMPARE(row("chief").status, kActive);
}

void TestUserAccounts::goneAccount_isRefusedWithoutReport()
{
    RecordingSink sink;
    // No account of the template has id 9999: a gone account is refused, not treated as an error
    // to report.
    QCOMPARE(DeleteUser(*m_db, kAdminSession, 9999).failure().kind, Failure::Kind::Refused);
    QCOMPARE(
        UpdateUser(*m_db, kAdminSession, {9999, "x", "y", kNormal, kActive}, std::nullopt).failure().kind,
        Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0);
}

void TestUserAccounts::coreRights_data()
{
    // The rights table of Permissions.h, written out here rather than asked of Permissions: what
    // each session may do to each account through the core calls, whatever a window offers.
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("allowed");
    struct Row {
        const char* actor;
        const char* account;
        const char* allowed; ///< the actions allowed, of "name password power status delete"
    };
    // Each row lists the actions allowed, and every action left out is expected to be refused.
    const Row rows[] = {
        // admin manages every account, but keeps its own power and status and cannot be deleted.
        {"admin", "admin", "name password"},
        {"admin", "boss", "name password power status delete"},
        {"admin", "clerk", "name password power status delete"},
        // Another administrator manages every account but admin, its own included.
        {"boss", "admin", ""},
        {"boss", "boss", "name password power status delete"},
        {"boss", "clerk", "name password power status delete"},
        // A normal user changes the own real name and password only.
        {"clerk", "admin", ""},
        {"clerk", "boss", ""},
        {"clerk", "clerk", "name password"},
        // Nobody logged in changes nothing.
        {"", "admin", ""},
        {"", "boss", ""},
        {"", "clerk", ""},
    };
    const QStringList actions{"name", "password", "power", "status", "delete"};
    for (const Row& r : rows) {
        // "name password" becomes {"name", "password"}; an empty string gives no allowed actions.
        const QStringList allowed = QString::fromLatin1(r.allowed).split(' ', Qt::SkipEmptyParts);
        // The empty actor is named "nobody" only in the row tag; the actor column stays empty,
        // which sessionOf maps to kNobody.
        const char* actor = *r.actor ? r.actor : "nobody";
        for (const QString& action : actions)
            QTest::addRow("%s: %s of %s", actor, qPrintable(action), r.account)
                << QString::fromLatin1(r.actor) << QString::fromLatin1(r.account) << action
                << allowed.contains(action);
    }
    // Adding needs no target account, so the account column is empty; only admin and boss may add.
    // This gives 12 × 5 + 4 = 64 rows in all.
    for (const char* actor : {"admin", "boss", "clerk", ""})
        QTest::addRow("%s: add an administrator", *actor ? actor : "nobody")
            << QString::fromLatin1(actor) << QString() << "add"
            << (QByteArray(actor) == "admin" || QByteArray(actor) == "boss");
}

void TestUserAccounts::coreRights()
{
    QFETCH(QString, actor);
    QFETCH(QString, account);
    QFETCH(QString, action);
    QFETCH(bool, allowed);
    RecordingSink sink;
    const Session session = sessionOf(actor);
    const QStringList before = snapshot();
    // For "add" the account is empty and target is a default row that is not used.
    UserRow target = row(account);
    Status outcome;
    if (action == "add") {
        outcome = InsertUser(*m_db, session, {0, "newboss", "新老板", kAdmin, kActive}, "n");
    } else if (action == "delete") {
        outcome = DeleteUser(*m_db, session, target.id);
    } else {
        std::optional<QString> password;
        if (action == "name")
            target.realName = "新名字";
        else if (action == "password")
            password = QStringLiteral("新密码");
        else if (action == "power")
            target.power = target.power == kAdmin ? kNormal : kAdmin;
        else
            target.status = kDisabled;
        // Only the "password" action passes a new password; the others keep the stored one.
        outcome = UpdateUser(*m_db, session, target, password);
    }
    QCOMPARE(sink.messages.size(), 0);
    if (!allowed) {
        QCOMPARE(outcome.failure().kind, Failure::Kind::Refused);
        // For example, "admin: power of admin" expects the power-and-status hint, while "clerk:
        // power of boss" expects NoAccountRightHint. The empty actor never equals an account name.
        const bool ownPowerOrStatus = (action == "power" || action == "status") && actor == account;
        // Who may change the own account but not its power and status hears which part is refused.
        QCOMPARE(outcome.error(), ownPowerOrStatus ? QStringLiteral("提示: 当前用户无权修改用户权限和状态！")
                                                   : NoAccountRightHint());
        QCOMPARE(snapshot(), before);
        return;
    }
    QVERIFY2(outcome.ok(), qPrintable(outcome.error()));
    if (action == "add") {
        QCOMPARE(row("newboss").power, kAdmin);
    } else if (action == "delete") {
        // A deleted account is no longer found, so row gives the default id 0.
        QCOMPARE(row(account).id, qint64(0));
    } else if (action == "name") {
        QCOMPARE(row(account).realName, QStringLiteral("新名字"));
    } else if (action == "password") {
        QVERIFY(CheckLoginAccount(*m_db, account, "新密码").ok());
    } else {
        const UserRow changed = row(account);
        // Compared with the flipped values set on target above.
        QCOMPARE(changed.power, target.power);
        QCOMPARE(changed.status, target.status);
    }
}

void TestUserAccounts::add_refusals_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("realName");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("hint");
    QTest::newRow("blank login name") << " \t "
                                      << "某人" << kNormal << kActive << "提示: 用户名不能为空！";
    // The taken-name check ignores letter case.
    QTest::newRow("ADMIN taken") << "ADMIN"
                                 << "某人" << kAdmin << kActive << "提示: 用户名已存在！";
    // The login name is trimmed before the check, so " Boss " meets boss.
    QTest::newRow("taken with blanks") << " Boss "
                                       << "某人" << kNormal << kActive << "提示: 用户名已存在！";
    // The real name is trimmed too before its duplicate check.
    QTest::newRow("real name taken") << "new"
                                     << " 李文员 " << kNormal << kActive << "提示: 真实姓名已存在！";
    QTest::newRow("unknown power") << "new"
                                   << "某人"
                                   << "管理员 " << kActive << "提示: 用户权限只能是“管理员”或“普通用户”！";
    QTest::newRow("unknown status") << "new"
                                    << "某人" << kNormal << ""
                                    << "提示: 用户状态只能是“有效”或“失效”！";
}

void TestUserAccounts::add_refusals()
{
    QFETCH(QString, userName);
    QFETCH(QString, realName);
    QFETCH(QString, power);
    QFETCH(QString, status);
    QFETCH(QString, hint);
    RecordingSink sink;
    const QStringList before = snapshot();
    // Every case comes from admin, which may add administrators, so each refusal comes from the
    // data and not from the rights.
    const Status added = InsertUser(*m_db, kAdminSession, {0, userName, realName, power, status}, "");
    QCOMPARE(added.failure().kind, Failure::Kind::Refused);
    QCOMPARE(added.error(), hint);
    QCOMPARE(snapshot(), before);
    QCOMPARE(sink.messages.size(), 0);
}

void TestUserAccounts::update_changedLoginName_isRefused_data()
{
    QTest::addColumn<QString>("userName");
    QTest::newRow("other name") << "clerk2";
    QTest::newRow("other letter case") << "Clerk";
    // Even a trailing blank counts as a changed login name.
    QTest::newRow("blank after") << "clerk ";
    QTest::newRow("admin's name") << "admin";
}

void TestUserAccounts::update_changedLoginName_isRefused()
{
    QFETCH(QString, userName);
    const QStringList before = snapshot();
    UserRow clerk = row("clerk");
    clerk.userName = userName;
    clerk.realName = "新名字";
    // The same refusal holds for an administrator and for the account's own user; the one snapshot
    // must hold after both attempts.
    for (const Session& session : {kAdminSession, kClerkSession}) {
        const Status changed = UpdateUser(*m_db, session, clerk, QStringLiteral("x"));
        QCOMPARE(changed.failure().kind, Failure::Kind::Refused);
        QCOMPARE(changed.error(), QStringLiteral("提示: 用户名不能修改！"));
        QCOMPARE(snapshot(), before);
    }
}

void TestUserAccounts::update_unknownPowerOrStatus_isRefused()
{
    const QStringList before = snapshot();
    UserRow clerk = row("clerk");
    // A power outside the two known values is refused even for admin.
    clerk.power = "超级用户";
    QCOMPARE(UpdateUser(*m_db, kAdminSession, clerk, std::nullopt).error(),
             QStringLiteral("提示: 用户权限只能是“管理员”或“普通用户”！"));
    clerk = row("clerk");
    // A status with a trailing blank is refused, not trimmed.
    clerk.status = "有效 ";
    QCOMPARE(UpdateUser(*m_db, kAdminSession, clerk, std::nullopt).error(),
             QStringLiteral("提示: 用户状态只能是“有效”或“失效”！"));
    QCOMPARE(snapshot(), before);
}

void TestUserAccounts::adminName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isAdmin");
    QTest::newRow("lower") << "admin" << true;
    QTest::newRow("mixed case") << "AdMiN" << true;
    // The admin name matches without regard to letter case but is not trimmed.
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
    // The current user "Admin" is taken as admin, so its own row gives no power-and-status or
    // delete right.
    QTest::newRow("admin, own row") << kAdmin << "Admin"
                                    << "admin" << false << true << false << true;
    QTest::newRow("admin, other row") << kAdmin << "admin"
                                      << "clerk" << true << true << true << true;
    // The admin row, written here in capitals, is closed to other administrators, who may still
    // add accounts.
    QTest::newRow("administrator, admin row") << kAdmin << "boss"
                                              << "ADMIN" << false << false << false << true;
    QTest::newRow("administrator, own row") << kAdmin << "boss"
                                            << "boss" << true << true << true << true;
    QTest::newRow("administrator, other row") << kAdmin << "boss"
                                              << "clerk" << true << true << true << true;
    QTest::newRow("normal user, own row") << kNormal << "clerk"
                                          << "clerk" << false << true << false << false;
    // For a normal user, a row whose name differs from its own only in letter case is expected to
    // give no change right.
    QTest::newRow("normal user, own row other case") << kNormal << "clerk"
                                                     << "Clerk" << false << false << false << false;
    QTest::newRow("normal user, other row") << kNormal << "clerk"
                                            << "boss" << false << false << false << false;
    QTest::newRow("nobody, any row") << ""
                                     << ""
                                     << "" << false << false << false << false;
    // A power with a trailing blank is unknown and gives no rights, even to admin.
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
    // Rights come from the session alone; no database is involved.
    const Permissions permissions(Session{currentUser, power});
    const AccountRights rights = permissions.forAccount(row);
    QCOMPARE(rights.powerAndStatus, powerAndStatus);
    QCOMPARE(rights.change, change);
    QCOMPARE(rights.remove, remove);
    QCOMPARE(permissions.canAddAccounts(), add);
}

QTEST_GUILESS_MAIN(TestUserAccounts)
#include "tst_useraccounts.moc"
