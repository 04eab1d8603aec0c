/*
 * Draws a band's tab in the gutter and tells the scene whether a point is on the resize grip at
 * its bottom edge. Its rectangle is in millimetres, while the grip and captions keep a screen
 * size, so the zoom must be handed in through setPixelsPerMm. The bounding rectangle grows
 * downward by the grip's depth, so hovering just below the edge still reaches the item.
 */
#include "gui/designer/BandHeaderItem.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>

namespace lanshi {

namespace {

/// The grip at the bottom edge, in screen pixels.
constexpr double kGripPixels = 6;

} // namespace

BandHeaderItem::BandHeaderItem(designer::BandRef ref, const QRectF& rectMm, const QString& title,
                               const QString& name, const QString& note)
    : m_ref(ref), m_rect(rectMm), m_title(title), m_name(name), m_note(note)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setToolTip(QStringLiteral("单击选择带区，拖动下边缘调整高度"));
}

void BandHeaderItem::setCurrent(bool current)
{
    m_current = current;
    update();
}

bool BandHeaderItem::onGrip(QPointF scenePos) const
{
    const QPointF p = mapFromScene(scenePos);
    // Converts the screen grip to millimetres; at the default 4 pixels per mm that is 1.5 mm above
    // or below the edge. The 0.01 floor keeps a zero zoom from dividing by zero.
    const double grip = kGripPixels / std::max(0.01, m_pixelsPerMm);
    return p.x() >= m_rect.left() && p.x() <= m_rect.right() && std::abs(p.y() - m_rect.bottom()) <= grip;
}

void BandHeaderItem::showHeightMm(double heightMm)
{
    // prepareGeometryChange must come before the rectangle changes, because the bounding rectangle
    // follows it.
    prepareGeometryChange();
    m_rect.setHeight(std::max(0.0, heightMm));
    update();
}

void BandHeaderItem::setPixelsPerMm(double pixelsPerMm)
{
    // The grip's depth, and with it the bounding rectangle, depends on the zoom.
    prepareGeometryChange();
    m_pixelsPerMm = pixelsPerMm;
}

QRectF BandHeaderItem::boundingRect() const
{
    const double grip = kGripPixels / std::max(0.01, m_pixelsPerMm);
    return m_rect.adjusted(0, 0, 0, grip);
}

void BandHeaderItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QColor tab = m_current ? QColor(0x1e, 0x6f, 0xd9) : QColor(0x9a, 0xaa, 0xc0);
    painter->fillRect(m_rect, m_current ? QColor(0xdd, 0xea, 0xfb) : QColor(0xe9, 0xed, 0xf2));
    painter->fillRect(QRectF(m_rect.right() - 1, m_rect.top(), 1, m_rect.height()), tab);
    QPen edge(tab, 0);
    edge.setCosmetic(true);
    painter->setPen(edge);
    painter->drawLine(m_rect.bottomLeft(), m_rect.bottomRight());

    // the captions at the screen's size, whatever the zoom
    const QRectF onScreen = painter->worldTransform().mapRect(m_rect).adjusted(4, 1, -6, -1);
    // A tab under 8 screen pixels tall after the margins gets no caption.
    if (onScreen.height() < 8)
        return;
    painter->save();
    // Text is drawn untransformed in screen pixels, so the font stays 12 pixels at every zoom.
    painter->resetTransform();
    painter->setClipRect(onScreen);
    QFont font = painter->font();
    font.setPixelSize(12);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(QColor(0x22, 0x33, 0x4d));
    if (onScreen.height() < 46) { // less than three lines
        // a low band: everything on one line
        QStringList parts{m_title, m_note, m_name};
        // Empty parts are dropped so that no double gap is left.
        parts.removeAll(QString());
        QString line = parts.join(QStringLiteral("  "));
        line = painter->fontMetrics().elidedText(line, Qt::ElideRight, int(onScreen.width()));
        painter->drawText(onScreen, Qt::AlignLeft | Qt::AlignVCenter, line);
        painter->restore();
        return;
    }
    painter->drawText(onScreen, Qt::AlignLeft | Qt::AlignTop, m_title);
    font.setBold(false);
    font.setPixelSize(11);
    painter->setFont(font);
    painter->setPen(QColor(0x4a, 0x58, 0x6e));
    painter->drawText(onScreen.adjusted(0, 16, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      m_note.isEmpty() ? m_name : m_name + QLatin1Char('\n') + m_note);
    painter->restore();
}

void BandHeaderItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(onGrip(event->scenePos()) ? Qt::SizeVerCursor : Qt::PointingHandCursor);
    QGraphicsItem::hoverMoveEvent(event);
}

} // namespace lanshi
