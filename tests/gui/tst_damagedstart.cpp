/*
 * Runs the program on damaged input and checks that each failure ends in a readable Chinese
 * message rather than a crash or lost data. damageDatabase rewrites the test folder's database
 * file in one of five ways. The start test then opens that file in-process as main() does, opens
 * every database command of the main window and clicks its database buttons, while a RecordingSink
 * collects what the program reports. The PDF test runs a copy of the built program as a separate
 * process and reads its standard error. The last two tests use the receipt entry window that
 * openEntryWindow builds into m_context and m_window, first on a filled disk and then with broken
 * templates; cleanup destroys both after every test function.
 */
#include "ChildCheck.h"
#include "FileBytes.h"
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "SmallDisk.h"
#include "TestChooser.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/receipts/ReceiptNumbers.h"
#include "gui/common/AppContext.h"
#include "gui/common/FileChooser.h"
#include "gui/receipts/TfrmPrint.h"
#include "gui/shell/NavigationBar.h"
#include "gui/shell/NavigationFrame.h"
#include "gui/shell/TfrmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <grp.h>
#include <unistd.h>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// A fixed clock handed to every AppContext through its now function, so dates and numbers that
// depend on the time are the same on every run.
const QDateTime kNow(QDate(2015, 9, 13), QTime(14, 5, 9));
const QString kNoReceipts = QStringLiteral("收据无法读取和保存。请检查数据库文件后重新启动程序。");
// Column indexes of the entry grid sgAdd, starting at 1, so Quantity is column 3 and Price column
// 4. typeLine relies on Tab moving from Quantity to the column next to it, Price.
enum Line { Product = 1, Unit, Quantity, Price, Amount, Remark };

/// Damages the database file of the folder: "folder", "empty", "random", "header" (the SQLite
/// header, then random bytes) or "unreadable" (mode 000).
bool damageDatabase(const TestFolder& folder, const QString& damage)
{
    const QString file = folder.paths().databaseFile();
    // The intact bytes are read before the file is removed, so the "random" and "header" variants
    // keep the original file size and "unreadable" can write them back.
    const QByteArray good = readFile(file);
    if (!QFile::remove(file))
        return false;
    // A directory made at the file's own path, so the path exists but cannot be opened as a file.
    if (damage == "folder")
        return QDir().mkpath(file);
    if (damage == "empty")
        return writeFile(file, {});
    if (damage == "random")
        return writeFile(file, randomBytes(good.size(), 17));
    // The first 16 bytes are kept, so the file still begins like an SQLite database while
    // everything after them is noise of the same total length.
    if (damage == "header")
        return writeFile(file, good.left(16) + randomBytes(good.size() - 16, 18));
    // Any damage name not matched above ends here: the intact bytes are written back and every
    // permission bit is cleared, so the file exists but cannot be read by an ordinary account.
    return writeFile(file, good) && QFile::setPermissions(file, QFile::Permissions());
}

/// The buttons of a window that save, refresh, delete or run something on the database; the
/// ones that open a printer or file dialog are left out (they refuse before it without a
/// selection anyway).
bool isDatabaseButton(const QString& name)
{
    // Exact object names, plus any name that begins with imgRefresh. For example, a button named
    // imgRefreshUnit counts as a database button, and btnPrint does not.
    static const QStringList names{"btnAdd",  "btnUpdate", "btnSave",           "btnDelete",
                                   "btnEdit", "btnStat",   "imgPreviewReceipt", "btnPrintReceipt"};
    return names.contains(name) || name.startsWith(QLatin1String("imgRefresh"));
}

/// Answers every file question with a file that is not there.
class MissingFileChooser final : public FileChooser {
public:
    // Registers itself as the chooser the program asks while the object lives, and unregisters on
    // destruction, so it must outlive every click that can ask a file question.
    MissingFileChooser() { setFileChooser(this); }
    ~MissingFileChooser() override { setFileChooser(nullptr); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        // A path under a directory that does not exist, so any export or restore that gets past
        // the question still fails when it touches the file.
        return QStringLiteral("/nonexistent/统计.xlsx");
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return QStringLiteral("/nonexistent/Data_2015-09-13-140509.bak");
    }
};

} // namespace

/// The program started on a damaged database, and the entry window on a full disk or with a
/// damaged template: the clerk is told why, in Chinese, and nothing crashes or is lost.
class TestDamagedStart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void start_damagedDatabase_saysWhyAndEveryWindowGivesMessages_data();
    void start_damagedDatabase_saysWhyAndEveryWindowGivesMessages();
    void pdfCommand_damagedDatabase_saysWhy_data();
    void pdfCommand_damagedDatabase_saysWhy();
    void realBoxes_addOnAFullDisk_keepsTheEntryAndSavesOnceThereIsRoom();
    void preview_damagedTemplate_saysWhy();

private:
    void openCommand(TfrmMain& main, const QString& command);
    void openEntryWindow(const TestFolder& folder, Database& db);
    void typeLine(int line, const QString& product, const QString& qty, const QString& price);
    template <typename T> T* find(const QString& name) const
    {
        // A missing control calls qFatal, which stops the whole test program rather than failing
        // only the current test function.
        T* w = m_window->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    // Created in init and reset in cleanup, so each test function starts with an empty message
    // list. The real-box test resets it for a while so that the program's own boxes appear
    // instead.
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TfrmPrint> m_window;
};

void TestDamagedStart::init()
{
    m_sink = std::make_unique<RecordingSink>();
}

void TestDamagedStart::cleanup()
{
    // The window goes first because it was built on *m_context, and the context goes before the
    // sink.
    m_window.reset();
    m_context.reset();
    m_sink.reset();
}

void TestDamagedStart::openCommand(TfrmMain& main, const QString& command)
{
    // Searches the groups in order. A group is opened by its bar button only when it is not
    // already open, and events are processed so its frame and tree exist before they are searched.
    for (int group = 0; group < main.navigationBar()->groupCount(); ++group) {
        if (main.navigationBar()->openGroup() != group)
            QTest::mouseClick(main.findChild<QToolButton*>(QStringLiteral("sfrmbr1Item%1").arg(group)),
                              Qt::LeftButton);
        QApplication::processEvents();
        auto* frame = qobject_cast<NavigationFrame*>(main.navigationBar()->frame(group));
        QTreeWidget* tree = frame ? frame->findChild<QTreeWidget*>("sTreeView1") : nullptr;
        QVERIFY(tree);
        // Matches the command text exactly. The first group that holds it gets a click at the
        // centre of the item's rectangle, and the search ends there.
        const QList<QTreeWidgetItem*> found = tree->findItems(command, Qt::MatchExactly);
        if (found.isEmpty())
            continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
        QApplication::processEvents();
        return;
    }
    // Reached only when no group's tree holds the command.
    QFAIL(qPrintable("no navigation entry " + command));
}

void TestDamagedStart::start_damagedDatabase_saysWhyAndEveryWindowGivesMessages_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    // Each row pairs a kind of damage with a part of the reason that the start-up text must
    // contain.
    QTest::newRow("a folder") << "folder"
                              << "数据库文件无法读取";
    QTest::newRow("empty") << "empty"
                           << "不是澜石票据助手的数据库";
    QTest::newRow("random bytes") << "random"
                                  << "不是有效的数据库";
    // Only the prefix shared by the two reasons above is required here, so the check passes
    // whichever of those two reasons this file produces.
    QTest::newRow("SQLite header, then random bytes") << "header"
                                                      << "不是";
}

void TestDamagedStart::start_damagedDatabase_saysWhyAndEveryWindowGivesMessages()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(damageDatabase(folder, damage));

    // What main() shows before the main window opens.
    Database db(folder.paths().databaseFile());
    // The reason text is returned rather than shown, so the test can check it. The database must
    // stay closed afterwards, and the main window below is built on that closed database.
    const QString why = OpenDatabaseAtStart(db, folder.paths(), kNow);
    // The specific reason comes first, and the fixed sentence about receipts is expected at the
    // very end of the text.
    QVERIFY2(why.contains(reason) && why.endsWith(kNoReceipts), qPrintable(why));
    QVERIFY(!db.isOpen());

    // The main window opens without it, and an administrator's every window and database
    // button says what is wrong instead of failing silently or crashing.
    MissingFileChooser files;
    TestChooser dialogs;
    // An administrator session, so the administrator-only commands are enabled and also reached.
    AppContext context{folder.paths(), &db, Session{"admin", "管理员"}};
    context.now = [] { return kNow; };
    TfrmMain main(context);
    main.resize(1400, 900);
    main.show();
    // Every command that reads or writes the database (设置单号 keeps its numbers in the settings).
    const QStringList commands{"打印收据", "打印设置", "产品管理",   "产品单位",  "交款单位",
                               "收款方式", "会计",     "收款人",     "备注",      "登录用户",
                               "收据统计", "销量统计", "备份数据库", "还原数据库"};
    for (const QString& command : commands) {
        // Cleared for each command, so the checks below apply only to the messages caused by this
        // command.
        m_sink->clear();
        openCommand(main, command);
        for (QAbstractButton* button : main.findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || !isDatabaseButton(button->objectName()))
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
        }
        // A statistics run reports from its worker: its report arrives on the window's thread.
        if (command.endsWith(QLatin1String("统计")))
            QTRY_VERIFY(!m_sink->messages.isEmpty());
        // Every command must produce at least one message. A silent failure leaves the list empty
        // and fails here, with the command's name printed.
        QVERIFY2(!m_sink->messages.isEmpty(), qPrintable(command));
        for (const RecordingSink::Message& m : std::as_const(m_sink->messages)) {
            QVERIFY2(!m.text.trimmed().isEmpty(), qPrintable(command));
            // Every message must have text. Those of kind Report must also say that the database
            // is not open.
            if (m.kind == MessageSink::Kind::Report)
                QVERIFY2(m.text.contains(QStringLiteral("数据库未打开")),
                         qPrintable(command + ": " + m.text));
        }
    }
}

void TestDamagedStart::pdfCommand_damagedDatabase_saysWhy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder"
                              << "数据库文件无法读取";
    // Only this test has the mode-000 row, and it makes it unreadable by running the program under
    // an ordinary account.
    QTest::newRow("unreadable (chmod 000) for a clerk") << "unreadable"
                                                        << "数据库文件无法读取";
    QTest::newRow("empty") << "empty"
                           << "不是澜石票据助手的数据库";
    QTest::newRow("random bytes") << "random"
                                  << "不是有效的数据库";
}

void TestDamagedStart::pdfCommand_damagedDatabase_saysWhy()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // The built program is copied into the test folder's program directory and started from there.
    // The error text must then name Data.db.
    const QString program = QDir(folder.paths().programDir()).filePath("lanshi-receipt");
    QVERIFY(QFile::copy(QStringLiteral(LANSHI_PROGRAM), program));
    QVERIFY(damageDatabase(folder, damage));
    const QString pdf = QDir(folder.paths().programDir()).filePath("x.pdf");

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both display variables are removed, so the --pdf command has to report its failure without a
    // display set.
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    if (damage == "unreadable") {
        // The superuser reads any file: the program runs as a clerk's ordinary account.
        QVERIFY(GiveToOrdinaryAccount(folder.paths().programDir()));
        // Runs in the child between fork and exec. Only when running as the superuser are the
        // supplementary groups dropped, then the group, then the user; the group has to change
        // while the process still has the rights to change it.
        process.setChildProcessModifier([] {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryAccountId) != 0 ||
                                     ::setuid(kOrdinaryAccountId) != 0))
                ::_exit(99);
        });
    }
    process.start(program, {"--pdf", "SK-0001", "--template", "三等分（固定行数）", "--output", pdf});
    // Waits up to 60 seconds. A child that hangs fails here instead of blocking the run.
    QVERIFY(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // A damaged database must give a normal exit with code 1, a reason on standard error and no
    // PDF file at all.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(errors.contains(reason) && errors.contains("Data.db"), qPrintable(errors));
    QVERIFY(!QFile::exists(pdf));
}

void TestDamagedStart::openEntryWindow(const TestFolder& folder, Database& db)
{
    // The window and its context live in members, so the test body can reach controls through find
    // and cleanup destroys them in the right order.
    m_context = std::make_unique<AppContext>(AppContext{folder.paths(), &db, Session{"clerk", "管理员"}});
    m_context->now = [] { return kNow; };
    m_window = std::make_unique<TfrmPrint>(*m_context);
    m_window->resize(1400, 900);
    m_window->show();
    // The window is made active and the test waits for it, so the keys typed by typeLine reach
    // this window.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDamagedStart::typeLine(int line, const QString& product, const QString& qty, const QString& price)
{
    auto* grid = find<QTableWidget>("sgAdd");
    ClickCell(grid, line - 1, Product);
    TypeText(product, grid);
    // Escape ends the product entry before the click moves on to the quantity cell.
    PressKey(Qt::Key_Escape, {}, grid);
    ClickCell(grid, line - 1, Quantity);
    TypeText(qty, grid);
    // The first Tab moves from Quantity to Price, and the second leaves Price so the amount and
    // total are calculated.
    PressKey(Qt::Key_Tab, {}, grid);
    TypeText(price, grid);
    PressKey(Qt::Key_Tab, {}, grid);
}

void TestDamagedStart::realBoxes_addOnAFullDisk_keepsTheEntryAndSavesOnceThereIsRoom()
{
    // A disk of 384 × 1024 = 393216 bytes, small enough to fill within the test.
    SmallDisk disk(384 * 1024);
    QVERIFY(disk.isValid());
    qInfo().noquote() << "The full disk is" << disk.way() << "(in this process while the button runs)";
    TestFolder folder(true, disk.path());
    QVERIFY(folder.isValid());
    // No date prefix and no custom prefix, with a start number of 0001, so the first receipt
    // number shown is exactly "0001".
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", folder.config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "", folder.config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "0001", folder.config()));
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    openEntryWindow(folder, db);

    typeLine(1, QStringLiteral("釉面砖"), "3", "12.5");
    typeLine(2, QStringLiteral("踢脚线"), "10", "4.2");
    const QString total = find<QLineEdit>("edtTotalMoney")->text();
    // 3 × 12.5 + 10 × 4.2 = 37.5 + 42 = 79.50.
    QCOMPARE(total, QStringLiteral("79.50"));
    const QString number = find<QLineEdit>("edtReceiptNO")->text();
    QCOMPARE(number, QStringLiteral("0001"));

    m_sink.reset(); // the program's own boxes, closed by Enter as a clerk would
    {
        RealBoxes realBoxes;
        MessageBoxCloser closer;
        // The disk is filled just before the click, so the save fails, and room is made right
        // after it, so the later checks and the second save have space.
        QVERIFY(disk.fill());
        QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
        disk.makeRoom();
        // The database's report, then what it means for the entry.
        QCOMPARE(closer.boxes.size(), 2);
        QVERIFY2(closer.boxes.at(0).text.startsWith(QStringLiteral("函数名：")),
                 qPrintable(closer.boxes.at(0).text));
        QCOMPARE(closer.boxes.at(1).text, QStringLiteral("收据没有保存，已输入的内容仍然保留。"));
    }
    // A fresh sink from here on, so the second save can be checked for producing no message at
    // all.
    m_sink = std::make_unique<RecordingSink>();

    // Nothing stored, the entry as typed.
    QCOMPARE(db.GetQuery("select count(*) from tb_ReceiptMain").value(0, 0).toInt(), 0);
    QCOMPARE(db.GetQuery("select count(*) from tb_ReceiptDetail").value(0, 0).toInt(), 0);
    QCOMPARE(db.GetQuery("PRAGMA integrity_check").text(0, 0), QStringLiteral("ok"));
    auto* grid = find<QTableWidget>("sgAdd");
    QCOMPARE(grid->item(0, Product)->text(), QStringLiteral("釉面砖"));
    QCOMPARE(grid->item(1, Quantity)->text(), QStringLiteral("10"));
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), total);
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), number);
    // The stored start number has not moved on, so the failed save did not use up receipt number
    // 0001.
    QCOMPARE(ReadReceiptBeginNum(&db, folder.config()).value(), QStringLiteral("0001"));

    // With room again the same entry is saved once, and the window moves on.
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    // No message, one main row with the same number, two detail rows for the two lines, the next
    // number 0002, an emptied grid and one row in the list.
    QVERIFY(m_sink->messages.isEmpty());
    QCOMPARE(db.GetStringList("select ReceiptNO from tb_ReceiptMain"), QStringList{number});
    QCOMPARE(db.GetQuery("select count(*) from tb_ReceiptDetail").value(0, 0).toInt(), 2);
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("0002"));
    QVERIFY(grid->item(0, Product)->text().isEmpty());
    QCOMPARE(find<QTableView>("sgList")->model()->rowCount(), 1);
}

void TestDamagedStart::preview_damagedTemplate_saysWhy()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "0", folder.config()));
    // A template file of 5000 random bytes.
    QVERIFY(writeFile(QDir(folder.paths().templateDir()).filePath("坏模板.fr3"), randomBytes(5000, 5)));
    QByteArray hugeName = readFile(QDir(folder.paths().templateDir()).filePath("三等分（固定行数）.fr3"));
    // A copy of a shipped template: an x before PaperWidth's value makes it non-numeric, and the
    // page name gets a prefix of 4 << 20 = 4194304 'N' characters.
    hugeName.replace("PaperWidth=\"", "PaperWidth=\"x");
    hugeName.replace("<TfrxReportPage Name=\"", "<TfrxReportPage Name=\"" + QByteArray(4 << 20, 'N'));
    QVERIFY(writeFile(QDir(folder.paths().templateDir()).filePath("长名称.fr3"), hugeName));
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    openEntryWindow(folder, db);
    typeLine(1, QStringLiteral("釉面砖"), "3", "12.5");
    // One saved receipt gives the list a row to select before each preview.
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(find<QTableView>("sgList")->model()->rowCount(), 1);

    for (const QString name : {"坏模板", "长名称"}) {
        auto* templates = m_window->findChild<QComboBox*>("cbTemplate");
        QVERIFY(templates);
        const int index = templates->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        templates->setCurrentIndex(index);
        // Selects the saved receipt's row, so the preview has a receipt to show.
        ClickCell(find<QTableView>("sgList"), 0, 1);
        m_sink->clear();
        QTest::mouseClick(find<QAbstractButton>("imgPreviewReceipt"), Qt::LeftButton);
        QApplication::processEvents();
        // Each broken template must give exactly one message, with the file name and an opening
        // bracket before the reason.
        QCOMPARE(m_sink->messages.size(), 1);
        const QString text = m_sink->messages.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("收据模板无法打开: ") + name + QStringLiteral(".fr3（")),
                 qPrintable(text.left(200)));
        // Even with a page name over four million characters long, the whole message stays under
        // 300 characters, and no modal window is left open.
        QVERIFY2(text.size() < 300, qPrintable(text.left(300)));
        QVERIFY(!QApplication::activeModalWidget());
    }
}

QTEST_MAIN(TestDamagedStart)
#include "tst_damagedstart.moc"
