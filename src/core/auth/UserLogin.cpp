#include "core/auth/UserLogin.h"

#include "core/auth/PasswordHash.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"
#include "core/text/Blanks.h"

namespace lanshi {

Result<LoginAccount> CheckLoginAccount(const Database& db, const QString& userName, const QString& password)
{
    // UserName is declared COLLATE NOCASE, so "=" ignores letter case; the hash is checked here.
    Statement select(db, QStringLiteral("select UserName, RealName, PWD, Power from tb_User"
                                        " where UserName = ? and Status = ? order by ID"));
    if (!select.bind({userName, QString::fromUtf16(kAccountActive)}))
        return Failure::database();
    // Blanks as the account window strips them: a full-width space belongs to the password.
    const QString typed = TrimBlanks(password);
    while (select.next()) {
        if (VerifyPassword(select.text(2), typed))
            return LoginAccount{select.text(0), select.text(1), select.text(3)};
    }
    if (select.failed())
        return Failure::database();
    return Failure::refused(QString::fromUtf16(kLoginFailed));
}

Result<QStringList> ActiveUserNames(const Database& db)
{
    return SelectTexts(db, QStringLiteral("select UserName from tb_User where Status = ? order by ID"),
                       {QString::fromUtf16(kAccountActive)});
}

} // namespace lanshi
