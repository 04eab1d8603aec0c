#pragma once

#include "core/report/ReportDocument.h"

#include <QWidget>

namespace lanshi {

/// One laid-out page drawn on the screen at a zoom (1.0: true size on this screen), on a grey
/// desk with a margin around the paper.
class ReportPageView final : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    void setPage(const report::DocumentPage* page);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    /// Screen pixels per millimetre at zoom 1.
    double pixelsPerMm() const;
    /// The margin around the paper, in pixels.
    static constexpr int kMargin = 12;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const report::DocumentPage* m_page = nullptr;
    double m_zoom = 1.0;
};

} // namespace lanshi
