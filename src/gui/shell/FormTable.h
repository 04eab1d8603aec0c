#pragma once

#include "FormId.h"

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

/// A navigation command that opens a window.
struct FormEntry {
    FormId id;
    QString command;  ///< text of the navigation entry
    QString variable; ///< name of the window variable, also the window's objectName
    QString caption;  ///< caption of the window, its tab and its page
    FormFactory create;
};

/// Every window the navigation opens, in the order of the navigation.
const std::vector<FormEntry>& FormEntries();
const FormEntry& FormEntryOf(FormId id);
/// The window a navigation command opens; none for the database commands.
std::optional<FormId> FormForCommand(const QString& command);

} // namespace lanshi
