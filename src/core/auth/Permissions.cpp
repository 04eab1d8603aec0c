/*
 * Decides from a Session whether its user is an administrator, and which rights it has on a given
 * account. RequireAdministrator, AdministratorOnly and AdministratorOnlyTip share one phrase per
 * AdminCommand.
 */
#include "core/auth/Permissions.h"

namespace lanshi {

bool IsAdminUserName(const QString& userName)
{
    // Only A-Z are lowered, as the stored names are compared elsewhere.
    if (userName.size() != 5)
        return false;
    QString lowered = userName;
    for (QChar& c : lowered) {
        // Only ASCII letters are lowered. "ADMIN" and "Admin" match, while a full-width or other
        // non-ASCII letter keeps its case and does not.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lowered == QLatin1String("admin");
}

QString AdministratorOnly(AdminCommand command)
{
    QString what;
    switch (command) {
    case AdminCommand::EditReceipt:
        what = QStringLiteral("修改收据");
        break;
    case AdminCommand::DeleteReceipt:
        what = QStringLiteral("删除收据");
        break;
    case AdminCommand::DeleteAllReceipts:
        what = QStringLiteral("删除所有收据");
        break;
    case AdminCommand::RestoreDatabase:
        what = QStringLiteral("还原数据库");
        break;
    case AdminCommand::VoidReceipt:
        what = QStringLiteral("作废收据");
        break;
    case AdminCommand::UnvoidReceipt:
        what = QStringLiteral("撤销作废");
        break;
    case AdminCommand::ViewOperationLog:
        what = QStringLiteral("查看操作日志");
        break;
    case AdminCommand::CheckNumbers:
        what = QStringLiteral("核查收据编号");
        break;
    }
    return QStringLiteral("只有管理员可以") + what;
}

QString AdministratorOnlyTip(AdminCommand command)
{
    // "\r\r" breaks the box text into two paragraphs.
    return AdministratorOnly(command) +
           QStringLiteral("。\r\r当前用户不是管理员：双击状态栏的“当前用户”，用管理员帐号登录后再试。");
}

Status RequireAdministrator(const Session& session, AdminCommand command)
{
    if (!session.isAdministrator())
        return Failure::refused(AdministratorOnly(command) + QStringLiteral("。"));
    return {};
}

// The result reads {powerAndStatus, change, remove}. With the administrator power, the account
// admin on its own row gets change only, and on the row of another account all three. Any other
// administrator on admin's row gets nothing, and on any other row all three. A normal user gets
// change only on the row of an exactly equal login name; anyone else gets nothing.
AccountRights Permissions::forAccount(const QString& userName) const
{
    if (m_session.isAdministrator()) {
        const bool actorIsAdmin = IsAdminUserName(m_session.CurrentUserName);
        const bool rowIsAdmin = IsAdminUserName(userName);
        if (actorIsAdmin && rowIsAdmin)
            return {false, true, false};
        if (rowIsAdmin)
            return {false, false, false};
        return {true, true, true};
    }
    if (m_session.CurrentPower == QStringView(kPowerNormalUser) && userName == m_session.CurrentUserName)
        return {false, true, false};
    return {};
}

} // namespace lanshi
