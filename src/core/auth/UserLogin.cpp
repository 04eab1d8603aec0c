/*
 * Checks a typed login name and password against the active accounts, and writes each login
 * attempt into the operation log. CheckLoginAccount reads every active row whose name matches with
 * letter case ignored, in ID order, and returns the first row whose stored hash verifies the
 * trimmed password. LogIn wraps that check and appends a Login or LoginFailed entry according to
 * the result. ActiveUserNames lists the names of active accounts in the same ID order.
 */
#include "core/auth/UserLogin.h"

#include "core/audit/OperationLog.h"
#include "core/auth/PasswordHash.h"
#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/text/Blanks.h"

namespace lanshi {

Result<LoginAccount> CheckLoginAccount(const Database& db, const QString& userName, const QString& password)
{
    // The name matches whatever the letter case of A-Z; the hash is checked here.
    Statement select(db, QStringLiteral("select UserName, RealName, PWD, Power from tb_User"
                                        " where %1 and Status = ? order by ID")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("UserName"))));
    // A bind that fails is reported as a database failure before any row is read.
    if (!select.bind({userName, QString::fromUtf16(kAccountActive)}))
        return Failure::database();
    // Blanks as the account window strips them: a full-width space belongs to the password.
    const QString typed = TrimBlanks(password);
    // The candidates are tried in ID order, so two accounts whose names differ only in letter case
    // can each log in with their own password; the first hash that verifies decides.
    while (select.next()) {
        if (VerifyPassword(select.text(2), typed))
            return LoginAccount{select.text(0), select.text(1), select.text(3)};
    }
    // The loop also stops on a read error, so the error is checked here and not reported as a
    // wrong password.
    if (select.failed())
        return Failure::database();
    return Failure::refused(QString::fromUtf16(kLoginFailed));
}

Result<LoginAccount> LogIn(const Database& db, const QString& userName, const QString& password,
                           const QDateTime& moment)
{
    Result<LoginAccount> account = CheckLoginAccount(db, userName, password);
    // Only a Refused failure is logged as a failed login; a database failure writes no entry, and
    // the result of AppendLog is ignored either way.
    if (account)
        static_cast<void>(AppendLog(db, {LogKind::Login, {account->UserName, moment}, {}, {}}));
    else if (account.failure().kind == Failure::Kind::Refused)
        static_cast<void>(AppendLog(
            db,
            {LogKind::LoginFailed, {userName, moment}, {}, QStringLiteral("用户名或密码错误，或帐号失效")}));
    return account;
}

Result<QStringList> ActiveUserNames(const Database& db)
{
    return SelectTexts(db, QStringLiteral("select UserName from tb_User where Status = ? order by ID"),
                       {QString::fromUtf16(kAccountActive)});
}

} // namespace lanshi
