#pragma once

#include "core/auth/Permissions.h"
#include "core/auth/UserAccounts.h"
#include "gui/common/FormWindow.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lanshi {

class HintLabel;
class RowNumberProxy;
class UserListModel;

/// The accounts that may log in, "登录用户": add, change and delete accounts as the rights of
/// the current user allow (Permissions), and the direct-login switch. Passwords are typed twice
/// and stored as hashes; the list never shows them.
class TfrmUser final : public FormWindow {
    Q_OBJECT
public:
    explicit TfrmUser(AppContext& context, QWidget* parent = nullptr);

    /// The help text beside the edit group.
    static QString helpText();
    QString hint() const;

public slots:
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void btnCleanClick();
    void sgListClick();
    void chkDirectLoginClick();
    void tmrAutoHideMsgTimer();
    /// Somebody else logged in (切换用户): the rights of the new session decide the controls, and
    /// the account picked or typed before is let go.
    void userChanged();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Input {
        QString userName;
        QString realName;
        QString password;
        QString confirmation;
        QString power;
        QString status;
    };

    /// The rights of whoever is logged in now, read from the session at every action.
    Permissions permissions() const;
    bool FillUserGrid();
    Input ReadInput() const;
    void ResetInput();
    void showHint(const QString& hint);
    void showFailureHint(const Failure& failure, const QString& fallback);
    QWidget* buildEditGroup();

    QGroupBox* m_grpCtrl = nullptr;
    QCheckBox* m_chkDirectLogin = nullptr;
    QLineEdit* m_edtUserName = nullptr;
    QLineEdit* m_edtRealName = nullptr;
    QLineEdit* m_edtPWD = nullptr;
    QLineEdit* m_edtConfPWD = nullptr;
    QComboBox* m_cbStatus = nullptr;
    QComboBox* m_cbPower = nullptr;
    HintLabel* m_lblMsg = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnUpdate = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnClean = nullptr;
    QLabel* m_lbl6 = nullptr;
    QGroupBox* m_gbList = nullptr;
    QTableView* m_sgList = nullptr;
    UserListModel* m_model = nullptr;
    RowNumberProxy* m_proxy = nullptr;

    /// The account of the row last clicked.
    std::optional<UserRow> m_selected;
};

} // namespace lanshi
