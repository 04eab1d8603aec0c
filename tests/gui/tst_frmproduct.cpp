/*
 * Drives the product window through a WindowFixture that opens it on a database that starts with
 * five products, then checks both what the widgets show and what ReadProducts finds stored. Each
 * test gets a new fixture in init, which is dropped in cleanup. AnsweringChooser answers the
 * window's file prompts for as long as it lives. Under RealBoxes, real message boxes appear, and
 * MessageBoxCloser records them and presses the button a test names. Searches are checked against
 * SearchProducts and exports are read back through ReadProductImport, so the window must agree
 * with the core code it sits on.
 */
#include "MessageBoxCloser.h"
#include "WindowFixture.h"
#include "SheetFiles.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/common/FileChooser.h"
#include "core/data/Database.h"
#include "core/refdata/ProductFiles.h"
#include "core/refdata/ProductSearch.h"
#include "core/refdata/Products.h"
#include "gui/refdata/TfrmProduct.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace lanshi;
using namespace lanshi::test;

namespace {

/// Answers the file choices with the file set, or cancels them when it is empty.
class AnsweringChooser final : public FileChooser {
public:
    // Registering through setFileChooser sends the window's save and open prompts here, and the
    // destructor unregisters. An instance must therefore live across every click that prompts.
    AnsweringChooser() { setFileChooser(this); }
    ~AnsweringChooser() override { setFileChooser(nullptr); }
    // Records the caption and the proposed path in call order, then hands back answer; an empty
    // answer acts as a cancelled prompt.
    QString saveFileName(QWidget*, const QString& caption, const QString& proposed, const QString&,
                         const QString&) override
    {
        asked << caption;
        offered << proposed;
        return answer;
    }
    // Records the starting folder instead of a proposed file, which lets exportCatalogue check
    // where the next import begins.
    QString openFileName(QWidget*, const QString& caption, const QString& folder, const QString&,
                         const QString&) override
    {
        asked << caption;
        offered << folder;
        return answer;
    }
    // Returned by both prompts: a path to pick that file, or left empty to cancel.
    QString answer;
    // One entry per prompt, so a test can check that exactly one prompt came and which one it was.
    QStringList asked;
    /// The file or folder each choice started from.
    QStringList offered;
};

} // namespace

// Qt Test runs each private slot as a test, calling init before it and cleanup after it; a slot
// ending in _data supplies the rows for the test of the same name.
class TestFrmProduct : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formShow_listsCatalogueAndPickLists();
    void priceKeys_data();
    void priceKeys();
    void priceEditingKeys();
    void refusedInput_data();
    void refusedInput();
    void add_keepsUnitAsTyped_andClearKeepsUnitAndRemark();
    void rowClick_change_delete();
    void roundedPrice_isAskedBeforeStoring_data();
    void roundedPrice_isAskedBeforeStoring();
    void refreshImages_pickUpNewNames();
    void search_findsAsThePickerDoes_data();
    void search_findsAsThePickerDoes();
    void import_previewListsProblems_thenStoresWithTheChoice();
    void import_thatStoresNothing_data();
    void import_thatStoresNothing();
    void exportCatalogue_data();
    void exportCatalogue();

private:
    // Looks a widget of the open form up by its object name through the fixture, so each name must
    // match the form's objectName.
    template <typename T> T* find(const char* name) const { return m_f->find<T>(QLatin1String(name)); }
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    // The catalogue grid: seven model columns with the second hidden, the name in column 3 and the
    // price in column 5, newest row first.
    QTableView* list() const { return find<QTableView>("sgList"); }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // Sets the text directly instead of typing it, so formats the key filters would stop still
    // reach the add and change checks; the code box is cleared when no code is given.
    void fill(const QString& name, const QString& price, const QString& code = {});
    // Reads the stored catalogue afresh on each call and takes value() without checking; front()
    // is the newest product, which the add and change tests rely on.
    std::vector<ProductRow> products() const { return ReadProducts(m_f->db()).value(); }
    /// The import preview once it is shown; nullptr when none comes.
    QDialog* preview() const;
    // Waits for the preview through preview() and returns the texts of one column from top to
    // bottom; it may only be called while the preview dialog is open.
    QStringList previewColumn(int column) const;

    TfrmProduct* window() const { return qobject_cast<TfrmProduct*>(m_f->window()); }
    // Made anew in init and destroyed in cleanup, taking the window and its database with it.
    std::unique_ptr<WindowFixture> m_f;
};

void TestFrmProduct::initTestCase()
{
    // Applied once for the whole run, before any window is made.
    ApplyAppStyle(*qApp);
}

void TestFrmProduct::init()
{
    m_f = std::make_unique<WindowFixture>();
    // A failed QVERIFY in init fails the test about to run, so no test runs without an open
    // product window.
    QVERIFY(m_f->isValid());
    QVERIFY(m_f->open(FormId::Product));
}

void TestFrmProduct::cleanup()
{
    m_f.reset();
}

void TestFrmProduct::fill(const QString& name, const QString& price, const QString& code)
{
    edit("edtName")->setText(name);
    edit("edtPrice")->setText(price);
    edit("edtCode")->setText(code);
}

void TestFrmProduct::formShow_listsCatalogueAndPickLists()
{
    // The title counts the catalogue, which holds five products at start.
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("产品列表 （产品总数: 5 ）"));
    QCOMPARE(list()->model()->columnCount(), 7);
    QVERIFY(list()->isColumnHidden(1));
    // Newest first, the price in its plain form.
    QCOMPARE(list()->model()->index(0, 3).data().toString(), QStringLiteral("安装服务"));
    // Row 4 is the oldest product; 45.5 rather than 45.50 shows that the list does not pad prices
    // to two decimals.
    QCOMPARE(list()->model()->index(4, 5).data().toString(), QStringLiteral("45.5"));
    QCOMPARE(find<QComboBox>("cbUnit")->currentText(), QStringLiteral("个"));
    QCOMPARE(find<QComboBox>("cbRemark")->currentText(), QStringLiteral("已结清"));
}

// Each row gives keys typed one at a time and what the price box keeps. A minus is allowed only
// once, as the first character, and only one dot is allowed. Only ASCII digits are kept, so
// "1.2.3" becomes 1.23, "1-2" becomes 12 and the full-width one in "１2" is dropped, leaving 2.
void TestFrmProduct::priceKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("number") << "12.5"
                            << "12.5";
    QTest::newRow("minus first") << "-3"
                                 << "-3";
    QTest::newRow("second minus") << "--3"
                                  << "-3";
    QTest::newRow("minus after digit") << "1-2"
                                       << "12";
    QTest::newRow("second dot") << "1.2.3"
                                << "1.23";
    QTest::newRow("letters and blanks") << "a1 b2"
                                        << "12";
    QTest::newRow("full-width digits") << "１2"
                                       << "2";
}

void TestFrmProduct::priceKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit* price = edit("edtPrice");
    price->setFocus();
    // TypeText sends real key events, so the box's own filter decides what stays.
    TypeText(typed);
    QCOMPARE(price->text(), shown);
    PressKey(Qt::Key_Backspace);
    // Backspace takes off the last character, for example 12.5 becomes 12. and leaves the caret at
    // the end.
    QCOMPARE(price->text(), shown.chopped(1));
    // Pasted text goes in as if typed.
    QApplication::clipboard()->setText("9a9");
    // "9a9" is filtered to 99 and inserted at the caret, so 12. becomes 12.99 and -3 goes from -
    // to -99.
    PressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(price->text(), shown.chopped(1) + "99");
}

void TestFrmProduct::priceEditingKeys()
{
    QLineEdit* price = edit("edtPrice");
    price->setFocus();
    TypeText("12.5");
    PressKey(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(price->selectedText(), QStringLiteral("12.5"));
    PressKey(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12.5"));
    // A price copied from a spreadsheet as shown replaces the selection with what may be typed.
    QApplication::clipboard()->setText(QStringLiteral("￥-1,280.00元"));
    PressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(price->text(), QStringLiteral("-1280.00"));
    // Nothing that could be typed changes nothing.
    PressKey(Qt::Key_A, Qt::ControlModifier);
    // This label text holds no character the box accepts, so the paste must leave both the text
    // and its selection as they were.
    QApplication::clipboard()->setText(QStringLiteral("单价"));
    PressKey(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(price->text(), QStringLiteral("-1280.00"));
    QCOMPARE(price->selectedText(), QStringLiteral("-1280.00"));
    // 粘贴 of the box's menu checks the text alike.
    QApplication::clipboard()->setText(QStringLiteral("RMB 4,5"));
    // Sending the context-menu event directly makes the window build its price menu; the menu and
    // its paste action are then found by object name and triggered without clicking on a popup.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), price->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(price, &menuEvent);
    auto* menu = window()->findChild<QMenu*>(QStringLiteral("mnPrice"));
    QVERIFY(menu);
    auto* paste = menu->findChild<QAction*>(QStringLiteral("actPastePrice"));
    QVERIFY(paste);
    paste->trigger();
    menu->close();
    QCOMPARE(price->text(), QStringLiteral("45"));
}

// Rows pair an input with the hint expected and the box that should get the focus. The last row
// has an empty hint and focus, which refusedInput treats as the duplicate-name case.
void TestFrmProduct::refusedInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank name") << "  "
                                << "1"
                                << "提示: 请填写名称！"
                                << "edtName";
    QTest::newRow("no price") << "门把手"
                              << " "
                              << "提示: 请填写单价！"
                              << "edtPrice";
    QTest::newRow("lone minus") << "门把手"
                                << "-"
                                << "提示: 单价格式不正确！"
                                << "edtPrice";
    QTest::newRow("lone dot") << "门把手"
                              << "."
                              << "提示: 单价格式不正确！"
                              << "edtPrice";
    QTest::newRow("pasted letters") << "门把手"
                                    << "12元"
                                    << "提示: 单价格式不正确！"
                                    << "edtPrice";
    // The stored name differs from the typed one only in letter case, yet it must count as the
    // same name.
    QTest::newRow("name in other letters") << "SAFETY 安装服务"
                                           << "1"
                                           << ""
                                           << "";
}

void TestFrmProduct::refusedInput()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, hint);
    QFETCH(QString, focus);
    // The empty hint selects the duplicate case: first the near-duplicate is stored, then the hint
    // that names the typed text is expected.
    if (hint.isEmpty()) {
        // A product of that name in other letters is already stored.
        QVERIFY(InsertProduct(m_f->db(), {"", "Safety 安装服务", "", 1, ""}).ok());
        hint = "提示: 名称已存在: " + name;
    }
    // Taken after any insert above, so the check below proves that the click itself stored
    // nothing.
    const size_t before = products().size();
    fill(name, price);
    click("btnAdd");
    QCOMPARE(window()->hint(), hint);
    // Only the refused formats name a box to focus; the duplicate row checks no focus.
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget(), edit(qPrintable(focus)));
    QCOMPARE(products().size(), before);
    QCOMPARE(m_f->sink().messages.size(), 0); // refused before any statement: no error box
}

void TestFrmProduct::add_keepsUnitAsTyped_andClearKeepsUnitAndRemark()
{
    // Blanks around the name and code are trimmed, and the apostrophe is stored as typed.
    fill("  O'Brien 门锁 ", "80", " MS1 ");
    find<QComboBox>("cbUnit")->setEditText(" 把 ");
    find<QComboBox>("cbRemark")->setEditText(" 新品 ");
    click("btnAdd");
    QCOMPARE(window()->hint(), QStringLiteral("提示: 增加成功！"));
    const ProductRow added = products().front();
    QCOMPARE(added.fields.name, QStringLiteral("O'Brien 门锁"));
    QCOMPARE(added.fields.code, QStringLiteral("MS1"));
    // The unit is stored with its blanks untouched, while the remark is trimmed.
    QCOMPARE(added.fields.unit, QStringLiteral(" 把 "));
    QCOMPARE(added.fields.remark, QStringLiteral("新品"));
    QCOMPARE(added.fields.price, 80.0);
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("产品列表 （产品总数: 6 ）"));
    // After a successful add, name, price and code are emptied while unit and remark keep their
    // typed text, blanks included, ready for the next product.
    QCOMPARE(edit("edtName")->text(), QString());
    QCOMPARE(edit("edtPrice")->text(), QString());
    QCOMPARE(edit("edtCode")->text(), QString());
    QCOMPARE(find<QComboBox>("cbUnit")->currentText(), QStringLiteral(" 把 "));
    QCOMPARE(find<QComboBox>("cbRemark")->currentText(), QStringLiteral(" 新品 "));
    // Enter adds the next one, with the unit and remark taken over.
    edit("edtName")->setFocus();
    TypeText("门锁 2");
    edit("edtPrice")->setFocus();
    TypeText("90");
    // Return in the price box adds. QTRY_COMPARE keeps retrying until the newest stored row is the
    // typed one, so the add may come after the key event.
    PressKey(Qt::Key_Return);
    QTRY_COMPARE(products().front().fields.name, QStringLiteral("门锁 2"));
    QCOMPARE(products().front().fields.unit, QStringLiteral(" 把 "));
}

void TestFrmProduct::rowClick_change_delete()
{
    // The unit and remark here are not in the pick lists; this tests that the boxes still show
    // such values.
    QVERIFY(InsertProduct(m_f->db(), {"X1", "旧灯", "盏", 12.5, "无此备注"}).ok());
    // The product went straight into the database, so the grid must be filled again before it can
    // be clicked.
    window()->FillProductGrid();
    // Row 0 is the newest product, just inserted, and column 3 is its name.
    ClickCell(list(), 0, 3);
    QCOMPARE(edit("edtName")->text(), QStringLiteral("旧灯"));
    QCOMPARE(edit("edtPrice")->text(), QStringLiteral("12.5"));
    QCOMPARE(edit("edtCode")->text(), QStringLiteral("X1"));
    // Unit and remark that are not in their lists are still shown.
    QCOMPARE(find<QComboBox>("cbUnit")->currentText(), QStringLiteral("盏"));
    QCOMPARE(find<QComboBox>("cbRemark")->currentText(), QStringLiteral("无此备注"));
    QVERIFY(find<QPushButton>("btnUpdate")->isEnabled());

    edit("edtName")->setText("新灯");
    edit("edtPrice")->setText(".");
    click("btnUpdate");
    QCOMPARE(window()->hint(), QStringLiteral("提示: 单价格式不正确！"));
    // "-.5" is accepted as -0.5, so a digit before the dot is not required.
    edit("edtPrice")->setText("-.5");
    click("btnUpdate");
    QCOMPARE(window()->hint(), QStringLiteral("提示: 修改成功！"));
    QCOMPARE(products().front().fields.name, QStringLiteral("新灯"));
    QCOMPARE(products().front().fields.price, -0.5);
    // After a change, both buttons stay disabled until a row is clicked again, which is why the
    // delete below clicks first.
    QVERIFY(!find<QPushButton>("btnUpdate")->isEnabled());
    QVERIFY(!find<QPushButton>("btnDelete")->isEnabled());

    ClickCell(list(), 0, 3);
    click("btnDelete");
    QCOMPARE(window()->hint(), QStringLiteral("提示: 删除成功！"));
    // Deleting the inserted product brings the catalogue back to its five.
    QCOMPARE(products().size(), size_t(5));
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("产品列表 （产品总数: 5 ）"));
}

// Each row gives the button pressed on the rounding question, whether the change path is taken
// instead of add, and the hint expected.
void TestFrmProduct::roundedPrice_isAskedBeforeStoring_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("hint");
    QTest::newRow("add, go on") << "是" << false << "提示: 增加成功！";
    QTest::newRow("add, stop") << "否" << false << "提示: 未保存，请修改单价。";
    QTest::newRow("change, go on") << "是" << true << "提示: 修改成功！";
    QTest::newRow("change, stop") << "否" << true << "提示: 未保存，请修改单价。";
}

void TestFrmProduct::roundedPrice_isAskedBeforeStoring()
{
    QFETCH(QString, answer);
    QFETCH(bool, update);
    QFETCH(QString, hint);
    // For a change, a product at 0.2 is stored and selected so that btnUpdate applies to it.
    if (update) {
        QVERIFY(InsertProduct(m_f->db(), {"", "垫片", "个", 0.2, ""}).ok());
        window()->FillProductGrid();
        ClickCell(list(), 0, 3);
    }
    const size_t before = products().size();
    // 0.125 has three decimals; the question says it will be stored as 0.13, rounded to the cent.
    fill("垫片", "0.125");
    // RealBoxes lets the real question box appear, and the closer presses the button whose text is
    // answer.
    RealBoxes boxes;
    MessageBoxCloser closer;
    closer.clickButton(answer);
    click(update ? "btnUpdate" : "btnAdd");
    QTRY_COMPARE(window()->hint(), hint);
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].text,
             QStringLiteral("单价 0.125 将按 0.13 保存（单价只保留两位小数）。\n要按这个单价保存吗？"));
    const bool stored = answer == QStringLiteral("是");
    // Only "add, go on" adds a row; a change edits the stored row in place.
    QCOMPARE(products().size(), before + (stored && !update ? 1 : 0));
    // Yes stores 0.13; no on a change leaves the stored 0.2. No on an add leaves nothing to check.
    if (stored || update)
        QCOMPARE(products().front().fields.price, stored ? 0.13 : 0.2);
    // Stopped: the typed price waits in its box to be mended.
    QCOMPARE(edit("edtPrice")->text(), stored ? QString() : QStringLiteral("0.125"));
}

// Rows give the search text, the names expected in list order and the title. "%" must match
// nothing, so it is searched as a plain character and not as a wildcard.
void TestFrmProduct::search_findsAsThePickerDoes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("title");
    QTest::newRow("part of the name") << "抛光" << QStringList{"抛光砖 800×800", "抛光砖 600×600"}
                                      << "产品列表 （查找结果: 2 ）";
    QTest::newRow("code in other letters") << "qz" << QStringList{"瓷片 300×450"} << "产品列表 （查找结果: 1 ）";
    QTest::newRow("blanks around") << " 800 " << QStringList{"抛光砖 800×800"} << "产品列表 （查找结果: 1 ）";
    QTest::newRow("percent is a character") << "%" << QStringList{} << "产品列表 （查找结果: 0 ）";
}

void TestFrmProduct::search_findsAsThePickerDoes()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QFETCH(QString, title);
    // Collects the names in column 3 in the order the grid shows them.
    const auto listed = [this] {
        QStringList names;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            names << list()->model()->index(row, 3).data().toString();
        return names;
    };
    QLineEdit* search = edit("edtSearch");
    search->setFocus();
    TypeText(typed);
    // The list waits for the typing to pause.
    QVERIFY(find<QTimer>("tmrSearch")->isActive());
    // Until the timer fires, the grid still holds the whole catalogue.
    QCOMPARE(list()->model()->rowCount(), 5);
    // Runs the timer's slot directly to stand in for the pause, without waiting for the interval.
    window()->tmrSearchTimer();
    QCOMPARE(listed(), found);
    QCOMPARE(find<QGroupBox>("gbList")->title(), title);
    // The same text through SearchProducts must give the same names in the same order, which holds
    // the window to the picker's matching.
    const Result<std::vector<ProductMatch>> matches = SearchProducts(m_f->db(), typed);
    QVERIFY(matches.ok());
    QStringList picked;
    for (const ProductMatch& match : matches.value())
        picked << match.name;
    QCOMPARE(listed(), picked);

    // Enter searches at once and adds nothing; an empty box lists the whole catalogue again.
    search->clear();
    PressKey(Qt::Key_Return);
    QCOMPARE(list()->model()->rowCount(), 5);
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("产品列表 （产品总数: 5 ）"));
    // Return in the search box must not reach the add action, which would have shown the
    // empty-name hint.
    QVERIFY(!window()->hint().contains(QStringLiteral("请填写名称")));
    QCOMPARE(m_f->sink().messages.size(), 0);
}

void TestFrmProduct::refreshImages_pickUpNewNames()
{
    // The unit list is replaced in the database behind the window's back, so the box still holds
    // the old entries until it is refreshed.
    QVERIFY(m_f->db().ExecSql("delete from tb_ProductUnit"));
    QVERIFY(m_f->db().ExecSql("insert into tb_ProductUnit (Name) values ('桶'), ('卷')"));
    QComboBox* unit = find<QComboBox>("cbUnit");
    unit->setEditText("随便");
    QCOMPARE(unit->findText("桶"), -1);
    // The refresh button reloads the list, and its first entry replaces the typed edit text.
    QTest::mouseClick(find<QToolButton>("imgRefreshProUnit"), Qt::LeftButton);
    QCOMPARE(unit->count(), 2);
    QCOMPARE(unit->currentText(), QStringLiteral("桶"));
    QVERIFY(m_f->db().ExecSql("insert into tb_Remark (Name) values ('月结')"));
    QTest::mouseClick(find<QToolButton>("imgRefreshRemark"), Qt::LeftButton);
    // A remark added to its table shows up after the refresh at index 3 of the reloaded list.
    QCOMPARE(find<QComboBox>("cbRemark")->findText("月结"), 3);
}

QDialog* TestFrmProduct::preview() const
{
    QDialog* dialog = nullptr;
    // qWaitFor processes events while it polls, up to its default timeout, until the dialog is
    // found and visible. On a timeout null is returned, so callers must check the result before
    // using it.
    const bool shown = QTest::qWaitFor([&] {
        dialog = window()->findChild<QDialog*>(QStringLiteral("dlgProductImport"));
        return dialog && dialog->isVisible();
    });
    return shown ? dialog : nullptr;
}

QStringList TestFrmProduct::previewColumn(int column) const
{
    const auto* table = preview()->findChild<QTableView*>(QStringLiteral("tvImportPreview"));
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

void TestFrmProduct::import_previewListsProblems_thenStoresWithTheChoice()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("价目表.csv"));
    // As a spreadsheet saves a price list on a Chinese system.
    QVERIFY(WriteTestFile(file, QStringEncoder("GBK")(QStringLiteral("产品名称,单价,单位\r\n"
                                                                     "铜门锁,120,把\r\n"
                                                                     "安装服务,99,小时\r\n"
                                                                     "坏价格,一百,个\r\n"
                                                                     ",3,个\r\n"
                                                                     "垫片,0.125,个\r\n"))));
    AnsweringChooser chooser;
    chooser.answer = file;
    RealBoxes boxes;
    MessageBoxCloser closer;
    click("btnImport");
    QDialog* dialog = preview();
    QVERIFY(dialog);
    // Exactly one prompt, the import one, came before the preview.
    QCOMPARE(chooser.asked, QStringList{QStringLiteral("导入产品")});
    // The five rows split as two new (the lock and the washers), one existing (the service) and
    // two with problems; the rounding note counts the washer price.
    QCOMPARE(dialog->findChild<QLabel*>("lblImportSummary")->text(),
             QStringLiteral("共 5 行产品：新产品 2 个，已有同名产品 1 个，有问题不导入 2 行。\n"
                            "注意：1 行单价超过两位小数，将四舍五入到分保存（见“处理”列）。"));
    // The file label names the format the content was read as.
    QVERIFY(
        dialog->findChild<QLabel*>("lblImportFile")->text().endsWith(QStringLiteral("（CSV文件（GBK））")));
    QCOMPARE(previewColumn(0), (QStringList{"2", "3", "4", "5", "6"}));
    QCOMPARE(previewColumn(6), (QStringList{"新增", "跳过（已有同名产品）", "不导入：单价不是数字：一百",
                                            "不导入：缺少产品名称", "新增；单价 0.125 将按 0.13 保存"}));
    // With the default choice of skipping, the price column shows only the file's price for the
    // existing product.
    QCOMPARE(previewColumn(4)[1], QStringLiteral("99"));
    // Switching to updating recomputes the action column; the price column now shows stored → new,
    // both with two decimals: 80.00 → 99.00.
    QTest::mouseClick(dialog->findChild<QRadioButton*>("rbUpdateExisting"), Qt::LeftButton);
    QCOMPARE(previewColumn(6)[1], QStringLiteral("更新已有产品"));
    // An update shows the stored price and the one it becomes.
    QCOMPARE(previewColumn(4), (QStringList{"120", "80.00 → 99.00", "一百", "3", "0.125"}));
    // Showing problems only leaves the preview rows numbered 4 and 5.
    QTest::mouseClick(dialog->findChild<QCheckBox*>("chkProblemsOnly"), Qt::LeftButton);
    QCOMPARE(previewColumn(0), (QStringList{"4", "5"}));
    QCOMPARE(products().size(), size_t(5)); // the preview stores nothing

    QTest::mouseClick(dialog->findChild<QPushButton*>("btnImportOk"), Qt::LeftButton);
    // Storing ends with one box that counts two new products, one updated product and two rows
    // with problems.
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].text, QStringLiteral("导入完成：新增2个产品，更新1个，有问题未导入2行。"));
    QCOMPARE(window()->hint(), QStringLiteral("提示: 导入成功！"));
    // 5 + 2 new products make 7; the update adds no row.
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("产品列表 （产品总数: 7 ）"));
    // The washers are the newest product and were stored rounded to 0.13.
    QCOMPARE(list()->model()->index(0, 3).data().toString(), QStringLiteral("垫片"));
    QCOMPARE(list()->model()->index(0, 5).data().toString(), QStringLiteral("0.13"));
    const std::vector<ProductRow> all = products();
    // The service product exists from the start, so the found iterator is dereferenced without a
    // check.
    const auto service = std::find_if(all.begin(), all.end(), [](const ProductRow& p) {
        return p.fields.name == QStringLiteral("安装服务");
    });
    QCOMPARE(service->fields.price, 99.0);
}

// Rows: no file chosen (empty bytes, empty answer); CSV text saved under an .xlsx name, whose
// preview is cancelled; bytes that are neither a workbook nor CSV. The explicit length of 16 keeps
// the zero bytes, which a plain string constructor would stop at.
void TestFrmProduct::import_thatStoresNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("box");
    QTest::newRow("no file chosen") << QByteArray() << false << "";
    // A preview is expected, so the file is recognised by what it holds and not by its .xlsx
    // suffix.
    QTest::newRow("preview cancelled") << QByteArray("产品名称,单价\n新灯,5\n") << true << "";
    QTest::newRow("not a spreadsheet")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true
        << "无法导入产品，产品列表没有任何改动。\n文件不是Excel工作簿（xlsx）或CSV文件。";
}

void TestFrmProduct::import_thatStoresNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, chosen);
    QFETCH(QString, box);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("导入.xlsx"));
    // Empty bytes write no file, and the empty answer below then cancels the prompt.
    QVERIFY(bytes.isEmpty() || WriteTestFile(file, bytes));
    AnsweringChooser chooser;
    chooser.answer = chosen ? file : QString();
    RealBoxes boxes;
    MessageBoxCloser closer;
    click("btnImport");
    // Only the cancelled-preview row reaches a preview; pressing Cancel must close it and store
    // nothing.
    if (box.isEmpty() && chosen) {
        QDialog* dialog = preview();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnImportCancel"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
    }
    // An unreadable file gives one box, the failure hint and no preview dialog left behind.
    if (!box.isEmpty()) {
        QTRY_COMPARE(closer.boxes.size(), 1);
        QCOMPARE(closer.boxes[0].text, box);
        QCOMPARE(window()->hint(), QStringLiteral("提示: 导入失败！"));
        QVERIFY(!window()->findChild<QDialog*>(QStringLiteral("dlgProductImport")));
    } else {
        QCOMPARE(closer.boxes.size(), 0);
    }
    // In every row the catalogue keeps its five products.
    QCOMPARE(products().size(), size_t(5));
    QCOMPARE(find<QGroupBox>("gbList")->title(), QStringLiteral("产品列表 （产品总数: 5 ）"));
}

// %1 and %2 are replaced in the test with the native paths of the file and of its folder, so each
// row can state its box text before those paths are known.
void TestFrmProduct::exportCatalogue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("hint");
    QTest::newRow("written") << "产品列表.xlsx"
                             << "已把5个产品导出到文件：\n%1"
                             << "提示: 导出成功！";
    // A subfolder that does not exist inside the temporary folder, so the write must fail.
    QTest::newRow("folder missing") << "没有的文件夹/产品列表.xlsx"
                                    << "导出产品失败：文件夹“%2”不存在。"
                                    << "提示: 导出失败！";
}

void TestFrmProduct::exportCatalogue()
{
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(QString, hint);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    AnsweringChooser chooser;
    chooser.answer = file;
    RealBoxes boxes;
    MessageBoxCloser closer;
    click("btnExport");
    // Success and failure both end in one box.
    QTRY_COMPARE(closer.boxes.size(), 1);
    // A folder that exists is proposed, never a missing documents folder.
    QCOMPARE(chooser.offered.value(0), QDir(QDir::homePath()).filePath(QStringLiteral("产品列表.xlsx")));
    // Paths go through toNativeSeparators so that they match the text the box shows.
    box.replace(QStringLiteral("%1"), QDir::toNativeSeparators(file))
        .replace(QStringLiteral("%2"), QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    QCOMPARE(closer.boxes[0].text, box);
    QCOMPARE(window()->hint(), hint);
    // A failed export must not leave a file behind.
    if (hint != QStringLiteral("提示: 导出成功！")) {
        QVERIFY(!QFileInfo::exists(file));
        return;
    }
    // The file reads back as the catalogue: every product already there, in the order added.
    const Result<ProductImportPlan> back = ReadProductImport(m_f->db(), file);
    QVERIFY2(back.ok(), qPrintable(back.error()));
    QCOMPARE(back->count(ImportAction::Existing), 5);
    // The first row is the oldest product at 45.5, the same one formShow finds in the last grid
    // row.
    QCOMPARE(back->rows.front().fields.name, QStringLiteral("抛光砖 600×600"));
    QCOMPARE(back->rows.front().fields.price, 45.5);

    // The folder written to is where the next export and the next import start.
    chooser.answer.clear();
    click("btnExport");
    click("btnImport");
    // mid(1) skips the first export's proposal. The second export then proposes the same file name
    // in the folder just written to, and the import starts from that folder.
    QCOMPARE(chooser.offered.mid(1),
             QStringList({dir.filePath(QStringLiteral("产品列表.xlsx")), QDir(dir.path()).absolutePath()}));
}

// QTEST_MAIN supplies main with a QApplication, and the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestFrmProduct)
#include "tst_frmproduct.moc"
