#pragma once

#include "gui/login/LoginPurpose.h"
#include "core/auth/UserLogin.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace lanshi {

struct AppContext;
class ClickableLabel;

/// The login window: frameless and full screen, a card in the middle with the login name, the
/// password and the direct-login box. At start it closes only after a successful login, and its
/// exit picture ends the program; shown to switch users, its exit picture (or Escape) closes it
/// and the user who was logged in stays.
class TfrmLogin final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 450;
    static constexpr int kPanelHeight = 330;

    explicit TfrmLogin(AppContext& context, QWidget* parent = nullptr);

    /// Readies the window for a showing: an empty password, the box unticked, the focus in the
    /// password box; to switch users, the login names are read again.
    void prepare(LoginPurpose purpose);
    /// Shows the window modally for that purpose. True when somebody logged in.
    bool run(LoginPurpose purpose);
    LoginPurpose purpose() const { return m_purpose; }

    /// True when the exit picture ended the program.
    bool exitChosen() const { return m_exitChosen; }

signals:
    /// A login succeeded; the session already holds the account.
    void loggedIn(const lanshi::LoginAccount& account);
    /// The exit picture was clicked at start: the program ends.
    void exitClicked();

public slots:
    void imgLoginClick();
    void imgExitClick();
    void lblDirectLoginTxtClick();

    /// At start neither Escape nor the window manager closes the login window; when switching
    /// users they close it like the exit picture.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormKeyDown(QKeyEvent* event);
    bool CheckLogin();
    void buildPanel();
    void buildFields();

    AppContext& m_context;
    LoginPurpose m_purpose = LoginPurpose::Start;
    bool m_exitChosen = false;
    bool m_loginQueued = false;

    QLabel* m_background = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_panelPicture = nullptr;
    QComboBox* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_directLogin = nullptr;
    ClickableLabel* m_directLoginText = nullptr;
    ClickableLabel* m_loginButton = nullptr;
    ClickableLabel* m_exitButton = nullptr;
};

} // namespace lanshi
