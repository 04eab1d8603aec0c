#include "core/auth/Permissions.h"

namespace lanshi {

bool IsAdminUserName(const QString& userName)
{
    // Only A-Z are lowered, as the stored names are compared elsewhere.
    if (userName.size() != 5)
        return false;
    QString lowered = userName;
    for (QChar& c : lowered) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lowered == QLatin1String("admin");
}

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
