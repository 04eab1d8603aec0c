/*
 * Turns a laid-out report document into a trial-print copy. Each page is rebuilt item by item.
 * Texts are kept and framed, and pictures are replaced by a frame. Each framed item also gets a
 * cross at its top-left corner, and lines are copied as they are. Filled shapes become outlines,
 * and shapes with no outline colour are dropped. Once a page's items are in, captionPlace scores
 * four corner boxes against everything already on the sheet and the caption goes into the least
 * covered one. The notices of the laid-out document are carried over unchanged.
 */
#include "core/printing/TrialPrintPage.h"

#include <array>

namespace lanshi {

namespace {

using report::DrawItem;

const QColor kMarkColor(200, 0, 0);
constexpr double kMarkWidthMm = 0.15;
constexpr double kCaptionPointSize = 7;
constexpr double kCaptionHeightMm = 3.5;
constexpr double kCaptionWidthMm = 80;
constexpr double kCaptionInsetMm = 3;

// Every mark line shares the one colour and width; the caller sets source and row on the returned
// item itself.
DrawItem markLine(QPointF from, QPointF to)
{
    return report::LineItem(from, to, kMarkWidthMm, kMarkColor);
}

/// The box an item covers on the page.
QRectF coverOf(const DrawItem& item)
{
    // A line is boxed by its two ends, normalized so a line drawn right to left or upwards still
    // has positive size. It is widened by 0.1 mm each side so a horizontal or vertical line covers
    // some area: from (50,10) to (10,10) gives (10,10,40,0), widened to (9.9,9.9,40.2,0.2).
    if (item.kind == DrawItem::Kind::Line)
        return QRectF(item.from, item.to).normalized().adjusted(-0.1, -0.1, 0.1, 0.1);
    return item.rect;
}

/// Where on the page the caption covers the least of the items: one of the page's four corners,
/// along its top or bottom edge.
QRectF captionPlace(const report::DocumentPage& page)
{
    const QSizeF size = page.sizeMm;
    // On a narrow page the caption shrinks to fit between the two insets: a 60 mm wide page gives
    // 60 − 2·3 = 54 mm instead of 80.
    const double width = std::min(kCaptionWidthMm, size.width() - 2 * kCaptionInsetMm);
    const double left = kCaptionInsetMm;
    const double right = size.width() - kCaptionInsetMm - width;
    const double top = kCaptionInsetMm;
    const double bottom = size.height() - kCaptionInsetMm - kCaptionHeightMm;
    // The candidates are bottom-left, bottom-right, top-left, top-right. Ties keep the earlier
    // one, so an empty page gets its caption bottom-left.
    const std::array<QRectF, 4> places{
        QRectF(left, bottom, width, kCaptionHeightMm), QRectF(right, bottom, width, kCaptionHeightMm),
        QRectF(left, top, width, kCaptionHeightMm), QRectF(right, top, width, kCaptionHeightMm)};
    QRectF best = places[0];
    // Negative means no place has been scored yet, so the first place is always taken before any
    // comparison.
    double leastCovered = -1;
    for (const QRectF& place : places) {
        double covered = 0;
        for (const DrawItem& item : page.items) {
            // A rectangle that does not meet the place intersects to an empty rectangle and adds
            // nothing. Overlapping items are each counted, so stacked items weigh more.
            const QRectF shared = place.intersected(coverOf(item));
            covered += shared.width() * shared.height();
        }
        // A strict comparison keeps the earlier place on equal coverage.
        if (leastCovered < 0 || covered < leastCovered) {
            leastCovered = covered;
            best = place;
        }
    }
    return best;
}

} // namespace

QString TrialPrintCaption()
{
    return QStringLiteral("试打：字段边框与角标，叠在印好的收据上对光检查");
}

report::ReportDocument TrialPrintDocument(const report::ReportDocument& laidOut)
{
    report::ReportDocument trial;
    trial.notices = laidOut.notices;
    for (const report::DocumentPage& page : laidOut.pages) {
        report::DocumentPage sheet;
        sheet.sizeMm = page.sizeMm;
        for (const DrawItem& item : page.items) {
            switch (item.kind) {
            case DrawItem::Kind::Text:
            case DrawItem::Kind::Image: {
                // Images share the marks below but are not copied themselves, so only their frame
                // and cross print.
                if (item.kind == DrawItem::Kind::Text)
                    sheet.items.append(item);
                DrawItem frame;
                frame.kind = DrawItem::Kind::Rectangle;
                frame.rect = item.rect;
                frame.color = kMarkColor;
                frame.lineWidth = kMarkWidthMm;
                // The frame and the cross arms take the marked item's source and row, like the
                // item they stand for.
                frame.source = item.source;
                frame.row = item.row;
                sheet.items.append(frame);
                const QPointF corner = item.rect.topLeft();
                // Each arm is taken by value, so setting source and row changes the copy that is
                // appended.
                for (DrawItem arm :
                     {markLine(corner - QPointF(kTrialCrossArmMm, 0), corner + QPointF(kTrialCrossArmMm, 0)),
                      markLine(corner - QPointF(0, kTrialCrossArmMm),
                               corner + QPointF(0, kTrialCrossArmMm))}) {
                    arm.source = item.source;
                    arm.row = item.row;
                    sheet.items.append(arm);
                }
                break;
            }
            case DrawItem::Kind::Line:
                sheet.items.append(item);
                break;
            case DrawItem::Kind::Rectangle:
            case DrawItem::Kind::RoundRectangle:
            case DrawItem::Kind::Ellipse:
                // A shape with no valid colour would only have been a fill, so nothing of it is
                // kept. The copy keeps colour and line width but gets an invalid fill colour.
                if (item.color.isValid()) {
                    DrawItem outline = item;
                    outline.fill = QColor();
                    sheet.items.append(outline);
                }
                break;
            }
        }
        DrawItem caption;
        caption.kind = DrawItem::Kind::Text;
        // The place is computed on the sheet after its marks were added, so the caption avoids
        // frames and crosses as well as texts.
        caption.rect = captionPlace(sheet);
        caption.text = TrialPrintCaption();
        caption.fontName = QStringLiteral("宋体");
        caption.pointSize = kCaptionPointSize;
        caption.color = kMarkColor;
        // Without wrapping the caption stays on one line inside its 3.5 mm high box.
        caption.wordWrap = false;
        sheet.items.append(caption);
        trial.pages.append(sheet);
    }
    return trial;
}

} // namespace lanshi
