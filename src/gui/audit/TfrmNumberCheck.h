#pragma once

#include "core/audit/NumberCheck.h"
#include "gui/audit/AuditWindow.h"

#include <optional>

class QComboBox;

namespace lanshi {

class NumberCheckModel;

/// 单号核查 (administrators only): every number of a series ("cbSeries": the series found in the
/// date range, or one typed as "SJ + yyMMdd + 序号") in the range, in the order of the series, in
/// "sgNumbers" with 编号, 状态 (已开, 已作废, 已删除, 缺号), 日期, 金额, 操作人, 时间, 原因/说明, and
/// the counts in lblCount. 导出 writes the check to xlsx; "btnPrint" 打印 lays it out on the
/// shipped A4 list and opens the preview, from which it is printed.
class TfrmNumberCheck final : public AuditWindow {
    Q_OBJECT
public:
    TfrmNumberCheck(AppContext& context, QWidget* parent = nullptr);

    const NumberCheckModel* model() const { return m_model; }

public slots:
    void btnPrintClick();
    /// Reads the series of the date range again into cbSeries, keeping what is typed.
    void imgRefreshSeriesClick();

protected:
    void FormShow() override;
    void runQuery() override;
    void exportShown() override;
    void clearShown() override;

private:
    /// The series the box names; none (and a tip) when the text names none.
    std::optional<NumberSeries> chosenSeries();
    /// True when a check is shown; otherwise a tip says to run one first.
    bool haveCheck() const;

    NumberCheckModel* m_model = nullptr;
    QComboBox* m_cbSeries = nullptr;
    QPushButton* m_btnPrint = nullptr;
    bool m_shown = false;
};

} // namespace lanshi
