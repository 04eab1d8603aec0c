// The two audit windows driven by their controls on a small book: 操作日志 (its filters, the
// whole content of an entry, its export, 校验日志 on an intact and on a broken log) and 单号核查
// (a series checked, typed, exported and printed), and what a user who is no administrator meets.

#include "MessageBoxCloser.h"
#include "TestChooser.h"
#include "UiInput.h"
#include "WindowFixture.h"
#include "core/audit/OperationLog.h"
#include "core/auth/Permissions.h"
#include "core/data/Statement.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/receipts/ReceiptStore.h"
#include "core/sheets/SheetRead.h"
#include "gui/audit/TfrmNumberCheck.h"
#include "gui/audit/TfrmOperationLog.h"
#include "gui/report/TfrmPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// Two sessions: kAdmin has the role 管理员, and kClerk has the role 普通用户 and a name the book also
// uses. The clerk tests switch to kClerk to meet the administrator-only refusals.
const Session kAdmin{QStringLiteral("admin"), QStringLiteral("管理员")};
const Session kClerk{QStringLiteral("小王"), QStringLiteral("普通用户")};

// Fixes the year, so the dates in the book, the date filters, the date part of the receipt numbers
// and the export file name all agree. The minute defaults to zero, so at(1, 30, 9) is nine
// o'clock.
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

/// What a list shows in one column, top to bottom.
QStringList column(const QTableView* list, int column)
{
    // Reads each row's display text under the root index, which is what the user sees in that
    // column, in the list's current order.
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, column).data().toString();
    return texts;
}

/// The rows of a workbook as lists of cell texts.
QList<QStringList> cellsOf(const QString& file)
{
    // A file that cannot be read gives an empty list, so later value() lookups yield empty strings
    // and the comparisons fail instead of crashing.
    QList<QStringList> rows;
    const Result<SheetContent> read = ReadSheetFile(file);
    if (read.ok()) {
        for (const SheetRow& row : read->rows)
            rows << row.cells;
    }
    return rows;
}

} // namespace

// Each slot gets a fresh fixture and a fresh book from init, so no test depends on what an earlier
// one clicked or wrote.
class TestAuditWindows final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void logFilters_narrowTheRows_data();
    void logFilters_narrowTheRows();
    void logEntry_showsItsWholeContent();
    void logExport_writesTheRowsShownUnderTheirConditions();
    void verifyLog_intactAndBroken_withRealBoxes();
    void logWindow_forAClerk_showsNothing();

    void numberCheck_listsTheSeriesWithCounts();
    void numberCheck_typedSeries_andOneItCannotRead();
    void numberCheck_exportAndPrint();
    void numberCheck_forAClerk_saysWhoMay_withRealBoxes();

private:
    /// The book: two clerks' receipts of a series with the date part, one voided, one deleted,
    /// one number never used, and a login between.
    void makeBook();
    void add(const QString& number, const QDateTime& when, const QString& user);
    TfrmOperationLog* openLog();
    TfrmNumberCheck* openCheck();
    /// Sets the date range of the open window.
    void setDates(const QDate& from, const QDate& to);
    /// Chooses the entry of the drop-down box with this text.
    void choose(const QString& box, const QString& text);

    // Created in init and reset in cleanup; every helper below goes through it to reach the
    // database, the context, the open window and the recorded messages.
    std::unique_ptr<WindowFixture> m_fixture;
};

void TestAuditWindows::init()
{
    // The fixture starts with the administrator's session. The clock is then pinned to 17:00 on
    // day 3 of month 2, which the export file name in logExport relies on.
    m_fixture = std::make_unique<WindowFixture>(kAdmin);
    QVERIFY(m_fixture->isValid());
    m_fixture->context().now = [] { return at(2, 3, 17); };
    // The book is made after the clock is fixed; its entries carry their own explicit times.
    makeBook();
}

void TestAuditWindows::cleanup()
{
    m_fixture.reset();
}

// Saves a one-line receipt whose amount is 5 × 24.00 = 120.00. LogActor makes the log entry record
// the given user and time instead of the session and the clock.
void TestAuditWindows::add(const QString& number, const QDateTime& when, const QString& user)
{
    ReceiptEntryHeader h;
    h.receiptNO = number;
    h.date = when.date();
    h.time = when.time();
    h.payUnit = QStringLiteral("杭州明远贸易有限公司");
    h.totalText = QStringLiteral("120.00");
    h.totalBigText = QStringLiteral("壹佰贰拾元整");
    EntryLines lines;
    lines[0].product = QStringLiteral("A4 复印纸");
    lines[0].unit = QStringLiteral("包");
    lines[0].quantity = QStringLiteral("5");
    lines[0].price = QStringLiteral("24.00");
    lines[0].amount = QStringLiteral("120.00");
    // Passes the settings file and the receipt's date together with the header and lines. The
    // returned Result carries the error text, which the failure message shows.
    const Result<SavedReceipt> saved = AddReceipt(
        m_fixture->db(), {m_fixture->folder().config(), when.date()}, h, lines, LogActor{user, when});
    // A failing QVERIFY2 returns only from this helper, but the test is still marked failed.
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
}

void TestAuditWindows::makeBook()
{
    Database& db = m_fixture->db();
    // Each call writes exactly one log entry, numbered in the trailing comments. Three adds are by
    // 小王, and the void and the delete are by admin. The filter rows and the ID 3 in verifyLog
    // depend on this order.
    add("SJ2601300001", at(1, 30, 9), "小王");                                        // log 1
    add("SJ2601300002", at(1, 30, 9, 10), "小王");                                    // log 2
    // The void reason 金额有误 becomes log 3, whose Details the verify test later rewrites behind the
    // triggers.
    QVERIFY(VoidReceipt(db, kAdmin, "SJ2601300002", "金额有误", at(1, 30, 15)).ok()); // log 3
    add("SJ2601310003", at(1, 31, 10), "小李");                                       // log 4
    // The deletion entry, log 5, holds the removed receipt's content, which logEntry shows in
    // full.
    QVERIFY(DeleteReceiptsLogged(db, kAdmin, {"SJ2601310003"}, at(2, 1, 8)).ok());    // log 5
    // The login entry has empty receipt fields; it is the only entry of kind 登录 and the only one
    // not tied to a receipt.
    QVERIFY(AppendLog(db, {LogKind::Login, {"小李", at(2, 1, 9)}, {}, {}}).ok());     // log 6
    // Serial 0004 is skipped, so the number check sees a gap between 0003 and 0005.
    add("SJ2602020005", at(2, 2, 10), "小王");                                        // log 7
}

TfrmOperationLog* TestAuditWindows::openLog()
{
    // Both windows open at the same size, large enough for their lists and buttons to be visible
    // to the clicks.
    return m_fixture->open<TfrmOperationLog>(FormId::OperationLog, QSize(1200, 700));
}

TfrmNumberCheck* TestAuditWindows::openCheck()
{
    return m_fixture->open<TfrmNumberCheck>(FormId::NumberCheck, QSize(1200, 700));
}

void TestAuditWindows::setDates(const QDate& from, const QDate& to)
{
    // The widget names are those of the window's begin and end date edits; the query reads them
    // when it runs.
    m_fixture->find<QDateEdit>("deBegin")->setDate(from);
    m_fixture->find<QDateEdit>("deEnd")->setDate(to);
}

void TestAuditWindows::choose(const QString& box, const QString& text)
{
    auto* combo = m_fixture->find<QComboBox>(box);
    // findText matches exactly and case-sensitively by default. A missing entry fails this helper,
    // and the message names the text.
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
}

// Each row lists the 操作 column expected, in log order. For example, "one day" keeps only the
// delete at 8:00 and the login at 9:00 on day 1 of month 2.
void TestAuditWindows::logFilters_narrowTheRows_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("kinds"); // the 操作 column as shown

    const QDate jan1(2026, 1, 1);
    const QDate feb28(2026, 2, 28);
    QTest::newRow("everything") << jan1 << feb28 << "全部"
                                << "全部"
                                << "" << QStringList{"添加", "添加", "作废", "添加", "删除", "登录", "添加"};
    QTest::newRow("one user") << jan1 << feb28 << "小王"
                              << "全部"
                              << "" << QStringList{"添加", "添加", "添加"};
    QTest::newRow("one kind") << jan1 << feb28 << "全部"
                              << "作废"
                              << "" << QStringList{"作废"};
    // 小李 only added one receipt and logged in, so filtering by him and 作废 leaves no row.
    QTest::newRow("a user and a kind he never did") << jan1 << feb28 << "小李"
                                                    << "作废"
                                                    << "" << QStringList{};
    // The number is typed in lower case, yet it matches log 4 (添加) and log 5 (删除), which shows the
    // search ignores case.
    QTest::newRow("one receipt, its letters in any case") << jan1 << feb28 << "全部"
                                                          << "全部"
                                                          << "sj2601310003" << QStringList{"添加", "删除"};
    QTest::newRow("one day") << QDate(2026, 2, 1) << QDate(2026, 2, 1) << "全部"
                             << "全部"
                             << "" << QStringList{"删除", "登录"};
}

void TestAuditWindows::logFilters_narrowTheRows()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, user);
    QFETCH(QString, kind);
    QFETCH(QString, number);
    QFETCH(QStringList, kinds);
    openLog();
    auto* list = m_fixture->find<QTableView>("sgLog");
    setDates(from, to);
    choose("cbUser", user);
    choose("cbKind", kind);
    // The number is typed and Enter runs the query; the other conditions wait for 查询.
    auto* number_ = m_fixture->find<QLineEdit>("edtReceiptNO");
    number_->setFocus();
    if (number.isEmpty()) {
        m_fixture->click("btnQuery");
    } else {
        TypeText(number, number_);
        PressKey(Qt::Key_Return, Qt::NoModifier, number_);
    }
    // Polls until the column matches, so a query finished after the key or click event still
    // passes.
    QTRY_COMPARE(column(list, 2), kinds);
    // The count label must agree with the rows shown, e.g. "共 7 条" for everything.
    QCOMPARE(m_fixture->find<QLabel>("lblCount")->text(), QStringLiteral("共 %1 条").arg(kinds.size()));
    // A correct query shows no message.
    QCOMPARE(m_fixture->sink().messages.size(), 0);
}

void TestAuditWindows::logEntry_showsItsWholeContent()
{
    openLog();
    setDates(QDate(2026, 1, 1), QDate(2026, 2, 28));
    m_fixture->click("btnQuery");
    auto* list = m_fixture->find<QTableView>("sgLog");
    // Finds the row of the only deletion; -1 would mean it is missing and fails the next check.
    const int deleted = int(column(list, 2).indexOf(QStringLiteral("删除")));
    QVERIFY(deleted >= 0);
    // On the list, the content of several lines is one line; below it and in its tooltip, whole.
    const QModelIndex details = list->model()->index(deleted, 4);
    QVERIFY(!details.data().toString().contains('\n'));
    QVERIFY(details.data().toString().contains(QStringLiteral("单号：SJ2601310003；日期：")));
    QVERIFY(details.data(Qt::ToolTipRole).toString().contains(QStringLiteral("杭州明远贸易有限公司")));
    // Clicking the cell fills memDetails with the entry's full content, with one line per field.
    ClickCell(list, deleted, 4);
    const QString shown = m_fixture->find<QPlainTextEdit>("memDetails")->toPlainText();
    QVERIFY(shown.startsWith(QStringLiteral("单号：SJ2601310003\n日期：2026-01-31")));
    // A receipt line appears as product / unit / quantity × price = amount.
    QVERIFY(shown.contains(QStringLiteral("第 1 行：A4 复印纸 / 包 / 5 × 24.00 = 120.00")));
}

void TestAuditWindows::logExport_writesTheRowsShownUnderTheirConditions()
{
    openLog();
    setDates(QDate(2026, 1, 1), QDate(2026, 2, 28));
    choose("cbUser", "小王");
    m_fixture->click("btnQuery");
    // A condition changed after the query is not what the rows were read with.
    choose("cbUser", "小李");
    QTemporaryDir dir;
    TestChooser chooser;
    // The chooser answers the save dialog with this path and records the file name the window
    // proposed.
    chooser.saveFile = dir.filePath(QStringLiteral("日志.xlsx"));
    m_fixture->click("btnExport");
    QCOMPARE(chooser.fileDialogs, 1);
    // The proposed name carries the export day taken from the pinned clock.
    QVERIFY(chooser.proposedFile.endsWith(QStringLiteral("操作日志(导出时间2026年02月03日).xlsx")));
    QCOMPARE(m_fixture->sink().messages.size(), 1);
    QCOMPARE(m_fixture->sink().messages[0].text, QStringLiteral("导出成功！"));

    // Sheet layout: row 1 holds the conditions, row 2 the count, row 4 the header with 内容 in
    // column 5, and the data follows from row 5 with the receipt number in column 4.
    const QList<QStringList> cells = cellsOf(chooser.saveFile);
    QCOMPARE(
        cells.value(1).value(0),
        QStringLiteral("查询条件：日期：2026-01-01 至 2026-02-28；用户：小王；操作：全部；收据编号：全部"));
    QCOMPARE(cells.value(2).value(0), QStringLiteral("共 3 条"));
    QCOMPARE(cells.value(4).value(5), QStringLiteral("内容"));
    QStringList numbers;
    // Rows 5 to 7 are 小王's three adds: serials 0001, 0002 and 0005.
    for (qsizetype r = 5; r < 8; ++r)
        numbers << cells.value(r).value(4);
    QCOMPARE(numbers, QStringList({"SJ2601300001", "SJ2601300002", "SJ2602020005"}));
}

void TestAuditWindows::verifyLog_intactAndBroken_withRealBoxes()
{
    openLog();
    setDates(QDate(2026, 1, 1), QDate(2026, 2, 28));
    m_fixture->click("btnQuery");
    // RealBoxes makes the window show real message boxes, and MessageBoxCloser records and closes
    // each one. Both must exist before the click that raises a box.
    RealBoxes real;
    MessageBoxCloser closer;
    m_fixture->click("btnVerify");
    // All 7 entries of the book pass on the untouched log.
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].text, QStringLiteral("日志完整：共 7 条，校验通过。"));

    // Another tool changes the void entry's reason behind the triggers.
    Statement drop(m_fixture->db(), QStringLiteral("DROP TRIGGER tr_OperationLog_NoUpdate"));
    QVERIFY(drop.exec());
    Statement change(
        m_fixture->db(),
        QStringLiteral("UPDATE tb_OperationLog SET Details = '作废原因：客户要求' WHERE ID = 3"));
    QVERIFY(change.exec());
    // The list is re-read, so it holds the changed row that the verify then selects.
    m_fixture->click("btnQuery");
    m_fixture->click("btnVerify");
    QTRY_COMPARE(closer.boxes.size(), 2);
    QVERIFY2(closer.boxes[1].text.contains(QStringLiteral("第 3 条日志（编号 3）的内容与它的校验值不符")),
             qPrintable(closer.boxes[1].text));
    QVERIFY(closer.boxes[1].text.contains(QStringLiteral("已在列表中选中")));
    auto* list = m_fixture->find<QTableView>("sgLog");
    // Zero-based row 2 is entry 3, because the full range lists the entries in log order; its user
    // is admin and its content is the new reason.
    QCOMPARE(list->currentIndex().row(), 2);
    QCOMPARE(list->model()->index(list->currentIndex().row(), 1).data().toString(), QStringLiteral("admin"));
    QCOMPARE(list->model()->index(list->currentIndex().row(), 4).data().toString(),
             QStringLiteral("作废原因：客户要求"));

    // Not among the rows shown: the box says how to see it.
    choose("cbUser", "小王");
    m_fixture->click("btnQuery");
    m_fixture->click("btnVerify");
    QTRY_COMPARE(closer.boxes.size(), 3);
    QVERIFY(closer.boxes[2].text.contains(QStringLiteral("不在当前的查询结果中")));
}

void TestAuditWindows::logWindow_forAClerk_showsNothing()
{
    // The session changes before the window opens, so the window starts with an empty list.
    m_fixture->context().session = kClerk;
    openLog();
    auto* list = m_fixture->find<QTableView>("sgLog");
    QCOMPARE(list->model()->rowCount(), 0);
    // The sink is cleared before each click, so each button must give exactly one tip and still
    // leave the list empty.
    for (const char* button : {"btnQuery", "btnExport", "btnVerify"}) {
        m_fixture->sink().clear();
        m_fixture->click(button);
        QCOMPARE(m_fixture->sink().messages.size(), 1);
        QCOMPARE(m_fixture->sink().messages[0].text, AdministratorOnlyTip(AdminCommand::ViewOperationLog));
        QCOMPARE(list->model()->rowCount(), 0);
    }
    // An administrator's rows go when a clerk logs in.
    m_fixture->context().session = kAdmin;
    m_fixture->click("btnQuery");
    QVERIFY(list->model()->rowCount() > 0);
    m_fixture->context().session = kClerk;
    emit m_fixture->context().hub->userChanged();
    QCOMPARE(list->model()->rowCount(), 0);
}

void TestAuditWindows::numberCheck_listsTheSeriesWithCounts()
{
    openCheck();
    // The date range covers every receipt of the book, from day 30 of month 1 to day 2 of month 2.
    setDates(QDate(2026, 1, 30), QDate(2026, 2, 2));
    // Refreshing rebuilds the series list from the numbers in range; all of them follow one
    // pattern, so exactly one series is offered.
    m_fixture->find<QToolButton>("imgRefreshSeries")->click();
    auto* series = m_fixture->find<QComboBox>("cbSeries");
    QCOMPARE(series->count(), 1);
    QCOMPARE(series->itemText(0), QStringLiteral("SJ + yyMMdd + 序号"));
    m_fixture->click("btnQuery");
    auto* list = m_fixture->find<QTableView>("sgNumbers");
    QCOMPARE(column(list, 0),
             QStringList({"SJ2601300001", "SJ2601300002", "SJ2601310003", "SJ??????0004", "SJ2602020005"}));
    QCOMPARE(column(list, 1), QStringList({"已开", "已作废", "已删除", "缺号", "已开"}));
    // Column 4 is the user of the last action on the number: admin for the void and the delete,
    // and empty for the gap.
    QCOMPARE(column(list, 4), QStringList({"小王", "admin", "admin", "", "小王"}));
    QCOMPARE(list->model()->index(1, 6).data().toString(), QStringLiteral("作废原因：金额有误"));
    // The counts add up to the rows: 2 + 1 + 1 + 1 = 5.
    QCOMPARE(m_fixture->find<QLabel>("lblCount")->text(),
             QStringLiteral("共 5 个编号：已开 2，作废 1，删除 1，缺号 1"));
    QVERIFY(
        m_fixture->find<QLabel>("lblGapNote")->text().contains(QStringLiteral("第一个与最后一个编号之间")));
    QCOMPARE(m_fixture->sink().messages.size(), 0);
}

void TestAuditWindows::numberCheck_typedSeries_andOneItCannotRead()
{
    openCheck();
    setDates(QDate(2026, 1, 30), QDate(2026, 2, 2));
    auto* series = m_fixture->find<QComboBox>("cbSeries");
    auto* list = m_fixture->find<QTableView>("sgNumbers");
    // Typed without the date part: no number of this book belongs to it.
    series->lineEdit()->selectAll();
    series->lineEdit()->setFocus();
    // SJ alone is read as a series without a date part and rewritten as "SJ + 序号". No number in
    // the book has that form, so every count is zero.
    TypeText(QStringLiteral("SJ"), series->lineEdit());
    PressKey(Qt::Key_Return, Qt::NoModifier, series->lineEdit());
    QTRY_COMPARE(m_fixture->find<QLabel>("lblCount")->text(),
                 QStringLiteral("共 0 个编号：已开 0，作废 0，删除 0，缺号 0"));
    QCOMPARE(series->currentText(), QStringLiteral("SJ + 序号"));
    // With it, as the list would write it.
    series->setCurrentText(QStringLiteral("SJ+yyMMdd"));
    m_fixture->click("btnQuery");
    QCOMPARE(list->model()->rowCount(), 5);
    QCOMPARE(series->currentText(), QStringLiteral("SJ + yyMMdd + 序号"));
    // A text that names no series leaves the rows and says how to write one.
    series->setCurrentText(QStringLiteral("yyMMdd + SJ"));
    m_fixture->click("btnQuery");
    QCOMPARE(m_fixture->sink().messages.size(), 1);
    QVERIFY(m_fixture->sink().messages[0].text.startsWith(QStringLiteral("请选择或输入编号序列")));
    QCOMPARE(list->model()->rowCount(), 5);
}

void TestAuditWindows::numberCheck_exportAndPrint()
{
    TfrmNumberCheck* window = openCheck();
    setDates(QDate(2026, 1, 30), QDate(2026, 2, 2));
    m_fixture->find<QComboBox>("cbSeries")->setCurrentText(QStringLiteral("SJ + yyMMdd + 序号"));
    // Nothing to export or print before a query.
    m_fixture->click("btnPrint");
    QCOMPARE(m_fixture->sink().messages.value(0).text, QStringLiteral("请先查询。"));
    m_fixture->sink().clear();
    m_fixture->click("btnQuery");

    QTemporaryDir dir;
    TestChooser chooser;
    chooser.saveFile = dir.filePath(QStringLiteral("核查.xlsx"));
    m_fixture->click("btnExport");
    QCOMPARE(m_fixture->sink().messages.value(0).text, QStringLiteral("导出成功！"));
    const QList<QStringList> cells = cellsOf(chooser.saveFile);
    // Row 3 of the exported sheet repeats the summary line of the window.
    QCOMPARE(cells.value(3).value(0), QStringLiteral("共 5 个编号：已开 2，作废 1，删除 1，缺号 1"));
    // Row 10 is the gap: in columns 1 to 3 it has the placeholder number, 缺号 and an empty user.
    QCOMPARE(cells.value(10).mid(1, 3), QStringList({"SJ??????0004", "缺号", ""}));

    m_fixture->click("btnPrint");
    // The preview opens as a child of the check window; five rows fit on one page.
    auto* preview = window->findChild<TfrmPreview*>();
    QVERIFY(preview);
    QCOMPARE(preview->pageCount(), 1);
    QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览 - 单号核查"));
    preview->close();
}

void TestAuditWindows::numberCheck_forAClerk_saysWhoMay_withRealBoxes()
{
    m_fixture->context().session = kClerk;
    openCheck();
    // A clerk gets no series offered, yet can type one; the query must still refuse.
    QCOMPARE(m_fixture->find<QComboBox>("cbSeries")->count(), 0);
    m_fixture->find<QComboBox>("cbSeries")->setCurrentText(QStringLiteral("SJ + yyMMdd + 序号"));
    RealBoxes real;
    MessageBoxCloser closer;
    m_fixture->click("btnQuery");
    QTRY_COMPARE(closer.boxes.size(), 1);
    // The box shows the message's line breaks as its own.
    QCOMPARE(closer.boxes[0].text, AdministratorOnlyTip(AdminCommand::CheckNumbers).replace('\r', '\n'));
    // The refusal leaves the list empty.
    QCOMPARE(m_fixture->find<QTableView>("sgNumbers")->model()->rowCount(), 0);
}

// QTEST_MAIN creates the application and runs the slots in declaration order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAuditWindows)
#include "tst_auditwindows.moc"
