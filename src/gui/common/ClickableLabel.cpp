/*
 * A QLabel that emits clicked() for a left press followed by a left release inside it. It swaps
 * between a normal and a hover pixmap as the mouse enters and leaves.
 */
#include "gui/common/ClickableLabel.h"

#include <QMouseEvent>

namespace lanshi {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {}

void ClickableLabel::setPictures(const QPixmap& normal, const QPixmap& hover)
{
    m_normal = normal;
    m_hover = hover;
    // Shows the picture that matches where the mouse is now, so pictures set while hovering don't
    // flash the normal one.
    setPixmap(underMouse() && !m_hover.isNull() ? m_hover : m_normal);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void ClickableLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (!m_hover.isNull())
        setPixmap(m_hover);
}

void ClickableLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (!m_normal.isNull())
        setPixmap(m_normal);
}

} // namespace lanshi
