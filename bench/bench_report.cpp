// Times receipt rendering: one receipt to PDF, and 100 receipts to one PDF, through the
// shipped "三等分（固定行数）" template, and the template file read and written; and the designer's
// widest-content check (layout with the widest receipt + the search for texts that do not fit)
// on every shipped template. Prints medians in milliseconds.
//
//   QT_QPA_PLATFORM=offscreen build/bench/lanshi-bench-report [runs]

#include "core/data/AppPaths.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"
#include "core/report/TextOverflow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <functional>

using namespace lanshi;
using namespace lanshi::report;

namespace {

// Builds the three named data sets a template binds to: frxDsSetting with one row of header texts,
// frxDsDetail with one row per line, and frxDsMain with the totals.
ReportData receipt(int number, int lines)
{
    // The digit positions passed to MoneyColumnChar, one for each of the nine Money columns; 3 is
    // not in the list.
    static constexpr std::array<int, 9> charIndex{1, 2, 4, 5, 6, 7, 8, 9, 10};
    ReportData data;
    ReportDataSet setting({"id", "Logo", "ReceiptTitle", "RightRemark", "BottomRemark"});
    setting.addRow(
        {1, "", QStringLiteral("澜 石 软 件"), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
         QStringLiteral(
             "澜石软件欢迎您再次光临！\r\n(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)")});
    data.setDataSet("frxDsSetting", setting);
    // Pads to six digits with zeros, so receipt 7 is SK000007; larger numbers grow longer rather
    // than being cut.
    const QString no = QStringLiteral("SK%1").arg(number, 6, 10, QLatin1Char('0'));
    ReportDataSet detail({"ID", "index", "ReceiptNO", "Product", "ProUnit", "Price", "Num", "SubTotal",
                          "Remark", "Money1", "Money2", "Money3", "Money4", "Money5", "Money6", "Money7",
                          "Money8", "Money9"});
    double total = 0;
    for (int i = 1; i <= lines; ++i) {
        const double price = 12.5 * i, num = i + 1;
        const double sub = MoneyText(price * num).toDouble();
        total += sub;
        QVariantList row{
            i,   i,   no,       QStringLiteral("办公用品 %1 号").arg(i), QStringLiteral("个"), price,
            num, sub, QString()};
        // Nine fixed values plus these nine characters fill the eighteen detail columns in
        // declared order.
        for (int k : charIndex)
            row.append(MoneyColumnChar(MoneyText(sub), k));
        detail.addRow(row);
    }
    data.setDataSet("frxDsDetail", detail);
    ReportDataSet main({"ID", "ReceiptNO", "ReceiptDate", "PayUnit", "PayType", "Accountant", "Payee",
                        "TotalMoney", "TotalMoneyBig", "Remark"});
    // Apart from the number, the receipt number and the total, the main row is identical on every
    // receipt.
    main.addRow({number, no, "2015-09-13 10:24:00", QStringLiteral("杭州明远贸易有限公司"),
                 QStringLiteral("现金"), QStringLiteral("王会计"), QStringLiteral("李晓明"), total,
                 AmountToCapitals(total), QString()});
    data.setDataSet("frxDsMain", main);
    return data;
}

// Takes the list by value so sorting leaves the caller's copy alone; with an even count it picks
// the upper middle value, e.g. index 2 of 4.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds divided into fractional milliseconds, so runs under a millisecond still
    // register.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    // A non-numeric argument gives toInt 0, which max lifts to one run; with no argument there are
    // 21.
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 21;
    const QString path =
        QDir(LANSHI_SOURCE_DATA_DIR).filePath(QStringLiteral("Template/三等分（固定行数）.fr3"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");

    // Each run reloads the template, lays out a five-line receipt and writes the PDF, so all three
    // are inside the time.
    auto oneReceipt = [&] {
        const auto t = LoadTemplate(path);
        const auto doc = LayoutReport(*t, receipt(1, 5));
        if (!RenderToPdf(*doc, pdf))
            qFatal("PDF not written");
    };
    // The first run is printed on its own and kept out of the median because it pays for loading
    // fonts.
    out << "first receipt (fonts loaded on first use): " << timed(oneReceipt) << " ms\n";

    QList<double> one;
    for (int i = 0; i < runs; ++i)
        one.append(timed(oneReceipt));
    out << "one receipt, 5 lines, load + layout + PDF: median " << median(one) << " ms over " << runs
        << " runs\n";

    QList<ReportData> data;
    // Line counts cycle 1 to 12 across the 100 receipts. The data is built before timing so only
    // loading, layout and rendering are measured.
    for (int i = 0; i < 100; ++i)
        data.append(receipt(i + 1, 1 + i % 12));
    auto hundred = [&] {
        const auto t = LoadTemplate(path);
        ReportDocument all;
        for (const ReportData& d : data) {
            const auto doc = LayoutReport(*t, d);
            // Pages of each laid-out receipt are appended in order so the whole batch renders as
            // one PDF.
            all.pages.append(doc->pages);
        }
        if (!RenderToPdf(all, pdf))
            qFatal("PDF not written");
    };
    QList<double> many;
    // At least three runs, otherwise a quarter of runs: 21 gives 5.
    for (int i = 0; i < std::max(3, runs / 4); ++i)
        many.append(timed(hundred));
    // The size is that of the PDF left by the last run, since every run writes the same file.
    out << "100 receipts (1-12 lines, " << QFileInfo(pdf).size() / 1024 << " KiB) into one PDF: median "
        << median(many) << " ms over " << many.size() << " runs\n";

    const auto t = LoadTemplate(path);
    QList<double> file;
    for (int i = 0; i < runs; ++i)
        file.append(timed([&] {
            // The template is written once unchanged, then again after the first object of the
            // first band is shifted 3 units right, so both writes are timed.
            ReportTemplate edited = *LoadTemplate(path);
            const QByteArray unedited = WriteTemplate(edited);
            ReportObject& first = edited.pages[0].bands[0].objects[0];
            SetRectMm(first, RectMm(first).translated(3, 0));
            if (unedited.isEmpty() || WriteTemplate(edited).isEmpty())
                qFatal("template not written");
        }));
    out << "the template read, written unedited and with one object moved: median " << median(file) << " ms\n";

    // Layout happens once outside the loop so only rendering page one at 150 dpi is timed.
    const auto doc = LayoutReport(*t, receipt(1, 5));
    QList<double> image;
    for (int i = 0; i < runs; ++i)
        image.append(timed([&] { RenderPageToImage(doc->pages[0], 150); }));
    out << "one page to a 150 dpi image: median " << median(image) << " ms\n";

    // What the designer does after each edit with the widest-content check on: the widest receipt
    // laid out through the template, every text measured.
    const QString templates = QDir(LANSHI_SOURCE_DATA_DIR).filePath(QStringLiteral("Template"));
    const AppPaths paths{QString(LANSHI_SOURCE_DATA_DIR)};
    PrintSettings settings;
    settings.receiptTitle = QStringLiteral("澜 石 软 件");
    settings.rightRemark = QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)");
    settings.bottomRemark = QStringLiteral("澜石软件欢迎您再次光临！");
    // A fixed moment gives WidestReceipt the same input on every run.
    const QDateTime now(QDate(2015, 9, 13), QTime(10, 24));
    for (const QString& name : ListTemplateNames(templates)) {
        // A template that cannot be read stops the benchmark.
        const auto form = LoadTemplate(TemplateFile(templates, name));
        if (!form)
            qFatal("template not read");
        qsizetype texts = 0, overflows = 0;
        auto check = [&] {
            const auto laidOut = LayoutReport(*form, ReceiptReportData(WidestReceipt(now), settings, paths));
            // Reset on each call so the printed count comes from the last run, not a sum.
            texts = 0;
            for (const DocumentPage& page : laidOut->pages)
                texts += std::count_if(page.items.begin(), page.items.end(),
                                       [](const DrawItem& i) { return i.kind == DrawItem::Kind::Text; });
            overflows = FindOverflows(*laidOut).size();
        };
        // The first check is kept apart from the warm runs; the slowest warm run is printed beside
        // their median.
        const double cold = timed(check);
        QList<double> warm;
        for (int i = 0; i < runs; ++i)
            warm.append(timed(check));
        out << "widest-content check, " << name << " (" << texts << " texts, " << overflows
            << " do not fit): first " << cold << " ms, median " << median(warm) << " ms, slowest "
            << *std::max_element(warm.begin(), warm.end()) << " ms\n";
    }
    return 0;
}
