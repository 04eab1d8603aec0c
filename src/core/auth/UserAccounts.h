#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lanshi {

class Database;
struct Session;

/// The status of an account that may not log in.
inline constexpr const char16_t* kAccountDisabled = u"失效";

/// An account as the user window lists it; the password hash is never read for the list.
struct UserRow {
    qint64 id = 0;
    QString userName;
    QString realName;
    QString power;
    QString status;
};

/// Every account, oldest first.
Result<std::vector<UserRow>> ReadUsers(const Database& db);

/// True when an account has this login name, letter case ignored.
Result<bool> UserNameExists(const Database& db, const QString& userName);
/// True when an account has this real name (an empty one included), letter case ignored.
Result<bool> RealNameExists(const Database& db, const QString& realName);

/// Adds an account as the session may: only an administrator adds accounts. The login name and
/// the real name are stored without their blanks at both ends; the password is stored as an
/// Argon2id hash. Refused, with nothing changed and a hint ("提示: …") as the message, when the
/// session may not add accounts, the login name is empty, a login name or real name is taken
/// already (letter case ignored), or the power or status is none of the two there are.
/// Every change of an account is written into the operation log with it (帐号修改: the account and
/// what changed; a new password only as "密码已修改").
Status InsertUser(const Database& db, const Session& session, const UserRow& account, const QString& password,
                  const QDateTime& moment = QDateTime::currentDateTime());

/// Changes the real name, power and status of the account with account.id as the session may (see
/// Permissions), and its password when a new one is given (none keeps the stored one). Refused,
/// with nothing changed and a hint as the message, when the account is gone, when
/// account.userName is not its stored login name (the login name never changes), when the session
/// may not change the account, when the power or status changes and the session may not change
/// them, and when no active administrator would be left.
Status UpdateUser(const Database& db, const Session& session, const UserRow& account,
                  const std::optional<QString>& newPassword,
                  const QDateTime& moment = QDateTime::currentDateTime());

/// Deletes the account as the session may (see Permissions). Refused, with nothing changed, when
/// the account is gone, when the session may not delete it (admin is never deleted), or when it
/// is the last active administrator.
Status DeleteUser(const Database& db, const Session& session, qint64 id,
                  const QDateTime& moment = QDateTime::currentDateTime());

/// True while an active administrator account logs in with an empty password: anybody could act
/// as an administrator.
Result<bool> AdministratorWithoutPassword(const Database& db);

/// Gives the session's own account a new password, under the rules of UpdateUser (blanks at both
/// ends removed, stored as an Argon2id hash). Refused with a hint when the password is empty or
/// nobody is logged in.
Status SetOwnPassword(const Database& db, const Session& session, const QString& password,
                      const QDateTime& moment = QDateTime::currentDateTime());

/// The hint of an account action the rights of the session do not allow.
QString NoAccountRightHint();

/// The hint of a change or deletion that would leave nobody able to manage accounts.
QString LastAdministratorHint();

} // namespace lanshi
