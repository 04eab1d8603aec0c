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

/// The .fr3 text of a template: everything read is written back, unknown parts unchanged.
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
