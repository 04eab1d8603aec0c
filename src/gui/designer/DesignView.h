#pragma once

#include <QGraphicsView>

namespace lanshi {

/// The view of the designer's page: zoom 1 is the paper's true size on this screen; Ctrl+wheel
/// zooms at the pointer. Rulers in millimetres from the paper's corner run along the top and the
/// left, the pointer's place marked on them. Ctrl+arrow moves and Shift+arrow sizes the chosen objects (taken
/// before the view would scroll with them); Esc gives up placing a new object.
class DesignView final : public QGraphicsView {
    Q_OBJECT
public:
    explicit DesignView(QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    /// Screen pixels per millimetre at zoom 1.
    double pixelsPerMm() const;
    /// The zoom at which the paper (or its width) fills the view.
    void fitPage(const QSizeF& paperMm);
    void fitWidth(const QSizeF& paperMm);

    /// Width of the rulers, screen pixels.
    static constexpr int kRulerPixels = 22;

    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 8;

signals:
    void zoomChanged(double zoom);
    /// Ctrl (resize false) or Shift (resize true) + arrow: steps across and down.
    void nudgeRequested(int stepsX, int stepsY, bool resize);
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double m_zoom = 1;
    QWidget* m_rulerTop = nullptr;
    QWidget* m_rulerLeft = nullptr;
};

} // namespace lanshi
