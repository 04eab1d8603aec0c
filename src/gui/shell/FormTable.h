#pragma once

#include "core/auth/Permissions.h"
#include "gui/common/AppIcons.h"
#include "gui/common/FormId.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace lanshi {

struct AppContext;
class FormWindow;

/// Creates the one window of a kind, as a child of parent.
using FormFactory = std::function<FormWindow*(AppContext& context, QWidget* parent)>;

/// The groups of the navigation bar, top to bottom.
enum class NavGroup { Print, Base, Stat, Database };

/// A group of the navigation bar.
struct NavGroupEntry {
    NavGroup id;
    QString caption;   ///< text of the group's title button
    QString frameName; ///< objectName of the group's frame (framPrint, …)
    AppIconId icon;
};

/// The commands of the database group: they act at once and open no window.
enum class DatabaseCommand { Backup, Restore, OpenBackupFolder };

/// One command of the navigation. A window command opens its window in a tab; a database
/// command acts directly. Everything the program knows about a window is in its row.
struct NavEntry {
    NavGroup group;
    QString command; ///< text of the navigation entry (and of the quick button, where there is one)
    AppIconId icon;
    std::optional<FormId> form;
    std::optional<DatabaseCommand> action;
    QString caption;    ///< window rows: caption of the window, its tab and its page
    QString variable;   ///< window rows: name of the window variable, also the window's objectName
    FormFactory create; ///< window rows: none yet means an empty window with the caption
    /// The command only an administrator may run: its entry is disabled for anybody else, with
    /// AdministratorOnly as its tooltip, and running it all the same says AdministratorOnlyTip.
    std::optional<AdminCommand> adminOnly = std::nullopt;
};

/// The navigation groups, in the order of the bar.
const std::vector<NavGroupEntry>& NavGroups();
const NavGroupEntry& NavGroupOf(NavGroup group);
/// Every navigation command, group by group in the order of the navigation.
const std::vector<NavEntry>& NavEntries();
/// The row of a window.
const NavEntry& FormEntryOf(FormId id);
/// The row of a command by its text; none for an unknown text.
const NavEntry* NavEntryForCommand(const QString& command);

} // namespace lanshi
