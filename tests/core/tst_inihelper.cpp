#include "data/AppPaths.h"
#include "data/IniHelper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace lanshi;

class TestIniHelper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void missingFile_givesDefaults();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void namesIgnoreLetterCase();
    void bomAndChinese_roundTrip();
    void longValue_readUpTo2047Characters();
    void write_replacesOneValueAndKeepsEveryOtherLine();
    void write_addsKeyToItsSectionAndNewSectionsAtTheEnd();
    void write_blanksAroundValue_readBackUnchanged();
    void write_missingFolder_fails();
    void write_readOnlyFile_failsAndKeepsFile();
    void write_lineBreakInValue_isRefused();
    void unreadableFile_givesErrorResults();
    void resolveIniName_onlyMapsTheStandardName();

private:
    void writeRaw(const QByteArray& bytes);
    QByteArray readRaw() const;
    QTemporaryDir m_dir;
    QString m_file;
};

void TestIniHelper::init()
{
    m_file = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
    QFile::remove(m_file);
}

void TestIniHelper::writeRaw(const QByteArray& bytes)
{
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestIniHelper::readRaw() const
{
    QFile f(m_file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestIniHelper::missingFile_givesDefaults()
{
    QCOMPARE(ReadIniString("Main", "A", "dflt", m_file), QStringLiteral("dflt"));
    QCOMPARE(ReadIniInteger("Main", "A", 7, m_file), 7);
    QCOMPARE(ReadIniBool("Main", "A", true, m_file), true);
    QVERIFY(!QFile::exists(m_file));
}

void TestIniHelper::readInteger_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "42" << 42;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("hex") << "0x1F" << 31;
    QTest::newRow("hex capital X") << "0X10" << 16;
    QTest::newRow("0x alone is no number") << "0x" << 5;
    QTest::newRow("not a number") << "abc" << 5;
    QTest::newRow("empty") << "" << 5;
}

void TestIniHelper::readInteger()
{
    QFETCH(QString, stored);
    QFETCH(int, value);
    writeRaw("[Main]\nN=" + stored.toUtf8() + "\n");
    QCOMPARE(ReadIniInteger("Main", "N", 5, m_file), value);
}

void TestIniHelper::readBool_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("value");
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("word gives default true") << "yes" << true << true;
    QTest::newRow("word gives default false") << "yes" << false << false;
}

void TestIniHelper::readBool()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, value);
    writeRaw("[Main]\nB=" + stored.toUtf8() + "\n");
    QCOMPARE(ReadIniBool("Main", "B", defaultValue, m_file), value);
}

void TestIniHelper::namesIgnoreLetterCase()
{
    writeRaw("[main]\nreceiptnobeginnum = 0007\n");
    QCOMPARE(ReadIniString("MAIN", "ReceiptNOBeginNum", "", m_file), QStringLiteral("0007"));
    QVERIFY(WriteIniString("Main", "RECEIPTNOBEGINNUM", "0008", m_file));
    QCOMPARE(readRaw(), QByteArray("[main]\nreceiptnobeginnum=0008\n"));
    QVERIFY(WriteIniBool("Main", "Flag", true, m_file));
    QCOMPARE(ReadIniString("Main", "Flag", "", m_file), QStringLiteral("1"));
}

void TestIniHelper::bomAndChinese_roundTrip()
{
    writeRaw("\xEF\xBB\xBF[Main]\r\nReceiptNOPreCustom=澜石\r\nOther=x\r\n");
    QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", m_file), QStringLiteral("澜石"));
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "收据-", m_file));
    QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", m_file), QStringLiteral("收据-"));
    // BOM and CR LF line ends stay as the file had them.
    QCOMPARE(readRaw(), QByteArray("\xEF\xBB\xBF[Main]\r\nReceiptNOPreCustom=收据-\r\nOther=x\r\n"));
}

void TestIniHelper::longValue_readUpTo2047Characters()
{
    const QString value(3000, QLatin1Char('x'));
    QVERIFY(WriteIniString("Main", "Long", value, m_file));
    QCOMPARE(ReadIniString("Main", "Long", "", m_file), value.left(2047));
}

void TestIniHelper::write_replacesOneValueAndKeepsEveryOtherLine()
{
    const QByteArray before = "; settings\n[Main]\nA=1\n  B = two  \n\n[mssql]\nB=keep\n";
    writeRaw(before);
    QVERIFY(WriteIniString("Main", "B", "2", m_file));
    QCOMPARE(readRaw(), QByteArray("; settings\n[Main]\nA=1\nB=2\n\n[mssql]\nB=keep\n"));
    QCOMPARE(ReadIniString("mssql", "B", "", m_file), QStringLiteral("keep"));
}

void TestIniHelper::write_addsKeyToItsSectionAndNewSectionsAtTheEnd()
{
    writeRaw("[Main]\nA=1\n\n[Other]\nZ=9\n");
    QVERIFY(WriteIniInteger("Main", "C", 3, m_file));
    QVERIFY(WriteIniInteger("New", "D", 4, m_file));
    QCOMPARE(readRaw(), QByteArray("[Main]\nA=1\nC=3\n\n[Other]\nZ=9\n\n[New]\nD=4\n"));
}

void TestIniHelper::write_blanksAroundValue_readBackUnchanged()
{
    QVERIFY(WriteIniString("Main", "P", "  A ", m_file));
    QVERIFY(WriteIniString("Main", "Q", "\"quoted\"", m_file));
    QCOMPARE(ReadIniString("Main", "P", "", m_file), QStringLiteral("  A "));
    QCOMPARE(ReadIniString("Main", "Q", "", m_file), QStringLiteral("\"quoted\""));
}

void TestIniHelper::write_missingFolder_fails()
{
    const QString file = m_dir.filePath(QStringLiteral("no-such-folder/Config.ini"));
    QVERIFY(!WriteIniString("Main", "A", "1", file));
    QVERIFY(!WriteIniInteger("Main", "A", 1, file));
    QVERIFY(!WriteIniBool("Main", "A", true, file));
}

void TestIniHelper::write_readOnlyFile_failsAndKeepsFile()
{
    if (geteuid() == 0)
        QSKIP("root writes read-only files");
    writeRaw("[Main]\nA=1\n");
    QFile::setPermissions(m_file, QFile::ReadOwner);
    QVERIFY(!WriteIniString("Main", "A", "2", m_file));
    QCOMPARE(ReadIniString("Main", "A", "", m_file), QStringLiteral("1"));
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
}

void TestIniHelper::write_lineBreakInValue_isRefused()
{
    writeRaw("[Main]\nA=1\n");
    QVERIFY(!WriteIniString("Main", "A", "x\n[Evil]\nB=2", m_file));
    QCOMPARE(readRaw(), QByteArray("[Main]\nA=1\n"));
}

void TestIniHelper::unreadableFile_givesErrorResults()
{
    // A folder in place of the file cannot be read as one.
    QVERIFY(QDir().mkpath(m_file));
    QCOMPARE(ReadIniString("Main", "A", "dflt", m_file), QString());
    QCOMPARE(ReadIniInteger("Main", "A", 7, m_file), -1);
    QCOMPARE(ReadIniBool("Main", "A", true, m_file), false);
    QVERIFY(!WriteIniString("Main", "A", "1", m_file));
    QDir().rmdir(m_file);
}

void TestIniHelper::resolveIniName_onlyMapsTheStandardName()
{
    const AppPaths paths(m_dir.path());
    QCOMPARE(paths.resolveIniName("Data\\Config.ini"), QDir(m_dir.path()).filePath("Data/Config.ini"));
    QCOMPARE(paths.resolveIniName("data\\config.ini"), QStringLiteral("data\\config.ini"));
    QCOMPARE(paths.resolveIniName("other.ini"), QStringLiteral("other.ini"));
}

QTEST_APPLESS_MAIN(TestIniHelper)
#include "tst_inihelper.moc"
