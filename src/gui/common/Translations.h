#pragma once

class QCoreApplication;

namespace lanshi {

/// Qt's own texts (the buttons and labels of the file, print and page dialogs, the context menus
/// of text boxes) in Simplified Chinese, from the translations installed with Qt, and Chinese
/// number and date conventions. False when the translations are not installed: Qt then speaks
/// English.
bool InstallChineseTranslations(QCoreApplication& app);

} // namespace lanshi
