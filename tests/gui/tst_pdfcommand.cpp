/*
 * Runs the built program as a separate process, with every display variable removed, the way a
 * script would call it. The test then checks the exit code, the standard error or output text, and
 * the PDF's text as extracted by pdftotext. initTestCase copies the program into a TestFolder's
 * program directory and stores PDF-001 and PDF-002 once in its database. The local tests share
 * that folder and its settings file, so a test that changes a setting resets it before returning.
 * The server tests build their own TestFolder, program copy and ServerDatabase. runProgram is the
 * single way a test starts the program; it keeps a timeout (-100) and a crash (-200) apart from
 * the program's own codes 0, 1 and 2.
 */
#include "ServerDatabase.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/money/Money.h"
#include "core/receipts/ReceiptStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace lanshi;
using lanshi::test::ServerDatabase;
using lanshi::test::TestFolder;

/// The program run as a script runs it: "--pdf … --template … --output …" from its own Data/,
/// without a display.
class TestPdfCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void twoReceipts_oneAfterTheOther_inOnePdf();
    void copies_oneLabelledCopyPerName_fromTheOptionOrTheSettings();
    void refusals_data();
    void refusals();
    void helpAndVersion_printInChinese_withoutADisplay_data();
    void helpAndVersion_printInChinese_withoutADisplay();
    void serverBook_namedInTheSettings_isTheOnePrinted();
    void bookCopy_toTheServerAndBack_fromTheCommandLine();

private:
    // Uses m_program unless program names another copy; errorOutput is left unchanged when the run
    // times out.
    int runProgram(const QStringList& arguments, QString* errorOutput, QString* output = nullptr,
                   const QString& program = {});
    // Stores one receipt with a single line of quantity 1, whose price, amount and total all equal
    // price.
    void store(const Database& db, const QString& config, const QString& number, double price);

    // Created once in initTestCase and shared by every test that does not build its own folder.
    std::unique_ptr<TestFolder> m_folder;
    QString m_program;
};

void TestPdfCommand::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    // The program reads the Data/ folder beside itself.
    m_program = QDir(m_folder->paths().programDir()).filePath("lanshi-receipt");
    // LANSHI_PROGRAM gives the path of the built program; the copy has to sit beside the folder's
    // Data to use it.
    QVERIFY(QFile::copy(QStringLiteral(LANSHI_PROGRAM), m_program));
    // Written before any receipt is stored, because store passes this settings file to AddReceipt.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", m_folder->config()));
    Database db(m_folder->paths().databaseFile());
    QVERIFY(db.open());
    // Two receipts, priced 12.5 and 80, that the PDF and refusal tests refer to by number.
    store(db, m_folder->config(), QStringLiteral("PDF-001"), 12.5);
    store(db, m_folder->config(), QStringLiteral("PDF-002"), 80);
}

void TestPdfCommand::cleanupTestCase()
{
    m_folder.reset();
}

void TestPdfCommand::store(const Database& db, const QString& config, const QString& number, double price)
{
    EntryLines lines;
    lines[0] = {QStringLiteral("瓷砖"), QStringLiteral("箱"), QStringLiteral("1"),
                MoneyText(price),       MoneyText(price),     QString()};
    ReceiptEntryHeader h;
    h.receiptNO = number;
    h.date = QDate(2015, 9, 13);
    h.time = QTime(9, 0);
    h.totalText = MoneyText(price);
    // The total in capitals is derived from the same price as the numeric total, so the two agree.
    h.totalBigText = AmountToCapitals(price);
    const Result<SavedReceipt> saved = AddReceipt(db, {config, h.date}, h, lines);
    // QVERIFY2 prints the store's error text if the receipt was not saved.
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
}

int TestPdfCommand::runProgram(const QStringList& arguments, QString* errorOutput, QString* output,
                               const QString& program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display of any kind: the command must not need one.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(program.isEmpty() ? m_program : program, arguments);
    // Sixty seconds without exit counts as a hang and returns -100 without reading any output.
    if (!process.waitForFinished(60000))
        return -100;
    *errorOutput = QString::fromUtf8(process.readAllStandardError());
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    // A crash is reported as -200, so only a normal exit returns the program's own code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -200;
}

void TestPdfCommand::twoReceipts_oneAfterTheOther_inOnePdf()
{
    const QString pdf = QDir(m_folder->paths().programDir()).filePath("两张收据.pdf");
    QString errors;
    // Both numbers follow one --pdf, so one run must print both receipts into the same file.
    const int code = runProgram(
        {"--pdf", "PDF-001", "PDF-002", "--template", QStringLiteral("三等分（固定行数）"), "--output", pdf},
        &errors);
    QCOMPARE(code, 0);
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    // pdftotext puts a form feed after each page; SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    QVERIFY(pages.at(0).contains("PDF-001"));
    // The first page holds only the first receipt, so the second starts on a page of its own.
    QVERIFY(!pages.at(0).contains("PDF-002"));
    QVERIFY(pages.at(1).contains("PDF-002"));
}

void TestPdfCommand::copies_oneLabelledCopyPerName_fromTheOptionOrTheSettings()
{
    const QString pdf = QDir(m_folder->paths().programDir()).filePath("分联.pdf");
    const QStringList base{"--pdf",    "PDF-001", "--template", QStringLiteral("三等分（固定行数）"),
                           "--output", pdf};
    // Rereads the same output file after each run; a missing or unreadable file gives an empty
    // page list.
    auto pages = [&] {
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    };
    QString errors;
    QCOMPARE(
        runProgram(base + QStringList{"--copies", QStringLiteral("第一联 存根，第二联 客户,第三联 财务")},
                   &errors),
        0);
    QStringList printed = pages();
    QCOMPARE(printed.size(), 3);
    QVERIFY2(printed.at(0).contains(QStringLiteral("第一联 存根")), qPrintable(printed.at(0)));
    QVERIFY(printed.at(1).contains(QStringLiteral("第二联 客户")));
    QVERIFY(printed.at(2).contains(QStringLiteral("第三联 财务")));

    // Without the option: the names of the print settings, as the window prints them.
    QVERIFY(WriteIniString("Print", "CopyNames", QStringLiteral("存根,客户"), m_folder->config()));
    QCOMPARE(runProgram(base, &errors), 0);
    printed = pages();
    QCOMPARE(printed.size(), 2);
    QVERIFY(printed.at(1).contains(QStringLiteral("客户")));
    // Cleared again because later tests in this shared folder would otherwise print these copies
    // too.
    QVERIFY(WriteIniString("Print", "CopyNames", QString(), m_folder->config()));
}

void TestPdfCommand::refusals_data()
{
    // Exit code 1 marks a complete command that failed; 2 marks a command line that is incomplete
    // or malformed.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString thirds = QStringLiteral("三等分（固定行数）");
    QTest::newRow("unknown receipt") << QStringList{"--pdf", "NO-SUCH",  "--template",
                                                    thirds,  "--output", "x.pdf"}
                                     << 1 << QStringLiteral("收据“NO-SUCH”不存在");
    QTest::newRow("missing template")
        << QStringList{"--pdf", "PDF-001", "--template", "无此模板", "--output", "x.pdf"} << 1
        << QStringLiteral("收据模板不存在: 无此模板");
    // A template name that climbs out of the template folder is refused as missing.
    QTest::newRow("template name leaving the folder")
        << QStringList{"--pdf", "PDF-001", "--template", "../Template/" + thirds, "--output", "x.pdf"} << 1
        << QStringLiteral("收据模板不存在: ../Template/");
    // The message names the file by its name alone, since a path ending in x.pdf would not contain
    // ": x.pdf".
    QTest::newRow("unwritable file") << QStringList{"--pdf", "PDF-001",  "--template",
                                                    thirds,  "--output", "/no/such/folder/x.pdf"}
                                     << 1 << QStringLiteral("PDF 文件无法写入: x.pdf");
    // --pdf followed directly by another option has no number, so the usage text is printed with
    // code 2.
    QTest::newRow("no number") << QStringList{"--pdf", "--template", thirds, "--output", "x.pdf"} << 2
                               << QStringLiteral("用法:");
    QTest::newRow("no template") << QStringList{"--pdf", "PDF-001", "--output", "x.pdf"} << 2
                                 << QStringLiteral("缺少 --template");
    QTest::newRow("no output") << QStringList{"--pdf", "PDF-001", "--template", thirds} << 2
                               << QStringLiteral("缺少 --output");
    const QStringList complete{"--pdf", "PDF-001", "--template", thirds, "--output", "x.pdf"};
    QTest::newRow("--data without its folder")
        << complete + QStringList{"--data"} << 2 << QStringLiteral("--data 后面缺少数据文件夹。");
    // m_program is a file, so a folder below it cannot exist; the command fails with 1 rather than
    // quietly using the Data folder beside the program. Data functions run after initTestCase, so
    // m_program is already set.
    QTest::newRow("--data below a file: never the Data beside the program instead")
        << complete + QStringList{"--data", m_program + "/账本"} << 1
        << QStringLiteral("无法使用数据文件夹“%1/账本”：“%1”是一个文件，不是文件夹。").arg(m_program);
    // This copy of the program has no shipped files beside it to fill a new folder with.
    QTest::newRow("--data on a new folder, nothing shipped")
        << complete + QStringList{"--data", QDir(m_folder->paths().programDir()).filePath("新账本")} << 1
        << QStringLiteral("找不到程序自带的数据");
}

void TestPdfCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QString errors;
    // The exit code and the stderr text are checked separately; QVERIFY2 prints all of stderr when
    // the message is missing.
    QCOMPARE(runProgram(arguments, &errors), exitCode);
    QVERIFY2(errors.contains(message), qPrintable(errors));
}

void TestPdfCommand::serverBook_namedInTheSettings_isTheOnePrinted()
{
    // A program folder whose settings name a book on the tests' server: the receipt is printed
    // from there, and the folder's own file, which does not hold it, is not read.
    ServerDatabase server;
    // createBook sets up the server database the receipt is stored into.
    QVERIFY2(server.isValid() && server.createBook(), qPrintable(server.error()));
    TestFolder counter;
    QVERIFY(counter.isValid());
    const QString program = QDir(counter.paths().programDir()).filePath("lanshi-receipt");
    // A separate program copy, so it reads this folder's settings and not those of the shared
    // folder.
    QVERIFY(QFile::copy(QStringLiteral(LANSHI_PROGRAM), program));
    const QString ini = counter.config();
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", ini));
    {
        Database db(server.connection());
        QVERIFY2(db.open(), qPrintable(db.openError()));
        store(db, ini, QStringLiteral("SRV-001"), 45.5);
    }
    const ServerConnection& book = server.connection();
    // Database Kind set to postgresql, together with the postgresql section, makes the program
    // read the server book.
    QVERIFY(WriteIniString("Database", "Kind", "postgresql", ini));
    QVERIFY(WriteIniString("postgresql", "Host", book.host, ini));
    QVERIFY(WriteIniInteger("postgresql", "Port", book.port, ini));
    QVERIFY(WriteIniString("postgresql", "Database", book.database, ini));
    QVERIFY(WriteIniString("postgresql", "UserID", book.user, ini));
    QVERIFY(WriteIniString("postgresql", "SslMode", "disable", ini));
    const QString pdf = QDir(counter.paths().programDir()).filePath("server.pdf");
    const QStringList arguments{"--pdf",    "SRV-001", "--template", QStringLiteral("三等分（固定行数）"),
                                "--output", pdf};
    QString errors;
    QCOMPARE(runProgram(arguments, &errors, nullptr, program), 0);
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains("SRV-001"));

    // A server that does not answer: the command says which and why, and prints nothing.
    QVERIFY(WriteIniString("postgresql", "Host", "127.0.0.1", ini));
    QVERIFY(WriteIniInteger("postgresql", "Port", 1, ini));
    // Removing the earlier PDF makes the exists check at the end prove that a failed run writes no
    // file.
    QVERIFY(QFile::remove(pdf));
    QCOMPARE(runProgram(arguments, &errors, nullptr, program), 1);
    // The error names the host, port and database it could not reach.
    QVERIFY2(errors.contains(QStringLiteral("无法连接数据库服务器 127.0.0.1:1/%1").arg(book.database)),
             qPrintable(errors));
    QVERIFY(!QFile::exists(pdf));
}

void TestPdfCommand::bookCopy_toTheServerAndBack_fromTheCommandLine()
{
    // A counter's book moves to an empty database on the server, and comes back into a new file.
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    TestFolder counter;
    QVERIFY(counter.isValid());
    const QString program = QDir(counter.paths().programDir()).filePath("lanshi-receipt");
    QVERIFY(QFile::copy(QStringLiteral(LANSHI_PROGRAM), program));
    const QString ini = counter.config();
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", ini));
    {
        // The receipts go into the folder's local database file, the source of the copy.
        Database db(counter.paths().databaseFile());
        QVERIFY(db.open());
        store(db, ini, QStringLiteral("MOV-001"), 12.5);
        store(db, ini, QStringLiteral("MOV-002"), 80);
    }
    const ServerConnection& book = server.connection();
    // Unlike the previous test, Database Kind is not written here; the postgresql section names
    // the server book the copy goes to.
    QVERIFY(WriteIniString("postgresql", "Host", book.host, ini));
    QVERIFY(WriteIniInteger("postgresql", "Port", book.port, ini));
    QVERIFY(WriteIniString("postgresql", "Database", book.database, ini));
    QVERIFY(WriteIniString("postgresql", "UserID", book.user, ini));
    QVERIFY(WriteIniString("postgresql", "SslMode", "disable", ini));

    QString errors;
    QString output;
    QCOMPARE(runProgram({"--copy-book-to-server"}, &errors, &output, program), 0);
    // The program reports that row counts and totals match the source; failure prints both
    // streams.
    QVERIFY2(output.contains(QStringLiteral("每个表的行数和合计都与原数据库相同")),
             qPrintable(output + errors));
    QVERIFY2(output.contains(QStringLiteral("tb_ReceiptMain: 2 行")), qPrintable(output));
    {
        Database onServer(book);
        QVERIFY2(onServer.open(), qPrintable(onServer.openError()));
        // Read directly from the server, in ID order, so the copied receipts keep their order.
        QCOMPARE(onServer.GetStringList("select ReceiptNO from tb_ReceiptMain order by ID"),
                 (QStringList{"MOV-001", "MOV-002"}));
    }
    // Never over a book that holds receipts.
    QCOMPARE(runProgram({"--copy-book-to-server"}, &errors, &output, program), 1);
    QVERIFY2(errors.contains(QStringLiteral("目标数据库中已经有收据")), qPrintable(errors));

    const QString back = QDir(counter.paths().programDir()).filePath("back.db");
    // Copies the server book into the new file named back.db.
    QCOMPARE(runProgram({"--copy-book-from-server", back}, &errors, &output, program), 0);
    {
        Database copy(back);
        QVERIFY2(copy.open(), qPrintable(copy.openError()));
        QCOMPARE(copy.GetStringList("select ReceiptNO from tb_ReceiptMain order by ID"),
                 (QStringList{"MOV-001", "MOV-002"}));
    }
    // Never over a file that is there, and never without one.
    QCOMPARE(runProgram({"--copy-book-from-server", back}, &errors, &output, program), 1);
    QVERIFY2(errors.contains(QStringLiteral("文件已存在")), qPrintable(errors));
    QCOMPARE(runProgram({"--copy-book-from-server"}, &errors, &output, program), 2);
}

void TestPdfCommand::helpAndVersion_printInChinese_withoutADisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("says");
    // Each row runs one option and looks for one piece of text, so --help is checked several times
    // for different parts of its text.
    QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("用法: lanshi-receipt");
    QTest::newRow("-h") << QStringLiteral("-h") << QStringLiteral("--pdf <收据编号>");
    QTest::newRow("--help names --copies")
        << QStringLiteral("--help") << QStringLiteral("--copies <名称,名称,...>");
    QTest::newRow("--help names --data") << QStringLiteral("--help") << QStringLiteral("--data <文件夹>");
    QTest::newRow("--help says where the data lives")
        << QStringLiteral("--help") << QStringLiteral("~/.local/share/lanshi-receipt/Data");
    QTest::newRow("--version") << QStringLiteral("--version") << QStringLiteral("澜石票据助手 V3.0");
}

void TestPdfCommand::helpAndVersion_printInChinese_withoutADisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, says);
    QString errors;
    QString output;
    // Exit code 0, the text on standard output and an empty standard error, all without a display.
    QCOMPARE(runProgram({option}, &errors, &output), 0);
    QVERIFY2(output.contains(says), qPrintable(output));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

QTEST_MAIN(TestPdfCommand)
#include "tst_pdfcommand.moc"
