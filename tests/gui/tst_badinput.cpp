// Bad input everywhere text enters: one table of hostile texts, put into every box and grid cell of
// the entry, reference data, settings and statistics windows as a clerk would (typed or pasted),
// then stored or searched. Each text is either read back from the store as the window documents
// it, or refused with a hint while nothing changes; the twelve tables always stay whole.

#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/auth/Session.h"
#include "core/auth/UserAccounts.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/money/Money.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"
#include "core/refdata/NameLists.h"
#include "core/refdata/Products.h"
#include "core/stats/StatQueries.h"
#include "core/text/Blanks.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/receipts/TfrmPrint.h"
#include "gui/receipts/TfrmPrintSetting.h"
#include "gui/refdata/TfrmNameList.h"
#include "gui/refdata/TfrmProduct.h"
#include "gui/refdata/TfrmReceiptNO.h"
#include "gui/refdata/TfrmUser.h"
#include "gui/stats/TfrmStatReceipt.h"
#include "gui/stats/TfrmStatSale.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// The single clock for every window and stored date, so generated numbers and dates do not depend
// on when the tests run.
const QDateTime kNow(QDate(2015, 9, 13), QTime(14, 5, 9));

/// One hostile text. Control characters and the long text reach a box by pasting (a keyboard
/// types none of them); the rest is typed key by key.
struct BadText {
    // Used as the data-row label and by withRealBoxes to pick texts by name.
    const char* name;
    QString text;
    // Chooses the clipboard path in enterText instead of key-by-key typing.
    bool paste;
};

// Built once, on first use. Data rows store an index into this list, so the order must stay the
// same between a _data function and its test. The 2000-character text repeats an 8-character piece
// 250 times, giving exactly 2000 characters; left(2000) keeps exactly that.
const QList<BadText>& badTexts()
{
    static const QList<BadText> texts{
        {"single quote", QStringLiteral("O'Brien's 公司"), false},
        {"double quote", QStringLiteral("\"双引号\" 公司"), false},
        {"percent", QStringLiteral("%"), false},
        {"underscore", QStringLiteral("_"), false},
        {"sql drop", QStringLiteral("'); drop table tb_ReceiptMain; --"), false},
        {"sql or", QStringLiteral("\" or 1=1 --"), false},
        {"2000 characters", QStringLiteral("长文本'%_ab").repeated(250).left(2000), true},
        {"tab", QStringLiteral("甲\t乙"), true},
        {"control 01", QStringLiteral("甲\x01乙"), true},
        {"delete 7f", QStringLiteral("甲\x7f乙"), true},
        {"line break", QStringLiteral("第一行\n第二行"), true},
        {"carriage return", QStringLiteral("甲\r乙"), true},
        {"right-to-left mark", QStringLiteral("\u200F收据"), false},
        {"right-to-left override", QStringLiteral("\u202Eabc"), false},
        {"emoji", QStringLiteral("🧾收据"), false},
        {"zwj family", QStringLiteral("👨‍👩‍👧"), false},
        {"full-width spaces", QStringLiteral("　全角　"), false},
        {"lone minus", QStringLiteral("-"), false},
        {"lone point", QStringLiteral("."), false},
        {"letters in a number", QStringLiteral("12abc"), false},
        {"exponent typed", QStringLiteral("1e308"), false},
        {"exponent pasted", QStringLiteral("1e308"), true},
        {"twelve digits", QStringLiteral("999999999999"), false},
        {"twenty digits", QStringLiteral("99999999999999999999"), false},
        {"negative", QStringLiteral("-12.5"), false},
    };
    return texts;
}

/// The texts that also run with the program's real message boxes (in the first box of a window).
bool withRealBoxes(const BadText& t)
{
    // Only three texts also get a run with real boxes, which limits the slower modal runs.
    return QByteArray(t.name) == "sql drop" || QByteArray(t.name) == "twenty digits" ||
           QByteArray(t.name) == "line break";
}

// The tables compared against sqlite_master and dumped by snapshot; any table dropped or added by
// an input would show up here.
const QStringList kTables{"tb_ReceiptMain",  "tb_ReceiptDetail", "tb_PrintSetting",    "tb_Setting",
                          "tb_User",         "tb_Product",       "tb_ProductUnit",     "tb_PayUnit",
                          "tb_PayType",      "tb_Accountant",    "tb_Payee",           "tb_Remark",
                          "tb_OperationLog", "tb_ReceiptCount",  "tb_ReceiptNumbering"};

/// Puts the text into a line or text edit over what it held, typed or pasted.
template <class Edit> void enterText(Edit* edit, const BadText& t)
{
    // Focus and select-all make the new text replace what the box held. processEvents lets pending
    // events be handled before the caller reads the box back.
    edit->setFocus();
    edit->selectAll();
    if (t.paste) {
        QGuiApplication::clipboard()->setText(t.text);
        edit->paste();
    } else {
        TypeText(t.text, edit);
    }
    QCoreApplication::processEvents();
}

// For a combo box, returns its line edit, which is null when the combo is not editable. For
// anything else, the cast gives null unless the widget is a QLineEdit.
QLineEdit* editOf(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

// Uses the program's own amount parser, so the test's idea of a number matches the window's.
bool isNumber(const QString& text)
{
    return ParseAmount(text).ok();
}

} // namespace

// Each slot runs on a fresh copy of one template database, with its own context, window and
// message capture, which cleanup tears down.
class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void receiptEntry_data();
    void receiptEntry();
    void productPicker_percentAndUnderscore_areLooked_forLiterally();
    void entryThenStatistics_payUnitTypedWithBlanks_isFoundByItsListName();
    void nameLists_data();
    void nameLists();
    void products_data();
    void products();
    void users_data();
    void users();
    void receiptNumber_data();
    void receiptNumber();
    void printSettings_data();
    void printSettings();
    void statistics_data();
    void statistics();

private:
    /// The rows of a window's test: every box of the list with every text.
    static void addRows(const QStringList& boxes);
    template <class W, class... Args> W* open(Args&&... args);
    // qFatal stops the whole run, because a control name that is not found would make every data
    // row of that window fail anyway.
    template <typename T> T* find(const char* name) const
    {
        T* w = m_window->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Clicks with the mouse, so the button's own enabled state and signals apply, as for a clerk.
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    /// The program's real boxes for this case when the row asks for them.
    void useRealBoxes();
    /// The messages shown so far, by the recording sink or in real boxes.
    QStringList messages() const;
    /// Every row of the twelve tables and the settings file, as one text.
    QString snapshot() const;
    /// The twelve tables are there and the file is sound.
    void verifyTablesIntact() const;
    /// The common end of every case: stored and read back as expected, or refused with a hint and
    /// nothing changed.
    void verifyStoredOrRefused(bool refuse, const QString& expected, const std::optional<QString>& readBack,
                               const QString& hint, const QString& before) const;

    void typeValidLine();
    void addReceiptRow(const QString& number, const QString& column, const QString& value,
                       const QString& product);

    // Messages shown through the context go here, unless useRealBoxes replaced it with real boxes
    // for the current row.
    std::unique_ptr<RecordingSink> m_sink;
    /// A new database is made once; every case works on a copy of it.
    std::unique_ptr<TestFolder> m_template;
    // A fresh folder per case, holding the copied database file and the settings file that
    // snapshot reads.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    // Owns the open window; a second open deletes the first.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RealBoxes> m_realBoxes;
    // Records and closes the real boxes; it exists only in real-box rows, and messages() reads it
    // as well.
    std::unique_ptr<MessageBoxCloser> m_closer;
};

void TestBadInput::initTestCase()
{
    // The style is applied once for the whole run, so the windows lay out as in the program.
    ApplyAppStyle(*qApp);
    // The template folder creates a new database once; init copies its file instead of creating a
    // database per row.
    m_template = std::make_unique<TestFolder>();
    QVERIFY(m_template->isValid());
}

void TestBadInput::cleanupTestCase()
{
    m_template.reset();
}

void TestBadInput::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>(false);
    // The copy must succeed before the database opens, or the case would run on a missing file.
    QVERIFY(QFile::copy(m_template->paths().databaseFile(), m_folder->paths().databaseFile()));
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // Settings for the numbering are written into the new folder's settings file before any window
    // opens: the custom prefix A, the date-part setting 0 and the beginning number 0001.
    QVERIFY(WriteSetting(m_folder->config(), Settings::ReceiptNOPreCustom, QStringLiteral("A")).ok());
    QVERIFY(WriteSetting(m_folder->config(), Settings::ReceiptNOPreDate, QStringLiteral("0")).ok());
    QVERIFY(WriteSetting(m_folder->config(), Settings::ReceiptNOBeginNum, QStringLiteral("0001")).ok());
    // The context has the administrator's session, the copied database and the fixed clock. The
    // windows read all three from it.
    m_context = std::make_unique<AppContext>(
        AppContext{m_folder->paths(), m_db.get(), Session{"admin", QString::fromUtf16(kPowerAdministrator)},
                   [] { return kNow; }});
}

void TestBadInput::cleanup()
{
    // The window is destroyed first, while the context, database and folder it uses still exist;
    // the rest follow in reverse order of dependence.
    m_window.reset();
    m_closer.reset();
    m_realBoxes.reset();
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

void TestBadInput::addRows(const QStringList& boxes)
{
    // One row per box and text, plus a real-box row for three texts on the first box only. For
    // receiptEntry that is 10 boxes × 25 texts + 3 = 253 rows.
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("textIndex");
    QTest::addColumn<bool>("realBoxes");
    for (const QString& box : boxes) {
        for (int i = 0; i < badTexts().size(); ++i) {
            const BadText& t = badTexts().at(i);
            QTest::addRow("%s: %s", qPrintable(box), t.name) << box << i << false;
            if (withRealBoxes(t) && box == boxes.first())
                QTest::addRow("%s: %s, real boxes", qPrintable(box), t.name) << box << i << true;
        }
    }
}

template <class W, class... Args> W* TestBadInput::open(Args&&... args)
{
    // Each window takes the context first and any extra arguments after it. Resetting m_window
    // deletes the previously opened window before the new one is used.
    auto* window = new W(*m_context, std::forward<Args>(args)...);
    m_window.reset(window);
    window->resize(1400, 900);
    window->show();
    QApplication::setActiveWindow(window);
    // qFatal if the window never becomes active or does not report itself shown, since no input
    // could reach it.
    if (!QTest::qWaitForWindowActive(window) || !window->formShown())
        qFatal("window not shown");
    return window;
}

void TestBadInput::useRealBoxes()
{
    // QFETCH works here because the helper is called from a data-driven test function. Dropping
    // the sink sends messages to real boxes, which the closer records.
    QFETCH(bool, realBoxes);
    if (!realBoxes)
        return;
    m_sink.reset();
    m_realBoxes = std::make_unique<RealBoxes>();
    m_closer = std::make_unique<MessageBoxCloser>();
}

// Merges both capture paths, so the tests compare messages the same way in either mode.
QStringList TestBadInput::messages() const
{
    QStringList texts;
    if (m_sink) {
        for (const RecordingSink::Message& m : m_sink->messages)
            texts << m.text;
    }
    if (m_closer) {
        for (const MessageBoxCloser::Box& b : m_closer->boxes)
            texts << b.text;
    }
    return texts;
}

// Each table is dumped in order of its first column. Cells end with the unit separator \x1f, so
// two neighbouring values cannot run together into the same text. The settings file is appended,
// so a change in either place makes the text differ.
QString TestBadInput::snapshot() const
{
    QString all;
    for (const QString& table : kTables) {
        const QueryResult rows = m_db->GetQuery(QStringLiteral("select * from %1 order by 1").arg(table));
        all += table + QLatin1Char('\n');
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < rows.columnCount(); ++c)
                all += rows.value(r, c).toString() + QLatin1Char('\x1f');
            all += QLatin1Char('\n');
        }
    }
    QFile ini(m_folder->config());
    if (ini.open(QIODevice::ReadOnly))
        all += QString::fromUtf8(ini.readAll());
    return all;
}

void TestBadInput::verifyTablesIntact() const
{
    // The LIKE escape makes the underscore literal, so only names beginning with "tb_" count; both
    // lists are sorted before comparing.
    QStringList present =
        m_db->GetStringList(QStringLiteral("select name from sqlite_master where type = 'table'"
                                           " and name like 'tb!_%' escape '!' order by name"));
    QStringList wanted = kTables;
    wanted.sort();
    present.sort();
    QCOMPARE(present, wanted);
    // SQLite's integrity_check returns the single row "ok" only for a sound file.
    QCOMPARE(m_db->GetStringList(QStringLiteral("pragma integrity_check")), QStringList{"ok"});
}

void TestBadInput::verifyStoredOrRefused(bool refuse, const QString& expected,
                                         const std::optional<QString>& readBack, const QString& hint,
                                         const QString& before) const
{
    // A refusal needs a non-empty hint and an unchanged snapshot. An acceptance needs a value read
    // back that equals the expected one. The table check runs in both cases.
    if (refuse) {
        QVERIFY2(!hint.isEmpty(), "refused without a word to the clerk");
        QVERIFY2(snapshot() == before, "refused, yet something was written");
    } else {
        QVERIFY2(readBack.has_value(), qPrintable("not stored; said: " + hint));
        QCOMPARE(*readBack, expected);
    }
    verifyTablesIntact();
}

// ---------------------------------------------------------------------------------------------
// The receipt entry window: header boxes and the line grid

namespace {
// Column 0 of the grid is not entered; the product column is 1 and the rest follow in order, up to
// the remark at 6.
enum LineColumn { ColProduct = 1, ColUnit, ColQuantity, ColPrice, ColAmount, ColRemark };
const QMap<QString, int> kCellBoxes{
    {"品名", ColProduct}, {"单位", ColUnit}, {"数量", ColQuantity}, {"单价", ColPrice}, {"备注", ColRemark}};
// These combos only pick from their lists, so their texts are first stored in the list table they
// map to.
const QMap<QString, QString> kPickedBoxes{{"cbPayType", NameTable::PayType},
                                          {"cbAccountant", NameTable::Accountant},
                                          {"cbPayee", NameTable::Payee}};
} // namespace

// Fills the product column and then quantity 2 and price 3, with Tab moving from quantity to price
// and then committing. The line's amount is 6 unless the tested cell changes it.
void TestBadInput::typeValidLine()
{
    auto* grid = find<QTableWidget>("sgAdd");
    ClickCell(grid, 0, ColProduct);
    TypeText(QStringLiteral("砖"), grid);
    PressKey(Qt::Key_Escape, {}, grid);
    ClickCell(grid, 0, ColQuantity);
    TypeText(QStringLiteral("2"), grid);
    PressKey(Qt::Key_Tab, {}, grid);
    TypeText(QStringLiteral("3"), grid);
    PressKey(Qt::Key_Tab, {}, grid);
}

void TestBadInput::receiptEntry_data()
{
    // The header boxes come first, so cbPayUnit is the box that gets the real-box rows.
    addRows(QStringList{"cbPayUnit", "cbRemarkMain"} + kPickedBoxes.keys() + kCellBoxes.keys());
}

void TestBadInput::receiptEntry()
{
    QFETCH(QString, box);
    QFETCH(int, textIndex);
    const BadText& t = badTexts().at(textIndex);
    useRealBoxes();
    // The three boxes that only pick from their lists get the text through the list.
    if (kPickedBoxes.contains(box))
        QVERIFY(InsertName(*m_db, kPickedBoxes.value(box), TrimBlanks(t.text)).ok());
    open<TfrmPrint>();
    typeValidLine();
    auto* grid = find<QTableWidget>("sgAdd");

    QString entered;
    bool number = false;
    if (kCellBoxes.contains(box)) {
        const int column = kCellBoxes.value(box);
        // Only the quantity and price cells are number cells; they may reject characters, so they
        // are not compared with the raw text.
        number = column == ColQuantity || column == ColPrice;
        ClickCell(grid, 0, column);
        // F2 opens the cell editor, which becomes the focus widget; editOf also handles a
        // combo-box editor.
        PressKey(Qt::Key_F2, {}, grid);
        QLineEdit* editor = editOf(QApplication::focusWidget());
        QVERIFY(editor);
        enterText(editor, t);
        // Tab ends the edit and writes the editor's text into the item, which is read back next.
        PressKey(Qt::Key_Tab, {}, grid);
        entered = grid->item(0, column)->text();
    } else if (kPickedBoxes.contains(box)) {
        auto* combo = find<QComboBox>(qPrintable(box));
        // An exact match selects the entry stored above; the comparison after it proves that the
        // entry was found.
        combo->setCurrentIndex(combo->findText(TrimBlanks(t.text), Qt::MatchExactly));
        entered = combo->currentText();
        QCOMPARE(entered, TrimBlanks(t.text));
    } else {
        auto* combo = find<QComboBox>(qPrintable(box));
        enterText(combo->lineEdit(), t);
        entered = combo->currentText();
    }
    // A text box keeps every character; a number cell takes only what can make a number.
    if (!number && !kPickedBoxes.contains(box))
        QCOMPARE(entered, t.text);

    // The snapshot and message count are taken just before the click, so said holds only what the
    // add produced.
    const QString before = snapshot();
    const QStringList messagesBefore = messages();
    click("btnAdd");
    const QStringList said = messages().mid(messagesBefore.size());
    // The hint counts only while the label is visible; a hidden label's stale text is ignored.
    const QString hint = find<QLabel>("lblHint")->isVisible() ? find<QLabel>("lblHint")->text() : QString();

    // The other number of the line: price 3, quantity 2.
    const double other = box == "数量" ? 3 : 2;
    // Only number cells may be refused: an unparsable text, or a product outside the allowed
    // amount range.
    const bool refuse =
        number && (!isNumber(entered) || !IsAmountInRange(ParseAmount(entered).value() * other));
    std::optional<QString> readBack;
    QString expected = TrimBlanks(entered);
    // An accepted entry leaves exactly one receipt in the copied database; no stored receipt means
    // nothing to read back.
    const QStringList stored = m_db->GetStringList(QStringLiteral("select ReceiptNO from tb_ReceiptMain"));
    if (stored.size() == 1) {
        const Result<StoredReceipt> receipt = LoadReceipt(*m_db, stored.first());
        QVERIFY(receipt.ok());
        QCOMPARE(receipt->lines.size(), size_t(1));
        const ReceiptLine& line = receipt->lines.front();
        const ReceiptHeader& h = receipt->header;
        if (box == "cbPayUnit")
            readBack = h.payUnit;
        else if (box == "cbRemarkMain")
            readBack = h.remark;
        else if (box == "cbPayType")
            readBack = h.payType;
        else if (box == "cbAccountant")
            readBack = h.accountant;
        else if (box == "cbPayee")
            readBack = h.payee;
        else if (box == "品名")
            readBack = line.product;
        else if (box == "单位")
            readBack = line.proUnit;
        else if (box == "备注")
            readBack = line.remark;
        else if (box == "数量")
            readBack = MoneyText(line.num);
        else
            readBack = MoneyText(line.price);
        // A number is expected back in the money format of its parsed value, not as typed.
        if (number)
            expected = MoneyText(ParseAmount(entered).value());
        // The stored amount is the product of what is stored, to the cent.
        QCOMPARE(MoneyText(line.subTotal), MoneyText(line.num * line.price));
        QCOMPARE(h.totalMoney, line.subTotal);
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
    }
    // Said messages and the hint label are joined, so a refusal shown either way counts as a hint.
    verifyStoredOrRefused(refuse, expected, readBack, said.join('\n') + hint, before);
}

void TestBadInput::productPicker_percentAndUnderscore_areLooked_forLiterally()
{
    // One name holds a literal percent sign and the other an underscore, which a LIKE wildcard
    // would match more widely.
    QVERIFY(m_db->ExecInsert("insert into tb_Product (Code, Name, Unit, Price) values "
                             "('Z1', '五折50%优惠', '件', 1), ('Z2', 'a_b 螺丝', '个', 2)"));
    open<TfrmPrint>();
    auto* grid = find<QTableWidget>("sgAdd");
    auto* picker = find<QTableView>("sgSelectProduct");
    // If % were a wildcard it would match both products, so a single row proves a literal search;
    // the same holds for _.
    const QList<std::pair<QString, QString>> searches{{"%", "五折50%优惠"}, {"_", "a_b 螺丝"}};
    int row = 0;
    for (const auto& [typed, found] : searches) {
        ClickCell(grid, row, ColProduct);
        TypeText(typed, grid);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->model()->rowCount(), 1);
        QCOMPARE(picker->model()->index(0, 2).data().toString(), found);
        PressKey(Qt::Key_Escape, {}, grid);
        ++row;
    }
    // Nothing holds "5_%": no product is offered, and Enter keeps what was typed.
    ClickCell(grid, row, ColProduct);
    TypeText(QStringLiteral("5_%"), grid);
    QVERIFY(!picker->isVisible());
    PressKey(Qt::Key_Return, {}, grid);
    QCOMPARE(grid->item(row, ColProduct)->text(), QStringLiteral("5_%"));
}

void TestBadInput::entryThenStatistics_payUnitTypedWithBlanks_isFoundByItsListName()
{
    open<TfrmPrint>();
    auto* payUnit = find<QComboBox>("cbPayUnit");
    // The pasted leading space and trailing tab are dropped on saving, and only 个人 is stored,
    // matching the list name.
    enterText(payUnit->lineEdit(), {"blanks", QStringLiteral(" 个人\t"), true});
    typeValidLine();
    click("btnAdd");
    QCOMPARE(m_db->GetStringList("select PayUnit from tb_ReceiptMain"), QStringList{"个人"});

    // The statistics pick 个人 from the list of paying units.
    auto* stat = open<TfrmStatReceipt>();
    // The conditions that are ticked by default are unticked, so the pay unit alone selects the
    // receipt.
    for (const char* name : {"chkReceiptDate", "chkReceiptNO", "chkPayType", "chkAccountant", "chkPayee"}) {
        auto* check = find<QCheckBox>(name);
        if (check->isChecked())
            QTest::mouseClick(check, Qt::LeftButton);
    }
    auto* statPayUnit = find<QComboBox>("cbPayUnit");
    statPayUnit->setCurrentIndex(statPayUnit->findText(QStringLiteral("个人")));
    click("btnStat");
    // The statistics run asynchronously; the test waits until the window reports it has finished.
    QTRY_VERIFY(!stat->isRunning());
    QCOMPARE(stat->result().rowCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// The six name lists

namespace {
const QMap<QString, NameListKind> kNameKinds{{"产品单位", {NameTable::ProductUnit, u"产品单位", false}},
                                             {"交款单位", {NameTable::PayUnit, u"交款单位", false}},
                                             {"收款方式", {NameTable::PayType, u"收款方式", true}},
                                             {"会计", {NameTable::Accountant, u"会计", true}},
                                             {"收款人", {NameTable::Payee, u"收款人", false}},
                                             {"备注", {NameTable::Remark, u"备注", false}}};
} // namespace

void TestBadInput::nameLists_data()
{
    // Six lists × 25 texts, plus three real-box rows on the first list.
    addRows(kNameKinds.keys());
}

void TestBadInput::nameLists()
{
    QFETCH(QString, box);
    QFETCH(int, textIndex);
    const BadText& t = badTexts().at(textIndex);
    useRealBoxes();
    const NameListKind kind = kNameKinds.value(box);
    auto* window = open<TfrmNameList>(kind);
    enterText(find<QLineEdit>("edtName"), t);
    QCOMPARE(find<QLineEdit>("edtName")->text(), t.text);

    const QString before = snapshot();
    click("btnAdd");
    const QString name = TrimBlanks(t.text);
    const QStringList names = ReadNameList(*m_db, kind.table).value();
    std::optional<QString> readBack;
    // Only the exact success hint counts as stored; the new name is then the last in the list read
    // back.
    if (window->hint() == QStringLiteral("提示: 增加成功！"))
        readBack = names.last();
    // Only a text that trims to empty is expected to be refused; every other text must be read
    // back trimmed.
    verifyStoredOrRefused(name.isEmpty(), name, readBack, window->hint(), before);
    QCOMPARE(messages(), QStringList());

    // Renamed to itself and back through the list: the row still reads the same.
    if (readBack) {
        ClickCell(find<QTableView>("sgList"), 0, 2);
        QCOMPARE(find<QLineEdit>("edtName")->text(), name);
        click("btnUpdate");
        QCOMPARE(window->hint(), QStringLiteral("提示: 修改成功！"));
        QCOMPARE(ReadNameList(*m_db, kind.table).value().last(), name);
    }
}

// ---------------------------------------------------------------------------------------------
// Products

void TestBadInput::products_data()
{
    addRows({"edtName", "edtCode", "cbUnit", "cbRemark", "edtPrice"});
}

void TestBadInput::products()
{
    QFETCH(QString, box);
    QFETCH(int, textIndex);
    const BadText& t = badTexts().at(textIndex);
    useRealBoxes();
    auto* window = open<TfrmProduct>();
    // Valid name and price are entered first, so the only doubtful field is the one under test,
    // which overwrites its box.
    enterText(find<QLineEdit>("edtName"), {"name", QStringLiteral("新产品"), false});
    enterText(find<QLineEdit>("edtPrice"), {"price", QStringLiteral("1.5"), false});
    QWidget* target = find<QWidget>(qPrintable(box));
    enterText(editOf(target), t);
    const QString entered = editOf(target)->text();
    const bool price = box == "edtPrice";
    if (!price)
        QCOMPARE(entered, t.text);

    const QString before = snapshot();
    click("btnAdd");
    std::optional<QString> readBack;
    // The unit is expected exactly as entered, and the other fields trimmed of blanks.
    QString expected = box == "cbUnit" ? entered : TrimBlanks(entered);
    const std::vector<ProductRow> rows = ReadProducts(*m_db).value();
    if (window->hint() == QStringLiteral("提示: 增加成功！")) {
        const ProductFields& p = rows.front().fields;
        readBack = box == "edtName"    ? p.name
                   : box == "edtCode"  ? p.code
                   : box == "cbUnit"   ? p.unit
                   : box == "cbRemark" ? p.remark
                                       : MoneyText(p.price);
    }
    // The price is refused only when the window's own price parser rejects the trimmed text;
    // otherwise it is expected back in money format.
    const Result<double> parsed = ParseProductPrice(TrimBlanks(entered));
    if (price && parsed)
        expected = MoneyText(parsed.value());
    verifyStoredOrRefused(price && !parsed, expected, readBack, window->hint(), before);
    QCOMPARE(messages(), QStringList());
}

// ---------------------------------------------------------------------------------------------
// User accounts

void TestBadInput::users_data()
{
    addRows({"edtUserName", "edtRealName", "edtPWD"});
}

void TestBadInput::users()
{
    QFETCH(QString, box);
    QFETCH(int, textIndex);
    const BadText& t = badTexts().at(textIndex);
    useRealBoxes();
    auto* window = open<TfrmUser>();
    // All fields are valid first; the password also goes into the confirm box, so both always
    // match.
    enterText(find<QLineEdit>("edtUserName"), {"user", QStringLiteral("u1"), false});
    enterText(find<QLineEdit>("edtRealName"), {"real", QStringLiteral("实名"), false});
    for (const char* password : {"edtPWD", "edtConfPWD"})
        enterText(find<QLineEdit>(password), {"password", QStringLiteral("p"), false});
    enterText(find<QLineEdit>(qPrintable(box)), t);
    if (box == "edtPWD")
        enterText(find<QLineEdit>("edtConfPWD"), t);
    QCOMPARE(find<QLineEdit>(qPrintable(box))->text(), t.text);

    const QString before = snapshot();
    click("btnAdd");
    std::optional<QString> readBack;
    const std::vector<UserRow> users = ReadUsers(*m_db).value();
    if (window->hint() == QStringLiteral("提示: 增加成功！")) {
        const UserRow& added = users.back();
        if (box == "edtUserName")
            readBack = added.userName;
        else if (box == "edtRealName")
            readBack = added.realName;
        else // the password as the login window takes it
            readBack = CheckLoginAccount(*m_db, added.userName, t.text).ok() ? TrimBlanks(t.text) : QString();
    }
    // Only a user name that trims to empty must be refused; every other text must be stored.
    verifyStoredOrRefused(TrimBlanks(t.text).isEmpty() && box == "edtUserName", TrimBlanks(t.text), readBack,
                          window->hint(), before);
    QCOMPARE(messages(), QStringList());
}

// ---------------------------------------------------------------------------------------------
// Receipt numbers

void TestBadInput::receiptNumber_data()
{
    addRows({"edtNOPreCustom", "edtBeginNum"});
}

void TestBadInput::receiptNumber()
{
    QFETCH(QString, box);
    QFETCH(int, textIndex);
    const BadText& t = badTexts().at(textIndex);
    useRealBoxes();
    auto* window = open<TfrmReceiptNO>();
    // The prefix box is active because init stored the custom prefix A.
    QVERIFY(find<QCheckBox>("chkNOPreCustom")->isChecked());
    auto* edit = find<QLineEdit>(qPrintable(box));
    enterText(edit, t);
    const QString entered = TrimBlanks(edit->text());
    const bool prefix = box == "edtNOPreCustom";
    if (prefix)
        QCOMPARE(edit->text(), t.text);

    const QString before = snapshot();
    click("btnSave");
    const QString ini = m_folder->config();
    std::optional<QString> readBack;
    // valueOr gives "?" when the beginning number cannot be read back, which never equals a digit
    // text.
    if (window->hint() == QStringLiteral("提示: 保存成功！"))
        readBack = prefix ? ReadSetting(ini, Settings::ReceiptNOPreCustom)
                          : ReadReceiptBeginNum(m_db.get(), ini).valueOr(QStringLiteral("?"));
    bool refuse = false;
    if (prefix) {
        // The prefix follows the program's own rule for setting texts. The beginning number must
        // be digits only and at most kMaxReceiptBeginNum. Because || is evaluated left to right,
        // toLongLong sets ok before !ok is read; twenty digits overflow, so ok is false and the
        // number is refused.
        refuse = !SettingTextProblem(entered).isEmpty();
    } else {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool ok = false;
        refuse = !digits.match(entered).hasMatch() || entered.toLongLong(&ok) > kMaxReceiptBeginNum || !ok;
    }
    verifyStoredOrRefused(refuse, entered, readBack, window->hint(), before);
    QCOMPARE(messages(), QStringList());
    // What is stored gives the next number, and the number after it.
    if (readBack) {
        // A stored value must still produce the next number and advance to the one after it.
        QCOMPARE(BuildReceiptNO(m_db.get(), ini, kNow.date()).ok(), true);
        QVERIFY(AdvanceReceiptBeginNum(*m_db, ini).ok());
    }
}

// ---------------------------------------------------------------------------------------------
// Print settings

void TestBadInput::printSettings_data()
{
    // Six boxes of the print settings window; cbPrinter is reached through its line edit.
    addRows({"edtRecepitTitle", "edtRightRemark", "edtLogo", "mmBottomRemark", "edtCopyNames", "cbPrinter"});
}

void TestBadInput::printSettings()
{
    QFETCH(QString, box);
    QFETCH(int, textIndex);
    const BadText& t = badTexts().at(textIndex);
    useRealBoxes();
    open<TfrmPrintSetting>();
    QString entered;
    if (box == "mmBottomRemark") {
        auto* memo = find<QPlainTextEdit>("mmBottomRemark");
        enterText(memo, t);
        entered = memo->toPlainText();
    } else {
        QLineEdit* edit = editOf(find<QWidget>(qPrintable(box)));
        enterText(edit, t);
        entered = edit->text();
        QCOMPARE(entered, t.text);
    }
    // Offsets are set after the text, so a saved printer name stores 1.5 and -2.5 under that name.
    find<QDoubleSpinBox>("edtOffsetX")->setValue(1.5);
    find<QDoubleSpinBox>("edtOffsetY")->setValue(-2.5);

    const QString before = snapshot();
    click("btnSave");
    // This window reports through lblMsg; the saved case is recognised by 保存成功 in it.
    const QString hint = find<QLabel>("lblMsg")->text();
    const QString ini = m_folder->config();
    std::optional<QString> readBack;
    QString expected = entered;
    bool refuse = false;
    if (hint.contains(QStringLiteral("保存成功"))) {
        const PrintSettings stored = LoadPrintSettings(*m_db).value();
        // The texts are stored trimmed of blanks; the logo's path of any white space.
        if (box == "edtRecepitTitle") {
            readBack = stored.receiptTitle;
            expected = TrimBlanks(entered);
        } else if (box == "edtRightRemark") {
            readBack = stored.rightRemark;
            expected = TrimBlanks(entered);
        } else if (box == "edtLogo") {
            readBack = stored.logo;
            expected = entered.trimmed();
        } else if (box == "mmBottomRemark") {
            readBack = stored.bottomRemark;
            // The memo's line breaks are stored as \r\n and then trimmed of blanks.
            expected = TrimBlanks(entered.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")));
        } else if (box == "edtCopyNames") {
            readBack = ReadSetting(ini, Settings::PrintCopyNames);
            // Copy names are stored as the split names joined by commas.
            expected = SplitCopyNames(entered).join(QLatin1Char(','));
        } else {
            // The offsets are looked up under the trimmed printer name and read back as "x,y".
            const PrinterOffset offset = ReadPrinterOffset(ini, entered.trimmed());
            readBack = QStringLiteral("%1,%2").arg(offset.x).arg(offset.y);
            expected = QStringLiteral("1.5,-2.5");
        }
    }
    // Copy names are refused only when their joined form breaks the rule for setting texts.
    if (box == "edtCopyNames")
        refuse = !SettingTextProblem(SplitCopyNames(entered).join(QLatin1Char(','))).isEmpty();
    verifyStoredOrRefused(refuse, expected, readBack, hint, before);
    QCOMPARE(messages(), QStringList());
}

// ---------------------------------------------------------------------------------------------
// Statistics conditions

void TestBadInput::addReceiptRow(const QString& number, const QString& column, const QString& value,
                                 const QString& product)
{
    // Every name field is 甲 with a total of 5, and one line of 1 × 5. The tested column then gets
    // the value; edtReceiptNO has no header field of its own, so its value becomes the receipt
    // number.
    ReceiptHeader h;
    h.receiptNO = number;
    h.receiptDate = QStringLiteral("2015-09-13 10:00:00");
    h.payUnit = h.payType = h.accountant = h.payee = QStringLiteral("甲");
    h.totalMoney = 5;
    h.totalMoneyBig = AmountToCapitals(5);
    if (column == "cbPayUnit")
        h.payUnit = value;
    else if (column == "cbPayType")
        h.payType = value;
    else if (column == "cbAccountant")
        h.accountant = value;
    else if (column == "cbPayee")
        h.payee = value;
    else
        h.receiptNO = value;
    ReceiptLine line;
    line.index = 1;
    line.product = product;
    line.price = 5;
    line.num = 1;
    line.subTotal = 5;
    QVERIFY(InsertReceiptHeader(*m_db, h).ok());
    QVERIFY(InsertReceiptLines(*m_db, h.receiptNO, {line}).ok());
}

void TestBadInput::statistics_data()
{
    QStringList boxes;
    // Each row is "window control", split again in the test at the first space.
    for (const char* window : {"收据统计", "销量统计"}) {
        for (const char* box : {"edtReceiptNO", "cbPayUnit", "cbPayType", "cbAccountant", "cbPayee"})
            boxes << QStringLiteral("%1 %2").arg(QString::fromUtf8(window), QLatin1String(box));
    }
    addRows(boxes);
}

void TestBadInput::statistics()
{
    QFETCH(QString, box);
    QFETCH(int, textIndex);
    const BadText& t = badTexts().at(textIndex);
    useRealBoxes();
    const bool sales = box.startsWith(QStringLiteral("销量"));
    const QString control = box.section(QLatin1Char(' '), 1);
    const QString value = TrimBlanks(t.text);
    // The receipt whose field holds the text, one whose field holds it among other characters (what
    // "like" with wildcards would find), and one with a plain field.
    addReceiptRow(QStringLiteral("T1"), control, value, QStringLiteral("目标产品"));
    addReceiptRow(QStringLiteral("D1"), control, QStringLiteral("前") + value + QStringLiteral("后"),
                  QStringLiteral("旁1"));
    addReceiptRow(QStringLiteral("D2"), control, QStringLiteral("plain"), QStringLiteral("旁2"));

    // The ternary needs a common type, so the sales window is cast to StatWindow.
    StatWindow* window = sales ? static_cast<StatWindow*>(open<TfrmStatSale>()) : open<TfrmStatReceipt>();
    for (const char* name :
         {"chkReceiptDate", "chkReceiptNO", "chkPayUnit", "chkPayType", "chkAccountant", "chkPayee"}) {
        auto* check = find<QCheckBox>(name);
        // The check's name after "chk" is compared with the control's name after its prefix. For
        // example, chkPayUnit matches cbPayUnit. chkReceiptDate never matches, so the date
        // condition is always off.
        const bool wanted = QString::fromLatin1(name).mid(3) == control.mid(control.startsWith("cb") ? 2 : 3);
        if (check->isChecked() != wanted)
            QTest::mouseClick(check, Qt::LeftButton);
    }
    QLineEdit* edit = editOf(find<QWidget>(qPrintable(control)));
    // The ticked condition must have enabled its box before the text goes in.
    QVERIFY(edit->isEnabled());
    enterText(edit, t);
    QCOMPARE(edit->text(), t.text);

    const QString before = snapshot();
    click("btnStat");
    QTRY_VERIFY(!window->isRunning());
    QCOMPARE(messages(), QStringList());
    const StatTable& result = window->result();
    // Only T1 may match. The sales result names its product, and the receipt result names its
    // number, which is the text itself when the receipt number is tested.
    QCOMPARE(result.rowCount(), 1);
    if (sales)
        QCOMPARE(result.text(0, SaleStatColumn::Product), QStringLiteral("目标产品"));
    else
        QCOMPARE(result.text(0, ReceiptStatColumn::ReceiptNO), control == "edtReceiptNO" ? value : "T1");
    // The statistics only read: the snapshot must be unchanged.
    QVERIFY2(snapshot() == before, "the statistics wrote something");
    verifyTablesIntact();
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
