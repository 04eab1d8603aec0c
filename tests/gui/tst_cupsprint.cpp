#include "PrivateCups.h"
#include "RecordingSink.h"
#include "TestChooser.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/report/ReportPainter.h"
#include "gui/common/AppContext.h"
#include "gui/receipts/TfrmPrint.h"
#include "gui/report/ReportPrinter.h"
#include "gui/report/TfrmPreview.h"

#include <QComboBox>
#include <QLineF>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi;
using lanshi::test::PrivateCups;
using lanshi::test::RecordingSink;
using lanshi::test::TestChooser;
using lanshi::test::TestFolder;

namespace {
const QString kThirds = QStringLiteral("三等分（固定行数）");
/// A second queue, listed before the test queue, which is the system's default.
const QString kOtherQueue = QStringLiteral("lanshi_other");
constexpr double kPointsPerMm = 72.0 / 25.4;
} // namespace

/// The print path as far as a real print system: a receipt printed through the program's printer
/// code reaches a CUPS queue of the test's own, and what the queue writes is read back.
class TestCupsPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void receipt_reachesTheQueue_atTheFormsSizeWithNumberAndCapitals();
    void calibration_movesThePrintByTheOffset();
    void lastPrinter_isProposedForItsTemplate_aGoneOneFallsBackToTheDefault();

private:
    /// Prints the receipt on the test queue and gives the queue's output as a PDF file.
    QString printToQueue(PrinterOffset offset, const QString& name);
    QString run(const QString& program, const QStringList& arguments);
    /// The position in millimetres of the first word of the page that is exactly this text.
    QPointF wordPosition(const QString& pdf, const QString& word);

    std::unique_ptr<PrivateCups> m_cups;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    QTemporaryDir m_out;
    QString m_receiptNO;
    QString m_capitals;
};

void TestCupsPrint::initTestCase()
{
    for (const char* tool : {"pdfinfo", "pdftotext"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("找不到 %1：请先运行 scripts/install-deps.sh").arg(QLatin1String(tool))));
    }
    m_cups = std::make_unique<PrivateCups>();
    if (!m_cups->start())
        QFAIL(qPrintable(QStringLiteral("测试用打印系统无法启动: ") + m_cups->error()));
    // The program's print code reaches the private daemon only: libcups reads this on first use.
    qputenv("CUPS_SERVER", m_cups->socket().toLocal8Bit());
    QVERIFY2(m_cups->addQueue(kOtherQueue), qPrintable(m_cups->error()));
    int exitCode = -1;
    m_cups->run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), PrivateCups::queueName()}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(m_cups->error()));
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(PrivateCups::queueName()),
             qPrintable(QPrinterInfo::availablePrinterNames().join(", ")));

    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", m_folder->config()));
    EntryLines lines;
    lines[0] = {QStringLiteral("抛光砖"), QStringLiteral("箱"),     QStringLiteral("3"),
                QStringLiteral("45.5"),   QStringLiteral("136.50"), QString()};
    ReceiptEntryHeader h;
    h.receiptNO = QStringLiteral("CUPS-0007");
    h.date = QDate(2015, 9, 13);
    h.time = QTime(10, 24);
    h.payUnit = QStringLiteral("明远贸易");
    h.totalText = QStringLiteral("136.50");
    h.totalBigText = AmountToCapitals(136.5);
    m_capitals = h.totalBigText;
    const Result<SavedReceipt> saved = AddReceipt(*m_db, {m_folder->config(), h.date}, h, lines);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    m_receiptNO = saved->header.receiptNO;
}

void TestCupsPrint::cleanupTestCase()
{
    m_db.reset();
    m_folder.reset();
    m_cups.reset(); // stops the daemon by its process id
}

QString TestCupsPrint::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("%1 did not finish").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString TestCupsPrint::printToQueue(PrinterOffset offset, const QString& name)
{
    QFile::remove(m_cups->jobFile());
    const Result<report::ReportDocument> document =
        LayoutReceipts(*m_db, m_folder->paths(), {m_receiptNO}, kThirds);
    if (!document)
        return QStringLiteral("layout: ") + document.error();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(PrivateCups::queueName());
    PreparePrinter(printer, document.value(), m_receiptNO);
    const Status printed = PrintDocument(printer, document.value(), offset);
    if (!printed)
        return QStringLiteral("print: ") + printed.error();
    if (!m_cups->waitForJob(30000))
        return m_cups->error();
    const QString pdf = m_out.filePath(name + QStringLiteral(".pdf"));
    QFile::copy(m_cups->jobFile(), pdf);
    return pdf;
}

QPointF TestCupsPrint::wordPosition(const QString& pdf, const QString& word)
{
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>[^<]*%1</word>")
            .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).toDouble() / kPointsPerMm, m.captured(2).toDouble() / kPointsPerMm};
}

void TestCupsPrint::receipt_reachesTheQueue_atTheFormsSizeWithNumberAndCapitals()
{
    const QString pdf = printToQueue({}, QStringLiteral("plain"));
    QVERIFY2(QFileInfo(pdf).isFile(), qPrintable(pdf));

    // The form's own size, not A4 or Letter: 218 × 130 mm is 617.95 × 368.5 points.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY2(qAbs(size.captured(1).toDouble() / kPointsPerMm - 218) < 1.0, qPrintable(info));
    QVERIFY2(qAbs(size.captured(2).toDouble() / kPointsPerMm - 130) < 1.0, qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));

    // The print keeps its true size: the number and the total stand where the engine's own PDF of
    // the receipt puts them, to half a millimetre, and not scaled towards the page's corner.
    const Result<report::ReportDocument> document =
        LayoutReceipts(*m_db, m_folder->paths(), {m_receiptNO}, kThirds);
    QVERIFY(document.ok());
    const QString reference = m_out.filePath(QStringLiteral("reference.pdf"));
    QVERIFY(report::RenderToPdf(document.value(), reference).ok());
    for (const QString& word : {m_receiptNO, QStringLiteral("136.50")}) {
        const QPointF printed = wordPosition(pdf, word);
        const QPointF laidOut = wordPosition(reference, word);
        QVERIFY2(printed.x() > 0 && laidOut.x() > 0, qPrintable(word));
        QVERIFY2(QLineF(printed, laidOut).length() < 0.5,
                 qPrintable(QStringLiteral("%1: %2,%3 mm instead of %4,%5 mm")
                                .arg(word)
                                .arg(printed.x())
                                .arg(printed.y())
                                .arg(laidOut.x())
                                .arg(laidOut.y())));
    }

    QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(m_receiptNO), qPrintable(text));
    // The printer's own PDF names a few ideographs by the radical drawn with the same glyph
    // (角 as ⻆); the paper shows the same glyph either way.
    text = text.normalized(QString::NormalizationForm_KC).replace(QChar(0x2EC6), QChar(0x89D2));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(text.contains(m_capitals), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("136.50")), qPrintable(text));
}

void TestCupsPrint::calibration_movesThePrintByTheOffset()
{
    const QString plain = printToQueue({}, QStringLiteral("before"));
    const QString moved = printToQueue({6.0, -4.0}, QStringLiteral("after"));
    const QPointF at = wordPosition(plain, m_receiptNO);
    const QPointF shifted = wordPosition(moved, m_receiptNO);
    QVERIFY2(at.x() > 0 && shifted.x() > 0, qPrintable(plain + " " + moved));
    // The text keeps its true size and only moves: 6 mm right and 4 mm up.
    QVERIFY2(qAbs(shifted.x() - at.x() - 6.0) < 0.5, qPrintable(QString::number(shifted.x() - at.x())));
    QVERIFY2(qAbs(shifted.y() - at.y() + 4.0) < 0.5, qPrintable(QString::number(shifted.y() - at.y())));
}

void TestCupsPrint::lastPrinter_isProposedForItsTemplate_aGoneOneFallsBackToTheDefault()
{
    QCOMPARE(QPrinterInfo::defaultPrinterName(), PrivateCups::queueName());
    RecordingSink sink;
    TestChooser chooser;
    const QString ini = m_folder->config();

    // The clerk prints from the entry window on the other queue.
    const QDateTime now(QDate(2015, 9, 13), QTime(11, 0));
    AppContext context{m_folder->paths(), m_db.get(), Session{"clerk", QStringLiteral("管理员")},
                       [now] { return now; }};
    {
        TfrmPrint window(context);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QComboBox*>(QStringLiteral("cbTemplate"))->setCurrentText(kThirds);
        auto* list = window.findChild<QTableView*>(QStringLiteral("sgList"));
        QVERIFY(list->model()->rowCount() > 0);
        list->selectRow(0);
        QFile::remove(m_cups->jobFile());
        chooser.printOn = kOtherQueue;
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnPrintReceipt")), Qt::LeftButton);
        QVERIFY2(m_cups->waitForJob(30000), qPrintable(m_cups->error()));
        QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.messages.value(0).text));
        QCOMPARE(chooser.offeredPrinter, PrivateCups::queueName());
        QCOMPARE(ReadLastPrinter(ini, kThirds), kOtherQueue);
    }

    // The next print of that template, from the preview, proposes it; another template the
    // system's default. The dialogs are cancelled.
    chooser.printOn.clear();
    const struct {
        QString templateName;
        QString stored;
        QString proposed;
    } cases[] = {{kThirds, kOtherQueue, kOtherQueue},
                 {QStringLiteral("A4纸张（固定行数）"), QString(), PrivateCups::queueName()},
                 {kThirds, QStringLiteral("已经拆掉的打印机"), PrivateCups::queueName()}};
    for (const auto& c : cases) {
        if (!c.stored.isEmpty())
            QVERIFY(WriteLastPrinter(ini, c.templateName, c.stored).ok());
        Result<report::ReportDocument> document =
            LayoutReceipts(*m_db, m_folder->paths(), {m_receiptNO}, c.templateName);
        QVERIFY2(document.ok(), qPrintable(document.error()));
        TfrmPreview preview(std::move(document).value(), QStringLiteral("收据 ") + m_receiptNO, c.templateName,
                            ini);
        preview.show();
        QTest::mouseClick(preview.findChild<QPushButton*>(QStringLiteral("btnPrint")), Qt::LeftButton);
        QCOMPARE(chooser.offeredPrinter, c.proposed);
        // A printer gone from the system is passed over without a word.
        QVERIFY2(sink.messages.isEmpty(), qPrintable(sink.messages.value(0).text));
    }
}

QTEST_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
