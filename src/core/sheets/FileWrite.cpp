#include "core/sheets/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace lanshi {

namespace {

QString folderOf(const QString& file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absolutePath());
}

} // namespace

Status WriteFileAtomically(const QString& file, const QByteArray& bytes)
{
    const QFileInfo target(file);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return Failure::file(QStringLiteral("文件夹“%1”不存在。").arg(folderOf(file)));
    if (target.isDir())
        return Failure::file(
            QStringLiteral("“%1”是一个文件夹，不能用作文件名。").arg(QDir::toNativeSeparators(file)));
    QSaveFile out(file);
    // Unbuffered: a write that fails (a full disk) fails here. Written from a buffer by commit(),
    // it fails unseen, and commit() puts the cut-short copy in place of the file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Failure::file(QStringLiteral("无法在文件夹“%1”中写入文件，请检查写入权限（%2）。")
                                 .arg(folderOf(file), out.errorString()));
    }
    if (out.write(bytes) != bytes.size()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return Failure::file(QStringLiteral("写入文件时出错，磁盘可能已满（%1）。").arg(reason));
    }
    if (!out.commit()) {
        return Failure::file(QStringLiteral("无法保存文件“%1”，它可能正被其他程序打开（%2）。")
                                 .arg(QDir::toNativeSeparators(file), out.errorString()));
    }
    return {};
}

} // namespace lanshi
