/*
 * Draws one laid-out page at a zoom on a grey desk. The size hint is the page's size in
 * millimetres times pixels per millimetre times the zoom, plus a margin on each side. setPage and
 * setZoom resize the widget to that size, so a scroll area that holds it can scroll. The paint
 * step fills the desk, a shadow and the white paper, then hands a painter moved to the paper's
 * corner and clipped to it to PaintPage. Only the page pointer is kept, so the page must live
 * longer than the view.
 */
#include "gui/report/ReportPageView.h"

#include "core/report/ReportPainter.h"

#include <QPainter>

namespace lanshi {

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbPage"));
    // Opaque painting is correct here because paintEvent fills the whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReportPageView::setPage(const report::DocumentPage* page)
{
    m_page = page;
    resize(sizeHint());
    update();
}

void ReportPageView::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(sizeHint());
    update();
}

double ReportPageView::pixelsPerMm() const
{
    // Logical dots per inch over 25.4 mm per inch: at 96 dpi this gives about 3.78 pixels per mm.
    return logicalDpiX() / 25.4;
}

QSize ReportPageView::sizeHint() const
{
    if (!m_page)
        return {2 * kMargin, 2 * kMargin};
    const double scale = pixelsPerMm() * m_zoom;
    // Rounded to the nearest pixel. An A4 width of 210 mm at 96 dpi and zoom 1 gives 793.7 + 0.5 →
    // 794, plus 2 × 12 → 818.
    return {int(m_page->sizeMm.width() * scale + 0.5) + 2 * kMargin,
            int(m_page->sizeMm.height() * scale + 0.5) + 2 * kMargin};
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x8a, 0x8f, 0x98));
    if (!m_page)
        return;
    const double scale = pixelsPerMm() * m_zoom;
    const QRectF paper(kMargin, kMargin, m_page->sizeMm.width() * scale, m_page->sizeMm.height() * scale);
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(paper, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(paper.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), paper.size()));
    report::PaintPage(painter, *m_page, scale, scale);
}

} // namespace lanshi
