/*
 * Checks a receipt list that is read a page at a time against a reference made by reading every
 * receipt with one statement, keeping those whose date falls in the filter's range, and
 * stable-sorting the newest-first rows with one comparison per column. Each test opens
 * ReceiptListPages on the shared book and reads it in shuffled pages of 37 into their positions.
 * Tests that change the book first call freshBook for a new 700-receipt database. They then
 * insert, delete, void or unvoid receipts in the database before telling the list through added,
 * removed or changed, and compare both the reported position and the whole list with a fresh
 * reference.
 */
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/receipts/ReceiptList.h"
#include "core/receipts/ReceiptRecords.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <random>

using namespace lanshi;
using lanshi::test::TestFolder;

// Registers the key enum with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// it in data rows.
Q_DECLARE_METATYPE(lanshi::ReceiptListKey)

namespace {

// A fixed moment for ListRangeFor and Open, so each filter resolves to the same range on every
// run; the generated dates run from 2015-08-10 over 60 days, up to 2015-10-09, so they lie on both
// sides of it.
const QDateTime kNow(QDate(2015, 9, 13), QTime(12, 0));

// A row paired with its ID, because the stored order sorts by ID.
struct Listed {
    qint64 id;
    ReceiptListRow row;
};

} // namespace

/// The list read a page at a time must show what a full read sorted the way the list always
/// sorted gives: the same receipts, the same order (ties newest first), whatever the filter and
/// the column, and it must follow receipts added and deleted after it was opened.
class TestReceiptList : public QObject {
    Q_OBJECT
private slots:
    // The book built here is only read, by pages_equalAFullReadSortedAsBefore; every test that
    // changes receipts builds its own with freshBook.
    void initTestCase() { freshBook(); }

    void pages_equalAFullReadSortedAsBefore_data();
    void pages_equalAFullReadSortedAsBefore();
    void addedAndRemoved_standWhereAFreshListPutsThem_data();
    void addedAndRemoved_standWhereAFreshListPutsThem();
    void storedOrder_pagesFarDown_followAddsAndDeletes_data();
    void storedOrder_pagesFarDown_followAddsAndDeletes();
    void voidedAndUnvoided_standWhereAFreshListPutsThem_data();
    void voidedAndUnvoided_standWhereAFreshListPutsThem();
    void deleteListed_removesOnlyTheShownReceiptsAndTheirLines();

private:
    /// A book of its own for a test that changes it; the book of the test case is only read.
    void freshBook();
    void generateBook(int receipts);
    void insertReceipt(const QString& number, const QString& date, double total, const QString& payUnit,
                       const QString& remark);
    /// Every receipt of the filter read with one plain statement and sorted as the list's proxy
    /// sorted it: a stable sort of the newest-first rows, texts in the user's language.
    QStringList expected(const QString& filter, ReceiptListOrder order) const;
    /// The list as the view reads it: pages of an odd size in a shuffled order.
    QStringList readInPages(const ReceiptListPages& pages) const;

    // m_db is declared after m_folder, so on destruction the database object goes before the
    // folder object.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestReceiptList::freshBook()
{
    // The old database is released before m_folder is replaced, so it is never left open on a
    // folder object that has already been destroyed.
    m_db.reset();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // 700 receipts make about 19 pages of 37 rows, the last one holding 34.
    generateBook(700);
}

// Writes the receipt and one detail line whose ReceiptNO is lower-cased and whose SubTotal equals
// the total. deleteListed relies on that lower-cased number to check that lines are matched
// whatever their letter case.
void TestReceiptList::insertReceipt(const QString& number, const QString& date, double total,
                                    const QString& payUnit, const QString& remark)
{
    QVERIFY(
        m_db->ExecInsert("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, "
                         "Accountant, Payee, Remark) values (?, ?, ?, ?, ?, ?, ?, ?)",
                         {number, date, total, payUnit, QStringLiteral("现金"), QStringLiteral("李会计"),
                          QStringLiteral("张收款"), remark}));
    QVERIFY(m_db->ExecInsert(
        "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, SubTotal) values (1, ?, 'p', ?)",
        {number.toLower(), total}));
}

void TestReceiptList::generateBook(int receipts)
{
    // Few distinct values, so that every column has long runs of ties; names in both cases, in
    // Chinese and with the characters SQL treats specially.
    const QStringList units{QStringLiteral("澜石建材"),
                            QStringLiteral("ABC"),
                            QStringLiteral("abc"),
                            QStringLiteral("阿里"),
                            QString(),
                            QStringLiteral("Zeta"),
                            QStringLiteral("50%_'x")};
    // 180 appears twice, so draws 0 and 5 give the same total and ties are more frequent; the
    // values range from 0.01 to 99999999.99.
    const double totals[] = {180, 1180, 25.5, 0.01, 99999999.99, 180};
    // A fixed seed gives the same book on every run, so a failing row can be reproduced.
    QRandomGenerator random(20150913);
    Transaction transaction(*m_db);
    QVERIFY(transaction.active());
    for (int i = 0; i < receipts; ++i) {
        // A random second within 60 days, rounded down to ten minutes: 12345 s becomes 12345 / 600
        // * 600 = 12000 s, so many receipts share a date.
        const QDateTime when = QDateTime(QDate(2015, 8, 10), QTime(8, 0))
                                   .addSecs(qint64(random.bounded(60 * 86400)) / 600 * 600);
        // One receipt in three gets a lower-case prefix. The five-digit field has a fixed width,
        // so the trailing i makes every number distinct, even ignoring case, which the lower-cased
        // lookups depend on.
        insertReceipt((i % 3 == 0 ? QStringLiteral("a%1") : QStringLiteral("A%1"))
                              .arg(random.bounded(100000), 5, 10, QLatin1Char('0')) +
                          QString::number(i),
                      when.toString(QString::fromLatin1(kStoredDateTimeFormat)), totals[random.bounded(6)],
                      units[random.bounded(int(units.size()))],
                      i % 5 == 0 ? QStringLiteral("备注") : QString());
    }
    // Every seventh receipt voided: long runs of ties on the void mark too.
    QVERIFY(m_db->ExecUpdate("update tb_ReceiptMain set Voided = 1, VoidReason = '开错' where ID % 7 = 0"));
    QVERIFY(transaction.commit());
}

// The rows are read newest first, so the stable sort leaves ties in that order for both
// directions.
QStringList TestReceiptList::expected(const QString& filter, ReceiptListOrder order) const
{
    const Result<ReceiptListRange> range = ListRangeFor(filter, kNow);
    std::vector<Listed> rows;
    Statement all(
        *m_db, "select ID, ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant, Payee, Remark, "
               "Voided from tb_ReceiptMain order by ID desc");
    while (all.next()) {
        ReceiptListRow r{all.text(1), all.text(2), all.number(3), all.text(4),         all.text(5),
                         all.text(6), all.text(7), all.text(8),   all.integer(9) != 0, QString()};
        // ListRangeFor's result is used without checking ok().
        if (range->contains(r.receiptDate))
            rows.push_back({all.integer(0), r});
    }
    // Text columns compare in the current locale's order, not by code unit, so the order of values
    // such as "ABC", "abc" and the Chinese names follows that locale.
    const auto text = [](const QString& x, const QString& y) {
        return QString::localeAwareCompare(x, y) < 0;
    };
    const auto less = [&](const Listed& a, const Listed& b) {
        switch (order.key) {
        case ReceiptListKey::Stored:
            return a.id > b.id;
        case ReceiptListKey::ReceiptNO:
            return text(a.row.receiptNO, b.row.receiptNO);
        case ReceiptListKey::ReceiptDate:
            return a.row.receiptDate < b.row.receiptDate;
        case ReceiptListKey::TotalMoney:
            return a.row.totalMoney < b.row.totalMoney;
        case ReceiptListKey::PayUnit:
            return text(a.row.payUnit, b.row.payUnit);
        case ReceiptListKey::PayType:
            return text(a.row.payType, b.row.payType);
        case ReceiptListKey::Accountant:
            return text(a.row.accountant, b.row.accountant);
        case ReceiptListKey::Payee:
            return text(a.row.payee, b.row.payee);
        case ReceiptListKey::Remark:
            return text(a.row.remark, b.row.remark);
        case ReceiptListKey::Voided:
            return !a.row.voided && b.row.voided;
        }
        // Reached only if order.key holds a value outside the listed enumerators.
        return false;
    };
    // Descending swaps the arguments instead of reversing the result, so ties stay newest first.
    // For the Stored key, ascending is ID descending and "descending" gives oldest first.
    if (order.descending)
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Listed& a, const Listed& b) { return less(b, a); });
    else
        std::stable_sort(rows.begin(), rows.end(), less);
    QStringList numbers;
    for (const Listed& l : rows)
        numbers << l.row.receiptNO;
    return numbers;
}

// Each page is written into its own slots, so the result does not depend on the reading order. A
// short page leaves empty strings that make the comparison fail, and an error becomes a one-item
// list holding its message.
QStringList TestReceiptList::readInPages(const ReceiptListPages& pages) const
{
    // 37 divides no likely count, so the last page is usually partial.
    constexpr int kPage = 37;
    std::vector<int> starts;
    for (int first = 0; first < pages.count(); first += kPage)
        starts.push_back(first);
    // Seed 7 gives the same shuffled page order on every run.
    std::shuffle(starts.begin(), starts.end(), std::mt19937(7));
    QStringList numbers(pages.count());
    for (const int first : starts) {
        const Result<std::vector<ReceiptListRow>> page = pages.page(first, kPage);
        if (!page.ok())
            return {page.error()};
        for (size_t i = 0; i < page->size(); ++i)
            numbers[qsizetype(first) + qsizetype(i)] = page->at(i).receiptNO;
    }
    return numbers;
}

void TestReceiptList::pages_equalAFullReadSortedAsBefore_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<ReceiptListKey>("key");
    QTest::addColumn<bool>("descending");
    const std::pair<const char*, ReceiptListKey> keys[] = {
        {"stored", ReceiptListKey::Stored},         {"number", ReceiptListKey::ReceiptNO},
        {"date", ReceiptListKey::ReceiptDate},      {"total", ReceiptListKey::TotalMoney},
        {"pay unit", ReceiptListKey::PayUnit},      {"pay type", ReceiptListKey::PayType},
        {"accountant", ReceiptListKey::Accountant}, {"payee", ReceiptListKey::Payee},
        {"remark", ReceiptListKey::Remark},         {"voided", ReceiptListKey::Voided}};
    // One row for each filter, each of the 10 keys and both directions.
    for (const QString& filter : ReceiptListFilterNames()) {
        for (const auto& [name, key] : keys) {
            for (const bool descending : {false, true}) {
                QTest::addRow("%s %s %s", qPrintable(filter), name, descending ? "desc" : "asc")
                    << filter << key << descending;
            }
        }
    }
}

void TestReceiptList::pages_equalAFullReadSortedAsBefore()
{
    QFETCH(QString, filter);
    QFETCH(ReceiptListKey, key);
    QFETCH(bool, descending);
    const ReceiptListOrder order{key, descending};
    const Result<ReceiptListPages> pages = ReceiptListPages::Open(*m_db, filter, kNow, order);
    QVERIFY2(pages.ok(), qPrintable(pages.error()));
    const QStringList want = expected(filter, order);
    // An empty reference would make every comparison below pass vacuously.
    QVERIFY(!want.isEmpty());
    QCOMPARE(pages->count(), int(want.size()));
    QCOMPARE(readInPages(*pages), want);
    // A receipt is found where it stands, whatever its letter case; one not shown is not found.
    for (const int at : {0, int(want.size()) / 2, int(want.size()) - 1}) {
        const Result<int> found = pages->positionOf(want.at(at).toLower());
        QVERIFY(found.ok());
        QCOMPARE(*found, at);
    }
    // Filter 0 is used as the one that lists every receipt. For any other filter, a receipt it
    // hides must give position -1.
    if (filter != ReceiptListFilterNames().at(0)) {
        const QStringList everything = expected(ReceiptListFilterNames().at(0), {});
        const auto hidden = std::find_if(everything.cbegin(), everything.cend(),
                                         [&](const QString& n) { return !want.contains(n); });
        QVERIFY(hidden != everything.cend());
        QCOMPARE(*pages->positionOf(*hidden), -1);
    }
}

void TestReceiptList::addedAndRemoved_standWhereAFreshListPutsThem_data()
{
    QTest::addColumn<ReceiptListKey>("key");
    QTest::addColumn<bool>("descending");
    QTest::newRow("stored") << ReceiptListKey::Stored << false;
    QTest::newRow("stored, oldest first") << ReceiptListKey::Stored << true;
    QTest::newRow("total") << ReceiptListKey::TotalMoney << false;
    QTest::newRow("total desc") << ReceiptListKey::TotalMoney << true;
    QTest::newRow("date desc") << ReceiptListKey::ReceiptDate << true;
    QTest::newRow("pay unit") << ReceiptListKey::PayUnit << false;
    QTest::newRow("pay unit desc") << ReceiptListKey::PayUnit << true;
}

void TestReceiptList::addedAndRemoved_standWhereAFreshListPutsThem()
{
    QFETCH(ReceiptListKey, key);
    QFETCH(bool, descending);
    const ReceiptListOrder order{key, descending};
    freshBook();
    // Filter 2 is used as the month filter; with kNow that month is September 2015.
    const QString month = ReceiptListFilterNames().at(2);
    Result<ReceiptListPages> opened = ReceiptListPages::Open(*m_db, month, kNow, order);
    QVERIFY(opened.ok());
    ReceiptListPages list = std::move(opened).value();
    ReceiptListPages* pages = &list;

    // New receipts tie with stored ones on every column; one falls outside the month.
    const struct {
        const char* number;
        const char* date;
        double total;
        const char* payUnit;
    } added[] = {{"N1", "2015-09-13 09:00:00", 180, "abc"},
                 {"N2", "2015-09-01 00:00:00", 1180, "澜石建材"},
                 {"N3", "2015-10-01 00:00:00", 180, "abc"},
                 {"N4", "2015-09-30 23:59:59", 0.01, ""}};
    for (const auto& a : added) {
        insertReceipt(QString::fromLatin1(a.number), QString::fromLatin1(a.date), a.total,
                      QString::fromUtf8(a.payUnit), QString());
        // The list is given the lower-cased number, as with detail lines.
        const Result<int> at = pages->added(QString::fromLatin1(a.number).toLower());
        QVERIFY(at.ok());
        const QStringList fresh = expected(month, order);
        QCOMPARE(*at, int(fresh.indexOf(QString::fromLatin1(a.number))));
        QCOMPARE(readInPages(*pages), fresh);
    }
    // Deleted receipts go out at the place they had: the first, one inside, the last.
    for (const int which : {0, 5, -1}) {
        const QStringList before = readInPages(*pages);
        const int at = which < 0 ? int(before.size()) - 1 : which;
        QVERIFY(m_db->ExecDelete("delete from tb_ReceiptMain where ReceiptNO = ?", {before.at(at)}));
        pages->removed(at);
        QCOMPARE(readInPages(*pages), expected(month, order));
    }
}

void TestReceiptList::storedOrder_pagesFarDown_followAddsAndDeletes_data()
{
    QTest::addColumn<bool>("descending");
    QTest::newRow("newest first") << false;
    QTest::newRow("oldest first") << true;
}

void TestReceiptList::storedOrder_pagesFarDown_followAddsAndDeletes()
{
    // Beyond the first rows the stored order is read through its ids: a receipt added or deleted
    // afterwards must still stand where a fresh list puts it, on both sides of that line.
    QFETCH(bool, descending);
    freshBook();
    const QString all = ReceiptListFilterNames().at(0);
    const ReceiptListOrder order{ReceiptListKey::Stored, descending};
    Result<ReceiptListPages> opened = ReceiptListPages::Open(*m_db, all, kNow, order);
    QVERIFY(opened.ok());
    ReceiptListPages pages = std::move(opened).value();
    // The book must reach beyond the first kOffsetRows rows, so that rows read through their ids
    // are exercised.
    QVERIFY(pages.count() > ReceiptListPages::kOffsetRows + 100);
    // The last five rows are read first, so the far end is reached before any change.
    const Result<std::vector<ReceiptListRow>> last = pages.page(pages.count() - 5, 5);
    QVERIFY(last.ok());
    QCOMPARE(last->back().receiptNO, expected(all, order).back());

    insertReceipt("N1", "2015-09-13 09:00:00", 180, "abc", QString());
    const Result<int> at = pages.added("n1");
    QVERIFY(at.ok());
    QCOMPARE(*at, int(expected(all, order).indexOf("N1")));
    QCOMPARE(readInPages(pages), expected(all, order));
    // Deletes one row among the first rows, one past kOffsetRows and the last one.
    for (const int place : {3, ReceiptListPages::kOffsetRows + 7, -1}) {
        const int which = place < 0 ? pages.count() - 1 : place; // -1: the last row
        const QString number = readInPages(pages).at(which);
        QVERIFY(m_db->ExecDelete("delete from tb_ReceiptMain where ReceiptNO = ?", {number}));
        pages.removed(which);
        QCOMPARE(readInPages(pages), expected(all, order));
    }
}

void TestReceiptList::voidedAndUnvoided_standWhereAFreshListPutsThem_data()
{
    QTest::addColumn<ReceiptListKey>("key");
    QTest::addColumn<bool>("descending");
    QTest::newRow("stored") << ReceiptListKey::Stored << false;
    QTest::newRow("total") << ReceiptListKey::TotalMoney << false;
    QTest::newRow("voided") << ReceiptListKey::Voided << false;
    QTest::newRow("voided desc") << ReceiptListKey::Voided << true;
}

void TestReceiptList::voidedAndUnvoided_standWhereAFreshListPutsThem()
{
    QFETCH(ReceiptListKey, key);
    QFETCH(bool, descending);
    const ReceiptListOrder order{key, descending};
    freshBook();
    const QString all = ReceiptListFilterNames().at(0);
    Result<ReceiptListPages> opened = ReceiptListPages::Open(*m_db, all, kNow, order);
    QVERIFY(opened.ok());
    ReceiptListPages pages = std::move(opened).value();
    // Voiding and unvoiding are done as an administrator; deleteListed shows that other users are
    // refused.
    const Session admin{"admin", QString::fromUtf16(kPowerAdministrator)};
    // The first, one inside and the last receipt shown, voided and then taken back, one at a time.
    for (const int which : {0, 11, -1}) {
        for (const bool voiding : {true, false}) {
            // The list is read again on each pass because, under the Voided key, a changed receipt
            // moves. The unvoid pass then acts on whatever receipt now stands at that position.
            const QStringList before = readInPages(pages);
            const int at = which < 0 ? int(before.size()) - 1 : which;
            const QString number = before.at(at);
            const Result<bool> wasVoided = ReceiptIsVoided(*m_db, number);
            QVERIFY(wasVoided.ok());
            // A receipt already in the wanted state, such as one whose ID is a multiple of 7 when
            // voiding, is skipped.
            if (voiding == *wasVoided)
                continue;
            const Status done = voiding ? VoidReceipt(*m_db, admin, number, QStringLiteral("开错"), kNow)
                                        : UnvoidReceipt(*m_db, admin, number, kNow);
            QVERIFY2(done.ok(), qPrintable(done.error()));
            const Result<int> now = pages.changed(at, number);
            QVERIFY(now.ok());
            const QStringList fresh = expected(all, order);
            QCOMPARE(*now, int(fresh.indexOf(number)));
            QCOMPARE(readInPages(pages), fresh);
            // The row read shows the mark as stored.
            const Result<std::vector<ReceiptListRow>> row = pages.page(*now, 1);
            QVERIFY(row.ok());
            QCOMPARE(row->at(0).voided, voiding);
            QCOMPARE(row->at(0).voidReason, voiding ? QStringLiteral("开错") : QString());
        }
    }
}

void TestReceiptList::deleteListed_removesOnlyTheShownReceiptsAndTheirLines()
{
    freshBook();
    const QString month = ReceiptListFilterNames().at(2);
    const QStringList everything = expected(ReceiptListFilterNames().at(0), {});
    const QStringList shown = expected(month, {});
    QVERIFY(!shown.isEmpty() && shown.size() < everything.size());
    const Result<ReceiptListRange> range = ListRangeFor(month, kNow);
    // Only an administrator deletes; a refusal deletes nothing.
    QVERIFY(!DeleteListedReceipts(*m_db, Session{"clerk", QStringLiteral("普通用户")}, *range, kNow).ok());
    QCOMPARE(expected(ReceiptListFilterNames().at(0), {}), everything);
    QVERIFY(
        DeleteListedReceipts(*m_db, Session{"admin", QString::fromUtf16(kPowerAdministrator)}, *range, kNow)
            .ok());
    // Each deleted receipt is in the log under its number, with who deleted it.
    QStringList logged =
        m_db->GetStringList("select ReceiptNO from tb_OperationLog where UserName = 'admin'");
    QStringList shownSorted = shown;
    logged.sort();
    shownSorted.sort();
    QCOMPARE(logged, shownSorted);
    // removeOne keeps the order of the remaining receipts, so the result can be compared with a
    // fresh reference directly.
    QStringList left = everything;
    for (const QString& n : shown)
        left.removeOne(n);
    QCOMPARE(expected(ReceiptListFilterNames().at(0), {}), left);
    // The list of every receipt counts what is left (the count the book keeps).
    QCOMPARE(ReceiptListPages::Open(*m_db, ReceiptListFilterNames().at(0), kNow)->count(), int(left.size()));
    // Lines are stored under the number in another letter case: they go too, and only they.
    QStringList lines = m_db->GetStringList("select ReceiptNO from tb_ReceiptDetail order by ID desc");
    QStringList wantLines;
    for (const QString& n : left)
        wantLines << n.toLower();
    QCOMPARE(lines, wantLines);
}

QTEST_GUILESS_MAIN(TestReceiptList)
#include "tst_receiptlist.moc"
