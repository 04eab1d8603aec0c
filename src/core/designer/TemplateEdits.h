#pragma once

#include "core/Result.h"
#include "core/report/ReportModel.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace lanshi::designer {

/// What a missing template file opens as: one A4 portrait page with 10 mm margins and no band.
report::ReportTemplate EmptyReport();

/// The names of objects, bands and pages are one set in a template: whether one is taken,
/// without regard to letter case.
bool NameTaken(const report::ReportTemplate& report, const QString& name);

/// The name itself when it is free, otherwise its stem (trailing digits cut) with the smallest
/// number that is free.
QString UniqueName(const report::ReportTemplate& report, const QString& wanted);

/// What the clerk calls a kind of object and of band.
QString ObjectKindName(report::ObjectKind kind);
QString BandKindName(report::BandKind kind);

/// A new object of a kind with the usual look (memo: 宋体 9.75 pt, left, no frame; line and
/// rectangle: a 1 px black frame) and the given box in millimetres. Its name stem is the kind's
/// element name (Memo, Picture, Line, Shape).
report::ReportObject NewObject(const report::ReportTemplate& report, report::ObjectKind kind,
                               const QRectF& rectMm);

/// Whether the page may have one more band of the kind: a page has at most one title, page
/// header, summary and page footer.
bool CanAddBand(const report::ReportPage& page, report::BandKind kind);

/// A new band of the kind, as wide as the printable area, 10 mm high (a data band: over
/// frxDsDetail), placed after the bands of its kind.
report::ReportBand NewBand(const report::ReportTemplate& report, const report::ReportPage& page,
                           report::BandKind kind);

/// A picture file as a picture object embeds it: the image as PNG. Refused, with the reason, when
/// the file holds no picture or one too large to embed.
Result<QByteArray> PictureFromFile(const QString& path);

/// The fonts the template's texts name that are not installed, each with the face that is drawn
/// and printed in its place, in the order first named.
QList<std::pair<QString, QString>> FontSubstitutions(const report::ReportTemplate& report);

/// The clipboard's format for template objects.
inline constexpr const char* kObjectsMimeType = "application/x-lanshi-template-objects";

/// Template objects as clipboard bytes (a small template holding them, so that every part of
/// them, the unknown ones included, comes back whole).
QByteArray ObjectsToClipboard(const QList<report::ReportObject>& objects);
/// The objects of clipboard bytes; refused when the bytes hold none.
Result<QList<report::ReportObject>> ObjectsFromClipboard(const QByteArray& bytes);

/// Objects made ready to be pasted into a band: every name unique in the report (and among
/// themselves), and all moved 2 mm right and down when one of them would sit exactly on an
/// object of the band.
QList<report::ReportObject> PreparePaste(const report::ReportTemplate& report, const report::ReportBand& band,
                                         QList<report::ReportObject> objects);

} // namespace lanshi::designer
