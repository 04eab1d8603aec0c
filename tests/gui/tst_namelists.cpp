/*
 * Drives the name-list window through a WindowFixture that each test function builds fresh. Each
 * test opens one list by its FormId and acts on it with typed text, clicks and keys. It then
 * checks the window's hint, the group box title with the row count, whether the Update and Delete
 * buttons are enabled, the rows read back from the database, and the nameListChanged signals on
 * the context's hub. init creates the fixture before every test and cleanup destroys it. The
 * widget helpers look children up by object name in whatever window the current test opened, so
 * open must run before any of them.
 */
#include "MessageBoxCloser.h"
#include "WindowFixture.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/common/MessageBoxSink.h"
#include "core/data/Database.h"
#include "core/refdata/NameLists.h"
#include "gui/refdata/TfrmNameList.h"
#include "gui/shell/FormTable.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace lanshi;
using namespace lanshi::test;

// Registers FormId with the meta-type system so it can be a QTest data column in clerkWork_data
// and be read back with QFETCH.
Q_DECLARE_METATYPE(lanshi::FormId)

class TestNameLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clerkWork_data();
    void clerkWork();
    void blankName_isRefused_data();
    void blankName_isRefused();
    void fullWidthSpaceAndQuote_areKept();
    void fullWidthLetters_areDuplicates_butStoredAsTyped();
    void clean_emptiesTheBoxOnly();
    void hint_returnsWithinFiveTicks();
    void emptyTable_headerAndEmptyClicksDoNothing();
    void headerClick_sortsAndTheClickedRowIsTaken();
    void enterInTheNameBox_adds();
    void realBoxes_failedInsert_reportThenHint();

private:
    void open(FormId id);
    // Every helper below depends on the window's object names (edtName, sgList, gbList and the
    // btn* buttons); a renamed widget makes find return null and the test crashes instead of
    // failing.
    template <typename T> T* find(const char* name) const { return m_f->find<T>(QLatin1String(name)); }
    QLineEdit* nameBox() const { return find<QLineEdit>("edtName"); }
    QTableView* list() const { return find<QTableView>("sgList"); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QString title() const { return find<QGroupBox>("gbList")->title(); }
    // Column 2 is the name column, column 0 holds the row number ("1" for the first shown row),
    // and column 1 is hidden, as clerkWork checks.
    QString shown(int row, int column = 2) const
    {
        return list()->model()->index(row, column).data().toString();
    }
    // Scans column 2 top to bottom and returns the first row whose text equals name, or -1 when
    // none does.
    int rowOf(const QString& name) const;
    // Replaces whatever the name box holds with name and presses Add, the same way a clerk would.
    void add(const QString& name);
    // Reads the table behind the open list from the database rather than the view; a failed read
    // yields an empty list.
    QStringList stored() const;

    // qobject_cast gives null if no window is open or the fixture's window is another form, so
    // helpers using it need open first.
    TfrmNameList* window() const { return qobject_cast<TfrmNameList*>(m_f->window()); }
    std::unique_ptr<WindowFixture> m_f;
};

void TestNameLists::initTestCase()
{
    // Applied once for the whole run, before any window is built, so every window is laid out with
    // the application's style.
    ApplyAppStyle(*qApp);
}

void TestNameLists::init()
{
    m_f = std::make_unique<WindowFixture>();
    // A fixture that is not valid stops this test function before it opens any window.
    QVERIFY(m_f->isValid());
}

void TestNameLists::cleanup()
{
    // Destroys the fixture and with it the window opened by the test, so the next test starts from
    // nothing.
    m_f.reset();
}

void TestNameLists::open(FormId id)
{
    // QVERIFY here returns from open only; the test is marked failed, but the calling test keeps
    // running until its next check.
    QVERIFY(m_f->open<TfrmNameList>(id, QSize(1000, 600)));
}

int TestNameLists::rowOf(const QString& name) const
{
    for (int row = 0; row < list()->model()->rowCount(); ++row) {
        if (shown(row) == name)
            return row;
    }
    return -1;
}

void TestNameLists::add(const QString& name)
{
    nameBox()->setFocus();
    // Selecting all first makes TypeText replace the box's text instead of appending to what a
    // previous step left there.
    nameBox()->selectAll();
    TypeText(name);
    QTest::mouseClick(button("btnAdd"), Qt::LeftButton);
}

QStringList TestNameLists::stored() const
{
    // kind().table names the database table of the list that is open, so the same helper serves
    // every form.
    return ReadNameList(m_f->db(), window()->kind().table).valueOr({});
}

void TestNameLists::clerkWork_data()
{
    // keepsRowButtons says whether Update and Delete stay enabled after a rename or delete; only
    // the PayType and Accountant rows expect that.
    QTest::addColumn<FormId>("id");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("keepsRowButtons");
    QTest::newRow("产品单位") << FormId::ProductUnit << NameTable::ProductUnit << "产品单位" << false;
    QTest::newRow("收款方式") << FormId::PayType << NameTable::PayType << "收款方式" << true;
    QTest::newRow("交款单位") << FormId::PayUnit << NameTable::PayUnit << "交款单位" << false;
    QTest::newRow("收款人") << FormId::Payee << NameTable::Payee << "收款人" << false;
    QTest::newRow("会计") << FormId::Accountant << NameTable::Accountant << "会计" << true;
    QTest::newRow("备注") << FormId::Remark << NameTable::Remark << "备注" << false;
}

// Walks one clerk's session on each list (add, refused duplicate, rename, delete) and checks the
// store, the view, the hint and the signal after every step.
void TestNameLists::clerkWork()
{
    QFETCH(FormId, id);
    QFETCH(QString, table);
    QFETCH(QString, caption);
    QFETCH(bool, keepsRowButtons);
    open(id);
    QCOMPARE(window()->kind().table, table);
    QCOMPARE(window()->windowTitle(), caption);
    QCOMPARE(list()->model()->headerData(2, Qt::Horizontal).toString(), caption);
    QVERIFY(list()->isColumnHidden(1));
    const QStringList before = stored();
    // Built from the stored list, so the title must count exactly the rows in the table when the
    // window opens.
    QCOMPARE(title(), QStringLiteral("记录总数: %1").arg(before.size()));
    QVERIFY(!button("btnUpdate")->isEnabled());
    QVERIFY(!button("btnDelete")->isEnabled());
    // Every change of the list is told to the other windows, with the table's name.
    QSignalSpy changed(m_f->context().hub.get(), &SignalHub::nameListChanged);
    // The arguments each emission should carry: one QVariant holding the table's name, compared
    // with the spy's last recorded call.
    const QList<QVariant> told{table};

    // Blanks around the name are not stored; the newest name is row 1.
    add("  Abc 新名  ");
    QCOMPARE(window()->hint(), QStringLiteral("提示: 增加成功！"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last(), told);
    QCOMPARE(stored(), before + QStringList{"Abc 新名"});
    // The newest name is shown first and numbered "1" in column 0, as the check on the next line
    // shows.
    QCOMPARE(shown(0), QStringLiteral("Abc 新名"));
    QCOMPARE(shown(0, 0), QStringLiteral("1"));
    QCOMPARE(title(), QStringLiteral("记录总数: %1").arg(before.size() + 1));
    QCOMPARE(nameBox()->text(), QString());

    // The same name in other letters is refused, and the box keeps what was typed.
    add("aBC 新名");
    QCOMPARE(window()->hint(), QStringLiteral("提示: 名称已存在: aBC 新名"));
    QCOMPARE(nameBox()->text(), QStringLiteral("aBC 新名"));
    QCOMPARE(stored().size(), before.size() + 1);
    // Still one emission: a refused add tells no other window.
    QCOMPARE(changed.count(), 1);

    // Renaming to a name another row has is allowed.
    ClickCell(list(), 0, 2);
    QCOMPARE(nameBox()->text(), QStringLiteral("Abc 新名"));
    QVERIFY(button("btnUpdate")->isEnabled());
    QVERIFY(button("btnDelete")->isEnabled());
    // Assumes the table already holds at least one name; before.first() on an empty list would
    // assert.
    nameBox()->setText(before.first());
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 修改成功！"));
    // Two stored rows now carry that name, so renaming onto an existing name is not treated as a
    // duplicate.
    QCOMPARE(stored().count(before.first()), 2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last(), told);
    QCOMPARE(button("btnUpdate")->isEnabled(), keepsRowButtons);
    QCOMPARE(button("btnDelete")->isEnabled(), keepsRowButtons);
    QCOMPARE(nameBox()->text(), QString());

    // Delete the renamed row (the newest): the other row of that name stays.
    ClickCell(list(), 0, 2);
    QTest::mouseClick(button("btnDelete"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 删除成功！"));
    // Equal to before proves the deleted row was the renamed newest one, not the older row with
    // the same name.
    QCOMPARE(stored(), before);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last(), told);
    QCOMPARE(button("btnDelete")->isEnabled(), keepsRowButtons);
    if (keepsRowButtons) {
        // Still on the deleted row: nothing is left to delete.
        QTest::mouseClick(button("btnDelete"), Qt::LeftButton);
        QCOMPARE(window()->hint(), QStringLiteral("提示: 删除失败！"));
        QCOMPARE(stored(), before);
        QCOMPARE(changed.count(), 3);
    }
    // None of the steps above may have produced a message box through the fixture's sink.
    QCOMPARE(m_f->sink().messages.size(), 0);
}

void TestNameLists::blankName_isRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    // Three ASCII blank inputs for Add and one for Update; the test clicks row 0 first in every
    // case, so Update is enabled.
    QTest::newRow("add: empty") << ""
                                << "btnAdd";
    QTest::newRow("add: spaces") << "   "
                                 << "btnAdd";
    QTest::newRow("add: tab") << "\t"
                              << "btnAdd";
    QTest::newRow("rename: spaces") << "  "
                                    << "btnUpdate";
}

void TestNameLists::blankName_isRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    open(FormId::PayUnit);
    const QStringList before = stored();
    QSignalSpy changed(m_f->context().hub.get(), &SignalHub::nameListChanged);
    // Selecting a row enables Update for the rename case; this needs the PayUnit list to start
    // with at least one row.
    ClickCell(list(), 0, 2);
    nameBox()->setText(typed);
    // Focus is moved to the button first, so the focus check below proves the window hands focus
    // back to the name box.
    button(qPrintable(action))->setFocus();
    QTest::mouseClick(button(qPrintable(action)), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 请填写名称！"));
    QCOMPARE(QApplication::focusWidget(), nameBox());
    QCOMPARE(stored(), before);
    QCOMPARE(changed.count(), 0);
}

// Unlike the ASCII blanks trimmed in clerkWork, the ideographic space U+3000 is stored with the
// name, and so is the apostrophe.
void TestNameLists::fullWidthSpaceAndQuote_areKept()
{
    open(FormId::Payee);
    add(QStringLiteral("\u3000O'Neil 小陈\u3000"));
    QCOMPARE(window()->hint(), QStringLiteral("提示: 增加成功！"));
    QCOMPARE(stored().last(), QStringLiteral("\u3000O'Neil 小陈\u3000"));
    // Differs from the stored name only in letter case, so it is refused as a duplicate.
    add(QStringLiteral("\u3000o'neil 小陈\u3000"));
    QCOMPARE(window()->hint(), QStringLiteral("提示: 名称已存在: \u3000o'neil 小陈\u3000"));
    QCOMPARE(m_f->sink().messages.size(), 0);
}

// The stored "ＫＧ" uses full-width letters; "KG", "kg" and "ｋｇ" must all be refused, so the
// duplicate test ignores both width and case while the row keeps the typed form.
void TestNameLists::fullWidthLetters_areDuplicates_butStoredAsTyped()
{
    open(FormId::ProductUnit);
    add(QStringLiteral("ＫＧ"));
    QCOMPARE(window()->hint(), QStringLiteral("提示: 增加成功！"));
    QCOMPARE(stored().last(), QStringLiteral("ＫＧ"));
    const QStringList before = stored();
    for (const QString& typed : {QStringLiteral("KG"), QStringLiteral("kg"), QStringLiteral("ｋｇ")}) {
        add(typed);
        QCOMPARE(window()->hint(), QStringLiteral("提示: 名称已存在: ") + typed);
    }
    QCOMPARE(stored(), before);
}

// Needs at least two rows in the Remark list, because row 1 is clicked.
void TestNameLists::clean_emptiesTheBoxOnly()
{
    open(FormId::Remark);
    const QString clicked = shown(1);
    ClickCell(list(), 1, 2);
    // Clean empties the box but leaves the row selected, so Update is refused as blank while
    // Delete still removes the selected row.
    QTest::mouseClick(button("btnClean"), Qt::LeftButton);
    QCOMPARE(nameBox()->text(), QString());
    QVERIFY(button("btnUpdate")->isEnabled());
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 请填写名称！"));
    QTest::mouseClick(button("btnDelete"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 删除成功！"));
    QVERIFY(!stored().contains(clicked));
}

// Calls the timer slot directly as one tick each time, so the test does not wait for a real timer.
void TestNameLists::hint_returnsWithinFiveTicks()
{
    open(FormId::PayType);
    add("");
    QCOMPARE(window()->hint(), QStringLiteral("提示: 请填写名称！"));
    for (int tick = 0; tick < 3; ++tick)
        window()->tmrAutoHideMsgTimer();
    // A second action starts the count again.
    add("刷卡");
    // After the second action, four ticks keep the hint and the fifth resets it to the bare
    // prefix, so the count restarted at the add.
    for (int tick = 0; tick < 4; ++tick)
        window()->tmrAutoHideMsgTimer();
    QCOMPARE(window()->hint(), QStringLiteral("提示: 增加成功！"));
    window()->tmrAutoHideMsgTimer();
    QCOMPARE(window()->hint(), QStringLiteral("提示:"));
}

void TestNameLists::emptyTable_headerAndEmptyClicksDoNothing()
{
    // The rows are removed through SQL before the window opens, so it loads an empty table.
    QVERIFY(m_f->db().ExecSql("delete from tb_Accountant"));
    open(FormId::Accountant);
    QCOMPARE(title(), QStringLiteral("记录总数: 0"));
    QCOMPARE(list()->model()->rowCount(), 0);
    // Clicks on the empty viewport and on the header of an empty table must not select anything or
    // fill the box.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseClick(list()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    QVERIFY(!button("btnUpdate")->isEnabled());
    QVERIFY(!button("btnDelete")->isEnabled());
    QCOMPARE(nameBox()->text(), QString());
    add("孙会计");
    QCOMPARE(title(), QStringLiteral("记录总数: 1"));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(50, 200)); // below the last row
    QVERIFY(!button("btnDelete")->isEnabled());
}

// Sorts by clicking the name section of the header, then checks that a click takes the row as
// displayed, not the row at that index before sorting.
void TestNameLists::headerClick_sortsAndTheClickedRowIsTaken()
{
    open(FormId::ProductUnit); // 个 件 台 套 箱 米 千克 小时, newest first
    const QHeaderView* header = list()->horizontalHeader();
    // Aims 20 pixels into section 2 at half the header's height, inside the name column's header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
    const QString first = shown(0);
    QCOMPARE(shown(0, 0), QStringLiteral("1")); // 序号 follows the order shown
    ClickCell(list(), 0, 2);
    QCOMPARE(nameBox()->text(), first);
    nameBox()->setText(first + "（改）");
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QVERIFY(stored().contains(first + "（改）"));
    // The rename replaced the clicked name; this assumes that name occurred only once in the
    // table.
    QVERIFY(!stored().contains(first));
}

void TestNameLists::enterInTheNameBox_adds()
{
    open(FormId::PayUnit);
    nameBox()->setFocus();
    TypeText("顺德家居广场");
    PressKey(Qt::Key_Return);
    // QTRY_COMPARE polls the hint, since the add triggered by Return may complete after the key
    // event returns.
    QTRY_COMPARE(window()->hint(), QStringLiteral("提示: 增加成功！"));
    QVERIFY(stored().contains("顺德家居广场"));
    PressKey(Qt::Key_Escape); // nothing happens, nothing breaks
    QVERIFY(window()->isVisible());
}

void TestNameLists::realBoxes_failedInsert_reportThenHint()
{
    // The disk refuses the write: the data layer's report comes up as a real box after the key
    // event, the clerk closes it with Enter, and the window says the add failed.
    QCOMPARE(m_f->db().ExecCount("create trigger t_full before insert on tb_PayUnit"
                             " begin select raise(abort, 'database or disk is full'); end"),
             0);
    RealBoxes real;
    MessageBoxCloser closer;
    open(FormId::PayUnit);
    const QStringList before = stored();
    QSignalSpy changed(m_f->context().hub.get(), &SignalHub::nameListChanged);
    nameBox()->setFocus();
    TypeText("新客户");
    QTest::keyClick(nameBox(), Qt::Key_Return);
    // Checked right after keyClick returns: no box may have been recorded yet, so the box is shown
    // after the key event, not inside it.
    QCOMPARE(closer.boxes.size(), 0); // not from inside the key event
    QTRY_COMPARE(closer.boxes.size(), 1);
    QVERIFY(closer.boxes.first().text.contains("异常信息："));
    QTRY_COMPARE(window()->hint(), QStringLiteral("提示: 增加失败！"));
    // Waits until the box is closed and no modal widget remains before reading the store.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(stored(), before);
    QCOMPARE(changed.count(), 0);
    // After a failed add the box keeps the typed name, so the clerk can try again.
    QCOMPARE(nameBox()->text(), QStringLiteral("新客户"));
    // Only reached when every check passed; a failing check returns before this line.
    setMessageSink(nullptr);
}

QTEST_MAIN(TestNameLists)
#include "tst_namelists.moc"
