#pragma once

#include "core/designer/TemplateDocument.h"
#include "core/report/ReportModel.h"

#include <QGraphicsItem>
#include <QImage>

namespace lanshi {

/// One object of the template on the designer's page, drawn by the engine's own painter (what
/// wraps here wraps on paper). Scene units are millimetres; the item sits at the object's top
/// left corner on the page. Objects the engine does not know are grey boxes that cannot be
/// selected.
class ObjectItem final : public QGraphicsItem {
public:
    enum { Type = UserType + 1 };

    ObjectItem(designer::ObjectRef ref, const report::ReportObject& object, QPointF bandOrigin);

    int type() const override { return Type; }
    designer::ObjectRef ref() const { return m_ref; }
    const report::ReportObject& object() const { return m_object; }
    /// Takes the object's new values (its box, its look).
    void setObject(const report::ReportObject& object, QPointF bandOrigin);
    /// The box as shown, relative to the band: while dragged it differs from the object's.
    QRectF rectMm() const;
    /// Shows the object at another box relative to its band (a drag under way).
    void showRectMm(const QRectF& rectMm);
    QPointF bandOrigin() const { return m_bandOrigin; }
    bool isLine() const { return m_object.kind == report::ObjectKind::Line; }
    /// Outlined in red over everything: the widest content does not fit the object. Shown only,
    /// never part of the template.
    void setOverflowing(bool overflowing);
    bool isOverflowing() const { return m_overflowing; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void paintPlaceholder(QPainter* painter, const QString& text, const QColor& fill) const;

    designer::ObjectRef m_ref;
    report::ReportObject m_object;
    QPointF m_bandOrigin;
    QSizeF m_size;
    QImage m_picture;
    bool m_overflowing = false;
};

} // namespace lanshi
