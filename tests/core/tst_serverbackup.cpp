/*
 * Tests backing up and restoring a book held on a database server, against a throwaway cluster
 * provided by ServerDatabase. `init` creates a fresh book, opens the program's Database on it and
 * makes an empty backup folder for every test. `cleanup` tears these down in reverse order of
 * need. The tests drive BackupDatabase, RestoreDatabase, BackUpAtEnd and DumpServerBook. They
 * check the results through the book's tables, the files left in the backup folder, and the
 * databases left on the server. `runOn` and `booksOnServer` open their own short-lived
 * connections, so they can change or inspect the cluster without going through the program's
 * checks.
 */
#include "RecordingSink.h"
#include "ServerDatabase.h"
#include "TestFolder.h"
#include "core/backup/AutoBackup.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/ServerBackup.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/data/Statement.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// Backup file names are built from this moment down to the second. The later times used below are
// offsets from it, which keeps every expected file name predictable.
const QDateTime kMoment(QDate(2015, 9, 13), QTime(14, 5, 9));

/// Runs statements of the test's own on a database of the cluster, past the program's checks.
bool runOn(const ServerConnection& server, const QStringList& statements)
{
    // A connection name of its own keeps this setup work off the program's connection to the book.
    const QString name = QStringLiteral("tst-serverbackup-setup");
    bool ok = ConnectToServer(name, server).ok();
    if (ok) {
        {
            QSqlQuery q(QSqlDatabase::database(name, false));
            // `ok &&` stops running statements after the first one fails, and the result reports
            // that failure.
            for (const QString& sql : statements)
                ok = ok && q.exec(sql);
        }
        QSqlDatabase::database(name, false).close();
    }
    // The connection is removed even when connecting failed, so a later call can reuse the name.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

class TestServerBackup final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backup_thenRestore_bringsBackTheBookAndKeepsTheLaterStateAside();
    void restore_damagedOrForeignFile_isRefusedWithTheBookUnchanged_data();
    void restore_damagedOrForeignFile_isRefusedWithTheBookUnchanged();
    void restore_olderLayout_isUpgradedOnTheServerOrRefused_data();
    void restore_olderLayout_isUpgradedOnTheServerOrRefused();
    void restore_anotherCounterConnected_isRefusedSayingHowMany();
    void backUpAtEnd_serverBook_writesAutomaticArchivesAndPrunesThem();
    void backup_serverUnreachable_namesTheServerAndLeavesNoFile();
    void backup_valuesWithQuotes_reachLibpqAsOneValue();

private:
    /// Receipts A1..An with their amounts, as the book holds them, in number order.
    QStringList receipts() const;
    // The receipt number is `A` followed by the id, and the id also forms the last digit of the
    // receipt date.
    void storeReceipt(int id, double total);
    /// The databases of the cluster whose names begin with the test book's: only the book itself
    /// once a restore is over, whatever its outcome.
    QStringList booksOnServer() const;
    QString backupDir() const { return m_backups->path(); }

    // m_sink is created first in init and reset last in cleanup.
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<ServerDatabase> m_server;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<QTemporaryDir> m_backups;
};

// Each test starts from a new book on the cluster and a new empty backup folder, so no backups or
// receipts carry over.
void TestServerBackup::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_server = std::make_unique<ServerDatabase>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QVERIFY2(m_server->createBook(), qPrintable(m_server->error()));
    m_db = std::make_unique<Database>(m_server->connection());
    QVERIFY2(m_db->open(), qPrintable(m_db->openError()));
    m_backups = std::make_unique<QTemporaryDir>();
    QVERIFY(m_backups->isValid());
}

// The open book is closed before the server that hosts it is released. The backup folder and the
// sink go last.
void TestServerBackup::cleanup()
{
    m_db.reset();
    m_server.reset();
    m_backups.reset();
    m_sink.reset();
}

QStringList TestServerBackup::receipts() const
{
    // A sentinel entry makes any comparison fail visibly if a test left the book closed.
    if (!m_db->isOpen())
        return {QStringLiteral("book not open")};
    QStringList seen;
    Statement rows(*m_db,
                   QStringLiteral("select ReceiptNO, TotalMoney from tb_ReceiptMain order by ReceiptNO"));
    while (rows.next())
        seen << QStringLiteral("%1 %2").arg(rows.text(0)).arg(rows.number(1));
    return seen;
}

void TestServerBackup::storeReceipt(int id, double total)
{
    QVERIFY(m_db->ExecSql(
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) "
                       "values (?, ?, ?)"),
        {QStringLiteral("A%1").arg(id), QStringLiteral("2015-09-1%1 10:00:00").arg(id), total}));
}

QStringList TestServerBackup::booksOnServer() const
{
    // The book's own name is given as the prefix, so scratch databases a restore creates under a
    // longer name show up in the list.
    ServerConnection maintenance = m_server->connection();
    maintenance.database = QStringLiteral("postgres");
    const QString name = QStringLiteral("tst-serverbackup-list");
    QStringList found;
    if (ConnectToServer(name, maintenance)) {
        {
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.prepare(
                QStringLiteral("select datname from pg_database where starts_with(datname, ?) order by 1"));
            q.addBindValue(m_server->connection().database);
            if (q.exec()) {
                while (q.next())
                    found << q.value(0).toString();
            }
        }
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

void TestServerBackup::backup_thenRestore_bringsBackTheBookAndKeepsTheLaterStateAside()
{
    storeReceipt(1, 30);
    storeReceipt(2, 45.5);
    const QStringList atBackup = receipts();
    const Result<QString> backup = BackupDatabase(*m_db, backupDir(), kMoment);
    QVERIFY2(backup.ok(), qPrintable(backup.error()));
    // The name is formed from kMoment to the second, and the `.pgdump` extension marks a server
    // archive.
    QCOMPARE(QFileInfo(*backup).fileName(), QStringLiteral("Data_2015-09-13-140509.pgdump"));
    // Only the backup stands in the folder: no temporary file beside it.
    QCOMPARE(QDir(backupDir()).entryList(QDir::Files),
             QStringList{QStringLiteral("Data_2015-09-13-140509.pgdump")});
    QCOMPARE(ListBackups(backupDir()).size(), 1);

    // Three kinds of change after the backup: a new receipt, an edited amount, and a numbering row
    // the backup does not hold.
    storeReceipt(3, 12);
    QVERIFY(
        m_db->ExecSql(QStringLiteral("update tb_ReceiptMain set TotalMoney = 99 where ReceiptNO = 'A1'")));
    QVERIFY(m_db->ExecSql(
        QStringLiteral("insert into tb_ReceiptNumbering (ID, BeginNum) values (1, '0000007')")));
    const QStringList later = receipts();
    QCOMPARE(later.size(), 3);

    // One minute later gives the safety copy's time stamp, which the expected name below carries
    // together with its suffix.
    const QDateTime restoredAt = kMoment.addSecs(60);
    const Result<QString> safety = RestoreDatabase(*m_db, *backup, backupDir(), restoredAt,
                                                   LogActor{QStringLiteral("admin"), restoredAt});
    QVERIFY2(safety.ok(), qPrintable(safety.error()));
    QVERIFY(m_db->isOpen());
    QCOMPARE(receipts(), atBackup);
    QCOMPARE(QFileInfo(*safety).fileName(), QStringLiteral("Data_2015-09-13-140609_还原前.pgdump"));
    // After the restore, only the book itself remains on the server under its name.
    QCOMPARE(booksOnServer(), QStringList{m_server->connection().database});
    // The kept count follows the restored rows, and the restore is in the book's log.
    QCOMPARE(m_db->GetStringList(QStringLiteral("select Receipts from tb_ReceiptCount")), QStringList{"2"});
    // Numbers handed out since the backup are not handed out again.
    QCOMPARE(m_db->GetStringList(QStringLiteral("select BeginNum from tb_ReceiptNumbering")),
             QStringList{"0000007"});
    // The log entry names the restored file with native path separators.
    QVERIFY(m_db->GetStringList(QStringLiteral("select Details from tb_OperationLog"))
                .join(QLatin1Char('\n'))
                .contains(QDir::toNativeSeparators(*backup)));

    // The safety copy holds the book as it was just before: restored, the later state is back.
    const Result<QString> again = RestoreDatabase(*m_db, *safety, backupDir(), restoredAt.addSecs(60));
    QVERIFY2(again.ok(), qPrintable(again.error()));
    QCOMPARE(receipts(), later);
    QCOMPARE(booksOnServer(), QStringList{m_server->connection().database});
}

void TestServerBackup::restore_damagedOrForeignFile_isRefusedWithTheBookUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Each row names a kind of bad file and a piece of the refusal text expected for it.
    QTest::newRow("text file") << "text" << QStringLiteral("不是数据库服务器的备份文件");
    QTest::newRow("empty file") << "empty" << QStringLiteral("不是数据库服务器的备份文件");
    QTest::newRow("archive cut short") << "truncated" << QStringLiteral("备份文件无法还原");
    QTest::newRow("archive's contents list damaged") << "badtoc" << QStringLiteral("备份文件已损坏");
    QTest::newRow("backup of the SQLite file") << "sqlite" << QStringLiteral("本机数据库文件的备份");
    QTest::newRow("archive of another database") << "foreign" << QStringLiteral("不是澜石票据助手的数据库");
    QTest::newRow("book of a newer program") << "newer" << QStringLiteral("较新版本");
}

void TestServerBackup::restore_damagedOrForeignFile_isRefusedWithTheBookUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    storeReceipt(1, 30);
    const QStringList before = receipts();
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString file = files.filePath(QStringLiteral("chosen.pgdump"));

    // Writes the chosen bytes as the file to restore, checking that all of them reach the disk.
    auto writeFile = [&](const QByteArray& bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    };
    if (kind == QLatin1String("text")) {
        writeFile("Data_2015-09-13 receipts\n");
    } else if (kind == QLatin1String("empty")) {
        writeFile({});
    } else if (kind == QLatin1String("truncated") || kind == QLatin1String("badtoc")) {
        // A real backup of this book with more data than its contents list, then damaged.
        for (int id = 2; id <= 400; ++id)
            storeReceipt(id, id);
        // 399 more receipts make the archive's data extend well past its contents list. Cutting
        // off the last 2000 bytes therefore damages the data, while keeping only 200 bytes cuts
        // into the contents list.
        const Result<QString> whole = BackupDatabase(*m_db, files.path(), kMoment);
        QVERIFY2(whole.ok(), qPrintable(whole.error()));
        QFile f(*whole);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // The untouched archive is removed, so the damaged copy is the only archive in that
        // folder.
        QVERIFY(QFile::remove(*whole));
        if (kind == QLatin1String("truncated"))
            bytes.truncate(bytes.size() - 2000);
        else
            bytes.truncate(200);
        writeFile(bytes);
        QVERIFY(QFile::remove(*whole) || !QFile::exists(*whole));
    } else if (kind == QLatin1String("sqlite")) {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // The local SQLite book file, copied under a server archive name.
        QVERIFY(QFile::copy(folder.paths().databaseFile(), file));
    } else {
        // A second database on the cluster, dumped with the real dump tool, so the archive itself
        // is well formed.
        ServerDatabase other;
        QVERIFY2(other.isValid(), qPrintable(other.error()));
        if (kind == QLatin1String("foreign")) {
            QVERIFY(runOn(other.connection(), {QStringLiteral("create table orders (id integer primary key, "
                                                              "item text)"),
                                               QStringLiteral("insert into orders values (1, 'tiles')")}));
        } else {
            QVERIFY2(other.createBook(), qPrintable(other.error()));
            QVERIFY(runOn(
                other.connection(),
                {QStringLiteral("update lanshi_book set Layout = %1").arg(Database::kSchemaVersion + 1)}));
        }
        const Status dumped = DumpServerBook(other.connection(), file);
        QVERIFY2(dumped.ok(), qPrintable(dumped.error()));
    }
    // Taken after setup, because the truncated and badtoc cases add receipts to the book first.
    const QStringList beforeAll = receipts();

    const Result<QString> restored = RestoreDatabase(*m_db, file, backupDir(), kMoment.addSecs(60));
    QVERIFY(!restored.ok());
    QVERIFY2(restored.error().contains(reason), qPrintable(restored.error()));
    // A refused restore must leave the program's connection open and the book's rows as they were.
    QVERIFY(m_db->isOpen());
    QCOMPARE(receipts(), beforeAll);
    // Receipt A1, stored before any setup, is still the first row.
    QVERIFY(receipts().startsWith(before.first()));
    // The scratch database of the attempt is gone; the book stands under its name.
    QCOMPARE(booksOnServer(), QStringList{m_server->connection().database});
}

void TestServerBackup::restore_olderLayout_isUpgradedOnTheServerOrRefused_data()
{
    QTest::addColumn<bool>("upgradable");
    QTest::newRow("a book of layout 4") << true;
    // Marked 4 but holding what layout 5 adds: the step to 5 cannot run on it.
    QTest::newRow("a book marked 4 that the step to 5 fails on") << false;
}

void TestServerBackup::restore_olderLayout_isUpgradedOnTheServerOrRefused()
{
    QFETCH(bool, upgradable);
    storeReceipt(1, 30);
    const QStringList before = receipts();
    ServerDatabase older;
    QVERIFY2(older.isValid(), qPrintable(older.error()));
    QVERIFY2(older.createBook(), qPrintable(older.error()));
    QStringList downgrade{
        QStringLiteral("update lanshi_book set Layout = 4"),
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values "
                       "('OLD1', '2014-01-01 09:00:00', 7)")};
    // Dropping the numbering table gives the step to layout 5 a book it can upgrade. Keeping the
    // table makes that step fail on a book marked 4.
    if (upgradable)
        downgrade.prepend(QStringLiteral("drop table tb_ReceiptNumbering"));
    QVERIFY(runOn(older.connection(), downgrade));
    const QString file = QDir(backupDir()).filePath(QStringLiteral("older.pgdump"));
    const Status dumped = DumpServerBook(older.connection(), file);
    QVERIFY2(dumped.ok(), qPrintable(dumped.error()));

    const Result<QString> restored = RestoreDatabase(*m_db, file, backupDir(), kMoment);
    // In both cases the scratch database must be gone and the book must stay open.
    QCOMPARE(booksOnServer(), QStringList{m_server->connection().database});
    QVERIFY(m_db->isOpen());
    if (!upgradable) {
        QVERIFY(!restored.ok());
        QVERIFY2(restored.error().contains(QStringLiteral("较旧版本的数据库（第 4 版）")),
                 qPrintable(restored.error()));
        QCOMPARE(receipts(), before);
        return;
    }
    QVERIFY2(restored.ok(), qPrintable(restored.error()));
    // The book now holds only the archive's receipt. The receipt stored before the restore is
    // replaced, not merged.
    QCOMPARE(receipts(), QStringList{QStringLiteral("OLD1 7")});
    QCOMPARE(m_db->GetStringList(QStringLiteral("select Layout from lanshi_book")),
             QStringList{QString::number(Database::kSchemaVersion)});
    // After the upgrade the book is at the current layout, and the numbering table the step
    // created is empty.
    QCOMPARE(m_db->GetStringList(QStringLiteral("select count(*) from tb_ReceiptNumbering")),
             QStringList{"0"});
}

void TestServerBackup::restore_anotherCounterConnected_isRefusedSayingHowMany()
{
    storeReceipt(1, 30);
    const Result<QString> backup = BackupDatabase(*m_db, backupDir(), kMoment);
    QVERIFY2(backup.ok(), qPrintable(backup.error()));
    storeReceipt(2, 40);
    const QStringList before = receipts();

    // A second Database open over TCP counts as another connected counter.
    Database otherCounter(m_server->overTcp());
    QVERIFY2(otherCounter.open(), qPrintable(otherCounter.openError()));
    // The restore is refused and the refusal reports the one other connection and asks for it to
    // be closed.
    const Result<QString> refused = RestoreDatabase(*m_db, *backup, backupDir(), kMoment.addSecs(60));
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error().contains(QStringLiteral("还有 1 个连接")), qPrintable(refused.error()));
    QVERIFY(refused.error().contains(QStringLiteral("关闭")));
    // The book is unchanged, and the backup folder still holds only the backup made above.
    QCOMPARE(receipts(), before);
    // Refused before anything was written: no safety copy either.
    QCOMPARE(ListBackups(backupDir()).size(), 1);

    // Once the other counter has closed the program, the same restore goes through.
    otherCounter.close();
    // Once the other counter has closed, the same backup restores and leaves only receipt A1.
    const Result<QString> restored = RestoreDatabase(*m_db, *backup, backupDir(), kMoment.addSecs(120));
    QVERIFY2(restored.ok(), qPrintable(restored.error()));
    QCOMPARE(receipts(), QStringList{before.first()});
}

void TestServerBackup::backUpAtEnd_serverBook_writesAutomaticArchivesAndPrunesThem()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString config = folder.paths().configFile();
    QVERIFY(WriteSetting(config, Settings::BackupFolder, backupDir()).ok());
    // Only two automatic archives may be kept.
    QVERIFY(WriteSetting(config, Settings::BackupKeep, 2).ok());
    // A backup made by hand is never pruned.
    QVERIFY(BackupDatabase(*m_db, backupDir(), kMoment).ok());
    for (int run = 1; run <= 3; ++run) {
        // The runs at kMoment +1, +2 and +3 s each make an automatic archive. With only two kept,
        // the +1 s archive is pruned.
        const Result<AutoBackupOutcome> made = BackUpAtEnd(*m_db, folder.paths(), kMoment.addSecs(run), true);
        QVERIFY2(made.ok(), qPrintable(made.error()));
        QCOMPARE(*made, AutoBackupOutcome::Made);
    }
    // The hand-made backup and the two newest automatic archives remain, in name order.
    QCOMPARE(QDir(backupDir()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Data_2015-09-13-140509.pgdump"),
                          QStringLiteral("Data_2015-09-13-140511_自动.pgdump"),
                          QStringLiteral("Data_2015-09-13-140512_自动.pgdump")}));
}

void TestServerBackup::backup_serverUnreachable_namesTheServerAndLeavesNoFile()
{
    ServerConnection nowhere = m_server->overTcp();
    // A port nothing listens on: the cluster's own port plus one is not taken by the tests.
    nowhere.port = 1;
    const QString target = QDir(backupDir()).filePath(BackupFileName(kMoment, {}, BookKind::Postgres));
    // Dumping to port 1 must fail.
    const Status failed = DumpServerBook(nowhere, target);
    QVERIFY(!failed.ok());
    QVERIFY2(failed.error().contains(QStringLiteral("无法备份数据库服务器 %1").arg(nowhere.shown())),
             qPrintable(failed.error()));
    // pg_dump's own words follow.
    QVERIFY2(failed.error().contains(QStringLiteral("pg_dump")), qPrintable(failed.error()));
    // Hidden files are listed too, so a leftover temporary file from the failed dump would also
    // show.
    QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestServerBackup::backup_valuesWithQuotes_reachLibpqAsOneValue()
{
    // A name that would add a host of its own if it were pasted in unquoted.
    ServerConnection odd = m_server->connection();
    // The name contains a backslash and single quotes.
    odd.database = QStringLiteral("no\\such' host='192.0.2.1");
    const QString target = QDir(backupDir()).filePath(BackupFileName(kMoment, {}, BookKind::Postgres));
    // The dump must fail with an error quoting the full name as one database name, and it must
    // leave no file behind.
    const Status failed = DumpServerBook(odd, target);
    QVERIFY(!failed.ok());
    // The server was asked for a database of that exact name, not sent to another host.
    QVERIFY2(failed.error().contains(QStringLiteral("database \"no\\such' host='192.0.2.1\" does not exist")),
             qPrintable(failed.error()));
    QVERIFY(!QFile::exists(target));
}

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
