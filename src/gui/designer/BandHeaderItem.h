#pragma once

#include "core/designer/TemplateDocument.h"

#include <QGraphicsItem>
#include <QString>

namespace lanshi {

/// The tab of a band in the gutter left of the paper: its kind and name (and the rows per page
/// of a fixed-row form). A click chooses the band; its bottom edge is dragged to size the band.
class BandHeaderItem final : public QGraphicsItem {
public:
    enum { Type = UserType + 2 };

    /// note: what else the clerk should see (the rows per page of a data band).
    BandHeaderItem(designer::BandRef ref, const QRectF& rectMm, const QString& title, const QString& name,
                   const QString& note);

    int type() const override { return Type; }
    designer::BandRef ref() const { return m_ref; }
    void setCurrent(bool current);
    /// Whether a point of the scene is on the grip at the bottom edge, at the zoom shown.
    bool onGrip(QPointF scenePos) const;
    void showHeightMm(double heightMm);
    /// The zoom shown, for the grip's size on the screen.
    void setPixelsPerMm(double pixelsPerMm);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    designer::BandRef m_ref;
    QRectF m_rect;
    QString m_title;
    QString m_name;
    QString m_note;
    bool m_current = false;
    double m_pixelsPerMm = 4;
};

} // namespace lanshi
