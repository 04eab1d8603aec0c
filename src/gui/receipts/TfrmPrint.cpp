#include "TfrmPrint.h"

#include "EntryLineDelegate.h"
#include "ProductPickerModel.h"
#include "ReceiptListModel.h"
#include "common/AppContext.h"
#include "common/ComboHelpers.h"
#include "common/DropDownComboBox.h"
#include "common/PickLists.h"
#include "data/Database.h"
#include "data/IniHelper.h"
#include "data/Messages.h"
#include "money/Money.h"
#include "receipts/ReceiptNumbers.h"
#include "refdata/NameLists.h"
#include "refdata/ProductSearch.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lanshi {

namespace {

const QString kMain = QStringLiteral("Main");
const QString kListFilterKey = QStringLiteral("ReceiptListFilter");
const QString kTemplateIndexKey = QStringLiteral("ReceiptTemplateIndex");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

constexpr int kLineRowHeight = 28;
constexpr int kListRowHeight = 24;
constexpr int kPickerWidth = 660;
constexpr int kPickerVisibleRows = 10;

struct EntryColumnInfo {
    const char16_t* header;
    int width;
};

constexpr EntryColumnInfo kEntryColumns[EntryColumnCount] = {
    {u"序号", 45},  {u"名称及规格", 350}, {u"单位", 130},     {u"数量", 130},
    {u"单价", 130}, {u"金额", 130},       {u"明细备注", 200},
};

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QToolButton* makeImage(const QString& name, QStyle::StandardPixmap pixmap, int size, const QString& hint,
                       QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(pixmap));
    button->setIconSize(QSize(size, size));
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QComboBox* makeCombo(const QString& name, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    // Long names must not widen the window beyond a small screen; the box grows with the window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    return box;
}

QAction* makeAction(QMenu* menu, const QString& name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TfrmPrint::TfrmPrint(AppContext& context, QWidget* parent)
    : FormWindow(context, QStringLiteral("打印收据"), parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    buildUi();
}

TfrmPrint::~TfrmPrint() = default;

void TfrmPrint::setReceiptNO(const QString& number)
{
    edtReceiptNO->setText(number);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TfrmPrint::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    spltr1 = new QSplitter(Qt::Vertical, this);
    spltr1->setObjectName(QStringLiteral("spltr1"));
    spltr1->setChildrenCollapsible(false);
    spltr1->setHandleWidth(7);
    spltr1->addWidget(buildEntryArea());
    spltr1->addWidget(buildListArea());
    spltr1->setStretchFactor(0, 0);
    spltr1->setStretchFactor(1, 1);
    // Ten lines of the entry grid in view at the start; the list takes the rest.
    spltr1->setSizes({kLineRowHeight * 11 + 190, 400});
    layout->addWidget(spltr1);
    // Titles measured by their advance, so the closing bracket of "【编辑收据】" is not cut off.
    setStyleSheet(
        QStringLiteral("QGroupBox { font-weight: bold; border: 1px solid palette(mid); border-radius: 3px;"
                       " margin-top: 12px; padding-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                       " left: 8px; padding: 0 4px; }"
                       "QGroupBox > * { font-weight: normal; }"
                       "#edtReceiptNO, #edtTotalMoney, #edtTotalMoneyBig { font-weight: bold; }"));
    buildPicker();
    buildMenus();
    InitGrids();
}

QWidget* TfrmPrint::buildEntryArea()
{
    gbAdd = new QGroupBox(QStringLiteral("【编辑收据】"), this);
    gbAdd->setObjectName(QStringLiteral("gbAdd"));
    auto* box = new QVBoxLayout(gbAdd);
    box->setSpacing(6);

    // Top row: number, date and time, paying unit.
    pnlAddTop = new QWidget(gbAdd);
    pnlAddTop->setObjectName(QStringLiteral("pnlAddTop"));
    auto* top = new QHBoxLayout(pnlAddTop);
    top->setContentsMargins(0, 0, 0, 0);
    lbl3 = makeLabel(QStringLiteral("lbl3"), QStringLiteral("收据编号:"), pnlAddTop);
    edtReceiptNO = new QLineEdit(QStringLiteral("000001"), pnlAddTop);
    edtReceiptNO->setObjectName(QStringLiteral("edtReceiptNO"));
    edtReceiptNO->setReadOnly(true);
    QFont bold = edtReceiptNO->font();
    bold.setBold(true);
    edtReceiptNO->setFont(bold);
    edtReceiptNO->setMinimumWidth(150);
    edtReceiptNO->setToolTip(QStringLiteral("单击: 获取最新收据编号\n双击: 重新设置收据编号"));
    edtReceiptNO->installEventFilter(this);
    lblReceiptNO = makeLabel(QStringLiteral("lblReceiptNO"), QStringLiteral("0"), pnlAddTop);
    lblReceiptNO->setVisible(false);
    lbl1 = makeLabel(QStringLiteral("lbl1"), QStringLiteral("开单日期:"), pnlAddTop);
    deReceiptDate = new QDateEdit(pnlAddTop);
    deReceiptDate->setObjectName(QStringLiteral("deReceiptDate"));
    deReceiptDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    deReceiptDate->setCalendarPopup(true);
    deReceiptDate->setMinimumWidth(125);
    tpReceiptTime = new QTimeEdit(QTime(0, 0), pnlAddTop);
    tpReceiptTime->setObjectName(QStringLiteral("tpReceiptTime"));
    tpReceiptTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    tpReceiptTime->setMinimumWidth(95);
    lbl2 = makeLabel(QStringLiteral("lbl2"), QStringLiteral("交款单位:"), pnlAddTop);
    cbPayUnit = makeCombo(QStringLiteral("cbPayUnit"), true, pnlAddTop);
    cbPayUnit->setMinimumWidth(200);
    imgRefreshPayUnit = makeImage(QStringLiteral("imgRefreshPayUnit"), QStyle::SP_BrowserReload, 16,
                                  QStringLiteral("刷新交款单位注列表"), pnlAddTop);
    top->addWidget(lbl3);
    top->addWidget(edtReceiptNO);
    top->addSpacing(16);
    top->addWidget(lbl1);
    top->addWidget(deReceiptDate);
    top->addWidget(tpReceiptTime);
    top->addSpacing(16);
    top->addWidget(lbl2);
    top->addWidget(cbPayUnit, 1);
    top->addWidget(imgRefreshPayUnit);
    top->addWidget(lblReceiptNO);
    top->addStretch(0);
    pnlAddTop->setContextMenuPolicy(Qt::CustomContextMenu);
    box->addWidget(pnlAddTop);

    // The lines.
    sgAdd = new QTableWidget(kEntryLineCount, EntryColumnCount, gbAdd);
    sgAdd->setObjectName(QStringLiteral("sgAdd"));
    sgAdd->verticalHeader()->setVisible(false);
    sgAdd->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgAdd->verticalHeader()->setDefaultSectionSize(kLineRowHeight);
    sgAdd->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgAdd->horizontalHeader()->setStretchLastSection(true);
    sgAdd->horizontalHeader()->setHighlightSections(false);
    sgAdd->setSelectionMode(QAbstractItemView::SingleSelection);
    sgAdd->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing starts editing at once; a click on a selected cell would only open the editor after the
    // double-click time and swallow what is typed meanwhile.
    sgAdd->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    sgAdd->setContextMenuPolicy(Qt::CustomContextMenu);
    sgAdd->setMinimumHeight(kLineRowHeight * 6);
    for (int row = 0; row < kEntryLineCount; ++row) {
        for (int column = 0; column < EntryColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (column == ColLineNo) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
            } else if (column == ColAmount) {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            }
            sgAdd->setItem(row, column, item);
        }
    }
    m_delegate = new EntryLineDelegate([this] { return GetProductUnitNames(*m_context.db); },
                                       [this] { return GetRemarkNames(*m_context.db); }, sgAdd);
    m_delegate->setKeyHook([this](QWidget* editor, QKeyEvent* event) { return editorKey(editor, event); });
    sgAdd->setItemDelegate(m_delegate);
    sgAdd->installEventFilter(this);
    box->addWidget(sgAdd, 1);

    // Total and capitals.
    auto* totals = new QHBoxLayout;
    lbl11 = makeLabel(QStringLiteral("lbl11"), QStringLiteral("收款总额:"), gbAdd);
    edtTotalMoneyBig = new QLineEdit(QStringLiteral("零元零角零分"), gbAdd);
    edtTotalMoneyBig->setObjectName(QStringLiteral("edtTotalMoneyBig"));
    edtTotalMoneyBig->setReadOnly(true);
    edtTotalMoneyBig->setFont(bold);
    lbl12 = makeLabel(QStringLiteral("lbl12"), QStringLiteral("收款小写:"), gbAdd);
    edtTotalMoney = new QLineEdit(QStringLiteral("0.00"), gbAdd);
    edtTotalMoney->setObjectName(QStringLiteral("edtTotalMoney"));
    edtTotalMoney->setReadOnly(true);
    edtTotalMoney->setFont(bold);
    edtTotalMoney->setMinimumWidth(160);
    totals->addWidget(lbl11);
    totals->addWidget(edtTotalMoneyBig, 3);
    totals->addSpacing(16);
    totals->addWidget(lbl12);
    totals->addWidget(edtTotalMoney, 1);
    box->addLayout(totals);

    // Payment type, accountant, payee, remark and the buttons.
    auto* names = new QHBoxLayout;
    lbl13 = makeLabel(QStringLiteral("lbl13"), QStringLiteral("付款方式:"), gbAdd);
    cbPayType = makeCombo(QStringLiteral("cbPayType"), false, gbAdd);
    cbPayType->addItem(QStringLiteral("所有记录"));
    cbPayType->setMinimumWidth(100);
    imgRefreshPayType = makeImage(QStringLiteral("imgRefreshPayType"), QStyle::SP_BrowserReload, 16,
                                  QStringLiteral("刷新付款方式列表"), gbAdd);
    lbl14 = makeLabel(QStringLiteral("lbl14"), QStringLiteral("会计:"), gbAdd);
    cbAccountant = makeCombo(QStringLiteral("cbAccountant"), false, gbAdd);
    cbAccountant->setMinimumWidth(90);
    imgRefreshAccountant = makeImage(QStringLiteral("imgRefreshAccountant"), QStyle::SP_BrowserReload, 16,
                                     QStringLiteral("刷新会计列表"), gbAdd);
    lbl15 = makeLabel(QStringLiteral("lbl15"), QStringLiteral("收款人:"), gbAdd);
    cbPayee = makeCombo(QStringLiteral("cbPayee"), false, gbAdd);
    cbPayee->setMinimumWidth(90);
    imgRefreshPayee = makeImage(QStringLiteral("imgRefreshPayee"), QStyle::SP_BrowserReload, 16,
                                QStringLiteral("刷新收款人列表"), gbAdd);
    lbl17 = makeLabel(QStringLiteral("lbl17"), QStringLiteral("收据备注:"), gbAdd);
    cbRemarkMain = makeCombo(QStringLiteral("cbRemarkMain"), true, gbAdd);
    cbRemarkMain->setToolTip(QStringLiteral("当收据模板不支持每个产品分别备注时使用"));
    cbRemarkMain->setMinimumWidth(130);
    imgRefreshRemarkMain = makeImage(QStringLiteral("imgRefreshRemarkMain"), QStyle::SP_BrowserReload, 16,
                                     QStringLiteral("刷新收据备注列表"), gbAdd);
    imgClean = makeImage(QStringLiteral("imgClean"), QStyle::SP_DialogResetButton, 25,
                         QStringLiteral("重置/清空已输入的内容"), gbAdd);
    btnAdd = new QPushButton(QStringLiteral("添加收据"), gbAdd);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setMinimumWidth(90);
    btnEdit = new QPushButton(QStringLiteral("修改收据"), gbAdd);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setMinimumWidth(90);
    btnEdit->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lbl13, cbPayType, imgRefreshPayType})
        names->addWidget(w);
    names->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{lbl14, cbAccountant, imgRefreshAccountant})
        names->addWidget(w);
    names->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{lbl15, cbPayee, imgRefreshPayee})
        names->addWidget(w);
    names->addSpacing(12);
    names->addWidget(lbl17);
    names->addWidget(cbRemarkMain, 1);
    names->addWidget(imgRefreshRemarkMain);
    names->addSpacing(12);
    names->addWidget(imgClean);
    names->addWidget(btnAdd);
    names->addWidget(btnEdit);
    box->addLayout(names);

    connect(edtReceiptNO, &QLineEdit::textChanged, this, &TfrmPrint::edtReceiptNOChange);
    connect(edtTotalMoney, &QLineEdit::textChanged, this, &TfrmPrint::edtTotalMoneyChange);
    connect(imgRefreshPayUnit, &QToolButton::clicked, this, &TfrmPrint::imgRefreshPayUnitClick);
    connect(imgRefreshPayType, &QToolButton::clicked, this, &TfrmPrint::imgRefreshPayTypeClick);
    connect(imgRefreshAccountant, &QToolButton::clicked, this, &TfrmPrint::imgRefreshAccountantClick);
    connect(imgRefreshPayee, &QToolButton::clicked, this, &TfrmPrint::imgRefreshPayeeClick);
    connect(imgRefreshRemarkMain, &QToolButton::clicked, this, &TfrmPrint::imgRefreshRemarkMainClick);
    connect(imgClean, &QToolButton::clicked, this, &TfrmPrint::imgCleanClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmPrint::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmPrint::btnEditClick);
    connect(sgAdd, &QTableWidget::cellClicked, this, &TfrmPrint::sgAddClickCell);
    return gbAdd;
}

QWidget* TfrmPrint::buildListArea()
{
    gbList = new QGroupBox(QStringLiteral("【收据列表】 总数: 0"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    auto* box = new QVBoxLayout(gbList);

    auto* bar = new QHBoxLayout;
    lbl16 = makeLabel(QStringLiteral("lbl16"), QStringLiteral("显示范围："), gbList);
    cbListFilter = makeCombo(QStringLiteral("cbListFilter"), false, gbList);
    cbListFilter->addItems(ReceiptListFilterNames());
    cbListFilter->setCurrentIndex(0);
    cbListFilter->setMinimumWidth(150);
    lbl4 = makeLabel(QStringLiteral("lbl4"), QStringLiteral("收据模板："), gbList);
    cbTemplate = new DropDownComboBox(gbList);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    cbTemplate->addItems({QStringLiteral("三等分（固定行数）"), QStringLiteral("三等分（自适应行数）"),
                          QStringLiteral("二等分（固定行数）"), QStringLiteral("二等分（自适应行数）"),
                          QStringLiteral("A4纸张（固定行数）"), QStringLiteral("A4纸张（自适应行数）"),
                          QStringLiteral("三等分无明细")});
    cbTemplate->setMinimumWidth(230);
    cbTemplate->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    imgPreviewReceipt = makeImage(QStringLiteral("imgPreviewReceipt"), QStyle::SP_FileDialogContentsView, 25,
                                  QStringLiteral("预览收据"), gbList);
    btnPrintReceipt = new QPushButton(QStringLiteral("打印收据"), gbList);
    btnPrintReceipt->setObjectName(QStringLiteral("btnPrintReceipt"));
    btnPrintReceipt->setMinimumWidth(100);
    bar->addWidget(lbl16);
    bar->addWidget(cbListFilter);
    bar->addSpacing(16);
    bar->addWidget(lbl4);
    bar->addWidget(cbTemplate);
    bar->addWidget(imgPreviewReceipt);
    bar->addWidget(btnPrintReceipt);
    bar->addStretch(1);
    box->addLayout(bar);

    m_listModel = new ReceiptListModel(this);
    m_listProxy = new QSortFilterProxyModel(this);
    m_listProxy->setSourceModel(m_listModel);
    m_listProxy->setSortRole(ReceiptListModel::SortRole);
    m_listProxy->setSortLocaleAware(true);
    sgList = new QTableView(gbList);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setModel(m_listProxy);
    sgList->setToolTip(QStringLiteral("双击修改收据"));
    sgList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->setAlternatingRowColors(true);
    sgList->setWordWrap(false);
    sgList->verticalHeader()->setVisible(false);
    sgList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgList->verticalHeader()->setDefaultSectionSize(kListRowHeight);
    sgList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgList->horizontalHeader()->setStretchLastSection(true);
    sgList->horizontalHeader()->setHighlightSections(false);
    // The list keeps the stored order until the user clicks a column header.
    sgList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    sgList->setSortingEnabled(true);
    sgList->setContextMenuPolicy(Qt::CustomContextMenu);
    box->addWidget(sgList, 1);

    connect(sgList, &QTableView::doubleClicked, this, &TfrmPrint::sgListDblClick);
    connect(cbListFilter, &QComboBox::activated, this, &TfrmPrint::cbListFilterChange);
    connect(cbTemplate, &QComboBox::activated, this, &TfrmPrint::cbTemplateChange);
    connect(cbTemplate, &DropDownComboBox::aboutToDropDown, this, &TfrmPrint::cbTemplateDropDown);
    connect(imgPreviewReceipt, &QToolButton::clicked, this, &TfrmPrint::imgPreviewReceiptClick);
    connect(btnPrintReceipt, &QPushButton::clicked, this, &TfrmPrint::btnPrintReceiptClick);
    return gbList;
}

void TfrmPrint::buildPicker()
{
    m_pickerModel = new ProductPickerModel(this);
    sgSelectProduct = new QTableView(this);
    sgSelectProduct->setObjectName(QStringLiteral("sgSelectProduct"));
    sgSelectProduct->setModel(m_pickerModel);
    sgSelectProduct->setToolTip(QStringLiteral("按ESC: 关闭"));
    sgSelectProduct->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSelectProduct->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSelectProduct->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keyboard stays in the line being typed.
    sgSelectProduct->setFocusPolicy(Qt::NoFocus);
    sgSelectProduct->setWordWrap(false);
    sgSelectProduct->verticalHeader()->setVisible(false);
    sgSelectProduct->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgSelectProduct->verticalHeader()->setDefaultSectionSize(kListRowHeight);
    sgSelectProduct->horizontalHeader()->setStretchLastSection(true);
    sgSelectProduct->horizontalHeader()->setHighlightSections(false);
    sgSelectProduct->setFrameShape(QFrame::Box);
    sgSelectProduct->setGeometry(56, 144, kPickerWidth, kListRowHeight * (kPickerVisibleRows + 1) + 4);
    sgSelectProduct->hide();
    connect(sgSelectProduct, &QTableView::clicked, this, &TfrmPrint::sgSelectProductClick);
}

void TfrmPrint::buildMenus()
{
    pmList = new QMenu(this);
    pmList->setObjectName(QStringLiteral("pmList"));
    QAction* print = makeAction(pmList, QStringLiteral("mnPrintReceipt"), QStringLiteral("打印选中收据(&P)"));
    QAction* preview =
        makeAction(pmList, QStringLiteral("mnPreviewReceipt"), QStringLiteral("预览选中收据(&V)"));
    pmList->addSeparator();
    QAction* edit = makeAction(pmList, QStringLiteral("mnEditReceipt"), QStringLiteral("修改选中收据(&E)"));
    QAction* remove =
        makeAction(pmList, QStringLiteral("mnNDeleteReceipt"), QStringLiteral("删除选中收据(&D)"));
    pmList->addSeparator();
    QAction* removeAll =
        makeAction(pmList, QStringLiteral("mnDeleteAllReceipt"), QStringLiteral("删除所有收据(&C)"));
    connect(print, &QAction::triggered, this, &TfrmPrint::mnPrintReceiptClick);
    connect(preview, &QAction::triggered, this, &TfrmPrint::mnPreviewReceiptClick);
    connect(edit, &QAction::triggered, this, &TfrmPrint::mnEditReceiptClick);
    connect(remove, &QAction::triggered, this, &TfrmPrint::mnDeleteReceiptClick);
    connect(removeAll, &QAction::triggered, this, &TfrmPrint::mnDeleteAllReceiptClick);

    pmAdd = new QMenu(this);
    pmAdd->setObjectName(QStringLiteral("pmAdd"));
    QAction* cleanLine =
        makeAction(pmAdd, QStringLiteral("mnCleanSGInput"), QStringLiteral("清空选中行数据(&D)"));
    QAction* cleanAll =
        makeAction(pmAdd, QStringLiteral("mnCleanSGAllInput"), QStringLiteral("清空所有行数据(&C)"));
    connect(cleanLine, &QAction::triggered, this, &TfrmPrint::mnCleanSGInputClick);
    connect(cleanAll, &QAction::triggered, this, &TfrmPrint::mnCleanSGAllInputClick);

    connect(sgList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmList->popup(sgList->viewport()->mapToGlobal(pos)); });
    connect(pnlAddTop, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmList->popup(pnlAddTop->mapToGlobal(pos)); });
    connect(sgAdd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmAdd->popup(sgAdd->viewport()->mapToGlobal(pos)); });
}

void TfrmPrint::InitGrids()
{
    QStringList headers;
    for (int column = 0; column < EntryColumnCount; ++column)
        headers << QString::fromUtf16(kEntryColumns[column].header);
    sgAdd->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < EntryColumnCount; ++column)
        sgAdd->setColumnWidth(column, kEntryColumns[column].width);
    for (int row = 0; row < kEntryLineCount; ++row)
        sgAdd->item(row, ColLineNo)->setText(QString::number(row + 1));

    m_pickerModel->applyColumnWidths(sgSelectProduct);
    m_listModel->applyColumnWidths(sgList);
}

// ---------------------------------------------------------------------------------------------
// Showing, clearing, the list

void TfrmPrint::FormShow()
{
    if (!showBuiltNumber())
        return;
    const QDateTime now = m_context.now();
    deReceiptDate->setDate(now.date());
    tpReceiptTime->setTime(now.time());

    const Database& db = *m_context.db;
    BindNameComboBox(cbPayUnit, db, NameTable::PayUnit);
    BindNameComboBox(cbPayType, db, NameTable::PayType);
    BindNameComboBox(cbAccountant, db, NameTable::Accountant);
    BindNameComboBox(cbPayee, db, NameTable::Payee);
    BindNameComboBox(cbRemarkMain, db, NameTable::Remark);

    ListTemplatesToComboBox(cbTemplate, m_context.paths);

    const QString ini = m_context.paths.configFile();
    const int filter = ReadIniInteger(kMain, kListFilterKey, 0, ini);
    cbListFilter->setCurrentIndex(filter >= 0 && filter < cbListFilter->count() ? filter : -1);
    const int templateIndex = ReadIniInteger(kMain, kTemplateIndexKey, 0, ini);
    cbTemplate->setCurrentIndex(templateIndex >= 0 && templateIndex < cbTemplate->count() ? templateIndex
                                                                                          : -1);

    InitGrids();
    RefreshReceiptList();
    // Start where the first line is typed.
    sgAdd->setCurrentCell(0, ColProduct);
}

void TfrmPrint::ClearEntry()
{
    const QDateTime now = m_context.now();
    deReceiptDate->setDate(now.date());
    tpReceiptTime->setTime(now.time());
    edtTotalMoney->setText(QStringLiteral("0.00"));
    lblReceiptNO->setText(edtReceiptNO->text());
    cbRemarkMain->setCurrentIndex(-1);
    cbRemarkMain->setEditText(QString());
    m_delegate->finishOpenEditor();
    for (int row = 0; row < kEntryLineCount; ++row)
        clearLine(row);
    sgAdd->setCurrentCell(0, ColQuantity);
}

void TfrmPrint::RefreshReceiptList()
{
    std::optional<std::vector<ReceiptListRow>> rows =
        ListReceipts(*m_context.db, cbListFilter->currentText(), m_context.now());
    if (!rows)
        return;
    const int selected = sgList->currentIndex().isValid() ? sgList->currentIndex().row() : 0;
    const int count = int(rows->size());
    m_listModel->setRows(std::move(*rows));
    gbList->setTitle(QStringLiteral("【收据列表】 总数: ") + QString::number(count));
    if (count > 0) {
        // The same row position stays selected, as far as the list reaches.
        const QModelIndex index =
            m_listProxy->index(std::min(selected, count - 1), ReceiptListModel::ColReceiptNO);
        sgList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }
}

int TfrmPrint::selectedReceiptRow() const
{
    const QModelIndex current = sgList->currentIndex();
    if (!current.isValid())
        return -1;
    const QModelIndex source = m_listProxy->mapToSource(current);
    return source.isValid() ? source.row() : -1;
}

// ---------------------------------------------------------------------------------------------
// Header boxes and the number

void TfrmPrint::imgRefreshPayUnitClick()
{
    BindNameComboBox(cbPayUnit, *m_context.db, NameTable::PayUnit);
}

void TfrmPrint::imgRefreshPayTypeClick()
{
    BindNameComboBox(cbPayType, *m_context.db, NameTable::PayType);
}

void TfrmPrint::imgRefreshAccountantClick()
{
    BindNameComboBox(cbAccountant, *m_context.db, NameTable::Accountant);
}

void TfrmPrint::imgRefreshPayeeClick()
{
    BindNameComboBox(cbPayee, *m_context.db, NameTable::Payee);
}

void TfrmPrint::imgRefreshRemarkMainClick()
{
    BindNameComboBox(cbRemarkMain, *m_context.db, NameTable::Remark);
}

void TfrmPrint::imgCleanClick()
{
    ClearEntry();
}

void TfrmPrint::edtReceiptNOChange()
{
    lblReceiptNO->setText(edtReceiptNO->text());
}

void TfrmPrint::edtReceiptNOClick()
{
    showBuiltNumber();
}

void TfrmPrint::edtReceiptNODblClick()
{
    // The receipt number settings window opens here once it exists.
}

void TfrmPrint::edtTotalMoneyChange()
{
    const Result<double> total = ParseAmount(edtTotalMoney->text());
    if (!total) {
        ShowError(total.error());
        return;
    }
    edtTotalMoneyBig->setText(AmountToCapitals(total.value()));
}

bool TfrmPrint::showBuiltNumber()
{
    const Result<QString> number = BuildReceiptNO(m_context.paths.configFile(), m_context.now().date());
    if (!number) {
        ShowError(number.error());
        return false;
    }
    edtReceiptNO->setText(number.value());
    return true;
}

ReceiptNumbering TfrmPrint::numbering() const
{
    return {m_context.paths.configFile(), m_context.now().date()};
}

ReceiptEntryHeader TfrmPrint::entryHeader() const
{
    ReceiptEntryHeader h;
    h.receiptNO = lblReceiptNO->text();
    h.date = deReceiptDate->date();
    h.time = tpReceiptTime->time();
    h.payUnit = cbPayUnit->currentText();
    h.payType = cbPayType->currentText();
    h.accountant = cbAccountant->currentText();
    h.payee = cbPayee->currentText();
    h.totalText = edtTotalMoney->text();
    h.totalBigText = edtTotalMoneyBig->text();
    h.remark = cbRemarkMain->currentText();
    return h;
}

bool TfrmPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtReceiptNO) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_ignoreNextNumberRelease = true;
            edtReceiptNODblClick();
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (m_ignoreNextNumberRelease)
                m_ignoreNextNumberRelease = false;
            else if (edtReceiptNO->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                edtReceiptNOClick();
        }
    } else if (watched == sgAdd) {
        if (event->type() == QEvent::KeyPress && sgAddKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
        // Keys released in an open editor reach the grid through the editor's hook.
        if (event->type() == QEvent::KeyRelease && !m_delegate->isEditing())
            sgAddKeyUp(static_cast<QKeyEvent*>(event));
    }
    return FormWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The lines and the product picker

QString TfrmPrint::cellText(int row, int column) const
{
    const QTableWidgetItem* item = sgAdd->item(row, column);
    return item ? item->text() : QString();
}

void TfrmPrint::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = sgAdd->item(row, column); item && item->text() != text)
        item->setText(text);
}

EntryLines TfrmPrint::readLines() const
{
    EntryLines lines;
    for (int row = 0; row < kEntryLineCount; ++row) {
        for (int column = ColProduct; column <= ColRemark; ++column)
            lines[size_t(row)].cell(column) = cellText(row, column);
    }
    return lines;
}

void TfrmPrint::clearLine(int row)
{
    for (int column = ColProduct; column <= ColRemark; ++column)
        setCellText(row, column, QString());
}

void TfrmPrint::recalc(int row, int column)
{
    EntryLines lines = readLines();
    const RecalcOutcome outcome = RecalcLineAndTotal(lines, row + 1, column);
    if (row >= 0 && row < kEntryLineCount)
        setCellText(row, ColAmount, lines[size_t(row)].amount);
    if (outcome.status == RecalcOutcome::Status::Updated)
        edtTotalMoney->setText(outcome.totalText);
    else if (outcome.status == RecalcOutcome::Status::Failed)
        ShowError(outcome.error);
}

void TfrmPrint::searchProducts(const QString& text)
{
    m_pickerModel->setProducts(SearchProducts(*m_context.db, text));
    if (m_pickerModel->rowCount() > 0) {
        sgSelectProduct->selectionModel()->setCurrentIndex(
            m_pickerModel->index(0, ProductPickerModel::ColName),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    sgSelectProduct->scrollToTop();
    // As tall as ten rows, shorter when fewer products are found.
    const int rows = std::clamp(m_pickerModel->rowCount(), 1, kPickerVisibleRows);
    sgSelectProduct->resize(kPickerWidth, sgSelectProduct->horizontalHeader()->height() +
                                              kListRowHeight * rows + 2 * sgSelectProduct->frameWidth());
    placePicker();
    sgSelectProduct->show();
    sgSelectProduct->raise();
}

void TfrmPrint::placePicker()
{
    const QModelIndex current = sgAdd->currentIndex();
    if (!current.isValid())
        return;
    const QRect cell = sgAdd->visualRect(current);
    const int height = sgSelectProduct->height();
    QPoint topLeft = sgAdd->viewport()->mapTo(this, cell.bottomLeft() + QPoint(0, 1));
    // Just below the cell; above it when the window ends first.
    if (topLeft.y() + height > this->height())
        topLeft.setY(std::max(0, sgAdd->viewport()->mapTo(this, cell.topLeft()).y() - height - 1));
    topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, width() - kPickerWidth)));
    sgSelectProduct->move(topLeft);
}

void TfrmPrint::takePickedProduct(int pickerRow, bool withRemark)
{
    const int row = sgAdd->currentRow();
    if (!sgSelectProduct->isVisible() || pickerRow < 0 || pickerRow >= m_pickerModel->rowCount() || row < 0)
        return;
    const ProductMatch product = m_pickerModel->product(pickerRow);
    m_delegate->finishOpenEditor();
    setCellText(row, ColProduct, product.name);
    setCellText(row, ColUnit, product.unit);
    setCellText(row, ColQuantity, QStringLiteral("1"));
    setCellText(row, ColPrice, product.priceText());
    setCellText(row, ColAmount, product.priceText());
    if (withRemark)
        setCellText(row, ColRemark, product.remark);
    sgSelectProduct->hide();
    recalc(row, sgAdd->currentColumn());
}

void TfrmPrint::sgAddClickCell(int row, int column)
{
    if (row < 0)
        return;
    if (column == ColProduct)
        searchProducts(cellText(row, column));
    else
        sgSelectProduct->hide();
}

bool TfrmPrint::sgAddKeyDown(QKeyEvent* event)
{
    if (sgAdd->currentColumn() != ColProduct)
        return false;
    if (isEnterKey(event->key())) {
        const QModelIndex picked = sgSelectProduct->currentIndex();
        takePickedProduct(picked.isValid() ? picked.row() : -1, false);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        sgSelectProduct->hide();
        return true;
    }
    return false;
}

void TfrmPrint::sgAddKeyUp(QKeyEvent* event)
{
    if (isEnterKey(event->key()) || event->key() == Qt::Key_Escape)
        return;
    const int row = sgAdd->currentRow();
    const int column = sgAdd->currentColumn();
    if (row < 0)
        return;
    if (column == ColProduct)
        searchProducts(cellText(row, column));
    else if (column == ColQuantity || column == ColPrice)
        recalc(row, column);
}

bool TfrmPrint::editorKey(QWidget* editor, QKeyEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const bool enterOrEsc = isEnterKey(event->key()) || event->key() == Qt::Key_Escape;
        if (!enterOrEsc || sgAdd->currentColumn() != ColProduct)
            return false;
        // What was typed stays in the cell; then the key acts as on the grid.
        m_delegate->finishEditing(editor);
        sgAddKeyDown(event);
        return true;
    }
    sgAddKeyUp(event);
    return false;
}

void TfrmPrint::sgSelectProductClick(const QModelIndex& index)
{
    if (index.isValid())
        takePickedProduct(index.row(), true);
    sgAdd->setFocus();
}

void TfrmPrint::mnCleanSGInputClick()
{
    const int row = sgAdd->currentRow();
    if (row < 0)
        return;
    m_delegate->finishOpenEditor();
    clearLine(row);
    recalc(row, sgAdd->currentColumn());
}

void TfrmPrint::mnCleanSGAllInputClick()
{
    m_delegate->finishOpenEditor();
    for (int row = 0; row < kEntryLineCount; ++row)
        clearLine(row);
    recalc(sgAdd->currentRow(), sgAdd->currentColumn());
}

// ---------------------------------------------------------------------------------------------
// Adding, loading, changing, deleting

void TfrmPrint::showSaveRefusal(const SaveOutcome& outcome)
{
    if (outcome.status == SaveOutcome::Status::DatabaseError)
        ShowError(QStringLiteral("收据没有保存，已输入的内容仍然保留。"));
    else
        ShowError(outcome.message);
}

void TfrmPrint::btnAddClick()
{
    m_delegate->finishOpenEditor();
    const SaveOutcome outcome = AddReceipt(*m_context.db, numbering(), entryHeader(), readLines());
    if (outcome.status != SaveOutcome::Status::Saved) {
        showSaveRefusal(outcome);
        return;
    }
    if (outcome.numberReplaced)
        edtReceiptNO->setText(outcome.receiptNO);
    RefreshReceiptList();
    if (!outcome.advanceError.isEmpty()) {
        ShowError(outcome.advanceError);
        return;
    }
    if (!showBuiltNumber())
        return;
    ClearEntry();
}

void TfrmPrint::btnEditClick()
{
    m_delegate->finishOpenEditor();
    const SaveOutcome outcome =
        EditReceipt(*m_context.db, numbering(), m_loadedReceiptNO, entryHeader(), readLines());
    if (outcome.status != SaveOutcome::Status::Saved) {
        showSaveRefusal(outcome);
        return;
    }
    RefreshReceiptList();
    if (!showBuiltNumber())
        return;
    btnEdit->setEnabled(false);
    m_loadedReceiptNO.clear();
    ClearEntry();
}

bool TfrmPrint::requireAdministrator() const
{
    if (m_context.session.isAdministrator())
        return true;
    ShowTip(m_context.permissionNote ? m_context.permissionNote() : QString());
    return false;
}

void TfrmPrint::LoadSelectedReceipt()
{
    if (!requireAdministrator())
        return;
    const int row = selectedReceiptRow();
    if (row < 0)
        return;
    const ReceiptListRow receipt = m_listModel->receipt(row);
    if (receipt.receiptNO.isEmpty())
        return;
    const QDateTime date = QDateTime::fromString(receipt.receiptDate, kDateTimeFormat);
    if (!date.isValid()) {
        ShowError(QStringLiteral("'%1' is not a valid date and time").arg(receipt.receiptDate));
        return;
    }
    const std::optional<std::vector<StoredLine>> lines = LoadReceiptLines(*m_context.db, receipt.receiptNO);
    if (!lines)
        return;

    btnEdit->setEnabled(true);
    ClearEntry();
    edtReceiptNO->setText(receipt.receiptNO);
    lblReceiptNO->setText(receipt.receiptNO);
    deReceiptDate->setDate(date.date());
    tpReceiptTime->setTime(date.time());
    SetComboBoxItemIndex(cbPayUnit, receipt.payUnit);
    edtTotalMoney->setText(MoneyText(receipt.totalMoney));
    SetComboBoxItemIndex(cbPayType, receipt.payType);
    SetComboBoxItemIndex(cbAccountant, receipt.accountant);
    SetComboBoxItemIndex(cbPayee, receipt.payee);
    SetComboBoxItemIndex(cbRemarkMain, receipt.remark);
    for (int k = 0; k < int(lines->size()) && k < kEntryLineCount; ++k) {
        const StoredLine& line = lines->at(size_t(k));
        setCellText(k, ColProduct, line.product);
        setCellText(k, ColUnit, line.proUnit);
        setCellText(k, ColQuantity, line.num);
        setCellText(k, ColPrice, line.price);
        setCellText(k, ColAmount, line.subTotal);
        setCellText(k, ColRemark, line.remark);
    }
    m_loadedReceiptNO = receipt.receiptNO;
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
    if (!requireAdministrator())
        return;
    const int row = selectedReceiptRow();
    if (row < 0)
        return;
    DeleteReceipt(*m_context.db, m_listModel->receipt(row).receiptNO);
    RefreshReceiptList();
}

void TfrmPrint::mnDeleteAllReceiptClick()
{
    if (!requireAdministrator())
        return;
    if (m_listModel->rowCount() == 0)
        return;
    if (!ShowConfirm(
            QStringLiteral("将删除全部收据，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作")))
        return;
    DeleteReceipts(*m_context.db, m_listModel->receiptNumbers());
    RefreshReceiptList();
}

// ---------------------------------------------------------------------------------------------
// Filter, templates, printing

void TfrmPrint::cbListFilterChange()
{
    RefreshReceiptList();
    WriteIniInteger(kMain, kListFilterKey, cbListFilter->currentIndex(), m_context.paths.configFile());
}

void TfrmPrint::cbTemplateChange()
{
    WriteIniInteger(kMain, kTemplateIndexKey, cbTemplate->currentIndex(), m_context.paths.configFile());
}

void TfrmPrint::cbTemplateDropDown()
{
    ListTemplatesToComboBox(cbTemplate, m_context.paths);
}

void TfrmPrint::PrintSelectedReceipt(bool preview)
{
    // Printing and preview go through the report engine once it is part of the program.
    Q_UNUSED(preview);
}

void TfrmPrint::btnPrintReceiptClick()
{
    PrintSelectedReceipt(false);
}

void TfrmPrint::mnPrintReceiptClick()
{
    PrintSelectedReceipt(false);
}

void TfrmPrint::imgPreviewReceiptClick()
{
    PrintSelectedReceipt(true);
}

void TfrmPrint::mnPreviewReceiptClick()
{
    PrintSelectedReceipt(true);
}

} // namespace lanshi
