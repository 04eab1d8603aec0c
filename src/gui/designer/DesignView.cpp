/*
 * Shows the design scene at a zoom on top of the screen's millimetre scale, with two rulers in
 * strips reserved above and left of the viewport. The view transform is a plain scale (pixels per
 * mm times zoom), and the rulers read that transform and the scroll bars to place their ticks.
 * Each zoom change, scroll or resize therefore has to repaint or reposition the rulers, and mouse
 * moves keep their red pointer mark current. Ctrl with the wheel zooms, Ctrl or Shift with an
 * arrow asks for a nudge, and Escape is passed on as a signal.
 */
#include "gui/designer/DesignView.h"

#include "gui/designer/DesignScene.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace lanshi {

namespace {

/// Room left around the paper (and its gutter) when fitting, in screen pixels.
constexpr double kFitRoom = 40;
// Fitting leaves this many screen pixels for the scene's band gutter, which keeps its width at
// every zoom.
constexpr double kGutterPixels = DesignScene::kGutterPixels;

/// A ruler along one edge of the view, in millimetres from the paper's corner: a long tick
/// with its number every labelled step, short ones between, the pointer's place in red.
class Ruler final : public QWidget {
public:
    // A child of the view; resizeEvent gives it its place in the viewport margin.
    Ruler(DesignView* view, Qt::Orientation orientation)
        : QWidget(view), m_view(view), m_orientation(orientation)
    {
        setObjectName(orientation == Qt::Horizontal ? QStringLiteral("rulerTop") : QStringLiteral("rulerLeft"));
        // paintEvent fills its whole rectangle first, so Qt need not clear the background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setPointer(double mm)
    {
        m_pointer = mm;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf3, 0xf4, 0xf6));
        const bool across = m_orientation == Qt::Horizontal;
        // The scene is in millimetres and the transform is a uniform scale, so m11 is the pixels
        // per mm at the current zoom.
        const double scale = m_view->transform().m11(); // pixels per mm
        if (scale <= 0)
            return;
        // the labelled step: numbers at least 48 pixels apart; ticks at a tenth or fifth of it
        double step = 1;
        // Example at 3.78 pixels per mm: 10 mm gives 37.8 pixels and 20 mm gives 75.6, so the step
        // is 20; minor ticks are 2 mm because 7.56 pixels is at least 4. If no step reaches 48
        // pixels, the step stays at 500.
        for (double s : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0}) {
            step = s;
            if (s * scale >= 48)
                break;
        }
        const double minor = step * scale / 10 >= 4 ? step / 10 : step / 5;
        const int length = across ? width() : height();
        const double first = at(0);
        const double last = at(length);
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        const QColor ink(0x55, 0x5d, 0x6a);
        p.setPen(ink);
        const int thickness = DesignView::kRulerPixels;
        // Ticks start at the paper's corner, never at negative millimetres, and are aligned to the
        // minor step.
        for (double mm = std::max(0.0, std::floor(first / minor) * minor); mm <= last; mm += minor) {
            const double ticks = mm / step;
            // The tolerance absorbs rounding from adding the minor step repeatedly.
            const bool labelled = std::abs(ticks - std::round(ticks)) < 1e-6;
            const bool half = !labelled && std::abs(mm / (step / 2) - std::round(mm / (step / 2))) < 1e-6;
            // Labelled ticks span nearly the full ruler, half steps half of it, and the rest a
            // quarter.
            const int tick = labelled ? thickness - 2 : half ? thickness / 2 : thickness / 4;
            const double px = pixelOf(mm);
            if (across)
                p.drawLine(QPointF(px, thickness), QPointF(px, thickness - tick));
            else
                p.drawLine(QPointF(thickness, px), QPointF(thickness - tick, px));
            if (labelled) {
                const QString text = QString::number(std::round(mm));
                if (across) {
                    p.drawText(QPointF(px + 2, 10), text);
                } else {
                    // Labels on the left ruler are turned a quarter turn so they read upward along
                    // its edge.
                    p.save();
                    p.translate(10, px - 2);
                    p.rotate(-90);
                    p.drawText(QPointF(0, 0), text);
                    p.restore();
                }
            }
        }
        // A border line along the edge that meets the viewport.
        p.setPen(QColor(0xc8, 0xcd, 0xd6));
        if (across)
            p.drawLine(0, thickness - 1, width(), thickness - 1);
        else
            p.drawLine(thickness - 1, 0, thickness - 1, height());
        // The pointer mark is drawn only when its millimetre lies within the part the ruler shows.
        if (m_pointer >= first && m_pointer <= last) {
            p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 1));
            const double px = pixelOf(m_pointer);
            if (across)
                p.drawLine(QPointF(px, 0), QPointF(px, thickness));
            else
                p.drawLine(QPointF(0, px), QPointF(thickness, px));
        }
    }

private:
    /// The millimetre at a pixel of the ruler, and back (the ruler runs beside the viewport).
    double at(int pixel) const
    {
        // Ruler pixel 0 lines up with viewport pixel 0 because resizeEvent places the ruler flush
        // beside the viewport.
        const QPointF scene = m_orientation == Qt::Horizontal ? m_view->mapToScene(QPoint(pixel, 0))
                                                              : m_view->mapToScene(QPoint(0, pixel));
        return m_orientation == Qt::Horizontal ? scene.x() : scene.y();
    }
    double pixelOf(double mm) const
    {
        // The inverse of at: scale the millimetre through the transform, then take off the scroll
        // offsets.
        const QPointF view = m_view->transform().map(QPointF(mm, mm)) -
                             QPointF(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
        return m_orientation == Qt::Horizontal ? view.x() : view.y();
    }

    DesignView* m_view;
    Qt::Orientation m_orientation;
    double m_pointer = -1;
};

} // namespace

// The margins reserve the strips the rulers are moved into; the view starts at a scale of one
// screen millimetre per millimetre.
DesignView::DesignView(QWidget* parent) : QGraphicsView(parent)
{
    m_rulerTop = new Ruler(this, Qt::Horizontal);
    m_rulerLeft = new Ruler(this, Qt::Vertical);
    setViewportMargins(kRulerPixels, kRulerPixels, 0, 0);
    setObjectName(QStringLiteral("gvPage"));
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setBackgroundBrush(QColor(0x8a, 0x8f, 0x98));
    setFocusPolicy(Qt::StrongFocus);
    // Tracking lets mouseMoveEvent arrive with no button held, so the rulers follow the pointer.
    viewport()->setMouseTracking(true);
    setTransform(QTransform::fromScale(pixelsPerMm(), pixelsPerMm()));
}

double DesignView::pixelsPerMm() const
{
    // At 96 logical dpi this is 3.78 pixels per mm.
    return logicalDpiX() / 25.4;
}

void DesignView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // An unchanged zoom returns early, with no repaint and no zoomChanged.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    const double scale = pixelsPerMm() * zoom;
    setTransform(QTransform::fromScale(scale, scale));
    m_rulerTop->update();
    m_rulerLeft->update();
    emit zoomChanged(zoom);
}

void DesignView::fitPage(const QSizeF& paperMm)
{
    const QSizeF room = QSizeF(viewport()->width() - kFitRoom - kGutterPixels, viewport()->height() - kFitRoom);
    // Example: a 1000 by 800 viewport and a 210 by 297 page leave 810 by 760 pixels; 760/297 =
    // 2.56 is the smaller ratio, giving a zoom of 2.56/3.78 ≈ 0.68 at 96 dpi.
    const double zoom = std::min(room.width() / paperMm.width(), room.height() / paperMm.height()) / pixelsPerMm();
    setZoom(zoom);
    // Centres half a gutter left of the paper's middle, so paper and gutter sit centred together;
    // m_zoom is the clamped value.
    centerOn(QPointF(paperMm.width() / 2 - kGutterPixels / (2 * pixelsPerMm() * m_zoom), paperMm.height() / 2));
}

void DesignView::fitWidth(const QSizeF& paperMm)
{
    // The vertical scroll bar's width is also set aside, since a fitted width usually makes the
    // page taller than the viewport.
    const double room = viewport()->width() - kFitRoom - kGutterPixels - verticalScrollBar()->sizeHint().width();
    setZoom(room / paperMm.width() / pixelsPerMm());
    centerOn(QPointF(paperMm.width() / 2 - kGutterPixels / (2 * pixelsPerMm() * m_zoom), 0));
}

void DesignView::keyPressEvent(QKeyEvent* event)
{
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Escape:
        event->accept();
        emit escapePressed();
        return;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Both modifiers held match neither case, so the arrows fall through to scrolling; Shift is
    // passed to the nudge as its third argument.
    if ((dx || dy) && (mods == Qt::ControlModifier || mods == Qt::ShiftModifier)) {
        // before QGraphicsView, which would scroll with the arrows
        event->accept();
        emit nudgeRequested(dx, dy, mods == Qt::ShiftModifier);
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void DesignView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Each 120-unit notch multiplies the zoom by 1.2; two notches give 1.44.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            setZoom(m_zoom * std::pow(1.2, steps));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void DesignView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = mapToScene(event->position().toPoint());
    static_cast<Ruler*>(m_rulerTop)->setPointer(at.x());
    static_cast<Ruler*>(m_rulerLeft)->setPointer(at.y());
    QGraphicsView::mouseMoveEvent(event);
}

void DesignView::resizeEvent(QResizeEvent* event)
{
    // The base class lays out the viewport first, so its geometry is final when the rulers are
    // placed beside it.
    QGraphicsView::resizeEvent(event);
    const QRect area = viewport()->geometry();
    m_rulerTop->setGeometry(area.left(), area.top() - kRulerPixels, area.width(), kRulerPixels);
    m_rulerLeft->setGeometry(area.left() - kRulerPixels, area.top(), kRulerPixels, area.height());
}

void DesignView::scrollContentsBy(int dx, int dy)
{
    // The rulers' ticks depend on the scroll values, so every scroll repaints them.
    QGraphicsView::scrollContentsBy(dx, dy);
    m_rulerTop->update();
    m_rulerLeft->update();
}

} // namespace lanshi
