/*
 * Drives the receipt and sales statistics windows through Qt Test the way a clerk would, each test
 * on a fresh folder, database and recording message sink. Rows are seeded with addReceipt or built
 * straight into a StatTable; conditions are ticked by clicking near a check box's left edge;
 * clickStat waits for the background run to finish. A fixed clock (kNow) makes default dates, file
 * names and headings predictable. Chart tests draw into a standalone StatChartView and read back
 * the drawn values and the texts in its scene. RunGate holds worker runs at their start so a test
 * can inspect the window while a run is pending.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "ZipParts.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/common/FileChooser.h"
#include "gui/common/MessageBoxSink.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Statement.h"
#include "core/stats/StatQueries.h"
#include "gui/stats/StatChartView.h"
#include "gui/stats/TfrmStatReceipt.h"
#include "gui/stats/TfrmStatSale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

#include <numeric>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// Fixed clock handed to every AppContext: the windows' default range becomes 2015-08-13 to
// 2015-09-13, and export names and headings carry 2015年09月13日 and 14:05.
const QDateTime kNow(QDate(2015, 9, 13), QTime(14, 5, 9));

/// Answers the save dialog with a file name and notes what it was offered.
class AnsweringChooser final : public FileChooser {
public:
    // Registers itself as the global chooser for its lifetime and unregisters in the destructor,
    // so a local instance answers only export clicks made while it is in scope.
    AnsweringChooser() { setFileChooser(this); }
    ~AnsweringChooser() override { setFileChooser(nullptr); }
    // Records every offer and returns `answer`; left empty, as in export_cancelled_writesNothing,
    // no file name comes back and no message follows.
    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString& filter,
                         const QString& suffix) override
    {
        offered << proposed;
        // Filter and suffix are joined so one comparison checks both, e.g. "Word文件 (*.docx)|docx".
        filters << filter + QLatin1Char('|') + suffix;
        return answer;
    }
    QString answer;
    QStringList offered;
    QStringList filters;
};

/// Holds every statistics run at its start until released, and counts the runs started.
class RunGate final {
public:
    // The hook runs at the start of every statistics run. It counts first and then blocks, so a
    // test can wait for `started` to reach 1 while the run is still held.
    RunGate()
    {
        StatRun::setStartHook([this] {
            started.fetchAndAddOrdered(1);
            // The semaphore starts with no permits, so this blocks until release() is called.
            m_open.acquire();
        });
    }
    ~RunGate()
    {
        // Releases before the hook is removed and the pool is drained; waitForDone would otherwise
        // wait forever on a held run.
        release();
        StatRun::setStartHook({});
        QThreadPool::globalInstance()->waitForDone();
    }
    // A thousand permits let every held run and every later one through; calling it again from the
    // destructor only adds permits.
    void release() { m_open.release(1000); }
    // Atomic because the hook increments it on a pool thread while the test reads it with
    // loadAcquire.
    QAtomicInt started;

private:
    QSemaphore m_open;
};

/// The amounts the chart's one series draws, in cents, point by point.
QList<qint64> drawnCents(QChart* chart)
{
    QList<qint64> cents;
    // Only the first series is read; each branch turns chart units back into whole cents with
    // llround, so the result can be compared exactly with StatTable::totalCents.
    QAbstractSeries* series = chart->series().value(0);
    if (auto* pie = qobject_cast<QPieSeries*>(series)) {
        for (const QPieSlice* slice : pie->slices())
            cents << std::llround(slice->value() * 100);
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
        // count() is the number of bar sets. One set holds a value per bar; otherwise each set
        // holds a single bar, and its sum is that bar's value.
        if (bars->count() == 1) { // one set of every bar
            for (int i = 0; i < bars->barSets().first()->count(); ++i)
                cents << std::llround(bars->barSets().first()->at(i) * 100);
        } else { // a set per bar, holding only its own
            for (const QBarSet* set : bars->barSets())
                cents << std::llround(set->sum() * 100);
        }
    } else {
        // An area series is read through its upper line; any other series is taken as an XY
        // series, such as a line or scatter.
        auto* area = qobject_cast<QAreaSeries*>(series);
        auto* line = area ? area->upperSeries() : qobject_cast<QXYSeries*>(series);
        for (const QPointF& point : line->points())
            cents << std::llround(point.y() * 100);
    }
    return cents;
}

/// The texts a chart shows, as its scene holds them once laid out: the labels under the plot (the
/// axis along the points), left of it (the amounts), and every other text (title, value texts).
struct ShownTexts {
    QStringList along;
    QStringList amounts;
    QStringList all;
};

// Processes events and grabs three times so layout and paint have settled. Rich-text items whose
// centre lies left of the plot area count as amounts and those below it as along-axis labels,
// while simple text items, such as value texts, go only into `all`.
ShownTexts shownTexts(StatChartView& view)
{
    // Laid out and painted, as a clerk sees it.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        view.grab();
    }
    ShownTexts shown;
    const QRectF plot = view.chart()->plotArea();
    for (QGraphicsItem* item : view.chart()->scene()->items()) {
        if (!item->isVisible())
            continue;
        QString text;
        if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            text = simple->text();
        else
            continue;
        // Empty texts are skipped so blank labels never count against axis->count().
        if (text.isEmpty())
            continue;
        shown.all << text;
        const QPointF centre = item->sceneBoundingRect().center();
        // The left-of-plot test comes first, so a label both left of and below the plot is filed
        // as an amount.
        if (dynamic_cast<QGraphicsTextItem*>(item) && centre.x() < plot.left())
            shown.amounts << text;
        else if (dynamic_cast<QGraphicsTextItem*>(item) && centre.y() > plot.bottom())
            shown.along << text;
    }
    return shown;
}

/// 100,000 receipts, one every 53 minutes for ten years, of random amounts up to a million.
StatTable tenYearsOfReceipts()
{
    // The fixed seed gives the same table on every run, so failures can be reproduced.
    QRandomGenerator random(20150913);
    StatTable table = EmptyReceiptStatistics();
    const QDateTime start(QDate(2016, 1, 1), QTime(9, 0));
    for (int i = 0; i < 100000; ++i) {
        StatValue* cells = table.newRow();
        // Cells are indexed from zero, hence the column value minus one. Steps of 3180 s (53
        // minutes) over 100,000 rows cover about 3,680 days.
        cells[ReceiptStatColumn::ReceiptDate - 1].text =
            start.addSecs(qint64(i) * 3180).toString("yyyy-MM-dd hh:mm:ss");
        // Numbers are in cents: bounded(1, 100000000) yields 1 … 99,999,999 cents.
        cells[ReceiptStatColumn::TotalMoney - 1].number = double(random.bounded(1, 100000000));
    }
    return table;
}

// Accumulates in qint64: 100,000 amounts of up to about 1e8 cents would overflow an int.
qint64 sum(const QList<qint64>& values)
{
    return std::accumulate(values.begin(), values.end(), qint64(0));
}

} // namespace

// QtTest runs the private slots in order, wrapping each in init() and cleanup(); a slot ending in
// _data supplies the rows of the slot with the same name.
class TestFrmStat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formShow_restoresSwitchesStyleDatesAndLists();
    void conditionClick_isSharedWithTheOtherWindow();
    void stat_receipts_captionGridAndDetailByClick();
    void stat_noMatch_showsZeroCaption();
    void stat_newBook_tickedEmptyNumber_isSaidUnderTheResult();
    void stat_sales_oneProductAtTwoPrices_givesTwoRows();
    void headerClick_sortsMoneyAsNumbers_andNumbersFollowTheShownOrder();
    void showStyles_drawTheChartAndSwitchTheExports_data();
    void showStyles_drawTheChartAndSwitchTheExports();
    void pie_ofManyRows_foldsTheSmallestIntoOther();
    void charts_of100000Rows_drawAFewHundredPointsAtMost_withTheTableTotal_data();
    void charts_of100000Rows_drawAFewHundredPointsAtMost_withTheTableTotal();
    void chart_ofAMonthOfReceipts_sumsPerDayAndSaysSo();
    void charts_of100000Rows_labelWholeDatesOrMonths_atAnySize_data();
    void charts_of100000Rows_labelWholeDatesOrMonths_atAnySize();
    void chart_perReceipt_labelsTheDaysNotTheTimes();
    void barValues_standWholeOutsideShortBars_fromAZeroAxis_data();
    void barValues_standWholeOutsideShortBars_fromAZeroAxis();
    void lineValues_neverCoverEachOther();
    void grouping_perMonth_sumsTheMonths();
    void export_clerkPath_writesTheGridShownAndSaysDone();
    void export_folderThatCannotBeWritten_realBoxSaysWhy();
    void export_cancelled_writesNothing();
    void run_keepsTheWindowUsable_andASecondStartDoesNothing();
    void run_windowClosedMeanwhile_isSafe();
    void run_buttonsKeepTheirPlaces_andEveryChoiceFitsItsBox_data();
    void run_buttonsKeepTheirPlaces_andEveryChoiceFitsItsBox();
    void run_failure_isReportedByTheWindow();

private:
    // Each call builds a new context (clerk session, fixed clock) and a new window, resized, shown
    // and made active so key clicks reach it. qFatal stops the whole run, because nothing that
    // follows would mean anything without the window.
    template <class W> W* open()
    {
        m_context =
            std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{"clerk", "管理员"},
                                                    [] { return kNow; }});
        auto* window = new W(*m_context);
        m_window.reset(window);
        window->resize(1300, 700);
        window->show();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowExposed(window) || !window->formShown())
            qFatal("window not shown");
        return window;
    }
    // A missing control aborts with its object name rather than crashing later on a null pointer.
    template <typename T> T* find(const QString& name) const
    {
        T* w = m_window->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    void addReceipt(const QString& number, const QString& date, const QString& payUnit, double price,
                    double num, const QString& product = "抛光砖");
    void uncheckAll();
    /// Clicks "统计" and waits until the worker's result has been shown.
    void clickStat()
    {
        QTest::mouseClick(find<QPushButton>("btnStat"), Qt::LeftButton);
        // QTRY_VERIFY keeps processing events until the run has ended, so the result is on screen
        // when this returns; both window types are treated as StatWindow.
        QTRY_VERIFY(!static_cast<StatWindow*>(m_window.get())->isRunning());
    }
    void chooseStyle(int index);
    QString gridText(QTableView* grid, int row, int column) const
    {
        // Reads the display text, i.e. the formatted string such as "0.30", not the raw number.
        return grid->model()->index(row, column).data().toString();
    }

    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
};

void TestFrmStat::initTestCase()
{
    // Applied once so fonts and metrics match the program's; the layout and fit tests depend on
    // them.
    ApplyAppStyle(*qApp);
}

void TestFrmStat::init()
{
    // A new sink, folder and database each test, so message counts start at zero and no rows leak
    // between tests.
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

void TestFrmStat::cleanup()
{
    // Torn down in dependency order: the window uses the context, the context points at the
    // database, and the database file lives in the folder.
    m_window.reset();
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

void TestFrmStat::addReceipt(const QString& number, const QString& date, const QString& payUnit, double price,
                             double num, const QString& product)
{
    // Rounded to cents before storing: 0.1 × 3 evaluates to 0.30000000000000004 and is stored as
    // 0.3; 12.5 × 2 stays 25.
    const double amount = std::round(price * num * 100) / 100;
    QVERIFY(m_db->ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney) "
                          "values (?, ?, ?, ?)",
                          {number, date, payUnit, amount}));
    // One detail line per receipt whose subtotal equals the receipt total, so sales and receipt
    // totals agree.
    QVERIFY(m_db->ExecSql("insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
                          "values (?, ?, '箱', ?, ?, ?)",
                          {number, product, price, num, amount}));
}

void TestFrmStat::uncheckAll()
{
    // Clicks only the ticked boxes, so each ends unticked whatever its starting state; x = 6 lands
    // on the check indicator rather than on the label's centre.
    for (const char* name :
         {"chkReceiptDate", "chkReceiptNO", "chkPayUnit", "chkPayType", "chkAccountant", "chkPayee"}) {
        auto* box = find<QCheckBox>(name);
        if (box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
}

void TestFrmStat::chooseStyle(int index)
{
    auto* box = find<QComboBox>("cbShowStyle");
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // window's handler, which saves the style and switches the exports.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void TestFrmStat::formShow_restoresSwitchesStyleDatesAndLists()
{
    // Written before the window opens so its show reads them: pay type unticked, style 2 (the
    // pie).
    QVERIFY(WriteIniString("Main", "StatPayType", "0", m_folder->config()));
    QVERIFY(WriteIniString("Main", "StatShowStyle", "2", m_folder->config()));
    open<TfrmStatReceipt>();
    QVERIFY(find<QCheckBox>("chkReceiptDate")->isChecked());
    QVERIFY(!find<QCheckBox>("chkPayType")->isChecked());
    QVERIFY(!find<QComboBox>("cbPayType")->isEnabled());
    QVERIFY(find<QComboBox>("cbPayUnit")->isEnabled());
    QCOMPARE(find<QComboBox>("cbShowStyle")->currentText(), QStringLiteral("饼型图表"));
    QCOMPARE(find<QComboBox>("cbShowStyle")->count(), 6);
    // Begin date is one month before kNow's date and end date is kNow's date.
    QCOMPARE(find<QDateEdit>("deBegein")->date(), QDate(2015, 8, 13));
    QCOMPARE(find<QDateEdit>("deEnd")->date(), QDate(2015, 9, 13));
    // With no saved pay unit, the first unit by ID is preselected.
    QCOMPARE(find<QComboBox>("cbPayUnit")->currentText(),
             m_db->GetStringList("select Name from tb_PayUnit order by ID").value(0));
    QCOMPARE(find<QGroupBox>("gbResult")->title(), QStringLiteral("统计结果"));
    QVERIFY(find<QTableView>("sgMain")->isVisible());
    // Even with a chart style restored, the grid shows and the chart stays hidden until a run.
    QVERIFY(!find<StatChartView>("dbcht1")->isVisible());
    // A restored chart style leaves the exports on until the clerk picks a style.
    QVERIFY(find<QPushButton>("btnExportDoc")->isEnabled());
}

void TestFrmStat::conditionClick_isSharedWithTheOtherWindow()
{
    open<TfrmStatReceipt>();
    auto* payee = find<QCheckBox>("chkPayee");
    QTest::mouseClick(payee, Qt::LeftButton, {}, QPoint(6, payee->height() / 2));
    QVERIFY(!payee->isChecked());
    QVERIFY(!find<QComboBox>("cbPayee")->isEnabled());
    // Unticking writes "0" to the shared ini at once, which is how the sales window opened next
    // sees it.
    QCOMPARE(ReadIniString("Main", "StatPayee", "", m_folder->config()), QStringLiteral("0"));
    chooseStyle(3);
    open<TfrmStatSale>();
    QVERIFY(!find<QCheckBox>("chkPayee")->isChecked());
    QVERIFY(find<QCheckBox>("chkPayUnit")->isChecked());
    QCOMPARE(find<QComboBox>("cbShowStyle")->currentText(), QStringLiteral("折线图表"));
}

void TestFrmStat::stat_receipts_captionGridAndDetailByClick()
{
    // Worked case: with only the date ticked, the range 2015-08-13 … 09-13 excludes R3 from June,
    // leaving 2 rows and 25.00 + 0.30 = 25.30.
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    addReceipt("R2", "2015-09-02 09:00:00", "天河", 0.1, 3);
    addReceipt("R3", "2015-06-02 09:00:00", "天河", 100, 1);
    open<TfrmStatReceipt>();
    uncheckAll();
    auto* date = find<QCheckBox>("chkReceiptDate");
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
    clickStat();
    QCOMPARE(find<QGroupBox>("gbResult")->title(),
             QStringLiteral("统计结果 - 记录总数: 2    销售总额: 25.30"));
    auto* grid = find<QTableView>("sgMain");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(gridText(grid, 1, 1), QStringLiteral("R2"));
    QCOMPARE(gridText(grid, 1, 7), QStringLiteral("0.30"));
    // Clicking a row loads its lines into the detail grid, which can arrive after the click, hence
    // QTRY_COMPARE.
    ClickCell(grid, 1, 2);
    auto* detail = find<QTableView>("sgDetail");
    QTRY_COMPARE(detail->model()->rowCount(), 1);
    QCOMPARE(gridText(detail, 0, 2), QStringLiteral("抛光砖"));
    QCOMPARE(gridText(detail, 0, 4), QStringLiteral("3"));
    QCOMPARE(gridText(detail, 0, 5), QStringLiteral("0.10"));
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmStat::stat_noMatch_showsZeroCaption()
{
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    open<TfrmStatSale>();
    uncheckAll();
    auto* number = find<QCheckBox>("chkReceiptNO");
    QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(6, number->height() / 2));
    find<QLineEdit>("edtReceiptNO")->setFocus();
    // A number containing an apostrophe still yields the ordinary zero caption and an empty grid.
    TypeText("no'such");
    clickStat();
    QCOMPARE(find<QGroupBox>("gbResult")->title(),
             QStringLiteral("统计结果 - 记录总数: 0    销售总额: 0.00"));
    QCOMPARE(find<QTableView>("sg1")->model()->rowCount(), 0);
}

void TestFrmStat::stat_newBook_tickedEmptyNumber_isSaidUnderTheResult()
{
    // A new book: every condition ticked as it comes, the number box empty, a receipt of today.
    addReceipt("R1", "2015-09-13 09:00:00", "华美", 12.5, 2);
    // A receipt dated kNow's day falls inside the default range, so only the empty, ticked number
    // keeps it out.
    open<TfrmStatReceipt>();
    QVERIFY(find<QCheckBox>("chkReceiptNO")->isChecked());
    QVERIFY(find<QLineEdit>("edtReceiptNO")->text().isEmpty());
    auto* notice = find<QLabel>("lblConditionNotice");
    QVERIFY(!notice->isVisible());
    clickStat();
    QCOMPARE(find<QGroupBox>("gbResult")->title(),
             QStringLiteral("统计结果 - 记录总数: 0    销售总额: 0.00"));
    // Right under the caption: why nothing was counted.
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().contains(QStringLiteral("条件“收据编号”为空：只统计收据编号为空的收据")),
             qPrintable(notice->text()));
    // The notice must lie inside the result box, above the grid, and be wide enough for its first
    // line.
    const QPoint top = notice->mapTo(m_window.get(), QPoint(0, 0));
    QVERIFY(top.y() < find<QTableView>("sgMain")->mapTo(m_window.get(), QPoint(0, 0)).y());
    QVERIFY(find<QGroupBox>("gbResult")->geometry().contains(top));
    QVERIFY(notice->width() > notice->fontMetrics().horizontalAdvance(notice->text().section('\n', 0, 0)));

    // Ticked off, the number no longer limits the run, and the notice goes.
    auto* number = find<QCheckBox>("chkReceiptNO");
    QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(6, number->height() / 2));
    // These four start ticked, so one click each unticks them; only the date remains, and R1
    // (25.00) lies within it.
    for (const char* name : {"chkPayUnit", "chkPayType", "chkAccountant", "chkPayee"}) {
        auto* box = find<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    clickStat();
    QCOMPARE(find<QGroupBox>("gbResult")->title(),
             QStringLiteral("统计结果 - 记录总数: 1    销售总额: 25.00"));
    QVERIFY(!notice->isVisible());

    // A ticked name whose box holds only blanks is empty too.
    auto* payUnit = find<QCheckBox>("chkPayUnit");
    QTest::mouseClick(payUnit, Qt::LeftButton, {}, QPoint(6, payUnit->height() / 2));
    // Only blanks in the box still count as empty, so the notice names the pay unit.
    find<QComboBox>("cbPayUnit")->setEditText("  ");
    clickStat();
    QCOMPARE(notice->text(), QStringLiteral("条件“交款单位”为空：只统计交款单位为空的收据"));
    QVERIFY(notice->isVisible());
}

void TestFrmStat::stat_sales_oneProductAtTwoPrices_givesTwoRows()
{
    // R1 (12.5 × 2) and R3 (12.5 × 1) share product and price and merge into one row of quantity 3
    // and 37.50; R2 at 13.00 stays apart, giving 37.50 + 13.00 = 50.50.
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    addReceipt("R2", "2015-09-02 09:00:00", "华美", 13, 1);
    addReceipt("R3", "2015-09-03 09:00:00", "华美", 12.5, 1);
    open<TfrmStatSale>();
    uncheckAll();
    clickStat();
    auto* grid = find<QTableView>("sg1");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(gridText(grid, 0, 3), QStringLiteral("3"));
    QCOMPARE(gridText(grid, 0, 5), QStringLiteral("37.50"));
    QCOMPARE(gridText(grid, 1, 4), QStringLiteral("13.00"));
    QCOMPARE(find<QGroupBox>("gbResult")->title(),
             QStringLiteral("统计结果 - 记录总数: 2    销售总额: 50.50"));
}

void TestFrmStat::headerClick_sortsMoneyAsNumbers_andNumbersFollowTheShownOrder()
{
    addReceipt("R1", "2015-09-01 09:00:00", "a", 9, 1);
    addReceipt("R2", "2015-09-02 09:00:00", "a", 100, 1);
    addReceipt("R3", "2015-09-03 09:00:00", "a", 20, 1);
    open<TfrmStatReceipt>();
    uncheckAll();
    clickStat();
    auto* grid = find<QTableView>("sgMain");
    QHeaderView* header = grid->horizontalHeader();
    // Clicks 20 px into section 7, the money column. Text sorting would order "100.00" < "20.00" <
    // "9.00", so either direction tells a text sort apart from a numeric one.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(7) + 20, header->height() / 2));
    QStringList amounts;
    for (int row = 0; row < 3; ++row)
        amounts << gridText(grid, row, 7);
    const bool ascending = header->sortIndicatorOrder() == Qt::AscendingOrder;
    QCOMPARE(amounts,
             ascending ? QStringList({"9.00", "20.00", "100.00"}) : QStringList({"100.00", "20.00", "9.00"}));
    // Row numbers in column 0 follow the shown order (1 … 3) and do not travel with their rows.
    QCOMPARE(gridText(grid, 0, 0), QStringLiteral("1"));
    QCOMPARE(gridText(grid, 2, 0), QStringLiteral("3"));
    QCOMPARE(grid->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter,
             int(Qt::AlignHCenter));
    QCOMPARE(grid->model()->index(0, 7).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft,
             int(Qt::AlignLeft));
}

void TestFrmStat::showStyles_drawTheChartAndSwitchTheExports_data()
{
    // Style index as in cbShowStyle (0 is the table), paired with the series type that style must
    // produce.
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("seriesType");
    QTest::newRow("条型图表") << 1 << int(QAbstractSeries::SeriesTypeStackedBar);
    QTest::newRow("饼型图表") << 2 << int(QAbstractSeries::SeriesTypePie);
    QTest::newRow("折线图表") << 3 << int(QAbstractSeries::SeriesTypeLine);
    QTest::newRow("区域图表") << 4 << int(QAbstractSeries::SeriesTypeArea);
    QTest::newRow("点型图表") << 5 << int(QAbstractSeries::SeriesTypeScatter);
}

void TestFrmStat::showStyles_drawTheChartAndSwitchTheExports()
{
    QFETCH(int, style);
    QFETCH(int, seriesType);
    addReceipt("R1", "2015-09-01 09:00:00", "a", 9, 1);
    addReceipt("R2", "2015-09-02 09:00:00", "a", 100, 1);
    open<TfrmStatSale>();
    uncheckAll();
    chooseStyle(style);
    // The style is saved as soon as it is chosen; chart styles disable the Word and HTML exports
    // while Excel stays available.
    QCOMPARE(ReadIniString("Main", "StatShowStyle", "", m_folder->config()), QString::number(style));
    QVERIFY(!find<QPushButton>("btnExportDoc")->isEnabled());
    QVERIFY(!find<QPushButton>("btnExportHtml")->isEnabled());
    QVERIFY(find<QPushButton>("btnExportExcel")->isEnabled());
    clickStat();
    auto* chart = find<StatChartView>("dbcht1");
    QVERIFY(chart->isVisible());
    QVERIFY(!find<QTableView>("sg1")->isVisible());
    QCOMPARE(chart->chart()->title(), QStringLiteral("销量统计"));
    QCOMPARE(chart->chart()->series().size(), 1);
    QCOMPARE(int(chart->chart()->series().first()->type()), seriesType);
    QCOMPARE(chart->pointCount(), 2);
    // Values in money text: at the points, and on the slices of a pie.
    if (style == 2) {
        auto* pie = qobject_cast<QPieSeries*>(chart->chart()->series().first());
        QCOMPARE(pie->slices().value(0)->label(), QStringLiteral("抛光砖: 9.00"));
        QCOMPARE(pie->slices().value(1)->label(), QStringLiteral("抛光砖: 100.00"));
    } else {
        QCOMPARE(chart->valueTexts(), QStringList({"9.00", "100.00"}));
        // Two rows of one product (two prices): labels told apart without invisible padding.
        auto* axis = qobject_cast<QCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        // Both rows are the same product at two prices, so the second label gets " (2)".
        QCOMPARE(axis->categoriesLabels(), QStringList({"抛光砖", "抛光砖 (2)"}));
    }
    // 9.00 and 100.00 become 900 and 10000 cents.
    QCOMPARE(drawnCents(chart->chart()), QList<qint64>({900, 10000}));
    // Back to the table style, the exports are re-enabled, but the chart stays until the next run
    // replaces it with the grid.
    chooseStyle(0);
    QVERIFY(find<QPushButton>("btnExportDoc")->isEnabled());
    QVERIFY(chart->isVisible());
    clickStat();
    QVERIFY(find<QTableView>("sg1")->isVisible());
}

void TestFrmStat::pie_ofManyRows_foldsTheSmallestIntoOther()
{
    // 30 products priced 1 … 30 yuan, one each; the total is 1 + … + 30 = 465.
    for (int i = 1; i <= 30; ++i)
        addReceipt(QString("R%1").arg(i), "2015-09-01 09:00:00", "a", i, 1, QString("产品%1").arg(i));
    open<TfrmStatSale>();
    uncheckAll();
    chooseStyle(2);
    clickStat();
    auto* chart = find<StatChartView>("dbcht1");
    QCOMPARE(chart->pointCount(), StatChartView::kPieSlices);
    auto* pie = qobject_cast<QPieSeries*>(chart->chart()->series().first());
    QVERIFY(pie);
    QVERIFY(pie->slices().last()->label().startsWith("其他"));
    // The rows 1 … 19 fold into 其他: 190.
    QCOMPARE(pie->slices().last()->value(), 190.0);
    QCOMPARE(pie->sum(), 465.0);
}

void TestFrmStat::charts_of100000Rows_drawAFewHundredPointsAtMost_withTheTableTotal_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("sales");
    const char* names[] = {"条型", "饼型", "折线", "区域", "点型"};
    // Five chart kinds, each over a receipt table and a sales table: ten rows.
    for (const int kind : {0, 1, 2, 3, 4}) {
        QTest::addRow("%s, receipts of ten years", names[kind]) << kind << false;
        QTest::addRow("%s, 50000 products", names[kind]) << kind << true;
    }
}

void TestFrmStat::charts_of100000Rows_drawAFewHundredPointsAtMost_withTheTableTotal()
{
    QFETCH(int, kind);
    QFETCH(bool, sales);
    // 100,000 rows: a receipt every 53 minutes for ten years, or 50,000 products at two prices each.
    QRandomGenerator random(20150913);
    StatTable table = sales ? EmptySaleStatistics() : EmptyReceiptStatistics();
    const QDateTime start(QDate(2016, 1, 1), QTime(9, 0));
    for (int i = 0; i < 100000; ++i) {
        const double cents = double(random.bounded(1, 100000000));
        if (sales) {
            // i % 50000 makes every product name occur twice across the 100,000 rows.
            table.addRow({{QString("产品%1").arg(i % 50000)}, {"箱"}, {{}, 1}, {{}, 100}, {{}, cents}});
        } else {
            StatValue* cells = table.newRow();
            cells[ReceiptStatColumn::ReceiptDate - 1].text =
                start.addSecs(qint64(i) * 3180).toString("yyyy-MM-dd hh:mm:ss");
            cells[ReceiptStatColumn::TotalMoney - 1].number = cents;
        }
    }
    StatChartView view;
    view.resize(1250, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto chartKind = StatChartKind(kind);
    view.draw(table, chartKind, "统计");
    view.grab(); // painted once

    // Pie charts are capped at kPieSlices slices, the other kinds at kMaxPoints points.
    const int limit = chartKind == StatChartKind::Pie ? StatChartView::kPieSlices : StatChartView::kMaxPoints;
    QVERIFY(view.pointCount() > 0);
    QVERIFY2(view.pointCount() <= limit, qPrintable(QString::number(view.pointCount())));
    const QList<qint64> drawn = drawnCents(view.chart());
    QCOMPARE(drawn.size(), view.pointCount());
    // Summing or folding may reduce the points, but the drawn cents must still add up to the
    // table's total exactly.
    QCOMPARE(sum(drawn), table.totalCents());
    QCOMPARE(view.points().totalCents(), table.totalCents());
    if (auto* axis = qobject_cast<QCategoryAxis*>(view.chart()->axes(Qt::Horizontal).value(0)))
        QVERIFY(axis->count() <= view.pointCount());
    // The title says how the rows were summed.
    const QString how = sales                             ? QStringLiteral("其余")
                        : chartKind == StatChartKind::Pie ? QStringLiteral("按年汇总")
                                                          : QStringLiteral("按月汇总");
    QVERIFY2(view.chart()->title().startsWith(QStringLiteral("统计（100000 行，")) &&
                 view.chart()->title().contains(how),
             qPrintable(view.chart()->title()));
    // At this density no value texts are written.
    QVERIFY(view.valueTexts().isEmpty());
}

void TestFrmStat::chart_ofAMonthOfReceipts_sumsPerDayAndSaysSo()
{
    // A busy month: 2,810 receipts, as in the book that once took 5.8 s to draw.
    QVERIFY(m_db->beginImmediate());
    Statement insert(*m_db, "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney) "
                            "values (?, ?, 'a', ?)");
    const QDateTime start(QDate(2015, 8, 14), QTime(0, 0));
    // Steps of 950 s: 2,810 × 950 = 2,669,500 s ≈ 30.9 days, so the rows run from 2015-08-14 00:00
    // to 2015-09-13 evening, all within the default range.
    for (int i = 0; i < 2810; ++i) {
        QVERIFY(
            insert.bind({QString::number(i), start.addSecs(qint64(i) * 950).toString("yyyy-MM-dd hh:mm:ss"),
                         (i % 1000) / 100.0 + 0.125}) &&
            insert.exec());
    }
    QVERIFY(m_db->commit());
    open<TfrmStatReceipt>();
    uncheckAll();
    chooseStyle(1);
    clickStat();
    auto* chart = find<StatChartView>("dbcht1");
    QVERIFY(chart->isVisible());
    auto* window = static_cast<StatWindow*>(m_window.get());
    QCOMPARE(window->result().rowCount(), 2810);
    QCOMPARE(chart->chart()->title(), QStringLiteral("收据统计（2810 行，按日汇总）"));
    // Summed per day from 2015-08-14 to 09-13 inclusive gives 31 bars.
    QCOMPARE(chart->pointCount(), 31); // 2015-08-14 … 2015-09-13
    QCOMPARE(chart->points().points.front().label, QStringLiteral("2015-08-14"));
    QCOMPARE(sum(drawnCents(chart->chart())), window->result().totalCents());
    // The caption under the chart counts what the run found.
    QVERIFY(find<QGroupBox>("gbResult")->title().startsWith(QStringLiteral("统计结果 - 记录总数: 2810 ")));
}

void TestFrmStat::charts_of100000Rows_labelWholeDatesOrMonths_atAnySize_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    const char* names[] = {"条型", "饼型", "折线", "区域", "点型"};
    // The pie is left out because it has no category axis: four kinds × three sizes give twelve
    // rows.
    for (const int kind : {0, 2, 3, 4}) {
        for (const QSize size : {QSize(1250, 600), QSize(1550, 760), QSize(640, 360)})
            QTest::addRow("%s, %dx%d", names[kind], size.width(), size.height()) << kind << size;
    }
}

void TestFrmStat::charts_of100000Rows_labelWholeDatesOrMonths_atAnySize()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    // Static, so the 100,000-row table is built once for every data row.
    static const StatTable table = tenYearsOfReceipts();
    StatChartView view;
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.draw(table, StatChartKind(kind), "收据统计");
    const ShownTexts shown = shownTexts(view);

    // Summed per month, and the title says so.
    QVERIFY2(view.chart()->title().contains(QStringLiteral("100000 行，按月汇总")),
             qPrintable(view.chart()->title()));
    // Along the points: months, every one whole (Qt Charts cuts a label that does not fit to "..."),
    // and every label the axis was given is shown; not too few to find one's way.
    auto* axis = qobject_cast<QCategoryAxis*>(view.chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    static const QRegularExpression month(QStringLiteral("^\\d{4}-\\d{2}$"));
    for (const QString& label : shown.along)
        QVERIFY2(month.match(label).hasMatch(), qPrintable(shown.along.join(" | ")));
    QCOMPARE(shown.along.size(), axis->count());
    QVERIFY2(shown.along.size() >= 4, qPrintable(shown.along.join(" | ")));
    // The amounts in money text, in 万 here; nothing anywhere in e-notation or cut short.
    static const QRegularExpression money(QStringLiteral("^-?\\d{1,3}(,\\d{3})*(\\.\\d+)?万?$"));
    QVERIFY(shown.amounts.size() >= 3);
    for (const QString& label : shown.amounts)
        QVERIFY2(money.match(label).hasMatch(), qPrintable(shown.amounts.join(" | ")));
    // The value axis starts at zero, so a "0" label must be among the amounts.
    QVERIFY(shown.amounts.contains(QStringLiteral("0")));
    static const QRegularExpression exponent(QStringLiteral("\\de[+-]?\\d"));
    for (const QString& text : shown.all) {
        QVERIFY2(!exponent.match(text).hasMatch(), qPrintable(text));
        // Rejects both a three-dot "..." and the single ellipsis character U+2026.
        QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QChar(0x2026)), qPrintable(text));
    }

    // Made narrower, the labels are laid out again: still whole, fewer or turned.
    view.resize(size.width() / 2, size.height());
    const ShownTexts narrow = shownTexts(view);
    QVERIFY(!narrow.along.isEmpty());
    for (const QString& label : narrow.along)
        QVERIFY2(month.match(label).hasMatch(), qPrintable(narrow.along.join(" | ")));
    QCOMPARE(narrow.along.size(), axis->count());
}

void TestFrmStat::chart_perReceipt_labelsTheDaysNotTheTimes()
{
    // 30 receipts over ten days, three a day: one bar each, a date under each day's first.
    StatTable table = EmptyReceiptStatistics();
    for (int i = 0; i < 30; ++i) {
        StatValue* cells = table.newRow();
        cells[ReceiptStatColumn::ReceiptDate - 1].text =
            QDateTime(QDate(2015, 9, 1 + i / 3), QTime(9 + i % 3 * 4, 0)).toString("yyyy-MM-dd hh:mm:ss");
        cells[ReceiptStatColumn::TotalMoney - 1].number = 10000 + i * 100;
    }
    StatChartView view;
    view.resize(1250, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.draw(table, StatChartKind::Bar, "收据统计");
    const ShownTexts shown = shownTexts(view);
    QCOMPARE(view.pointCount(), 30);
    // One bar per receipt, nothing summed, so the title carries no summing note.
    QCOMPARE(view.chart()->title(), QStringLiteral("收据统计"));
    QStringList days;
    for (int day = 1; day <= 10; ++day)
        days << QDate(2015, 9, day).toString("yyyy-MM-dd");
    QStringList along = shown.along;
    // Sorted because scene items come in no fixed order; one date per day, ten in all.
    along.sort();
    QCOMPARE(along.join(" | "), days.join(" | "));
    // One bar each receipt all the same, each with its value.
    QCOMPARE(view.valueTexts().value(0), QStringLiteral("100.00"));
}

void TestFrmStat::barValues_standWholeOutsideShortBars_fromAZeroAxis_data()
{
    QTest::addColumn<QList<qint64>>("cents");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("texts");
    // 118000 cents is 1,180.00 yuan, a short bar beside bars of 30,000 to 95,000 yuan.
    const QList<qint64> yuan{118000, 9500000, 3000000, 118000, 9000000};
    const QStringList yuanTexts{"1,180.00", "95,000.00", "30,000.00", "1,180.00", "90,000.00"};
    QTest::newRow("yuan, wide") << yuan << QSize(1250, 600) << yuanTexts;
    QTest::newRow("yuan, small") << yuan << QSize(520, 300) << yuanTexts;
    QList<qint64> many;
    QStringList manyTexts;
    for (int i = 0; i < 40; ++i) {
        // Every third bar is short (1,180.00 yuan); the rest are about 40 million yuan, so the
        // texts are in 万.
        many << (i % 3 == 0 ? 118000 : qint64(4000000000) + i * 12345678);
        manyTexts << ChartAmountText(many.last(), ChartUnit::TenThousand);
    }
    QTest::newRow("40 bars in 万, 1366 wide") << many << QSize(1300, 560) << manyTexts;
    QTest::newRow("40 bars in 万, narrow") << many << QSize(700, 400) << manyTexts;
}

void TestFrmStat::barValues_standWholeOutsideShortBars_fromAZeroAxis()
{
    QFETCH(QList<qint64>, cents);
    QFETCH(QSize, size);
    QFETCH(QStringList, texts);
    // Per-unit rows: name, count and amount.
    StatTable table = EmptyReceiptStatistics(ReceiptGrouping::PerPayUnit);
    for (int i = 0; i < cents.size(); ++i)
        table.addRow({{QString("单位%1").arg(i)}, {{}, 1}, {{}, double(cents[i])}});
    StatChartView view;
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.draw(table, StatChartKind::Bar, "收据统计");
    shownTexts(view);
    QCOMPARE(view.valueTexts(), texts);

    QChart* chart = view.chart();
    auto* axisY = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(axisY);
    QCOMPARE(axisY->min(), 0.0);
    // Widened by one pixel to allow for rounding at the plot's edges.
    const QRectF plot = chart->plotArea().adjusted(-1, -1, 1, 1);
    QAbstractSeries* series = chart->series().value(0);
    std::vector<QRectF> placed;
    int shownCount = 0;
    for (int i = 0; i < cents.size(); ++i) {
        const QGraphicsSimpleTextItem* text = view.valueTextItems()[size_t(i)];
        if (!text->isVisible())
            continue;
        ++shownCount;
        const QRectF rect = text->sceneBoundingRect();
        // Whole: on the plot, clear of the other texts, and either wholly beyond its bar or wholly
        // inside it, never cut by the bar's end.
        QVERIFY2(plot.contains(rect), qPrintable(texts[i]));
        for (const QRectF& other : placed)
            QVERIFY2(!other.intersects(rect), qPrintable(texts[i]));
        placed.push_back(rect);
        const double amount = double(cents[i]) / 100.0;
        // The bar is taken as spanning i ± 0.35 in chart units, from its amount down to zero.
        const QRectF bar(chart->mapToPosition(QPointF(i - 0.35, amount), series),
                         chart->mapToPosition(QPointF(i + 0.35, 0), series));
        const QRectF inner = bar.adjusted(0.5, 0.5, -0.5, -0.5);
        // A text either lies wholly inside its bar or stays clear of its inner rectangle (0.5 px
        // in from the edges), so the bar's end never cuts it.
        QVERIFY2(bar.contains(rect) || !inner.intersects(rect), qPrintable(texts[i]));
        // A short bar's text stands above it.
        if (cents[i] == 118000)
            QVERIFY2(rect.bottom() <= bar.top() + 0.5, qPrintable(texts[i]));
    }
    // At a size a clerk uses, every value is there.
    if (size.width() >= 1000)
        QCOMPARE(shownCount, cents.size());
    else
        QVERIFY(shownCount > 0);
}

void TestFrmStat::lineValues_neverCoverEachOther()
{
    StatTable table = EmptyReceiptStatistics(ReceiptGrouping::PerMonth);
    QRandomGenerator random(7);
    // 40 months from 2012-01, random amounts up to 9e9 cents, drawn in turn as line, area and
    // point charts.
    for (int i = 0; i < 40; ++i)
        table.addRow({{QDate(2012, 1, 1).addMonths(i).toString("yyyy-MM")},
                      {{}, 1},
                      {{}, double(random.bounded(qint64(1), qint64(9000000000)))}});
    for (const StatChartKind kind : {StatChartKind::Line, StatChartKind::Area, StatChartKind::Point}) {
        // A new view each time round the loop, so each kind is laid out from scratch.
        StatChartView view;
        view.resize(900, 450);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.draw(table, kind, "收据统计");
        shownTexts(view);
        const QRectF plot = view.chart()->plotArea().adjusted(-1, -1, 1, 1);
        std::vector<QRectF> placed;
        for (const QGraphicsSimpleTextItem* text : view.valueTextItems()) {
            if (!text->isVisible())
                continue;
            const QRectF rect = text->sceneBoundingRect();
            QVERIFY(plot.contains(rect));
            for (const QRectF& other : placed)
                QVERIFY2(!other.intersects(rect), qPrintable(text->text()));
            placed.push_back(rect);
        }
        // The peaks keep theirs: the largest value is written.
        QVERIFY(placed.size() >= 5);
    }
}

void TestFrmStat::grouping_perMonth_sumsTheMonths()
{
    // uncheckAll unticks the date, so August counts too: 1.10 for August and 2.20 + 3.30 = 5.50
    // for September, 6.60 in all. R3 at 23:59:59 on the 30th still falls in September.
    addReceipt("R1", "2015-08-01 09:00:00", "a", 1.1, 1);
    addReceipt("R2", "2015-09-01 09:00:00", "a", 2.2, 1);
    addReceipt("R3", "2015-09-30 23:59:59", "a", 3.3, 1);
    open<TfrmStatReceipt>();
    uncheckAll();
    auto* grouping = find<QComboBox>("cbGrouping");
    grouping->setCurrentIndex(2);
    emit grouping->activated(2);
    // The grouping is saved as soon as it is chosen, like the style.
    QCOMPARE(ReadIniString("Main", "StatReceiptGrouping", "", m_folder->config()), QStringLiteral("2"));
    clickStat();
    auto* grid = find<QTableView>("sgMain");
    // Per month the grid has four columns: row number, month, count and money.
    QCOMPARE(grid->model()->columnCount(), 4);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("月份"));
    QCOMPARE(gridText(grid, 1, 1), QStringLiteral("2015-09"));
    QCOMPARE(gridText(grid, 1, 2), QStringLiteral("2"));
    QCOMPARE(gridText(grid, 1, 3), QStringLiteral("5.50"));
    QCOMPARE(find<QGroupBox>("gbResult")->title(),
             QStringLiteral("统计结果 - 记录总数: 2    销售总额: 6.60"));
    // A summed row has no lines of its own.
    ClickCell(grid, 1, 1);
    // Gives any queued detail load a chance to run before the detail grid is checked for no rows.
    QTest::qWait(0);
    QCOMPARE(find<QTableView>("sgDetail")->model()->rowCount(), 0);
}

void TestFrmStat::export_clerkPath_writesTheGridShownAndSaysDone()
{
    // A pay unit with an apostrophe and markup characters must come through as escaped text in the
    // document XML.
    addReceipt("R1", "2015-09-01 09:00:00", "O'Brien <&>", 12.5, 2);
    addReceipt("R2", "2015-09-02 09:00:00", "天河", 0.1, 3);
    open<TfrmStatReceipt>();
    uncheckAll();
    clickStat();
    QTemporaryDir dir;
    AnsweringChooser chooser;
    chooser.answer = dir.filePath("out.docx");
    QTest::mouseClick(find<QPushButton>("btnExportDoc"), Qt::LeftButton);
    // Nothing exported yet: the home folder, never a folder that is not there.
    QCOMPARE(chooser.offered.value(0),
             QDir(QDir::homePath()).filePath(QStringLiteral("收据统计(统计时间2015年09月13日).docx")));
    QCOMPARE(chooser.filters.value(0), QStringLiteral("Word文件 (*.docx)|docx"));
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages[0].kind, RecordingSink::Kind::Done);
    QCOMPARE(m_sink->messages[0].text, QStringLiteral("导出成功！"));
    const QByteArray document = ZipPart(chooser.answer, "word/document.xml");
    QVERIFY(document.contains("O&apos;Brien &lt;&amp;&gt;") || document.contains("O'Brien &lt;&amp;&gt;"));
    QVERIFY(document.contains(">0.30<"));
    QVERIFY(document.indexOf(">R1<") < document.indexOf(">R2<"));
    // A heading a reader understands without the program, and the total under the rows.
    const QString text = QString::fromUtf8(document);
    for (const QString& line : {QStringLiteral("收据统计"), QStringLiteral("统计期间：全部日期"),
                                QStringLiteral("统计条件：无"), QStringLiteral("汇总方式：按收据"),
                                QStringLiteral("制表时间：2015年09月13日 14:05")})
        QVERIFY2(text.indexOf(line) >= 0 && text.indexOf(line) < text.indexOf("<w:tbl>"), qPrintable(line));
    QVERIFY(text.indexOf(QStringLiteral(">合计（2 项）<")) > text.indexOf(">R2<"));
    QVERIFY(text.indexOf(QStringLiteral(">25.30<")) > text.indexOf(QStringLiteral(">合计（2 项）<")));

    // The heading names the conditions of the run shown, not the boxes as they stand since.
    auto* payUnit = find<QCheckBox>("chkPayUnit");
    auto* date = find<QCheckBox>("chkReceiptDate");
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
    QTest::mouseClick(payUnit, Qt::LeftButton, {}, QPoint(6, payUnit->height() / 2));
    find<QComboBox>("cbPayUnit")->setEditText(QStringLiteral("天河"));
    clickStat();
    // Unticked after the run: the export must still name the pay unit, because the heading follows
    // the run shown.
    QTest::mouseClick(payUnit, Qt::LeftButton, {}, QPoint(6, payUnit->height() / 2));
    chooser.answer = dir.filePath("conditions.html");
    QTest::mouseClick(find<QPushButton>("btnExportHtml"), Qt::LeftButton);
    QFile page(chooser.answer);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The date box was ticked again for this run, so the period is the default range from kNow;
    // only R2 (天河) matches, giving one item.
    QVERIFY2(html.contains(QStringLiteral("统计期间：2015年08月13日 至 2015年09月13日")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("统计条件：交款单位：天河")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<td>合计（1 项）</td>")));
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(6, date->height() / 2));
    clickStat();

    chooser.answer = dir.filePath("out.xlsx");
    // Switching to the bar chart and running again leaves the Excel export with a chart part.
    chooseStyle(1);
    clickStat();
    QTest::mouseClick(find<QPushButton>("btnExportExcel"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.last().text, QStringLiteral("导出成功！"));
    QVERIFY(ZipPart(chooser.answer, "xl/charts/chart1.xml").contains("<c:barChart>"));
    // The folder exported to is proposed next time.
    QCOMPARE(QFileInfo(chooser.offered.value(1)).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

void TestFrmStat::export_folderThatCannotBeWritten_realBoxSaysWhy()
{
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    // The recording sink is dropped and the program's own message boxes are installed;
    // MessageBoxCloser records each box's text and closes it.
    m_sink.reset();
    MessageBoxSink boxes; // the program's own boxes, closed as a clerk closes them
    setMessageSink(&boxes);
    open<TfrmStatSale>();
    uncheckAll();
    clickStat();
    QTemporaryDir dir;
    AnsweringChooser chooser;
    // The subfolder "gone" does not exist, so writing fails.
    chooser.answer = dir.filePath("gone/销量.html");
    MessageBoxCloser closer;
    QTest::mouseClick(find<QPushButton>("btnExportHtml"), Qt::LeftButton);
    QTRY_COMPARE(closer.boxes.size(), 1);
    QVERIFY2(closer.boxes[0].text.startsWith(QStringLiteral("导出失败：")), qPrintable(closer.boxes[0].text));
    QVERIFY(closer.boxes[0].text.contains(QStringLiteral("不存在")));
    QVERIFY(!QFile::exists(chooser.answer));
    // The window still works: the next export goes through.
    chooser.answer = dir.filePath("销量.html");
    QTest::mouseClick(find<QPushButton>("btnExportHtml"), Qt::LeftButton);
    QTRY_COMPARE(closer.boxes.size(), 2);
    QCOMPARE(closer.boxes[1].text, QStringLiteral("导出成功！"));
    QVERIFY(QFile::exists(chooser.answer));
    // Restores the state init sets up, with no box sink and a recording sink, before `boxes` goes
    // out of scope.
    setMessageSink(nullptr);
    m_sink = std::make_unique<RecordingSink>();
}

void TestFrmStat::export_cancelled_writesNothing()
{
    open<TfrmStatSale>();
    AnsweringChooser chooser;
    // With no run done and an empty answer, the chooser is offered once and no message follows.
    QTest::mouseClick(find<QPushButton>("btnExportExcel"), Qt::LeftButton);
    QCOMPARE(chooser.offered.size(), 1);
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmStat::run_keepsTheWindowUsable_andASecondStartDoesNothing()
{
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    addReceipt("R2", "2015-09-02 09:00:00", "天河", 0.1, 3);
    open<TfrmStatReceipt>();
    uncheckAll();
    RunGate gate;
    auto* window = static_cast<StatWindow*>(m_window.get());
    auto* stat = find<QPushButton>("btnStat");
    auto* progress = find<QProgressBar>("pbStat");
    QTest::mouseClick(stat, Qt::LeftButton);
    // The run is held at its start, so the window's running state can be read: button disabled,
    // busy cursor, running caption and, possibly after a delay, the progress bar.
    QTRY_COMPARE(gate.started.loadAcquire(), 1);
    QVERIFY(window->isRunning());
    QVERIFY(!stat->isEnabled());
    QCOMPARE(window->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(find<QGroupBox>("gbResult")->title(), QStringLiteral("统计结果 - 正在统计…"));
    QTRY_VERIFY(progress->isVisible());

    // The window answers meanwhile; Enter in the number field starts nothing a second time.
    auto* payUnit = find<QCheckBox>("chkPayUnit");
    QTest::mouseClick(payUnit, Qt::LeftButton, {}, QPoint(6, payUnit->height() / 2));
    QVERIFY(payUnit->isChecked());
    // Both a click on the disabled button and Enter in the number field are tried; `started`
    // staying at 1 shows neither began a second run.
    QTest::mouseClick(stat, Qt::LeftButton);
    find<QLineEdit>("edtReceiptNO")->setFocus();
    QTest::keyClick(find<QLineEdit>("edtReceiptNO"), Qt::Key_Return);
    QTest::qWait(0);
    QCOMPARE(gate.started.loadAcquire(), 1);

    gate.release();
    QTRY_VERIFY(!window->isRunning());
    QCOMPARE(gate.started.loadAcquire(), 1);
    // The run took the conditions as they were at its click (no paying unit).
    QCOMPARE(find<QGroupBox>("gbResult")->title(),
             QStringLiteral("统计结果 - 记录总数: 2    销售总额: 25.30"));
    QCOMPARE(find<QTableView>("sgMain")->model()->rowCount(), 2);
    QVERIFY(stat->isEnabled());
    QVERIFY(!progress->isVisible());
    QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmStat::run_buttonsKeepTheirPlaces_andEveryChoiceFitsItsBox_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("sales");
    // The window as the main window holds it on a 1600×1000 and on a 1366×768 screen (beside the
    // list of commands, under the tab bar), and as large as those screens.
    for (const QSize size : {QSize(1410, 900), QSize(1176, 690), QSize(1600, 1000), QSize(1366, 768)}) {
        QTest::addRow("收据统计, %dx%d", size.width(), size.height()) << size << false;
        QTest::addRow("销量统计, %dx%d", size.width(), size.height()) << size << true;
    }
}

void TestFrmStat::run_buttonsKeepTheirPlaces_andEveryChoiceFitsItsBox()
{
    QFETCH(QSize, size);
    QFETCH(bool, sales);
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    if (sales)
        open<TfrmStatSale>();
    else
        open<TfrmStatReceipt>();
    m_window->resize(size);
    QTest::qWait(0);
    uncheckAll();
    auto* window = static_cast<StatWindow*>(m_window.get());
    // Records each button's and the style box's rectangle in window coordinates, after pending
    // events have been processed.
    auto places = [&] {
        QCoreApplication::processEvents();
        QList<QRect> rects;
        for (const char* name :
             {"btnStat", "btnExportExcel", "btnExportDoc", "btnExportHtml", "cbShowStyle"}) {
            auto* widget = find<QWidget>(name);
            rects << QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        }
        return rects;
    };
    const QList<QRect> before = places();
    auto* progress = find<QProgressBar>("pbStat");
    {
        // The scope ends the gate: its destructor releases any held run and waits for the pool
        // before the checks that follow.
        RunGate gate;
        QTest::mouseClick(find<QPushButton>("btnStat"), Qt::LeftButton);
        QTRY_COMPARE(gate.started.loadAcquire(), 1);
        QTRY_VERIFY(progress->isVisible());
        // The running bar takes the place kept for it: nothing moves, nothing is covered.
        QCOMPARE(places(), before);
        const QRect bar(progress->mapTo(window, QPoint(0, 0)), progress->size());
        for (const QRect& button : before)
            QVERIFY(!bar.intersects(button));
        // The bar's top-left corner must lie in the condition box.
        QVERIFY(find<QGroupBox>("gbCondition")->geometry().contains(progress->mapTo(window, QPoint(0, 0))));
        gate.release();
        QTRY_VERIFY(!window->isRunning());
    }
    QVERIFY(!progress->isVisible());
    QCOMPARE(places(), before);

    // Every choice of a drop-down box fits the box's text field, by the box's own font.
    QStringList boxes{"cbShowStyle"};
    if (!sales)
        boxes << "cbGrouping";
    for (const QString& name : boxes) {
        auto* box = find<QComboBox>(name);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        option.currentText = box->currentText();
        // The edit field's width is asked of the style with an option matching the box, so it
        // matches what the box really shows text in.
        const QRect field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // Measured with the box's own font metrics; the message gives the needed and available
        // pixels.
        for (int i = 0; i < box->count(); ++i) {
            const int needed = box->fontMetrics().horizontalAdvance(box->itemText(i));
            QVERIFY2(needed <= field.width(), qPrintable(QString("%1 “%2”: %3 px in %4 px")
                                                             .arg(name, box->itemText(i))
                                                             .arg(needed)
                                                             .arg(field.width())));
        }
    }
    // The buttons and the labels show their whole texts too.
    for (QWidget* widget : {static_cast<QWidget*>(find<QPushButton>("btnExportExcel")),
                            static_cast<QWidget*>(find<QPushButton>("btnExportHtml")),
                            static_cast<QWidget*>(find<QCheckBox>("chkPayUnit"))})
        QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(widget->objectName()));
}

void TestFrmStat::run_windowClosedMeanwhile_isSafe()
{
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    open<TfrmStatSale>();
    uncheckAll();
    {
        RunGate gate;
        QTest::mouseClick(find<QPushButton>("btnStat"), Qt::LeftButton);
        QTRY_COMPARE(gate.started.loadAcquire(), 1);
        // The window is destroyed while its run is held; leaving the scope then releases the run
        // and waits until it has ended.
        m_window.reset();
        // Released after the window has gone: the run ends without anything to show it to.
    }
    // Delivers whatever the finished run queued; with no window left, no message may appear.
    QCoreApplication::processEvents();
    QCOMPARE(m_sink->messages.size(), 0);
    // A new window runs as before.
    open<TfrmStatSale>();
    uncheckAll();
    clickStat();
    QCOMPARE(find<QTableView>("sg1")->model()->rowCount(), 1);
}

void TestFrmStat::run_failure_isReportedByTheWindow()
{
    addReceipt("R1", "2015-09-01 09:00:00", "华美", 12.5, 2);
    open<TfrmStatSale>();
    uncheckAll();
    // Dropped after the window opened, so the sales query fails when run; Exists confirms the drop
    // took effect.
    m_db->ExecSql("drop table tb_ReceiptDetail");
    QVERIFY(!m_db->Exists("sqlite_master", "name", "tb_ReceiptDetail", true));
    const QString before = find<QGroupBox>("gbResult")->title();
    clickStat();
    // One report, shown by the window once the worker has finished, never by the worker itself.
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages[0].kind, RecordingSink::Kind::Report);
    QVERIFY2(m_sink->messages[0].text.contains(QStringLiteral("tb_ReceiptDetail")),
             qPrintable(m_sink->messages[0].text));
    QVERIFY(m_sink->messages[0].text.startsWith(QStringLiteral("函数名：GetQuery")));
    // The caption keeps its earlier text and the button is enabled again, so the clerk can retry.
    QCOMPARE(find<QGroupBox>("gbResult")->title(), before);
    QVERIFY(find<QPushButton>("btnStat")->isEnabled());
}

QTEST_MAIN(TestFrmStat)
#include "tst_frmstat.moc"
