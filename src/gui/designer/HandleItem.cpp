/*
 * Draws the sizing handle as a square of fixed screen size, drawn above lower items, with a resize
 * cursor picked by the handle's corner or edge.
 */
#include "gui/designer/HandleItem.h"

#include <QCursor>
#include <QPainter>

namespace lanshi {

namespace {

// Half the side of the square. The item ignores the view's transform, so this is screen pixels at
// every zoom, giving an 8-pixel square.
constexpr double kHalf = 4; // screen pixels

Qt::CursorShape cursorFor(designer::Handle handle)
{
    using designer::Handle;
    // Opposite corners share one diagonal cursor; the edges get a vertical or horizontal one.
    switch (handle) {
    case Handle::TopLeft:
    case Handle::BottomRight:
        return Qt::SizeFDiagCursor;
    case Handle::TopRight:
    case Handle::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Handle::Top:
    case Handle::Bottom:
        return Qt::SizeVerCursor;
    case Handle::Left:
    case Handle::Right:
        return Qt::SizeHorCursor;
    }
    // Used for any handle value not listed above.
    return Qt::ArrowCursor;
}

} // namespace

HandleItem::HandleItem(designer::Handle handle) : m_handle(handle)
{
    setFlag(ItemIgnoresTransformations);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(cursorFor(handle));
    // The high Z value keeps handles drawn over lower items and hit before them.
    setZValue(1000);
}

QRectF HandleItem::boundingRect() const
{
    return QRectF(-kHalf, -kHalf, 2 * kHalf, 2 * kHalf);
}

void HandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(QPen(QColor(0x1e, 0x6f, 0xd9), 1));
    painter->setBrush(Qt::white);
    // Inset by half a pixel, so the 1-pixel pen stays inside the bounding rectangle instead of
    // being cut at its edges.
    painter->drawRect(boundingRect().adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace lanshi
