#pragma once

#include <QGraphicsItem>

namespace lanshi {

/// The paper at its true size in millimetres, with its printable area marked. Clicks go through
/// it to the view (a rubber band starts on it).
class PaperItem final : public QGraphicsItem {
public:
    PaperItem(const QSizeF& paperMm, const QRectF& printableMm);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QSizeF m_paper;
    QRectF m_printable;
};

} // namespace lanshi
