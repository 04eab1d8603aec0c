/*
 * The account window puts an edit group (text boxes, rights-aware buttons, help text) above a list
 * of accounts that is read from the database into a UserListModel and shown through a
 * RowNumberProxy. Clicking a row copies that account into m_selected and into the boxes, and sets
 * the boxes and buttons from the session's rights for that account. Add, update and delete each
 * check the rights again, call the core, emit accountsChanged on the hub, read the list again and
 * reset the boxes. The direct-login check box stores its setting as soon as it is clicked and
 * turns back when storing fails. A userChanged signal from the hub drops the selection and resets
 * the boxes for the new session.
 */
#include "gui/refdata/TfrmUser.h"

#include "core/auth/DirectLogin.h"
#include "core/auth/UserLogin.h"
#include "core/data/Messages.h"
#include "core/text/Blanks.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/ComboHelpers.h"
#include "gui/common/EditButtons.h"
#include "gui/common/FormControls.h"
#include "gui/common/HintLabel.h"
#include "gui/common/ListView.h"
#include "gui/common/RowNumberProxy.h"
#include "gui/refdata/RefDataModels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace lanshi {

namespace {

// Heights handed to MakeListView for the list's header and for each of its rows.
constexpr int kHeaderHeight = 22;
constexpr int kRowHeight = 24;

// Creates a line edit with the given object name; with password set, the typed text is masked.
QLineEdit* MakeEdit(const char* name, QWidget* parent, bool password = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// buildEditGroup runs before any connect because the buttons, check box and hint label that it
// creates are the senders wired up below.
TfrmUser::TfrmUser(AppContext& context, QWidget* parent)
    : FormWindow(context, QStringLiteral("登录用户"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(buildEditGroup());

    m_gbList = new QGroupBox(QStringLiteral("已有用户"), this);
    m_gbList->setObjectName(QStringLiteral("gbList"));
    auto* list = new QVBoxLayout(m_gbList);
    m_model = new UserListModel(this);
    // The view shows the proxy, not the model, so every row index from the view must be mapped
    // back to the model before use (see sgListClick).
    m_proxy = new RowNumberProxy(this);
    m_proxy->setSourceModel(m_model);
    m_sgList = MakeListView(QStringLiteral("sgList"), m_proxy,
                            {.rowHeight = kRowHeight, .headerHeight = kHeaderHeight}, m_gbList);
    m_model->applyColumnWidths(m_sgList);
    // The ID column is not shown in the list.
    m_sgList->setColumnHidden(UserListModel::ColID, true);
    list->addWidget(m_sgList);
    layout->addWidget(m_gbList, 1);

    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmUser::btnAddClick);
    connect(m_btnUpdate, &QPushButton::clicked, this, &TfrmUser::btnUpdateClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &TfrmUser::btnDeleteClick);
    connect(m_btnClean, &QPushButton::clicked, this, &TfrmUser::btnCleanClick);
    connect(m_chkDirectLogin, &QCheckBox::clicked, this, &TfrmUser::chkDirectLoginClick);
    // The label's timer is routed through the window's own slot, which only forwards to the
    // label's handler, so each timeout still hides the message once.
    disconnect(m_lblMsg->timer(), &QTimer::timeout, m_lblMsg, &HintLabel::tmrAutoHideMsgTimer);
    connect(m_lblMsg->timer(), &QTimer::timeout, this, &TfrmUser::tmrAutoHideMsgTimer);
    connect(m_sgList, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            sgListClick();
    });
    // Only when the list has focus: arrow keys load the account they move to, while a current-row
    // change made by code, such as a refill or the reset in userChanged, loads nothing.
    connect(m_sgList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_sgList->hasFocus())
                    sgListClick();
            });
    // Another login replaces the session: the rights and the controls follow it.
    connect(m_context.hub.get(), &SignalHub::userChanged, this, &TfrmUser::userChanged);
}

// Creates every edit control and stores it in its member, lays them out beside the help text, and
// sets the tab order. It must run before the controls are used or connected.
QWidget* TfrmUser::buildEditGroup()
{
    m_grpCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    m_grpCtrl->setObjectName(QStringLiteral("grpCtrl"));
    QWidget* g = m_grpCtrl;
    auto* outer = new QHBoxLayout(m_grpCtrl);
    auto* left = new QVBoxLayout;

    m_chkDirectLogin = new QCheckBox(QStringLiteral("下次直接进入系统（打√表示下次不再显示登录界面）"), g);
    m_chkDirectLogin->setObjectName(QStringLiteral("chkDirectLogin"));
    left->addWidget(m_chkDirectLogin);

    m_edtUserName = MakeEdit("edtUserName", g);
    m_edtRealName = MakeEdit("edtRealName", g);
    m_edtPWD = MakeEdit("edtPWD", g, true);
    m_edtConfPWD = MakeEdit("edtConfPWD", g, true);
    m_cbStatus = MakeComboBox(QStringLiteral("cbStatus"), false, g);
    // The order of the items matters: ResetInput picks index 0, so a fresh entry starts with
    // kAccountActive and kPowerAdministrator.
    m_cbStatus->addItems({QString::fromUtf16(kAccountActive), QString::fromUtf16(kAccountDisabled)});
    m_cbPower = MakeComboBox(QStringLiteral("cbPower"), false, g);
    m_cbPower->addItems({QString::fromUtf16(kPowerAdministrator), QString::fromUtf16(kPowerNormalUser)});

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // One grid row: a label and its box in columns 0 and 1, a second label and box in columns 2
    // and 3. Only the two box columns stretch (see below).
    auto row = [&](int r, const char* leftName, const QString& leftText, QWidget* leftBox,
                   const char* rightName, const QString& rightText, QWidget* rightBox) {
        grid->addWidget(MakeLabel(QLatin1String(leftName), leftText, g), r, 0, Qt::AlignRight);
        grid->addWidget(leftBox, r, 1);
        grid->addWidget(MakeLabel(QLatin1String(rightName), rightText, g), r, 2, Qt::AlignRight);
        grid->addWidget(rightBox, r, 3);
    };
    row(0, "lblName", QStringLiteral("用户名:"), m_edtUserName, "lbl1", QStringLiteral("真实姓名:"),
        m_edtRealName);
    row(1, "lbl2", QStringLiteral("新密码:"), m_edtPWD, "lbl3", QStringLiteral("确认密码:"), m_edtConfPWD);
    row(2, "lbl5", QStringLiteral("状态:"), m_cbStatus, "lbl4", QStringLiteral("用户权限:"), m_cbPower);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    left->addLayout(grid);

    m_lblMsg = new HintLabel(g);
    left->addWidget(m_lblMsg);

    const EditButtons buttons = MakeEditButtons(QStringLiteral("重置"), g);
    m_btnAdd = buttons.add;
    m_btnUpdate = buttons.update;
    m_btnDelete = buttons.remove;
    m_btnClean = buttons.clean;
    left->addLayout(buttons.row);
    outer->addLayout(left, 3);

    m_lbl6 = MakeLabel(QStringLiteral("lbl6"), helpText(), g);
    // Plain text, so the help text is always shown as written and never read as rich text.
    m_lbl6->setTextFormat(Qt::PlainText);
    m_lbl6->setObjectName(QStringLiteral("lbl6"));
    m_lbl6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    outer->addSpacing(16);
    outer->addWidget(m_lbl6, 2);

    // The tab order runs through the grid row by row, then the check box, then the four buttons.
    // Each control is chained to the one before it, which is why the loop starts at 1.
    QWidget* order[] = {m_edtUserName,    m_edtRealName, m_edtPWD,    m_edtConfPWD, m_cbStatus, m_cbPower,
                        m_chkDirectLogin, m_btnAdd,      m_btnUpdate, m_btnDelete,  m_btnClean};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    return m_grpCtrl;
}

QString TfrmUser::helpText()
{
    // Built once, on the first call, and joined into lines on every call.
    static const QStringList lines{
        QStringLiteral("用户帐号管理提示:"),
        QString(),
        QStringLiteral("1、admin"),
        QStringLiteral("    admin 是最高级管理员，可以管理包括自己在内的所有用户帐号"),
        QString(),
        QStringLiteral("2、普通管理员"),
        QStringLiteral("    除 admin 之外的管理员，可以管理包括自己在内、admin除外的用户帐号"),
        QString(),
        QStringLiteral("3、普通用户"),
        QStringLiteral("    只能修改自己的用户帐号"),
        QString(),
        QStringLiteral("4、未登录状态"),
        QStringLiteral("    不能修改任何用户帐号"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString TfrmUser::hint() const
{
    return m_lblMsg->text();
}

// Runs each time the window is shown: the list is read again and the check box is set to the
// stored direct-login value. A failed read leaves the box unchecked.
void TfrmUser::FormShow()
{
    FillUserGrid();
    const Result<bool> direct = GetDirectLogin(*m_context.db);
    {
        // The blocker keeps the box's change signals quiet while the stored value is set.
        const QSignalBlocker quiet(m_chkDirectLogin);
        m_chkDirectLogin->setChecked(direct.valueOr(false));
    }
    // The error is handed to RunAfterEvent instead of being shown inside FormShow; a failure that
    // was already reported is not shown a second time.
    if (!direct.ok() && !direct.failure().reported()) {
        const QString message = direct.error();
        RunAfterEvent(this, [message] { ShowError(message); });
    }
    m_btnAdd->setEnabled(permissions().canAddAccounts());
}

// A fresh Permissions is built from the session on every call, so a login change takes effect at
// the next action without any caching here.
Permissions TfrmUser::permissions() const
{
    return Permissions(m_context.session);
}

void TfrmUser::userChanged()
{
    // Nothing of the account picked or typed before carries over to the new user; the list is
    // read again and the controls are those of a fresh window for the new rights.
    m_selected.reset();
    // A hidden window does not read the list now; FormShow reads it when the window is next shown.
    if (formShown())
        FillUserGrid();
    m_sgList->clearSelection();
    m_sgList->setCurrentIndex(QModelIndex());
    ResetInput();
}

// On a failed read, the list keeps its old rows and false is returned. The error is shown only if
// the failure was not already reported.
bool TfrmUser::FillUserGrid()
{
    Result<std::vector<UserRow>> rows = ReadUsers(*m_context.db);
    if (!rows) {
        if (!rows.failure().reported())
            ShowError(rows.error());
        return false;
    }
    m_model->setRows(std::move(rows).value());
    return true;
}

TfrmUser::Input TfrmUser::ReadInput() const
{
    // The four text boxes are trimmed, passwords included, so blanks at either end never become
    // part of a password. The combo box texts are taken as they are.
    return {TrimBlanks(m_edtUserName->text()), TrimBlanks(m_edtRealName->text()),
            TrimBlanks(m_edtPWD->text()),      TrimBlanks(m_edtConfPWD->text()),
            m_cbPower->currentText(),          m_cbStatus->currentText()};
}

// Returns the boxes to the add state: Update and Delete are off, all boxes are enabled and empty,
// and both combo boxes are back at their first item. Add follows the current rights.
void TfrmUser::ResetInput()
{
    m_btnAdd->setEnabled(permissions().canAddAccounts());
    m_btnUpdate->setEnabled(false);
    m_btnDelete->setEnabled(false);
    m_edtUserName->setEnabled(true);
    m_cbStatus->setEnabled(true);
    m_cbPower->setEnabled(true);
    m_edtUserName->clear();
    m_edtRealName->clear();
    m_edtPWD->clear();
    m_edtConfPWD->clear();
    m_cbPower->setCurrentIndex(0);
    m_cbStatus->setCurrentIndex(0);
}

void TfrmUser::showHint(const QString& hint)
{
    m_lblMsg->showHint(hint);
}

void TfrmUser::showFailureHint(const Failure& failure, const QString& fallback)
{
    m_lblMsg->showFailure(failure, fallback);
}

void TfrmUser::btnAddClick()
{
    // Each click gives its hint the full display time again.
    m_lblMsg->restartCountdown();
    // The rights are those of the session now, whoever was logged in when the window opened; the
    // core asks them again and refuses what they forbid.
    if (!permissions().canAddAccounts()) {
        showHint(NoAccountRightHint());
        return;
    }
    const Input input = ReadInput();
    // Two empty boxes are equal, so they pass this check and go on to InsertUser.
    if (input.password != input.confirmation) {
        showHint(QStringLiteral("提示: 两次输入的密码不相同！"));
        return;
    }
    const Status added = InsertUser(*m_context.db, m_context.session,
                                    {0, input.userName, input.realName, input.power, input.status},
                                    input.password, m_context.now());
    if (!added)
        return showFailureHint(added.failure(), QStringLiteral("提示: 增加失败！"));
    showHint(QStringLiteral("提示: 增加成功！"));
    // The hub is told before the list is read again, so other windows hear of the new account even
    // if this refill fails.
    emit m_context.hub->accountsChanged();
    FillUserGrid();
    ResetInput();
}

// The password check comes before the rights check. The account written is the selected row, with
// the real name from the box, and the power and status taken from the box only when the rights
// allow it.
void TfrmUser::btnUpdateClick()
{
    m_lblMsg->restartCountdown();
    const Input input = ReadInput();
    if (input.password != input.confirmation) {
        showHint(QStringLiteral("提示: 两次输入的密码不相同！"));
        return;
    }
    // The rights are asked again here, not only through the buttons they enabled.
    const AccountRights rights =
        m_selected ? permissions().forAccount(m_selected->userName) : AccountRights{};
    if (!rights.change) {
        showHint(NoAccountRightHint());
        return;
    }
    // The user name comes from the selected row and not from the box, which sgListClick disables,
    // so an account cannot be renamed here.
    UserRow account = *m_selected;
    account.realName = input.realName;
    if (rights.powerAndStatus) {
        account.power = input.power;
        account.status = input.status;
    }
    // Both password boxes empty (the two are equal here) keep the password; a new one replaces it.
    const std::optional<QString> password =
        input.password.isEmpty() ? std::nullopt : std::optional<QString>(input.password);
    const Status changed = UpdateUser(*m_context.db, m_context.session, account, password, m_context.now());
    if (!changed)
        return showFailureHint(changed.failure(), QStringLiteral("提示: 修改失败！"));
    showHint(QStringLiteral("提示: 修改成功！"));
    emit m_context.hub->accountsChanged();
    FillUserGrid();
    ResetInput();
}

// Deletes the selected account by its id, once the current rights allow removal. On success it
// follows the same order as add: hint, hub signal, refill, reset.
void TfrmUser::btnDeleteClick()
{
    m_lblMsg->restartCountdown();
    const AccountRights rights =
        m_selected ? permissions().forAccount(m_selected->userName) : AccountRights{};
    if (!rights.remove) {
        showHint(NoAccountRightHint());
        return;
    }
    const Status deleted = DeleteUser(*m_context.db, m_context.session, m_selected->id, m_context.now());
    if (!deleted)
        return showFailureHint(deleted.failure(), QStringLiteral("提示: 删除失败！"));
    showHint(QStringLiteral("提示: 删除成功！"));
    emit m_context.hub->accountsChanged();
    FillUserGrid();
    ResetInput();
}

void TfrmUser::btnCleanClick()
{
    ResetInput();
}

// Maps the view's current row through the proxy to a model row and copies that account into
// m_selected and the boxes. An invalid index does nothing.
void TfrmUser::sgListClick()
{
    const QModelIndex current = m_sgList->currentIndex();
    const QModelIndex source = current.isValid() ? m_proxy->mapToSource(current) : QModelIndex();
    if (!source.isValid())
        return;
    m_cbPower->setEnabled(false);
    m_cbStatus->setEnabled(false);
    m_edtUserName->setEnabled(false);
    // A copy of the model's row: later refills of the model do not change the account that update
    // and delete will use.
    m_selected = m_model->row(source.row());
    m_edtUserName->setText(m_selected->userName);
    m_edtRealName->setText(m_selected->realName);
    SetComboBoxItemIndex(m_cbPower, m_selected->power);
    SetComboBoxItemIndex(m_cbStatus, m_selected->status);
    m_btnAdd->setEnabled(false);
    // The user name box stays disabled. Power and status, Update and Delete are each enabled only
    // as the rights for this account allow.
    const AccountRights rights = permissions().forAccount(m_selected->userName);
    m_cbPower->setEnabled(rights.powerAndStatus);
    m_cbStatus->setEnabled(rights.powerAndStatus);
    m_btnUpdate->setEnabled(rights.change);
    m_btnDelete->setEnabled(rights.remove);
}

// The clicked signal comes after the box has already changed, so isChecked is the value the user
// wants stored.
void TfrmUser::chkDirectLoginClick()
{
    const bool on = m_chkDirectLogin->isChecked();
    const Status stored = SetDirectLogin(*m_context.db, on);
    if (stored)
        return;
    // Not stored: the box shows what is stored.
    const QSignalBlocker quiet(m_chkDirectLogin);
    // Setting the box back to !on restores the state it had before the click, which is what is
    // still stored.
    m_chkDirectLogin->setChecked(!on);
    showFailureHint(stored.failure(), QStringLiteral("提示: 保存失败！"));
}

void TfrmUser::tmrAutoHideMsgTimer()
{
    m_lblMsg->tmrAutoHideMsgTimer();
}

void TfrmUser::keyPressEvent(QKeyEvent* event)
{
    // When pressOnEnter handles the key for m_btnAdd, the event stops here; otherwise FormWindow
    // gets it.
    if (!pressOnEnter(event, m_btnAdd))
        FormWindow::keyPressEvent(event);
}

} // namespace lanshi
