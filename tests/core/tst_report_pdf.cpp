/*
 * Builds a receipt with many lines and pushes it through the whole print path: template loading,
 * layout into pages of draw items, PDF rendering, and text extraction with pdftotext. The helper
 * `receipt` builds the three data sets (settings, detail lines, main record) that `LayoutReport`
 * binds to a template. `ruledRows` counts the table rules on a laid-out page, so row counts can be
 * checked before anything is rendered. One test follows the fixed-rows thirds template to a PDF
 * and reads its text back. The other checks that every shipped template loads, writes back
 * unchanged, and lays out the same data.
 */
#include "TestFolder.h"
#include "core/money/Money.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <array>

using namespace lanshi;
using namespace lanshi::report;

namespace {

// Each entry is passed to MoneyColumnChar in turn, so the order here must follow the Money1…Money9
// columns of the detail header below.
constexpr std::array<int, 9> kMoneyCharIndex = {1, 2, 4, 5, 6, 7, 8, 9, 10}; // Money1 … Money9

/// A stored receipt of `lines` lines as the print code hands it over: header, lines with their
/// money columns, the print settings row.
ReportData receipt(int lines, double* total)
{
    ReportData data;
    // One settings row. The bottom remark holds a CRLF, so the layout receives text that spans two
    // lines.
    ReportDataSet setting({"id", "Logo", "ReceiptTitle", "RightRemark", "BottomRemark"});
    setting.addRow({1, "", QStringLiteral("澜 石 软 件"), QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
                    QStringLiteral("欢迎您再次光临！\r\n地址：杭州市西湖区")});
    data.setDataSet("frxDsSetting", setting);
    ReportDataSet detail({"ID", "index", "ReceiptNO", "Product", "ProUnit", "Price", "Num", "SubTotal",
                          "Remark", "Money1", "Money2", "Money3", "Money4", "Money5", "Money6", "Money7",
                          "Money8", "Money9"});
    *total = 0;
    for (int i = 1; i <= lines; ++i) {
        const double price = 1000 + i * 11.25;
        const double num = i;
        // The amount is rounded through MoneyText before it is summed. The running total then
        // equals the sum of the printed amounts, not of unrounded products.
        const double sub = MoneyText(price * num).toDouble();
        *total += sub;
        // The values follow the detail header's order up to Remark. The nine Money characters are
        // appended after it.
        QVariantList row{i,
                         i,
                         "SK-PDF-0042",
                         QStringLiteral("商品%1").arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("件"),
                         price,
                         num,
                         sub,
                         QString()};
        for (int k : kMoneyCharIndex)
            row.append(MoneyColumnChar(MoneyText(sub), k));
        detail.addRow(row);
    }
    data.setDataSet("frxDsDetail", detail);
    ReportDataSet main({"ID", "ReceiptNO", "ReceiptDate", "PayUnit", "PayType", "Accountant", "Payee",
                        "TotalMoney", "TotalMoneyBig", "Remark"});
    // The main record needs the finished *total and its capital form, so it can only be filled
    // once the detail loop is done.
    main.addRow({7, "SK-PDF-0042", "2015-09-13 10:24:00", QStringLiteral("明远贸易"), QStringLiteral("现金"),
                 QStringLiteral("王会计"), QStringLiteral("李收款"), *total, AmountToCapitals(*total),
                 QString()});
    data.setDataSet("frxDsMain", main);
    return data;
}

/// Ruled rows below the table head of a page: distinct heights of the rules that cross the
/// name column, down to the totals row when the page has one.
int ruledRows(const DocumentPage& page)
{
    // The head and totals rows are found by their captions. If a caption appeared twice, the last
    // item drawn would win.
    const DrawItem* head = nullptr;
    const DrawItem* totals = nullptr;
    for (const DrawItem& item : page.items) {
        if (item.kind == DrawItem::Kind::Text && item.text == QStringLiteral("名  称  及  规  格"))
            head = &item;
        if (item.kind == DrawItem::Kind::Text && item.text == QStringLiteral("合计人民币（大写）"))
            totals = &item;
    }
    // The sentinel -1 cannot equal a real row count, so a page without a table head fails the
    // comparison.
    if (!head)
        return -1;
    const double x = head->rect.center().x();
    // The 1 mm offset keeps the rule directly under the head caption out of the count.
    const double from = head->rect.bottom() + 1;
    // Pages without a totals row are counted down to the bottom, through the huge limit.
    const double to = totals ? totals->rect.top() : 1e9;
    // Heights are keyed in hundredths of a millimetre, so a rule drawn as several segments at one
    // height counts once.
    QSet<qint64> heights;
    for (const DrawItem& item : page.items)
        if (item.kind == DrawItem::Kind::Line && item.from.y() == item.to.y() && item.from.x() <= x &&
            item.to.x() >= x && item.from.y() > from && item.from.y() <= to)
            heights.insert(qRound64(item.from.y() * 100));
    return int(heights.size());
}

} // namespace

class TestReportPdf : public QObject {
    Q_OBJECT
private slots:
    void tenLines_thirdsFixedRows_twoPagesOfEightRows();
    void shippedTemplates_allLoadAndLayOut();
};

void TestReportPdf::tenLines_thirdsFixedRows_twoPagesOfEightRows()
{
    // A missing pdftotext fails the test instead of skipping it, so the PDF check cannot be
    // silently left out.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QFAIL("pdftotext (poppler-utils) is not installed");
    test::TestFolder folder(false);
    QVERIFY(folder.isValid());
    const auto report =
        LoadTemplate(TemplateFile(folder.paths().templateDir(), QStringLiteral("三等分（固定行数）")));
    QVERIFY2(report.ok(), qPrintable(report.error()));
    // The template's first page must be 218 × 130 mm.
    QCOMPARE(report->pages[0].pageSizeMm(), QSizeF(218, 130));

    double total = 0;
    const ReportData data = receipt(10, &total);
    const auto doc = LayoutReport(*report, data);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QVERIFY2(doc->notices.isEmpty(), qPrintable(doc->notices.join('\n')));
    // Ten lines at eight rows per page need two pages. The second page must still show eight ruled
    // rows, although only two of them hold lines.
    QCOMPARE(doc->pages.size(), 2);
    QCOMPARE(ruledRows(doc->pages[0]), 8);
    QCOMPARE(ruledRows(doc->pages[1]), 8);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("receipt.pdf");
    const auto written = RenderToPdf(*doc, pdf, "SK-PDF-0042");
    QVERIFY2(written.ok(), qPrintable(written.error()));

    QProcess process;
    process.start(pdftotext, {"-layout", pdf, "-"});
    // pdftotext gets at most 30 s before the test fails.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // pdftotext ends every page with a form feed, including the last. The split therefore leaves
    // an empty tail, which is dropped below.
    QStringList pages = text.split('\f');
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 2);

    for (const QString& page : pages) {
        QVERIFY(page.contains("NO.SK-PDF-0042"));
        // The title may be printed letter-spaced, so spaces are removed before searching for it.
        QVERIFY(QString(page).remove(' ').contains(QStringLiteral("收款收据")));
        QVERIFY(page.contains(QStringLiteral("2015 年 09 月 13 日")));
        QVERIFY(page.contains(QStringLiteral("明远贸易")));
    }
    for (int i = 1; i <= 10; ++i) {
        const QString product = QStringLiteral("商品%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY2(pages[i <= 8 ? 0 : 1].contains(product), qPrintable(product));
        QVERIFY2(!pages[i <= 8 ? 1 : 0].contains(product), qPrintable(product));
    }
    // the unit price of line 10 with thousands grouping, its amount spread over the digit boxes
    // (10 × 1112.50 = 11125.00 → 1 1 1 2 5 0 0)
    QVERIFY(pages[1].contains("1,112.50"));
    QVERIFY(pages[1].contains(QRegularExpression("1\\s+1\\s+1\\s+2\\s+5\\s+0\\s+0")));
    // totals once, on the last page
    const QString capitals = AmountToCapitals(total);
    // Σ1000·i = 55000 and Σ11.25·i² = 11.25 · 385 = 4331.25, giving 59331.25. Its capital form
    // therefore ends in 0.25 yuan.
    QCOMPARE(total, 55 * 1000 + 385 * 11.25); // Σ i·(1000 + 11.25·i), i = 1 … 10
    QVERIFY(capitals.endsWith(QStringLiteral("贰角伍分")));
    // The totals row is printed only on the last page, so the capitals must not appear on page
    // one.
    QVERIFY(!pages[0].contains(capitals));
    QVERIFY(pages[1].contains(capitals));
    QVERIFY(pages[1].contains(QStringLiteral("￥59,331.25")));
    QVERIFY(pages[1].contains(QStringLiteral("收款人：李收款")));
    // ideographs that share their glyph with a radical come out as the ideographs
    QVERIFY(pages[0].contains(QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)").replace("  ", " ")) ||
            pages[0].contains(QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)")));
}

void TestReportPdf::shippedTemplates_allLoadAndLayOut()
{
    test::TestFolder folder(false);
    // The template folder must list exactly seven shipped templates.
    const QStringList names = ListTemplateNames(folder.paths().templateDir());
    QCOMPARE(names.size(), 7);
    double total = 0;
    // Thirty lines are enough to spread over several pages in every template.
    const ReportData data = receipt(30, &total);
    for (const QString& name : names) {
        const auto report = LoadTemplate(TemplateFile(folder.paths().templateDir(), name));
        QVERIFY2(report.ok(), qPrintable(report.error()));
        // the shipped file is what the writer makes of its own model
        QVERIFY2(*ReadTemplate(WriteTemplate(*report), name) == *report, qPrintable(name));
        const auto doc = LayoutReport(*report, data);
        QVERIFY2(doc.ok(), qPrintable(name + ": " + doc.error()));
        QVERIFY2(doc->notices.isEmpty(), qPrintable(name + ": " + doc->notices.join('\n')));
        // every line of the receipt is printed exactly once, or none for the form without lines
        int products = 0;
        for (const DocumentPage& page : doc->pages)
            for (const DrawItem& item : page.items)
                if (item.kind == DrawItem::Kind::Text && item.text.startsWith(QStringLiteral("商品")))
                    ++products;
        // A template whose name marks it as having no detail lines must print no product at all.
        // Every other template must print each of the 30 lines once.
        QCOMPARE(products, name.contains(QStringLiteral("无明细")) ? 0 : 30);
        // nothing is drawn outside the page's margins
        for (const DocumentPage& page : doc->pages)
            for (const DrawItem& item : page.items)
                if (item.kind == DrawItem::Kind::Text)
                    QVERIFY2(item.rect.left() >= 0 && item.rect.right() <= page.sizeMm.width() &&
                                 item.rect.bottom() <= page.sizeMm.height(),
                             qPrintable(name + ": " + item.text));
    }
}

QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
