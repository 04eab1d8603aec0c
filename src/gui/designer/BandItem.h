#pragma once

#include "core/designer/TemplateDocument.h"

#include <QGraphicsItem>

namespace lanshi {

/// The area of one band on the page: a faint tint, the grid the objects snap to (from the
/// band's own corner, as objects are placed relative to it) and its bottom edge. Clicks go
/// through it, so that a rubber band can start anywhere in a band.
class BandItem final : public QGraphicsItem {
public:
    BandItem(designer::BandRef ref, const QRectF& rectMm, int shade);

    designer::BandRef ref() const { return m_ref; }
    QRectF rectMm() const { return m_rect; }
    /// Shows the band at another height (its bottom edge dragged).
    void showHeightMm(double heightMm);
    /// The grid drawn inside; a step of zero draws none.
    void setGrid(double stepMm);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    designer::BandRef m_ref;
    QRectF m_rect;
    int m_shade;
    double m_gridMm = 0;
};

} // namespace lanshi
