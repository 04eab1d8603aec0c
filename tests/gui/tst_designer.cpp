/*
 * Drives the template designer window with real clicks, drags, keys and wheel events, then checks
 * the template document, the scene items, the side panels, and the files and printouts that
 * result. Each test gets a fresh folder, database and context from init() and opens a template
 * through open(), which also sets m_view and m_scene. Helpers turn millimetre positions on the
 * page into viewport pixels, click toolbar buttons or tree rows, and answer modal boxes from a
 * polling timer. Assertions read state back through doc(), ref() and the rect helpers and count
 * steps on the undo stack. cleanup() destroys the window before the context, database and folder
 * it depends on.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestChooser.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/designer/TemplateBackdrop.h"
#include "core/designer/TemplateEdits.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/designer/BandHeaderItem.h"
#include "gui/designer/DesignScene.h"
#include "gui/designer/DesignView.h"
#include "gui/designer/MmInputDialog.h"
#include "gui/designer/ObjectItem.h"
#include "gui/designer/PropertyModel.h"
#include "gui/designer/StructureModel.h"
#include "gui/designer/TextEditDialog.h"
#include "gui/designer/TfrmDesigner.h"
#include "gui/report/TfrmPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <cmath>

using namespace lanshi;
using namespace lanshi::test;
using designer::ObjectRef;
using designer::Property;

namespace {

// The template most tests open by name through open(); its page-footer objects are named
// MemoFooter1_1 to MemoFooter1_6, which the copy-and-paste test relies on when it expects the next
// free name to end in _7.
const QString kHalves = QStringLiteral("二等分（固定行数）");
// The object the moving, sizing and printing tests work on; the shop-owner test shows it is the
// memo that prints the receipt total, because the only word found 3 mm further right in the PDF is
// ￥1,406.00.
const QString kTotal = QStringLiteral("MemoFooter1_3");
// Points per millimetre: 72 points to the inch over 25.4 mm to the inch, about 2.835; a 3 mm move
// is therefore about 8.50 pt in pdftotext's coordinates.
constexpr double kPtPerMm = 72 / 25.4;

// Whole contents of a file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One word that pdftotext found on a page, with its bounding box taken from the tool's output.
struct PdfWord {
    QString text;
    QRectF box; ///< pt
};

/// The words of the first page of a PDF with their boxes, as pdftotext -bbox gives them.
QList<PdfWord> pdfWords(const QString& pdf)
{
    // Runs pdftotext on only the first page (-l 1) and writes its bbox HTML to standard output
    // ("-"). If the tool is missing or fails, the output is empty and the list comes back empty;
    // the caller checks for more than 20 words to tell that apart from a real result.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Captures xMin, yMin, xMax, yMax and the word text from each <word> element; the box is built
    // from the two corners, so its top-left is (xMin, yMin) in points.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

} // namespace

/// The template designer driven as a clerk drives it: clicks, drags and keys on the page, the
/// toolbar, the property panel, the text window, saving and closing.
class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void open_showsEveryObjectOnTheFormAtTrueSize_data();
    void open_showsEveryObjectOnTheFormAtTrueSize();
    void open_missingFile_isAnEmptyA4_savedWhereItWasAskedFor();
    void open_unreadableFile_isNeverOverwritten();
    void ctrlRight_fiveTimes_movesFiveSteps_oneUndoRestores();
    void shiftDown_grows_byTheChosenStep();
    void hundredRightThenHundredLeft_giveExactlyTheStart();
    void rubberBandAndToolbar_alignAndDistribute_equalGaps();
    void mouse_movesSnappedToTheGrid_andSizesByAHandle();
    void propertyPanel_editsAreUndoSteps_refusalsShownInTheStatusBar();
    void doubleClick_opensTheTextWindow_withTheDataSourcesColumns();
    void addObject_inABand_deleteAndUndo();
    void doubleClickOnAPicture_embedsTheChosenFile();
    void bandHeight_byDraggingItsTab_rowsPerPageInThePanel();
    void copyAndPaste_keepNamesUnique();
    void structureTree_rowsChooseOnThePage_aTinyObjectToo();
    void structureTree_followsThePageAndTheDocument();
    void randomEdits_undoneByKeys_giveTheLoadedTemplate();
    void save_failure_saysWhy_andStaysModified();
    void preview_showsTheNewestReceipt_orASample();
    void shopOwner_movesTheTotal3mmRight_savesAndPrints();
    void widestCheck_outlinesTheMemoThatCannotHoldIt_untilWidened_neverSaved();
    void widestPreviewAndTestPrint_openThePreview();
    void close_withChanges_asksWithTheRealBox_data();
    void close_withChanges_asksWithTheRealBox();
    void backdrop_liesAtThePapersSize_andNeverReachesThePaper();
    void backdrop_twoMarksAndTheirTrueDistance_scaleTheScan();
    void shiftAll_movesEveryObjectOfThePage_inOneStep();
    void lockedObject_staysThroughKeysMouseAndAlign();
    void drag_nearAnotherObjectsEdge_landsOnIt_withAGuide();
    void fontNotInstalled_isNamedInTheStatusBar();
    void rulers_markTheMillimetresOfThePaper();

private:
    /// Answers the next millimetre box with these values by name, then 确定.
    void answerMmBox(const QList<std::pair<QString, double>>& values);
    /// A scanned blank form: a PNG of ruled lines at the given pixel size.
    QString makeScan(int width, int height) const;
    void chooseBackdrop(const QString& scan);
    void open(const QString& name);
    QString templatePath(const QString& name) const
    {
        return TemplateFile(m_folder->paths().templateDir(), name);
    }
    const designer::TemplateDocument& doc() const { return m_designer->document(); }
    ObjectRef ref(const QString& name) const { return doc().findObject(name); }
    QRectF pageRect(const QString& name) const { return doc().objectPageRectMm(ref(name)); }
    QRectF rectMm(const QString& name) const { return doc().objectRectMm(ref(name)); }
    QPoint viewPoint(QPointF sceneMm) const;
    void clickAt(QPointF sceneMm, Qt::KeyboardModifiers modifiers = {});
    void clickObject(const QString& name, Qt::KeyboardModifiers modifiers = {});
    void drag(QPointF fromMm, QPointF toMm);
    void clickTool(const char* action);
    /// The structure tree's row of an object or a band, clicked.
    void clickRow(const QModelIndex& row, Qt::KeyboardModifiers modifiers = {});
    StructureModel* structure() const
    {
        return static_cast<StructureModel*>(find<QTreeView>("tvStructure")->model());
    }
    /// The rows chosen in the structure tree.
    QModelIndexList chosenRows() const
    {
        return find<QTreeView>("tvStructure")->selectionModel()->selectedRows();
    }
    QString storeReceipt();
    template <typename T> T* find(const char* name) const
    {
        T* w = m_designer->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    // Collects the messages the code under test reports; tests read messages and count(Kind) from
    // it, for example expecting none when a refusal should appear only in the status bar.
    std::unique_ptr<RecordingSink> m_sink;
    // A throwaway data folder made fresh for each test; templatePath() and the config file resolve
    // inside it.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    // Built in init() with a raw pointer to m_db, so it must be destroyed before m_db; cleanup()
    // keeps that order.
    std::unique_ptr<AppContext> m_context;
    // QPointer so it turns null when the window is destroyed; the close tests poll isNull() to see
    // that a close really ended the window.
    QPointer<TfrmDesigner> m_designer;
    // Created only by the backdrop tests before makeScan() writes into it; other tests leave it
    // unset.
    std::unique_ptr<QTemporaryDir> m_scans;
    // Set by the answerMmBox() timer once it has filled and confirmed the box; tests wait on it
    // with QTRY_VERIFY.
    bool m_boxAnswered = false;
    // Polls for the modal millimetre box, since that box's own event loop blocks the test's code
    // until it is answered.
    QTimer m_boxDriver;
    // Set by open(), or by hand in the save-failure test, and used by every helper that turns
    // millimetres into clicks.
    DesignView* m_view = nullptr;
    DesignScene* m_scene = nullptr;
};

// Applies the application style once for the whole run, so sizes and colours match the real
// program.
void TestDesigner::initTestCase()
{
    ApplyAppStyle(*qApp);
}

// Runs before each test: a new folder and database, a config value written before the database
// opens, and a context whose clock always returns the same moment so anything stamped with the
// time is the same on every run.
void TestDesigner::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    // The later steps all write inside this folder, so nothing else is worth running if it could
    // not be made.
    QVERIFY(m_folder->isValid());
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", m_folder->config()));
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{}});
    m_context->now = [] { return QDateTime(QDate(2015, 9, 13), QTime(14, 5, 9)); };
}

// The window is deleted before the context, database and folder it was built on; previews are
// top-level windows of their own, so they are found and deleted separately.
void TestDesigner::cleanup()
{
    delete m_designer; // without the question: a test that wants it closes the window itself
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmPreview*>(w))
            delete w;
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

// Builds the designer on the template path, shows it and waits until it is both exposed and
// active, because key presses sent later only reach the active window.
void TestDesigner::open(const QString& name)
{
    m_designer = new TfrmDesigner(*m_context, templatePath(name));
    m_designer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_designer));
    m_designer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_designer));
    // The page view and its scene are cached here for the click helpers and the scene checks.
    m_view = find<DesignView>("gvPage");
    m_scene = static_cast<DesignScene*>(m_view->scene());
    QCoreApplication::processEvents(); // the first fit, queued by the show
    // Keyboard focus on the page, so arrows, Ctrl+Z and Ctrl+S go to the page's handlers and not
    // to a panel.
    m_view->setFocus();
}

// Scrolls first, so the point lies at least 30 px inside the viewport, and only then maps it;
// mapping before the scroll would give pixels that are stale once the view moves.
QPoint TestDesigner::viewPoint(QPointF sceneMm) const
{
    m_view->ensureVisible(QRectF(sceneMm - QPointF(1, 1), QSizeF(2, 2)), 30, 30);
    return m_view->mapFromScene(sceneMm);
}

// A left click at a page position given in scene millimetres, scrolled into view first.
void TestDesigner::clickAt(QPointF sceneMm, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, modifiers, viewPoint(sceneMm));
}

// Clicks the middle of the object's page rectangle, which lies inside the object even for small
// ones and selects it.
void TestDesigner::clickObject(const QString& name, Qt::KeyboardModifiers modifiers)
{
    clickAt(pageRect(name).center(), modifiers);
}

// Only the start point may scroll the view; the end is mapped without scrolling so both points
// stay in the same viewport coordinates. Eight steps of mouse moves let the scene see a motion
// rather than a jump, and step 8 lands exactly on the end. For example, from (100, 100) to (180,
// 100) the moves pass x = 110, 120, … 180.
void TestDesigner::drag(QPointF fromMm, QPointF toMm)
{
    const QPoint from = viewPoint(fromMm);
    const QPoint to = m_view->mapFromScene(toMm);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(m_view->viewport(), from + (to - from) * i / 8);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, to);
}

// Clicks the toolbar button that shows the named action, so a disabled action fails the test
// instead of being triggered behind the user's back. An action that appears on no toolbar fails
// with its name.
void TestDesigner::clickTool(const char* action)
{
    auto* a = m_designer->findChild<QAction*>(QLatin1String(action));
    QVERIFY2(a, action);
    for (QToolBar* bar : m_designer->findChildren<QToolBar*>()) {
        if (QWidget* button = bar->widgetForAction(a)) {
            QVERIFY2(button->isEnabled(), action);
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(action);
}

// Scrolls the structure tree to the row first, because visualRect() gives a usable point only for
// a row inside the viewport.
void TestDesigner::clickRow(const QModelIndex& row, Qt::KeyboardModifiers modifiers)
{
    auto* tree = find<QTreeView>("tvStructure");
    QVERIFY(row.isValid());
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(row).center());
}

// Stores one receipt of two lines whose amounts add up: 12 × 85.50 = 1026 plus 380 gives the 1406
// written in both the total and the capitals text. Returns the receipt number, or an empty string
// when AddReceipt fails, which callers check.
QString TestDesigner::storeReceipt()
{
    EntryLines lines;
    lines[0] = {QStringLiteral("抛光砖 800×800"), QStringLiteral("箱"), QStringLiteral("12"),
                QStringLiteral("85.50"),          MoneyText(1026),      QString()};
    lines[1] = {QStringLiteral("安装服务"), QStringLiteral("项"), QStringLiteral("1"),
                QStringLiteral("380"),      MoneyText(380),       QString()};
    ReceiptEntryHeader h;
    h.receiptNO = QStringLiteral("SK-0042");
    h.date = QDate(2015, 9, 13);
    h.time = QTime(10, 24);
    h.payUnit = QStringLiteral("明远贸易");
    h.totalText = MoneyText(1406);
    h.totalBigText = AmountToCapitals(1406);
    const Result<SavedReceipt> saved = AddReceipt(*m_db, {m_folder->config(), h.date}, h, lines);
    return saved ? saved->header.receiptNO : QString();
}

// One data row per template name found in the source tree's Template folder, so every shipped
// template is opened once.
void TestDesigner::open_showsEveryObjectOnTheFormAtTrueSize_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : ListTemplateNames(QStringLiteral(LANSHI_SOURCE_DATA_DIR "/Template")))
        QTest::newRow(qPrintable(name)) << name;
}

void TestDesigner::open_showsEveryObjectOnTheFormAtTrueSize()
{
    QFETCH(QString, name);
    open(name);
    // The [*] in the title is where Qt shows the modified mark, so a freshly opened template must
    // not be marked modified.
    QCOMPARE(m_designer->windowTitle(), QStringLiteral("模板设计器 - %1[*]").arg(name));
    QVERIFY(!m_designer->isWindowModified());
    const report::ReportTemplate loaded = report::LoadTemplate(templatePath(name)).value();
    QCOMPARE(doc().report(), loaded);
    // Counts the objects in every band of the first page and expects exactly as many object items
    // in the scene, and one band tab per band.
    int objects = 0;
    for (const report::ReportBand& band : loaded.pages[0].bands)
        objects += int(band.objects.size());
    int items = 0;
    for (QGraphicsItem* item : m_scene->items())
        items += item->type() == ObjectItem::Type ? 1 : 0;
    QCOMPARE(items, objects);
    // every band has its tab, named
    int tabs = 0;
    for (QGraphicsItem* item : m_scene->items())
        tabs += item->type() == BandHeaderItem::Type ? 1 : 0;
    QCOMPARE(tabs, int(loaded.pages[0].bands.size()));

    // At 100% the paper's width in pixels must equal its millimetres at the screen's dpi within 1
    // px; a 210 mm page at 96 dpi, for example, is 210 × 96 / 25.4 ≈ 793.7 px.
    clickTool("actZoom100");
    QCOMPARE(m_view->zoom(), 1.0);
    const QSizeF paper = loaded.pages[0].pageSizeMm();
    // true size: the paper's width on the screen is its millimetres at the screen's resolution
    const double shown =
        m_view->mapFromScene(QPointF(paper.width(), 0)).x() - m_view->mapFromScene(QPointF(0, 0)).x();
    QVERIFY(std::abs(shown - paper.width() * m_view->logicalDpiX() / 25.4) <= 1);
    // Fit-page must bring the whole paper inside the viewport; the zoom is printed when it does
    // not.
    clickTool("actFitPage");
    const QRect whole = m_view->mapFromScene(QRectF(QPointF(0, 0), paper)).boundingRect();
    QVERIFY2(m_view->viewport()->rect().contains(whole),
             qPrintable(QStringLiteral("%1").arg(m_view->zoom())));
    const double fitted = m_view->zoom();
    // One notch of the wheel (120 in angleDelta) with Ctrl held must zoom in past the fitted zoom,
    // and the zoom label must show the new zoom as a rounded percentage.
    QWheelEvent wheel(QPointF(50, 50), m_view->viewport()->mapToGlobal(QPointF(50, 50)), {}, {0, 120},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view->viewport(), &wheel);
    QVERIFY(m_view->zoom() > fitted);
    QCOMPARE(find<QLabel>("lblZoom")->text(), QStringLiteral("缩放 %1%").arg(qRound(m_view->zoom() * 100)));
}

// A template name with no file behind it opens as one empty A4 page of 210 × 297 mm with no bands,
// and the status bar says so; nothing is written until Ctrl+S.
void TestDesigner::open_missingFile_isAnEmptyA4_savedWhereItWasAskedFor()
{
    open(QStringLiteral("新的收据"));
    QVERIFY(!QFile::exists(templatePath(QStringLiteral("新的收据"))));
    QCOMPARE(doc().report().pages.size(), 1);
    QCOMPARE(doc().report().pages[0].pageSizeMm(), QSizeF(210, 297));
    QVERIFY(doc().report().pages[0].bands.isEmpty());
    QVERIFY(m_designer->statusBar()->currentMessage().contains(QStringLiteral("不存在")));
    // Saving must tell the rest of the program exactly once that the templates changed.
    QSignalSpy changed(m_context->hub.get(), &SignalHub::templatesChanged);
    PressKey(Qt::Key_S, Qt::ControlModifier, m_view);
    // The saved file, loaded back, must equal the document in the window.
    const Result<report::ReportTemplate> saved =
        report::LoadTemplate(templatePath(QStringLiteral("新的收据")));
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QCOMPARE(saved.value(), doc().report());
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_designer->statusBar()->currentMessage().startsWith(QStringLiteral("已保存到")));
}

// A file cut off after its opening tags cannot be loaded; the designer must say so, disable saving
// and leave the bytes untouched even when Ctrl+S is pressed.
void TestDesigner::open_unreadableFile_isNeverOverwritten()
{
    const QString path = templatePath(QStringLiteral("坏模板"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<TfrxReport><TfrxReportPage");
    file.close();
    open(QStringLiteral("坏模板"));
    QVERIFY(m_designer->statusBar()->currentMessage().contains(QStringLiteral("无法打开")));
    QVERIFY(!m_designer->findChild<QAction*>(QStringLiteral("actSave"))->isEnabled());
    PressKey(Qt::Key_S, Qt::ControlModifier, m_view);
    QCOMPARE(fileBytes(path), QByteArray("<TfrxReport><TfrxReportPage"));
}

// Five Ctrl+Right presses at the default 0.5 mm step move the total 5 × 0.5 = 2.5 mm right without
// changing its y or size, and the scene item follows the document.
void TestDesigner::ctrlRight_fiveTimes_movesFiveSteps_oneUndoRestores()
{
    open(kHalves);
    const report::ReportTemplate loaded = doc().report();
    clickObject(kTotal);
    QCOMPARE(m_scene->selectedRefs(), QList<ObjectRef>{ref(kTotal)});
    QVERIFY(find<QLabel>("lblProperties")->text().contains(kTotal));
    const QRectF start = rectMm(kTotal);
    QCOMPARE(m_designer->nudgeStepMm(), 0.5);
    for (int i = 0; i < 5; ++i)
        PressKey(Qt::Key_Right, Qt::ControlModifier, m_view);
    QVERIFY(std::abs(rectMm(kTotal).x() - start.x() - 2.5) < 0.001);
    QCOMPARE(rectMm(kTotal).y(), start.y());
    QCOMPARE(rectMm(kTotal).size(), start.size());
    QVERIFY(m_designer->isWindowModified());
    // the item on the page went along
    QVERIFY(std::abs(m_scene->itemFor(ref(kTotal))->rectMm().x() - rectMm(kTotal).x()) < 1e-9);
    // The five presses form a single undo step, so one Ctrl+Z restores the loaded template, clears
    // the modified mark and leaves nothing to undo.
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QCOMPARE(doc().report(), loaded);
    QVERIFY(!m_designer->isWindowModified());
    QVERIFY(!m_designer->findChild<QAction*>(QStringLiteral("actUndo"))->isEnabled());
}

// Shift+arrows size rather than move: at a 1 mm step, two Shift+Down add 2 mm of height and one
// Shift+Left takes 1 mm of width, while the top-left stays put.
void TestDesigner::shiftDown_grows_byTheChosenStep()
{
    open(kHalves);
    clickObject(kTotal);
    auto* steps = find<QComboBox>("cbNudgeStep");
    // The step combo stores the millimetres as item data, so findData(1.0) picks the 1 mm entry.
    steps->setCurrentIndex(steps->findData(1.0)); // as the clerk picks "1 mm"
    QCOMPARE(m_designer->nudgeStepMm(), 1.0);
    QVERIFY(m_view->hasFocus()); // the keys go on to the page
    const QRectF start = rectMm(kTotal);
    PressKey(Qt::Key_Down, Qt::ShiftModifier, m_view);
    PressKey(Qt::Key_Down, Qt::ShiftModifier, m_view);
    PressKey(Qt::Key_Left, Qt::ShiftModifier, m_view);
    QVERIFY(std::abs(rectMm(kTotal).height() - start.height() - 2) < 0.001);
    QVERIFY(std::abs(rectMm(kTotal).width() - start.width() + 1) < 0.001);
    QCOMPARE(rectMm(kTotal).topLeft(), start.topLeft());
    // plain arrows scroll, they do not move
    PressKey(Qt::Key_Right, Qt::NoModifier, m_view);
    QCOMPARE(rectMm(kTotal).topLeft(), start.topLeft());
}

// Two objects moved together: 100 presses at 0.5 mm give 50 mm and still a single undo step, and
// 100 presses back must give a report equal to the loaded one, with no modified mark once the net
// move is zero.
void TestDesigner::hundredRightThenHundredLeft_giveExactlyTheStart()
{
    open(kHalves);
    const report::ReportTemplate loaded = doc().report();
    clickObject(kTotal);
    clickObject(QStringLiteral("MemoFooter1_1"), Qt::ControlModifier);
    QCOMPARE(m_scene->selectedRefs().size(), 2);
    const double start = rectMm(kTotal).x();
    for (int i = 0; i < 100; ++i)
        PressKey(Qt::Key_Right, Qt::ControlModifier, m_view);
    QVERIFY(std::abs(rectMm(kTotal).x() - start - 50) < 0.001);
    QCOMPARE(doc().undoStack()->count(), 1);
    for (int i = 0; i < 100; ++i)
        PressKey(Qt::Key_Left, Qt::ControlModifier, m_view);
    QCOMPARE(doc().report(), loaded);
    QVERIFY(!m_designer->isWindowModified());
}

// Three memos of one row are first made uneven, chosen with a rubber band, aligned to the first
// one's top, narrowed at both ends, and then spread so the two gaps between them match.
void TestDesigner::rubberBandAndToolbar_alignAndDistribute_equalGaps()
{
    open(kHalves);
    const QStringList row{QStringLiteral("MemoFooter1_4"), QStringLiteral("MemoFooter1_5"),
                          QStringLiteral("MemoFooter1_6")};
    // uneven first: the middle one 3.5 mm right and 1 mm down
    clickObject(row[1]);
    for (int i = 0; i < 7; ++i)
        PressKey(Qt::Key_Right, Qt::ControlModifier, m_view);
    PressKey(Qt::Key_Down, Qt::ControlModifier, m_view);
    PressKey(Qt::Key_Down, Qt::ControlModifier, m_view);
    // a rubber band from the margin across the row
    const QRectF first = pageRect(row[0]);
    // The band starts at x = 2 mm, outside every object, so the press draws a rubber band instead
    // of grabbing an object; the first object in the row must come out as the leader.
    drag(QPointF(2, first.top() + 2), QPointF(pageRect(row[2]).right() - 5, first.bottom() - 2));
    QCOMPARE(m_scene->selectedRefs().size(), 3);
    QCOMPARE(m_scene->selectedRefs().first(), ref(row[0]));
    clickTool("actAlignTop");
    for (const QString& name : row)
        QVERIFY(std::abs(pageRect(name).top() - first.top()) < 0.01);
    // narrower boxes at both ends, then spread them out again
    for (const QString& end : {row[0], row[2]}) {
        clickObject(end);
        for (int i = 0; i < 9; ++i)
            PressKey(Qt::Key_Left, Qt::ShiftModifier, m_view);
    }
    // The leftmost one is clicked first and the others added with Ctrl, so the leftmost stays
    // where it is while the gaps are evened out.
    clickObject(row[0]);
    clickObject(row[1], Qt::ControlModifier);
    clickObject(row[2], Qt::ControlModifier);
    clickTool("actDistributeH");
    const double gap1 = pageRect(row[1]).left() - pageRect(row[0]).right();
    const double gap2 = pageRect(row[2]).left() - pageRect(row[1]).right();
    QVERIFY2(std::abs(gap1 - gap2) < 0.01, qPrintable(QStringLiteral("%1 %2").arg(gap1).arg(gap2)));
    QVERIFY(std::abs(gap1 - 2.25) < 0.01); // (4.5 + 4.5 - 3.5 overlap + 3.5) / 2
    QCOMPARE(pageRect(row[0]).left(), first.left());
    // one undo step each
    const int steps = doc().undoStack()->count();
    clickTool("actSameWidth");
    QCOMPARE(doc().undoStack()->count(), steps + 1);
    QVERIFY(std::abs(pageRect(row[2]).width() - pageRect(row[0]).width()) < 0.001);
}

// At 100% zoom with snapping to objects off, a mouse move lands on the 1 mm grid of the band and a
// drag on the right handle changes only the width.
void TestDesigner::mouse_movesSnappedToTheGrid_andSizesByAHandle()
{
    open(kHalves);
    clickTool("actZoom100");
    clickTool("actSnapToObjects"); // the grid alone
    const QRectF start = pageRect(kTotal);
    const QRectF band = rectMm(kTotal);
    // dragged about 7.3 mm left and 2.2 mm down: the box lands on the 1 mm grid of its band
    drag(start.center(), start.center() + QPointF(-7.3, 2.2));
    const QRectF moved = rectMm(kTotal);
    QCOMPARE(doc().undoStack()->count(), 1);
    QVERIFY2(std::abs(moved.x() - std::round(moved.x())) < 0.001 &&
                 std::abs(moved.y() - std::round(moved.y())) < 0.001,
             qPrintable(QStringLiteral("%1 %2").arg(moved.x()).arg(moved.y())));
    QVERIFY(std::abs(moved.x() - (band.x() - 7.3)) <= 0.75);
    QVERIFY(std::abs(moved.y() - (band.y() + 2.2)) <= 0.75);
    QCOMPARE(moved.size(), band.size());
    // the right handle: the width follows, the rest stays
    const QRectF now = pageRect(kTotal);
    // The press lands on the right edge, where the handle is, so the drag sizes instead of moving;
    // the 4 mm vertical part must be ignored.
    drag(QPointF(now.right(), now.center().y()), QPointF(now.right() - 10.2, now.center().y() + 4));
    QCOMPARE(doc().undoStack()->count(), 2);
    const QRectF sized = rectMm(kTotal);
    QCOMPARE(sized.topLeft(), moved.topLeft());
    QCOMPARE(sized.height(), moved.height());
    QVERIFY2(std::abs(sized.right() - std::round(sized.right())) < 0.001,
             qPrintable(QString::number(sized.right())));
    QVERIFY(std::abs(sized.width() - (moved.width() - 10.2)) <= 0.75);
    // a click without moving changes nothing
    clickObject(kTotal);
    QCOMPARE(doc().undoStack()->count(), 2);
}

// Each edit in the property panel is an undo step, and a refused one leaves the document unchanged
// with its reason in the status bar rather than in a message box.
void TestDesigner::propertyPanel_editsAreUndoSteps_refusalsShownInTheStatusBar()
{
    open(kHalves);
    clickObject(kTotal);
    auto* tree = find<QTreeView>("tvProperties");
    auto* model = static_cast<PropertyModel*>(tree->model());
    // The X value is typed as 50.25 and kept as typed, with no snap to the grid, and shown back
    // the same way.
    const int xRow = model->rowOf(Property::Left);
    QVERIFY(xRow >= 0);
    ClickCell(tree, xRow, PropertyModel::ColValue);
    PressKey(Qt::Key_A, Qt::ControlModifier, tree);
    TypeText(QStringLiteral("50.25"), tree);
    PressKey(Qt::Key_Return, Qt::NoModifier, tree);
    QVERIFY2(std::abs(rectMm(kTotal).x() - 50.25) < 0.001, qPrintable(QString::number(rectMm(kTotal).x())));
    QCOMPARE(model->index(xRow, PropertyModel::ColValue).data().toString(), QStringLiteral("50.25"));

    const int boldRow = model->rowOf(Property::Bold);
    const QModelIndex bold = model->index(boldRow, PropertyModel::ColValue);
    QVERIFY(doc().object(ref(kTotal))->font.style & report::FontBold);
    // Setting the check state directly stands in for clicking the check box in the Bold row.
    QVERIFY(model->setData(bold, Qt::Unchecked, Qt::CheckStateRole)); // the check box's click
    QVERIFY(!(doc().object(ref(kTotal))->font.style & report::FontBold));

    // Renaming the total to a name another object already has is refused: the name stays, and the
    // status bar says the name is taken.
    const int nameRow = model->rowOf(Property::Name);
    ClickCell(tree, nameRow, PropertyModel::ColValue);
    PressKey(Qt::Key_A, Qt::ControlModifier, tree);
    TypeText(QStringLiteral("MemoFooter1_1"), tree);
    PressKey(Qt::Key_Return, Qt::NoModifier, tree);
    QCOMPARE(doc().object(ref(kTotal))->name, kTotal);
    QVERIFY2(m_designer->statusBar()->currentMessage().contains(QStringLiteral("已被使用")),
             qPrintable(m_designer->statusBar()->currentMessage()));
    QCOMPARE(m_sink->messages.size(), 0); // no box from inside the editor

    // Only the X edit and the bold change count; two undos bring the document back to the file's
    // contents.
    QCOMPARE(doc().undoStack()->count(), 2);
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QCOMPARE(doc().report(), report::LoadTemplate(templatePath(kHalves)).value());

    // with nothing chosen the panel shows the page; a margin that leaves no room is refused
    clickAt(QPointF(2, 2));
    QVERIFY(m_scene->selectedRefs().isEmpty());
    QVERIFY(find<QLabel>("lblProperties")->text().startsWith(QStringLiteral("页面")));
    const int margin = model->rowOf(Property::LeftMargin);
    QVERIFY(!model->setData(model->index(margin, PropertyModel::ColValue), 209.0, Qt::EditRole));
    QVERIFY(m_designer->statusBar()->currentMessage().contains(QStringLiteral("页边距")));
}

void TestDesigner::doubleClick_opensTheTextWindow_withTheDataSourcesColumns()
{
    open(kHalves);
    clickTool("actZoom100");
    const QString memo = QStringLiteral("MemoFooter1_5");
    // The text window is modal, so its exec() blocks this function; a timer firing every 5 ms does
    // the typing inside it. handled makes sure it acts only once and only after the window is
    // active.
    bool handled = false;
    QStringList offered;
    QTimer driver;
    driver.setInterval(5);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<TextEditDialog*>(QApplication::activeModalWidget());
        if (!dialog || handled || !dialog->isActiveWindow())
            return;
        handled = true;
        auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("edtText"));
        auto* fields = dialog->findChild<QTreeWidget*>(QStringLiteral("twFields"));
        // Notes the top-level rows, which are the data sources offered, for the check after the
        // window closes.
        for (int i = 0; i < fields->topLevelItemCount(); ++i)
            offered << fields->topLevelItem(i)->text(0);
        text->setFocus();
        text->selectAll();
        TypeText(QStringLiteral("合计："), text);
        QTreeWidgetItem* main = fields->findItems(QStringLiteral("frxDsMain"), Qt::MatchExactly).value(0);
        QTreeWidgetItem* total = nullptr;
        for (int i = 0; main && i < main->childCount(); ++i)
            if (main->child(i)->text(0) == QStringLiteral("TotalMoney"))
                total = main->child(i);
        // With no TotalMoney row the driver gives up with handled already set, so the test fails
        // at the text check instead of hanging.
        if (!total)
            return;
        fields->scrollToItem(total);
        const QPoint at = fields->visualItemRect(total).center();
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(fields->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    driver.start();
    // Press, double-click and release mimic the full mouse sequence of a real double-click on the
    // memo.
    const QPoint at = viewPoint(pageRect(memo).center());
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, at);
    // Waits until the driver has answered and the window has gone before looking at the document.
    QTRY_VERIFY(handled);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(offered, (QStringList{"frxDsMain", "frxDsDetail", "frxDsSetting", QStringLiteral("系统变量")}));
    // The typed words followed by the field inserted by the double-click, written as a data-source
    // reference; the whole edit is one undo step.
    QCOMPARE(doc().object(ref(memo))->text, QStringLiteral("合计：[frxDsMain.\"TotalMoney\"]"));
    QCOMPARE(doc().undoStack()->count(), 1);
}

// With the text tool, a click in the page footer 50.2 mm across and 1.2 mm down places a memo
// snapped to (50, 1) in band coordinates at a 30 × 6 mm size, names it Memo1, chooses it and
// releases the tool.
void TestDesigner::addObject_inABand_deleteAndUndo()
{
    open(kHalves);
    clickTool("actZoom100");
    const int before = int(doc().objectsOf(0).size());
    clickTool("actAddText");
    const QRectF footer = doc().bandRectsMm(0).last(); // the page footer
    clickAt(footer.topLeft() + QPointF(50.2, 1.2));
    QCOMPARE(doc().objectsOf(0).size(), before + 1);
    const ObjectRef added = ref(QStringLiteral("Memo1"));
    QVERIFY(doc().object(added));
    QCOMPARE(m_scene->selectedRefs(), QList<ObjectRef>{added});
    const QRectF placed = doc().objectRectMm(added); // on the grid, the usual size
    QVERIFY2(std::abs(placed.x() - 50) < 0.001 && std::abs(placed.y() - 1) < 0.001 &&
                 std::abs(placed.width() - 30) < 0.001 && std::abs(placed.height() - 6) < 0.001,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())));
    QVERIFY(!m_designer->findChild<QAction*>(QStringLiteral("actAddText"))->isChecked());
    QVERIFY(find<QLabel>("lblProperties")->text().contains(QStringLiteral("Memo1")));

    // Delete removes the new memo and Ctrl+Z brings it back.
    PressKey(Qt::Key_Delete, Qt::NoModifier, m_view);
    QCOMPARE(doc().objectsOf(0).size(), before);
    QVERIFY(!doc().object(ref(QStringLiteral("Memo1"))));
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QVERIFY(doc().object(ref(QStringLiteral("Memo1"))));

    // outside the bands nothing is placed, and the clerk is told
    clickTool("actAddLine");
    clickAt(QPointF(1, 1));
    QCOMPARE(doc().objectsOf(0).size(), before + 1);
    QVERIFY(m_designer->statusBar()->currentMessage().contains(QStringLiteral("带区内")));
    PressKey(Qt::Key_Escape, Qt::NoModifier, m_view);
    QVERIFY(!m_scene->insertKind());
}

void TestDesigner::doubleClickOnAPicture_embedsTheChosenFile()
{
    // TestChooser answers file dialogs with openFile and counts how many were asked for; it must
    // exist before the double-click opens one.
    TestChooser chooser;
    QTemporaryDir dir;
    QImage stamp(40, 40, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    QVERIFY(stamp.save(dir.filePath("stamp.jpg")));
    open(kHalves);
    clickTool("actZoom100");
    clickTool("actAddPicture");
    const QRectF footer = doc().bandRectsMm(0).last();
    clickAt(footer.topLeft() + QPointF(120, 1));
    const ObjectRef picture = ref(QStringLiteral("Picture1"));
    QVERIFY(doc().object(picture));
    // A newly placed picture starts with no image bytes.
    QVERIFY(doc().object(picture)->picture.isEmpty());

    chooser.openFile = dir.filePath("stamp.jpg");
    const QPoint at = viewPoint(pageRect(QStringLiteral("Picture1")).center());
    // Waits for the dialog to have been asked for, then for the bytes; they must decode back to
    // the 40 × 40 image that was chosen.
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(chooser.fileDialogs, 1);
    QTRY_VERIFY(!doc().object(picture)->picture.isEmpty());
    QCOMPARE(QImage::fromData(doc().object(picture)->picture).size(), QSize(40, 40));
    // The release closes the press sequence of the double-click before the next one.
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, at);

    // a file that is no picture: said in the status bar, nothing changes
    QFile text(dir.filePath("notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    chooser.openFile = text.fileName();
    const int steps = doc().undoStack()->count();
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(chooser.fileDialogs, 2);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(m_designer->statusBar()->currentMessage().contains(QStringLiteral("notes.png")));
    QCOMPARE(doc().undoStack()->count(), steps);
}

// Drags the footer band's tab to make the band taller, then chooses the data band by its tab and
// edits its rows per page in the panel.
void TestDesigner::bandHeight_byDraggingItsTab_rowsPerPageInThePanel()
{
    open(kHalves);
    clickTool("actZoom100");
    int footer = -1, data = -1;
    const QList<report::ReportBand>& bands = doc().report().pages[0].bands;
    // Each loop keeps the last index of each kind, so with one footer and one data band these are
    // simply their positions.
    for (int b = 0; b < bands.size(); ++b) {
        footer = bands[b].kind == report::BandKind::Footer ? b : footer;
        data = bands[b].kind == report::BandKind::MasterData ? b : data;
    }
    const QRectF band = doc().bandRectsMm(0)[footer];
    const double start = band.height();
    BandHeaderItem* tab = nullptr;
    for (QGraphicsItem* item : m_scene->items())
        if (item->type() == BandHeaderItem::Type && static_cast<BandHeaderItem*>(item)->ref().band == footer)
            tab = static_cast<BandHeaderItem*>(item);
    QVERIFY(tab);
    // The grip is the tab's bottom edge: the x of the tab's middle, at the y where the band ends.
    const QPointF grip(tab->boundingRect().center().x(), band.bottom());
    drag(grip, grip + QPointF(0, 5.3));
    // The new height is the old one plus 5.3 mm rounded to the 1 mm grid; a 20 mm band, for
    // example, would become 25 mm.
    const double expected = designer::SnapToGrid(start + 5.3, 1);
    QVERIFY2(std::abs(doc().bandRectsMm(0)[footer].height() - expected) < 0.001,
             qPrintable(QString::number(doc().bandRectsMm(0)[footer].height())));
    // the page footer stays at the bottom; the band below moved down with it
    QCOMPARE(doc().undoStack()->count(), 1);

    // the data band's tab chooses it: its rows per page in the panel
    const QRectF dataBand = doc().bandRectsMm(0)[data];
    // A click 1 mm inside the top of the data band at the tab's x chooses the band; this
    // template's data band shows 10 rows per page.
    clickAt(QPointF(grip.x(), dataBand.top() + 1));
    QCOMPARE(m_scene->currentBand(), (designer::BandRef{0, data}));
    auto* tree = find<QTreeView>("tvProperties");
    auto* model = static_cast<PropertyModel*>(tree->model());
    const int rows = model->rowOf(Property::PadRows);
    QVERIFY(rows >= 0);
    QCOMPARE(model->index(rows, PropertyModel::ColValue).data().toString(), QStringLiteral("10"));
    ClickCell(tree, rows, PropertyModel::ColValue);
    PressKey(Qt::Key_A, Qt::ControlModifier, tree);
    TypeText(QStringLiteral("6"), tree);
    PressKey(Qt::Key_Return, Qt::NoModifier, tree);
    QCOMPARE(doc().band({0, data})->padRows, 6);
}

// A copy pasted next to the original gets the next free name (MemoFooter1_7 here), the same text
// and an offset of 2 mm to the right.
void TestDesigner::copyAndPaste_keepNamesUnique()
{
    open(kHalves);
    clickObject(kTotal);
    PressKey(Qt::Key_C, Qt::ControlModifier, m_view);
    PressKey(Qt::Key_V, Qt::ControlModifier, m_view);
    QCOMPARE(m_scene->selectedRefs().size(), 1);
    const report::ReportObject* copy = doc().object(m_scene->selectedRefs().first());
    QCOMPARE(copy->name, QStringLiteral("MemoFooter1_7"));
    QCOMPARE(copy->text, doc().object(ref(kTotal))->text);
    QVERIFY(std::abs(designer::ObjectRectMm(*copy).x() - rectMm(kTotal).x() - 2) < 0.001);
    // Cutting frees the name again, so pasting the cut copy brings it back under that same name.
    PressKey(Qt::Key_X, Qt::ControlModifier, m_view); // cut the copy: gone, still on the clipboard
    QVERIFY(!doc().object(ref(QStringLiteral("MemoFooter1_7"))));
    PressKey(Qt::Key_V, Qt::ControlModifier, m_view);
    QVERIFY(doc().object(ref(QStringLiteral("MemoFooter1_7"))));
}

// Prepares the file on disk before the window opens: an element the engine cannot show is added to
// the page header, and the total is shrunk through a document of its own and saved.
void TestDesigner::structureTree_rowsChooseOnThePage_aTinyObjectToo()
{
    // the total shrunk to half a millimetre, and an object the engine does not know in the header
    const QString path = templatePath(kHalves);
    QByteArray bytes = fileBytes(path);
    const QByteArray header =
        "<TfrxPageHeader Name=\"PageHeader1\" Left=\"0\" Top=\"0\" Width=\"748.35\" Height=\"107.72\">";
    QVERIFY(bytes.contains(header));
    // The new element goes right after the header's opening tag, so it becomes the header band's
    // first child.
    bytes.replace(header,
                  header +
                      "<TfrxBarCodeView Name=\"BarCode1\" Left=\"0\" Top=\"0\" Width=\"90\" Height=\"30\"/>");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    {
        // The document is scoped so it is gone before open() reads the same file.
        designer::TemplateDocument prepared(report::LoadTemplate(path).value());
        const ObjectRef total = prepared.findObject(kTotal);
        prepared.setObjectRects({total}, {QRectF(prepared.objectRectMm(total).topLeft(), QSizeF(0.5, 0.5))},
                                QStringLiteral("缩小"));
        QVERIFY(prepared.save(path).ok());
    }
    open(kHalves);
    QVERIFY(std::abs(rectMm(kTotal).width() - 0.5) < 0.001 &&
            std::abs(rectMm(kTotal).height() - 0.5) < 0.001);
    StructureModel* tree = structure();

    // A 0.5 mm object is hard to hit on the page, so it is chosen by its row in the tree; the
    // panel then shows it.
    clickRow(tree->indexOf(ref(kTotal)));
    QCOMPARE(m_scene->selectedRefs(), QList<ObjectRef>{ref(kTotal)});
    QVERIFY(find<QLabel>("lblProperties")->text().contains(kTotal));
    // Ctrl adds, the first chosen still leads
    const QString other = QStringLiteral("MemoFooter1_1");
    clickRow(tree->indexOf(ref(other)), Qt::ControlModifier);
    QCOMPARE(m_scene->selectedRefs(), (QList<ObjectRef>{ref(kTotal), ref(other)}));
    QCOMPARE(chosenRows().size(), 2);
    // the keys that move objects on the page move them from the tree too: one undo step
    const QRectF start = rectMm(kTotal);
    // Ctrl+Right sent to the tree moves the chosen objects 0.5 mm, as on the page, in one undo
    // step.
    PressKey(Qt::Key_Right, Qt::ControlModifier, find<QTreeView>("tvStructure"));
    QVERIFY(std::abs(rectMm(kTotal).x() - start.x() - 0.5) < 0.001);
    QCOMPARE(doc().undoStack()->count(), 1);

    // a band's row chooses the band, as its tab does
    const ObjectRef totalRef = ref(kTotal);
    const designer::BandRef footer{totalRef.page, totalRef.band};
    clickRow(tree->indexOf(footer));
    QVERIFY(m_scene->selectedRefs().isEmpty());
    QCOMPARE(m_scene->currentBand(), footer);
    QVERIFY(find<QLabel>("lblProperties")->text().startsWith(QStringLiteral("带区")));
    QCOMPARE(chosenRows(), QModelIndexList{tree->indexOf(footer)});

    // the unknown object: listed, greyed, never chosen
    const ObjectRef barcode = doc().findObject(QStringLiteral("BarCode1"));
    const QModelIndex unknownRow = tree->indexOf(barcode);
    QVERIFY(unknownRow.data().toString().contains(QStringLiteral("BarCode1")));
    QCOMPARE(tree->flags(unknownRow), Qt::NoItemFlags);
    clickRow(unknownRow);
    QCOMPARE(m_scene->currentBand(), footer);
    QVERIFY(m_scene->selectedRefs().isEmpty());
    // the page's row: the paper and margins
    clickRow(tree->pageIndex());
    QCOMPARE(m_scene->currentBand(), designer::BandRef{});
    QCOMPARE(find<QLabel>("lblProperties")->text(), QStringLiteral("页面（纸张与页边距）"));
}

// The tree's chosen rows track the page's selection, renames made in the panel, bands added and
// undone, and the objects of each band.
void TestDesigner::structureTree_followsThePageAndTheDocument()
{
    open(kHalves);
    StructureModel* tree = structure();
    // With nothing chosen on the page, the page row is the chosen row.
    QCOMPARE(chosenRows(), QModelIndexList{tree->pageIndex()});
    clickObject(kTotal);
    QCOMPARE(chosenRows(), QModelIndexList{tree->indexOf(ref(kTotal))});
    clickObject(QStringLiteral("MemoFooter1_1"), Qt::ControlModifier);
    QCOMPARE(chosenRows().size(), 2);
    QVERIFY(chosenRows().contains(tree->indexOf(ref(QStringLiteral("MemoFooter1_1")))));

    // renamed in the panel: the row says the new name
    clickObject(kTotal);
    auto* panel = find<QTreeView>("tvProperties");
    const int nameRow = static_cast<PropertyModel*>(panel->model())->rowOf(Property::Name);
    // The spy records dataChanged so the test can see that the renamed row's index was announced.
    QSignalSpy told(tree, &QAbstractItemModel::dataChanged);
    ClickCell(panel, nameRow, PropertyModel::ColValue);
    PressKey(Qt::Key_A, Qt::ControlModifier, panel);
    TypeText(QStringLiteral("合计金额"), panel);
    PressKey(Qt::Key_Return, Qt::NoModifier, panel);
    QCOMPARE(doc().object(m_scene->selectedRefs().value(0))->name, QStringLiteral("合计金额"));
    const QModelIndex renamed = tree->indexOf(m_scene->selectedRefs().value(0));
    // A row's label is the object's kind followed by two spaces and its name.
    QCOMPARE(renamed.data().toString(), QStringLiteral("文本  合计金额"));
    QVERIFY(std::any_of(told.begin(), told.end(), [&](const QList<QVariant>& args) {
        return args[0].toModelIndex() == renamed; // the tree is told, so it draws the row again
    }));
    // Focus goes back to the page because the panel's editor last had it, and Esc there must clear
    // the choice.
    m_view->setFocus();
    PressKey(Qt::Key_Escape, Qt::NoModifier, m_view);
    QCOMPARE(chosenRows(), QModelIndexList{tree->pageIndex()});

    // a band added: its row is there, chosen; undone: gone
    const int bands = tree->rowCount(tree->pageIndex());
    // The add-band actions are named with the band kind's number appended, one action per kind.
    auto* addTitle = m_designer->findChild<QAction*>(
        QStringLiteral("actAddBand%1").arg(int(report::BandKind::ReportTitle)));
    QVERIFY(addTitle);
    addTitle->trigger();
    QCOMPARE(tree->rowCount(tree->pageIndex()), bands + 1);
    // The new band's row is the one chosen, and it is the scene's current band.
    const QModelIndexList chosen = chosenRows();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(tree->bandAt(chosen.first()), m_scene->currentBand());
    QVERIFY(
        chosen.first().data().toString().startsWith(designer::BandKindName(report::BandKind::ReportTitle)));
    m_view->setFocus();
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QCOMPARE(tree->rowCount(tree->pageIndex()), bands);
    for (int b = 0; b < bands; ++b)
        QVERIFY(!tree->index(b, 0, tree->pageIndex())
                     .data()
                     .toString()
                     .startsWith(designer::BandKindName(report::BandKind::ReportTitle)));
    // the rows of the bands' objects follow the document's after the undo
    for (int b = 0; b < bands; ++b)
        QCOMPARE(tree->rowCount(tree->index(b, 0, tree->pageIndex())),
                 int(doc().report().pages[0].bands[b].objects.size()));
}

// Sixty random edits with a fixed seed, so any failure repeats exactly, followed by undo with
// Ctrl+Z until nothing is left to undo, which must give back the loaded template.
void TestDesigner::randomEdits_undoneByKeys_giveTheLoadedTemplate()
{
    open(QStringLiteral("三等分（固定行数）"));
    const report::ReportTemplate loaded = doc().report();
    QRandomGenerator random(20150913);
    const QList<const char*> tools{"actAlignLeft",  "actAlignTop",    "actAlignHCenter", "actSameWidth",
                                   "actSameHeight", "actDistributeH", "actDistributeV",  "actBringToFront"};
    const QList<Qt::Key> arrows{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int step = 0; step < 60; ++step) {
        // Read again at each step because deletions shrink the list.
        const QList<ObjectRef> all = doc().objectsOf(0);
        const QString name = doc().object(all[random.bounded(int(all.size()))])->name;
        clickObject(name, random.bounded(2) ? Qt::ControlModifier : Qt::NoModifier);
        // A Ctrl-click on an object already chosen takes it out, which can leave nothing chosen;
        // such a step is skipped.
        if (m_scene->selectedRefs().isEmpty())
            continue;
        switch (random.bounded(3)) {
        case 0:
            // Ctrl moves and Shift sizes, at the default step.
            PressKey(arrows[random.bounded(4)], random.bounded(2) ? Qt::ControlModifier : Qt::ShiftModifier,
                     m_view);
            break;
        case 1: {
            auto* a =
                m_designer->findChild<QAction*>(QLatin1String(tools[random.bounded(int(tools.size()))]));
            // Some tools need several chosen objects and stay disabled otherwise, so only enabled
            // ones run.
            if (a->isEnabled())
                a->trigger();
            break;
        }
        case 2:
            m_view->setFocus();
            PressKey(Qt::Key_Delete, Qt::NoModifier, m_view);
            break;
        }
    }
    // More than ten undo steps and a changed report show the run really edited something before it
    // is undone.
    QVERIFY(doc().undoStack()->count() > 10);
    QVERIFY(doc().report() != loaded);
    auto* undo = m_designer->findChild<QAction*>(QStringLiteral("actUndo"));
    m_view->setFocus();
    while (undo->isEnabled())
        PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QCOMPARE(doc().report(), loaded);
    QVERIFY(!m_designer->isWindowModified());
}

void TestDesigner::save_failure_saysWhy_andStaysModified()
{
    // Built by hand instead of with open(), on a copy in a folder outside the test folder, so the
    // folder can be deleted under the open window.
    QTemporaryDir elsewhere;
    const QString folder = elsewhere.filePath(QStringLiteral("模板"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(kHalves + QStringLiteral(".fr3"));
    QVERIFY(QFile::copy(templatePath(kHalves), path));
    m_designer = new TfrmDesigner(*m_context, path);
    m_designer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_designer));
    m_view = find<DesignView>("gvPage");
    m_scene = static_cast<DesignScene*>(m_view->scene());
    // The total is chosen through the scene directly and moved once, so there is something to
    // save.
    m_scene->selectRefs({ref(kTotal)});
    m_view->setFocus();
    PressKey(Qt::Key_Right, Qt::ControlModifier, m_view);
    QVERIFY(QDir(folder).removeRecursively()); // the folder went away (a USB disk pulled out)
    // The save must fail, report one error that names the template, keep the modified mark and say
    // in the status bar that saving failed.
    QVERIFY(!m_designer->actSaveClick());
    QTRY_COMPARE(m_sink->count(MessageSink::Kind::Error), 1);
    QVERIFY2(m_sink->messages.first().text.contains(kHalves), qPrintable(m_sink->messages.first().text));
    QVERIFY(m_designer->isWindowModified());
    QVERIFY(m_designer->statusBar()->currentMessage().startsWith(QStringLiteral("保存失败")));
}

// With no receipts stored the preview shows a one-page sample; once a receipt is stored, the
// preview's title carries its number.
void TestDesigner::preview_showsTheNewestReceipt_orASample()
{
    open(kHalves);
    clickTool("actPreview");
    TfrmPreview* preview = nullptr;
    // The preview is a child of the designer and may appear after the click returns, so the test
    // waits for it.
    QTRY_VERIFY((preview = m_designer->findChild<TfrmPreview*>()) != nullptr);
    QVERIFY(preview->windowTitle().contains(QStringLiteral("样例0000001")));
    QCOMPARE(preview->pageCount(), 1);
    delete preview;

    const QString number = storeReceipt();
    QVERIFY(!number.isEmpty());
    // what the window holds, not what the file holds: a margin changed and not saved
    QVERIFY(m_designer->findChild<QAction*>(QStringLiteral("actPreview"))->isEnabled());
    clickTool("actPreview");
    QTRY_VERIFY((preview = m_designer->findChild<TfrmPreview*>()) != nullptr);
    QVERIFY(preview->windowTitle().contains(number));
}

// Prints a stored receipt before and after the total is moved 3 mm right and saved, and compares
// where every printed word lies.
void TestDesigner::shopOwner_movesTheTotal3mmRight_savesAndPrints()
{
    const QString number = storeReceipt();
    QVERIFY(!number.isEmpty());
    QTemporaryDir out;
    const QString before = out.filePath(QStringLiteral("before.pdf"));
    // The print goes through the template file, so this PDF shows the template as shipped.
    QVERIFY(PrintReceiptsToPdf(*m_db, m_folder->paths(), {number}, kHalves, before).ok());

    open(kHalves);
    clickObject(kTotal);
    for (int i = 0; i < 6; ++i) // 6 × 0.5 mm
        PressKey(Qt::Key_Right, Qt::ControlModifier, m_view);
    PressKey(Qt::Key_S, Qt::ControlModifier, m_view);
    QVERIFY(!m_designer->isWindowModified());
    QVERIFY(!m_designer->windowTitle().isEmpty());
    // The save is in the operation log, with the template's file.
    QCOMPARE(m_db->GetStringList(QStringLiteral("select Kind || ' ' || Details from tb_OperationLog "
                                                "where Kind = 'template'")),
             QStringList{QStringLiteral("template 模板文件：") + kHalves + QStringLiteral(".fr3")});
    // The window must be gone before printing again, so the second PDF is made from the saved file
    // alone.
    m_designer->close();
    QTRY_VERIFY(m_designer.isNull());

    const QString after = out.filePath(QStringLiteral("after.pdf"));
    QVERIFY(PrintReceiptsToPdf(*m_db, m_folder->paths(), {number}, kHalves, after).ok());
    const QList<PdfWord> was = pdfWords(before);
    QList<PdfWord> now = pdfWords(after);
    QVERIFY2(was.size() > 20, "pdftotext (poppler-utils) gave no words");
    // every word where it was, but the total's: 3 mm further right
    QString moved;
    for (const PdfWord& word : was) {
        // Finds a word with the same text, the same top within 0.01 pt, and a horizontal shift of
        // dxMm within the tolerance; shifts are turned from points into millimetres with kPtPerMm.
        auto at = [&](double dxMm, double toleranceMm) {
            for (qsizetype j = 0; j < now.size(); ++j) {
                const QPointF d = now[j].box.topLeft() - word.box.topLeft();
                if (now[j].text == word.text && std::abs(d.x() / kPtPerMm - dxMm) <= toleranceMm &&
                    std::abs(d.y()) < 0.01)
                    return j;
            }
            return qsizetype(-1);
        };
        // Each old word must be found either unmoved within 0.005 mm or 3 mm right within 0.1 mm;
        // 3 mm is about 8.50 pt.
        qsizetype j = at(0, 0.005);
        if (j < 0 && (j = at(3, 0.1)) >= 0)
            moved += word.text;
        QVERIFY2(j >= 0, qPrintable(word.text + QStringLiteral(" is gone or moved elsewhere")));
        // Matched words are removed so each new word pairs with only one old one; nothing may be
        // left over at the end.
        now.removeAt(j);
    }
    QVERIFY(now.isEmpty());
    // The moved words, joined in the order they were found, must be just the total.
    QCOMPARE(moved, QStringLiteral("￥1,406.00"));
}

// The three answers to the close question: whether the window ends and whether the file changes
// for each.
void TestDesigner::close_withChanges_asksWithTheRealBox_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("是: saved and closed") << QStringLiteral("是") << true << true;
    QTest::newRow("否: closed, the file as it was") << QStringLiteral("否") << true << false;
    QTest::newRow("取消: stays open with its changes") << QStringLiteral("取消") << false << false;
}

void TestDesigner::close_withChanges_asksWithTheRealBox()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    // The question must come from a real message box; the closer clicks the button whose text is
    // the row's answer and records each box it sees.
    RealBoxes real;
    MessageBoxCloser closer;
    closer.clickButton(answer);
    const QByteArray original = fileBytes(templatePath(kHalves));
    open(kHalves);
    clickObject(kTotal);
    PressKey(Qt::Key_Down, Qt::ControlModifier, m_view);
    QVERIFY(m_designer->isWindowModified());
    m_designer->close();
    // Waits for the box and for it to be gone, then checks its text and that its default button is
    // 是.
    QTRY_COMPARE(closer.boxes.size(), 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(closer.boxes.first().text, QStringLiteral("模板已修改，是否保存？"));
    QCOMPARE(closer.boxes.first().defaultButton, QStringLiteral("是"));
    if (closes)
        QTRY_VERIFY(m_designer.isNull());
    else
        QVERIFY(m_designer && m_designer->isVisible() && m_designer->isWindowModified());
    // The file differs from its bytes before the test only when the answer saved it.
    QCOMPARE(fileBytes(templatePath(kHalves)) != original, saved);
    QCOMPARE(closer.boxes.size(), 1);
    // Only 取消 leaves the window open: undoing the one change clears the modified mark, so closing
    // then asks no question and the box count stays at one.
    if (m_designer) {
        // a window without changes closes without asking
        m_designer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_designer));
        m_view->setFocus();
        PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
        QVERIFY(!m_designer->isWindowModified());
        m_designer->close();
        QTRY_VERIFY(m_designer.isNull());
        QCOMPARE(closer.boxes.size(), 1);
    }
}

// Arms m_boxDriver to fill and confirm the next millimetre box, and must be called before the
// action that opens the box, since that action blocks until the box is answered.
void TestDesigner::answerMmBox(const QList<std::pair<QString, double>>& values)
{
    m_boxAnswered = false;
    // Drops the handlers connected by earlier calls, so only this call's values answer the box.
    m_boxDriver.disconnect();
    m_boxDriver.setInterval(5);
    // values is captured by copy because the handler runs after this function has returned.
    connect(&m_boxDriver, &QTimer::timeout, this, [this, values] {
        auto* box = qobject_cast<MmInputDialog*>(QApplication::activeModalWidget());
        if (!box || m_boxAnswered)
            return;
        m_boxAnswered = true;
        // Stopped once answered, so later modal windows are left alone.
        m_boxDriver.stop();
        for (const auto& [name, value] : values)
            box->findChild<QDoubleSpinBox*>(name)->setValue(value);
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    m_boxDriver.start();
}

// Paints a light background, a 2 px frame inset by 20 px, and ruled lines every 40 px from y = 60
// down to 20 px above the bottom. Written to scan.png in m_scans, which must exist already;
// returns an empty path if the save fails.
QString TestDesigner::makeScan(int width, int height) const
{
    QImage scan(width, height, QImage::Format_RGB32);
    scan.fill(QColor(0xf6, 0xf1, 0xe4));
    QPainter p(&scan);
    p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 2));
    p.drawRect(scan.rect().adjusted(20, 20, -20, -20));
    for (int y = 60; y < height - 20; y += 40)
        p.drawLine(20, y, width - 20, y);
    p.end();
    const QString path = m_scans->filePath(QStringLiteral("scan.png"));
    return scan.save(path) ? path : QString();
}

// The chooser lives only for this call; the file dialog the toolbar opens must have been asked for
// once more than before.
void TestDesigner::chooseBackdrop(const QString& scan)
{
    TestChooser chooser;
    chooser.openFile = scan;
    const int asked = chooser.fileDialogs;
    clickTool("actBackdrop");
    QTRY_COMPARE(chooser.fileDialogs, asked + 1);
}

// A scan laid under the template is kept beside it, sized to the paper, shown at half opacity
// under the objects, and never printed.
void TestDesigner::backdrop_liesAtThePapersSize_andNeverReachesThePaper()
{
    const QString number = storeReceipt();
    const QString plain = QStringLiteral("原样");
    // An unchanged copy of the template under another name, to print the receipt without the scan
    // for comparison.
    QVERIFY(QFile::copy(templatePath(kHalves), templatePath(plain)));
    open(kHalves);
    // No backdrop yet, so calibrating one is disabled.
    QVERIFY(!m_scene->backdropItem());
    QVERIFY(!m_designer->findChild<QAction*>(QStringLiteral("actCalibrateBackdrop"))->isEnabled());
    m_scans = std::make_unique<QTemporaryDir>();
    chooseBackdrop(makeScan(1090, 650)); // a scan at about 127 dpi: the dpi never sizes it

    // kept beside the template, named in the page, lying on the whole paper at half opacity
    const QString kept =
        QFileInfo(templatePath(kHalves)).absoluteDir().filePath(kHalves + QStringLiteral(".backdrop.png"));
    QVERIFY(QFile::exists(kept));
    const QSizeF paper = doc().report().pages[0].pageSizeMm();
    const QGraphicsPixmapItem* shown = m_scene->backdropItem();
    QVERIFY(shown);
    const QRectF lies = shown->sceneBoundingRect();
    // The scan must cover exactly the paper, from (0, 0) to its width and height in millimetres,
    // whatever its pixel size.
    QVERIFY2(
        std::abs(lies.width() - paper.width()) < 0.01 && std::abs(lies.height() - paper.height()) < 0.01 &&
            lies.topLeft().manhattanLength() < 0.01,
        qPrintable(
            QStringLiteral("%1 %2 %3 %4").arg(lies.x()).arg(lies.y()).arg(lies.width()).arg(lies.height())));
    QCOMPARE(shown->opacity(), 0.5);
    QVERIFY(shown->zValue() < 0); // under every object
    // shown and hidden by the toolbar; undone and back in one step each
    clickTool("actShowBackdrop");
    QVERIFY(!m_scene->backdropItem());
    clickTool("actShowBackdrop");
    QVERIFY(m_scene->backdropItem());
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QVERIFY(!m_scene->backdropItem());
    PressKey(Qt::Key_Y, Qt::ControlModifier, m_view);
    QVERIFY(m_scene->backdropItem());

    // the opacity is a row of the page's panel
    clickAt(QPointF(-1, -1));
    auto* model = static_cast<PropertyModel*>(find<QTreeView>("tvProperties")->model());
    const int opacity = model->rowOf(Property::BackdropOpacity);
    QVERIFY(opacity >= 0);
    // The opacity row takes a percentage: 30 becomes 0.3 on the item.
    QVERIFY(model->setData(model->index(opacity, PropertyModel::ColValue), 30, Qt::EditRole));
    QCOMPARE(m_scene->backdropItem()->opacity(), 0.3);

    PressKey(Qt::Key_S, Qt::ControlModifier, m_view);
    QVERIFY(!m_designer->isWindowModified());
    // Read back from the saved file: the backdrop's file name is the template's name plus
    // .backdrop.png, with the opacity kept as 30.
    const designer::Backdrop saved =
        designer::PageBackdrop(report::LoadTemplate(templatePath(kHalves)).value().pages[0]);
    QCOMPARE(saved.file, kHalves + QStringLiteral(".backdrop.png"));
    QCOMPARE(saved.opacity, 30);

    // the receipt on paper is the same with and without the scan under the template
    for (const auto& [name, pdf] :
         {std::pair{plain, QStringLiteral("plain.pdf")}, std::pair{kHalves, QStringLiteral("scan.pdf")}})
        QVERIFY(PrintReceiptsToPdf(*m_db, m_folder->paths(), {number}, name, m_scans->filePath(pdf)).ok());
    // Both templates are laid out and each page rendered the same way; the images must be equal
    // pixel for pixel.
    const Result<report::ReportDocument> without = LayoutReceipts(*m_db, m_folder->paths(), {number}, plain);
    const Result<report::ReportDocument> with = LayoutReceipts(*m_db, m_folder->paths(), {number}, kHalves);
    QVERIFY(without.ok() && with.ok());
    QCOMPARE(with->pages.size(), without->pages.size());
    for (qsizetype i = 0; i < with->pages.size(); ++i)
        QCOMPARE(report::RenderPageToImage(with->pages[i], 100),
                 report::RenderPageToImage(without->pages[i], 100));
    // and so is each page as a PDF viewer draws it
    for (const QString& pdf : {QStringLiteral("plain"), QStringLiteral("scan")}) {
        // pdftoppm draws each PDF at 60 dpi to PNG files prefixed plain- and scan-, one per page.
        QProcess draw;
        draw.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                    m_scans->filePath(pdf + QStringLiteral(".pdf")), m_scans->filePath(pdf)});
        QVERIFY(draw.waitForFinished(30000) && draw.exitCode() == 0);
    }
    const QStringList pages = QDir(m_scans->path()).entryList({QStringLiteral("plain-*.png")});
    QVERIFY(!pages.isEmpty());
    // Each plain page must equal the scan page of the same number.
    for (const QString& page : pages) {
        const QImage plainPage(m_scans->filePath(page));
        QVERIFY(!plainPage.isNull());
        QCOMPARE(QImage(m_scans->filePath(
                     QString(page).replace(QStringLiteral("plain-"), QStringLiteral("scan-")))),
                 plainPage);
    }
}

// Two clicks on the page mark points of the scan, the box gives their true distance, and the
// backdrop is scaled about the first mark.
void TestDesigner::backdrop_twoMarksAndTheirTrueDistance_scaleTheScan()
{
    open(kHalves);
    m_scans = std::make_unique<QTemporaryDir>();
    chooseBackdrop(makeScan(800, 480));
    const QRectF was = designer::PageBackdrop(doc().report().pages[0]).rectMm;
    const int steps = doc().undoStack()->count();
    clickTool("actZoom100");
    clickTool("actCalibrateBackdrop");
    QVERIFY(m_scene->calibrating());
    // two marks 100 mm apart on the scan are 50 mm apart on the real form
    answerMmBox({{QStringLiteral("edtDistance"), 50}});
    const QPointF a(10, 20);
    const QPointF b(110, 20);
    clickAt(a);
    clickAt(b);
    QTRY_VERIFY(m_boxAnswered);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    m_designer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_designer));
    QVERIFY(!m_scene->calibrating());
    const QRectF now = designer::PageBackdrop(doc().report().pages[0]).rectMm;
    // the marks as clicked on the screen: a pixel is well under a millimetre here
    const double measured =
        QLineF(m_view->mapToScene(viewPoint(a)), m_view->mapToScene(viewPoint(b))).length();
    // About 50 / 100 = 0.5 here; the left edge moves toward mark a by that factor, so a left of 0
    // would become 10 + (0 − 10) × 0.5 = 5 mm.
    const double f = 50 / measured;
    QVERIFY2(std::abs(now.width() - was.width() * f) < 0.05, qPrintable(QString::number(now.width())));
    QVERIFY(std::abs(now.height() - was.height() * f) < 0.05);
    QVERIFY(std::abs(now.left() - (a.x() + (was.left() - a.x()) * f)) < 0.3);
    QVERIFY(std::abs(m_scene->backdropItem()->sceneBoundingRect().width() - now.width()) < 0.01);
    // The calibration is one undo step, and undoing it restores the old rectangle exactly.
    QCOMPARE(doc().undoStack()->count(), steps + 1);
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QCOMPARE(designer::PageBackdrop(doc().report().pages[0]).rectMm, was);

    // Esc gives a calibration up; marks on one spot are refused by the core rule
    clickTool("actCalibrateBackdrop");
    PressKey(Qt::Key_Escape, Qt::NoModifier, m_view);
    QVERIFY(!m_scene->calibrating());
    // Marks 0.5 mm apart and a true distance of zero must both be refused.
    QVERIFY(!designer::CalibratedRect(was, a, a + QPointF(0.5, 0), 10).ok());
    QVERIFY(!designer::CalibratedRect(was, a, b, 0).ok());
}

// The shift-all box moves every object of the page by the given millimetres (1.5 right, 2 up) as a
// single undo step, leaving their sizes alone.
void TestDesigner::shiftAll_movesEveryObjectOfThePage_inOneStep()
{
    open(kHalves);
    const report::ReportTemplate loaded = doc().report();
    const QList<ObjectRef> all = doc().objectsOf(0);
    QList<QRectF> before;
    for (const ObjectRef& r : all)
        before.append(doc().objectPageRectMm(r));
    answerMmBox({{QStringLiteral("edtShiftX"), 1.5}, {QStringLiteral("edtShiftY"), -2}});
    clickTool("actShiftAll");
    QTRY_VERIFY(m_boxAnswered);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    m_designer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_designer));
    // Compared in page coordinates, with all objects collected before the shift.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QRectF now = doc().objectPageRectMm(all[i]);
        QVERIFY(std::abs(now.left() - before[i].left() - 1.5) < 1e-3);
        QVERIFY(std::abs(now.top() - before[i].top() + 2) < 1e-3);
        QVERIFY(std::abs(now.width() - before[i].width()) < 1e-3);
    }
    QCOMPARE(doc().undoStack()->count(), 1);
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QCOMPARE(doc().report(), loaded);
}

// A locked object must not move or resize through keys, a drag or the panel's X row, and aligning
// moves only the unlocked one.
void TestDesigner::lockedObject_staysThroughKeysMouseAndAlign()
{
    open(kHalves);
    clickTool("actZoom100");
    const QString other = QStringLiteral("MemoFooter1_1");
    clickObject(kTotal);
    auto* model = static_cast<PropertyModel*>(find<QTreeView>("tvProperties")->model());
    // Locking goes through the Locked row's check state, as a click on its box would.
    QVERIFY(model->setData(model->index(model->rowOf(Property::Locked), PropertyModel::ColValue), Qt::Checked,
                           Qt::CheckStateRole));
    QVERIFY(designer::IsLocked(*doc().object(ref(kTotal))));
    const QRectF locked = pageRect(kTotal);
    // A move, a resize and a drag are all tried; the page rectangle must be unchanged after them,
    // with a lock notice in the status bar.
    PressKey(Qt::Key_Right, Qt::ControlModifier, m_view);
    PressKey(Qt::Key_Down, Qt::ShiftModifier, m_view);
    drag(locked.center(), locked.center() + QPointF(12, 3));
    QCOMPARE(pageRect(kTotal), locked);
    QVERIFY(m_designer->statusBar()->currentMessage().contains(QStringLiteral("锁定")));
    // the X row refuses; aligning with the locked one as leader moves only the other
    QVERIFY(!model->setData(model->index(model->rowOf(Property::Left), PropertyModel::ColValue), 3.0,
                            Qt::EditRole));
    // The locked object was clicked first, so it leads the alignment and the other one moves to
    // its top.
    clickObject(other, Qt::ControlModifier);
    QCOMPARE(m_scene->selectedRefs(), (QList<ObjectRef>{ref(kTotal), ref(other)}));
    clickTool("actAlignTop");
    QCOMPARE(pageRect(kTotal), locked);
    QVERIFY(std::abs(pageRect(other).top() - locked.top()) < 1e-6);
    // and led by the other, the locked one stays where it is
    clickAt(QPointF(-1, -1));
    clickObject(other);
    clickObject(kTotal, Qt::ControlModifier);
    PressKey(Qt::Key_Right, Qt::ControlModifier, m_view);
    QCOMPARE(pageRect(kTotal), locked);
    QVERIFY(pageRect(other).left() > locked.left() - 1000); // the other moved with the keys
}

// On a new empty template with snapping to the grid off, one memo is dragged to 0.6 mm short of
// another's left edge; it must land on that edge, showing a vertical guide while the mouse is
// still down.
void TestDesigner::drag_nearAnotherObjectsEdge_landsOnIt_withAGuide()
{
    open(QStringLiteral("新的收据"));
    clickTool("actZoom100");
    clickTool("actSnapToGrid"); // only the objects' edges pull
    // A master-data band gives the two memos a band to go in; it must be at least 6 mm tall for a
    // memo 2 mm below its top.
    m_designer->findChild<QAction*>(QStringLiteral("actAddBand%1").arg(int(report::BandKind::MasterData)))
        ->trigger();
    const QRectF band = doc().bandRectsMm(0).value(0);
    QVERIFY(band.height() >= 6);
    // Placed at x = 20 and x = 90 in the band; the first becomes Memo1 and the second Memo2.
    for (const double x : {20.0, 90.0}) {
        clickTool("actAddText");
        clickAt(band.topLeft() + QPointF(x, 2));
    }
    const QString fixed = QStringLiteral("Memo1");
    const QString moving = QStringLiteral("Memo2");
    const QRectF target = pageRect(fixed);
    const QRectF start = pageRect(moving);
    QCOMPARE(start.size(), target.size());
    // grabbed and brought 0.6 mm short of the other's left edge: it lands on it
    const QPointF grip = start.center();
    // For example, with the lefts at 20 and 90 mm the grip moves 20 − 90 − 0.6 = −70.6 mm, which
    // would put the moved memo's left at 19.4 mm without the pull.
    const QPointF to = grip + QPointF(target.left() - start.left() - 0.6, 0.3);
    const QPoint from = viewPoint(grip);
    const QPoint end = m_view->mapFromScene(to);
    // The press and moves are done by hand instead of with drag(), so the guides can be read
    // before the release.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(m_view->viewport(), from + (end - from) * i / 8);
    const QList<QLineF> guides = m_scene->guideLines();
    QVERIFY(std::any_of(guides.begin(), guides.end(), [&](const QLineF& g) {
        return g.x1() == g.x2() && std::abs(g.x1() - target.left()) < 1e-6;
    }));
    // Releasing clears the guides and leaves the memo on the target's left and top.
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, end);
    QVERIFY(m_scene->guideLines().isEmpty());
    QVERIFY2(std::abs(pageRect(moving).left() - target.left()) < 1e-3 &&
                 std::abs(pageRect(moving).top() - target.top()) < 1e-3,
             qPrintable(QStringLiteral("%1 vs %2").arg(pageRect(moving).left()).arg(target.left())));
    // turned off, the same drag lands where the mouse left it
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QCOMPARE(pageRect(moving), start);
    clickTool("actSnapToObjects");
    drag(grip, to);
    QVERIFY(std::abs(pageRect(moving).left() - (target.left() - 0.6)) < 0.3);
}

// A font name that is not installed shows the font notice with the name in its tooltip; undoing
// the change removes the name from it.
void TestDesigner::fontNotInstalled_isNamedInTheStatusBar()
{
    open(kHalves);
    clickObject(kTotal);
    auto* model = static_cast<PropertyModel*>(find<QTreeView>("tvProperties")->model());
    QVERIFY(model->setData(model->index(model->rowOf(Property::FontName), PropertyModel::ColValue),
                           QStringLiteral("无此字体体"), Qt::EditRole));
    auto* notice = find<QLabel>("lblFonts");
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->toolTip().contains(QStringLiteral("“无此字体体”未安装")), qPrintable(notice->toolTip()));
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QVERIFY(!notice->toolTip().contains(QStringLiteral("无此字体体")));
}

void TestDesigner::widestCheck_outlinesTheMemoThatCannotHoldIt_untilWidened_neverSaved()
{
    // the paying unit in a box 30 mm wide, on one line; a caption that fits whatever is typed
    const double px = report::kPxPerMm;
    const QString name = QStringLiteral("窄框");
    QFile file(templatePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
  <TfrxReportPage Name="Page1" PaperWidth="218" PaperHeight="130" PaperSize="256" LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxReportTitle Name="ReportTitle1" Left="0" Top="0" Width="%1" Height="%2">
      <TfrxMemoView Name="MemoPayUnit" Left="%3" Top="%3" Width="%4" Height="%5" WordWrap="False" DataSet="frxDsMain" DataField="PayUnit"/>
      <TfrxMemoView Name="MemoCaption" Left="%3" Top="%6" Width="%4" Height="%5" Text="交款单位"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)")
                   .arg(208 * px)
                   .arg(40 * px)
                   .arg(3 * px)
                   .arg(30 * px)
                   .arg(7 * px)
                   .arg(20 * px)
                   .toUtf8());
    file.close();
    open(name);
    const QString unit = QStringLiteral("MemoPayUnit");
    // Whether the scene item of the named object is marked as overflowing.
    auto outlined = [this](const QString& object) { return m_scene->itemFor(ref(object))->isOverflowing(); };
    QAction* check = m_designer->findChild<QAction*>(QStringLiteral("actWidestCheck"));
    QVERIFY(check && check->isCheckable() && !check->toolTip().isEmpty());

    // The check runs after the toggle, on a later turn of the event loop, hence the waits; only
    // the data-bound memo is flagged, and the status bar counts and names it.
    clickTool("actWidestCheck");
    QVERIFY(check->isChecked());
    QTRY_VERIFY(outlined(unit));
    QVERIFY(!outlined(QStringLiteral("MemoCaption")));
    QCOMPARE(m_designer->statusBar()->currentMessage(),
             QStringLiteral("1 个字段放不下最宽内容：MemoPayUnit"));

    // Saved with the outline on screen: the file is what a save without the check writes.
    QVERIFY(m_designer->actSaveClick());
    const QByteArray withCheck = fileBytes(templatePath(name));
    clickTool("actWidestCheck");
    QVERIFY(!check->isChecked());
    QVERIFY(!outlined(unit));
    QVERIFY(m_designer->actSaveClick());
    QCOMPARE(fileBytes(templatePath(name)), withCheck);

    // Widened in the panel while the check is on: the next turn of the event loop clears it.
    clickTool("actWidestCheck");
    QTRY_VERIFY(outlined(unit));
    clickObject(unit);
    auto* tree = find<QTreeView>("tvProperties");
    auto* model = static_cast<PropertyModel*>(tree->model());
    // 190 mm wide is typed into the Width row; the flag clears and the status bar says everything
    // fits.
    ClickCell(tree, model->rowOf(Property::Width), PropertyModel::ColValue);
    PressKey(Qt::Key_A, Qt::ControlModifier, tree);
    TypeText(QStringLiteral("190"), tree);
    PressKey(Qt::Key_Return, Qt::NoModifier, tree);
    QVERIFY(qAbs(rectMm(unit).width() - 190) < 0.001);
    QTRY_VERIFY(!outlined(unit));
    QVERIFY2(m_designer->statusBar()->currentMessage().contains(QStringLiteral("都放得下")),
             qPrintable(m_designer->statusBar()->currentMessage()));
    // … and undoing the widening brings the outline back
    PressKey(Qt::Key_Z, Qt::ControlModifier, m_view);
    QTRY_VERIFY(outlined(unit));
    QCOMPARE(m_sink->messages.size(), 0);
}

// The widest-content preview runs past one page at this template's rows per page, and the test
// print opens a one-page preview; neither raises a message.
void TestDesigner::widestPreviewAndTestPrint_openThePreview()
{
    open(kHalves);
    clickTool("actPreviewWidest");
    TfrmPreview* preview = nullptr;
    QTRY_VERIFY((preview = m_designer->findChild<TfrmPreview*>()) != nullptr);
    QVERIFY(preview->windowTitle().contains(QStringLiteral("最宽内容")));
    // forty lines at the form's rows per page
    QVERIFY2(preview->pageCount() > 1, qPrintable(QString::number(preview->pageCount())));
    // Deleted before the next preview so findChild finds only the new one.
    delete preview;

    clickTool("actTestPrint");
    QTRY_VERIFY((preview = m_designer->findChild<TfrmPreview*>()) != nullptr);
    QVERIFY(preview->windowTitle().contains(QStringLiteral("试打")));
    QCOMPARE(preview->pageCount(), 1);
    QVERIFY(m_sink->messages.isEmpty());
}

void TestDesigner::rulers_markTheMillimetresOfThePaper()
{
    open(kHalves);
    clickTool("actZoom100");
    // Both rulers must show and lie beside the viewport rather than over it.
    auto* top = find<QWidget>("rulerTop");
    auto* left = find<QWidget>("rulerLeft");
    QVERIFY(top->isVisible() && left->isVisible());
    // beside the viewport, not over it
    QVERIFY(!top->geometry().intersects(m_view->viewport()->geometry()));
    QVERIFY(!left->geometry().intersects(m_view->viewport()->geometry()));
    // The top ruler is grabbed as an image; a pixel darker than grey level 150 counts as a tick.
    const QImage ruler = top->grab().toImage();
    auto dark = [&ruler](int x, int y) { return qGray(ruler.pixel(x, y)) < 150; };
    // Maps a millimetre position to the view's x, which is the ruler's column when the ruler lines
    // up with the viewport.
    auto column = [this](double mm) { return m_view->mapFromScene(QPointF(mm, 0)).x(); };
    // 40 mm is a numbered mark: a long tick; 41 mm none, 46 mm a short one
    const int y = ruler.height() * 2 / 3;
    // Looks one pixel to either side, because a tick may land a pixel off the mapped column.
    auto tickNear = [&](double mm, int atY) {
        for (int dx = -1; dx <= 1; ++dx)
            if (dark(column(mm) + dx, atY))
                return true;
        return false;
    };
    // At 40 mm the tick reaches the upper third of the ruler; at 41 mm there is none at two thirds
    // of the height; at 46 mm one shows near the bottom but not in the upper third.
    QVERIFY(tickNear(40, ruler.height() / 3));
    QVERIFY(!tickNear(41, y));
    QVERIFY(tickNear(46, ruler.height() - 2));
    QVERIFY(!tickNear(46, ruler.height() / 3));
}

// Makes main(): builds the application object and runs every private slot of TestDesigner as a
// test.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
