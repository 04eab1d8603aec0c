/*
 * Lays out a navigation bar of command groups on the left and, on the right, a tab strip over a
 * page stack whose first page is the default page, above a status bar. ensureForm makes each
 * window when first needed, from a factory or as a PlaceholderForm; OpenFormInTab embeds it in its
 * own page, and showFormAlone shows it apart unless it already has one. Closing a tab keeps page
 * and window. Other windows reach these calls through AppContext hooks that the destructor clears.
 * Showing the window clears the session and may run the login; a restore ends the program.
 */
#include "gui/shell/TfrmMain.h"

#include "core/auth/DirectLogin.h"
#include "core/auth/Permissions.h"
#include "core/auth/UserAccounts.h"
#include "core/auth/UserLogin.h"
#include "core/backup/AutoBackup.h"
#include "core/backup/DatabaseBackup.h"
#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppIcons.h"
#include "gui/common/FileChooser.h"
#include "gui/common/FormWindow.h"
#include "gui/designer/TfrmDesigner.h"
#include "gui/designer/TfrmTemplate.h"
#include "gui/shell/BackupPanel.h"
#include "gui/shell/NavigationBar.h"
#include "gui/shell/NavigationFrame.h"
#include "gui/shell/PlaceholderForm.h"
#include "gui/shell/TabStrip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace lanshi {

namespace {

// The quick-button box is 337×129 and holds three 101×105 buttons; buildDefaultPage spreads the
// spare width over four equal gaps.
constexpr int kOftenUsedWidth = 337;
constexpr int kOftenUsedHeight = 129;
constexpr int kQuickButtonWidth = 101;
constexpr int kQuickButtonHeight = 105;
// Top margin of the quick-button box on the default page, and the unit for the other spacings
// there: a fifth below the box, a half around the tips and the data folder.
constexpr int kDefaultPageTop = 50;
// Also the width of the admin-password warning and the smallest width of the data-folder label.
constexpr int kBackupPanelWidth = 560;

// The user panel's text whenever nobody is logged in, set each time the window is shown, before
// any login runs.
const QString kNotLoggedIn = QStringLiteral("当前用户: [未登录]");

/// The administrator's command a navigation entry runs; none for the commands open to everyone.
/// Enables the frame's administrators' commands for an administrator, disables them for anybody else.
void showRightsIn(NavigationFrame& frame, bool administrator)
{
    const std::vector<NavEntry>& entries = NavEntries();
    for (size_t row = 0; row < entries.size(); ++row) {
        // Only entries with adminOnly are touched, each with a tooltip naming its command;
        // setEntryAllowed finds no item for a row of another group, so one pass over the whole
        // table serves any frame.
        if (const std::optional<AdminCommand> command = entries[row].adminOnly)
            frame.setEntryAllowed(int(row), administrator, AdministratorOnly(*command));
    }
}

} // namespace

TfrmMain::TfrmMain(AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澜石票据助手 V3.0"));
    // Copies the window table's factories, indexed by FormId, so that setFormFactory can later
    // replace single ones; entries without a window are the database commands and are skipped.
    for (const NavEntry& e : NavEntries()) {
        if (e.form)
            m_factories[size_t(*e.form)] = e.create;
    }

    m_navigationBar = new NavigationBar;
    m_navigationBar->setFixedWidth(kNavigationWidth);
    // The bar gets a maker, not a frame: createGroupFrame runs for a group only when the bar calls
    // it, with the group's id captured by value.
    for (const NavGroupEntry& group : NavGroups()) {
        m_navigationBar->addGroup(group.caption, AppIcon(group.icon),
                                  [this, id = group.id] { return createGroupFrame(id); });
    }

    m_tabStrip = new TabStrip;
    // A tab's data is its FormId, which these handlers read to find the page; close requests come
    // from the close buttons and from the strip's menu.
    connect(m_tabStrip, &QTabBar::currentChanged, this, &TfrmMain::chrmtbsMainActiveTabChanging);
    connect(m_tabStrip, &QTabBar::tabCloseRequested, this, &TfrmMain::chrmtbsMainButtonCloseTabClick);

    m_pageArea = new QStackedWidget;
    m_pageArea->setObjectName(QStringLiteral("pgcMain"));
    // The default page stays at index 0 of the stack; closing the last tab returns to it.
    m_pageArea->addWidget(buildDefaultPage());

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(m_tabStrip);
    rightLayout->addWidget(m_pageArea, 1);
    rightLayout->addWidget(buildStatusBar());

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_navigationBar);
    layout->addWidget(right, 1);
    setCentralWidget(central);

    // Windows reach each other only through the window variables.
    m_context.ensureForm = [this](FormId id) { return ensureForm(id); };
    // showFormAlone shows a window apart unless it already has a tab page; both hooks capture this
    // window, which is why the destructor clears them.
    m_context.showFormAlone = [this](FormId id) { showFormAlone(id); };

    // A new user changes which commands are enabled and may show or hide the admin-password
    // warning; a change to the accounts can do the same.
    connect(m_context.hub.get(), &SignalHub::userChanged, this, &TfrmMain::showCommandRights);
    connect(m_context.hub.get(), &SignalHub::userChanged, this, &TfrmMain::showAdminPasswordWarning);
    connect(m_context.hub.get(), &SignalHub::accountsChanged, this, &TfrmMain::showAdminPasswordWarning);

    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("tmrTime"));
    // Ticks every second; the first tick, and so the first time text, comes one second after the
    // start.
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TfrmMain::tmrTimeTimer);
    m_clock->start();

    // Centred on the desktop when not maximized.
    resize(1280, 800);
    // Example: the 1280×800 window on an available area of 1920×1040 at the origin, whose centre
    // is (959, 519), gets its top-left at (320, 120). Without a primary screen it stays where the
    // system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TfrmMain::~TfrmMain()
{
    // Both hooks capture this window: once cleared, nothing can call into it after it is gone.
    m_context.ensureForm = nullptr;
    m_context.showFormAlone = nullptr;
}

QString TfrmMain::tipsText()
{
    static const QStringList lines{
        QStringLiteral("1、普通用户、未登录"),
        QStringLiteral("     只能添加收据，不能修改和删除"),
        QString(),
        QStringLiteral("2、管理员用户"),
        QStringLiteral("   （1）拥有管理用户帐号的权限"),
        QStringLiteral("   （2）可以进行还原数据库操作  "),
        QStringLiteral("   （3）可以添加、修改、删除收据 "),
        QString(),
        QStringLiteral("3、设置【基础数据】->【登录用户】"),
        QStringLiteral("   （1）去掉√:  需要登录才能进入系统"),
        QStringLiteral("   （2） 打  √:  下次直接进入系统，无须登录"),
    };
    // Lines are joined with CR LF and end with one more; the empty entries become blank lines
    // between the three sections.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString TfrmMain::switchUserText()
{
    return QStringLiteral("切换用户");
}

QWidget* TfrmMain::buildDefaultPage()
{
    // The page has no layout: its children are placed by sTabSheet1Resize, which the event filter
    // installed at the end calls on each resize.
    m_defaultPage = new QWidget;
    m_defaultPage->setObjectName(QStringLiteral("sTabSheet1"));
    m_defaultPage->setWindowTitle(QStringLiteral("默认"));
    m_defaultPage->setAttribute(Qt::WA_StyledBackground);

    m_tips = new QLabel(m_defaultPage);
    m_tips->setObjectName(QStringLiteral("lblTips"));
    m_tips->setTextFormat(Qt::PlainText);
    m_tips->setText(tipsText());
    m_tips->adjustSize();

    m_adminPassword =
        new QLabel(QStringLiteral("管理员还没有设置密码，任何人都能以管理员身份登录、修改和删除收据："
                                  "请在【基础数据】->【登录用户】中设置密码。"),
                   m_defaultPage);
    m_adminPassword->setObjectName(QStringLiteral("lblAdminPassword"));
    m_adminPassword->setTextFormat(Qt::PlainText);
    m_adminPassword->setWordWrap(true);
    m_adminPassword->setAlignment(Qt::AlignCenter);
    m_adminPassword->setFixedWidth(kBackupPanelWidth);
    // Hidden until showAdminPasswordWarning finds an administrator without a password.
    m_adminPassword->hide();

    m_oftenUsed = new QGroupBox(m_defaultPage);
    m_oftenUsed->setObjectName(QStringLiteral("gbOftenUsed"));
    m_oftenUsed->setFixedSize(kOftenUsedWidth, kOftenUsedHeight);
    QToolButton* print = quickButton(QStringLiteral("btnQuickPrint"), FormId::Print);
    QToolButton* statReceipt = quickButton(QStringLiteral("btnQuickStatReceipt"), FormId::StatReceipt);
    QToolButton* statSale = quickButton(QStringLiteral("btnQuickStatSale"), FormId::StatSale);
    // With the sizes above, gap = (337 − 303) / 4 = 8 and top = (129 − 105) / 2 = 12, so the
    // buttons stand at x 8, 117 and 226, leaving 10 pixels at the right.
    const int gap = (kOftenUsedWidth - 3 * kQuickButtonWidth) / 4;
    const int top = (kOftenUsedHeight - kQuickButtonHeight) / 2;
    print->move(gap, top);
    statReceipt->move(2 * gap + kQuickButtonWidth, top);
    statSale->move(3 * gap + 2 * kQuickButtonWidth, top);
    connect(print, &QToolButton::clicked, this, &TfrmMain::btnQuickPrintClick);
    connect(statReceipt, &QToolButton::clicked, this, &TfrmMain::btnQuickStatReceiptClick);
    connect(statSale, &QToolButton::clicked, this, &TfrmMain::btnQuickStatSaleClick);

    m_backupPanel = new BackupPanel(m_context, m_defaultPage);
    m_backupPanel->setFixedWidth(kBackupPanelWidth);
    m_backupPanel->adjustSize();
    // The panel's own button runs the same backup as the navigation command.
    connect(m_backupPanel, &BackupPanel::backupRequested, this, &TfrmMain::backupDatabase);

    m_dataFolder = new QLabel(m_defaultPage);
    m_dataFolder->setObjectName(QStringLiteral("lblDataFolder"));
    m_dataFolder->setTextFormat(Qt::PlainText);
    m_dataFolder->setWordWrap(true);
    m_dataFolder->setAlignment(Qt::AlignCenter);
    m_dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Must come after every other child exists, since it lays out the whole page through
    // sTabSheet1Resize.
    showDataFolder(false);

    m_defaultPage->installEventFilter(this);
    return m_defaultPage;
}

void TfrmMain::showDataFolder(bool made)
{
    const QString folder = QDir::toNativeSeparators(m_context.paths.dataDir());
    QString text = QStringLiteral("数据文件夹：%1").arg(folder);
    if (made)
        text += QStringLiteral("\n第一次使用这个数据文件夹：已在其中新建数据库、设置文件和收据模板。");
    m_dataFolder->setText(text);
    m_dataFolder->setToolTip(QStringLiteral("数据库、设置和收据模板都在这个文件夹中：%1").arg(folder));
    // The label's height follows its text, so the page is laid out again.
    sTabSheet1Resize();
}

QToolButton* TfrmMain::quickButton(const QString& name, FormId form)
{
    // The same text and picture as the window's navigation command.
    const NavEntry& entry = FormEntryOf(form);
    // Parented to the box, which must exist before this is called; buildDefaultPage places each
    // button afterwards.
    auto* button = new QToolButton(m_oftenUsed);
    button->setObjectName(name);
    button->setText(entry.command);
    button->setIcon(AppIcon(entry.icon));
    button->setIconSize(QSize(48, 48));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kQuickButtonWidth, kQuickButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QStatusBar* TfrmMain::buildStatusBar()
{
    m_statusBar = new QStatusBar;
    m_statusBar->setObjectName(QStringLiteral("stsbr1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setFixedHeight(kStatusBarHeight);
    m_statusBar->setContentsMargins(0, 0, 0, 0);
    // One label per slot of m_statusPanels, named stsbr1Panel0, stsbr1Panel1 and so on; panel 0
    // shows the clock.
    for (size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("stsbr1Panel%1").arg(i));
        panel->setMinimumWidth(kStatusPanelWidth);
        panel->setAlignment(Qt::AlignCenter);
        m_statusBar->addWidget(panel);
        m_statusPanels[i] = panel;
    }
    QLabel* user = m_statusPanels[kUserPanel];
    // Only the user panel reacts to the mouse, through eventFilter: a double-click or a
    // right-click offers the user switch.
    user->setToolTip(QStringLiteral("双击%1").arg(switchUserText()));
    user->setContextMenuPolicy(Qt::PreventContextMenu); // the right click is ours, see eventFilter
    user->installEventFilter(this);
    return m_statusBar;
}

void TfrmMain::setLoginRunner(LoginRunner runner)
{
    // Without a runner no login happens at start, and the switch-user menu item stays disabled.
    m_loginRunner = std::move(runner);
}

void TfrmMain::setFormFactory(FormId id, FormFactory factory)
{
    // Replaces the window table's factory; a window already made keeps its class until it is
    // destroyed and made again.
    m_factories[size_t(id)] = std::move(factory);
}

FormWindow* TfrmMain::form(FormId id) const
{
    // Null for a window never made or destroyed since; unlike ensureForm, this makes nothing.
    return m_forms[size_t(id)];
}

FormWindow* TfrmMain::ensureForm(FormId id)
{
    QPointer<FormWindow>& variable = m_forms[size_t(id)];
    // The QPointer turns null when its window is deleted, so a destroyed window is simply made
    // again.
    if (!variable) {
        const NavEntry& entry = FormEntryOf(id);
        const FormFactory& create = m_factories[size_t(id)];
        // With no factory, a PlaceholderForm carrying the table's caption is made.
        variable = create ? create(m_context, this) : new PlaceholderForm(m_context, entry.caption, this);
        // The window table names the window and its caption, whatever the class was built with.
        variable->setObjectName(entry.variable);
        variable->setWindowTitle(entry.caption);
        // Kept hidden until it is placed in its page, where its show logic runs.
        variable->hide();
        // Connected once, when the template window is made, so each design request is handled a
        // single time.
        if (auto* templates = qobject_cast<TfrmTemplate*>(variable.data()))
            connect(templates, &TfrmTemplate::designRequested, this, &TfrmMain::designTemplate);
    }
    return variable;
}

void TfrmMain::designTemplate(const QString& templateFile)
{
    // Drops designers already destroyed. One designer per template file: an open one is restored
    // from minimized and brought forward instead of a second being made.
    m_designers.removeAll(nullptr);
    for (const QPointer<QMainWindow>& open : m_designers) {
        // The static_cast relies on the list holding only designers, as appended below.
        if (static_cast<TfrmDesigner*>(open.data())->templateFile() == templateFile) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // Parented to the main window, so it is destroyed with it; its QPointer in the list turns null
    // when it goes.
    auto* designer = new TfrmDesigner(m_context, templateFile, this);
    m_designers.append(designer);
    designer->show();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    m_designers.removeAll(nullptr);
    // Each designer is asked to close first; the first to refuse keeps the main window open, while
    // those closed before it stay closed.
    for (const QPointer<QMainWindow>& open : std::as_const(m_designers)) {
        if (open && !open->close()) {
            event->ignore();
            return;
        }
    }
    // Then each existing window may refuse to give up what was typed; one refusal cancels the
    // close.
    if (!confirmLeaveForms()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMain::confirmLeaveForms()
{
    // Asks windows in FormId order and stops at the first refusal, so later windows are not asked;
    // windows never made are skipped.
    for (const QPointer<FormWindow>& form : std::as_const(m_forms)) {
        if (form && !form->confirmLeave())
            return false;
    }
    return true;
}

void TfrmMain::showFormAlone(FormId id)
{
    FormWindow* window = ensureForm(id);
    // A window with a page, even one whose tab was closed, is shown in its tab instead of being
    // taken out.
    if (m_pages[size_t(id)]) {
        OpenFormInTab(id);
        return;
    }
    if (!window->isWindow()) {
        // These flags give a title bar with a system menu and minimize and close buttons but no
        // maximize button; a window already standing alone keeps its flags.
        window->setParent(this, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                    Qt::WindowCloseButtonHint);
    }
    // Sized to its content and centred on the primary screen each time it is shown this way.
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TfrmMain::OpenFormInTab(FormId id)
{
    FormWindow* window = ensureForm(id);

    int tab = -1;
    for (int i = 0; i < m_tabStrip->count(); ++i) {
        // Tabs are found by their FormId data, not by position, since the user can move them.
        if (m_tabStrip->tabData(i) == QVariant::fromValue(int(id))) {
            tab = i;
            break;
        }
    }
    if (tab < 0) {
        const QString caption = window->windowTitle();
        tab = m_tabStrip->addTab(caption);
        m_tabStrip->setTabData(tab, int(id));
        m_tabStrip->setTabToolTip(tab, caption);
    }
    // Any currentChanged raised by adding or selecting a new tab comes before its page exists, so
    // the handler finds none and the code below makes it; a tab that was already current raises no
    // signal, hence the explicit setCurrentWidget.
    m_tabStrip->setCurrentIndex(tab);

    QWidget*& page = m_pages[size_t(id)];
    if (page) {
        m_pageArea->setCurrentWidget(page);
        return;
    }
    // Made once per window and kept after its tab closes, so reopening reuses the page and the
    // window in it.
    page = new QWidget;
    page->setWindowTitle(window->windowTitle());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pageArea->addWidget(page);
    m_pageArea->setCurrentWidget(page);
    // Placed without border or title bar; becoming visible runs the window's show logic once.
    window->setParent(page);
    layout->addWidget(window);
    // Reparenting hid the window, and a window shown alone before lost its top-level type with it:
    // show() brings it back inside the page.
    window->show();
}

void TfrmMain::chrmtbsMainActiveTabChanging(int index)
{
    // -1 comes when the last tab is removed; the close handler has already shown the default page.
    if (index < 0)
        return;
    bool isForm = false;
    const int id = m_tabStrip->tabData(index).toInt(&isForm);
    // Tabs without an int id or with one outside the FormId range are left alone, as is a tab
    // whose page is not made yet.
    if (!isForm || id < 0 || id >= kFormCount)
        return;
    if (QWidget* page = m_pages[size_t(id)])
        m_pageArea->setCurrentWidget(page);
}

void TfrmMain::chrmtbsMainButtonCloseTabClick(int index)
{
    if (index < 0 || index >= m_tabStrip->count())
        return;
    // Removing the only tab leaves no current tab, so the default page is shown first; when the
    // current tab goes among others, removeTab selects another and currentChanged shows its page.
    if (m_tabStrip->count() == 1)
        m_pageArea->setCurrentIndex(0);
    // The page and its window stay, with everything typed into them.
    m_tabStrip->removeTab(index);
}

void TfrmMain::runCommand(const QString& command)
{
    const std::vector<NavEntry>& entries = NavEntries();
    // The row is the entry's distance from the start of NavEntries(), which holds only because the
    // entry found lies in that same vector; an unknown command does nothing.
    if (const NavEntry* entry = NavEntryForCommand(command))
        runEntry(int(entry - entries.data()));
}

void TfrmMain::runEntry(int entry)
{
    const std::vector<NavEntry>& entries = NavEntries();
    // Rows outside the table, such as -1, are ignored.
    if (entry < 0 || size_t(entry) >= entries.size())
        return;
    const NavEntry& e = entries[size_t(entry)];
    // A disabled entry cannot be clicked, but a command can still be run by its name.
    if (e.adminOnly && !m_context.session.isAdministrator()) {
        ShowTip(AdministratorOnlyTip(*e.adminOnly));
        return;
    }
    // An entry with a window opens it in a tab; any other is a database command.
    if (e.form)
        OpenFormInTab(*e.form);
    else
        runDatabaseCommand(e);
}

QString TfrmMain::restoreQuestion(const QString& file, const BookSummary& chosen, const BookSummary& current,
                                  const QString& backupFolder, BookKind kind)
{
    // A single arg() call with five strings fills %1 to %5 in one pass, so a % inside a file name
    // or summary is never substituted again; the lines are separated by CR alone.
    return QStringLiteral(
               "将用所选的备份替换当前使用的数据库。\r\r"
               "所选的备份：%1\r    %2\r"
               "当前的数据库：%3\r\r"
               "还原前，当前的数据库会先备份到：%4\r（文件名以“_还原前.%5”结尾，需要时可从那里还原）\r\r"
               "选【是】还原，选【否】取消")
        .arg(QDir::toNativeSeparators(file), chosen.text(), current.text(),
             QDir::toNativeSeparators(backupFolder), BackupFileSuffix(kind));
}

// Takes the path RestoreDatabase returned for the safety copy of the replaced book.
QString TfrmMain::restoreDoneText(const QString& safetyCopy)
{
    return QStringLiteral("恢复数据库成功，请重新运行程序！\r\r还原前的数据库已备份为：%1")
        .arg(QDir::toNativeSeparators(safetyCopy));
}

void TfrmMain::runDatabaseCommand(const NavEntry& entry)
{
    // An entry without an action does nothing.
    if (!entry.action)
        return;
    switch (*entry.action) {
    case DatabaseCommand::Backup:
        backupDatabase();
        break;
    case DatabaseCommand::Restore:
        restoreDatabase();
        break;
    case DatabaseCommand::OpenBackupFolder:
        openBackupFolder();
        break;
    }
}

void TfrmMain::backupDatabase()
{
    const QString failed = QStringLiteral("备份数据库失败！");
    if (!m_context.db || !m_context.db->isOpen()) {
        ShowError(failed + QStringLiteral("\r数据库没有打开。"));
        return;
    }
    const Result<QString> made =
        BackupDatabase(*m_context.db, BackupFolder(m_context.paths), m_context.now(), {},
                       SessionActor(m_context.session.CurrentUserName, m_context.now()));
    if (made) {
        // Every change so far is in this backup: the one at the end of the run waits for more.
        m_context.changesBackedUp = m_context.db->changesSinceOpen();
        ClearBackupPending(m_context.paths);
    }
    // Refreshed after a failure too, and before the message box, so the panel behind it is up to
    // date.
    m_backupPanel->refresh();
    if (made)
        ShowDone(QStringLiteral("备份数据库成功！"));
    else
        ShowError(failed + QLatin1Char('\r') + made.error());
}

void TfrmMain::restoreDatabase()
{
    if (!m_context.session.isAdministrator()) {
        ShowTip(AdministratorOnlyTip(AdminCommand::RestoreDatabase));
        return;
    }
    const QString folder = BackupFolder(m_context.paths);
    // Without a database the dialog assumes a SQLite book; the open check comes only after a file
    // is chosen.
    const BookKind kind = m_context.db ? m_context.db->kind() : BookKind::Sqlite;
    const QString suffix = BackupFileSuffix(kind);
    // Starts in the backup folder when it exists and offers only files with the kind's backup
    // suffix; an empty name means the dialog was cancelled.
    const QString file = fileChooser().openFileName(
        this, QStringLiteral("还原数据库"), QFileInfo(folder).isDir() ? folder : QString(),
        (kind == BookKind::Postgres ? QStringLiteral("服务器数据库的备份文件 (*.%1)")
                                    : QStringLiteral("备份文件 (*.%1)"))
            .arg(suffix),
        suffix);
    if (file.isEmpty())
        return;
    const QString failed = QStringLiteral("恢复数据库失败！");
    if (!m_context.db || !m_context.db->isOpen()) {
        ShowError(failed + QStringLiteral("\r数据库没有打开。"));
        return;
    }
    // The file is checked before the question, so that the question shows what it holds.
    const Result<BookSummary> chosen = SummarizeRestoreFile(file, kind);
    if (!chosen) {
        ShowError(failed + QLatin1Char('\r') + chosen.error());
        return;
    }
    // The current book is summarized too, so the question shows both side by side.
    const Result<BookSummary> current = SummarizeBook(*m_context.db);
    if (!current) {
        ShowError(failed + QLatin1Char('\r') + current.error());
        return;
    }
    // Nothing is replaced unless the user answers yes.
    if (!ShowConfirm(restoreQuestion(file, *chosen, *current, folder, kind)))
        return;
    // The restore gets the backup folder, where the safety copy of the current book goes; its
    // result is that copy's path, shown in the closing message.
    const Result<QString> restored =
        RestoreDatabase(*m_context.db, file, folder, m_context.now(),
                        SessionActor(m_context.session.CurrentUserName, m_context.now()));
    if (!restored) {
        m_backupPanel->refresh();
        ShowError(failed + QLatin1Char('\r') + restored.error());
        return;
    }
    // The data now in use gets a backup of its own at once, so that the default page of the next
    // run names a backup of this data, never the safety copy of the data it replaced. When it
    // fails, the next end of a run takes it.
    static_cast<void>(BackUpAtEnd(*m_context.db, m_context.paths, m_context.now(), true,
                                  SessionActor(m_context.session.CurrentUserName, m_context.now())));
    // No window may go on with rows read from the replaced contents.
    m_context.db->close();
    // The message comes before the window closes; closing asks designers and windows to let go,
    // and then the program's end is requested.
    ShowDone(restoreDoneText(*restored));
    close();
    emit programEndRequested();
}

void TfrmMain::openBackupFolder()
{
    const QString folder = BackupFolder(m_context.paths);
    // A missing folder gives no message; only a folder the desktop could not open is reported.
    if (!QFileInfo(folder).isDir())
        return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ShowError(QStringLiteral("无法打开备份目录：%1").arg(QDir::toNativeSeparators(folder)));
}

// The three quick buttons open their windows in tabs directly, without runEntry's administrator
// check.
void TfrmMain::btnQuickPrintClick()
{
    OpenFormInTab(FormId::Print);
}

void TfrmMain::btnQuickStatReceiptClick()
{
    OpenFormInTab(FormId::StatReceipt);
}

void TfrmMain::btnQuickStatSaleClick()
{
    OpenFormInTab(FormId::StatSale);
}

NavigationFrame* TfrmMain::createGroupFrame(NavGroup group)
{
    // The frame fills itself from the window table's entries of its group; a chosen entry goes to
    // runEntry by its row.
    auto* frame = new NavigationFrame(NavGroupOf(group));
    connect(frame, &NavigationFrame::commandChosen, this, &TfrmMain::runEntry);
    // A frame is made when its group first opens: it starts with the current user's rights.
    showRightsIn(*frame, m_context.session.isAdministrator());
    return frame;
}

void TfrmMain::showAdminPasswordWarning()
{
    // Stays hidden when the database is closed or the check fails; only a found administrator
    // without a password shows it.
    bool without = false;
    if (m_context.db && m_context.db->isOpen()) {
        const Result<bool> found = AdministratorWithoutPassword(*m_context.db);
        without = found.ok() && *found;
    }
    m_adminPassword->setVisible(without);
    // Its size may change with its visibility, so the page is laid out again.
    m_adminPassword->adjustSize();
    sTabSheet1Resize();
}

void TfrmMain::showCommandRights()
{
    // qobject_cast yields null both for a missing frame and for one of another class, and those
    // groups are skipped; a frame made later takes its rights in createGroupFrame.
    for (int group = 0; group < m_navigationBar->groupCount(); ++group) {
        if (auto* frame = qobject_cast<NavigationFrame*>(m_navigationBar->frame(group)))
            showRightsIn(*frame, m_context.session.isAdministrator());
    }
}

void TfrmMain::sTabSheet1Resize()
{
    // Integer halves round toward zero, so a small page gives negative positions.
    const int width = m_defaultPage->width();
    const int height = m_defaultPage->height();
    // Example for a 1000×600 page: the quick box goes to x 331, y 50; the 560-wide warning to x
    // 220, y 50 + 129 + 10 = 189.
    m_oftenUsed->move((width - m_oftenUsed->width()) / 2, kDefaultPageTop);
    m_adminPassword->move((width - m_adminPassword->width()) / 2,
                          m_oftenUsed->y() + m_oftenUsed->height() + kDefaultPageTop / 5);
    // The tips are centred, then pushed 50 pixels down to clear the quick box.
    m_tips->move((width - m_tips->width()) / 2, (height - m_tips->height()) / 2 + kDefaultPageTop);
    // Below the tips, kept clear of them on a short page.
    const int backupTop = std::max(m_tips->y() + m_tips->height() + kDefaultPageTop / 2,
                                   height - m_backupPanel->height() - kDefaultPageTop);
    m_backupPanel->move((width - m_backupPanel->width()) / 2, backupTop);
    // Above the quick buttons, where even the smallest screen leaves room: as wide as the page
    // allows, so that a long folder name takes few lines.
    m_dataFolder->setFixedWidth(
        std::clamp(width - kDefaultPageTop / 2, kBackupPanelWidth, 2 * kBackupPanelWidth));
    // For a 1000-pixel page the width is 975, never below 560 nor above 1120; the height then fits
    // the wrapped text.
    m_dataFolder->setFixedHeight(m_dataFolder->heightForWidth(m_dataFolder->width()));
    // Centred in the top margin: a 34-pixel label gets y 8, one taller than 50 gets 0.
    m_dataFolder->move((width - m_dataFolder->width()) / 2,
                       std::max(0, (kDefaultPageTop - m_dataFolder->height()) / 2));
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A resize is only watched, never consumed.
    if (watched == m_defaultPage && event->type() == QEvent::Resize)
        sTabSheet1Resize();
    if (watched == m_statusPanels[kUserPanel]) {
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick &&
                                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool rightClick = event->type() == QEvent::MouseButtonPress &&
                                static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        // Both gestures are consumed, so no other handling of them reaches the panel.
        if (doubleClick || rightClick) {
            // The menu and the login window it leads to open once this mouse event has returned.
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // With this window as the context, the queued call is dropped if the window is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [this, at] { offerSwitchUser(at); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::offerSwitchUser(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnUser"));
    QAction* switchUser = menu.addAction(switchUserText());
    switchUser->setObjectName(QStringLiteral("mnSwitchUser"));
    // Nobody can log in without the database or a login window.
    switchUser->setEnabled(m_loginRunner && m_context.db && m_context.db->isOpen());
    // exec returns null when the menu is dismissed, which runs nothing.
    if (menu.exec(globalPos) == switchUser)
        SwitchUser();
}

void TfrmMain::SwitchUser()
{
    // The same conditions as the menu's, checked again for any caller that does not come through
    // the menu.
    if (!m_loginRunner || !m_context.db || !m_context.db->isOpen())
        return;
    // A receipt typed and not stored belongs to the user logged in now: it is given up only when
    // the user says so.
    if (!confirmLeaveForms())
        return;
    // A login fills the session and the user panel; leaving the login window changes nothing.
    m_loginRunner(LoginPurpose::SwitchUser);
}

void TfrmMain::tmrTimeTimer()
{
    // Panel 0 gets the time with a four-digit year, two-digit month and day and a 24-hour clock
    // with seconds.
    setStatusPanelText(0, QStringLiteral("当前时间: ") +
                              m_context.now().toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")));
}

void TfrmMain::showLoggedInUser(const LoginAccount& account)
{
    // Shown as the real name, the user name in brackets, then the account's Power text.
    setStatusPanelText(kUserPanel, QStringLiteral("当前用户: ") + account.RealName + QLatin1Char('(') +
                                       account.UserName + QStringLiteral(")  权限: ") + account.Power);
}

QString TfrmMain::statusPanelText(int panel) const
{
    // An out-of-range panel gives an empty string.
    return panel >= 0 && panel < int(m_statusPanels.size()) ? m_statusPanels[size_t(panel)]->text()
                                                            : QString();
}

void TfrmMain::setStatusPanelText(int panel, const QString& text)
{
    // Unlike statusPanelText, the index is not checked: callers here pass 0 or kUserPanel.
    m_statusPanels[size_t(panel)]->setText(text);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_formShow([this] { FormShow(); });
}

void TfrmMain::FormShow()
{
    // The session is cleared and announced before any login, so the administrators' commands are
    // disabled and the panel reads not logged in, whatever happens next.
    m_context.session.clear();
    emit m_context.hub->userChanged();
    setStatusPanelText(kUserPanel, kNotLoggedIn);
    // A database that could not be opened was reported at start-up: nobody logs in.
    if (!m_context.db || !m_context.db->isOpen() || !m_loginRunner)
        return;
    // m_loginAlways skips the direct-login setting, so the login window comes even when direct
    // login is on.
    if (!m_loginAlways) {
        const Result<bool> directLogin = GetDirectLogin(*m_context.db);
        if (!directLogin.ok()) {
            // A failure already shown elsewhere is not shown twice; either way nobody logs in.
            if (!directLogin.failure().reported())
                ShowError(directLogin.error());
            return;
        }
        // With direct login the program runs on with the cleared session, as someone not logged
        // in.
        if (*directLogin)
            return;
    }
    if (!m_loginRunner(LoginPurpose::Start)) {
        // The user ended the program from the login window.
        close();
    }
}

void TfrmMain::bringToFront()
{
    // Only the minimized bit is taken off, so a maximized window comes back maximized.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    // A modal dialog open over the program is raised afterwards, so the main window never covers
    // it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace lanshi
