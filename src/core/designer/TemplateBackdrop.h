#pragma once

#include "core/Result.h"
#include "core/report/ReportModel.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace lanshi::designer {

/// A scanned blank form under a page in the designer, to place fields on a pre-printed form. It
/// is shown in the designer only: the engine never prints it. The page names it in attributes of
/// ours (Backdrop, BackdropLeft/Top/Width/Height in mm, BackdropOpacity in per cent) that other
/// engines pass over; the picture is a file beside the template.
struct Backdrop {
    QString file;   ///< a file name in the template's folder, no path; empty: no backdrop
    QRectF rectMm;  ///< where the scan lies on the page: the form's real size, not the scan's dpi
    int opacity = 50;
    bool isSet() const { return !file.isEmpty(); }
    bool operator==(const Backdrop&) const = default;
};

/// The backdrop a page names; none when it names none or a file outside the template's folder.
Backdrop PageBackdrop(const report::ReportPage& page);
/// The page with the backdrop named (an unset one: every backdrop attribute removed).
report::ReportPage WithBackdrop(report::ReportPage page, const Backdrop& backdrop);

/// The backdrop picture's path beside the template file; empty when there is none.
QString BackdropPath(const QString& templateFile, const Backdrop& backdrop);

/// Copies a scanned picture beside the template as "<name>.backdrop.png" (or .jpg when the scan
/// is a JPEG, kept as it is); the file name to put in Backdrop::file. Refused, with the reason,
/// when the file holds no picture or cannot be written.
Result<QString> StoreBackdropPicture(const QString& templateFile, const QString& pictureFile);

/// Two-point calibration: the clerk clicked two marks of the scan at a and b (page mm) and says
/// they lie distanceMm apart on the form; the backdrop's rectangle scaled about a so that they
/// do. Refused when the marks are less than 1 mm apart or the distance is not positive.
Result<QRectF> CalibratedRect(const QRectF& rectMm, QPointF a, QPointF b, double distanceMm);

/// Whether an object's place is locked (our attribute Locked): moves, sizes and aligns pass it by.
bool IsLocked(const report::ReportObject& object);
void SetLocked(report::ReportObject& object, bool locked);

} // namespace lanshi::designer
