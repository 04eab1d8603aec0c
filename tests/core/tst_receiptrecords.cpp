// A receipt handed out stays a record: who may void, unvoid, delete and change it, and the log
// entry every such operation leaves, written in the operation's own transaction.

#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/audit/OperationLog.h"
#include "core/data/Database.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/receipts/ReceiptStore.h"

#include <QTest>

#include <memory>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// One fixed moment for every operation, so log times and void times can be compared as exact text;
// the administrator's actor in the sequence test adds 60 seconds to it, which makes its entries
// read 09:31:00 instead of 09:30:00.
const QDateTime kMoment(QDate(2026, 4, 1), QTime(9, 30, 0));
// The second field is the role: the administrator role is the one allowed to void, unvoid and
// delete, while the ordinary-user role below is refused each of these.
const Session kAdmin{QStringLiteral("admin"), QStringLiteral("管理员")};
const Session kClerk{QStringLiteral("小王"), QStringLiteral("普通用户")};
// A default Session stands for no one logged in; for voiding it is refused with the same message
// as an ordinary user.
const Session kNobody{};
const QString kNumber = QStringLiteral("SJ20260401001");

// Selects which receipt operation a data row or the failing-log test runs; Edit goes through
// EditReceipt and is logged as LogKind::Change.
enum class Action { Void, Unvoid, Delete, Edit };

// Builds a header as the entry form would hand it over, all fields as text; only the number, payer
// and total vary, and a total of "3.00" loads back as totalMoney 3.0.
ReceiptEntryHeader entryHeader(const QString& number, const QString& payUnit, const QString& total)
{
    ReceiptEntryHeader h;
    h.receiptNO = number;
    h.date = kMoment.date();
    h.time = kMoment.time();
    h.payUnit = payUnit;
    h.payType = QStringLiteral("现金");
    h.accountant = QStringLiteral("李会计");
    h.payee = QStringLiteral("张收款");
    h.totalText = total;
    h.totalBigText = QStringLiteral("大写");
    h.remark = QString();
    return h;
}

// Every field is text as typed; the unit is always the same, which the logged line format "product
// / unit / qty × price = amount" shows.
EntryLine entryLine(const QString& product, const QString& qty, const QString& price, const QString& amount)
{
    EntryLine l;
    l.product = product;
    l.unit = QStringLiteral("块");
    l.quantity = qty;
    l.price = price;
    l.amount = amount;
    return l;
}

/// One line of 砖 2 × 1.50, the receipt total 3.00.
EntryLines brickLines()
{
    // EntryLines is indexed by row position; only slot 0 is filled here, and tests fill slot 1 or
    // replace slot 0 to make a change.
    EntryLines lines;
    lines[0] = entryLine(QStringLiteral("砖"), "2", "1.50", "3.00");
    return lines;
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the test's own types, including
// QList<EntryLine> in the describeChange data.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Session)
Q_DECLARE_METATYPE(EntryLine)

class TestReceiptRecords final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so each row
    // starts with an empty database and an empty log.
    void init();
    void cleanup();

    void rights_data();
    void rights();
    void unvoided_canBeChangedAgain();
    void unreadableReceipt_isDeletedAndLoggedAsSuch();
    void eachReceiptOperation_leavesItsEntry();
    void logEntryThatCannotBeWritten_undoesTheOperation_data();
    void logEntryThatCannotBeWritten_undoesTheOperation();
    void describeChange_data();
    void describeChange();

private:
    // Rebuilt on each call from the folder's configuration and the fixed date; AddReceipt and
    // EditReceipt take it to number receipts.
    ReceiptNumbering numbering() const { return {m_folder->config(), kMoment.date()}; }
    void store(const QString& number);
    qint64 logRows() const;
    LogRow lastLogRow() const;

    // Collects messages; the rights test checks that neither a refusal nor a success sends a
    // Report message.
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

// A QVERIFY failing here ends the test before any receipt code runs on a missing folder or an
// unopened database.
void TestReceiptRecords::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

// Releases in the reverse order of init, so the database goes before the folder whose path it was
// opened on.
void TestReceiptRecords::cleanup()
{
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

// Saves through AddReceipt with the clerk as actor, so every stored receipt also leaves one Add
// entry in the log, which the sequence test counts as its first row.
void TestReceiptRecords::store(const QString& number)
{
    const Result<SavedReceipt> saved =
        AddReceipt(*m_db, numbering(), entryHeader(number, QStringLiteral("甲公司"), "3.00"), brickLines(),
                   LogActor{kClerk.CurrentUserName, kMoment});
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QCOMPARE(saved->header.receiptNO, number);
}

qint64 TestReceiptRecords::logRows() const
{
    // valueOr({}) makes a failing query count as zero rows instead of failing the call.
    return qint64(QueryLog(*m_db, {}).valueOr({}).size());
}

LogRow TestReceiptRecords::lastLogRow() const
{
    // Relies on QueryLog returning rows oldest first, as the sequence test asserts; with no rows
    // it returns a default LogRow.
    const std::vector<LogRow> rows = QueryLog(*m_db, {}).valueOr({});
    return rows.empty() ? LogRow{} : rows.back();
}

void TestReceiptRecords::rights_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<Session>("who");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("voidedFirst");
    QTest::addColumn<QString>("reason");
    // A non-empty refusal is checked only as a substring of the error text.
    QTest::addColumn<QString>("refusal"); // empty: the action is done
    QTest::addColumn<bool>("voidedAfter");
    QTest::addColumn<bool>("storedAfter");

    const QString normal = QStringLiteral("金额有误");
    // action, who, stored, voided first, reason, refusal, voided after, stored after
    QTest::newRow("void: administrator")
        << Action::Void << kAdmin << true << false << normal << "" << true << true;
    QTest::newRow("void: normal user")
        << Action::Void << kClerk << true << false << normal << "只有管理员可以作废收据" << false << true;
    QTest::newRow("void: nobody logged in")
        << Action::Void << kNobody << true << false << normal << "只有管理员可以作废收据" << false << true;
    // Reasons that are empty, ASCII blanks, or full-width U+3000 blanks all count as no reason and
    // are refused.
    QTest::newRow("void: no reason") << Action::Void << kAdmin << true << false << ""
                                     << "请填写作废原因" << false << true;
    QTest::newRow("void: blanks for a reason") << Action::Void << kAdmin << true << false << " \t "
                                               << "请填写作废原因" << false << true;
    QTest::newRow("void: full-width blanks for a reason")
        << Action::Void << kAdmin << true << false << "\u3000\u3000"
        << "请填写作废原因" << false << true;
    // The receipt is voided in setup, so the second void is refused and voidedAfter stays true.
    QTest::newRow("void: twice") << Action::Void << kAdmin << true << true << normal << "不能再次作废" << true
                                 << true;
    // With nothing stored the refusal mentions the number is missing, and LoadReceipt still fails
    // afterwards.
    QTest::newRow("void: number not stored")
        << Action::Void << kAdmin << false << false << normal << "不存在" << false << false;
    QTest::newRow("unvoid: administrator") << Action::Unvoid << kAdmin << true << true << ""
                                           << "" << false << true;
    QTest::newRow("unvoid: normal user") << Action::Unvoid << kClerk << true << true << ""
                                         << "只有管理员可以撤销作废" << true << true;
    QTest::newRow("unvoid: not voided") << Action::Unvoid << kAdmin << true << false << ""
                                        << "没有作废" << false << true;
    QTest::newRow("unvoid: number not stored") << Action::Unvoid << kAdmin << false << false << ""
                                               << "不存在" << false << false;
    // Deleting works whether or not the receipt was voided; in both rows nothing is left to load.
    QTest::newRow("delete: administrator") << Action::Delete << kAdmin << true << false << ""
                                           << "" << false << false;
    QTest::newRow("delete: administrator, voided") << Action::Delete << kAdmin << true << true << ""
                                                   << "" << false << false;
    QTest::newRow("delete: normal user") << Action::Delete << kClerk << true << false << ""
                                         << "只有管理员可以删除收据" << false << true;
    // Editing a voided receipt is refused and leaves it voided; the unvoided receipt below accepts
    // the same edit.
    QTest::newRow("edit: voided") << Action::Edit << kAdmin << true << true << ""
                                  << "已作废，不能修改" << true << true;
    QTest::newRow("edit: not voided") << Action::Edit << kAdmin << true << false << ""
                                      << "" << false << true;
}

void TestReceiptRecords::rights()
{
    QFETCH(Action, action);
    QFETCH(Session, who);
    QFETCH(bool, stored);
    QFETCH(bool, voidedFirst);
    QFETCH(QString, reason);
    QFETCH(QString, refusal);
    QFETCH(bool, voidedAfter);
    QFETCH(bool, storedAfter);

    // Setup happens before rowsBefore is taken, so the Add entry and a setup void are not counted
    // against the action.
    if (stored)
        store(kNumber);
    // The setup void is always done by the administrator with its own reason, which the unvoid
    // entry is later expected to contain.
    if (voidedFirst)
        QVERIFY(VoidReceipt(*m_db, kAdmin, kNumber, QStringLiteral("填写错误"), kMoment).ok());
    const qint64 rowsBefore = logRows();
    // This load fails for the not-stored rows; the comparison below then only runs when both loads
    // succeed.
    const Result<StoredReceipt> before = LoadReceipt(*m_db, kNumber);

    Status done;
    switch (action) {
    case Action::Void:
        done = VoidReceipt(*m_db, who, kNumber, reason, kMoment);
        break;
    case Action::Unvoid:
        done = UnvoidReceipt(*m_db, who, kNumber, kMoment);
        break;
    case Action::Delete:
        done = DeleteReceiptsLogged(*m_db, who, {kNumber}, kMoment);
        break;
    // Adds a second line, 1 × 7 = 7.00, and changes payer and total to 10.00, so a successful edit
    // leaves a real change to log.
    case Action::Edit: {
        EntryLines lines = brickLines();
        lines[1] = entryLine(QStringLiteral("瓦"), "1", "7", "7.00");
        const Result<SavedReceipt> saved =
            EditReceipt(*m_db, numbering(), kNumber, entryHeader(kNumber, QStringLiteral("乙公司"), "10.00"),
                        lines, LogActor{who.CurrentUserName, kMoment});
        // Converts the Result to a Status so every action is checked the same way.
        done = saved ? Status() : Status(saved.failure());
        break;
    }
    }

    // Success exactly when no refusal is expected.
    QCOMPARE(done.ok(), refusal.isEmpty());
    if (!done.ok()) {
        // Refusals are Kind::Refused and produce no Report message, unlike the reported failures
        // in the failing-log test.
        QCOMPARE(done.failure().kind, Failure::Kind::Refused);
        QVERIFY2(done.error().contains(refusal), qPrintable(done.error()));
    }
    QCOMPARE(m_sink->count(MessageSink::Kind::Report), 0);
    const Result<StoredReceipt> after = LoadReceipt(*m_db, kNumber);
    QCOMPARE(after.ok(), storedAfter);
    // valueOr(false) counts a receipt that cannot be found as not voided, matching the
    // expectations of the delete and not-stored rows.
    QCOMPARE(ReceiptIsVoided(*m_db, kNumber).valueOr(false), voidedAfter);
    if (!done.ok()) {
        // Refused: the receipt and the log as they were.
        QCOMPARE(logRows(), rowsBefore);
        if (before && after) {
            QCOMPARE(after->header.payUnit, before->header.payUnit);
            QCOMPARE(after->lines.size(), before->lines.size());
            QCOMPARE(after->voided.has_value(), before->voided.has_value());
        }
        return;
    }
    // A successful operation writes exactly one log row, by the acting user, for this number, at
    // the given moment.
    QCOMPARE(logRows(), rowsBefore + 1);
    const LogRow row = lastLogRow();
    QCOMPARE(row.userName, who.CurrentUserName);
    QCOMPARE(row.receiptNO, kNumber);
    QCOMPARE(row.logTime, QStringLiteral("2026-04-01 09:30:00"));
    const LogKind expected = action == Action::Void     ? LogKind::Void
                             : action == Action::Unvoid ? LogKind::Unvoid
                             : action == Action::Delete ? LogKind::Delete
                                                        : LogKind::Change;
    // Prints the raw kindCode on mismatch since the kind itself may be empty when the code is not
    // recognised.
    QVERIFY2(row.kind == expected, qPrintable(row.kindCode));
    if (action == Action::Void) {
        // The void entry is the fixed prefix followed by the reason exactly as given.
        QCOMPARE(row.details, QStringLiteral("作废原因：") + reason);
        QVERIFY(after->voided.has_value());
        QCOMPARE(after->voided->by, QStringLiteral("admin"));
        QCOMPARE(after->voided->at, QStringLiteral("2026-04-01 09:30:00"));
        QCOMPARE(after->voided->reason, reason);
        // The receipt stays with its lines.
        QCOMPARE(after->lines.size(), size_t(1));
        QCOMPARE(after->header.totalMoney, 3.0);
    }
    if (action == Action::Unvoid) {
        // The unvoid entry records the reason of the void it lifts, here the setup reason.
        QVERIFY(row.details.contains(QStringLiteral("填写错误")));
        QCOMPARE(after->lines.size(), size_t(1));
    }
    // Deleted content survives only in the log: payer and each line in the same format as the add
    // entry, while the detail table is emptied.
    if (action == Action::Delete) {
        // The content goes into the log with the delete.
        QVERIFY2(row.details.contains(QStringLiteral("交款单位：甲公司")), qPrintable(row.details));
        QVERIFY(row.details.contains(QStringLiteral("第 1 行：砖 / 块 / 2 × 1.50 = 3.00")));
        QCOMPARE(m_db->GetStringList(QStringLiteral("select count(*) from tb_ReceiptDetail")),
                 QStringList{QStringLiteral("0")});
    }
    // The log chain must verify after every successful action.
    QVERIFY(VerifyLogChain(*m_db)->intact());
}

// Unvoiding restores editing; this edit passes no actor, so it writes no log row.
void TestReceiptRecords::unvoided_canBeChangedAgain()
{
    store(kNumber);
    QVERIFY(VoidReceipt(*m_db, kAdmin, kNumber, QStringLiteral("填写错误"), kMoment).ok());
    QVERIFY(UnvoidReceipt(*m_db, kAdmin, kNumber, kMoment).ok());
    QVERIFY(!LoadReceipt(*m_db, kNumber)->voided);
    const Result<SavedReceipt> saved = EditReceipt(
        *m_db, numbering(), kNumber, entryHeader(kNumber, QStringLiteral("乙公司"), "3.00"), brickLines());
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QCOMPARE(LoadReceipt(*m_db, kNumber)->header.payUnit, QStringLiteral("乙公司"));
    // Voided again after the change, it keeps the new void's reason only.
    QVERIFY(VoidReceipt(*m_db, kAdmin, kNumber, QStringLiteral("重复开具"), kMoment).ok());
    QCOMPARE(LoadReceipt(*m_db, kNumber)->voided->reason, QStringLiteral("重复开具"));
}

void TestReceiptRecords::unreadableReceipt_isDeletedAndLoggedAsSuch()
{
    // A damaged row must not keep the administrator from deleting it.
    store("SJ1");
    // An unparsable date makes the receipt unreadable, so delete cannot describe its content from
    // the loaded record.
    QVERIFY(m_db->ExecUpdate("update tb_ReceiptMain set ReceiptDate = 'kaputt' where ReceiptNO = 'SJ1'"));
    // The lowercase number still finds "SJ1", yet the log entry keeps the number as it was given.
    const Status deleted = DeleteReceiptsLogged(*m_db, kAdmin, {"sj1"}, kMoment);
    QVERIFY2(deleted.ok(), qPrintable(deleted.error()));
    QCOMPARE(m_db->GetStringList("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    QCOMPARE(m_db->GetStringList("select count(*) from tb_ReceiptDetail"), QStringList{"0"});
    const LogRow row = lastLogRow();
    QCOMPARE(row.kind, std::optional<LogKind>(LogKind::Delete));
    QCOMPARE(row.receiptNO, QStringLiteral("sj1"));
    // The entry marks the receipt as unreadable and still carries the raw stored value.
    QVERIFY2(row.details.contains(QStringLiteral("无法读取")) && row.details.contains(QStringLiteral("kaputt")),
             qPrintable(row.details));
}

// Walks one number through add, print, reprint, edit, void, unvoid, delete, re-add, print and an
// edit saved under another number, then checks the ten log rows in order.
void TestReceiptRecords::eachReceiptOperation_leavesItsEntry()
{
    const LogActor clerk{kClerk.CurrentUserName, kMoment};
    const LogActor admin{kAdmin.CurrentUserName, kMoment.addSecs(60)};
    // The three fields, printer, template and copies, appear in the print entry as a
    // semicolon-separated line.
    const PrintRecord print{QStringLiteral("EPSON LQ-630K"), QStringLiteral("三等分（固定行数）"), 3};

    store(kNumber);
    // LogReceiptPrint returns the kind it logged; valueOr(LogKind::Add) makes a failed call fail
    // the check, since Add is neither Print nor Reprint.
    QVERIFY(!*PrintedBefore(*m_db, kNumber));
    QVERIFY(LogReceiptPrint(*m_db, clerk, kNumber, print).valueOr(LogKind::Add) == LogKind::Print);
    QVERIFY(*PrintedBefore(*m_db, kNumber));
    QVERIFY(LogReceiptPrint(*m_db, clerk, kNumber, print).valueOr(LogKind::Add) == LogKind::Reprint);
    EntryLines changed = brickLines();
    changed[0].quantity = "4";
    changed[0].amount = "6.00";
    QVERIFY(EditReceipt(*m_db, numbering(), kNumber, entryHeader(kNumber, QStringLiteral("乙公司"), "6.00"),
                        changed, admin)
                .ok());
    QVERIFY(VoidReceipt(*m_db, kAdmin, kNumber, QStringLiteral("客户退款"), kMoment).ok());
    QVERIFY(UnvoidReceipt(*m_db, kAdmin, kNumber, kMoment).ok());
    QVERIFY(DeleteReceiptsLogged(*m_db, kAdmin, {kNumber}, kMoment).ok());
    // The number stored anew is a new receipt: its first print is no reprint.
    store(kNumber);
    QVERIFY(!*PrintedBefore(*m_db, kNumber));
    QVERIFY(LogReceiptPrint(*m_db, clerk, kNumber, print).valueOr(LogKind::Add) == LogKind::Print);
    // Stored from a loaded receipt under another number: a new receipt beside it.
    const QString other = QStringLiteral("SJ20260401009");
    // Loaded under kNumber but saved with another number in the header, the edit adds a receipt
    // beside it and logs Add, not Change.
    QVERIFY(EditReceipt(*m_db, numbering(), kNumber, entryHeader(other, QStringLiteral("丙公司"), "3.00"),
                        brickLines(), admin)
                .ok());

    const std::vector<LogRow> rows = QueryLog(*m_db, {}).valueOr({});
    QStringList kinds;
    for (const LogRow& row : rows)
        kinds << row.kindName();
    QCOMPARE(kinds, (QStringList{"添加", "打印", "补打", "修改", "作废", "撤销作废", "删除", "添加", "打印",
                                 "添加"}));
    QCOMPARE(rows.at(0).userName, QStringLiteral("小王"));
    QVERIFY(rows.at(0).details.contains(QStringLiteral("单号：SJ20260401001")));
    QVERIFY(rows.at(0).details.contains(QStringLiteral("第 1 行：砖 / 块 / 2 × 1.50 = 3.00")));
    QCOMPARE(rows.at(1).details, QStringLiteral("打印机：EPSON LQ-630K；模板：三等分（固定行数）；份数：3"));
    QCOMPARE(rows.at(3).userName, QStringLiteral("admin"));
    // This row was written by the administrator actor, 60 seconds after kMoment.
    QCOMPARE(rows.at(3).logTime, QStringLiteral("2026-04-01 09:31:00"));
    QCOMPARE(rows.at(3).details,
             QStringLiteral("交款单位：甲公司 → 乙公司\n"
                            "总金额：3.00 → 6.00\n"
                            "第 1 行：砖 / 块 / 2 × 1.50 = 3.00 → 砖 / 块 / 4 × 1.50 = 6.00"));
    QCOMPARE(rows.at(4).details, QStringLiteral("作废原因：客户退款"));
    QVERIFY(rows.at(5).details.contains(QStringLiteral("客户退款")));
    // The delete entry shows the content as edited: payer and the 4 × 1.50 = 6.00 line.
    QVERIFY(rows.at(6).details.contains(QStringLiteral("交款单位：乙公司")));
    QVERIFY(rows.at(6).details.contains(QStringLiteral("4 × 1.50 = 6.00")));
    QCOMPARE(rows.at(9).receiptNO, other);
    QVERIFY(rows.at(9).details.contains(QStringLiteral("交款单位：丙公司")));
    QVERIFY(VerifyLogChain(*m_db)->intact());

    // Without an actor a save writes no entry (windows not yet passing one).
    QVERIFY(AddReceipt(*m_db, numbering(), entryHeader(QStringLiteral("SJ20260401010"), "甲公司", "3.00"),
                       brickLines())
                .ok());
    QCOMPARE(QueryLog(*m_db, {}).valueOr({}).size(), rows.size());
}

void TestReceiptRecords::logEntryThatCannotBeWritten_undoesTheOperation_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("void") << Action::Void;
    QTest::newRow("unvoid") << Action::Unvoid;
    QTest::newRow("delete") << Action::Delete;
    QTest::newRow("edit") << Action::Edit;
}

// A trigger aborts every insert into the log table; each operation must then fail as reported and
// leave the receipt as loaded before.
void TestReceiptRecords::logEntryThatCannotBeWritten_undoesTheOperation()
{
    QFETCH(Action, action);
    store(kNumber);
    // Unvoid needs a voided receipt, voided before the trigger exists so that void is logged
    // normally.
    if (action == Action::Unvoid)
        QVERIFY(VoidReceipt(*m_db, kAdmin, kNumber, QStringLiteral("填写错误"), kMoment).ok());
    const StoredReceipt before = *LoadReceipt(*m_db, kNumber);
    // The log refuses every new row, as a full disk or a damaged log table would.
    QVERIFY(m_db->ExecCount(QStringLiteral("create trigger tst_NoLog before insert on tb_OperationLog "
                                           "begin select raise(abort, 'no log'); end")) >= 0);

    Status done;
    switch (action) {
    case Action::Void:
        done = VoidReceipt(*m_db, kAdmin, kNumber, QStringLiteral("金额有误"), kMoment);
        break;
    case Action::Unvoid:
        done = UnvoidReceipt(*m_db, kAdmin, kNumber, kMoment);
        break;
    case Action::Delete:
        done = DeleteReceiptsLogged(*m_db, kAdmin, {kNumber}, kMoment);
        break;
    case Action::Edit: {
        const Result<SavedReceipt> saved =
            EditReceipt(*m_db, numbering(), kNumber, entryHeader(kNumber, QStringLiteral("乙公司"), "3.00"),
                        brickLines(), LogActor{kAdmin.CurrentUserName, kMoment});
        done = saved ? Status() : Status(saved.failure());
        break;
    }
    }
    QVERIFY(!done.ok());
    // reported() separates this failure from a refusal, which the rights test expects for
    // permission and state checks.
    QVERIFY(done.failure().reported());
    const Result<StoredReceipt> after = LoadReceipt(*m_db, kNumber);
    QVERIFY(after.ok());
    QCOMPARE(after->header.payUnit, before.header.payUnit);
    QCOMPARE(after->voided.has_value(), before.voided.has_value());
    QCOMPARE(after->lines.size(), before.lines.size());

    // Nor is a receipt added without its entry.
    const Result<SavedReceipt> added =
        AddReceipt(*m_db, numbering(), entryHeader(QStringLiteral("SJ20260401002"), "甲公司", "3.00"),
                   brickLines(), LogActor{kClerk.CurrentUserName, kMoment});
    // Adding fails too, and no receipt is left behind under the new number.
    QVERIFY(!added.ok());
    // valueOr(true) makes a failing existence query fail the check instead of passing it.
    QVERIFY(!ReceiptExists(*m_db, QStringLiteral("SJ20260401002")).valueOr(true));
}

void TestReceiptRecords::describeChange_data()
{
    QTest::addColumn<QString>("payUnit");
    QTest::addColumn<QList<EntryLine>>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("expected");

    const EntryLine brick = entryLine(QStringLiteral("砖"), "2", "1.50", "3.00");
    const EntryLine tile = entryLine(QStringLiteral("瓦"), "1", "7", "7.00");
    // With no difference the description is a fixed text instead of an empty string.
    QTest::newRow("nothing") << "甲公司" << QList<EntryLine>{brick} << "3.00"
                             << "没有改变";
    QTest::newRow("a header field") << "乙公司" << QList<EntryLine>{brick} << "3.00"
                                    << "交款单位：甲公司 → 乙公司";
    // A new line shows an empty left side, and price "7" is shown as 7.00, so line text is
    // formatted after collection, not copied as typed.
    QTest::newRow("a line added") << "甲公司" << QList<EntryLine>{brick, tile} << "10.00"
                                  << "总金额：3.00 → 10.00\n第 2 行：（无） → 瓦 / 块 / 1 × 7.00 = 7.00";
    QTest::newRow("the line replaced")
        << "甲公司" << QList<EntryLine>{tile} << "7.00"
        << "总金额：3.00 → 7.00\n第 1 行：砖 / 块 / 2 × 1.50 = 3.00 → 瓦 / 块 / 1 × 7.00 = 7.00";
    // A remark is appended to the line text only when present, so a remark alone still yields a
    // line change.
    EntryLine remarked = brick;
    remarked.remark = QStringLiteral("加急");
    QTest::newRow("a line's remark")
        << "甲公司" << QList<EntryLine>{remarked} << "3.00"
        << "第 1 行：砖 / 块 / 2 × 1.50 = 3.00 → 砖 / 块 / 2 × 1.50 = 3.00 / 备注：加急";
}

// Compares collected values in memory with DescribeReceiptChange, no database involved; each case
// differs from the stored brick receipt with payer 甲公司 and total 3.00.
void TestReceiptRecords::describeChange()
{
    QFETCH(QString, payUnit);
    QFETCH(QList<EntryLine>, lines);
    QFETCH(QString, total);
    QFETCH(QString, expected);

    const Result<ReceiptHeader> beforeHeader = CollectReceiptHeader(entryHeader(kNumber, "甲公司", "3.00"));
    const Result<std::vector<ReceiptLine>> beforeLines = CollectReceiptLines(brickLines());
    EntryLines typed;
    // Copies the list into EntryLines slot by slot, leaving slots past the list as default.
    for (qsizetype i = 0; i < lines.size(); ++i)
        typed[size_t(i)] = lines.at(i);
    const Result<ReceiptHeader> afterHeader = CollectReceiptHeader(entryHeader(kNumber, payUnit, total));
    const Result<std::vector<ReceiptLine>> afterLines = CollectReceiptLines(typed);
    // All four texts must collect before the change can be described.
    QVERIFY(beforeHeader && beforeLines && afterHeader && afterLines);
    QCOMPARE(DescribeReceiptChange(*beforeHeader, *beforeLines, *afterHeader, *afterLines), expected);
}

// Runs the tests without a GUI application, since no widgets are used.
QTEST_GUILESS_MAIN(TestReceiptRecords)
#include "tst_receiptrecords.moc"
