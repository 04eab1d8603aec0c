/*
 * Builds the shared layout of the reference-data list windows: an edit group with a bold name row
 * in a grid, a hint label and the edit buttons over a table behind a RowNumberProxy. Button clicks
 * and row clicks go to pure virtual slots that descendants implement. Descendants call
 * setListModel() with their model, then use currentModelRow(), beginAction() and the hint helpers
 * while acting. The hint label's countdown timer is routed through this form's own slot.
 */
#include "gui/refdata/TfrmBaseForm.h"

#include "gui/common/AfterEvent.h"
#include "gui/common/ColumnTableModel.h"
#include "gui/common/EditButtons.h"
#include "gui/common/FormControls.h"
#include "gui/common/HintLabel.h"
#include "gui/common/ListView.h"
#include "gui/common/RowNumberProxy.h"
#include "core/data/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace lanshi {

namespace {

constexpr int kHeaderHeight = 22;
constexpr int kRowHeight = 24;
} // namespace

TfrmBaseForm::TfrmBaseForm(AppContext& context, const QString& caption, QWidget* parent)
    : FormWindow(context, caption, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    m_grpCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    m_grpCtrl->setObjectName(QStringLiteral("grpCtrl"));
    auto* edit = new QVBoxLayout(m_grpCtrl);
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(8);
    m_lblName = MakeLabel(QStringLiteral("lblName"), QStringLiteral("名称:"), m_grpCtrl);
    m_edtName = new QLineEdit(m_grpCtrl);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    QFont bold = m_edtName->font();
    bold.setBold(true);
    m_lblName->setFont(bold);
    m_edtName->setFont(bold);
    m_fields->addWidget(m_lblName, 0, 0, Qt::AlignRight);
    // Span -1 runs the name box to the last column, so rows that descendants add with more columns
    // keep it full width.
    m_fields->addWidget(m_edtName, 0, 1, 1, -1);
    edit->addLayout(m_fields);

    m_lblMsg = new HintLabel(m_grpCtrl);
    edit->addWidget(m_lblMsg);

    // The helper creates the four standard buttons and their row; the form keeps pointers to each.
    const EditButtons buttons = MakeEditButtons(QStringLiteral("清空"), m_grpCtrl);
    m_btnAdd = buttons.add;
    m_btnUpdate = buttons.update;
    m_btnDelete = buttons.remove;
    m_btnClean = buttons.clean;
    m_buttonRow = buttons.row;
    edit->addLayout(m_buttonRow);
    layout->addWidget(m_grpCtrl);

    m_gbList = new QGroupBox(this);
    m_gbList->setObjectName(QStringLiteral("gbList"));
    auto* list = new QVBoxLayout(m_gbList);
    m_proxy = new RowNumberProxy(this);
    // The proxy has no source yet; setListModel() supplies it.
    m_sgList = MakeListView(QStringLiteral("sgList"), m_proxy,
                            {.rowHeight = kRowHeight, .headerHeight = kHeaderHeight, .stretchLast = true}, m_gbList);
    list->addWidget(m_sgList);
    layout->addWidget(m_gbList, 1);

    // Tab order: the fields, then 增加, 修改, 删除, 清空 (the descendants put their fields first).
    setTabOrder(m_btnAdd, m_btnUpdate);
    setTabOrder(m_btnUpdate, m_btnDelete);
    setTabOrder(m_btnDelete, m_btnClean);

    // The lambdas run only on a click, after the descendant is fully built, so the pure virtual
    // slots reach its overrides.
    connect(m_btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(m_btnClean, &QPushButton::clicked, this, [this] { btnCleanClick(); });
    // Connect the form's slot and drop the label's own handler, so each timeout passes once,
    // through the form, to the label.
    connect(m_lblMsg->timer(), &QTimer::timeout, this, &TfrmBaseForm::tmrAutoHideMsgTimer);
    disconnect(m_lblMsg->timer(), &QTimer::timeout, m_lblMsg, &HintLabel::tmrAutoHideMsgTimer);
}

QString TfrmBaseForm::hint() const
{
    return m_lblMsg->text();
}

void TfrmBaseForm::tmrAutoHideMsgTimer()
{
    m_lblMsg->tmrAutoHideMsgTimer();
}

void TfrmBaseForm::setListModel(ColumnTableModel* model)
{
    m_proxy->setSourceModel(model);
    m_sgList->setModel(m_proxy);
    // The model applies its own column widths to the view.
    model->applyColumnWidths(m_sgList);
    // Column 1 is hidden on the rule that every list model puts its ID there.
    m_sgList->setColumnHidden(1, true);
    // A click on a row, or the keys moving to one, takes the row into the form; a click on the
    // header sorts and a click below the last row lands on no index.
    connect(m_sgList, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            sgListClick();
    });
    connect(m_sgList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only while the list has the focus, so a current-row change made by a sort or a
                // reload does not overwrite what is typed in the form.
                if (current.isValid() && m_sgList->hasFocus())
                    sgListClick();
            });
}

int TfrmBaseForm::currentModelRow() const
{
    const QModelIndex current = m_sgList->currentIndex();
    if (!current.isValid())
        return -1;
    // The view row is a proxy row; after sorting it differs from the model row that row() expects.
    const QModelIndex source = m_proxy->mapToSource(current);
    return source.isValid() ? source.row() : -1;
}

void TfrmBaseForm::beginAction()
{
    // The hint countdown starts again at the beginning of each action.
    m_lblMsg->restartCountdown();
}

void TfrmBaseForm::showHint(const QString& hint)
{
    m_lblMsg->showHint(hint);
}

void TfrmBaseForm::showFailureHint(const Failure& failure, const QString& fallback)
{
    m_lblMsg->showFailure(failure, fallback);
}

void TfrmBaseForm::setRowButtonsEnabled(bool enabled)
{
    m_btnUpdate->setEnabled(enabled);
    m_btnDelete->setEnabled(enabled);
}

QPushButton* TfrmBaseForm::addLeadingButton(const char* name, const QString& text, const char* icon)
{
    QPushButton* button = MakeIconButton(QLatin1String(name), text, QLatin1String(icon), m_grpCtrl);
    // Inserted at position m_leadingButtons: the first at 0, the next at 1, so leading buttons
    // keep the order of the calls ahead of the standard ones.
    m_buttonRow->insertWidget(m_leadingButtons++, button);
    return button;
}

void TfrmBaseForm::keyPressEvent(QKeyEvent* event)
{
    // When pressOnEnter takes the key, the event stops here; otherwise the base window handles it.
    if (!pressOnEnter(event, m_btnAdd))
        FormWindow::keyPressEvent(event);
}

} // namespace lanshi
