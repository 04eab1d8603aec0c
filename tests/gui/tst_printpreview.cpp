/*
 * Drives the receipt preview window end to end. Each test stores a receipt in a fresh database,
 * lays it out with the thirds template, opens a TfrmPreview on the result and clicks its controls
 * by object name. TestChooser answers the print and save dialogs, and RecordingSink collects the
 * messages the window reports. The PDFs it writes are checked with the pdfinfo and pdftotext
 * tools. init builds the sink, chooser, folder and database before each test; cleanup deletes the
 * window first, then the rest in reverse order, while m_out lasts as long as the test object.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestChooser.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "gui/report/ReportPageView.h"
#include "gui/report/TfrmPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace lanshi;
using namespace lanshi::test;

namespace {
// Name of the layout template used by every preview here; the last test passes the same text as a
// literal to LayoutReceipts.
const QString kThirds = QStringLiteral("三等分（固定行数）");
} // namespace

/// The preview window: navigation, zoom, printing through the dialog and export to PDF.
class TestPrintPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void navigation_walksThePagesAndStopsAtTheEnds();
    void zoom_fitWidthFitPageAndSteps();
    void fitWidth_fillsTheViewAsShownAndAfterAResize_data();
    void fitWidth_fillsTheViewAsShownAndAfterAResize();
    void print_goesToTheChosenPrinterAtTheFormsSize_withoutCalibrationForAFile();
    void print_cancelled_printsNothing();
    void exportPdf_writesTheChosenFile_cancelWritesNothing();
    void exportPdf_unwritableFolder_saysSoInChinese();
    void escape_closesTheWindow();
    void realBoxes_cutValues_areNamedInTheNoticeLine_andPrintOrExportAskFirst();

private:
    /// Opens the preview of a receipt of that many lines, at the window size given (or its own).
    void openPreview(int lines, QSize size = {});
    /// The paper fills the width of the scroll area's view, less the desk's margins, and the view
    /// needs no sideways scrolling.
    void verifyFittedToWidth();
    // Looks a control up among all of the preview's descendants by object name, so the tests
    // depend on the window's object names rather than on its widget tree.
    template <typename T> T* find(const char* name) const
    {
        T* w = m_preview->findChild<T*>(QLatin1String(name));
        // qFatal aborts the whole run rather than failing one test: a renamed control stops every
        // later test too.
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString pdfInfo(const QString& pdf) const;
    QString pdfText(const QString& pdf) const;

    // Recreated by init for each test, so message counts always start at zero.
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestChooser> m_chooser;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    // QPointer turns null once the window is destroyed, which the Escape test relies on and which
    // keeps cleanup's delete harmless.
    QPointer<TfrmPreview> m_preview;
    // Not reset between tests: files written by one test stay until the test object is destroyed.
    QTemporaryDir m_out;
};

void TestPrintPreview::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_chooser = std::make_unique<TestChooser>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    // The database lives in the per-test folder, so receipt numbers such as YL-0001 never collide
    // across tests.
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // Written into this test's config before openPreview passes that config to AddReceipt.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", m_folder->config()));
}

void TestPrintPreview::cleanup()
{
    // Runs before the database is reset, since the preview may still hold data tied to it;
    // deleting a null QPointer after Escape has closed the window does nothing.
    delete m_preview;
    m_db.reset();
    m_folder.reset();
    m_chooser.reset();
    m_sink.reset();
}

void TestPrintPreview::openPreview(int count, QSize size)
{
    EntryLines lines;
    // Each line costs 10.00, so the header totals below are 10 × count, e.g. 200.00 for 20 lines.
    for (int i = 0; i < count; ++i)
        lines[size_t(i)] = {QStringLiteral("瓷砖%1号").arg(i + 1),
                            QStringLiteral("箱"),
                            QStringLiteral("1"),
                            QStringLiteral("10"),
                            QStringLiteral("10.00"),
                            QString()};
    ReceiptEntryHeader h;
    h.receiptNO = QStringLiteral("YL-0001");
    h.date = QDate(2015, 9, 13);
    h.time = QTime(9, 30);
    h.totalText = MoneyText(10.0 * count);
    h.totalBigText = AmountToCapitals(10.0 * count);
    // The receipt must be stored first: LayoutReceipts reads it back from the database by number.
    const Result<SavedReceipt> saved = AddReceipt(*m_db, {m_folder->config(), h.date}, h, lines);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    Result<report::ReportDocument> document =
        LayoutReceipts(*m_db, m_folder->paths(), {h.receiptNO}, kThirds);
    QVERIFY2(document.ok(), qPrintable(document.error()));
    // The preview takes the laid-out document by move and has no parent, so cleanup owns its
    // deletion.
    m_preview =
        new TfrmPreview(std::move(document).value(), QStringLiteral("收据 YL-0001"), kThirds, m_folder->config());
    // An invalid default QSize leaves the window at its own size.
    if (size.isValid())
        m_preview->resize(size);
    m_preview->show();
    // Waits until the window is on screen so that layout, and with it the fit-to-width zoom, has
    // run before any check.
    QVERIFY(QTest::qWaitForWindowExposed(m_preview));
}

QString TestPrintPreview::pdfInfo(const QString& pdf) const
{
    // Blocks up to 30 s and returns only standard output; if the tool is missing or fails, the
    // result is empty and the callers' regex checks fail with it printed.
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString TestPrintPreview::pdfText(const QString& pdf) const
{
    QProcess p;
    // -bbox writes each word with its xMin and yMin in points, which the print test compares
    // between two PDFs.
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestPrintPreview::navigation_walksThePagesAndStopsAtTheEnds()
{
    openPreview(20); // three pages of eight rows
    QCOMPARE(m_preview->pageCount(), 3);
    auto* label = find<QLabel>("lblPage");
    QCOMPARE(label->text(), QStringLiteral("第 1 / 3 页"));
    // On page one, both backward buttons start disabled.
    QVERIFY(!find<QToolButton>("btnPriorPage")->isEnabled());
    QVERIFY(!find<QToolButton>("btnFirstPage")->isEnabled());

    QTest::mouseClick(find<QToolButton>("btnNextPage"), Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("第 2 / 3 页"));
    QTest::mouseClick(find<QToolButton>("btnLastPage"), Qt::LeftButton);
    // currentPage counts from zero, so 2 is the third and last page.
    QCOMPARE(m_preview->currentPage(), 2);
    QVERIFY(!find<QToolButton>("btnNextPage")->isEnabled());
    // PageUp from index 2 steps back to index 1, which the label shows as page 2 of 3.
    QTest::keyClick(m_preview, Qt::Key_PageUp);
    QCOMPARE(label->text(), QStringLiteral("第 2 / 3 页"));
    QTest::mouseClick(find<QToolButton>("btnFirstPage"), Qt::LeftButton);
    QCOMPARE(m_preview->currentPage(), 0);
    // PageDown from the first page moves one page forward, as the Next button does.
    QTest::keyClick(m_preview, Qt::Key_PageDown);
    QCOMPARE(m_preview->currentPage(), 1);
}

void TestPrintPreview::zoom_fitWidthFitPageAndSteps()
{
    openPreview(1);
    m_preview->resize(900, 700);
    // Lets the resize be laid out before the widths are read.
    QCoreApplication::processEvents();
    auto* zoom = find<QComboBox>("cbZoom");
    auto* view = find<ReportPageView>("pbPage");
    auto* scroll = find<QScrollArea>("scrPages");

    // Fit width is the zoom a new preview starts in.
    QCOMPARE(zoom->currentIndex(), int(TfrmPreview::FitWidth));
    // The paper fills the width without a horizontal scroll bar.
    QVERIFY(view->width() <= scroll->viewport()->width());
    // The 40 px allowance covers the desk margins around the paper.
    QVERIFY(view->width() >= scroll->viewport()->width() - 40);

    // Fit page must keep the paper inside the viewport both ways.
    zoom->setCurrentIndex(TfrmPreview::FitPage);
    QVERIFY(view->height() <= scroll->viewport()->height());
    QVERIFY(view->width() <= scroll->viewport()->width());

    zoom->setCurrentIndex(TfrmPreview::Zoom100);
    QCOMPARE(m_preview->zoom(), 1.0);
    const int trueWidth = view->width();
    QTest::mouseClick(find<QToolButton>("btnZoomIn"), Qt::LeftButton);
    // One step up from 100% is 150%, and the combo box shows the same value.
    QCOMPARE(m_preview->zoom(), 1.5);
    QCOMPARE(zoom->currentText(), QStringLiteral("150%"));
    QVERIFY(view->width() > trueWidth);
    QTest::mouseClick(find<QToolButton>("btnZoomOut"), Qt::LeftButton);
    QTest::mouseClick(find<QToolButton>("btnZoomOut"), Qt::LeftButton);
    // Two steps down from 150% land on 75%.
    QCOMPARE(m_preview->zoom(), 0.75);
    // At 100% the paper is the form's true width on this screen.
    zoom->setCurrentIndex(TfrmPreview::Zoom100);
    // At 100% the paper is 218 mm at the screen's logical DPI, e.g. at 96 dpi 218 × 96 / 25.4 =
    // 823.9, rounded to 824 px, plus kMargin on each side.
    QCOMPARE(view->width() - 2 * ReportPageView::kMargin, qRound(218 * view->logicalDpiX() / 25.4));
}

void TestPrintPreview::verifyFittedToWidth()
{
    auto* view = find<ReportPageView>("pbPage");
    auto* scroll = find<QScrollArea>("scrPages");
    // Both widths drop the two desk margins, so the check compares paper against free room.
    const int paper = view->width() - 2 * ReportPageView::kMargin;
    const int room = scroll->viewport()->width() - 2 * ReportPageView::kMargin;
    // One pixel of slack absorbs rounding of the fitted zoom; e.g. a 1200 px viewport gives room
    // 1200 − 2·kMargin.
    QVERIFY2(qAbs(paper - room) <= 1, qPrintable(QStringLiteral("paper %1 px, room %2 px").arg(paper).arg(room)));
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    // The combo box must still say fit width, not a fixed percentage that happens to match.
    QCOMPARE(find<QComboBox>("cbZoom")->currentText(), QStringLiteral("适合宽度"));
}

void TestPrintPreview::fitWidth_fillsTheViewAsShownAndAfterAResize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("resized");
    // The two rows swap sizes, so both a shrink and a growth after first show are covered.
    QTest::newRow("1600×1000") << QSize(1600, 1000) << QSize(1366, 768);
    QTest::newRow("1366×768") << QSize(1366, 768) << QSize(1600, 1000);
}

void TestPrintPreview::fitWidth_fillsTheViewAsShownAndAfterAResize()
{
    QFETCH(QSize, size);
    QFETCH(QSize, resized);
    openPreview(5, size);
    // As first shown, before anything else happens.
    verifyFittedToWidth();
    // When LANSHI_SHOTS names a folder, a screenshot is saved there as e.g.
    // print-preview-1600x1000.png.
    if (!qEnvironmentVariableIsEmpty("LANSHI_SHOTS"))
        m_preview->grab().save(QStringLiteral("%1/print-preview-%2x%3.png")
                                   .arg(qEnvironmentVariable("LANSHI_SHOTS"))
                                   .arg(size.width())
                                   .arg(size.height()));
    m_preview->resize(resized);
    // The resize must be handled before the fit is checked again.
    QCoreApplication::processEvents();
    verifyFittedToWidth();
}

void TestPrintPreview::print_goesToTheChosenPrinterAtTheFormsSize_withoutCalibrationForAFile()
{
    // A calibration for a printer of that name would move the print; a file gets none.
    QVERIFY(WritePrinterOffset(m_folder->config(), QString(), {15, 15}).ok());
    // Three lines fit on one page.
    openPreview(3);
    // With printToFile set, the chooser's print dialog prints to that PDF.
    m_chooser->printToFile = m_out.filePath("printed.pdf");
    QTest::mouseClick(find<QPushButton>("btnPrint"), Qt::LeftButton);
    QCOMPARE(m_chooser->printDialogs, 1);
    // A successful print reports no message.
    QVERIFY(m_sink->messages.isEmpty());
    const QString info = pdfInfo(m_chooser->printToFile);
    // 218 × 130 mm is 617.95 × 368.5 points.
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY2(qAbs(size.captured(1).toDouble() - 617.95) < 1.5, qPrintable(info));
    QVERIFY2(qAbs(size.captured(2).toDouble() - 368.5) < 1.5, qPrintable(info));

    const QString exported = m_out.filePath("exported.pdf");
    m_chooser->saveFile = exported;
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    // The same words at the same places as the PDF export, which is never calibrated.
    const QRegularExpression number("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>[^<]*YL-0001</word>");
    const QRegularExpressionMatch printedAt = number.match(pdfText(m_chooser->printToFile));
    const QRegularExpressionMatch exportedAt = number.match(pdfText(exported));
    QVERIFY(printedAt.hasMatch() && exportedAt.hasMatch());
    // A 15 mm calibration would shift the word by about 42.5 pt, far beyond the 1 pt allowed.
    QVERIFY(qAbs(printedAt.captured(1).toDouble() - exportedAt.captured(1).toDouble()) < 1.0);
    QVERIFY(qAbs(printedAt.captured(2).toDouble() - exportedAt.captured(2).toDouble()) < 1.0);
}

void TestPrintPreview::print_cancelled_printsNothing()
{
    openPreview(1);
    // printToFile is left empty here, so the chooser's print dialog is cancelled.
    QTest::mouseClick(find<QPushButton>("btnPrint"), Qt::LeftButton);
    QCOMPARE(m_chooser->printDialogs, 1);
    QVERIFY(m_sink->messages.isEmpty());
    // Cancelling neither reports anything nor closes the preview.
    QVERIFY(m_preview->isVisible());
}

void TestPrintPreview::exportPdf_writesTheChosenFile_cancelWritesNothing()
{
    // Ten lines make two pages: eight rows, then two.
    openPreview(10);
    // Nothing exported yet: the home folder, the file named after the receipt.
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    QCOMPARE(m_chooser->fileDialogs, 1);
    // The proposed name is the window title passed to TfrmPreview plus .pdf.
    QCOMPARE(m_chooser->proposedFile, QDir(QDir::homePath()).filePath(QStringLiteral("收据 YL-0001.pdf")));
    // A cancelled save dialog reports nothing.
    QVERIFY(m_sink->messages.isEmpty());

    const QString folder = m_out.filePath(QStringLiteral("票据"));
    QVERIFY(QDir().mkpath(folder));
    m_chooser->saveFile = QDir(folder).filePath(QStringLiteral("导出")); // the extension is added
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    const QString file = QDir(folder).filePath(QStringLiteral("导出.pdf"));
    // The file is written with .pdf appended to the chosen name.
    QVERIFY(QFile::exists(file));
    // Two pages, as ten lines at eight rows per page give.
    QVERIFY(pdfInfo(file).contains(QRegularExpression("Pages:\\s+2\\n")));
    QCOMPARE(m_sink->messages.size(), 1);
    // A successful export reports one Done message.
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Done);
    // The folder just used is proposed next, while it exists; gone, the home folder again.
    m_chooser->saveFile.clear();
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    QCOMPARE(m_chooser->proposedFile, QDir(folder).filePath(QStringLiteral("收据 YL-0001.pdf")));
    // With the folder deleted, the next proposal falls back to the home folder.
    QVERIFY(QDir(folder).removeRecursively());
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    QCOMPARE(m_chooser->proposedFile, QDir(QDir::homePath()).filePath(QStringLiteral("收据 YL-0001.pdf")));
    // Neither cancelled dialog added a message.
    QCOMPARE(m_sink->messages.size(), 1);
}

void TestPrintPreview::exportPdf_unwritableFolder_saysSoInChinese()
{
    openPreview(1);
    // Neither the folders nor the file exist, so the write must fail.
    const QString missing = m_out.filePath(QStringLiteral("no/such/folder/x.pdf"));
    m_chooser->saveFile = missing;
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Error);
    // The path in the message uses the platform's native separators.
    QCOMPARE(m_sink->messages.at(0).text,
             QStringLiteral("无法写入 %1：文件夹不存在或没有写入权限。请选择其他文件夹。")
                 .arg(QDir::toNativeSeparators(missing)));
    // A failed export leaves no partial file behind.
    QVERIFY(!QFile::exists(missing));
    // A failed export is no folder to propose.
    m_chooser->saveFile.clear();
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    // The missing folder is not remembered; the proposal starts from the home folder.
    QVERIFY(m_chooser->proposedFile.startsWith(QDir::homePath()));

    // The same file chosen in the print dialog ("打印到文件") is told the same way.
    m_chooser->printToFile = missing;
    QTest::mouseClick(find<QPushButton>("btnPrint"), Qt::LeftButton);
    // The print path reports the unwritable file too, with exactly the same text.
    QCOMPARE(m_sink->messages.size(), 2);
    QCOMPARE(m_sink->messages.at(1).text, m_sink->messages.at(0).text);
}

void TestPrintPreview::escape_closesTheWindow()
{
    openPreview(1);
    QTest::keyClick(m_preview, Qt::Key_Escape);
    // QTRY_VERIFY retries until its timeout, so destruction later in the event loop still passes;
    // QPointer nulls itself then.
    QTRY_VERIFY(m_preview.isNull()); // closed and deleted
}

// The slot defined after this macro is still declared in the class, so it runs like the others.
QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"

void TestPrintPreview::realBoxes_cutValues_areNamedInTheNoticeLine_andPrintOrExportAskFirst()
{
    // lines[1] stays empty and is not stored, which is why lines[2] becomes the second stored
    // line.
    EntryLines lines;
    lines[0] = {QStringLiteral("瓷砖"), QStringLiteral("箱"), QStringLiteral("1"), QStringLiteral("10"),
                QStringLiteral("10.00"), QString()};
    // A unit far longer than its column holds, even at the smallest size.
    lines[2] = {QStringLiteral("勾缝剂"), QString(40, QChar(u'鑫')), QStringLiteral("2"), QStringLiteral("5"),
                QStringLiteral("10.00"), QString()};
    ReceiptEntryHeader h;
    h.receiptNO = QStringLiteral("YL-0002");
    h.date = QDate(2015, 9, 13);
    h.time = QTime(9, 30);
    // Two lines of 10.00 each give 20.00.
    h.totalText = QStringLiteral("20.00");
    h.totalBigText = AmountToCapitals(20);
    QVERIFY(AddReceipt(*m_db, {m_folder->config(), h.date}, h, lines).ok());
    Result<report::ReportDocument> document =
        LayoutReceipts(*m_db, m_folder->paths(), {h.receiptNO}, QStringLiteral("三等分（固定行数）"));
    QVERIFY2(document.ok(), qPrintable(document.error()));
    m_preview = new TfrmPreview(std::move(document).value(), QStringLiteral("收据 YL-0002"), kThirds, m_folder->config());
    m_preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_preview));

    auto* notice = find<QLabel>("lblNotice");
    // The notice line is visible only because a value does not fit its box.
    QVERIFY(notice->isVisible());
    // The second stored line, named by its column's caption.
    QCOMPARE(notice->text(), QStringLiteral("第 2 行的单位放不下，打印时会被截断"));

    // With the recording sink gone and a RealBoxes in scope, questions appear as real message
    // boxes, which the closer captures.
    m_sink.reset();
    RealBoxes realBoxes;
    MessageBoxCloser closer; // Enter: 否
    m_chooser->saveFile = m_out.filePath("cut.pdf");
    // Both export and print ask first; the closer's Enter takes the default No, so neither goes
    // ahead.
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("btnPrint"), Qt::LeftButton);
    // One box for the export, one for the print.
    QCOMPARE(closer.boxes.size(), 2);
    for (const MessageBoxCloser::Box& box : closer.boxes) {
        QVERIFY(box.text.startsWith(QStringLiteral("第 2 行的单位放不下")));
        QCOMPARE(box.defaultButton, QStringLiteral("否"));
    }
    // Answering No stops the export before the file dialog result is used.
    QVERIFY(!QFile::exists(m_out.filePath("cut.pdf")));
    // Answering No stops printing before any print dialog opens.
    QCOMPARE(m_chooser->printDialogs, 0);
    // After the closer is told to click 是, the next export goes ahead and writes the file.
    closer.clickButton(QStringLiteral("是"));
    QTest::mouseClick(find<QPushButton>("btnExportPdf"), Qt::LeftButton);
    QVERIFY(QFile::exists(m_out.filePath("cut.pdf")));
}
