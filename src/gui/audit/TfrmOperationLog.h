#pragma once

#include "core/audit/OperationLog.h"
#include "gui/audit/AuditWindow.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace lanshi {

class LogTableModel;

/// 操作日志 (administrators only): the log's entries over a date range, of one user or all
/// ("cbUser"), of one kind or all ("cbKind"), of one receipt number ("edtReceiptNO"; Enter runs
/// 查询) in "sgLog" with 时间, 用户, 操作, 收据编号, 内容; the selected entry's whole content in
/// "memDetails"; "共 n 条" in lblCount. 导出 writes the rows to xlsx under the conditions;
/// "btnVerify" 校验日志 checks the hash chain and, when it is broken, selects the first broken
/// entry where it is listed.
class TfrmOperationLog final : public AuditWindow {
    Q_OBJECT
public:
    TfrmOperationLog(AppContext& context, QWidget* parent = nullptr);

    /// The conditions as they are set.
    LogFilter filter() const;
    const LogTableModel* model() const { return m_model; }

public slots:
    void btnVerifyClick();

protected:
    void FormShow() override;
    void runQuery() override;
    void exportShown() override;
    void clearShown() override;

private:
    void fillUsers();
    void showDetails();

    LogTableModel* m_model = nullptr;
    QComboBox* m_cbUser = nullptr;
    QComboBox* m_cbKind = nullptr;
    QLineEdit* m_edtReceiptNO = nullptr;
    QPushButton* m_btnVerify = nullptr;
    QPlainTextEdit* m_memDetails = nullptr;
    /// The conditions of the rows shown, which the export names.
    LogFilter m_shownFilter;
};

} // namespace lanshi
