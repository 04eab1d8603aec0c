#pragma once

#include "core/Result.h"
#include "core/data/Settings.h"

#include <QString>

#include <functional>

class QWidget;

namespace lanshi {

/// The file a save dialog proposes: the name (with the characters no file name may hold made
/// "_") and the suffix, in the folder last saved to (kept under lastFolder) while that folder
/// still exists, else in the home folder. Never a folder that is not there.
QString ProposedSaveFile(const QString& iniFile, const TextSetting& lastFolder, const QString& name,
                         const QString& suffix);

/// Keeps the folder of a file just written, to be proposed next time.
Status RememberSaveFolder(const QString& iniFile, const TextSetting& lastFolder, const QString& writtenFile);

/// What the clerk is told when the file chosen could not be written: the file, the likely cause
/// as far as it can be seen from here, and what to do.
QString CannotWriteText(const QString& file);

/// The file an export asks for: the dialog's caption, the proposed name, its suffix ("xlsx") and
/// the dialog's filter ("Excel文件 (*.xlsx)").
struct ExportFile {
    QString caption;
    QString name;
    QString suffix;
    QString filter;
};

/// An export as every window does it: asks for the file (proposed in the folder last exported to,
/// kept under lastFolder), writes it with write under a wait cursor, keeps the folder and says
/// "导出成功！", or "导出失败：" and the reason. False when the clerk cancelled or writing failed.
bool ExportToChosenFile(QWidget* parent, const QString& iniFile, const TextSetting& lastFolder,
                        const ExportFile& file, const std::function<Status(const QString& path)>& write);

} // namespace lanshi
