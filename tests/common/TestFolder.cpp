/*
 * Builds a program folder inside a QTemporaryDir. It copies Config.ini and the .fr3 templates and
 * reports from the source data, and creates a new database if asked. The folder is valid only when
 * every step succeeded.
 */
#include "TestFolder.h"

#include "core/auth/NewDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace lanshi::test {

namespace {

QString folderTemplate(const QString& parentFolder)
{
    // QTemporaryDir replaces XXXXXX with random characters, so folders made at once do not
    // collide.
    return QDir(parentFolder.isEmpty() ? QDir::tempPath() : parentFolder)
        .filePath(QStringLiteral("program-XXXXXX"));
}

} // namespace

TestFolder::TestFolder(bool withDatabase, const QString& parentFolder)
    : m_dir(folderTemplate(parentFolder)), m_paths(m_dir.path())
{
    if (!m_dir.isValid())
        return;
    const QDir source(QStringLiteral(LANSHI_SOURCE_DATA_DIR));
    QDir().mkpath(m_paths.templateDir());
    bool ok = QFile::copy(source.filePath(QStringLiteral("Config.ini")), m_paths.configFile());
    // The owner gets read and write access, so a test can change the settings even when the source
    // file is read-only.
    QFile::setPermissions(m_paths.configFile(), QFile::ReadOwner | QFile::WriteOwner);
    QDirIterator it(source.filePath(QStringLiteral("Template")), {QStringLiteral("*.fr3")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        // Because of the && before the copy, the remaining copies are skipped after the first
        // failure.
        ok = ok && QFile::copy(it.filePath(), QDir(m_paths.templateDir()).filePath(it.fileName()));
    }
    QDir().mkpath(m_paths.reportDir());
    QDirIterator reports(source.filePath(QStringLiteral("Reports")), {QStringLiteral("*.fr3")}, QDir::Files);
    while (reports.hasNext()) {
        reports.next();
        ok = ok && QFile::copy(reports.filePath(), QDir(m_paths.reportDir()).filePath(reports.fileName()));
    }
    if (withDatabase)
        ok = ok && CreateNewDatabase(m_paths.databaseFile()).ok();
    m_valid = ok;
}

} // namespace lanshi::test
