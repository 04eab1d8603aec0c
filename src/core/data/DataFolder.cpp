#include "core/data/DataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lanshi {

namespace {

const QString kDatabase = QStringLiteral("Data.db");
const QString kSettings = QStringLiteral("Config.ini");
const QString kTemplates = QStringLiteral("Template");

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

/// Why the folder may not be written to, or empty when it may. access() asks as this process's
/// user, and sees a disk mounted read-only as well.
QString whyNotWritable(const QString& folder)
{
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return {};
    const int error = errno;
    if (error == EROFS)
        return QStringLiteral("“%1”所在的磁盘是只读的。").arg(shown(folder));
    if (error == EACCES || error == EPERM)
        return QStringLiteral("当前用户没有写入“%1”的权限。").arg(shown(folder));
    return QStringLiteral("无法写入“%1”（%2）。")
        .arg(shown(folder), QString::fromLocal8Bit(std::strerror(error)));
}

/// Makes the folder and its missing parents; says why not in Chinese.
QString makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("“%1”是一个文件，不是文件夹。").arg(shown(folder));
    if (!info.exists()) {
        // The nearest folder that is there tells why a new one cannot go below it.
        QString existing = info.absolutePath();
        while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
            existing = QFileInfo(existing).absolutePath();
        if (!QFileInfo(existing).isDir())
            return QStringLiteral("“%1”是一个文件，不是文件夹。").arg(shown(existing));
        if (const QString why = whyNotWritable(existing); !why.isEmpty())
            return why;
        if (!QDir().mkpath(folder))
            return QStringLiteral("无法新建文件夹“%1”。").arg(shown(folder));
    }
    return whyNotWritable(folder);
}

Failure unusable(const QString& folder, const QString& why)
{
    return Failure::file(QStringLiteral("无法使用数据文件夹“%1”：%2").arg(shown(folder), why));
}

/// Copies a shipped file in one step (a temporary name first), owned and writable by this user
/// whatever the shipped file's own permissions were.
QString copyShipped(const QString& from, const QString& to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        QFile::remove(part);
        return QStringLiteral("无法把“%1”复制到“%2”。").arg(shown(from), shown(to));
    }
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!QFile::rename(part, to)) {
        QFile::remove(part);
        return QStringLiteral("无法写入“%1”。").arg(shown(to));
    }
    return {};
}

} // namespace

DataFolderPlaces DataFolderPlacesOfProcess(const QString& programDir, const QString& asked)
{
    return {programDir, asked, qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME")};
}

Result<DataFolderChoice> ChooseDataFolder(const DataFolderPlaces& places)
{
    DataFolderChoice choice;
    if (!places.asked.trimmed().isEmpty()) {
        choice = {QFileInfo(places.asked).absoluteFilePath(), DataFolderSource::Asked};
    } else {
        const QString beside = QDir(places.programDir).absoluteFilePath(QStringLiteral("Data"));
        if (QFileInfo(beside).isDir() && whyNotWritable(beside).isEmpty())
            return DataFolderChoice{QDir::cleanPath(beside), DataFolderSource::BesideProgram};
        QString base = places.xdgDataHome;
        if (base.isEmpty() || QDir::isRelativePath(base)) {
            if (places.home.isEmpty() || QDir::isRelativePath(places.home))
                return Failure::file(QStringLiteral("无法确定数据文件夹：程序目录中的 Data 文件夹不能写入，"
                                                    "也不知道当前用户的主目录（HOME 没有设置）。"
                                                    "请用 --data <文件夹> 指定数据文件夹。"));
            base = QDir(places.home).filePath(QStringLiteral(".local/share"));
        }
        choice = {QDir(base).filePath(QStringLiteral("lanshi-receipt/Data")), DataFolderSource::PerUser};
    }
    choice.folder = QDir::cleanPath(choice.folder);
    if (const QString why = makeFolder(choice.folder); !why.isEmpty())
        return unusable(choice.folder, why);
    return choice;
}

QString ShippedDataDir(const QString& programDir)
{
    const QDir program(programDir);
    for (const QString& relative :
         {QStringLiteral(LANSHI_SHIPPED_FROM_PROGRAM), QStringLiteral("share/lanshi-receipt")}) {
        const QString folder = QDir::cleanPath(program.absoluteFilePath(relative));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

Result<bool> SeedDataFolder(const QString& dataDir, const QString& shippedDir)
{
    const QDir data(dataDir);
    if (QFileInfo::exists(data.filePath(kDatabase)) || QFileInfo::exists(data.filePath(kSettings)))
        return false;
    const QDir shipped(shippedDir);
    if (shippedDir.isEmpty() || !shipped.exists())
        return Failure::file(QStringLiteral("找不到程序自带的数据（收据模板、设置文件和新数据库），"
                                            "无法在“%1”中新建数据。请重新安装程序。")
                                 .arg(shown(dataDir)));

    if (!data.mkpath(kTemplates))
        return Failure::file(QStringLiteral("无法新建文件夹“%1”。").arg(shown(data.filePath(kTemplates))));
    QDirIterator templates(shipped.filePath(kTemplates), {QStringLiteral("*.fr3")}, QDir::Files);
    while (templates.hasNext()) {
        templates.next();
        const QString target = QDir(data.filePath(kTemplates)).filePath(templates.fileName());
        if (QFileInfo::exists(target))
            continue; // a template of the clerk's own under the same name stays
        if (const QString why = copyShipped(templates.filePath(), target); !why.isEmpty())
            return Failure::file(why);
    }
    // The book before the settings: a start cut short between the two finds the book and runs on
    // the default settings; neither is ever written over (a rename does not replace a file).
    for (const QString& name : {kDatabase, kSettings}) {
        if (const QString why = copyShipped(shipped.filePath(name), data.filePath(name)); !why.isEmpty())
            return Failure::file(why);
    }
    return true;
}

} // namespace lanshi
