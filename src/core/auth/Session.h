#pragma once

#include <QString>
#include <QStringView>

namespace lanshi {

/// The power of an administrator: may change and delete receipts, manage accounts, restore.
inline constexpr const char16_t* kPowerAdministrator = u"管理员";
/// The power of a normal user: may add receipts only.
inline constexpr const char16_t* kPowerNormalUser = u"普通用户";

/// Who is logged in for this run. Both fields are empty while nobody is logged in.
struct Session {
    QString CurrentUserName;
    QString CurrentPower;

    /// Administrator actions need the power "管理员" exactly; an empty power is no administrator.
    bool isAdministrator() const { return CurrentPower == QStringView(kPowerAdministrator); }
    void clear()
    {
        CurrentUserName.clear();
        CurrentPower.clear();
    }
};

} // namespace lanshi
