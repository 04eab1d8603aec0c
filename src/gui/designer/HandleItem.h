#pragma once

#include "core/designer/TemplateGeometry.h"

#include <QGraphicsItem>

namespace lanshi {

/// A sizing handle of the selected object: a small square of the same size on the screen at
/// every zoom.
class HandleItem final : public QGraphicsItem {
public:
    enum { Type = UserType + 3 };

    explicit HandleItem(designer::Handle handle);

    int type() const override { return Type; }
    designer::Handle handle() const { return m_handle; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    designer::Handle m_handle;
};

} // namespace lanshi
