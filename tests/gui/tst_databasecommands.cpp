/*
 * Drives the commands in the database group of the main window's navigation tree, the backup panel
 * and the administrator-only commands, and checks the files, settings and messages after each one.
 * init builds a fresh test folder for every test function. It sets the backup-folder setting to a
 * subfolder of a scratch directory that lives as long as the test object, opens the database with
 * one pay unit added, and shows a main window with an empty session; cleanup tears these down in
 * reverse order. Commands run through click(). Messages go to a RecordingSink unless RealBoxes
 * lets real boxes show for MessageBoxCloser, and AnsweringChooser and UrlCatcher take the place of
 * file dialogs and the desktop's file opener.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "ServerDatabase.h"
#include "TestFolder.h"
#include "core/auth/Permissions.h"
#include "core/backup/AutoBackup.h"
#include "core/backup/DatabaseBackup.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "gui/common/AppContext.h"
#include "gui/common/FileChooser.h"
#include "gui/common/FormWindow.h"
#include "gui/shell/BackupPanel.h"
#include "gui/shell/NavigationBar.h"
#include "gui/shell/NavigationFrame.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace lanshi;
using lanshi::test::MessageBoxCloser;
using lanshi::test::RealBoxes;
using lanshi::test::RecordingSink;
using lanshi::test::ServerDatabase;
using lanshi::test::TestFolder;

namespace {

// A fixed clock, so every backup in this file is named after 2015-09-13 14:05:09.
const QDateTime kNow(QDate(2015, 9, 13), QTime(14, 5, 9));
// The backup name that kNow gives: date 2015-09-13, then the time 14:05:09 written as 140509.
const QString kBackupName = QStringLiteral("Data_2015-09-13-140509.bak");
// The index of the navigation group whose tree holds every command that click() runs.
constexpr int kDatabaseGroup = 3;

/// Answers the restore's file question with the file it is given, and notes how it was asked.
class AnsweringChooser final : public FileChooser {
public:
    AnsweringChooser() { setFileChooser(this); }
    ~AnsweringChooser() override { setFileChooser(nullptr); }

    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        // Every save question is cancelled.
        return {};
    }
    // Records folder, filter and suffix for each open question, so asked.first().first() is the
    // starting folder and mid(1) is the filter and suffix. An empty answer acts as a cancel.
    QString openFileName(QWidget*, const QString&, const QString& folder, const QString& filter,
                         const QString& suffix) override
    {
        asked.append({folder, filter, suffix});
        return answer;
    }
    // The answer to a folder question. An empty string cancels it.
    QString existingFolder(QWidget*, const QString&, const QString&) override { return folderAnswer; }

    QString answer;
    QString folderAnswer;
    QList<QStringList> asked;
};

/// Takes the place of the desktop's file manager for file addresses.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    // While this object lives, every file: URL passed to QDesktopServices goes to openUrl. The
    // handler is called by the name of a slot, which is why the class needs Q_OBJECT.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

// Sorted by name, so two databases can be compared as lists.
QStringList payUnits(const Database& db)
{
    return db.GetStringList(QStringLiteral("select Name from tb_PayUnit order by Name"));
}

} // namespace

// Lets AdminCommand be used as a data column and read back with QFETCH.
Q_DECLARE_METATYPE(lanshi::AdminCommand)

class TestDatabaseCommands final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void backup_everyUser_data();
    void backup_everyUser();
    void backup_sameSecond_secondFailsFirstStays();
    void adminCommands_withoutAdministrator_areDisabledAndRefused_data();
    void adminCommands_withoutAdministrator_areDisabledAndRefused();
    void restore_noOrCancel_changesNothing_data();
    void restore_noOrCancel_changesNothing();
    void restore_badFile_isRefusedWithReason();
    void restore_goodFile_replacesDatabaseAndEndsProgram();
    void openBackupFolder_opensOnlyAnExistingFolder();
    void realBoxes_backupThenRestore();
    void realBoxes_serverBook_backupThenRestore();
    void backupPanel_warnsUntilBackedUp();
    void backupPanel_chooseFolder_data();
    void backupPanel_chooseFolder();

private:
    void click(const QString& command);
    /// As a login does: the session changes and the windows are told.
    void logIn(const QString& power)
    {
        // Changing the power alone does nothing visible. The userChanged signal is what makes the
        // windows enable or disable their entries again.
        m_context->session.CurrentPower = power;
        emit m_context->hub->userChanged();
    }
    // Lives under m_scratch, which stays for the whole test object, so init and cleanup remove it
    // to give every test function a missing backup folder.
    QString backupFolder() const { return QDir(m_scratch.path()).filePath(QStringLiteral("备份")); }
    QString liveFile() const { return m_folder->paths().databaseFile(); }

    QTemporaryDir m_scratch;
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<ServerDatabase> m_server;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TfrmMain> m_main;
};

void TestDatabaseCommands::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    // The folder is removed before the setting points at it, so each test starts with a backup
    // folder that does not exist.
    QDir(backupFolder()).removeRecursively();
    QVERIFY(WriteSetting(m_folder->config(), Settings::BackupFolder, backupFolder()).ok());
    m_db = std::make_unique<Database>(liveFile());
    QVERIFY(m_db->open());
    // A known row that every backup must contain and every restore must bring back.
    QVERIFY(m_db->ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values ('备份前单位')")));
    // An empty Session, so no one is logged in until a test calls logIn.
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{}});
    m_context->now = [] { return kNow; };
    m_main = std::make_unique<TfrmMain>(*m_context);
    m_main->resize(1000, 700);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestDatabaseCommands::cleanup()
{
    // Torn down in reverse order of building: the window before the context and the database, and
    // the server after the database that used it.
    m_main.reset();
    m_context.reset();
    m_db.reset();
    m_server.reset();
    m_folder.reset();
    m_sink.reset();
    QDir(backupFolder()).removeRecursively();
}

void TestDatabaseCommands::click(const QString& command)
{
    NavigationBar* bar = m_main->navigationBar();
    // Opens the database group only when another group is open, and processes events so its frame
    // and tree exist.
    if (bar->openGroup() != kDatabaseGroup)
        QTest::mouseClick(
            m_main->findChild<QToolButton*>(QStringLiteral("sfrmbr1Item%1").arg(kDatabaseGroup)),
            Qt::LeftButton);
    QApplication::processEvents();
    auto* frame = qobject_cast<NavigationFrame*>(bar->frame(kDatabaseGroup));
    QVERIFY(frame);
    auto* tree = frame->findChild<QTreeWidget*>("sTreeView1");
    QVERIFY(tree);
    const QList<QTreeWidgetItem*> found = tree->findItems(command, Qt::MatchExactly);
    // The command must appear exactly once in the group's tree.
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QApplication::processEvents(); // the command runs once the click has returned
}

void TestDatabaseCommands::backup_everyUser_data()
{
    QTest::addColumn<QString>("power");
    QTest::newRow("administrator") << "管理员";
    QTest::newRow("normal user") << "普通用户";
    // The empty power covers the case where no one is logged in; every row must still be able to
    // back up.
    QTest::newRow("nobody logged in") << "";
}

void TestDatabaseCommands::backup_everyUser()
{
    QFETCH(QString, power);
    logIn(power);
    click("备份数据库");
    // Exactly one Done message with the success text, and exactly one file, hidden files included,
    // named kBackupName.
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Done);
    QCOMPARE(m_sink->messages.first().text, QStringLiteral("备份数据库成功！"));
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{kBackupName});
    Database copy(QDir(backupFolder()).filePath(kBackupName));
    QVERIFY(copy.open());
    // The backup opens as a database and holds the same pay units as the live database.
    QCOMPARE(payUnits(copy), payUnits(*m_db));
}

void TestDatabaseCommands::backup_sameSecond_secondFailsFirstStays()
{
    // With the clock fixed, the second backup wants the same file name as the first.
    click("备份数据库");
    const QString first = QDir(backupFolder()).filePath(kBackupName);
    QFile f(first);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    m_sink->clear();
    click("备份数据库");
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Error);
    // The message's first line, up to the first carriage return, is the fixed failure text.
    QCOMPARE(m_sink->messages.first().text.section('\r', 0, 0), QStringLiteral("备份数据库失败！"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The first backup is byte for byte unchanged, and still the only file in the folder.
    QCOMPARE(f.readAll(), bytes);
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestDatabaseCommands::adminCommands_withoutAdministrator_areDisabledAndRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<AdminCommand>("admin");
    QTest::addColumn<int>("form"); // the window it opens; -1 for none
    QTest::addColumn<QString>("power");
    const struct {
        const char* command;
        AdminCommand admin;
        int form;
    } commands[] = {{"还原数据库", AdminCommand::RestoreDatabase, -1},
                    {"操作日志", AdminCommand::ViewOperationLog, int(FormId::OperationLog)},
                    {"单号核查", AdminCommand::CheckNumbers, int(FormId::NumberCheck)}};
    for (const auto& c : commands) {
        // Three powers for each of three commands gives nine rows. The last power has a trailing
        // space, and it must be refused like the other two.
        for (const char* power : {"普通用户", "", "管理员 "}) {
            QTest::addRow("%s, %s", c.command, *power ? power : "nobody logged in")
                << QString::fromUtf8(c.command) << c.admin << c.form << QString::fromUtf8(power);
        }
    }
}

void TestDatabaseCommands::adminCommands_withoutAdministrator_areDisabledAndRefused()
{
    QFETCH(QString, command);
    QFETCH(AdminCommand, admin);
    QFETCH(int, form);
    QFETCH(QString, power);
    AnsweringChooser chooser;
    logIn(power);
    click(command);
    // The entry is disabled and says why: the click runs nothing, not even the command before.
    auto* tree = m_main->navigationBar()->frame(kDatabaseGroup)->findChild<QTreeWidget*>("sTreeView1");
    // The entry must be disabled and its tooltip must be AdministratorOnly for this command.
    QTreeWidgetItem* entry = tree->findItems(command, Qt::MatchExactly).first();
    QVERIFY(!(entry->flags() & Qt::ItemIsEnabled));
    QCOMPARE(entry->toolTip(0), AdministratorOnly(admin));
    // An empty sink shows the click on the disabled entry ran nothing at all.
    QVERIFY(m_sink->messages.isEmpty());
    // Run another way, it is refused with a box that says what only an administrator may do.
    m_main->runCommand(command);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Tip);
    QCOMPARE(m_sink->messages.first().text, AdministratorOnlyTip(admin));
    QVERIFY(m_sink->messages.first().text.startsWith(AdministratorOnly(admin) + QStringLiteral("。")));
    // No file question was asked, so a refused restore stops before the chooser.
    QVERIFY(chooser.asked.isEmpty());
    if (form >= 0)
        QVERIFY(!m_main->form(FormId(form)));
    // An administrator's login opens it again.
    logIn("管理员");
    // After an administrator logs in, the same entry must be enabled and its tooltip empty.
    QVERIFY(entry->flags() & Qt::ItemIsEnabled);
    QVERIFY(entry->toolTip(0).isEmpty());
    // Only the commands that open a window are clicked again. A restore would go on to ask for a
    // file.
    if (form >= 0) {
        click(command);
        QVERIFY(m_main->form(FormId(form)));
        QCOMPARE(m_main->form(FormId(form))->windowTitle(), command);
    }
}

void TestDatabaseCommands::restore_noOrCancel_changesNothing_data()
{
    QTest::addColumn<bool>("chooseFile");
    QTest::newRow("file chooser cancelled") << false;
    QTest::newRow("answered no") << true;
}

void TestDatabaseCommands::restore_noOrCancel_changesNothing()
{
    QFETCH(bool, chooseFile);
    // The backup holds one receipt, the book in use one more and a later one.
    const auto addReceipt = [this](const QString& number, const QString& date) {
        return m_db->ExecSql(
            QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate) values (?, ?)"),
            {number, date});
    };
    QVERIFY(addReceipt("A1", "2015-09-01 10:00:00"));
    QFile::remove(QDir(m_scratch.path()).filePath(kBackupName)); // left by the row before
    // The backup is written into the scratch directory, not into the backup folder, so the
    // folder's absence at the end shows that no safety copy was made.
    const Result<QString> backup = BackupDatabase(*m_db, m_scratch.path(), kNow);
    QVERIFY2(backup.ok(), qPrintable(backup.error()));
    QVERIFY(addReceipt("A2", "2015-09-13 09:30:00"));
    AnsweringChooser chooser;
    // Without an answer, the chooser returns an empty string and the restore is cancelled at the
    // file question.
    if (chooseFile)
        chooser.answer = *backup;
    // The confirmation question, if asked, is answered no.
    m_sink->confirmAnswer = false;
    logIn("管理员");
    QSignalSpy ended(m_main.get(), &TfrmMain::programEndRequested);
    click("还原数据库");
    QCOMPARE(chooser.asked.size(), 1);
    // Only the filter and suffix are compared here; the starting folder is left out.
    QCOMPARE(chooser.asked.first().mid(1), (QStringList{"备份文件 (*.bak)", "bak"}));
    QCOMPARE(m_sink->messages.size(), chooseFile ? 1 : 0);
    if (chooseFile) {
        QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Confirm);
        const QString question = m_sink->messages.first().text;
        // The backup holds one receipt, A1, dated 2015-09-01. The live database holds two, and the
        // later one, A2, is dated 2015-09-13.
        QCOMPARE(question, TfrmMain::restoreQuestion(*backup, BookSummary{1, "2015-09-01"},
                                                     BookSummary{2, "2015-09-13"}, backupFolder()));
        // The chosen backup is named before the book in use, and the safety copy's folder is told.
        const qsizetype chosenAt = question.indexOf("1 张收据，最后一张的日期 2015-09-01");
        const qsizetype currentAt = question.indexOf("2 张收据，最后一张的日期 2015-09-13");
        // Greater than zero, not just found: the question does not begin with the chosen backup's
        // summary, and that summary comes before the summary of the database in use.
        QVERIFY(chosenAt > 0 && currentAt > chosenAt);
        QVERIFY(question.contains(QDir::toNativeSeparators(backupFolder())));
        QVERIFY(!question.contains("不能恢复"));
    }
    QVERIFY(m_db->isOpen());
    QVERIFY(m_main->isVisible());
    QCOMPARE(ended.count(), 0);
    // The window stays, the database stays open, the end signal never fires and no backup folder
    // was created.
    QVERIFY(!QFileInfo::exists(backupFolder()));
}

void TestDatabaseCommands::restore_badFile_isRefusedWithReason()
{
    // A .bak file whose contents are plain text, not a database.
    const QString bad = QDir(m_scratch.path()).filePath("坏的.bak");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("这不是数据库");
    f.close();
    AnsweringChooser chooser;
    chooser.answer = bad;
    logIn("管理员");
    QSignalSpy ended(m_main.get(), &TfrmMain::programEndRequested);
    click("还原数据库");
    // Refused before any question.
    QCOMPARE(m_sink->messages.size(), 1);
    const RecordingSink::Message error = m_sink->messages.last();
    QCOMPARE(error.kind, MessageSink::Kind::Error);
    QCOMPARE(error.text.section('\r', 0, 0), QStringLiteral("恢复数据库失败！"));
    // The lines after the first give the reason, which must say the file is not a database.
    QVERIFY(error.text.section('\r', 1).contains("不是数据库文件"));
    QVERIFY(m_db->isOpen());
    QVERIFY(payUnits(*m_db).contains("备份前单位"));
    QVERIFY(m_main->isVisible());
    QCOMPARE(ended.count(), 0);
}

void TestDatabaseCommands::restore_goodFile_replacesDatabaseAndEndsProgram()
{
    // The backup taken here has only the first pay unit; the second is added after it.
    click("备份数据库");
    QVERIFY(m_db->ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values ('备份后单位')")));
    m_sink->clear();
    AnsweringChooser chooser;
    // With the confirm answer left as the sink has it, the test expects the restore to go all the
    // way through.
    chooser.answer = QDir(backupFolder()).filePath(kBackupName);
    logIn("管理员");
    QSignalSpy ended(m_main.get(), &TfrmMain::programEndRequested);
    click("还原数据库");

    QCOMPARE(chooser.asked.size(), 1);
    // The file question starts in the backup folder.
    QCOMPARE(chooser.asked.first().first(), backupFolder());
    // Two messages: the confirmation question, then the Done text naming the safety copy.
    QCOMPARE(m_sink->messages.size(), 2);
    QCOMPARE(m_sink->messages.last().kind, MessageSink::Kind::Done);
    // The safety copy's name is the kNow stem with 还原前 appended before .bak.
    const QString safetyCopy = QDir(backupFolder()).filePath("Data_2015-09-13-140509_还原前.bak");
    QCOMPARE(m_sink->messages.last().text, TfrmMain::restoreDoneText(safetyCopy));
    QVERIFY(m_sink->messages.last().text.contains(QDir::toNativeSeparators(safetyCopy)));
    // The end of the program is requested once, the main window is hidden and the database is
    // closed.
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_main->isVisible());
    QVERIFY(!m_db->isOpen());
    QVERIFY(QFileInfo::exists(QDir(backupFolder()).filePath("Data_2015-09-13-140509_还原前.bak")));

    // The next start reads the restored database, and the newest backup of the data in use holds it.
    Database next(liveFile());
    QVERIFY(next.open());
    QVERIFY(payUnits(next).contains("备份前单位"));
    QVERIFY(!payUnits(next).contains("备份后单位"));
    // The first listed backup that is not a copy of replaced data must hold the restored contents:
    // the first pay unit and not the second.
    const QList<BackupFile> backups = ListBackups(backupFolder());
    const auto newest = std::find_if(backups.cbegin(), backups.cend(),
                                     [](const BackupFile& b) { return !b.ofReplacedData(); });
    QVERIFY(newest != backups.cend());
    Database newestCopy(newest->path);
    QVERIFY(newestCopy.open());
    QVERIFY(payUnits(newestCopy).contains("备份前单位"));
    QVERIFY(!payUnits(newestCopy).contains("备份后单位"));
}

void TestDatabaseCommands::openBackupFolder_opensOnlyAnExistingFolder()
{
    // While this catcher lives, every file: URL the program opens is recorded here instead of
    // reaching the desktop.
    UrlCatcher desktop;
    click("打开备份目录");
    // With no backup folder yet, the command opens nothing and says nothing.
    QVERIFY(desktop.opened.isEmpty());
    QVERIFY(m_sink->messages.isEmpty());
    QVERIFY(!QFileInfo::exists(backupFolder())); // not made by looking

    click("备份数据库");
    m_sink->clear();
    click("打开备份目录");
    // After one backup, exactly one URL is opened: the backup folder's local-file URL.
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(backupFolder())});
    QVERIFY(m_sink->messages.isEmpty());
}

void TestDatabaseCommands::realBoxes_backupThenRestore()
{
    // The boxes open after the click on the tree has returned, and the window is still there
    // when they have been closed.
    RealBoxes real;
    MessageBoxCloser closer;
    // Every real box is answered with the button labelled 是.
    closer.clickButton("是");
    click("备份数据库");
    // QTRY waits, because the boxes only open after the click on the tree has returned.
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.first().title, QStringLiteral("完成"));
    QCOMPARE(closer.boxes.first().text, QStringLiteral("备份数据库成功！"));
    QTRY_VERIFY(!QApplication::activeModalWidget());

    AnsweringChooser chooser;
    chooser.answer = QDir(backupFolder()).filePath(kBackupName);
    logIn("管理员");
    QSignalSpy ended(m_main.get(), &TfrmMain::programEndRequested);
    click("还原数据库");
    QTRY_COMPARE(ended.count(), 1);
    // Three boxes in all: the backup's Done, then the restore's confirmation naming the folder for
    // the current data, then its Done naming the _还原前.bak copy.
    QCOMPARE(closer.boxes.size(), 3);
    QCOMPARE(closer.boxes.at(1).title, QStringLiteral("确认"));
    QVERIFY2(closer.boxes.at(1).text.contains(QStringLiteral("还原前，当前的数据库会先备份到：")),
             qPrintable(closer.boxes.at(1).text));
    QCOMPARE(closer.boxes.at(2).title, QStringLiteral("完成"));
    QVERIFY2(closer.boxes.at(2).text.startsWith(QStringLiteral("恢复数据库成功，请重新运行程序！")),
             qPrintable(closer.boxes.at(2).text));
    QVERIFY(closer.boxes.at(2).text.contains(QStringLiteral("_还原前.bak")));
    QVERIFY(!m_main->isVisible());
}

void TestDatabaseCommands::realBoxes_serverBook_backupThenRestore()
{
    // The same window on a book kept on the server.
    m_main.reset();
    m_server = std::make_unique<ServerDatabase>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QVERIFY2(m_server->createBook(), qPrintable(m_server->error()));
    m_db = std::make_unique<Database>(m_server->connection());
    QVERIFY2(m_db->open(), qPrintable(m_db->openError()));
    QVERIFY(m_db->ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values ('备份前单位')")));
    // The existing context is kept and only its database is swapped before a new window is built.
    m_context->db = m_db.get();
    m_main = std::make_unique<TfrmMain>(*m_context);
    m_main->resize(1000, 700);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));

    RealBoxes real;
    MessageBoxCloser closer;
    closer.clickButton("是");
    click("备份数据库");
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.first().text, QStringLiteral("备份数据库成功！"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Backups of the server database use the .pgdump extension, and exactly one such file is
    // expected.
    const QString backup = QDir(backupFolder()).filePath(QStringLiteral("Data_2015-09-13-140509.pgdump"));
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(backup).fileName()});
    QVERIFY(m_db->ExecSql(QStringLiteral("insert into tb_PayUnit (Name) values ('备份后单位')")));

    AnsweringChooser chooser;
    chooser.answer = backup;
    logIn("管理员");
    QSignalSpy ended(m_main.get(), &TfrmMain::programEndRequested);
    click("还原数据库");
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(chooser.asked.size(), 1);
    // The restore's file filter offers the .pgdump kind.
    QVERIFY2(chooser.asked.first().at(1).contains(QStringLiteral("*.pgdump")),
             qPrintable(chooser.asked.first().at(1)));
    QCOMPARE(closer.boxes.size(), 3);
    QCOMPARE(closer.boxes.at(1).title, QStringLiteral("确认"));
    QVERIFY2(closer.boxes.at(1).text.contains(QStringLiteral("_还原前.pgdump")),
             qPrintable(closer.boxes.at(1).text));
    QVERIFY2(closer.boxes.at(2).text.startsWith(QStringLiteral("恢复数据库成功，请重新运行程序！")),
             qPrintable(closer.boxes.at(2).text));
    QVERIFY(!m_db->isOpen());

    // The next start reads the restored book from the server.
    Database next(m_server->connection());
    QVERIFY2(next.open(), qPrintable(next.openError()));
    QVERIFY(payUnits(next).contains("备份前单位"));
    QVERIFY(!payUnits(next).contains("备份后单位"));
    QVERIFY(QFileInfo::exists(QDir(backupFolder()).filePath("Data_2015-09-13-140509_还原前.pgdump")));
}

void TestDatabaseCommands::backupPanel_warnsUntilBackedUp()
{
    auto* tip = m_main->findChild<QLabel*>(QStringLiteral("lblBackupTip"));
    QVERIFY(tip && tip->isVisible());
    // init removed the folder, so the panel starts by saying the backup folder cannot be found.
    QVERIFY2(tip->text().startsWith(QStringLiteral("找不到备份目录")), qPrintable(tip->text()));
    QVERIFY(m_main->backupPanel()->warns());
    QCOMPARE(m_main->findChild<QLabel*>(QStringLiteral("lblBackupFolder"))->text(),
             QDir::toNativeSeparators(backupFolder()));
    // init's insert counts as a change, so the backed-up count is below the change count.
    QVERIFY(m_context->changesBackedUp < m_db->changesSinceOpen());

    QTest::mouseClick(m_main->findChild<QPushButton*>(QStringLiteral("btnBackupNow")), Qt::LeftButton);
    QTRY_COMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first().text, QStringLiteral("备份数据库成功！"));
    // After the button, the tip shows kNow's date and time marked as today, and the warning is
    // off.
    QCOMPARE(tip->text(), QStringLiteral("上次备份：2015-09-13 14:05（今天）"));
    QVERIFY(!m_main->backupPanel()->warns());
    // Every change so far is in the backup: the end of the run has nothing to add.
    QCOMPARE(m_context->changesBackedUp, m_db->changesSinceOpen());
    // The pending-backup setting is false once everything is backed up.
    QVERIFY(!ReadSetting(m_folder->config(), Settings::BackupPending));
}

void TestDatabaseCommands::backupPanel_chooseFolder_data()
{
    QTest::addColumn<QString>("answer"); // relative to the scratch folder; "-" cancels
    QTest::addColumn<bool>("taken");
    QTest::newRow("a writable folder") << "U盘" << true;
    QTest::newRow("cancelled") << "-" << false;
    QTest::newRow("a file, not a folder") << "文件.txt" << false;
    QTest::newRow("a folder that is not there") << "不存在" << false;
}

void TestDatabaseCommands::backupPanel_chooseFolder()
{
    QFETCH(QString, answer);
    QFETCH(bool, taken);
    const QDir scratch(m_scratch.path());
    QVERIFY(scratch.mkpath(QStringLiteral("U盘")));
    QFile file(scratch.filePath(QStringLiteral("文件.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    AnsweringChooser chooser;
    // Each row's answer is a path under the scratch directory, or an empty string, which cancels.
    chooser.folderAnswer = answer == "-" ? QString() : scratch.filePath(answer);

    QTest::mouseClick(m_main->findChild<QPushButton*>(QStringLiteral("btnBackupFolder")), Qt::LeftButton);
    QApplication::processEvents(); // the choice runs once the click has returned
    const QString stored = ReadSetting(m_folder->config(), Settings::BackupFolder);
    auto* shown = m_main->findChild<QLabel*>(QStringLiteral("lblBackupFolder"));
    if (taken) {
        // A writable folder is stored, shown in native form with no message, and used by the next
        // backup.
        QCOMPARE(stored, chooser.folderAnswer);
        QCOMPARE(shown->text(), QDir::toNativeSeparators(chooser.folderAnswer));
        QVERIFY(m_sink->messages.isEmpty());
        // The next backup goes there.
        click("备份数据库");
        QVERIFY(QFileInfo::exists(QDir(chooser.folderAnswer).filePath(kBackupName)));
    } else {
        // A refusal keeps both the stored setting and the label at the folder that init set.
        QCOMPARE(stored, backupFolder());
        QCOMPARE(shown->text(), QDir::toNativeSeparators(backupFolder()));
        // A cancel is silent. A file, or a folder that does not exist, gives one message saying
        // the folder cannot be written to.
        QCOMPARE(m_sink->messages.size(), answer == "-" ? 0 : 1);
        if (answer != "-")
            QVERIFY(m_sink->messages.first().text.startsWith(QStringLiteral("备份目录不能写入：")));
    }
}

QTEST_MAIN(TestDatabaseCommands)
#include "tst_databasecommands.moc"
