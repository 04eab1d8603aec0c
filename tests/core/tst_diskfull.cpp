/*
 * Tests that saving, settings, exports and backups fail cleanly on a small disk that can be
 * filled, size-limited or made read-only. One SmallDisk of 384 KiB serves every test, and each
 * test gets a fresh TestFolder on an ordinary disk. cleanup gives the small disk back its room and
 * write access and empties it, so no test sees another's files. A test first records the state (a
 * listing, file bytes, a setting), then runs the operation in a child after filling the disk, and
 * gets back an empty string or a description. The parent then makes room and checks that nothing
 * recorded changed and that the database is still whole.
 */
#include "ChildCheck.h"
#include "FileBytes.h"
#include "RecordingSink.h"
#include "SmallDisk.h"
#include "TestFolder.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/receipts/ReceiptStore.h"
#include "core/report/TemplateFile.h"
#include "core/stats/StatExport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using namespace lanshi;
using lanshi::test::readFile;
using lanshi::test::writeFile;
using lanshi::test::randomBytes;
using lanshi::test::ChildAccount;
using lanshi::test::RecordingSink;
using lanshi::test::RunInChild;
using lanshi::test::SmallDisk;
using lanshi::test::TestFolder;

namespace {

// One fixed moment for receipt dates, database start and backup names, so results do not depend on
// the clock.
const QDateTime kMoment(QDate(2015, 9, 13), QTime(14, 5, 9));
// Every receipt gets exactly this many lines; storeProblems treats any header with another count
// as half-written.
constexpr int kLines = 8;

/// Every file below the folder with its size: what a failed write must leave as it was.
QStringList listing(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    // Hidden and system entries are listed too, so a leftover temporary file shows up. Folders get
    // size -1, so only a folder appearing or vanishing counts, not its size.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        files << QStringLiteral("%1 %2").arg(info.fileName()).arg(info.isDir() ? -1 : info.size());
    return files;
}

/// A receipt of eight lines under the number.
Result<SavedReceipt> addReceipt(const Database& db, const QString& ini, const QString& number)
{
    EntryLines lines;
    // Line i carries amount (i+1)*12.5, i.e. 12.5, 25, … 100, so the total is 12.5 × 36 = 450.
    double total = 0;
    for (int i = 0; i < kLines; ++i) {
        const double amount = (i + 1) * 12.5;
        lines[size_t(i)] = {QStringLiteral("釉面砖 %1 号，800×800 的抛光面").arg(i + 1),
                            QStringLiteral("箱"),
                            QString::number(i + 1),
                            QStringLiteral("12.5"),
                            MoneyText(amount),
                            QStringLiteral("送货上门，卸到二楼")};
        total += amount;
    }
    ReceiptEntryHeader h;
    h.receiptNO = number;
    h.date = kMoment.date();
    h.time = kMoment.time();
    h.payUnit = QStringLiteral("明远贸易有限公司");
    h.payType = QStringLiteral("现金");
    h.totalText = MoneyText(total);
    h.totalBigText = AmountToCapitals(total);
    return AddReceipt(db, {ini, h.date}, h, lines);
}

/// What is wrong with the stored receipts, or empty: the file passes SQLite's check, every header
/// has its eight lines and no line is without its header.
QString storeProblems(const Database& db)
{
    // An intact file makes integrity_check return the single text "ok"; anything else is reported
    // as it is.
    const QString integrity = db.GetQuery(QStringLiteral("PRAGMA integrity_check")).text(0, 0);
    if (integrity != QLatin1String("ok"))
        return QStringLiteral("integrity_check: ") + integrity;
    // halves counts headers whose detail count differs from kLines; orphans counts details whose
    // ReceiptNO has no header.
    const QueryResult halves = db.GetQuery(
        QStringLiteral("select count(*) from tb_ReceiptMain m where (select count(*) from tb_ReceiptDetail d "
                       "where d.ReceiptNO = m.ReceiptNO) <> %1")
            .arg(kLines));
    const QueryResult orphans =
        db.GetQuery(QStringLiteral("select count(*) from tb_ReceiptDetail where ReceiptNO not in (select "
                                   "ReceiptNO from tb_ReceiptMain)"));
    // The isOpen checks make a query that could not run count as a problem, even if its value
    // reads as zero.
    if (halves.value(0, 0).toInt() != 0 || orphans.value(0, 0).toInt() != 0 || !halves.isOpen() ||
        !orphans.isOpen())
        return QStringLiteral("half receipts: %1 headers without their lines, %2 lines without a header")
            .arg(halves.value(0, 0).toInt())
            .arg(orphans.value(0, 0).toInt());
    return {};
}

int receiptCount(const Database& db)
{
    return db.GetQuery(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0, 0).toInt();
}

StatTable sampleTable()
{
    StatTable table({{u"序号", 60, StatKind::RowNumber},
                     {u"产品名称", 250, StatKind::Text},
                     {u"数量", 100, StatKind::Quantity},
                     {u"金额", 120, StatKind::Money}},
                    1, 3);
    // Two hundred rows give each export enough content that the later check for more than 1000
    // bytes holds on a disk with room.
    for (int i = 0; i < 200; ++i)
        table.addRow({{QStringLiteral("釉面砖 %1 号").arg(i)}, {{}, i * 2.5}, {{}, i * 1250.0}});
    return table;
}

/// Writes a file of the kind the program writes: the statistics exports (xlsx, docx, html), a
/// receipt as PDF and a receipt template (the template editor's save). db holds the receipt
/// "DF-0001" for the PDF.
Status writeFileOfKind(const QString& kind, const QString& file, const Database* db, const AppPaths& paths)
{
    StatExportOptions options;
    options.title = QStringLiteral("收据统计");
    if (kind == QLatin1String("xlsx")) {
        options.chart = StatChartKind::Bar;
        return WriteStatXlsx(file, sampleTable(), options);
    }
    if (kind == QLatin1String("docx"))
        return WriteStatDocx(file, sampleTable(), options);
    if (kind == QLatin1String("html"))
        return WriteStatHtml(file, sampleTable(), options);
    // Only the pdf kind uses db and paths for the receipt; the readOnly test passes nullptr and an
    // empty AppPaths for the kinds that do not need them.
    if (kind == QLatin1String("pdf"))
        return PrintReceiptsToPdf(*db, paths, {QStringLiteral("DF-0001")},
                                  QStringLiteral("三等分（固定行数）"), file);
    // Any other kind ("fr3" in the data rows) loads a shipped template and saves it to file, as
    // the template editor's save does.
    const Result<report::ReportTemplate> form =
        report::LoadTemplate(QDir(paths.templateDir()).filePath(QStringLiteral("三等分（固定行数）.fr3")));
    if (!form)
        return form.failure();
    const Status saved = report::SaveTemplate(form.value(), file);
    if (!saved)
        return saved.failure();
    return {};
}

} // namespace

/// Saving, settings, exports and backups on a disk that runs full or is read-only: each says that
/// it failed, and nothing that was there before is lost or left half-written.
class TestDiskFull : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addReceipt_untilTheDiskIsFull_keepsEveryReceiptBefore();
    void start_onAFullDisk_saysWhy();
    void setting_onAFullDisk_failsAndKeepsTheFile();
    void file_onAFullDisk_leavesNoFileAndKeepsTheOldOne_data();
    void file_onAFullDisk_leavesNoFileAndKeepsTheOldOne();
    void backup_onAFullDisk_leavesNothingAndTheDatabaseWhole();
    void readOnly_data();
    void readOnly();

private:
    /// Runs the check in a child with the folder read-only: the whole small disk remounted where
    /// it is a tmpfs, else the folder's permission bits, with the child as an ordinary account.
    QString runReadOnly(const QString& folder, const std::function<QString()>& check);

    std::unique_ptr<SmallDisk> m_disk;
    std::unique_ptr<TestFolder> m_folder; ///< the program folder, on an ordinary disk
};

void TestDiskFull::initTestCase()
{
    // 384 × 1024 = 393216 bytes, small enough that a few hundred receipts or one export can fill
    // it.
    m_disk = std::make_unique<SmallDisk>(384 * 1024);
    QVERIFY(m_disk->isValid());
    qInfo().noquote() << "The full disk is" << m_disk->way();
}

void TestDiskFull::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", m_folder->config()));
}

void TestDiskFull::cleanup()
{
    // Room and write access are restored first, so the removals below can run. Owner permissions
    // are reset because runReadOnly may have stripped them. Both calls are made so that folders
    // and plain files are both removed.
    m_disk->makeRoom();
    m_disk->setReadOnly(false);
    m_folder.reset();
    for (const QString& name :
         QDir(m_disk->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile::setPermissions(QDir(m_disk->path()).filePath(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(QDir(m_disk->path()).filePath(name)).removeRecursively();
        QFile::remove(QDir(m_disk->path()).filePath(name));
    }
}

QString TestDiskFull::runReadOnly(const QString& folder, const std::function<QString()>& check)
{
    // A mounted tmpfs is remounted read-only as a whole, and the child runs under its default
    // account. The disk is made writable again before returning, whatever the child answered.
    if (m_disk->mounted()) {
        if (!m_disk->setReadOnly(true))
            return QStringLiteral("the tmpfs cannot be made read-only");
        const QString answer = RunInChild(check);
        m_disk->setReadOnly(false);
        return answer;
    }
    // Otherwise the disk and the program folder are handed to the ordinary account so its child
    // can still open the database. Only the folder under test then loses its write bits.
    if (!test::GiveToOrdinaryAccount(m_disk->path()) ||
        !test::GiveToOrdinaryAccount(m_folder->paths().programDir()) ||
        !QFile::setPermissions(folder,
                               QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther))
        return QStringLiteral("the folder cannot be made read-only for the ordinary account");
    return RunInChild(check, ChildAccount::Ordinary);
}

void TestDiskFull::addReceipt_untilTheDiskIsFull_keepsEveryReceiptBefore()
{
    // The whole program folder on the small disk: the receipts themselves fill it.
    TestFolder folder(true, m_disk->path());
    QVERIFY(folder.isValid());
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", folder.config()));
    const QString ini = folder.config();

    const QString answer = RunInChild([&]() -> QString {
        RecordingSink sink;
        Database db(folder.paths().databaseFile());
        if (!db.open())
            return db.openError();
        // The limit is set after the database is open, so the failure that ends the loop comes
        // from adding receipts.
        if (!m_disk->limitToSize())
            return QStringLiteral("no file size limit");
        int saved = 0;
        // Receipt numbers run FULL-0001, FULL-0002 and so on (four zero-padded digits); saved ends
        // as the count stored before the first failure.
        for (; saved < 5000; ++saved) {
            const QString number = QStringLiteral("FULL-%1").arg(saved + 1, 4, 10, QLatin1Char('0'));
            const Result<SavedReceipt> added = addReceipt(db, ini, number);
            if (added)
                continue;
            // The store said so (the three-line report of the database), and the window is
            // told that the entry is kept.
            if (added.failure().kind != Failure::Kind::Database ||
                sink.count(RecordingSink::Kind::Report) < 1)
                return QStringLiteral("failure not reported: ") + added.error();
            if (added.error() != QStringLiteral("收据没有保存，已输入的内容仍然保留。"))
                return QStringLiteral("failure says: ") + added.error();
            // valueOr(true) treats a failed lookup as "stored", so an unanswerable check fails the
            // test instead of passing it.
            if (ReceiptExists(db, number).valueOr(true))
                return QStringLiteral("the receipt that failed is stored");
            break;
        }
        // Reaching 5000 means the disk never filled, and 0 means nothing was tested; either way
        // the check is meaningless.
        if (saved == 5000)
            return QStringLiteral("the disk never ran full");
        if (saved == 0)
            return QStringLiteral("not one receipt fitted");
        if (const QString problems = storeProblems(db); !problems.isEmpty())
            return problems;
        return QStringLiteral("saved %1").arg(saved);
    });
    // The count comes back as text "saved N"; mid(6) drops the six characters of "saved " to leave
    // N.
    QVERIFY2(answer.startsWith("saved "), qPrintable(answer));
    const int saved = answer.mid(6).toInt();
    qInfo("%d receipts fitted before the disk was full", saved);

    // The clerk makes room (the templates go) and starts the program again: every receipt saved
    // before is there whole, and the next one is saved.
    QVERIFY(QDir(folder.paths().templateDir()).removeRecursively());
    RecordingSink sink;
    Database db(folder.paths().databaseFile());
    QVERIFY2(db.open(), qPrintable(db.openError()));
    QCOMPARE(storeProblems(db), QString());
    QCOMPARE(receiptCount(db), saved);
    for (int i = 1; i <= saved; ++i) {
        const Result<StoredReceipt> receipt =
            LoadReceipt(db, QStringLiteral("FULL-%1").arg(i, 4, 10, QLatin1Char('0')));
        QVERIFY(receipt.ok());
        QCOMPARE(int(receipt->lines.size()), kLines);
    }
    QVERIFY(addReceipt(db, ini, QStringLiteral("AFTER-0001")).ok());
    QCOMPARE(storeProblems(db), QString());
    // After room is made, neither the reopened database nor the added receipt may produce any
    // message.
    QVERIFY(sink.messages.isEmpty());
}

void TestDiskFull::start_onAFullDisk_saysWhy()
{
    TestFolder folder(true, m_disk->path());
    QVERIFY(folder.isValid());
    const QString answer = RunInChild([&]() -> QString {
        RecordingSink sink;
        // The disk is filled before the database is opened, so the start itself meets the full
        // disk.
        if (!m_disk->fill())
            return QStringLiteral("the disk cannot be filled");
        Database db(folder.paths().databaseFile());
        const QString why = OpenDatabaseAtStart(db, folder.paths(), kMoment);
        if (why.isEmpty())
            return QStringLiteral("opened"); // on a full disk the database cannot be opened for saving
        // The file is whole: the clerk must not be told it is no database.
        if (db.isOpen() || !why.startsWith(QStringLiteral("无法读取数据库文件：")) ||
            !why.contains(QStringLiteral("Data.db")) ||
            !why.endsWith(QStringLiteral("收据无法读取和保存。请检查数据库文件后重新启动程序。")))
            return why;
        return {};
    });
    QVERIFY2(answer.isEmpty(), qPrintable(answer));
    // With room again the same file must open and pass every check, proving the failed start did
    // not damage it.
    m_disk->makeRoom();
    Database db(folder.paths().databaseFile());
    QVERIFY2(db.open(), qPrintable(db.openError()));
    QCOMPARE(storeProblems(db), QString());
}

void TestDiskFull::setting_onAFullDisk_failsAndKeepsTheFile()
{
    TestFolder folder(true, m_disk->path());
    QVERIFY(folder.isValid());
    const QString ini = folder.config();
    // The stored value 2 is the baseline; the child tries 5 on a full disk, and both the bytes and
    // the listing must remain as recorded.
    QVERIFY(WriteSetting(ini, Settings::ReceiptTemplateIndex, 2).ok());
    const QByteArray before = readFile(ini);
    const QStringList files = listing(folder.paths().dataDir());

    const QString answer = RunInChild([&]() -> QString {
        if (!m_disk->fill())
            return QStringLiteral("the disk cannot be filled");
        const Status written = WriteSetting(ini, Settings::ReceiptTemplateIndex, 5);
        if (written.ok())
            return QStringLiteral("written on a full disk");
        // Only a File failure whose text opens with the settings-save wording is accepted.
        if (written.failure().kind != Failure::Kind::File ||
            !written.error().startsWith(QStringLiteral("设置无法保存到文件：")))
            return written.error();
        if (ReadSetting(ini, Settings::ReceiptTemplateIndex) != 2)
            return QStringLiteral("the stored value changed");
        return {};
    });
    QVERIFY2(answer.isEmpty(), qPrintable(answer));
    QCOMPARE(readFile(ini), before);
    QCOMPARE(listing(folder.paths().dataDir()), files);
}

void TestDiskFull::file_onAFullDisk_leavesNoFileAndKeepsTheOldOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replacing");
    // Five kinds times new or replacing gives ten rows.
    for (const char* kind : {"xlsx", "docx", "html", "pdf", "fr3"}) {
        QTest::addRow("%s, new file", kind) << kind << false;
        QTest::addRow("%s, replacing an older one", kind) << kind << true;
    }
}

void TestDiskFull::file_onAFullDisk_leavesNoFileAndKeepsTheOldOne()
{
    QFETCH(QString, kind);
    QFETCH(bool, replacing);
    {
        // The braces end this Database before the child opens its own on the same file.
        Database db(m_folder->paths().databaseFile());
        QVERIFY(db.open());
        QVERIFY(addReceipt(db, m_folder->config(), QStringLiteral("DF-0001")).ok());
    }
    // The target lies on the small disk, named by kind, e.g. 收据统计.xlsx.
    const QString target = QDir(m_disk->path()).filePath(QStringLiteral("收据统计.") + kind);
    const QByteArray old("an older file");
    if (replacing)
        QVERIFY(writeFile(target, old));
    // The listing is taken after the older file is written, so a replaced file must keep its size
    // and a new one must not appear at all.
    const QStringList files = listing(m_disk->path());

    const AppPaths paths = m_folder->paths();
    const QString answer = RunInChild([&]() -> QString {
        Database db(paths.databaseFile());
        if (!db.open())
            return db.openError();
        if (!m_disk->fill())
            return QStringLiteral("the disk cannot be filled");
        const Status written = writeFileOfKind(kind, target, &db, paths);
        // On success the child reports how many bytes reached the target, which helps to diagnose
        // a write that ignored the full disk.
        if (written.ok())
            return QStringLiteral("written on a full disk, %1 bytes").arg(readFile(target).size());
        if (written.failure().kind != Failure::Kind::File || written.error().isEmpty())
            return QStringLiteral("failure: ") + written.error();
        return {};
    });
    QVERIFY2(answer.isEmpty(), qPrintable(answer));
    m_disk->makeRoom();
    QCOMPARE(listing(m_disk->path()), files);
    if (replacing)
        QCOMPARE(readFile(target), old);

    // With room again the same file is written whole.
    Database db(paths.databaseFile());
    QVERIFY(db.open());
    const Status written = writeFileOfKind(kind, target, &db, paths);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // More than 1000 bytes shows that a whole file was written, not a stub.
    QVERIFY(readFile(target).size() > 1000);
}

void TestDiskFull::backup_onAFullDisk_leavesNothingAndTheDatabaseWhole()
{
    // Only the backup folder is on the small disk; the live database stays in m_folder on the
    // ordinary disk.
    const QString backups = QDir(m_disk->path()).filePath(QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(backups));
    {
        Database db(m_folder->paths().databaseFile());
        QVERIFY(db.open());
        QVERIFY(addReceipt(db, m_folder->config(), QStringLiteral("BK-0001")).ok());
    }
    const QString answer = RunInChild([&]() -> QString {
        Database db(m_folder->paths().databaseFile());
        if (!db.open())
            return db.openError();
        if (!m_disk->fill())
            return QStringLiteral("the disk cannot be filled");
        const Result<QString> backup = BackupDatabase(db, backups, kMoment);
        if (backup.ok())
            return QStringLiteral("backed up on a full disk: ") + backup.value();
        if (backup.failure().kind != Failure::Kind::File || backup.error().isEmpty())
            return QStringLiteral("failure: ") + backup.error();
        return {};
    });
    QVERIFY2(answer.isEmpty(), qPrintable(answer));
    m_disk->makeRoom();
    // An empty listing means the failed backup left no partial file behind.
    QCOMPARE(listing(backups), QStringList());
    Database db(m_folder->paths().databaseFile());
    QVERIFY(db.open());
    QCOMPARE(storeProblems(db), QString());
    QCOMPARE(receiptCount(db), 1);
    // With room again the backup is written, a database of its own.
    const Result<QString> backup = BackupDatabase(db, backups, kMoment);
    QVERIFY2(backup.ok(), qPrintable(backup.error()));
    // The new backup must pass CheckRestoreFile as a database of its own.
    QVERIFY(CheckRestoreFile(backup.value()).ok());
}

void TestDiskFull::readOnly_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("program folder: start and settings") << "program";
    QTest::newRow("backup folder") << "backup";
    QTest::newRow("export folder") << "export";
}

void TestDiskFull::readOnly()
{
    QFETCH(QString, what);
    const QString target = QDir(m_disk->path()).filePath(QStringLiteral("目标"));
    QVERIFY(QDir().mkpath(target));
    std::unique_ptr<TestFolder> onDisk;
    std::function<QString()> check;
    // folder is what gets locked and listed. It is the target by default and the program's data
    // folder in the "program" row.
    QString folder = target;

    if (what == "program") {
        // The whole program folder goes below target on the small disk; its data folder is the one
        // locked.
        onDisk = std::make_unique<TestFolder>(true, target);
        QVERIFY(onDisk->isValid());
        folder = onDisk->paths().dataDir();
        const AppPaths paths = onDisk->paths();
        check = [paths]() -> QString {
            Database db(paths.databaseFile());
            const QString why = OpenDatabaseAtStart(db, paths, kMoment);
            // The start must refuse with the message that the database's folder cannot be written.
            if (!why.startsWith(QStringLiteral("数据库所在的文件夹不能写入")))
                return QStringLiteral("start: ") + why;
            const Status written = WriteSetting(paths.configFile(), Settings::ReceiptTemplateIndex, 5);
            if (written.ok() || !written.error().startsWith(QStringLiteral("设置无法保存到文件：")))
                return QStringLiteral("setting: ") + written.error();
            // The setting must still read 0 after the refused write of 5.
            if (ReadSetting(paths.configFile(), Settings::ReceiptTemplateIndex) != 0)
                return QStringLiteral("the stored value changed");
            return {};
        };
    } else if (what == "backup") {
        const QString live = m_folder->paths().databaseFile();
        check = [live, target]() -> QString {
            Database db(live);
            if (!db.open())
                return db.openError();
            const Result<QString> backup = BackupDatabase(db, target, kMoment);
            if (backup.ok() || !backup.error().startsWith(QStringLiteral("备份文件夹不能写入")))
                return QStringLiteral("backup: ") + backup.error();
            return {};
        };
    } else {
        check = [target]() -> QString {
            // Only the three statistics exports are tried here, so no database or paths are
            // needed; each must fail with the wording that the folder cannot be written.
            for (const QString kind : {"xlsx", "docx", "html"}) {
                const Status written =
                    writeFileOfKind(kind, QDir(target).filePath(QStringLiteral("统计.") + kind), nullptr,
                                    AppPaths(QString()));
                if (written.ok() || !written.error().startsWith(QStringLiteral("无法在文件夹")))
                    return kind + QStringLiteral(": ") + written.error();
            }
            return {};
        };
    }
    // The listing before and after must match, so the refused operations left nothing in the
    // locked folder.
    const QStringList files = listing(folder);
    const QString answer = runReadOnly(folder, check);
    QVERIFY2(answer.isEmpty(), qPrintable(answer));
    QCOMPARE(listing(folder), files);
}

// Runs the tests with a full application object.
QTEST_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
