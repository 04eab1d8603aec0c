/*
 * Tests making, checking and restoring backups of the live SQLite database, schema upgrades that
 * back up first, and the automatic backup at the end of a run with its pruning, tip text and
 * leftover cleanup. init gives each test a fresh program folder with an open Database, a scratch
 * folder and a RecordingSink, and adds one known pay unit so a backup and the live book have a row
 * to compare. A refusal is proved by hashing the live file and its write-ahead log before and
 * after, and by the absence of the folder where a safety copy would go. Damaged files are made by
 * writing raw bytes or by running SQL on a copy through a separate connection.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/backup/AutoBackup.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/backup/SqliteFile.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// A fixed moment, so backup names come out as Data_2015-09-13-140509 and the like and can be
// compared exactly.
const QDateTime kMoment(QDate(2015, 9, 13), QTime(14, 5, 9));

QByteArray fileBytes(const QString& file)
{
    // A missing or unreadable file gives empty bytes, so comparing a missing file compares two
    // empty arrays.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // Truncate makes shorter content fully replace longer content already in the file.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

/// The live database as it lies on the disk: the file and its write-ahead log.
QByteArray liveChecksum(const QString& dbFile)
{
    // Committed changes can stay in the -wal file before they reach the main file, so both are
    // hashed; a missing log adds no bytes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(fileBytes(dbFile));
    hash.addData(fileBytes(dbFile + QStringLiteral("-wal")));
    return hash.result();
}

/// Runs statements on a database file through a connection of its own.
bool execOn(const QString& file, const QStringList& statements)
{
    // The named connection lives inside the inner block so the database object and its query are
    // gone before removeDatabase, which Qt needs to drop a connection without it still being in
    // use; the && chain stops running statements after the first one fails.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-exec"));
        db.setDatabaseName(file);
        // Opening a path where no file exists creates a new SQLite file, which the foreign-program
        // case relies on after removing the backup.
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& sql : statements)
            ok = ok && q.exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-exec"));
    return ok;
}

QStringList payUnits(const Database& db)
{
    // Ordered by name, so two lists compare equal whatever order the units were added in.
    return db.GetStringList(QStringLiteral("select Name from tb_PayUnit order by Name"));
}

/// What PRAGMA quick_check says of the file, read without changing it.
QString quickCheck(const QString& file)
{
    const Result<std::shared_ptr<SqliteFile>> opened = SqliteFile::open(file, SqliteFile::Mode::ReadOnly);
    return opened ? (*opened)->value(QStringLiteral("PRAGMA quick_check")).valueOr(QStringLiteral("failed"))
                  : opened.error();
}

/// Runs the statement on the file while the index leaves out the row with that ID, then gives the
/// index its own definition back: the index and its table then disagree about that row, and every
/// page of the file is still sound.
void writePastIndex(const QString& file, const QString& index, int rowId, const QString& statement)
{
    // Appending " WHERE ID <> n" to the index's stored SQL turns it into a partial index that
    // leaves out row n; the statement then changes the table without touching the index entry of
    // that row, and the original SQL is put back. For rowId 99 and an insert of ID 99, the table
    // gains B99 while the unique index has no entry for it. Each step runs on a connection of its
    // own, so the next one reads the changed schema.
    const QString condition = QStringLiteral(" WHERE ID <> %1").arg(rowId);
    QVERIFY(execOn(file, {QStringLiteral("PRAGMA writable_schema = ON"),
                          QStringLiteral("update sqlite_master set sql = sql || '%1' where name = '%2'")
                              .arg(condition, index)}));
    QVERIFY(execOn(file, {statement}));
    QVERIFY(execOn(file,
                   {QStringLiteral("PRAGMA writable_schema = ON"),
                    QStringLiteral("update sqlite_master set sql = replace(sql, '%1', '') where name = '%2'")
                        .arg(condition, index)}));
}

} // namespace

class TestBackup final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void backupFileName_data();
    void backupFileName();
    void backupFolder_settingOverridesDefault();
    void backup_isWholeCopyThatOpensOnItsOwn();
    void backup_sameSecond_secondFailsFirstStays();
    void backup_folderCannotBeMade_leavesNothing();
    void restore_badFile_isRefusedLiveUnchanged_data();
    void restore_badFile_isRefusedLiveUnchanged();
    void restore_liveFileItself_isRefused();
    void restore_goodFile_replacesContentsAfterSafetyCopy();
    void restore_olderBackupAfterMoreReceipts_dropsNewerRows();
    void restore_numberingGoesOnFromTheLiveBook_data();
    void restore_numberingGoesOnFromTheLiveBook();
    void upgrade_olderDatabase_backsUpThenUpgradesInOneTransaction();
    void upgrade_failingStep_leavesDatabaseAsItWas();
    void upgrade_newerOrUnknown_isRefusedUntouched();
    void open_newerDatabase_isRefusedByteForByteUnchanged();
    void restore_fileBeingWrittenByAnotherProcess_isRefused();
    void indexDamage_receiptNumberMissing_letsTheNumberBeStoredTwice();
    void restore_indexDisagreeingWithItsTable_isRefusedLiveUnchanged_data();
    void restore_indexDisagreeingWithItsTable_isRefusedLiveUnchanged();
    void check_soundBookWithReceipts_isAccepted();

    void listBackups_readsOnlyTheProgramsNames();
    void lastBackupTip_data();
    void lastBackupTip();
    void backUpAtEnd_data();
    void backUpAtEnd();
    void backUpAtEnd_failure_keepsChangesPending();
    void backUpAtEnd_prunesOnlyOldAutomaticBackups();
    void removeStaleBackupParts_leavesFreshOnesAndBackups();
    void changesSinceOpen_countsRowsWritten();

private:
    // Not created by init: its absence after a refusal proves no safety copy was written.
    QString backupDir() const { return QDir(m_scratch->path()).filePath(QStringLiteral("备份")); }
    /// A good backup of the fixture's database, made under another name.
    QString makeBackup(const QString& note);
    /// Three receipts A1 (ID 1) to A3 (ID 3), each with two lines (IDs 11, 12, 21, …).
    void storeReceipts();
    /// The file's backup under the name the clerk chose, "chosen.bak" in the scratch folder.
    QString chosenBackup();
    /// Both the check and the restore refuse the file for the reason, and nothing changes: the live
    /// database byte for byte, no safety copy, no message.
    void expectRefusedLiveUnchanged(const QString& file, const QString& reason);

    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<QTemporaryDir> m_scratch;
};

void TestBackup::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    m_scratch = std::make_unique<QTemporaryDir>();
    // A known row that every backup holds, so copies can be compared with the live book.
    QVERIFY(m_db->ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values (?)"),
                          {QStringLiteral("备份前单位")}));
}

void TestBackup::cleanup()
{
    // The database is closed before its folder is deleted.
    m_db.reset();
    m_folder.reset();
    m_scratch.reset();
    m_sink.reset();
}

QString TestBackup::makeBackup(const QString& note)
{
    // Backs up into the scratch folder itself, not into backupDir, so backupDir stays absent; a
    // failed backup gives an empty path.
    const Result<QString> made = BackupDatabase(*m_db, m_scratch->path(), kMoment, note);
    return made.valueOr(QString());
}

void TestBackup::storeReceipts()
{
    for (int r = 1; r <= 3; ++r) {
        const QString number = QStringLiteral("A%1").arg(r);
        QVERIFY(m_db->ExecSql(
            QStringLiteral("insert into tb_ReceiptMain (ID, ReceiptNO, ReceiptDate, TotalMoney) "
                           "values (?, ?, ?, 30)"),
            {r, number, QStringLiteral("2015-09-1%1 10:00:00").arg(r)}));
        for (int k = 1; k <= 2; ++k) {
            QVERIFY(m_db->ExecSql(
                QStringLiteral(
                    "insert into tb_ReceiptDetail (ID, [index], ReceiptNO, Product, ProUnit, Price, Num, "
                    "SubTotal) values (?, ?, ?, ?, '块', 5.5, ?, ?)"),
                {r * 10 + k, k, number, QStringLiteral("抛光砖 %1-%2").arg(r).arg(k), k, 5.5 * k}));
        }
    }
}

QString TestBackup::chosenBackup()
{
    const QString file = QDir(m_scratch->path()).filePath(QStringLiteral("chosen.bak"));
    const QString good = makeBackup({});
    // An empty path on failure; every caller checks it before using the file.
    return !good.isEmpty() && QFile::rename(good, file) ? file : QString();
}

void TestBackup::expectRefusedLiveUnchanged(const QString& file, const QString& reason)
{
    const QString live = m_folder->paths().databaseFile();
    const QByteArray before = liveChecksum(live);
    const QStringList unitsBefore = payUnits(*m_db);
    // The check alone and the restore must both refuse, each with the reason in its message.
    const QString refusedBy = CheckRestoreFile(file).error();
    QVERIFY2(refusedBy.contains(reason), qPrintable(refusedBy));

    const Result<QString> restored = RestoreDatabase(*m_db, file, backupDir(), kMoment);
    QVERIFY(!restored.ok());
    QVERIFY2(restored.error().contains(reason), qPrintable(restored.error()));
    QCOMPARE(liveChecksum(live), before);
    // Refused before anything was written: not even the safety copy.
    QVERIFY(!QFileInfo::exists(backupDir()));
    QVERIFY(m_db->isOpen());
    QCOMPARE(payUnits(*m_db), unitsBefore);
    QVERIFY(m_sink->messages.isEmpty());
}

void TestBackup::backupFileName_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("name");

    // Names follow Data_yyyy-MM-dd-HHmmss, on a 24-hour clock with two digits each, then _note
    // when a note is given, then .bak.
    QTest::newRow("afternoon, two digits each") << kMoment << ""
                                                << "Data_2015-09-13-140509.bak";
    QTest::newRow("midnight is hour 00") << QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0)) << ""
                                         << "Data_2024-01-02-000000.bak";
    QTest::newRow("last second of the year") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << ""
                                             << "Data_2023-12-31-235959.bak";
    QTest::newRow("note after the moment") << kMoment << "还原前"
                                           << "Data_2015-09-13-140509_还原前.bak";
}

void TestBackup::backupFileName()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, note);
    QFETCH(QString, name);
    QCOMPARE(BackupFileName(moment, note), name);
}

void TestBackup::backupFolder_settingOverridesDefault()
{
    // With no setting the default folder under the home folder is used; once written, the setting
    // wins.
    QCOMPARE(BackupFolder(m_folder->paths()), DefaultBackupFolder());
    QCOMPARE(DefaultBackupFolder(), QDir::home().filePath("澜石票据助手数据库备份"));
    QVERIFY(WriteSetting(m_folder->config(), Settings::BackupFolder, backupDir()).ok());
    QCOMPARE(BackupFolder(m_folder->paths()), backupDir());
}

void TestBackup::backup_isWholeCopyThatOpensOnItsOwn()
{
    const Result<QString> made = BackupDatabase(*m_db, backupDir(), kMoment);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    QCOMPARE(*made, QDir(backupDir()).filePath("Data_2015-09-13-140509.bak"));
    // Nothing but the backup itself: no temporary file, no journal beside it.
    QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Data_2015-09-13-140509.bak"});
    // Not marked for a write-ahead log: the copy needs no other file to be read.
    QCOMPARE(int(fileBytes(*made).at(18)), 1);
    QVERIFY2(CheckRestoreFile(*made).ok(), qPrintable(CheckRestoreFile(*made).error()));

    Database copy(*made);
    QVERIFY(copy.open());
    QCOMPARE(payUnits(copy), payUnits(*m_db));
    QCOMPARE(copy.GetQuery("PRAGMA integrity_check").value(0, 0).toString(), QStringLiteral("ok"));
    QVERIFY(m_sink->messages.isEmpty());
}

void TestBackup::backup_sameSecond_secondFailsFirstStays()
{
    // Two backups in the same second get the same name: the second is refused with "已存在" and the
    // first stays byte for byte as it was.
    const Result<QString> first = BackupDatabase(*m_db, backupDir(), kMoment);
    QVERIFY(first.ok());
    const QByteArray firstBytes = fileBytes(*first);
    QVERIFY(m_db->ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values ('之后')")));

    const Result<QString> second = BackupDatabase(*m_db, backupDir(), kMoment);
    QVERIFY(!second.ok());
    QVERIFY(second.error().contains("已存在"));
    QCOMPARE(fileBytes(*first), firstBytes);
    // Hidden files are counted too, so a leftover temporary file would show here.
    QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A later second makes a second file beside the first.
    const Result<QString> later = BackupDatabase(*m_db, backupDir(), kMoment.addSecs(1));
    QVERIFY(later.ok());
    QCOMPARE(QDir(backupDir()).entryList(QDir::Files).size(), 2);
}

void TestBackup::backup_folderCannotBeMade_leavesNothing()
{
    // A file stands where the parent folder should be: the backup folder cannot be made.
    const QString blocker = QDir(m_scratch->path()).filePath("blocker");
    // A plain file in place of the parent folder makes creating the backup folder fail.
    writeBytes(blocker, "not a folder");
    const Result<QString> made = BackupDatabase(*m_db, QDir(blocker).filePath("备份"), kMoment);
    QVERIFY(!made.ok());
    QVERIFY(made.error().contains("无法创建备份文件夹"));
    // One level only: a missing parent is not made.
    const QString deep = QDir(m_scratch->path()).filePath("没有的盘/备份");
    // Only the last folder level is made: with its parent missing the backup fails and the parent
    // is not created either.
    QVERIFY(!BackupDatabase(*m_db, deep, kMoment).ok());
    QVERIFY(!QFileInfo::exists(QDir(m_scratch->path()).filePath("没有的盘")));
    // Neither failure leaves anything beside the blocker.
    QCOMPARE(QDir(m_scratch->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"blocker"});
}

void TestBackup::restore_badFile_isRefusedLiveUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << "missing"
                             << "不存在";
    QTest::newRow("folder") << "folder"
                            << "不是文件";
    QTest::newRow("empty") << "empty"
                           << "空的";
    QTest::newRow("text") << "text"
                          << "不是数据库文件";
    QTest::newRow("random bytes") << "random"
                                  << "不是数据库文件";
    QTest::newRow("header then random bytes") << "header+random"
                                              << "损坏";
    QTest::newRow("truncated database") << "truncated"
                                        << "损坏";
    QTest::newRow("bit-flipped pages") << "flipped"
                                       << "损坏";
    QTest::newRow("SQLite file of another program") << "foreign"
                                                    << "不是澜石票据助手的数据库";
    QTest::newRow("newer version") << "newer"
                                   << "较新版本";
    QTest::newRow("version zero") << "version0"
                                  << "不是澜石票据助手的数据库";
    QTest::newRow("table missing") << "tableMissing"
                                   << "缺少数据表 tb_Remark";
    QTest::newRow("unique index of the receipt numbers dropped") << "indexMissing"
                                                                 << "缺少索引 ux_ReceiptMain_ReceiptNO";
    QTest::newRow("journal of an unfinished write beside it") << "journal"
                                                              << "没有完整写入";
}

void TestBackup::restore_badFile_isRefusedLiveUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString file = QDir(m_scratch->path()).filePath("chosen.bak");
    // A fixed seed gives the same random bytes on every run, so a failing case can be repeated.
    QRandomGenerator random(20150913);
    auto randomBytes = [&random](int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        return bytes;
    };
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(file));
    } else if (kind == "empty") {
        writeBytes(file, {});
    } else if (kind == "text") {
        writeBytes(file, "收款单位,金额\n澜石,100.00\n");
    } else if (kind == "random") {
        writeBytes(file, randomBytes(64 * 1024));
    } else if (kind == "header+random") {
        // The 16-byte SQLite header text followed by random bytes: the file looks like a database
        // by its header and must be found damaged, not merely foreign.
        writeBytes(file, QByteArray("SQLite format 3\0", 16) + randomBytes(16 * 1024));
    } else if (kind != "missing") {
        const QString good = makeBackup({});
        QVERIFY(!good.isEmpty());
        QVERIFY(QFile::rename(good, file));
        QByteArray bytes = fileBytes(file);
        if (kind == "truncated") {
            // Half the file: the header still promises pages that are not there.
            writeBytes(file, bytes.left(bytes.size() / 2));
        } else if (kind == "flipped") {
            // Every byte of the pages after the first has one bit turned.
            for (qsizetype i = 4096; i < bytes.size(); i += 1)
                bytes[i] = char(bytes[i] ^ 0x10);
            writeBytes(file, bytes);
        } else if (kind == "foreign") {
            // The good backup is removed so that execOn makes a new SQLite file holding only a
            // table of another program.
            QVERIFY(QFile::remove(file));
            QVERIFY(execOn(file, {"create table notes (id integer primary key, text)",
                                  "insert into notes values (1, 'x')"}));
        } else if (kind == "newer") {
            // A version one above the one this build knows.
            QVERIFY(
                execOn(file, {QStringLiteral("PRAGMA user_version = %1").arg(Database::kSchemaVersion + 1)}));
        } else if (kind == "version0") {
            QVERIFY(execOn(file, {"PRAGMA user_version = 0"}));
        } else if (kind == "tableMissing") {
            QVERIFY(execOn(file, {"drop table tb_Remark"}));
        } else if (kind == "indexMissing") {
            QVERIFY(execOn(file, {"drop index ux_ReceiptMain_ReceiptNO"}));
        } else if (kind == "journal") {
            // A -journal file beside the backup is the sign of an unfinished write, and the file
            // must be refused for it.
            writeBytes(file + QStringLiteral("-journal"), randomBytes(4096));
        }
    }

    expectRefusedLiveUnchanged(file, reason);
}

void TestBackup::restore_liveFileItself_isRefused()
{
    const QString live = m_folder->paths().databaseFile();
    const QByteArray before = liveChecksum(live);
    // Restoring the live file onto itself is refused and leaves it unchanged.
    const Result<QString> restored = RestoreDatabase(*m_db, live, backupDir(), kMoment);
    QVERIFY(!restored.ok());
    QVERIFY(restored.error().contains("正在使用的数据库"));
    QCOMPARE(liveChecksum(live), before);
}

void TestBackup::restore_goodFile_replacesContentsAfterSafetyCopy()
{
    const QString backup = makeBackup({});
    QVERIFY(!backup.isEmpty());
    QVERIFY(m_db->ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values ('备份后单位')")));
    const QStringList unitsAfterBackup = payUnits(*m_db);

    // The restore first writes a safety copy of the live data into backupDir, named with kMoment
    // and the 还原前 note, and returns its path.
    const Result<QString> restored = RestoreDatabase(*m_db, backup, backupDir(), kMoment);
    QVERIFY2(restored.ok(), qPrintable(restored.error()));
    QCOMPARE(*restored, QDir(backupDir()).filePath("Data_2015-09-13-140509_还原前.bak"));

    // The open connection reads the restored contents; the live file keeps its log mode.
    QVERIFY(!payUnits(*m_db).contains("备份后单位"));
    QVERIFY(payUnits(*m_db).contains("备份前单位"));
    // The contents are replaced while the live file stays in WAL mode.
    QCOMPARE(m_db->GetQuery("PRAGMA journal_mode").value(0, 0).toString(), QStringLiteral("wal"));
    QCOMPARE(m_db->GetQuery("PRAGMA integrity_check").value(0, 0).toString(), QStringLiteral("ok"));
    // The safety copy holds what was there before the restore.
    Database safety(*restored);
    QVERIFY(safety.open());
    QCOMPARE(payUnits(safety), unitsAfterBackup);

    // After the program ends, the next start reads the restored file.
    m_db->close();
    Database again(m_folder->paths().databaseFile());
    QVERIFY(again.open());
    QVERIFY(!payUnits(again).contains("备份后单位"));
    QVERIFY(m_sink->messages.isEmpty());
}

void TestBackup::restore_olderBackupAfterMoreReceipts_dropsNewerRows()
{
    // A backup smaller than the live file: the pages beyond it must not survive the restore.
    const QString backup = makeBackup({});
    QVERIFY(m_db->ExecSql(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                       "insert into tb_Remark (Name) select hex(randomblob(100)) from n")));
    const qint64 grown = QFileInfo(m_folder->paths().databaseFile()).size() +
                         QFileInfo(m_folder->paths().databaseFile() + "-wal").size();
    QVERIFY(grown > QFileInfo(backup).size());

    QVERIFY(RestoreDatabase(*m_db, backup, backupDir(), kMoment).ok());
    // No row of that length may remain: pages of the live file beyond the backup's size must not
    // survive into the restored book.
    QCOMPARE(m_db->GetQuery("select count(*) from tb_Remark where length(Name) = 200").value(0, 0).toInt(),
             0);
    QCOMPARE(m_db->GetQuery("PRAGMA integrity_check").value(0, 0).toString(), QStringLiteral("ok"));
}

void TestBackup::restore_numberingGoesOnFromTheLiveBook_data()
{
    // The begin number in the backup, in the live book when it is restored, and after the restore.
    // Empty: the book keeps none.
    QTest::addColumn<QString>("inBackup");
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("after");
    QTest::newRow("backup behind the live book") << "0005"
                                                 << "0042"
                                                 << "0042";
    QTest::newRow("backup ahead (numbers set forward)") << "0900"
                                                        << "0042"
                                                        << "0900";
    QTest::newRow("backup that keeps none") << ""
                                            << "0042"
                                            << "0042";
    QTest::newRow("live book that keeps none") << "0005"
                                               << ""
                                               << "0005";
    QTest::newRow("live number no whole number") << "0005"
                                                 << "x9"
                                                 << "0005";
    QTest::newRow("numbers compared as numbers") << "0099"
                                                 << "100"
                                                 << "100";
}

void TestBackup::restore_numberingGoesOnFromTheLiveBook()
{
    // Numbers handed out on paper after the backup was made are never handed out again.
    QFETCH(QString, inBackup);
    QFETCH(QString, live);
    QFETCH(QString, after);
    // The begin number is written only when the row has one; otherwise the backup keeps none.
    if (!inBackup.isEmpty())
        QVERIFY(WriteReceiptBeginNum(*m_db, inBackup).ok());
    const QString backup = makeBackup({});
    // The numbering table is emptied after the backup so that the live book holds only the number
    // given for it.
    QVERIFY(m_db->ExecCount("delete from tb_ReceiptNumbering") >= 0);
    if (!live.isEmpty())
        QVERIFY(WriteReceiptBeginNum(*m_db, live).ok());
    // After the restore the larger of the two numbers, compared as numbers, is kept; a live number
    // that is missing or not a whole number gives way to the backup's. E.g. backup 0099 against
    // live 100: 99 < 100, so 100 stays, written as the live book wrote it.
    QVERIFY(RestoreDatabase(*m_db, backup, backupDir(), kMoment).ok());
    QCOMPARE(ReadReceiptBeginNum(m_db.get(), m_folder->config()).value(), after);
}

void TestBackup::upgrade_olderDatabase_backsUpThenUpgradesInOneTransaction()
{
    // One step that leads to the version after the current one, creating a table and adding a row.
    const std::vector<SchemaStep> steps{
        {Database::kSchemaVersion + 1,
         {"create table tb_Void (ID INTEGER PRIMARY KEY, ReceiptNO TEXT NOT NULL, Reason TEXT NOT NULL)",
          "insert into tb_Void (ReceiptNO, Reason) values ('NO1', '写错')"}}};
    QCOMPARE(*StoredSchemaVersion(*m_db), Database::kSchemaVersion);

    // The upgrade backs up first, under kMoment with the 升级前 note, then runs the steps, and
    // returns the backup's path.
    const Result<QString> upgraded =
        UpgradeDatabase(*m_db, steps, Database::kSchemaVersion + 1, backupDir(), kMoment);
    QVERIFY2(upgraded.ok(), qPrintable(upgraded.error()));
    QCOMPARE(*upgraded, QDir(backupDir()).filePath("Data_2015-09-13-140509_升级前.bak"));
    QCOMPARE(*StoredSchemaVersion(*m_db), Database::kSchemaVersion + 1);
    QCOMPARE(m_db->GetStringList("select Reason from tb_Void"), QStringList{"写错"});

    // The backup is the database as it was before.
    Database before(*upgraded);
    QVERIFY(before.open());
    QCOMPARE(*StoredSchemaVersion(before), Database::kSchemaVersion);
    // The backup was taken before the step: it still has the old version and no new table.
    QVERIFY(!before.Exists("sqlite_master", "name", "tb_Void", false));

    // At its version already: nothing to do, no further backup.
    const Result<QString> again =
        UpgradeDatabase(*m_db, steps, Database::kSchemaVersion + 1, backupDir(), kMoment);
    QVERIFY(again.ok());
    QVERIFY(again->isEmpty());
    QVERIFY(m_sink->messages.isEmpty());
}

void TestBackup::upgrade_failingStep_leavesDatabaseAsItWas()
{
    // The second statement names a table that does not exist, so the step fails after its first
    // statement has run.
    const std::vector<SchemaStep> steps{
        {Database::kSchemaVersion + 1,
         {"create table tb_Void (ID INTEGER PRIMARY KEY)", "insert into tb_NoSuchTable values (1)"}}};
    const Result<QString> upgraded =
        UpgradeDatabase(*m_db, steps, Database::kSchemaVersion + 1, backupDir(), kMoment);
    // The failure is reported once, and the whole step is undone: neither the new version nor the
    // new table remains.
    QVERIFY(!upgraded.ok());
    QVERIFY(upgraded.failure().reported());
    QCOMPARE(m_sink->count(MessageSink::Kind::Report), 1);
    QCOMPARE(*StoredSchemaVersion(*m_db), Database::kSchemaVersion);
    QVERIFY(!m_db->Exists("sqlite_master", "name", "tb_Void", false));
}

void TestBackup::upgrade_newerOrUnknown_isRefusedUntouched()
{
    // No step leads to the version asked for: refused before the backup.
    const Result<QString> unknown =
        UpgradeDatabase(*m_db, {}, Database::kSchemaVersion + 1, backupDir(), kMoment);
    QVERIFY(!unknown.ok());
    QVERIFY(!QFileInfo::exists(backupDir()));

    // Marking the live database as newer than this build knows, then asking for the current
    // version, must refuse with "较新版本" and leave the file byte for byte as it was.
    QVERIFY(m_db->ExecCount(QStringLiteral("PRAGMA user_version = %1").arg(Database::kSchemaVersion + 1)) >=
            0);
    const QByteArray before = liveChecksum(m_folder->paths().databaseFile());
    const Result<QString> newer =
        UpgradeDatabase(*m_db, SchemaSteps(), Database::kSchemaVersion, backupDir(), kMoment);
    QVERIFY(!newer.ok());
    QVERIFY(newer.error().contains("较新版本"));
    QCOMPARE(liveChecksum(m_folder->paths().databaseFile()), before);
    QVERIFY(!QFileInfo::exists(backupDir()));
}

void TestBackup::open_newerDatabase_isRefusedByteForByteUnchanged()
{
    QVERIFY(m_db->ExecCount(QStringLiteral("PRAGMA user_version = %1").arg(Database::kSchemaVersion + 1)) >=
            0);
    // Closed first, so the bytes read are those on disk and the new connection is the only one.
    m_db->close();
    const QString file = m_folder->paths().databaseFile();
    const QByteArray before = fileBytes(file);
    Database newer(file);
    // Opening a newer database fails without writing anything to the file.
    QVERIFY(!newer.open());
    QVERIFY(newer.openError().contains("较新版本"));
    QCOMPARE(fileBytes(file), before);
}

void TestBackup::restore_fileBeingWrittenByAnotherProcess_isRefused()
{
    // Another program folder whose database a second process keeps saving receipts into.
    TestFolder other;
    QVERIFY(other.isValid());
    QProcess writer;
    // A helper program beside the test binary, given the other folder's program directory, keeps
    // writing into that folder's database.
    writer.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("receipt_writer")),
                 {other.paths().programDir()});
    QVERIFY(writer.waitForStarted());
    // Waits up to ten seconds for the helper's first output before restoring; if none comes, its
    // error output is the failure message.
    QVERIFY2(writer.waitForReadyRead(10000), writer.readAllStandardError().constData());

    const QString live = m_folder->paths().databaseFile();
    const QByteArray before = liveChecksum(live);
    const Result<QString> restored =
        RestoreDatabase(*m_db, other.paths().databaseFile(), backupDir(), kMoment);
    // The helper is stopped before the results are checked, so a failing check does not leave it
    // running.
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QVERIFY(!restored.ok());
    QVERIFY2(restored.error().contains("正被其他程序使用"), qPrintable(restored.error()));
    QCOMPARE(liveChecksum(live), before);
    QVERIFY(!QFileInfo::exists(backupDir()));
}

void TestBackup::indexDamage_receiptNumberMissing_letsTheNumberBeStoredTwice()
{
    // The damage the index check is for, and what it does once such a file is the live database.
    storeReceipts();
    const QString file = chosenBackup();
    QVERIFY(!file.isEmpty());
    writePastIndex(file, QStringLiteral("ux_ReceiptMain_ReceiptNO"), 99,
                   QStringLiteral("insert into tb_ReceiptMain (ID, ReceiptNO) values (99, 'B99')"));
    QCOMPARE(quickCheck(file), QStringLiteral("ok"));

    const QString restored = QDir(m_scratch->path()).filePath(QStringLiteral("restored.db"));
    QVERIFY(QFile::copy(file, restored));
    Database db(restored);
    QVERIFY(db.open());
    // not indexed forces a scan of the table, which finds the row the index leaves out.
    QCOMPARE(
        db.GetStringList(QStringLiteral("select ReceiptNO from tb_ReceiptMain not indexed where ID = 99")),
        QStringList{"B99"});
    // The lookup goes by the index and so reports the number as absent.
    const Result<bool> found = ReceiptExists(db, QStringLiteral("B99"));
    QVERIFY(found.ok());
    QVERIFY(!*found);
    // The unique index has no entry for B99, so a second B99 is accepted.
    QVERIFY(db.ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO) values ('B99')")));
    QCOMPARE(db.GetStringList(
                 QStringLiteral("select count(*) from tb_ReceiptMain not indexed where ReceiptNO = 'B99'")),
             QStringList{"2"});
}

void TestBackup::restore_indexDisagreeingWithItsTable_isRefusedLiveUnchanged_data()
{
    QTest::addColumn<QString>("prepare"); // run on the backup first
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("rowId");
    QTest::addColumn<QString>("statement"); // run while the index leaves the row out
    QTest::addColumn<QString>("table");

    // Each data row names the index to bypass, the row it leaves out, the statement run meanwhile,
    // and the table the refusal must name.
    const QString header = QStringLiteral("tb_ReceiptMain");
    const QString lines = QStringLiteral("tb_ReceiptDetail");
    QTest::newRow("receipt number missing from its unique index")
        << ""
        << "ux_ReceiptMain_ReceiptNO" << 99 << "insert into tb_ReceiptMain (ID, ReceiptNO) values (99, 'B99')"
        << header;
    // The test treats 'a1' as the same number as the stored A1, added while the unique index
    // leaves it out.
    QTest::newRow("receipt number stored twice, once past its unique index")
        << ""
        << "ux_ReceiptMain_ReceiptNO" << 99 << "insert into tb_ReceiptMain (ID, ReceiptNO) values (99, 'a1')"
        << header;
    // With row 2 left out of the index, deleting it leaves its index entry behind.
    QTest::newRow("unique index keeps a deleted receipt")
        << ""
        << "ux_ReceiptMain_ReceiptNO" << 2 << "delete from tb_ReceiptMain where ID = 2" << header;
    QTest::newRow("date index misses a receipt")
        << ""
        << "ix_ReceiptMain_ReceiptDate" << 99
        << "insert into tb_ReceiptMain (ID, ReceiptNO, ReceiptDate) values (99, 'B99', '2015-09-13 12:00:00')"
        << header;
    QTest::newRow("number index of the lines misses a line")
        << ""
        << "ix_ReceiptDetail_ReceiptNO" << 99
        << "insert into tb_ReceiptDetail (ID, ReceiptNO, Product) values (99, 'A1', '漏掉的行')" << lines;
    QTest::newRow("number index of the lines keeps a deleted line")
        << ""
        << "ix_ReceiptDetail_ReceiptNO" << 21 << "delete from tb_ReceiptDetail where ID = 21" << lines;
    // Row 31 belongs to A3; moving it to A2 leaves the index still listing it under A3.
    QTest::newRow("number index of the lines keeps a line's old number")
        << ""
        << "ix_ReceiptDetail_ReceiptNO" << 31 << "update tb_ReceiptDetail set ReceiptNO = 'A2' where ID = 31"
        << lines;
    QTest::newRow("product index of the lines keeps a line's old price")
        << ""
        << "ix_ReceiptDetail_Product" << 12 << "update tb_ReceiptDetail set Price = 6.5 where ID = 12"
        << lines;
    // A unique index of another program on the lines, made first, must not hide the damage of the
    // line index.
    QTest::newRow("lines under a unique index of another program too, one line missing")
        << "create unique index ux_Other on tb_ReceiptDetail ([index], ID)"
        << "ix_ReceiptDetail_ReceiptNO" << 99
        << "insert into tb_ReceiptDetail (ID, ReceiptNO, Product) values (99, 'A1', '漏掉的行')" << lines;
    QTest::newRow("user name index misses an account")
        << ""
        << "ix_User_UserName" << 99 << "insert into tb_User (ID, UserName) values (99, 'clerk')"
        << "tb_User";
}

void TestBackup::restore_indexDisagreeingWithItsTable_isRefusedLiveUnchanged()
{
    QFETCH(QString, prepare);
    QFETCH(QString, index);
    QFETCH(int, rowId);
    QFETCH(QString, statement);
    QFETCH(QString, table);
    storeReceipts();
    const QString file = chosenBackup();
    QVERIFY(!file.isEmpty());
    if (!prepare.isEmpty())
        QVERIFY(execOn(file, {prepare}));
    writePastIndex(file, index, rowId, statement);
    // Every page is sound: the quick check, all that a restore used to ask, passes.
    QCOMPARE(quickCheck(file), QStringLiteral("ok"));
    // The refusal names the table whose index disagrees with its data.
    expectRefusedLiveUnchanged(file, QStringLiteral("数据表 %1 的索引与数据不一致").arg(table));
}

void TestBackup::check_soundBookWithReceipts_isAccepted()
{
    storeReceipts();
    const QString file = chosenBackup();
    QVERIFY(!file.isEmpty());
    QVERIFY2(CheckRestoreFile(file).ok(), qPrintable(CheckRestoreFile(file).error()));
    // Indexes of another program on the lines: a unique one among them gets SQLite's full check.
    QVERIFY(execOn(file, {"create index ix_Other on tb_ReceiptDetail (Remark, SubTotal)",
                          "create unique index ux_Other on tb_ReceiptDetail ([index], ID)"}));
    QVERIFY2(CheckRestoreFile(file).ok(), qPrintable(CheckRestoreFile(file).error()));
    // With the unique index dropped again the file is still accepted.
    QVERIFY(execOn(file, {"drop index ux_Other"}));
    QVERIFY2(CheckRestoreFile(file).ok(), qPrintable(CheckRestoreFile(file).error()));
}

namespace {

/// Writes an empty file under the name a backup of that moment gets.
void touchBackup(const QString& folder, const QDateTime& moment, const QString& note = {})
{
    // mkpath makes any missing parents, unlike a backup; the file holds one byte, since only its
    // name counts.
    QVERIFY(QDir().mkpath(folder));
    writeBytes(QDir(folder).filePath(BackupFileName(moment, note)), "x");
}

QStringList backupNames(const QString& folder)
{
    QStringList names;
    for (const BackupFile& b : ListBackups(folder))
        names << QFileInfo(b.path).fileName();
    return names;
}

} // namespace

void TestBackup::listBackups_readsOnlyTheProgramsNames()
{
    const QString folder = backupDir();
    touchBackup(folder, kMoment);
    touchBackup(folder, kMoment.addDays(1), AutomaticBackupNote());
    touchBackup(folder, kMoment.addSecs(-60), QStringLiteral("还原前"));
    // An impossible date, a .part temporary file and a name of another pattern are not backups and
    // are left out of the list.
    writeBytes(QDir(folder).filePath("Data_2015-13-45-999999.bak"), "x"); // no moment
    writeBytes(QDir(folder).filePath("Data_2015-09-13-140509.bak.a1B2c3.part"), "x");
    writeBytes(QDir(folder).filePath("笔记.bak"), "x");
    // Newest moment first, read from the names: the automatic one of the next day, then the plain
    // one, then the safety copy a minute earlier.
    QCOMPARE(backupNames(folder),
             (QStringList{"Data_2015-09-14-140509_自动.bak", "Data_2015-09-13-140509.bak",
                          "Data_2015-09-13-140409_还原前.bak"}));
    const QList<BackupFile> backups = ListBackups(folder);
    QVERIFY(backups.at(0).automatic());
    QVERIFY(!backups.at(1).automatic());
    QCOMPARE(backups.at(1).moment, kMoment);
    // A folder that does not exist gives an empty list, not a failure.
    QVERIFY(ListBackups(QDir(folder).filePath("nowhere")).isEmpty());
}

void TestBackup::lastBackupTip_data()
{
    QTest::addColumn<int>("daysAgo");        // -1: no backup in the folder, -2: no folder
    QTest::addColumn<bool>("restoredToday"); // a safety copy of replaced data, newer than any backup
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warn");
    QTest::newRow("no folder") << -2 << false
                               << "找不到备份目录（还没有备份过，或备份所在的磁盘没有接上），请及时备份。"
                               << true;
    QTest::newRow("none") << -1 << false << "还没有备份过数据库，请及时备份。" << true;
    QTest::newRow("today") << 0 << false << "上次备份：2015-09-13 14:05（今天）" << false;
    QTest::newRow("yesterday") << 1 << false << "上次备份：2015-09-12 14:05（昨天）" << false;
    QTest::newRow("a week") << 7 << false << "上次备份：2015-09-06 14:05（7 天前）" << false;
    QTest::newRow("eight days") << 8 << false << "上次备份：2015-09-05 14:05，已超过 7 天，请及时备份数据库！"
                                << true;
    QTest::newRow("a week, restored today") << 7 << true << "上次备份：2015-09-06 14:05（7 天前）" << false;
    QTest::newRow("only a safety copy") << -1 << true << "还没有备份过数据库，请及时备份。" << true;
}

void TestBackup::lastBackupTip()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, restoredToday);
    QFETCH(QString, text);
    QFETCH(bool, warn);
    const QString folder = backupDir();
    if (daysAgo == -1)
        QVERIFY(QDir().mkpath(folder));
    if (daysAgo >= 0) {
        touchBackup(folder, kMoment.addDays(-daysAgo));
        // An older automatic one does not hide the newest.
        touchBackup(folder, kMoment.addDays(-daysAgo - 20), AutomaticBackupNote());
    }
    // A safety copy half an hour after kMoment is newer than any backup, yet the tip ignores it:
    // "only a safety copy" still warns.
    if (restoredToday)
        touchBackup(folder, kMoment.addSecs(1800), RestoreSafetyNote());
    // Now is kMoment plus one hour; seven days ago is still shown plainly, eight days ago warns as
    // more than seven days.
    const BackupTip tip = LastBackupTip(folder, kMoment.addSecs(3600));
    QCOMPARE(tip.text, text);
    QCOMPARE(tip.warn, warn);
}

void TestBackup::backUpAtEnd_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("automaticToday");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("pendingAfter");
    using O = AutoBackupOutcome;
    // A backup is made when this run changed data or an earlier run left changes pending, even if
    // an automatic backup of today exists; afterwards nothing is pending.
    QTest::newRow("nothing changed") << false << false << false << int(O::NothingChanged) << false;
    QTest::newRow("changed this run") << true << false << false << int(O::Made) << false;
    QTest::newRow("an earlier run's changes") << false << true << false << int(O::Made) << false;
    // A change made after the day's first backup is backed up too.
    QTest::newRow("changed, today's done") << true << false << true << int(O::Made) << false;
    QTest::newRow("pending, today's done") << false << true << true << int(O::Made) << false;
    QTest::newRow("nothing changed, today's done")
        << false << false << true << int(O::NothingChanged) << false;
}

void TestBackup::backUpAtEnd()
{
    QFETCH(bool, changed);
    QFETCH(bool, pending);
    QFETCH(bool, automaticToday);
    QFETCH(int, outcome);
    QFETCH(bool, pendingAfter);
    const AppPaths& paths = m_folder->paths();
    QVERIFY(WriteSetting(paths.configFile(), Settings::BackupFolder, backupDir()).ok());
    QVERIFY(WriteSetting(paths.configFile(), Settings::BackupPending, pending).ok());
    // A manual backup of today never counts as the day's automatic one.
    touchBackup(backupDir(), kMoment.addSecs(-3600));
    if (automaticToday)
        touchBackup(backupDir(), kMoment.addSecs(-1800), AutomaticBackupNote());
    const QStringList before = backupNames(backupDir());

    const Result<AutoBackupOutcome> done = BackUpAtEnd(*m_db, paths, kMoment, changed);
    QVERIFY2(done.ok(), qPrintable(done.error()));
    QCOMPARE(int(*done), outcome);
    QCOMPARE(ReadSetting(paths.configFile(), Settings::BackupPending), pendingAfter);
    // The automatic backup is named from kMoment and the automatic note, so it differs from the
    // ones touched before.
    const QString made = QDir(backupDir()).filePath(BackupFileName(kMoment, AutomaticBackupNote()));
    QCOMPARE(QFileInfo::exists(made), outcome == int(AutoBackupOutcome::Made));
    if (outcome == int(AutoBackupOutcome::Made)) {
        Database copy(made);
        QVERIFY(copy.open());
        QCOMPARE(payUnits(copy), payUnits(*m_db));
    } else {
        // Without a backup the folder holds exactly what it held before.
        QCOMPARE(backupNames(backupDir()), before);
    }
}

void TestBackup::backUpAtEnd_failure_keepsChangesPending()
{
    const AppPaths& paths = m_folder->paths();
    // A folder on a disk that is not there: its parent is missing too.
    const QString away = QDir(m_scratch->path()).filePath(QStringLiteral("U盘/备份"));
    QVERIFY(WriteSetting(paths.configFile(), Settings::BackupFolder, away).ok());
    const Result<AutoBackupOutcome> done = BackUpAtEnd(*m_db, paths, kMoment, true);
    QVERIFY(!done.ok());
    QVERIFY2(done.error().contains("无法创建备份文件夹"), qPrintable(done.error()));
    // The failed backup leaves the changes pending for a later run.
    QVERIFY(ReadSetting(paths.configFile(), Settings::BackupPending));
    QVERIFY(!QFileInfo::exists(away));
    // Once the disk is back, the next end of a run backs up even with no new change.
    QVERIFY(QDir().mkpath(QFileInfo(away).path()));
    // No change in this run, yet the pending changes are backed up.
    const Result<AutoBackupOutcome> later = BackUpAtEnd(*m_db, paths, kMoment.addSecs(60), false);
    QVERIFY(later.ok());
    QCOMPARE(*later, AutoBackupOutcome::Made);
}

void TestBackup::backUpAtEnd_prunesOnlyOldAutomaticBackups()
{
    const AppPaths& paths = m_folder->paths();
    QVERIFY(WriteSetting(paths.configFile(), Settings::BackupFolder, backupDir()).ok());
    QVERIFY(WriteSetting(paths.configFile(), Settings::BackupKeep, 3).ok());
    // Five automatic backups one to five days old, a plain one 40 days old and a safety copy 50
    // days old.
    for (int day = 1; day <= 5; ++day)
        touchBackup(backupDir(), kMoment.addDays(-day), AutomaticBackupNote());
    touchBackup(backupDir(), kMoment.addDays(-40));
    touchBackup(backupDir(), kMoment.addDays(-50), QStringLiteral("还原前"));
    const Result<AutoBackupOutcome> done = BackUpAtEnd(*m_db, paths, kMoment, true);
    QVERIFY(done.ok());
    // With a keep of 3, the new automatic backup and the two newest old ones stay, days −1 and −2;
    // days −3 to −5 are removed, while the plain backup and the safety copy are never pruned,
    // however old.
    QCOMPARE(backupNames(backupDir()),
             (QStringList{"Data_2015-09-13-140509_自动.bak", "Data_2015-09-12-140509_自动.bak",
                          "Data_2015-09-11-140509_自动.bak", "Data_2015-08-04-140509.bak",
                          "Data_2015-07-25-140509_还原前.bak"}));
    // A keep of 0 or less never deletes every automatic backup.
    // An unreadable count keeps the default number, not one.
    QVERIFY(WriteSetting(paths.configFile(), Settings::BackupKeep, -1).ok());
    // One more automatic backup nine days before, then a new one a day after kMoment: with the
    // keep of −1 all five automatic backups remain.
    touchBackup(backupDir(), kMoment.addDays(-9), AutomaticBackupNote());
    const Result<AutoBackupOutcome> again = BackUpAtEnd(*m_db, paths, kMoment.addDays(1), true);
    QVERIFY(again.ok());
    QCOMPARE(backupNames(backupDir()).filter(AutomaticBackupNote()).size(), 5);
    // A keep of 0 still leaves the newest automatic backup, here the one of 2015-09-14.
    PruneAutomaticBackups(backupDir(), 0);
    QCOMPARE(backupNames(backupDir()).filter(AutomaticBackupNote()),
             QStringList{"Data_2015-09-14-140509_自动.bak"});
}

void TestBackup::removeStaleBackupParts_leavesFreshOnesAndBackups()
{
    const QString folder = backupDir();
    touchBackup(folder, kMoment);
    const QDir dir(folder);
    const QString old = dir.filePath("Data_2015-09-13-140509.bak.Ab12Cd.part");
    const QString oldJournal = old + QStringLiteral("-journal");
    const QString fresh = dir.filePath("Data_2015-09-13-150509.bak.Xy34Zw.part");
    const QString foreign = dir.filePath("notes.part");
    // Each file gets a modification time: the fresh part one minute before kMoment, the others two
    // hours before.
    for (const QString& f : {old, oldJournal, fresh, foreign}) {
        writeBytes(f, "x");
        // The file is opened because setFileTime works only on an open file.
        QFile file(f);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(f == fresh ? kMoment.addSecs(-60) : kMoment.addSecs(-7200),
                                 QFileDevice::FileModificationTime));
    }
    // Only parts named after a backup and older than some age are removed, together with their
    // -journal files; real backups and other names stay.
    RemoveStaleBackupParts(folder, kMoment);
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(!QFileInfo::exists(oldJournal));
    QVERIFY(QFileInfo::exists(fresh));   // another program may be writing it now
    QVERIFY(QFileInfo::exists(foreign)); // not ours
    QCOMPARE(backupNames(folder), QStringList{"Data_2015-09-13-140509.bak"});
}

void TestBackup::changesSinceOpen_countsRowsWritten()
{
    // A second connection of its own on the same file, beside m_db.
    Database db(m_folder->paths().databaseFile());
    QVERIFY(db.open());
    QCOMPARE(db.changesSinceOpen(), 0);
    QVERIFY(db.GetStringList(QStringLiteral("select Name from tb_PayUnit")).size() > 0);
    // Reading changes nothing, so the count stays 0.
    QCOMPARE(db.changesSinceOpen(), 0);
    QVERIFY(db.ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values (?)"), {QStringLiteral("甲")}));
    QVERIFY(db.ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values (?)"), {QStringLiteral("乙")}));
    QCOMPARE(db.changesSinceOpen(), 2);
    // The other connection's writes are not this one's.
    QCOMPARE(m_db->changesSinceOpen(), 1);
    db.close();
    // Closing sets the count back to 0.
    QCOMPARE(db.changesSinceOpen(), 0);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
