#pragma once

#include "core/auth/Session.h"
#include "core/data/AppPaths.h"
#include "gui/common/FormId.h"
#include "gui/common/SignalHub.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace lanshi {

class Database;
class FormWindow;

/// What every window of the program is handed by the main window: the program folder, the
/// database connection, the current user and the clock (tests fix it).
struct AppContext {
    AppPaths paths;
    Database* db = nullptr;
    Session session;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    /// The main window's window variables: the one window of a kind, created hidden (owned by the
    /// main window) when there is none yet. Unset without a main window.
    std::function<FormWindow*(FormId)> ensureForm = nullptr;
    /// Shows a window as a window of its own, or brings its tab to the front when it already sits
    /// in its page. Unset without a main window.
    std::function<void(FormId)> showFormAlone = nullptr;
    /// The database's count of changed rows when a backup last took them (the automatic backup
    /// at the end of the run is skipped when nothing changed since).
    qint64 changesBackedUp = 0;
    /// What one window tells the others (templates, numbering, name lists, receipts, the user).
    std::shared_ptr<SignalHub> hub = std::make_shared<SignalHub>();
};

} // namespace lanshi
