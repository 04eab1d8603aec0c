#include "core/report/TemplateFiles.h"

#include <QDir>

namespace lanshi {

QStringList ListFiles(const QString& folder, bool cutExtension, const QString& extension)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (QString name : entries) {
        if (!extension.isEmpty()) {
            if (!name.endsWith(extension, Qt::CaseSensitive))
                continue;
            if (cutExtension)
                name.remove(name.indexOf(extension, 0, Qt::CaseInsensitive), extension.size());
        }
        names << name;
    }
    return names;
}

QStringList ListTemplateNames(const QString& templateDir)
{
    return ListFiles(templateDir, true, QStringLiteral(".fr3"));
}

QString TemplateFile(const QString& templateDir, const QString& templateName)
{
    return QDir(templateDir).filePath(templateName + QStringLiteral(".fr3"));
}

} // namespace lanshi
