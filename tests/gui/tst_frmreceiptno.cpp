/*
 * Tests the receipt-number settings window inside a real main window. init writes the prefix, date
 * flag and begin number to the test config, opens the database, fixes the clock through the
 * context's now, and shows TfrmMain with every login accepted. The window is reached through the
 * main window's commands or by double-clicking the receipt number in the print entry. Checks cover
 * the config, the begin number read back through ReadReceiptBeginNum, and the entry's number box.
 * cleanup frees the fields in reverse order, so the main window goes before the context and
 * database it uses.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/receipts/ReceiptNumbers.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/receipts/TfrmPrint.h"
#include "gui/refdata/TfrmReceiptNO.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace lanshi;
using namespace lanshi::test;

namespace {
// The fixed clock; its date, as two-digit year, month and day, is the date part of every expected
// number.
const QDateTime kNow(QDate(2015, 9, 13), QTime(14, 5, 9));
} // namespace

class TestFrmReceiptNO : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void preview_andSave_reachTheEntryWindowNeverOpened();
    void untickedPrefix_isStoredEmpty_andLoadedUnticked();
    void beginNumberKeys_onlyDigitsAndBackspace();
    void beginNumber_thatIsNoNumber_isRefused_data();
    void beginNumber_thatIsNoNumber_isRefused();
    void unwritableSettings_sayTheSaveFailed();
    void bookNotOpen_savesNothing();
    void savedHint_returnsWithoutRestartingTheCount();
    void entryNumberDoubleClick_opensTheSameWindowAlone();
    void aloneWindow_escClosesEnterSavesCtrlASelects();
    void realBoxes_takenBeginNumber_isSkipped_andTheEntryStoresWhatItShows();

private:
    // form() returns null for a form not yet made; the tests rely on this to show that saving
    // alone made the entry.
    TfrmReceiptNO* window() const { return qobject_cast<TfrmReceiptNO*>(m_main->form(FormId::ReceiptNO)); }
    TfrmPrint* entry() const { return qobject_cast<TfrmPrint*>(m_main->form(FormId::Print)); }
    // qFatal ends the whole run when a control is missing, not just the current test.
    template <typename T> T* find(const char* name) const
    {
        T* w = window()->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // The "?" default tells a missing key apart from a key stored empty.
    QString setting(const char* key) const { return ReadIniString("Main", key, "?", m_folder->config()); }
    /// The begin number the next receipt is numbered from: the book's, once it holds one.
    QString beginNum() const { return ReadReceiptBeginNum(m_db.get(), m_folder->config()).valueOr("?"); }
    // Runs the navigation command and checks that the form is embedded in its tab and is not a
    // window of its own.
    void openInTab();

    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TfrmMain> m_main;
};

void TestFrmReceiptNO::initTestCase()
{
    ApplyAppStyle(*qApp);
}

void TestFrmReceiptNO::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    // A ReceiptNOPreDate of -1 loads as ticked and 0 as unticked, as the save tests confirm.
    QVERIFY(WriteIniString("Main", "ReceiptNOPreCustom", "A", m_folder->config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOPreDate", "-1", m_folder->config()));
    QVERIFY(WriteIniString("Main", "ReceiptNOBeginNum", "0000001", m_folder->config()));
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{}});
    // Every use of the context's clock returns kNow, so the date part of the numbers is fixed.
    m_context->now = [] { return kNow; };
    m_main = std::make_unique<TfrmMain>(*m_context);
    // Logins always succeed, so commands that ask for one go through.
    m_main->setLoginRunner([](LoginPurpose) { return true; });
    m_main->resize(1200, 760);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestFrmReceiptNO::cleanup()
{
    // Reverse order of creation: the main window first, the sink last.
    m_main.reset();
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

void TestFrmReceiptNO::openInTab()
{
    m_main->runCommand("设置单号");
    QVERIFY(window());
    QVERIFY(window()->isVisible());
    QVERIFY(!window()->isWindow());
}

void TestFrmReceiptNO::preview_andSave_reachTheEntryWindowNeverOpened()
{
    openInTab();
    QCOMPARE(find<QLineEdit>("edtNOPreDate")->text(), QStringLiteral("150913"));
    QVERIFY(find<QCheckBox>("chkNOPreCustom")->isChecked());
    QVERIFY(find<QCheckBox>("chkNOPreDate")->isChecked());
    // The preview is the custom prefix A, then the six-digit date part, then the begin number
    // 0000001.
    QCOMPARE(find<QLabel>("lblPreview")->text(), QStringLiteral("A1509130000001"));
    // The entry has not been made yet; Save must make it, keep it hidden and put the new number
    // into its box.
    QVERIFY(!entry());
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 保存成功！"));
    QVERIFY(entry());
    QVERIFY(!entry()->isVisible());
    QCOMPARE(entry()->findChild<QLineEdit*>("edtReceiptNO")->text(), QStringLiteral("A1509130000001"));
    QCOMPARE(setting("ReceiptNOPreDate"), QStringLiteral("-1"));
}

void TestFrmReceiptNO::untickedPrefix_isStoredEmpty_andLoadedUnticked()
{
    openInTab();
    QTest::mouseClick(find<QCheckBox>("chkNOPreCustom"), Qt::LeftButton);
    QVERIFY(!find<QLineEdit>("edtNOPreCustom")->isEnabled());
    // Unticking the prefix drops the A; unticking the date leaves only the begin number.
    QCOMPARE(find<QLabel>("lblPreview")->text(), QStringLiteral("1509130000001"));
    QTest::mouseClick(find<QCheckBox>("chkNOPreDate"), Qt::LeftButton);
    QVERIFY(!find<QLineEdit>("edtNOPreDate")->isEnabled());
    QCOMPARE(find<QLabel>("lblPreview")->text(), QStringLiteral("0000001"));
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    // An unticked prefix is stored as an empty string and the date flag as 0.
    QCOMPARE(setting("ReceiptNOPreCustom"), QString());
    QCOMPARE(setting("ReceiptNOPreDate"), QStringLiteral("0"));
    QCOMPARE(find<QLineEdit>("edtNOPreCustom")->text(), QStringLiteral("A")); // the box keeps its text
    QCOMPARE(entry()->findChild<QLineEdit*>("edtReceiptNO")->text(), QStringLiteral("0000001"));
}

void TestFrmReceiptNO::beginNumberKeys_onlyDigitsAndBackspace()
{
    openInTab();
    QLineEdit* begin = find<QLineEdit>("edtBeginNum");
    begin->setFocus();
    // Moves the caret to the end so that typed digits append.
    begin->end(false);
    TypeText("2a-. 3");
    // Only 2 and 3 pass the filter, so 0000001 becomes 000000123.
    QCOMPARE(begin->text(), QStringLiteral("000000123"));
    PressKey(Qt::Key_Backspace);
    QCOMPARE(begin->text(), QStringLiteral("00000012"));
    QCOMPARE(find<QLabel>("lblPreview")->text(), QStringLiteral("A15091300000012"));
    // Esc in the tab does not undo the edit: the Return that follows still stores 00000012.
    PressKey(Qt::Key_Escape);
    PressKey(Qt::Key_Return); // saves, after the key event
    QTRY_COMPARE(beginNum(), QStringLiteral("00000012"));
}

// The text is set directly, not typed, so each row reaches the save check. Empty, blanks, letters
// and a sign are all refused.
void TestFrmReceiptNO::beginNumber_thatIsNoNumber_isRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("pasted letters") << "12ab";
    QTest::newRow("pasted sign") << "-5";
}

void TestFrmReceiptNO::beginNumber_thatIsNoNumber_isRefused()
{
    QFETCH(QString, text);
    openInTab();
    find<QLineEdit>("edtBeginNum")->setText(text);
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 起始数只能是数字！"));
    // The stored begin number stays as it was, and no entry is made.
    QCOMPARE(beginNum(), QStringLiteral("0000001"));
    QVERIFY(!entry());
}

void TestFrmReceiptNO::unwritableSettings_sayTheSaveFailed()
{
    openInTab();
    // The settings file has become a folder: nothing can be written there.
    QVERIFY(QFile::remove(m_folder->config()));
    QVERIFY(QDir().mkdir(m_folder->config()));
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 保存失败！"));
    QVERIFY(!entry());
}

void TestFrmReceiptNO::bookNotOpen_savesNothing()
{
    // The begin number lives in the book: without it, nothing of the numbering is saved.
    openInTab();
    // Snapshot of the config bytes, to show that the failed save writes none of the numbering
    // settings.
    const QByteArray before = [this] {
        QFile f(m_folder->config());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The begin number is kept in the database, so closing it has to stop the whole save.
    m_db->close();
    find<QCheckBox>("chkNOPreDate")->setChecked(false);
    find<QLineEdit>("edtBeginNum")->setText("0000050");
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 数据库没有打开，无法保存！"));
    QFile after(m_folder->config());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QVERIFY(!entry());
}

void TestFrmReceiptNO::savedHint_returnsWithoutRestartingTheCount()
{
    openInTab();
    // The hint clears on the fifth tick counted from when the window was made: two ticks before
    // the save and two after still show the saved hint. Saving does not restart that count.
    window()->tmrAutoHideMsgTimer();
    window()->tmrAutoHideMsgTimer();
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 保存成功！"));
    window()->tmrAutoHideMsgTimer();
    window()->tmrAutoHideMsgTimer();
    QCOMPARE(window()->hint(), QStringLiteral("提示: 保存成功！"));
    window()->tmrAutoHideMsgTimer(); // the fifth tick since the window was made
    QCOMPARE(window()->hint(), QStringLiteral("提示:"));
}

void TestFrmReceiptNO::entryNumberDoubleClick_opensTheSameWindowAlone()
{
    m_main->runCommand("打印收据");
    QLineEdit* number = entry()->findChild<QLineEdit*>("edtReceiptNO");
    // A double-click on the entry's number opens the same settings window as a top-level window.
    QTest::mouseDClick(number, Qt::LeftButton);
    QTRY_VERIFY(window() && window()->isVisible());
    TfrmReceiptNO* alone = window();
    QVERIFY(alone->isWindow());
    QCOMPARE(alone->windowTitle(), QStringLiteral("设置收据编号"));
    find<QLineEdit>("edtBeginNum")->setText("0000050");
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    // Saving pushes prefix A + date part + 0000050 into the entry at once.
    QCOMPARE(number->text(), QStringLiteral("A1509130000050"));

    // Closed, the settings changed elsewhere, shown again: it reads them again.
    alone->close();
    // Written straight into the database, bypassing the window, so the value can only appear if
    // showing the window reads it again.
    QVERIFY(WriteReceiptBeginNum(*m_db, QStringLiteral("0000077")).ok());
    QTest::mouseDClick(number, Qt::LeftButton);
    QTRY_VERIFY(alone->isVisible());
    QCOMPARE(window(), alone);
    QCOMPARE(find<QLineEdit>("edtBeginNum")->text(), QStringLiteral("0000077"));

    // The navigation puts the same window into its tab.
    alone->close();
    m_main->runCommand("设置单号");
    QCOMPARE(window(), alone);
    QVERIFY(!alone->isWindow());
    QVERIFY(alone->isVisible());
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmReceiptNO::aloneWindow_escClosesEnterSavesCtrlASelects()
{
    m_main->runCommand("打印收据");
    QLineEdit* number = entry()->findChild<QLineEdit*>("edtReceiptNO");
    QTest::mouseDClick(number, Qt::LeftButton);
    QTRY_VERIFY(window() && window()->isVisible());
    // Activates the window so that the key presses below reach it.
    QApplication::setActiveWindow(window());
    // Ready for a new begin number: the box has the keyboard, its number selected.
    auto* begin = find<QLineEdit>("edtBeginNum");
    QCOMPARE(QApplication::focusWidget(), begin);
    // On opening, the begin-number box has the focus with its whole text selected.
    QCOMPARE(begin->selectedText(), QStringLiteral("0000001"));
    PressKey(Qt::Key_End, Qt::NoModifier, begin);
    QVERIFY(begin->selectedText().isEmpty());
    PressKey(Qt::Key_A, Qt::ControlModifier, begin);
    QCOMPARE(begin->selectedText(), QStringLiteral("0000001"));
    TypeText(QStringLiteral("００４２"), begin); // full-width, as a Chinese input method types them
    // Full-width digits are turned into ASCII digits, and they replace the selection.
    QCOMPARE(begin->text(), QStringLiteral("0042"));

    // Enter saves wherever the keyboard is, also on a check box.
    find<QCheckBox>("chkNOPreDate")->setFocus();
    QCOMPARE(QApplication::focusWidget(), find<QCheckBox>("chkNOPreDate"));
    PressKey(Qt::Key_Return);
    QTRY_COMPARE(beginNum(), QStringLiteral("0042"));
    // Prefix A + date part + 0042 is pushed into the entry.
    QCOMPARE(number->text(), QStringLiteral("A1509130042"));
    // The window stays open after Enter; only Esc closes it.
    QVERIFY(window()->isVisible());

    // Esc closes it.
    PressKey(Qt::Key_Escape, Qt::NoModifier, window());
    QVERIFY(!window()->isVisible());
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmReceiptNO::realBoxes_takenBeginNumber_isSkipped_andTheEntryStoresWhatItShows()
{
    m_sink.reset();
    RealBoxes realBoxes;
    MessageBoxCloser closer;
    // Stores receipts numbered 1 to 4 under the clock's date, so those numbers are taken.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(m_db->ExecInsert(
            "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values (?, ?, 1)",
            {QStringLiteral("A150913000000%1").arg(i), "2015-09-13 08:00:00"}));
    m_main->runCommand("打印收据");
    QLineEdit* number = entry()->findChild<QLineEdit*>("edtReceiptNO");
    // The entry already shows the first free number, 5.
    QCOMPARE(number->text(), QStringLiteral("A1509130000005"));

    // The clerk sets the begin number back to 1: the numbers taken are skipped, and a box says so.
    openInTab();
    find<QLineEdit>("edtBeginNum")->setText("0000001");
    // Saving a begin number of 1 raises one box naming the first taken number and the next free
    // one, and moves the box's text on to 0000005.
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    QTRY_COMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes.at(0).title, QStringLiteral("提示"));
    QCOMPARE(closer.boxes.at(0).text,
             QStringLiteral("单号 A1509130000001 已被使用，下一张收据的单号为 A1509130000005。"));
    QCOMPARE(find<QLineEdit>("edtBeginNum")->text(), QStringLiteral("0000005"));
    QCOMPARE(number->text(), QStringLiteral("A1509130000005"));

    // The receipt goes under the number the entry shows.
    m_main->runCommand("打印收据");
    QApplication::setActiveWindow(m_main.get());
    auto* grid = entry()->findChild<QTableWidget*>("sgAdd");
    ClickCell(grid, 0, 1);
    TypeText("x", grid);
    PressKey(Qt::Key_Escape, Qt::NoModifier, grid);
    // Column 3 gets 2 and, after Return, the next cell gets 3; the receipt's total of 6 identifies
    // the stored row.
    ClickCell(grid, 0, 3);
    TypeText("2", grid);
    PressKey(Qt::Key_Return, Qt::NoModifier, grid);
    TypeText("3", grid);
    PressKey(Qt::Key_Return, Qt::NoModifier, grid);
    QTest::mouseClick(entry()->findChild<QPushButton*>("btnAdd"), Qt::LeftButton);
    // Storing the receipt raised no further box.
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(m_db->GetStringList("select ReceiptNO from tb_ReceiptMain where TotalMoney = 6"),
             QStringList{"A1509130000005"});
    // After storing, the entry moves on to the next number.
    QCOMPARE(number->text(), QStringLiteral("A1509130000006"));
}

QTEST_MAIN(TestFrmReceiptNO)
#include "tst_frmreceiptno.moc"
