#pragma once

#include <QString>
#include <QStringList>

namespace lanshi {

/// The names of the files in a folder, sorted by name without regard to letter case; folders
/// are left out. With a non-empty extension only names ending in it exactly (letter case
/// included) are taken; with cutExtension the first occurrence of the extension anywhere in
/// the name, compared without regard to letter case, is removed. A missing folder gives nothing.
QStringList ListFiles(const QString& folder, bool cutExtension, const QString& extension);

/// The template names of the template folder: the ".fr3" files with that extension cut.
QStringList ListTemplateNames(const QString& templateDir);

/// The file a template name stands for.
QString TemplateFile(const QString& templateDir, const QString& templateName);

} // namespace lanshi
