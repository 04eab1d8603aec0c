/*
 * Checks the statistics layer against a new SQLite book for each test. init creates a recording
 * sink, a temporary folder and an open Database on its file. cleanup fails the test if any report
 * was recorded, then releases the database before the folder that holds it. Tests fill receipt
 * headers (tb_ReceiptMain) and detail lines (tb_ReceiptDetail), run ReceiptStatistics,
 * SaleStatistics or ReceiptLines under StatConditions, and compare the resulting StatTable as a
 * Grid of shown texts. Chart reduction, amount and axis texts, StatRun's own connection and
 * cancelling, and the xlsx, docx and html writers are checked too, with exports read back through
 * ZipPart and QXmlStreamReader.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "ZipParts.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"
#include "core/data/Statement.h"
#include "core/money/Money.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/stats/StatChart.h"
#include "core/stats/StatConditions.h"
#include "core/stats/StatExport.h"
#include "core/stats/StatQueries.h"
#include "core/stats/StatRun.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <numeric>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;
using lanshi::test::ZipPart;

namespace {

// One detail line given to addReceipt. No amount is passed because addReceipt derives the line's
// subtotal from price × num.
struct Line {
    QString product;
    QString unit;
    double price;
    double num;
};

/// Every condition off: the run lists everything.
StatConditions noConditions()
{
    // A default StatConditions has every switch on, as emptyConditionNotes shows, so all switches
    // are cleared here. begin, end and the texts keep their defaults but are ignored while their
    // switch is off.
    StatConditions c;
    c.on.fill(false);
    return c;
}

/// A grid of texts: one list of cell texts per row, the header row first.
using Grid = QList<QStringList>;

Grid tableGrid(const StatTable& table)
{
    // Renders a table as the user sees it: the header texts first, then table.text for every cell,
    // the row-number column included. One comparison therefore covers formatting, row order and
    // numbering at once.
    Grid grid;
    QStringList header;
    for (const StatColumn& column : table.columns())
        header << QString::fromUtf16(column.header);
    grid << header;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << table.text(row, c);
        grid << cells;
    }
    return grid;
}

/// The texts of the table cells of a WordprocessingML document, row by row.
Grid docxGrid(const QByteArray& document)
{
    // Walks the XML by local name only, so the w: prefix of WordprocessingML doesn't matter. Each
    // tr opens a new row. Each tc gathers the text of all its t runs, with br turned into a
    // newline, until its end tag appends it to the current row. For example, the runs "第一行", br,
    // "第二行" read back as one cell "第一行\n第二行".
    Grid grid;
    QXmlStreamReader xml(document);
    QString cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"tr")
            grid << QStringList();
        else if (xml.isStartElement() && xml.name() == u"tc")
            cell.clear();
        else if (xml.isStartElement() && xml.name() == u"t")
            cell += xml.readElementText();
        else if (xml.isStartElement() && xml.name() == u"br")
            cell += QLatin1Char('\n');
        else if (xml.isEndElement() && xml.name() == u"tc")
            grid.last() << cell;
    }
    // On malformed XML the result is a one-cell grid holding the parser's message. No expected
    // grid equals it, so QCOMPARE fails and prints the reason instead of a partial grid.
    return xml.hasError() ? Grid{{xml.errorString()}} : grid;
}

/// The cells of the first worksheet of an xlsx workbook as texts, numbers in their stored form.
Grid xlsxGrid(const QString& file, QMap<QString, QString>* numbers = nullptr)
{
    // Shared strings are collected in document order, because a cell typed t="s" stores an index
    // into this list rather than its text.
    QStringList shared;
    QXmlStreamReader strings(ZipPart(file, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == u"t")
            shared << strings.readElementText();
    }
    Grid grid;
    QXmlStreamReader sheet(ZipPart(file, "xl/worksheets/sheet1.xml"));
    // The type and reference are attributes of the c element, but the value arrives later in its
    // child v, so both are remembered until then. A cell without v, such as an empty text that was
    // never written, adds nothing to its row.
    QString type;
    QString ref;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"row") {
            grid << QStringList();
        } else if (sheet.isStartElement() && sheet.name() == u"c") {
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            ref = sheet.attributes().value(QStringLiteral("r")).toString();
        } else if (sheet.isStartElement() && sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            // A shared-string cell becomes its text, and an index beyond the list gives an empty
            // text. Every other cell keeps its stored form, e.g. "1234.57" for an amount.
            grid.last() << (type == u"s" ? shared.value(v.toInt()) : v);
            // Non-string values are also recorded by cell reference, such as "D2", so tests can
            // inspect the exact digits a writer stored.
            if (numbers && type != u"s")
                numbers->insert(ref, v);
        }
    }
    return grid;
}

/// Per-receipt rows on the given dates, each of 1.00.
StatTable receiptsOn(const QStringList& dates)
{
    // Builds a per-receipt table by hand for the chart tests. newRow hands out the cells without
    // the row-number column, hence the -1 on each column index. Money cells hold cents, so 100 is
    // 1.00; every other cell keeps its default.
    StatTable table = EmptyReceiptStatistics();
    for (const QString& date : dates) {
        StatValue* cells = table.newRow();
        cells[ReceiptStatColumn::ReceiptDate - 1].text = date;
        cells[ReceiptStatColumn::TotalMoney - 1].number = 100;
    }
    return table;
}

QStringList chartLabels(const StatChartPoints& chart)
{
    // Flattens the point labels so a whole chart compares in one QCOMPARE.
    QStringList labels;
    for (const StatChartPoint& point : chart.points)
        labels << point.label;
    return labels;
}

QList<qint64> chartCents(const StatChartPoints& chart)
{
    // Flattens the point amounts, in cents, in point order.
    QList<qint64> cents;
    for (const StatChartPoint& point : chart.points)
        cents << point.cents;
    return cents;
}

} // namespace

// Each private slot is a test that QtTest runs between init and cleanup. A slot with the _data
// suffix feeds rows to the slot of the same name, which reads them back with QFETCH.
class TestStats : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void receiptConditions_data();
    void receiptConditions();
    void noMatchingReceipt_givesAnEmptyResultAndZeroCaption();
    void voidedReceipts_leftOutOfEveryTotalAndCountedApart_data();
    void voidedReceipts_leftOutOfEveryTotalAndCountedApart();
    void dateRange_includesBothEndDaysWhole();
    void saleStatistics_groupsByProductUnitAndPrice();
    void saleStatistics_receiptNumberCondition_totalsThatReceiptOnly();
    void saleStatistics_rowsAsTheGroupingStatement_data();
    void saleStatistics_rowsAsTheGroupingStatement();
    void receiptGrouping_data();
    void receiptGrouping();
    void receiptGrouping_amountsOfMoreDecimals_sumAsTheRowsShowThem_data();
    void receiptGrouping_amountsOfMoreDecimals_sumAsTheRowsShowThem();
    void saleStatistics_quantitySums_exactToTwoDecimalsInTheTableAndEveryExport();
    void receiptLines_listTheLinesOfOneReceipt();
    void conditionSwitches_areSharedThroughTheSettings();
    void emptyConditionNotes_andConditionTexts();
    void totals_manyRows_matchTheSumOfWholeCentsInSql();
    void moneyCents_followsTheMoneyText_data();
    void moneyCents_followsTheMoneyText();
    void chartPoints_upToTheLimit_onePointPerRowInTableOrder();
    void chartPoints_datedRows_sumPerTheFinestSpanThatFits_data();
    void chartPoints_datedRows_sumPerTheFinestSpanThatFits();
    void chartPoints_otherRows_sumPerLabelThenKeepTheLargest_data();
    void chartPoints_otherRows_sumPerLabelThenKeepTheLargest();
    void chartPoints_100000Rows_stayBoundedAndKeepTheTotal();
    void chartAmounts_moneyTextGroupedOrInWan_data();
    void chartAmounts_moneyTextGroupedOrInWan();
    void chartAxisTicks_roundStepsFromZero_data();
    void chartAxisTicks_roundStepsFromZero();
    void chartAxisText_datesWithoutTheTimeOfDay();
    void statRun_givesTheResultOrTheReportUnshown_data();
    void statRun_givesTheResultOrTheReportUnshown();
    void statRun_cancelled_stopsTheStatementUnderWay();

    void exports_readBackAsTheTable_data();
    void exports_readBackAsTheTable();
    void xlsx_numbersFormatsFrozenHeaderAndChart();
    void docx_columnsAsWideAsTheirTexts_wideTableTurnsThePage();
    void exports_followTheShownOrder();
    void export_thatCannotBeWritten_leavesNoFile_data();
    void export_thatCannotBeWritten_leavesNoFile();
    void export_replacesAnOlderFileWhole();

private:
    void fillShopBook();
    Grid groupingStatementRows(const StatConditions& conditions) const;
    void addReceipt(const QString& number, const QString& date, const QString& payUnit, const QString& payee,
                    const QList<Line>& lines, const QString& payType = "现金",
                    const QString& accountant = "王会计");
    StatTable sampleTable() const;
    QStringList receiptNumbers(const StatConditions& conditions) const;

    // Recorder of messages. cleanup demands it saw no Report, and the StatRun tests demand it saw
    // nothing at all.
    std::unique_ptr<RecordingSink> m_sink;
    // Temporary place of the book's database file and its config ini.
    std::unique_ptr<TestFolder> m_folder;
    // Connection the tests use to fill the book and to run the statistics directly.
    std::unique_ptr<Database> m_db;
};

void TestStats::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    // The tests insert straight into tb_ReceiptMain and tb_ReceiptDetail, so the opened book must
    // already hold those tables.
    QVERIFY(m_db->open());
}

void TestStats::cleanup()
{
    // A statistics call that failed without a visible error would still leave a recorded report,
    // so checking here covers every test. The database is released before its folder so the file
    // is closed before the folder object goes.
    QCOMPARE(m_sink->count(RecordingSink::Kind::Report), 0);
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

void TestStats::addReceipt(const QString& number, const QString& date, const QString& payUnit,
                           const QString& payee, const QList<Line>& lines, const QString& payType,
                           const QString& accountant)
{
    // Keeps the book consistent: each line's subtotal is price × num rounded to cents, e.g. 12.5 ×
    // 1.5 = 18.75. The header's TotalMoney is the sum of those subtotals, rounded again to clear
    // the drift of adding doubles.
    double total = 0;
    for (const Line& line : lines) {
        const double subTotal = std::round(line.price * line.num * 100) / 100;
        total += subTotal;
        // Detail lines go in before their header. Only the ReceiptNO text links the two tables,
        // and the statistics join on it.
        QVERIFY(
            m_db->ExecSql("insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
                          "values (?, ?, ?, ?, ?, ?)",
                          {number, line.product, line.unit, line.price, line.num, subTotal}));
    }
    // A failed QVERIFY in this helper marks the test failed, but only returns from the helper; the
    // calling test goes on with a partial book.
    QVERIFY(
        m_db->ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "
                      "Payee, TotalMoney) values (?, ?, ?, ?, ?, ?, ?)",
                      {number, date, payUnit, payType, accountant, payee, std::round(total * 100) / 100}));
}

QStringList TestStats::receiptNumbers(const StatConditions& conditions) const
{
    // Numbers are read from the ReceiptNO column in table order.
    const Result<StatTable> result = ReceiptStatistics(*m_db, conditions);
    // A failed run yields the single entry "failed". That can never equal an expected list, not
    // even the empty one of a condition that matches nothing.
    if (!result)
        return {QStringLiteral("failed")};
    QStringList numbers;
    for (int row = 0; row < result->rowCount(); ++row)
        numbers << result->text(row, ReceiptStatColumn::ReceiptNO);
    return numbers;
}

// Each row names the switched-on conditions and their texts. The test function fixes the date
// range to 2015-09-01 … 2015-09-13, which only applies when ReceiptDate is on.
void TestStats::receiptConditions_data()
{
    QTest::addColumn<QList<int>>("on");
    QTest::addColumn<QString>("receiptNO");
    QTest::addColumn<QString>("payUnit");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QStringList>("expected");

    using C = StatCondition;
    // With nothing on, all five receipts are listed. The one with an empty number comes last, last
    // in both entry and date order.
    QTest::newRow("no condition") << QList<int>{} << ""
                                  << ""
                                  << "" << QStringList{"R1", "R2", "R3", "R4", ""};
    // R2 and R3 share the payee 李四.
    QTest::newRow("payee only") << QList<int>{int(C::Payee)} << ""
                                << ""
                                << "李四" << QStringList{"R2", "R3"};
    // R2 falls on the last day of the range, at 10:00, and still counts. R1 lies before the range,
    // and R3 both lies after it and belongs to 天河.
    QTest::newRow("date and paying unit") << QList<int>{int(C::ReceiptDate), int(C::PayUnit)} << ""
                                          << "华美"
                                          << "" << QStringList{"R2"};
    // An empty receipt number with its switch on does not switch the condition off. It matches
    // only the receipt stored with an empty number.
    QTest::newRow("empty receipt number") << QList<int>{int(C::ReceiptNO)} << ""
                                          << ""
                                          << "" << QStringList{""};
    // Whitespace around the number is trimmed before comparing.
    QTest::newRow("receipt number, trimmed") << QList<int>{int(C::ReceiptNO)} << "  R3 "
                                             << ""
                                             << "" << QStringList{"R3"};
    // A single quote in the value must reach the query as part of the text.
    QTest::newRow("name with a quote") << QList<int>{int(C::PayUnit)} << ""
                                       << "O'Brien's"
                                       << "" << QStringList{"R4"};
    // Both the number and the paying unit compare without letter case.
    QTest::newRow("letter case ignored") << QList<int>{int(C::ReceiptNO), int(C::PayUnit)} << "r4"
                                         << "o'brien'S"
                                         << "" << QStringList{"R4"};
    // A text that closes a quoted string and adds an always-true comparison is still taken as one
    // payee name, so nothing matches.
    QTest::newRow("quote that matches nothing") << QList<int>{int(C::Payee)} << ""
                                                << ""
                                                << "' or '1'='1" << QStringList{};
}

void TestStats::receiptConditions()
{
    QFETCH(QList<int>, on);
    QFETCH(QString, receiptNO);
    QFETCH(QString, payUnit);
    QFETCH(QString, payee);
    QFETCH(QStringList, expected);
    // Five receipts: R1 and R2 share a paying unit, R2 and R3 a payee, and the last one has an
    // empty number.
    addReceipt("R1", "2015-08-01 09:00:00", "华美", "张三", {{"砖", "箱", 10, 1}});
    addReceipt("R2", "2015-09-13 10:00:00", "华美", "李四", {{"砖", "箱", 10, 2}});
    addReceipt("R3", "2015-09-14 10:00:00", "天河", "李四", {{"砖", "箱", 10, 3}});
    addReceipt("R4", "2015-09-15 11:00:00", "O'Brien's", "王五", {{"砖", "箱", 10, 4}});
    addReceipt("", "2015-09-16 11:00:00", "天河", "王五", {{"砖", "箱", 10, 5}});

    // The data row's switches go on over the all-off start. begin and end are set even when
    // ReceiptDate stays off, and the no-condition row still listing R1 from August shows an off
    // switch ignores them.
    StatConditions conditions = noConditions();
    for (const int c : on)
        conditions.setOn(StatCondition(c), true);
    conditions.begin = QDate(2015, 9, 1);
    conditions.end = QDate(2015, 9, 13);
    conditions.receiptNO = receiptNO;
    conditions.payUnit = payUnit;
    conditions.payee = payee;
    QCOMPARE(receiptNumbers(conditions), expected);
}

void TestStats::noMatchingReceipt_givesAnEmptyResultAndZeroCaption()
{
    // One receipt that the payee condition excludes is run through per-receipt, sales and
    // per-month statistics. Each must succeed with no rows and a caption of zero records and 0.00.
    addReceipt("R1", "2015-08-01 09:00:00", "华美", "张三", {{"砖", "箱", 10, 1}});
    StatConditions conditions = noConditions();
    conditions.setOn(StatCondition::Payee, true);
    conditions.payee = "没有这个人";
    for (const Result<StatTable>& result :
         {ReceiptStatistics(*m_db, conditions), SaleStatistics(*m_db, conditions),
          ReceiptStatistics(*m_db, conditions, ReceiptGrouping::PerMonth)}) {
        QVERIFY(result.ok());
        QCOMPARE(result->rowCount(), 0);
        QCOMPARE(StatResultCaption(*result), QStringLiteral("统计结果 - 记录总数: 0    销售总额: 0.00"));
    }
}

void TestStats::voidedReceipts_leftOutOfEveryTotalAndCountedApart_data()
{
    QTest::addColumn<QString>("payUnit"); // the condition on the paying unit; empty: off
    QTest::addColumn<qint64>("counted");
    QTest::addColumn<qint64>("voided");
    QTest::addColumn<QString>("totalCents");
    // R2 (20.00) and R4 (100.00) get voided. With no condition, R1 and R3 remain: 10.00 + 40.00 =
    // 50.00, and 2 of the 4 receipts are voided.
    QTest::newRow("no condition") << QString() << qint64(2) << qint64(2) << QStringLiteral("50.00");
    // Of 华美's R1 and R2, R2 is voided, which leaves 10.00. R4 lies outside the condition and is
    // not counted among the voided.
    QTest::newRow("paying unit 华美")
        << QStringLiteral("华美") << qint64(1) << qint64(1) << QStringLiteral("10.00");
    // 天河 has only R3, so the caption must end at the total without a note.
    QTest::newRow("nothing voided among them")
        << QStringLiteral("天河") << qint64(1) << qint64(0) << QStringLiteral("40.00");
}

void TestStats::voidedReceipts_leftOutOfEveryTotalAndCountedApart()
{
    QFETCH(QString, payUnit);
    QFETCH(qint64, counted);
    QFETCH(qint64, voided);
    QFETCH(QString, totalCents);
    addReceipt("R1", "2015-08-01 09:00:00", "华美", "张三", {{"砖", "箱", 10, 1}});
    addReceipt("R2", "2015-08-01 10:00:00", "华美", "李四", {{"砖", "箱", 10, 2}});
    addReceipt("R3", "2015-09-14 10:00:00", "天河", "李四", {{"砖", "箱", 10, 4}});
    addReceipt("R4", "2015-09-15 11:00:00", "O'Brien's", "王五", {{"瓦", "片", 1, 100}});
    // Session with the administrator power, which voiding and unvoiding take along with a fixed
    // time.
    const Session admin{"admin", QString::fromUtf16(kPowerAdministrator)};
    const QDateTime now(QDate(2015, 9, 20), QTime(9, 0));
    // Each void takes a reason text and the time of voiding.
    QVERIFY(VoidReceipt(*m_db, admin, "R2", "开错", now).ok());
    QVERIFY(VoidReceipt(*m_db, admin, "R4", "客户退回", now).ok());

    StatConditions conditions = noConditions();
    if (!payUnit.isEmpty()) {
        conditions.setOn(StatCondition::PayUnit, true);
        conditions.payUnit = payUnit;
    }
    // The note counts every receipt that matches the condition, voided ones included. For example,
    // 2 counted + 2 voided gives "收据 4 张，其中作废 2 张".
    const QString note = voided == 0 ? QString()
                                     : QStringLiteral("    （收据 %1 张，其中作废 %2 张，不计入统计）")
                                           .arg(counted + voided)
                                           .arg(voided);
    // Whatever the grouping, the voided receipts must stay out of the total and be counted the
    // same way.
    const std::pair<const char*, Result<StatTable>> runs[] = {
        {"per receipt", ReceiptStatistics(*m_db, conditions)},
        {"per day", ReceiptStatistics(*m_db, conditions, ReceiptGrouping::PerDay)},
        {"per paying unit", ReceiptStatistics(*m_db, conditions, ReceiptGrouping::PerPayUnit)},
        {"sales", SaleStatistics(*m_db, conditions)},
    };
    for (const auto& [name, result] : runs) {
        QVERIFY2(result.ok(), name);
        QVERIFY2(CentsText(result->totalCents()) == totalCents, name);
        QCOMPARE(result->countedReceipts(), counted);
        QCOMPARE(result->voidedReceipts(), voided);
        QVERIFY2(StatResultCaption(*result).endsWith(QStringLiteral("销售总额: ") + totalCents + note),
                 qPrintable(StatResultCaption(*result)));
    }
    // The per-receipt rows are the receipts in use.
    const Result<StatTable> rows = ReceiptStatistics(*m_db, conditions);
    for (int row = 0; row < rows->rowCount(); ++row)
        QVERIFY(!QStringList({"R2", "R4"}).contains(rows->text(row, ReceiptStatColumn::ReceiptNO)));
    // Taken back, a receipt counts again.
    QVERIFY(UnvoidReceipt(*m_db, admin, "R2", now).ok());
    // After R2 is restored, only R4 stays voided and the total grows to 10.00 + 20.00 + 40.00 =
    // 70.00.
    QCOMPARE(ReceiptStatistics(*m_db, noConditions())->voidedReceipts(), qint64(1));
    QCOMPARE(CentsText(ReceiptStatistics(*m_db, noConditions())->totalCents()), QStringLiteral("70.00"));
}

void TestStats::dateRange_includesBothEndDaysWhole()
{
    // Receipts one second outside each end of September and exactly on each end. begin counts from
    // midnight and end runs through 23:59:59, so only first and last match.
    addReceipt("before", "2015-08-31 23:59:59", "a", "p", {{"x", "个", 1, 1}});
    addReceipt("first", "2015-09-01 00:00:00", "a", "p", {{"x", "个", 1, 1}});
    addReceipt("last", "2015-09-30 23:59:59", "a", "p", {{"x", "个", 1, 1}});
    addReceipt("after", "2015-10-01 00:00:00", "a", "p", {{"x", "个", 1, 1}});
    StatConditions conditions = noConditions();
    conditions.setOn(StatCondition::ReceiptDate, true);
    conditions.begin = QDate(2015, 9, 1);
    conditions.end = QDate(2015, 9, 30);
    QCOMPARE(receiptNumbers(conditions), QStringList({"first", "last"}));
    const Result<StatTable> sale = SaleStatistics(*m_db, conditions);
    QVERIFY(sale.ok());
    // Both matching receipts sell the same x at 1 per 个, so sales give one group with quantity 1 +
    // 1 = 2, shown without decimals.
    QCOMPARE(sale->text(0, SaleStatColumn::TotalNum), QStringLiteral("2"));
}

void TestStats::saleStatistics_groupsByProductUnitAndPrice()
{
    // A group is a product, unit and price. 抛光砖/箱 at 12.50 gathers 2 + 1.5 = 3.5 for 25.00 + 18.75
    // = 43.75. The same product at 13.00 or in 片 stays a group of its own.
    addReceipt("R1", "2015-09-01 09:00:00", "a", "p", {{"抛光砖", "箱", 12.5, 2}, {"抛光砖", "箱", 13, 1}});
    addReceipt("R2", "2015-09-02 09:00:00", "a", "p",
               {{"抛光砖", "箱", 12.5, 1.5}, {"抛光砖", "片", 12.5, 4}});
    // Lines whose receipt has no header never count.
    QVERIFY(m_db->ExecSql("insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
                          "values ('lost', '抛光砖', '箱', 12.5, 100, 1250)"));
    // The line of 'lost' has no header, so the join leaves its 1250.00 out.
    const Result<StatTable> result = SaleStatistics(*m_db, noConditions());
    QVERIFY(result.ok());
    // Rows come ordered by product, unit and price, which puts 片 before 箱 here. The caption counts
    // the 3 groups and totals 50.00 + 43.75 + 13.00 = 106.75.
    const Grid expected{{"序号", "产品名称", "产品单位", "数量", "单价", "金额"},
                        {"1", "抛光砖", "片", "4", "12.50", "50.00"},
                        {"2", "抛光砖", "箱", "3.5", "12.50", "43.75"},
                        {"3", "抛光砖", "箱", "1", "13.00", "13.00"}};
    QCOMPARE(tableGrid(*result), expected);
    QCOMPARE(StatResultCaption(*result), QStringLiteral("统计结果 - 记录总数: 3    销售总额: 106.75"));
}

void TestStats::saleStatistics_receiptNumberCondition_totalsThatReceiptOnly()
{
    // R1 has two 砖 lines at the same price, merged to 1 + 3 = 4 for 8.00. The lower-case "r1"
    // still selects R1, and R2's 7 boxes must not join the 砖 group.
    addReceipt("R1", "2015-09-01 09:00:00", "a", "p",
               {{"砖", "箱", 2, 1}, {"砖", "箱", 2, 3}, {"胶", "桶", 5, 1}});
    addReceipt("R2", "2015-09-02 09:00:00", "a", "p", {{"砖", "箱", 2, 7}});
    StatConditions conditions = noConditions();
    conditions.setOn(StatCondition::ReceiptNO, true);
    conditions.receiptNO = "r1";
    const Result<StatTable> result = SaleStatistics(*m_db, conditions);
    QVERIFY(result.ok());
    const Grid expected{{"序号", "产品名称", "产品单位", "数量", "单价", "金额"},
                        {"1", "砖", "箱", "4", "2.00", "8.00"},
                        {"2", "胶", "桶", "1", "5.00", "5.00"}};
    QCOMPARE(tableGrid(*result), expected);
}

/// A shop's book: a few products sold at a few prices, names and units in more than one letter
/// case, receipts entered out of date order, lines that name their receipt in another case and
/// lines whose receipt is gone.
void TestStats::fillShopBook()
{
    // Spellings differ only in letter case, plus a CJK name and names led by "_" and "Z", so
    // grouping must merge variants and order mixed characters.
    const QStringList products{"Tile",        "TILE", "tile", "抛光砖", "Brick 60x60",
                               "brick 60X60", "_z",   "Z",    "中"};
    const QStringList units{"Box", "box", "BOX", "箱", "片"};
    const QList<double> prices{1.5, 2, 9.99, 0.1, 12.5};
    const QStringList payUnits{"Acme", "ACME", "华美", "天河"};
    const QStringList payees{"张三", "李四", "Lee", "lee"};
    // A fixed seed makes the book the same on every run, so a failing row can be reproduced.
    QRandomGenerator random(20150913);
    // One immediate transaction around thousands of inserts. It is committed only after the two
    // headers are deleted.
    QVERIFY(m_db->beginImmediate());
    // TotalMoney is a constant 1 here because this book feeds only the sale statistics, which sum
    // the detail subtotals.
    Statement header(*m_db,
                     "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "
                     "Payee, TotalMoney) values (?, ?, ?, ?, ?, ?, 1)");
    Statement line(*m_db, "insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
                          "values (?, ?, ?, ?, ?, ?)");
    for (int r = 0; r < 240; ++r) {
        // Numbers R000 … R239, padded to three digits.
        const QString number = QStringLiteral("R%1").arg(r, 3, 10, QChar('0'));
        // A random day of 2015 and a whole hour from 08 to 17.
        const QDate day = QDate(2015, 1, 1).addDays(random.bounded(365));
        const QString date =
            day.toString("yyyy-MM-dd") + QStringLiteral(" %1:00:00").arg(random.bounded(8, 18));
        // Payment type and accountant follow the receipt index: every third receipt is 现金 and even
        // ones are 王会计. Those conditions therefore split the book in a fixed pattern.
        QVERIFY(header.bind({number, date, payUnits.at(random.bounded(payUnits.size())),
                             r % 3 == 0 ? "现金" : "微信", r % 2 == 0 ? "王会计" : "赵会计",
                             payees.at(random.bounded(payees.size()))}) &&
                header.exec());
        // Some receipts lose their header row again: their lines stay and must never count.
        const QString lineNumber = r % 11 == 0 ? number.toLower() : number;
        // Every eleventh receipt (R000, R011, R022, …) files its lines under the lower-case
        // number, which the join still has to match. Each receipt gets 1 to 11 lines with
        // quantities 0.01 … 19.99, and subtotals are rounded to cents as addReceipt does.
        for (int l = random.bounded(1, 12); l > 0; --l) {
            const double price = prices.at(random.bounded(prices.size()));
            const double num = random.bounded(1, 2000) / 100.0;
            QVERIFY(line.bind({lineNumber, products.at(random.bounded(products.size())),
                               units.at(random.bounded(units.size())), price, num,
                               std::round(price * num * 100) / 100}) &&
                    line.exec());
        }
    }
    // R017 and R100 lose their headers, leaving lines that no statistic may count.
    QVERIFY(m_db->ExecSql("delete from tb_ReceiptMain where ReceiptNO in ('R017', 'R100')"));
    QVERIFY(m_db->commit());
}

/// The rows of the grouping statement the sales statistics has always run, as the grid shows them.
Grid TestStats::groupingStatementRows(const StatConditions& conditions) const
{
    // The where clause and its binds come from StatConditionSql for the header alias m, so
    // reference and statistics filter alike. What the comparison tests is the grouping, ordering
    // and summing.
    const SqlCondition condition = StatConditionSql(m_db->dialect(), conditions, "m");
    Statement select(*m_db,
                     "select d.Product, d.ProUnit, d.Price, sum(d.Num), sum(d.SubTotal) "
                     "from tb_ReceiptMain as m join tb_ReceiptDetail as d on m.ReceiptNO = d.ReceiptNO" +
                         (condition.text.isEmpty() ? QString() : " where " + condition.text) +
                         " group by +d.Product, d.ProUnit, d.Price order by +d.Product, d.ProUnit, d.Price");
    // The header row counts in grid.size(), so the first data row gets the number 1.
    Grid grid{{"序号", "产品名称", "产品单位", "数量", "单价", "金额"}};
    if (!select.bind(condition.binds))
        return {{"failed"}};
    while (select.next()) {
        // Each sum passes through MoneyCents before formatting. A quantity sum such as
        // 554.300000000057 becomes 55430 hundredths and shows as 554.3. Price and amount become
        // cents for CentsText.
        grid << QStringList{QString::number(grid.size()),
                            select.text(0),
                            select.text(1),
                            QuantityText(double(MoneyCents(select.number(3))) / 100.0),
                            CentsText(MoneyCents(select.number(2))),
                            CentsText(MoneyCents(select.number(4)))};
    }
    // A statement that fails part way gives the single cell "failed", never a partial grid.
    return select.failed() ? Grid{{"failed"}} : grid;
}

void TestStats::saleStatistics_rowsAsTheGroupingStatement_data()
{
    QTest::addColumn<QList<int>>("on");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("values"); // receipt number, paying unit, payment type, accountant, payee
    // qtDriver runs both the reference and the statistics over Qt's SQL driver only. empty says
    // whether the reference is expected to find no groups.
    QTest::addColumn<bool>("qtDriver");
    QTest::addColumn<bool>("empty");

    using C = StatCondition;
    const QDate jan1(2015, 1, 1);
    const QDate dec31(2015, 12, 31);
    const QStringList none{"", "", "", "", ""};
    QTest::newRow("no condition") << QList<int>{} << jan1 << dec31 << none << false << false;
    QTest::newRow("no condition, Qt's driver") << QList<int>{} << jan1 << dec31 << none << true << false;
    QTest::newRow("the whole year by date")
        << QList<int>{int(C::ReceiptDate)} << jan1 << dec31 << none << false << false;
    QTest::newRow("one month") << QList<int>{int(C::ReceiptDate)} << QDate(2015, 3, 1) << QDate(2015, 3, 31)
                               << none << false << false;
    QTest::newRow("one month, Qt's driver") << QList<int>{int(C::ReceiptDate)} << QDate(2015, 3, 1)
                                            << QDate(2015, 3, 31) << none << true << false;
    QTest::newRow("receipt number") << QList<int>{int(C::ReceiptNO)} << jan1 << dec31
                                    << QStringList{"R033", "", "", "", ""} << false << false;
    QTest::newRow("receipt number whose lines spell it small")
        << QList<int>{int(C::ReceiptNO)} << jan1 << dec31 << QStringList{" r022 ", "", "", "", ""} << false
        << false;
    QTest::newRow("paying unit, letter case ignored")
        << QList<int>{int(C::PayUnit)} << jan1 << dec31 << QStringList{"", "acme", "", "", ""} << false
        << false;
    QTest::newRow("payment type") << QList<int>{int(C::PayType)} << jan1 << dec31
                                  << QStringList{"", "", "现金", "", ""} << false << false;
    QTest::newRow("accountant") << QList<int>{int(C::Accountant)} << jan1 << dec31
                                << QStringList{"", "", "", "王会计", ""} << false << false;
    QTest::newRow("payee") << QList<int>{int(C::Payee)} << jan1 << dec31 << QStringList{"", "", "", "", "LEE"}
                           << false << false;
    QTest::newRow("half a year and a paying unit")
        << QList<int>{int(C::ReceiptDate), int(C::PayUnit)} << QDate(2015, 4, 1) << QDate(2015, 9, 30)
        << QStringList{"", "华美", "", "", ""} << false << false;
    QTest::newRow("type, accountant and payee")
        << QList<int>{int(C::PayType), int(C::Accountant), int(C::Payee)} << jan1 << dec31
        << QStringList{"", "", "微信", "赵会计", "张三"} << false << false;
    QTest::newRow("a number and a date range that holds it")
        << QList<int>{int(C::ReceiptDate), int(C::ReceiptNO)} << jan1 << dec31
        << QStringList{"R005", "", "", "", ""} << false << false;
    // All six switches are on, with empty texts for paying unit, type, accountant and payee. Empty
    // texts match only empty fields, and the book has none.
    QTest::newRow("every condition") << QList<int>{0, 1, 2, 3, 4, 5} << jan1 << dec31
                                     << QStringList{"R004", "", "", "", ""} << false << true;
    // R999 was never stored, R017 lost its header, 2016 has no receipts, and no receipt has an
    // empty paying unit. Each of these rows therefore yields only the header row.
    QTest::newRow("a number that is not stored") << QList<int>{int(C::ReceiptNO)} << jan1 << dec31
                                                 << QStringList{"R999", "", "", "", ""} << false << true;
    QTest::newRow("a receipt whose header is gone") << QList<int>{int(C::ReceiptNO)} << jan1 << dec31
                                                    << QStringList{"R017", "", "", "", ""} << false << true;
    QTest::newRow("a year without receipts") << QList<int>{int(C::ReceiptDate)} << QDate(2016, 1, 1)
                                             << QDate(2016, 12, 31) << none << false << true;
    QTest::newRow("an empty paying unit")
        << QList<int>{int(C::PayUnit)} << jan1 << dec31 << none << false << true;
}

void TestStats::saleStatistics_rowsAsTheGroupingStatement()
{
    QFETCH(QList<int>, on);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QStringList, values);
    QFETCH(bool, qtDriver);
    QFETCH(bool, empty);
    fillShopBook();
    StatConditions conditions = noConditions();
    for (const int c : on)
        conditions.setOn(StatCondition(c), true);
    conditions.begin = begin;
    conditions.end = end;
    conditions.receiptNO = values.at(0);
    conditions.payUnit = values.at(1);
    conditions.payType = values.at(2);
    conditions.accountant = values.at(3);
    conditions.payee = values.at(4);
    // The same Database switches to Qt's driver for the rows that ask for it, and the reference
    // statement below runs on that setting too.
    m_db->setQtDriverOnly(qtDriver);

    const Grid expected = groupingStatementRows(conditions);
    // Guards the fixture itself: a size of 1 is the header alone, so the rows meant to be empty
    // are empty and the others are not.
    QCOMPARE(expected.size() == 1, empty);
    const Result<StatTable> result = SaleStatistics(*m_db, conditions);
    QVERIFY(result.ok());
    // Unconditioned, the group count must stay below 9 × 5 × 5 = 225, the product, unit and price
    // spellings the book can hold.
    QCOMPARE(tableGrid(*result), expected);
    // The book is made so that its groups gather several spellings and several prices.
    if (on.isEmpty())
        QVERIFY(expected.size() - 1 < 9 * 5 * 5);
}

void TestStats::receiptGrouping_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addColumn<Grid>("expected");
    // R1 at 23:59:59 stays on 08-31. R2 at midnight falls on 09-01 and joins R3 for 0.10 + 0.20 =
    // 0.30. R4's 1000000.01 keeps its last cent.
    QTest::newRow("per day") << int(ReceiptGrouping::PerDay)
                             << Grid{{"序号", "日期", "收据张数", "总金额"},
                                     {"1", "2015-08-31", "1", "0.10"},
                                     {"2", "2015-09-01", "2", "0.30"},
                                     {"3", "2015-09-30", "1", "1000000.01"}};
    // September gathers R2, R3 and R4: 0.10 + 0.20 + 1000000.01 = 1000000.31.
    QTest::newRow("per month") << int(ReceiptGrouping::PerMonth)
                               << Grid{{"序号", "月份", "收据张数", "总金额"},
                                       {"1", "2015-08", "1", "0.10"},
                                       {"2", "2015-09", "3", "1000000.31"}};
    // 华美 holds R1 and R4 (0.10 + 1000000.01), 天河 holds R2 and R3 (0.10 + 0.20).
    QTest::newRow("per paying unit") << int(ReceiptGrouping::PerPayUnit)
                                     << Grid{{"序号", "交款单位", "收据张数", "总金额"},
                                             {"1", "华美", "2", "1000000.11"},
                                             {"2", "天河", "2", "0.30"}};
}

void TestStats::receiptGrouping()
{
    QFETCH(int, grouping);
    QFETCH(Grid, expected);
    addReceipt("R1", "2015-08-31 23:59:59", "华美", "p", {{"x", "个", 0.1, 1}});
    addReceipt("R2", "2015-09-01 00:00:00", "天河", "p", {{"x", "个", 0.1, 1}});
    addReceipt("R3", "2015-09-01 10:00:00", "天河", "p", {{"x", "个", 0.2, 1}});
    addReceipt("R4", "2015-09-30 10:00:00", "华美", "p", {{"x", "个", 1000000.01, 1}});
    const Result<StatTable> result = ReceiptStatistics(*m_db, noConditions(), ReceiptGrouping(grouping));
    QVERIFY(result.ok());
    QCOMPARE(tableGrid(*result), expected);
}

void TestStats::receiptGrouping_amountsOfMoreDecimals_sumAsTheRowsShowThem_data()
{
    QTest::addColumn<int>("grouping");
    QTest::newRow("per day") << int(ReceiptGrouping::PerDay);
    QTest::newRow("per month") << int(ReceiptGrouping::PerMonth);
    QTest::newRow("per paying unit") << int(ReceiptGrouping::PerPayUnit);
}

void TestStats::receiptGrouping_amountsOfMoreDecimals_sumAsTheRowsShowThem()
{
    QFETCH(int, grouping);
    // Amounts of more than two decimals, as an older program or a hand-edited file left them:
    // the money text shows 0.125 as 0.13, 2.675 (a double just below) as 2.67, 1.115 as 1.11,
    // where SQLite's round() on the hundredfold gives 268 and 112 cents.
    const struct {
        const char* number;
        const char* date;
        const char* payUnit;
        double amount;
    } receipts[] = {
        {"R1", "2015-09-01 09:00:00", "华美", 0.125},   {"R2", "2015-09-01 10:00:00", "华美", 0.135},
        {"R3", "2015-09-01 11:00:00", "HuaMei", 2.675}, {"R4", "2015-09-02 09:00:00", "huamei", 1.115},
        {"R5", "2015-10-01 09:00:00", "华美", 4.015},   {"R6", "2015-10-02 09:00:00", "HUAMEI", 0.285},
        {"R7", "2015-10-03 09:00:00", "天河", 10.0}};
    // Headers go in bare, with amounts of three decimals, so the groups must sum what each
    // per-receipt row shows rather than the stored doubles.
    for (const auto& r : receipts) {
        QVERIFY(m_db->ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney) "
                              "values (?, ?, ?, ?)",
                              {r.number, r.date, r.payUnit, r.amount}));
    }
    // Proves the two roundings really diverge. Summing rounded hundredfolds in SQL gives 380 cents
    // for R3 and R4, two more than the 267 + 111 their rows show.
    QCOMPARE(m_db->GetStringList("select sum(cast(round(TotalMoney * 100) as integer)) from tb_ReceiptMain "
                                 "where ReceiptNO in ('R3', 'R4')")
                 .value(0),
             QStringLiteral("380")); // SQLite's own rounding, which the statistics no longer use

    const Result<StatTable> rows = ReceiptStatistics(*m_db, noConditions());
    const Result<StatTable> groups = ReceiptStatistics(*m_db, noConditions(), ReceiptGrouping(grouping));
    QVERIFY(rows.ok() && groups.ok());
    // The groups as summed from the per-receipt rows, each amount as its row shows it.
    QMap<QString, QPair<int, qint64>> expected; // key in lower case: the paying unit ignores case
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString date = rows->text(row, ReceiptStatColumn::ReceiptDate);
        const QString payUnit = rows->text(row, ReceiptStatColumn::PayUnit).toLower();
        // Group keys as each grouping forms them: the first 10 characters of the date for a day,
        // the first 7 for a month, else the lower-cased paying unit.
        const QString key = grouping == int(ReceiptGrouping::PerDay)     ? date.left(10)
                            : grouping == int(ReceiptGrouping::PerMonth) ? date.left(7)
                                                                         : payUnit;
        QString shown = rows->text(row, ReceiptStatColumn::TotalMoney);
        expected[key].first += 1;
        // The shown text without its point is the cents, e.g. "2.67" → 267. This relies on exactly
        // two decimals and no grouping separators.
        expected[key].second += shown.remove(QLatin1Char('.')).toLongLong();
    }
    // Every group row must match a key, its receipt count and its summed cents. Keys compare
    // lower-cased, so HuaMei, huamei and HUAMEI are one group.
    QCOMPARE(groups->rowCount(), expected.size());
    qint64 total = 0;
    for (int row = 0; row < groups->rowCount(); ++row) {
        const QString key = groups->text(row, ReceiptGroupColumn::Key).toLower();
        QVERIFY2(expected.contains(key), qPrintable(key));
        QCOMPARE(groups->text(row, ReceiptGroupColumn::Count), QString::number(expected[key].first));
        QCOMPARE(groups->text(row, ReceiptGroupColumn::TotalMoney), CentsText(expected[key].second));
        total += expected[key].second;
    }
    // The group total, the sum of shown amounts and the per-receipt total must all be the same
    // 1834 cents.
    QCOMPARE(groups->totalCents(), total);
    QCOMPARE(groups->totalCents(), rows->totalCents());
    QCOMPARE(StatResultCaption(*groups).section(QStringLiteral("销售总额: "), 1), QStringLiteral("18.34"));
    // 2015-09-01: 0.13 + 0.14 + 2.67; the paying units 华美, HuaMei (with huamei, HUAMEI) and 天河.
    if (grouping == int(ReceiptGrouping::PerDay))
        QCOMPARE(groups->text(0, ReceiptGroupColumn::TotalMoney), QStringLiteral("2.94"));
    if (grouping == int(ReceiptGrouping::PerPayUnit))
        QCOMPARE(groups->rowCount(), 3);
}

void TestStats::saleStatistics_quantitySums_exactToTwoDecimalsInTheTableAndEveryExport()
{
    // 5543 lines of 0.1 and 599 lines of 0.2, 0.1, 0.2, …: summed as doubles they give
    // 554.300000000057 and 89.9000000000002.
    double drifting[2] = {0, 0};
    QVERIFY(m_db->beginImmediate());
    // Every line sits on receipt R1 at price 1, so each subtotal equals its quantity.
    Statement line(*m_db, "insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
                          "values ('R1', ?, '箱', 1, ?, ?)");
    // 5543 lines of 0.1 under 砖.
    for (int i = 0; i < 5543; ++i) {
        QVERIFY(line.bind({"砖", 0.1, 0.1}) && line.exec());
        drifting[0] += 0.1;
    }
    // Alternating 0.2 and 0.1 over 599 lines: 300 × 0.2 + 299 × 0.1 = 89.9.
    for (int i = 0; i < 599; ++i) {
        const double num = i % 2 == 0 ? 0.2 : 0.1;
        QVERIFY(line.bind({"胶", num, num}) && line.exec());
        drifting[1] += num;
    }
    // The header is inserted last, and its 644.2 equals 554.3 + 89.9.
    QVERIFY(m_db->ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) "
                          "values ('R1', '2015-09-01 09:00:00', 644.2)"));
    QVERIFY(m_db->commit());
    // Asserts the drift of plain double sums is real, so the exact texts below cannot come from
    // summing doubles.
    QVERIFY(QuantityText(drifting[0]) != "554.3");
    QVERIFY(QuantityText(drifting[1]) != "89.9");

    const Result<StatTable> result = SaleStatistics(*m_db, noConditions());
    QVERIFY(result.ok());
    const Grid expected{{"序号", "产品名称", "产品单位", "数量", "单价", "金额"},
                        {"1", "砖", "箱", "554.3", "1.00", "554.30"},
                        {"2", "胶", "箱", "89.9", "1.00", "89.90"}};
    QCOMPARE(tableGrid(*result), expected);
    // The stored numbers must be the exact 554.3 and 89.9, not only their texts.
    QCOMPARE(result->number(0, SaleStatColumn::TotalNum), 554.3);
    QCOMPARE(result->number(1, SaleStatColumn::TotalNum), 89.9);

    QTemporaryDir dir;
    // A bare table (no title, no heading): the header in the first row, the total row last.
    const StatExportOptions options{{}, {}, std::nullopt, {}};
    QVERIFY(WriteStatDocx(dir.filePath("s.docx"), *result, options).ok());
    // The total row puts the item count in the product column and the amount sum, 554.30 + 89.90 =
    // 644.20, in the last column.
    const Grid withTotal = expected + Grid{{"", "合计（2 项）", "", "", "", "644.20"}};
    QCOMPARE(docxGrid(ZipPart(dir.filePath("s.docx"), "word/document.xml")), withTotal);
    QVERIFY(WriteStatHtml(dir.filePath("s.html"), *result, options).ok());
    QFile html(dir.filePath("s.html"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    QVERIFY2(page.contains("<td>砖</td><td>箱</td><td>554.3</td><td>1.00</td><td>554.30</td>"),
             qPrintable(page));
    QVERIFY2(page.contains("<td>胶</td><td>箱</td><td>89.9</td><td>1.00</td><td>89.90</td>"),
             qPrintable(page));
    // The workbook holds numbers: the very numbers 554.3 and 89.9 (the writer spells a double in
    // up to 17 digits, "89.90000000000001", which every reader takes back as 89.9).
    QMap<QString, QString> numbers;
    QVERIFY(WriteStatXlsx(dir.filePath("s.xlsx"), *result, options).ok());
    xlsxGrid(dir.filePath("s.xlsx"), &numbers);
    // With no title the header is row 1, so D2 and D3 hold the quantities of 砖 and 胶, and F3 holds
    // the amount of 胶.
    QCOMPARE(numbers.value("D2").toDouble(), 554.3);
    QCOMPARE(numbers.value("D3").toDouble(), 89.9);
    QCOMPARE(QString::number(numbers.value("D3").toDouble(), 'g', 15), QStringLiteral("89.9"));
    QCOMPARE(numbers.value("F3").toDouble(), 89.9);
}

void TestStats::receiptLines_listTheLinesOfOneReceipt()
{
    addReceipt("R1", "2015-09-01 09:00:00", "a", "p", {{"砖", "箱", 2.5, 3}, {"胶", "桶", 5, 1}});
    addReceipt("R2", "2015-09-02 09:00:00", "a", "p", {{"砖", "箱", 2, 7}});
    // The receipt number matches without case and the lines show it as stored. The empty remark
    // reads back as an empty text.
    const Result<StatTable> lines = ReceiptLines(*m_db, "r1");
    QVERIFY(lines.ok());
    const Grid expected{{"序号", "收据编号", "产品名称", "单位", "数量", "单价", "金额", "明细备注"},
                        {"1", "R1", "砖", "箱", "3", "2.50", "7.50", ""},
                        {"2", "R1", "胶", "桶", "1", "5.00", "5.00", ""}};
    QCOMPARE(tableGrid(*lines), expected);
}

void TestStats::conditionSwitches_areSharedThroughTheSettings()
{
    // A new config ini reads as every switch on.
    const QString ini = m_folder->config();
    const StatConditions fresh = LoadStatConditions(ini);
    for (const bool on : fresh.on)
        QVERIFY(on);
    QVERIFY(SaveStatCondition(ini, StatCondition::PayUnit, false).ok());
    QVERIFY(SaveStatCondition(ini, StatCondition::Accountant, false).ok());
    // Turning off PayUnit and Accountant writes "0" under StatPayUnit and StatAccount in [Main].
    // Reading back clears exactly positions 2 and 4 of the switch array.
    QCOMPARE(ReadIniString("Main", "StatPayUnit", "", ini), QStringLiteral("0"));
    QCOMPARE(ReadIniString("Main", "StatAccount", "", ini), QStringLiteral("0"));
    const StatConditions read = LoadStatConditions(ini);
    QCOMPARE(read.on, (std::array<bool, kStatConditionCount>{true, true, false, true, false, true}));
}

void TestStats::emptyConditionNotes_andConditionTexts()
{
    StatConditions c; // every condition on, as a new book has them
    c.begin = QDate(2015, 8, 13);
    c.end = QDate(2015, 9, 13);
    c.payUnit = QStringLiteral("华美");
    // Texts are trimmed: " 现金 " shows as 现金, and a lone tab counts as empty. So payee gets an
    // empty-condition note just as the empty receipt number does.
    c.payType = QStringLiteral(" 现金 ");
    c.accountant = QStringLiteral("李会计");
    c.payee = QStringLiteral("\t");
    QCOMPARE(EmptyConditionNotes(c),
             QStringList({QStringLiteral("条件“收据编号”为空：只统计收据编号为空的收据"),
                          QStringLiteral("条件“收款人”为空：只统计收款人为空的收据")}));
    // The period shows both dates with month and day padded to two digits.
    QCOMPARE(StatPeriodText(c), QStringLiteral("2015年08月13日 至 2015年09月13日"));
    QCOMPARE(
        StatConditionsText(c),
        QStringLiteral("收据编号：（空）；交款单位：华美；付款方式：现金；会计：李会计；收款人：（空）"));
    // Switched-off conditions drop out of both the notes and the conditions text.
    c.setOn(StatCondition::ReceiptNO, false);
    c.setOn(StatCondition::Payee, false);
    QVERIFY(EmptyConditionNotes(c).isEmpty());
    QCOMPARE(StatConditionsText(c), QStringLiteral("交款单位：华美；付款方式：现金；会计：李会计"));
    // With everything off, the period reads 全部日期 and the conditions 无.
    const StatConditions none = noConditions();
    QVERIFY(EmptyConditionNotes(none).isEmpty());
    QCOMPARE(StatPeriodText(none), QStringLiteral("全部日期"));
    QCOMPARE(StatConditionsText(none), QStringLiteral("无"));
}

void TestStats::totals_manyRows_matchTheSumOfWholeCentsInSql()
{
    // The book is 20000 one-line receipts with prices of 0.01 … 999.99 and quantities of 0.1 …
    // 99.9. Each header total equals its line's subtotal. Products cycle through 37 names, so
    // sales groups gather many lines each.
    QRandomGenerator random(20150913);
    QVERIFY(m_db->beginImmediate());
    Statement line(*m_db, "insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
                          "values (?, ?, '个', ?, ?, ?)");
    Statement header(*m_db,
                     "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values (?, ?, ?)");
    // Receipt numbers are the index, and dates run through days 01 to 28 of September 2015.
    for (int i = 0; i < 20000; ++i) {
        const double price = random.bounded(1, 100000) / 100.0;
        const double num = random.bounded(1, 1000) / 10.0;
        const double subTotal = std::round(price * num * 100) / 100;
        const QString number = QString::number(i);
        QVERIFY(line.bind({number, QString::number(i % 37), price, num, subTotal}) && line.exec());
        QVERIFY(header.bind(
                    {number, QString("2015-09-%1 10:00:00").arg(1 + i % 28, 2, 10, QChar('0')), subTotal}) &&
                header.exec());
    }
    QVERIFY(m_db->commit());

    // Reference for receipts: every TotalMoney rounded to whole cents in SQL, then summed as
    // integers.
    const QString receiptCents =
        m_db->GetStringList("select sum(cast(round(TotalMoney * 100) as integer)) from tb_ReceiptMain")
            .value(0);
    // Reference for sales: each product, unit and price group's summed subtotal rounded to cents,
    // then those cents summed.
    const QString saleCents =
        m_db->GetStringList("select sum(c) from (select cast(round(sum(d.SubTotal) * 100) as integer) c "
                            "from tb_ReceiptMain m join tb_ReceiptDetail d on m.ReceiptNO = d.ReceiptNO "
                            "group by d.Product, d.ProUnit, d.Price)")
            .value(0);
    const Result<StatTable> receipts = ReceiptStatistics(*m_db, noConditions());
    const Result<StatTable> perDay = ReceiptStatistics(*m_db, noConditions(), ReceiptGrouping::PerDay);
    const Result<StatTable> sales = SaleStatistics(*m_db, noConditions());
    QVERIFY(receipts.ok() && perDay.ok() && sales.ok());
    QCOMPARE(receipts->rowCount(), 20000);
    // All three totals are integer cents, so they must equal the SQL references to the last digit.
    QCOMPARE(QString::number(receipts->totalCents()), receiptCents);
    QCOMPARE(QString::number(perDay->totalCents()), receiptCents);
    QCOMPARE(QString::number(sales->totalCents()), saleCents);
    // The double sum of the amounts shown drifts away from the cents on this many rows.
    QVERIFY(StatResultCaption(*receipts).endsWith(CentsText(receiptCents.toLongLong())));
}

void TestStats::moneyCents_followsTheMoneyText_data()
{
    QTest::addColumn<double>("amount");
    // The values sit around a half cent, as with 2.675, a double just below its half. A negative,
    // a large amount, the drifted 0.1 + 0.2 and a tiny positive complete the set. MoneyCents must
    // round each exactly as the money text does. Row names carry 17 significant digits, so each
    // names its exact double.
    for (const double amount : {0.0, 0.1, 0.125, 2.675, 1.005, -3.5, 1234.5, 99999999.99, 0.1 + 0.2, 1e-9})
        QTest::newRow(qPrintable(QString::number(amount, 'g', 17))) << amount;
}

void TestStats::moneyCents_followsTheMoneyText()
{
    QFETCH(double, amount);
    QCOMPARE(CentsText(MoneyCents(amount)), MoneyText(amount));
}

void TestStats::chartPoints_upToTheLimit_onePointPerRowInTableOrder()
{
    // Three rows and a limit of three: each row is its own point in table order. Points are
    // labelled by product alone even when two rows share it, and no note is needed.
    StatTable table = EmptySaleStatistics();
    table.addRow({{"砖"}, {"箱"}, {{}, 1}, {{}, 100}, {{}, 123450}});
    table.addRow({{"胶"}, {"桶"}, {{}, 1}, {{}, 100}, {{}, 7}});
    table.addRow({{"砖"}, {"片"}, {{}, 1}, {{}, 100}, {{}, 99}});
    const StatChartPoints chart = ChartPoints(table, 3);
    QCOMPARE(chartLabels(chart), QStringList({"砖", "胶", "砖"}));
    QCOMPARE(chartCents(chart), QList<qint64>({123450, 7, 99}));
    QVERIFY(chart.note.isEmpty());
    QCOMPARE(chart.totalCents(), table.totalCents());
    // An empty table gives no points.
    QVERIFY(ChartPoints(EmptySaleStatistics(), 3).points.empty());
}

void TestStats::chartPoints_datedRows_sumPerTheFinestSpanThatFits_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<bool>("months"); // a table summed per month ("2015-09") rather than per receipt
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<qint64>>("rows"); // receipts (of 1.00) summed in each point
    QTest::addColumn<QString>("note");
    // 2015-09-01 is a Tuesday, so the weekly case starts from the Monday before it, 08-31.
    const QDate tuesday(2015, 9, 1);
    QStringList fiveDays;
    // Six receipts a day, at 08:00 … 13:00, on five days. The 5 days fit the limit of 10, giving
    // one point per day.
    for (int i = 0; i < 30; ++i)
        fiveDays << tuesday.addDays(i / 6).toString("yyyy-MM-dd") +
                        QString(" %1:00:00").arg(8 + i % 6, 2, 10, QChar('0'));
    QTest::newRow("per day") << fiveDays << false
                             << QStringList{"2015-09-01", "2015-09-02", "2015-09-03", "2015-09-04",
                                            "2015-09-05"}
                             << QList<qint64>{6, 6, 6, 6, 6} << "30 行，按日汇总";
    QStringList fourWeeks;
    // 28 days from the Tuesday are too many days for 10 points. Weeks give 5 points: the first
    // holds Tuesday to Sunday (6), the last only Monday the 28th (1).
    for (int i = 0; i < 28; ++i)
        fourWeeks << tuesday.addDays(i).toString("yyyy-MM-dd 10:00:00");
    QTest::newRow("per week, from the Monday")
        << fourWeeks << false
        << QStringList{"2015-08-31", "2015-09-07", "2015-09-14", "2015-09-21", "2015-09-28"}
        << QList<qint64>{6, 7, 7, 7, 1} << "28 行，按周汇总，日期为每周的周一";
    QStringList tenMonths;
    // Two receipts per month, one with a time and one as a bare date that must be read too. The 20
    // days and 20 weeks don't fit, but the 10 months do.
    for (int month = 1; month <= 10; ++month)
        tenMonths << QString("2015-%1-01 09:00:00").arg(month, 2, 10, QChar('0'))
                  << QString("2015-%1-15").arg(month, 2, 10, QChar('0'));
    QTest::newRow("per month") << tenMonths << false
                               << QStringList{"2015-01", "2015-02", "2015-03", "2015-04", "2015-05",
                                              "2015-06", "2015-07", "2015-08", "2015-09", "2015-10"}
                               << QList<qint64>(10, 2) << "20 行，按月汇总";
    QStringList threeYears;
    // The 28th of 36 consecutive months, at 23:59:59, from 2014 to 2016. Months exceed 10, so the
    // points sum per year, 12 each.
    for (int month = 0; month < 36; ++month)
        threeYears << QDate(2014, 1, 28).addMonths(month).toString("yyyy-MM-dd 23:59:59");
    QTest::newRow("per year") << threeYears << false << QStringList{"2014", "2015", "2016"}
                              << QList<qint64>{12, 12, 12} << "36 行，按年汇总";
    QStringList months;
    // A table already summed per month ("yyyy-MM") can only sum further per year. Starting in
    // March 2015, that gives 10, 12 and 2 months.
    for (int month = 0; month < 24; ++month)
        months << QDate(2015, 3, 1).addMonths(month).toString("yyyy-MM");
    QTest::newRow("months per year") << months << true << QStringList{"2015", "2016", "2017"}
                                     << QList<qint64>{10, 12, 2} << "24 行，按年汇总";
    // An empty text, an impossible date, a date without dashes and a date whose day has three
    // digits are not dates. They gather last in one 其他 point of 4 receipts.
    QTest::newRow("unreadable dates last, as 其他")
        << (fiveDays.mid(0, 12) << ""
                                << "2015-02-30 10:00:00"
                                << "20150901"
                                << "2015-09-011")
        << false << QStringList{"2015-09-01", "2015-09-02", "其他"} << QList<qint64>{6, 6, 4}
        << "16 行，按日汇总";
    QStringList twelveYears;
    // Twelve years exceed 10 points even per year, so the 9 largest are kept and the other 3
    // merged. With equal amounts, the first nine years stay in their order.
    for (int year = 2001; year <= 2012; ++year)
        twelveYears << QString("%1-06-01 10:00:00").arg(year);
    QTest::newRow("years beyond the limit: the largest")
        << twelveYears << false << (twelveYears.mid(0, 9) << "其他") << (QList<qint64>(9, 1) << 3)
        << "12 行，显示金额最大的 9 项，其余 3 项合为“其他”";
}

void TestStats::chartPoints_datedRows_sumPerTheFinestSpanThatFits()
{
    QFETCH(QStringList, dates);
    QFETCH(bool, months);
    QFETCH(QStringList, labels);
    QFETCH(QList<qint64>, rows);
    QFETCH(QString, note);
    // Month rows are added as the key, the receipt count and the cents.
    StatTable table = months ? EmptyReceiptStatistics(ReceiptGrouping::PerMonth) : receiptsOn(dates);
    if (months) {
        for (const QString& month : dates)
            table.addRow({{month}, {{}, 1}, {{}, 100}});
    }
    // Every case is checked against a limit of 10 points.
    const StatChartPoints chart = ChartPoints(table, 10);
    QCOMPARE(chartLabels(chart), labels);
    QList<qint64> cents;
    // Each receipt is 1.00, so a point's cents are its receipt count × 100.
    for (const qint64 count : rows)
        cents << count * 100;
    QCOMPARE(chartCents(chart), cents);
    QCOMPARE(chart.note, note);
    // Summing and merging must never lose a cent.
    QCOMPARE(chart.totalCents(), table.totalCents());
}

void TestStats::chartPoints_otherRows_sumPerLabelThenKeepTheLargest_data()
{
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<qint64>>("cents");
    QTest::addColumn<QString>("note");
    // Rows: 产品0 … 产品11 at 1.00 … 12.00, and 产品0, 产品1, 产品2 once more at 20.00 each.
    QTest::newRow("labels fit: one point per label, in their order")
        << 12 << QStringList{"产品0", "产品1", "产品2", "产品3", "产品4",  "产品5",
                             "产品6", "产品7", "产品8", "产品9", "产品10", "产品11"}
        << QList<qint64>{2100, 2200, 2300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}
        << "15 行，按产品名称汇总为 12 项";
    // With 5 points, the 4 largest labels come first by amount, from 产品2 at 2300 down to 产品11 at
    // 1200. The other 8 labels sum to 6000 in 其他.
    QTest::newRow("the largest labels and 其他")
        << 5 << QStringList{"产品2", "产品1", "产品0", "产品11", "其他"}
        << QList<qint64>{2300, 2200, 2100, 1200, 400 + 500 + 600 + 700 + 800 + 900 + 1000 + 1100}
        << "15 行，按产品名称汇总为 12 项，显示金额最大的 4 项，其余 8 项合为“其他”";
    // A single point leaves room for none, so all 13800 cents go to 其他.
    QTest::newRow("one point: everything in 其他")
        << 1 << QStringList{"其他"} << QList<qint64>{13800}
        << "15 行，按产品名称汇总为 12 项，显示金额最大的 0 项，其余 12 项合为“其他”";
}

void TestStats::chartPoints_otherRows_sumPerLabelThenKeepTheLargest()
{
    QFETCH(int, maxPoints);
    QFETCH(QStringList, labels);
    QFETCH(QList<qint64>, cents);
    QFETCH(QString, note);
    StatTable table = EmptySaleStatistics();
    // 产品i is added in 箱 at (i + 1) × 100 cents. 产品0 … 产品2 then return in 片 at 2000, so summing per
    // label gives 产品0 2100, 产品1 2200 and 产品2 2300.
    for (int i = 0; i < 12; ++i)
        table.addRow({{QString("产品%1").arg(i)}, {"箱"}, {{}, 1}, {{}, 100}, {{}, double((i + 1) * 100)}});
    for (int i = 0; i < 3; ++i)
        table.addRow({{QString("产品%1").arg(i)}, {"片"}, {{}, 1}, {{}, 100}, {{}, 2000}});
    const StatChartPoints chart = ChartPoints(table, maxPoints);
    QCOMPARE(chartLabels(chart), labels);
    QCOMPARE(chartCents(chart), cents);
    QCOMPARE(chart.note, note);
    QCOMPARE(chart.totalCents(), table.totalCents());
}

void TestStats::chartPoints_100000Rows_stayBoundedAndKeepTheTotal()
{
    QRandomGenerator random(20150913);
    // Ten years of receipts, a new one every 53 minutes.
    StatTable receipts = EmptyReceiptStatistics();
    const QDateTime start(QDate(2016, 1, 1), QTime(9, 0));
    StatTable sales = EmptySaleStatistics();
    // 100000 × 3180 s is about 3680 days, so the receipts span the eleven calendar years 2016 to
    // 2026. The sales rows cycle through 50000 labels, two rows each.
    for (int i = 0; i < 100000; ++i) {
        StatValue* cells = receipts.newRow();
        cells[ReceiptStatColumn::ReceiptDate - 1].text =
            start.addSecs(qint64(i) * 3180).toString("yyyy-MM-dd hh:mm:ss");
        // Amounts go up to 999999.99 each, and 100000 of them still fit a qint64 total of cents.
        cells[ReceiptStatColumn::TotalMoney - 1].number = double(random.bounded(1, 100000000));
        sales.addRow({{QString("产品%1").arg(i % 50000)},
                      {"箱"},
                      {{}, 1},
                      {{}, 100},
                      {{}, double(random.bounded(1, 100000000))}});
    }
    // With 200 points the roughly 121 months fit, and with 12 only the 11 years do. The 50000
    // sales labels never fit, so those charts use every point, with 其他 last.
    for (const int maxPoints : {200, 12}) {
        const StatChartPoints perMonth = ChartPoints(receipts, maxPoints);
        QVERIFY(perMonth.points.size() <= size_t(maxPoints));
        QCOMPARE(perMonth.totalCents(), receipts.totalCents());
        QCOMPARE(perMonth.note, maxPoints == 200 ? QStringLiteral("100000 行，按月汇总")
                                                 : QStringLiteral("100000 行，按年汇总"));
        const StatChartPoints largest = ChartPoints(sales, maxPoints);
        QCOMPARE(largest.points.size(), size_t(maxPoints));
        QCOMPARE(largest.points.back().label, QStringLiteral("其他"));
        QCOMPARE(largest.totalCents(), sales.totalCents());
    }
}

StatTable TestStats::sampleTable() const
{
    using K = StatKind;
    // Four columns: row number, text, quantity and money. The exports below put the total label in
    // column 1, and the chart reads labels from column B and values from D.
    StatTable table({{u"序号", 60, K::RowNumber},
                     {u"产品名称", 250, K::Text},
                     {u"数量", 100, K::Quantity},
                     {u"金额", 120, K::Money}},
                    1, 3);
    // HTML-special characters and both quote kinds test escaping. Amounts are cents, so 123450
    // shows as 1234.50 and 7 as 0.07, a total of 1234.57.
    table.addRow({{"O'Brien <b>砖</b> & \"胶\""}, {{}, 2.5}, {{}, 123450}});
    // A line break inside one text.
    table.addRow({{"第一行\n第二行"}, {{}, 3}, {{}, 7}});
    // An empty text with zero quantity and zero amount.
    table.addRow({{""}, {{}, 0}, {{}, 0}});
    return table;
}

void TestStats::chartAmounts_moneyTextGroupedOrInWan_data()
{
    // Each row gives an amount in cents and four expected texts. Plain yuan has thousands
    // separators and two decimals, 万 has two decimals, and the tick forms of both drop trailing
    // zero decimals.
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("yuan");
    QTest::addColumn<QString>("wan");
    QTest::addColumn<QString>("yuanTick");
    QTest::addColumn<QString>("wanTick");
    QTest::newRow("zero") << qint64(0) << "0.00"
                          << "0.00万"
                          << "0"
                          << "0";
    QTest::newRow("1180") << qint64(118000) << "1,180.00"
                          << "0.12万"
                          << "1,180"
                          << "0.12万";
    QTest::newRow("1234.56") << qint64(123456) << "1,234.56"
                             << "0.12万"
                             << "1,234.56"
                             << "0.12万";
    // 30 cents is 0.3 as a yuan tick. In 万 it is 0.00003, which rounds to zero in both 万 forms.
    QTest::newRow("0.30") << qint64(30) << "0.30"
                          << "0.00万"
                          << "0.3"
                          << "0万";
    QTest::newRow("negative") << qint64(-123456789) << "-1,234,567.89"
                              << "-123.46万"
                              << "-1,234,567.89"
                              << "-123.46万";
    QTest::newRow("78074600.00, once in e-notation") << qint64(7807460000) << "78,074,600.00"
                                                     << "7,807.46万"
                                                     << "78,074,600"
                                                     << "7,807.46万";
    // 50.00 is 0.005万, which rounds half up to 0.01万.
    QTest::newRow("half a hundredth of 万 rounds up") << qint64(5000) << "50.00"
                                                      << "0.01万"
                                                      << "50"
                                                      << "0.01万";
    QTest::newRow("a round tick") << qint64(2000000000) << "20,000,000.00"
                                  << "2,000.00万"
                                  << "20,000,000"
                                  << "2,000万";
    QTest::newRow("half of 万") << qint64(500000) << "5,000.00"
                                << "0.50万"
                                << "5,000"
                                << "0.5万";
}

void TestStats::chartAmounts_moneyTextGroupedOrInWan()
{
    QFETCH(qint64, cents);
    QFETCH(QString, yuan);
    QFETCH(QString, wan);
    QFETCH(QString, yuanTick);
    QFETCH(QString, wanTick);
    QCOMPARE(ChartAmountText(cents, ChartUnit::Yuan), yuan);
    QCOMPARE(ChartAmountText(cents, ChartUnit::TenThousand), wan);
    QCOMPARE(ChartTickText(cents, ChartUnit::Yuan), yuanTick);
    QCOMPARE(ChartTickText(cents, ChartUnit::TenThousand), wanTick);
    // 万 from 10万 on, whichever the sign.
    QCOMPARE(ChartUnitFor(qint64(9999999)), ChartUnit::Yuan);
    QCOMPARE(ChartUnitFor(qint64(10000000)), ChartUnit::TenThousand);
    QCOMPARE(ChartUnitFor(qint64(-10000000)), ChartUnit::TenThousand);
    // For a list of points the largest absolute amount decides, so -200000.00 puts the whole list
    // in 万.
    QCOMPARE(ChartUnitFor(std::vector<StatChartPoint>{{"a", 118000}, {"b", -20000000}}),
             ChartUnit::TenThousand);
}

void TestStats::chartAxisTicks_roundStepsFromZero_data()
{
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    QTest::addColumn<QList<qint64>>("ticks");
    // An all-zero range still gets an axis up to 1.00, in steps of 0.20.
    QTest::newRow("nothing: up to 1.00") << qint64(0) << qint64(0) << QList<qint64>{0, 20, 40, 60, 80, 100};
    // A range above zero starts its axis at zero. 500.00 … 9500.00 gets steps of 2000.00 up to
    // 10000.00.
    QTest::newRow("positive: from zero")
        << qint64(50000) << qint64(950000) << QList<qint64>{0, 200000, 400000, 600000, 800000, 1000000};
    // 12000.00 takes steps of 2500.00, five of them reaching 12500.00.
    QTest::newRow("steps of 2.5") << qint64(0) << qint64(1200000)
                                  << QList<qint64>{0, 250000, 500000, 750000, 1000000, 1250000};
    // Ticks run on the same step through zero to cover -3000.00 … 7000.00.
    QTest::newRow("below zero too") << qint64(-300000) << qint64(700000)
                                    << QList<qint64>{-400000, -200000, 0, 200000, 400000, 600000, 800000};
    // Three cents get steps of one cent, never fractions of a cent.
    QTest::newRow("a cent") << qint64(0) << qint64(3) << QList<qint64>{0, 1, 2, 3};
}

void TestStats::chartAxisTicks_roundStepsFromZero()
{
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    QFETCH(QList<qint64>, ticks);
    const std::vector<qint64> made = ChartAxisTicks(low, high);
    QCOMPARE(QList<qint64>(made.begin(), made.end()), ticks);
}

void TestStats::chartAxisText_datesWithoutTheTimeOfDay()
{
    // With true as the second argument, a date-time label shows only its time. A month, a product
    // name and an impossible date pass unchanged.
    QCOMPARE(ChartAxisText("2015-09-13 10:00:00", false), QStringLiteral("2015-09-13"));
    QCOMPARE(ChartAxisText("2015-09-13 10:00:00", true), QStringLiteral("10:00"));
    QCOMPARE(ChartAxisText("2015-09", false), QStringLiteral("2015-09"));
    QCOMPARE(ChartAxisText("抛光砖 800×800", true), QStringLiteral("抛光砖 800×800"));
    QCOMPARE(ChartAxisText("2015-02-30 10:00:00", false), QStringLiteral("2015-02-30 10:00:00"));
    const std::vector<StatChartPoint> sameDay{{"2015-09-13 10:00:00", 1}, {"2015-09-13 18:30:00", 1}};
    const std::vector<StatChartPoint> twoDays{{"2015-09-13 10:00:00", 1}, {"2015-09-14 08:00:00", 1}};
    // True only when every label is a date-time on the same day. Month labels and an empty list
    // don't qualify.
    QVERIFY(ChartPointsOnOneDay(sameDay));
    QVERIFY(!ChartPointsOnOneDay(twoDays));
    QVERIFY(!ChartPointsOnOneDay({{"2015-09", 1}}));
    QVERIFY(!ChartPointsOnOneDay({}));
}

void TestStats::statRun_givesTheResultOrTheReportUnshown_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("function");   // named in the report
    QTest::addColumn<QString>("reportPart"); // empty: the run succeeds
    QTest::addColumn<int>("rows");
    // Two receipts are stored, so the plain select gives 2 rows.
    QTest::newRow("select") << "select ReceiptNO from tb_ReceiptMain" << QString() << QString() << 2;
    // A failing statement must come back as a Report failure naming the database function, here
    // GetQuery for a missing table.
    QTest::newRow("missing table") << "select x from tb_Nothing"
                                   << "GetQuery"
                                   << "no such table" << 0;
    // The run's connection is read-only: the delete fails in ExecSql with a readonly error. The
    // count at the end shows both receipts survive.
    QTest::newRow("write on the reading connection") << "delete from tb_ReceiptMain returning ReceiptNO"
                                                     << "ExecSql"
                                                     << "readonly" << 0;
}

void TestStats::statRun_givesTheResultOrTheReportUnshown()
{
    QFETCH(QString, sql);
    QFETCH(QString, function);
    QFETCH(QString, reportPart);
    QFETCH(int, rows);
    addReceipt("R1", "2015-09-01 09:00:00", "华美", "张三", {{"抛光砖", "箱", 12.5, 2}});
    addReceipt("R2", "2015-09-02 09:00:00", "天河", "李四", {{"瓷片", "箱", 3, 1}});
    // StatRun gets only the book's address and the work to do. The work receives a Database from
    // the run and fills the first column of a receipt-lines table from whatever the SQL returns.
    const StatRun run(BookAddress{BookKind::Sqlite, m_folder->paths().databaseFile(), {}},
                      [sql](const Database& db) -> Result<StatTable> {
                          StatTable table = EmptyReceiptLines();
                          Statement select(db, sql);
                          while (select.next())
                              table.addRow({{select.text(0)}, {}, {}, {}, {}, {}, {}});
                          // A failed select becomes Failure::database(). The checks below expect
                          // the run to hand back a Report failure carrying the detailed text.
                          if (select.failed())
                              return Failure::database();
                          return table;
                      });
    const Result<StatTable> result = run.run();
    // Nothing is ever shown from the run: its failure is the caller's to show.
    QCOMPARE(m_sink->messages.size(), 0);
    if (reportPart.isEmpty()) {
        QVERIFY2(result.ok(), qPrintable(result.error()));
        QCOMPARE(result->rowCount(), rows);
    } else {
        QVERIFY(!result);
        QCOMPARE(result.failure().kind, Failure::Kind::Report);
        // The report begins with 函数名：, the function's name and a carriage return.
        QVERIFY2(result.error().startsWith(QStringLiteral("函数名：") + function + QLatin1Char('\r')),
                 qPrintable(result.error()));
        QVERIFY2(result.error().contains(reportPart, Qt::CaseInsensitive), qPrintable(result.error()));
    }
    QCOMPARE(m_db->GetStringList("select count(*) from tb_ReceiptMain").value(0), QStringLiteral("2"));
}

void TestStats::statRun_cancelled_stopsTheStatementUnderWay()
{
    // A statement that only ends by being interrupted (it counts for far longer than any test runs).
    StatRun* self = nullptr;
    // The work needs the run it belongs to, so the lambda captures a pointer that is filled once
    // the run exists.
    StatRun run(BookAddress{BookKind::Sqlite, m_folder->paths().databaseFile(), {}},
                [&self](const Database& db) -> Result<StatTable> {
                    // Cancelling first means the statement below is interrupted once it runs. The
                    // recursive count would otherwise go on for trillions of steps.
                    self->cancel();
                    Statement count(
                        db, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                           "where i < 9000000000000) select count(*) from n"));
                    count.next();
                    if (count.failed())
                        return Failure::database();
                    return EmptyReceiptLines();
                });
    self = &run;
    const Result<StatTable> result = run.run();
    QVERIFY(!result);
    QVERIFY(run.cancelled());
    QCOMPARE(m_sink->messages.size(), 0);

    // Cancelled before it starts, a run does not open the file at all.
    StatRun early(
        BookAddress{BookKind::Sqlite, m_folder->paths().databaseFile() + QStringLiteral(".missing"), {}},
        [](const Database&) { return Result<StatTable>(EmptyReceiptLines()); });
    // The path names a missing file. A failure other than File shows the run never tried to open
    // it.
    early.cancel();
    const Result<StatTable> none = early.run();
    QVERIFY(!none);
    QVERIFY(none.failure().kind != Failure::Kind::File);
}

void TestStats::exports_readBackAsTheTable_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("docx") << "docx";
    QTest::newRow("html") << "html";
}

void TestStats::exports_readBackAsTheTable()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    // The file name holds CJK characters and parentheses. The last check makes sure this file
    // alone is left in the folder.
    const QString file = dir.filePath("收据统计(统计时间2015年09月13日)." + extension);
    const StatTable table = sampleTable();
    const QStringList heading{QStringLiteral("统计期间：全部日期"), QStringLiteral("统计条件：无")};
    const StatExportOptions options{QStringLiteral("收据统计"), {}, std::nullopt, heading};
    const Grid expected = tableGrid(table);
    if (extension == "xlsx") {
        QVERIFY(WriteStatXlsx(file, table, options).ok());
        // Title, heading, (a blank row,) header, rows, total row.
        const Grid read = xlsxGrid(file);
        // Title and two heading rows, header plus three rows, and the total row: 3 + 4 + 1 = 8
        // rows read.
        QCOMPARE(read.size(), 3 + expected.size() + 1);
        QCOMPARE(read.value(0), QStringList{"收据统计"});
        QCOMPARE(read.value(1), QStringList{heading[0]});
        QCOMPARE(read.value(2), QStringList{heading[1]});
        QCOMPARE(read.value(3), expected.value(0));
        // The total row holds only the label and the money sum 1234.50 + 0.07 + 0.00. Its
        // row-number and quantity cells are empty and not written.
        QCOMPARE(read.value(7), QStringList({"合计（3 项）", "1234.57"}));
        for (int row = 0; row < table.rowCount(); ++row) {
            // Empty texts are not written; numbers come back as numbers.
            QStringList cells = read.value(row + 4);
            // The third row's empty name is not in the sheet, so an empty cell is put back to keep
            // the columns in line.
            if (table.text(row, 1).isEmpty())
                cells.insert(1, QString());
            QCOMPARE(cells.size(), table.columnCount());
            for (int c = 0; c < table.columnCount(); ++c) {
                // Numeric columns compare as numbers, and the row-number column compares against
                // its 1-based position.
                if (table.isNumeric(c))
                    QCOMPARE(cells[c].toDouble(),
                             table.kind(c) == StatKind::RowNumber ? row + 1 : table.number(row, c));
                else
                    QCOMPARE(cells[c], table.text(row, c));
            }
        }
    } else if (extension == "docx") {
        QVERIFY(WriteStatDocx(file, table, options).ok());
        const QByteArray document = ZipPart(file, "word/document.xml");
        // The docx total row keeps every column, empty wherever nothing is summed.
        const Grid withTotal = expected + Grid{{"", "合计（3 项）", "", "1234.57"}};
        QCOMPARE(docxGrid(document), withTotal);
        QVERIFY(ZipPart(file, "[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
        // Title and heading stand before the table.
        const qsizetype tableAt = document.indexOf("<w:tbl>");
        QVERIFY(document.indexOf(heading[1].toUtf8()) > document.indexOf(heading[0].toUtf8()));
        QVERIFY(document.indexOf(heading[0].toUtf8()) > document.indexOf("收据统计"));
        QVERIFY(document.indexOf(heading[1].toUtf8()) < tableAt);
    } else {
        QVERIFY(WriteStatHtml(file, table, options).ok());
        QFile html(file);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(html.readAll());
        QVERIFY(text.contains("<meta charset=\"utf-8\">"));
        // Markup in a cell is escaped: <, >, & and the double quote become entities, and the
        // single quote stays as it is.
        QVERIFY(text.contains("<td>O'Brien &lt;b&gt;砖&lt;/b&gt; &amp; &quot;胶&quot;</td>"));
        QVERIFY(!text.contains("<b>"));
        // The empty-text row: row number 3, an empty cell, quantity 0 and amount 0.00.
        QVERIFY(text.contains("<td class=\"c\">3</td><td></td><td>0</td><td>0.00</td>"));
        QVERIFY(text.contains("<th>序号</th><th>产品名称</th><th>数量</th><th>金额</th>"));
        QVERIFY(text.contains("<h1>收据统计</h1>\n<p class=\"heading\">统计期间：全部日期</p>\n"
                              "<p class=\"heading\">统计条件：无</p>"));
        QVERIFY(text.contains(
            "<tfoot>\n<tr><td class=\"c\"></td><td>合计（3 项）</td><td></td><td>1234.57</td>"));
    }
    // Nothing but the export is left in the folder, hidden or not.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
}

void TestStats::xlsx_numbersFormatsFrozenHeaderAndChart()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("chart.xlsx");
    // The title over the table, a blank row, the header frozen with everything above it.
    StatExportOptions options{QStringLiteral("销量统计"), {}, StatChartKind::Pie, {}};
    QVERIFY(WriteStatXlsx(file, sampleTable(), options).ok());
    const QByteArray sheet = ZipPart(file, "xl/worksheets/sheet1.xml");
    // ySplit 3 freezes rows 1 to 3: the title, the blank row and the header.
    QVERIFY(sheet.contains("ySplit=\"3\""));
    // The title is merged across the four columns.
    QVERIFY(sheet.contains("<mergeCell ref=\"A1:D1\"/>"));
    // D4, the first amount, carries a number style and is not a shared string.
    QVERIFY(sheet.contains("<c r=\"D4\" s=\""));
    QVERIFY(!sheet.contains("<c r=\"D4\" t=\"s\""));
    // The total row sums the amounts with a formula that carries its value.
    QVERIFY2(sheet.contains("<f>SUM(D4:D6)</f><v>1234.57</v>"), sheet.constData());
    const QByteArray styles = ZipPart(file, "xl/styles.xml");
    // Amounts use a two-decimal number format, and the styles include bold.
    QVERIFY(styles.contains("formatCode=\"0.00\""));
    QVERIFY(styles.contains("<b/>"));
    const QByteArray chart = ZipPart(file, "xl/charts/chart1.xml");
    // The pie takes labels from B4:B6 and values from D4:D6, and shows the values on the slices.
    QVERIFY(chart.contains("<c:pieChart>"));
    // The chart over the rows, not the header nor the total row.
    QVERIFY(chart.contains("$B$4:$B$6"));
    QVERIFY(chart.contains("$D$4:$D$6"));
    QVERIFY(chart.contains("<c:showVal val=\"1\"/>"));

    // Writing to the same path again replaces the chart. Without a chart kind, the chart part
    // reads empty.
    options.chart = StatChartKind::Bar;
    QVERIFY(WriteStatXlsx(file, sampleTable(), options).ok());
    QVERIFY(ZipPart(file, "xl/charts/chart1.xml").contains("<c:barChart>"));
    options.chart.reset();
    QVERIFY(WriteStatXlsx(file, sampleTable(), options).ok());
    QVERIFY(ZipPart(file, "xl/charts/chart1.xml").isEmpty());
}

void TestStats::docx_columnsAsWideAsTheirTexts_wideTableTurnsThePage()
{
    QTemporaryDir dir;
    // Two receipts with a long number, a long paying unit and different payment types fill every
    // receipt column. The per-receipt table is wide enough to turn the page; the per-month table
    // is not.
    addReceipt("SJ2026121300123", "2015-09-01 09:00:00", "佛山市南海华美陶瓷厂有限公司", "张收款",
               {{"砖", "箱", 2.5, 3}}, "银行转账", "李会计");
    addReceipt("SJ2026121300124", "2015-09-02 10:30:00", "个人", "张收款", {{"砖", "箱", 2, 1}}, "现金",
               "李会计");
    const Result<StatTable> wide = ReceiptStatistics(*m_db, noConditions());
    const Result<StatTable> narrow = ReceiptStatistics(*m_db, noConditions(), ReceiptGrouping::PerMonth);
    QVERIFY(wide.ok() && narrow.ok());
    QVERIFY(WriteStatDocx(dir.filePath("wide.docx"), *wide, {}).ok());
    QVERIFY(WriteStatDocx(dir.filePath("narrow.docx"), *narrow, {}).ok());
    const QByteArray document = ZipPart(dir.filePath("wide.docx"), "word/document.xml");
    QVERIFY(document.contains("w:orient=\"landscape\""));
    QVERIFY(!ZipPart(dir.filePath("narrow.docx"), "word/document.xml").contains("landscape"));
    // 9 columns, with the total under the amounts: 7.50 + 2.00 = 9.50.
    const Grid withTotal = tableGrid(*wide) + Grid{{"", "合计（2 项）", "", "", "", "", "", "9.50", ""}};
    QCOMPARE(docxGrid(document), withTotal);

    // Each column as wide as its longest text: the receipt number and the date on one line (at
    // least 0.56 em a character, an Arial digit's width, in the 10.5-point font of 210 twips to
    // the em, and the cell margins of 60 on each side); the empty remark column as narrow as its
    // header, not the widest.
    auto columnWidths = [](const QByteArray& xml) {
        QList<int> widths;
        static const QRegularExpression gridCol(QStringLiteral("<w:gridCol w:w=\"(\\d+)\"/>"));
        for (const QRegularExpressionMatch& match : gridCol.globalMatch(QString::fromUtf8(xml)))
            widths << match.captured(1).toInt();
        return widths;
    };
    const QList<int> widths = columnWidths(document);
    QCOMPARE(widths.size(), 9);
    // Twips needed for a text on one line. The 15-character receipt number needs 15 × 0.56 × 210 +
    // 120 = 1884, and the 19-character date needs 2354.
    auto oneLine = [](const QString& text) { return int(text.size() * 0.56 * 210) + 120; };
    QVERIFY2(widths[ReceiptStatColumn::ReceiptNO] >= oneLine("SJ2026121300123"),
             qPrintable(QString::number(widths[1])));
    QVERIFY(widths[ReceiptStatColumn::ReceiptDate] >= oneLine("2015-09-01 09:00:00"));
    // The 14 CJK characters of the paying unit take a full em each: 14 × 210 + 120 = 3060 twips.
    QVERIFY(widths[ReceiptStatColumn::PayUnit] >= 14 * 210 + 120);
    QVERIFY(widths[ReceiptStatColumn::Remark] < widths[ReceiptStatColumn::ReceiptNO]);
    QVERIFY(widths[ReceiptStatColumn::Remark] < widths[ReceiptStatColumn::PayUnit]);
    // The remark column stays within 4 × 210 × 1.1 + 200 = 1124 twips.
    QVERIFY(widths[ReceiptStatColumn::Remark] <= 4 * 210 * 1.1 + 200);
    // The paying unit, the longest text, makes the widest column.
    QVERIFY(*std::max_element(widths.begin(), widths.end()) == widths[ReceiptStatColumn::PayUnit]);
    // Every cell takes its column's width.
    QVERIFY(document.contains(QStringLiteral("<w:tcW w:w=\"%1\" w:type=\"dxa\"/>")
                                  .arg(widths[ReceiptStatColumn::ReceiptNO])
                                  .toUtf8()));

    // Long remarks: the columns of words wrap to fit the page, numbers and dates keep their line.
    QVERIFY(m_db->ExecSql("update tb_ReceiptMain set Remark = ? where ReceiptNO = 'SJ2026121300123'",
                          {QString(80, QChar(u'备'))}));
    // An 80-character remark needs at least 80 × 210 = 16800 twips on one line, more than the page
    // can hold.
    const Result<StatTable> remarks = ReceiptStatistics(*m_db, noConditions());
    QVERIFY(remarks.ok());
    QVERIFY(WriteStatDocx(dir.filePath("remarks.docx"), *remarks, {}).ok());
    const QList<int> fitted = columnWidths(ZipPart(dir.filePath("remarks.docx"), "word/document.xml"));
    QCOMPARE(fitted.size(), 9);
    // The widths then add up to at most 16838 − 2 × 1134 = 14570 twips. The room is taken from the
    // word columns, while number, date and amount keep their one-line widths.
    QVERIFY(std::accumulate(fitted.begin(), fitted.end(), 0) <= 16838 - 2 * 1134);
    QCOMPARE(fitted[ReceiptStatColumn::ReceiptNO], widths[ReceiptStatColumn::ReceiptNO]);
    QCOMPARE(fitted[ReceiptStatColumn::ReceiptDate], widths[ReceiptStatColumn::ReceiptDate]);
    QCOMPARE(fitted[ReceiptStatColumn::TotalMoney], widths[ReceiptStatColumn::TotalMoney]);
    QVERIFY(fitted[ReceiptStatColumn::Remark] > widths[ReceiptStatColumn::Remark]);
}

void TestStats::exports_followTheShownOrder()
{
    QTemporaryDir dir;
    const StatTable table = sampleTable();
    // Rows are shown in the order third, first, second.
    const StatExportOptions options{{}, {2, 0, 1}, std::nullopt, {}};
    QVERIFY(WriteStatDocx(dir.filePath("o.docx"), table, options).ok());
    const Grid grid = docxGrid(ZipPart(dir.filePath("o.docx"), "word/document.xml"));
    QCOMPARE(grid.size(), 5);
    // The empty-text row comes first and is numbered 1, so row numbers follow the shown order
    // rather than the table's.
    QCOMPARE(grid[1], QStringList({"1", "", "0", "0.00"}));
    QCOMPARE(grid[2].value(0), QStringLiteral("2"));
    // The table's first row, now shown second, keeps its amount 1234.50.
    QCOMPARE(grid[2].value(3), QStringLiteral("1234.50"));
}

void TestStats::export_thatCannotBeWritten_leavesNoFile_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");
    // Three failures for each format. A missing parent folder and a parent that is a plain file
    // both report that the place does not exist. A target path that is a folder reports that it is
    // one.
    for (const QString extension : {"xlsx", "docx", "html"}) {
        QTest::addRow("%s, missing folder", qPrintable(extension)) << extension << "missing/out."
                                                                   << "不存在";
        QTest::addRow("%s, a file as folder", qPrintable(extension)) << extension << "plain/out."
                                                                     << "不存在";
        QTest::addRow("%s, name of a folder", qPrintable(extension)) << extension << "taken."
                                                                     << "是一个文件夹";
    }
}

void TestStats::export_thatCannotBeWritten_leavesNoFile()
{
    QFETCH(QString, extension);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // plain is a file and taken.<ext> is a folder, the obstacles of the last two cases.
    QVERIFY(QDir(dir.path()).mkdir("taken." + extension));
    const QString file = dir.filePath(where + extension);
    const StatTable table = sampleTable();
    const Status written = extension == "xlsx"   ? WriteStatXlsx(file, table, {})
                           : extension == "docx" ? WriteStatDocx(file, table, {})
                                                 : WriteStatHtml(file, table, {});
    // The failure is of kind File with a reason text. Afterwards the folder holds exactly the two
    // obstacles, with no partial or hidden file beside them.
    QVERIFY(!written.ok());
    QCOMPARE(written.failure().kind, Failure::Kind::File);
    QVERIFY2(written.error().contains(reason), qPrintable(written.error()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({"plain", "taken." + extension}));
}

void TestStats::export_replacesAnOlderFileWhole()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("out.html");
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An older file of 100000 bytes sits where the export goes.
    old.write(QByteArray(100000, 'x'));
    old.close();
    QVERIFY(WriteStatHtml(file, sampleTable(), {}).ok());
    QFile now(file);
    QVERIFY(now.open(QIODevice::ReadOnly));
    const QByteArray bytes = now.readAll();
    // The new page starts and ends as HTML, with no leftover bytes of the old file after it and no
    // other file in the folder.
    QVERIFY(bytes.startsWith("<!DOCTYPE html>"));
    QVERIFY(bytes.endsWith("</html>\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.html"});
}

// Runs the suite without a GUI application. The moc include supplies the Q_OBJECT code for a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestStats)
#include "tst_stats.moc"
