/*
 * Checks how receipt numbers are built from the settings file and the book (the database), and how
 * the begin number moves on. Each test gets a fresh TestFolder and an open Database in init. The
 * store helper then writes the three Main keys the builder reads: the custom prefix, the date flag
 * and the begin number. BuildReceiptNO joins the prefix, an optional yyMMdd date part and the
 * begin number. AdvanceReceiptBeginNum adds one and keeps the result in the book, where
 * ReadReceiptBeginNum finds it ahead of the settings file. CheckReceiptBeginNum screens typed
 * begin numbers, and whatever it passes must still advance.
 */
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/receipts/ReceiptNumbers.h"

#include <QTest>

#include <memory>

using namespace lanshi;
using lanshi::test::TestFolder;

class TestReceiptNumbers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void build_data();
    void build();
    void build_dateFlagNotBoolean_isConversionError_data();
    void build_dateFlagNotBoolean_isConversionError();
    void advance_data();
    void advance();
    void advance_notAnInteger_keepsStoredNumber_data();
    void advance_notAnInteger_keepsStoredNumber();
    void advance_twice_givesConsecutiveNumbers();
    void beginNum_livesInTheBookOnceAdvanced();
    void beginNum_writtenInsideATransactionGoesWithIt();
    void checkBeginNum_data();
    void checkBeginNum();

private:
    void store(const QString& prefix, const QString& date, const QString& begin);
    // Each test gets its own folder, a connection opened on that folder's database file, and m_ini
    // holding the path of that folder's settings file.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    QString m_ini;
};

// Runs before every test function and every data row, so each case starts from an empty book and a
// fresh settings file. A failed check here fails the case before its body runs.
void TestReceiptNumbers::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_ini = m_folder->config();
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

void TestReceiptNumbers::cleanup()
{
    // Released in the opposite order to init: the database connection goes before the folder that
    // holds its file.
    m_db.reset();
    m_folder.reset();
}

// Writes the three keys exactly as given, empty strings included, so each row alone decides
// prefix, date flag and begin number. A failed write is recorded against the calling test.
void TestReceiptNumbers::store(const QString& prefix, const QString& date, const QString& begin)
{
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", prefix, m_ini));
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", date, m_ini));
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", begin, m_ini));
}

// Every row is built for 2015-09-13, whose date part reads 150913. The flag values -1, 1 and true
// in any letter case turn the date on, and 0 and false turn it off. For example, the first row
// gives A + 150913 + 0000001. Leading zeros are kept, an empty begin number adds nothing, and
// blanks or Chinese characters in the prefix stay as typed.
void TestReceiptNumbers::build_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("number");
    QTest::newRow("prefix, date and number") << "A"
                                             << "-1"
                                             << "0000001"
                                             << "A1509130000001";
    QTest::newRow("number only") << ""
                                 << "0"
                                 << "000015"
                                 << "000015";
    QTest::newRow("prefix only") << "SJ-"
                                 << "0"
                                 << ""
                                 << "SJ-";
    QTest::newRow("word True") << ""
                               << "tRuE"
                               << "7"
                               << "1509137";
    QTest::newRow("word False") << "X"
                                << "FALSE"
                                << "7"
                                << "X7";
    QTest::newRow("blanks kept") << " A "
                                 << "0"
                                 << "1"
                                 << " A 1";
    QTest::newRow("chinese prefix") << "澜石"
                                    << "1"
                                    << "01"
                                    << "澜石15091301";
}

// The error text goes into the failure message, so a refused row shows why it was refused.
void TestReceiptNumbers::build()
{
    QFETCH(QString, prefix);
    QFETCH(QString, date);
    QFETCH(QString, begin);
    QFETCH(QString, number);
    store(prefix, date, begin);
    const Result<QString> r = BuildReceiptNO(m_db.get(), m_ini, QDate(2015, 9, 13));
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.value(), number);
}

// An empty flag or the word yes is refused as a Conversion failure, with the value quoted in the
// message, rather than being read as no.
void TestReceiptNumbers::build_dateFlagNotBoolean_isConversionError_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("empty") << "";
    QTest::newRow("word") << "yes";
}

void TestReceiptNumbers::build_dateFlagNotBoolean_isConversionError()
{
    QFETCH(QString, date);
    store("A", date, "0001");
    const Result<QString> r = BuildReceiptNO(m_db.get(), m_ini, QDate(2015, 9, 13));
    QVERIFY(!r.ok());
    QCOMPARE(r.failure().kind, Failure::Kind::Conversion);
    QCOMPARE(r.error(), QStringLiteral("收据编号的日期前缀设置“%1”不是有效的真假值。").arg(date));
}

// Adding one keeps the width through the leading zeros, carries through nines (000099 to 000100),
// and widens only when every digit is 9 (999 to 1000).
void TestReceiptNumbers::advance_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("keeps width") << "0000001"
                                 << "0000002";
    QTest::newRow("carry") << "000009"
                           << "000010";
    QTest::newRow("carry 99") << "000099"
                              << "000100";
    QTest::newRow("grows") << "999"
                           << "1000";
    QTest::newRow("single 9") << "9"
                              << "10";
    QTest::newRow("zero") << "0"
                          << "1";
}

// With no prefix and the date off, the returned number is checked, and so is ReadReceiptBeginNum.
// This shows the advance was stored, not only reported.
void TestReceiptNumbers::advance()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    store("", "0", before);
    const Result<QString> r = AdvanceReceiptBeginNum(*m_db, m_ini);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.value(), after);
    QCOMPARE(ReadReceiptBeginNum(m_db.get(), m_ini).value(), after);
}

// Texts that are not a 32-bit integer: empty, containing a letter, or 99999999999, which is larger
// than 2147483647.
void TestReceiptNumbers::advance_notAnInteger_keepsStoredNumber_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "12a";
    QTest::newRow("beyond 32 bits") << "99999999999";
}

// A refused advance must leave the stored text as it was, and the builder still uses that text
// unchanged.
void TestReceiptNumbers::advance_notAnInteger_keepsStoredNumber()
{
    QFETCH(QString, before);
    store("", "0", before);
    const Result<QString> r = AdvanceReceiptBeginNum(*m_db, m_ini);
    QVERIFY(!r.ok());
    QCOMPARE(r.error(), QStringLiteral("收据起始编号“%1”不是有效的整数。").arg(before));
    QCOMPARE(ReadReceiptBeginNum(m_db.get(), m_ini).value(), before);
    // BuildReceiptNO still accepts it and simply appends it.
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, QDate(2015, 9, 13)).value(), before);
}

// With prefix A and the date on, three builds on one day give 0000001, 0000002 and 0000003. Each
// advance in between moves the number by exactly one.
void TestReceiptNumbers::advance_twice_givesConsecutiveNumbers()
{
    store("A", "-1", "0000001");
    const QDate today(2026, 12, 13);
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, today).value(), QStringLiteral("A2612130000001"));
    QVERIFY(AdvanceReceiptBeginNum(*m_db, m_ini).ok());
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, today).value(), QStringLiteral("A2612130000002"));
    QVERIFY(AdvanceReceiptBeginNum(*m_db, m_ini).ok());
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, today).value(), QStringLiteral("A2612130000003"));
}

void TestReceiptNumbers::beginNum_livesInTheBookOnceAdvanced()
{
    // A book that never numbered a receipt takes the settings file's begin number; once it moves
    // on, the book holds it and the settings file is left as it was.
    store("A", "0", "0041");
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, QDate(2026, 12, 14)).value(), QStringLiteral("A0041"));
    QVERIFY(AdvanceReceiptBeginNum(*m_db, m_ini).ok());
    QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "", m_ini), QStringLiteral("0041"));
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, QDate(2026, 12, 14)).value(), QStringLiteral("A0042"));
    // The book's number holds whatever the settings file says later.
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "0900", m_ini));
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, QDate(2026, 12, 14)).value(), QStringLiteral("A0042"));
    // Without the book (not open, or none), the settings file is all there is.
    QCOMPARE(BuildReceiptNO(nullptr, m_ini, QDate(2026, 12, 14)).value(), QStringLiteral("A0900"));
    m_db->close();
    QCOMPARE(BuildReceiptNO(m_db.get(), m_ini, QDate(2026, 12, 14)).value(), QStringLiteral("A0900"));
    // Another connection to the same book reads the same number.
    Database other(m_folder->paths().databaseFile());
    QVERIFY(other.open());
    QCOMPARE(ReadReceiptBeginNum(&other, m_ini).value(), QStringLiteral("0042"));
}

// Writes of the begin number go through the connection's own transaction. Rollback undoes the
// write, so the settings value 0007 shows again, and commit keeps 0009.
void TestReceiptNumbers::beginNum_writtenInsideATransactionGoesWithIt()
{
    store("", "0", "0007");
    QVERIFY(m_db->beginImmediate());
    QVERIFY(WriteReceiptBeginNum(*m_db, QStringLiteral("0008")).ok());
    m_db->rollback();
    QCOMPARE(ReadReceiptBeginNum(m_db.get(), m_ini).value(), QStringLiteral("0007"));
    QVERIFY(m_db->beginImmediate());
    QVERIFY(WriteReceiptBeginNum(*m_db, QStringLiteral("0009")).ok());
    QVERIFY(m_db->commit());
    QCOMPARE(ReadReceiptBeginNum(m_db.get(), m_ini).value(), QStringLiteral("0009"));
}

void TestReceiptNumbers::checkBeginNum_data()
{
    // The rule of the begin number the number settings store: digits only, not empty, at most
    // kMaxReceiptBeginNum, so that the number can always be advanced.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); ///< empty: refused
    QTest::addColumn<QString>("hint");
    const QString digitsOnly = QStringLiteral("提示: 起始数只能是数字！");
    // 2147483646 is one below the largest 32-bit integer, so the largest accepted number can still
    // be advanced once.
    const QString tooLarge = QStringLiteral("提示: 起始数太大，最大为2147483646！");
    QTest::newRow("leading zeros kept") << "0000001"
                                        << "0000001" << QString();
    QTest::newRow("zero") << "0"
                          << "0" << QString();
    // Ordinary spaces and tabs at either end are trimmed before the digits are checked.
    QTest::newRow("blanks at both ends go") << " \t0042 "
                                            << "0042" << QString();
    QTest::newRow("the largest") << "2147483646"
                                 << "2147483646" << QString();
    // The limit is on the value, not the length: thirteen characters with leading zeros still
    // pass.
    QTest::newRow("the largest with zeros") << "0002147483646"
                                            << "0002147483646" << QString();
    QTest::newRow("empty") << ""
                           << "" << digitsOnly;
    QTest::newRow("only blanks") << "   "
                                 << "" << digitsOnly;
    QTest::newRow("letters") << "12a"
                             << "" << digitsOnly;
    QTest::newRow("minus") << "-1"
                           << "" << digitsOnly;
    QTest::newRow("plus") << "+1"
                          << "" << digitsOnly;
    QTest::newRow("decimal point") << "1.5"
                                   << "" << digitsOnly;
    QTest::newRow("blank inside") << "1 2"
                                  << "" << digitsOnly;
    // Full-width digits are turned into ASCII digits. Arabic-Indic digits are refused, and the
    // ideographic space U+3000 is not trimmed, so it is refused as well.
    QTest::newRow("full-width digits are the digits") << "\uFF10\uFF11\uFF12"
                                                      << "012" << QString();
    QTest::newRow("Arabic-Indic digits") << "\u0661\u0662"
                                         << "" << digitsOnly;
    QTest::newRow("full-width space around") << "\u300012"
                                             << "" << digitsOnly;
    QTest::newRow("one beyond the largest") << "2147483647"
                                            << "" << tooLarge;
    // A value far past 64 bits gets the too-large hint, not the digits-only one.
    QTest::newRow("beyond 64 bits") << "99999999999999999999999"
                                    << "" << tooLarge;
}

// An empty expected value marks a refusal: the kind must be Conversion and the message must be the
// row's hint. Otherwise the cleaned text must match, and once stored it must let
// AdvanceReceiptBeginNum succeed.
void TestReceiptNumbers::checkBeginNum()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, hint);
    const Result<QString> checked = CheckReceiptBeginNum(typed);
    if (stored.isEmpty()) {
        QCOMPARE(checked.failure().kind, Failure::Kind::Conversion);
        QCOMPARE(checked.error(), hint);
        return;
    }
    QVERIFY2(checked.ok(), qPrintable(checked.error()));
    QCOMPARE(checked.value(), stored);
    // What passes can be advanced.
    store("", "0", checked.value());
    QVERIFY(AdvanceReceiptBeginNum(*m_db, m_ini).ok());
}

QTEST_GUILESS_MAIN(TestReceiptNumbers)
#include "tst_receiptnumbers.moc"
