/*
 * Reads, adds, changes and deletes the accounts of tb_User, and sets the logged-in user's own
 * password. Each write is stored together with an AccountChange log entry in one transaction.
 * Checks run first: rights, then the values, then name clashes. The slow password hash comes only
 * after they pass. UpdateUser and DeleteUser go through KeepingAnAdministrator, which counts
 * active administrators before and after the write and does not commit when the write removed the
 * last one. Their writes match both the ID and the stored user name.
 */
#include "core/auth/UserAccounts.h"

#include "core/audit/OperationLog.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/Permissions.h"
#include "core/auth/Session.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"
#include "core/data/RowWrite.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/text/Blanks.h"

namespace lanshi {

namespace {

// column is a name given in this file, and only value is bound. limit 1 means one matching row is
// enough to answer true.
Result<bool> AccountExists(const Database& db, const char* column, const QString& value)
{
    // Both columns ignore the letter case of A-Z.
    Statement select(db, QStringLiteral("select 1 from tb_User where %1 limit 1")
                             .arg(db.dialect().equalsIgnoringCase(QLatin1String(column))));
    select.bind({value});
    const bool found = select.next();
    if (select.failed())
        return Failure::database();
    return found;
}

/// True while at least one active administrator is stored.
Result<bool> HasActiveAdministrator(const Database& db)
{
    Statement select(db, QStringLiteral("select 1 from tb_User where Power = ? and Status = ? limit 1"));
    // Power and status are compared exactly with the stored texts.
    select.bind({QString::fromUtf16(kPowerAdministrator), QString::fromUtf16(kAccountActive)});
    const bool found = select.next();
    if (select.failed())
        return Failure::database();
    return found;
}

/// Runs the write and logs it inside one transaction, which is not kept when the write took away
/// the last active administrator.
template <class Write> Status KeepingAnAdministrator(const Database& db, const LogEntry& entry, Write&& write)
{
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    // Taken before the write as well: a book that already had no active administrator is not
    // refused for it, so its accounts can still be changed. Refused only for true before and false
    // after.
    const Result<bool> before = HasActiveAdministrator(db);
    if (!before.ok())
        return before.failure();
    if (const Status written = write(); !written)
        return written;
    const Result<bool> after = HasActiveAdministrator(db);
    if (!after.ok())
        return after.failure();
    if (before.value() && !after.value())
        return Failure::refused(LastAdministratorHint());
    // Written after the administrator check, in the same transaction, so a refused write leaves no
    // entry.
    if (const Result<LogRow> logged = WriteLogEntry(db, entry); !logged)
        return logged.failure();
    if (!transaction.commit())
        return Failure::database();
    return {};
}

/// "帐号 clerk（真实姓名 王五，权限 普通用户，状态 有效）"
QString describeAccount(const QString& userName, const QString& realName, const QString& power,
                        const QString& status)
{
    return QStringLiteral("帐号 %1（真实姓名 %2，权限 %3，状态 %4）").arg(userName, realName, power, status);
}

/// What an account change changed, one part per field: "权限：普通用户 → 管理员；密码已修改".
QString describeAccountChange(const UserRow& before, const QString& realName, const UserRow& after,
                              bool password)
{
    // Only fields whose value differs get a part; a password change is noted without its value.
    // Example: power 普通用户 → 管理员 plus a new password gives "修改帐号 clerk：权限：普通用户 → 管理员；密码已修改". With
    // nothing changed it gives "没有改变".
    QStringList parts;
    const auto changed = [&](const char16_t* field, const QString& from, const QString& to) {
        if (from != to)
            parts << QStringLiteral("%1：%2 → %3").arg(QString::fromUtf16(field), from, to);
    };
    changed(u"真实姓名", before.realName, realName);
    changed(u"权限", before.power, after.power);
    changed(u"状态", before.status, after.status);
    if (password)
        parts << QStringLiteral("密码已修改");
    return QStringLiteral("修改帐号 %1：").arg(before.userName) +
           (parts.isEmpty() ? QStringLiteral("没有改变") : parts.join(QStringLiteral("；")));
}

/// The stored account with this ID; one that is gone is refused without a report.
Result<UserRow> StoredUser(const Database& db, qint64 id)
{
    Statement select(
        db, QStringLiteral("select ID, UserName, RealName, Power, Status from tb_User where ID = ?"));
    select.bind({id});
    // next() returning false means either a failed select or no row; the failure check tells them
    // apart.
    if (!select.next()) {
        if (select.failed())
            return Failure::database();
        return Failure::refused(QStringLiteral("记录已不存在。"));
    }
    return UserRow{select.integer(0), select.text(1), select.text(2), select.text(3), select.text(4)};
}

/// Refuses a power or status that is none of the two the account window offers.
Status KnownPowerAndStatus(const UserRow& account)
{
    // Exact comparison, so a power with extra blanks is refused.
    if (account.power != QStringView(kPowerAdministrator) && account.power != QStringView(kPowerNormalUser))
        return Failure::refused(
            QStringLiteral("提示: 用户权限只能是“%1”或“%2”！")
                .arg(QString::fromUtf16(kPowerAdministrator), QString::fromUtf16(kPowerNormalUser)));
    if (account.status != QStringView(kAccountActive) && account.status != QStringView(kAccountDisabled))
        return Failure::refused(
            QStringLiteral("提示: 用户状态只能是“%1”或“%2”！")
                .arg(QString::fromUtf16(kAccountActive), QString::fromUtf16(kAccountDisabled)));
    return {};
}

} // namespace

QString NoAccountRightHint()
{
    return QStringLiteral("提示: 当前用户无权进行此操作！");
}

QString LastAdministratorHint()
{
    return QStringLiteral("提示: 至少要保留一个有效的管理员！");
}

Result<std::vector<UserRow>> ReadUsers(const Database& db)
{
    Statement select(db,
                     QStringLiteral("select ID, UserName, RealName, Power, Status from tb_User order by ID"));
    // Rows come in ID order.
    std::vector<UserRow> rows;
    while (select.next())
        rows.push_back({select.integer(0), select.text(1), select.text(2), select.text(3), select.text(4)});
    if (select.failed())
        return Failure::database();
    return rows;
}

Result<bool> UserNameExists(const Database& db, const QString& userName)
{
    return AccountExists(db, "UserName", userName);
}

Result<bool> RealNameExists(const Database& db, const QString& realName)
{
    return AccountExists(db, "RealName", realName);
}

Status InsertUser(const Database& db, const Session& session, const UserRow& account, const QString& password,
                  const QDateTime& moment)
{
    // Adding is open only to administrators.
    if (!Permissions(session).canAddAccounts())
        return Failure::refused(NoAccountRightHint());
    // Trimmed before any check, so a name of blanks only is refused as empty, and the names are
    // stored trimmed.
    const QString userName = TrimBlanks(account.userName);
    const QString realName = TrimBlanks(account.realName);
    if (userName.isEmpty())
        return Failure::refused(QStringLiteral("提示: 用户名不能为空！"));
    if (const Status known = KnownPowerAndStatus(account); !known)
        return known;
    // The clash check ignores the letter case of A-Z, so "Clerk" clashes with a stored "clerk".
    const Result<bool> userTaken = UserNameExists(db, userName);
    if (!userTaken.ok())
        return userTaken.failure();
    if (userTaken.value())
        return Failure::refused(QStringLiteral("提示: 用户名已存在！"));
    const Result<bool> realTaken = RealNameExists(db, realName);
    if (!realTaken.ok())
        return realTaken.failure();
    if (realTaken.value())
        return Failure::refused(QStringLiteral("提示: 真实姓名已存在！"));
    // Hashing takes long on purpose: only once every check has passed.
    const QString hash = HashPassword(password);
    if (hash.isEmpty())
        return Failure::file(QStringLiteral("无法生成密码散列（内存不足）。"));
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    if (const Status written =
            WriteOneRow(db,
                        QStringLiteral("insert into tb_User (UserName, RealName, PWD, Power, Status)"
                                       " values (?, ?, ?, ?, ?)"),
                        {userName, realName, hash, account.power, account.status});
        !written)
        return written;
    // The receipt number stays empty: the entry is about no receipt.
    const LogEntry entry{LogKind::AccountChange,
                         {session.CurrentUserName, moment},
                         {},
                         QStringLiteral("新增") +
                             describeAccount(userName, realName, account.power, account.status)};
    if (const Result<LogRow> logged = WriteLogEntry(db, entry); !logged)
        return logged.failure();
    if (!transaction.commit())
        return Failure::database();
    return {};
}

Status UpdateUser(const Database& db, const Session& session, const UserRow& account,
                  const std::optional<QString>& newPassword, const QDateTime& moment)
{
    // The stored row is read first: the rights and the write use the stored user name, not the one
    // passed in.
    const Result<UserRow> stored = StoredUser(db, account.id);
    if (!stored)
        return stored.failure();
    if (account.userName != stored->userName)
        return Failure::refused(QStringLiteral("提示: 用户名不能修改！"));
    const AccountRights rights = Permissions(session).forAccount(stored->userName);
    if (!rights.change)
        return Failure::refused(NoAccountRightHint());
    // Power and status count as changed only when they differ from the stored ones, so a user
    // without that right may still send them back unchanged.
    if ((account.power != stored->power || account.status != stored->status) && !rights.powerAndStatus)
        return Failure::refused(QStringLiteral("提示: 当前用户无权修改用户权限和状态！"));
    // Checked only on a change, so an account stored with an unknown power or status can still
    // have its real name or password changed.
    if (account.power != stored->power || account.status != stored->status) {
        if (const Status known = KnownPowerAndStatus(account); !known)
            return known;
    }
    const QString realName = TrimBlanks(account.realName);
    // Hashing takes long on purpose: only once the change is allowed.
    QString hash;
    // The new password is hashed as given; only SetOwnPassword trims it.
    if (newPassword) {
        hash = HashPassword(*newPassword);
        if (hash.isEmpty())
            return Failure::file(QStringLiteral("无法生成密码散列（内存不足）。"));
    }
    const LogEntry entry{LogKind::AccountChange,
                         {session.CurrentUserName, moment},
                         {},
                         describeAccountChange(*stored, realName, account, newPassword.has_value())};
    // The two updates differ only in also writing PWD; both bind the stored user name for the
    // case-ignoring match.
    return KeepingAnAdministrator(db, entry, [&]() -> Status {
        if (newPassword) {
            return WriteOneRow(
                db,
                QStringLiteral("update tb_User set RealName = ?, Power = ?, Status = ?, PWD = ?"
                               " where ID = ? and %1")
                    .arg(db.dialect().equalsIgnoringCase(QStringLiteral("UserName"))),
                {realName, account.power, account.status, hash, account.id, stored->userName});
        }
        return WriteOneRow(db,
                           QStringLiteral("update tb_User set RealName = ?, Power = ?, Status = ?"
                                          " where ID = ? and %1")
                               .arg(db.dialect().equalsIgnoringCase(QStringLiteral("UserName"))),
                           {realName, account.power, account.status, account.id, stored->userName});
    });
}

Status DeleteUser(const Database& db, const Session& session, qint64 id, const QDateTime& moment)
{
    const Result<UserRow> stored = StoredUser(db, id);
    if (!stored)
        return stored.failure();
    // Decided from the stored user name: nobody may delete admin, and admin may not delete itself.
    if (!Permissions(session).forAccount(stored->userName).remove)
        return Failure::refused(NoAccountRightHint());
    const LogEntry entry{LogKind::AccountChange,
                         {session.CurrentUserName, moment},
                         {},
                         QStringLiteral("删除") + describeAccount(stored->userName, stored->realName,
                                                                  stored->power, stored->status)};
    return KeepingAnAdministrator(db, entry, [&] {
        return WriteOneRow(db,
                           QStringLiteral("delete from tb_User where ID = ? and %1")
                               .arg(db.dialect().equalsIgnoringCase(QStringLiteral("UserName"))),
                           {id, stored->userName});
    });
}

// Tries the empty password against the hash of each active administrator. Each verify is a full
// slow hash, so the cost grows with the number of such accounts. The first match returns true.
Result<bool> AdministratorWithoutPassword(const Database& db)
{
    Statement select(db, QStringLiteral("select PWD from tb_User where Power = ? and Status = ?"));
    if (!select.bind({QString::fromUtf16(kPowerAdministrator), QString::fromUtf16(kAccountActive)}))
        return Failure::database();
    while (select.next()) {
        if (VerifyPassword(select.text(0), QString()))
            return true;
    }
    if (select.failed())
        return Failure::database();
    return false;
}

Status SetOwnPassword(const Database& db, const Session& session, const QString& password,
                      const QDateTime& moment)
{
    // Trimmed, so a password of blanks only is refused and the trimmed text is what gets hashed.
    const QString typed = TrimBlanks(password);
    if (typed.isEmpty())
        return Failure::refused(QStringLiteral("提示: 密码不能为空！"));
    if (session.CurrentUserName.isEmpty())
        return Failure::refused(NoAccountRightHint());
    const Result<std::vector<UserRow>> users = ReadUsers(db);
    if (!users)
        return users.failure();
    for (const UserRow& user : *users) {
        // The login name is matched exactly, letter case included.
        if (user.userName == session.CurrentUserName)
            return UpdateUser(db, session, user, typed, moment);
    }
    return Failure::refused(NoAccountRightHint());
}

} // namespace lanshi
