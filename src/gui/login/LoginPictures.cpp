/*
 * Draws the login button off-screen into a transparent pixmap: a vertical gradient inside a
 * rounded rectangle with a border, and centred white text; hovering picks a different pair of
 * gradient stops.
 */
#include "gui/login/LoginPictures.h"

#include "gui/common/AppStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lanshi {

QPixmap LoginButtonPicture(const QSize& size, bool hovered, qreal devicePixelRatio)
{
    // The pixmap holds size × ratio pixels (334×44 at ratio 1.5 gives 501×66), and
    // setDevicePixelRatio makes it paint as 334×44 logical pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased border inside the pixmap instead of clipped at
    // its edges.
    const QRectF area(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, hovered ? QColor(0x2a, 0x70, 0xc6) : QColor(0x3d, 0x8e, 0xe6));
    fill.setColorAt(1, hovered ? QColor(0x17, 0x4f, 0x96) : QColor(0x24, 0x6b, 0xc0));
    QPainterPath shape;
    shape.addRoundedRect(area, 8, 8);
    painter.fillPath(shape, fill);
    painter.setPen(QColor(0x1d, 0x5f, 0xa8));
    painter.drawPath(shape);

    painter.setPen(Qt::white);
    painter.setFont(AppFont(17, true));
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("登  录"));
    return pixmap;
}

} // namespace lanshi
