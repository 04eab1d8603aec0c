/*
 * GUI tests for the receipt window: typing lines, choosing products, storing, loading, voiding,
 * deleting, listing and printing receipts. init gives each test a fresh folder, database and
 * number settings. openWindow then builds the window on an AppContext whose clock reads m_now, so
 * a test can move time while the window is open. The helpers drive the window with simulated
 * clicks and keys, then compare widgets, stored rows, settings and the messages caught by the
 * recording sink. Some tests swap that sink for message boxes closed by MessageBoxCloser. cleanup
 * drops the window before the context, database and folder it depends on.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestChooser.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/auth/Permissions.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Transaction.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/refdata/ProductSearch.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/common/MessageBoxSink.h"
#include "gui/receipts/TfrmPrint.h"
#include "gui/report/TfrmPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;
using namespace lanshi::test;

namespace {
// The fixed moment every test starts at. The built receipt numbers take their date part from it,
// so a number shown on this day reads A + 150913 + the begin number.
const QDateTime kNow(QDate(2015, 9, 13), QTime(14, 5, 9));
// Column indices of the entry grid. Column 0 holds the line number, so Product starts at 1 and
// each name below takes the next index.
enum Line { Product = 1, Unit, Quantity, Price, Amount, Remark };
} // namespace

// Each private slot is one Qt Test case, run with init before it and cleanup after it. The _data
// slots feed rows to the case of the same name.
class TestFrmPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formShow_fillsHeaderBoxesNumberTemplatesAndList();
    void formShow_filterPositionOutOfRange_listsNothing();
    void clerkTypesReceipt_linesInRows2And5_areStored();
    void picker_escHidesIt_andEnterWithoutPickerTakesNothing();
    void zeroTotal_isRefusedWithTheMessage();
    void emptiedPrice_leavesNoAmount_andTheSaveSaysItIsMissing();
    void takenNumber_isSkippedWhenShown_soTheNumberShownIsStored();
    void loadedNumberAddedAgain_isStoredUnderANewNumber_andTheBoxSaysSo();
    void untouchedDateTimeAndNumber_areTakenWhenStored_data();
    void untouchedDateTimeAndNumber_areTakenWhenStored();
    void fullWidthDigits_areTyped_lettersGiveTheHint();
    void enter_movesOnFromCellToCell();
    void realBoxes_deleteSelected_asksNamingTheReceipt();
    void realBoxes_void_asksAReason_escVoidsNothing_voidedIsMarkedAndCannotBeLoaded();
    void loadEditStore_keepsNumberAndReplacesLines();
    void loadThenNewNumber_storesANewReceiptAndKeepsTheLoadedOne();
    void normalUser_isRefusedLoadingAndDeleting();
    void deleteAll_underToday_leavesOlderReceipts();
    void deleteSelected_asksFirst_andNoKeepsIt();
    void listThatCannotBeRead_saysSoOnceAfterTheEvent();
    void clearingMenus_emptyLinesAndRecomputeTotal();
    void listFilterChoice_isWrittenAndListed();
    void templateDropDown_listsAgainAndKeepsTheChoice();
    void refreshImages_readTheNamesAgain();
    void cleanImage_emptiesLinesAndRemarkOnly();
    void numberThatCannotBeBuilt_stopsTheShow();
    void beginNumberThatCannotAdvance_keepsTheStoredEntry();
    void settingsThatCannotBeWritten_doNotStopAdding();
    void numberField_click_buildsTheNumberAgain();
    void listHeaderClick_sortsAmountsAsNumbers_andActsOnTheRowShown();
    void longNames_stillFitASmallScreen();
    void smallScreen_eightLinesAndEightReceiptsInView_data();
    void smallScreen_eightLinesAndEightReceiptsInView();
    void partialNumbers_showNoAmount_andTheTotalLeavesTheLineOut();
    void realBoxes_typingMinusThenSaving_namesTheLineAndKeepsTheEntry();
    void realBoxes_deleteAllAnsweredByEnter_deletesNothing();
    void save_namesEveryBadLine_andRefusesALineWithoutAmount();
    void save_zeroAmountLine_saysTheAmountIsZero_data();
    void save_zeroAmountLine_saysTheAmountIsZero();
    void picker_upDownChooseWhileTyping_tabAndLeavingCloseIt();
    void picker_readsAPageAndTheNextAsItScrolls();
    void selection_followsTheStoredReceipt_afterAddStoreAndSort();
    void normalUserAfterSwitch_cannotStoreALoadedReceipt();
    void addThenPrint_printsTheReceiptJustAddedOnTheTemplatesPage();
    void printRefusals_data();
    void printRefusals();
    void preview_opensTheSelectedReceiptsPages();
    void realBoxes_printWithoutSelection_saysSoAndPrintsNothing();
    void capitalsForm_standardChosen_isWhatANewReceiptStores();
    void copyNames_givesOneCopyPerName();
    void realBoxes_amountBeyondTheDigitBoxes_isStoredWithAWarning_andPrintingAsksFirst();

private:
    // The power string becomes the session's role. The default is the administrator role, and
    // tests pass the normal-user string to check refusals.
    void openWindow(const QString& power = QStringLiteral("管理员"));
    template <typename T> T* find(const QString& name) const
    {
        // qFatal stops the whole run rather than failing one case, because a renamed control would
        // make every later step meaningless.
        T* w = m_window->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    // The entry grid, the product picker shown under the name cell, and the receipt list are
    // looked up by object name each time, so they always reflect the current window.
    QTableWidget* grid() const { return find<QTableWidget>("sgAdd"); }
    QTableView* picker() const { return find<QTableView>("sgSelectProduct"); }
    QTableView* list() const { return find<QTableView>("sgList"); }
    // Lines are counted from 1 as the clerk sees them, so row = line - 1. The item must exist,
    // which holds for all 40 grid rows after the form is shown.
    QString cell(int line, int column) const { return grid()->item(line - 1, column)->text(); }
    void clickCell(int line, int column);
    void type(const QString& text);
    void clickNumberField();
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Fills one line the way a clerk would. It types the name, closes the picker with Esc so the
    // typed name stays, types the quantity, tabs to the price, then tabs again so the price is
    // committed and the amount computed.
    void typeLine(int line, const QString& product, const QString& qty, const QString& price);
    // Inserts a receipt straight into the tables, bypassing the window, with fixed header texts
    // and a total of 12.5. Each product becomes a detail line of 5 × 2.5 = 12.5, with [index]
    // counting from 1.
    void storeReceipt(const QString& number, const QString& date, const QStringList& products = {"p"});
    QStringList column(const QString& sql) const { return m_db->GetStringList(sql); }
    // Reads the begin number the next receipt will use. "?" stands in for a read that fails, so a
    // comparison then shows a plain mismatch.
    QString beginNumber() const { return ReadReceiptBeginNum(m_db.get(), m_folder->config()).valueOr("?"); }
    void doubleClickListRow(int row);
    // Only Tip messages are kept, so refusal tests can ignore confirmations and errors recorded in
    // the same sink.
    QStringList tips() const;
    /// The listing tests make a template folder of their own files.
    void removeShippedTemplates() const
    {
        // Clearing the shipped .fr3 files lets a test count and order exactly the templates it
        // creates.
        QDir dir(m_folder->paths().templateDir());
        for (const QString& name : dir.entryList({"*.fr3"}, QDir::Files))
            QVERIFY(dir.remove(name));
    }

    // Owns the temporary program folder: database file, Config.ini and template directory. It is
    // released last of the database-related members because the database file lives inside it.
    std::unique_ptr<TestFolder> m_folder;
    // Opened on the folder's database file in init. openWindow hands the raw pointer to the
    // context, so the database must outlive the window.
    std::unique_ptr<Database> m_db;
    // Holds the paths, database, session and clock the window reads. A test may change session
    // after opening to act as another user.
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TfrmPrint> m_window;
    // Catches each message the window raises, with kind and text. confirmAnswer decides how a
    // Confirm is answered. Tests that want real boxes reset it first.
    std::unique_ptr<RecordingSink> m_sink;
    // Stands in for the print dialog. It counts how often one is offered, records the page size
    // and copies offered, and prints to printToFile when that is set.
    std::unique_ptr<TestChooser> m_chooser;
    /// The window's clock; a test moves it.
    QDateTime m_now = kNow;
};

namespace {
QString pdfText(const QString& pdf)
{
    // Runs pdftotext with -layout and writes the text to standard output ("-"). It waits up to 30
    // s and returns the output decoded as UTF-8. pdftotext ends each page with a form feed, which
    // the copy tests count. If the tool cannot start, the result is empty.
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

void TestFrmPrint::init()
{
    // A new sink, chooser, clock and folder are made for each test, so nothing recorded or stored
    // leaks from one case into the next.
    m_sink = std::make_unique<RecordingSink>();
    m_chooser = std::make_unique<TestChooser>();
    m_now = kNow;
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // The number settings: custom prefix A, date part on (-1 reads as true, as the numbers built
    // below show), and begin number 0000001. On kNow this builds A1509130000001.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "A", m_folder->config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "-1", m_folder->config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "0000001", m_folder->config()));
}

void TestFrmPrint::cleanup()
{
    // The order matters. The window holds a reference to the context and the context holds the
    // database pointer, so each is dropped before what it points to. The folder goes after the
    // database that keeps its file open.
    m_window.reset();
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
    m_chooser.reset();
}

void TestFrmPrint::initTestCase()
{
    // Applied once for the whole run, so the size checks measure the same fonts and style sheet
    // the program uses.
    ApplyAppStyle(*qApp); // the program's fonts and style sheet decide the sizes
}

void TestFrmPrint::openWindow(const QString& power)
{
    // The clock lambda reads m_now on each call rather than a copy, so changing m_now after this
    // line moves the window's time.
    m_context = std::make_unique<AppContext>(
        AppContext{m_folder->paths(), m_db.get(), Session{"clerk", power}, [this] { return m_now; }});
    m_window = std::make_unique<TfrmPrint>(*m_context);
    // A fixed size keeps cell positions and the picker's place the same for every test. The
    // small-screen tests resize afterwards.
    m_window->resize(1400, 900);
    m_window->show();
    // Simulated keys go to the focused widget of the active window. Waiting for activation keeps
    // the first key from being lost.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // formShown reports that the show handler ran to its end. Tests that expect a refused show
    // still pass this check, since the error goes through the sink.
    QVERIFY(m_window->formShown());
}

void TestFrmPrint::clickCell(int line, int column)
{
    // Converts the 1-based line to the 0-based row that ClickCell expects.
    ClickCell(grid(), line - 1, column);
}

void TestFrmPrint::type(const QString& text)
{
    // Text goes to the grid, which forwards it to whatever editor is open, so the same helper
    // serves every cell.
    TypeText(text, grid());
}

void TestFrmPrint::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    PressKey(k, modifiers, grid());
}

void TestFrmPrint::clickNumberField()
{
    QTest::mouseClick(find<QLineEdit>("edtReceiptNO"), Qt::LeftButton);
    // The number is built once the click has been handled.
    QCoreApplication::processEvents();
}

void TestFrmPrint::typeLine(int line, const QString& product, const QString& qty, const QString& price)
{
    clickCell(line, Product);
    type(product);
    key(Qt::Key_Escape);
    clickCell(line, Quantity);
    type(qty);
    key(Qt::Key_Tab);
    type(price);
    key(Qt::Key_Tab);
}

void TestFrmPrint::storeReceipt(const QString& number, const QString& date, const QStringList& products)
{
    // The header texts and the total 12.5 here are the values loadEditStore later expects to see
    // after loading.
    QVERIFY(
        m_db->ExecInsert("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, "
                         "Payee, TotalMoney, TotalMoneyBig, Remark) values (?, ?, '个人', '现金', '王会计', "
                         "'陈收款', 12.5, '壹拾贰元伍角零分', '旧备注')",
                         {number, date}));
    int index = 1;
    for (const QString& product : products) {
        QVERIFY(m_db->ExecInsert(
            "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, ProUnit, Price, Num, "
            "SubTotal, Remark) values (?, ?, ?, '件', 2.5, 5, 12.5, '')",
            {index++, number, product}));
    }
}

void TestFrmPrint::doubleClickListRow(int row)
{
    // Column 1 holds the receipt number. Double-clicking it loads that receipt into the entry, as
    // the load tests rely on.
    DoubleClickCell(list(), row, 1);
}

QStringList TestFrmPrint::tips() const
{
    QStringList texts;
    for (const RecordingSink::Message& m : m_sink->messages)
        if (m.kind == MessageSink::Kind::Tip)
            texts << m.text;
    return texts;
}

void TestFrmPrint::formShow_fillsHeaderBoxesNumberTemplatesAndList()
{
    removeShippedTemplates();
    // Three files: two listed templates and one whose upper-case extension keeps it off the list,
    // as the count of 2 below shows.
    for (const QString name : {"三等分（固定行数）.fr3", "A4纸张（固定行数）.fr3", "old.FR3"}) {
        QFile f(QDir(m_folder->paths().templateDir()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Template index 1 picks the second name listed. List filter 2 picks the current-month choice,
    // checked below.
    QVERIFY(WriteIniInteger("Main", "ReceiptTemplateIndex", 1, m_folder->config()));
    QVERIFY(WriteIniInteger("Main", "ReceiptListFilter", 2, m_folder->config()));
    // Against 2015-09-13, only A1 (1 September) and A3 fall in the month. A2 on 31 August is left
    // out, so the list title counts 2.
    storeReceipt("A1", "2015-09-01 08:00:00");
    storeReceipt("A2", "2015-08-31 23:59:59");
    storeReceipt("A3", "2015-09-13 09:00:00");
    openWindow();

    QCOMPARE(m_window->windowTitle(), QStringLiteral("打印收据"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    QCOMPARE(find<QLabel>("lblReceiptNO")->text(), QStringLiteral("A1509130000001"));
    QCOMPARE(find<QDateEdit>("deReceiptDate")->date(), kNow.date());
    QCOMPARE(find<QTimeEdit>("tpReceiptTime")->time(), kNow.time());
    QCOMPARE(find<QComboBox>("cbPayUnit")->currentText(), QStringLiteral("澜石建材有限公司"));
    QCOMPARE(find<QComboBox>("cbPayType")->currentText(), QStringLiteral("现金"));
    QCOMPARE(find<QComboBox>("cbPayType")->count(), 4);
    QCOMPARE(find<QComboBox>("cbAccountant")->currentText(), QStringLiteral("李会计"));
    QCOMPARE(find<QComboBox>("cbPayee")->currentText(), QStringLiteral("张收款"));
    QCOMPARE(find<QComboBox>("cbRemarkMain")->currentText(), QStringLiteral("已结清"));

    auto* templates = find<QComboBox>("cbTemplate");
    QCOMPARE(templates->count(), 2);
    QCOMPARE(templates->currentText(), QStringLiteral("三等分（固定行数）"));
    QCOMPARE(find<QComboBox>("cbListFilter")->currentText(), QStringLiteral("当月单据"));

    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 2"));
    // The newest receipt, A3, is listed first. Column 0 of row 1 is its running number "2", and
    // column 3 shows the 12.5 total with two decimals.
    QCOMPARE(list()->model()->index(0, 1).data().toString(), QStringLiteral("A3"));
    QCOMPARE(list()->model()->index(1, 0).data().toString(), QStringLiteral("2"));
    QCOMPARE(list()->model()->index(1, 3).data().toString(), QStringLiteral("12.50"));
    QCOMPARE(list()->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("收据备注"));

    QTableWidget* g = grid();
    // A fixed grid of 40 lines, numbered in column 0. Amount is computed and read-only, while the
    // price can be edited.
    QCOMPARE(g->rowCount(), 40);
    QCOMPARE(g->horizontalHeaderItem(Product)->text(), QStringLiteral("名称及规格"));
    QCOMPARE(g->horizontalHeaderItem(Remark)->text(), QStringLiteral("明细备注"));
    QCOMPARE(g->item(39, 0)->text(), QStringLiteral("40"));
    QVERIFY(!(g->item(0, Amount)->flags() & Qt::ItemIsEditable));
    QVERIFY(g->item(0, Price)->flags() & Qt::ItemIsEditable);
    QVERIFY(!find<QPushButton>("btnEdit")->isEnabled());
    QVERIFY(!picker()->isVisible());
    QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("零元零角零分"));
    // A clean show with valid settings raises no message at all.
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmPrint::formShow_filterPositionOutOfRange_listsNothing()
{
    // Position 7 is past the last filter choice, so nothing is selected and no receipt is listed.
    QVERIFY(WriteIniInteger("Main", "ReceiptListFilter", 7, m_folder->config()));
    storeReceipt("A1", "2015-09-13 08:00:00");
    openWindow();
    QCOMPARE(find<QComboBox>("cbListFilter")->currentIndex(), -1);
    QCOMPARE(list()->model()->rowCount(), 0);
    QCOMPARE(m_sink->messages.size(), 0);
    // Nothing was chosen, so nothing is written back.
    QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", 0, m_folder->config()), 7);
}

void TestFrmPrint::clerkTypesReceipt_linesInRows2And5_areStored()
{
    openWindow();
    auto* payUnit = find<QComboBox>("cbPayUnit");
    // The pay unit is replaced with text holding both a single and a double quote. The stored row
    // below must keep it exactly as typed.
    payUnit->setFocus();
    payUnit->lineEdit()->selectAll();
    type(QStringLiteral("佛山'客户\""));
    find<QComboBox>("cbPayType")->setFocus();
    // One step down in the pay types moves from the first choice to the second, which is what the
    // stored PayType shows.
    key(Qt::Key_Down);

    // Line 2: search by code, take the first product with Enter, then change the quantity.
    clickCell(2, Product);
    // An empty name already opens the picker with all five products. Typing "cz" narrows it to the
    // two whose code matches.
    QVERIFY(picker()->isVisible());
    QCOMPARE(picker()->model()->rowCount(), 5);
    type("cz");
    QCOMPARE(picker()->model()->rowCount(), 2);
    QCOMPARE(picker()->model()->index(0, 2).data().toString(), QStringLiteral("抛光砖 800×800"));
    QCOMPARE(picker()->model()->index(0, 4).data().toString(), QStringLiteral("78.00"));
    // Just below the cell being edited.
    const QRect cellRect = grid()->visualRect(grid()->model()->index(1, Product));
    // The picker's top edge is 1 pixel below the cell's bottomLeft, because a QRect's bottom is
    // its last pixel row. So the picker sits just below the edited cell without covering it.
    QCOMPARE(picker()->mapTo(m_window.get(), QPoint(0, 0)).y(),
             grid()->viewport()->mapTo(m_window.get(), cellRect.bottomLeft()).y() + 1);
    // Enter takes the first product: name, unit, quantity 1 and price 78.00. The amount is then 1
    // × 78.00 = 78.00.
    key(Qt::Key_Return);
    QVERIFY(!picker()->isVisible());
    QCOMPARE(cell(2, Product), QStringLiteral("抛光砖 800×800"));
    QCOMPARE(cell(2, Unit), QStringLiteral("件"));
    QCOMPARE(cell(2, Quantity), QStringLiteral("1"));
    QCOMPARE(cell(2, Price), QStringLiteral("78.00"));
    QCOMPARE(cell(2, Amount), QStringLiteral("78.00"));
    QCOMPARE(cell(2, Remark), QString()); // Enter takes no remark
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("78.00"));
    clickCell(2, Quantity);
    QVERIFY(!picker()->isVisible());
    // Typing 3 over the quantity makes 3 × 78.00 = 234.00 before the editor is closed.
    type("3");
    QCOMPARE(cell(2, Amount), QStringLiteral("234.00")); // recomputed as the key is released
    key(Qt::Key_Tab);

    // Line 5: search by name, take the product with a click, then a fractional quantity.
    clickCell(5, Product);
    type(QStringLiteral("安装"));
    QCOMPARE(picker()->model()->rowCount(), 1);
    const QModelIndex first = picker()->model()->index(0, 2);
    // A mouse click on a picker row takes the product too. Unlike Enter, it also copies the
    // product's remark into the line.
    QTest::mouseClick(picker()->viewport(), Qt::LeftButton, {}, picker()->visualRect(first).center());
    QVERIFY(!picker()->isVisible());
    QCOMPARE(cell(5, Product), QStringLiteral("安装服务"));
    QCOMPARE(cell(5, Remark), QStringLiteral("上门安装")); // a click also takes the remark
    clickCell(5, Quantity);
    // 2.5 times the chosen product's price gives 200.00. The total becomes 234 + 200 = 434.00, and
    // the capitals box spells it out.
    type("2.5");
    key(Qt::Key_Tab);
    QCOMPARE(cell(5, Amount), QStringLiteral("200.00"));
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("434.00"));
    QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("肆佰叁拾肆元零角零分"));

    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 0);

    const QueryResult main = m_db->GetQuery("select * from tb_ReceiptMain");
    QCOMPARE(main.rowCount(), 1);
    QCOMPARE(main.text(0, "ReceiptNO"), QStringLiteral("A1509130000001"));
    QCOMPARE(main.text(0, "ReceiptDate"), QStringLiteral("2015-09-13 14:05:09"));
    QCOMPARE(main.text(0, "PayUnit"), QStringLiteral("佛山'客户\""));
    QCOMPARE(main.text(0, "PayType"), QStringLiteral("微信"));
    QCOMPARE(main.text(0, "Accountant"), QStringLiteral("李会计"));
    QCOMPARE(main.text(0, "Payee"), QStringLiteral("张收款"));
    QCOMPARE(main.toDouble(0, "TotalMoney"), 434.0);
    QCOMPARE(main.text(0, "TotalMoneyBig"), QStringLiteral("肆佰叁拾肆元零角零分"));
    QCOMPARE(main.text(0, "Remark"), QStringLiteral("已结清"));

    const QueryResult detail = m_db->GetQuery("select * from tb_ReceiptDetail order by ID");
    QCOMPARE(detail.rowCount(), 2);
    QCOMPARE(detail.toInt(0, "index"), 1);
    QCOMPARE(detail.text(0, "ReceiptNO"), QStringLiteral("A1509130000001"));
    QCOMPARE(detail.text(0, "Product"), QStringLiteral("抛光砖 800×800"));
    QCOMPARE(detail.text(0, "ProUnit"), QStringLiteral("件"));
    QCOMPARE(detail.toDouble(0, "Price"), 78.0);
    QCOMPARE(detail.toDouble(0, "Num"), 3.0);
    QCOMPARE(detail.toDouble(0, "SubTotal"), 234.0);
    QCOMPARE(detail.text(0, "Remark"), QString());
    QCOMPARE(detail.toInt(1, "index"), 2);
    QCOMPARE(detail.text(1, "Product"), QStringLiteral("安装服务"));
    QCOMPARE(detail.toDouble(1, "Num"), 2.5);
    QCOMPARE(detail.toDouble(1, "SubTotal"), 200.0);
    QCOMPARE(detail.text(1, "Remark"), QStringLiteral("上门安装"));
    // Each detail row splits its amount into digit boxes from the lowest up, with the currency
    // sign after the highest digit. 234.00 gives fen 0, jiao 0, then 4, 3, 2 and ￥, leaving
    // Money7–9 empty. 200.00 gives 0, 0, 0, 0, 2 and ￥.
    const QStringList first1to9 = {"0", "0", "4", "3", "2", "￥", "", "", ""};
    const QStringList second1to9 = {"0", "0", "0", "0", "2", "￥", "", "", ""};
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(detail.text(0, QStringLiteral("Money%1").arg(i + 1)), first1to9.at(i));
        QCOMPARE(detail.text(1, QStringLiteral("Money%1").arg(i + 1)), second1to9.at(i));
    }

    // Ready for the next receipt.
    QCOMPARE(beginNumber(), QStringLiteral("0000002"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000002"));
    QCOMPARE(find<QLabel>("lblReceiptNO")->text(), QStringLiteral("A1509130000002"));
    QCOMPARE(cell(2, Product), QString());
    QCOMPARE(cell(5, Remark), QString());
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("0.00"));
    QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("零元零角零分"));
    QCOMPARE(find<QComboBox>("cbRemarkMain")->currentText(), QString());
    QCOMPARE(payUnit->currentText(), QStringLiteral("佛山'客户\""));
    QCOMPARE(grid()->currentRow(), 0);
    QCOMPARE(grid()->currentColumn(), int(Quantity));
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
    QCOMPARE(list()->model()->index(0, 1).data().toString(), QStringLiteral("A1509130000001"));
    QCOMPARE(list()->model()->index(0, 3).data().toString(), QStringLiteral("434.00"));
}

void TestFrmPrint::picker_escHidesIt_andEnterWithoutPickerTakesNothing()
{
    openWindow();
    clickCell(1, Product);
    // No product matches "zzz", so the picker stays hidden rather than covering the lines below
    // with an empty list.
    type("zzz");
    QVERIFY(!picker()->isVisible()); // nothing found: no empty list over the next lines
    key(Qt::Key_Return);             // and nothing taken
    QCOMPARE(cell(1, Product), QStringLiteral("zzz"));
    QCOMPARE(cell(1, Amount), QString());

    clickCell(3, Product);
    type("sn");
    QVERIFY(picker()->isVisible());
    // Esc only hides the picker and leaves the typed name in the cell. The Enter that follows has
    // nothing to take.
    key(Qt::Key_Escape);
    QVERIFY(!picker()->isVisible());
    key(Qt::Key_Return); // the picker is hidden: nothing is taken
    QCOMPARE(cell(3, Product), QStringLiteral("sn"));
    QCOMPARE(cell(3, Price), QString());

    // Moving into another line of the product column searches with that line's name.
    clickCell(1, Product);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QVERIFY(picker()->isVisible());
    QCOMPARE(picker()->model()->rowCount(), 1);
    QCOMPARE(picker()->model()->index(0, 1).data().toString(), QStringLiteral("SN"));
    clickCell(3, Unit);
    QVERIFY(!picker()->isVisible());
}

void TestFrmPrint::zeroTotal_isRefusedWithTheMessage()
{
    openWindow();
    // 1 × 5 plus 1 × -5 gives a total of 0.00. A negative price is accepted on entry, but a zero
    // total is refused when adding.
    typeLine(1, "a", "1", "5");
    typeLine(2, "b", "1", "-5");
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("0.00"));
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Error);
    // The refusal leaves no row in either table and keeps the begin number, so the number shown is
    // still free.
    QCOMPARE(m_sink->messages.at(0).text, QStringLiteral("总金额不能为: 0.00\r\r无收据内容可保存！"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    QCOMPARE(column("select count(*) from tb_ReceiptDetail"), QStringList{"0"});
    QCOMPARE(cell(2, Amount), QStringLiteral("-5.00")); // the entry stays
    QCOMPARE(beginNumber(), QStringLiteral("0000001"));
}

void TestFrmPrint::emptiedPrice_leavesNoAmount_andTheSaveSaysItIsMissing()
{
    openWindow();
    typeLine(1, "good", "1", "3");
    typeLine(2, "bad", "2", "5");
    QCOMPARE(cell(2, Amount), QStringLiteral("10.00"));
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("13.00"));
    // The price is emptied after the amount was computed: no amount stands, the total leaves it out.
    clickCell(2, Price);
    // F2 opens the editor without replacing the text, Ctrl+A selects it all, and Backspace empties
    // it. The amount disappears before the editor is closed.
    key(Qt::Key_F2);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    QCOMPARE(cell(2, Amount), QString());
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("3.00"));
    QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("叁元零角零分"));
    key(Qt::Key_Tab);
    QCOMPARE(cell(2, Price), QString());
    m_sink->clear();

    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Error);
    // The missing price is named by line. The receipt is not stored and the entry and its number
    // are kept for correcting.
    QCOMPARE(m_sink->messages.at(0).text, QStringLiteral("第 2 行没有单价：请填写单价，或清空这一行。"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    QCOMPARE(column("select count(*) from tb_ReceiptDetail"), QStringList{"0"});
    QCOMPARE(beginNumber(), QStringLiteral("0000001"));
    QCOMPARE(cell(1, Product), QStringLiteral("good"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
}

void TestFrmPrint::takenNumber_isSkippedWhenShown_soTheNumberShownIsStored()
{
    // The lower-case number counts as taken, so the comparison of numbers ignores case.
    storeReceipt("a1509130000001", "2015-09-12 10:00:00"); // the same number in other letters
    openWindow();
    // The show skips the taken number and moves the stored begin number on at once. It reads
    // 0000002 before anything is added.
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000002"));
    QCOMPARE(beginNumber(), QStringLiteral("0000002"));
    typeLine(1, "x", "2", "3.5");
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 0);
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain order by ID"),
             (QStringList{"a1509130000001", "A1509130000002"}));
    QCOMPARE(column("select Product from tb_ReceiptDetail where ReceiptNO = 'A1509130000002'"),
             QStringList{"x"});
    QCOMPARE(beginNumber(), QStringLiteral("0000003"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000003"));
}

void TestFrmPrint::loadEditStore_keepsNumberAndReplacesLines()
{
    // A7 is older than A8, so it sits in row 1 of the newest-first list.
    storeReceipt("A7", "2015-09-10 16:30:45", {"first", "second", "third"});
    storeReceipt("A8", "2015-09-11 08:00:00");
    openWindow();
    QCOMPARE(list()->model()->index(1, 1).data().toString(), QStringLiteral("A7"));
    doubleClickListRow(1);

    QVERIFY(find<QPushButton>("btnEdit")->isEnabled());
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A7"));
    QCOMPARE(find<QLabel>("lblReceiptNO")->text(), QStringLiteral("A7"));
    QCOMPARE(find<QDateEdit>("deReceiptDate")->date(), QDate(2015, 9, 10));
    QCOMPARE(find<QTimeEdit>("tpReceiptTime")->time(), QTime(16, 30, 45));
    QCOMPARE(find<QComboBox>("cbPayUnit")->currentText(), QStringLiteral("个人"));
    QCOMPARE(find<QComboBox>("cbAccountant")->currentText(), QStringLiteral("王会计"));
    QCOMPARE(find<QComboBox>("cbPayee")->currentText(), QStringLiteral("陈收款"));
    QCOMPARE(find<QComboBox>("cbRemarkMain")->currentText(), QStringLiteral("旧备注"));
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("12.50"));
    QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("壹拾贰元伍角零分"));
    QCOMPARE(cell(3, Product), QStringLiteral("third"));
    QCOMPARE(cell(3, Quantity), QStringLiteral("5"));
    QCOMPARE(cell(3, Price), QStringLiteral("2.50"));
    QCOMPARE(cell(3, Amount), QStringLiteral("12.50"));

    // Drop the second line, change the third.
    clickCell(2, Product);
    m_window->findChild<QAction*>("mnCleanSGInput")->trigger();
    clickCell(3, Quantity);
    type("4");
    key(Qt::Key_Tab);
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("22.50"));
    QTest::mouseClick(find<QPushButton>("btnEdit"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 0);

    // Storing a loaded receipt writes its header as a new row under the same number. By ID, A7 now
    // follows A8, and it lists first as the newest.
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain order by ID"), (QStringList{"A8", "A7"}));
    QCOMPARE(column("select Product from tb_ReceiptDetail where ReceiptNO = 'A7' order by ID"),
             (QStringList{"first", "third"}));
    // The remaining lines are renumbered 1 and 2, and the stored date and pay type are the loaded
    // ones.
    QCOMPARE(column("select [index] from tb_ReceiptDetail where ReceiptNO = 'A7' order by ID"),
             (QStringList{"1", "2"}));
    QCOMPARE(column("select TotalMoney from tb_ReceiptMain where ReceiptNO = 'A7'"), QStringList{"22.5"});
    QCOMPARE(column("select ReceiptDate from tb_ReceiptMain where ReceiptNO = 'A7'"),
             QStringList{"2015-09-10 16:30:45"});
    QCOMPARE(column("select PayType from tb_ReceiptMain where ReceiptNO = 'A7'"), QStringList{"现金"});
    QVERIFY(!find<QPushButton>("btnEdit")->isEnabled());
    // Storing a change uses no new number. The begin number stays 0000001, and the entry returns
    // to a blank receipt under the next free number.
    QCOMPARE(beginNumber(), QStringLiteral("0000001"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    QCOMPARE(list()->model()->index(0, 1).data().toString(), QStringLiteral("A7")); // stored anew: on top
    QCOMPARE(cell(1, Product), QString());
}

void TestFrmPrint::loadThenNewNumber_storesANewReceiptAndKeepsTheLoadedOne()
{
    storeReceipt("A7", "2015-09-10 16:30:45", {"first"});
    openWindow();
    doubleClickListRow(0);
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A7"));
    // Clicking the number field replaces the loaded A7 with a freshly built number. The edit
    // button then stores the loaded lines as a new receipt and leaves A7 alone.
    clickNumberField();
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    QCOMPARE(find<QLabel>("lblReceiptNO")->text(), QStringLiteral("A1509130000001"));
    QTest::mouseClick(find<QPushButton>("btnEdit"), Qt::LeftButton);
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain order by ID"),
             (QStringList{"A7", "A1509130000001"}));
    QCOMPARE(column("select Product from tb_ReceiptDetail where ReceiptNO = 'A1509130000001'"),
             QStringList{"first"});
    // The number just stored is taken: the next one shown is free.
    QCOMPARE(beginNumber(), QStringLiteral("0000002"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000002"));
}

void TestFrmPrint::normalUser_isRefusedLoadingAndDeleting()
{
    storeReceipt("A7", "2015-09-13 10:00:00");
    openWindow(QStringLiteral("普通用户"));
    doubleClickListRow(0);
    // A normal user's double-click raises one administrator-only tip and loads nothing. The entry
    // keeps its new number and the edit button stays off.
    QCOMPARE(tips(), QStringList{AdministratorOnlyTip(AdminCommand::EditReceipt)});
    QVERIFY(tips().first().startsWith(QStringLiteral("只有管理员可以修改收据。")));
    QVERIFY(!find<QPushButton>("btnEdit")->isEnabled());
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    // The menu's commands are there, disabled, saying why; triggered anyway they do nothing.
    const std::pair<const char*, QString> disabled[] = {{"mnEditReceipt", "只有管理员可以修改收据"},
                                                        {"mnNDeleteReceipt", "只有管理员可以删除收据"},
                                                        {"mnDeleteAllReceipt", "只有管理员可以删除所有收据"},
                                                        {"mnVoidReceipt", "只有管理员可以作废收据"},
                                                        {"mnUnvoidReceipt", "只有管理员可以撤销作废"}};
    for (const auto& [name, why] : disabled) {
        auto* action = m_window->findChild<QAction*>(name);
        QVERIFY(!action->isEnabled());
        QCOMPARE(action->toolTip(), why);
        action->trigger();
    }
    // Triggering the five disabled commands added no tip and asked no confirmation, and A7 is
    // still stored.
    QCOMPARE(tips().size(), 1);
    QCOMPARE(m_sink->count(MessageSink::Kind::Confirm), 0);
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain"), QStringList{"A7"});
    QVERIFY(!find<QPushButton>("btnEdit")->isEnabled());
}

void TestFrmPrint::deleteAll_underToday_leavesOlderReceipts()
{
    // The receipts straddle both midnights. Only A2 (00:00:00) and A3 (23:59:59) on the 13th fall
    // under today, and those are the ones deleted.
    storeReceipt("A1", "2015-09-12 23:59:59");
    storeReceipt("A2", "2015-09-13 00:00:00");
    storeReceipt("A3", "2015-09-13 23:59:59");
    storeReceipt("A4", "2015-09-14 00:00:00");
    openWindow();
    auto* filter = find<QComboBox>("cbListFilter");
    filter->setFocus();
    // One step down from the starting filter picks the current-day choice.
    key(Qt::Key_Down); // the clerk picks "当天单据"
    QCOMPARE(filter->currentText(), QStringLiteral("当天单据"));
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 2"));

    // Answering No to the confirmation leaves all four receipts.
    m_sink->confirmAnswer = false;
    m_window->findChild<QAction*>("mnDeleteAllReceipt")->trigger();
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Confirm);
    QCOMPARE(m_sink->messages.at(0).text,
             QStringLiteral("将删除全部收据，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"4"});

    m_sink->confirmAnswer = true;
    m_window->findChild<QAction*>("mnDeleteAllReceipt")->trigger();
    // Delete-all removes only the receipts listed under the current filter, details included. The
    // older A1 and the later A4 stay.
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain order by ID"), (QStringList{"A1", "A4"}));
    QCOMPARE(column("select ReceiptNO from tb_ReceiptDetail order by ID"), (QStringList{"A1", "A4"}));
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 0"));
    // Each deleted receipt is logged under its number, with who deleted it.
    QCOMPARE(column("select ReceiptNO || ' ' || UserName from tb_OperationLog order by ReceiptNO"),
             (QStringList{"A2 clerk", "A3 clerk"}));

    // An empty list gives nothing to delete and asks nothing.
    m_sink->clear();
    // With the list empty, delete-all, delete-selected and edit all do nothing and ask nothing.
    m_window->findChild<QAction*>("mnDeleteAllReceipt")->trigger();
    m_window->findChild<QAction*>("mnNDeleteReceipt")->trigger();
    m_window->findChild<QAction*>("mnEditReceipt")->trigger();
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmPrint::listThatCannotBeRead_saysSoOnceAfterTheEvent()
{
    storeReceipt("A1", "2015-09-13 10:00:00");
    openWindow();
    m_sink->clear();
    // The table gone from under the list: the refresh, the paint and a header click all fail.
    QVERIFY(m_db->ExecSql("alter table tb_ReceiptMain rename to tb_Gone"));
    auto* filter = find<QComboBox>("cbListFilter");
    emit filter->activated(filter->currentIndex());
    list()->sortByColumn(3, Qt::AscendingOrder);
    list()->viewport()->repaint();
    // The failures are not reported while they happen inside event handlers. They are gathered
    // into one error shown once control returns to the event loop.
    QCOMPARE(m_sink->messages.size(), 0); // nothing while the events run
    QCoreApplication::processEvents();
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Error);
    QVERIFY2(m_sink->messages.at(0).text.startsWith(QStringLiteral("收据列表无法从数据库读取")),
             qPrintable(m_sink->messages.at(0).text));
    // Back again, the list reads as before.
    QVERIFY(m_db->ExecSql("alter table tb_Gone rename to tb_ReceiptMain"));
    // Choosing the filter again lists from the restored table, so the failure left no lasting
    // state.
    emit filter->activated(filter->currentIndex());
    QCOMPARE(list()->model()->index(0, 1).data().toString(), QStringLiteral("A1"));
}

void TestFrmPrint::deleteSelected_asksFirst_andNoKeepsIt()
{
    storeReceipt("A1", "2015-09-12 10:00:00");
    storeReceipt("A2", "2015-09-13 10:00:00");
    openWindow();
    typeLine(1, "kept", "1", "1");
    // Row 1 is A1, because A2 is newer and listed first.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualRect(list()->model()->index(1, 1)).center());
    m_sink->confirmAnswer = false;
    m_window->findChild<QAction*>("mnNDeleteReceipt")->trigger();
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Confirm);
    QCOMPARE(m_sink->messages.at(0).text,
             QStringLiteral("将删除收据 A1，删除后不能恢复！\r\r选【是】继续删除，选【否】取消操作"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"2"});
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 2"));

    m_sink->confirmAnswer = true;
    m_window->findChild<QAction*>("mnNDeleteReceipt")->trigger();
    // Two confirmations in all: the refused one and the accepted one. Only A1 and its details go,
    // and the deletion is logged under A1.
    QCOMPARE(m_sink->messages.size(), 2);
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain"), QStringList{"A2"});
    QCOMPARE(column("select ReceiptNO from tb_ReceiptDetail"), QStringList{"A2"});
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 1"));
    QCOMPARE(cell(1, Product), QStringLiteral("kept")); // the entry is left alone
    QCOMPARE(column("select ReceiptNO from tb_OperationLog"), QStringList{"A1"});
}

void TestFrmPrint::clearingMenus_emptyLinesAndRecomputeTotal()
{
    openWindow();
    typeLine(1, "a", "2", "3");
    typeLine(4, "b", "1", "10");
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("16.00"));
    clickCell(1, Remark);
    m_window->findChild<QAction*>("mnCleanSGInput")->trigger();
    QCOMPARE(cell(1, Product), QString());
    QCOMPARE(cell(1, Amount), QString());
    QCOMPARE(cell(4, Amount), QStringLiteral("10.00"));
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("10.00"));
    m_window->findChild<QAction*>("mnCleanSGAllInput")->trigger();
    QCOMPARE(cell(4, Product), QString());
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("0.00"));
    QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("零元零角零分"));
    QCOMPARE(grid()->item(3, 0)->text(), QStringLiteral("4")); // line numbers stay
}

void TestFrmPrint::listFilterChoice_isWrittenAndListed()
{
    storeReceipt("A1", "2015-08-30 10:00:00");
    storeReceipt("A2", "2015-09-13 10:00:00");
    openWindow();
    QCOMPARE(list()->model()->rowCount(), 2);
    auto* filter = find<QComboBox>("cbListFilter");
    filter->setFocus();
    // Two steps down reach filter position 2, which is written to the settings at once and leaves
    // out the August receipt. Position 3 lists both receipts again.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(filter->currentText(), QStringLiteral("当月单据"));
    QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", -1, m_folder->config()), 2);
    QCOMPARE(list()->model()->rowCount(), 1);
    key(Qt::Key_Down);
    QCOMPARE(ReadIniInteger("Main", "ReceiptListFilter", -1, m_folder->config()), 3);
    QCOMPARE(list()->model()->rowCount(), 2);
}

void TestFrmPrint::templateDropDown_listsAgainAndKeepsTheChoice()
{
    removeShippedTemplates();
    for (const QString name : {"b.fr3", "c.fr3"}) {
        QFile f(QDir(m_folder->paths().templateDir()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Index 1 of b and c is c.
    QVERIFY(WriteIniInteger("Main", "ReceiptTemplateIndex", 1, m_folder->config()));
    openWindow();
    auto* templates = find<QComboBox>("cbTemplate");
    QCOMPARE(templates->currentText(), QStringLiteral("c"));
    QFile added(QDir(m_folder->paths().templateDir()).filePath("a.fr3"));
    QVERIFY(added.open(QIODevice::WriteOnly));
    // The clerk opens the list and leaves it with Esc: the template chosen stays, now third.
    templates->setFocus();
    // F4 opens the drop-down, which re-reads the folder. The template a.fr3, added after the show,
    // now sorts first, and c keeps its selection at index 2.
    key(Qt::Key_F4);
    QVERIFY(templates->view()->isVisible());
    QCOMPARE(templates->count(), 3);
    QCOMPARE(templates->currentText(), QStringLiteral("c"));
    PressKey(Qt::Key_Escape, Qt::NoModifier, templates->view());
    QTRY_VERIFY(!templates->view()->isVisible());
    QCOMPARE(templates->currentText(), QStringLiteral("c"));
    // The new index of the same template is written back, so the settings follow the name rather
    // than the old position.
    QCOMPARE(ReadIniInteger("Main", "ReceiptTemplateIndex", -1, m_folder->config()), 2);
    QTest::keyClick(templates, Qt::Key_Up);
    QTest::keyClick(templates, Qt::Key_Up);
    QCOMPARE(templates->currentText(), QStringLiteral("a"));
    QCOMPARE(ReadIniInteger("Main", "ReceiptTemplateIndex", -1, m_folder->config()), 0);
}

void TestFrmPrint::refreshImages_readTheNamesAgain()
{
    openWindow();
    // The lookup tables change behind the open window. Only the refresh buttons make the boxes
    // read them again.
    QVERIFY(m_db->ExecInsert("insert into tb_PayType (Name) values ('赊账')"));
    QVERIFY(m_db->ExecUpdate("update tb_Payee set Name = '新收款人' where Name = '张收款'"));
    QVERIFY(m_db->ExecInsert("insert into tb_Remark (Name) values ('新备注')"));
    auto* payType = find<QComboBox>("cbPayType");
    auto* remark = find<QComboBox>("cbRemarkMain");
    remark->setEditText("typed");
    QCOMPARE(payType->count(), 4);
    QTest::mouseClick(find<QToolButton>("imgRefreshPayType"), Qt::LeftButton);
    QTest::mouseClick(find<QToolButton>("imgRefreshPayee"), Qt::LeftButton);
    QTest::mouseClick(find<QToolButton>("imgRefreshRemarkMain"), Qt::LeftButton);
    QCOMPARE(payType->count(), 5);
    QCOMPARE(payType->itemText(4), QStringLiteral("赊账"));
    // Refreshing pay types keeps the chosen one. Refreshing remarks puts the first name back over
    // the typed text.
    QCOMPARE(payType->currentText(), QStringLiteral("现金"));
    QCOMPARE(find<QComboBox>("cbPayee")->currentText(), QStringLiteral("新收款人"));
    QCOMPARE(remark->currentText(), QStringLiteral("已结清")); // the first name replaces what was typed
    QCOMPARE(remark->count(), 4);
}

void TestFrmPrint::cleanImage_emptiesLinesAndRemarkOnly()
{
    openWindow();
    typeLine(3, "x", "2", "4");
    auto* payUnit = find<QComboBox>("cbPayUnit");
    payUnit->setEditText("kept unit");
    QTest::mouseClick(find<QToolButton>("imgClean"), Qt::LeftButton);
    QCOMPARE(cell(3, Product), QString());
    QCOMPARE(cell(3, Amount), QString());
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("0.00"));
    QCOMPARE(find<QComboBox>("cbRemarkMain")->currentText(), QString());
    QCOMPARE(payUnit->currentText(), QStringLiteral("kept unit"));
    QCOMPARE(find<QComboBox>("cbPayType")->currentText(), QStringLiteral("现金"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    QCOMPARE(grid()->currentRow(), 0);
    QCOMPARE(grid()->currentColumn(), int(Quantity));
}

void TestFrmPrint::numberThatCannotBeBuilt_stopsTheShow()
{
    // "maybe" is not a valid true/false value for the date part. No number can be built, and the
    // show reports one error and lists nothing.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "maybe", m_folder->config()));
    storeReceipt("A1", "2015-09-13 08:00:00");
    openWindow();
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Error);
    QCOMPARE(m_sink->messages.at(0).text, QStringLiteral("收据编号的日期前缀设置“maybe”不是有效的真假值。"));
    QCOMPARE(find<QComboBox>("cbPayType")->currentText(), QStringLiteral("所有记录"));
    QCOMPARE(list()->model()->rowCount(), 0);
}

void TestFrmPrint::beginNumberThatCannotAdvance_keepsTheStoredEntry()
{
    // A begin number that is not an integer is still placed into the number as text (A + 150913 +
    // x9), but it cannot be incremented.
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "x9", m_folder->config()));
    openWindow();
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A150913x9"));
    typeLine(1, "x", "1", "2");
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Error);
    // The clerk reads that the receipt is stored and the next number is not, and why.
    const QString text = m_sink->messages.at(0).text;
    // The one error says the receipt was stored, that the next number could not be written, and
    // why. The receipt is listed, but the entry and its number are left for the clerk.
    QVERIFY2(text.startsWith(QStringLiteral("收据 A150913x9 已经保存。")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("下一个收据编号无法写入")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("收据起始编号“x9”不是有效的整数。")), qPrintable(text));
    // Stored and listed, but the entry and its number stay.
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain"), QStringList{"A150913x9"});
    QCOMPARE(list()->model()->rowCount(), 1);
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A150913x9"));
    QCOMPARE(cell(1, Product), QStringLiteral("x"));
}

namespace {

/// From its making to its end no file of this process may grow beyond the size (RLIMIT_FSIZE,
/// which holds for the superuser too; SIGXFSZ ignored, so a write past it fails with EFBIG).
class FileSizeLimit final {
public:
    // Ignores SIGXFSZ first, so going past the limit makes a write fail rather than end the
    // process. Then it lowers only the soft limit, keeping the hard one read from the system.
    explicit FileSizeLimit(qint64 bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit limit = m_before;
        // The soft limit must not exceed the hard limit, or setrlimit fails and ok() reports
        // false.
        limit.rlim_cur = rlim_t(bytes);
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The old limit is put back only if it was read and replaced. The signal disposition is
        // restored in every case.
        if (m_ok)
            ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // Copying would restore the same limits twice, so the guard is neither copyable nor
    // assignable.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_before{};
    bool m_ok = false;
    void (*m_signal)(int) = nullptr;
};

} // namespace

void TestFrmPrint::settingsThatCannotBeWritten_doNotStopAdding()
{
    openWindow();
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    typeLine(1, "抛光砖", "2", "45.5");
    // The number has been read; now Config.ini can still be read, but written no more: it has
    // grown past the size this process may write (as the superuser, whom no permission bits
    // stop, the tests do), so no new copy of it fits.
    constexpr qint64 kLimit = 1024 * 1024;
    {
        QFile config(m_folder->config());
        QVERIFY(config.open(QIODevice::Append));
        // Appending more than 2 MiB of comment puts Config.ini past the 1 MiB limit below. Reading
        // still works, but writing a new copy of it fails with EFBIG.
        QVERIFY(config.write("\n; " + QByteArray(2 * kLimit, 'x') + "\n") > 2 * kLimit);
    }
    // Under half the limit, so database writes during the add still fit.
    QVERIFY(QFileInfo(m_folder->paths().databaseFile()).size() < kLimit / 2); // the database still fits
    {
        // The limit lasts only for the add click and ends with the scope, so the checks after it,
        // and cleanup, write normally.
        FileSizeLimit limit(kLimit);
        QVERIFY(limit.ok());
        QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    }
    // Adding writes the book alone: the receipt is stored, its number moved on in the same
    // transaction, and the window is ready for the next one.
    QCOMPARE(m_sink->messages.size(), 0);
    // The receipt is stored, listed and the begin number advanced with no message, so adding
    // writes only to the database.
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain"), QStringList{"A1509130000001"});
    QCOMPARE(column("select Product from tb_ReceiptDetail"), QStringList{"抛光砖"});
    QCOMPARE(list()->model()->rowCount(), 1);
    QCOMPARE(beginNumber(), QStringLiteral("0000002"));
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000002"));
    QVERIFY(cell(1, Product).isEmpty());
}

void TestFrmPrint::numberField_click_buildsTheNumberAgain()
{
    openWindow();
    // Writes the begin number straight into the database behind the open window. The number shown
    // stays stale until the field is clicked.
    QVERIFY(WriteReceiptBeginNum(*m_db, QStringLiteral("0000042")).ok());
    auto* number = find<QLineEdit>("edtReceiptNO");
    QCOMPARE(number->text(), QStringLiteral("A1509130000001"));
    clickNumberField();
    QCOMPARE(number->text(), QStringLiteral("A1509130000042"));
    QCOMPARE(find<QLabel>("lblReceiptNO")->text(), QStringLiteral("A1509130000042"));
    // A click shows the number built from the stored begin number, but does not move that number
    // on.
    QCOMPARE(beginNumber(), QStringLiteral("0000042")); // a click only shows the number
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmPrint::listHeaderClick_sortsAmountsAsNumbers_andActsOnTheRowShown()
{
    storeReceipt("A1", "2015-09-13 08:00:00");
    storeReceipt("A2", "2015-09-13 09:00:00");
    storeReceipt("A3", "2015-09-13 10:00:00");
    // With totals 9.5, 100 and 20, a text sort would put "100.00" before "20.00" and "9.50".
    // Sorting as numbers gives 9.50, 20.00, 100.00.
    QVERIFY(m_db->ExecUpdate("update tb_ReceiptMain set TotalMoney = 9.5 where ReceiptNO = 'A1'"));
    QVERIFY(m_db->ExecUpdate("update tb_ReceiptMain set TotalMoney = 100 where ReceiptNO = 'A2'"));
    QVERIFY(m_db->ExecUpdate("update tb_ReceiptMain set TotalMoney = 20 where ReceiptNO = 'A3'"));
    openWindow();
    QHeaderView* header = list()->horizontalHeader();
    // Clicks the middle of column 3's header section, the amount column.
    const int x = header->sectionViewportPosition(3) + header->sectionSize(3) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    QStringList amounts;
    for (int row = 0; row < 3; ++row)
        amounts << list()->model()->index(row, 3).data().toString();
    QCOMPARE(amounts, (QStringList{"9.50", "20.00", "100.00"}));

    // The second row shown is A3: that is the one loaded and the one deleted.
    doubleClickListRow(1);
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A3"));
    m_window->findChild<QAction*>("mnNDeleteReceipt")->trigger();
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain order by ID"), (QStringList{"A1", "A2"}));
}

void TestFrmPrint::longNames_stillFitASmallScreen()
{
    // A 1280×800 screen, less the navigation bar, the tab strip, the status bar and a title bar.
    const QSize page(1280 - 185 - 10, 800 - 30 - 24 - 40);
    // A 40-character name goes into every name table, so each header box gets a long entry that
    // could widen the window.
    const QString longName(40, QChar(u'澜'));
    for (const char* table : {"tb_PayUnit", "tb_PayType", "tb_Accountant", "tb_Payee", "tb_Remark"})
        QVERIFY(m_db->ExecInsert(QStringLiteral("insert into %1 (Name) values (?)").arg(table), {longName}));
    storeReceipt("A8", "2015-09-13 10:00:00");
    openWindow();
    const QSize needed = m_window->minimumSizeHint();
    QVERIFY2(needed.width() <= page.width() && needed.height() <= page.height(),
             qPrintable(QStringLiteral("%1×%2").arg(needed.width()).arg(needed.height())));
}

void TestFrmPrint::smallScreen_eightLinesAndEightReceiptsInView_data()
{
    QTest::addColumn<QSize>("screen");
    // The pages come to 1181 × 674 and 1415 × 906.
    QTest::newRow("1366×768") << QSize(1366, 768);
    QTest::newRow("1600×1000") << QSize(1600, 1000);
}

void TestFrmPrint::smallScreen_eightLinesAndEightReceiptsInView()
{
    QFETCH(QSize, screen);
    // The screen less the navigation bar, the tab strip, the status bar and a title bar.
    const QSize page(screen.width() - 185, screen.height() - 30 - 24 - 40);
    for (int i = 0; i < 20; ++i)
        storeReceipt(QStringLiteral("A%1").arg(i), "2015-09-13 10:00:00");
    openWindow();
    m_window->resize(page);
    QCoreApplication::processEvents();
    // With LANSHI_SHOTS set to a directory, a picture of the window is saved there for each screen
    // size.
    if (!qEnvironmentVariableIsEmpty("LANSHI_SHOTS"))
        m_window->grab().save(QStringLiteral("%1/frmprint-%2x%3.png")
                                  .arg(qEnvironmentVariable("LANSHI_SHOTS"))
                                  .arg(screen.width())
                                  .arg(screen.height()));
    QTableView* view = list();
    // Rows in view are the viewport height divided by the default row height, so a partly hidden
    // row does not count.
    const int rowsInView = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
    QVERIFY2(rowsInView >= 8, qPrintable(QString::number(rowsInView)));
    // Every column of the list in view, no scrolling sideways.
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // A 三等分 page holds eight lines: the clerk sees all of them while typing.
    const int linesInView = grid()->viewport()->height() / grid()->verticalHeader()->defaultSectionSize();
    QVERIFY2(linesInView >= 8, qPrintable(QString::number(linesInView)));
    QVERIFY(!grid()->horizontalScrollBar()->isVisible());
    QVERIFY(m_window->minimumSizeHint().height() <= page.height());
}

void TestFrmPrint::partialNumbers_showNoAmount_andTheTotalLeavesTheLineOut()
{
    openWindow();
    typeLine(2, "other", "1", "4");
    clickCell(1, Product);
    type("cz8");
    key(Qt::Key_Return);
    QCOMPARE(cell(1, Amount), QStringLiteral("78.00"));
    auto* hint = find<QLabel>("lblHint");
    auto* total = find<QLineEdit>("edtTotalMoney");
    // The empty text, a lone sign, a lone point and a sign with a point can each begin a number.
    // Each one leaves no amount and raises no hint, and Esc then throws the edit away.
    for (const QString& partial :
         {QString(), QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("."), QStringLiteral("-.")}) {
        clickCell(1, Quantity);
        key(Qt::Key_F2);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace); // emptied
        type(partial);
        QCOMPARE(cell(1, Quantity), partial);
        QCOMPARE(cell(1, Amount), QString()); // no amount from before stands
        QCOMPARE(total->text(), QStringLiteral("4.00"));
        QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("肆元零角零分"));
        QVERIFY(hint->isHidden()); // still being typed: no hint
        key(Qt::Key_Escape);
    }
    clickCell(1, Quantity);
    // Backspace opens the editor on the emptied quantity. Typing -2 then gives -2 × 78 = -156.00,
    // and the total is -156 + 4 = -152.00.
    key(Qt::Key_Backspace);
    type("-2");
    key(Qt::Key_Tab);
    QCOMPARE(cell(1, Amount), QStringLiteral("-156.00"));
    QCOMPARE(total->text(), QStringLiteral("-152.00"));
    // After the Tab the cursor is on the price. Typing "." replaces it, so the line again has no
    // amount and the total falls back to 4.00.
    type(".");
    QCOMPARE(cell(1, Price), QStringLiteral("."));
    QCOMPARE(cell(1, Amount), QString());
    QCOMPARE(total->text(), QStringLiteral("4.00"));
    QCOMPARE(m_sink->messages.size(), 0);

    // Stored now, the line is named for what it lacks.
    key(Qt::Key_Tab);
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).text, QStringLiteral("第 1 行没有单价：请填写单价，或清空这一行。"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    m_sink->clear();

    // A number that can never be one (pasted in, or left from elsewhere) is a hint, not a box.
    grid()->item(0, Price)->setText(QStringLiteral("1x"));
    clickCell(1, Price);
    key(Qt::Key_F2);
    key(Qt::Key_End);
    type("2");
    QVERIFY(hint->isVisible());
    // Adding "2" to "1x" still cannot make a number. A red hint names the line and the text,
    // instead of an error box.
    QCOMPARE(hint->text(), QStringLiteral("提示: 第 1 行的单价“1x”不是有效的数字。"));
    QCOMPARE(cell(1, Amount), QString());
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmPrint::fullWidthDigits_areTyped_lettersGiveTheHint()
{
    openWindow();
    auto* hint = find<QLabel>("lblHint");
    // A Chinese input method in full-width mode: digits, point and minus as it types them.
    clickCell(1, Product);
    type(QStringLiteral("全角"));
    key(Qt::Key_Escape);
    clickCell(1, Quantity);
    // Full-width digits and point are taken as their ASCII forms. In the price, the full-width
    // minus and the ideographic full stop become "-" and ".", so 12.5 × -2.4 = -30.00.
    type(QStringLiteral("１２．５"));
    QCOMPARE(cell(1, Quantity), QStringLiteral("12.5"));
    key(Qt::Key_Tab);
    type(QStringLiteral("－２。４"));
    QCOMPARE(cell(1, Price), QStringLiteral("-2.4"));
    QCOMPARE(cell(1, Amount), QStringLiteral("-30.00"));
    QVERIFY(hint->isHidden());

    // A letter is not taken, and the red hint says where and what.
    clickCell(2, Quantity);
    // The letter is left out of the cell and the hint names it. The next accepted digit hides the
    // hint again.
    type("3a");
    QCOMPARE(cell(2, Quantity), QStringLiteral("3"));
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("提示: 第 2 行的数量只能填写数字，“a”没有填入。"));
    type("4");
    QCOMPARE(cell(2, Quantity), QStringLiteral("34"));
    QVERIFY(hint->isHidden()); // the next digit puts it away
    key(Qt::Key_Tab);
    // A second point is refused in the same way, leaving 1.2.
    type(QStringLiteral("1.2."));
    QCOMPARE(cell(2, Price), QStringLiteral("1.2"));
    QCOMPARE(hint->text(), QStringLiteral("提示: 第 2 行的单价只能填写数字，“.”没有填入。"));
    type("3");
    QCOMPARE(cell(2, Price), QStringLiteral("1.23"));
    key(Qt::Key_Tab);
    QCOMPARE(cell(2, Amount), QStringLiteral("41.82"));
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("11.82"));
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmPrint::realBoxes_typingMinusThenSaving_namesTheLineAndKeepsTheEntry()
{
    // With the recording sink gone, messages go to real boxes. The closer records each box shown
    // and closes it.
    m_sink.reset(); // the program's own boxes, closed by Enter as a clerk would
    RealBoxes realBoxes;
    MessageBoxCloser closer;
    openWindow();

    clickCell(1, Product);
    type("cz8");
    key(Qt::Key_Return);
    clickCell(1, Quantity);
    key(Qt::Key_Backspace);
    type("-");
    // The editor is closed by Enter with a lone "-" in it. No box appears while the line is typed.
    key(Qt::Key_Return); // the editor closes with a lone "-" in it
    clickCell(1, Price);
    key(Qt::Key_Backspace);
    type(".");
    key(Qt::Key_Return);
    QVERIFY(closer.boxes.isEmpty());
    QCOMPARE(cell(1, Quantity), QStringLiteral("-"));

    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.at(0).title, QStringLiteral("错误"));
    QCOMPARE(closer.boxes.at(0).text,
             QStringLiteral("第 1 行没有数量和单价：请填写数量和单价，或清空这一行。"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    QCOMPARE(cell(1, Product), QStringLiteral("抛光砖 800×800"));
    QCOMPARE(cell(1, Quantity), QStringLiteral("-"));
    // The window goes on: the clerk types the right numbers and stores the receipt. (Without a
    // window manager nobody gives the window back its focus once the box is gone.)
    QApplication::setActiveWindow(m_window.get());
    clickCell(1, Quantity);
    key(Qt::Key_Backspace);
    // 2 × 3 = 6.00. The second add stores the receipt without another box.
    type("2");
    key(Qt::Key_Tab);
    key(Qt::Key_Backspace);
    type("3");
    key(Qt::Key_Tab);
    QCOMPARE(cell(1, Amount), QStringLiteral("6.00"));
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(column("select SubTotal from tb_ReceiptDetail"), QStringList{"6"});
}

void TestFrmPrint::realBoxes_deleteAllAnsweredByEnter_deletesNothing()
{
    m_sink.reset();
    RealBoxes realBoxes;
    MessageBoxCloser closer;
    storeReceipt("A1", "2015-09-13 10:00:00");
    openWindow();
    m_window->findChild<QAction*>("mnDeleteAllReceipt")->trigger();
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.at(0).title, QStringLiteral("确认"));
    // The confirmation's default is No, so Enter answers it and nothing is deleted.
    QCOMPARE(closer.boxes.at(0).defaultButton, QStringLiteral("否"));
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain"), QStringList{"A1"});
    QCOMPARE(list()->model()->rowCount(), 1);
}

void TestFrmPrint::save_namesEveryBadLine_andRefusesALineWithoutAmount()
{
    openWindow();
    typeLine(1, "good", "2", "3");
    clickCell(3, Product);
    type(QStringLiteral("抛光砖"));
    key(Qt::Key_Escape); // a name, and nothing else
    typeLine(5, "half", "4", "-");
    m_sink->clear();
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).text,
             QStringLiteral("第 3 行没有数量和单价：请填写数量和单价，或清空这一行。\r"
                            "第 5 行没有单价：请填写单价，或清空这一行。"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    QCOMPARE(cell(3, Product), QStringLiteral("抛光砖"));

    // Emptied, the lines no longer stop the save.
    for (int line : {3, 5}) {
        clickCell(line, Product);
        m_window->findChild<QAction*>("mnCleanSGInput")->trigger();
    }
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(column("select Product from tb_ReceiptDetail"), QStringList{"good"});
}

void TestFrmPrint::save_zeroAmountLine_saysTheAmountIsZero_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::newRow("quantity 0") << "0"
                                << "5";
    // 0.001 × 1 = 0.001, which shows as 0.00 at two decimals. It is refused like an exact zero.
    QTest::newRow("0.001 × 1 rounds to 0.00") << "0.001"
                                              << "1";
}

void TestFrmPrint::save_zeroAmountLine_saysTheAmountIsZero()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    openWindow();
    typeLine(1, "good", "2", "3");
    typeLine(2, QStringLiteral("赠品"), qty, price);
    QCOMPARE(cell(2, Amount), QStringLiteral("0.00"));
    m_sink->clear();
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    // A zero amount is refused by line number, and the typed quantity and price are left as they
    // were.
    QCOMPARE(m_sink->messages.at(0).text,
             QStringLiteral("第 2 行的金额为 0，请检查数量和单价，或清空这一行。"));
    QCOMPARE(column("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    QCOMPARE(cell(2, Quantity), qty);
    QCOMPARE(cell(2, Price), price);
}

void TestFrmPrint::picker_upDownChooseWhileTyping_tabAndLeavingCloseIt()
{
    openWindow();
    clickCell(1, Product);
    type(QStringLiteral("砖"));
    QVERIFY(picker()->isVisible());
    QCOMPARE(picker()->model()->rowCount(), 2);
    const QString second = picker()->model()->index(1, 2).data().toString();
    // The second Down stays on the last row, row 1, and Up then Down lands there again.
    key(Qt::Key_Down);
    key(Qt::Key_Down); // the last row stays the last
    QCOMPARE(picker()->currentIndex().row(), 1);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    QCOMPARE(picker()->currentIndex().row(), 1);
    // Moving through the picker does not change the typed name. Only Enter copies the chosen
    // product.
    QCOMPARE(cell(1, Product), QStringLiteral("砖")); // the typed text stays while choosing
    key(Qt::Key_Return);
    QCOMPARE(cell(1, Product), second);
    QVERIFY(!picker()->isVisible());

    // Up at the top stays at the top; Tab leaves the name and closes the picker.
    clickCell(2, Product);
    type(QStringLiteral("砖"));
    key(Qt::Key_Up);
    QCOMPARE(picker()->currentIndex().row(), 0);
    // Tab closes the picker and keeps the typed name as it is.
    key(Qt::Key_Tab);
    QVERIFY(!picker()->isVisible());
    QCOMPARE(cell(2, Product), QStringLiteral("砖"));

    // Another box taking the keyboard closes it too.
    clickCell(3, Product);
    type(QStringLiteral("砖"));
    QVERIFY(picker()->isVisible());
    // Moving focus to another box closes the picker once the focus events run.
    find<QComboBox>("cbPayType")->setFocus();
    QCoreApplication::processEvents();
    QVERIFY(!picker()->isVisible());
}

void TestFrmPrint::picker_readsAPageAndTheNextAsItScrolls()
{
    // More products match than the picker reads at once.
    const int count = 2 * kProductPickerPageRows + 20;
    {
        // One transaction keeps the many inserts fast. The commit is checked so a failed write
        // does not leave a half-filled table.
        Transaction transaction(*m_db);
        for (int i = 1; i <= count; ++i)
            QVERIFY(
                m_db->ExecInsert("insert into tb_Product (Code, Name, Unit, Price) values (?, ?, '件', ?)",
                                 {QStringLiteral("PL%1").arg(i),
                                  QStringLiteral("批量品 %1").arg(i, 3, 10, QLatin1Char('0')), i}));
        QVERIFY(transaction.commit());
    }
    openWindow();
    clickCell(1, Product);
    type(QStringLiteral("批量品"));
    QVERIFY(picker()->isVisible());
    QCOMPARE(picker()->model()->rowCount(), kProductPickerPageRows);
    // Products are listed newest first, so the first row is the last one inserted, number count.
    QCOMPARE(picker()->model()->index(0, 2).data().toString(), QStringLiteral("批量品 %1").arg(count));

    // ↓ past the last product read goes on into the next page, in the same order.
    for (int i = 0; i < kProductPickerPageRows; ++i)
        key(Qt::Key_Down);
    QCOMPARE(picker()->currentIndex().row(), kProductPickerPageRows);
    QVERIFY(picker()->model()->rowCount() > kProductPickerPageRows);
    QVERIFY(picker()->model()->rowCount() < count);
    // Row kProductPickerPageRows is product count - kProductPickerPageRows, padded to three
    // digits. With a page of 50 rows and 120 products that is 070.
    const QString chosen =
        QStringLiteral("批量品 %1").arg(count - kProductPickerPageRows, 3, 10, QLatin1Char('0'));
    QCOMPARE(picker()->currentIndex().siblingAtColumn(2).data().toString(), chosen);

    // The scroll bar at its end reads on, up to the oldest product.
    for (int turn = 0; turn < count && picker()->model()->rowCount() < count; ++turn) {
        picker()->verticalScrollBar()->setValue(picker()->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    QCOMPARE(picker()->model()->rowCount(), count);
    // The last row is the oldest product, 001, and its running number in column 0 equals the
    // count.
    QCOMPARE(picker()->model()->index(count - 1, 2).data().toString(), QStringLiteral("批量品 001"));
    QCOMPARE(picker()->model()->index(count - 1, 0).data().toString(), QString::number(count));

    key(Qt::Key_Return);
    QCOMPARE(cell(1, Product), chosen);
    // Each product was inserted with its own number as price, so the chosen product's price is
    // that number with two decimals.
    QCOMPARE(cell(1, Price), QStringLiteral("%1.00").arg(count - kProductPickerPageRows));

    // The next search starts again from its own first page.
    clickCell(2, Product);
    // "批量品 00" matches 001 to 009 only. A new search starts again from its own first page, newest
    // first.
    type(QStringLiteral("批量品 00"));
    QCOMPARE(picker()->model()->rowCount(), 9);
    QCOMPARE(picker()->model()->index(0, 2).data().toString(), QStringLiteral("批量品 009"));
}

void TestFrmPrint::selection_followsTheStoredReceipt_afterAddStoreAndSort()
{
    storeReceipt("A1", "2015-09-13 08:00:00");
    storeReceipt("A2", "2015-09-13 09:00:00");
    storeReceipt("A3", "2015-09-13 10:00:00");
    QVERIFY(m_db->ExecUpdate("update tb_ReceiptMain set TotalMoney = 9.5 where ReceiptNO = 'A1'"));
    QVERIFY(m_db->ExecUpdate("update tb_ReceiptMain set TotalMoney = 100 where ReceiptNO = 'A2'"));
    openWindow();
    const auto selected = [this] {
        return list()->model()->index(list()->currentIndex().row(), 1).data().toString();
    };
    const auto shown = [this](int column) {
        QStringList texts;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            texts << list()->model()->index(row, column).data().toString();
        return texts;
    };
    // Sorted by amount: A1 9.5, A3 12.5, A2 100.
    list()->sortByColumn(3, Qt::AscendingOrder);
    QCOMPARE(shown(1), (QStringList{"A1", "A3", "A2"}));
    QCOMPARE(shown(0), (QStringList{"1", "2", "3"})); // 序号 follows the order shown

    typeLine(1, "new", "1", "50");
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    // The new 50.00 receipt is placed in the current sort order, between 12.5 and 100, and becomes
    // the selected row.
    QCOMPARE(shown(1), (QStringList{"A1", "A3", "A1509130000001", "A2"})); // sorted in place
    QCOMPARE(shown(0), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(selected(), QStringLiteral("A1509130000001"));
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("【收据列表】 总数: 4"));

    // Load A3, store it with a bigger amount: it moves and stays selected.
    list()->selectRow(1);
    doubleClickListRow(1);
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A3"));
    m_window->findChild<QAction*>("mnCleanSGAllInput")->trigger();
    // A3 now totals 500. Stored, it moves to the end of the amount order and stays selected.
    typeLine(1, "more", "1", "500");
    QTest::mouseClick(find<QPushButton>("btnEdit"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 0);
    QCOMPARE(shown(1), (QStringList{"A1", "A1509130000001", "A2", "A3"}));
    QCOMPARE(selected(), QStringLiteral("A3"));

    // Back to the stored order: newest first, the selection kept.
    list()->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(shown(1), (QStringList{"A3", "A1509130000001", "A2", "A1"}));
    QCOMPARE(selected(), QStringLiteral("A3"));

    // The add and the change are in the operation log, the change with what changed.
    QCOMPARE(column("select ReceiptNO || ' ' || UserName from tb_OperationLog order by ID"),
             (QStringList{"A1509130000001 clerk", "A3 clerk"}));
    // The change's log entry holds the changed details, so the new product name appears in it.
    QVERIFY(column("select Details from tb_OperationLog where ReceiptNO = 'A3'")
                .value(0)
                .contains(QStringLiteral("more")));
}

void TestFrmPrint::normalUserAfterSwitch_cannotStoreALoadedReceipt()
{
    storeReceipt("A7", "2015-09-10 16:30:45", {"first"});
    openWindow();
    doubleClickListRow(0);
    QVERIFY(find<QPushButton>("btnEdit")->isEnabled());
    // The session changes while the receipt is loaded, and the store refuses. So the role is
    // checked when storing, not only when loading.
    m_context->session = {"Clerk", QStringLiteral("普通用户")}; // 切换用户 while the receipt is loaded
    QTest::mouseClick(find<QPushButton>("btnEdit"), Qt::LeftButton);
    QCOMPARE(tips(), QStringList{AdministratorOnlyTip(AdminCommand::EditReceipt)});
    QCOMPARE(column("select Product from tb_ReceiptDetail where ReceiptNO = 'A7'"), QStringList{"first"});
}

void TestFrmPrint::addThenPrint_printsTheReceiptJustAddedOnTheTemplatesPage()
{
    QTemporaryDir out;
    // The chooser prints to this file instead of a printer, so the printed text can be read back.
    m_chooser->printToFile = out.filePath("printed.pdf");
    storeReceipt("A0", "2015-09-13 08:00:00");
    openWindow();
    find<QComboBox>("cbTemplate")->setCurrentText(QStringLiteral("三等分（固定行数）"));
    typeLine(1, QStringLiteral("安装服务"), "2", "40");
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 0);
    QTest::mouseClick(find<QPushButton>("btnPrintReceipt"), Qt::LeftButton);

    QCOMPARE(m_chooser->printDialogs, 1);
    // The dialog is offered the template's page, one copy (the template's copies are pages).
    QCOMPARE(m_chooser->offeredPageSize.toSize(), QSize(218, 130));
    QCOMPARE(m_chooser->offeredCopies, 1);
    QVERIFY2(m_sink->messages.isEmpty(), qPrintable(m_sink->messages.value(0).text));
    const QString text = pdfText(m_chooser->printToFile);
    // The receipt just added is printed, not the older A0. 2 × 40 = 80 appears in capitals once
    // the spaces from the layout are removed.
    QVERIFY2(text.contains(QStringLiteral("A1509130000001")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("A0")));
    QVERIFY2(text.simplified().remove(' ').contains(QStringLiteral("捌拾零元零角零分")), qPrintable(text));
}

void TestFrmPrint::printRefusals_data()
{
    QTest::addColumn<bool>("withReceipt");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("请先在收据列表中选择要打印的收据。");
    QTest::newRow("print without selection") << false << "三等分（固定行数）" << false << none;
    QTest::newRow("preview without selection") << false << "三等分（固定行数）" << true << none;
    // The 二等分 template is removed after the window has listed it, so the window only finds out
    // when it prints or previews.
    QTest::newRow("template gone") << true << "二等分（固定行数）" << false
                                   << QStringLiteral("收据模板不存在: 二等分（固定行数）");
    QTest::newRow("template gone, preview")
        << true << "二等分（固定行数）" << true << QStringLiteral("收据模板不存在: 二等分（固定行数）");
}

void TestFrmPrint::printRefusals()
{
    QFETCH(bool, withReceipt);
    QFETCH(QString, templateName);
    QFETCH(bool, preview);
    QFETCH(QString, message);
    if (withReceipt)
        storeReceipt("A1", "2015-09-13 08:00:00");
    openWindow();
    find<QComboBox>("cbTemplate")->setCurrentText(templateName);
    // The file goes after the list was read: the window finds out when it prints.
    QVERIFY(QFile::remove(
        QDir(m_folder->paths().templateDir()).filePath(QStringLiteral("二等分（固定行数）.fr3"))));
    // This path is in the program folder, so the check below that it never appears shows no output
    // was written.
    m_chooser->printToFile = QDir(m_folder->paths().programDir()).filePath("never.pdf");
    if (preview)
        QTest::mouseClick(find<QToolButton>("imgPreviewReceipt"), Qt::LeftButton);
    else
        QTest::mouseClick(find<QPushButton>("btnPrintReceipt"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 1);
    QCOMPARE(m_sink->messages.at(0).kind, MessageSink::Kind::Error);
    QCOMPARE(m_sink->messages.at(0).text, message);
    // Each refusal raises one error, opens no print dialog, writes no file and leaves no preview
    // window.
    QCOMPARE(m_chooser->printDialogs, 0);
    QVERIFY(!QFile::exists(m_chooser->printToFile));
    QVERIFY(!m_window->findChild<TfrmPreview*>());
}

void TestFrmPrint::preview_opensTheSelectedReceiptsPages()
{
    // A1 has nine lines, and A2 is newer, so it lists first.
    storeReceipt("A1", "2015-09-13 08:00:00", {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    storeReceipt("A2", "2015-09-13 09:00:00");
    openWindow();
    find<QComboBox>("cbTemplate")->setCurrentText(QStringLiteral("三等分（固定行数）"));
    ClickCell(list(), 1, 1); // A1, below the newer A2
    QTest::mouseClick(find<QToolButton>("imgPreviewReceipt"), Qt::LeftButton);
    auto* preview = m_window->findChild<TfrmPreview*>();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(m_sink->messages.isEmpty());
    // Nine lines on a form of eight rows: two pages.
    QCOMPARE(preview->pageCount(), 2);
    QVERIFY(preview->windowTitle().contains(QStringLiteral("A1")));
    QTest::keyClick(preview, Qt::Key_Escape);
    // Esc closes the preview and the window no longer owns one. QTRY waits for the deferred
    // delete.
    QTRY_VERIFY(!m_window->findChild<TfrmPreview*>());
}

void TestFrmPrint::realBoxes_printWithoutSelection_saysSoAndPrintsNothing()
{
    m_sink.reset();
    // The global message sink is swapped for real boxes. The scope guard puts the old sink back
    // even when a check returns early.
    MessageBoxSink realBoxes(nullptr);
    MessageSink* before = messageSink();
    setMessageSink(&realBoxes);
    const auto restore = qScopeGuard([before] { setMessageSink(before); });
    MessageBoxCloser closer;
    openWindow();
    QTest::mouseClick(find<QPushButton>("btnPrintReceipt"), Qt::LeftButton);
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.at(0).title, QStringLiteral("错误"));
    QCOMPARE(closer.boxes.at(0).text, QStringLiteral("请先在收据列表中选择要打印的收据。"));
    QCOMPARE(m_chooser->printDialogs, 0);
    // The window goes on after the box.
    QApplication::setActiveWindow(m_window.get());
    // After the box the window still accepts a line, 1 × 5 = 5.00.
    typeLine(1, QStringLiteral("安装服务"), "1", "5");
    QCOMPARE(find<QLineEdit>("edtTotalMoney")->text(), QStringLiteral("5.00"));
}

void TestFrmPrint::capitalsForm_standardChosen_isWhatANewReceiptStores()
{
    // CapitalsForm 1 picks the other form for capitals. 80 is written "捌拾元整", and that text is
    // what gets stored.
    QVERIFY(WriteIniInteger("Print", "CapitalsForm", 1, m_folder->config()));
    openWindow();
    typeLine(1, QStringLiteral("安装服务"), "2", "40");
    QCOMPARE(find<QLineEdit>("edtTotalMoneyBig")->text(), QStringLiteral("捌拾元整"));
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(column("select TotalMoneyBig from tb_ReceiptMain"), QStringList{"捌拾元整"});
}

void TestFrmPrint::copyNames_givesOneCopyPerName()
{
    QTemporaryDir out;
    m_chooser->printToFile = out.filePath("copies.pdf");
    storeReceipt("A1", "2015-09-13 08:00:00");
    openWindow();
    find<QComboBox>("cbTemplate")->setCurrentText(QStringLiteral("三等分（固定行数）"));
    ClickCell(list(), 0, 1);
    QTest::mouseClick(find<QPushButton>("btnPrintReceipt"), Qt::LeftButton);
    // Without copy names one page is printed, counted by the form feeds pdftotext writes.
    QCOMPARE(pdfText(m_chooser->printToFile).count('\f'), 1);

    // Written after the window opened, so the names are read when printing. Three names give three
    // pages, each carrying the receipt number.
    QVERIFY(WriteIniString("Print", "CopyNames", QStringLiteral("存根,客户,财务"), m_folder->config()));
    QTest::mouseClick(find<QPushButton>("btnPrintReceipt"), Qt::LeftButton);
    const QStringList pages = pdfText(m_chooser->printToFile).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 3);
    for (const QString& page : pages)
        QVERIFY(page.contains("NO.A1"));
}

void TestFrmPrint::loadedNumberAddedAgain_isStoredUnderANewNumber_andTheBoxSaysSo()
{
    m_sink.reset();
    RealBoxes realBoxes;
    MessageBoxCloser closer;
    storeReceipt("A7", "2015-09-10 16:30:45", {"first"});
    openWindow();
    doubleClickListRow(0);
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A7"));
    // "添加收据" on a loaded receipt: a copy, which cannot go under A7.
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.at(0).title, QStringLiteral("提示"));
    QCOMPARE(closer.boxes.at(0).text, QStringLiteral("单号 A7 已被使用，已存为 A1509130000001。"));
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain order by ID"),
             (QStringList{"A7", "A1509130000001"}));
    // The loaded receipt keeps its date; the copy is stored with it as shown.
    QCOMPARE(column("select ReceiptDate from tb_ReceiptMain where ReceiptNO = 'A1509130000001'"),
             QStringList{"2015-09-10 16:30:45"});
}

void TestFrmPrint::untouchedDateTimeAndNumber_areTakenWhenStored_data()
{
    QTest::addColumn<bool>("typeDate");
    QTest::addColumn<QString>("storedDate");
    QTest::addColumn<QString>("storedNO");
    // The clock passes midnight between showing and storing. An untouched date takes the moment of
    // storing, and the number is built for the storing day.
    QTest::newRow("left as shown: the moment of storing, the next day's number")
        << false << "2015-09-14 00:01:05"
        << "A1509140000001";
    QTest::newRow("a date the clerk typed is kept") << true << "2015-09-12 23:59:30"
                                                    << "A1509140000001";
}

void TestFrmPrint::untouchedDateTimeAndNumber_areTakenWhenStored()
{
    QFETCH(bool, typeDate);
    QFETCH(QString, storedDate);
    QFETCH(QString, storedNO);
    // One minute before midnight on the 13th, so the number shown still carries 150913.
    m_now = QDateTime(QDate(2015, 9, 13), QTime(23, 59, 30));
    openWindow();
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    auto* date = find<QDateEdit>("deReceiptDate");
    if (typeDate) {
        date->setFocus();
        // Down on the day section moves the date back one day, to 12 September, which counts as
        // typed.
        date->setSelectedSection(QDateTimeEdit::DaySection);
        key(Qt::Key_Down);
        QCOMPARE(date->date(), QDate(2015, 9, 12));
    }
    typeLine(1, QStringLiteral("安装服务"), "1", "80");
    // The clerk takes a minute and a half: midnight has passed when the receipt is stored.
    m_now = QDateTime(QDate(2015, 9, 14), QTime(0, 1, 5));
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(m_sink->messages.size(), 0);
    QCOMPARE(column("select ReceiptNO || ' ' || ReceiptDate from tb_ReceiptMain"),
             QStringList{storedNO + ' ' + storedDate});
    // Listed as stored, and the entry is ready for the next receipt of the new day.
    QCOMPARE(list()->model()->index(0, 1).data().toString(), storedNO);
    QCOMPARE(list()->model()->index(0, 2).data().toString(), storedDate);
    // The next entry shows the new day's second number and the storing moment in the date and time
    // boxes.
    QCOMPARE(find<QLineEdit>("edtReceiptNO")->text(), QStringLiteral("A1509140000002"));
    QCOMPARE(date->date(), QDate(2015, 9, 14));
    QCOMPARE(find<QTimeEdit>("tpReceiptTime")->time(), QTime(0, 1, 5));
}

void TestFrmPrint::enter_movesOnFromCellToCell()
{
    openWindow();
    // Returns (line, column) with the line counted from 1, to match the clickCell arguments.
    const auto at = [this] { return QPoint(grid()->currentRow() + 1, grid()->currentColumn()); };
    // In the name, Enter takes the product chosen in the list, as before.
    clickCell(1, Product);
    type("cz8");
    key(Qt::Key_Return);
    QCOMPARE(cell(1, Product), QStringLiteral("抛光砖 800×800"));
    QCOMPARE(at(), QPoint(1, Product));
    // Unit → 数量 → 单价 → the next line's name, typing or not.
    clickCell(1, Quantity);
    type("3");
    // Enter in the quantity moves to the price. Enter on the price moves to the next line's name
    // and computes 3 × 78 = 234.00.
    key(Qt::Key_Return);
    QCOMPARE(at(), QPoint(1, Price));
    key(Qt::Key_Return); // the price as it is
    QCOMPARE(at(), QPoint(2, Product));
    QCOMPARE(cell(1, Amount), QStringLiteral("234.00"));
    QVERIFY(!picker()->isVisible());
    clickCell(2, Unit);
    type(QStringLiteral("箱"));
    // Enter in the unit moves on to the quantity of the same line. 2 × 5 = 10.00.
    key(Qt::Key_Return);
    QCOMPARE(cell(2, Unit), QStringLiteral("箱"));
    QCOMPARE(at(), QPoint(2, Quantity));
    type("2");
    key(Qt::Key_Return);
    type("5");
    key(Qt::Key_Return);
    QCOMPARE(at(), QPoint(3, Product));
    QCOMPARE(cell(2, Amount), QStringLiteral("10.00"));
    // A remark leads to the next line as well; the last line stays where it is.
    clickCell(3, Remark);
    type(QStringLiteral("加急"));
    key(Qt::Key_Return);
    QCOMPARE(cell(3, Remark), QStringLiteral("加急"));
    QCOMPARE(at(), QPoint(4, Product));
    clickCell(40, Price);
    key(Qt::Key_Return);
    QCOMPARE(at(), QPoint(40, Price));
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmPrint::realBoxes_deleteSelected_asksNamingTheReceipt()
{
    m_sink.reset();
    RealBoxes realBoxes;
    // The closer presses Enter, which picks the default No here, so A1 stays.
    MessageBoxCloser closer; // Enter: the default answer
    storeReceipt("A1", "2015-09-13 10:00:00");
    openWindow();
    ClickCell(list(), 0, 1);
    m_window->findChild<QAction*>("mnNDeleteReceipt")->trigger();
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.at(0).title, QStringLiteral("确认"));
    QVERIFY(closer.boxes.at(0).text.startsWith(QStringLiteral("将删除收据 A1，")));
    QCOMPARE(closer.boxes.at(0).defaultButton, QStringLiteral("否"));
    QCOMPARE(column("select ReceiptNO from tb_ReceiptMain"), QStringList{"A1"});
    QCOMPARE(list()->model()->rowCount(), 1);
}

void TestFrmPrint::realBoxes_void_asksAReason_escVoidsNothing_voidedIsMarkedAndCannotBeLoaded()
{
    m_sink.reset();
    RealBoxes realBoxes;
    MessageBoxCloser closer; // Enter: the default answer
    storeReceipt("A1", "2015-09-13 10:00:00");
    storeReceipt("A2", "2015-09-13 11:00:00");
    openWindow();
    ClickCell(list(), 1, 1);
    auto* voidCommand = m_window->findChild<QAction*>("mnVoidReceipt");
    auto* unvoidCommand = m_window->findChild<QAction*>("mnUnvoidReceipt");
    QVERIFY(voidCommand->isEnabled());
    QVERIFY(!unvoidCommand->isEnabled());
    // Returns the void dialog that is visible, or nullptr. A closed dialog may still exist as a
    // hidden child, so visibility is what counts.
    const auto question = [this] {
        QDialog* shown = nullptr;
        for (auto* d : m_window->findChildren<QDialog*>("dlgVoidReceipt"))
            if (d->isVisible())
                shown = d;
        return shown;
    };
    const auto voided = [this] {
        // Voided and VoidReason joined by a space. "0 " means not voided, with an empty reason.
        return column("select Voided || ' ' || VoidReason from tb_ReceiptMain where ReceiptNO = 'A1'");
    };

    // No reason: the question says so and stays; Esc voids nothing.
    voidCommand->trigger();
    QTRY_VERIFY(question());
    QVERIFY(question()->findChild<QLabel*>("lblVoidWhat")->text().contains(QStringLiteral("A1")));
    // OK with no reason keeps the dialog open and shows the message in it. Esc then closes it
    // without voiding.
    QTest::mouseClick(question()->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    QCOMPARE(question()->findChild<QLabel*>("lblMsg")->text(), QStringLiteral("请选择或输入作废原因。"));
    QTest::keyClick(question(), Qt::Key_Escape);
    QTRY_VERIFY(!question());
    QCOMPARE(voided(), QStringList{"0 "});

    // A reason typed and Enter: voided, logged, shown greyed and struck through with its mark.
    voidCommand->trigger();
    QTRY_VERIFY(question());
    auto* reason = question()->findChild<QComboBox*>("cbVoidReason");
    QVERIFY(reason->count() > 0);
    // The dialog is made active so the typed text reaches its reason box.
    QApplication::setActiveWindow(question());
    reason->lineEdit()->setFocus();
    QTRY_VERIFY(reason->lineEdit()->hasFocus());
    TypeText(QStringLiteral("  金额开错 "), reason->lineEdit());
    QTest::keyClick(reason->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!question());
    // The reason is stored without its surrounding spaces, and the void is logged with kind,
    // number and user.
    QCOMPARE(voided(), QStringList{"1 金额开错"});
    QCOMPARE(column("select Kind || ' ' || ReceiptNO || ' ' || UserName from tb_OperationLog"),
             QStringList{"void A1 clerk"});
    const QModelIndex row = list()->model()->index(1, 1);
    QCOMPARE(row.data().toString(), QStringLiteral("A1"));
    QCOMPARE(list()->model()->index(1, list()->model()->columnCount() - 1).data().toString(),
             QStringLiteral("已作废"));
    // Only the voided row is drawn struck through, and its last column shows the mark. It stays
    // current, and only the unvoid command is enabled.
    QVERIFY(row.data(Qt::FontRole).value<QFont>().strikeOut());
    QVERIFY(!list()->model()->index(0, 1).data(Qt::FontRole).value<QFont>().strikeOut());
    QCOMPARE(list()->currentIndex().row(), 1);
    QVERIFY(!voidCommand->isEnabled());
    QVERIFY(unvoidCommand->isEnabled());

    // A voided receipt is not loaded for a change: the box says why.
    doubleClickListRow(1);
    QTRY_COMPARE(closer.boxes.size(), 1);
    QVERIFY2(closer.boxes.at(0).text.startsWith(QStringLiteral("收据 A1 已作废，不能修改。")),
             qPrintable(closer.boxes.at(0).text));
    QVERIFY(find<QLineEdit>("edtReceiptNO")->text() != QStringLiteral("A1"));

    // 撤销作废 asks first (Enter: 否), then takes the mark off with 是.
    unvoidCommand->trigger();
    // The confirmation quotes the reason. Its default No, taken by Enter, leaves the mark in
    // place.
    QCOMPARE(closer.boxes.size(), 2);
    QCOMPARE(closer.boxes.at(1).defaultButton, QStringLiteral("否"));
    QVERIFY(closer.boxes.at(1).text.contains(QStringLiteral("金额开错")));
    QCOMPARE(voided(), QStringList{"1 金额开错"});
    // The closer answers the next box with 是, so the second trigger removes the mark and logs the
    // unvoid.
    closer.clickButton(QStringLiteral("是"));
    unvoidCommand->trigger();
    QCOMPARE(voided(), QStringList{"0 "});
    QCOMPARE(list()->model()->index(1, list()->model()->columnCount() - 1).data().toString(), QString());
    QVERIFY(voidCommand->isEnabled());
    QCOMPARE(column("select Kind from tb_OperationLog order by ID"), (QStringList{"void", "unvoid"}));
}

// QTEST_MAIN builds the test program's main. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"

void TestFrmPrint::realBoxes_amountBeyondTheDigitBoxes_isStoredWithAWarning_andPrintingAsksFirst()
{
    m_sink.reset();
    MessageBoxSink realBoxes(nullptr);
    MessageSink* before = messageSink();
    setMessageSink(&realBoxes);
    const auto restore = qScopeGuard([before] { setMessageSink(before); });
    MessageBoxCloser closer; // Enter: the default button
    openWindow();
    find<QComboBox>("cbTemplate")->setCurrentText(QStringLiteral("三等分（固定行数）"));
    // 12345678.90 has ten digits with the two decimals, one more than the template's nine digit
    // boxes.
    typeLine(1, QStringLiteral("厂房租金"), "1", "12345678.90");
    QTest::mouseClick(find<QPushButton>("btnAdd"), Qt::LeftButton);
    QTRY_COMPARE(closer.boxes.size(), 1);
    // Stored as typed; the clerk is told the paper cannot hold it.
    const Result<StoredReceipt> stored = LoadReceipt(*m_db, NewestReceiptNO(*m_db).value());
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    QCOMPARE(stored->header.totalMoney, 12345678.90);
    QVERIFY2(closer.boxes.at(0).text.contains(
                 QStringLiteral("第 1 行的金额 12,345,678.90 有 10 位，模板只有 9 个数字格")),
             qPrintable(closer.boxes.at(0).text));

    // Printing asks first, and Enter (否) stops: nothing reaches the printer.
    QApplication::setActiveWindow(m_window.get());
    // Printing an amount too wide for the boxes asks first. Enter takes the default No, so no
    // print dialog is offered.
    QTest::mouseClick(find<QPushButton>("btnPrintReceipt"), Qt::LeftButton);
    QCOMPARE(closer.boxes.size(), 2);
    QVERIFY(closer.boxes.at(1).text.contains(QStringLiteral("最高位会丢失")));
    QCOMPARE(closer.boxes.at(1).defaultButton, QStringLiteral("否"));
    QCOMPARE(m_chooser->printDialogs, 0);
    // 是 goes on to the print dialog.
    closer.clickButton(QStringLiteral("是"));
    QTest::mouseClick(find<QPushButton>("btnPrintReceipt"), Qt::LeftButton);
    QCOMPARE(closer.boxes.size(), 3);
    QCOMPARE(m_chooser->printDialogs, 1);
}
