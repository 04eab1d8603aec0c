#pragma once

#include "core/auth/Permissions.h"
#include "gui/common/FormWindow.h"

#include <QDate>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;

namespace lanshi {

class AuditTableModel;

/// What the two audit windows share: the box of conditions with the date range ("deBegin",
/// "deEnd") and a row of buttons under it ("btnQuery" 查询, "btnExport" 导出, the window's own),
/// the list over its model, the count line "lblCount" under it, and the rule that only an
/// administrator sees anything: for anybody else 查询 and 导出 say so, and the list is emptied
/// when another user logs in.
class AuditWindow : public FormWindow {
    Q_OBJECT
public:
    QDate fromDate() const;
    QDate toDate() const;

public slots:
    void btnQueryClick();
    void btnExportClick();

protected:
    AuditWindow(AppContext& context, const QString& caption, AdminCommand command, AuditTableModel* model,
                const QString& listName, bool sortable, QWidget* parent);

    /// Runs the window's query and shows it; called only for an administrator.
    virtual void runQuery() = 0;
    /// Writes what is shown to a chosen file; called only for an administrator.
    virtual void exportShown() = 0;
    /// Forgets what is shown.
    virtual void clearShown() = 0;

    /// True for an administrator; for anybody else says why not and gives false.
    bool allowed() const;
    /// A button of the row under the conditions.
    QPushButton* addButton(const QString& name, const QString& text);

    QGroupBox* m_gbCondition = nullptr;
    QGridLayout* m_conditions = nullptr; ///< row 0: 日期 in columns 0 and 1, the window's fields after it
    QHBoxLayout* m_buttons = nullptr;
    QDateEdit* m_deBegin = nullptr;
    QDateEdit* m_deEnd = nullptr;
    QPushButton* m_btnQuery = nullptr;
    QPushButton* m_btnExport = nullptr;
    QSplitter* m_splitter = nullptr; ///< the list, and whatever the window puts below it
    QSortFilterProxyModel* m_proxy = nullptr;
    QTableView* m_list = nullptr;
    QLabel* m_lblCount = nullptr;

private:
    AdminCommand m_command;
};

} // namespace lanshi
