/*
 * Builds a one-page report document for checking a printer's offsets. The page holds a millimetre
 * grid over the whole sheet, a red cross with a ring at kCalibrationMarkMm from the left and top
 * edges, and a white box with the printer's name, its current offsets and how to correct them. The
 * text helper gives every caption the same font, black colour and word wrap, and millimetres
 * formats each number with one decimal.
 */
#include "core/printing/CalibrationPage.h"

#include <cmath>

namespace lanshi {

namespace {

using report::DrawItem;

// Returns a wrapping text item whose rectangle is in page millimetres like every other item here.
// Every caller keeps the default left alignment.
DrawItem text(QRectF rect, const QString& value, double pointSize,
              report::HAlign align = report::HAlign::Left)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.rect = rect;
    item.text = value;
    item.fontName = QStringLiteral("宋体");
    item.pointSize = pointSize;
    item.color = Qt::black;
    item.hAlign = align;
    item.wordWrap = true;
    return item;
}

QString millimetres(double value)
{
    // One decimal place: 20 becomes "20.0" and -1.5 stays "-1.5".
    return QString::number(value, 'f', 1);
}

} // namespace

report::ReportDocument CalibrationDocument(QSizeF pageMm, const QString& printerName, PrinterOffset offset)
{
    report::DocumentPage page;
    page.sizeMm = pageMm;
    const QColor fine(150, 190, 230);
    const QColor strong(40, 90, 160);
    const double w = pageMm.width();
    const double h = pageMm.height();

    // Vertical lines every 5 mm up to the page width, truncated to whole millimetres. For a 210 mm
    // page x runs 0, 5, …, 210, and each multiple of 10 is thicker and darker.
    for (int x = 0; x <= int(w); x += 5) {
        const bool ten = x % 10 == 0;
        page.items << report::LineItem({double(x), 0}, {double(x), h}, ten ? 0.25 : 0.1, ten ? strong : fine);
        // Numbers go only on 10 mm lines, never at 0, and only where a label beginning 0.6 mm
        // right of the line has 6 mm before the edge. On a 205 mm page, 200 stays unnumbered
        // because 206 is not below 205.
        if (ten && x > 0 && x + 6 < w)
            page.items << text(QRectF(x + 0.6, 0.6, 8, 3.5), QString::number(x), 6);
    }
    for (int y = 0; y <= int(h); y += 5) {
        const bool ten = y % 10 == 0;
        page.items << report::LineItem({0, double(y)}, {w, double(y)}, ten ? 0.25 : 0.1, ten ? strong : fine);
        // Same rule down the left edge, with 4 mm needed below the line. On a 297 mm page, 290 is
        // numbered because 294 < 297.
        if (ten && y > 0 && y + 4 < h)
            page.items << text(QRectF(0.6, y + 0.4, 8, 3.5), QString::number(y), 6);
    }

    // The cross: two strong red lines and a small circle round its centre.
    const double m = kCalibrationMarkMm;
    const QColor red(200, 0, 0);
    // Two 16 mm arms crossing at (m, m), the distance the instructions below ask the clerk to
    // measure.
    page.items << report::LineItem({m - 8, m}, {m + 8, m}, 0.35, red) << report::LineItem({m, m - 8}, {m, m + 8}, 0.35, red);
    DrawItem ring;
    ring.kind = DrawItem::Kind::Ellipse;
    // A 4 mm square bounds the ring, so it has a 2 mm radius about the crossing.
    ring.rect = QRectF(m - 2, m - 2, 4, 4);
    ring.color = red;
    ring.lineWidth = 0.25;
    page.items << ring;

    // The text column starts 35 mm in, or a quarter of the width on narrow paper. Its width is
    // what remains less 10 mm, kept between 60 and 150. A 210 mm page gives left 35 and width 150
    // (capped from 165), and a 100 mm page gives 25 and 65.
    const double left = std::min(35.0, w / 4);
    const double boxWidth = std::max(60.0, std::min(150.0, w - left - 10));
    // The words on white, so that the grid does not run through them.
    DrawItem paper;
    paper.kind = DrawItem::Kind::Rectangle;
    // Added before the texts so they are painted over it. It begins 2 mm left of the text column
    // and runs from 11 to 50 mm down.
    paper.rect = QRectF(left - 2, 11, boxWidth + 2, 39);
    paper.fill = Qt::white;
    paper.color = strong;
    paper.lineWidth = 0.2;
    page.items << paper;
    page.items << text(QRectF(left, 12, boxWidth, 8), QStringLiteral("打印校准页"), 16);
    page.items << text(QRectF(left, 21, boxWidth, 6),
                       QStringLiteral("打印机: ") +
                           (printerName.isEmpty() ? QStringLiteral("（未命名）") : printerName),
                       10);
    page.items << text(QRectF(left, 27, boxWidth, 6),
                       QStringLiteral("当前水平偏移: %1 mm    当前垂直偏移: %2 mm")
                           .arg(millimetres(offset.x), millimetres(offset.y)),
                       10);
    // Every %1 is the mark distance. A measured a of 21.5 mm against 20.0 asks for the horizontal
    // offset to change by 20.0 − 21.5 = −1.5 mm.
    page.items << text(QRectF(left, 34, boxWidth, 24),
                       QStringLiteral("红色十字的中心应距纸张左边 %1 mm、上边 %1 mm。"
                                      "用尺量出十字中心到纸张左边的距离 a 和到上边的距离 b，"
                                      "然后在[打印设置]中把水平偏移改为 当前值 + (%1 − a)，"
                                      "垂直偏移改为 当前值 + (%1 − b)，保存后再打印一张核对。")
                           .arg(millimetres(m)),
                       9);
    report::ReportDocument document;
    document.pages << page;
    return document;
}

} // namespace lanshi
