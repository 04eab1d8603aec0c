/*
 * Tests password decoding and connection-string building, mostly as data-driven QTest pairs where
 * each `_data` slot supplies rows to the slot of the same name. The local `encode` helper produces
 * the text that `DecryptString` must turn back into the plain password. The server-kind tests
 * first write settings into the `TestFolder` configuration with `WriteIniString`, then check what
 * `GetConnString` builds from them. `RecordingSink` captures the messages reported while a
 * password fails to decode.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/data/ConnectionStrings.h"
#include "core/data/IniHelper.h"

#include <QDir>
#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {

/// The inverse of DecryptString, so tests can write passwords as an administrator would.
QString encode(const QString& plain, int seed, const QString& key)
{
    // The seed comes first as two upper-case hex digits, so seed 0x5C starts the output with "5C".
    QString out = QStringLiteral("%1").arg(seed, 2, 16, QLatin1Char('0')).toUpper();
    int previous = seed;
    int keyPos = 0;
    for (const QChar ch : plain) {
        // Positions run 1 to key.size() and then wrap, so key "AB" is used as 1, 2, 1, 2.
        keyPos = keyPos < key.size() ? keyPos + 1 : 1;
        const int code = ch.unicode();
        // Each character is chained to the previous output byte. For "A" with seed 0x0A and key
        // "K": 65 + 10 = 75, and 75 ^ 75 = 0, giving "00".
        int c = code + previous;
        // If the sum passes 255 or fails to exceed the previous byte, the value is wrapped
        // instead. For example, code 200 after 100 gives 300, which becomes 200 - 255 + 100 = 45.
        if (c > 255 || c <= previous)
            c = code - 255 + previous;
        const int v = c ^ key.at(keyPos - 1).unicode();
        out += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        // The encoded byte, not the plain code, chains into the next character. That is why "B"
        // after "A" gives 66 ^ 75 = 9, or "09".
        previous = v;
    }
    return out;
}

} // namespace

class TestConnStrings : public QObject {
    Q_OBJECT
private slots:
    void decrypt_data();
    void decrypt();
    void decrypt_badText_isConversionError_data();
    void decrypt_badText_isConversionError();
    void decrypt_roundTripsWithCyclingKey();
    void access_namesOurDatabaseFile();
    void serverKinds_data();
    void serverKinds();
    void serverKind_undecodablePassword_isReportedAndLeftEmpty();
};

void TestConnStrings::decrypt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    // seed 0x0A, key "K" (75): 0x00 ^ 75 = 75 > 10 gives 65 'A'; 0x09 ^ 75 = 66 > 0 gives 'B'.
    QTest::newRow("two characters") << "0A0009"
                                    << "K"
                                    << "AB";
    // 0x4B ^ 75 = 0 equals the previous value 0: code 255.
    QTest::newRow("code 255") << "0A004B"
                              << "K" << QString(QChar(255)).prepend(QLatin1Char('A'));
    // A first pair cut short by the end of the text is read as far as it goes.
    QTest::newRow("short first pair") << "0A0"
                                      << "K"
                                      << "A";
    // A trailing single digit after the first pair is not read.
    QTest::newRow("odd length") << "0A00094"
                                << "K"
                                << "AB";
    // Lower-case hexadecimal digits.
    QTest::newRow("lower case") << "0a0009"
                                << "K"
                                << "AB";
}

void TestConnStrings::decrypt()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, plain);
    // When decoding fails, QVERIFY2 prints the `Result`'s error text.
    const Result<QString> r = DecryptString(text, key);
    QVERIFY2(r.ok(), qPrintable(r.error()));
    QCOMPARE(r.value(), plain);
}

void TestConnStrings::decrypt_badText_isConversionError_data()
{
    QTest::addColumn<QString>("text");
    // A seed with no character pairs after it counts as a failure, the same as an empty text.
    QTest::newRow("single pair") << "0A";
    QTest::newRow("empty") << "";
    QTest::newRow("not hexadecimal") << "0AZZ";
    QTest::newRow("bad seed") << "G100";
}

void TestConnStrings::decrypt_badText_isConversionError()
{
    QFETCH(QString, text);
    const Result<QString> r = DecryptString(text, "K");
    QVERIFY(!r.ok());
    // Every bad row must fail as a conversion error, and its message must end with the fixed
    // hexadecimal-error wording.
    QCOMPARE(r.failure().kind, Failure::Kind::Conversion);
    QVERIFY(r.error().endsWith(QStringLiteral("不是有效的十六进制数。")));
}

void TestConnStrings::decrypt_roundTripsWithCyclingKey()
{
    const QString plain = QStringLiteral("S3cret&pass;word");
    // The 16-character password makes the two-letter key cycle eight times.
    QCOMPARE(DecryptString(encode(plain, 0x5C, "AB"), "AB").value(), plain);
    // An empty key means the built-in one.
    QCOMPARE(DecryptString(encode(plain, 0x11, kDefaultDecryptKey), QString()).value(), plain);
    // The built-in key has 13 characters, so the 16-character password also wraps around it.
    QCOMPARE(QString::fromLatin1(kDefaultDecryptKey).size(), 13);
}

void TestConnStrings::access_namesOurDatabaseFile()
{
    TestFolder folder;
    // The expected string uses the platform's native separators for the database path and the
    // built-in password, because no setting has been written yet.
    const QString expected =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
        QDir::toNativeSeparators(folder.paths().databaseFile()) +
        QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=\"mot&kev\";");
    QCOMPARE(GetConnString(folder.paths(), "access"), expected);
    // The password is a setting with the built-in value as default.
    QVERIFY(WriteIniString("Main", "DatabasePassword", "other", folder.config()));
    QVERIFY(GetConnString(folder.paths(), "access").endsWith(QStringLiteral("Password=\"other\";")));
    // Letter case counts for the local kind: "ACCESS" is no kind at all.
    QCOMPARE(GetConnString(folder.paths(), "ACCESS"), QString());
}

void TestConnStrings::serverKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("expected");
    // Each row names the INI section whose four settings the test writes. For server kinds the
    // kind is matched without regard to case, as the "MSSQL" and "Sybase_ODBC" rows show.
    QTest::newRow("mssql")
        << "mssql"
        << "mssql"
        << "Provider= SQLOLEDB.1; PassWord = pw;Persist Security Info = True; User ID = sa; "
           "Initial Catalog = receipts; Data Source = srv;";
    QTest::newRow("MSSQL is lowered")
        << "MSSQL"
        << "mssql"
        << "Provider= SQLOLEDB.1; PassWord = pw;Persist Security Info = True; User ID = "
           "sa; Initial Catalog = receipts; Data Source = srv;";
    QTest::newRow("sybase_oledb")
        << "sybase_oledb"
        << "sybase_oledb"
        << "Provider=Sybase.ASEOLEDBProvider;Data Source=srv;Password=pw;User ID=sa;"
           "Connect Timeout=60;";
    QTest::newRow("sybase_odbc") << "Sybase_ODBC"
                                 << "sybase_odbc"
                                 << "prodiver={Sybase ASE ODBC Driver};dsn=srv;uid=sa;pwd=pw";
    // A kind with no known format yields an empty string.
    QTest::newRow("unknown") << "oracle"
                             << "oracle"
                             << "";
}

void TestConnStrings::serverKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, section);
    QFETCH(QString, expected);
    TestFolder folder;
    QVERIFY(WriteIniString(section, "DataSource", "srv", folder.config()));
    QVERIFY(WriteIniString(section, "Database", "receipts", folder.config()));
    QVERIFY(WriteIniString(section, "UserID", "sa", folder.config()));
    // The password is stored encoded with the built-in key, so `GetConnString` must decode it back
    // to "pw".
    QVERIFY(WriteIniString(section, "Password", encode("pw", 0x33, kDefaultDecryptKey), folder.config()));
    QCOMPARE(GetConnString(folder.paths(), kind), expected);
}

void TestConnStrings::serverKind_undecodablePassword_isReportedAndLeftEmpty()
{
    TestFolder folder;
    RecordingSink sink;
    QVERIFY(WriteIniString("sybase_odbc", "DataSource", "srv", folder.config()));
    // "0A" is a seed alone, which fails decoding as in the bad-text rows. Because "UserID" was
    // never written, uid also comes out empty.
    QVERIFY(WriteIniString("sybase_odbc", "Password", "0A", folder.config()));
    QCOMPARE(GetConnString(folder.paths(), "sybase_odbc"),
             QStringLiteral("prodiver={Sybase ASE ODBC Driver};dsn=srv;uid=;pwd="));
    QCOMPARE(sink.messages.size(), 1);
    // Exactly one message is reported, and it is headed by the name of the failing function.
    QVERIFY(sink.messages.first().text.startsWith(QStringLiteral("函数名：DecryptString\r")));

    // A password of blanks only is not decoded at all.
    sink.clear();
    QVERIFY(WriteIniString("sybase_odbc", "Password", "   ", folder.config()));
    QVERIFY(GetConnString(folder.paths(), "sybase_odbc").endsWith(QStringLiteral("pwd=")));
    // No decode attempt means nothing is reported.
    QCOMPARE(sink.messages.size(), 0);
}

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestConnStrings)
#include "tst_connstrings.moc"
