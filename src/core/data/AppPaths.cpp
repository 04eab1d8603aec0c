#include "core/data/AppPaths.h"

#include <QDir>

namespace lanshi {

AppPaths::AppPaths(QString programDir) : m_programDir(QDir(programDir).absolutePath()) {}

QString AppPaths::dataDir() const
{
    return QDir(m_programDir).filePath(QStringLiteral("Data"));
}

QString AppPaths::databaseFile() const
{
    return QDir(dataDir()).filePath(QStringLiteral("Data.db"));
}

QString AppPaths::configFile() const
{
    return QDir(dataDir()).filePath(QStringLiteral("Config.ini"));
}

QString AppPaths::templateDir() const
{
    return QDir(dataDir()).filePath(QStringLiteral("Template"));
}

QString AppPaths::reportDir() const
{
    return QDir(dataDir()).filePath(QStringLiteral("Reports"));
}

QString AppPaths::lockFile() const
{
    return QDir(dataDir()).filePath(QStringLiteral("lanshi-receipt.lock"));
}

QString AppPaths::resolveIniName(const QString& fileName) const
{
    if (fileName == QLatin1String("Data\\Config.ini"))
        return configFile();
    return fileName;
}

} // namespace lanshi
