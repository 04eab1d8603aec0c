#pragma once

#include "core/Result.h"
#include "core/report/ReportModel.h"

#include <QList>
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

/// The file of a template that is there: refused ("收据模板不存在: " + name) for an empty name, a
/// name that leads out of the template folder, or a file that is not there.
Result<QString> ExistingTemplateFile(const QString& templateDir, const QString& templateName);

/// The longest template name the clerk may give, in characters.
inline constexpr int kMaxTemplateNameLength = 60;
/// The smallest and largest paper side of a new template, in millimetres: the smallest still
/// holds the margins, the title, one line and the footer.
inline constexpr double kMinTemplatePaperMm = 50;
inline constexpr double kMaxTemplatePaperMm = 1000;
/// The margins of a new template, in millimetres.
inline constexpr double kNewTemplateMarginMm = 10;

/// A paper a new template can be made for.
struct TemplatePaper {
    QString name; ///< what the clerk calls it ("三等分")
    double widthMm;
    double heightMm;
};

/// The papers of the shipped templates (thirds and halves of continuous paper, A4), then A5.
const QList<TemplatePaper>& TemplatePapers();

/// Whether name may be given to a template of the folder. Refused, with the reason in Chinese:
/// an empty name, blanks at its start or end, more than kMaxTemplateNameLength characters, a path
/// separator, a control character, ".fr3" inside it (the list would show another name), or a
/// template of that name in any letter case. current is the template being renamed: its own file
/// is no clash.
Status CheckTemplateName(const QString& templateDir, const QString& name, const QString& current = {});

/// A name for a new template that CheckTemplateName accepts: base, cleaned of what it may not
/// hold (".fr3", path separators, control characters, blanks at its ends, characters beyond
/// kMaxTemplateNameLength; "新模板" when nothing is left), then with 2, 3, … added until the name is
/// free. Empty when none is.
QString FreeTemplateName(const QString& templateDir, const QString& base);

/// A new receipt template: one page of that paper (portrait as given) with 10 mm margins, a title
/// band with the receipt title of the print settings, a data band over frxDsDetail with a ruled
/// line per receipt line, and a footer with the total in capitals and in figures.
report::ReportTemplate NewTemplate(double widthMm, double heightMm);

/// Writes NewTemplate as the template name into the folder (made when missing). Refused for a name
/// CheckTemplateName refuses and for paper outside kMinTemplatePaperMm … kMaxTemplatePaperMm.
Status CreateTemplateFile(const QString& templateDir, const QString& name, double widthMm, double heightMm);

/// Copies template from to the new name to; the copy is complete or not there.
Status CopyTemplateFile(const QString& templateDir, const QString& from, const QString& to);

/// Gives template from the name to (a change of letter case only is allowed).
Status RenameTemplateFile(const QString& templateDir, const QString& from, const QString& to);

/// Deletes the template's file.
Status DeleteTemplateFile(const QString& templateDir, const QString& name);

} // namespace lanshi
