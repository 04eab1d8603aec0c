// Takes the printing pictures of the README on a real X display (Xvfb): the print preview of a
// sample receipt, the print settings window and the calibration page; and says how long the
// preview took to open (layout, window, first drawing; median of several).
// Usage: lanshi-print-screenshots <output folder>
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"
#include "core/money/Money.h"
#include "core/printing/CalibrationPage.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/receipts/ReceiptEntry.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/report/ReportPainter.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/receipts/TfrmPrintSetting.h"
#include "gui/report/TfrmPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace lanshi;

namespace {

// Runs a local event loop for ms milliseconds, so pending layout and paint events are handled
// before a window is grabbed.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Saves a five-line sample receipt and returns its number, or an empty string when saving fails;
// its total is 936 + 524 + 459 + 252 + 380 = 2551.
QString storeSample(const Database& db, const QString& ini)
{
    const struct {
        const char* product;
        const char* unit;
        double quantity;
        double price;
    } items[] = {{"抛光砖 800×800", "箱", 12, 78},
                 {"仿古砖 600×600", "箱", 8, 65.5},
                 {"踢脚线 80mm", "米", 25.5, 18},
                 {"瓷砖胶", "袋", 6, 42},
                 {"安装服务", "项", 1, 380}};
    EntryLines lines;
    double total = 0;
    // Fills the first five entry lines; each amount is MoneyText of quantity times price.
    for (size_t i = 0; i < std::size(items); ++i) {
        lines[i].product = QString::fromUtf8(items[i].product);
        lines[i].unit = QString::fromUtf8(items[i].unit);
        lines[i].quantity = QString::number(items[i].quantity);
        lines[i].price = MoneyText(items[i].price);
        lines[i].amount = MoneyText(items[i].quantity * items[i].price);
        total += items[i].quantity * items[i].price;
    }
    ReceiptEntryHeader h;
    h.receiptNO = QStringLiteral("A1509130000018");
    h.date = QDate(2015, 9, 13);
    h.time = QTime(10, 24);
    h.payUnit = QStringLiteral("佛山市南海华美陶瓷厂");
    h.payType = QStringLiteral("银行转账");
    h.accountant = QStringLiteral("王会计");
    h.payee = QStringLiteral("张收款");
    h.totalText = MoneyText(total);
    h.totalBigText = AmountToCapitals(total);
    h.remark = QStringLiteral("九月装修材料");
    // The number returned is the one on the saved header.
    const Result<SavedReceipt> saved = AddReceipt(db, {ini, h.date}, h, lines);
    return saved ? saved->header.receiptNO : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lanshi-print-screenshots <output folder>\n");
        return 2;
    }
    // Taken from argv[1] and not created here, so the pictures land only in a folder that already
    // exists.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ApplyAppStyle(app);

    // A fresh program folder whose configuration and database file the rest of main uses.
    const test::TestFolder folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "the program folder could not be made\n");
        return 1;
    }
    const AppPaths& paths = folder.paths();
    // Written before the sample is stored, since storeSample hands this configuration file to
    // AddReceipt.
    WriteIniString("Main", "ReceiptNOPreDate", "0", paths.configFile());
    Database db(paths.databaseFile());
    db.open();
    const QString number = storeSample(db, paths.configFile());
    const QString thirds = QStringLiteral("三等分（固定行数）");

    // Opening the preview: layout, the window, its first drawing.
    QList<qint64> times;
    // Seven timed runs; each lays out the receipt, opens a preview, paints it once and processes
    // events, records microseconds (nanoseconds / 1000), then deletes the window.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        Result<report::ReportDocument> document = LayoutReceipts(db, paths, {number}, thirds);
        if (!document) {
            std::fprintf(stderr, "%s\n", qPrintable(document.error()));
            return 1;
        }
        auto* preview = new TfrmPreview(std::move(document).value(), QStringLiteral("收据 ") + number, thirds,
                                        paths.configFile());
        preview->show();
        preview->repaint();
        QCoreApplication::processEvents();
        times << clock.nsecsElapsed() / 1000;
        delete preview;
    }
    // The preview as it first opens, filling a large and a small screen.
    const struct {
        QSize size;
        const char* file;
    } shots[] = {{{1600, 1000}, "print-preview.png"}, {{1366, 768}, "print-preview-1366.png"}};
    // Each screen size gets a fresh layout and preview, left 800 ms to settle before it is
    // grabbed.
    for (const auto& shot : shots) {
        Result<report::ReportDocument> document = LayoutReceipts(db, paths, {number}, thirds);
        if (!document)
            return 1;
        TfrmPreview preview(std::move(document).value(), QStringLiteral("收据 ") + number, thirds,
                            paths.configFile());
        preview.resize(shot.size);
        preview.show();
        settle(800);
        preview.grab().save(out.filePath(QLatin1String(shot.file)));
    }
    // After sorting, index size / 2 is the fourth of the seven, the median; dividing by 1000 turns
    // microseconds into milliseconds.
    std::sort(times.begin(), times.end());
    std::printf("preview opens (layout, window, first drawing): median %.1f ms\n",
                times.at(times.size() / 2) / 1000.0);

    AppContext context{paths, &db, Session{}};
    TfrmPrintSetting settings(context);
    settings.resize(1000, 780);
    settings.show();
    settle(800);
    settings.grab().save(out.filePath(QStringLiteral("print-settings.png")));

    // A value the form cannot hold: the preview names it on its notice line.
    {
        // Copies the stored sample into a new receipt whose third line has a unit too long for the
        // unit column, and previews that.
        Result<StoredReceipt> sample = LoadReceipt(db, number);
        EntryLines lines = EntryLinesOf(sample.value());
        lines[2].unit = QStringLiteral("米（按实际铺贴面积另计损耗百分之五）");
        ReceiptEntryHeader h = EntryHeaderOf(sample.value());
        h.receiptNO = QStringLiteral("A1509130000019");
        // The capitals are carried over from the stored receipt.
        h.totalBigText = sample->header.totalMoneyBig;
        const Result<SavedReceipt> saved = AddReceipt(db, {paths.configFile(), h.date}, h, lines);
        Result<report::ReportDocument> document =
            LayoutReceipts(db, paths, {saved ? saved->header.receiptNO : number}, thirds);
        auto* preview = new TfrmPreview(std::move(document).value(), QStringLiteral("收据 A1509130000019"),
                                        thirds, paths.configFile());
        preview->resize(1100, 640);
        preview->show();
        settle(400);
        preview->grab().save(out.filePath(QStringLiteral("print-overflow-notice.png")));
        delete preview;
    }
    // The first labelled copy of three.
    {
        report::LayoutOptions copies;
        // Three copy names; the first page of the layout is the first labelled copy.
        copies.copyNames = SplitCopyNames(QStringLiteral("第一联 存根,第二联 客户,第三联 财务"));
        const Result<report::ReportDocument> document = LayoutReceipts(db, paths, {number}, thirds, copies);
        report::RenderPageToImage(document->pages.first(), 120)
            .save(out.filePath(QStringLiteral("print-copy-label.png")));
    }

    // A voided receipt: the stamp and the reason across the form, on every copy.
    {
        const Session admin{QStringLiteral("admin"), QStringLiteral("管理员")};
        // Voiding comes after the other receipt pictures, since every later layout of this number
        // carries the stamp.
        if (!VoidReceipt(db, admin, number, QStringLiteral("金额有误，已另开 A1509130000020"),
                         QDateTime::currentDateTime())) {
            std::fprintf(stderr, "the sample receipt could not be voided\n");
            return 1;
        }
        Result<report::ReportDocument> document = LayoutReceipts(db, paths, {number}, thirds);
        auto* preview = new TfrmPreview(std::move(document).value(), QStringLiteral("收据 ") + number, thirds,
                                        paths.configFile());
        preview->resize(1366, 768);
        preview->show();
        settle(800);
        preview->grab().save(out.filePath(QStringLiteral("print-voided.png")));
        delete preview;
        // The PDF in the README: three labelled copies, each with the stamp.
        report::LayoutOptions copies;
        copies.copyNames = SplitCopyNames(QStringLiteral("第一联 存根,第二联 客户,第三联 财务"));
        // The result of the PDF export is discarded; a failure leaves no file but does not change
        // the exit code.
        static_cast<void>(PrintReceiptsToPdf(db, paths, {number}, thirds,
                                             out.filePath(QStringLiteral("voided-receipt.pdf")), copies));
    }

    const report::ReportDocument calibration =
        CalibrationDocument(QSizeF(218, 130), QStringLiteral("EPSON LQ-630K"), {1.5, -0.5});
    report::RenderPageToImage(calibration.pages.first(), 150)
        .save(out.filePath(QStringLiteral("calibration-page.png")));
    return 0;
}
