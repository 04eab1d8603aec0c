/*
 * Exercises the receipt store end to end against a real database in a throwaway folder. It covers
 * turning typed entry headers and lines into stored values, choosing list date ranges, adding,
 * editing, loading and deleting receipts, and keeping the receipt begin number. Qt Test runs init
 * before each slot and cleanup after it, so every case starts from an empty database and a
 * settings file with the date part switched off. Helpers build entry headers and lines, write bare
 * rows straight through SQL, count rows and snapshot the settings file. RecordingSink objects let
 * cases check how many messages, and how many reports, a failure raised.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/money/Money.h"
#include "core/receipts/ReceiptEntry.h"
#include "core/receipts/ReceiptList.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <ctime>

#include <sys/stat.h>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

// Each private slot is one Qt Test case; a _data slot feeds rows to the slot of the same name,
// which reads its columns with QFETCH.
class TestReceiptStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void collectHeader_data();
    void collectHeader();
    void collectLines_storesFilledLinesOnly();
    void collectLines_moneyColumns_data();
    void collectLines_moneyColumns();
    void collectLines_numberThatDoesNotParse_isConversionError_data();
    void collectLines_numberThatDoesNotParse_isConversionError();
    void collectLines_lineWithoutAmount_saysWhatIsWrong_data();
    void collectLines_lineWithoutAmount_saysWhatIsWrong();
    void collectLines_lineWithContentButNoAmount_isRefusedNamingEveryLine();

    void listRange_data();
    void listRange();
    void listReceipts_filterBoundaries_data();
    void listReceipts_filterBoundaries();
    void listReceipts_unknownFilter_givesNothing();

    void add_storesHeaderLinesAndAdvancesNumber();
    void add_zeroTotal_isRefusedAndNothingStored();
    void add_emptiedPrice_storesNothing();
    void add_failingLineInsert_leavesNoHeader();
    void add_takenNumber_isReplacedByNextFreeNumber();
    void add_takenNumberAndNoNumberCanBeBuilt_storesNothing();
    void numbering_movesOnInTheBookAndNeverRewritesTheSettingsFile();
    void quotesInEveryText_areStoredAndReadBackAsTyped();
    void receiptNumbers_ignoreLetterCase();

    void edit_keepsNumberAndReplacesLines();
    void edit_failingInsert_leavesStoredReceiptAsItWas();
    void edit_newNumberTakenByAnotherReceipt_neverOverwritesIt();

    void deleteReceipts_removesOnlyTheListedReceipts();
    void load_givesEveryColumnAndTheEntryItsTexts();
    void load_missingOrDamaged_isRefusedWithoutAReport();
    void dateInAClockGap_isStoredAndLoadedAsTyped_data();
    void dateInAClockGap_isStoredAndLoadedAsTyped();

private:
    ReceiptEntryHeader header(const QString& number, const QString& total) const;
    static EntryLine line(const QString& product, const QString& qty, const QString& price,
                          const QString& amount, const QString& unit = {}, const QString& remark = {});
    void storeReceipt(const QString& number, const QString& date);
    int count(const QString& sql, const QVariantList& binds = {}) const;
    // Numbers are built for 13 September 2015, the same day header() uses, with the settings read
    // from the test folder's config file.
    ReceiptNumbering numbering() const { return {m_folder->config(), QDate(2015, 9, 13)}; }
    void makeLineInsertFailFor(const QString& product);
    /// The settings file's bytes and inode: a file replaced by a write is a new file.
    QPair<QByteArray, quint64> settingsFile() const;
    /// The begin number the next receipt is numbered from (the book's, else the settings file's).
    QString beginNum() const { return ReadReceiptBeginNum(m_db.get(), m_folder->config()).valueOr("?"); }

    // Recreated for every case by init and dropped by cleanup, so no case sees another's receipts
    // or settings.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestReceiptStore::init()
{
    // A fresh folder per case keeps each case's database and settings file apart; a failing
    // QVERIFY returns from init at once.
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    // The database file lives inside the test folder, so the two are dropped together in cleanup.
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // Plain numbers make the expected numbers easy to read: prefix "A", no date part.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", m_folder->config()));
}

void TestReceiptStore::cleanup()
{
    // Reset in the reverse order of creation, so the connection to the database file is closed
    // before the folder that holds it goes away.
    m_db.reset();
    m_folder.reset();
}

// Builds a complete entry header dated 13 September 2015 at 14:05:09, the day numbering() uses,
// with every text field filled so stored columns can be checked one by one.
ReceiptEntryHeader TestReceiptStore::header(const QString& number, const QString& total) const
{
    ReceiptEntryHeader h;
    h.receiptNO = number;
    h.date = QDate(2015, 9, 13);
    h.time = QTime(14, 5, 9);
    h.payUnit = QStringLiteral("澜石建材有限公司");
    h.payType = QStringLiteral("现金");
    h.accountant = QStringLiteral("李会计");
    h.payee = QStringLiteral("张收款");
    h.totalText = total;
    h.totalBigText = QStringLiteral("(capitals)");
    h.remark = QStringLiteral("已结清");
    return h;
}

// Fills an entry line with typed text; unit and remark default to empty, which the plain lines in
// most cases rely on.
EntryLine TestReceiptStore::line(const QString& product, const QString& qty, const QString& price,
                                 const QString& amount, const QString& unit, const QString& remark)
{
    EntryLine l;
    l.product = product;
    l.unit = unit;
    l.quantity = qty;
    l.price = price;
    l.amount = amount;
    l.remark = remark;
    return l;
}

// Writes a bare receipt straight through SQL, past every check of the store: one header row with
// total 1 and one detail line with product 'p'. Cases use it to place receipts with exact dates or
// numbers, even a date the store would refuse.
void TestReceiptStore::storeReceipt(const QString& number, const QString& date)
{
    QVERIFY(m_db->ExecInsert(
        "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values (?, ?, 1)", {number, date}));
    QVERIFY(m_db->ExecInsert("insert into tb_ReceiptDetail ([index], ReceiptNO, Product, SubTotal) "
                             "values (1, ?, 'p', 1)",
                             {number}));
}

// If the file cannot be opened or stat fails, the pair is empty. Comparing the inode as well as
// the bytes catches a rewrite that leaves the content equal.
QPair<QByteArray, quint64> TestReceiptStore::settingsFile() const
{
    QFile file(m_folder->config());
    struct stat info {};
    if (!file.open(QIODevice::ReadOnly) || ::stat(QFile::encodeName(file.fileName()).constData(), &info) != 0)
        return {};
    return {file.readAll(), quint64(info.st_ino)};
}

// Returns the first column of the first row as an int, or -1 when the query fails or gives no
// rows, so a broken query never passes for a count of zero.
int TestReceiptStore::count(const QString& sql, const QVariantList& binds) const
{
    const QueryResult r = m_db->GetQuery(sql, binds);
    return r.isOpen() && r.rowCount() > 0 ? int(r.value(0, 0).toLongLong()) : -1;
}

// Installs a trigger that aborts any insert into tb_ReceiptDetail whose Product equals the given
// name, so a save fails part way, after earlier lines of the same receipt have gone in.
void TestReceiptStore::makeLineInsertFailFor(const QString& product)
{
    // A trigger stands in for a disk or constraint failure in the middle of a save.
    QVERIFY(
        m_db->ExecCount(QStringLiteral("create trigger failLine before insert on tb_ReceiptDetail "
                                       "when new.Product = '%1' begin select raise(abort, 'disk full'); end")
                            .arg(product)) >= 0);
}

// status -1 stands for success, otherwise it holds the expected Failure::Kind; stored is the total
// CollectReceiptHeader should keep after rounding to cents.
void TestReceiptStore::collectHeader_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("stored");
    const int ok = -1;
    const int zero = int(Failure::Kind::Refused);
    const int conv = int(Failure::Kind::Conversion);
    QTest::newRow("zero") << "0.00" << zero << QStringLiteral("总金额不能为: 0.00\r\r无收据内容可保存！")
                          << 0.0;
    // 0.004 rounds to 0.00 before the zero check, so it is refused with the same message as a
    // plain zero.
    QTest::newRow("rounds to zero") << "0.004" << zero
                                    << QStringLiteral("总金额不能为: 0.00\r\r无收据内容可保存！") << 0.0;
    // Only a total of zero is refused; a negative total is kept as it stands.
    QTest::newRow("negative saved") << "-3.00" << ok << QString() << -3.0;
    // Rounding is half up at the third decimal: 12.345 becomes 12.35.
    QTest::newRow("rounded half up") << "12.345" << ok << QString() << 12.35;
    // A comma is no decimal separator here, so "12,00" is a conversion failure rather than twelve.
    QTest::newRow("not a number") << "12,00" << conv << QStringLiteral("总金额“12,00”不是有效的数字。")
                                  << 0.0;
}

void TestReceiptStore::collectHeader()
{
    QFETCH(QString, total);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(double, stored);
    ReceiptEntryHeader entry = header("A0001", total);
    // Padding around the pay unit checks that the header is trimmed.
    entry.payUnit = QStringLiteral("  个人 ");
    const Result<ReceiptHeader> check = CollectReceiptHeader(entry);
    // Success maps to -1 so one column can hold both outcomes.
    QCOMPARE(check.ok() ? -1 : int(check.failure().kind), status);
    // On success error() gives an empty text, which the rows that pass expect.
    QCOMPARE(check.error(), message);
    if (check) {
        QCOMPARE(check->totalMoney, stored);
        // Date and time are joined into one "yyyy-MM-dd hh:mm:ss" text, the form that list ranges
        // compare against.
        QCOMPARE(check->receiptDate, QStringLiteral("2015-09-13 14:05:09"));
        // Trimmed like the lines, so that the statistics find the receipt under 个人.
        QCOMPARE(check->payUnit, QStringLiteral("个人"));
        QCOMPARE(check->receiptNO, QStringLiteral("A0001"));
    }
}

void TestReceiptStore::collectLines_storesFilledLinesOnly()
{
    // EntryLines is keyed by the row the line was typed in; rows 2 and 3 hold text but no numbers
    // and must be dropped without an error.
    EntryLines lines;
    lines[1] = line(QStringLiteral(" 抛光砖\t"), "2", "45.5", "91.00", QStringLiteral(" 件 "),
                    QStringLiteral(" 一级品 "));
    lines[2] = line({}, "", "", "", QStringLiteral("件"));        // a unit alone: nothing to store
    lines[3] = line({}, " ", "", "", {}, QStringLiteral("备注")); // a remark alone: likewise
    // A line with numbers but no product is still stored.
    lines[4] = line(QString(), "1.556", "2", "3.11", {}, QStringLiteral("\u3000全角\u3000"));
    const Result<std::vector<ReceiptLine>> r = CollectReceiptLines(lines);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.value().size(), size_t(2));
    const ReceiptLine& first = r.value().at(0);
    // Stored indexes count only the kept lines from 1: row key 1 becomes index 1 and row key 4
    // becomes index 2.
    QCOMPARE(first.index, 1);
    QCOMPARE(first.product, QStringLiteral("抛光砖"));
    QCOMPARE(first.proUnit, QStringLiteral("件"));
    QCOMPARE(first.remark, QStringLiteral("一级品"));
    QCOMPARE(first.price, 45.5);
    QCOMPARE(first.num, 2.0);
    QCOMPARE(first.subTotal, 91.0);
    const ReceiptLine& second = r.value().at(1);
    QCOMPARE(second.index, 2);
    QCOMPARE(second.num, 1.56);                                  // quantities are kept with two decimals
    QCOMPARE(second.remark, QStringLiteral("\u3000全角\u3000")); // the full-width space is no blank
}

// Each row gives an amount and its nine one-character money cells printed from Money9 down to
// Money1. The digits of the cents fill Money1 upward, then a ￥ goes in the next cell if one is
// free: 45.50 gives 4550 in Money4 to Money1, ￥ in Money5 and four empty cells above.
void TestReceiptStore::collectLines_moneyColumns_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("money"); // Money9 … Money1, "_" for empty
    QTest::newRow("small") << "45.50"
                           << "____￥4550";
    QTest::newRow("hundreds of thousands") << "123456.78"
                                           << "￥12345678";
    // Nine digits fill every cell, leaving no room for the sign.
    QTest::newRow("millions") << "1234567.89"
                              << "123456789";
    QTest::newRow("cents") << "0.05"
                           << "_____￥005";
    // 7.006 is rounded to 7.01 first, giving the digits 701.
    QTest::newRow("rounded") << "7.006"
                             << "_____￥701";
}

void TestReceiptStore::collectLines_moneyColumns()
{
    QFETCH(QString, amount);
    QFETCH(QString, money);
    EntryLines lines;
    // Quantity 1 and a price equal to the amount keep the line consistent, so only the amount's
    // cells are under test.
    lines[0] = line("x", "1", amount, amount);
    const Result<std::vector<ReceiptLine>> r = CollectReceiptLines(lines);
    QVERIFY(r.ok());
    QString got;
    // Walks from Money9 down to Money1 so the text reads like the printed amount; every cell must
    // hold at most one character.
    for (int i = kMoneyColumnCount - 1; i >= 0; --i) {
        const QString c = r.value().at(0).money[size_t(i)];
        QVERIFY(c.size() <= 1);
        got += c.isEmpty() ? QStringLiteral("_") : c;
    }
    QCOMPARE(got, money);
}

// Every bad line sits at key 6, which messages report as row 7: rows are counted from one.
void TestReceiptStore::collectLines_numberThatDoesNotParse_isConversionError_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::newRow("amount") << "1"
                            << "1"
                            << "1..0"
                            << "第 7 行的金额“1..0”不是有效的数字。";
    // Both bad fields are reported, quantity first, joined by a carriage return.
    QTest::newRow("quantity and price")
        << "x"
        << "1y"
        << "2.00"
        << "第 7 行的数量“x”不是有效的数字。\r第 7 行的单价“1y”不是有效的数字。";
    // With no amount yet the price must be parsed to compute one, and a unit written after the
    // number makes that parse fail.
    QTest::newRow("price with a unit, no amount yet") << "2"
                                                      << "5元"
                                                      << ""
                                                      << "第 7 行的单价“5元”不是有效的数字。";
    // With the amount empty, quantity times price must be computed; 999999999999 squared has far
    // more than twelve integer digits, so this is a conversion failure, not a refusal.
    QTest::newRow("product too large to compute, no amount")
        << "999999999999"
        << "999999999999"
        << ""
        << "第 7 行的数量乘单价太大：整数部分最多 12 位。";
}

void TestReceiptStore::collectLines_numberThatDoesNotParse_isConversionError()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    EntryLines lines;
    // A good line at key 0 shows that one valid line does not hide the error of another.
    lines[0] = line("good", "1", "3", "3.00");
    lines[6] = line("bad", qty, price, amount);
    const Result<std::vector<ReceiptLine>> r = CollectReceiptLines(lines);
    QVERIFY(!r.ok());
    QCOMPARE(r.failure().kind, Failure::Kind::Conversion);
    QCOMPARE(r.error(), message);
}

// Each row is a line with some content but no usable amount, and the message names what is
// missing. A quantity or price of only blanks, a lone sign or a lone point counts as empty, and an
// amount already in the line does not make up for a missing number.
void TestReceiptStore::collectLines_lineWithoutAmount_saysWhatIsWrong_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    const QString both = QStringLiteral("第 7 行没有数量和单价：请填写数量和单价，或清空这一行。");
    const QString quantity = QStringLiteral("第 7 行没有数量：请填写数量，或清空这一行。");
    const QString price = QStringLiteral("第 7 行没有单价：请填写单价，或清空这一行。");
    const QString zero = QStringLiteral("第 7 行的金额为 0，请检查数量和单价，或清空这一行。");
    QTest::newRow("a name alone") << "抛光砖"
                                  << ""
                                  << ""
                                  << "" << both;
    QTest::newRow("quantity empty") << "抛光砖"
                                    << ""
                                    << "5"
                                    << "" << quantity;
    QTest::newRow("quantity of blanks") << "抛光砖"
                                        << "  "
                                        << "5"
                                        << "" << quantity;
    QTest::newRow("price empty") << "抛光砖"
                                 << "2"
                                 << ""
                                 << "" << price;
    // An amount left from before the number was emptied, or cut to a sign or a point, is no amount.
    QTest::newRow("price emptied, old amount left") << "抛光砖"
                                                    << "2"
                                                    << ""
                                                    << "10.00" << price;
    QTest::newRow("lone minus quantity, old amount left") << "抛光砖"
                                                          << "-"
                                                          << "5"
                                                          << "10.00" << quantity;
    QTest::newRow("lone point as price") << "抛光砖"
                                         << "1"
                                         << "."
                                         << "" << price;
    QTest::newRow("lone plus quantity and point price") << "抛光砖"
                                                        << "+"
                                                        << "."
                                                        << "10.00" << both;
    // A line needs no product to be checked: a quantity alone is content enough to require a
    // price.
    QTest::newRow("a quantity alone, no name") << ""
                                               << "2"
                                               << ""
                                               << "" << price;
    // Quantity or price 0 gives an amount of 0.00, which is refused as a line of nothing.
    QTest::newRow("quantity 0") << "赠品"
                                << "0"
                                << "5"
                                << "0.00" << zero;
    QTest::newRow("price 0") << "赠品"
                             << "3"
                             << "0"
                             << "0.00" << zero;
    // 0.001 × 1 rounds to 0.00 and is refused like an exact zero; the negative row checks that
    // -0.001 is treated the same.
    QTest::newRow("0.001 × 1 rounds to 0.00") << "样品"
                                              << "0.001"
                                              << "1"
                                              << "0.00" << zero;
    QTest::newRow("-0.001 × 1 rounds to 0.00") << "退货"
                                               << "-0.001"
                                               << "1"
                                               << "0.00" << zero;
    // Zeros count as content even with no product.
    QTest::newRow("0 × 0, no name") << ""
                                    << "0"
                                    << "0"
                                    << "0.00" << zero;
}

void TestReceiptStore::collectLines_lineWithoutAmount_saysWhatIsWrong()
{
    QFETCH(QString, product);
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    EntryLines lines;
    lines[0] = line("good", "1", "3", "3.00");
    lines[6] = line(product, qty, price, amount);
    const Result<std::vector<ReceiptLine>> r = CollectReceiptLines(lines);
    QVERIFY(!r.ok());
    QCOMPARE(r.failure().kind, Failure::Kind::Refused);
    QCOMPARE(r.error(), message);
}

void TestReceiptStore::collectLines_lineWithContentButNoAmount_isRefusedNamingEveryLine()
{
    // Problems on several lines all go into one message, in row order, each row being its key plus
    // one: keys 2, 4, 5, 8 and 9 become rows 3, 5, 6, 9 and 10.
    EntryLines lines;
    lines[0] = line("good", "1", "3", "3.00");
    lines[2] = line(QStringLiteral("抛光砖"), "", "", "");      // a product picked, nothing more
    lines[4] = line({}, "2", "", "");                           // a quantity alone
    // The unit is no number, so this line lacks only its quantity.
    lines[5] = line({}, "", "9", "", QStringLiteral("件"));     // a price alone
    lines[8] = line(QStringLiteral("赠品"), "0", "10", "0.00"); // an amount of nothing
    lines[9] = line(QStringLiteral("坏"), "1", "1", "1..0");    // and a number that is no number
    const Result<std::vector<ReceiptLine>> r = CollectReceiptLines(lines);
    QVERIFY(!r.ok());
    QCOMPARE(r.error(), QStringLiteral("第 3 行没有数量和单价：请填写数量和单价，或清空这一行。\r"
                                       "第 5 行没有单价：请填写单价，或清空这一行。\r"
                                       "第 6 行没有数量：请填写数量，或清空这一行。\r"
                                       "第 9 行的金额为 0，请检查数量和单价，或清空这一行。\r"
                                       "第 10 行的金额“1..0”不是有效的数字。"));

    // Without the bad number it is a refusal, not a conversion error.
    lines[9].clear();
    QCOMPARE(CollectReceiptLines(lines).failure().kind, Failure::Kind::Refused);
}

// Each row gives the moment now, a filter text, whether ListRangeFor accepts it and the inclusive
// from and to texts; empty bounds mean the whole book. The month filter covers the calendar month
// of now, leap day included; the around-month filter spans 15 days either side, so 13 September
// 2015 gives 29 August to 28 September and 5 January 2016 gives 21 December to 20 January.
void TestReceiptStore::listRange_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const QDateTime jan31(QDate(2016, 1, 31), QTime(9, 0));
    const QDateTime sep13(QDate(2015, 9, 13), QTime(23, 59, 59));
    QTest::newRow("all") << jan31 << "全部单据" << true << ""
                         << "";
    QTest::newRow("today") << sep13 << "当天单据" << true << "2015-09-13 00:00:00"
                           << "2015-09-13 23:59:59";
    QTest::newRow("month, 31 Jan 2016") << jan31 << "当月单据" << true << "2016-01-01 00:00:00"
                                        << "2016-01-31 23:59:59";
    QTest::newRow("month, leap February")
        << QDateTime(QDate(2016, 2, 10), QTime(1, 0)) << "当月单据" << true << "2016-02-01 00:00:00"
        << "2016-02-29 23:59:59";
    QTest::newRow("around month, 13 Sep 2015") << sep13 << "最近一个月单据" << true << "2015-08-29 00:00:00"
                                               << "2015-09-28 23:59:59";
    QTest::newRow("around month over new year")
        << QDateTime(QDate(2016, 1, 5), QTime(0, 0)) << "最近一个月单据" << true << "2015-12-21 00:00:00"
        << "2016-01-20 23:59:59";
    // Only exact filter texts are accepted: both an empty text and a shortened one are rejected.
    QTest::newRow("no filter chosen") << jan31 << "" << false << ""
                                      << "";
    QTest::newRow("unknown text") << jan31 << "全部" << false << ""
                                  << "";
}

void TestReceiptStore::listRange()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, filter);
    QFETCH(bool, valid);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const Result<ReceiptListRange> range = ListRangeFor(filter, now);
    QCOMPARE(range.ok(), valid);
    if (!valid)
        return;
    // all is set exactly when the expected bounds are empty.
    QCOMPARE(range->all, from.isEmpty());
    QCOMPARE(range->from, from);
    QCOMPARE(range->to, to);
    if (!range->all) {
        // Both bounds are inclusive. The text of the last day with 24:00:00 sorts just after its
        // final second, so it must fall outside; this probes the upper edge by text comparison.
        QVERIFY(range->contains(from));
        QVERIFY(range->contains(to));
        QVERIFY(!range->contains(to.left(11) + QStringLiteral("24:00:00")));
    }
}

// Each name marks the edge it probes: R for the around-month range, M for the month, T for the
// first and last second of today and D for the seconds just outside it, with before, start, end
// and after giving the side.
void TestReceiptStore::listReceipts_filterBoundaries_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("listed");
    // On 13 September 2015; the receipts stored are those of the test body.
    QTest::newRow("today") << "当天单据" << QStringList{"T-start", "T-end"};
    QTest::newRow("this month") << "当月单据" << QStringList{"M-start", "D-before", "T-start", "T-end",
                                                             "D-after", "R-end",    "R-after", "M-end"};
    QTest::newRow("around month") << "最近一个月单据"
                                  << QStringList{"R-start", "M-before", "M-start", "D-before",
                                                 "T-start", "T-end",    "D-after", "R-end"};
    QTest::newRow("all") << "全部单据"
                         << QStringList{"R-before", "R-start", "M-before", "M-start", "D-before", "T-start",
                                        "T-end",    "D-after", "R-end",    "R-after", "M-end",    "M-after"};
}

// Dates are stored in ascending order, one second either side of every range edge.
void TestReceiptStore::listReceipts_filterBoundaries()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, listed);
    const QList<QPair<QString, QString>> stored = {
        {"R-before", "2015-08-28 23:59:59"}, {"R-start", "2015-08-29 00:00:00"},
        {"M-before", "2015-08-31 23:59:59"}, {"M-start", "2015-09-01 00:00:00"},
        {"D-before", "2015-09-12 23:59:59"}, {"T-start", "2015-09-13 00:00:00"},
        {"T-end", "2015-09-13 23:59:59"},    {"D-after", "2015-09-14 00:00:00"},
        {"R-end", "2015-09-28 23:59:59"},    {"R-after", "2015-09-29 00:00:00"},
        {"M-end", "2015-09-30 23:59:59"},    {"M-after", "2015-10-01 00:00:00"},
    };
    for (const auto& [number, date] : stored)
        storeReceipt(number, date);
    // The list is read at 08:30 on 13 September; the range depends on the day, not the hour.
    const auto rows = ReadWholeList(*m_db, filter, QDateTime(QDate(2015, 9, 13), QTime(8, 30)));
    QVERIFY(rows.ok());
    QStringList numbers;
    for (const ReceiptListRow& row : *rows)
        numbers << row.receiptNO;
    // Newest first: the last stored comes first.
    std::reverse(listed.begin(), listed.end());
    QCOMPARE(numbers, listed);
}

void TestReceiptStore::listReceipts_unknownFilter_givesNothing()
{
    // The sink lives for the whole case, so its count covers every call below.
    RecordingSink sink;
    storeReceipt("A1", "2015-09-13 10:00:00");
    const auto rows = ReadWholeList(*m_db, QString(), QDateTime::currentDateTime());
    // An empty filter is refused, and refusing raises no message.
    QCOMPARE(rows.failure().kind, Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0);
}

void TestReceiptStore::add_storesHeaderLinesAndAdvancesNumber()
{
    RecordingSink sink;
    EntryLines lines;
    lines[1] = line(QStringLiteral("抛光砖 600×600"), "2", "45.50", "91.00", QStringLiteral("件"),
                    QStringLiteral("一级品"));
    lines[4] = line(QStringLiteral("安装服务"), "1.5", "80", "120.00", QStringLiteral("小时"));
    // A0000001 is the number numbering() builds from an empty book, so it is kept as given.
    ReceiptEntryHeader h = header("A0000001", "211.00");
    h.totalBigText = QStringLiteral("零千零佰贰拾壹元零角零分");
    const Result<SavedReceipt> out = AddReceipt(*m_db, numbering(), h, lines);
    QVERIFY2(out.ok(), qPrintable(out.error()));
    QCOMPARE(out->header.receiptNO, QStringLiteral("A0000001"));
    QVERIFY(!out->numberReplaced);
    QVERIFY(!out->advanceFailure);
    QCOMPARE(sink.messages.size(), 0);

    const QueryResult main = m_db->GetQuery("select * from tb_ReceiptMain");
    QCOMPARE(main.rowCount(), 1);
    QCOMPARE(main.text(0, "ReceiptNO"), QStringLiteral("A0000001"));
    QCOMPARE(main.text(0, "ReceiptDate"), QStringLiteral("2015-09-13 14:05:09"));
    QCOMPARE(main.text(0, "PayUnit"), QStringLiteral("澜石建材有限公司"));
    QCOMPARE(main.text(0, "PayType"), QStringLiteral("现金"));
    QCOMPARE(main.text(0, "Accountant"), QStringLiteral("李会计"));
    QCOMPARE(main.text(0, "Payee"), QStringLiteral("张收款"));
    QCOMPARE(main.toDouble(0, "TotalMoney"), 211.0);
    QCOMPARE(main.text(0, "TotalMoneyBig"), QStringLiteral("零千零佰贰拾壹元零角零分"));
    QCOMPARE(main.text(0, "Remark"), QStringLiteral("已结清"));

    // Detail rows are read in insertion order; entry rows 1 and 4 are stored with index 1 and 2.
    const QueryResult detail = m_db->GetQuery("select * from tb_ReceiptDetail order by ID");
    QCOMPARE(detail.rowCount(), 2);
    QCOMPARE(detail.toInt(0, "index"), 1);
    QCOMPARE(detail.toInt(1, "index"), 2);
    QCOMPARE(detail.text(1, "ReceiptNO"), QStringLiteral("A0000001"));
    QCOMPARE(detail.text(1, "Product"), QStringLiteral("安装服务"));
    QCOMPARE(detail.text(1, "ProUnit"), QStringLiteral("小时"));
    QCOMPARE(detail.toDouble(1, "Num"), 1.5);
    QCOMPARE(detail.toDouble(1, "Price"), 80.0);
    QCOMPARE(detail.toDouble(1, "SubTotal"), 120.0);
    QCOMPARE(detail.text(0, "Remark"), QStringLiteral("一级品"));
    // 120.00 gives the digits 12000: Money1 to Money5 hold 0, 0, 0, 2, 1, Money6 holds the ￥ and
    // Money7 to Money9 stay empty.
    const QStringList money1to9 = {"0", "0", "0", "2", "1", "￥", "", "", ""};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(detail.text(1, QStringLiteral("Money%1").arg(i + 1)), money1to9.at(i));

    // The number part of A0000001 plus one, kept at seven digits, is the next begin number.
    QCOMPARE(beginNum(), QStringLiteral("0000002"));
}

void TestReceiptStore::add_zeroTotal_isRefusedAndNothingStored()
{
    EntryLines lines;
    lines[0] = line("a", "1", "5", "5.00");
    lines[1] = line("b", "1", "-5", "-5.00");
    // 5.00 and -5.00 are both valid lines, but their total of 0.00 is refused before anything is
    // written.
    const Result<SavedReceipt> out = AddReceipt(*m_db, numbering(), header("A0000001", "0.00"), lines);
    QCOMPARE(out.failure().kind, Failure::Kind::Refused);
    QCOMPARE(out.error(), QStringLiteral("总金额不能为: 0.00\r\r无收据内容可保存！"));
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
    QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
    QCOMPARE(beginNum(), QStringLiteral("0000001"));
}

void TestReceiptStore::add_emptiedPrice_storesNothing()
{
    EntryLines lines;
    lines[0] = line("a", "1", "5", "5.00");
    lines[1] = line("b", "2", "", "10.00"); // price emptied after the amount was computed
    const Result<SavedReceipt> out = AddReceipt(*m_db, numbering(), header("A0000001", "15.00"), lines);
    QCOMPARE(out.failure().kind, Failure::Kind::Refused);
    // The refusal names row 2, the line at key 1, and the valid first line is not stored on its
    // own either.
    QCOMPARE(out.error(), QStringLiteral("第 2 行没有单价：请填写单价，或清空这一行。"));
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
    QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
    QCOMPARE(beginNum(), QStringLiteral("0000001"));
}

void TestReceiptStore::add_failingLineInsert_leavesNoHeader()
{
    RecordingSink sink;
    // The trigger fails the middle of three lines, after the header and the first line were
    // written.
    makeLineInsertFailFor("second");
    const auto settingsBefore = settingsFile();
    EntryLines lines;
    lines[0] = line("first", "1", "5", "5.00");
    lines[1] = line("second", "1", "5", "5.00");
    lines[2] = line("third", "1", "5", "5.00");
    const Result<SavedReceipt> out = AddReceipt(*m_db, numbering(), header("A0000001", "15.00"), lines);
    // A database failure, unlike a refusal, raises exactly one report.
    QCOMPARE(out.failure().kind, Failure::Kind::Database);
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
    QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
    // Neither bytes nor inode changed: the failed save did not touch the settings file.
    QCOMPARE(settingsFile(), settingsBefore);
    QCOMPARE(beginNum(), QStringLiteral("0000001")); // the begin number went back with the receipt

    // The statements the failed receipt used serve the next one on the same connection.
    lines[1] = line("second line", "1", "5", "5.00");
    // The same requested number is free again, since the failed attempt left no header behind.
    const Result<SavedReceipt> again = AddReceipt(*m_db, numbering(), header("A0000001", "15.00"), lines);
    QVERIFY2(again.ok(), qPrintable(again.error()));
    QCOMPARE(again->header.receiptNO, QStringLiteral("A0000001"));
    QCOMPARE(m_db->GetStringList("select Product from tb_ReceiptDetail order by ID"),
             (QStringList{"first", "second line", "third"}));
    QCOMPARE(beginNum(), QStringLiteral("0000002"));
    // Still one report: the successful retry raised none.
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
}

void TestReceiptStore::add_takenNumber_isReplacedByNextFreeNumber()
{
    storeReceipt("A0000001", "2015-09-01 10:00:00");
    // a0000002 differs from the next number only in letter case, which counts as taken; asking for
    // a0000001, also taken, the store skips past both to A0000003.
    storeReceipt("a0000002", "2015-09-01 10:00:00");
    EntryLines lines;
    lines[0] = line("x", "1", "5", "5.00");
    const Result<SavedReceipt> out = AddReceipt(*m_db, numbering(), header("a0000001", "5.00"), lines);
    QVERIFY2(out.ok(), qPrintable(out.error()));
    QVERIFY(out->numberReplaced);
    QCOMPARE(out->header.receiptNO, QStringLiteral("A0000003"));
    QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'A0000003'"), 1);
    // The receipt already stored under A0000001 keeps its one line.
    QCOMPARE(count("select count(*) from tb_ReceiptDetail where ReceiptNO = 'A0000001'"), 1);
    // The taken number was skipped and the used one counted.
    QCOMPARE(beginNum(), QStringLiteral("0000004"));
}

void TestReceiptStore::add_takenNumberAndNoNumberCanBeBuilt_storesNothing()
{
    storeReceipt("A7", "2015-09-01 10:00:00");
    // Replacing the taken A7 needs a new number, and building it reads the date-part setting;
    // "perhaps" is no true or false value, so the add fails as a conversion and the stored receipt
    // is left alone.
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "7", m_folder->config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "perhaps", m_folder->config()));
    EntryLines lines;
    lines[0] = line("x", "1", "5", "5.00");
    const Result<SavedReceipt> out = AddReceipt(*m_db, numbering(), header("A7", "5.00"), lines);
    QCOMPARE(out.failure().kind, Failure::Kind::Conversion);
    QCOMPARE(out.error(), QStringLiteral("收据编号的日期前缀设置“perhaps”不是有效的真假值。"));
    // Counts of 1 are the receipt written by storeReceipt, unchanged.
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 1);
    QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 1);
}

void TestReceiptStore::numbering_movesOnInTheBookAndNeverRewritesTheSettingsFile()
{
    // Taken before any save, to check at the end that nothing below rewrote the file.
    const auto settings = settingsFile();
    EntryLines lines;
    lines[0] = line("x", "1", "5", "5.00");
    QVERIFY(AddReceipt(*m_db, numbering(), header("A0000001", "5.00"), lines).ok());
    QCOMPARE(beginNum(), QStringLiteral("0000002"));

    // Showing a free number, and storing a receipt again under its own number, change nothing.
    QCOMPARE(BuildFreeReceiptNO(*m_db, numbering()).value(), QStringLiteral("A0000002"));
    QVERIFY(EditReceipt(*m_db, numbering(), "A0000001", header("A0000001", "5.00"), lines).ok());
    QCOMPARE(beginNum(), QStringLiteral("0000002"));

    // Showing the number past taken ones stores the begin number once, where it stops.
    storeReceipt("A0000002", "2015-09-01 10:00:00");
    storeReceipt("A0000003", "2015-09-01 10:00:00");
    // A0000002 and A0000003 are both taken, so the free number is A0000004 and 0000004 becomes the
    // begin number.
    QCOMPARE(BuildFreeReceiptNO(*m_db, numbering()).value(), QStringLiteral("A0000004"));
    QCOMPARE(beginNum(), QStringLiteral("0000004"));

    // A begin number that cannot be advanced: the receipt is stored, the number stays as it was.
    QVERIFY(WriteReceiptBeginNum(*m_db, QStringLiteral("x9")).ok());
    // B1 is free, so the header number is kept; only the advance afterwards fails, and it comes
    // back in advanceFailure rather than as a failure of the whole add.
    const Result<SavedReceipt> stored = AddReceipt(*m_db, numbering(), header("B1", "5.00"), lines);
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    QVERIFY(stored->advanceFailure);
    QCOMPARE(stored->advanceFailure->kind, Failure::Kind::Conversion);
    QCOMPARE(count("select count(*) from tb_ReceiptMain where ReceiptNO = 'B1'"), 1);
    QCOMPARE(beginNum(), QStringLiteral("x9"));
    // None of it touched the settings file: a receipt waits for the disk once, for its commit.
    QCOMPARE(settingsFile(), settings);
}

void TestReceiptStore::quotesInEveryText_areStoredAndReadBackAsTyped()
{
    // q holds single and double quotes, a doubled quote, a semicolon, SQL keywords and a comment
    // marker; each text field gets its own suffix so a value landing in the wrong column would
    // show.
    const QString q = QStringLiteral("O'Neil \"双\" ''; drop table tb_ReceiptMain; --");
    EntryLines lines;
    lines[0] = line(q + "p", "1", "5", "5.00", q + "u", q + "r");
    ReceiptEntryHeader h = header("A'1\"", "5.00");
    h.payUnit = q + "1";
    h.payType = q + "2";
    h.accountant = q + "3";
    h.payee = q + "4";
    h.totalBigText = q + "5";
    h.remark = q + "6";
    const Result<SavedReceipt> out = AddReceipt(*m_db, numbering(), h, lines);
    QVERIFY2(out.ok(), qPrintable(out.error()));

    const auto rows = ReadWholeList(*m_db, "全部单据", QDateTime::currentDateTime());
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), size_t(1));
    const ReceiptListRow& row = rows->at(0);
    QCOMPARE(row.receiptNO, QStringLiteral("A'1\""));
    QCOMPARE(row.payUnit, q + "1");
    QCOMPARE(row.payType, q + "2");
    QCOMPARE(row.accountant, q + "3");
    QCOMPARE(row.payee, q + "4");
    QCOMPARE(row.remark, q + "6");
    QCOMPARE(m_db->GetStringList("select TotalMoneyBig from tb_ReceiptMain"), QStringList{q + "5"});
    // The lookup ignores letter case: a lowercase a finds the receipt stored with an uppercase A.
    QVERIFY(ReceiptExists(*m_db, "a'1\"").value());

    const Result<StoredReceipt> stored = LoadReceipt(*m_db, "A'1\"");
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    QCOMPARE(stored->header.payUnit, q + "1");
    QCOMPARE(stored->header.totalMoneyBig, q + "5");
    QCOMPARE(stored->lines.size(), size_t(1));
    QCOMPARE(stored->lines.at(0).product, q + "p");
    QCOMPARE(stored->lines.at(0).proUnit, q + "u");
    QCOMPARE(stored->lines.at(0).remark, q + "r");

    // Deleting removes both the header and its lines.
    QVERIFY(DeleteReceipt(*m_db, "A'1\""));
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
    QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
}

void TestReceiptStore::receiptNumbers_ignoreLetterCase()
{
    // Stored with a lowercase a, the receipt is found, loaded and deleted under any casing, while
    // the loaded header keeps the number as it was stored.
    storeReceipt("SJ-a1", "2015-09-01 10:00:00");
    QVERIFY(ReceiptExists(*m_db, "SJ-A1").value());
    QVERIFY(ReceiptExists(*m_db, "sj-a1").value());
    QVERIFY(!ReceiptExists(*m_db, "SJ-A2").value());
    const Result<StoredReceipt> loaded = LoadReceipt(*m_db, "sj-A1");
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded->header.receiptNO, QStringLiteral("SJ-a1"));
    QCOMPARE(loaded->lines.size(), size_t(1));
    QVERIFY(DeleteReceipt(*m_db, "Sj-A1"));
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 0);
    QCOMPARE(count("select count(*) from tb_ReceiptDetail"), 0);
}

void TestReceiptStore::edit_keepsNumberAndReplacesLines()
{
    EntryLines lines;
    lines[0] = line("one", "1", "1", "1.00");
    lines[1] = line("two", "1", "2", "2.00");
    lines[2] = line("three", "1", "3", "3.00");
    QVERIFY(AddReceipt(*m_db, numbering(), header("A0000001", "6.00"), lines).ok());
    storeReceipt("A0000009", "2015-09-13 10:00:00"); // a newer receipt above it in the list

    EntryLines changed;
    // The edit keeps a single line, entered at row key 3.
    changed[3] = line("two", "4", "2", "8.00");
    ReceiptEntryHeader h = header("A0000001", "8.00");
    h.payee = QStringLiteral("陈收款");
    const Result<SavedReceipt> out = EditReceipt(*m_db, numbering(), "A0000001", h, changed);
    QVERIFY2(out.ok(), qPrintable(out.error()));
    QCOMPARE(out->header.receiptNO, QStringLiteral("A0000001"));

    QCOMPARE(m_db->GetStringList("select Product from tb_ReceiptDetail where ReceiptNO = 'A0000001'"),
             QStringList{"two"});
    // count() returns the first column of the first row, here the index itself: the one remaining
    // line is renumbered to 1.
    QCOMPARE(count("select [index] from tb_ReceiptDetail where ReceiptNO = 'A0000001'"), 1);
    QCOMPARE(m_db->GetStringList("select Payee from tb_ReceiptMain where ReceiptNO = 'A0000001'"),
             QStringList{QStringLiteral("陈收款")});
    // Stored anew, it is now the newest receipt.
    const auto rows = ReadWholeList(*m_db, "全部单据", QDateTime::currentDateTime());
    QCOMPARE(rows->front().receiptNO, QStringLiteral("A0000001"));
    // Still two receipts: the edit replaced the old one rather than adding a copy.
    QCOMPARE(rows->size(), size_t(2));
    // Only the add advanced the begin number.
    QCOMPARE(beginNum(), QStringLiteral("0000002"));
}

void TestReceiptStore::edit_failingInsert_leavesStoredReceiptAsItWas()
{
    RecordingSink sink;
    EntryLines lines;
    lines[0] = line("one", "1", "1", "1.00");
    lines[1] = line("two", "1", "2", "2.00");
    QVERIFY(AddReceipt(*m_db, numbering(), header("A0000001", "3.00"), lines).ok());
    // The trigger is installed after the first save, so only the edit's second line fails.
    makeLineInsertFailFor("boom");

    EntryLines changed;
    changed[0] = line("new", "1", "1", "1.00");
    changed[1] = line("boom", "1", "1", "1.00");
    const Result<SavedReceipt> out =
        EditReceipt(*m_db, numbering(), "A0000001", header("A0000001", "2.00"), changed);
    QCOMPARE(out.failure().kind, Failure::Kind::Database);
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    // Lines one and two and the total of 3 remain: none of the failed edit's deletes or inserts
    // stayed.
    QCOMPARE(m_db->GetStringList("select Product from tb_ReceiptDetail order by ID"),
             (QStringList{"one", "two"}));
    QCOMPARE(count("select count(*) from tb_ReceiptMain where TotalMoney = 3"), 1);

    // A bad number refuses before anything is deleted.
    changed[1] = line("bad", "x", "1", "1.00");
    // The quantity "x" fails while lines are collected, before any database change, so the rows
    // stay the same.
    QCOMPARE(EditReceipt(*m_db, numbering(), "A0000001", header("A0000001", "2.00"), changed).failure().kind,
             Failure::Kind::Conversion);
    QCOMPARE(m_db->GetStringList("select Product from tb_ReceiptDetail order by ID"),
             (QStringList{"one", "two"}));
}

void TestReceiptStore::edit_newNumberTakenByAnotherReceipt_neverOverwritesIt()
{
    storeReceipt("A0000001", "2015-09-01 10:00:00"); // the loaded receipt
    storeReceipt("A0000002", "2015-09-01 10:00:00"); // someone else's receipt
    // The begin number 0000002 is already taken, so the replacement has to skip to A0000003.
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "0000002", m_folder->config()));
    EntryLines lines;
    lines[0] = line("x", "1", "5", "5.00");
    const Result<SavedReceipt> out =
        EditReceipt(*m_db, numbering(), "A0000001", header("A0000002", "5.00"), lines);
    QVERIFY2(out.ok(), qPrintable(out.error()));
    // The edit asked to move A0000001 onto A0000002; as that belongs to another receipt, the store
    // saves under the next free number instead.
    QVERIFY(out->numberReplaced);
    QCOMPARE(out->header.receiptNO, QStringLiteral("A0000003"));
    // Three headers: A0000001 remains, and A0000002 keeps its own line 'p'.
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 3);
    QCOMPARE(m_db->GetStringList("select Product from tb_ReceiptDetail where ReceiptNO = 'A0000002'"),
             QStringList{"p"});

    // A new number that is free: the loaded receipt stays and nothing is deleted.
    const Result<SavedReceipt> fresh =
        EditReceipt(*m_db, numbering(), "A0000001", header("B1", "5.00"), lines);
    QVERIFY2(fresh.ok(), qPrintable(fresh.error()));
    QCOMPARE(fresh->header.receiptNO, QStringLiteral("B1"));
    // A fourth header, B1, is added while A0000001 stays.
    QCOMPARE(count("select count(*) from tb_ReceiptMain"), 4);
}

void TestReceiptStore::deleteReceipts_removesOnlyTheListedReceipts()
{
    storeReceipt("A1", "2015-09-12 10:00:00");
    storeReceipt("A2", "2015-09-13 10:00:00");
    storeReceipt("A3", "2015-09-13 11:00:00");
    // Read at noon on 13 September, the today list holds A3 then A2, newest first; A1 from the day
    // before is left out.
    const auto today = ReadWholeList(*m_db, "当天单据", QDateTime(QDate(2015, 9, 13), QTime(12, 0)));
    QStringList numbers;
    for (const ReceiptListRow& row : *today)
        numbers << row.receiptNO;
    QCOMPARE(numbers, (QStringList{"A3", "A2"}));
    // The listed numbers are passed back for deletion; the header and lines of A1 remain.
    QVERIFY(DeleteReceipts(*m_db, numbers));
    QCOMPARE(m_db->GetStringList("select ReceiptNO from tb_ReceiptMain"), QStringList{"A1"});
    QCOMPARE(m_db->GetStringList("select ReceiptNO from tb_ReceiptDetail"), QStringList{"A1"});
}

void TestReceiptStore::load_givesEveryColumnAndTheEntryItsTexts()
{
    EntryLines lines;
    lines[0] = line("b", "2", "12.5", "25.00", QStringLiteral("件"), QStringLiteral("r"));
    lines[1] = line("a", "1.5", "3", "4.50");
    // 1234567 × 0.01 = 12345.67 gives seven digits, so Money1 to Money7 hold 7 down to 1 and
    // Money8 holds the ￥.
    lines[2] = line("c", "1234567", "0.01", "12345.67");
    ReceiptEntryHeader h = header("A1", "12375.17");
    // The total is 25.00 + 4.50 + 12345.67 = 12375.17.
    h.totalBigText = AmountToCapitals(12375.17);
    QVERIFY(AddReceipt(*m_db, numbering(), h, lines).ok());
    const Result<StoredReceipt> stored = LoadReceipt(*m_db, "a1");
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    QCOMPARE(stored->date, QDate(2015, 9, 13));
    QCOMPARE(stored->time, QTime(14, 5, 9));
    QCOMPARE(stored->lines.size(), size_t(3));
    QCOMPARE(stored->lines.at(2).index, 3);
    QCOMPARE(stored->lines.at(2).money[0], QStringLiteral("7")); // Money1, the 分
    QCOMPARE(stored->lines.at(2).money[6], QStringLiteral("1")); // Money7, the 万
    QCOMPARE(stored->lines.at(2).money[7], QStringLiteral("￥"));

    // EntryHeaderOf and EntryLinesOf turn the stored receipt back into the texts the entry shows.
    const ReceiptEntryHeader entry = EntryHeaderOf(stored.value());
    QCOMPARE(entry.receiptNO, QStringLiteral("A1"));
    QCOMPARE(entry.totalText, QStringLiteral("12375.17"));
    QCOMPARE(entry.totalBigText, h.totalBigText);
    QCOMPARE(entry.payee, h.payee);
    const EntryLines shown = EntryLinesOf(stored.value());
    QCOMPARE(shown[0].product, QStringLiteral("b"));
    QCOMPARE(shown[0].unit, QStringLiteral("件"));
    QCOMPARE(shown[0].quantity, QStringLiteral("2"));
    // Prices come back with two decimals, 12.5 as 12.50, while quantities drop trailing zeros: 1.5
    // stays 1.5 and 1234567 has no decimals.
    QCOMPARE(shown[0].price, QStringLiteral("12.50"));
    QCOMPARE(shown[0].amount, QStringLiteral("25.00"));
    QCOMPARE(shown[0].remark, QStringLiteral("r"));
    QCOMPARE(shown[1].quantity, QStringLiteral("1.5"));
    QCOMPARE(shown[2].quantity, QStringLiteral("1234567"));
    QCOMPARE(shown[2].amount, QStringLiteral("12345.67"));
    // Only three lines were stored, so the row at key 3 is empty.
    QVERIFY(shown[3].isEmpty());
}

void TestReceiptStore::load_missingOrDamaged_isRefusedWithoutAReport()
{
    RecordingSink sink;
    QCOMPARE(LoadReceipt(*m_db, "A404").failure().kind, Failure::Kind::Refused);
    // 30 February cannot exist; written straight through SQL, it shows how loading meets a damaged
    // date.
    storeReceipt("A5", "2015-02-30 10:00:00");
    const Result<StoredReceipt> damaged = LoadReceipt(*m_db, "A5");
    QCOMPARE(damaged.failure().kind, Failure::Kind::Conversion);
    QCOMPARE(damaged.error(), QStringLiteral("收据日期“2015-02-30 10:00:00”不是有效的日期和时间。"));
    // Neither the missing receipt nor the damaged date raises a message.
    QCOMPARE(sink.messages.size(), 0);
}

void TestReceiptStore::dateInAClockGap_isStoredAndLoadedAsTyped_data()
{
    // Each row names a zone for the TZ variable and a day with a clock gap in that zone.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::newRow("New York, spring forward") << QByteArray("America/New_York") << QDate(2021, 3, 14);
    QTest::newRow("Shanghai, 1991") << QByteArray("Asia/Shanghai") << QDate(1991, 4, 14);
}

void TestReceiptStore::dateInAClockGap_isStoredAndLoadedAsTyped()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    // The old TZ is kept so the guard can put it back; tzset makes the C library read the variable
    // again.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    // The guard restores the zone on every exit, including an early return from a failing QVERIFY,
    // so later cases run in the usual zone.
    const auto restore = qScopeGuard([&] {
        qputenv("TZ", before);
        tzset();
    });
    // The local clock skips 02:00-03:00 on that day.
    QVERIFY(!QDateTime(date, QTime(2, 30)).isValid() || QDateTime(date, QTime(2, 30)).time() != QTime(2, 30));

    // The receipt asks for 02:30, a time the local clock never showed on that day.
    ReceiptEntryHeader h = header("A1", "5.00");
    h.date = date;
    h.time = QTime(2, 30);
    EntryLines lines;
    lines[0] = line("x", "1", "5", "5.00");
    QVERIFY(AddReceipt(*m_db, numbering(), h, lines).ok());
    const QString typed = date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 02:30:00");
    // The stored text is 02:30:00 exactly as typed, with no shift out of the gap.
    QCOMPARE(m_db->GetStringList("select ReceiptDate from tb_ReceiptMain"), QStringList{typed});
    const Result<StoredReceipt> stored = LoadReceipt(*m_db, "A1");
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    QCOMPARE(stored->date, date);
    QCOMPARE(stored->time, QTime(2, 30));
}

// Builds a main that runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReceiptStore)
#include "tst_receiptstore.moc"
