/*
 * The receipt entry window: an entry area (number, date and time, paying unit, the line grid,
 * totals, name boxes and buttons) sits above a ReceiptListPanel in a vertical splitter. The panel,
 * the grid and the shared SignalHub raise signals that the constructor wires to the slots here.
 * Each slot calls the core functions with the database in m_context and then updates the list row
 * by row rather than reading it again. Four members tie the steps together: m_cleanLines (the grid
 * when the entry was last clean), m_stampedAt (the date and time the entry put in), m_numberBuilt
 * (whether the shown number was built) and m_loadedReceiptNO (the receipt being changed). FormShow
 * fills the boxes and the list; relistTemplates does nothing before the window has been shown.
 */
#include "gui/receipts/TfrmPrint.h"

#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/receipts/ReceiptEntry.h"
#include "core/receipts/ReceiptList.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/refdata/NameLists.h"
#include "core/refdata/ProductSearch.h"
#include "core/report/TextOverflow.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/ComboHelpers.h"
#include "gui/common/DropDownComboBox.h"
#include "gui/common/FormControls.h"
#include "gui/common/PickLists.h"
#include "gui/receipts/EntryLineGrid.h"
#include "gui/receipts/ReceiptListPanel.h"
#include "gui/receipts/VoidReceiptDialog.h"
#include "gui/report/ReportPrinter.h"
#include "gui/report/TfrmPreview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanshi {

namespace {

// Row height in pixels assumed for the entry grid; with it the entry pane's first height is 24 ×
// 11 + 190 = 454 pixels.
constexpr int kLineRowHeight = 24;

} // namespace

// buildEntryArea must run before the connections below, since they use m_sgAdd, m_edtTotalMoney
// and m_pnlAddTop, which it creates.
TfrmPrint::TfrmPrint(AppContext& context, QWidget* parent)
    : FormWindow(context, QStringLiteral("打印收据"), parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_spltr1 = new QSplitter(Qt::Vertical, this);
    m_spltr1->setObjectName(QStringLiteral("spltr1"));
    m_spltr1->setChildrenCollapsible(false);
    m_spltr1->setHandleWidth(7);
    m_spltr1->addWidget(buildEntryArea());
    m_gbList = new ReceiptListPanel(this);
    m_spltr1->addWidget(m_gbList);
    // Stretch 0 for the entry pane and 1 for the list: when the window grows, all the extra height
    // goes to the list.
    m_spltr1->setStretchFactor(0, 0);
    m_spltr1->setStretchFactor(1, 1);
    // Ten lines of the entry grid in view where the screen allows; the list keeps its eight rows.
    m_spltr1->setSizes({kLineRowHeight * 11 + 190, 400});
    layout->addWidget(m_spltr1);

    const Database* db = m_context.db;
    // The grid's three lookups (product search by page, unit names, remark names) capture the
    // Database pointer from m_context and read through it on every call.
    m_sgAdd->setSources(
        [db](const QString& text, const ProductPage& page) { return SearchProducts(*db, text, page); },
        [db] { return GetProductUnitNames(*db); }, [db] { return GetRemarkNames(*db); });
    // The grid's running total lands in m_edtTotalMoney as text; that field's textChanged then
    // drives edtTotalMoneyChange, which writes the total in capitals.
    connect(m_sgAdd, &EntryLineGrid::totalChanged, m_edtTotalMoney, &QLineEdit::setText);
    connect(m_sgAdd, &EntryLineGrid::hintChanged, this, &TfrmPrint::showHint);

    // When the number settings change, the number shown follows them through setReceiptNO.
    connect(m_context.hub.get(), &SignalHub::numberingChanged, this, &TfrmPrint::setReceiptNO);
    // A clerk who agreed to give up the entry and logged in as someone else starts afresh.
    connect(m_context.hub.get(), &SignalHub::userChanged, this, [this] {
        // Rights are worked out again for each new user, so the list menu's change and delete
        // commands follow whoever is logged in now.
        m_gbList->allowChanges(m_context.session.isAdministrator());
        // A hidden window keeps its entry; hasUnsavedEntry also commits a cell still being edited
        // before the lines are compared.
        if (formShown() && hasUnsavedEntry())
            ClearEntry();
    });
    // Rights for the user logged in when the window is built; the handler above keeps them current
    // afterwards.
    m_gbList->allowChanges(m_context.session.isAdministrator());
    connect(m_context.hub.get(), &SignalHub::templatesChanged, this, &TfrmPrint::relistTemplates);
    connect(m_gbList, &ReceiptListPanel::filterChosen, this, &TfrmPrint::cbListFilterChange);
    connect(m_gbList, &ReceiptListPanel::templateChosen, this, &TfrmPrint::cbTemplateChange);
    connect(m_gbList, &ReceiptListPanel::templateAboutToDropDown, this, &TfrmPrint::cbTemplateDropDown);
    connect(m_gbList, &ReceiptListPanel::receiptDoubleClicked, this, &TfrmPrint::sgListDblClick);
    connect(m_gbList, &ReceiptListPanel::printChosen, this, &TfrmPrint::btnPrintReceiptClick);
    connect(m_gbList, &ReceiptListPanel::previewChosen, this, &TfrmPrint::imgPreviewReceiptClick);
    connect(m_gbList, &ReceiptListPanel::printMenuChosen, this, &TfrmPrint::mnPrintReceiptClick);
    connect(m_gbList, &ReceiptListPanel::previewMenuChosen, this, &TfrmPrint::mnPreviewReceiptClick);
    connect(m_gbList, &ReceiptListPanel::editMenuChosen, this, &TfrmPrint::mnEditReceiptClick);
    connect(m_gbList, &ReceiptListPanel::deleteMenuChosen, this, &TfrmPrint::mnDeleteReceiptClick);
    connect(m_gbList, &ReceiptListPanel::deleteAllMenuChosen, this, &TfrmPrint::mnDeleteAllReceiptClick);
    connect(m_gbList, &ReceiptListPanel::voidMenuChosen, this, &TfrmPrint::mnVoidReceiptClick);
    connect(m_gbList, &ReceiptListPanel::unvoidMenuChosen, this, &TfrmPrint::mnUnvoidReceiptClick);
    // A right click on the header row opens the receipt list's menu, mapped from row coordinates
    // to the screen.
    connect(m_pnlAddTop, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_gbList->popupMenu(m_pnlAddTop->mapToGlobal(pos)); });
}

TfrmPrint::~TfrmPrint() = default;

// When the window is shown and a free number can be built, showBuiltNumber writes that number
// itself and the argument is dropped; the argument is shown only while the window is hidden or
// when building fails.
void TfrmPrint::setReceiptNO(const QString& number)
{
    // The number settings give the number they build; a receipt stored under it already would
    // make the next receipt go under another one, so the free number is shown instead.
    if (!formShown() || !showBuiltNumber())
        m_edtReceiptNO->setText(number);
}

// Only the grid lines count: a changed paying unit, remark or date alone does not make the entry
// unsaved. finishEditing comes first so that text still in an open cell editor is part of lines().
bool TfrmPrint::hasUnsavedEntry()
{
    m_sgAdd->finishEditing();
    return m_sgAdd->lines() != m_cleanLines;
}

// True means the window may be left: it is hidden, nothing is unsaved, or the user agreed to drop
// the entry.
bool TfrmPrint::confirmLeave()
{
    if (!formShown() || !hasUnsavedEntry())
        return true;
    return ShowConfirm(QStringLiteral("收据尚未保存，是否放弃？"));
}

// ---------------------------------------------------------------------------------------------
// Building the window

QWidget* TfrmPrint::buildEntryArea()
{
    // The header row creates m_edtReceiptNO and the names row creates m_btnAdd and m_btnEdit, so
    // both must be built before the connections at the end of this method.
    m_gbAdd = new QGroupBox(QStringLiteral("【编辑收据】"), this);
    m_gbAdd->setObjectName(QStringLiteral("gbAdd"));
    auto* box = new QVBoxLayout(m_gbAdd);
    box->setSpacing(6);
    box->addWidget(buildHeaderRow());
    m_sgAdd = new EntryLineGrid(this, m_gbAdd);
    box->addWidget(m_sgAdd, 1);
    box->addLayout(buildTotalsRow());
    m_lblHint = MakeLabel(QStringLiteral("lblHint"), QString(), m_gbAdd);
    m_lblHint->setWordWrap(true);
    box->addWidget(m_lblHint);
    // Hidden until showHint is given a non-empty text.
    m_lblHint->hide();
    box->addLayout(buildNamesRow());

    connect(m_edtReceiptNO, &QLineEdit::textChanged, this, &TfrmPrint::edtReceiptNOChange);
    connect(m_edtTotalMoney, &QLineEdit::textChanged, this, &TfrmPrint::edtTotalMoneyChange);
    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmPrint::btnAddClick);
    connect(m_btnEdit, &QPushButton::clicked, this, &TfrmPrint::btnEditClick);
    return m_gbAdd;
}

// Lays out a label, the box and a refresh button in this order; the label and the button get the
// box's parent, so all three sit in the same widget.
void TfrmPrint::addPickList(QHBoxLayout* row, const QString& labelName, const QString& labelText,
                            QComboBox* box, const QString& refreshName, const QString& refreshHint,
                            void (TfrmPrint::*refresh)(), int stretch)
{
    QWidget* parent = box->parentWidget();
    auto* button = MakeImageButton(refreshName, QStyle::SP_BrowserReload, 16, refreshHint, parent);
    row->addWidget(MakeLabel(labelName, labelText, parent));
    row->addWidget(box, stretch);
    row->addWidget(button);
    connect(button, &QToolButton::clicked, this, refresh);
}

// Number, date and time, paying unit.
QWidget* TfrmPrint::buildHeaderRow()
{
    // CustomContextMenu makes the panel emit customContextMenuRequested, which the constructor
    // turns into the list's menu.
    m_pnlAddTop = new QWidget(m_gbAdd);
    m_pnlAddTop->setObjectName(QStringLiteral("pnlAddTop"));
    m_pnlAddTop->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* top = new QHBoxLayout(m_pnlAddTop);
    top->setContentsMargins(0, 0, 0, 0);
    m_edtReceiptNO = MakeLineEdit(QStringLiteral("edtReceiptNO"), m_pnlAddTop, QStringLiteral("000001"));
    // Read-only: the number changes only through the click and double-click handling in
    // eventFilter, through settings or through storing and loading.
    m_edtReceiptNO->setReadOnly(true);
    m_edtReceiptNO->setMinimumWidth(150);
    m_edtReceiptNO->setToolTip(QStringLiteral("单击: 获取最新收据编号\n双击: 重新设置收据编号"));
    // This window filters the field's mouse events; see eventFilter.
    m_edtReceiptNO->installEventFilter(this);
    // The hidden label holds the number entryHeader stores under; edtReceiptNOChange keeps it
    // equal to the field, and ClearEntry and LoadSelectedReceipt also set it directly.
    m_lblReceiptNO = MakeLabel(QStringLiteral("lblReceiptNO"), QStringLiteral("0"), m_pnlAddTop);
    m_lblReceiptNO->setVisible(false);
    m_deReceiptDate = new QDateEdit(m_pnlAddTop);
    m_deReceiptDate->setObjectName(QStringLiteral("deReceiptDate"));
    m_deReceiptDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_deReceiptDate->setCalendarPopup(true);
    m_deReceiptDate->setMinimumWidth(125);
    // Midnight only until stampNow puts in the present time.
    m_tpReceiptTime = new QTimeEdit(QTime(0, 0), m_pnlAddTop);
    m_tpReceiptTime->setObjectName(QStringLiteral("tpReceiptTime"));
    m_tpReceiptTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_tpReceiptTime->setMinimumWidth(95);
    m_cbPayUnit = MakeComboBox(QStringLiteral("cbPayUnit"), true, m_pnlAddTop);
    m_cbPayUnit->setMinimumWidth(200);
    top->addWidget(MakeLabel(QStringLiteral("lbl3"), QStringLiteral("收据编号:"), m_pnlAddTop));
    top->addWidget(m_edtReceiptNO);
    top->addSpacing(16);
    top->addWidget(MakeLabel(QStringLiteral("lbl1"), QStringLiteral("开单日期:"), m_pnlAddTop));
    top->addWidget(m_deReceiptDate);
    top->addWidget(m_tpReceiptTime);
    top->addSpacing(16);
    addPickList(top, QStringLiteral("lbl2"), QStringLiteral("交款单位:"), m_cbPayUnit,
                QStringLiteral("imgRefreshPayUnit"), QStringLiteral("刷新交款单位注列表"),
                &TfrmPrint::imgRefreshPayUnitClick, 1);
    top->addWidget(m_lblReceiptNO);
    top->addStretch(0);
    return m_pnlAddTop;
}

// The total in capitals and in figures.
QHBoxLayout* TfrmPrint::buildTotalsRow()
{
    // The capitals field takes three parts of the row's spare width and the figures field one.
    auto* totals = new QHBoxLayout;
    m_edtTotalMoneyBig =
        MakeLineEdit(QStringLiteral("edtTotalMoneyBig"), m_gbAdd, QStringLiteral("零元零角零分"));
    m_edtTotalMoneyBig->setReadOnly(true);
    m_edtTotalMoney = MakeLineEdit(QStringLiteral("edtTotalMoney"), m_gbAdd, QStringLiteral("0.00"));
    m_edtTotalMoney->setReadOnly(true);
    m_edtTotalMoney->setMinimumWidth(160);
    totals->addWidget(MakeLabel(QStringLiteral("lbl11"), QStringLiteral("收款总额:"), m_gbAdd));
    totals->addWidget(m_edtTotalMoneyBig, 3);
    totals->addSpacing(16);
    totals->addWidget(MakeLabel(QStringLiteral("lbl12"), QStringLiteral("收款小写:"), m_gbAdd));
    totals->addWidget(m_edtTotalMoney, 1);
    return totals;
}

// Payment type, accountant, payee, remark and the buttons.
QHBoxLayout* TfrmPrint::buildNamesRow()
{
    auto* names = new QHBoxLayout;
    m_cbPayType = MakeComboBox(QStringLiteral("cbPayType"), false, m_gbAdd);
    m_cbPayType->addItem(QStringLiteral("所有记录"));
    m_cbPayType->setMinimumWidth(100);
    m_cbAccountant = MakeComboBox(QStringLiteral("cbAccountant"), false, m_gbAdd);
    m_cbAccountant->setMinimumWidth(90);
    m_cbPayee = MakeComboBox(QStringLiteral("cbPayee"), false, m_gbAdd);
    m_cbPayee->setMinimumWidth(90);
    m_cbRemarkMain = MakeComboBox(QStringLiteral("cbRemarkMain"), true, m_gbAdd);
    m_cbRemarkMain->setToolTip(QStringLiteral("当收据模板不支持每个产品分别备注时使用"));
    m_cbRemarkMain->setMinimumWidth(130);
    addPickList(names, QStringLiteral("lbl13"), QStringLiteral("付款方式:"), m_cbPayType,
                QStringLiteral("imgRefreshPayType"), QStringLiteral("刷新付款方式列表"),
                &TfrmPrint::imgRefreshPayTypeClick);
    names->addSpacing(12);
    addPickList(names, QStringLiteral("lbl14"), QStringLiteral("会计:"), m_cbAccountant,
                QStringLiteral("imgRefreshAccountant"), QStringLiteral("刷新会计列表"),
                &TfrmPrint::imgRefreshAccountantClick);
    names->addSpacing(12);
    addPickList(names, QStringLiteral("lbl15"), QStringLiteral("收款人:"), m_cbPayee,
                QStringLiteral("imgRefreshPayee"), QStringLiteral("刷新收款人列表"),
                &TfrmPrint::imgRefreshPayeeClick);
    names->addSpacing(12);
    addPickList(names, QStringLiteral("lbl17"), QStringLiteral("收据备注:"), m_cbRemarkMain,
                QStringLiteral("imgRefreshRemarkMain"), QStringLiteral("刷新收据备注列表"),
                &TfrmPrint::imgRefreshRemarkMainClick, 1);
    names->addSpacing(12);
    QToolButton* clean = MakeImageButton(QStringLiteral("imgClean"), QStyle::SP_DialogResetButton, 25,
                                         QStringLiteral("重置/清空已输入的内容"), m_gbAdd);
    connect(clean, &QToolButton::clicked, this, &TfrmPrint::imgCleanClick);
    m_btnAdd = new QPushButton(QStringLiteral("添加收据"), m_gbAdd);
    m_btnAdd->setObjectName(QStringLiteral("btnAdd"));
    m_btnAdd->setMinimumWidth(90);
    m_btnEdit = new QPushButton(QStringLiteral("修改收据"), m_gbAdd);
    m_btnEdit->setObjectName(QStringLiteral("btnEdit"));
    m_btnEdit->setMinimumWidth(90);
    // Disabled until LoadSelectedReceipt loads a receipt, and disabled again after it has been
    // stored.
    m_btnEdit->setEnabled(false);
    names->addWidget(clean);
    names->addWidget(m_btnAdd);
    names->addWidget(m_btnEdit);
    return names;
}

// ---------------------------------------------------------------------------------------------
// Showing, clearing, the list

void TfrmPrint::FormShow()
{
    // Without a free number nothing else is filled: showBuiltNumber has already shown the error,
    // and the boxes and the list stay as they were.
    if (!showBuiltNumber())
        return;
    stampNow();

    const Database& db = *m_context.db;
    BindNameComboBox(m_cbPayUnit, db, NameTable::PayUnit);
    BindNameComboBox(m_cbPayType, db, NameTable::PayType);
    BindNameComboBox(m_cbAccountant, db, NameTable::Accountant);
    BindNameComboBox(m_cbPayee, db, NameTable::Payee);
    BindNameComboBox(m_cbRemarkMain, db, NameTable::Remark);

    // Templates are listed before the stored index is read, so the index is checked against the
    // real number of templates.
    ListTemplatesToComboBox(m_gbList->templateBox(), m_context.paths);

    // Positions only: nothing is written back and the list is not refreshed by them.
    const QString ini = m_context.paths.configFile();
    QComboBox* filter = m_gbList->filterBox();
    const int filterIndex = ReadSetting(ini, Settings::ReceiptListFilter);
    // A stored index outside the box gives -1 (no choice); for example, index 5 with three
    // templates leaves the box empty.
    filter->setCurrentIndex(filterIndex >= 0 && filterIndex < filter->count() ? filterIndex : -1);
    QComboBox* templates = m_gbList->templateBox();
    const int templateIndex = ReadSetting(ini, Settings::ReceiptTemplateIndex);
    templates->setCurrentIndex(templateIndex >= 0 && templateIndex < templates->count() ? templateIndex : -1);

    // The list is read after the filter position is set, so it shows that filter.
    RefreshReceiptList();
    // Start where the first line is typed.
    m_sgAdd->setCurrentCell(0, 1);
}

// stampNow goes first so m_stampedAt matches the fresh date and time. The label is set directly
// because the field's text may not have changed, so no textChanged fires. m_cleanLines is taken
// last so the emptied grid counts as clean. m_loadedReceiptNO and the change button are left as
// they are.
void TfrmPrint::ClearEntry()
{
    stampNow();
    m_lblReceiptNO->setText(m_edtReceiptNO->text());
    m_cbRemarkMain->setCurrentIndex(-1);
    m_cbRemarkMain->setEditText(QString());
    m_sgAdd->clearLines();
    m_edtTotalMoney->setText(QStringLiteral("0.00"));
    m_cleanLines = m_sgAdd->lines();
}

// m_stampedAt is read back from the two editors rather than taken from now, so it equals exactly
// what they hold and the comparison in takeNowIfUntouched matches when the clerk changed nothing.
void TfrmPrint::stampNow()
{
    const QDateTime now = m_context.now();
    m_deReceiptDate->setDate(now.date());
    m_tpReceiptTime->setTime(now.time());
    m_stampedAt = QDateTime(m_deReceiptDate->date(), m_tpReceiptTime->time());
}

// After a receipt is loaded m_stampedAt is invalid and m_numberBuilt is false, so its date, time
// and number are kept. False only when a number had been built and no free one can be built now;
// the error has then already been shown.
bool TfrmPrint::takeNowIfUntouched()
{
    // A date or time the clerk typed is kept; one left as the entry put it is the moment of storing.
    if (m_stampedAt.isValid() && QDateTime(m_deReceiptDate->date(), m_tpReceiptTime->time()) == m_stampedAt)
        stampNow();
    // So is the number: built for the day the receipt is stored, and free then.
    return !m_numberBuilt || showBuiltNumber();
}

// showReceipts gets the present moment, which sets the day the filter lists.
void TfrmPrint::RefreshReceiptList()
{
    // A failure is said by the list once this event is over; the list keeps what it showed.
    static_cast<void>(m_gbList->showReceipts(*m_context.db, m_context.now()));
}

// The replaced row is removed before the stored one is added, so a receipt stored again under its
// own number keeps a single row; an empty replacedReceiptNO removes nothing.
void TfrmPrint::showStoredReceipt(const SavedReceipt& saved, const QString& replacedReceiptNO)
{
    if (!replacedReceiptNO.isEmpty())
        m_gbList->removeReceipt(replacedReceiptNO);
    m_gbList->addReceipt(saved.header.receiptNO);
}

// An empty hint hides the line, so passing an empty error text (as the setting writers do on
// success) clears any earlier hint.
void TfrmPrint::showHint(const QString& hint)
{
    m_lblHint->setText(hint.isEmpty() ? QString() : QStringLiteral("提示: ") + hint);
    m_lblHint->setVisible(!hint.isEmpty());
}

// A failure without a message shows no box.
void TfrmPrint::showFailure(const Failure& failure)
{
    if (!failure.message.isEmpty())
        ShowError(failure.message);
}

// ---------------------------------------------------------------------------------------------
// Header boxes and the number

void TfrmPrint::imgRefreshPayUnitClick()
{
    // Each refresh button reads its list of names from the database again into its own box.
    BindNameComboBox(m_cbPayUnit, *m_context.db, NameTable::PayUnit);
}

void TfrmPrint::imgRefreshPayTypeClick()
{
    BindNameComboBox(m_cbPayType, *m_context.db, NameTable::PayType);
}

void TfrmPrint::imgRefreshAccountantClick()
{
    BindNameComboBox(m_cbAccountant, *m_context.db, NameTable::Accountant);
}

void TfrmPrint::imgRefreshPayeeClick()
{
    BindNameComboBox(m_cbPayee, *m_context.db, NameTable::Payee);
}

void TfrmPrint::imgRefreshRemarkMainClick()
{
    BindNameComboBox(m_cbRemarkMain, *m_context.db, NameTable::Remark);
}

void TfrmPrint::imgCleanClick()
{
    ClearEntry();
}

// Keeps the hidden label, which entryHeader stores under, equal to the number shown.
void TfrmPrint::edtReceiptNOChange()
{
    m_lblReceiptNO->setText(m_edtReceiptNO->text());
}

// A single click builds the next free number; when that fails the error is shown and the number
// stays.
void TfrmPrint::edtReceiptNOClick()
{
    showBuiltNumber();
}

// showFormAlone may be unset, in which case the double click does nothing.
void TfrmPrint::edtReceiptNODblClick()
{
    // The number settings, as a window of its own (or in its tab when it was opened there).
    if (m_context.showFormAlone)
        m_context.showFormAlone(FormId::ReceiptNO);
}

// Text that does not parse as an amount leaves the capitals as they were.
void TfrmPrint::edtTotalMoneyChange()
{
    const Result<double> total = ParseAmount(m_edtTotalMoney->text());
    if (!total)
        return;
    // The form chosen in the print settings; what a receipt stores is what this field shows.
    const int form = ReadSetting(m_context.paths.configFile(), Settings::PrintCapitalsForm);
    // Only a setting equal to Standard gives that form; every other stored value gives EveryPlace.
    m_edtTotalMoneyBig->setText(AmountToCapitals(total.value(), form == int(CapitalsForm::Standard)
                                                                    ? CapitalsForm::Standard
                                                                    : CapitalsForm::EveryPlace));
}

// On failure neither the field nor m_numberBuilt changes. On success m_numberBuilt tells
// takeNowIfUntouched to build the number again when the receipt is stored.
bool TfrmPrint::showBuiltNumber()
{
    const Result<QString> number = BuildFreeReceiptNO(*m_context.db, numbering());
    if (!number) {
        showFailure(number.failure());
        return false;
    }
    m_edtReceiptNO->setText(number.value());
    m_numberBuilt = true;
    return true;
}

// Log entries name the current user and the present moment.
LogActor TfrmPrint::logActor() const
{
    return {m_context.session.CurrentUserName, m_context.now()};
}

ReceiptNumbering TfrmPrint::numbering() const
{
    // The number is built for today's date, not for the date in the entry's date box.
    return {m_context.paths.configFile(), m_context.now().date()};
}

// The number comes from the hidden label; for editable boxes currentText is the typed text, so a
// name not in the list is stored as typed.
ReceiptEntryHeader TfrmPrint::entryHeader() const
{
    ReceiptEntryHeader h;
    h.receiptNO = m_lblReceiptNO->text();
    h.date = m_deReceiptDate->date();
    h.time = m_tpReceiptTime->time();
    h.payUnit = m_cbPayUnit->currentText();
    h.payType = m_cbPayType->currentText();
    h.accountant = m_cbAccountant->currentText();
    h.payee = m_cbPayee->currentText();
    h.totalText = m_edtTotalMoney->text();
    h.totalBigText = m_edtTotalMoneyBig->text();
    h.remark = m_cbRemarkMain->currentText();
    return h;
}

// A double click reaches the field as press, release, double click, release. The flag swallows
// that last release, so one double click builds the number once (on the first release) and then
// opens the settings. A release outside the field, after dragging off it, is ignored. Every event
// still goes on to the base class, so the field handles it as usual.
bool TfrmPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edtReceiptNO) {
        // Building the number may end in an error box: it runs after the mouse event.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_ignoreNextNumberRelease = true;
            RunAfterEvent(this, [this] { edtReceiptNODblClick(); });
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (m_ignoreNextNumberRelease)
                m_ignoreNextNumberRelease = false;
            else if (m_edtReceiptNO->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                RunAfterEvent(this, [this] { edtReceiptNOClick(); });
        }
    }
    return FormWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Adding, loading, changing, deleting

void TfrmPrint::btnAddClick()
{
    // A cell still being edited is committed before the lines are read.
    m_sgAdd->finishEditing();
    if (!takeNowIfUntouched())
        return;
    // Taken before storing so the message can name the number that was replaced.
    const QString shownNO = m_lblReceiptNO->text();
    const EntryLines typed = m_sgAdd->lines();
    const Result<SavedReceipt> saved =
        AddReceipt(*m_context.db, numbering(), entryHeader(), typed, logActor());
    if (!saved) {
        showFailure(saved.failure());
        return;
    }
    // The digit-box check runs only when the typed lines can be collected; the receipt is stored
    // either way.
    if (const Result<std::vector<ReceiptLine>> lines = CollectReceiptLines(typed); lines)
        warnOfDigitBoxes(lines.value());
    if (saved->numberReplaced) {
        // The number shown is the number printed on the paper: the clerk must know it changed.
        m_edtReceiptNO->setText(saved->header.receiptNO);
        const QString message = NumberReplacedMessage(shownNO, saved->header.receiptNO);
        RunAfterEvent(this, [message] { ShowTip(message); });
    }
    // The receipt is listed before the advance failure is checked, so it appears even when the
    // number could not be moved on; the entry is then left as it is, not cleared.
    showStoredReceipt(saved.value(), QString());
    if (saved->advanceFailure) {
        showFailure(*saved->advanceFailure);
        return;
    }
    // Without a next free number the stored entry stays on screen rather than being cleared.
    if (!showBuiltNumber())
        return;
    ClearEntry();
}

// The stored receipt is found by m_loadedReceiptNO, the number it was loaded under, while
// entryHeader carries the number now shown.
void TfrmPrint::btnEditClick()
{
    // The user may have changed since the receipt was loaded (切换用户).
    if (!requireAdministrator(AdminCommand::EditReceipt))
        return;
    m_sgAdd->finishEditing();
    const EntryLines typed = m_sgAdd->lines();
    const Result<SavedReceipt> saved =
        EditReceipt(*m_context.db, numbering(), m_loadedReceiptNO, entryHeader(), typed, logActor());
    if (!saved) {
        showFailure(saved.failure());
        return;
    }
    if (const Result<std::vector<ReceiptLine>> lines = CollectReceiptLines(typed); lines)
        warnOfDigitBoxes(lines.value());
    // Stored again under the loaded number: the old row goes, the receipt comes back on top.
    const bool sameNumber = saved->header.receiptNO.compare(m_loadedReceiptNO, Qt::CaseInsensitive) == 0;
    showStoredReceipt(saved.value(), sameNumber ? m_loadedReceiptNO : QString());
    if (!showBuiltNumber())
        return;
    // Changing ends here: the button goes off and the loaded number is dropped before ClearEntry,
    // so the next store is an addition.
    m_btnEdit->setEnabled(false);
    m_loadedReceiptNO.clear();
    ClearEntry();
}

// Anyone who is not an administrator gets a tip naming the refused command and nothing is done.
bool TfrmPrint::requireAdministrator(AdminCommand command) const
{
    if (m_context.session.isAdministrator())
        return true;
    ShowTip(AdministratorOnlyTip(command));
    return false;
}

// Rights are checked first, so a non-administrator gets the tip even with nothing selected. No
// selection returns nothing silently. The receipt is read from the database, not from the list
// row, so its stored state (such as voided) decides what callers do.
std::optional<StoredReceipt> TfrmPrint::selectedStoredReceipt(AdminCommand command)
{
    if (!requireAdministrator(command))
        return std::nullopt;
    const QString receiptNO = m_gbList->selectedReceiptNO();
    if (receiptNO.isEmpty())
        return std::nullopt;
    Result<StoredReceipt> receipt = LoadReceipt(*m_context.db, receiptNO);
    if (!receipt) {
        showFailure(receipt.failure());
        return std::nullopt;
    }
    return std::move(receipt).value();
}

// Shared by the list's double click and the menu's 修改 command; both need administrator rights.
void TfrmPrint::LoadSelectedReceipt()
{
    const std::optional<StoredReceipt> receipt = selectedStoredReceipt(AdminCommand::EditReceipt);
    if (!receipt)
        return;
    const QString& receiptNO = receipt->header.receiptNO;
    // A voided receipt is not loaded; the tip gives the reason stored with the void.
    if (receipt->voided) {
        ShowTip(
            QStringLiteral(
                "收据 %1 "
                "已作废，不能修改。\r作废原因：%2\r\r需要修改时，请先在收据列表的右键菜单中选【撤销作废】。")
                .arg(receiptNO, receipt->voided->reason));
        return;
    }
    const ReceiptEntryHeader header = EntryHeaderOf(receipt.value());

    m_btnEdit->setEnabled(true);
    // ClearEntry must come before the fields are set, because it empties the grid and the remark
    // and stamps the present time.
    ClearEntry();
    // An invalid stamp and no built number keep the loaded date, time and number from being
    // replaced when the receipt is stored again.
    m_stampedAt = QDateTime();
    m_numberBuilt = false;
    m_edtReceiptNO->setText(header.receiptNO);
    m_lblReceiptNO->setText(header.receiptNO);
    m_deReceiptDate->setDate(header.date);
    m_tpReceiptTime->setTime(header.time);
    SetComboBoxItemIndex(m_cbPayUnit, header.payUnit);
    SetComboBoxItemIndex(m_cbPayType, header.payType);
    SetComboBoxItemIndex(m_cbAccountant, header.accountant);
    SetComboBoxItemIndex(m_cbPayee, header.payee);
    SetComboBoxItemIndex(m_cbRemarkMain, header.remark);
    m_sgAdd->setLines(EntryLinesOf(receipt.value()));
    // The stored total, not one added up again from the loaded lines.
    m_edtTotalMoney->setText(header.totalText);
    m_loadedReceiptNO = header.receiptNO;
    // Taken after the lines are set, so a freshly loaded receipt counts as unsaved only once the
    // clerk changes a line.
    m_cleanLines = m_sgAdd->lines();
}

void TfrmPrint::sgListDblClick()
{
    LoadSelectedReceipt();
}

void TfrmPrint::mnEditReceiptClick()
{
    LoadSelectedReceipt();
}

void TfrmPrint::mnDeleteReceiptClick()
{
    if (!requireAdministrator(AdminCommand::DeleteReceipt))
        return;
    // Nothing happens without a selection, and nothing is deleted until the user confirms.
    const QString receiptNO = m_gbList->selectedReceiptNO();
    if (receiptNO.isEmpty())
        return;
    if (!ShowConfirm(QStringLiteral("将删除收据 %1，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作")
                         .arg(receiptNO)))
        return;
    // The row is removed only when the delete is reported done; otherwise the list keeps it.
    if (DeleteReceiptsLogged(*m_context.db, m_context.session, {receiptNO}, m_context.now()))
        m_gbList->removeReceipt(receiptNO);
}

void TfrmPrint::mnDeleteAllReceiptClick()
{
    if (!requireAdministrator(AdminCommand::DeleteAllReceipts))
        return;
    // An empty list asks nothing.
    if (m_gbList->count() == 0)
        return;
    if (!ShowConfirm(
            QStringLiteral("将删除全部收据，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作")))
        return;
    // The delete covers the date range the list shows, not the rows one by one; before the list
    // was first shown there is no range and nothing is deleted.
    const std::optional<ReceiptListRange> range = m_gbList->shownRange();
    if (range && DeleteListedReceipts(*m_context.db, m_context.session, *range, m_context.now()))
        m_gbList->clearReceipts();
}

void TfrmPrint::mnVoidReceiptClick()
{
    // Receipt number, date, amount and paying unit are read from the stored record so the dialog
    // describes the receipt as stored.
    const std::optional<StoredReceipt> receipt = selectedStoredReceipt(AdminCommand::VoidReceipt);
    if (!receipt)
        return;
    const QString receiptNO = receipt->header.receiptNO;
    const QString described = QStringLiteral("%1，%2，金额 %3，交款单位 %4")
                                  .arg(receipt->header.receiptNO, receipt->header.receiptDate,
                                       MoneyText(receipt->header.totalMoney), receipt->header.payUnit);
    // The dialog stores the void itself through this callback with the reason the user gives;
    // receiptNO is captured by value because the loaded record goes out of scope when this method
    // returns.
    auto* dialog = new VoidReceiptDialog(
        described,
        [this, receiptNO](const QString& reason) {
            return VoidReceipt(*m_context.db, m_context.session, receiptNO, reason, m_context.now());
        },
        this);
    // open() does not wait, and the dialog deletes itself when closed; the list is updated only
    // when it is accepted.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, receiptNO] {
        m_gbList->changeReceipt(receiptNO);
        showHint(QStringLiteral("收据 %1 已作废").arg(receiptNO));
    });
    dialog->open();
}

void TfrmPrint::mnUnvoidReceiptClick()
{
    const std::optional<StoredReceipt> receipt = selectedStoredReceipt(AdminCommand::UnvoidReceipt);
    if (!receipt)
        return;
    const QString receiptNO = receipt->header.receiptNO;
    // The stored record decides: a receipt that is not voided only gets a hint.
    if (!receipt->voided) {
        showHint(QStringLiteral("收据 %1 没有作废").arg(receiptNO));
        return;
    }
    // The confirmation names who voided the receipt, when and why, so the user sees what is taken
    // back.
    if (!ShowConfirm(QStringLiteral("将撤销收据 %1 的作废。\r作废人：%2，时间：%3\r作废原因：%4\r\r"
                                    "撤销后收据恢复为正常收据，计入统计。选【是】继续，选【否】取消操作")
                         .arg(receiptNO, receipt->voided->by, receipt->voided->at, receipt->voided->reason)))
        return;
    const Status undone = UnvoidReceipt(*m_context.db, m_context.session, receiptNO, m_context.now());
    if (!undone) {
        showFailure(undone.failure());
        return;
    }
    // The row is shown again as stored and stays selected.
    m_gbList->changeReceipt(receiptNO);
    showHint(QStringLiteral("收据 %1 已撤销作废").arg(receiptNO));
}

// ---------------------------------------------------------------------------------------------
// Filter, templates, printing

void TfrmPrint::cbListFilterChange()
{
    // The list is read again for the new filter first, then the filter's position is saved; a
    // write that fails is shown as a hint, and success hides the hint.
    RefreshReceiptList();
    const Status stored = WriteSetting(m_context.paths.configFile(), Settings::ReceiptListFilter,
                                       m_gbList->filterBox()->currentIndex());
    showHint(stored.error());
}

void TfrmPrint::cbTemplateChange()
{
    // Only the template's position is saved; the list itself is unchanged.
    const Status stored = WriteSetting(m_context.paths.configFile(), Settings::ReceiptTemplateIndex,
                                       m_gbList->templateBox()->currentIndex());
    showHint(stored.error());
}

void TfrmPrint::cbTemplateDropDown()
{
    // The list is read again; the template chosen stays chosen, so that a list closed with Esc
    // leaves the choice as it was.
    relistTemplates();
}

// For example, with templates A, B, C and B chosen (index 1), relisting to B, C finds B at 0 and
// chooses it; since 0 differs from 1, the new position is saved. When the chosen template is gone,
// the box keeps whatever the relisting chose, and that is saved when its position moved.
void TfrmPrint::relistTemplates()
{
    // Before the window is first shown its box is empty and the stored choice must stay as it is.
    if (!formShown())
        return;
    QComboBox* box = m_gbList->templateBox();
    const QString chosen = box->currentText();
    const int before = box->currentIndex();
    ListTemplatesToComboBox(box, m_context.paths);
    // With no choice before (index -1) nothing is looked up and the box stays as relisted.
    if (const int kept = before >= 0 ? box->findText(chosen) : -1; kept >= 0)
        box->setCurrentIndex(kept);
    // The choice is remembered by its position, which a new or removed template may have moved.
    if (box->currentIndex() != before)
        cbTemplateChange();
}

// Lays out one receipt with the template chosen in the list, then either opens the preview window
// or prints through the print dialog. Copy names and the reprint mark are read from the
// configuration on each call.
void TfrmPrint::PrintSelectedReceipt(bool preview)
{
    const QString receiptNO = m_gbList->selectedReceiptNO();
    if (receiptNO.isEmpty()) {
        showFailure(Failure::refused(QStringLiteral("请先在收据列表中选择要打印的收据。")));
        return;
    }
    const QString ini = m_context.paths.configFile();
    report::LayoutOptions options;
    options.copyNames = SplitCopyNames(ReadSetting(ini, Settings::PrintCopyNames));
    const QString templateName = m_gbList->templateBox()->currentText();
    const ReceiptMarks marks{ReadSetting(ini, Settings::PrintReprintMark)};
    Result<report::ReportDocument> document =
        LayoutReceipts(*m_context.db, m_context.paths, {receiptNO}, templateName, options, marks);
    if (!document) {
        showFailure(document.failure());
        return;
    }
    const QString jobName = QStringLiteral("收据 ") + receiptNO;
    // Read before the document is moved into the preview window.
    const int copies = document->copies;
    if (preview) {
        auto* window = new TfrmPreview(std::move(document).value(), jobName, templateName, ini, this);
        window->setWindowModality(Qt::ApplicationModal);
        // A preview logs only when its window reports that it printed, with where it printed.
        connect(window, &TfrmPreview::printed, this,
                [this, receiptNO, templateName, copies](const QString& where) {
                    logPrint(receiptNO, {where, templateName, copies});
                });
        window->show();
        return;
    }
    // Printing a cut receipt is worse than not printing it: 否 (Enter) stops.
    if (!document->cuts.isEmpty() && !ShowConfirm(report::CutsQuestion(document->cuts)))
        return;
    // An empty result logs nothing.
    const Result<QString> printed = PrintWithDialog(this, document.value(), jobName, templateName, ini);
    if (!printed) {
        showFailure(printed.failure());
        return;
    }
    if (!printed->isEmpty())
        logPrint(receiptNO, {*printed, templateName, copies});
}

void TfrmPrint::logPrint(const QString& receiptNO, const PrintRecord& print)
{
    // The receipt is on paper already: a log that cannot be written is said, the print stands.
    const Result<LogKind> logged = LogReceiptPrint(*m_context.db, logActor(), receiptNO, print);
    // A log failure is shown as a hint line, not an error box.
    if (!logged)
        showHint(QStringLiteral("打印没有记入操作日志：") + logged.failure().message);
}

void TfrmPrint::warnOfDigitBoxes(const std::vector<ReceiptLine>& lines)
{
    // Stored as typed all the same: the book holds what the clerk typed, the paper may not.
    const QStringList cuts = DigitBoxCuts(m_context.paths, m_gbList->templateBox()->currentText(), lines);
    if (cuts.isEmpty())
        return;
    const QString message = QStringLiteral("收据已保存。") + cuts.join(QLatin1Char('\r')) +
                            QStringLiteral("\r请换用数字格更多的模板，或把这一行分成几行。");
    // The tip is shown after the event, so the store finishes first.
    RunAfterEvent(this, [message] { ShowTip(message); });
}

// The list's button and its menu command share PrintSelectedReceipt; only the preview flag
// differs.
void TfrmPrint::btnPrintReceiptClick()
{
    PrintSelectedReceipt(false);
}

void TfrmPrint::mnPrintReceiptClick()
{
    PrintSelectedReceipt(false);
}

// The preview button and the preview menu command both open the preview window through
// PrintSelectedReceipt(true).
void TfrmPrint::imgPreviewReceiptClick()
{
    PrintSelectedReceipt(true);
}

void TfrmPrint::mnPreviewReceiptClick()
{
    PrintSelectedReceipt(true);
}

} // namespace lanshi
