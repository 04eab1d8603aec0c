/*
 * Runs the receipt writer as separate processes against one test book and checks what the database
 * holds afterwards. It covers three cases: after a kill at a random moment of saving, while a
 * backup is taken as another process saves, and when four writers store at once on SQLite or on a
 * PostgreSQL server. checkBook judges the first two tests: it runs SQLite's integrity check and
 * counts receipts, detail lines without a header, headers whose line count or total disagree with
 * their lines, and numbers stored twice. Each test ends by asserting that the recording sink
 * caught no messages.
 */
#include "RecordingSink.h"
#include "ServerDatabase.h"
#include "TestFolder.h"
#include "core/backup/DatabaseBackup.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <memory>

using namespace lanshi;
using namespace lanshi::test;

namespace {

/// Kills of the writer in all; each one lands at a random moment of its saving.
constexpr int kKills = 200;
// Upper bound of the random wait before each kill, in milliseconds; random.bounded gives 0 to 59.
constexpr int kLongestRunMs = 60;

/// What a database holds after a crash: whole receipts only.
struct BookCheck {
    QString integrity;
    int receipts = 0;
    int linesWithoutHeader = 0;
    int headersNotWhole = 0; ///< lines missing or too many, or a total that is not their sum
    int duplicateNumbers = 0;
};

// Works only through SQL queries, so the same checks run on the live book and on a backup copy; in
// a whole book every count but receipts is 0.
BookCheck checkBook(const Database& db)
{
    BookCheck c;
    c.integrity = db.GetStringList(QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n'));
    c.receipts = db.GetQuery(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0, 0).toInt();
    c.linesWithoutHeader =
        db.GetQuery(QStringLiteral("select count(*) from tb_ReceiptDetail d where not exists "
                                   "(select 1 from tb_ReceiptMain m where m.ReceiptNO = d.ReceiptNO)"))
            .value(0, 0)
            .toInt();
    // The first word of Remark must be lines=N, with N the header's detail line count. A space is
    // appended so a remark with no space still yields its whole text. For Remark "lines=3
    // writer=w0" with 3 detail lines, "lines=3" matches; with 2 lines it would not. The total must
    // also equal the lines' SubTotal sum within 0.001, and coalesce makes a header with no lines
    // sum to 0.
    c.headersNotWhole =
        db.GetQuery(QStringLiteral(
                        "select count(*) from tb_ReceiptMain m where substr(m.Remark || ' ', 1, "
                        "instr(m.Remark || ' ', ' ') - 1) <> 'lines=' || "
                        "(select count(*) from tb_ReceiptDetail d where d.ReceiptNO = m.ReceiptNO) "
                        "or abs(m.TotalMoney - (select coalesce(sum(SubTotal), 0) from tb_ReceiptDetail d "
                        "where d.ReceiptNO = m.ReceiptNO)) > 0.001"))
            .value(0, 0)
            .toInt();
    // Grouping ignores case, so "a00001" and "A00001" count as one number stored twice.
    c.duplicateNumbers = db.GetQuery(QStringLiteral("select count(*) from (select 1 from tb_ReceiptMain "
                                                    "group by ReceiptNO collate nocase having count(*) > 1)"))
                             .value(0, 0)
                             .toInt();
    return c;
}

} // namespace

class TestCrashSafety final : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving_keepsEveryCommittedReceiptWhole();
    void backupWhileAnotherProcessSaves_isConsistent();
    void fourCountersAtOnce_storeEveryReceiptUnderANumberOfItsOwn_data();
    void fourCountersAtOnce_storeEveryReceiptUnderANumberOfItsOwn();

private:
    // The writer executable is looked for beside the test binary.
    static QString writerProgram()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("receipt_writer"));
    }
    /// Starts a writer that stores that many receipts and ends.
    static void startWriter(QProcess& writer, const TestFolder& folder, int receipts, const QString& name)
    {
        // Does not wait for the start or for output; the caller waits for the writer to finish.
        writer.start(writerProgram(), {folder.paths().programDir(), QString::number(receipts), name});
    }
    /// Starts the writer and waits until it has saved its first receipt.
    static bool startWriter(QProcess& writer, const TestFolder& folder)
    {
        writer.start(writerProgram(), {folder.paths().programDir()});
        // Once the writer's first output arrives, at least one receipt is committed, which is why
        // each kill round must add receipts. Gives up after 10 seconds of silence.
        return writer.waitForStarted() && writer.waitForReadyRead(10000);
    }
};

void TestCrashSafety::killedWhileSaving_keepsEveryCommittedReceiptWhole()
{
    RecordingSink sink;
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Fixed seed, so the kill moments repeat from run to run.
    QRandomGenerator random(20150913);
    int before = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess writer;
        QVERIFY2(startWriter(writer, folder),
                 qPrintable(writer.errorString() + writer.readAllStandardError()));
        // Waits 0 to 59 ms after the first receipt, so kills land at varied points of later saves.
        QTest::qWait(int(random.bounded(kLongestRunMs)));
        writer.kill(); // SIGKILL: no destructor, no rollback, no close
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        // Opens the book anew after each kill; the checks see only what survived it.
        Database db(folder.paths().databaseFile());
        QVERIFY2(db.open(), qPrintable(db.openError()));
        const BookCheck c = checkBook(db);
        QCOMPARE(c.integrity, QStringLiteral("ok"));
        QCOMPARE(c.linesWithoutHeader, 0);
        QCOMPARE(c.headersNotWhole, 0);
        QCOMPARE(c.duplicateNumbers, 0);
        // Every receipt committed before the kill is still there.
        QVERIFY2(
            c.receipts > before,
            qPrintable(
                QStringLiteral("kill %1: %2 receipts, %3 before").arg(kill).arg(c.receipts).arg(before)));
        // The next round must exceed this count, since its writer saves at least one receipt
        // before it is killed.
        before = c.receipts;
        // The begin number moves on in the receipt's own transaction: the next number is never one
        // the killed run stored.
        const Result<QString> next = BuildReceiptNO(&db, folder.config(), QDate(2015, 9, 13));
        QVERIFY(next.ok());
        const Result<bool> taken = ReceiptExists(db, *next);
        QVERIFY(taken.ok());
        QVERIFY2(!*taken,
                 qPrintable(QStringLiteral("kill %1: the next number %2 is taken").arg(kill).arg(*next)));
    }
    QVERIFY(sink.messages.isEmpty());
}

void TestCrashSafety::backupWhileAnotherProcessSaves_isConsistent()
{
    RecordingSink sink;
    TestFolder folder;
    QVERIFY(folder.isValid());
    QTemporaryDir backups;
    QProcess writer;
    QVERIFY(startWriter(writer, folder));
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    QStringList made;
    for (int i = 0; i < 5; ++i) {
        // The counts taken just before and just after the backup bracket it: a consistent copy
        // holds one state between them, so its receipt count must lie in that range.
        const int countBefore = checkBook(db).receipts;
        const Result<QString> backup =
            BackupDatabase(db, backups.path(), QDateTime(QDate(2015, 9, 13), QTime(14, 5, i)));
        const int countAfter = checkBook(db).receipts;
        QVERIFY2(backup.ok(), qPrintable(backup.error()));
        Database copy(*backup);
        QVERIFY(copy.open());
        const BookCheck c = checkBook(copy);
        QCOMPARE(c.integrity, QStringLiteral("ok"));
        QCOMPARE(c.linesWithoutHeader, 0);
        QCOMPARE(c.headersNotWhole, 0);
        QVERIFY(c.receipts >= countBefore && c.receipts <= countAfter);
        made << *backup;
    }
    writer.kill();
    QVERIFY(writer.waitForFinished());
    // The writer went on saving all the while.
    QVERIFY(checkBook(db).receipts > 0);
    QVERIFY(sink.messages.isEmpty());
}

void TestCrashSafety::fourCountersAtOnce_storeEveryReceiptUnderANumberOfItsOwn_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("one SQLite book") << false;
    QTest::newRow("one book on a PostgreSQL server") << true;
}

void TestCrashSafety::fourCountersAtOnce_storeEveryReceiptUnderANumberOfItsOwn()
{
    // Four programs on one book store at the same moments: every receipt is stored whole, under a
    // number of its own, the numbers follow each other without a gap, and the amounts add up.
    QFETCH(bool, onServer);
    // 2000 receipts in all, so the numbers must run A00001 to A02000.
    constexpr int kWriters = 4;
    constexpr int kEach = 500;
    RecordingSink sink;
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Prefix A, no date part, counting from 00001, which gives the numbers A00001, A00002 and so
    // on that the end of the test expects.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "A", folder.config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", folder.config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "00001", folder.config()));
    std::unique_ptr<ServerDatabase> server;
    // The server book's connection goes into the settings file, so the book opened afterwards
    // through the settings is the same PostgreSQL database.
    if (onServer) {
        server = std::make_unique<ServerDatabase>();
        QVERIFY2(server->isValid(), qPrintable(server->error()));
        QVERIFY2(server->createBook(), qPrintable(server->error()));
        const ServerConnection& to = server->connection();
        QVERIFY(WriteIniString("Database", "Kind", "postgresql", folder.config()));
        QVERIFY(WriteIniString("postgresql", "Host", to.host, folder.config()));
        QVERIFY(WriteIniInteger("postgresql", "Port", to.port, folder.config()));
        QVERIFY(WriteIniString("postgresql", "Database", to.database, folder.config()));
        QVERIFY(WriteIniString("postgresql", "UserID", to.user, folder.config()));
        QVERIFY(WriteIniString("postgresql", "SslMode", to.sslMode, folder.config()));
    }
    std::vector<std::unique_ptr<QProcess>> writers;
    // All four writers start before any is waited on, so their saves overlap.
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(std::make_unique<QProcess>());
        startWriter(*writers.back(), folder, kEach, QStringLiteral("w%1").arg(w));
    }
    for (const auto& writer : writers) {
        // Allows each writer up to 300 seconds; it must end normally with code 0, and its error
        // output is shown otherwise.
        QVERIFY(writer->waitForFinished(300000));
        QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                 qPrintable(QStringLiteral("exit %1: %2")
                                .arg(writer->exitCode())
                                .arg(QString::fromLocal8Bit(writer->readAllStandardError()))));
    }

    // Opens whichever engine the settings name, SQLite or PostgreSQL.
    const std::unique_ptr<Database> db = Database::OfSettings(folder.paths());
    QVERIFY2(db->open(), qPrintable(db->openError()));
    // Read back as stored and checked here, alike on both engines: every receipt's lines are there
    // and add up to its total, no line is without its receipt, no number is given twice.
    struct Stored {
        int lines = 0;
        qint64 lineCents = 0;
        qint64 totalCents = 0;
        QString remark;
    };
    std::map<QString, Stored> receipts;
    const QueryResult headers =
        db->GetQuery(QStringLiteral("select ReceiptNO, TotalMoney, Remark from tb_ReceiptMain"));
    for (int r = 0; r < headers.rowCount(); ++r) {
        // Keys are upper-cased, matching the case-insensitive duplicate check; std::map keeps them
        // sorted.
        Stored& stored = receipts[headers.text(r, 0).toUpper()];
        // A fresh map entry has an empty remark, and every stored remark starts with lines=, so a
        // non-empty remark here means the number came twice.
        QCOMPARE(stored.remark, QString()); // a number stored once
        // Money times 100, rounded: 12.5 becomes 1250 cents.
        stored.totalCents = qRound64(headers.value(r, 1).toDouble() * 100);
        stored.remark = headers.text(r, 2);
    }
    const QueryResult lines =
        db->GetQuery(QStringLiteral("select ReceiptNO, SubTotal from tb_ReceiptDetail"));
    for (int r = 0; r < lines.rowCount(); ++r) {
        const auto it = receipts.find(lines.text(r, 0).toUpper());
        // A detail line whose number has no header fails here.
        QVERIFY2(it != receipts.end(), qPrintable(lines.text(r, 0)));
        ++it->second.lines;
        it->second.lineCents += qRound64(lines.value(r, 1).toDouble() * 100);
    }
    QCOMPARE(int(receipts.size()), kWriters * kEach);
    std::map<QString, qint64> perWriter;
    for (const auto& [number, stored] : receipts) {
        QVERIFY2(stored.remark.startsWith(QStringLiteral("lines=%1 writer=").arg(stored.lines)),
                 qPrintable(number + QLatin1Char(' ') + stored.remark));
        QCOMPARE(stored.lineCents, stored.totalCents);
        // Takes the text after the second '=': for "lines=3 writer=w0" that is "w0".
        perWriter[stored.remark.section(QLatin1Char('='), 2)] += stored.totalCents;
    }
    // Each writer's receipts: 1 to 5 lines of 1.00 to n.00 in turn, 100 rounds of 1+3+6+10+15.
    QCOMPARE(int(perWriter.size()), kWriters);
    for (const auto& [writer, cents] : perWriter)
        QCOMPARE(cents, qint64(35 * 100 * kEach / 5));
    // The numbers run from A00001 to A02000: none given twice, none skipped.
    QStringList wanted;
    for (int n = 1; n <= kWriters * kEach; ++n)
        wanted << QStringLiteral("A%1").arg(n, 5, 10, QLatin1Char('0'));
    QStringList numbers;
    // The map iterates in key order, and five fixed digits make that numeric order, so the list
    // equals wanted only with no gap and no repeat.
    for (const auto& [number, stored] : receipts)
        numbers << number;
    QCOMPARE(numbers, wanted);
    // The stored begin number has moved past the last number given: 2001, padded to 02001.
    QCOMPARE(ReadReceiptBeginNum(db.get(), folder.config()).value(),
             QStringLiteral("%1").arg(kWriters * kEach + 1, 5, 10, QLatin1Char('0')));
    QVERIFY(sink.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
