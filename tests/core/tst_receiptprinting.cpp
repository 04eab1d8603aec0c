/*
 * Checks the path from a stored receipt to printed output. The storeReceipt helper saves receipts
 * with AddReceipt, and ReceiptReportData turns a loaded receipt into named data sets and images.
 * LayoutReceipts lays receipts out against .fr3 templates, and PrintReceiptsToPdf writes the
 * result to a file, which pdfText reads back through the external pdftotext tool with form feeds
 * between pages. Further tests cover the designer's sample receipt, refused print requests, how
 * the shipped templates report text that does not fit, the widest receipt the store takes, the
 * trial print and the void and reprint stamps.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/printing/TrialPrintPage.h"
#include "core/receipts/ReceiptEntry.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"
#include "core/report/TextOverflow.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {
// The shipped template most tests print with. With it, ten lines come out as eight on the first
// page and two on the second.
const QString kThirds = QStringLiteral("三等分（固定行数）");
} // namespace

class TestReceiptPrinting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedReceipt_toPdf_givesNumberCapitalsAmountsOnTwoPagesOfEight();
    void dataSources_holdEveryColumnAndTheLogo();
    void designerColumns_areTheColumnsTheDataSourcesHold();
    void designerReceipt_isTheNewestStored_orASampleOnAnEmptyBook();
    void refusals_data();
    void refusals();
    void widestReceipt_isStoredAsTyped_andIsTheMostTheStoreTakes();
    void shippedTemplates_cutNothingWithoutSayingWhichLineAndField_data();
    void shippedTemplates_cutNothingWithoutSayingWhichLineAndField();
    void trialPrint_framesAndCornerCrossesEveryField_keepsTextsAndLines();
    void voidedReceipt_stampedOnEveryPageOfEveryCopy_reprintMarkedWhenAsked();

private:
    QString storeReceipt(int lines, double* total);
    QString pdfText(const QString& pdf);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

// Turns the date part of new receipt numbers off in the settings file.
void TestReceiptPrinting::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", m_folder->config()));
}

void TestReceiptPrinting::cleanup()
{
    m_db.reset();
    m_folder.reset();
}

// Line i, counting from 0, is product 瓷砖{i+1}号, quantity i+1 at price 12.5, amount (i+1) × 12.5.
// For example, three lines give 12.5 + 25 + 37.5 = 75. The header always asks for SK-0042 and
// carries the total as text and in capitals. The function returns the number the saved receipt
// got, or an empty string when AddReceipt fails.
QString TestReceiptPrinting::storeReceipt(int count, double* total)
{
    EntryLines lines;
    *total = 0;
    for (int i = 0; i < count; ++i) {
        EntryLine& line = lines[size_t(i)];
        line.product = QStringLiteral("瓷砖%1号").arg(i + 1);
        line.unit = QStringLiteral("箱");
        line.quantity = QString::number(i + 1);
        line.price = QStringLiteral("12.5");
        line.amount = MoneyText((i + 1) * 12.5);
        *total += (i + 1) * 12.5;
    }
    ReceiptEntryHeader h;
    h.receiptNO = QStringLiteral("SK-0042");
    h.date = QDate(2015, 9, 13);
    h.time = QTime(10, 24);
    h.payUnit = QStringLiteral("明远贸易");
    h.payType = QStringLiteral("现金");
    h.accountant = QStringLiteral("李会计");
    h.payee = QStringLiteral("张收款");
    h.totalText = MoneyText(*total);
    h.totalBigText = AmountToCapitals(*total);
    const Result<SavedReceipt> saved = AddReceipt(*m_db, {m_folder->config(), h.date}, h, lines);
    return saved ? saved->header.receiptNO : QString();
}

// Runs pdftotext with -layout, writing to standard output through the "-" argument, and waits up
// to 30 seconds. When the tool is missing, a sentence comes back in place of page text, so the
// content checks fail rather than pass.
QString TestReceiptPrinting::pdfText(const QString& pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        return QStringLiteral("pdftotext (poppler-utils) is not installed");
    QProcess process;
    process.start(pdftotext, {"-layout", pdf, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One ten-line receipt printed with the thirds template must give exactly two pages. Each page
// carries the number, every product and amount appears, and the total is printed in figures and in
// capitals.
void TestReceiptPrinting::storedReceipt_toPdf_givesNumberCapitalsAmountsOnTwoPagesOfEight()
{
    double total = 0;
    const QString number = storeReceipt(10, &total);
    QCOMPARE(number, QStringLiteral("SK-0042"));
    QTemporaryDir out;
    const QString pdf = out.filePath("receipt.pdf");
    const Status printed = PrintReceiptsToPdf(*m_db, m_folder->paths(), {number}, kThirds, pdf);
    QVERIFY2(printed.ok(), qPrintable(printed.error()));

    // pdftotext ends each page with a form feed, so splitting can leave an empty last piece, which
    // is dropped.
    QStringList pages = pdfText(pdf).split('\f');
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 2);
    for (const QString& page : pages)
        QVERIFY(page.contains("NO.SK-0042"));
    const QString all = pages.join('\n');
    // Amounts are matched in the text with every space removed, so spacing from the layout cannot
    // hide them.
    const QString compact = QString(all).remove(' ');
    for (int i = 1; i <= 10; ++i) {
        QVERIFY2(all.contains(QStringLiteral("瓷砖%1号").arg(i)), qPrintable(QString::number(i)));
        // The amount in the digit boxes: "￥" left of its first digit.
        QVERIFY(compact.contains(QStringLiteral("￥") + MoneyText(i * 12.5).remove('.')));
    }
    // Eight lines on the first page, two on the second.
    QVERIFY(pages.at(0).contains(QStringLiteral("瓷砖8号")) &&
            !pages.at(0).contains(QStringLiteral("瓷砖9号")));
    QVERIFY(pages.at(1).contains(QStringLiteral("瓷砖10号")));
    QVERIFY(compact.contains(AmountToCapitals(total)));
    QVERIFY(compact.contains(QStringLiteral("￥") + MoneyText(total)));

    // Several receipts go into one file, one after the other.
    double second = 0;
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "B", m_folder->config()));
    const QString other = storeReceipt(3, &second);
    QVERIFY(!other.isEmpty());
    const QString both = out.filePath("both.pdf");
    QVERIFY(PrintReceiptsToPdf(*m_db, m_folder->paths(), {number, other}, kThirds, both).ok());
    // Two pages for the ten-line receipt and one for the three-line one make three form feeds in
    // one file.
    QCOMPARE(pdfText(both).count('\f'), 3);
}

// The report data holds frxDsMain with one header row, frxDsDetail with one row per line, and
// frxDsSetting. It also holds the logo picture, read from the file the settings' relative path
// names inside the folder.
void TestReceiptPrinting::dataSources_holdEveryColumnAndTheLogo()
{
    double total = 0;
    const QString number = storeReceipt(2, &total);
    const Result<StoredReceipt> receipt = LoadReceipt(*m_db, number);
    QVERIFY(receipt.ok());
    PrintSettings settings = LoadPrintSettings(*m_db).value();
    settings.logo = QStringLiteral("Data/logo.png");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(QDir(m_folder->paths().dataDir()).filePath("logo.png")));

    const report::ReportData data = ReceiptReportData(receipt.value(), settings, m_folder->paths());
    const report::ReportDataSet* main = data.dataSet("frxDsMain");
    QVERIFY(main);
    QCOMPARE(main->rowCount(), 1);
    QCOMPARE(main->value(0, "receiptno").toString(), number);
    // The stored date and time come out as one text in yyyy-MM-dd HH:mm:ss form.
    QCOMPARE(main->value(0, "ReceiptDate").toString(), QStringLiteral("2015-09-13 10:24:00"));
    QCOMPARE(main->value(0, "TotalMoney").toDouble(), total);
    QVERIFY(main->value(0, "ID").toLongLong() > 0);
    const report::ReportDataSet* detail = data.dataSet("frxDsDetail");
    QCOMPARE(detail->rowCount(), 2);
    QCOMPARE(detail->value(1, "index").toInt(), 2);
    QCOMPARE(detail->value(1, "SubTotal").toDouble(), 25.0);
    QCOMPARE(detail->value(1, "Money3").toString(), QStringLiteral("5")); // the 元 of 25.00
    // The amount 25.00 fills digit columns from the right: Money3 holds the units of yuan, Money4
    // the tens, and Money5, the next column to the left, takes the ￥ sign.
    QCOMPARE(detail->value(1, "Money4").toString(), QStringLiteral("2"));
    QCOMPARE(detail->value(1, "Money5").toString(), QStringLiteral("￥"));
    QCOMPARE(data.dataSet("frxDsSetting")->value(0, "Logo").toString(), settings.logo);
    QCOMPARE(data.image("PicLogo").size(), QSize(40, 20));

    // A logo file that is no picture gives no picture, and nothing worse.
    QFile bad(QDir(m_folder->paths().dataDir()).filePath("logo.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a picture");
    bad.close();
    QVERIFY(ReceiptReportData(receipt.value(), settings, m_folder->paths()).image("PicLogo").isNull());
}

// Each of the three sources the designer lists must exist in the report data with exactly the same
// columns and one caption per column. The designer therefore offers only columns that printing
// fills.
void TestReceiptPrinting::designerColumns_areTheColumnsTheDataSourcesHold()
{
    double total = 0;
    const Result<StoredReceipt> receipt = LoadReceipt(*m_db, storeReceipt(1, &total));
    QVERIFY(receipt.ok());
    const report::ReportData data =
        ReceiptReportData(receipt.value(), LoadPrintSettings(*m_db).value(), m_folder->paths());
    const QList<ReceiptDataSource> sources = ReceiptDataSources();
    QCOMPARE(sources.size(), 3);
    for (const ReceiptDataSource& source : sources) {
        QVERIFY2(data.dataSet(source.name), qPrintable(source.name));
        QCOMPARE(data.dataSet(source.name)->columns(), source.columns);
        QCOMPARE(source.columnCaptions.size(), source.columns.size());
    }
}

// On an empty book, NewestOrSampleReceipt makes a two-line sample dated at the given moment,
// totalling 12 × 85.5 + 5 × 36 = 1026 + 180 = 1206.
void TestReceiptPrinting::designerReceipt_isTheNewestStored_orASampleOnAnEmptyBook()
{
    const QDateTime now(QDate(2016, 2, 29), QTime(8, 5));
    const Result<StoredReceipt> sample = NewestOrSampleReceipt(*m_db, now);
    QVERIFY2(sample.ok(), qPrintable(sample.error()));
    QCOMPARE(sample->lines.size(), size_t(2));
    QCOMPARE(sample->header.totalMoney, 12 * 85.5 + 5 * 36.0);
    QCOMPARE(sample->header.totalMoneyBig, AmountToCapitals(1206));
    QCOMPARE(sample->header.receiptDate, QStringLiteral("2016-02-29 08:05:00"));
    QCOMPARE(sample->lines[0].money[2], QStringLiteral("6")); // Money3, the 元 of 1,026.00

    double total = 0;
    storeReceipt(2, &total);
    // A second receipt is stored after the first. The later one, with three lines, is what the
    // designer must get from then on.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "Z", m_folder->config()));
    const QString newest = storeReceipt(3, &total);
    const Result<StoredReceipt> stored = NewestOrSampleReceipt(*m_db, now);
    QVERIFY(stored.ok());
    QCOMPARE(stored->header.receiptNO, newest);
    QCOMPARE(stored->lines.size(), size_t(3));
}

// Each row is a print request that must be refused with the given message. The rows cover nothing
// selected, an unknown or empty template name, any name with a path in it even when it leads back
// into the template folder, and a list naming a receipt that is not stored.
void TestReceiptPrinting::refusals_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing chosen") << QStringList{} << kThirds << "请先在收据列表中选择要打印的收据。";
    QTest::newRow("no such template") << QStringList{"SK-0042"} << "没有这个模板"
                                      << "收据模板不存在: 没有这个模板";
    QTest::newRow("no template chosen") << QStringList{"SK-0042"} << ""
                                        << "收据模板不存在: ";
    QTest::newRow("template outside the folder") << QStringList{"SK-0042"} << "../Config"
                                                 << "收据模板不存在: ../Config";
    QTest::newRow("a path, even one back to a template")
        << QStringList{"SK-0042"} << "../Template/" + kThirds << "收据模板不存在: ../Template/" + kThirds;
    QTest::newRow("receipt deleted meanwhile")
        << QStringList{"SK-0042", "SK-9999"} << kThirds << "收据“SK-9999”不存在，可能已被删除。";
}

// Only SK-0042 is stored. A refusal must leave no PDF behind and record nothing in the
// RecordingSink, so the error reaches the caller only through the returned Status.
void TestReceiptPrinting::refusals()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, templateName);
    QFETCH(QString, message);
    double total = 0;
    storeReceipt(1, &total);
    RecordingSink sink;
    QTemporaryDir out;
    const QString pdf = out.filePath("x.pdf");
    const Status printed = PrintReceiptsToPdf(*m_db, m_folder->paths(), numbers, templateName, pdf);
    QCOMPARE(printed.error(), message);
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(sink.messages.size(), 0);
}

// One row per template found in a fresh TestFolder's template folder; at least seven must be
// shipped.
void TestReceiptPrinting::shippedTemplates_cutNothingWithoutSayingWhichLineAndField_data()
{
    QTest::addColumn<QString>("templateName");
    const TestFolder shipped;
    const QStringList names = ListTemplateNames(shipped.paths().templateDir());
    QVERIFY(names.size() >= 7);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// Stores the widest possible receipt next to an ordinary ten-line one and lays both out with the
// row's template. The ordinary one, printed as two copies, must produce neither cut messages nor
// overflowing text.
void TestReceiptPrinting::shippedTemplates_cutNothingWithoutSayingWhichLineAndField()
{
    QFETCH(QString, templateName);
    const QDateTime now(QDate(2015, 9, 13), QTime(14, 5, 9));
    const StoredReceipt widest = WidestReceipt(now);
    ReceiptEntryHeader entry = EntryHeaderOf(widest);
    entry.totalBigText = widest.header.totalMoneyBig;
    QVERIFY(AddReceipt(*m_db, {m_folder->config(), now.date()}, entry, EntryLinesOf(widest)).ok());
    double total = 0;
    const QString ordinary = storeReceipt(10, &total);

    const report::ReportTemplate form =
        report::LoadTemplate(ReceiptTemplateFile(m_folder->paths(), templateName).value()).value();
    // An ordinary receipt prints whole, on every page of every copy.
    report::LayoutOptions copies;
    copies.copyNames = QStringList{QStringLiteral("第一联 存根"), QStringLiteral("第二联 客户")};
    const Result<report::ReportDocument> plain =
        LayoutReceipts(*m_db, m_folder->paths(), {ordinary}, templateName, copies);
    QVERIFY2(plain.ok(), qPrintable(plain.error()));
    QVERIFY2(plain->cuts.isEmpty(), qPrintable(plain->cuts.join('\n')));
    QVERIFY(report::FindOverflows(plain.value()).isEmpty());

    // The widest: whatever does not fit is said, by line and by what the form calls the field.
    const Result<report::ReportDocument> doc =
        LayoutReceipts(*m_db, m_folder->paths(), {widest.header.receiptNO}, templateName);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    // Every overflow FindOverflows finds must have a message starting with the 1-based line and
    // the template's caption for the field. For example, row 0 gives 第 1 行的…放不下.
    for (const report::TextOverflow& cut : report::FindOverflows(doc.value())) {
        const QString field = report::FieldCaption(form, cut.source);
        // A negative row marks a field outside the line rows, which is reported by its caption
        // alone.
        const QString said = cut.row >= 0 ? QStringLiteral("第 %1 行的%2放不下").arg(cut.row + 1).arg(field)
                                          : field + QStringLiteral("放不下");
        QVERIFY2(!field.isEmpty(), qPrintable(cut.source + ": " + cut.text));
        QVERIFY2(std::any_of(doc->cuts.cbegin(), doc->cuts.cend(),
                             [&](const QString& c) { return c.startsWith(said); }),
                 qPrintable(said + " | " + doc->cuts.join('\n')));
    }
    // No message may name a template object such as MemoNO; messages speak in captions.
    for (const QString& cut : doc->cuts)
        QVERIFY2(!cut.contains(QStringLiteral("Memo")), qPrintable(cut));
    // Every line's amount has more digits than nine boxes hold; forms without boxes lose none.
    const int boxes = DigitBoxCount(form);
    const QString lost = QStringLiteral("个数字格，打印时最高位会丢失");
    const auto digitCuts = std::count_if(doc->cuts.cbegin(), doc->cuts.cend(),
                                         [&](const QString& c) { return c.contains(lost); });
    QCOMPARE(int(digitCuts), boxes > 0 ? kEntryLineCount : 0);
    if (boxes > 0) {
        // A template with boxes must have exactly nine of them.
        QCOMPARE(boxes, 9);
        const double last = widest.lines.back().subTotal;
        // The message quotes the last line's amount with Chinese grouping and two decimals, and
        // its digit count: MoneyText's length minus the decimal point.
        const QString said =
            QStringLiteral("第 40 行的金额 %1 有 %2 位，模板只有 9 个数字格，打印时最高位会丢失")
                .arg(QLocale(QLocale::Chinese, QLocale::China).toString(last, 'f', 2))
                .arg(MoneyText(last).size() - 1);
        QVERIFY2(doc->cuts.contains(said), qPrintable(said));
    }
    // A name of 40 characters shrinks and wraps into its box: no product name is cut.
    for (const QString& cut : doc->cuts)
        QVERIFY2(!cut.contains(QStringLiteral("名称及规格")) && !cut.contains(QStringLiteral("交款单位")),
                 qPrintable(cut));
}

// WidestReceipt fills every field to its limit: names of kWidestNameChars characters, a remark of
// kWidestRemarkChars characters, and kEntryLineCount lines. Saved the way the entry saves typed
// input, it must keep its own number and load back unchanged.
void TestReceiptPrinting::widestReceipt_isStoredAsTyped_andIsTheMostTheStoreTakes()
{
    const QDateTime now(QDate(2015, 9, 13), QTime(14, 5, 9));
    const StoredReceipt widest = WidestReceipt(now);
    QCOMPARE(int(widest.lines.size()), kEntryLineCount);

    // Stored the way the entry stores what a clerk typed, and loaded back unchanged.
    ReceiptEntryHeader entry = EntryHeaderOf(widest);
    entry.totalBigText = widest.header.totalMoneyBig;
    const EntryLines typed = EntryLinesOf(widest);
    const Result<SavedReceipt> saved = AddReceipt(*m_db, {m_folder->config(), now.date()}, entry, typed);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QVERIFY(!saved->numberReplaced);
    const Result<StoredReceipt> loaded = LoadReceipt(*m_db, widest.header.receiptNO);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    const ReceiptHeader& h = loaded->header;
    QCOMPARE(h.receiptNO.size(), kWidestNameChars);
    for (const QString& name : {h.payUnit, h.payType, h.accountant, h.payee})
        QCOMPARE(name.size(), kWidestNameChars);
    QCOMPARE(h.remark.size(), kWidestRemarkChars);
    QVERIFY(h.payUnit.contains(QLatin1Char('W')) && h.payUnit.contains(QStringLiteral("鑫")));
    QCOMPARE(loaded->lines.size(), widest.lines.size());

    // The total: every place of the largest amount taken, the sum of the lines, its capitals.
    qint64 cents = 0;
    int widestQuantity = 0, widestPrice = 0;
    for (size_t i = 0; i < loaded->lines.size(); ++i) {
        const ReceiptLine& line = loaded->lines[i];
        QCOMPARE(line.product.size(), kWidestNameChars);
        QCOMPARE(line.proUnit.size(), kWidestNameChars);
        QCOMPARE(line.remark.size(), kWidestNameChars);
        QCOMPARE(line.subTotal, widest.lines[i].subTotal);
        // Each line amount has kMaxIntegerDigits - 1 digits before the point, one fewer than the
        // total, whose integer part is all nines.
        QCOMPARE(MoneyText(line.subTotal).indexOf(QLatin1Char('.')), kMaxIntegerDigits - 1);
        cents += qRound64(line.subTotal * 100);
        // Quantity and price each reach the full kMaxIntegerDigits places on at least one line.
        widestQuantity = std::max(widestQuantity, int(MoneyText(line.num).indexOf(QLatin1Char('.'))));
        widestPrice = std::max(widestPrice, int(MoneyText(line.price).indexOf(QLatin1Char('.'))));
    }
    QCOMPARE(widestQuantity, kMaxIntegerDigits);
    QCOMPARE(widestPrice, kMaxIntegerDigits);
    QCOMPARE(MoneyText(h.totalMoney), QString(kMaxIntegerDigits, QLatin1Char('9')) + QStringLiteral(".99"));
    // Compared in whole cents after rounding, so tiny floating-point differences in the double sum
    // do not matter.
    QCOMPARE(qRound64(h.totalMoney * 100), cents);
    const QString everyPlace = AmountToCapitals(h.totalMoney, CapitalsForm::EveryPlace);
    const QString standard = AmountToCapitals(h.totalMoney, CapitalsForm::Standard);
    // The stored capitals are the longer of the two capital forms, and the every-place form wins a
    // tie.
    QCOMPARE(h.totalMoneyBig, standard.size() > everyPlace.size() ? standard : everyPlace);

    // Nothing wider gets through: one cent more on any line and the store refuses the total.
    EntryLines more = typed;
    more[size_t(kEntryLineCount - 1)].price = MoneyText(widest.lines.back().price + 0.01);
    // RecalcLine still accepts the line on its own; only EntryTotal refuses once the sum goes past
    // the largest amount.
    QVERIFY(RecalcLine(more[size_t(kEntryLineCount - 1)]).ok());
    QVERIFY(!EntryTotal(more).ok());
}

// Builds a one-band template in memory: a 150 × 80 mm page with 10 mm margins, sizes written in
// pixels through kPxPerMm. The band holds a filled memo at 60,5 mm, a picture at 0,0 and a
// horizontal rule at 30 mm. The margins shift the band, so on paper the memo sits at 70,15 and the
// rule at y 40.
void TestReceiptPrinting::trialPrint_framesAndCornerCrossesEveryField_keepsTextsAndLines()
{
    const double px = report::kPxPerMm;
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
  <TfrxReportPage Name="Page1" PaperWidth="150" PaperHeight="80" PaperSize="256"
      LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="Title" Left="0" Top="0" Width="%1" Height="%2">
      <TfrxMemoView Name="MemoNO" Left="%3" Top="%4" Width="%5" Height="%6" GapX="0" GapY="0" Color="12632256"
          Text="NO.[frxDsMain.&#34;ReceiptNO&#34;]"/>
      <TfrxPictureView Name="PicLogo" Left="0" Top="0" Width="%5" Height="%6"/>
      <TfrxLineView Name="Rule" Left="0" Top="%7" Width="%1" Height="0"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)")
                               .arg(130 * px)
                               .arg(40 * px)
                               .arg(60 * px)
                               .arg(5 * px)
                               .arg(40 * px)
                               .arg(8 * px)
                               .arg(30 * px)
                               .toUtf8();
    const Result<report::ReportTemplate> form = report::ReadTemplate(xml, QStringLiteral("t.fr3"));
    QVERIFY2(form.ok(), qPrintable(form.error()));
    const Result<StoredReceipt> receipt =
        NewestOrSampleReceipt(*m_db, QDateTime(QDate(2015, 9, 13), QTime(9, 0)));
    QVERIFY(receipt.ok());
    report::ReportData data =
        ReceiptReportData(receipt.value(), LoadPrintSettings(*m_db).value(), m_folder->paths());
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    data.setImage(QStringLiteral("PicLogo"), logo);
    const Result<report::ReportDocument> laidOut = report::LayoutReport(form.value(), data);
    QVERIFY2(laidOut.ok(), qPrintable(laidOut.error()));

    const report::ReportDocument trial = TrialPrintDocument(laidOut.value());
    QCOMPARE(trial.pages.size(), 1);
    const QList<report::DrawItem>& items = trial.pages[0].items;
    using Kind = report::DrawItem::Kind;
    // Counts the items of the single trial page that match a given test.
    auto count = [&](auto wanted) { return std::count_if(items.begin(), items.end(), wanted); };
    // the fields, on the paper where the template puts them: the number at 70,15 and the logo at 10,10
    const QList<std::pair<QString, QRectF>> fields{{QStringLiteral("MemoNO"), QRectF(70, 15, 40, 8)},
                                                   {QStringLiteral("PicLogo"), QRectF(10, 10, 40, 8)}};
    // Each field must get exactly one unfilled, coloured rectangle on its paper box, within 0.01
    // mm. It must also get two lines of half-length kTrialCrossArmMm that form a cross centred on
    // its top-left corner.
    for (const auto& [name, box] : fields) {
        auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 0.01; };
        QCOMPARE(count([&](const report::DrawItem& i) {
                     return i.kind == Kind::Rectangle && i.source == name && !i.fill.isValid() &&
                            i.color.isValid() && near(i.rect.topLeft(), box.topLeft()) &&
                            near(i.rect.bottomRight(), box.bottomRight());
                 }),
                 1);
        const QPointF c = box.topLeft();
        const double arm = kTrialCrossArmMm;
        QCOMPARE(count([&](const report::DrawItem& i) {
                     return i.kind == Kind::Line && i.source == name &&
                            ((near(i.from, c - QPointF(arm, 0)) && near(i.to, c + QPointF(arm, 0))) ||
                             (near(i.from, c - QPointF(0, arm)) && near(i.to, c + QPointF(0, arm))));
                 }),
                 2);
    }
    // The number stays as it prints; the picture and the memo's fill give way to frames; the
    // template's rule stays.
    QCOMPARE(count([&](const report::DrawItem& i) {
                 return i.kind == Kind::Text && i.text == QStringLiteral("NO.") + receipt->header.receiptNO;
             }),
             1);
    // The picture is no longer drawn and no item keeps a fill; only frames stand for them.
    QCOMPARE(count([](const report::DrawItem& i) { return i.kind == Kind::Image || i.fill.isValid(); }), 0);
    QCOMPARE(count([](const report::DrawItem& i) {
                 return i.kind == Kind::Line && i.source == QLatin1String("Rule") &&
                        qAbs(i.from.y() - 40) < 0.01;
             }),
             1);
    // One caption, on the page and clear of every field.
    const auto caption = std::find_if(items.begin(), items.end(), [](const report::DrawItem& i) {
        return i.kind == Kind::Text && i.text == TrialPrintCaption();
    });
    QVERIFY(caption != items.end());
    QVERIFY(QRectF(QPointF(0, 0), trial.pages[0].sizeMm).contains(caption->rect));
    for (const auto& [name, box] : fields)
        QVERIFY2(!caption->rect.intersects(box), qPrintable(name));
}

// Voids the ten-line receipt with a reason of 75 characters and keeps the three-line one. Both are
// laid out together in three copies, with the thirds template and with an A4 one.
void TestReceiptPrinting::voidedReceipt_stampedOnEveryPageOfEveryCopy_reprintMarkedWhenAsked()
{
    double total = 0;
    const QString voided = storeReceipt(10, &total);
    const QString kept = storeReceipt(3, &total);
    const QDateTime now(QDate(2015, 9, 13), QTime(15, 0));
    const Session admin{"admin", QString::fromUtf16(kPowerAdministrator)};
    const QString reason = QStringLiteral("客户退货，金额开错，另开新票，") + QString(60, QChar(u'长'));
    QVERIFY(VoidReceipt(*m_db, admin, voided, reason, now).ok());

    const auto stamps = [](const report::DocumentPage& page, const QString& source) {
        return std::count_if(page.items.cbegin(), page.items.cend(),
                             [&](const report::DrawItem& item) { return item.source == source; });
    };
    report::LayoutOptions copies;
    copies.copyNames = QStringList{QStringLiteral("存根"), QStringLiteral("客户"), QStringLiteral("财务")};
    for (const QString& form : {kThirds, QStringLiteral("A4纸张（自适应行数）")}) {
        // Two receipts in one document: the stamp is on the voided one's pages only.
        const Result<report::ReportDocument> doc =
            LayoutReceipts(*m_db, m_folder->paths(), {voided, kept}, form, copies);
        QVERIFY2(doc.ok(), qPrintable(doc.error()));
        const Result<report::ReportDocument> alone =
            LayoutReceipts(*m_db, m_folder->paths(), {voided}, form, copies);
        // Laying the voided receipt out alone tells how many of the leading pages are its own,
        // since it comes first in the joint document.
        const qsizetype voidedPages = alone->pages.size();
        QVERIFY(voidedPages >= 3);
        for (qsizetype p = 0; p < doc->pages.size(); ++p) {
            const report::DocumentPage& page = doc->pages[p];
            // Only the voided receipt's pages carry the void stamp, exactly once each, and no page
            // gets a reprint stamp without being asked.
            QCOMPARE(stamps(page, QStringLiteral("作废印记")), p < voidedPages ? 1 : 0);
            QCOMPARE(stamps(page, QStringLiteral("补打印记")), 0);
            for (const report::DrawItem& item : page.items) {
                // The stamp and the long reason stay whole and on the paper.
                if (item.source == QStringLiteral("作废印记") || item.source == QStringLiteral("作废原因")) {
                    QVERIFY2(report::TextFits(item), qPrintable(form + ": " + item.text.left(20)));
                    QVERIFY(QRectF(QPointF(0, 0), page.sizeMm).contains(item.rect));
                }
            }
        }
    }
    // The stamp reaches the PDF the clerk or the command line writes.
    QTemporaryDir out;
    const QString pdf = out.filePath("voided.pdf");
    QVERIFY(PrintReceiptsToPdf(*m_db, m_folder->paths(), {voided}, kThirds, pdf).ok());
    const QString text = pdfText(pdf);
    QVERIFY2(text.count(QStringLiteral("作废原因：客户退货")) >= 1, qPrintable(text.left(400)));

    // 补打 marks a receipt printed before, and only when asked.
    const ReceiptMarks reprints{true};
    QCOMPARE(stamps(LayoutReceipts(*m_db, m_folder->paths(), {kept}, kThirds, {}, reprints)->pages.first(),
                    QStringLiteral("补打印记")),
             0);
    // After one logged PDF print, a layout that asks for marks stamps 补打 on every page, while a
    // layout with default marks still stamps none.
    QVERIFY(LogReceiptPrint(*m_db, {"admin", now}, kept, {QStringLiteral("PDF"), kThirds, 1}).ok());
    const Result<report::ReportDocument> again =
        LayoutReceipts(*m_db, m_folder->paths(), {kept}, kThirds, {}, reprints);
    for (const report::DocumentPage& page : again->pages)
        QCOMPARE(stamps(page, QStringLiteral("补打印记")), 1);
    QCOMPARE(stamps(LayoutReceipts(*m_db, m_folder->paths(), {kept}, kThirds)->pages.first(),
                    QStringLiteral("补打印记")),
             0);
}

QTEST_MAIN(TestReceiptPrinting)
#include "tst_receiptprinting.moc"
