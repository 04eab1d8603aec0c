#pragma once

#include <QString>

namespace lanshi {

/// The program folder and the data folder, and the files in the data folder. Every path of the
/// program is built from here. The program folder holds only what was shipped with the program;
/// everything the program writes (database, settings, the clerk's templates, the lock) is in
/// the data folder, which is "Data" beside the program unless the start chose another one
/// (core/data/DataFolder.h).
class AppPaths final {
public:
    /// The data folder beside the program: <programDir>/Data.
    explicit AppPaths(QString programDir);
    AppPaths(QString programDir, QString dataDir);

    const QString& programDir() const { return m_programDir; }
    const QString& dataDir() const { return m_dataDir; }
    QString databaseFile() const;
    QString configFile() const;
    QString templateDir() const;
    /// The program's own report layouts (the number check's list), apart from the receipt
    /// templates so that the template box never offers them.
    QString reportDir() const;
    QString lockFile() const;

    /// Resolves a settings file name as callers write it: "Data\Config.ini" means the settings
    /// file of this data folder; any other name is used as it stands.
    QString resolveIniName(const QString& fileName) const;

    /// A relative file name kept in the data (a logo picture) is relative to the folder that holds
    /// the data folder, as it was when that was always the program folder ("Data/logo.png").
    QString resolveDataRelative(const QString& fileName) const;

private:
    QString m_programDir;
    QString m_dataDir;
};

} // namespace lanshi
