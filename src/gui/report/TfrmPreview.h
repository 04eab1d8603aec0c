#pragma once

#include "core/report/ReportDocument.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace lanshi {

class ReportPageView;

/// The print preview "打印预览": the laid-out pages one at a time at fit-width, whole page or a
/// zoom step, with page navigation, "打印" through the print dialog and "导出PDF" to a chosen
/// file. Esc closes it. The document is laid out before the window opens; the window only draws.
class TfrmPreview final : public QDialog {
    Q_OBJECT
public:
    /// The zoom choices of cbZoom, in its order.
    enum ZoomChoice { FitWidth, FitPage, Zoom50, Zoom75, Zoom100, Zoom150, Zoom200 };

    /// jobName names the print job and the proposed PDF file; templateName is the template the
    /// document was laid out with, whose last printer the print dialog proposes; iniFile holds
    /// the printers' calibration, the last printers and the last export folder.
    TfrmPreview(report::ReportDocument document, const QString& jobName, const QString& templateName,
                const QString& iniFile, QWidget* parent = nullptr);

    int pageCount() const { return int(m_document.pages.size()); }
    /// The page on view, from 0.
    int currentPage() const { return m_page; }
    double zoom() const;

signals:
    /// The document went to a printer or a PDF file: the printer's name or the file.
    void printed(const QString& where);

public slots:
    void btnFirstPageClick();
    void btnPriorPageClick();
    void btnNextPageClick();
    void btnLastPageClick();
    void btnZoomInClick();
    void btnZoomOutClick();
    void cbZoomChange();
    void btnPrintClick();
    void btnExportPdfClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildBar();
    void showPage(int page);
    void applyZoom();
    void setZoomFactor(double zoom);
    /// True when nothing will be cut, or the user chose to go on all the same.
    bool goOnDespiteCuts() const;

    report::ReportDocument m_document;
    QString m_jobName;
    QString m_templateName;
    QString m_iniFile;
    int m_page = 0;
    /// The zoom of the steps; fit-width and fit-page compute theirs from the window.
    double m_stepZoom = 1.0;

    QToolButton* m_btnFirstPage = nullptr;
    QToolButton* m_btnPriorPage = nullptr;
    QToolButton* m_btnNextPage = nullptr;
    QToolButton* m_btnLastPage = nullptr;
    QLabel* m_lblPage = nullptr;
    QToolButton* m_btnZoomOut = nullptr;
    QToolButton* m_btnZoomIn = nullptr;
    QComboBox* m_cbZoom = nullptr;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnExportPdf = nullptr;
    QPushButton* m_btnClose = nullptr;
    QLabel* m_lblNotice = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportPageView* m_view = nullptr;
};

} // namespace lanshi
