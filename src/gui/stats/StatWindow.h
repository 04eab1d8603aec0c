#pragma once

#include "core/Result.h"
#include "gui/common/FormWindow.h"
#include "core/stats/StatConditions.h"
#include "core/stats/StatExport.h"
#include "core/stats/StatRun.h"
#include "core/stats/StatTable.h"

#include <QFutureWatcher>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace lanshi {

/// What a worker gives back for a run (a future's value must be default-constructible).
struct StatOutcome {
    Result<StatTable> result = Failure::refused(QString());
};

class StatChartView;
class StatTableModel;
class StatTableProxy;

/// What the receipt and the sales statistics have in common: the condition box "统计条件" with
/// its six remembered conditions, the show style, "统计", the result grid and the chart "dbcht1"
/// in one place, the result caption (with a notice under it when a switched-on condition's box was
/// empty) and the three exports. A window adds its query and, where it
/// has them, controls of its own. "统计" runs the query on a worker with a connection of its own;
/// the window stays usable meanwhile, with a busy cursor and, after a moment, a running bar.
class StatWindow : public FormWindow {
    Q_OBJECT
public:
    /// gridName is the object name of the result grid; empty is the table shown before a run.
    StatWindow(AppContext& context, const QString& caption, const QString& gridName, const StatTable& empty,
               QWidget* parent = nullptr);
    ~StatWindow() override;

    /// The show styles: "数值显示" and the five charts, in the order of their list.
    static QStringList ShowStyleNames();

    QTableView* resultGrid() const { return m_grid; }
    const StatTable& result() const;
    /// True from a click on "统计" until its result (or failure) has been shown.
    bool isRunning() const { return m_run != nullptr; }

public slots:
    void chkReceiptDateClick();
    void chkReceiptNOClick();
    void chkPayUnitClick();
    void chkPayTypeClick();
    void chkAccountantClick();
    void chkPayeeClick();
    void imgRefreshPayUnitClick();
    void imgRefreshPayTypeClick();
    void imgRefreshAccountantClick();
    void imgRefreshPayeeClick();
    void cbShowStyleChange();
    void btnStatClick();
    void btnExportExcelClick();
    void btnExportDocClick();
    void btnExportHtmlClick();

protected:
    void FormShow() override;
    /// The window's statistics on the conditions as they stand, with whatever else of the window
    /// it needs taken now: the query runs later, on a worker's thread, and reads no control.
    virtual StatQuery statQuery(const StatConditions& conditions) = 0;
    /// Called after a run has shown its result.
    virtual void resultShown() {}
    /// The window's own lines of an export's heading, after the period and the conditions.
    virtual QStringList exportHeadingExtra() const { return {}; }

    /// The grid and the chart in one rectangle, for the window to place in its result box.
    QStackedWidget* resultStack() const { return m_stack; }
    QGroupBox* resultBox() const { return m_gbResult; }
    /// The result box's column: the notice on the conditions first, the window's result under it.
    QVBoxLayout* resultLayout() const { return m_resultLayout; }
    /// The condition box's grid of controls, for a window's own controls (row 0, column 9 on).
    QGridLayout* conditionGrid() const { return m_conditionGrid; }
    QSplitter* outerSplitter() const { return m_spltr1; }

private:
    enum class ExportKind { Excel, Word, Html };
    void buildConditionBox();
    void buildButtons();
    void buildResult(const QString& gridName, const StatTable& empty);
    /// A condition's tick box at (row, column) and its field to the right of it.
    void addCondition(int row, int column, StatCondition condition, const QString& name, const QString& text,
                      QWidget* field);
    /// A condition on a name list: its pick list with the small round arrow that reads it again.
    QComboBox* addPickCondition(int row, int column, StatCondition condition, const QString& name,
                                const QString& text, const QString& boxName, const QString& refreshName,
                                const QString& refreshHint, void (StatWindow::*refresh)());
    void LoadConditions();
    StatConditions conditions() const;
    void conditionClicked(StatCondition condition);
    void enableConditionFields();
    void showTable(StatTable table);
    void runFinished();
    void exportResult(ExportKind kind);
    /// The chart kind of a show style; none for "数值显示" and for no selection.
    static std::optional<StatChartKind> chartKindOf(int styleIndex);

    QString m_caption;
    QGroupBox* m_gbCondition = nullptr;
    QGridLayout* m_conditionGrid = nullptr;
    std::array<QCheckBox*, kStatConditionCount> m_checks{};
    QDateEdit* m_deBegein = nullptr;
    QDateEdit* m_deEnd = nullptr;
    QLineEdit* m_edtReceiptNO = nullptr;
    QComboBox* m_cbShowStyle = nullptr;
    QComboBox* m_cbPayUnit = nullptr;
    QComboBox* m_cbPayType = nullptr;
    QComboBox* m_cbAccountant = nullptr;
    QComboBox* m_cbPayee = nullptr;
    QPushButton* m_btnStat = nullptr;
    QPushButton* m_btnExportExcel = nullptr;
    QPushButton* m_btnExportDoc = nullptr;
    QPushButton* m_btnExportHtml = nullptr;
    QSplitter* m_spltr1 = nullptr;
    QGroupBox* m_gbResult = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableView* m_grid = nullptr;
    StatTableModel* m_model = nullptr;
    StatTableProxy* m_proxy = nullptr;
    StatChartView* m_chart = nullptr;
    QProgressBar* m_pbStat = nullptr;
    QTimer* m_progressDelay = nullptr;
    QFutureWatcher<StatOutcome>* m_watcher = nullptr;
    std::shared_ptr<StatRun> m_run;
    QString m_titleBeforeRun;
    /// Under the result's caption: what a switched-on condition with an empty box made the run
    /// count ("条件“收据编号”为空：…"); hidden when there is nothing to say.
    QLabel* m_lblNotice = nullptr;
    QVBoxLayout* m_resultLayout = nullptr;
    /// The conditions of the run under way, and of the result shown (for the exports' heading).
    StatConditions m_runConditions;
    std::optional<StatConditions> m_shownConditions;
};

} // namespace lanshi
