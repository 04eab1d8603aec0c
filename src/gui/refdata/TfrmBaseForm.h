#pragma once

#include "core/Result.h"
#include "gui/common/FormWindow.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lanshi {

class ColumnTableModel;
class HintLabel;
class RowNumberProxy;

/// The list windows of the reference data: an edit group "编辑" (name box, hint label with its
/// countdown, the buttons "清空", "删除", "修改", "增加") over a list "sgList" in "gbList" that
/// is sorted by a click on a column header. Enter anywhere in the window presses "增加" (or
/// the button that has the focus). The descendants add their fields, fill the list and act on
/// the buttons and on a click on a row.
class TfrmBaseForm : public FormWindow {
    Q_OBJECT
public:
    TfrmBaseForm(AppContext& context, const QString& caption, QWidget* parent = nullptr);

    /// The hint of the last action ("提示:" at rest).
    QString hint() const;

public slots:
    virtual void btnAddClick() = 0;
    virtual void btnUpdateClick() = 0;
    virtual void btnDeleteClick() = 0;
    virtual void btnCleanClick() = 0;
    /// A row of the list was clicked (or reached with the keys); never called for the header or
    /// while the list is empty.
    virtual void sgListClick() = 0;
    void tmrAutoHideMsgTimer();

protected:
    void keyPressEvent(QKeyEvent* event) override;

    /// The grid of the edit group: row 0 holds "名称:" and the name box; descendants add rows.
    QGridLayout* fieldGrid() const { return m_fields; }
    /// Shows the model in the list, with 序号 following the order shown; column 1 (ID) is hidden.
    void setListModel(ColumnTableModel* model);
    /// The model row of the list's current row; -1 when there is none.
    int currentModelRow() const;
    /// Starts an action: the hint countdown begins again at 5.
    void beginAction();
    void showHint(const QString& hint);
    /// The outcome's hint, or fallback when the failure carries none of its own; a failure that
    /// the data layer has not reported yet (and that is no hint) is shown in a box after the event.
    void showFailureHint(const Failure& failure, const QString& fallback);
    void setRowButtonsEnabled(bool enabled);
    /// A button of the window's own at the left end of the button row, before the ones to its
    /// left already; icon names an icon of the resources ("button-import").
    QPushButton* addLeadingButton(const char* name, const QString& text, const char* icon);

    QGroupBox* m_grpCtrl = nullptr;
    QGridLayout* m_fields = nullptr;
    QLabel* m_lblName = nullptr;
    QLineEdit* m_edtName = nullptr;
    HintLabel* m_lblMsg = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnUpdate = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnClean = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    int m_leadingButtons = 0;
    QGroupBox* m_gbList = nullptr;
    QTableView* m_sgList = nullptr;
    RowNumberProxy* m_proxy = nullptr;
};

} // namespace lanshi
