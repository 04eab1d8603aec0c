#pragma once

#include "core/report/ReportModel.h"
#include "core/report/ReportError.h"

#include <QByteArray>
#include <QString>

namespace lanshi::report {

/// Reads a template from the bytes of a .fr3 file. name is the file's name as the clerk knows
/// it; every error message starts "收据模板无法打开: " + name and says what is wrong.
Result<ReportTemplate> ReadTemplate(const QByteArray& bytes, const QString& name);

/// Reads the template file at path.
Result<ReportTemplate> LoadTemplate(const QString& path);

/// The .fr3 text of a template: everything read is written back, unknown parts unchanged. Of a
/// template read from a file, whatever the model still says as the file said it keeps the file's
/// own bytes (numbers, entities, blanks, comments, order): saved unedited it is the same file, and
/// an edited value changes only that value's text, written in the file's decimal separator. New
/// elements are written in the file's indentation, a template made in code in the writer's own.
QByteArray WriteTemplate(const ReportTemplate& report);

/// Writes a template file atomically (nothing is left half-written on failure).
Status SaveTemplate(const ReportTemplate& report, const QString& path);

/// What keeps a page from being printed: paper under 10 mm, margins that leave no room, a band
/// taller than the printable height; empty when nothing does. The reader refuses a file with such
/// a page, so nothing may save one.
QString PageProblem(const ReportPage& page);

/// Template files larger than this are refused.
inline constexpr qint64 kMaxTemplateBytes = 32 * 1024 * 1024;

} // namespace lanshi::report
