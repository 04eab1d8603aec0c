#pragma once

#include "auth/Session.h"
#include "data/AppPaths.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace lanshi {

class Database;

/// What every window of the program is handed by the main window: the program folder, the
/// database connection, the current user, the permission note shown when a right is missing,
/// and the clock (tests fix it).
struct AppContext {
    AppPaths paths;
    Database* db = nullptr;
    Session session;
    /// The text of the main window's tips label, shown with ShowTip when an action is refused.
    std::function<QString()> permissionNote;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

} // namespace lanshi
