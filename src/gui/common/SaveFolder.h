#pragma once

#include "core/Result.h"
#include "core/data/Settings.h"

#include <QString>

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

} // namespace lanshi
