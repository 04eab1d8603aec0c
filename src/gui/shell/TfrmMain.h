#pragma once

#include "core/auth/UserLogin.h"
#include "core/data/ServerConnection.h"
#include "gui/common/FormId.h"
#include "gui/common/FormShowOnce.h"
#include "gui/login/LoginPurpose.h"
#include "gui/shell/FormTable.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolButton;

namespace lanshi {

struct AppContext;
struct BookSummary;
class BackupPanel;
class FormWindow;
class NavigationBar;
class NavigationFrame;
class TabStrip;

/// The main window: the navigation bar on the left, the tab strip over the page area in which
/// every working window is shown, the default page with the tips and the quick buttons, and the
/// status bar with the clock and the current user.
class TfrmMain final : public QMainWindow {
    Q_OBJECT
public:
    /// Shows the login window modally over the main window. True when somebody logged in;
    /// false when the login window was left by its exit picture (at start the program then ends,
    /// when switching users the user who was logged in stays).
    using LoginRunner = std::function<bool(LoginPurpose purpose)>;

    static constexpr int kNavigationWidth = 185;
    static constexpr int kStatusPanelWidth = 250;
    /// Tall enough for Chinese text in the fallback font (Tahoma alone would fit in 19).
    static constexpr int kStatusBarHeight = 24;
    /// The status bar panel that shows the current user.
    static constexpr int kUserPanel = 1;

    explicit TfrmMain(AppContext& context, QWidget* parent = nullptr);
    ~TfrmMain() override;

    /// The text of the tips label: who may do what.
    static QString tipsText();
    /// The text of the menu entry that shows the login window again.
    static QString switchUserText();

    /// How the login window is shown: when the main window is first shown and direct login is
    /// off, and when the user asks to switch users. Without one, nobody logs in.
    void setLoginRunner(LoginRunner runner);
    /// Asks for the login at start even when direct login is on (the way back for an
    /// administrator once direct login was ticked).
    void setLoginAlways(bool always) { m_loginAlways = always; }
    /// Names the data folder in use on the default page; made: this start made it, with a new
    /// database, settings and templates, which the page says this once.
    void showDataFolder(bool made);
    /// Replaces how a window is created (tests use it to watch a window).
    void setFormFactory(FormId id, FormFactory factory);

    /// The window variable: the one window of that kind, nullptr until it is first created.
    FormWindow* form(FormId id) const;
    /// The window of that kind, created (hidden, owned by the main window) when there is none yet.
    FormWindow* ensureForm(FormId id);
    /// Shows the window as a window of its own over the main window (the number settings opened
    /// from the entry window); one that already sits in its page gets its tab brought forward.
    void showFormAlone(FormId id);
    /// Brings the window into its tab and page, creating the window, the tab and the page as needed.
    void OpenFormInTab(FormId id);
    /// Runs a navigation command by its text; unknown texts do nothing.
    void runCommand(const QString& command);
    /// Runs the navigation command of that row of NavEntries().
    void runEntry(int entry);

    QString statusPanelText(int panel) const;

    /// The question asked before a restore: what the chosen backup and the database in use hold,
    /// and the folder the safety copy of the database in use goes to.
    static QString restoreQuestion(const QString& file, const BookSummary& chosen, const BookSummary& current,
                                   const QString& backupFolder, BookKind kind = BookKind::Sqlite);
    /// The box after a restore, naming the safety copy of the replaced data.
    static QString restoreDoneText(const QString& safetyCopy);

    NavigationBar* navigationBar() const { return m_navigationBar; }
    BackupPanel* backupPanel() const { return m_backupPanel; }

signals:
    /// A restore has replaced the database: the main window has closed and the program ends.
    void programEndRequested();

public slots:
    /// Shows the user who logged in on panel 1 of the status bar.
    void showLoggedInUser(const lanshi::LoginAccount& account);
    /// Brings the program to the front (a second start asked for it): the window restored when
    /// minimised, raised and active, a box or login window it shows on top of it.
    void bringToFront();
    /// Shows the login window again; a login there replaces the current user.
    void SwitchUser();

    void tmrTimeTimer();
    void btnQuickPrintClick();
    void btnQuickStatReceiptClick();
    void btnQuickStatSaleClick();
    void chrmtbsMainActiveTabChanging(int index);
    void chrmtbsMainButtonCloseTabClick(int index);
    void sTabSheet1Resize();
    /// What the templates window asks for on a double click: the designer on that template file
    /// (the one already open on it comes to the front).
    void designTemplate(const QString& templateFile);

protected:
    void showEvent(QShowEvent* event) override;
    /// Open designers close first; one with unsaved changes asks, and the program stays open. So
    /// does a window with unsaved typing (a receipt not stored) whose user keeps it.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    /// Every open window agrees to lose what is typed and not saved (FormWindow::confirmLeave).
    bool confirmLeaveForms();
    NavigationFrame* createGroupFrame(NavGroup group);
    void runDatabaseCommand(const NavEntry& entry);
    /// "备份数据库": every user.
    void backupDatabase();
    /// "还原数据库": administrators only; ends the program when the database was replaced.
    void restoreDatabase();
    /// "打开备份目录": the desktop's file manager, nothing when the folder is not there.
    void openBackupFolder();
    /// The menu of the user panel, at a global position; offers "切换用户".
    void offerSwitchUser(const QPoint& globalPos);
    /// Shows the red line of the default page while an active administrator has no password.
    void showAdminPasswordWarning();
    /// Shows the administrators' commands of the navigation enabled or disabled for the current user.
    void showCommandRights();
    QWidget* buildDefaultPage();
    QStatusBar* buildStatusBar();
    QToolButton* quickButton(const QString& name, FormId form);
    void setStatusPanelText(int panel, const QString& text);

    AppContext& m_context;
    LoginRunner m_loginRunner;
    bool m_loginAlways = false;
    std::array<QPointer<FormWindow>, kFormCount> m_forms;
    std::array<FormFactory, kFormCount> m_factories;
    /// The page of each window, once it was first opened.
    std::array<QWidget*, kFormCount> m_pages{};
    FormShowOnce m_formShow;

    NavigationBar* m_navigationBar = nullptr;
    TabStrip* m_tabStrip = nullptr;
    QStackedWidget* m_pageArea = nullptr;
    QWidget* m_defaultPage = nullptr;
    QLabel* m_tips = nullptr;
    QLabel* m_adminPassword = nullptr;
    QLabel* m_dataFolder = nullptr;
    QGroupBox* m_oftenUsed = nullptr;
    BackupPanel* m_backupPanel = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 3> m_statusPanels{};
    /// The designer windows open now, each on its own window and deleted when it closes.
    QList<QPointer<QMainWindow>> m_designers;
    QTimer* m_clock = nullptr;
};

} // namespace lanshi
