/*
 * Builds the receipt statistics window on top of the shared statistics window. It adds a grouping
 * choice to the condition grid and places the shared grid/chart stack above a grid of receipt
 * lines in a vertical splitter. It also supplies the query that the shared window runs on a
 * worker. The grouping is written to the settings file when the clerk changes it and read back
 * when the window is shown. A click on a per-receipt row reads that receipt's lines and shows them
 * below. The export heading names the grouping by matching the shown result's column headers, not
 * by reading the box.
 */
#include "gui/stats/TfrmStatReceipt.h"

#include "gui/stats/StatTableModel.h"
#include "gui/common/ListView.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/FormControls.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "core/stats/StatQueries.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace lanshi {

namespace {
// Starting height in pixels of the receipt lines' box. Only the result box has stretch factor 1,
// so extra window height goes to the result box.
constexpr int kDetailHeight = 150;
}

TfrmStatReceipt::TfrmStatReceipt(AppContext& context, QWidget* parent)
    : StatWindow(context, QStringLiteral("收据统计"), QStringLiteral("sgMain"), EmptyReceiptStatistics(),
                 parent)
{
    // Row 0 gets the label in column 6 and the box in column 7. The box starts at the first
    // grouping until FormShow restores the saved choice.
    m_cbGrouping = MakeChoiceBox(QStringLiteral("cbGrouping"), ReceiptGroupingNames(), this);
    m_cbGrouping->setCurrentIndex(0);
    m_cbGrouping->setToolTip(QStringLiteral("按收据列出，或按日、按月、按交款单位汇总"));
    conditionGrid()->addWidget(MakeLabel(QStringLiteral("lblGrouping"), QStringLiteral("汇总方式:"), this), 0,
                               6, Qt::AlignRight);
    conditionGrid()->addWidget(m_cbGrouping, 0, 7);

    m_gbMain = new QGroupBox(QStringLiteral("收据信息"), this);
    m_gbMain->setObjectName(QStringLiteral("gbMain"));
    auto* mainBox = new QVBoxLayout(m_gbMain);
    mainBox->setContentsMargins(4, 4, 4, 4);
    // The shared grid/chart stack becomes the upper half of the splitter, so switching the show
    // style changes only what this box holds.
    mainBox->addWidget(resultStack());

    m_gb1 = new QGroupBox(QStringLiteral("收据明细"), this);
    m_gb1->setObjectName(QStringLiteral("gb1"));
    m_detailModel = new StatTableModel(EmptyReceiptLines(), this);
    m_detailProxy = new StatTableProxy(this);
    m_detailProxy->setSourceModel(m_detailModel);
    // The detail list copies the result grid's row and header heights, which the base constructor
    // has already set, so the two grids look alike.
    m_sgDetail = MakeListView(QStringLiteral("sgDetail"), m_detailProxy,
                              {.rowHeight = resultGrid()->verticalHeader()->defaultSectionSize(),
                               .headerHeight = resultGrid()->horizontalHeader()->height()},
                              m_gb1);
    m_detailModel->applyColumnWidths(m_sgDetail);
    auto* detailBox = new QVBoxLayout(m_gb1);
    detailBox->setContentsMargins(4, 4, 4, 4);
    detailBox->addWidget(m_sgDetail);

    m_spltr2 = new QSplitter(Qt::Vertical, this);
    m_spltr2->setObjectName(QStringLiteral("spltr2"));
    // Neither box can be dragged down to zero height.
    m_spltr2->setChildrenCollapsible(false);
    m_spltr2->setHandleWidth(6);
    m_spltr2->addWidget(m_gbMain);
    m_spltr2->addWidget(m_gb1);
    m_spltr2->setStretchFactor(0, 1);
    // These sizes are only the starting proportion.
    m_spltr2->setSizes({400, kDetailHeight});
    // Stretch 1 gives the splitter all the spare height below the notice label, which resultLayout
    // holds first.
    resultLayout()->addWidget(m_spltr2, 1);

    // The lines are read after the click has been handled: a failure's box never opens inside it.
    connect(resultGrid(), &QTableView::clicked, this,
            [this] { RunAfterEvent(this, [this] { sgMainClick(); }); });
    // activated fires only on a clerk's choice, not on setCurrentIndex, so restoring the setting
    // in FormShow does not write it back.
    connect(m_cbGrouping, &QComboBox::activated, this, &TfrmStatReceipt::cbGroupingChange);
}

void TfrmStatReceipt::FormShow()
{
    StatWindow::FormShow();
    // A stored value outside the list falls back to the first grouping. Examples are a negative
    // number, or 9 when the list is shorter.
    const int grouping = ReadSetting(m_context.paths.configFile(), Settings::StatReceiptGrouping);
    m_cbGrouping->setCurrentIndex(grouping >= 0 && grouping < m_cbGrouping->count() ? grouping : 0);
}

void TfrmStatReceipt::cbGroupingChange()
{
    const Status saved = WriteSetting(m_context.paths.configFile(), Settings::StatReceiptGrouping,
                                      m_cbGrouping->currentIndex());
    // The error box opens after the current event has been handled, not inside the combo box's
    // signal. The picked grouping stays in the box either way.
    if (!saved)
        RunAfterEvent(this, [message = saved.error()] { ShowError(message); });
}

StatQuery TfrmStatReceipt::statQuery(const StatConditions& conditions)
{
    // The index is read now, on the GUI thread, and captured by value together with the
    // conditions. The returned function runs later on a worker and must not touch a control. An
    // index of -1 (no selection) becomes 0.
    const auto grouping = ReceiptGrouping(std::max(0, m_cbGrouping->currentIndex()));
    return [conditions, grouping](const Database& db) { return ReceiptStatistics(db, conditions, grouping); };
}

QStringList TfrmStatReceipt::exportHeadingExtra() const
{
    // The result's columns tell how it was summed, whatever the box shows now.
    const QStringList names = ReceiptGroupingNames();
    // Each grouping's empty table is built in turn, and its headers are compared in order with
    // those of the shown result. The first grouping whose column count and all headers match is
    // named. If none matches, no line is added.
    for (int grouping = 0; grouping < names.size(); ++grouping) {
        const StatTable empty = EmptyReceiptStatistics(ReceiptGrouping(grouping));
        if (empty.columnCount() == result().columnCount() &&
            std::equal(empty.columns().begin(), empty.columns().end(), result().columns().begin(),
                       [](const StatColumn& a, const StatColumn& b) { return a.header == b.header; }))
            return {QStringLiteral("汇总方式：") + names[grouping]};
    }
    return {};
}

void TfrmStatReceipt::sgMainClick()
{
    // Only rows of single receipts have lines; a summed row, or no row, leaves the lines as they are.
    const QModelIndex current = resultGrid()->currentIndex();
    // The shown result counts as per-receipt only when its column count equals that of the default
    // empty receipt table. This relies on summed groupings having a different count.
    if (!current.isValid() || result().columnCount() != EmptyReceiptStatistics().columnCount())
        return;
    // The number is read through the same model the current index belongs to, so a sorted view
    // still gives the clicked row's receipt.
    const QString receiptNO =
        resultGrid()->model()->index(current.row(), ReceiptStatColumn::ReceiptNO).data().toString();
    // This query runs on the GUI thread with the application's connection, unlike the statistics,
    // which run on a worker.
    Result<StatTable> lines = ReceiptLines(*m_context.db, receiptNO);
    if (!lines) {
        // A failure that was already reported is not shown again. On any failure the previous
        // lines stay in the detail grid.
        if (!lines.failure().reported())
            ShowError(lines.error());
        return;
    }
    m_detailModel->setTable(std::move(lines).value());
}

} // namespace lanshi
