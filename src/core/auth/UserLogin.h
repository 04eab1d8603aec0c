#pragma once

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

/// What a login check came to.
struct LoginCheck {
    enum class Outcome {
        Accepted, ///< account holds the matching row
        Refused,  ///< no active account with that name and password
        Failed    ///< the accounts could not be read; the data layer has reported why
    };
    Outcome outcome = Outcome::Refused;
    LoginAccount account;
};

/// Looks for the active account whose login name equals userName (letter case ignored, blanks
/// count) and whose stored Argon2id hash verifies the password with its blanks at both ends
/// removed (letter case counts). With several such accounts the first by ID wins.
LoginCheck CheckLoginAccount(const Database& db, const QString& userName, const QString& password);

/// The login names of the active accounts, in the order they were added. Empty when the select
/// failed (reported by the data layer).
QStringList ActiveUserNames(const Database& db);

} // namespace lanshi
