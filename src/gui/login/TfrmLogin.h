#pragma once

#include "auth/UserLogin.h"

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
/// password and the direct-login box. It closes only after a successful login; its exit picture
/// ends the program.
class TfrmLogin final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 450;
    static constexpr int kPanelHeight = 330;

    explicit TfrmLogin(AppContext& context, QWidget* parent = nullptr);

    /// True when the exit picture was clicked.
    bool exitChosen() const { return m_exitChosen; }

signals:
    /// A login succeeded; the session already holds the account.
    void loggedIn(const lanshi::LoginAccount& account);
    /// The exit picture was clicked: the program ends.
    void exitClicked();

public slots:
    void imgLoginClick();
    void imgExitClick();
    void lblDirectLoginTxtClick();

    /// Neither Escape nor the window manager closes the login window.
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

    AppContext& m_context;
    bool m_exitChosen = false;

    QLabel* m_imgBackground = nullptr;
    QWidget* m_spnlLoginUI = nullptr;
    QLabel* m_imgLoginUI = nullptr;
    QComboBox* m_cbUserName = nullptr;
    QLineEdit* m_edtPWD = nullptr;
    QCheckBox* m_chkDirectLogin = nullptr;
    ClickableLabel* m_lblDirectLoginTxt = nullptr;
    ClickableLabel* m_imgLogin = nullptr;
    ClickableLabel* m_imgExit = nullptr;
};

} // namespace lanshi
