/*
 * Builds every file path of the program from a program folder and a data folder, both made
 * absolute at construction. Each file accessor joins a fixed name onto the data folder.
 */
#include "core/data/AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace lanshi {

// The data folder is taken from m_programDir, which is already absolute; this works because that
// member is declared first.
AppPaths::AppPaths(QString programDir)
    : m_programDir(QDir(programDir).absolutePath()),
      m_dataDir(QDir(m_programDir).filePath(QStringLiteral("Data")))
{
}

AppPaths::AppPaths(QString programDir, QString dataDir)
    : m_programDir(QDir(programDir).absolutePath()), m_dataDir(QDir(dataDir).absolutePath())
{
}

QString AppPaths::databaseFile() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("Data.db"));
}

QString AppPaths::configFile() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("Config.ini"));
}

QString AppPaths::templateDir() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("Template"));
}

QString AppPaths::reportDir() const
{
    return QDir(dataDir()).filePath(QStringLiteral("Reports"));
}

QString AppPaths::lockFile() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("lanshi-receipt.lock"));
}

QString AppPaths::resolveIniName(const QString& fileName) const
{
    if (fileName == QLatin1String("Data\\Config.ini"))
        return configFile();
    return fileName;
}

// QFileInfo(m_dataDir).absolutePath() gives the data folder's parent. For example, /opt/app/Data
// gives /opt/app, so "Data/logo.png" becomes /opt/app/Data/logo.png.
QString AppPaths::resolveDataRelative(const QString& fileName) const
{
    return QDir(QFileInfo(m_dataDir).absolutePath()).absoluteFilePath(fileName);
}

} // namespace lanshi
