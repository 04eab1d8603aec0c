/*
 * Builds the template designer window around one TemplateDocument: a DesignScene and DesignView
 * draw and edit its current page, a StructureModel tree lists its bands and objects, and a
 * PropertyModel panel edits what is chosen. Edits made here go through the document, and its
 * objectsChanged and pageChanged signals, like the scene's selection and band signals, lead to
 * showProperties, which first resyncs the tree and then refreshes or rebuilds the property rows.
 * The flags m_showingStructure and m_choosingFromStructure keep the tree's selection and the
 * scene's from feeding back into each other. Menus and toolbars are filled by looking up the named
 * actions that buildActions creates, so it must run first. Saving writes to the opened file, and a
 * close with unsaved changes asks first, after the close event has returned.
 */
#include "gui/designer/TfrmDesigner.h"

#include "core/audit/OperationLog.h"
#include "core/data/Database.h"

#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "core/designer/TemplateBackdrop.h"
#include "core/designer/TemplateEdits.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/printing/TrialPrintPage.h"
#include "core/report/ReportLayout.h"
#include "core/report/TemplateFile.h"
#include "core/report/TextOverflow.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/FileChooser.h"
#include "gui/designer/DesignScene.h"
#include "gui/designer/DesignView.h"
#include "gui/designer/MmInputDialog.h"
#include "gui/designer/ObjectItem.h"
#include "gui/designer/PropertyDelegate.h"
#include "gui/designer/PropertyModel.h"
#include "gui/designer/StructureModel.h"
#include "gui/designer/TextEditDialog.h"
#include "gui/report/TfrmPreview.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace lanshi {

using designer::AlignEdge;
using designer::BandRef;
using designer::ObjectRef;
using designer::Property;
using designer::TemplateDocument;

namespace {

// The clipboard format of copied objects; paste and the paste action's enabled state both test for
// it.
const QString kObjectsMime = QString::fromLatin1(designer::kObjectsMimeType);

/// Ctrl+arrow and Shift+arrow in a widget other than the page still move and size the chosen
/// objects (the structure tree would move its current row with them).
class NudgeKeys final : public QObject {
public:
    using Nudge = std::function<void(int stepsX, int stepsY, bool resize)>;
    // Parented to the widget, so the filter goes with it.
    NudgeKeys(QWidget* widget, Nudge nudge) : QObject(widget), m_nudge(std::move(nudge))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // ShortcutOverride is handled too: accepting it keeps the window's shortcuts from taking
        // the key, so it arrives as a KeyPress.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Other modifiers are masked away; only Ctrl alone or Shift alone counts, so
        // Ctrl+Shift+arrow passes through untouched.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (mods != Qt::ControlModifier && mods != Qt::ShiftModifier)
            return false;
        // One step in the arrow's direction: Left gives dx -1, Down gives dy 1; any other key
        // leaves both zero and is not handled.
        const int dx = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
        const int dy = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
        if (!dx && !dy)
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_nudge(dx, dy, mods == Qt::ShiftModifier);
        // The override is accepted but still delivered; the KeyPress is consumed, so the tree
        // never moves its current row on these keys.
        return event->type() == QEvent::KeyPress;
    }

private:
    Nudge m_nudge;
};

/// The template a file opens as, and whether saving may write over the file.
std::pair<report::ReportTemplate, QString> openTemplate(const QString& file)
{
    // A file that does not exist opens as an empty report with no error, so saving stays allowed
    // and creates the file.
    if (!QFileInfo::exists(file))
        return {designer::EmptyReport(), QString()};
    Result<report::ReportTemplate> loaded = report::LoadTemplate(file);
    // A file that cannot be read also opens empty, but the error disables saving so the unreadable
    // file is never overwritten.
    if (!loaded)
        return {designer::EmptyReport(), loaded.error()};
    return {std::move(loaded).value(), QString()};
}

} // namespace

TfrmDesigner::TfrmDesigner(AppContext& context, const QString& templateFile, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_context(context), m_file(templateFile),
      m_name(QFileInfo(templateFile).completeBaseName())
{
    setObjectName(QStringLiteral("frmDesigner"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The [*] placeholder shows the modified mark whenever setWindowModified(true) is set from the
    // undo stack's clean state.
    setWindowTitle(QStringLiteral("模板设计器 - %1[*]").arg(m_name));

    auto [report, error] = openTemplate(templateFile);
    m_canSave = error.isEmpty();
    // The document is made before the scene, which draws it; buildActions needs the view, and
    // buildPanel needs the document.
    m_document = new TemplateDocument(std::move(report), this);

    m_scene = new DesignScene(*m_document, this);
    m_scene->setTemplateFile(templateFile);
    m_view = new DesignView;
    m_view->setScene(m_scene);

    // buildActions creates every named action and the grid and nudge widgets; buildMenus and
    // buildToolBars find those actions by object name and would get null otherwise.
    buildActions();
    buildFormActions();
    buildMenus();
    buildToolBars();
    buildPanel();

    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("splMain"));
    split->addWidget(m_view);
    split->addWidget(m_panel);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setCollapsible(0, false);
    split->setSizes({900, 300});
    setCentralWidget(split);

    m_lblPointer = new QLabel(this);
    m_lblPointer->setObjectName(QStringLiteral("lblPointer"));
    m_lblPointer->setMinimumWidth(170);
    m_lblZoom = new QLabel(this);
    m_lblZoom->setObjectName(QStringLiteral("lblZoom"));
    m_lblZoom->setMinimumWidth(90);
    statusBar()->setObjectName(QStringLiteral("sbStatus"));
    m_lblFonts = new QLabel(this);
    m_lblFonts->setObjectName(QStringLiteral("lblFonts"));
    statusBar()->addPermanentWidget(m_lblFonts);
    statusBar()->addPermanentWidget(m_lblPointer);
    statusBar()->addPermanentWidget(m_lblZoom);

    connect(m_document->undoStack(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });
    connect(m_document, &TemplateDocument::objectsChanged, this, &TfrmDesigner::showProperties);
    connect(m_document, &TemplateDocument::pageChanged, this, [this] {
        showProperties();
        updateFontNotice();
    });
    connect(m_document, &TemplateDocument::objectsChanged, this, &TfrmDesigner::updateFontNotice);
    // Queued, so the calibration is finished after the scene's own mouse handling has returned.
    connect(m_scene, &DesignScene::calibrationPicked, this, &TfrmDesigner::finishCalibration,
            Qt::QueuedConnection);
    connect(m_scene, &DesignScene::selectionOrderChanged, this, &TfrmDesigner::showProperties);
    connect(m_scene, &DesignScene::currentBandChanged, this, &TfrmDesigner::showProperties);
    connect(m_scene, &DesignScene::hint, this, &TfrmDesigner::showHint);
    connect(m_scene, &DesignScene::insertFinished, this, [this] {
        for (QAction* a : m_insertGroup->actions())
            a->setChecked(false);
    });
    // the text window is modal: never opened inside the double click's own handler
    connect(m_scene, &DesignScene::textEditRequested, this, &TfrmDesigner::openTextEditor,
            Qt::QueuedConnection);
    // Queued for the same reason as the text editor: the file chooser runs its own event loop.
    connect(m_scene, &DesignScene::pictureRequested, this, &TfrmDesigner::choosePicture,
            Qt::QueuedConnection);
    connect(m_scene, &DesignScene::pointerMoved, this, [this](QPointF mm) {
        m_lblPointer->setText(
            QStringLiteral("X %1 mm  Y %2 mm").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    });
    connect(m_view, &DesignView::nudgeRequested, this, &TfrmDesigner::nudge);
    // Escape undoes the innermost mode first: calibration, then placing a new object, and only
    // then the selection.
    connect(m_view, &DesignView::escapePressed, this, [this] {
        if (m_scene->calibrating()) {
            m_scene->stopCalibration();
            showHint(QStringLiteral("已取消校准"));
        } else if (m_scene->insertKind()) {
            m_scene->setInsertKind(std::nullopt);
            for (QAction* a : m_insertGroup->actions())
                a->setChecked(false);
            showHint(QStringLiteral("已取消放置"));
        } else {
            m_scene->selectRefs({});
        }
    });
    connect(m_view, &DesignView::zoomChanged, this, [this](double zoom) {
        m_lblZoom->setText(QStringLiteral("缩放 %1%").arg(qRound(zoom * 100)));
        // The scene's scale is the view's pixels per mm at 100% times the zoom: at 2.0 pixels per
        // mm and 150% it draws 3.0 pixels per mm.
        m_scene->setPixelsPerMm(m_view->pixelsPerMm() * zoom);
    });
    // The paste action follows the clipboard, including copies made in another window.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmDesigner::updateActions);

    m_scene->setPixelsPerMm(m_view->pixelsPerMm() * m_view->zoom());
    // Grid and snapping start on, matching the checked state that buildActions gives both actions.
    m_scene->setGrid(true, true, m_edtGridStep->value());
    m_scene->setPage(0);
    m_lblZoom->setText(QStringLiteral("缩放 100%"));
    showProperties();
    updateFontNotice();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // At most 1400 × 900, and at most nine tenths of the screen: on a 1280 × 800 screen this gives
    // 1152 × 720.
    resize(std::min(1400, screen.width() * 9 / 10), std::min(900, screen.height() * 9 / 10));
    // A load error and a file that does not yet exist have different hints; an existing readable
    // file shows none.
    if (!error.isEmpty())
        showHint(error + QStringLiteral("（未打开，保存已停用，文件不会被改动）"));
    else if (!QFileInfo::exists(templateFile))
        showHint(QStringLiteral("模板文件不存在，已新建空白 A4 模板；保存时写入 %1")
                     .arg(QDir::toNativeSeparators(templateFile)));
    // The view takes the focus so the page's shortcuts and arrow keys work at once.
    m_view->setFocus();
}

TfrmDesigner::~TfrmDesigner()
{
    // the scene's items go before the document they show
    m_view->setScene(nullptr);
    delete m_scene;
}

bool TfrmDesigner::isModified() const
{
    return m_document->isModified();
}

double TfrmDesigner::nudgeStepMm() const
{
    // The step size stored as the current item's data, in mm.
    return m_cbNudgeStep->currentData().toDouble();
}

// Makes a named action owned by the window; the tool tip falls back to the caption, while the
// status tip stays as given, possibly empty.
QAction* TfrmDesigner::action(const char* name, const QString& text, const QString& tip)
{
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(tip.isEmpty() ? text : tip);
    a->setStatusTip(tip);
    return a;
}

void TfrmDesigner::buildActions()
{
    QAction* save = action("actSave", QStringLiteral("保存"), QStringLiteral("保存模板（Ctrl+S）"));
    save->setShortcut(QKeySequence::Save);
    save->setEnabled(m_canSave);
    connect(save, &QAction::triggered, this, &TfrmDesigner::actSaveClick);
    QAction* preview = action("actPreview", QStringLiteral("预览"), QStringLiteral("用最新的收据预览（F5）"));
    preview->setShortcut(Qt::Key_F5);
    connect(preview, &QAction::triggered, this, &TfrmDesigner::actPreviewClick);
    QAction* close = action("actClose", QStringLiteral("关闭"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    // fixed captions (the toolbar keeps its width); what would be undone shows as the tip
    QUndoStack* stack = m_document->undoStack();
    QAction* undo = action("actUndo", QStringLiteral("撤销"));
    undo->setShortcut(QKeySequence::Undo);
    // Both start disabled; the stack's canUndoChanged and canRedoChanged signals enable them from
    // then on.
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, stack, &QUndoStack::undo);
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::undoTextChanged, undo, [undo](const QString& text) {
        undo->setToolTip(text.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销：") + text);
    });
    QAction* redo = action("actRedo", QStringLiteral("重做"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo->setEnabled(false);
    connect(redo, &QAction::triggered, stack, &QUndoStack::redo);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(stack, &QUndoStack::redoTextChanged, redo, [redo](const QString& text) {
        redo->setToolTip(text.isEmpty() ? QStringLiteral("重做") : QStringLiteral("重做：") + text);
    });

    // editing keys belong to the page: in the property panel they edit the value
    auto onPage = [this](QAction* a, QKeySequence::StandardKey key) {
        a->setShortcut(key);
        // The shortcut only works while the focus is in the view or its children, since the action
        // is added to the view.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_view->addAction(a);
    };
    QAction* cut = action("actCut", QStringLiteral("剪切"));
    onPage(cut, QKeySequence::Cut);
    connect(cut, &QAction::triggered, this, &TfrmDesigner::actCutClick);
    QAction* copy = action("actCopy", QStringLiteral("复制"));
    onPage(copy, QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &TfrmDesigner::actCopyClick);
    QAction* paste = action("actPaste", QStringLiteral("粘贴"));
    onPage(paste, QKeySequence::Paste);
    connect(paste, &QAction::triggered, this, &TfrmDesigner::actPasteClick);
    QAction* remove = action("actDelete", QStringLiteral("删除"));
    onPage(remove, QKeySequence::Delete);
    connect(remove, &QAction::triggered, this, &TfrmDesigner::actDeleteClick);
    QAction* all = action("actSelectAll", QStringLiteral("全选"));
    onPage(all, QKeySequence::SelectAll);
    connect(all, &QAction::triggered, this, &TfrmDesigner::actSelectAllClick);

    m_insertGroup = new QActionGroup(this);
    // At most one insert action is checked, and unchecking the checked one leaves none.
    m_insertGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QList<std::tuple<const char*, QString, report::ObjectKind>> inserts{
        {"actAddText", QStringLiteral("文本"), report::ObjectKind::Memo},
        {"actAddPicture", QStringLiteral("图片"), report::ObjectKind::Picture},
        {"actAddLine", QStringLiteral("线条"), report::ObjectKind::Line},
        {"actAddRect", QStringLiteral("矩形"), report::ObjectKind::Shape}};
    for (const auto& [name, text, kind] : inserts) {
        QAction* a = action(name, text, QStringLiteral("添加%1：在带区内单击或拖动").arg(text));
        a->setCheckable(true);
        m_insertGroup->addAction(a);
        // The kind is captured as a copy because structured bindings cannot be captured directly
        // before C++20.
        connect(a, &QAction::triggered, this, [this, a, kind = kind](bool on) {
            if (on)
                insertObject(kind);
            else
                m_scene->setInsertKind(std::nullopt);
            // The checked state is set again after the call, since insertObject and setInsertKind
            // may run code that touches the group's actions.
            a->setChecked(on);
        });
    }
    QAction* removeBand =
        action("actRemoveBand", QStringLiteral("删除带区"), QStringLiteral("删除选中的带区及其中的对象"));
    connect(removeBand, &QAction::triggered, this, &TfrmDesigner::actRemoveBandClick);

    const QList<std::tuple<const char*, QString, AlignEdge>> aligns{
        {"actAlignLeft", QStringLiteral("左对齐"), AlignEdge::Left},
        {"actAlignHCenter", QStringLiteral("水平居中"), AlignEdge::HCenter},
        {"actAlignRight", QStringLiteral("右对齐"), AlignEdge::Right},
        {"actAlignTop", QStringLiteral("顶端对齐"), AlignEdge::Top},
        {"actAlignVCenter", QStringLiteral("垂直居中"), AlignEdge::VCenter},
        {"actAlignBottom", QStringLiteral("底端对齐"), AlignEdge::Bottom}};
    for (const auto& [name, text, edge] : aligns) {
        QAction* a = action(name, text, text + QStringLiteral("（以第一个选中的对象为准）"));
        connect(a, &QAction::triggered, this,
                [this, edge = edge] { m_document->align(m_scene->selectedRefs(), edge); });
        // The six align actions come first in m_twoActions; the menus and toolbars take them with
        // mid(0, 6) and the sizing and spacing actions after them.
        m_twoActions.append(a);
    }
    QAction* sameWidth =
        action("actSameWidth", QStringLiteral("同宽"), QStringLiteral("与第一个选中的对象同宽"));
    connect(sameWidth, &QAction::triggered, this, [this] { m_document->sameWidth(m_scene->selectedRefs()); });
    QAction* sameHeight =
        action("actSameHeight", QStringLiteral("同高"), QStringLiteral("与第一个选中的对象同高"));
    connect(sameHeight, &QAction::triggered, this,
            [this] { m_document->sameHeight(m_scene->selectedRefs()); });
    QAction* spreadH =
        action("actDistributeH", QStringLiteral("水平等距"), QStringLiteral("左右间距相等（至少三个对象）"));
    connect(spreadH, &QAction::triggered, this,
            [this] { m_document->distribute(m_scene->selectedRefs(), Qt::Horizontal); });
    QAction* spreadV =
        action("actDistributeV", QStringLiteral("垂直等距"), QStringLiteral("上下间距相等（至少三个对象）"));
    connect(spreadV, &QAction::triggered, this,
            [this] { m_document->distribute(m_scene->selectedRefs(), Qt::Vertical); });
    // updateActions enables these for two or more chosen objects, the two distribute actions only
    // for three or more.
    m_twoActions << sameWidth << sameHeight << spreadH << spreadV;
    QAction* front = action("actBringToFront", QStringLiteral("置于顶层"));
    connect(front, &QAction::triggered, this, &TfrmDesigner::actBringToFrontClick);
    QAction* back = action("actSendToBack", QStringLiteral("置于底层"));
    connect(back, &QAction::triggered, this, &TfrmDesigner::actSendToBackClick);
    // These five need at least one chosen object.
    m_selectionActions << cut << copy << remove << front << back;

    QAction* fitPage = action("actFitPage", QStringLiteral("适合页面"));
    connect(fitPage, &QAction::triggered, this, &TfrmDesigner::actFitPageClick);
    QAction* fitWidth = action("actFitWidth", QStringLiteral("适合宽度"));
    connect(fitWidth, &QAction::triggered, this, &TfrmDesigner::actFitWidthClick);
    QAction* zoom100 = action("actZoom100", QStringLiteral("100%"), QStringLiteral("实际大小"));
    connect(zoom100, &QAction::triggered, this, &TfrmDesigner::actZoom100Click);
    QAction* zoomIn = action("actZoomIn", QStringLiteral("放大"), QStringLiteral("放大（Ctrl+滚轮）"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    // Each step multiplies or divides by 1.25: two steps in from 100% give 156%, one step out
    // gives 80%.
    connect(zoomIn, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    QAction* zoomOut = action("actZoomOut", QStringLiteral("缩小"), QStringLiteral("缩小（Ctrl+滚轮）"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    QAction* grid = action("actShowGrid", QStringLiteral("网格"), QStringLiteral("显示网格"));
    grid->setCheckable(true);
    grid->setChecked(true);
    QAction* snap = action("actSnapToGrid", QStringLiteral("对齐网格"),
                           QStringLiteral("拖动时对齐网格（按住 Alt 暂不对齐）"));
    snap->setCheckable(true);
    snap->setChecked(true);
    // All three settings are read at each call, so any one change applies the current state of the
    // other two.
    auto applyGrid = [this, grid, snap] {
        m_scene->setGrid(grid->isChecked(), snap->isChecked(), m_edtGridStep->value());
    };
    connect(grid, &QAction::toggled, this, applyGrid);
    connect(snap, &QAction::toggled, this, applyGrid);

    m_edtGridStep = new QDoubleSpinBox(this);
    m_edtGridStep->setObjectName(QStringLiteral("edtGridStep"));
    // Half a millimetre to 20 mm, in half-millimetre steps, starting at 1 mm.
    m_edtGridStep->setRange(0.5, 20);
    m_edtGridStep->setDecimals(1);
    m_edtGridStep->setSingleStep(0.5);
    m_edtGridStep->setValue(1);
    m_edtGridStep->setSuffix(QStringLiteral(" mm"));
    m_edtGridStep->setToolTip(QStringLiteral("网格间距"));
    connect(m_edtGridStep, &QDoubleSpinBox::valueChanged, this, applyGrid);

    m_cbNudgeStep = new QComboBox(this);
    m_cbNudgeStep->setObjectName(QStringLiteral("cbNudgeStep"));
    m_cbNudgeStep->setToolTip(QStringLiteral("Ctrl+方向键移动、Shift+方向键调整大小的步长"));
    for (const double step : designer::kNudgeStepsMm)
        m_cbNudgeStep->addItem(QStringLiteral("%1 mm").arg(step), step);
    // The default step is chosen by its value among kNudgeStepsMm.
    m_cbNudgeStep->setCurrentIndex(m_cbNudgeStep->findData(designer::kDefaultNudgeMm));
    // the keys go on moving objects once a step or grid is chosen
    connect(m_cbNudgeStep, &QComboBox::currentIndexChanged, m_view, [this] { m_view->setFocus(); });
    connect(m_edtGridStep, &QDoubleSpinBox::editingFinished, m_view, [this] { m_view->setFocus(); });
}

void TfrmDesigner::buildMenus()
{
    auto find = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({find("actSave"), find("actPreview")});
    file->addSeparator();
    file->addAction(find("actClose"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({find("actUndo"), find("actRedo")});
    edit->addSeparator();
    edit->addActions({find("actCut"), find("actCopy"), find("actPaste"), find("actDelete")});
    edit->addSeparator();
    edit->addAction(find("actSelectAll"));

    QMenu* insert = menuBar()->addMenu(QStringLiteral("插入(&I)"));
    insert->addActions(m_insertGroup->actions());
    insert->addSeparator();
    // One entry for each band kind that can be added, each action named actAddBand plus the kind's
    // number.
    QMenu* bands = insert->addMenu(QStringLiteral("添加带区"));
    bands->setObjectName(QStringLiteral("mnAddBand"));
    for (const report::BandKind kind :
         {report::BandKind::ReportTitle, report::BandKind::PageHeader, report::BandKind::Header,
          report::BandKind::MasterData, report::BandKind::Footer, report::BandKind::ReportSummary,
          report::BandKind::PageFooter}) {
        QAction* a = bands->addAction(designer::BandKindName(kind));
        a->setObjectName(QStringLiteral("actAddBand%1").arg(int(kind)));
        connect(a, &QAction::triggered, this, [this, kind] { addBand(kind); });
    }
    insert->addAction(find("actRemoveBand"));

    QMenu* layout = menuBar()->addMenu(QStringLiteral("布局(&L)"));
    layout->addActions(m_twoActions.mid(0, 6));
    layout->addSeparator();
    layout->addActions(m_twoActions.mid(6));
    layout->addSeparator();
    layout->addActions({find("actBringToFront"), find("actSendToBack")});

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
    view->addActions(
        {find("actFitPage"), find("actFitWidth"), find("actZoom100"), find("actZoomIn"), find("actZoomOut")});
    view->addSeparator();
    view->addActions({find("actShowGrid"), find("actSnapToGrid"), find("actSnapToObjects")});

    QMenu* form = menuBar()->addMenu(QStringLiteral("套打(&T)"));
    form->setObjectName(QStringLiteral("mnForm"));
    form->addActions({find("actBackdrop"), find("actShowBackdrop"), find("actCalibrateBackdrop"),
                      find("actRemoveBackdrop")});
    form->addSeparator();
    form->addAction(find("actShiftAll"));
    form->addSeparator();
    form->addActions({find("actWidestCheck"), find("actPreviewWidest"), find("actTestPrint")});
}

void TfrmDesigner::buildToolBars()
{
    auto find = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    auto bar = [this](const char* name, const QString& title) {
        QToolBar* t = addToolBar(title);
        t->setObjectName(QLatin1String(name));
        t->setToolButtonStyle(Qt::ToolButtonTextOnly);
        t->setMovable(false);
        return t;
    };
    QToolBar* edit = bar("tbEdit", QStringLiteral("编辑"));
    edit->addActions({find("actSave"), find("actPreview")});
    edit->addSeparator();
    edit->addActions({find("actUndo"), find("actRedo")});
    edit->addSeparator();
    edit->addActions({find("actCut"), find("actCopy"), find("actPaste"), find("actDelete")});
    edit->addSeparator();
    edit->addActions(m_insertGroup->actions());
    edit->addSeparator();
    edit->addActions({find("actFitPage"), find("actFitWidth"), find("actZoom100")});
    edit->addSeparator();
    edit->addAction(find("actShowGrid"));
    edit->addWidget(m_edtGridStep);
    edit->addAction(find("actSnapToGrid"));
    edit->addAction(find("actSnapToObjects"));
    edit->addSeparator();
    auto* nudgeLabel = new QLabel(QStringLiteral(" 微调 "), edit);
    edit->addWidget(nudgeLabel);
    edit->addWidget(m_cbNudgeStep);

    // The layout toolbar starts a second row.
    addToolBarBreak();
    QToolBar* layout = bar("tbLayout", QStringLiteral("布局"));
    layout->addActions(m_twoActions.mid(0, 6));
    layout->addSeparator();
    layout->addActions(m_twoActions.mid(6));
    layout->addSeparator();
    layout->addActions({find("actBringToFront"), find("actSendToBack")});
    layout->addSeparator();
    layout->addActions(
        {find("actBackdrop"), find("actShowBackdrop"), find("actCalibrateBackdrop"), find("actShiftAll")});
    // The page chooser exists only for a template with more than one page; otherwise m_cbPage
    // stays null.
    if (m_document->report().pages.size() > 1) {
        layout->addSeparator();
        m_cbPage = new QComboBox(layout);
        m_cbPage->setObjectName(QStringLiteral("cbPage"));
        for (int p = 0; p < m_document->report().pages.size(); ++p)
            m_cbPage->addItem(QStringLiteral("第 %1 页").arg(p + 1));
        layout->addWidget(m_cbPage);
        connect(m_cbPage, &QComboBox::currentIndexChanged, this, [this](int page) {
            // The scene moves to the chosen page first; showProperties then moves the tree to it
            // as well.
            m_scene->setPage(page);
            showProperties();
        });
    }
    QToolBar* check = bar("tbCheck", QStringLiteral("检查"));
    check->addActions({find("actWidestCheck"), find("actPreviewWidest"), find("actTestPrint")});
}

void TfrmDesigner::buildPanel()
{
    m_structure = new StructureModel(*m_document, this);
    m_tvStructure = new QTreeView(this);
    m_tvStructure->setObjectName(QStringLiteral("tvStructure"));
    m_tvStructure->setModel(m_structure);
    m_tvStructure->setHeaderHidden(true);
    m_tvStructure->setUniformRowHeights(true);
    // Several objects may be chosen together, as Ctrl+click on the page does.
    m_tvStructure->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tvStructure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tvStructure->setMinimumHeight(90);
    m_tvStructure->setToolTip(QStringLiteral("单击选中对象（Ctrl+单击加选），单击带区选择带区"));
    connect(m_tvStructure->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmDesigner::chooseFromStructure);
    // a reset drops the tree's selection: no choice of the clerk's, shown again from the page
    connect(m_structure, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_showingStructure = true; });
    connect(m_structure, &QAbstractItemModel::modelReset, this, [this] {
        m_showingStructure = false;
        m_tvStructure->expandAll();
        // Once reset the rows are new; expanding and showing the page's choice restores the tree.
        showStructure();
    });
    m_tvStructure->expandAll();
    // Ctrl+arrow and Shift+arrow in the tree move and size the objects as in the page.
    new NudgeKeys(m_tvStructure, [this](int dx, int dy, bool resize) { nudge(dx, dy, resize); });

    m_lblProperties = new QLabel(this);
    m_lblProperties->setObjectName(QStringLiteral("lblProperties"));
    m_lblProperties->setWordWrap(true);
    m_properties = new PropertyModel(this);
    m_tvProperties = new QTreeView(this);
    m_tvProperties->setObjectName(QStringLiteral("tvProperties"));
    m_tvProperties->setModel(m_properties);
    m_tvProperties->setRootIsDecorated(false);
    m_tvProperties->setAlternatingRowColors(true);
    m_tvProperties->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_tvProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tvProperties->header()->setSectionResizeMode(PropertyModel::ColName, QHeaderView::ResizeToContents);
    m_tvProperties->header()->setStretchLastSection(true);
    m_tvProperties->setMinimumWidth(260);
    m_tvProperties->setMinimumHeight(120);
    m_delegate = new PropertyDelegate(m_properties, this);
    m_tvProperties->setItemDelegate(m_delegate);
    // A value refused by the model shows its reason on the status bar.
    connect(m_properties, &PropertyModel::refused, this, &TfrmDesigner::showHint);
    connect(m_delegate, &PropertyDelegate::memoEditRequested, this, [this] {
        const QList<ObjectRef> refs = m_scene->selectedRefs();
        if (!refs.isEmpty())
            openTextEditor(refs.first());
    });

    // the structure above the properties, both sized by the clerk
    m_panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    auto* split = new QSplitter(Qt::Vertical, m_panel);
    split->setObjectName(QStringLiteral("splPanel"));
    split->setChildrenCollapsible(false);
    split->addWidget(m_tvStructure);
    auto* properties = new QWidget(split);
    auto* propertiesLayout = new QVBoxLayout(properties);
    propertiesLayout->setContentsMargins(0, 4, 0, 0);
    propertiesLayout->addWidget(m_lblProperties);
    propertiesLayout->addWidget(m_tvProperties, 1);
    split->addWidget(properties);
    // The structure gets two parts of the height and the properties three.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    panelLayout->addWidget(split);
}

void TfrmDesigner::showStructure()
{
    // When the tree shows another page, setPage resets it, and the modelReset handler calls this
    // again with the pages equal.
    if (m_structure->page() != m_scene->page()) {
        m_structure->setPage(m_scene->page()); // shown again once reset
        return;
    }
    const QList<ObjectRef> refs = m_scene->selectedRefs();
    QItemSelection shown;
    for (const ObjectRef& ref : refs)
        if (const QModelIndex row = m_structure->indexOf(ref); row.isValid())
            shown.select(row, row);
    // nothing chosen on the page: the panel shows the page's own properties, the tree its row
    QModelIndex lead = !refs.isEmpty() ? m_structure->indexOf(refs.first())
                       : m_document->band(m_scene->currentBand())
                           ? m_structure->indexOf(m_scene->currentBand())
                           : m_structure->pageIndex();
    // The band or page row is selected only when no object is chosen, so band rows and object rows
    // are never selected together.
    if (refs.isEmpty() && lead.isValid())
        shown.select(lead, lead);
    QItemSelectionModel* selection = m_tvStructure->selectionModel();
    // Guards chooseFromStructure while the selection is changed here, so the page's choice is not
    // read back as a new one.
    m_showingStructure = true;
    selection->select(shown, QItemSelectionModel::ClearAndSelect);
    if (lead.isValid()) {
        // NoUpdate moves the current row without touching the selection just set.
        selection->setCurrentIndex(lead, QItemSelectionModel::NoUpdate);
        // While the clerk is choosing in the tree, it does not scroll away from the row just
        // clicked.
        if (!m_choosingFromStructure)
            m_tvStructure->scrollTo(lead);
    }
    m_showingStructure = false;
}

void TfrmDesigner::chooseFromStructure()
{
    // Selection changes made by showStructure or by a reset are the page's own choice, not the
    // clerk's.
    if (m_showingStructure)
        return;
    const QModelIndexList rows = m_tvStructure->selectionModel()->selectedIndexes();
    const QModelIndex current = m_tvStructure->currentIndex();
    QList<ObjectRef> picked;
    for (const QModelIndex& row : rows)
        if (const ObjectRef ref = m_structure->objectAt(row); m_document->object(ref))
            picked.append(ref);
    // Sorted into the document's order so newly picked objects append in a fixed order.
    std::sort(picked.begin(), picked.end());
    m_choosingFromStructure = true;
    const bool currentChosen = rows.contains(current);
    // A band wins only when the current row is itself selected and stands for a band; a Ctrl+click
    // that unselects it falls to the other cases.
    if (const BandRef band = m_structure->bandAt(current); currentChosen && m_document->band(band)) {
        // a band's row chooses the band, as its tab does
        m_scene->selectRefs({});
        m_scene->setCurrentBand(band);
    } else if (!picked.isEmpty()) {
        // the ones already chosen keep their place in the order (the first leads an align)
        QList<ObjectRef> order;
        for (const ObjectRef& ref : m_scene->selectedRefs())
            if (picked.contains(ref))
                order.append(ref);
        for (const ObjectRef& ref : std::as_const(picked))
            if (!order.contains(ref))
                order.append(ref);
        m_scene->selectRefs(order);
    } else {
        // the page's row, or nothing: the page's own properties
        m_scene->selectRefs({});
        m_scene->setCurrentBand({});
    }
    // This also drops from the tree whatever the scene did not take, such as object rows selected
    // together with a band row.
    showStructure(); // the tree shows what the page has chosen, band rows and objects never mixed
    m_choosingFromStructure = false;
}

void TfrmDesigner::showProperties()
{
    // The tree is resynced first, on every call, even when the panel itself needs no rebuild.
    showStructure();
    const QList<ObjectRef> refs = m_scene->selectedRefs();
    const BandRef band = m_scene->currentBand();
    const int page = m_scene->page();
    PanelTarget target;
    target.page = page;
    // The first chosen object decides the kind of rows and the title; a chosen object wins over
    // the current band.
    const report::ReportObject* o = refs.isEmpty() ? nullptr : m_document->object(refs.first());
    const report::ReportBand* b = m_document->band(band);
    if (o) {
        target.objects = refs;
        target.kind = int(o->kind);
        QString title = QStringLiteral("%1：%2").arg(designer::ObjectKindName(o->kind), o->name);
        if (refs.size() > 1)
            title += QStringLiteral("（共选中 %1 个对象，修改对所有选中对象有效）").arg(refs.size());
        m_lblProperties->setText(title);
    } else if (b) {
        target.band = band;
        target.kind = int(b->kind);
        m_lblProperties->setText(QStringLiteral("带区 %1：%2").arg(designer::BandKindName(b->kind), b->name));
    } else {
        const bool backdrop = designer::PageBackdrop(m_document->report().pages.value(page)).isSet();
        target.kind = backdrop ? 1 : 0; // the backdrop's rows come and go with it
        m_lblProperties->setText(backdrop ? QStringLiteral("页面（纸张、页边距与底图）")
                                          : QStringLiteral("页面（纸张与页边距）"));
    }
    updateActions();
    // The same target only refreshes the values, so the rows and any open editor stay.
    if (target == m_panelTarget) {
        m_properties->refreshValues();
        return;
    }
    m_panelTarget = target;
    if (o) {
        const ObjectRef primary = refs.first();
        m_properties->setRows(
            designer::ObjectProperties(o->kind),
            [this, primary](Property p) {
                const report::ReportObject* object = m_document->object(primary);
                return object ? designer::ObjectValue(*object, p) : QVariant();
            },
            [this, refs](Property p, const QVariant& v) {
                return m_document->setObjectProperty(refs, p, v);
            });
    } else if (b) {
        m_properties->setRows(
            designer::BandProperties(b->kind),
            [this, band](Property p) {
                const report::ReportBand* current = m_document->band(band);
                return current ? designer::BandValue(*current, p) : QVariant();
            },
            [this, band](Property p, const QVariant& v) { return m_document->setBandProperty(band, p, v); });
    } else {
        m_properties->setRows(
            designer::PageProperties(m_document->report().pages.value(page)),
            [this, page](Property p) {
                const QList<report::ReportPage>& pages = m_document->report().pages;
                // The page is checked against the pages on each call, as the template may have
                // fewer pages by then.
                return page < pages.size() ? designer::PageValue(pages[page], p) : QVariant();
            },
            [this, page](Property p, const QVariant& v) { return m_document->setPageProperty(page, p, v); });
    }
}

void TfrmDesigner::updateActions()
{
    const qsizetype chosen = m_scene->selectedRefs().size();
    for (QAction* a : std::as_const(m_selectionActions))
        a->setEnabled(chosen > 0);
    // Distribute needs three objects, any other action in the list two.
    for (QAction* a : std::as_const(m_twoActions))
        a->setEnabled(chosen >= (a->objectName().startsWith(QLatin1String("actDistribute")) ? 3 : 2));
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // Looked up by name; any of these lookups that finds no action is skipped.
    if (auto* paste = findChild<QAction*>(QStringLiteral("actPaste")))
        paste->setEnabled(clip && clip->hasFormat(kObjectsMime));
    if (auto* removeBand = findChild<QAction*>(QStringLiteral("actRemoveBand")))
        removeBand->setEnabled(m_document->band(m_scene->currentBand()) != nullptr);
    const bool backdrop = designer::PageBackdrop(m_document->report().pages.value(m_scene->page())).isSet();
    for (const char* name : {"actRemoveBackdrop", "actShowBackdrop", "actCalibrateBackdrop"})
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(backdrop);
    // Setting a backdrop needs a template that may be saved.
    if (auto* backdropAction = findChild<QAction*>(QStringLiteral("actBackdrop")))
        backdropAction->setEnabled(m_canSave);
}

void TfrmDesigner::showHint(const QString& text)
{
    // Status bar hints stay for ten seconds.
    statusBar()->showMessage(text, 10000);
}

void TfrmDesigner::nudge(int stepsX, int stepsY, bool resize)
{
    const QList<ObjectRef> refs = m_scene->selectedRefs();
    if (refs.isEmpty()) {
        showHint(QStringLiteral("请先选择要移动的对象"));
        return;
    }
    // The document takes the step counts and the current step size; resize tells sizing from
    // moving.
    m_document->nudge(refs, stepsX, stepsY, nudgeStepMm(), resize);
}

void TfrmDesigner::insertObject(report::ObjectKind kind)
{
    // The selection is cleared so the next click places a new object instead of picking one.
    m_scene->selectRefs({});
    m_scene->setInsertKind(kind);
    // The focus goes to the view so Escape there cancels placing.
    m_view->setFocus();
    showHint(QStringLiteral("在带区内单击或拖动，放置%1（Esc 取消）").arg(designer::ObjectKindName(kind)));
}

void TfrmDesigner::addBand(report::BandKind kind)
{
    const Result<BandRef> added = m_document->addBand(m_scene->page(), kind);
    if (!added) {
        showHint(added.error());
        return;
    }
    // The new band becomes the current one, which also shows its properties.
    m_scene->setCurrentBand(added.value());
}

void TfrmDesigner::actRemoveBandClick()
{
    const BandRef band = m_scene->currentBand();
    if (!m_document->band(band)) {
        showHint(QStringLiteral("请先单击左侧的带区标签选择带区"));
        return;
    }
    // The scene lets go of the band before the document removes it.
    m_scene->setCurrentBand({});
    m_document->removeBand(band);
    showHint(QStringLiteral("带区已删除（可撤销）"));
}

BandRef TfrmDesigner::pasteBand() const
{
    // Pasting goes into the current band, else the band of the first chosen object, else the first
    // band of the page whose kind is known; with none the ref is invalid.
    if (m_document->band(m_scene->currentBand()))
        return m_scene->currentBand();
    const QList<ObjectRef> refs = m_scene->selectedRefs();
    if (!refs.isEmpty())
        return {refs.first().page, refs.first().band};
    const int page = m_scene->page();
    const QList<report::ReportBand>& bands = m_document->report().pages.value(page).bands;
    for (int b = 0; b < bands.size(); ++b)
        if (bands[b].kind != report::BandKind::Unknown)
            return {page, b};
    return {};
}

void TfrmDesigner::actCopyClick()
{
    const QByteArray bytes = m_document->copy(m_scene->selectedRefs());
    // An empty copy leaves the clipboard as it was.
    if (bytes.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setData(kObjectsMime, bytes);
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(mime);
    showHint(QStringLiteral("已复制 %1 个对象").arg(m_scene->selectedRefs().size()));
}

void TfrmDesigner::actCutClick()
{
    // Copy first, while the objects are still chosen; deleting clears the selection.
    actCopyClick();
    actDeleteClick();
}

void TfrmDesigner::actPasteClick()
{
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    if (!clip || !clip->hasFormat(kObjectsMime))
        return;
    const Result<QList<ObjectRef>> pasted = m_document->paste(pasteBand(), clip->data(kObjectsMime));
    if (!pasted) {
        showHint(pasted.error());
        return;
    }
    m_scene->selectRefs(pasted.value());
}

void TfrmDesigner::actDeleteClick()
{
    const QList<ObjectRef> refs = m_scene->selectedRefs();
    // The selection is cleared before the objects go, so the scene holds no chosen objects that no
    // longer exist.
    m_scene->selectRefs({});
    m_document->removeObjects(refs);
}

void TfrmDesigner::actSelectAllClick()
{
    m_scene->selectRefs(m_document->objectsOf(m_scene->page()));
}

void TfrmDesigner::actBringToFrontClick()
{
    // The document returns the objects' new refs after reordering, and those are chosen again.
    m_scene->selectRefs(m_document->bringToFront(m_scene->selectedRefs()));
}

void TfrmDesigner::actSendToBackClick()
{
    m_scene->selectRefs(m_document->sendToBack(m_scene->selectedRefs()));
}

QSizeF TfrmDesigner::paperSize() const
{
    const QList<report::ReportPage>& pages = m_document->report().pages;
    // A page index beyond the template falls back to 210 × 297 mm.
    return m_scene->page() < pages.size() ? pages[m_scene->page()].pageSizeMm() : QSizeF(210, 297);
}

void TfrmDesigner::actFitPageClick()
{
    m_view->fitPage(paperSize());
}

void TfrmDesigner::actFitWidthClick()
{
    m_view->fitWidth(paperSize());
}

void TfrmDesigner::actZoom100Click()
{
    m_view->setZoom(1);
}

void TfrmDesigner::openTextEditor(ObjectRef ref)
{
    const report::ReportObject* object = m_document->object(ref);
    if (!object || object->kind != report::ObjectKind::Memo)
        return;
    const QString name = object->name;
    TextEditDialog dialog(name, object->text, this);
    // Modal; it is reached through a queued connection, so it never runs inside the double click's
    // own handler.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // the object by its name: nothing may have moved it, but a place is only a place
    const ObjectRef now = m_document->findObject(name);
    if (!m_document->object(now))
        return;
    // The text goes back with the line break style the memo came with.
    const Status set = m_document->setObjectProperty({now}, Property::Text, dialog.text());
    if (!set)
        showHint(set.error());
}

void TfrmDesigner::choosePicture(ObjectRef ref)
{
    const report::ReportObject* object = m_document->object(ref);
    if (!object || object->kind != report::ObjectKind::Picture)
        return;
    const QString name = object->name;
    const QString file =
        fileChooser().openFileName(this, QStringLiteral("选择图片 - ") + name, QString(),
                                   QStringLiteral("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif)"), QString());
    // An empty name means the clerk cancelled.
    if (file.isEmpty())
        return;
    const Result<QByteArray> png = designer::PictureFromFile(file);
    if (!png) {
        showHint(png.error());
        return;
    }
    // Found again by name, as the file chooser's event loop may have let the document change.
    m_document->setPicture(m_document->findObject(name), png.value());
    if (name == QLatin1String("PicLogo"))
        showHint(QStringLiteral("打印时，打印设置中的标志图片会代替 PicLogo 中的图片"));
}

bool TfrmDesigner::actSaveClick()
{
    // Saving stays off for a file that could not be read, so it is never written over.
    if (!m_canSave) {
        showHint(QStringLiteral("这个模板文件无法读取，设计器不会改写它"));
        return false;
    }
    const Status saved = m_document->save(m_file);
    if (!saved) {
        const QString message = QStringLiteral("保存失败：") + saved.error();
        showHint(message);
        // The error box waits for the current event to finish; the hint shows at once.
        RunAfterEvent(this, [message] { ShowError(message); });
        return false;
    }
    showHint(QStringLiteral("已保存到 %1").arg(QDir::toNativeSeparators(m_file)));
    // The template is saved: a log that cannot be written does not undo that.
    if (m_context.db && m_context.db->isOpen())
        static_cast<void>(
            AppendLog(*m_context.db, {LogKind::TemplateSaved,
                                      {m_context.session.CurrentUserName, m_context.now()},
                                      {},
                                      QStringLiteral("模板文件：") + QFileInfo(m_file).fileName()}));
    // Other windows are told that templates changed once the file is written.
    emit m_context.hub->templatesChanged();
    return true;
}

// Lays out the document's current template with a receipt, the print settings from the database,
// the copy names from the config file and the current time.
Result<report::ReportDocument> TfrmDesigner::layoutWith(const StoredReceipt& receipt) const
{
    if (!m_context.db)
        return Failure::refused(QStringLiteral("没有打开数据库，无法排版"));
    const Result<PrintSettings> settings = LoadPrintSettings(*m_context.db);
    if (!settings)
        return settings.failure();
    report::LayoutOptions options;
    options.copyNames = SplitCopyNames(ReadSetting(m_context.paths.configFile(), Settings::PrintCopyNames));
    options.now = m_context.now();
    return report::LayoutReport(m_document->report(),
                                ReceiptReportData(receipt, settings.value(), m_context.paths), options);
}

void TfrmDesigner::showFailure(const Failure& failure)
{
    // A failure marked as reported has been shown already and is not shown twice.
    if (failure.reported())
        return;
    const QString message = failure.message;
    showHint(message);
    RunAfterEvent(this, [message] { ShowError(message); });
}

void TfrmDesigner::showPreview(report::ReportDocument document, const QString& title)
{
    auto* preview = new TfrmPreview(std::move(document), QStringLiteral("%1 - %2").arg(m_name, title), m_name,
                                    m_context.paths.configFile(), this);
    // Window-modal: the designer is blocked while the preview is open, other windows are not.
    preview->setWindowModality(Qt::WindowModal);
    preview->show();
}

void TfrmDesigner::actPreviewClick()
{
    if (!m_context.db) {
        showHint(QStringLiteral("没有打开数据库，无法预览"));
        return;
    }
    // The newest receipt, or a sample one when there is none.
    const Result<StoredReceipt> receipt = NewestOrSampleReceipt(*m_context.db, m_context.now());
    if (!receipt)
        return showFailure(receipt.failure());
    Result<report::ReportDocument> laidOut = layoutWith(receipt.value());
    if (!laidOut)
        return showFailure(laidOut.failure());
    showPreview(std::move(laidOut).value(), QStringLiteral("收据 %1").arg(receipt->header.receiptNO));
}

void TfrmDesigner::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Fitted only on the first show, not each time the window is shown again.
    if (!m_fitted) {
        m_fitted = true;
        // once the window has its size: the whole form in view
        RunAfterEvent(this, [this] { actFitPageClick(); });
    }
}

void TfrmDesigner::closeEvent(QCloseEvent* event)
{
    // A confirmed close or an unmodified document closes at once.
    if (m_closeConfirmed || !isModified()) {
        event->accept();
        return;
    }
    // Asked after this handler has returned: the question's own event loop must not run inside
    // the close that is still being delivered.
    event->ignore();
    // Repeated close attempts while the question is pending queue no second question.
    if (!m_askPending) {
        m_askPending = true;
        RunAfterEvent(this, [this] { askSaveThenClose(); });
    }
}

void TfrmDesigner::askSaveThenClose()
{
    // A box of its own: the question has three answers, the message sink's questions two.
    QMessageBox box(QMessageBox::Question, QStringLiteral("模板设计器"),
                    QStringLiteral("模板已修改，是否保存？"), QMessageBox::NoButton, this);
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    // Cleared once the box has closed, so a later close can ask again.
    m_askPending = false;
    if (box.clickedButton() == yes) {
        // A failed save keeps the window open with its changes.
        if (!actSaveClick())
            return; // the reason is shown; the window stays with its changes
    } else if (box.clickedButton() != no) {
        return;
    }
    // The flag lets this second close pass through closeEvent without asking again.
    m_closeConfirmed = true;
    close();
}

void TfrmDesigner::updateFontNotice()
{
    const QList<std::pair<QString, QString>> missing = designer::FontSubstitutions(m_document->report());
    // The notice is hidden whenever every font is installed.
    m_lblFonts->setVisible(!missing.isEmpty());
    if (missing.isEmpty())
        return;
    QStringList lines;
    for (const auto& [font, face] : missing)
        lines.append(QStringLiteral("“%1”未安装，显示和打印时以“%2”代替").arg(font, face));
    // The count shows on the status bar, each missing font and its substitute in the tool tip.
    m_lblFonts->setText(QStringLiteral("字体替代 %1 种").arg(missing.size()));
    m_lblFonts->setToolTip(lines.join(QLatin1Char('\n')));
}

} // namespace lanshi
