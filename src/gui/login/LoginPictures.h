#pragma once

#include <QPixmap>
#include <QSize>

namespace lanshi {

/// The login button picture: a rounded blue button reading "登 录"; darker while hovered.
QPixmap LoginButtonPicture(const QSize& size, bool hovered, qreal devicePixelRatio = 1.0);

} // namespace lanshi
