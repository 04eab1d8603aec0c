/*
 * Writes damaged, truncated or foreign content into the test program folder's settings file,
 * receipt templates, logo and database file. It then checks that each read either goes on with
 * defaults and what is usable, or fails with a message naming the file and the reason. Each test
 * function gets a fresh TestFolder and RecordingSink from init, and storeReceipt puts one receipt
 * in the book for the printing tests. The helpers at the top build the inputs: a noisy PNG, a PNG
 * header claiming huge dimensions, and a line-by-line comparison proving that a settings write
 * kept the other lines.
 */
#include "ChildCheck.h"
#include "FileBytes.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/report/TemplateFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi;
using lanshi::test::readFile;
using lanshi::test::writeFile;
using lanshi::test::randomBytes;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {

// Name of the shipped template used as the good form in several tests; its file is this name plus
// .fr3.
const QString kThirds = QStringLiteral("三等分（固定行数）");

/// A PNG file of a noisy picture: big enough that half of it misses most of the picture.
QByteArray pngBytes()
{
    // Random pixels leave PNG compression little to gain, so the file stays large and half of it
    // loses most of the picture. Seed 7 makes the picture the same on every run.
    QImage picture(120, 60, QImage::Format_RGB32);
    QRandomGenerator generator(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, generator.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

/// The start of a PNG file whose header claims a picture of width × height: a decoder that
/// believed it would ask for gigabytes.
QByteArray pngHeaderClaiming(quint32 width, quint32 height)
{
    // PNG stores integers big-endian: 13 becomes 00 00 00 0D.
    const auto bigEndian = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // The IHDR type followed by its 13 data bytes: width, height and five fixed bytes.
    QByteArray chunk = "IHDR" + bigEndian(width) + bigEndian(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // Standard CRC-32 over the chunk type and data, bit by bit with the reflected polynomial, as
    // PNG requires. The mask 0u - (crc & 1u) is all ones when the low bit is set and zero
    // otherwise, so the XOR needs no branch. With a right CRC, a decoder gets past the header and
    // reads the claimed size.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : chunk) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // Signature, the chunk length 13, the chunk, its complemented CRC, then 64 zero bytes where
    // picture data would follow.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + chunk + bigEndian(~crc) +
           QByteArray(64, '\0');
}

/// The byte lines of a settings file: without the UTF-8 mark, and without the empty piece after a
/// final line break.
QList<QByteArray> byteLines(QByteArray bytes)
{
    // A leading UTF-8 mark is dropped so that files with and without it compare line by line;
    // keepsEveryLine checks the mark separately.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Lines keep any carriage return, so a CRLF line and an LF line with the same text differ byte
    // for byte.
    QList<QByteArray> lines = bytes.split('\n');
    // split returns at least one piece even for empty input, so a last piece always exists; an
    // empty input ends as no lines.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

/// True when the lines of before are all in after, byte for byte and in their order, and after
/// has at most `added` lines more.
bool keepsEveryLine(const QByteArray& before, const QByteArray& after, int added)
{
    const QList<QByteArray> old = byteLines(before);
    const QList<QByteArray> now = byteLines(after);
    // Greedy ordered match: each old line is searched for after the previous match. For old [a, b]
    // and now [a, x, b], both are found with one line added; for now [b, a], the search for b runs
    // off the end.
    qsizetype at = 0;
    for (const QByteArray& line : old) {
        while (at < now.size() && now.at(at) != line)
            ++at;
        if (at == now.size())
            return false;
        ++at;
    }
    // Besides the line bound, the UTF-8 mark must be kept or left out just as it was.
    return now.size() - old.size() <= added &&
           before.startsWith("\xEF\xBB\xBF") == after.startsWith("\xEF\xBB\xBF");
}

} // namespace

/// Files of the program folder that are damaged, cut short or of another kind: each read says
/// why in Chinese or goes on with what it can use, and nothing crashes.
class TestDamagedFiles : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before and cleanup after each test function and each data row, so every row
    // starts from a fresh folder and sink.
    void init();
    void cleanup();

    void settingsFile_readsWhatItCanAndAWriteKeepsTheRest_data();
    void settingsFile_readsWhatItCanAndAWriteKeepsTheRest();
    void template_damaged_isRefusedWithItsNameAndTheReason_data();
    void template_damaged_isRefusedWithItsNameAndTheReason();
    void template_partsItSkipsWithHugeNames_keepTheNoticesShort();
    void logo_thatIsNoPicture_printsWithoutIt_data();
    void logo_thatIsNoPicture_printsWithoutIt();
    void database_damaged_isNotOpenedAndSaysWhy_data();
    void database_damaged_isNotOpenedAndSaysWhy();

private:
    QString storeReceipt();
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<RecordingSink> m_sink;
    // PDFs from all rows go here, named by their data tag, for the life of the test object.
    QTemporaryDir m_out;
};

void TestDamagedFiles::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
}

void TestDamagedFiles::cleanup()
{
    m_folder.reset();
    m_sink.reset();
}

// Saves one receipt with number SK-0001, a single line and a total of 25.00. Returns the stored
// number, or an empty string when the book does not open or the save fails; callers check for
// that.
QString TestDamagedFiles::storeReceipt()
{
    Database db(m_folder->paths().databaseFile());
    if (!db.open())
        return {};
    EntryLines lines;
    lines[0] = {QStringLiteral("瓷砖"), QStringLiteral("箱"),    QStringLiteral("2"),
                QStringLiteral("12.5"), QStringLiteral("25.00"), QString()};
    ReceiptEntryHeader h;
    h.receiptNO = QStringLiteral("SK-0001");
    h.date = QDate(2015, 9, 13);
    h.time = QTime(10, 24);
    h.totalText = QStringLiteral("25.00");
    h.totalBigText = AmountToCapitals(25);
    const Result<SavedReceipt> saved = AddReceipt(db, {m_folder->config(), h.date}, h, lines);
    return saved ? saved->header.receiptNO : QString();
}

// ---------------------------------------------------------------------------------------------
// The settings file

void TestDamagedFiles::settingsFile_readsWhatItCanAndAWriteKeepsTheRest_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("showStyle"); // what StatShowStyle reads; 0 is its default

    // Each row pairs the file content with the StatShowStyle a read must give: the written value
    // where [Main] still reads, 0 where it does not.
    QTest::newRow("random bytes") << randomBytes(8192, 20151) << 0;
    QTest::newRow("random bytes after a good section")
        << QByteArray("[Main]\r\nStatShowStyle=4\r\n") + randomBytes(4096, 20152) << 4;
    // "澜" is E6 BE 9C in UTF-8; the file ends inside it.
    QTest::newRow("cut inside a character")
        << QByteArray("[Main]\nStatShowStyle=3\nReceiptNOPreCustom=\xE6\xBE", 43) << 3;
    QTest::newRow("a lone lead byte before the section")
        << QByteArray("\xE6\n[Main]\nStatShowStyle=2\n") << 2;
    QTest::newRow("one line of 1 MB") << QByteArray(1 << 20, 'x') << 0;
    QTest::newRow("one entry of 1 MB")
        << QByteArray("[Main]\nStatShowStyle=5\nNote=") + QByteArray(1 << 20, 'y') << 5;
    // A run of a million nines fits no integer, so the default 0 is wanted.
    QTest::newRow("a value of 1 MB that is no number")
        << QByteArray("[Main]\nStatShowStyle=") + QByteArray(1 << 20, '9') + '\n'
        << 0;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[Main]\r\nStatShowStyle=2\r\n") << 2;
    QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << 0;
    // With the mark twice, the second mark stays in the first line, so [Main] is not read and the
    // default holds.
    QTest::newRow("UTF-8 mark twice") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Main]\nStatShowStyle=2\n") << 0;
    const QString text = QStringLiteral("[Main]\r\nStatShowStyle=2\r\n");
    // The string's UTF-16 code units after an FF FE mark; 0 is wanted, so no section is read from
    // it.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with its mark") << utf16 << 0;
    // The length 25 keeps the zero bytes in: 8 bytes for [Main], its zero and break, 15 for
    // StatShowStyle=1, then a zero and a break.
    QTest::newRow("zero bytes in lines") << QByteArray("[Main]\0\nStatShowStyle=1\0\n", 25) << 1;
}

void TestDamagedFiles::settingsFile_readsWhatItCanAndAWriteKeepsTheRest()
{
    QFETCH(QByteArray, content);
    QFETCH(int, showStyle);
    const QString ini = m_folder->config();
    QVERIFY(writeFile(ini, content));

    // Whatever the file holds: the values it gives, the defaults for what it does not.
    QCOMPARE(ReadSetting(ini, Settings::StatShowStyle), showStyle);
    // Keys the file never holds must give their defaults, whatever else it contains.
    QCOMPARE(ReadSetting(ini, Settings::ReceiptListFilter), 0);
    QCOMPARE(ReadSetting(ini, Settings::StatReceiptDate), true);
    QCOMPARE(ReadSetting(ini, Settings::PrintCopyNames), QString());
    QCOMPARE(ReadPrinterOffset(ini, QStringLiteral("票据打印机")), PrinterOffset{});

    // A write changes what it must and keeps every other line as it was.
    QVERIFY(WriteSetting(ini, Settings::ReceiptTemplateIndex, 6).ok());
    const QByteArray once = readFile(ini);
    // Every original line survives, in its order, with at most three lines added.
    QVERIFY(keepsEveryLine(content, once, 3));
    QCOMPARE(ReadSetting(ini, Settings::ReceiptTemplateIndex), 6);
    QCOMPARE(ReadSetting(ini, Settings::StatShowStyle), showStyle);

    // A second write of the same key changes only its line.
    QVERIFY(WriteSetting(ini, Settings::ReceiptTemplateIndex, 7).ok());
    const QByteArray twice = readFile(ini);
    // Writing 7 over 6 changes one digit, so the size is unchanged; a repeated key or section
    // would have grown the file.
    QCOMPARE(twice.size(), once.size());
    QCOMPARE(ReadSetting(ini, Settings::ReceiptTemplateIndex), 7);
    QVERIFY(m_sink->messages.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Receipt templates

void TestDamagedFiles::template_damaged_isRefusedWithItsNameAndTheReason_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // a part of the reason

    const TestFolder shipped;
    // Read from a separately made folder, so the good template is the shipped one, untouched by
    // any row.
    const QByteArray good = readFile(QDir(shipped.paths().templateDir()).filePath(kThirds + ".fr3"));
    QVERIFY(good.contains("TfrxReportPage"));
    QTest::newRow("random bytes") << randomBytes(12000, 3013) << "不是有效的 XML";
    QTest::newRow("cut halfway") << good.left(good.size() / 2) << "文件不完整";
    QTest::newRow("zero bytes") << QByteArray() << "文件是空的";
    QTest::newRow("XML of another kind")
        << QByteArray(
               R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg"><rect width="5"/></svg>)")
        << "这不是收据模板";
    // 100000 levels of nesting, to be refused with a reason about nesting.
    QByteArray deep = "<TfrxReport>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    deep += "</TfrxReport>";
    QTest::newRow("nested 100000 deep") << deep << "嵌套";
    // Entity a is 16 characters, and each of b to l is eight copies of the one before. &l; would
    // therefore expand to 16 × 8^11 = 137438953472 characters. The reason wanted is the
    // invalid-XML one.
    QByteArray entities = R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY a "aaaaaaaaaaaaaaaa">)";
    for (int i = 1; i < 12; ++i)
        entities += QStringLiteral(R"(<!ENTITY %1 "&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;">)")
                        .arg(QChar('a' + i))
                        .arg(QChar('a' + i - 1))
                        .toLatin1();
    entities += "]><TfrxReport Version=\"&l;\"/>";
    QTest::newRow("entities that expand to gigabytes") << entities << "不是有效的 XML";
    QByteArray hugeNumber = good;
    // 8 << 20 is 8 MiB of digits put in front of the PaperWidth value.
    hugeNumber.replace("PaperWidth=\"", "PaperWidth=\"" + QByteArray(8 << 20, '7'));
    QTest::newRow("a number of 8 MB digits") << hugeNumber << "PaperWidth";
    // Names from the file are quoted in the reason: a message box must not be megabytes long.
    QByteArray hugeName = good;
    // Adds a Tag attribute of 8 MiB and makes the width start with x, so it is no number; the page
    // name also grows by 8 MiB. The reason must still name PaperWidth and stay under 300
    // characters.
    hugeName.replace("PaperWidth=\"", "Tag=\"" + QByteArray(8 << 20, 'N') + "\" PaperWidth=\"x");
    hugeName.replace("<TfrxReportPage Name=\"", "<TfrxReportPage Name=\"" + QByteArray(8 << 20, 'N'));
    QTest::newRow("a page name of 8 MB, a bad width") << hugeName << "PaperWidth";
    QTest::newRow("a root element name of 4000 characters") << "<" + QByteArray(4000, 'R') + "/>"
                                                            << "这不是收据模板";
    // 33 << 20 spaces take the file past the 32 MB limit.
    QTest::newRow("larger than 32 MB") << QByteArray("<TfrxReport ") + QByteArray(33 << 20, ' ') + "/>"
                                       << "文件大于 32 MB";
}

void TestDamagedFiles::template_damaged_isRefusedWithItsNameAndTheReason()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString name = QStringLiteral("坏模板");
    QVERIFY(writeFile(QDir(m_folder->paths().templateDir()).filePath(name + ".fr3"), content));
    // A stored receipt is needed so that printing goes as far as opening the template.
    const QString number = storeReceipt();
    QVERIFY(!number.isEmpty());

    Database db(m_folder->paths().databaseFile());
    QVERIFY(db.open());
    const QString pdf = m_out.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    const Status printed = PrintReceiptsToPdf(db, m_folder->paths(), {number}, name, pdf);
    QVERIFY(!printed);
    const QString message = printed.error();
    // The message names the file, then gives the reason inside full-width parentheses that close
    // it.
    const QString start = QStringLiteral("收据模板无法打开: ") + name + QStringLiteral(".fr3（");
    QVERIFY2(message.startsWith(start) && message.endsWith(QStringLiteral("）")),
             qPrintable(message.left(300)));
    QVERIFY2(message.contains(reason), qPrintable(message.left(300)));
    // Names quoted from the file must not make the message long: it stays under 300 characters.
    QVERIFY2(message.size() < 300, qPrintable(message.left(300)));
    // A refused print leaves no PDF behind.
    QVERIFY(!QFile::exists(pdf));
    // The paper of a template that cannot be read is the model form's.
    QCOMPARE(TemplatePageSize(m_folder->paths(), name), QSizeF(218, 130));
    QVERIFY(m_sink->messages.isEmpty());
}

void TestDamagedFiles::template_partsItSkipsWithHugeNames_keepTheNoticesShort()
{
    // An object of a kind the program does not draw and an expression it does not know, each with
    // a name of 1 MB: the receipt prints, and the preview's notice line stays a line.
    const QString folder = m_folder->paths().templateDir();
    QByteArray form = readFile(QDir(folder).filePath(kThirds + ".fr3"));
    const qsizetype memo = form.indexOf("<TfrxMemoView");
    QVERIFY(memo > 0);
    // Both parts go in before the first memo view: an object of the TfrxGaugeView kind with a 1
    // MiB name, and a memo whose text is a bracketed expression of 1 MiB.
    form.insert(
        memo,
        "<TfrxGaugeView Name=\"" + QByteArray(1 << 20, 'G') +
            "\" Left=\"0\" Top=\"0\" Width=\"5\" "
            "Height=\"5\"/><TfrxMemoView Name=\"Unknown\" Left=\"0\" Top=\"0\" Width=\"5\" Height=\"5\" "
            "Text=\"[" +
            QByteArray(1 << 20, 'E') + "]\"/>");
    QVERIFY(writeFile(QDir(folder).filePath("长名称.fr3"), form));
    const QString number = storeReceipt();
    Database db(m_folder->paths().databaseFile());
    QVERIFY(db.open());
    const Result<report::ReportDocument> document =
        LayoutReceipts(db, m_folder->paths(), {number}, QStringLiteral("长名称"));
    QVERIFY2(document.ok(), qPrintable(document.error().left(300)));
    // One notice for each skipped part, each under 100 characters however long the names are.
    QCOMPARE(document->notices.size(), 2);
    for (const QString& notice : document->notices)
        QVERIFY2(notice.size() < 100, qPrintable(notice.left(300)));
}

// ---------------------------------------------------------------------------------------------
// The logo

void TestDamagedFiles::logo_thatIsNoPicture_printsWithoutIt_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder"); // a folder of the logo's name instead of a file

    const QByteArray png = pngBytes();
    // Proves the whole PNG decodes, so only the damage makes each row fail.
    QVERIFY(!QImage::fromData(png).isNull());
    QTest::newRow("text") << QByteArray("这不是图片\r\n") << false;
    QTest::newRow("PNG cut halfway") << png.left(png.size() / 2) << false;
    // 33 bytes: the 8-byte signature and the 25-byte IHDR chunk (length, type, 13 data bytes,
    // CRC), with no picture data.
    QTest::newRow("PNG header only") << png.left(33) << false;
    QTest::newRow("zero bytes") << QByteArray() << false;
    // 60000 × 60000 is 3.6 billion pixels.
    QTest::newRow("PNG claiming 60000 x 60000") << pngHeaderClaiming(60000, 60000) << false;
    QTest::newRow("a folder") << QByteArray() << true;
}

void TestDamagedFiles::logo_thatIsNoPicture_printsWithoutIt()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    const QString logo = QDir(m_folder->paths().dataDir()).filePath(QStringLiteral("logo.png"));
    // A folder named logo.png is a path that exists but cannot be read as a file.
    if (folder)
        QVERIFY(QDir().mkpath(logo));
    else
        QVERIFY(writeFile(logo, content));
    const QString number = storeReceipt();
    QVERIFY(!number.isEmpty());

    Database db(m_folder->paths().databaseFile());
    QVERIFY(db.open());
    PrintSettings settings = LoadPrintSettings(db).value();
    // Points the print settings at the damaged logo, by a path relative to the program folder.
    settings.logo = QStringLiteral("Data/logo.png");
    QVERIFY(SavePrintSettings(db, settings).ok());

    // The data the template is filled with has no picture rather than a broken one.
    const Result<StoredReceipt> receipt = LoadReceipt(db, number);
    QVERIFY(receipt.ok());
    const QImage picture = ReceiptReportData(receipt.value(), settings, m_folder->paths()).image("PicLogo");
    // No larger than the 120 × 60 = 7200 pixels of the real picture, so a claimed 60000 × 60000
    // never becomes an image.
    QVERIFY(picture.isNull() || picture.width() * qint64(picture.height()) <= 120 * 60);

    const QString pdf = m_out.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    const Status printed = PrintReceiptsToPdf(db, m_folder->paths(), {number}, kThirds, pdf);
    QVERIFY2(printed.ok(), qPrintable(printed.error()));
    // The print still succeeds and writes a PDF, without the logo.
    QVERIFY(readFile(pdf).startsWith("%PDF"));
    QVERIFY(m_sink->messages.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The database file

void TestDamagedFiles::database_damaged_isNotOpenedAndSaysWhy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    // Each damage name is acted on in the test below; reason is a part of the expected open error.
    QTest::newRow("a folder") << "folder"
                              << "数据库文件无法读取";
    QTest::newRow("unreadable (chmod 000) for a clerk") << "unreadable"
                                                        << "数据库文件无法读取";
    QTest::newRow("empty") << "empty"
                           << "不是澜石票据助手的数据库";
    QTest::newRow("random bytes") << "random"
                                  << "不是有效的数据库";
    QTest::newRow("SQLite header, then random bytes") << "header"
                                                      << "不是";
    QTest::newRow("read-only for a clerk") << "readonly"
                                           << "数据库文件是只读的";
}

void TestDamagedFiles::database_damaged_isNotOpenedAndSaysWhy()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    const QString file = m_folder->paths().databaseFile();
    // The book the folder was made with, kept to build the damaged copies; the check proves a real
    // SQLite file was there.
    const QByteArray good = readFile(file);
    QVERIFY(good.startsWith("SQLite format 3"));
    // Removed so that each branch starts from no file.
    QVERIFY(QFile::remove(file));
    bool asClerk = false;
    if (damage == "folder") {
        QVERIFY(QDir().mkpath(file));
    } else if (damage == "unreadable" || damage == "readonly") {
        QVERIFY(writeFile(file, good));
        // readonly leaves read for owner and others; unreadable leaves no permission at all.
        QVERIFY(QFile::setPermissions(file, damage == "readonly" ? QFile::ReadOwner | QFile::ReadOther
                                                                 : QFile::Permissions()));
        // Hands the folder to an ordinary account; the check then runs in a child process as that
        // account.
        QVERIFY(test::GiveToOrdinaryAccount(m_folder->paths().programDir()));
        asClerk = true;
    } else if (damage == "empty") {
        QVERIFY(writeFile(file, {}));
    } else if (damage == "random") {
        QVERIFY(writeFile(file, randomBytes(good.size(), 99)));
    } else if (damage == "half") {
        QVERIFY(writeFile(file, good.left(good.size() / 2)));
    } else {
        // The header row: the first 16 bytes of the real file, then random bytes for the rest.
        QVERIFY(writeFile(file, good.left(16) + randomBytes(good.size() - 16, 98)));
    }
    // Snapshot of the damaged bytes, to show that the failed open wrote nothing.
    const QByteArray before = QFileInfo(file).isFile() ? readFile(file) : QByteArray();

    // Returns an empty string on the wanted result, otherwise the text of what went wrong, so the
    // answer can come back from a child process. The open must fail, its error must hold both the
    // reason and the file name Data.db, and the database must not be left open.
    const auto check = [&]() -> QString {
        Database db(file);
        if (db.open())
            return QStringLiteral("opened");
        if (!db.openError().contains(reason) || !db.openError().contains(QStringLiteral("Data.db")))
            return db.openError();
        if (db.isOpen())
            return QStringLiteral("left open");
        return {};
    };
    const QString failed = asClerk ? test::RunInChild(check, test::ChildAccount::Ordinary) : check();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // Nothing was written into the file, and nothing made beside it.
    if (QFileInfo(file).isFile()) {
        // Owner read and write are restored so the test can read the file back, including in the
        // unreadable row.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(readFile(file), before);
    }
    // No -wal file may appear beside the database.
    QVERIFY(!QFile::exists(file + "-wal"));
    QVERIFY(m_sink->messages.isEmpty());
}

QTEST_MAIN(TestDamagedFiles)
#include "tst_damagedfiles.moc"
