#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lanshi {

class Database;

/// The status an account needs to be offered at login and to log in.
inline constexpr const char16_t* kAccountActive = u"有效";

/// The stored row of the account that logged in; the stored form of the name wins over the typed one.
struct LoginAccount {
    QString UserName;
    QString RealName;
    QString Power;
};

/// The refusal of a login: no active account with that name and password.
inline constexpr const char16_t* kLoginFailed =
    u"登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。";

/// Looks for the active account whose login name equals userName (letter case ignored, blanks
/// count) and whose stored Argon2id hash verifies the password with its blanks at both ends
/// removed (letter case counts). With several such accounts the first by ID wins. No such account
/// is refused with kLoginFailed; accounts that cannot be read are a database failure.
Result<LoginAccount> CheckLoginAccount(const Database& db, const QString& userName, const QString& password);

/// CheckLoginAccount, written into the operation log: 登录 under the stored name, or 登录失败 with
/// the name as typed (never the password). A log that cannot be written stops no login.
Result<LoginAccount> LogIn(const Database& db, const QString& userName, const QString& password,
                           const QDateTime& moment);

/// The login names of the active accounts, in the order they were added.
Result<QStringList> ActiveUserNames(const Database& db);

} // namespace lanshi
