/*
 * A fixed table of kEntryLineCount receipt lines, edited through an EntryLineDelegate, with a
 * product picker list floating in pickerHost. The cell texts live in QTableWidgetItems; lineAt and
 * showLine convert between a row and an EntryLine through CellOf. Keys on the grid itself reach
 * eventFilter, and keys inside an open editor reach editorKey through the delegate's hook. Both
 * paths lead to sgAddKeyDown and sgAddKeyUp: Enter moves between cells, the name column searches
 * and picks products, and quantity and price recompute their line. recalc keeps the amounts, the
 * total (totalChanged) and the hint (hintChanged) current. The delegate starts with no name
 * providers, so its drop-downs stay empty until setSources supplies them.
 */
#include "gui/receipts/EntryLineGrid.h"
#include "gui/common/ListView.h"

#include "gui/receipts/EntryColumns.h"
#include "gui/receipts/EntryLineDelegate.h"
#include "gui/receipts/ProductPickerModel.h"
#include "core/money/Money.h"
#include "core/receipts/ReceiptEntry.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace lanshi {

namespace {

constexpr int kLineRowHeight = 24;
constexpr int kPickerRowHeight = 24;
constexpr int kPickerWidth = 660;
// The picker never grows taller than this many product rows.
constexpr int kPickerVisibleRows = 10;

struct EntryColumnInfo {
    const char16_t* header;
    int width;
};

// Indexed by EntryColumn. The headers also name the column in the refused-number hint.
constexpr EntryColumnInfo kEntryColumns[EntryColumnCount] = {
    {u"序号", 45},  {u"名称及规格", 350}, {u"单位", 130},     {u"数量", 130},
    {u"单价", 130}, {u"金额", 130},       {u"明细备注", 200},
};

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QAction* makeAction(QMenu* menu, const QString& name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

} // namespace

EntryLineGrid::EntryLineGrid(QWidget* pickerHost, QWidget* parent)
    : QTableWidget(kEntryLineCount, EntryColumnCount, parent), m_pickerHost(pickerHost)
{
    setObjectName(QStringLiteral("sgAdd"));
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kLineRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing starts editing at once; a click on a selected cell would only open the editor after the
    // double-click time and swallow what is typed meanwhile.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Four lines at least in view, whatever the screen.
    setMinimumHeight(kLineRowHeight * 5);

    fillLineCells();

    m_delegate = new EntryLineDelegate({}, {}, this);
    // Keys in any open editor go through editorKey before the editor sees them.
    m_delegate->setKeyHook([this](QWidget* editor, QKeyEvent* event) { return editorKey(editor, event); });
    setItemDelegate(m_delegate);
    // The grid filters its own events, so key presses reach sgAddKeyDown before QTableWidget
    // handles them.
    installEventFilter(this);

    // placePicker maps into pickerHost and reads its size, so pickerHost must be a valid widget
    // that is an ancestor of the grid.
    buildPicker(pickerHost);

    m_pmAdd = new QMenu(this);
    m_pmAdd->setObjectName(QStringLiteral("pmAdd"));
    connect(makeAction(m_pmAdd, QStringLiteral("mnCleanSGInput"), QStringLiteral("清空选中行数据(&D)")),
            &QAction::triggered, this, &EntryLineGrid::mnCleanSGInputClick);
    connect(makeAction(m_pmAdd, QStringLiteral("mnCleanSGAllInput"), QStringLiteral("清空所有行数据(&C)")),
            &QAction::triggered, this, &EntryLineGrid::mnCleanSGAllInputClick);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_pmAdd->popup(viewport()->mapToGlobal(pos)); });

    // What a number box did not take is said under the lines until the next change of a cell.
    connect(m_delegate, &EntryLineDelegate::numberRefused, this, [this](int row, int column, const QString& refused) {
        // Row r is line r + 1. For example, a refused "a" in the quantity cell gives
        // "数量只能填写数字，“a”没有填入。".
        m_refusedHint = AtLine(row + 1, QStringLiteral("%1只能填写数字，“%2”没有填入。")
                                            .arg(QString::fromUtf16(kEntryColumns[column].header), refused));
        // The refused text never reached the cell, so only the total and the hint are refreshed;
        // the line is not recomputed.
        recalc(row, false);
    });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* changed) {
        // Amounts are written by recalc, not typed, so a change of 金额 leaves the hint in place.
        if (!m_refusedHint.isEmpty() && changed->column() != ColAmount)
            m_refusedHint.clear();
    });
    connect(this, &QTableWidget::cellClicked, this, &EntryLineGrid::sgAddClickCell);
    // Tab, an arrow or a click that leaves the name column closes the picker; so does the focus
    // going anywhere outside the lines (the picker itself never takes it).
    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int column) {
        if (column != ColProduct)
            hidePicker();
        // Moving to any other cell drops the refused-number hint; the next recalc no longer shows
        // it.
        m_refusedHint.clear();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null new focus, for example when the application loses focus, leaves the picker as it
        // is.
        if (now && now != this && !isAncestorOf(now))
            hidePicker();
    });
}

// Every line with its number; 金额 is worked out, never typed.
void EntryLineGrid::fillLineCells()
{
    QStringList headers;
    for (const EntryColumnInfo& column : kEntryColumns)
        headers << QString::fromUtf16(column.header);
    setHorizontalHeaderLabels(headers);
    for (int column = 0; column < EntryColumnCount; ++column)
        setColumnWidth(column, kEntryColumns[column].width);
    for (int row = 0; row < kEntryLineCount; ++row) {
        for (int column = 0; column < EntryColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (column == ColLineNo) {
                // Line numbers can be neither selected nor edited; their background matches the
                // buttons.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(palette().button());
                item->setText(QString::number(row + 1));
            } else if (column == ColAmount) {
                // 金额 can be selected but not edited.
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            }
            setItem(row, column, item);
        }
    }
}

// The product picker floats over the window (pickerHost), below the name being typed.
void EntryLineGrid::buildPicker(QWidget* pickerHost)
{
    m_pickerModel = new ProductPickerModel(this);
    m_sgSelectProduct = MakeListView(QStringLiteral("sgSelectProduct"), m_pickerModel,
                                     {.rowHeight = kPickerRowHeight, .sortable = false, .stretchLast = true},
                                     pickerHost);
    m_sgSelectProduct->setToolTip(QStringLiteral("↑↓: 选择产品  回车: 确定  ESC: 关闭"));
    // The keyboard stays in the line being typed.
    m_sgSelectProduct->setFocusPolicy(Qt::NoFocus);
    m_sgSelectProduct->setAlternatingRowColors(false);
    m_sgSelectProduct->setFrameShape(QFrame::Box);
    // The first size allows ten rows, one more row for the header and 4 px of frame.
    // searchProducts resizes the list to the real header and frame.
    m_sgSelectProduct->resize(kPickerWidth, kPickerRowHeight * (kPickerVisibleRows + 1) + 4);
    m_pickerModel->applyColumnWidths(m_sgSelectProduct);
    m_sgSelectProduct->hide();
    connect(m_sgSelectProduct, &QTableView::clicked, this, &EntryLineGrid::sgSelectProductClick);
}

EntryLineGrid::~EntryLineGrid() = default;

void EntryLineGrid::setSources(ProductPageReader products, NamesProvider unitNames,
                               NamesProvider remarkNames)
{
    m_pickerModel->setReader(std::move(products));
    m_delegate->setNameProviders(std::move(unitNames), std::move(remarkNames));
}

// ---------------------------------------------------------------------------------------------
// The lines

QString EntryLineGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    // A missing item reads as empty text.
    return it ? it->text() : QString();
}

void EntryLineGrid::setCellText(int row, int column, const QString& text)
{
    // Unchanged text is not written, so no itemChanged fires and no refused-number hint is
    // cleared.
    if (QTableWidgetItem* it = item(row, column); it && it->text() != text)
        it->setText(text);
}

EntryLine EntryLineGrid::lineAt(int row) const
{
    EntryLine line;
    for (int column = ColProduct; column <= ColRemark; ++column)
        CellOf(line, column) = cellText(row, column);
    return line;
}

void EntryLineGrid::showLine(int row, const EntryLine& line)
{
    // Copied because CellOf needs a non-const line.
    EntryLine copy = line;
    for (int column = ColProduct; column <= ColRemark; ++column)
        setCellText(row, column, CellOf(copy, column));
}

EntryLines EntryLineGrid::lines() const
{
    EntryLines lines;
    for (int row = 0; row < kEntryLineCount; ++row)
        lines[size_t(row)] = lineAt(row);
    return lines;
}

void EntryLineGrid::setLines(const EntryLines& lines)
{
    // The open editor's text is committed and the editor closed first. Otherwise the still-open
    // editor could later write its text back over the new line.
    finishEditing();
    for (int row = 0; row < kEntryLineCount; ++row)
        showLine(row, lines[size_t(row)]);
    // Row -1 recomputes no line, only the total and the hint.
    recalc(-1, false);
}

void EntryLineGrid::clearLines()
{
    setLines(EntryLines{});
    // The cursor returns to the first line's 数量 cell.
    setCurrentCell(0, ColQuantity);
}

void EntryLineGrid::finishEditing()
{
    m_delegate->finishOpenEditor();
}

void EntryLineGrid::recalc(int row, bool lineToo)
{
    QString hint;
    // With lineToo false or a row out of range, only the total and the hint are refreshed.
    if (lineToo && row >= 0 && row < kEntryLineCount) {
        EntryLine line = lineAt(row);
        const Result<LineAmount> amount = RecalcLine(line);
        if (!amount)
            hint = AtLine(row + 1, amount.error());
        // Computed, or emptied because it cannot be: the total never counts an amount from before.
        setCellText(row, ColAmount, line.amount);
    }
    // The hint is chosen in this order: the line's error, then the total's error, then the
    // refused-number text. hintChanged fires only when the hint differs from the last one.
    const Result<QString> total = EntryTotal(lines());
    if (total)
        emit totalChanged(total.value());
    else if (hint.isEmpty())
        hint = total.error();
    if (hint.isEmpty())
        hint = m_refusedHint;
    if (hint != m_hint) {
        m_hint = hint;
        emit hintChanged(hint);
    }
}

void EntryLineGrid::mnCleanSGInputClick()
{
    const int row = currentRow();
    // With no current cell, nothing is cleared.
    if (row < 0)
        return;
    finishEditing();
    showLine(row, EntryLine{});
    recalc(row, false);
}

void EntryLineGrid::mnCleanSGAllInputClick()
{
    setLines(EntryLines{});
}

// ---------------------------------------------------------------------------------------------
// The product picker

void EntryLineGrid::searchProducts(const QString& text)
{
    // An empty name is searched too; if no products match, the picker hides.
    m_pickerModel->search(text);
    if (m_pickerModel->rowCount() == 0) {
        // Nothing matches: no empty list left hanging over the next lines.
        hidePicker();
        return;
    }
    // The first match becomes current, so Enter takes it at once.
    m_sgSelectProduct->selectionModel()->setCurrentIndex(m_pickerModel->index(0, ProductPickerModel::ColName),
                                                         QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    m_sgSelectProduct->scrollToTop();
    // As tall as ten rows, shorter when fewer products are found.
    const int rows = std::min(m_pickerModel->rowCount(), kPickerVisibleRows);
    // For example, with a 24 px header, three matches and a 1 px frame: 24 + 3 × 24 + 2 = 98 px.
    m_sgSelectProduct->resize(kPickerWidth, m_sgSelectProduct->horizontalHeader()->height() +
                                                kPickerRowHeight * rows +
                                                2 * m_sgSelectProduct->frameWidth());
    // Placed after resizing, because placePicker uses the new height.
    placePicker();
    m_sgSelectProduct->show();
    m_sgSelectProduct->raise();
}

void EntryLineGrid::placePicker()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QRect cell = visualRect(current);
    const int height = m_sgSelectProduct->height();
    // One pixel below the cell's bottom edge, mapped from the viewport into pickerHost.
    QPoint topLeft = viewport()->mapTo(m_pickerHost, cell.bottomLeft() + QPoint(0, 1));
    // Just below the cell; above it when the window ends first.
    if (topLeft.y() + height > m_pickerHost->height())
        topLeft.setY(std::max(0, viewport()->mapTo(m_pickerHost, cell.topLeft()).y() - height - 1));
    // Kept inside the host horizontally; a host narrower than the picker puts it at x = 0.
    topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, m_pickerHost->width() - kPickerWidth)));
    m_sgSelectProduct->move(topLeft);
}

void EntryLineGrid::hidePicker()
{
    m_sgSelectProduct->hide();
}

bool EntryLineGrid::movePicker(int steps)
{
    // Returning false leaves Up or Down to the editor.
    if (!m_sgSelectProduct->isVisible() || m_pickerModel->rowCount() == 0)
        return false;
    const QModelIndex current = m_sgSelectProduct->currentIndex();
    // With no current product, row 0 counts as the current one.
    const int wanted = (current.isValid() ? current.row() : 0) + steps;
    // ↓ on the last product read reads the next page, if there is one.
    if (wanted >= m_pickerModel->rowCount() && m_pickerModel->canFetchMore({}))
        m_pickerModel->fetchMore({});
    // The clamp keeps ↑ on the first product and ↓ on the last product when no page is left.
    const int row = std::clamp(wanted, 0, m_pickerModel->rowCount() - 1);
    const QModelIndex next = m_pickerModel->index(row, ProductPickerModel::ColName);
    m_sgSelectProduct->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
    m_sgSelectProduct->scrollTo(next);
    return true;
}

void EntryLineGrid::takePickedProduct(int pickerRow, bool withRemark)
{
    const int row = currentRow();
    // Nothing happens when the picker is hidden (for example after Escape), when the product row
    // is out of range or when there is no current line.
    if (!m_sgSelectProduct->isVisible() || pickerRow < 0 || pickerRow >= m_pickerModel->rowCount() || row < 0)
        return;
    // The typed name is committed and the editor closed before the product's data replaces the
    // line.
    finishEditing();
    EntryLine line = lineAt(row);
    // A click passes withRemark as true; Enter passes false.
    FillLineWithProduct(line, m_pickerModel->product(pickerRow), withRemark);
    showLine(row, line);
    hidePicker();
    recalc(row, false);
}

void EntryLineGrid::sgAddClickCell(int row, int column)
{
    if (row < 0)
        return;
    if (column == ColProduct)
        searchProducts(cellText(row, column));
    else
        hidePicker();
}

void EntryLineGrid::sgSelectProductClick(const QModelIndex& index)
{
    if (index.isValid())
        takePickedProduct(index.row(), true);
    // The picker never takes the focus. The focus goes back to the grid, whose editor
    // takePickedProduct has closed.
    setFocus();
}

// ---------------------------------------------------------------------------------------------
// Keys

void EntryLineGrid::moveOnAfterEnter()
{
    const int row = currentRow();
    const int column = currentColumn();
    if (row < 0)
        return;
    // name → 数量 → 单价 → the next line's name; the unit leads to 数量, the remark to the next line.
    if (column == ColUnit || column == ColQuantity)
        setCurrentCell(row, column == ColUnit ? ColQuantity : ColPrice);
    else if (row + 1 < kEntryLineCount)
        setCurrentCell(row + 1, ColProduct);
}

bool EntryLineGrid::sgAddKeyDown(QKeyEvent* event)
{
    // Outside the name column, only Enter is handled here, and only while a cell is current.
    if (currentColumn() != ColProduct) {
        if (!isEnterKey(event->key()) || currentRow() < 0)
            return false;
        moveOnAfterEnter();
        return true;
    }
    if (isEnterKey(event->key())) {
        const QModelIndex picked = m_sgSelectProduct->currentIndex();
        // With no product current in the picker, -1 makes takePickedProduct do nothing, but Enter
        // is still consumed.
        takePickedProduct(picked.isValid() ? picked.row() : -1, false);
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        hidePicker();
        return true;
    }
    return false;
}

void EntryLineGrid::sgAddKeyUp(QKeyEvent* event)
{
    const int key = event->key();
    // These keys act when pressed, so their release does nothing here.
    if (isEnterKey(key) || key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return;
    const int row = currentRow();
    const int column = currentColumn();
    if (row < 0)
        return;
    if (column == ColProduct) {
        // While a name is typed, Up and Down move the picker's choice; they do not search again.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_delegate->isEditing())
            return;
        // Every other key released searches again, including keys that change nothing, such as
        // Shift.
        searchProducts(cellText(row, column));
    } else if (column == ColQuantity || column == ColPrice) {
        // The cell already holds the typed text, because the delegate commits each keystroke, so
        // the line's amount can be recomputed now.
        recalc(row, true);
    }
}

bool EntryLineGrid::editorKey(QWidget* editor, QKeyEvent* event)
{
    // The grid's current column is the column of the open editor.
    const bool productColumn = currentColumn() == ColProduct;
    if (event->type() == QEvent::KeyPress) {
        const int key = event->key();
        if (productColumn && (key == Qt::Key_Up || key == Qt::Key_Down))
            return movePicker(key == Qt::Key_Up ? -1 : 1);
        if (isEnterKey(key) && !productColumn) {
            // Outside the name column, Enter commits and closes the editor and then moves on, as
            // on the grid.
            m_delegate->finishEditing(editor);
            moveOnAfterEnter();
            return true;
        }
        const bool enterOrEsc = isEnterKey(key) || key == Qt::Key_Escape;
        if (!enterOrEsc || !productColumn)
            return false;
        // What was typed stays in the cell; then the key acts as on the grid.
        m_delegate->finishEditing(editor);
        // The result is ignored: the key has been consumed either way.
        sgAddKeyDown(event);
        return true;
    }
    // Releases go to sgAddKeyUp and then on to the editor.
    sgAddKeyUp(event);
    return false;
}

bool EntryLineGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::KeyPress) {
            // Presses that sgAddKeyDown handled never reach QTableWidget.
            if (sgAddKeyDown(static_cast<QKeyEvent*>(event)))
                return true;
        }
        // Keys released in an open editor reach the grid through the editor's hook.
        if (event->type() == QEvent::KeyRelease && !m_delegate->isEditing())
            sgAddKeyUp(static_cast<QKeyEvent*>(event));
    }
    return QTableWidget::eventFilter(watched, event);
}

} // namespace lanshi
