/*
 * Converts template geometry between the file's pixels and the designer's millimetres and computes
 * the box changes behind moving, sizing, aligning, distributing, snapping and laying out bands.
 * MmToPx rounds pixels to kPxSteps of a pixel, and the setters compare each new millimetre value
 * with what ObjectRectMm or BandHeightMm gives, so components left alone keep the exact pixels
 * read from the file. The alignment, sizing and distribution functions take plain lists of boxes
 * and return new lists in the same order, leaving the caller to write the results back.
 * BandRectsMm places a page's bands for display without changing them.
 */
#include "core/designer/TemplateGeometry.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lanshi::designer {

using report::kPxPerMm;

namespace {

/// A number of an element the engine does not read: a decimal point or a decimal comma.
double rawNumber(const report::XmlNode& node, const QString& name)
{
    // The first attribute whose name matches, ignoring case, is used. A comma becomes the decimal
    // point only when no point is present: "12,5" reads 12.5, while "1.234,5" stays as written and
    // fails. A value that does not parse, is infinite or NaN, or an absent attribute reads as 0.
    for (const report::XmlAttribute& a : node.attributes) {
        if (a.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString text = a.second.trimmed();
        if (!text.contains(u'.'))
            text.replace(u',', u'.');
        bool ok = false;
        const double value = QLocale::c().toDouble(text, &ok);
        return ok && std::isfinite(value) ? value : 0;
    }
    return 0;
}

double edgeOf(const QRectF& r, AlignEdge edge)
{
    // The final return is reached only by a value outside the enum.
    switch (edge) {
    case AlignEdge::Left:
        return r.left();
    case AlignEdge::HCenter:
        return r.center().x();
    case AlignEdge::Right:
        return r.right();
    case AlignEdge::Top:
        return r.top();
    case AlignEdge::VCenter:
        return r.center().y();
    case AlignEdge::Bottom:
        return r.bottom();
    }
    return 0;
}

bool horizontal(AlignEdge edge)
{
    // Left, HCenter and Right are x coordinates, so AlignRects moves boxes sideways for them and
    // up or down for the others.
    return edge == AlignEdge::Left || edge == AlignEdge::HCenter || edge == AlignEdge::Right;
}

int printOrder(report::BandKind kind)
{
    // BandRectsMm sorts by this value, so reordering BandKind reorders the designer's stack of
    // bands.
    return int(kind); // the kinds are declared in the order a first page prints them
}

} // namespace

// Example: a product of 12.34567 px is stored as 12.3457 px.
double MmToPx(double mm)
{
    // Divided, not multiplied by the quantum: n / 10000 is the double nearest to the decimal a
    // file holds, so a value moved away and back compares equal to the one read.
    return std::round(mm * kPxPerMm * kPxSteps) / kPxSteps;
}

QRectF ObjectRectMm(const report::ReportObject& object)
{
    // An unknown object reads its raw attributes, so one missing there gives 0; either way every
    // component is converted with PxToMm.
    const QRectF px = object.kind == report::ObjectKind::Unknown
                          ? QRectF(rawNumber(object.raw, "Left"), rawNumber(object.raw, "Top"),
                                   rawNumber(object.raw, "Width"), rawNumber(object.raw, "Height"))
                          : object.geometry;
    return QRectF(report::PxToMm(px.x()), report::PxToMm(px.y()), report::PxToMm(px.width()), report::PxToMm(px.height()));
}

void SetObjectRectMm(report::ReportObject& object, const QRectF& rectMm)
{
    if (object.kind == report::ObjectKind::Unknown)
        return; // kept as it was read
    const QRectF was = ObjectRectMm(object);
    const QRectF& px = object.geometry;
    // Each component is compared exactly with the millimetres its stored pixels give; equal means
    // it was left alone, so it keeps its unrounded pixels. Example: changing only Left re-rounds x
    // through MmToPx while y, width and height stay as read.
    const double x = rectMm.x() == was.x() ? px.x() : MmToPx(rectMm.x());
    const double y = rectMm.y() == was.y() ? px.y() : MmToPx(rectMm.y());
    const double w = rectMm.width() == was.width() ? px.width() : MmToPx(rectMm.width());
    const double h = rectMm.height() == was.height() ? px.height() : MmToPx(rectMm.height());
    object.geometry = QRectF(x, y, w, h);
}

double BandHeightMm(const report::ReportBand& band)
{
    // Divided directly rather than through PxToMm, so SetBandHeightMm compares with the same value
    // the property row shows.
    return band.geometry.height() / kPxPerMm;
}

void SetBandHeightMm(report::ReportBand& band, double heightMm)
{
    // An unchanged height keeps its pixels; a negative height is clamped to zero.
    if (heightMm != BandHeightMm(band))
        band.geometry.setHeight(MmToPx(std::max(0.0, heightMm)));
}

QRectF Nudged(const QRectF& rect, int stepsX, int stepsY, double stepMm, bool resize)
{
    // Example: three presses right at 0.5 mm arrive as stepsX 3 and add 1.5 mm in one product.
    // Moving never clamps; sizing clamps width and height at zero and leaves the position alone.
    const double dx = stepsX * stepMm;
    const double dy = stepsY * stepMm;
    if (!resize)
        return QRectF(rect.x() + dx, rect.y() + dy, rect.width(), rect.height());
    return QRectF(rect.x(), rect.y(), std::max(0.0, rect.width() + dx), std::max(0.0, rect.height() + dy));
}

double SnapToGrid(double valueMm, double stepMm)
{
    // Written as a negation so that a NaN step also leaves the value alone. Example: 7.3 on a 0.5
    // grid gives round(14.6) = 15, that is 7.5.
    if (!(stepMm > 0))
        return valueMm;
    return std::round(valueMm / stepMm) * stepMm;
}

QList<QRectF> AlignRects(const QList<QRectF>& rects, AlignEdge edge, int reference)
{
    // An out-of-range reference gives the boxes back unchanged.
    if (reference < 0 || reference >= rects.size())
        return rects;
    const double target = edgeOf(rects[reference], edge);
    QList<QRectF> out;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        QRectF r = rects[i];
        if (i != reference) {
            // Example: aligning Right to a reference ending at 50 moves a box spanning 10 to 30 by
            // 20, to span 30 to 50.
            const double shift = target - edgeOf(r, edge);
            if (horizontal(edge))
                r.moveLeft(r.left() + shift);
            else
                r.moveTop(r.top() + shift);
        }
        out.append(r);
    }
    return out;
}

QList<QRectF> SameWidth(const QList<QRectF>& rects, int reference)
{
    if (reference < 0 || reference >= rects.size())
        return rects;
    QList<QRectF> out = rects;
    // The reference is also set, to its own width; setWidth keeps each left edge.
    for (QRectF& r : out)
        r.setWidth(rects[reference].width());
    return out;
}

QList<QRectF> SameHeight(const QList<QRectF>& rects, int reference)
{
    if (reference < 0 || reference >= rects.size())
        return rects;
    QList<QRectF> out = rects;
    for (QRectF& r : out)
        r.setHeight(rects[reference].height());
    return out;
}

QList<QRectF> Distribute(const QList<QRectF>& rects, Qt::Orientation orientation)
{
    if (rects.size() < 3)
        return rects;
    const bool across = orientation == Qt::Horizontal;
    auto start = [across](const QRectF& r) { return across ? r.left() : r.top(); };
    auto length = [across](const QRectF& r) { return across ? r.width() : r.height(); };
    QList<int> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps list order for boxes that start at the same place.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return start(rects[a]) < start(rects[b]); });
    const QRectF& first = rects[order.first()];
    const QRectF& last = rects[order.last()];
    double lengths = 0;
    for (const QRectF& r : rects)
        lengths += length(r);
    // The free span between the outer ends, shared among n − 1 gaps. Example: boxes at 0, 12 and
    // 50, each 10 wide: the span is 0 to 60, lengths total 30, the gap is 15, so the middle box
    // moves to 25. Overlapping boxes give a negative gap and overlap evenly.
    const double gap = (start(last) + length(last) - start(first) - lengths) / double(rects.size() - 1);
    QList<QRectF> out = rects;
    double at = start(first);
    for (int i : order) {
        if (i != order.first() && i != order.last()) {
            if (across)
                out[i].moveLeft(at);
            else
                out[i].moveTop(at);
        }
        // The cursor advances past every box, the first included, so each middle box starts one
        // gap after the end of the one before it.
        at += length(rects[i]) + gap;
    }
    return out;
}

QPointF HandlePoint(const QRectF& rect, Handle handle)
{
    switch (handle) {
    case Handle::TopLeft:
        return rect.topLeft();
    case Handle::Top:
        return {rect.center().x(), rect.top()};
    case Handle::TopRight:
        return rect.topRight();
    case Handle::Right:
        return {rect.right(), rect.center().y()};
    case Handle::BottomRight:
        return rect.bottomRight();
    case Handle::Bottom:
        return {rect.center().x(), rect.bottom()};
    case Handle::BottomLeft:
        return rect.bottomLeft();
    case Handle::Left:
        return {rect.left(), rect.center().y()};
    }
    // Reached only by a value outside the enum.
    return rect.topLeft();
}

QRectF DragHandle(const QRectF& rect, Handle handle, QPointF to)
{
    double left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    const bool movesLeft = handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
    const bool movesRight =
        handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
    const bool movesTop = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
    const bool movesBottom =
        handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
    // Each moved edge is clamped at the opposite one, so a size can reach zero but never turn
    // negative. Example: dragging the Left handle of a box spanning 10 to 30 to x = 40 gives left
    // 30 and width 0.
    if (movesLeft)
        left = std::min(to.x(), right);
    if (movesRight)
        right = std::max(to.x(), left);
    if (movesTop)
        top = std::min(to.y(), bottom);
    if (movesBottom)
        bottom = std::max(to.y(), top);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QList<QRectF> BandRectsMm(const report::ReportPage& page)
{
    const QSizeF paper = page.pageSizeMm();
    // Printable width and bottom in millimetres; a band stored with no width spans the full
    // printable width.
    const double bodyWidth = paper.width() - page.leftMargin - page.rightMargin;
    const double bodyBottom = paper.height() - page.bottomMargin;
    QList<QRectF> rects(page.bands.size());
    QList<int> order;
    for (int i = 0; i < page.bands.size(); ++i)
        if (page.bands[i].kind != report::BandKind::Unknown)
            order.append(i);
    // Kind first, then the band's stored top, so bands of one kind stack in the order of their
    // saved positions.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const report::ReportBand& x = page.bands[a];
        const report::ReportBand& y = page.bands[b];
        if (x.kind != y.kind)
            return printOrder(x.kind) < printOrder(y.kind);
        return x.geometry.top() < y.geometry.top();
    });
    auto boxAt = [&](const report::ReportBand& band, double top) {
        // The band's own left offset is added to the left margin.
        const double width = band.geometry.width() > 0 ? band.geometry.width() / kPxPerMm : bodyWidth;
        return QRectF(page.leftMargin + band.geometry.left() / kPxPerMm, top, width, BandHeightMm(band));
    };
    double y = page.topMargin;
    double footers = 0;
    for (int i : order) {
        const report::ReportBand& band = page.bands[i];
        // Page footers are set aside and their heights summed for the second pass.
        if (band.kind == report::BandKind::PageFooter) {
            footers += BandHeightMm(band);
            continue;
        }
        rects[i] = boxAt(band, y);
        y += BandHeightMm(band);
    }
    // Example: A4 with 10 mm margins has a printable bottom at 287; other bands ending at 100 and
    // a 15 mm footer put the footer at 272, but if they end at 280 the footer starts at 280.
    double footerTop = std::max(y, bodyBottom - footers);
    for (int i : order) {
        const report::ReportBand& band = page.bands[i];
        if (band.kind != report::BandKind::PageFooter)
            continue;
        rects[i] = boxAt(band, footerTop);
        footerTop += BandHeightMm(band);
    }
    return rects;
}

EdgeSnap SnapToLines(double low, double high, const QList<double>& lines, double thresholdMm)
{
    EdgeSnap best;
    double bestDistance = thresholdMm;
    const std::array<double, 3> edges{low, (low + high) / 2, high};
    for (double line : lines)
        for (double edge : edges) {
            const double distance = std::abs(line - edge);
            if (distance < bestDistance || (!best.snapped && distance <= bestDistance)) {
                best = {line - edge, true, line};
                bestDistance = distance;
            }
        }
    return best;
}

} // namespace lanshi::designer
