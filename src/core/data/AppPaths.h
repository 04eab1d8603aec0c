#pragma once

#include <QString>

namespace lanshi {

/// The program folder and the files below it. Every path of the program is built from here.
class AppPaths final {
public:
    explicit AppPaths(QString programDir);

    const QString& programDir() const { return m_programDir; }
    QString dataDir() const;
    QString databaseFile() const;
    QString configFile() const;
    QString templateDir() const;
    /// The program's own report layouts (the number check's list), apart from the receipt
    /// templates so that the template box never offers them.
    QString reportDir() const;
    QString lockFile() const;

    /// Resolves a settings file name as callers write it: "Data\Config.ini" means the settings
    /// file of this program folder; any other name is used as it stands.
    QString resolveIniName(const QString& fileName) const;

private:
    QString m_programDir;
};

} // namespace lanshi
