#pragma once

#include "FormId.h"
#include "FormTable.h"
#include "auth/UserLogin.h"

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
    /// false when the user chose to end the program instead.
    using LoginRunner = std::function<bool()>;

    static constexpr int kNavigationWidth = 185;
    static constexpr int kStatusPanelWidth = 250;
    /// Tall enough for Chinese text in the fallback font (Tahoma alone would fit in 19).
    static constexpr int kStatusBarHeight = 24;

    explicit TfrmMain(AppContext& context, QWidget* parent = nullptr);
    ~TfrmMain() override;

    /// The text of the tips label: who may do what.
    static QString tipsText();

    /// How the login window is shown when the main window is first shown and direct login is off.
    /// Without one, the main window opens with nobody logged in.
    void setLoginRunner(LoginRunner runner);
    /// Replaces how a window is created (tests use it to watch a window).
    void setFormFactory(FormId id, FormFactory factory);

    /// The window variable: the one window of that kind, nullptr until it is first created.
    FormWindow* form(FormId id) const;
    /// The window of that kind, created (hidden, owned by the main window) when there is none yet.
    FormWindow* ensureForm(FormId id);
    /// Brings the window into its tab and page, creating the window, the tab and the page as needed.
    void OpenFormInTab(FormId id);
    /// Runs a navigation command by its text; unknown texts do nothing.
    void runCommand(const QString& command);

    QString statusPanelText(int panel) const;
    NavigationBar* navigationBar() const { return m_sfrmbr1; }

public slots:
    /// Shows the user who logged in on panel 1 of the status bar.
    void showLoggedInUser(const lanshi::LoginAccount& account);

    void tmrTimeTimer();
    void btnQuickPrintClick();
    void btnQuickStatReceiptClick();
    void btnQuickStatSaleClick();
    void chrmtbsMainActiveTabChanging(int index);
    void chrmtbsMainButtonCloseTabClick(int index);
    void sTabSheet1Resize();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    QWidget* sfrmbr1Items0CreateFrame();
    QWidget* sfrmbr1Items1CreateFrame();
    QWidget* sfrmbr1Items2CreateFrame();
    QWidget* sfrmbr1Items3CreateFrame();
    QWidget* wireFrame(NavigationFrame* frame);
    void runDatabaseCommand(const QString& command);
    QWidget* buildDefaultPage();
    QStatusBar* buildStatusBar();
    QToolButton* quickButton(const QString& name, const QString& text, const QIcon& icon);
    void setStatusPanelText(int panel, const QString& text);

    AppContext& m_context;
    LoginRunner m_loginRunner;
    std::array<QPointer<FormWindow>, kFormCount> m_forms;
    std::array<FormFactory, kFormCount> m_factories;
    bool m_formShown = false;

    NavigationBar* m_sfrmbr1 = nullptr;
    TabStrip* m_chrmtbsMain = nullptr;
    QStackedWidget* m_pgcMain = nullptr;
    QWidget* m_sTabSheet1 = nullptr;
    QLabel* m_lblTips = nullptr;
    QGroupBox* m_gbOftenUsed = nullptr;
    QStatusBar* m_stsbr1 = nullptr;
    std::array<QLabel*, 3> m_statusPanels{};
    QTimer* m_tmrTime = nullptr;
};

} // namespace lanshi
