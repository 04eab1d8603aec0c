#include "core/auth/UserAccounts.h"

#include "core/auth/PasswordHash.h"
#include "core/auth/Session.h"
#include "core/auth/UserLogin.h"
#include "core/data/RowWrite.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"

namespace lanshi {

namespace {

Result<bool> AccountExists(const Database& db, const char* column, const QString& value)
{
    // Both columns are declared COLLATE NOCASE, so "=" ignores the letter case of A-Z.
    Statement select(db,
                     QStringLiteral("select 1 from tb_User where %1 = ? limit 1").arg(QLatin1String(column)));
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
    select.bind({QString::fromUtf16(kPowerAdministrator), QString::fromUtf16(kAccountActive)});
    const bool found = select.next();
    if (select.failed())
        return Failure::database();
    return found;
}

/// Runs the write inside a transaction that is not kept when it took away the last active
/// administrator.
template <class Write> Status KeepingAnAdministrator(const Database& db, Write&& write)
{
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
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
    if (!transaction.commit())
        return Failure::database();
    return {};
}

} // namespace

QString LastAdministratorHint()
{
    return QStringLiteral("提示: 至少要保留一个有效的管理员！");
}

Result<std::vector<UserRow>> ReadUsers(const Database& db)
{
    Statement select(db,
                     QStringLiteral("select ID, UserName, RealName, Power, Status from tb_User order by ID"));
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

Status InsertUser(const Database& db, const UserRow& account, const QString& password)
{
    const QString hash = HashPassword(password);
    if (hash.isEmpty())
        return Failure::file(QStringLiteral("无法生成密码散列（内存不足）。"));
    return WriteOneRow(db,
                       QStringLiteral("insert into tb_User (UserName, RealName, PWD, Power, Status)"
                                      " values (?, ?, ?, ?, ?)"),
                       {account.userName, account.realName, hash, account.power, account.status});
}

Status UpdateUser(const Database& db, const UserRow& account, const std::optional<QString>& newPassword)
{
    QString hash;
    if (newPassword) {
        hash = HashPassword(*newPassword);
        if (hash.isEmpty())
            return Failure::file(QStringLiteral("无法生成密码散列（内存不足）。"));
    }
    return KeepingAnAdministrator(db, [&]() -> Status {
        if (newPassword) {
            return WriteOneRow(
                db,
                QStringLiteral("update tb_User set RealName = ?, Power = ?, Status = ?, PWD = ?"
                               " where ID = ?"),
                {account.realName, account.power, account.status, hash, account.id});
        }
        return WriteOneRow(
            db, QStringLiteral("update tb_User set RealName = ?, Power = ?, Status = ? where ID = ?"),
            {account.realName, account.power, account.status, account.id});
    });
}

Status DeleteUser(const Database& db, qint64 id)
{
    return KeepingAnAdministrator(
        db, [&] { return WriteOneRow(db, QStringLiteral("delete from tb_User where ID = ?"), {id}); });
}

} // namespace lanshi
