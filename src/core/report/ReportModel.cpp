/*
 * Converts the pixel geometry of template objects and bands to millimetres and back, and gives the
 * page size with orientation applied. Writing back changes only the values whose millimetres
 * differ, so untouched pixels stay exact.
 */
#include "core/report/ReportModel.h"

#include <QSizeF>

namespace lanshi::report {

QSizeF ReportPage::pageSizeMm() const
{
    // Landscape swaps the sides: 210 × 297 becomes 297 × 210.
    return landscape ? QSizeF(paperHeight, paperWidth) : QSizeF(paperWidth, paperHeight);
}

namespace {

QRectF toMm(const QRectF& px)
{
    return QRectF(PxToMm(px.left()), PxToMm(px.top()), PxToMm(px.width()), PxToMm(px.height()));
}

void setMm(QRectF& px, const QRectF& mm)
{
    // px → mm → px need not give the same double: convert only what changed
    const QRectF was = toMm(px);
    // A left read as 10 mm and set again to 10 mm keeps its pixels. moveLeft keeps the width, so a
    // later setWidth still applies.
    if (mm.left() != was.left())
        px.moveLeft(MmToPx(mm.left()));
    if (mm.top() != was.top())
        px.moveTop(MmToPx(mm.top()));
    if (mm.width() != was.width())
        px.setWidth(MmToPx(mm.width()));
    if (mm.height() != was.height())
        px.setHeight(MmToPx(mm.height()));
}

} // namespace

QRectF RectMm(const ReportObject& object)
{
    return toMm(object.geometry);
}

QRectF RectMm(const ReportBand& band)
{
    return toMm(band.geometry);
}

void SetRectMm(ReportObject& object, const QRectF& mm)
{
    setMm(object.geometry, mm);
}

void SetRectMm(ReportBand& band, const QRectF& mm)
{
    setMm(band.geometry, mm);
}

} // namespace lanshi::report
