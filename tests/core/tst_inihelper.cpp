/*
 * Exercises the INI read and write helpers, the removal of stale temporary copies, the
 * standard-name mapping of AppPaths and the printer offset store, all against real files in one
 * temporary folder. Each test function works on its own file named after it, which init deletes
 * first, so nothing is left over from an earlier test. writeRaw and readRaw put and take bytes
 * without going through the helpers, so tests can compare exact file contents. Reads are checked
 * for defaults, parsing, letter case and encodings; writes are checked for which bytes change,
 * when the file is replaced at all, and what failures leave behind.
 */
#include "core/data/AppPaths.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <sys/stat.h>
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
    void longValue_readUpTo2047Characters_andRefusedOnWrite();
    void write_replacesOneValueAndKeepsEveryOtherLine();
    void write_valueAlreadyStored_leavesTheFileAlone_data();
    void write_valueAlreadyStored_leavesTheFileAlone();
    void write_addsKeyToItsSectionAndNewSectionsAtTheEnd();
    void write_blanksAroundValue_readBackUnchanged();
    void write_missingFolder_fails();
    void write_readOnlyFile_failsAndKeepsFile();
    void write_lineBreakInValue_isRefused();
    void write_keepsUntouchedLinesByteForByte_data();
    void write_keepsUntouchedLinesByteForByte();
    void legacyGbkValue_readsAsChinese();
    void staleTemporaries_removedAtStart();
    void unreadableFile_givesErrorResults();
    void resolveIniName_onlyMapsTheStandardName();
    void printerOffset_anyPrinterNameReadsBackItsOwn_data();
    void printerOffset_anyPrinterNameReadsBackItsOwn();
    void printerOffset_storedValueThatIsNoOffset_isZero_data();
    void printerOffset_storedValueThatIsNoOffset_isZero();

private:
    void writeRaw(const QByteArray& bytes);
    QByteArray readRaw() const;
    // One temporary folder for the whole test object, deleted with it; every file the tests make
    // lives inside.
    QTemporaryDir m_dir;
    // Path of the file for the running test function, set anew by init before it runs.
    QString m_file;
};

void TestIniHelper::init()
{
    // Naming the file after the running function keeps the files of different functions apart
    // inside the shared folder.
    m_file = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
    QFile::remove(m_file);
}

void TestIniHelper::writeRaw(const QByteArray& bytes)
{
    QFile f(m_file);
    // A failed QVERIFY here is recorded, but it only returns from this helper, and the calling
    // test still runs its next step.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestIniHelper::readRaw() const
{
    QFile f(m_file);
    // A missing or unreadable file gives an empty array, which tests then compare like any other
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestIniHelper::missingFile_givesDefaults()
{
    QCOMPARE(ReadIniString("Main", "A", "dflt", m_file), QStringLiteral("dflt"));
    QCOMPARE(ReadIniInteger("Main", "A", 7, m_file), 7);
    QCOMPARE(ReadIniBool("Main", "A", true, m_file), true);
    // Reading a missing file must not create it.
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
    // The prefix alone, letters and an empty value are no number, so these rows expect the default
    // 5 that readInteger passes in.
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
    // Any nonzero number reads as true, so -1 does too.
    QTest::newRow("-1") << "-1" << false << true;
    // A word is no number, so the caller's default comes back whatever it is.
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
    // The write matches the existing key in any letter case and keeps the file's own spelling of
    // the section and key, as the next comparison shows, while the blanks around '=' go.
    QVERIFY(WriteIniString("Main", "RECEIPTNOBEGINNUM", "0008", m_file));
    QCOMPARE(readRaw(), QByteArray("[main]\nreceiptnobeginnum=0008\n"));
    QVERIFY(WriteIniBool("Main", "Flag", true, m_file));
    // WriteIniBool stores true as the text "1".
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

// The limit is 2047 characters: 3000 stored by hand read back as the first 2047, and a
// 2048-character write returns false and leaves the earlier value in place.
void TestIniHelper::longValue_readUpTo2047Characters_andRefusedOnWrite()
{
    // A file from elsewhere may hold a longer line: it reads cut short, as it always did.
    const QString value(3000, QLatin1Char('x'));
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Main]\nLong=" + value.toUtf8() + "\n");
    file.close();
    QCOMPARE(ReadIniString("Main", "Long", "", m_file), value.left(2047));

    // A value that would not read back whole is not written at all.
    QVERIFY(WriteIniString("Main", "Short", value.left(2047), m_file));
    QCOMPARE(ReadIniString("Main", "Short", "", m_file), value.left(2047));
    QVERIFY(!WriteIniString("Main", "Short", value.left(2048), m_file));
    QCOMPARE(ReadIniString("Main", "Short", "", m_file), value.left(2047));
}

void TestIniHelper::write_replacesOneValueAndKeepsEveryOtherLine()
{
    // The file holds a comment, a key padded with blanks, a blank line and a second section with a
    // key of the same name.
    const QByteArray before = "; settings\n[Main]\nA=1\n  B = two  \n\n[mssql]\nB=keep\n";
    writeRaw(before);
    QVERIFY(WriteIniString("Main", "B", "2", m_file));
    // Only B of [Main] is rewritten, without its blanks; the comment, the blank line and B of
    // [mssql] keep their bytes.
    QCOMPARE(readRaw(), QByteArray("; settings\n[Main]\nA=1\nB=2\n\n[mssql]\nB=keep\n"));
    QCOMPARE(ReadIniString("mssql", "B", "", m_file), QStringLiteral("keep"));
}

void TestIniHelper::write_valueAlreadyStored_leavesTheFileAlone_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after"); // empty: the file as it was, not replaced
    QTest::newRow("the stored value") << "B" << "0000042" << QByteArray();
    // C is stored in quotes, which the read removes, so " x " equals the stored value and the file
    // must not be touched.
    QTest::newRow("a value in quotes") << "C" << " x " << QByteArray();
    QTest::newRow("another value") << "B" << "0000043" << QByteArray("[Main]\nB=0000043\nC=\" x \"\n");
    // "42" and "0000042" are the same number but different text, so this write does replace the
    // file.
    QTest::newRow("the same digits, narrower") << "B" << "42" << QByteArray("[Main]\nB=42\nC=\" x \"\n");
    QTest::newRow("a new key") << "D" << "1" << QByteArray("[Main]\nB=0000042\nC=\" x \"\nD=1\n");
}

void TestIniHelper::write_valueAlreadyStored_leavesTheFileAlone()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    const QByteArray before = "[Main]\nB=0000042\nC=\" x \"\n";
    writeRaw(before);
    // A replaced file is a new file (written beside it and renamed over it): another inode.
    struct stat old {};
    // The file's inode is taken before the write so the test can tell a replaced file from one
    // left in place.
    QCOMPARE(::stat(QFile::encodeName(m_file).constData(), &old), 0);
    QVERIFY(WriteIniString("Main", key, value, m_file));
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(m_file).constData(), &now), 0);
    QCOMPARE(readRaw(), after.isEmpty() ? before : after);
    // The inode stays the same exactly in the rows whose file must stay as it was, and changes in
    // every row that writes.
    QCOMPARE(now.st_ino == old.st_ino, after.isEmpty());
    // Every row reads its own value back, including the quoted one, which comes back without its
    // quotes.
    QCOMPARE(ReadIniString("Main", key, "", m_file), value);
}

void TestIniHelper::write_addsKeyToItsSectionAndNewSectionsAtTheEnd()
{
    writeRaw("[Main]\nA=1\n\n[Other]\nZ=9\n");
    QVERIFY(WriteIniInteger("Main", "C", 3, m_file));
    QVERIFY(WriteIniInteger("New", "D", 4, m_file));
    // The new key goes after the last key of its section and before the blank line that ends it;
    // the new section comes last, after a blank line of its own.
    QCOMPARE(readRaw(), QByteArray("[Main]\nA=1\nC=3\n\n[Other]\nZ=9\n\n[New]\nD=4\n"));
}

void TestIniHelper::write_blanksAroundValue_readBackUnchanged()
{
    // Blanks at both ends and a value already wrapped in quotes must both read back exactly as
    // written.
    QVERIFY(WriteIniString("Main", "P", "  A ", m_file));
    QVERIFY(WriteIniString("Main", "Q", "\"quoted\"", m_file));
    QCOMPARE(ReadIniString("Main", "P", "", m_file), QStringLiteral("  A "));
    QCOMPARE(ReadIniString("Main", "Q", "", m_file), QStringLiteral("\"quoted\""));
    // U+FEFF starting a value (pasted from a file with a byte order mark) is part of the value.
    QVERIFY(WriteIniString("Main", "R", QStringLiteral("\uFEFF存根"), m_file));
    QCOMPARE(ReadIniString("Main", "R", "", m_file), QStringLiteral("\uFEFF存根"));
}

void TestIniHelper::write_missingFolder_fails()
{
    // The folder of this path does not exist, and all three write helpers must return false for
    // it.
    const QString file = m_dir.filePath(QStringLiteral("no-such-folder/Config.ini"));
    QVERIFY(!WriteIniString("Main", "A", "1", file));
    QVERIFY(!WriteIniInteger("Main", "A", 1, file));
    QVERIFY(!WriteIniBool("Main", "A", true, file));
}

void TestIniHelper::write_readOnlyFile_failsAndKeepsFile()
{
    // The effective user root can write a file without write permission, so the refusal could not
    // be seen.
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
    // A line break in the value would put new lines into the file, here a whole section with a
    // key; the write is refused as a whole and the file keeps every byte.
    QVERIFY(!WriteIniString("Main", "A", "x\n[Evil]\nB=2", m_file));
    QCOMPARE(readRaw(), QByteArray("[Main]\nA=1\n"));
}

void TestIniHelper::write_keepsUntouchedLinesByteForByte_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    // "澜石" in GBK, a stray byte that is no text in any encoding, and an old GBK section.
    const QByteArray gbk("\xC0\xBD\xCA\xAF");
    const QByteArray stray("\xFF");
    // The lines use CR LF, hold bytes that are no UTF-8, and end in a section whose name is those
    // bytes, so a write that decoded and re-encoded them would show in the comparison.
    const QByteArray legacy = "[Main]\r\nReceiptNOPreCustom=" + gbk + "\r\nNote=a" + stray + "b\r\n" +
                              "ReceiptNOBeginNum=0001\r\n\r\n[" + gbk + "]\r\nX=" + gbk + "\r\n";

    // Only the begin number changes, from 0001 to 2; every other byte stays, including the stray
    // one.
    QTest::newRow("value replaced between legacy lines")
        << legacy << "Main"
        << "ReceiptNOBeginNum"
        << QByteArray("[Main]\r\nReceiptNOPreCustom=" + gbk + "\r\nNote=a" + stray + "b\r\n" +
                      "ReceiptNOBeginNum=2\r\n\r\n[" + gbk + "]\r\nX=" + gbk + "\r\n");
    // The new key goes after the last key of [Main], before the blank line, with the CR LF its
    // neighbours use.
    QTest::newRow("key added to a legacy section")
        << legacy << "Main"
        << "StatShowStyle"
        << QByteArray("[Main]\r\nReceiptNOPreCustom=" + gbk + "\r\nNote=a" + stray + "b\r\n" +
                      "ReceiptNOBeginNum=0001\r\nStatShowStyle=2\r\n\r\n[" + gbk + "]\r\nX=" + gbk + "\r\n");
    // A new section is appended after a blank line, with CR LF like the rest of the file.
    QTest::newRow("section added after legacy lines") << legacy << "New"
                                                      << "K" << QByteArray(legacy + "\r\n[New]\r\nK=2\r\n");
    // The last line has no break and is rewritten without one, while the earlier LF and CR LF ends
    // stay as they are.
    QTest::newRow("mixed line ends and no final break")
        << QByteArray("[Main]\r\nA=" + gbk + "\nB=1") << "Main"
        << "B" << QByteArray("[Main]\r\nA=" + gbk + "\nB=2");
    // To add a key after a last line without a break, a break is first put after that line, and
    // the new line ends with a break of its own.
    QTest::newRow("key added after a last line without break")
        << QByteArray("[Main]\nA=" + stray) << "Main"
        << "C" << QByteArray("[Main]\nA=" + stray + "\nC=2\n");
}

void TestIniHelper::write_keepsUntouchedLinesByteForByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);

    writeRaw(before);
    // Every row writes the value "2" and then reads it back through the helpers.
    QVERIFY(WriteIniString(section, key, "2", m_file));
    QCOMPARE(readRaw(), after);
    QCOMPARE(ReadIniString(section, key, "", m_file), QStringLiteral("2"));
}

void TestIniHelper::legacyGbkValue_readsAsChinese()
{
    // The two keys hold differently encoded bytes, and each value is decoded on its own.
    writeRaw("[Main]\r\nReceiptNOPreCustom=\xC0\xBD\xCA\xAF\r\nUtf8=\xE6\xBE\x9C\r\n");
    // The UTF-8 value is checked before the skip, so this part runs on every Qt build.
    QCOMPARE(ReadIniString("Main", "Utf8", "", m_file), QStringLiteral("澜"));
    if (!QStringDecoder("GB18030").isValid())
        QSKIP("this Qt has no GB18030 decoder");
    QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", m_file), QStringLiteral("澜石"));
    // Writing a new value stores it in UTF-8.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "澜石-", m_file));
    // Only the rewritten line changes and is now in UTF-8; the line that was already UTF-8 keeps
    // its bytes.
    QCOMPARE(readRaw(), QByteArray("[Main]\r\nReceiptNOPreCustom=澜石-\r\nUtf8=\xE6\xBE\x9C\r\n"));
}

void TestIniHelper::staleTemporaries_removedAtStart()
{
    // A folder of its own, so the count of removed files covers only what this test makes there.
    const QDir dir(m_dir.filePath(QStringLiteral("stale")));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    const QString config = dir.filePath(QStringLiteral("Config.ini"));
    {
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\nA=1\n");
    }
    // A write killed before its commit leaves a copy named as Qt names a file's temporary copy
    // (where the file system has no unnamed temporary files, QSaveFile writes one of these).
    QString leftover;
    {
        // QTemporaryFile given a plain file name as its template appends a dot and six random
        // characters to it, the name a copy left by an interrupted write would have.
        QTemporaryFile copy(config);
        copy.setAutoRemove(false);
        QVERIFY(copy.open());
        copy.write("[Main]\nA=2\n");
        leftover = QFileInfo(copy.fileName()).fileName();
    }
    QVERIFY(leftover.startsWith("Config.ini."));

    // Files that only look alike stay.
    const QStringList others{"Config.ini.bak",   "Config.ini.abc",    "Config.ini.abcdefg",
                             "Other.ini.abcdef", "Config.ini.ab-def", "Data.db"};
    for (const QString& name : others) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(dir.mkpath(QStringLiteral("Config.ini.folder")));

    // Exactly one file, the leftover copy, is removed, and the real Config.ini keeps its value.
    QCOMPARE(RemoveStaleIniTemporaries(config), 1);
    QVERIFY(!QFile::exists(dir.filePath(leftover)));
    for (const QString& name : others)
        QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    QVERIFY(QFileInfo(dir.filePath("Config.ini.folder")).isDir());
    QCOMPARE(ReadIniString("Main", "A", "", config), QStringLiteral("1"));
    // A second run finds nothing more to remove and returns 0.
    QCOMPARE(RemoveStaleIniTemporaries(config), 0);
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
    // Only the exact spelling with a backslash maps to the Data folder under the given root,
    // written with a forward slash; other letter case and other names come back as given.
    QCOMPARE(paths.resolveIniName("Data\\Config.ini"), QDir(m_dir.path()).filePath("Data/Config.ini"));
    QCOMPARE(paths.resolveIniName("data\\config.ini"), QStringLiteral("data\\config.ini"));
    QCOMPARE(paths.resolveIniName("other.ini"), QStringLiteral("other.ini"));
}

void TestIniHelper::printerOffset_anyPrinterNameReadsBackItsOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("queue name") << "EPSON_LQ_630K";
    QTest::newRow("Chinese with blanks") << QStringLiteral("财务室 针式打印机");
    // Names holding characters the INI syntax, percent encoding or paths use, blanks at both ends,
    // or a leading byte order mark must still find their own entry.
    QTest::newRow("characters of the file's syntax") << "Office=Laser [2]; #3";
    QTest::newRow("percent signs") << "100%25 %41";
    QTest::newRow("blanks at both ends") << "  lp  ";
    QTest::newRow("network path") << "\\\\server\\printer";
    QTest::newRow("starting with a byte order mark") << QStringLiteral("\uFEFFtom");
}

void TestIniHelper::printerOffset_anyPrinterNameReadsBackItsOwn()
{
    QFETCH(QString, name);
    // Another printer is stored first, so the read must pick the right entry, and that entry must
    // keep its value through the second write.
    QVERIFY(WritePrinterOffset(m_file, QStringLiteral("其他打印机"), {9.0, 9.0}).ok());
    QVERIFY(WritePrinterOffset(m_file, name, {-1.5, 2.25}).ok());
    QCOMPARE(ReadPrinterOffset(m_file, name), (PrinterOffset{-1.5, 2.3}));
    QCOMPARE(ReadPrinterOffset(m_file, QStringLiteral("其他打印机")), (PrinterOffset{9.0, 9.0}));
    // A name one character longer has no entry and gives the zero offset.
    QCOMPARE(ReadPrinterOffset(m_file, name + "x"), PrinterOffset{});
}

void TestIniHelper::printerOffset_storedValueThatIsNoOffset_isZero_data()
{
    QTest::addColumn<QByteArray>("value");
    // Each row is not exactly two finite numbers separated by a comma, and each must read as the
    // zero offset.
    QTest::newRow("one number") << QByteArray("1.5");
    QTest::newRow("letters") << QByteArray("a,b");
    QTest::newRow("three numbers") << QByteArray("1,2,3");
    QTest::newRow("infinite") << QByteArray("inf,0");
}

void TestIniHelper::printerOffset_storedValueThatIsNoOffset_isZero()
{
    QFETCH(QByteArray, value);
    // Written straight into the section the offsets are read from, under the plain printer name
    // lp.
    writeRaw("[PrinterCalibration]\nlp=" + value + "\n");
    QCOMPARE(ReadPrinterOffset(m_file, "lp"), PrinterOffset{});
}

// No application object is created, since these tests lay out no text and need no fonts.
QTEST_APPLESS_MAIN(TestIniHelper)
#include "tst_inihelper.moc"
