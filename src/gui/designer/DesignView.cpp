#include "gui/designer/DesignView.h"

#include "gui/designer/DesignScene.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace lanshi {

namespace {

/// Room left around the paper (and its gutter) when fitting, in screen pixels.
constexpr double kFitRoom = 40;
constexpr double kGutterPixels = DesignScene::kGutterPixels;

} // namespace

DesignView::DesignView(QWidget* parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("gvPage"));
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setBackgroundBrush(QColor(0x8a, 0x8f, 0x98));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setTransform(QTransform::fromScale(pixelsPerMm(), pixelsPerMm()));
}

double DesignView::pixelsPerMm() const
{
    return logicalDpiX() / 25.4;
}

void DesignView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    const double scale = pixelsPerMm() * zoom;
    setTransform(QTransform::fromScale(scale, scale));
    emit zoomChanged(zoom);
}

void DesignView::fitPage(const QSizeF& paperMm)
{
    const QSizeF room = QSizeF(viewport()->width() - kFitRoom - kGutterPixels, viewport()->height() - kFitRoom);
    const double zoom = std::min(room.width() / paperMm.width(), room.height() / paperMm.height()) / pixelsPerMm();
    setZoom(zoom);
    centerOn(QPointF(paperMm.width() / 2 - kGutterPixels / (2 * pixelsPerMm() * m_zoom), paperMm.height() / 2));
}

void DesignView::fitWidth(const QSizeF& paperMm)
{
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
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            setZoom(m_zoom * std::pow(1.2, steps));
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

} // namespace lanshi
