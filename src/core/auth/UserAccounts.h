#pragma once

#include "core/Result.h"

#include <QString>

#include <optional>
#include <vector>

namespace lanshi {

class Database;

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

/// Adds an account; the password is stored as an Argon2id hash.
Status InsertUser(const Database& db, const UserRow& account, const QString& password);

/// Changes the real name, power and status of the account, and its password when a new one is
/// given (none keeps the stored one). The login name never changes. Refused, with nothing
/// changed, when the account is gone or when no active administrator would be left.
Status UpdateUser(const Database& db, const UserRow& account, const std::optional<QString>& newPassword);

/// Deletes the account. Refused, with nothing changed, when the account is gone or when it is the
/// last active administrator.
Status DeleteUser(const Database& db, qint64 id);

/// The hint of a change or deletion that would leave nobody able to manage accounts.
QString LastAdministratorHint();

} // namespace lanshi
