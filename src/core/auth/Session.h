#pragma once

#include <QString>

namespace lanshi {

/// Who is logged in for this run. Both fields are empty while nobody is logged in.
struct Session {
    QString CurrentUserName;
    QString CurrentPower;

    /// Administrator actions need the power "管理员" exactly; an empty power is no administrator.
    bool isAdministrator() const { return CurrentPower == QStringLiteral("管理员"); }
    void clear()
    {
        CurrentUserName.clear();
        CurrentPower.clear();
    }
};

} // namespace lanshi
