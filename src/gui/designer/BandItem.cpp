/*
 * Paints a band's area beneath its objects: a tint chosen by the shade number, an optional grid
 * and a dashed bottom edge. It takes no mouse buttons and is stacked at -2, below items at the
 * default depth.
 */
#include "gui/designer/BandItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace lanshi {

namespace {

/// Grid lines closer than this on the screen are thinned out (every second, fifth, … line).
constexpr double kMinGridPixels = 6;

} // namespace

BandItem::BandItem(designer::BandRef ref, const QRectF& rectMm, int shade) : m_ref(ref), m_rect(rectMm), m_shade(shade)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(ItemUsesExtendedStyleOption); // the grid is drawn where it is exposed only
    setZValue(-2);
}

void BandItem::showHeightMm(double heightMm)
{
    prepareGeometryChange();
    m_rect.setHeight(std::max(0.0, heightMm));
    update();
}

void BandItem::setGrid(double stepMm)
{
    m_gridMm = stepMm;
    update();
}

QRectF BandItem::boundingRect() const
{
    return m_rect.adjusted(-0.5, -0.5, 0.5, 0.5);
}

void BandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->fillRect(m_rect, m_shade % 2 ? QColor(0xf4, 0xf8, 0xfc) : QColor(0xfb, 0xfb, 0xf6));
    if (m_gridMm > 0) {
        // The horizontal scale (m11) sets the grid step for both directions.
        const double scale = painter->worldTransform().m11();
        double step = m_gridMm;
        // Example: a 1 mm grid at 4 pixels per mm is 4 pixels apart, under 6, so the step becomes
        // 2 mm. At 8 pixels it passes, and the later factors leave it, since each test uses the
        // updated step.
        for (const int factor : {2, 5, 10, 20, 50})
            if (step * scale < kMinGridPixels)
                step = m_gridMm * factor;
        QPen pen(QColor(0xe2, 0xe7, 0xee));
        pen.setCosmetic(true);
        painter->setPen(pen);
        const QRectF visible = m_rect.intersected(option->exposedRect);
        // The first line falls on a whole step from the band's corner, so the grid lines up with
        // the band however little of it is exposed.
        const double x0 = m_rect.left() + std::ceil((visible.left() - m_rect.left()) / step) * step;
        for (double x = x0; x <= visible.right(); x += step)
            painter->drawLine(QPointF(x, visible.top()), QPointF(x, visible.bottom()));
        const double y0 = m_rect.top() + std::ceil((visible.top() - m_rect.top()) / step) * step;
        for (double y = y0; y <= visible.bottom(); y += step)
            painter->drawLine(QPointF(visible.left(), y), QPointF(visible.right(), y));
    }
    QPen edge(QColor(0x8a, 0x9b, 0xb3), 0, Qt::DashLine);
    edge.setCosmetic(true);
    painter->setPen(edge);
    painter->drawLine(m_rect.bottomLeft(), m_rect.bottomRight());
}

} // namespace lanshi
