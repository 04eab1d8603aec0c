/*
 * Matches a template to a pre-printed form: a scanned blank receipt placed under the current page,
 * calibrated from two clicked marks, a shift of every object on the page, a live check and a
 * preview with the widest content, and a trial print. buildFormActions creates and wires every
 * action; backdrop changes and page shifts go through m_document for the page that m_scene shows.
 * Calibration takes two steps: startCalibration puts the scene into a click mode, and
 * finishCalibration gets the two points, asks for the real distance and ends that mode whether or
 * not the clerk accepts. While its action is checked, the widest check reruns after document
 * changes through a single-shot timer.
 */
#include "gui/designer/TfrmDesigner.h"

// 套打: what lines a template up with a shop's pre-printed form — the scanned form under the page,
// its calibration, moving the whole page, the widest values a clerk can type and the trial print.

#include "gui/designer/DesignScene.h"
#include "gui/designer/DesignView.h"
#include "gui/designer/MmInputDialog.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/FileChooser.h"
#include "core/data/Messages.h"
#include "core/designer/TemplateBackdrop.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/printing/TrialPrintPage.h"
#include "core/report/TextOverflow.h"

#include <QAction>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

namespace lanshi {

using designer::TemplateDocument;

void TfrmDesigner::buildFormActions()
{
    QAction* backdrop = action("actBackdrop", QStringLiteral("底图…"),
                               QStringLiteral("选择扫描的空白收据作为底图：按纸张的实际尺寸铺在页面下，只在设计器中显示，不会打印"));
    // The file chooser opens only after the triggering event has returned, through RunAfterEvent.
    connect(backdrop, &QAction::triggered, this, [this] { RunAfterEvent(this, [this] { chooseBackdrop(); }); });
    QAction* remove = action("actRemoveBackdrop", QStringLiteral("移除底图"), QStringLiteral("不再在页面下显示底图（图片文件保留）"));
    // An empty Backdrop removes the backdrop from the page the scene shows.
    connect(remove, &QAction::triggered, this, [this] { m_document->setBackdrop(m_scene->page(), {}); });
    QAction* show = action("actShowBackdrop", QStringLiteral("显示底图"));
    show->setCheckable(true);
    show->setChecked(true);
    connect(show, &QAction::toggled, m_scene, &DesignScene::setBackdropVisible);
    QAction* calibrate = action("actCalibrateBackdrop", QStringLiteral("校准底图"),
                                QStringLiteral("在底图上单击两个相距较远的标记，再输入它们在纸上的实际距离，底图按比例缩放"));
    connect(calibrate, &QAction::triggered, this, &TfrmDesigner::startCalibration);
    QAction* shift = action("actShiftAll", QStringLiteral("整体移动…"),
                            QStringLiteral("本页所有对象一起移动（收据整体印偏时使用），一步可撤销"));
    connect(shift, &QAction::triggered, this, [this] { RunAfterEvent(this, [this] { askShiftAll(); }); });
    QAction* snap = action("actSnapToObjects", QStringLiteral("对齐对象"),
                           QStringLiteral("拖动时靠近其他对象的边或中线即对齐，并显示参考线（按住 Alt 暂不对齐）"));
    snap->setCheckable(true);
    snap->setChecked(true);
    connect(snap, &QAction::toggled, this, [this](bool on) { m_scene->setObjectSnap(on); });
    m_actWidestCheck = action("actWidestCheck", QStringLiteral("最宽内容检查"),
                              QStringLiteral("用收款员能输入的最宽内容填满模板（40 行、最大金额、最长名称）；"
                                             "放不下的文字框以红框标出，每次修改后重新检查"));
    m_actWidestCheck->setCheckable(true);
    connect(m_actWidestCheck, &QAction::toggled, this, &TfrmDesigner::actWidestCheckClick);
    // A zero-interval single-shot timer: start() while a run is pending restarts it rather than
    // adding a second run, so many objectsChanged and pageChanged signals in one event pass give
    // one runWidestCheck.
    m_widestTimer = new QTimer(this);
    m_widestTimer->setSingleShot(true);
    m_widestTimer->setInterval(0);
    connect(m_widestTimer, &QTimer::timeout, this, &TfrmDesigner::runWidestCheck);
    // When the check is off, edits start nothing.
    auto recheck = [this] {
        if (m_actWidestCheck->isChecked())
            m_widestTimer->start();
    };
    connect(m_document, &TemplateDocument::objectsChanged, this, recheck);
    connect(m_document, &TemplateDocument::pageChanged, this, recheck);
    QAction* previewWidest = action("actPreviewWidest", QStringLiteral("最宽内容预览"),
                                    QStringLiteral("用收款员能输入的最宽内容预览模板"));
    connect(previewWidest, &QAction::triggered, this, &TfrmDesigner::actPreviewWidestClick);
    QAction* testPrint =
        action("actTestPrint", QStringLiteral("试打"),
               QStringLiteral("在白纸上打印各字段的边框和左上角的十字，叠在印好的收据上对光检查位置"));
    connect(testPrint, &QAction::triggered, this, &TfrmDesigner::actTestPrintClick);
}

void TfrmDesigner::chooseBackdrop()
{
    // With m_canSave false no picture is stored and no backdrop set; the hint says the template
    // file cannot be read.
    if (!m_canSave) {
        showHint(QStringLiteral("这个模板文件无法读取，不能为它设置底图"));
        return;
    }
    const QString file = fileChooser().openFileName(this, QStringLiteral("选择底图（扫描的空白收据）"), QString(),
                                                    QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp)"), QString());
    // An empty name means the chooser was cancelled.
    if (file.isEmpty())
        return;
    // The path StoreBackdropPicture returns, not the chosen file, goes into the backdrop.
    const Result<QString> stored = designer::StoreBackdropPicture(m_file, file);
    if (!stored) {
        showHint(stored.error());
        const QString message = stored.error();
        // The error shows in the hint at once, and in a message box after the current event; the
        // lambda holds its own copy of the text.
        RunAfterEvent(this, [message] { ShowError(message); });
        return;
    }
    const QSizeF paper = paperSize();
    designer::Backdrop backdrop;
    backdrop.file = stored.value();
    // The first placement spans the paper from its top-left corner; a 210 × 99 mm paper gives the
    // rectangle (0, 0)–(210, 99), which calibration can rescale later.
    backdrop.rectMm = QRectF(QPointF(0, 0), paper);
    m_document->setBackdrop(m_scene->page(), backdrop);
    m_scene->selectRefs({});
    m_scene->setCurrentBand({});
    showHint(QStringLiteral("底图已按纸张大小 %1 × %2 mm 铺好；与纸上的表格不符时，用“校准底图”")
                 .arg(paper.width(), 0, 'f', 1)
                 .arg(paper.height(), 0, 'f', 1));
}

void TfrmDesigner::startCalibration()
{
    // QList::value gives a default page for an index out of range, and that page's backdrop is not
    // set, so the hint shows.
    if (!designer::PageBackdrop(m_document->report().pages.value(m_scene->page())).isSet()) {
        showHint(QStringLiteral("请先用“底图…”选择扫描的空白收据"));
        return;
    }
    m_scene->startCalibration();
    // Focus goes to the view so that the clicks and Esc reach the scene.
    m_view->setFocus();
    showHint(QStringLiteral("在底图上依次单击两个相距较远的标记（如表格的两条竖线），Esc 取消"));
}

void TfrmDesigner::finishCalibration(QPointF first, QPointF second)
{
    // The straight-line distance in page millimetres, e.g. marks at (10, 20) and (40, 60) give
    // 50.0 mm; it is also the dialog's default value, allowed from 0 to 5000.
    const double measured = std::hypot(second.x() - first.x(), second.y() - first.y());
    MmInputDialog dialog(QStringLiteral("校准底图"),
                         QStringLiteral("两个标记在底图上相距 %1 mm。请量出它们在纸上的实际距离：").arg(measured, 0, 'f', 1),
                         {{QStringLiteral("edtDistance"), QStringLiteral("实际距离"), measured, 0, 5000}}, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Calibration mode ends before acceptance is tested, so a cancelled dialog also leaves it.
    m_scene->stopCalibration();
    if (!accepted)
        return;
    const int page = m_scene->page();
    // The backdrop is read again after the modal dialog, from the page saved before it opened.
    designer::Backdrop backdrop = designer::PageBackdrop(m_document->report().pages.value(page));
    const Result<QRectF> rect = designer::CalibratedRect(backdrop.rectMm, first, second, dialog.values().value(0));
    // When CalibratedRect fails, only its error is hinted; the backdrop stays as it was.
    if (!rect) {
        showHint(rect.error());
        return;
    }
    backdrop.rectMm = rect.value();
    m_document->setBackdrop(page, backdrop, QStringLiteral("校准底图"));
    showHint(QStringLiteral("底图已校准：%1 × %2 mm").arg(rect->width(), 0, 'f', 1).arg(rect->height(), 0, 'f', 1));
}

void TfrmDesigner::askShiftAll()
{
    // Each axis defaults to 0 and accepts −200 to 200 mm.
    MmInputDialog dialog(QStringLiteral("整体移动"),
                         QStringLiteral("本页所有对象（锁定的也在内）一起移动。向右、向下为正，向左、向上为负。"),
                         {{QStringLiteral("edtShiftX"), QStringLiteral("水平移动"), 0, -200, 200},
                          {QStringLiteral("edtShiftY"), QStringLiteral("垂直移动"), 0, -200, 200}},
                         this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<double> d = dialog.values();
    // d.value(i) gives 0 for a missing field; a failed shift shows its error in the hint instead.
    const Status shifted = m_document->shiftPage(m_scene->page(), d.value(0), d.value(1));
    showHint(shifted ? QStringLiteral("本页对象已整体移动 %1, %2 mm（可撤销）").arg(d.value(0)).arg(d.value(1))
                     : shifted.error());
}

void TfrmDesigner::actWidestCheckClick(bool on)
{
    // When the call disagrees with the action's state, setChecked makes the action emit toggled,
    // which calls back here with matching values, so the work below runs once.
    if (m_actWidestCheck->isChecked() != on) {
        m_actWidestCheck->setChecked(on); // toggled again, and so back here
        return;
    }
    if (on) {
        runWidestCheck();
        return;
    }
    // Turning the check off stops a pending run and clears the red frames and the status message.
    m_widestTimer->stop();
    m_scene->setOverflowing({});
    statusBar()->clearMessage();
}

void TfrmDesigner::runWidestCheck()
{
    // Guards direct calls and timer runs that happen while the action is unchecked.
    if (!m_actWidestCheck->isChecked())
        return;
    // Shown in the status bar only: the check follows every edit and must never stop one.
    const Result<report::ReportDocument> laidOut = layoutWith(WidestReceipt(m_context.now()));
    if (!laidOut) {
        // The marks from an earlier run are cleared so no stale red frames remain after a failed
        // layout.
        m_scene->setOverflowing({});
        statusBar()->showMessage(QStringLiteral("最宽内容检查：") + laidOut.error());
        return;
    }
    QStringList names;
    QStringList shown;
    // Each source field counts once, and overflows without a source are skipped; the first three
    // are named, with 1-based rows. Overflows A (row 0), A (row 3), B, C and D give 4 names and
    // the text "A（第 1 行）、B、C…".
    for (const report::TextOverflow& overflow : report::FindOverflows(laidOut.value())) {
        if (overflow.source.isEmpty() || names.contains(overflow.source))
            continue;
        names << overflow.source;
        if (shown.size() < 3)
            shown << (overflow.row >= 0
                          ? QStringLiteral("%1（第 %2 行）").arg(overflow.source).arg(overflow.row + 1)
                          : overflow.source);
    }
    // The scene gets every overflowing field, not only the three named in the message.
    m_scene->setOverflowing(QSet<QString>(names.begin(), names.end()));
    if (names.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("最宽内容检查：所有字段都放得下最宽内容"));
        return;
    }
    // The ellipsis is added only when more fields overflow than are named.
    statusBar()->showMessage(QStringLiteral("%1 个字段放不下最宽内容：%2%3")
                                 .arg(names.size())
                                 .arg(shown.join(QStringLiteral("、")),
                                      names.size() > shown.size() ? QStringLiteral("…") : QString()));
}

void TfrmDesigner::actPreviewWidestClick()
{
    Result<report::ReportDocument> laidOut = layoutWith(WidestReceipt(m_context.now()));
    if (!laidOut)
        return showFailure(laidOut.failure());
    showPreview(std::move(laidOut).value(), QStringLiteral("最宽内容"));
}

void TfrmDesigner::actTestPrintClick()
{
    if (!m_context.db) {
        showHint(QStringLiteral("没有打开数据库，无法试打"));
        return;
    }
    // The template is laid out with the receipt NewestOrSampleReceipt returns, the same way as a
    // real print.
    const Result<StoredReceipt> receipt = NewestOrSampleReceipt(*m_context.db, m_context.now());
    if (!receipt)
        return showFailure(receipt.failure());
    const Result<report::ReportDocument> laidOut = layoutWith(receipt.value());
    if (!laidOut)
        return showFailure(laidOut.failure());
    // TrialPrintDocument turns the laid-out receipt into the trial page, which goes to the preview
    // and not straight to a printer.
    showPreview(TrialPrintDocument(laidOut.value()), QStringLiteral("试打"));
}

} // namespace lanshi
