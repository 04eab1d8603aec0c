/*
 * Handles the save side of exports: proposing a file in the last folder used, remembering that
 * folder after a write, and wording a write failure. ExportToChosenFile runs the whole sequence of
 * dialog, write and report, using the proposal first and the remembering after a successful write.
 */
#include "gui/common/SaveFolder.h"

#include "core/data/Messages.h"
#include "gui/common/FileChooser.h"

#include <QApplication>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace lanshi {

QString ProposedSaveFile(const QString& iniFile, const TextSetting& lastFolder, const QString& name,
                         const QString& suffix)
{
    const QString kept = ReadSetting(iniFile, lastFolder);
    // No kept folder, or a kept folder that no longer exists, falls back to the home folder.
    const QString folder = !kept.isEmpty() && QFileInfo(kept).isDir() ? kept : QDir::homePath();
    QString safeName = name.trimmed();
    // Backslash, slash, colon, star, question mark, quote, angle brackets, pipe and control
    // characters each become "_"; for example "a/b:c" gives "a_b_c".
    safeName.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (safeName.isEmpty())
        safeName = QStringLiteral("未命名");
    return QDir(folder).filePath(safeName + QLatin1Char('.') + suffix);
}

Status RememberSaveFolder(const QString& iniFile, const TextSetting& lastFolder, const QString& writtenFile)
{
    const QString folder = QFileInfo(writtenFile).absolutePath();
    // Paths are compared cleaned, so a trailing separator or "." does not cause a needless write;
    // an unchanged folder returns success.
    if (QDir::cleanPath(ReadSetting(iniFile, lastFolder)) == QDir::cleanPath(folder))
        return {};
    return WriteSetting(iniFile, lastFolder, folder);
}

QString CannotWriteText(const QString& file)
{
    const QFileInfo target(file);
    const QFileInfo folder(target.absolutePath());
    const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
    if (target.isDir())
        return QStringLiteral("无法写入 %1：这是一个文件夹。请换一个文件名。").arg(shown);
    if (!folder.isDir() || !folder.isWritable() || (target.exists() && !target.isWritable()))
        return QStringLiteral("无法写入 %1：文件夹不存在或没有写入权限。请选择其他文件夹。").arg(shown);
    return QStringLiteral("无法写入 %1：磁盘可能已满，或文件正被其他程序打开。请关闭占用它的程序，"
                          "或选择其他文件夹。")
        .arg(shown);
}

bool ExportToChosenFile(QWidget* parent, const QString& iniFile, const TextSetting& lastFolder,
                        const ExportFile& file, const std::function<Status(const QString& path)>& write)
{
    const QString path = fileChooser().saveFileName(
        parent, file.caption, ProposedSaveFile(iniFile, lastFolder, file.name, file.suffix), file.filter,
        file.suffix);
    // A cancelled dialog gives an empty name; a name of only spaces counts as a cancel too.
    if (path.trimmed().isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status written = write(path);
    QApplication::restoreOverrideCursor();
    if (!written) {
        ShowError(QStringLiteral("导出失败：") + written.error());
        return false;
    }
    // A failure to remember the folder does not fail the export; its reason is added to the
    // success message.
    const Status kept = RememberSaveFolder(iniFile, lastFolder, path);
    ShowDone(kept ? QStringLiteral("导出成功！")
                  : QStringLiteral("导出成功！\r\r这次的文件夹无法记住：") + kept.error());
    return true;
}

} // namespace lanshi
