/*
 * A preview dialog that owns a copy of the report document and shows one page at a time in a
 * ReportPageView inside a scroll area. Page buttons and keys move between pages. A zoom combo box
 * offers two fitted choices, which are measured against the scroll area on every page change and
 * resize, and fixed steps. Cuts and notices show in a line above the pages; cuts turn it red and
 * must be confirmed before printing or exporting. Printing goes through PrintWithDialog and export
 * through RenderToPdf, and each success emits printed with the place the output went. The dialog
 * deletes itself when closed.
 */
#include "gui/report/TfrmPreview.h"

#include "core/data/Messages.h"
#include "core/report/ReportPainter.h"
#include "core/report/TextOverflow.h"
#include "gui/common/FileChooser.h"
#include "gui/common/SaveFolder.h"
#include "gui/report/ReportPageView.h"
#include "gui/report/ReportPrinter.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace lanshi {

namespace {

// The combo box items from Zoom50 on are these five steps in the same order, so index − Zoom50
// indexes this array.
constexpr std::array kZoomSteps{0.5, 0.75, 1.0, 1.5, 2.0};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip);
    // Flat until the mouse is over the button.
    button->setAutoRaise(true);
    return button;
}

/// No button of the bar is a dialog default: Enter never prints, exports or closes by surprise.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The document is moved in and kept for the dialog's whole life, since the view holds pointers
// into its pages.
TfrmPreview::TfrmPreview(report::ReportDocument document, const QString& jobName, const QString& templateName,
                         const QString& iniFile, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)), m_jobName(jobName), m_templateName(templateName),
      m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + jobName);
    // The dialog is deleted on close, so a caller must not keep a pointer to it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    QWidget* bar = buildBar();

    m_lblNotice = new QLabel(this);
    m_lblNotice->setObjectName(QStringLiteral("lblNotice"));
    m_lblNotice->setWordWrap(true);
    // What will not print whole comes first, in red: the clerk must see it before printing.
    const QStringList said = m_document.cuts + m_document.notices;
    m_lblNotice->setText(said.join(QStringLiteral("；")));
    m_lblNotice->setVisible(!said.isEmpty());
    if (!m_document.cuts.isEmpty())
        m_lblNotice->setStyleSheet(QStringLiteral("QLabel { color: #b00000; padding: 3px 6px; }"));

    // Created without a parent; setWidget below gives it to the scroll area.
    m_view = new ReportPageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    // The view keeps the size that setPage and setZoom give it, and the scroll bars appear when
    // the page is larger than the viewport.
    m_scroll->setWidgetResizable(false);
    // Resizes of the scroll area reach eventFilter, which fits the zoom again.
    m_scroll->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_lblNotice);
    layout->addWidget(m_scroll, 1);

    connect(m_btnFirstPage, &QToolButton::clicked, this, &TfrmPreview::btnFirstPageClick);
    connect(m_btnPriorPage, &QToolButton::clicked, this, &TfrmPreview::btnPriorPageClick);
    connect(m_btnNextPage, &QToolButton::clicked, this, &TfrmPreview::btnNextPageClick);
    connect(m_btnLastPage, &QToolButton::clicked, this, &TfrmPreview::btnLastPageClick);
    connect(m_btnZoomIn, &QToolButton::clicked, this, &TfrmPreview::btnZoomInClick);
    connect(m_btnZoomOut, &QToolButton::clicked, this, &TfrmPreview::btnZoomOutClick);
    connect(m_cbZoom, &QComboBox::currentIndexChanged, this, &TfrmPreview::cbZoomChange);
    connect(m_btnPrint, &QPushButton::clicked, this, &TfrmPreview::btnPrintClick);
    connect(m_btnExportPdf, &QPushButton::clicked, this, &TfrmPreview::btnExportPdfClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(1000, 720);
    // showPage applies the zoom itself, so the fit holds even if this change emits no signal.
    m_cbZoom->setCurrentIndex(FitWidth);
    showPage(0);
}

QWidget* TfrmPreview::buildBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlPreviewBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    m_btnPrint = pushButton(bar, "btnPrint", QStringLiteral("打印"));
    m_btnExportPdf = pushButton(bar, "btnExportPdf", QStringLiteral("导出PDF"));
    m_btnFirstPage = toolButton(bar, "btnFirstPage", QStringLiteral("|◀"), QStringLiteral("第一页"));
    m_btnPriorPage = toolButton(bar, "btnPriorPage", QStringLiteral("◀"), QStringLiteral("上一页"));
    m_lblPage = new QLabel(bar);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_lblPage->setAlignment(Qt::AlignCenter);
    m_lblPage->setMinimumWidth(90);
    m_btnNextPage = toolButton(bar, "btnNextPage", QStringLiteral("▶"), QStringLiteral("下一页"));
    m_btnLastPage = toolButton(bar, "btnLastPage", QStringLiteral("▶|"), QStringLiteral("最后一页"));
    m_btnZoomOut = toolButton(bar, "btnZoomOut", QStringLiteral("－"), QStringLiteral("缩小"));
    m_cbZoom = new QComboBox(bar);
    m_cbZoom->setObjectName(QStringLiteral("cbZoom"));
    m_cbZoom->addItems({QStringLiteral("适合宽度"), QStringLiteral("整页"), QStringLiteral("50%"),
                        QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                        QStringLiteral("200%")});
    m_btnZoomIn = toolButton(bar, "btnZoomIn", QStringLiteral("＋"), QStringLiteral("放大"));
    m_btnClose = pushButton(bar, "btnClose", QStringLiteral("关闭"));

    barLayout->addWidget(m_btnPrint);
    barLayout->addWidget(m_btnExportPdf);
    barLayout->addSpacing(16);
    barLayout->addWidget(m_btnFirstPage);
    barLayout->addWidget(m_btnPriorPage);
    barLayout->addWidget(m_lblPage);
    barLayout->addWidget(m_btnNextPage);
    barLayout->addWidget(m_btnLastPage);
    barLayout->addSpacing(16);
    barLayout->addWidget(m_btnZoomOut);
    barLayout->addWidget(m_cbZoom);
    barLayout->addWidget(m_btnZoomIn);
    barLayout->addStretch(1);
    barLayout->addWidget(m_btnClose);
    return bar;
}

double TfrmPreview::zoom() const
{
    return m_view->zoom();
}

// Clamps the requested page. With 3 pages, showPage(5) shows the third page as "第 3 / 3 页". With
// no pages, the view gets null, and both the navigation buttons and the print and export buttons
// are disabled. The zoom is applied again because a fitted zoom depends on the page's size.
void TfrmPreview::showPage(int page)
{
    const int count = pageCount();
    m_page = count == 0 ? 0 : std::clamp(page, 0, count - 1);
    m_view->setPage(count == 0 ? nullptr : &m_document.pages.at(m_page));
    m_lblPage->setText(count == 0 ? QStringLiteral("没有页面")
                                  : QStringLiteral("第 %1 / %2 页").arg(m_page + 1).arg(count));
    m_btnFirstPage->setEnabled(m_page > 0);
    m_btnPriorPage->setEnabled(m_page > 0);
    m_btnNextPage->setEnabled(m_page + 1 < count);
    m_btnLastPage->setEnabled(m_page + 1 < count);
    m_btnPrint->setEnabled(count > 0);
    m_btnExportPdf->setEnabled(count > 0);
    applyZoom();
    m_scroll->verticalScrollBar()->setValue(0);
}

// A fixed step applies m_stepZoom. A fitted choice measures the room for the current page and
// leaves the zoom as it is when there are no pages or no room.
void TfrmPreview::applyZoom()
{
    const int choice = m_cbZoom->currentIndex();
    if (choice != FitWidth && choice != FitPage) {
        setZoomFactor(m_stepZoom);
        return;
    }
    if (pageCount() == 0)
        return;
    const QSizeF pageMm = m_document.pages.at(m_page).sizeMm;
    const double perMm = m_view->pixelsPerMm();
    // The room inside the scroll area with no scroll bar shown, less the desk around the paper.
    // Measured so, the fit does not depend on the bars the last zoom left, and settles at once.
    const QSize room =
        m_scroll->maximumViewportSize() - QSize(2 * ReportPageView::kMargin, 2 * ReportPageView::kMargin);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    // Half a pixel less, so that the view's rounding never makes it wider than the room.
    auto zoomFor = [&](double pixels, double mm) { return (pixels - 0.5) / (mm * perMm); };
    // FitPage takes the smaller of the two ratios, so the whole page fits both ways.
    double fitted = std::min(zoomFor(room.width(), pageMm.width()), zoomFor(room.height(), pageMm.height()));
    if (choice == FitWidth) {
        // For example, an 800-pixel-wide room and a 210 mm page at 3.78 px/mm give 799.5 / 793.7 ≈
        // 1.007. If the page then runs taller than the room and the bar is 17 pixels wide, the
        // result is 782.5 / 793.7 ≈ 0.986.
        fitted = zoomFor(room.width(), pageMm.width());
        // A page taller than the room brings the vertical bar, which takes its width from the room.
        if (pageMm.height() * perMm * fitted > room.height())
            fitted =
                zoomFor(room.width() - m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                      m_scroll->verticalScrollBar()),
                        pageMm.width());
    }
    // Never below 0.1, even for a very small room.
    setZoomFactor(std::max(0.1, fitted));
}

void TfrmPreview::setZoomFactor(double zoom)
{
    // Every zoom, fitted or stepped, stays between 10% and 800%.
    m_view->setZoom(std::clamp(zoom, 0.1, 8.0));
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll area gets its size when the window is first shown and whenever the window or the
    // notice line changes: each time the fitted zoom is measured again.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

void TfrmPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        btnNextPageClick();
        return;
    case Qt::Key_PageUp:
        btnPriorPageClick();
        return;
    case Qt::Key_Home:
        // Home and End move pages only together with Ctrl; without it, they go on to QDialog.
        if (event->modifiers() & Qt::ControlModifier) {
            btnFirstPageClick();
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            btnLastPageClick();
            return;
        }
        break;
    default:
        break;
    }
    // Esc closes, as in every dialog.
    QDialog::keyPressEvent(event);
}

void TfrmPreview::btnFirstPageClick()
{
    showPage(0);
}

void TfrmPreview::btnPriorPageClick()
{
    // At the first page this asks for −1, which showPage clamps to 0; the same holds for Next at
    // the last page.
    showPage(m_page - 1);
}

void TfrmPreview::btnNextPageClick()
{
    showPage(m_page + 1);
}

void TfrmPreview::btnLastPageClick()
{
    showPage(pageCount() - 1);
}

void TfrmPreview::btnZoomInClick()
{
    const double current = zoom();
    const auto next =
        std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [&](double z) { return z > current + 1e-6; });
    const int index = next == kZoomSteps.end() ? int(kZoomSteps.size()) - 1 : int(next - kZoomSteps.begin());
    m_cbZoom->setCurrentIndex(Zoom50 + index);
}

// Goes to the largest step below the current zoom. A fitted 0.62 becomes 50%, and 50% or lower
// stays at 50%, index 0.
void TfrmPreview::btnZoomOutClick()
{
    const double current = zoom();
    int index = 0;
    for (int i = int(kZoomSteps.size()) - 1; i >= 0; --i) {
        if (kZoomSteps[size_t(i)] < current - 1e-6) {
            index = i;
            break;
        }
    }
    m_cbZoom->setCurrentIndex(Zoom50 + index);
}

// A fixed step is stored in m_stepZoom; the fitted choices leave the last step stored and measure
// again.
void TfrmPreview::cbZoomChange()
{
    const int choice = m_cbZoom->currentIndex();
    if (choice >= Zoom50)
        m_stepZoom = kZoomSteps[size_t(choice - Zoom50)];
    applyZoom();
}

// With no cuts, this gives true without asking.
bool TfrmPreview::goOnDespiteCuts() const
{
    return m_document.cuts.isEmpty() || ShowConfirm(report::CutsQuestion(m_document.cuts));
}

void TfrmPreview::btnPrintClick()
{
    if (!goOnDespiteCuts())
        return;
    const Result<QString> printed = PrintWithDialog(this, m_document, m_jobName, m_templateName, m_iniFile);
    // A failure is shown unless it was already reported; an empty result means the clerk
    // cancelled, so nothing is emitted.
    if (!printed) {
        if (!printed.failure().reported())
            ShowError(printed.failure().message);
        return;
    }
    if (!printed->isEmpty())
        emit this->printed(*printed);
}

void TfrmPreview::btnExportPdfClick()
{
    if (!goOnDespiteCuts())
        return;
    // The proposed file is built from the folder kept under PdfExportFolder and the job's name.
    const QString proposed =
        ProposedSaveFile(m_iniFile, Settings::PdfExportFolder, m_jobName, QStringLiteral("pdf"));
    QString file = fileChooser().saveFileName(this, QStringLiteral("导出PDF"), proposed,
                                              QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"));
    if (file.isEmpty())
        return;
    // The check ignores case, so "收据.PDF" is kept as it is and "收据" becomes "收据.pdf".
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // The engine's own message names the system's reason in English: the clerk gets the file and
    // what to do instead.
    if (const Status written = report::RenderToPdf(m_document, file, m_jobName); !written) {
        ShowError(CannotWriteText(file));
        return;
    }
    // The signal goes out before the done message. The folder is remembered only after a
    // successful write, and a failure to remember it is added to that message rather than shown as
    // an error.
    emit printed(QDir::toNativeSeparators(file));
    QString done = QStringLiteral("已导出PDF: ") + QDir::toNativeSeparators(file);
    if (const Status kept = RememberSaveFolder(m_iniFile, Settings::PdfExportFolder, file); !kept)
        done += QStringLiteral("\r\r这次的文件夹无法记住：") + kept.error();
    ShowDone(done);
}

} // namespace lanshi
