#include "UserLogin.h"

#include "PasswordHash.h"
#include "data/Database.h"
#include "text/Blanks.h"

namespace lanshi {

LoginCheck CheckLoginAccount(const Database& db, const QString& userName, const QString& password)
{
    // UserName is declared COLLATE NOCASE, so "=" ignores letter case; the hash is checked here.
    const QueryResult rows = db.GetQuery(QStringLiteral("select UserName, RealName, PWD, Power from tb_User"
                                                        " where UserName = ? and Status = ? order by ID"),
                                         {userName, QString::fromUtf16(kAccountActive)});
    LoginCheck check;
    if (!rows.isOpen()) {
        check.outcome = LoginCheck::Outcome::Failed;
        return check;
    }
    // Blanks as the account window strips them: a full-width space belongs to the password.
    const QString typed = TrimBlanks(password);
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (VerifyPassword(rows.text(row, QStringLiteral("PWD")), typed)) {
            check.outcome = LoginCheck::Outcome::Accepted;
            check.account = {rows.text(row, QStringLiteral("UserName")),
                             rows.text(row, QStringLiteral("RealName")),
                             rows.text(row, QStringLiteral("Power"))};
            return check;
        }
    }
    return check;
}

QStringList ActiveUserNames(const Database& db)
{
    return db.GetStringList(QStringLiteral("select UserName from tb_User where Status = ? order by ID"),
                            {QString::fromUtf16(kAccountActive)});
}

} // namespace lanshi
