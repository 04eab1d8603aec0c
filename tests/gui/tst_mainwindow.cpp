/*
 * Tests the program's main window (TfrmMain) by driving it the way a user does: clicks on the
 * navigation bar, its group trees, the tab strip, the quick buttons and the status bar, plus a few
 * calls to its public methods. Before every test, init builds a fresh fixture: a test folder, an
 * open database and an AppContext with an empty session. It then shows a main window whose login
 * runner only counts its calls and whose print window is a lightweight WatchedForm. Tests read the
 * result through the tab bar "chrmtbsMain", the page stack "pgcMain", the status panels and the
 * messages that reach the RecordingSink. Tests that need another start-up setup build their own
 * Fixture and TfrmMain on the stack. cleanup then tears everything down, the window before the
 * context it refers to.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/auth/Permissions.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppIcons.h"
#include "gui/common/AppStyle.h"
#include "gui/common/FormWindow.h"
#include "gui/common/MessageBoxSink.h"
#include "gui/receipts/TfrmPrint.h"
#include "gui/shell/InstanceBeacon.h"
#include "gui/shell/NavigationBar.h"
#include "gui/shell/NavigationFrame.h"
#include "gui/shell/StartOptions.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace lanshi;
using lanshi::test::MessageBoxCloser;
using lanshi::test::PopupMenuChooser;
using lanshi::test::RealBoxes;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {

/// A working window that counts how often its show logic ran and has a box to type into.
class WatchedForm final : public FormWindow {
public:
    // Names its line edit "edtWatched" so it can be found by name; tests type into it to show that
    // reopening a command keeps the same window and its unsaved text.
    WatchedForm(AppContext& context, const QString& caption, QWidget* parent)
        : FormWindow(context, caption, parent), edit(new QLineEdit(this))
    {
        edit->setObjectName("edtWatched");
    }
    // Counts FormShow runs; tests expect 1 after several openings, which shows the window's show
    // logic runs only when it is first placed, not each time its tab comes back.
    int shown = 0;
    QLineEdit* edit;

protected:
    // The hook the main window runs when it places and shows the form; the count only goes up
    // here.
    void FormShow() override { ++shown; }
};

// Builds a FormFactory that the main window keeps and calls later. The lambda therefore captures
// the caption by value: a captured reference to the argument would dangle once this function
// returns.
FormFactory watched(const QString& caption)
{
    return
        [caption](AppContext& context, QWidget* parent) { return new WatchedForm(context, caption, parent); };
}

// Returns nullptr when the window was built by another factory (for example the real print
// window), which the callers catch with QVERIFY.
WatchedForm* asWatched(FormWindow* window)
{
    return dynamic_cast<WatchedForm*>(window);
}

} // namespace

// Each private slot is one test; Qt Test runs init before and cleanup after each of them, and
// initTestCase once before all. A slot with a _data partner runs once per row of that table.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void start_showsNothingOpenAndAsksForLogin();
    void secondStart_bringsTheRunningWindowForward();
    void groups_atMostOneOpen();
    void everyCommand_opensItsWindow_data();
    void everyCommand_opensItsWindow();
    void databaseCommands_openNoWindow();
    void sameCommandTwice_oneTabOnePageOneWindow();
    void closedTab_reopens_samePageWithoutRerunningShow();
    void closingTabs_showsRemainingOrDefaultPage();
    void quickButtons_reachTheTreeCommandsWindow_data();
    void quickButtons_reachTheTreeCommandsWindow();
    void treeClick_runsSelectedCommandOnly();
    void windowCreatedBefore_isPlacedAndShownOnce();
    void tabStrip_tabSizes();
    void defaultPage_layout_data();
    void defaultPage_layout();
    void defaultPage_namesTheDataFolder_andSaysAFirstStartOnce();
    void clock_showsCurrentTime();
    void tips_tellTheRights();
    void formShow_data();
    void formShow();
    void loginEnded_closesMainWindow();
    void loggedInUser_onStatusBar();
    void icons_noneMissing();
    void printCommand_opensEntryWindowWithTheLoggedInUsersRights();
    void groupTrees_listTheirCommands_data();
    void groupTrees_listTheirCommands();
    void tabs_followTheirWindowNotTheCaption();
    void startOptions_data();
    void startOptions();
    void startOptions_pdf_data();
    void startOptions_pdf();
    void startOptions_dataFolder_data();
    void startOptions_dataFolder();
    void userPanel_switchUser_data();
    void userPanel_switchUser();
    void userPanel_withoutDatabase_offersNothing();
    void realBoxes_navigationCommandTip();
    void unsavedReceipt_closeOrSwitchUser_asksAndNoKeepsIt();
    void realBoxes_confirm_data();
    void realBoxes_confirm();

private:
    // Members are destroyed in reverse order: the context first, then the database, then the
    // folder that holds the database file.
    struct Fixture {
        std::unique_ptr<TestFolder> folder;
        std::unique_ptr<Database> db;
        std::unique_ptr<AppContext> context;
    };
    void makeFixture(Fixture& f);
    void openCommand(TfrmMain& main, const QString& command);
    QTreeWidget* openGroupTree(TfrmMain& main, int group);
    // Both look widgets up by object name on every call, so they always reflect the current
    // window.
    QTabBar* tabs() const { return m_main->findChild<QTabBar*>("chrmtbsMain"); }
    QStackedWidget* pages() const { return m_main->findChild<QStackedWidget*>("pgcMain"); }
    QWidget* currentForm() const;

    // Rebuilt by init for each test and emptied by cleanup, so no test sees another's database or
    // settings.
    Fixture m_f;
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TfrmMain> m_main;
    // Raised by the login runner that init installs; after the start it is 1, because showing the
    // window asks for one login.
    int m_loginRuns = 0;
};

// Order matters: the backup setting is written to the folder's config before the database is
// opened, and the context is built last from the folder's paths and the open database.
void TestMainWindow::makeFixture(Fixture& f)
{
    f.folder = std::make_unique<TestFolder>();
    QVERIFY(f.folder->isValid());
    // Backups go into the test's own folder, never into the home folder.
    QVERIFY(WriteSetting(f.folder->config(), Settings::BackupFolder,
                         QDir(f.folder->paths().programDir()).filePath("备份"))
                .ok());
    // The database file lives in the test folder, so every fixture starts from that folder's
    // database.
    f.db = std::make_unique<Database>(f.folder->paths().databaseFile());
    QVERIFY(f.db->open());
    // An empty Session means nobody is logged in, which is the state the start-up tests expect.
    f.context = std::make_unique<AppContext>(AppContext{f.folder->paths(), f.db.get(), Session{}});
}

void TestMainWindow::initTestCase()
{
    // Applied once for the whole run, so sizes measured by the layout tests come from the real
    // style sheet.
    ApplyAppStyle(*qApp); // the program's look, style sheet included
}

void TestMainWindow::init()
{
    // Tests later read and clear m_sink->messages to see which messages an action produced.
    m_sink = std::make_unique<RecordingSink>();
    makeFixture(m_f);
    m_loginRuns = 0;
    m_main = std::make_unique<TfrmMain>(*m_f.context);
    // Always answers true (login accepted); loginEnded_closesMainWindow shows that a false answer
    // closes the window instead.
    m_main->setLoginRunner([this](LoginPurpose) {
        ++m_loginRuns;
        return true;
    });
    // Most tests use the lightweight WatchedForm for the print command;
    // everyCommand_opensItsWindow puts the real factory back.
    m_main->setFormFactory(FormId::Print, watched("打印收据"));
    m_main->resize(1200, 800);
    m_main->show();
    // Waits until the window is on screen, so the later mouse clicks land on widgets that have
    // their real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestMainWindow::cleanup()
{
    // The window goes first because it was built from a reference to m_f's context; the fixture is
    // cleared next and the sink last.
    m_main.reset();
    m_f = {};
    m_sink.reset();
}

// Clicks the group's title only when that group is not already open, because clicking the open
// group's title closes it (openGroup becomes -1). The button name is built from the index, e.g.
// group 2 gives "sfrmbr1Item2". Returns nullptr when the bar has no NavigationFrame for that
// group.
QTreeWidget* TestMainWindow::openGroupTree(TfrmMain& main, int group)
{
    NavigationBar* bar = main.navigationBar();
    if (bar->openGroup() != group)
        QTest::mouseClick(main.findChild<QToolButton*>(QStringLiteral("sfrmbr1Item%1").arg(group)),
                          Qt::LeftButton);
    QApplication::processEvents(); // lets the bar lay out the newly opened group
    auto* frame = qobject_cast<NavigationFrame*>(bar->frame(group));
    return frame ? frame->findChild<QTreeWidget*>("sTreeView1") : nullptr;
}

// Opens each group in turn and looks for an exact match among its items. Since at most one group
// is open, opening the next closes the previous. The item's centre must lie inside the viewport so
// the click lands on it. The test fails if no group lists the command.
void TestMainWindow::openCommand(TfrmMain& main, const QString& command)
{
    for (int group = 0; group < main.navigationBar()->groupCount(); ++group) {
        QTreeWidget* tree = openGroupTree(main, group);
        QVERIFY(tree);
        const QList<QTreeWidgetItem*> found = tree->findItems(command, Qt::MatchExactly);
        if (found.isEmpty())
            continue;
        const QRect rect = tree->visualItemRect(found.first());
        QVERIFY(tree->viewport()->rect().contains(rect.center()));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents(); // the command runs once the click has returned
        return;
    }
    QFAIL(qPrintable("no navigation entry " + command));
}

// The page is a container holding the form as a direct child. The default page has no FormWindow
// among its direct children, so this gives nullptr while it is showing.
QWidget* TestMainWindow::currentForm() const
{
    QWidget* page = pages()->currentWidget();
    return page ? page->findChild<FormWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Right after the start: one login, no tab, only the default page "默认", no navigation group open,
// and no form built for any FormId.
void TestMainWindow::start_showsNothingOpenAndAsksForLogin()
{
    QCOMPARE(m_main->windowTitle(), QStringLiteral("澜石票据助手 V3.0"));
    QCOMPARE(m_loginRuns, 1);
    QCOMPARE(tabs()->count(), 0);
    QCOMPARE(pages()->count(), 1);
    QCOMPARE(pages()->currentIndex(), 0);
    QCOMPARE(pages()->widget(0)->windowTitle(), QStringLiteral("默认"));
    QCOMPARE(m_main->navigationBar()->openGroup(), -1);
    QCOMPARE(m_main->navigationBar()->width(), TfrmMain::kNavigationWidth);
    for (int i = 0; i < kFormCount; ++i)
        QVERIFY(!m_main->form(FormId(i)));
    // The clock's panel stays empty until its first tick, a second after the start (a slow
    // start, under Valgrind say, may already have had it).
    const QString clock = m_main->statusPanelText(0);
    // Accepts either the empty panel or a ticked clock, so the result does not depend on how fast
    // the start was.
    QVERIFY2(clock.isEmpty() || clock.startsWith(QStringLiteral("当前时间: ")), qPrintable(clock));
    QCOMPARE(m_main->statusPanelText(1), QStringLiteral("当前用户: [未登录]"));
    // Panel 1 shows the user, still "[未登录]"; panel 2 is empty.
    QCOMPARE(m_main->statusPanelText(2), QString());
}

// Checks the four group titles and their sizes. Each group's frame is made only when the group is
// first opened. Opening a group closes the one that was open, and clicking the open group's title
// closes it, leaving no group open.
void TestMainWindow::groups_atMostOneOpen()
{
    NavigationBar* bar = m_main->navigationBar();
    const QStringList captions{"打印收据", "基础数据", "数据统计", "数  据  库"};
    QCOMPARE(bar->groupCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QToolButton* title = bar->titleButton(i);
        QCOMPARE(title->text(), captions[i]);
        QCOMPARE(title->height(), 40);
        QCOMPARE(title->iconSize(), QSize(32, 32));
        QVERIFY(!bar->frame(i)); // made when first opened
    }

    QTest::mouseClick(bar->titleButton(0), Qt::LeftButton);
    QCOMPARE(bar->openGroup(), 0);
    QVERIFY(bar->frame(0)->isVisible());
    QTest::mouseClick(bar->titleButton(2), Qt::LeftButton);
    QCOMPARE(bar->openGroup(), 2);
    QVERIFY(!bar->frame(0)->isVisible());
    QVERIFY(bar->frame(2)->isVisible());
    QVERIFY(!bar->titleButton(0)->isChecked());
    QTest::mouseClick(bar->titleButton(2), Qt::LeftButton);
    QCOMPARE(bar->openGroup(), -1);
    QVERIFY(!bar->frame(2)->isVisible());
    QTest::mouseClick(bar->titleButton(0), Qt::LeftButton);
    QCOMPARE(bar->openGroup(), 0);
    QVERIFY(bar->frame(0)->isVisible());

    // The first group's tree lists its three commands with 24×24 icons.
    const QTreeWidget* tree = bar->frame(0)->findChild<QTreeWidget*>("sTreeView1");
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->iconSize(), QSize(24, 24));
}

// Each row gives the command as it appears in the tree, the caption of the window it opens (e.g.
// "打印模板" opens "修改收据模板"), the FormId and the window's object name.
void TestMainWindow::everyCommand_opensItsWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("variable");

    QTest::newRow("打印收据") << "打印收据"
                              << "打印收据" << int(FormId::Print) << "frmPrint";
    QTest::newRow("打印设置") << "打印设置"
                              << "打印设置" << int(FormId::PrintSetting) << "frmPrintSetting";
    QTest::newRow("打印模板") << "打印模板"
                              << "修改收据模板" << int(FormId::Template) << "frmTemplate";
    QTest::newRow("设置单号") << "设置单号"
                              << "设置收据编号" << int(FormId::ReceiptNO) << "frmReceiptNO";
    QTest::newRow("产品管理") << "产品管理"
                              << "产品管理" << int(FormId::Product) << "frmProduct";
    QTest::newRow("产品单位") << "产品单位"
                              << "产品单位" << int(FormId::ProductUnit) << "frmProductUnit";
    QTest::newRow("交款单位") << "交款单位"
                              << "交款单位" << int(FormId::PayUnit) << "frmPayUnit";
    QTest::newRow("收款方式") << "收款方式"
                              << "收款方式" << int(FormId::PayType) << "frmPayType";
    QTest::newRow("会计") << "会计"
                          << "会计" << int(FormId::Accountant) << "frmAccountant";
    QTest::newRow("收款人") << "收款人"
                            << "收款人" << int(FormId::Payee) << "frmPayee";
    QTest::newRow("备注") << "备注"
                          << "备注" << int(FormId::Remark) << "frmRemark";
    QTest::newRow("登录用户") << "登录用户"
                              << "登录用户" << int(FormId::User) << "frmUser";
    QTest::newRow("收据统计") << "收据统计"
                              << "收据统计" << int(FormId::StatReceipt) << "frmStatReceipt";
    QTest::newRow("销量统计") << "销量统计"
                              << "销量统计" << int(FormId::StatSale) << "frmStatSale";
}

void TestMainWindow::everyCommand_opensItsWindow()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(int, form);
    QFETCH(QString, variable);

    // The real window table, placeholders included.
    m_main->setFormFactory(FormId::Print, FormEntryOf(FormId::Print).create);
    openCommand(*m_main, command);
    FormWindow* window = m_main->form(FormId(form));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    // The WatchedForm from init is replaced above, but the object name is compared only for
    // windows built by other classes.
    if (FormId(form) != FormId::Print) // built by another window class, named by it
        QCOMPARE(window->objectName(), variable);
    // One tab whose text is the caption, and two pages: the default one plus the new window's
    // page, which is now current.
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(tabs()->tabText(0), caption);
    QCOMPARE(pages()->count(), 2);
    QCOMPARE(pages()->currentWidget()->windowTitle(), caption);
    QCOMPARE(currentForm(), window);
    QVERIFY(window->isVisible());
    QVERIFY(window->formShown());
    // The form is embedded in its page, not a separate top-level window, and no message was shown
    // while opening it.
    QVERIFY(!window->isWindow());
    QVERIFY(m_sink->messages.isEmpty());
}

// Each pair gives a command and the message kind it must produce, with -1 meaning no message at
// all. Only the backup answers, with one Done message.
void TestMainWindow::databaseCommands_openNoWindow()
{
    // The folder is opened only once it exists: first, when it does not, nothing happens. The
    // restore, the log and the number check are disabled while nobody is logged in: their clicks
    // do nothing either.
    const QList<std::pair<QString, int>> commands{{"打开备份目录", -1},
                                                  {"备份数据库", int(MessageSink::Kind::Done)},
                                                  {"还原数据库", -1},
                                                  {"操作日志", -1},
                                                  {"单号核查", -1}};
    for (const auto& [command, kind] : commands) {
        // Cleared before each command, so the size check counts only that command's messages.
        m_sink->clear();
        openCommand(*m_main, command);
        // None of these commands adds a tab or a page.
        QCOMPARE(tabs()->count(), 0);
        QCOMPARE(pages()->count(), 1);
        QCOMPARE(m_sink->messages.size(), kind < 0 ? 0 : 1);
        if (kind >= 0)
            QCOMPARE(int(m_sink->messages.first().kind), kind);
    }
}

// A second run of the same command reuses the window: its tab becomes current again (index 0), and
// the page count stays 3 (default plus two). The typed text survives and FormShow ran only once.
void TestMainWindow::sameCommandTwice_oneTabOnePageOneWindow()
{
    openCommand(*m_main, "打印收据");
    auto* window = asWatched(m_main->form(FormId::Print));
    QVERIFY(window);
    QTest::keyClicks(window->edit, "Lanshi Building 100.50");

    openCommand(*m_main, "打印设置");
    QCOMPARE(tabs()->currentIndex(), 1);
    openCommand(*m_main, "打印收据");

    QCOMPARE(tabs()->count(), 2);
    QCOMPARE(tabs()->currentIndex(), 0);
    QCOMPARE(pages()->count(), 3);
    QCOMPARE(m_main->form(FormId::Print), window);
    QCOMPARE(currentForm(), window);
    QCOMPARE(window->edit->text(), QStringLiteral("Lanshi Building 100.50"));
    QCOMPARE(window->shown, 1);
}

// Closing a tab keeps its page and window. The quick button adds the tab back at the end and shows
// the very same page, with its unsaved text and without running FormShow again.
void TestMainWindow::closedTab_reopens_samePageWithoutRerunningShow()
{
    openCommand(*m_main, "打印收据");
    auto* window = asWatched(m_main->form(FormId::Print));
    QVERIFY(window);
    QTest::keyClicks(window->edit, "typed, not saved");
    QWidget* page = pages()->currentWidget();
    openCommand(*m_main, "收据统计");

    // The close button on the right side of tab 0 closes the print tab, leaving only "收据统计".
    QTest::mouseClick(tabs()->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(tabs()->tabText(0), QStringLiteral("收据统计"));

    QTest::mouseClick(m_main->findChild<QToolButton*>("btnQuickPrint"), Qt::LeftButton);
    QCOMPARE(tabs()->count(), 2);
    QCOMPARE(tabs()->tabText(1), QStringLiteral("打印收据")); // added at the end
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(pages()->count(), 3);
    QCOMPARE(pages()->currentWidget(), page);
    QCOMPARE(m_main->form(FormId::Print), window);
    QCOMPARE(window->edit->text(), QStringLiteral("typed, not saved"));
    QCOMPARE(window->shown, 1);
}

// Closing tabs never removes pages or windows. With three windows opened the stack keeps four
// pages (default plus three) after every tab is closed, and falls back to the default page at
// index 0.
void TestMainWindow::closingTabs_showsRemainingOrDefaultPage()
{
    openCommand(*m_main, "打印收据");
    openCommand(*m_main, "会计");
    openCommand(*m_main, "备注");
    QCOMPARE(tabs()->count(), 3);

    // Closing the active tab makes a neighbour active and its page follows.
    QTest::mouseClick(tabs()->tabButton(2, QTabBar::RightSide), Qt::LeftButton);
    QCOMPARE(tabs()->count(), 2);
    // After closing the active tab, the page shown must match whichever tab became current.
    QCOMPARE(pages()->currentWidget()->windowTitle(), tabs()->tabText(tabs()->currentIndex()));

    // Switching tabs brings their pages.
    tabs()->setCurrentIndex(0);
    QCOMPARE(pages()->currentWidget()->windowTitle(), QStringLiteral("打印收据"));
    tabs()->setCurrentIndex(1);
    QCOMPARE(pages()->currentWidget()->windowTitle(), QStringLiteral("会计"));

    QTest::mouseClick(tabs()->tabButton(1, QTabBar::RightSide), Qt::LeftButton);
    QTest::mouseClick(tabs()->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
    QCOMPARE(tabs()->count(), 0);
    QCOMPARE(pages()->currentIndex(), 0);
    QCOMPARE(pages()->count(), 4); // pages stay
    QVERIFY(m_main->form(FormId::Remark));
}

// Each quick button on the default page, with the tree command it must match and the form both
// reach.
void TestMainWindow::quickButtons_reachTheTreeCommandsWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("form");

    QTest::newRow("打印收据") << "btnQuickPrint"
                              << "打印收据" << int(FormId::Print);
    QTest::newRow("收据统计") << "btnQuickStatReceipt"
                              << "收据统计" << int(FormId::StatReceipt);
    QTest::newRow("销量统计") << "btnQuickStatSale"
                              << "销量统计" << int(FormId::StatSale);
}

void TestMainWindow::quickButtons_reachTheTreeCommandsWindow()
{
    QFETCH(QString, button);
    QFETCH(QString, command);
    QFETCH(int, form);

    // The button's text must equal the tree command and be drawn under its icon.
    auto* quick = m_main->findChild<QToolButton*>(button);
    QVERIFY(quick);
    QCOMPARE(quick->text(), command);
    QCOMPARE(quick->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QTest::mouseClick(quick, Qt::LeftButton);
    FormWindow* window = m_main->form(FormId(form));
    QVERIFY(window);
    QWidget* page = pages()->currentWidget();

    // Then running the same command from the tree must land on the same window and page, with no
    // second tab or page.
    tabs()->setCurrentIndex(-1);
    openCommand(*m_main, command);
    QCOMPARE(m_main->form(FormId(form)), window);
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(pages()->count(), 2);
    QCOMPARE(pages()->currentWidget(), page);
}

// A click on empty space below the items runs the selected entry, if any; a right click runs
// nothing.
void TestMainWindow::treeClick_runsSelectedCommandOnly()
{
    QTreeWidget* tree = openGroupTree(*m_main, 1);
    QVERIFY(tree);
    // A point 3 pixels above the bottom of the viewport, checked to hold no item, so the click
    // hits empty space.
    const QPoint below(tree->viewport()->width() / 2, tree->viewport()->height() - 3);
    QVERIFY(!tree->itemAt(below));

    // Nothing selected yet: a click does nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
    QApplication::processEvents();
    QCOMPARE(tabs()->count(), 0);
    for (int i = 0; i < kFormCount; ++i)
        QVERIFY(!m_main->form(FormId(i)));

    // Opening "收款人" selects it; its tab is then closed so the next click can be seen reopening it.
    openCommand(*m_main, "收款人");
    QCOMPARE(tabs()->count(), 1);
    QTest::mouseClick(tabs()->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
    QCOMPARE(tabs()->count(), 0);

    // The selection stays: a click on empty space runs "收款人" again.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
    QApplication::processEvents();
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(tabs()->tabText(0), QStringLiteral("收款人"));
    // ... and again: the entry stays selected.
    QTest::mouseClick(tabs()->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
    QApplication::processEvents();
    QCOMPARE(tabs()->count(), 1);
    // The entry is still the only selection after being run twice.
    QCOMPARE(tree->selectedItems().size(), 1);

    // A right click runs nothing.
    QTest::mouseClick(tabs()->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
    // With the tab closed, a right click on the same spot must leave the tab count at 0.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, below);
    QApplication::processEvents();
    QCOMPARE(tabs()->count(), 0);
}

// Uses its own main window so ensureForm can be called before the window is ever shown.
void TestMainWindow::windowCreatedBefore_isPlacedAndShownOnce()
{
    Fixture f;
    makeFixture(f);
    TfrmMain main(*f.context);
    main.setFormFactory(FormId::Template, watched("修改收据模板"));
    // ensureForm builds the form without placing it: it stays hidden, FormShow has not run, and a
    // second call returns the same object.
    auto* early = asWatched(main.ensureForm(FormId::Template));
    QVERIFY(early);
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(!early->isVisible());
    QCOMPARE(early->shown, 0);
    QCOMPARE(main.ensureForm(FormId::Template), early);

    // Running the command places the existing window in a page, shows it, and runs FormShow once.
    openCommand(main, "打印模板");
    QCOMPARE(main.form(FormId::Template), early);
    QVERIFY(early->isVisible());
    QCOMPARE(early->shown, 1);
    auto* strip = main.findChild<QTabBar*>("chrmtbsMain");
    QCOMPARE(strip->tabText(0), QStringLiteral("修改收据模板"));
    // The form's parent widget is the page the stack shows, as currentForm expects.
    QCOMPARE(main.findChild<QStackedWidget*>("pgcMain")->currentWidget(), early->parentWidget());
}

// The strip must allow closing, moving and scrolling tabs, be 30 high, and make each tab between
// 180 and 200 pixels wide.
void TestMainWindow::tabStrip_tabSizes()
{
    QTabBar* strip = tabs();
    QVERIFY(strip->tabsClosable());
    QVERIFY(strip->isMovable());
    QVERIFY(strip->usesScrollButtons());
    QCOMPARE(strip->height(), 30);
    openCommand(*m_main, "会计");
    openCommand(*m_main, "打印模板");
    for (int i = 0; i < strip->count(); ++i) {
        QVERIFY2(strip->tabRect(i).width() >= 180 && strip->tabRect(i).width() <= 200,
                 qPrintable(QString::number(strip->tabRect(i).width())));
    }
}

// The box of quick buttons is 337 wide and centred: left = (page width − 337) / 2. For 1415: 1078
// / 2 = 539. For 1000: 663 / 2 = 331, the half dropped. For 300: −37 / 2 = −18, since integer
// division truncates toward zero.
void TestMainWindow::defaultPage_layout_data()
{
    QTest::addColumn<QSize>("pageSize");
    QTest::addColumn<int>("boxLeft");

    QTest::newRow("wide page") << QSize(1415, 900) << 539;
    QTest::newRow("odd difference") << QSize(1000, 700) << 331;
    QTest::newRow("narrower than the box") << QSize(300, 200) << -18; // -37 / 2 toward zero
}

void TestMainWindow::defaultPage_layout()
{
    QFETCH(QSize, pageSize);
    QFETCH(int, boxLeft);

    // The default page and its parts are found by object name.
    QWidget* page = m_main->findChild<QWidget*>("sTabSheet1");
    auto* box = page->findChild<QGroupBox*>("gbOftenUsed");
    auto* tips = page->findChild<QLabel*>("lblTips");
    // The box keeps its fixed 337×129 size; only its position follows the page size, with the top
    // at 50.
    QCOMPARE(box->size(), QSize(337, 129));
    page->resize(pageSize);
    QCOMPARE(box->pos(), QPoint(boxLeft, 50));
    // The tips label is centred both ways and pushed 50 down; the expected values use the same
    // truncating division as the box.
    const int tipsLeft = (pageSize.width() - tips->width()) / 2;
    const int tipsTop = (pageSize.height() - tips->height()) / 2 + 50;
    QCOMPARE(tips->pos(), QPoint(tipsLeft, tipsTop));
    // When the page is narrower than the label, the centring leaves it partly off the left edge.
    if (pageSize.width() < tips->width())
        QVERIFY(tips->x() < 0);

    const auto* print = box->findChild<QToolButton*>("btnQuickPrint");
    const auto* statReceipt = box->findChild<QToolButton*>("btnQuickStatReceipt");
    const auto* statSale = box->findChild<QToolButton*>("btnQuickStatSale");
    // The three quick buttons sit left to right in that order, and the last lies wholly inside the
    // box.
    QVERIFY(print->x() < statReceipt->x() && statReceipt->x() < statSale->x());
    QVERIFY(box->rect().contains(statSale->geometry()));
}

// The label names the data folder with native separators, and its tooltip holds the same path.
void TestMainWindow::defaultPage_namesTheDataFolder_andSaysAFirstStartOnce()
{
    QWidget* page = m_main->findChild<QWidget*>("sTabSheet1");
    auto* folder = page->findChild<QLabel*>("lblDataFolder");
    QVERIFY(folder);
    const QString dataDir = QDir::toNativeSeparators(m_f.folder->paths().dataDir());
    QCOMPARE(folder->text(), QStringLiteral("数据文件夹：") + dataDir);
    QVERIFY(folder->toolTip().contains(dataDir));

    // showDataFolder(true) adds a second line telling that the folder was just set up with a
    // database, settings and templates.
    m_main->showDataFolder(true);
    QCOMPARE(
        folder->text(),
        QStringLiteral("数据文件夹：%1\n第一次使用这个数据文件夹：已在其中新建数据库、设置文件和收据模板。")
            .arg(dataDir));
    // Whole and clear of everything else on a page of the smallest screen the program is made for.
    page->resize(1366 - TfrmMain::kNavigationWidth, 768 - 80);
    QVERIFY(page->rect().contains(folder->geometry()));
    // Each other visible direct child of the page must not overlap the label.
    for (QWidget* other : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != folder && other->isVisibleTo(page))
            QVERIFY2(!other->geometry().intersects(folder->geometry()), qPrintable(other->objectName()));
    }
}

// Replaces the context's clock with a lambda that reads the local now by reference, so changing
// now changes what the next tick shows. Calling the tick slot directly avoids waiting for the
// timer.
void TestMainWindow::clock_showsCurrentTime()
{
    QDateTime now(QDate(2024, 3, 5), QTime(21, 7, 2));
    m_f.context->now = [&now] { return now; };
    m_main->tmrTimeTimer();
    QCOMPARE(m_main->statusPanelText(0), QStringLiteral("当前时间: 2024年03月05日 21:07:02"));
    now = QDateTime(QDate(2025, 12, 31), QTime(9, 0, 0));
    m_main->tmrTimeTimer();
    // Zero-padded fields: 9 o'clock shows as 09:00:00.
    QCOMPARE(m_main->statusPanelText(0), QStringLiteral("当前时间: 2025年12月31日 09:00:00"));
    // The timer named "tmrTime" ticks every 1000 ms and is running.
    QCOMPARE(m_main->findChild<QTimer*>("tmrTime")->interval(), 1000);
    QVERIFY(m_main->findChild<QTimer*>("tmrTime")->isActive());
}

void TestMainWindow::tips_tellTheRights()
{
    // The exact tips text, including the \r\n line ends and the trailing spaces on some lines.
    const QString expected = "1、普通用户、未登录\r\n"
                             "     只能添加收据，不能修改和删除\r\n"
                             "\r\n"
                             "2、管理员用户\r\n"
                             "   （1）拥有管理用户帐号的权限\r\n"
                             "   （2）可以进行还原数据库操作  \r\n"
                             "   （3）可以添加、修改、删除收据 \r\n"
                             "\r\n"
                             "3、设置【基础数据】->【登录用户】\r\n"
                             "   （1）去掉√:  需要登录才能进入系统\r\n"
                             "   （2） 打  √:  下次直接进入系统，无须登录\r\n";
    QCOMPARE(m_main->findChild<QLabel*>("lblTips")->text(), expected);
}

// Each row sets the stored DirectLogin content, whether the database stays open, and whether a
// login is forced. It also gives the number of start logins expected and the error text expected
// ("" for none).
void TestMainWindow::formShow_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("databaseOpen");
    QTest::addColumn<bool>("loginAlways");
    QTest::addColumn<int>("loginRuns");
    QTest::addColumn<QString>("error");

    QTest::newRow("direct login off") << "0" << true << false << 1 << "";
    // "-1" counts as on, so no login is asked; "0" and a blank value count as off.
    QTest::newRow("direct login on") << "-1" << true << false << 0 << "";
    QTest::newRow("blank setting is off") << " " << true << false << 1 << "";
    // A value that is not a truth value gives one error message, and no login is asked.
    QTest::newRow("setting not a truth value")
        << "yes" << true << false << 0 << "直接登录的设置“yes”不是有效的真假值。";
    // With the database closed, no login is asked and no error is given.
    QTest::newRow("database not open") << "0" << false << false << 0 << "";
    // --login or Shift at start: the way back from direct login.
    QTest::newRow("direct login on, login asked for") << "-1" << true << true << 1 << "";
    QTest::newRow("direct login off, login asked for") << "0" << true << true << 1 << "";
    // With a forced login the stored value is not judged, so "yes" gives a login and no error.
    QTest::newRow("setting not a truth value, login asked for") << "yes" << true << true << 1 << "";
    // A forced login still asks nothing while the database is closed.
    QTest::newRow("database not open, login asked for") << "0" << false << true << 0 << "";
}

// Builds its own window so the setting can be changed before the window is made.
void TestMainWindow::formShow()
{
    QFETCH(QString, content);
    QFETCH(bool, databaseOpen);
    QFETCH(bool, loginAlways);
    QFETCH(int, loginRuns);
    QFETCH(QString, error);

    Fixture f;
    makeFixture(f);
    // The setting is written before the window exists, so the first show reads the new value.
    QVERIFY(f.db->ExecUpdate("update tb_Setting set Content = ? where Item = 'DirectLogin'", {content}));
    if (!databaseOpen)
        f.db->close();
    // A user is set before the start to show that the start clears the session.
    f.context->session = {"someone", "管理员"};
    m_sink->clear();

    int runs = 0;
    TfrmMain main(*f.context);
    main.setLoginAlways(loginAlways);
    // A Start login adds 1 and any other purpose adds 100. A login for the wrong reason therefore
    // cannot match a small expected count.
    main.setLoginRunner([&runs](LoginPurpose purpose) {
        runs += purpose == LoginPurpose::Start ? 1 : 100;
        return true;
    });
    // Nobody is logged in at the start: the windows that go by the rights hear of it once.
    QSignalSpy userChanged(f.context->hub.get(), &SignalHub::userChanged);
    main.show();
    QCOMPARE(runs, loginRuns);
    QCOMPARE(userChanged.count(), 1);
    QVERIFY(f.context->session.CurrentUserName.isEmpty());
    QVERIFY(f.context->session.CurrentPower.isEmpty());
    QCOMPARE(main.statusPanelText(1), QStringLiteral("当前用户: [未登录]"));
    if (error.isEmpty()) {
        QVERIFY(m_sink->messages.isEmpty());
    } else {
        QCOMPARE(m_sink->messages.size(), 1);
        QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Error);
        QCOMPARE(m_sink->messages.first().text, error);
    }

    // Showing the window again (after minimizing) asks nobody again.
    main.hide();
    main.show();
    QCOMPARE(runs, loginRuns);
    QCOMPARE(userChanged.count(), 1);
}

// When the start login answers false, the window does not stay visible.
void TestMainWindow::loginEnded_closesMainWindow()
{
    Fixture f;
    makeFixture(f);
    TfrmMain main(*f.context);
    main.setLoginRunner([](LoginPurpose) { return false; });
    main.show();
    QVERIFY(!main.isVisible());
}

// The user panel's format: display name, login name in brackets, two spaces, then the rights.
void TestMainWindow::loggedInUser_onStatusBar()
{
    m_main->showLoggedInUser({"Clerk", "李文员", "普通用户"});
    QCOMPARE(m_main->statusPanelText(1), QStringLiteral("当前用户: 李文员(Clerk)  权限: 普通用户"));
}

// Walks every AppIconId from App to BackupFolder, which assumes the ids in between are
// consecutive. Each icon must be non-null and draw at least one pixel with non-zero alpha at 24,
// 32 and 48.
void TestMainWindow::icons_noneMissing()
{
    for (int id = int(AppIconId::App); id <= int(AppIconId::BackupFolder); ++id) {
        const QIcon icon = AppIcon(AppIconId(id));
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(id)));
        for (const int size : {24, 32, 48}) {
            const QImage image = icon.pixmap(size).toImage();
            QVERIFY(!image.isNull());
            // Something is drawn: not a blank square.
            bool drawn = false;
            // The !drawn conditions end both loops at the first drawn pixel.
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY(drawn);
        }
    }
    // Every tree entry and every group title also carries an icon.
    for (int group = 0; group < 4; ++group) {
        QTreeWidget* tree = openGroupTree(*m_main, group);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            QVERIFY(!tree->topLevelItem(i)->icon(0).isNull());
        QVERIFY(!m_main->navigationBar()->titleButton(group)->icon().isNull());
    }
}

// Uses the real print window and one stored receipt, to check that the same window follows the
// rights of whoever is logged in.
void TestMainWindow::printCommand_opensEntryWindowWithTheLoggedInUsersRights()
{
    Fixture f;
    makeFixture(f);
    QVERIFY(
        f.db->ExecInsert("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values (?, ?, ?)",
                         {"A0001", "2026-01-05 10:00:00", 12.5}));
    TfrmMain main(*f.context);
    main.setLoginRunner([](LoginPurpose) { return true; });
    main.resize(1200, 800);
    main.show();
    // The session is set after show, since showing the window clears the session, as formShow
    // checks.
    f.context->session = {"Clerk", "普通用户"};
    m_sink->clear();

    openCommand(main, "打印收据");
    auto* window = qobject_cast<TfrmPrint*>(main.form(FormId::Print));
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("frmPrint"));
    auto* list = window->findChild<QTableView*>("sgList");
    auto* edit = window->findChild<QPushButton*>("btnEdit");
    QCOMPARE(list->model()->rowCount(), 1);
    // The row's point is taken in column 1 of row 0.
    const QPoint row = list->visualRect(list->model()->index(0, 1)).center();

    // A normal user is told that only an administrator may change a receipt.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    // The box comes once the double click has been handled.
    QTRY_COMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.first().kind, MessageSink::Kind::Tip);
    QCOMPARE(m_sink->messages.first().text, AdministratorOnlyTip(AdminCommand::EditReceipt));
    // The edit button stays disabled for a normal user.
    QVERIFY(!edit->isEnabled());

    // The same window, once an administrator is logged in, loads the receipt.
    f.context->session = {"admin", "管理员"};
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    QTRY_VERIFY(edit->isEnabled());
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(window->findChild<QLineEdit*>("edtReceiptNO")->text(), QStringLiteral("A0001"));
}

// For each group: its index, its frame's object name and its commands in tree order.
void TestMainWindow::groupTrees_listTheirCommands_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("commands");

    QTest::newRow("打印收据") << 0 << "framPrint" << QStringList{"打印收据", "打印设置", "打印模板"};
    QTest::newRow("基础数据") << 1 << "framBase"
                              << QStringList{"设置单号", "产品管理", "产品单位", "交款单位", "收款方式",
                                             "会计",     "收款人",   "备注",     "登录用户"};
    QTest::newRow("数据统计") << 2 << "framStat" << QStringList{"收据统计", "销量统计"};
    QTest::newRow("数  据  库") << 3 << "framDatabase"
                                << QStringList{"备份数据库", "还原数据库", "打开备份目录", "操作日志",
                                               "单号核查"};
}

void TestMainWindow::groupTrees_listTheirCommands()
{
    QFETCH(int, group);
    QFETCH(QString, frame);
    QFETCH(QStringList, commands);

    QTreeWidget* tree = openGroupTree(*m_main, group);
    QVERIFY(tree);
    QCOMPARE(m_main->navigationBar()->frame(group)->objectName(), frame);
    QStringList shown;
    // Collects the top-level item texts in order; the list must equal the row exactly, so order
    // and count both count.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        shown << tree->topLevelItem(i)->text(0);
    QCOMPARE(shown, commands);
}

// A WatchedForm captioned "会计" stands in for the remark window, so two windows share one caption.
void TestMainWindow::tabs_followTheirWindowNotTheCaption()
{
    // Two windows that happen to carry the same caption still get a tab and a page each.
    m_main->setFormFactory(FormId::Remark, watched("会计"));
    openCommand(*m_main, "会计");
    QWidget* accountant = pages()->currentWidget();
    openCommand(*m_main, "备注");
    QWidget* remark = pages()->currentWidget();
    QVERIFY(remark != accountant);
    QCOMPARE(tabs()->count(), 2);
    QCOMPARE(pages()->count(), 3);
    QCOMPARE(currentForm(), m_main->form(FormId::Remark));

    // A tab dragged to another place keeps its page.
    tabs()->moveTab(1, 0);
    tabs()->setCurrentIndex(1);
    QCOMPARE(pages()->currentWidget(), accountant);
    tabs()->setCurrentIndex(0);
    QCOMPARE(pages()->currentWidget(), remark);

    // Rerunning "会计" finds its tab by window, now at index 1, instead of adding a third tab.
    openCommand(*m_main, "会计");
    QCOMPARE(tabs()->currentIndex(), 1);
    QCOMPARE(pages()->currentWidget(), accountant);
    QCOMPARE(tabs()->count(), 2);
}

// The first argument is the program name. Either "--login" or a held Shift forces the login; a
// bare "login" and unknown arguments change nothing.
void TestMainWindow::startOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("loginAlways");

    const QString program = "lanshi-receipt";
    QTest::newRow("plain start") << QStringList{program} << false << false;
    QTest::newRow("--login") << QStringList{program, "--login"} << false << true;
    QTest::newRow("Shift held") << QStringList{program} << true << true;
    QTest::newRow("unknown argument ignored") << QStringList{program, "--other", "file"} << false << false;
    QTest::newRow("--login among others") << QStringList{program, "--other", "--login"} << false << true;
    QTest::newRow("login as a plain word") << QStringList{program, "login"} << false << false;
}

void TestMainWindow::startOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, shift);
    QFETCH(bool, loginAlways);

    const Qt::KeyboardModifiers held = shift ? Qt::ShiftModifier : Qt::NoModifier;
    // Keypad is added to the held modifiers, so only Shift decides the result, whatever other bits
    // are set.
    QCOMPARE(ReadStartOptions(arguments, held | Qt::KeypadModifier).loginAlways, loginAlways);
}

// Receipt numbers come from the words after "--pdf", from "--pdf=<no>", and from words after the
// other options. A missing --template or --output, or an unknown option, gives the error shown.
void TestMainWindow::startOptions_pdf_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("error");

    const QString program = "lanshi-receipt";
    const QStringList tail{"--template", "三等分", "--output", "x.pdf"};
    QTest::newRow("numbers after --pdf")
        << QStringList{program, "--pdf", "A1", "A2"} + tail << QStringList{"A1", "A2"} << QString();
    QTest::newRow("--pdf given twice")
        << QStringList{program, "--pdf=A1", "--pdf", "A2"} + tail << QStringList{"A1", "A2"} << QString();
    QTest::newRow("numbers after the options")
        << QStringList{program, "--pdf", "A1"} + tail + QStringList{"A3"} << QStringList{"A1", "A3"}
        << QString();
    QTest::newRow("no template") << QStringList{program, "--pdf", "A1", "--output", "x.pdf"}
                                 << QStringList{"A1"} << QStringLiteral("缺少 --template <模板名>。");
    QTest::newRow("no output") << QStringList{program, "--pdf", "A1", "--template", "t"} << QStringList{"A1"}
                               << QStringLiteral("缺少 --output <PDF文件>。");
    // The unknown option is named in the error without its dashes, here "colour".
    QTest::newRow("unknown option") << QStringList{program, "--pdf", "A1", "--colour"} + tail
                                    << QStringList{"A1"} << QStringLiteral("无法识别的参数: colour");
}

void TestMainWindow::startOptions_pdf()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, numbers);
    QFETCH(QString, error);
    const StartOptions options = ReadStartOptions(arguments, Qt::NoModifier);
    QVERIFY(options.pdf);
    QCOMPARE(options.pdfReceiptNOs, numbers);
    QCOMPARE(options.pdfError, error);
    // Without --pdf, the options report no PDF run.
    QVERIFY(!ReadStartOptions({"lanshi-receipt", "--login"}, Qt::NoModifier).pdf);
}

// The folder is given by "--data <folder>" or "--data=<folder>"; with neither, the folder stays
// empty for the program to choose.
void TestMainWindow::startOptions_dataFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error");

    const QString program = "lanshi-receipt";
    const QString missing = QStringLiteral("--data 后面缺少数据文件夹。");
    QTest::newRow("none: the program chooses") << QStringList{program, "--login"} << QString() << QString();
    QTest::newRow("--data <folder>") << QStringList{program, "--data", "/media/U盘/收据"} << "/media/U盘/收据"
                                     << QString();
    QTest::newRow("--data=<folder> with --pdf")
        << QStringList{program, "--pdf", "A1", "--data=账本", "--template", "t", "--output", "x.pdf"}
        << "账本" << QString();
    // "--data" with no folder after it, or with an empty value after "=", gives the missing-folder
    // error.
    QTest::newRow("--data without its folder") << QStringList{program, "--data"} << QString() << missing;
    QTest::newRow("--data= empty") << QStringList{program, "--data=", "--login"} << QString() << missing;
    // Here "--data" is the first argument, i.e. the program name, so it is not read as an option.
    QTest::newRow("a folder named --data is no option") << QStringList{"--data"} << QString() << QString();
}

void TestMainWindow::startOptions_dataFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    const StartOptions options = ReadStartOptions(arguments, Qt::NoModifier);
    QCOMPARE(options.dataFolder, folder);
    QCOMPARE(options.dataError, error);
}

// A double click and a right click both open the user panel's menu. The login may succeed or be
// left.
void TestMainWindow::userPanel_switchUser_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("loginSucceeds");

    QTest::newRow("double click, new user logs in") << true << true;
    QTest::newRow("double click, login window left") << true << false;
    QTest::newRow("right click, new user logs in") << false << true;
}

void TestMainWindow::userPanel_switchUser()
{
    QFETCH(bool, doubleClick);
    QFETCH(bool, loginSucceeds);

    // Starts with an administrator logged in and shown, and keeps that panel text to compare with
    // after a login that is left.
    m_f.context->session = {"admin", "管理员"};
    m_main->showLoggedInUser({"admin", "系统管理员", "管理员"});
    const QString before = m_main->statusPanelText(TfrmMain::kUserPanel);
    QList<LoginPurpose> asked;
    // Replaces init's runner, so m_loginRuns keeps the 1 from the start. A successful switch sets
    // the new session and panel as the login window would.
    m_main->setLoginRunner([&](LoginPurpose purpose) {
        asked << purpose;
        if (!loginSucceeds)
            return false;
        m_f.context->session = {"Clerk", "普通用户"};
        m_main->showLoggedInUser({"Clerk", "李文员", "普通用户"});
        return true;
    });

    // The menu of the user panel opens after the mouse event; the clerk picks its entry by keys.
    PopupMenuChooser chooser;
    QStringList& offered = chooser.offered;

    auto* panel = m_main->findChild<QLabel*>("stsbr1Panel1");
    QVERIFY(panel);
    if (doubleClick)
        QTest::mouseDClick(panel, Qt::LeftButton);
    else
        QTest::mouseClick(panel, Qt::RightButton);
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(offered, QStringList{"切换用户"});
    QCOMPARE(asked.first(), LoginPurpose::SwitchUser);
    QCOMPARE(m_loginRuns, 1); // the start login, nothing more

    // A successful login shows the clerk; a login that is left keeps the administrator's session
    // and panel text unchanged, and the window stays open.
    if (loginSucceeds) {
        QCOMPARE(m_f.context->session.CurrentUserName, QStringLiteral("Clerk"));
        QCOMPARE(m_main->statusPanelText(TfrmMain::kUserPanel),
                 QStringLiteral("当前用户: 李文员(Clerk)  权限: 普通用户"));
    } else {
        QCOMPARE(m_f.context->session.CurrentUserName, QStringLiteral("admin"));
        QCOMPARE(m_f.context->session.CurrentPower, QStringLiteral("管理员"));
        QCOMPARE(m_main->statusPanelText(TfrmMain::kUserPanel), before);
    }
    QVERIFY(m_main->isVisible());

    // A single left click offers nothing.
    offered.clear();
    QTest::mouseClick(panel, Qt::LeftButton);
    QApplication::processEvents();
    QVERIFY(offered.isEmpty());
    QCOMPARE(asked.size(), 1);
}

void TestMainWindow::userPanel_withoutDatabase_offersNothing()
{
    // With the database closed the menu still opens, but its only entry is recorded with the
    // "(off)" mark, and the login runner is never called.
    m_f.db->close();
    int asked = 0;
    // Counts calls; the answer is always true.
    m_main->setLoginRunner([&](LoginPurpose) { return ++asked > 0; });
    PopupMenuChooser chooser;
    const QStringList& offered = chooser.offered;
    QTest::mouseDClick(m_main->findChild<QLabel*>("stsbr1Panel1"), Qt::LeftButton);
    QTRY_VERIFY(!offered.isEmpty());
    // Also waits until the menu is gone, so no popup outlives the test.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(offered, QStringList{"切换用户 (off)"});
    QCOMPARE(asked, 0);
}

// RealBoxes makes real message boxes appear, and MessageBoxCloser records and closes each one.
void TestMainWindow::realBoxes_navigationCommandTip()
{
    // A command chosen in the tree may show a box: it opens after the mouse event has returned,
    // and the tree, the bar and the window are still there when it has been closed.
    RealBoxes real;
    MessageBoxCloser closer;
    QTreeWidget* tree = openGroupTree(*m_main, 3);
    QVERIFY(tree);
    const QList<QTreeWidgetItem*> backup = tree->findItems("备份数据库", Qt::MatchExactly);
    QCOMPARE(backup.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(backup.first()).center());
    // Nothing is recorded right after the click; the box comes only once the mouse event has
    // returned.
    QCOMPARE(closer.boxes.size(), 0); // not from inside the mouse event
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.first().title, QStringLiteral("完成"));
    QCOMPARE(closer.boxes.first().text, QStringLiteral("备份数据库成功！"));
    // Waits until no modal box is left before the next command.
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // With nobody logged in, the restore gives a tip that starts with the administrator-only
    // sentence; any text after that sentence is not checked.
    m_main->runCommand("还原数据库"); // nobody is logged in: what only an administrator may do
    QTRY_COMPARE(closer.boxes.size(), 2);
    QCOMPARE(closer.boxes.last().title, QStringLiteral("提示"));
    QVERIFY2(closer.boxes.last().text.startsWith(QStringLiteral("只有管理员可以还原数据库。")),
             qPrintable(closer.boxes.last().text));
    // The windows only an administrator may open say the same, and open no tab.
    m_main->runCommand("操作日志");
    QTRY_COMPARE(closer.boxes.size(), 3);
    QVERIFY2(closer.boxes.last().text.startsWith(QStringLiteral("只有管理员可以查看操作日志。")),
             qPrintable(closer.boxes.last().text));
    // The log command also opens no tab. A plain command afterwards still opens its tab and shows
    // no further box.
    QCOMPARE(tabs()->count(), 0);
    openCommand(*m_main, "会计");
    QCOMPARE(tabs()->count(), 1);
    QCOMPARE(closer.boxes.size(), 3);
}

// An unsaved line in the print window must stop both closing and switching users until the user
// agrees to give the receipt up.
void TestMainWindow::unsavedReceipt_closeOrSwitchUser_asksAndNoKeepsIt()
{
    Fixture f;
    makeFixture(f);
    TfrmMain main(*f.context);
    int logins = 0;
    // Like the login window, the runner announces a user change; this lets the print window clear
    // its entry once the login succeeds.
    main.setLoginRunner([&](LoginPurpose) {
        ++logins;
        emit f.context->hub->userChanged(); // as the login window does
        return true;
    });
    main.resize(1200, 800);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    f.context->session = {"admin", "管理员"};
    // Resets the count after the start login, so only switch-user logins are counted.
    logins = 0;
    openCommand(main, "打印收据");
    auto* grid = main.form(FormId::Print)->findChild<QTableWidget*>("sgAdd");
    // The window is made active so the typed keys reach the grid cell.
    QApplication::setActiveWindow(&main);
    lanshi::test::ClickCell(grid, 0, 3);
    lanshi::test::TypeText("2", grid);
    m_sink->clear();

    // 否 keeps the program and the user as they were, the line typed.
    {
        RealBoxes real;
        MessageBoxCloser closer; // Enter: the default answer
        QVERIFY(!main.close());
        QCOMPARE(closer.boxes.size(), 1);
        QCOMPARE(closer.boxes.at(0).text, QStringLiteral("收据尚未保存，是否放弃？"));
        QCOMPARE(closer.boxes.at(0).defaultButton, QStringLiteral("否"));
    }
    QVERIFY(main.isVisible());
    // Later questions go through the sink. Answering no stops the switch before the login runs and
    // keeps the typed "2".
    m_sink->confirmAnswer = false;
    main.SwitchUser();
    QCOMPARE(logins, 0);
    QCOMPARE(m_sink->count(MessageSink::Kind::Confirm), 1);
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("2"));

    // 是 gives the receipt up: the new user starts with an empty entry, and leaving asks no more.
    m_sink->confirmAnswer = true;
    main.SwitchUser();
    QCOMPARE(logins, 1);
    QCOMPARE(grid->item(0, 3)->text(), QString());
    QVERIFY(main.close());
    QCOMPARE(m_sink->count(MessageSink::Kind::Confirm), 2);
}

// Key 0 means a button is clicked by its text instead. Enter, keypad Enter and Escape all give no,
// because 否 is the default button.
void TestMainWindow::realBoxes_confirm_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");

    QTest::newRow("Enter says no") << int(Qt::Key_Return) << "" << false;
    QTest::newRow("keypad Enter says no") << int(Qt::Key_Enter) << "" << false;
    QTest::newRow("Escape says no") << int(Qt::Key_Escape) << "" << false;
    QTest::newRow("是 clicked") << 0 << "是" << true;
    QTest::newRow("否 clicked") << 0 << "否" << false;
}

void TestMainWindow::realBoxes_confirm()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(bool, answer);

    RealBoxes real;
    // Enter is the closer's key for the button rows, where the click decides the answer.
    MessageBoxCloser closer(key ? Qt::Key(key) : Qt::Key_Return);
    if (!button.isEmpty())
        closer.clickButton(button);
    // One box titled "确认" shows the question unchanged with 否 as default, and its answer is
    // returned.
    QCOMPARE(ShowConfirm("确实要删除所有收据吗？"), answer);
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.first().title, QStringLiteral("确认"));
    QCOMPARE(closer.boxes.first().defaultButton, QStringLiteral("否"));
    QCOMPARE(closer.boxes.first().text, QStringLiteral("确实要删除所有收据吗？"));
}

// The first call finds nobody listening and returns false. Once a beacon listens on the same lock
// file, a call makes the running window come back from minimized.
void TestMainWindow::secondStart_bringsTheRunningWindowForward()
{
    const QString lock = m_f.folder->paths().lockFile();
    // nobody listening yet: the second start is told so and says "程序已在运行。" itself
    QVERIFY(!InstanceBeacon::callRunning(lock, 300));
    InstanceBeacon beacon(lock);
    QVERIFY(beacon.listen());
    // raiseRequested brings the main window to the front.
    connect(&beacon, &InstanceBeacon::raiseRequested, m_main.get(), &TfrmMain::bringToFront);
    m_main->showMinimized();
    QTRY_VERIFY(m_main->isMinimized());
    // the second start runs in another process; its call is answered by this one's event loop
    bool answered = false;
    // The call blocks until it is answered. It runs on another thread so that this thread's event
    // loop, spun by QTRY_VERIFY, can answer it.
    QThread* caller = QThread::create([&] { answered = InstanceBeacon::callRunning(lock); });
    caller->start();
    QTRY_VERIFY(caller->isFinished());
    delete caller;
    QVERIFY(answered);
    QTRY_VERIFY(!m_main->isMinimized());
    QVERIFY(m_main->isVisible());
    // another data folder is another program
    QVERIFY(InstanceBeacon::socketName(lock) != InstanceBeacon::socketName(lock + QStringLiteral("2")));
    QVERIFY(!InstanceBeacon::callRunning(
        QDir(m_f.folder->paths().programDir()).filePath(QStringLiteral("x.lock")), 300));
}

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
