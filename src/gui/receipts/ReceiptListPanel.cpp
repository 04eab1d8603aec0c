/*
 * Builds the receipt list box: a bar with the list range, the template combo and the preview and
 * print buttons, the paged list view over ReceiptListModel, and its context menu. The window calls
 * showReceipts() and the add, remove and change methods as receipts are stored, and each of them
 * keeps the title's count and the current row in step. Menu entries are found again by the object
 * names given in buildMenu(), so that allowChanges() and updateVoidCommands() can set their
 * enabled state and tooltips. Clicks on the bar and on the menu are handed on to the panel's own
 * ...Chosen members.
 */
#include "gui/receipts/ReceiptListPanel.h"

#include "core/auth/Permissions.h"
#include "core/data/Messages.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/DropDownComboBox.h"
#include "gui/common/FormControls.h"
#include "gui/common/ListView.h"
#include "gui/receipts/ReceiptListModel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanshi {

namespace {

constexpr int kListRowHeight = 22;
/// The list keeps this many rows in view on a 1366×768 screen.
constexpr int kListMinimumRows = 8;

} // namespace

ReceiptListPanel::ReceiptListPanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("gbList"));
    auto* box = new QVBoxLayout(this);

    // buildBar() runs before the connects below, which use the combo and button pointers it sets.
    box->addLayout(buildBar());

    m_model = new ReceiptListModel(this);
    m_sgList = MakeListView(QStringLiteral("sgList"), m_model,
                            {.rowHeight = kListRowHeight, .stretchLast = true}, this);
    m_sgList->setToolTip(QStringLiteral("双击修改收据"));
    m_sgList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Called here for a first height and again in showEvent(), once the header's real height is
    // known.
    keepRowsInView();
    m_model->applyColumnWidths(m_sgList);
    box->addWidget(m_sgList, 1);

    // The menu must exist before allowChanges() or popupMenu() look up its actions by name.
    buildMenu();

    connect(m_sgList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupMenu(m_sgList->viewport()->mapToGlobal(pos)); });
    // A double click may end in a box (the permission note): it runs after the mouse event.
    connect(m_sgList, &QTableView::doubleClicked, this,
            [this] { RunAfterEvent(this, [this] { emit receiptDoubleClicked(); }); });
    // Said once the event that read the list is over: a read may fail while the list paints.
    connect(
        m_model, &ReceiptListModel::readFailed, this, [](const QString& text) { ShowError(text); },
        Qt::QueuedConnection);
    // 作废 or 撤销作废, as the receipt chosen asks for.
    connect(m_sgList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReceiptListPanel::updateVoidCommands);
    // A void mark changed in place, or a list shown again, also refreshes the void commands.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ReceiptListPanel::updateVoidCommands);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ReceiptListPanel::updateVoidCommands);
    connect(m_cbListFilter, &QComboBox::activated, this, &ReceiptListPanel::filterChosen);
    connect(m_cbTemplate, &QComboBox::activated, this, &ReceiptListPanel::templateChosen);
    connect(m_cbTemplate, &DropDownComboBox::aboutToDropDown, this,
            &ReceiptListPanel::templateAboutToDropDown);
    connect(m_imgPreviewReceipt, &QToolButton::clicked, this, &ReceiptListPanel::previewChosen);
    connect(m_btnPrintReceipt, &QPushButton::clicked, this, &ReceiptListPanel::printChosen);
    // The count is 0 here, as no list has been shown yet.
    updateTitle();
}

// The list's range, the template and the two ways to print.
QHBoxLayout* ReceiptListPanel::buildBar()
{
    auto* bar = new QHBoxLayout;
    m_cbListFilter = MakeComboBox(QStringLiteral("cbListFilter"), false, this);
    // It is the item's text, not its index, that showReceipts() hands the model as the filter.
    m_cbListFilter->addItems(ReceiptListFilterNames());
    m_cbListFilter->setCurrentIndex(0);
    m_cbListFilter->setMinimumWidth(150);
    m_cbTemplate = new DropDownComboBox(this);
    m_cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    m_cbTemplate->setMinimumWidth(230);
    m_cbTemplate->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_imgPreviewReceipt =
        MakeImageButton(QStringLiteral("imgPreviewReceipt"), QStyle::SP_FileDialogContentsView, 25,
                        QStringLiteral("预览收据"), this);
    m_btnPrintReceipt = new QPushButton(QStringLiteral("打印收据"), this);
    m_btnPrintReceipt->setObjectName(QStringLiteral("btnPrintReceipt"));
    m_btnPrintReceipt->setMinimumWidth(100);
    bar->addWidget(MakeLabel(QStringLiteral("lbl16"), QStringLiteral("显示范围："), this));
    bar->addWidget(m_cbListFilter);
    bar->addSpacing(16);
    bar->addWidget(MakeLabel(QStringLiteral("lbl4"), QStringLiteral("收据模板："), this));
    bar->addWidget(m_cbTemplate);
    bar->addWidget(m_imgPreviewReceipt);
    bar->addWidget(m_btnPrintReceipt);
    bar->addStretch(1);
    return bar;
}

void ReceiptListPanel::buildMenu()
{
    m_pmList = new QMenu(this);
    m_pmList->setObjectName(QStringLiteral("pmList"));
    // A disabled command says who may run it.
    m_pmList->setToolTipsVisible(true);
    // Adds an action with an object name for later lookups and wires it to a handler member.
    auto action = [this](const char* name, const QString& text, void (ReceiptListPanel::*chosen)()) {
        QAction* a = m_pmList->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, chosen);
    };
    action("mnPrintReceipt", QStringLiteral("打印选中收据(&P)"), &ReceiptListPanel::printMenuChosen);
    action("mnPreviewReceipt", QStringLiteral("预览选中收据(&V)"), &ReceiptListPanel::previewMenuChosen);
    m_pmList->addSeparator();
    action("mnEditReceipt", QStringLiteral("修改选中收据(&E)"), &ReceiptListPanel::editMenuChosen);
    action("mnNDeleteReceipt", QStringLiteral("删除选中收据(&D)"), &ReceiptListPanel::deleteMenuChosen);
    action("mnVoidReceipt", QStringLiteral("作废选中收据(&Z)"), &ReceiptListPanel::voidMenuChosen);
    action("mnUnvoidReceipt", QStringLiteral("撤销作废(&U)"), &ReceiptListPanel::unvoidMenuChosen);
    m_pmList->addSeparator();
    action("mnDeleteAllReceipt", QStringLiteral("删除所有收据(&C)"), &ReceiptListPanel::deleteAllMenuChosen);
}

// When rows are 22 pixels high, eight rows take 176 pixels, added to the header's height and a
// frame on each side.
void ReceiptListPanel::keepRowsInView()
{
    // The columns fit a 1366-pixel screen: no horizontal scroll bar takes room from the rows.
    m_sgList->setMinimumHeight(m_sgList->horizontalHeader()->sizeHint().height() +
                               m_sgList->verticalHeader()->defaultSectionSize() * kListMinimumRows +
                               2 * m_sgList->frameWidth());
}

void ReceiptListPanel::showEvent(QShowEvent* event)
{
    // The style sheet is applied by now: the header has its real height.
    keepRowsInView();
    QGroupBox::showEvent(event);
}

QComboBox* ReceiptListPanel::filterBox() const
{
    return m_cbListFilter;
}

void ReceiptListPanel::updateTitle()
{
    setTitle(QStringLiteral("【收据列表】 总数: ") + QString::number(m_model->rowCount()));
}

Status ReceiptListPanel::showReceipts(const Database& db, const QDateTime& now)
{
    // Read before show() resets the model and loses the current index; once the new list is read,
    // the same receipt is chosen again, or row 1 when it is no longer listed.
    const QString selected = selectedReceiptNO();
    if (const Status shown = m_model->show(db, m_cbListFilter->currentText(), now); !shown)
        return shown;
    updateTitle();
    // An empty list gets no current row.
    if (m_model->rowCount() == 0)
        return {};
    if (selected.isEmpty() || !selectReceipt(selected)) {
        m_sgList->selectionModel()->setCurrentIndex(m_model->index(0, ReceiptListModel::ColReceiptNO),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    }
    return {};
}

void ReceiptListPanel::clearReceipts()
{
    m_model->clear();
    updateTitle();
}

void ReceiptListPanel::addReceipt(const QString& receiptNO)
{
    const int row = m_model->addReceipt(receiptNO);
    updateTitle();
    // Only a receipt that the list shows is made current.
    if (row >= 0)
        selectReceipt(receiptNO);
}

void ReceiptListPanel::removeReceipt(const QString& receiptNO)
{
    // removeReceipt() may instead show the whole list again; the title follows only when it
    // returns true.
    if (m_model->removeReceipt(receiptNO))
        updateTitle();
}

bool ReceiptListPanel::selectReceipt(const QString& receiptNO)
{
    // rowOf() costs a database lookup when the receipt is not on a page already read.
    const int row = m_model->rowOf(receiptNO);
    if (row < 0)
        return false;
    const QModelIndex shown = m_model->index(row, ReceiptListModel::ColReceiptNO);
    m_sgList->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    m_sgList->scrollTo(shown);
    return true;
}

QString ReceiptListPanel::selectedReceiptNO() const
{
    const QModelIndex current = m_sgList->currentIndex();
    // Empty when there is no current row, or when its page cannot be read.
    return current.isValid() ? m_model->receiptNO(current.row()) : QString();
}

bool ReceiptListPanel::selectedReceiptVoided() const
{
    const QModelIndex current = m_sgList->currentIndex();
    return current.isValid() && m_model->isVoided(current.row());
}

void ReceiptListPanel::changeReceipt(const QString& receiptNO)
{
    // The order may have moved the row, so it is chosen again by its number.
    if (m_model->changeReceipt(receiptNO) >= 0)
        selectReceipt(receiptNO);
}

std::optional<ReceiptListRange> ReceiptListPanel::shownRange() const
{
    return m_model->range();
}

int ReceiptListPanel::count() const
{
    // The count comes from the pages without reading any rows.
    return m_model->rowCount();
}

void ReceiptListPanel::popupMenu(const QPoint& globalPos)
{
    // The void commands are set for the row that is current at this moment, before the menu opens.
    updateVoidCommands();
    m_pmList->popup(globalPos);
}

void ReceiptListPanel::allowChanges(bool administrator)
{
    m_administrator = administrator;
    // Edit, delete and delete-all depend only on the administrator flag; void and unvoid also
    // depend on the receipt chosen, so they are left to updateVoidCommands().
    const std::pair<const char*, AdminCommand> commands[] = {
        {"mnEditReceipt", AdminCommand::EditReceipt},
        {"mnNDeleteReceipt", AdminCommand::DeleteReceipt},
        {"mnDeleteAllReceipt", AdminCommand::DeleteAllReceipts},
    };
    for (const auto& [name, command] : commands) {
        if (auto* action = m_pmList->findChild<QAction*>(QLatin1String(name))) {
            action->setEnabled(administrator);
            // A disabled entry's tooltip says who may run it; an enabled one has none.
            action->setToolTip(administrator ? QString() : AdministratorOnly(command));
        }
    }
    updateVoidCommands();
}

void ReceiptListPanel::updateVoidCommands()
{
    // With no current row this is false, so 作废 counts as fitting and 撤销作废 does not.
    const bool voided = selectedReceiptVoided();
    const std::tuple<const char*, AdminCommand, bool> commands[] = {
        {"mnVoidReceipt", AdminCommand::VoidReceipt, !voided},
        {"mnUnvoidReceipt", AdminCommand::UnvoidReceipt, voided},
    };
    for (const auto& [name, command, fits] : commands) {
        if (auto* action = m_pmList->findChild<QAction*>(QLatin1String(name))) {
            action->setEnabled(m_administrator && fits);
            // For an administrator on a voided receipt, 作废 is disabled with the tip 这张收据已作废 and
            // 撤销作废 is enabled with no tip; a non-administrator gets the administrator-only tip on
            // both.
            action->setToolTip(!m_administrator ? AdministratorOnly(command)
                               : fits           ? QString()
                               : voided         ? QStringLiteral("这张收据已作废")
                                                : QStringLiteral("这张收据没有作废"));
        }
    }
}

} // namespace lanshi
