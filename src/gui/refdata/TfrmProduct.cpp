/*
 * Builds the product catalogue window on top of TfrmBaseForm. The constructor adds price, code,
 * unit and remark fields, import and export buttons, and a search box above the list, then wires
 * them to slots. FillProductGrid refills the list from SearchProductRows with the trimmed search
 * text, either on Enter or once a single-shot timer fires after typing pauses. Clicking a row
 * copies its fields into the boxes and keeps its ID in m_selectedID. Add and update first read and
 * check the boxes into m_input (CheckInput), then go through storeAfterRounding, which may ask
 * about rounding before calling storeAdded or storeUpdated. An event filter vets every key and
 * paste in the price box, and an import is stored only after its preview dialog is accepted.
 */
#include "gui/refdata/TfrmProduct.h"

#include "gui/refdata/ProductImportDialog.h"
#include "gui/refdata/RefDataModels.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/ComboHelpers.h"
#include "gui/common/FileChooser.h"
#include "gui/common/FormControls.h"
#include "gui/common/PickLists.h"
#include "gui/common/SaveFolder.h"
#include "core/data/Messages.h"
#include "core/refdata/NameLists.h"
#include "core/refdata/ProductSearch.h"
#include "core/text/Blanks.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace lanshi {

namespace {

/// How long typing in the search box pauses before the list is searched again.
constexpr int kSearchPauseMs = 250;


} // namespace

// The new fields go into rows 1 and 2 of the base form's field grid and are parented to m_grpCtrl.
TfrmProduct::TfrmProduct(AppContext& context, QWidget* parent)
    : TfrmBaseForm(context, QStringLiteral("产品管理"), parent)
{
    QWidget* group = m_grpCtrl;
    m_lblPrice = MakeLabel(QStringLiteral("lblPrice"), QStringLiteral("单价:"), group);
    m_edtPrice = new QLineEdit(group);
    m_edtPrice->setObjectName(QStringLiteral("edtPrice"));
    // The filter sends this box's key presses and context-menu requests to eventFilter, which vets
    // typed characters and routes pastes through pastePrice.
    m_edtPrice->installEventFilter(this);
    // A dropped text would pass by the key filter.
    m_edtPrice->setAcceptDrops(false);
    m_lblCode = MakeLabel(QStringLiteral("lblCode"), QStringLiteral("助记码:"), group);
    m_edtCode = new QLineEdit(group);
    m_edtCode->setObjectName(QStringLiteral("edtCode"));
    m_lblUnit = MakeLabel(QStringLiteral("lblUnit"), QStringLiteral("单位:"), group);
    m_cbUnit = MakeComboBox(QStringLiteral("cbUnit"), true, group);
    m_imgRefreshProUnit = MakeImageButton(QStringLiteral("imgRefreshProUnit"), QStyle::SP_BrowserReload, 16,
                                          QStringLiteral("刷新单位列表"), group);
    m_lbl1 = MakeLabel(QStringLiteral("lbl1"), QStringLiteral("备注:"), group);
    m_cbRemark = MakeComboBox(QStringLiteral("cbRemark"), true, group);
    m_imgRefreshRemark = MakeImageButton(QStringLiteral("imgRefreshRemark"), QStyle::SP_BrowserReload, 16,
                                         QStringLiteral("刷新备注列表"), group);

    // Columns: label, box, refresh image | label, box, refresh image.
    QGridLayout* grid = fieldGrid();
    // Price and code each span two columns (1–2 and 4–5), so their boxes line up with the combo
    // box plus refresh button below them.
    grid->addWidget(m_lblPrice, 1, 0, Qt::AlignRight);
    grid->addWidget(m_edtPrice, 1, 1, 1, 2);
    grid->addWidget(m_lblCode, 1, 3, Qt::AlignRight);
    grid->addWidget(m_edtCode, 1, 4, 1, 2);
    grid->addWidget(m_lblUnit, 2, 0, Qt::AlignRight);
    grid->addWidget(m_cbUnit, 2, 1);
    grid->addWidget(m_imgRefreshProUnit, 2, 2);
    grid->addWidget(m_lbl1, 2, 3, Qt::AlignRight);
    grid->addWidget(m_cbRemark, 2, 4);
    grid->addWidget(m_imgRefreshRemark, 2, 5);
    // Only the two box columns stretch, so the labels and refresh buttons keep their natural
    // width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    // Tab runs name, price, code, unit, remark, then 增加, which is the grid's reading order.
    setTabOrder(m_edtName, m_edtPrice);
    setTabOrder(m_edtPrice, m_edtCode);
    setTabOrder(m_edtCode, m_cbUnit);
    setTabOrder(m_cbUnit, m_cbRemark);
    setTabOrder(m_cbRemark, m_btnAdd);

    m_btnImport = addLeadingButton("btnImport", QStringLiteral("导入产品"), "button-import");
    m_btnExport = addLeadingButton("btnExport", QStringLiteral("导出产品"), "button-export");
    // The import and export buttons are chained after m_btnClean, so Tab reaches them last.
    setTabOrder(m_btnClean, m_btnImport);
    setTabOrder(m_btnImport, m_btnExport);

    // The search over name and code: the picker's query, run once typing pauses so that a long
    // catalogue never holds up the keys.
    m_edtSearch = new QLineEdit(m_gbList);
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->setPlaceholderText(QStringLiteral("输入名称或助记码中的文字，列表随输入筛选"));
    m_edtSearch->setClearButtonEnabled(true);
    m_edtSearch->installEventFilter(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(MakeLabel(QStringLiteral("lblSearch"), QStringLiteral("查找产品:"), m_gbList));
    searchRow->addWidget(m_edtSearch, 1);
    // The search row goes in at index 0 of the list group's layout, above the list; the cast
    // relies on that layout being a box layout.
    static_cast<QBoxLayout*>(m_gbList->layout())->insertLayout(0, searchRow);
    m_tmrSearch = new QTimer(this);
    m_tmrSearch->setObjectName(QStringLiteral("tmrSearch"));
    m_tmrSearch->setSingleShot(true);
    m_tmrSearch->setInterval(kSearchPauseMs);
    // Each text change restarts the single-shot timer, so tmrSearchTimer fires only after 250 ms
    // without typing. For example, four letters typed 100 ms apart cause one search, 250 ms after
    // the last letter.
    connect(m_edtSearch, &QLineEdit::textChanged, m_tmrSearch, qOverload<>(&QTimer::start));
    connect(m_tmrSearch, &QTimer::timeout, this, &TfrmProduct::tmrSearchTimer);

    m_model = new ProductListModel(this);
    setListModel(m_model);
    // The title shows zero until FormShow first fills the list.
    m_gbList->setTitle(QStringLiteral("产品列表 （产品总数: 0 ）"));

    connect(m_imgRefreshProUnit, &QToolButton::clicked, this, &TfrmProduct::imgRefreshProUnitClick);
    connect(m_imgRefreshRemark, &QToolButton::clicked, this, &TfrmProduct::imgRefreshRemarkClick);
    connect(m_btnExport, &QPushButton::clicked, this, &TfrmProduct::btnExportClick);
    connect(m_btnImport, &QPushButton::clicked, this, &TfrmProduct::btnImportClick);
}

void TfrmProduct::FormShow()
{
    // The combo boxes and the list are read from the database again each time FormShow runs.
    BindNameComboBox(m_cbUnit, *m_context.db, NameTable::ProductUnit);
    BindNameComboBox(m_cbRemark, *m_context.db, NameTable::Remark);
    FillProductGrid();
}

bool TfrmProduct::FillProductGrid()
{
    // Stopping the timer keeps a pending search from refilling the list a second time when Enter
    // or a store has already called this.
    m_tmrSearch->stop();
    // Because of the trimming, a search of blanks only counts as empty and lists the whole
    // catalogue.
    const QString search = TrimBlanks(m_edtSearch->text());
    Result<std::vector<ProductRow>> rows = SearchProductRows(*m_context.db, search);
    if (!rows) {
        // A failure that was already reported is not shown twice; in both cases the model keeps
        // its old rows.
        if (!rows.failure().reported())
            ShowError(rows.error());
        return false;
    }
    m_model->setRows(std::move(rows).value());
    // The title tells whether the number is the catalogue total or the count of search hits; a
    // search that finds 3 rows gives 查找结果: 3.
    m_gbList->setTitle(search.isEmpty()
                           ? QStringLiteral("产品列表 （产品总数: %1 ）").arg(m_model->rowCount())
                           : QStringLiteral("产品列表 （查找结果: %1 ）").arg(m_model->rowCount()));
    return true;
}

void TfrmProduct::tmrSearchTimer()
{
    FillProductGrid();
}

// Rebinds the unit list from the database, so units added since the window was shown can be picked
// without reopening it.
void TfrmProduct::imgRefreshProUnitClick()
{
    BindNameComboBox(m_cbUnit, *m_context.db, NameTable::ProductUnit);
}

// Same as the unit refresh, for the remark list.
void TfrmProduct::imgRefreshRemarkClick()
{
    BindNameComboBox(m_cbRemark, *m_context.db, NameTable::Remark);
}

bool TfrmProduct::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the search box searches at once; it does not press 增加 as elsewhere in the window.
    if (watched == m_edtSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FillProductGrid();
            return true;
        }
    }
    // Starting from the standard menu keeps its other entries and redirects only paste. Returning
    // true stops the box from also opening its own menu.
    if (watched == m_edtPrice && event->type() == QEvent::ContextMenu) {
        // The box's own menu, with 粘贴 going through the same check as Ctrl+V.
        QMenu* menu = m_edtPrice->createStandardContextMenu();
        menu->setObjectName(QStringLiteral("mnPrice"));
        // popup returns at once, so the menu deletes itself when it closes rather than being freed
        // here.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's 粘贴 is the entry that names the paste keys, in whatever language.
        const QString pasteKeys =
            QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (!action->text().endsWith(pasteKeys))
                continue;
            action->setObjectName(QStringLiteral("actPastePrice"));
            // A disconnect with null receiver and slot drops every connection of triggered,
            // including the box's built-in paste, before pastePrice is connected.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, &TfrmProduct::pastePrice);
        }
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (watched == m_edtPrice && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Paste has to be matched first. edtPriceKeyPress refuses Ctrl with a letter, so Ctrl+V
        // would otherwise be swallowed without pasting anything.
        if (key->matches(QKeySequence::Paste)) {
            pastePrice();
            return true;
        }
        // A refused key is consumed by returning true, so the box never sees it; allowed keys pass
        // to the base filter and then to the box.
        if (!edtPriceKeyPress(key))
            return true;
    }
    return TfrmBaseForm::eventFilter(watched, event);
}

bool TfrmProduct::edtPriceKeyPress(const QKeyEvent* event) const
{
    // The editing keys work as in any box (pasting is checked in pastePrice); other control
    // characters type nothing here.
    for (const QKeySequence::StandardKey editing : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                                    QKeySequence::Undo, QKeySequence::Redo}) {
        // The standard editing shortcuts are checked first because they carry Ctrl and would
        // otherwise hit the Ctrl-letter refusal below.
        if (event->matches(editing))
            return true;
    }
    // Only Ctrl-letter combinations not matched above reach this, for example Ctrl+B.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return false;
    // Backspace is let through; so are keys that type no character (arrows, Home, Delete, Tab,
    // Enter, Esc), which are no concern of the filter.
    const QString text = event->text();
    // Keys with printable text skip this branch. Inside it, a key whose text is a control
    // character passes only if it is one of the keys named.
    if (event->key() == Qt::Key_Backspace || text.isEmpty() || !text.front().isPrint())
        return event->key() == Qt::Key_Backspace || text.isEmpty() || event->key() == Qt::Key_Return ||
               event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab ||
               event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete;
    // A printable key passes only as a single character that PriceKeyAccepted allows after the
    // box's current text. Input that delivers several characters in one event is refused.
    return text.size() == 1 && PriceKeyAccepted(m_edtPrice->text(), text.front());
}

void TfrmProduct::pastePrice()
{
    // The selection is taken out of a copy first, so PastedPriceText judges the clipboard against
    // what the box would hold once the paste replaces it. For example, box 12.50 with .50 selected
    // is checked as 12.
    QString box = m_edtPrice->text();
    if (m_edtPrice->hasSelectedText())
        box.remove(m_edtPrice->selectionStart(), m_edtPrice->selectedText().size());
    // Nothing that could be typed leaves the box as it was, selection and all.
    if (const QString accepted = PastedPriceText(box, QGuiApplication::clipboard()->text()); !accepted.isEmpty())
        m_edtPrice->insert(accepted);
}

bool TfrmProduct::CheckInput()
{
    // The fields are read into m_input before any check. After a refusal, m_input holds the typed
    // code, name, unit and remark but still the old price.
    m_input.code = TrimBlanks(m_edtCode->text());
    m_input.name = TypedName(m_edtName->text());
    m_input.unit = m_cbUnit->currentText();
    m_input.remark = TrimBlanks(m_cbRemark->currentText());
    const QString price = TrimBlanks(m_edtPrice->text());
    // The name is checked before the price, so with both empty only the name hint shows and the
    // name box gets the focus.
    if (m_input.name.isEmpty()) {
        showHint(EmptyNameHint());
        m_edtName->setFocus();
        return false;
    }
    if (price.isEmpty()) {
        showHint(QStringLiteral("提示: 请填写单价！"));
        m_edtPrice->setFocus();
        return false;
    }
    // Rounding is asked about separately in storeAfterRounding, which works from the box's text
    // rather than from this value.
    const Result<double> parsed = ParseProductPrice(price);
    if (!parsed) {
        showHint(parsed.error());
        m_edtPrice->setFocus();
        return false;
    }
    m_input.price = parsed.value();
    return true;
}

// Only code, name and price are cleared; the unit and remark keep their choice for the next
// product.
void TfrmProduct::ClearInput()
{
    m_edtCode->clear();
    m_edtName->clear();
    m_edtPrice->clear();
}

void TfrmProduct::btnAddClick()
{
    beginAction();
    if (!CheckInput())
        return;
    // The lambda captures only this. storeAfterRounding passes the input itself, which is a copy
    // when the question is deferred.
    storeAfterRounding([this](const ProductFields& input) { storeAdded(input); });
}

void TfrmProduct::storeAdded(const ProductFields& input)
{
    // A name already in the catalogue, in any letter case, is refused by the core.
    const AddedName added = AddProduct(*m_context.db, input);
    if (!added.added()) {
        showFailureHint(added.status.failure(), QStringLiteral("提示: 增加失败！"));
        // Only an empty-name refusal moves the focus back to the name box; other refusals leave
        // the focus where it is.
        if (added.refusal == AddedName::Refusal::Empty)
            m_edtName->setFocus();
        return;
    }
    showHint(QStringLiteral("提示: 增加成功！"));
    // The list is refilled with the current search still applied, so a new product that does not
    // match the search does not appear.
    FillProductGrid();
    ClearInput();
}

void TfrmProduct::btnUpdateClick()
{
    beginAction();
    if (!CheckInput())
        return;
    // The ID is copied now because the store may run after a question, and a row click in between
    // could change m_selectedID.
    const std::optional<qint64> id = m_selectedID;
    storeAfterRounding([this, id](const ProductFields& input) { storeUpdated(id, input); });
}

void TfrmProduct::storeUpdated(std::optional<qint64> id, const ProductFields& input)
{
    // If no row was ever clicked there is nothing to update, so a refusal without text is built
    // and the failure hint is shown.
    const Status changed = id ? UpdateProduct(*m_context.db, *id, input) : Status(Failure::refused(QString()));
    if (!changed) {
        showFailureHint(changed.failure(), QStringLiteral("提示: 修改失败！"));
        return;
    }
    showHint(QStringLiteral("提示: 修改成功！"));
    FillProductGrid();
    // The row buttons stay disabled until another row is clicked, but m_selectedID keeps the old
    // ID.
    setRowButtonsEnabled(false);
    ClearInput();
}

void TfrmProduct::storeAfterRounding(const std::function<void(const ProductFields&)>& store)
{
    // An empty notice means the price needs no rounding, and store runs at once with m_input.
    const QString notice = PriceRoundingNotice(TrimBlanks(m_edtPrice->text()));
    if (notice.isEmpty()) {
        store(m_input);
        return;
    }
    // Prices are kept with two decimals; the question waits until the click or key that asked
    // for storing has returned (Enter presses 增加 from inside a key handler).
    RunAfterEvent(this, [this, notice, store, input = m_input] {
        // store receives the input copied when the question was scheduled, not the boxes as they
        // stand when the answer comes.
        if (ShowConfirm(notice + QStringLiteral("（单价只保留两位小数）。\n要按这个单价保存吗？"))) {
            store(input);
            return;
        }
        // On no, nothing is stored and the price is selected so it can be typed again.
        showHint(QStringLiteral("提示: 未保存，请修改单价。"));
        m_edtPrice->setFocus();
        m_edtPrice->selectAll();
    });
}

void TfrmProduct::btnDeleteClick()
{
    beginAction();
    // If no row was ever clicked, a refusal without text is built and the delete hint is shown.
    const Status deleted =
        m_selectedID ? DeleteProduct(*m_context.db, *m_selectedID) : Status(Failure::refused(QString()));
    if (!deleted) {
        showFailureHint(deleted.failure(), QStringLiteral("提示: 删除失败！"));
        return;
    }
    showHint(QStringLiteral("提示: 删除成功！"));
    FillProductGrid();
    setRowButtonsEnabled(false);
    ClearInput();
}

void TfrmProduct::btnCleanClick()
{
    ClearInput();
}

void TfrmProduct::sgListClick()
{
    // A negative row means there is no current row, and nothing changes.
    const int row = currentModelRow();
    if (row < 0)
        return;
    const ProductRow& clicked = m_model->row(row);
    m_selectedID = clicked.id;
    // m_input takes the row's fields as well, so it matches the boxes until the next CheckInput.
    m_input = clicked.fields;
    m_edtCode->setText(clicked.fields.code);
    m_edtName->setText(clicked.fields.name);
    // The box gets the row's priceText, the list's formatted text, rather than its stored number.
    m_edtPrice->setText(clicked.priceText);
    SetComboBoxItemIndex(m_cbUnit, clicked.fields.unit);
    SetComboBoxItemIndex(m_cbRemark, clicked.fields.remark);
    setRowButtonsEnabled(true);
}

void TfrmProduct::btnExportClick()
{
    beginAction();
    // The config file holds the remembered folder, which is read for the proposed file and written
    // after a successful export.
    const QString ini = m_context.paths.configFile();
    const QString file = fileChooser().saveFileName(
        this, QStringLiteral("导出产品"),
        ProposedSaveFile(ini, Settings::ProductFileFolder, QStringLiteral("产品列表"), QStringLiteral("xlsx")),
        QStringLiteral("Excel工作簿 (*.xlsx)"), QStringLiteral("xlsx"));
    // An empty or blank path is taken as no choice, and nothing happens.
    if (file.trimmed().isEmpty())
        return;
    // The wait cursor is restored straight after the call, before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<int> written = ExportProductsXlsx(*m_context.db, file);
    QApplication::restoreOverrideCursor();
    if (!written) {
        showHint(QStringLiteral("提示: 导出失败！"));
        if (!written.failure().reported())
            ShowError(QStringLiteral("导出产品失败：") + written.error());
        return;
    }
    showHint(QStringLiteral("提示: 导出成功！"));
    // A folder that cannot be remembered only means the next export starts elsewhere.
    (void)RememberSaveFolder(ini, Settings::ProductFileFolder, file);
    // written holds the number of products exported; 120 gives 已把120个产品导出到文件.
    ShowDone(QStringLiteral("已把%1个产品导出到文件：\n%2")
                 .arg(written.value())
                 .arg(QDir::toNativeSeparators(file)));
}

void TfrmProduct::btnImportClick()
{
    beginAction();
    const QString ini = m_context.paths.configFile();
    const QString file = fileChooser().openFileName(
        this, QStringLiteral("导入产品"),
        QFileInfo(ProposedSaveFile(ini, Settings::ProductFileFolder, QString(), QStringLiteral("xlsx"))).absolutePath(),
        QStringLiteral("表格文件 (*.xlsx *.csv);;Excel工作簿 (*.xlsx);;CSV文件 (*.csv);;所有文件 (*)"),
        QString());
    if (file.trimmed().isEmpty())
        return;
    (void)RememberSaveFolder(ini, Settings::ProductFileFolder, file);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<ProductImportPlan> plan = ReadProductImport(*m_context.db, file);
    QApplication::restoreOverrideCursor();
    if (!plan) {
        showHint(QStringLiteral("提示: 导入失败！"));
        if (!plan.failure().reported())
            ShowError(QStringLiteral("无法导入产品，产品列表没有任何改动。\n") + plan.error());
        return;
    }
    // The preview is modal to this window but does not block the event loop: the window's tests
    // and the clerk answer it alike.
    auto* preview = new ProductImportDialog(std::move(plan).value(), this);
    // The preview frees itself once closed, and its plan and existing are read inside the accepted
    // handler.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(preview, &QDialog::accepted, this,
            [this, preview] { importAccepted(preview->plan(), preview->existing()); });
    // open shows the dialog modal to this window and returns at once, so btnImportClick ends
    // before any answer is given.
    preview->open();
}

void TfrmProduct::importAccepted(const ProductImportPlan& plan, ExistingProducts existing)
{
    beginAction();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result<ProductImportOutcome> stored = ImportProducts(*m_context.db, plan, existing);
    QApplication::restoreOverrideCursor();
    if (!stored) {
        showHint(QStringLiteral("提示: 导入失败！"));
        if (!stored.failure().reported())
            ShowError(QStringLiteral("导入产品失败，产品列表没有任何改动。\n") + stored.error());
        return;
    }
    // The list is refilled first, so the count in its title is already up to date when the summary
    // shows.
    FillProductGrid();
    const ProductImportOutcome& done = stored.value();
    showHint(QStringLiteral("提示: 导入成功！"));
    // Parts that are zero are left out. Added 5, updated 0, skipped 2 and refused 1 give
    // 导入完成：新增5个产品，跳过已有同名产品2个，有问题未导入1行。
    QString text = QStringLiteral("导入完成：新增%1个产品").arg(done.added);
    if (done.updated > 0)
        text += QStringLiteral("，更新%1个").arg(done.updated);
    if (done.skipped > 0)
        text += QStringLiteral("，跳过已有同名产品%1个").arg(done.skipped);
    // Refused rows are counted from the accepted plan rather than from the stored outcome.
    if (const int refused = plan.count(ImportAction::Refused); refused > 0)
        text += QStringLiteral("，有问题未导入%1行").arg(refused);
    ShowDone(text + QStringLiteral("。"));
}

} // namespace lanshi
