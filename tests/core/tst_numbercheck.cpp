// The number check: every number of a series over a date range, issued, voided, deleted or
// missing, taken from the store and the operation log, on a book that crosses a month.

#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/audit/NumberCheck.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/receipts/ReceiptStore.h"

#include <QTest>

#include <memory>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// The admin session may run the check. The clerk session is refused it and is the actor logged for
// every receipt that add() stores.
const Session kAdmin{QStringLiteral("admin"), QStringLiteral("管理员")};
const Session kClerk{QStringLiteral("小王"), QStringLiteral("普通用户")};
// kDated is the prefix SJ followed by a date part. kPlain is the prefix HZ- followed directly by
// the running number.
const NumberSeries kDated{QStringLiteral("SJ"), true};
const NumberSeries kPlain{QStringLiteral("HZ-"), false};

// Hour 10 by default puts each stored time well inside its day, so the day-range filters take it.
QDateTime at(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0, 0));
}

} // namespace

// These declarations let the enum and struct travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(NumberSeries)
Q_DECLARE_METATYPE(NumberState)

class TestNumberCheck final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void parseSeries_data();
    void parseSeries();
    void splitNumber_data();
    void splitNumber();
    void guessSeries_data();
    void guessSeries();

    void eachNumber_hasItsState_data();
    void eachNumber_hasItsState();
    void counts_perSeriesAndRange_data();
    void counts_perSeriesAndRange();
    void seriesInRange_areFoundFromStoreAndLog();
    void clerk_isRefused();

private:
    void add(const QString& number, const QDateTime& when, const QString& payUnit, const QString& total);
    const NumberCheckRow* rowOf(const NumberCheck& check, const QString& number) const;

    // Held by unique_ptr so that initTestCase can build them and cleanupTestCase can release them
    // in a chosen order.
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestNumberCheck::add(const QString& number, const QDateTime& when, const QString& payUnit,
                          const QString& total)
{
    // Stores one receipt with a single line whose price and amount are both the total.
    ReceiptEntryHeader h;
    h.receiptNO = number;
    h.date = when.date();
    h.time = when.time();
    h.payUnit = payUnit;
    h.payType = QStringLiteral("现金");
    h.totalText = total;
    h.totalBigText = QStringLiteral("大写");
    EntryLines lines;
    lines[0].product = QStringLiteral("砖");
    lines[0].unit = QStringLiteral("块");
    lines[0].quantity = QStringLiteral("1");
    lines[0].price = total;
    lines[0].amount = total;
    // The clerk is logged as the actor at the receipt's own moment, so issued rows name the clerk
    // and the receipt's day.
    const Result<SavedReceipt> saved = AddReceipt(*m_db, {m_folder->config(), when.date()}, h, lines,
                                                  LogActor{kClerk.CurrentUserName, when});
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    // The store must keep the number given rather than assign its own, or the gaps below would not
    // exist.
    QCOMPARE(saved->header.receiptNO, number);
}

// The book: series SJ + yyMMdd + a running number kept across days (reset by hand on 2 February),
// and series HZ- without a date part, from 30 January to 5 February.
void TestNumberCheck::initTestCase()
{
    // The book is built once for the whole class. Every slot reads it and none changes it, so the
    // slots can run in any order.
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());

    add("SJ2601300001", at(1, 30), "甲公司", "100.00");
    add("SJ2601300002", at(1, 30), "乙公司", "200.00");
    // Voided later the same day by admin with a reason. The voided row takes its actor and reason
    // from this.
    QVERIFY(VoidReceipt(*m_db, kAdmin, "SJ2601300002", "金额有误", at(1, 30, 15)).ok());
    // 0003: never stored, never logged, between two days.
    add("SJ2601310004", at(1, 31), "丙公司", "400.00");
    // Deleted two days after the receipt's day. The deleted row is still dated by the receipt.
    QVERIFY(DeleteReceiptsLogged(*m_db, kAdmin, {"SJ2601310004"}, at(2, 3, 9)).ok());
    add("SJ2601310005", at(1, 31), "甲公司", "500.00");
    // 0006: missing between two days.
    add("SJ2602010007", at(2, 1), "甲公司", "700.00");
    add("SJ2602010008", at(2, 1), "乙公司", "800.00");
    // 0008 is deleted and then stored again an hour later with 880.00. The check reports it as
    // issued, with a note and the second amount.
    QVERIFY(DeleteReceiptsLogged(*m_db, kAdmin, {"SJ2602010008"}, at(2, 1, 11)).ok());
    add("SJ2602010008", at(2, 1, 12), "乙公司", "880.00");
    add("SJ2602010009", at(2, 1), "丁公司", "900.00");
    // 0010: missing within a day.
    add("SJ2602010011", at(2, 1), "甲公司", "1100.00");
    // The running number restarts at 0001 on the next day, so this is not a gap after 0011.
    add("SJ2602020001", at(2, 2), "甲公司", "10.00");
    // This receipt lies after the range that most slots check, so it appears in none of their
    // rows.
    add("SJ2602050011", at(2, 5), "甲公司", "11.00");
    // 0009 leaves the store by another tool: added in the log, never deleted there.
    Statement gone(*m_db, QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = ?"));
    // Deleting with raw SQL bypasses the logged delete. The log then has an add for 0009 but no
    // delete, and the check calls it missing.
    QVERIFY(gone.bind({QStringLiteral("SJ2602010009")}) && gone.exec());

    // In the plain series, 003 is never stored and 005 to 029 form one long gap before 030.
    add("HZ-001", at(1, 31), "甲公司", "1.00");
    add("HZ-002", at(1, 31), "乙公司", "2.00");
    QVERIFY(DeleteReceiptsLogged(*m_db, kAdmin, {"HZ-002"}, at(2, 1, 8)).ok());
    add("HZ-004", at(2, 1), "甲公司", "4.00");
    add("HZ-030", at(2, 1), "甲公司", "30.00");
}

void TestNumberCheck::cleanupTestCase()
{
    // Released in the reverse of the order of creation, the database first.
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

// Returns a pointer into check.rows, valid only while that result lives, or null when no row has
// that number.
const NumberCheckRow* TestNumberCheck::rowOf(const NumberCheck& check, const QString& number) const
{
    for (const NumberCheckRow& row : check.rows) {
        if (row.receiptNO == number)
            return &row;
    }
    return nullptr;
}

void TestNumberCheck::parseSeries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<NumberSeries>("series");
    QTest::newRow("as shown, dated") << "SJ + yyMMdd + 序号" << true << kDated;
    QTest::newRow("without blanks") << "SJ+yyMMdd" << true << kDated;
    QTest::newRow("bare prefix") << "HZ-" << true << kPlain;
    QTest::newRow("prefix and running number") << " HZ- + 序号 " << true << kPlain;
    // The prefix and the date part are each optional, but the running number always comes last.
    // The prefix may not follow the date part.
    QTest::newRow("date part only") << "yyMMdd + 序号" << true << NumberSeries{QString(), true};
    QTest::newRow("running number only") << "序号" << true << NumberSeries{};
    QTest::newRow("empty") << "" << false << NumberSeries{};
    QTest::newRow("parts out of order") << "yyMMdd + SJ" << false << NumberSeries{};
}

void TestNumberCheck::parseSeries()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(NumberSeries, series);
    const std::optional<NumberSeries> parsed = ParseNumberSeries(text);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(parsed->prefix, series.prefix);
    QCOMPARE(parsed->withDate, series.withDate);
    // What the box shows reads back as the same series.
    QVERIFY(ParseNumberSeries(parsed->text()) == parsed);
}

void TestNumberCheck::splitNumber_data()
{
    QTest::addColumn<NumberSeries>("series");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("inSeries");
    QTest::addColumn<QString>("datePart");
    QTest::addColumn<qint64>("value");
    // Splitting yields the date part and the running number as an integer, so 0004 becomes 4.
    QTest::newRow("dated") << kDated << "SJ2601310004" << true << "260131" << qint64(4);
    // The prefix matches in any letter case.
    QTest::newRow("prefix in other letter case")
        << kDated << "sj2602010010" << true << "260201" << qint64(10);
    // Month 13 is not a real date, so the number does not belong to a dated series.
    QTest::newRow("no real date") << kDated << "SJ2613310004" << false << "" << qint64(0);
    QTest::newRow("date part without running number") << kDated << "SJ260131" << false << "" << qint64(0);
    QTest::newRow("plain") << kPlain << "HZ-030" << true << "" << qint64(30);
    QTest::newRow("other prefix") << kPlain << "HK-030" << false << "" << qint64(0);
    QTest::newRow("letters after the digits") << kPlain << "HZ-030a" << false << "" << qint64(0);
    // Full-width digits are refused here, unlike in ParseAmount.
    QTest::newRow("full-width digits") << kPlain << "HZ-０３" << false << "" << qint64(0);
}

void TestNumberCheck::splitNumber()
{
    QFETCH(NumberSeries, series);
    QFETCH(QString, number);
    QFETCH(bool, inSeries);
    QFETCH(QString, datePart);
    QFETCH(qint64, value);
    const std::optional<NumberParts> parts = SplitReceiptNO(series, number);
    QCOMPARE(parts.has_value(), inSeries);
    if (!inSeries)
        return;
    QCOMPARE(parts->datePart, datePart);
    QCOMPARE(parts->value, value);
}

void TestNumberCheck::guessSeries_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("receiptDate");
    QTest::addColumn<QString>("series");
    QTest::newRow("dated") << "SJ2601310004" << QDate(2026, 1, 31) << "SJ + yyMMdd + 序号";
    QTest::newRow("plain") << "HZ-030" << QDate(2026, 2, 1) << "HZ- + 序号";
    // 000001 is not a real date, so every digit after the prefix counts as the running number.
    QTest::newRow("leading zeros make no date") << "A0000012" << QDate(2026, 2, 1) << "A + 序号";
    QTest::newRow("a date far from the receipt's is a running number")
        << "A2301011" << QDate(2026, 2, 1) << "A + 序号";
    QTest::newRow("digits only, dated") << "2602010001" << QDate(2026, 2, 1) << "yyMMdd + 序号";
    // With no digit at the end there is no running number, no series is guessed, and the expected
    // text is empty.
    QTest::newRow("no digit at the end") << "SJ-A" << QDate(2026, 2, 1) << "";
}

void TestNumberCheck::guessSeries()
{
    QFETCH(QString, number);
    QFETCH(QDate, receiptDate);
    QFETCH(QString, series);
    const std::optional<NumberSeries> guessed = GuessNumberSeries(number, receiptDate);
    QCOMPARE(guessed ? guessed->text() : QString(), series);
}

void TestNumberCheck::eachNumber_hasItsState_data()
{
    QTest::addColumn<NumberSeries>("series");
    QTest::addColumn<QString>("number");
    QTest::addColumn<NumberState>("state");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("note"); // a part of the note

    // Each row checks the state, date, actor and a part of the note. An empty note column matches
    // any note, because every text contains the empty string.
    QTest::newRow("issued") << kDated << "SJ2601300001" << NumberState::Issued << "2026-01-30"
                            << "小王"
                            << "";
    QTest::newRow("voided: who and why from the receipt")
        << kDated << "SJ2601300002" << NumberState::Voided << "2026-01-30"
        << "admin"
        << "作废原因：金额有误";
    // Inside one day the date part is known, so the missing number is written out in full.
    QTest::newRow("missing within a day") << kDated << "SJ2602010010" << NumberState::Missing << ""
                                          << ""
                                          << "都没有这个编号";
    QTest::newRow("deleted: dated by the receipt, not by the delete")
        << kDated << "SJ2601310004" << NumberState::Deleted << "2026-01-31"
        << "admin"
        << "丙公司";
    // Between two days the date part cannot be known. The number is shown with question marks, and
    // the note names the date parts of its neighbours.
    QTest::newRow("missing between two days: date part unknown")
        << kDated << "SJ??????0003" << NumberState::Missing << ""
        << ""
        << "在 260130 与 260131 之间";
    QTest::newRow("missing after a day's last number")
        << kDated << "SJ??????0006" << NumberState::Missing << ""
        << ""
        << "在 260131 与 260201 之间";
    QTest::newRow("deleted and stored again is issued")
        << kDated << "SJ2602010008" << NumberState::Issued << "2026-02-01"
        << "小王"
        << "删除，后重新开具";
    // 0009 is dated from its add in the log but has no actor, since no delete names one.
    QTest::newRow("added, gone without a delete")
        << kDated << "SJ2602010009" << NumberState::Missing << "2026-02-01"
        << ""
        << "没有删除记录";
    QTest::newRow("after the running number was reset")
        << kDated << "SJ2602020001" << NumberState::Issued << "2026-02-02"
        << "小王"
        << "";
    QTest::newRow("plain series, deleted") << kPlain << "HZ-002" << NumberState::Deleted << "2026-01-31"
                                           << "admin"
                                           << "乙公司";
    QTest::newRow("plain series, missing") << kPlain << "HZ-003" << NumberState::Missing << ""
                                           << ""
                                           << "";
    // 005 to 029 form one row rather than 25 rows, and its note gives the count, 29 − 5 + 1 = 25.
    QTest::newRow("a long run is one line") << kPlain << "HZ-005 – HZ-029" << NumberState::Missing << ""
                                            << ""
                                            << "共 25 个编号";
}

void TestNumberCheck::eachNumber_hasItsState()
{
    QFETCH(NumberSeries, series);
    QFETCH(QString, number);
    QFETCH(NumberState, state);
    QFETCH(QString, date);
    QFETCH(QString, actor);
    QFETCH(QString, note);
    // The range runs from the first stored day to the day after the month's end, so the later 0011
    // falls outside it.
    const Result<NumberCheck> check =
        CheckReceiptNumbers(*m_db, kAdmin, series, QDate(2026, 1, 30), QDate(2026, 2, 2));
    QVERIFY2(check.ok(), qPrintable(check.error()));
    const NumberCheckRow* row = rowOf(*check, number);
    QVERIFY2(row, qPrintable(number));
    // Comparing through NumberStateName makes a failure print names rather than enum values.
    QCOMPARE(NumberStateName(row->state), NumberStateName(state));
    QCOMPARE(row->date, date);
    QCOMPARE(row->actor, actor);
    QVERIFY2(row->note.contains(note), qPrintable(row->note));
    // The receipt of a number issued again is the second one.
    if (number == QLatin1String("SJ2602010008"))
        QCOMPARE(row->amount.value_or(0), 880.0);
}

void TestNumberCheck::counts_perSeriesAndRange_data()
{
    QTest::addColumn<NumberSeries>("series");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // 12 = 6 issued (0001, 0005, 0007, 0008, 0011 and the restarted 0001) + 1 voided + 1 deleted +
    // 4 missing (0003, 0006, 0009, 0010).
    QTest::newRow("dated, over the month's end")
        << kDated << QDate(2026, 1, 30) << QDate(2026, 2, 2) << "共 12 个编号：已开 6，作废 1，删除 1，缺号 4"
        << "SJ2601300001"
        << "SJ2602020001";
    // No gap before the first or after the last number of the range.
    QTest::newRow("one day: its deleted and issued numbers only")
        << kDated << QDate(2026, 1, 31) << QDate(2026, 1, 31) << "共 2 个编号：已开 1，作废 0，删除 1，缺号 0"
        << "SJ2601310004"
        << "SJ2601310005";
    // 30 = 3 issued + 1 deleted + 26 missing, namely 003 and the 25 numbers of the run. A run
    // counts every number in it, not its one row.
    QTest::newRow("plain, a run counted by its numbers") << kPlain << QDate(2026, 1, 1) << QDate(2026, 2, 28)
                                                         << "共 30 个编号：已开 3，作废 0，删除 1，缺号 26"
                                                         << "HZ-001"
                                                         << "HZ-030";
    // Without the date part, numbers like SJ2601300001 do not split into this series, so none of
    // them is counted.
    QTest::newRow("without the date part, the dated numbers are not its own")
        << NumberSeries{QStringLiteral("SJ"), false} << QDate(2026, 1, 30) << QDate(2026, 2, 2)
        << "共 0 个编号：已开 0，作废 0，删除 0，缺号 0"
        << ""
        << "";
    QTest::newRow("a range without numbers of the series")
        << kPlain << QDate(2026, 3, 1) << QDate(2026, 3, 31) << "共 0 个编号：已开 0，作废 0，删除 0，缺号 0"
        << ""
        << "";
}

void TestNumberCheck::counts_perSeriesAndRange()
{
    QFETCH(NumberSeries, series);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, counts);
    QFETCH(QString, first);
    QFETCH(QString, last);
    // First and last are the range's own end numbers. The one-day row shows that no gap is added
    // before or after them.
    const Result<NumberCheck> check = CheckReceiptNumbers(*m_db, kAdmin, series, from, to);
    QVERIFY2(check.ok(), qPrintable(check.error()));
    QCOMPARE(check->countsText(), counts);
    QCOMPARE(check->rows.empty() ? QString() : check->rows.front().receiptNO, first);
    QCOMPARE(check->rows.empty() ? QString() : check->rows.back().receiptNO, last);
}

void TestNumberCheck::seriesInRange_areFoundFromStoreAndLog()
{
    // Series come from both the stored receipts and the log entries in the range, and each series
    // appears once.
    const Result<std::vector<NumberSeries>> series =
        NumberSeriesInRange(*m_db, QDate(2026, 1, 30), QDate(2026, 2, 2));
    QVERIFY2(series.ok(), qPrintable(series.error()));
    QStringList texts;
    for (const NumberSeries& s : *series)
        texts << s.text();
    QCOMPARE(texts, QStringList({"HZ- + 序号", "SJ + yyMMdd + 序号"}));
}

void TestNumberCheck::clerk_isRefused()
{
    // The clerk is refused with a Refused failure and a message saying that only an administrator
    // may run the check.
    const Result<NumberCheck> check =
        CheckReceiptNumbers(*m_db, kClerk, kDated, QDate(2026, 1, 1), QDate(2026, 2, 28));
    QVERIFY(!check.ok());
    QCOMPARE(check.failure().kind, Failure::Kind::Refused);
    QCOMPARE(check.error(), QStringLiteral("只有管理员可以核查收据编号。"));
}

QTEST_GUILESS_MAIN(TestNumberCheck)
#include "tst_numbercheck.moc"
