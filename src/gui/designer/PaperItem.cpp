/*
 * Draws the paper at its size in millimetres: a white sheet over a faint offset shadow, with the
 * printable area outlined by a dashed cosmetic pen.
 */
#include "gui/designer/PaperItem.h"

#include <QPainter>

namespace lanshi {

PaperItem::PaperItem(const QSizeF& paperMm, const QRectF& printableMm) : m_paper(paperMm), m_printable(printableMm)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // Negative Z keeps the paper below items left at the default Z of 0.
    setZValue(-3);
}

QRectF PaperItem::boundingRect() const
{
    // Grown by 1.5 mm on the right and bottom to cover the shadow, which is offset by 0.8 mm.
    return QRectF(QPointF(0, 0), m_paper).adjusted(0, 0, 1.5, 1.5);
}

void PaperItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF paper(QPointF(0, 0), m_paper);
    painter->fillRect(paper.translated(0.8, 0.8), QColor(0, 0, 0, 50));
    painter->fillRect(paper, Qt::white);
    QPen margin(QColor(0xb8, 0xc4, 0xd4), 0, Qt::DashLine);
    margin.setCosmetic(true);
    painter->setPen(margin);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_printable);
}

} // namespace lanshi
