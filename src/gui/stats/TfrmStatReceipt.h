#pragma once

#include "gui/stats/StatWindow.h"

class QComboBox;
class QGroupBox;
class QSplitter;
class QTableView;

namespace lanshi {

class StatTableModel;
class StatTableProxy;

/// "收据统计": the receipts that satisfy the conditions in the grid "sgMain" or as a chart, summed
/// per receipt, day, month or paying unit ("汇总方式"); a click on a receipt shows its lines in
/// "sgDetail".
class TfrmStatReceipt final : public StatWindow {
    Q_OBJECT
public:
    explicit TfrmStatReceipt(AppContext& context, QWidget* parent = nullptr);

public slots:
    void sgMainClick();
    void cbGroupingChange();

protected:
    void FormShow() override;
    StatQuery statQuery(const StatConditions& conditions) override;
    /// "汇总方式：按月": how the result exported was summed.
    QStringList exportHeadingExtra() const override;

private:
    QComboBox* m_cbGrouping = nullptr;
    QGroupBox* m_gbMain = nullptr;
    QSplitter* m_spltr2 = nullptr;
    QGroupBox* m_gb1 = nullptr;
    QTableView* m_sgDetail = nullptr;
    StatTableModel* m_detailModel = nullptr;
    StatTableProxy* m_detailProxy = nullptr;
};

} // namespace lanshi
