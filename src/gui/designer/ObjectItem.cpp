/*
 * Shows one template object on the designer's page in millimetre scene units. The report engine's
 * painter draws it at screen scale, and the designer's outlines, overflow mark and placeholders
 * are laid over it. setObject takes the object's values and band origin. showRectMm moves and
 * resizes the item without touching the stored object, which is what a drag needs. rectMm reads
 * the shown box back relative to the band. The decoded picture is cached between calls.
 */
#include "gui/designer/ObjectItem.h"

#include "core/designer/TemplateEdits.h"
#include "core/designer/TemplateGeometry.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPainter.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

namespace lanshi {

namespace {

/// Lines are hard to hit at their true width: they take clicks this far either side (mm).
constexpr double kLineHitMm = 0.8;

/// The text the designer shows for a memo: what is written, a field as its expression.
QString shownText(const report::ReportObject& o)
{
    // A field shows only when both data set and field are set. For example, data set Orders with
    // field Total shows as [Orders."Total"]. Otherwise the memo's written text is shown.
    if (!o.dataField.isEmpty() && !o.dataSet.isEmpty())
        return QStringLiteral("[%1.\"%2\"]").arg(o.dataSet, o.dataField);
    return o.text;
}

} // namespace

ObjectItem::ObjectItem(designer::ObjectRef ref, const report::ReportObject& object, QPointF bandOrigin)
    : m_ref(ref)
{
    // Unknown kinds take neither selection nor mouse buttons, so clicks on them reach what lies
    // below.
    const bool known = object.kind != report::ObjectKind::Unknown;
    setFlag(ItemIsSelectable, known);
    setAcceptedMouseButtons(known ? Qt::AllButtons : Qt::NoButton);
    setObject(object, bandOrigin);
}

void ObjectItem::setObject(const report::ReportObject& object, QPointF bandOrigin)
{
    // The image is decoded only when the picture bytes changed or nothing is cached. Empty bytes
    // give a null image.
    if (object.picture != m_object.picture || m_picture.isNull())
        m_picture = object.picture.isEmpty() ? QImage() : QImage::fromData(object.picture);
    m_object = object;
    m_bandOrigin = bandOrigin;
    showRectMm(designer::ObjectRectMm(object));
    setToolTip(QStringLiteral("%1（%2）").arg(object.name, designer::ObjectKindName(object.kind)));
}

QRectF ObjectItem::rectMm() const
{
    // The position is the band origin plus the box's corner, so subtracting the origin gives the
    // band-relative box. For example, origin (10, 40) and position (15, 52) give a top left of (5,
    // 12).
    return QRectF(pos() - m_bandOrigin, m_size);
}

void ObjectItem::showRectMm(const QRectF& rectMm)
{
    // boundingRect depends on m_size, so prepareGeometryChange must come before the size changes.
    // A plain move skips it.
    if (rectMm.size() != m_size) {
        prepareGeometryChange();
        m_size = rectMm.size();
    }
    setPos(m_bandOrigin + rectMm.topLeft());
    update();
}

void ObjectItem::setOverflowing(bool overflowing)
{
    // Repaints only on a real change.
    if (overflowing == m_overflowing)
        return;
    m_overflowing = overflowing;
    update();
}

QRectF ObjectItem::boundingRect() const
{
    // The frame width, in engine pixels, is turned into millimetres through kPxPerMm; a negative
    // width counts as zero. With the line hit margin added, thick frames and a line's wide hit
    // area stay inside the bounds.
    const double pad = kLineHitMm + std::max(0.0, m_object.frame.width / report::kPxPerMm);
    return QRectF(QPointF(0, 0), m_size).adjusted(-pad, -pad, pad, pad);
}

QPainterPath ObjectItem::shape() const
{
    QPainterPath path;
    // A line runs from the box's top left to its bottom right. Its hit area is that diagonal
    // widened kLineHitMm either side, 1.6 mm across in all.
    if (isLine()) {
        path.moveTo(0, 0);
        path.lineTo(m_size.width(), m_size.height());
        QPainterPathStroker stroker;
        stroker.setWidth(2 * kLineHitMm);
        return stroker.createStroke(path);
    }
    path.addRect(QRectF(QPointF(0, 0), m_size));
    return path;
}

void ObjectItem::paintPlaceholder(QPainter* painter, const QString& text, const QColor& fill) const
{
    const QRectF box(QPointF(0, 0), m_size);
    painter->fillRect(box, fill);
    QPen pen(QColor(0x80, 0x80, 0x80), 0, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    // the caption at the screen's own size, whatever the zoom
    const QTransform t = painter->worldTransform();
    // The box is mapped to device pixels. Below 24 by 10 pixels no caption would fit, so only the
    // fill and the dashed outline show.
    const QRectF onScreen = t.mapRect(box);
    if (onScreen.width() < 24 || onScreen.height() < 10)
        return;
    painter->save();
    // With the transform reset, the 11-pixel font is drawn at device size inside the mapped box,
    // whatever the zoom.
    painter->resetTransform();
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->setPen(QColor(0x50, 0x50, 0x50));
    painter->drawText(onScreen.adjusted(3, 1, -3, -1), Qt::AlignCenter | Qt::TextWordWrap, text);
    painter->restore();
}

void ObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF box(QPointF(0, 0), m_size);
    // An unknown object draws only the grey placeholder, naming the object and its raw name.
    if (m_object.kind == report::ObjectKind::Unknown) {
        paintPlaceholder(painter, QStringLiteral("不支持的对象 %1\n%2").arg(m_object.name, m_object.raw.name),
                         QColor(0xd8, 0xd8, 0xd8, 200));
        return;
    }
    painter->save();
    // Hidden objects are drawn faint. The lowered opacity lasts until the restore at the end.
    if (!m_object.visible)
        painter->setOpacity(0.35);
    // A picture with no decoded image gets a placeholder, drawn first so that the engine's output
    // lies over it.
    if (m_object.kind == report::ObjectKind::Picture && m_picture.isNull())
        paintPlaceholder(painter, QStringLiteral("图片 %1").arg(m_object.name), QColor(0xee, 0xf1, 0xf5));

    // Only memos pass text to the engine; other kinds get an empty string.
    const QString text = m_object.kind == report::ObjectKind::Memo ? shownText(m_object) : QString();
    report::DocumentPage page{m_size, report::ObjectDrawItems(m_object, box, text, m_picture)};
    // Painted at the device's own scale, as the preview paints: fonts are sized for the screen,
    // not scaled up from a tiny size, so text wraps where it wraps on paper.
    const QTransform t = painter->worldTransform();
    // Only the translation is kept, and the scales m11 and m22 go to PaintPage instead. At 4
    // pixels per mm, for example, the engine lays the page out with a scale of 4 rather than
    // drawing at mm size and magnifying.
    painter->setWorldTransform(QTransform::fromTranslate(t.dx(), t.dy()));
    report::PaintPage(*painter, page, t.m11(), t.m22());
    // The transform is put back in mm, so the outlines below use the box as it is.
    painter->setWorldTransform(t);

    QPen outline(Qt::NoPen);
    // A memo without its full frame gets a dotted outline. Selection then replaces it with a
    // dashed one.
    if (m_object.kind == report::ObjectKind::Memo && m_object.frame.sides != report::FrameAll) {
        // a box without all its frame still shows where it is
        outline = QPen(QColor(0xa0, 0xa8, 0xb4), 0, Qt::DotLine);
        outline.setCosmetic(true);
    }
    if (isSelected()) {
        outline = QPen(QColor(0x1e, 0x6f, 0xd9), 0, Qt::DashLine);
        outline.setCosmetic(true);
    }
    if (outline.style() != Qt::NoPen) {
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        if (isLine())
            painter->drawLine(QPointF(0, 0), QPointF(m_size.width(), m_size.height()));
        else
            painter->drawRect(box);
    }
    // The overflow mark is drawn last, at full opacity even on a hidden object, as a 2-pixel
    // cosmetic pen.
    if (m_overflowing) {
        QPen red(QColor(0xe0, 0x10, 0x10), 2);
        red.setCosmetic(true);
        painter->setPen(red);
        painter->setBrush(Qt::NoBrush);
        painter->setOpacity(1);
        painter->drawRect(box);
    }
    painter->restore();
}

} // namespace lanshi
