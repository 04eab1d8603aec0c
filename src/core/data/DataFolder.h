#pragma once

#include "core/Result.h"

#include <QString>

namespace lanshi {

/// Where the data folder of a start came from.
enum class DataFolderSource {
    /// --data <folder> on the command line.
    Asked,
    /// "Data" beside the program, where it may be written: a portable copy, a home install, the
    /// build tree.
    BesideProgram,
    /// The user's own folder, $XDG_DATA_HOME/lanshi-receipt/Data: a program installed for all
    /// users in a folder that only the system may write to.
    PerUser,
};

struct DataFolderChoice {
    QString folder; ///< absolute; it exists and may be written to
    DataFolderSource source = DataFolderSource::BesideProgram;
};

/// What the choice looks at. The program fills it from its command line and environment.
struct DataFolderPlaces {
    QString programDir;
    /// --data, empty when not given; relative to the current folder.
    QString asked;
    /// $XDG_DATA_HOME (ignored when empty or relative, as the XDG rules say) and $HOME.
    QString xdgDataHome;
    QString home;
};

/// The places as this process finds them: its program folder and environment, and --data.
DataFolderPlaces DataFolderPlacesOfProcess(const QString& programDir, const QString& asked);

/// The data folder of a start: the asked folder when there is one; else "Data" beside the program
/// when it exists and may be written to; else the per-user folder. The folder chosen is made when
/// missing. A folder that cannot be made or written to is a file failure naming the folder and
/// why, in Chinese; the asked folder never gives way to another one.
Result<DataFolderChoice> ChooseDataFolder(const DataFolderPlaces& places);

/// The folder of the read-only files shipped with the program (Template/, Config.ini and the new
/// database Data.db): <prefix>/share/lanshi-receipt for a program in <prefix>/lib/lanshi-receipt,
/// or share/lanshi-receipt inside the build tree. Empty when neither exists.
QString ShippedDataDir(const QString& programDir);

/// A data folder is new while it has neither a database nor a settings file: the first start
/// puts the shipped templates (those missing), the new database and the settings there, the
/// settings last; nothing already there is written over. True when it did; false for a folder already in use,
/// which is left as it is. A copy that fails is a file failure saying which file; nothing half-written is
/// left in place.
Result<bool> SeedDataFolder(const QString& dataDir, const QString& shippedDir);

} // namespace lanshi
