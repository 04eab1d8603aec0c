#pragma once

#include "core/report/ReportModel.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace lanshi::designer {

/// The steps the designer moves and sizes objects by with the keys, in millimetres.
inline constexpr std::array kNudgeStepsMm{0.1, 0.5, 1.0, 5.0};
inline constexpr double kDefaultNudgeMm = 0.5;

/// Changed positions are kept in ten-thousandths of a pixel (well below a printer's dot): a saved
/// file stays readable, and a value a file holds with up to four decimals comes back exactly when
/// it is moved away and back, whatever the step.
inline constexpr double kPxSteps = 10000;

/// Millimetres as the pixels of a template file, in kPxSteps of a pixel.
double MmToPx(double mm);

/// An object's box relative to its band, in millimetres. An object the engine does not know has
/// the box its element's Left, Top, Width and Height give.
QRectF ObjectRectMm(const report::ReportObject& object);

/// Sets an object's box from millimetres. A component equal to the one ObjectRectMm gives keeps
/// its pixel value as read, so that what was not moved is written back as it was. An object the
/// engine does not know is never changed.
void SetObjectRectMm(report::ReportObject& object, const QRectF& rectMm);

/// The same for a band's height (its other values are where the file put them).
double BandHeightMm(const report::ReportBand& band);
void SetBandHeightMm(report::ReportBand& band, double heightMm);

/// A box moved (resize false) or sized by whole steps: steps × step is added once, so a burst of
/// presses that comes back to where it started gives back exactly the box it started from. A
/// size never goes below zero.
QRectF Nudged(const QRectF& rect, int stepsX, int stepsY, double stepMm, bool resize);

/// The nearest multiple of the grid step; a step of zero or less leaves the value as it is.
double SnapToGrid(double valueMm, double stepMm);

/// Where a box's edges or centres go when several are lined up.
enum class AlignEdge { Left, HCenter, Right, Top, VCenter, Bottom };

/// The boxes moved so that the chosen edge or centre of each lies where that of
/// rects[reference] lies; sizes do not change.
QList<QRectF> AlignRects(const QList<QRectF>& rects, AlignEdge edge, int reference = 0);

/// The boxes given the width (or height) of rects[reference]; their left (top) edges stay.
QList<QRectF> SameWidth(const QList<QRectF>& rects, int reference = 0);
QList<QRectF> SameHeight(const QList<QRectF>& rects, int reference = 0);

/// The boxes spread so that the gaps between neighbours are equal: the first and the last along
/// the orientation stay, the others move in their order along it. Fewer than three boxes stay.
QList<QRectF> Distribute(const QList<QRectF>& rects, Qt::Orientation orientation);

/// Snapping a dragged box to the edges of the others along one axis: the move that lays its low
/// edge, centre or high edge (in that preference when equally near) on the nearest of the
/// lines, when one is within the threshold; the line it snapped to.
struct EdgeSnap {
    double shift = 0;
    bool snapped = false;
    double line = 0;
};
EdgeSnap SnapToLines(double low, double high, const QList<double>& lines, double thresholdMm);

/// The handles of a selected box, clockwise from the top left corner.
enum class Handle { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

/// The point of the box a handle sits on.
QPointF HandlePoint(const QRectF& rect, Handle handle);

/// The box after its handle was dragged to a point: the edges the handle holds follow it, the
/// others stay; an edge dragged past the opposite one stops there (size zero).
QRectF DragHandle(const QRectF& rect, Handle handle, QPointF to);

/// Where the designer shows each band of a page, in millimetres from the paper's top left
/// corner: stacked in the order a first page prints them (title, page header, header, data,
/// footer, summary), the page footer at the bottom of the printable area when there is room
/// below the others and right after them otherwise. Bands the engine does not know get an empty
/// box. Indexes as page.bands.
QList<QRectF> BandRectsMm(const report::ReportPage& page);

} // namespace lanshi::designer
