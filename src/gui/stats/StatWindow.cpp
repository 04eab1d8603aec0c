/*
 * Builds a statistics window: a condition box of check boxes, fields, a show-style choice and
 * buttons, above a result box that stacks a grid and a chart. A 统计 click copies the conditions and
 * runs a StatRun on a worker thread. The watcher then calls runFinished, which hands the table to
 * showTable. showTable fills or replaces the model and shows the grid or a chart by the current
 * style index. Check states and the style go to the config file on each change, and LoadConditions
 * reads them back on show. Exports build their heading from the conditions of the result shown,
 * not from the boxes as they are now.
 */
#include "gui/stats/StatWindow.h"

#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "core/refdata/NameLists.h"
#include "core/stats/StatQueries.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/FileChooser.h"
#include "gui/common/FormControls.h"
#include "gui/common/ListView.h"
#include "gui/common/PickLists.h"
#include "gui/common/SaveFolder.h"
#include "gui/stats/StatChartView.h"
#include "gui/stats/StatTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace lanshi {

namespace {

// Starting height of the condition box in the splitter; the result box takes the rest.
constexpr int kConditionHeight = 129;
// Grid rows are drawn 2 higher and the header 4 higher than this, while the progress bar is kept 4
// lower so it fits inside a condition row.
constexpr int kRowHeight = 22;
const QString kResultTitle = QStringLiteral("统计结果");
/// How long a run goes before its running bar shows: quick runs do not flicker.
constexpr int kProgressDelayMs = 400;

/// A cell of the condition grid: a field with its refresh picture beside it.
QWidget* fieldWithPicture(QWidget* field, QToolButton* picture, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(field, 1);
    row->addWidget(picture);
    return cell;
}

QPushButton* makeButton(const QString& name, const QString& text, QStyle::StandardPixmap icon,
                        QWidget* parent)
{
    // The icon comes from the parent's style, and every button gets the same minimum width of 100.
    auto* button = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    button->setObjectName(name);
    button->setMinimumWidth(100);
    return button;
}

} // namespace

StatWindow::StatWindow(AppContext& context, const QString& caption, const QString& gridName,
                       const StatTable& empty, QWidget* parent)
    : FormWindow(context, caption, parent), m_caption(caption)
{
    buildConditionBox();
    buildResult(gridName, empty);

    // Children cannot collapse, so neither box can be dragged away. Stretch factor 1 on the result
    // box makes a taller window grow the result, not the conditions.
    m_spltr1 = new QSplitter(Qt::Vertical, this);
    m_spltr1->setObjectName(QStringLiteral("spltr1"));
    m_spltr1->setChildrenCollapsible(false);
    m_spltr1->setHandleWidth(6);
    m_spltr1->addWidget(m_gbCondition);
    m_spltr1->addWidget(m_gbResult);
    m_spltr1->setStretchFactor(1, 1);
    m_spltr1->setSizes({kConditionHeight, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_spltr1);

    // One watcher serves every run: its finished signal brings the outcome back to runFinished on
    // the window's thread.
    m_watcher = new QFutureWatcher<StatOutcome>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &StatWindow::runFinished);
    connect(m_cbShowStyle, &QComboBox::activated, this, &StatWindow::cbShowStyleChange);
    connect(m_btnStat, &QPushButton::clicked, this, &StatWindow::btnStatClick);
    connect(m_btnExportExcel, &QPushButton::clicked, this, &StatWindow::btnExportExcelClick);
    connect(m_btnExportDoc, &QPushButton::clicked, this, &StatWindow::btnExportDocClick);
    connect(m_btnExportHtml, &QPushButton::clicked, this, &StatWindow::btnExportHtmlClick);
    // Enter in the receipt number acts as the 统计 button. btnStatClick ignores it while a run is
    // out.
    connect(m_edtReceiptNO, &QLineEdit::returnPressed, this, &StatWindow::btnStatClick);
}

void StatWindow::addCondition(int row, int column, StatCondition condition, const QString& name,
                              const QString& text, QWidget* field)
{
    auto* box = new QCheckBox(text, m_gbCondition);
    box->setObjectName(name);
    // m_checks is indexed by the condition's enum value. conditions(), LoadConditions and
    // enableConditionFields read every slot, so each condition must be added here once before they
    // run.
    m_checks[size_t(condition)] = box;
    // The lambda captures its condition, so one method serves all six boxes, the same path the
    // chk…Click methods take.
    connect(box, &QCheckBox::clicked, this, [this, condition] { conditionClicked(condition); });
    m_conditionGrid->addWidget(box, row, column);
    m_conditionGrid->addWidget(field, row, column + 1);
}

QComboBox* StatWindow::addPickCondition(int row, int column, StatCondition condition, const QString& name,
                                        const QString& text, const QString& boxName,
                                        const QString& refreshName, const QString& refreshHint,
                                        void (StatWindow::*refresh)())
{
    QComboBox* pick = MakeComboBox(boxName, true, m_gbCondition);
    QToolButton* button =
        MakeImageButton(refreshName, QStyle::SP_BrowserReload, 16, refreshHint, m_gbCondition);
    // The member pointer ties each arrow to the method that rebinds its own list. LoadConditions
    // calls the same four methods to fill the lists on show.
    connect(button, &QToolButton::clicked, this, refresh);
    addCondition(row, column, condition, name, text, fieldWithPicture(pick, button, m_gbCondition));
    return pick;
}

// The conditions in three rows, the buttons at their right, the progress bar below them.
void StatWindow::buildConditionBox()
{
    m_gbCondition = new QGroupBox(QStringLiteral("统计条件"), this);
    m_gbCondition->setObjectName(QStringLiteral("gbCondition"));
    m_conditionGrid = new QGridLayout(m_gbCondition);
    m_conditionGrid->setHorizontalSpacing(6);
    m_conditionGrid->setVerticalSpacing(6);

    // Row 1: the date range, the receipt number, the show style.
    m_deBegein = MakeDateEdit(QStringLiteral("deBegein"), m_gbCondition);
    m_deEnd = MakeDateEdit(QStringLiteral("deEnd"), m_gbCondition);
    auto* dates = new QWidget(m_gbCondition);
    auto* datesRow = new QHBoxLayout(dates);
    datesRow->setContentsMargins(0, 0, 0, 0);
    datesRow->addWidget(m_deBegein, 1);
    datesRow->addWidget(MakeLabel(QStringLiteral("lblTo"), QStringLiteral("至"), dates));
    datesRow->addWidget(m_deEnd, 1);
    addCondition(0, 0, StatCondition::ReceiptDate, QStringLiteral("chkReceiptDate"),
                 QStringLiteral("开单日期:"), dates);
    m_edtReceiptNO = MakeLineEdit(QStringLiteral("edtReceiptNO"), m_gbCondition);
    addCondition(0, 2, StatCondition::ReceiptNO, QStringLiteral("chkReceiptNO"), QStringLiteral("收据编号:"),
                 m_edtReceiptNO);
    m_cbShowStyle = MakeChoiceBox(QStringLiteral("cbShowStyle"), ShowStyleNames(), m_gbCondition);
    // Index 0 is 数值显示, the grid. LoadConditions later replaces this with the stored style.
    m_cbShowStyle->setCurrentIndex(0);
    m_conditionGrid->addWidget(MakeLabel(QStringLiteral("lbl1"), QStringLiteral("显示方式:"), m_gbCondition),
                               0, 4, Qt::AlignRight);
    m_conditionGrid->addWidget(m_cbShowStyle, 0, 5);

    // Rows 2 and 3: the four names, each with the small round arrow that reads its list again.
    m_cbPayUnit = addPickCondition(1, 0, StatCondition::PayUnit, QStringLiteral("chkPayUnit"),
                                   QStringLiteral("交款单位:"), QStringLiteral("cbPayUnit"),
                                   QStringLiteral("imgRefreshPayUnit"), QStringLiteral("刷新交款单位列表"),
                                   &StatWindow::imgRefreshPayUnitClick);
    m_cbPayType = addPickCondition(1, 2, StatCondition::PayType, QStringLiteral("chkPayType"),
                                   QStringLiteral("付款方式:"), QStringLiteral("cbPayType"),
                                   QStringLiteral("imgRefreshPayType"), QStringLiteral("刷新付款方式列表"),
                                   &StatWindow::imgRefreshPayTypeClick);
    m_cbAccountant = addPickCondition(2, 0, StatCondition::Accountant, QStringLiteral("chkAccountant"),
                                      QStringLiteral("会       计:"), QStringLiteral("cbAccountant"),
                                      QStringLiteral("imgRefreshAccountant"), QStringLiteral("刷新会计列表"),
                                      &StatWindow::imgRefreshAccountantClick);
    m_cbPayee = addPickCondition(2, 2, StatCondition::Payee, QStringLiteral("chkPayee"),
                                 QStringLiteral("收  款  人:"), QStringLiteral("cbPayee"),
                                 QStringLiteral("imgRefreshPayee"), QStringLiteral("刷新收款人列表"),
                                 &StatWindow::imgRefreshPayeeClick);
    buildButtons();
    // Extra width is shared 3 : 3 : 1 between the two field columns and column 8. For example, 70
    // spare pixels give each field column 30 and column 8 gets 10.
    m_conditionGrid->setColumnStretch(1, 3);
    m_conditionGrid->setColumnStretch(3, 3);
    m_conditionGrid->setColumnStretch(8, 1);
    m_conditionGrid->setColumnMinimumWidth(1, 240);
    m_conditionGrid->setColumnMinimumWidth(3, 170);
}

// "统计" and the three exports at the right of the conditions, the progress bar beside them.
void StatWindow::buildButtons()
{
    m_btnExportExcel = makeButton(QStringLiteral("btnExportExcel"), QStringLiteral("导出Excel"),
                                  QStyle::SP_DialogSaveButton, m_gbCondition);
    m_btnStat = makeButton(QStringLiteral("btnStat"), QStringLiteral("统计"),
                           QStyle::SP_FileDialogContentsView, m_gbCondition);
    QFont bold = m_btnStat->font();
    bold.setBold(true);
    m_btnStat->setFont(bold);
    m_btnStat->setDefault(true);
    m_conditionGrid->addWidget(m_btnExportExcel, 1, 4);
    m_conditionGrid->addWidget(m_btnStat, 1, 5);
    m_btnExportDoc = makeButton(QStringLiteral("btnExportDoc"), QStringLiteral("导出Word"),
                                QStyle::SP_FileIcon, m_gbCondition);
    m_btnExportHtml = makeButton(QStringLiteral("btnExportHtml"), QStringLiteral("导出Html"),
                                 QStyle::SP_FileLinkIcon, m_gbCondition);
    m_conditionGrid->addWidget(m_btnExportDoc, 2, 4);
    m_conditionGrid->addWidget(m_btnExportHtml, 2, 5);
    // A run that takes more than a moment: a bar that runs until the result is there.
    m_pbStat = new QProgressBar(m_gbCondition);
    m_pbStat->setObjectName(QStringLiteral("pbStat"));
    // A range of 0 to 0 turns QProgressBar into a busy indicator with no percentage, since no
    // progress count is given.
    m_pbStat->setRange(0, 0);
    m_pbStat->setTextVisible(false);
    m_pbStat->setMaximumHeight(kRowHeight - 4);
    m_pbStat->setToolTip(QStringLiteral("正在统计，请稍候"));
    // Its place is kept while it is hidden: the buttons and the conditions never move when a run
    // shows it.
    QSizePolicy keepPlace = m_pbStat->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_pbStat->setSizePolicy(keepPlace);
    m_pbStat->setVisible(false);
    m_conditionGrid->addWidget(m_pbStat, 2, 6, 1, 2);
    // Started by btnStatClick and stopped in runFinished, so a run that ends within 400 ms never
    // shows the bar.
    m_progressDelay = new QTimer(this);
    m_progressDelay->setSingleShot(true);
    m_progressDelay->setInterval(kProgressDelayMs);
    connect(m_progressDelay, &QTimer::timeout, m_pbStat, &QWidget::show);
}

// The result: grid and chart in one rectangle, one of them on view.
void StatWindow::buildResult(const QString& gridName, const StatTable& empty)
{
    m_gbResult = new QGroupBox(kResultTitle, this);
    m_gbResult->setObjectName(QStringLiteral("gbResult"));
    m_resultLayout = new QVBoxLayout(m_gbResult);
    m_resultLayout->setContentsMargins(4, 4, 4, 4);
    m_lblNotice = MakeLabel(QStringLiteral("lblConditionNotice"), QString(), m_gbResult);
    // Word wrap lets the notes, one per line, stand in full inside the result box.
    m_lblNotice->setWordWrap(true);
    m_lblNotice->setStyleSheet(QStringLiteral(
        "QLabel { background: #fff4ce; color: #5c4200; border: 1px solid #e0c060; padding: 3px 6px; }"));
    m_lblNotice->setVisible(false);
    m_resultLayout->addWidget(m_lblNotice);
    // Grid and chart share one place; showTable switches between them by the show style.
    m_stack = new QStackedWidget(this);
    m_model = new StatTableModel(empty, this);
    m_proxy = new StatTableProxy(this);
    m_proxy->setSourceModel(m_model);
    // With kRowHeight 22, rows are 24 high and the header 26.
    m_grid = MakeListView(gridName, m_proxy, {.rowHeight = kRowHeight + 2, .headerHeight = kRowHeight + 4},
                          m_stack);
    // Widths come from the model's column specs, so showTable applies them again whenever it
    // installs a model of other columns.
    m_model->applyColumnWidths(m_grid);
    m_chart = new StatChartView(m_stack);
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_chart);
    m_stack->setCurrentWidget(m_grid);
}

StatWindow::~StatWindow()
{
    // The worker keeps its run alive and finishes on its own; told to stop, it does so at once.
    if (m_run)
        m_run->cancel();
}

QStringList StatWindow::ShowStyleNames()
{
    // The order fixes the indexes: 0 is the grid, 1 to 5 are the chart kinds in chartKindOf, and
    // this index is what the settings store.
    return {QStringLiteral("数值显示"), QStringLiteral("条型图表"), QStringLiteral("饼型图表"),
            QStringLiteral("折线图表"), QStringLiteral("区域图表"), QStringLiteral("点型图表")};
}

const StatTable& StatWindow::result() const
{
    return m_model->table();
}

std::optional<StatChartKind> StatWindow::chartKindOf(int styleIndex)
{
    // Indexes 1 to 5 map to Bar, Pie, Line, Area and Point. For example, style 2 gives kinds[1],
    // Pie. Index 0 (the grid) and -1 (nothing selected) give nullopt.
    static const StatChartKind kinds[] = {StatChartKind::Bar, StatChartKind::Pie, StatChartKind::Line,
                                          StatChartKind::Area, StatChartKind::Point};
    if (styleIndex < 1 || styleIndex > 5)
        return std::nullopt;
    return kinds[styleIndex - 1];
}

void StatWindow::FormShow()
{
    LoadConditions();
}

void StatWindow::LoadConditions()
{
    const QString ini = m_context.paths.configFile();
    const int style = ReadSetting(ini, Settings::StatShowStyle);
    // A stored style outside the list leaves nothing selected; "统计" then draws the last chart kind.
    m_cbShowStyle->setCurrentIndex(style >= 0 && style < m_cbShowStyle->count() ? style : -1);
    // The date range is not stored: each show resets it to one month back from today, ending
    // today.
    const QDate today = m_context.now().date();
    m_deBegein->setDate(today.addMonths(-1));
    m_deEnd->setDate(today);
    const StatConditions stored = LoadStatConditions(ini);
    // From the stored conditions only the on flags are read back; the field values are not
    // restored here.
    for (int i = 0; i < kStatConditionCount; ++i)
        m_checks[size_t(i)]->setChecked(stored.on[size_t(i)]);
    // Fields follow their boxes before the lists are filled, so an unchecked field is disabled
    // from the start.
    enableConditionFields();
    // The four name lists are read from the database on every show, not only when an arrow is
    // clicked.
    imgRefreshPayUnitClick();
    imgRefreshPayTypeClick();
    imgRefreshAccountantClick();
    imgRefreshPayeeClick();
}

void StatWindow::enableConditionFields()
{
    auto on = [this](StatCondition c) { return m_checks[size_t(c)]->isChecked(); };
    m_deBegein->setEnabled(on(StatCondition::ReceiptDate));
    m_deEnd->setEnabled(on(StatCondition::ReceiptDate));
    m_edtReceiptNO->setEnabled(on(StatCondition::ReceiptNO));
    m_cbPayUnit->setEnabled(on(StatCondition::PayUnit));
    m_cbPayType->setEnabled(on(StatCondition::PayType));
    m_cbAccountant->setEnabled(on(StatCondition::Accountant));
    m_cbPayee->setEnabled(on(StatCondition::Payee));
}

void StatWindow::conditionClicked(StatCondition condition)
{
    enableConditionFields();
    // The fields are enabled first, so they follow the box even when saving fails. The error is
    // handed to RunAfterEvent instead of being shown inside the click handler.
    const Status saved =
        SaveStatCondition(m_context.paths.configFile(), condition, m_checks[size_t(condition)]->isChecked());
    if (!saved)
        RunAfterEvent(this, [message = saved.error()] { ShowError(message); });
}

void StatWindow::chkReceiptDateClick()
{
    conditionClicked(StatCondition::ReceiptDate);
}
void StatWindow::chkReceiptNOClick()
{
    conditionClicked(StatCondition::ReceiptNO);
}
void StatWindow::chkPayUnitClick()
{
    conditionClicked(StatCondition::PayUnit);
}
void StatWindow::chkPayTypeClick()
{
    conditionClicked(StatCondition::PayType);
}
void StatWindow::chkAccountantClick()
{
    conditionClicked(StatCondition::Accountant);
}
void StatWindow::chkPayeeClick()
{
    conditionClicked(StatCondition::Payee);
}

void StatWindow::imgRefreshPayUnitClick()
{
    // Each refresh rebinds its pick from the matching name table of the context's database.
    BindNameComboBox(m_cbPayUnit, *m_context.db, NameTable::PayUnit);
}
void StatWindow::imgRefreshPayTypeClick()
{
    BindNameComboBox(m_cbPayType, *m_context.db, NameTable::PayType);
}
void StatWindow::imgRefreshAccountantClick()
{
    BindNameComboBox(m_cbAccountant, *m_context.db, NameTable::Accountant);
}
void StatWindow::imgRefreshPayeeClick()
{
    BindNameComboBox(m_cbPayee, *m_context.db, NameTable::Payee);
}

void StatWindow::cbShowStyleChange()
{
    const int style = m_cbShowStyle->currentIndex();
    // The style is saved on each pick, but the grid or chart on view changes only when the next
    // result reaches showTable.
    const Status saved = WriteSetting(m_context.paths.configFile(), Settings::StatShowStyle, style);
    // The grid exports to every format; under a chart the workbook carries the chart, while the
    // document and the page, which cannot, wait for the grid style.
    const bool grid = style == 0;
    // Word and Html export only while the grid style is chosen.
    m_btnExportDoc->setEnabled(grid);
    m_btnExportHtml->setEnabled(grid);
    if (!saved)
        RunAfterEvent(this, [message = saved.error()] { ShowError(message); });
}

// A copy of every box and field, taken whether or not its box is checked; the on flags travel with
// the values.
StatConditions StatWindow::conditions() const
{
    StatConditions c;
    for (int i = 0; i < kStatConditionCount; ++i)
        c.on[size_t(i)] = m_checks[size_t(i)]->isChecked();
    c.begin = m_deBegein->date();
    c.end = m_deEnd->date();
    c.receiptNO = m_edtReceiptNO->text();
    c.payUnit = m_cbPayUnit->currentText();
    c.payType = m_cbPayType->currentText();
    c.accountant = m_cbAccountant->currentText();
    c.payee = m_cbPayee->currentText();
    return c;
}

void StatWindow::btnStatClick()
{
    // One run at a time: a second click or Enter while m_run is set does nothing.
    if (m_run)
        return;
    // The conditions are copied now, so edits made during the run do not change what its result is
    // said to cover.
    m_runConditions = conditions();
    auto run = std::make_shared<StatRun>(m_context.db->address(), statQuery(m_runConditions));
    // The run is shared with the worker lambda, whose copy keeps it alive even when the window is
    // gone.
    m_run = run;
    m_btnStat->setEnabled(false);
    // Kept so a failed run can put the previous title back.
    m_titleBeforeRun = m_gbResult->title();
    m_gbResult->setTitle(kResultTitle + QStringLiteral(" - 正在统计…"));
    setCursor(Qt::BusyCursor);
    m_progressDelay->start();
    // run() executes on a thread-pool thread; its Result is wrapped in StatOutcome and taken back
    // in runFinished through the watcher.
    m_watcher->setFuture(QtConcurrent::run([run] { return StatOutcome{run->run()}; }));
}

void StatWindow::runFinished()
{
    // takeResult moves the outcome out of the future, so it can be read only once.
    StatOutcome outcome = m_watcher->future().takeResult();
    // Everything btnStatClick set is undone before the outcome is looked at, so a failure still
    // leaves the window ready for the next 统计.
    m_run.reset();
    m_progressDelay->stop();
    m_pbStat->hide();
    unsetCursor();
    m_btnStat->setEnabled(true);
    Result<StatTable>& result = outcome.result;
    // On failure the previous result stays in the grid. A Report failure shows its report text,
    // and any other failure shows an error unless it was already reported.
    if (!result) {
        m_gbResult->setTitle(m_titleBeforeRun);
        if (result.failure().kind == Failure::Kind::Report)
            ShowErrorReportText(result.error());
        else if (!result.failure().reported())
            ShowError(result.error());
        return;
    }
    showTable(std::move(result).value());
}

void StatWindow::showTable(StatTable table)
{
    m_gbResult->setTitle(StatResultCaption(table));
    // What an empty box made the run count, said where the count is read.
    m_shownConditions = m_runConditions;
    // Notes for condition boxes that were checked but empty; with none, the notice hides.
    const QStringList notes = EmptyConditionNotes(m_runConditions);
    m_lblNotice->setText(notes.join(QLatin1Char('\n')));
    m_lblNotice->setVisible(!notes.isEmpty());
    // Columns match by header text only, in order. The same headers with other widths reuse the
    // model and keep the widths already applied.
    const bool sameColumns =
        table.columnCount() == m_model->table().columnCount() &&
        std::equal(table.columns().begin(), table.columns().end(), m_model->table().columns().begin(),
                   [](const StatColumn& a, const StatColumn& b) { return a.header == b.header; });
    if (sameColumns) {
        m_model->setTable(std::move(table));
    } else {
        // Other columns (another summing up): a model of their own, with their widths.
        auto* model = new StatTableModel(table, this);
        // The proxy is moved to the new model before the old one is released. deleteLater defers
        // that deletion to the event loop, not the middle of this call.
        m_proxy->setSourceModel(model);
        m_model->deleteLater();
        m_model = model;
        m_model->applyColumnWidths(m_grid);
    }
    // The style is read now, not at the click, so a style picked during a run decides how its
    // result appears.
    const int style = m_cbShowStyle->currentIndex();
    if (style == 0) {
        m_stack->setCurrentWidget(m_grid);
    } else {
        // With no style selected, value_or keeps the chart's last kind, Bar before any chart is
        // drawn.
        m_chart->draw(m_model->table(), chartKindOf(style).value_or(m_chart->kind()), m_caption);
        m_stack->setCurrentWidget(m_chart);
    }
    resultShown();
}

void StatWindow::btnExportExcelClick()
{
    exportResult(ExportKind::Excel);
}
void StatWindow::btnExportDocClick()
{
    exportResult(ExportKind::Word);
}
void StatWindow::btnExportHtmlClick()
{
    exportResult(ExportKind::Html);
}

void StatWindow::exportResult(ExportKind kind)
{
    // Rows are indexed by int(kind), so their order must follow ExportKind's values: Excel, Word,
    // Html.
    static const struct {
        const char* suffix;
        const char16_t* filter;
    } formats[] = {
        {"xlsx", u"Excel文件 (*.xlsx)"}, {"docx", u"Word文件 (*.docx)"}, {"html", u"Html文件 (*.html)"}};
    const auto& format = formats[int(kind)];
    const QString suffix = QLatin1String(format.suffix);
    // The suggested name is the caption with the export day in yyyy年MM月dd日 form inside (统计时间 and a
    // closing bracket.
    const QString name = m_caption + QStringLiteral("(统计时间") +
                         m_context.now().date().toString(QStringLiteral("yyyy年MM月dd日")) + QLatin1Char(')');
    // The heading names the run's period and conditions, as they were at its 统计.
    QStringList extra = exportHeadingExtra();
    // A note on voided receipts, when the table has any, is added as a 注： line.
    if (const QString voided = VoidedReceiptsNote(m_model->table()); !voided.isEmpty())
        extra << QStringLiteral("注：") + voided;
    const QStringList heading =
        StatExportHeading(m_shownConditions.value_or(conditions()), extra, m_context.now());
    // Rows go out in the grid's shown order, so a header sort carries into the file. The chart
    // stays unset unless set just below.
    StatExportOptions options{m_caption, m_proxy->shownOrder(), std::nullopt, heading};
    // Only the workbook carries a chart, and only while the chart is on view, in the kind drawn.
    if (kind == ExportKind::Excel && m_stack->currentWidget() == m_chart)
        options.chart = m_chart->kind();
    const ExportFile file{QStringLiteral("导出") + m_caption, name, suffix,
                          QString::fromUtf16(format.filter)};
    ExportToChosenFile(this, m_context.paths.configFile(), Settings::StatExportFolder, file,
                       [&](const QString& path) {
                           // Excel and Word return from the switch; Html breaks out to the call
                           // below, so every path of the lambda returns a writer's result.
                           switch (kind) {
                           case ExportKind::Excel:
                               return WriteStatXlsx(path, m_model->table(), options);
                           case ExportKind::Word:
                               return WriteStatDocx(path, m_model->table(), options);
                           case ExportKind::Html:
                               break;
                           }
                           return WriteStatHtml(path, m_model->table(), options);
                       });
}

} // namespace lanshi
