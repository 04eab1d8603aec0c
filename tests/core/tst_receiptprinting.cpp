#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"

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

private:
    QString storeReceipt(int lines, double* total);
    QString pdfText(const QString& pdf);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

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

void TestReceiptPrinting::storedReceipt_toPdf_givesNumberCapitalsAmountsOnTwoPagesOfEight()
{
    double total = 0;
    const QString number = storeReceipt(10, &total);
    QCOMPARE(number, QStringLiteral("SK-0042"));
    QTemporaryDir out;
    const QString pdf = out.filePath("receipt.pdf");
    const Status printed = PrintReceiptsToPdf(*m_db, m_folder->paths(), {number}, kThirds, pdf);
    QVERIFY2(printed.ok(), qPrintable(printed.error()));

    QStringList pages = pdfText(pdf).split('\f');
    if (pages.last().trimmed().isEmpty())
        pages.removeLast();
    QCOMPARE(pages.size(), 2);
    for (const QString& page : pages)
        QVERIFY(page.contains("NO.SK-0042"));
    const QString all = pages.join('\n');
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
    QCOMPARE(pdfText(both).count('\f'), 3);
}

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
    QCOMPARE(main->value(0, "ReceiptDate").toString(), QStringLiteral("2015-09-13 10:24:00"));
    QCOMPARE(main->value(0, "TotalMoney").toDouble(), total);
    QVERIFY(main->value(0, "ID").toLongLong() > 0);
    const report::ReportDataSet* detail = data.dataSet("frxDsDetail");
    QCOMPARE(detail->rowCount(), 2);
    QCOMPARE(detail->value(1, "index").toInt(), 2);
    QCOMPARE(detail->value(1, "SubTotal").toDouble(), 25.0);
    QCOMPARE(detail->value(1, "Money3").toString(), QStringLiteral("5")); // the 元 of 25.00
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
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "Z", m_folder->config()));
    const QString newest = storeReceipt(3, &total);
    const Result<StoredReceipt> stored = NewestOrSampleReceipt(*m_db, now);
    QVERIFY(stored.ok());
    QCOMPARE(stored->header.receiptNO, newest);
    QCOMPARE(stored->lines.size(), size_t(3));
}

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

QTEST_MAIN(TestReceiptPrinting)
#include "tst_receiptprinting.moc"
