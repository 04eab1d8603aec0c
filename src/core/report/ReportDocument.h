#pragma once

#include "core/report/ReportModel.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace lanshi::report {

/// One thing to draw on a laid-out page; every position and size in millimetres from the
/// page's top left corner.
struct DrawItem {
    enum class Kind { Text, Line, Rectangle, RoundRectangle, Ellipse, Image };
    Kind kind = Kind::Text;
    QRectF rect;               ///< text box, shape or picture box
    QPointF from, to;          ///< line ends
    QColor color;              ///< text colour, line colour, shape outline (invalid: none)
    QColor fill;               ///< shape fill (invalid: none)
    double lineWidth = 0.2646; ///< mm
    LineStyle lineStyle = LineStyle::Solid;
    QString source; ///< name of the template object that gave the item (empty: none)
    int row = -1;   ///< detail line of the data band that gave it, from 0; -1 outside the data rows

    // Text
    QString text;
    QString fontName; ///< as the template names it; mapped to an installed font when painted
    double pointSize = 9;
    int fontStyle = 0; ///< FontStyleBit
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    int rotation = 0; ///< degrees counter-clockwise

    // Image
    QImage image;
    bool stretched = true;
    bool keepAspectRatio = true;
    bool center = false;
};

/// A straight line from one point to another, width in mm.
inline DrawItem LineItem(QPointF from, QPointF to, double widthMm, const QColor& color)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Line;
    item.from = from;
    item.to = to;
    item.lineWidth = widthMm;
    item.color = color;
    return item;
}

struct DocumentPage {
    QSizeF sizeMm;
    QList<DrawItem> items;
};

/// A laid-out report: its pages, and what the preview should tell once (objects skipped,
/// expressions not understood, limits applied).
struct ReportDocument {
    QList<DocumentPage> pages;
    /// The copies laid out, one after the other, in the pages (of each receipt).
    int copies = 1;
    QStringList notices;
    /// Values that will not print whole, a sentence each naming the line and the field (filled
    /// by whoever knows what the data means): the preview shows them, and nothing is printed or
    /// exported before the user has chosen to go on.
    QStringList cuts;
};

} // namespace lanshi::report
