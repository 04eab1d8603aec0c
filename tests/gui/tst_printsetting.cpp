/*
 * Drives the print settings window through WindowFixture, which opens it against a real database
 * and settings file, with TestChooser answering its file and print dialogs. Tests fill the
 * controls by object name, click Save and then read back the single tb_PrintSetting row with id 1
 * and the INI values for printer offsets, copy names and capitals form. HintLabel's countdown is
 * ticked by hand instead of by its timer. A new fixture and chooser are built before each test and
 * released in cleanup.
 */
#include "WindowFixture.h"
#include "TestChooser.h"
#include "TestFolder.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/common/HintLabel.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/Settings.h"
#include "gui/receipts/TfrmPrintSetting.h"
#include "core/report/TemplateFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi;
using namespace lanshi::test;

/// The print settings window against a real database and settings file.
class TestPrintSetting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formShow_loadsTheRow_bottomRemarkAsLines();
    void save_storesTrimmedTextsWithQuotesAndCrLf_hintCountsDown();
    void save_withoutTheRow_saysItFailed();
    void logoChooser_picture_notAPicture_cancelled();
    void save_logoThatIsNoPicture_isRefusedAndNothingStored();
    void calibrationCopiesAndCapitals_areKeptPerPrinter();
    void calibrationPage_printsTheGridWithTheOffsetsShown();

private:
    void openWindow();
    // Delegates to the fixture, which looks the control up in the open window.
    template <typename T> T* find(const char* name) const { return m_f->find<T>(QLatin1String(name)); }
    QStringList row() const
    {
        // Joins the four columns with '|' into one string, so the whole row compares as a single
        // list entry.
        return m_f->db().GetStringList("select Logo || '|' || ReceiptTitle || '|' || RightRemark || '|' || "
                                   "BottomRemark from tb_PrintSetting where id = 1");
    }
    QString message() const { return find<QLabel>("lblMsg")->text(); }
    void save() { QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton); }

    std::unique_ptr<TestChooser> m_chooser;
    QTemporaryDir m_files;
    // Null if the fixture's window is not a TfrmPrintSetting.
    TfrmPrintSetting* window() const { return qobject_cast<TfrmPrintSetting*>(m_f->window()); }
    std::unique_ptr<WindowFixture> m_f;
};

void TestPrintSetting::initTestCase()
{
    // Applied once for the whole test case, before any window is built.
    ApplyAppStyle(*qApp);
}

void TestPrintSetting::init()
{
    // A fresh fixture per test, so every test starts from its own database and settings file.
    m_f = std::make_unique<WindowFixture>(Session{"clerk", QStringLiteral("管理员")});
    QVERIFY(m_f->isValid());
    m_chooser = std::make_unique<TestChooser>();
}

void TestPrintSetting::cleanup()
{
    // Reset before the chooser, so the window goes while the chooser it may use still exists.
    m_f.reset();
    m_chooser.reset();
}

void TestPrintSetting::openWindow()
{
    // Fixed size, so layout does not depend on the screen.
    QVERIFY(m_f->open(FormId::PrintSetting, QSize(1100, 760)));
    QVERIFY(window()->formShown());
}

void TestPrintSetting::formShow_loadsTheRow_bottomRemarkAsLines()
{
    const QString logo = m_files.filePath("logo.png");
    QImage picture(150, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(logo));
    // The bottom remark is stored with CRLF line ends, as a save writes them.
    QVERIFY(m_f->db().ExecInsert("update tb_PrintSetting set Logo = ?, ReceiptTitle = ?, RightRemark = ?, "
                             "BottomRemark = ? where id = 1",
                             {logo, QStringLiteral("明远建材"), QStringLiteral("白联存根"),
                              QStringLiteral("地址: 佛山\r\n电话: 0757\r\n谢谢惠顾")}));
    openWindow();
    QCOMPARE(find<QLineEdit>("edtLogo")->text(), logo);
    QCOMPARE(window()->logoPath(), logo);
    QVERIFY(!find<QLabel>("imgLogo")->pixmap().isNull());
    QCOMPARE(find<QLineEdit>("edtRecepitTitle")->text(), QStringLiteral("明远建材"));
    QCOMPARE(find<QLineEdit>("edtRightRemark")->text(), QStringLiteral("白联存根"));
    auto* bottom = find<QPlainTextEdit>("mmBottomRemark");
    // Three stored lines show as three blocks, joined by \n instead of CRLF.
    QCOMPARE(bottom->document()->blockCount(), 3);
    QCOMPARE(bottom->toPlainText(), QStringLiteral("地址: 佛山\n电话: 0757\n谢谢惠顾"));
    // The bare prefix means no message has been shown yet.
    QCOMPARE(message(), QStringLiteral("提示:"));
}

void TestPrintSetting::save_storesTrimmedTextsWithQuotesAndCrLf_hintCountsDown()
{
    openWindow();
    // An empty logo path makes the stored row begin with '|'.
    find<QLineEdit>("edtLogo")->clear();
    // Leading spaces and a trailing tab are trimmed on save; the apostrophe is kept as is.
    find<QLineEdit>("edtRecepitTitle")->setText(QStringLiteral("  O'Brien 建材\t"));
    find<QLineEdit>("edtRightRemark")->setText(QStringLiteral("①存根 ②客户"));
    // The trailing newline is dropped, and the three lines are joined with CRLF.
    find<QPlainTextEdit>("mmBottomRemark")->setPlainText(QStringLiteral("第一行\n第二行\n第三行\n"));
    auto* hint = find<HintLabel>("lblMsg");
    hint->tmrAutoHideMsgTimer(); // the countdown runs from the window's creation: 4 left
    save();
    QCOMPARE(message(), QStringLiteral("提示: 保存成功！"));
    QCOMPARE(row(), QStringList{QStringLiteral("|O'Brien 建材|①存根 ②客户|第一行\r\n第二行\r\n第三行")});
    QVERIFY(m_f->sink().messages.isEmpty());

    // A save does not restart the count: the hint goes when the running count reaches 0.
    for (int tick = 0; tick < 3; ++tick)
        hint->tmrAutoHideMsgTimer();
    QCOMPARE(message(), QStringLiteral("提示: 保存成功！"));
    hint->tmrAutoHideMsgTimer();
    // The fourth tick reaches zero and clears the message back to the prefix.
    QCOMPARE(message(), QStringLiteral("提示:"));
    // Reaching zero resets the count, ready for the next message.
    QCOMPARE(hint->countdown(), HintLabel::kCountdownStart);
}

void TestPrintSetting::save_withoutTheRow_saysItFailed()
{
    QVERIFY(m_f->db().ExecInsert("delete from tb_PrintSetting", {}));
    openWindow();
    // The form's own texts stay.
    QCOMPARE(find<QLineEdit>("edtRecepitTitle")->text(), QStringLiteral("澜 石 软 件"));
    QCOMPARE(find<QPlainTextEdit>("mmBottomRemark")->document()->blockCount(), 2);
    save();
    QCOMPARE(message(), QStringLiteral("提示: 保存失败！"));
    // Saving updates only an existing row and inserts none, so the table stays empty.
    QCOMPARE(m_f->db().GetStringList("select count(*) from tb_PrintSetting"), QStringList{"0"});
}

void TestPrintSetting::logoChooser_picture_notAPicture_cancelled()
{
    openWindow();
    const QString logo = m_files.filePath("logo.bmp");
    QImage picture(190, 50, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(logo));
    m_chooser->openFile = logo;
    // Clicking the select label opens the chooser; a valid picture fills the path and the preview.
    QTest::mouseClick(find<QLabel>("imgSelectLogo"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("edtLogo")->text(), logo);
    QVERIFY(!find<QLabel>("imgLogo")->pixmap().isNull());

    // A text file named like a picture is refused with a hint; the logo stays.
    const QString fake = m_files.filePath("fake.png");
    QFile f(fake);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    m_chooser->openFile = fake;
    // Clicking the logo picture itself opens the chooser too: the second dialog.
    QTest::mouseClick(find<QLabel>("imgLogo"), Qt::LeftButton);
    QVERIFY(message().startsWith(QStringLiteral("提示: 所选文件不是图片")));
    // The refused file changes neither the stored logo path nor the edit box.
    QCOMPARE(window()->logoPath(), logo);
    QCOMPARE(find<QLineEdit>("edtLogo")->text(), logo);

    // Cancelling puts the last chosen path back over what was typed.
    find<QLineEdit>("edtLogo")->setText("typed");
    m_chooser->openFile.clear();
    QTest::mouseClick(find<QLabel>("imgSelectLogo"), Qt::LeftButton);
    QCOMPARE(find<QLineEdit>("edtLogo")->text(), logo);
    // Two picks and one cancel make three dialogs.
    QCOMPARE(m_chooser->fileDialogs, 3);
}

void TestPrintSetting::save_logoThatIsNoPicture_isRefusedAndNothingStored()
{
    openWindow();
    const QStringList before = row();
    const QString fake = m_files.filePath("fake.jpg");
    QFile f(fake);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html>");
    f.close();
    // The logo path is typed in directly, bypassing the chooser's check.
    find<QLineEdit>("edtLogo")->setText(fake);
    find<QLineEdit>("edtRecepitTitle")->setText(QStringLiteral("新标题"));
    save();
    QVERIFY(message().contains(QStringLiteral("不是图片")));
    QVERIFY(message().endsWith(QStringLiteral("保存失败！")));
    // A bad logo blocks the whole save, so the new title is not stored either.
    QCOMPARE(row(), before);

    // A path that names no file is stored as typed: the picture may come later.
    find<QLineEdit>("edtLogo")->setText(m_files.filePath("later.png"));
    save();
    QCOMPARE(message(), QStringLiteral("提示: 保存成功！"));
    // The missing file is stored as typed, followed by the new title.
    QVERIFY(row().value(0).startsWith(m_files.filePath("later.png") + "|新标题|"));
}

void TestPrintSetting::calibrationCopiesAndCapitals_areKeptPerPrinter()
{
    // Written before the window opens, so it must load this printer's offsets when the printer is
    // chosen.
    QVERIFY(WritePrinterOffset(m_f->folder().config(), QStringLiteral("针式打印机"), {1.5, -2.0}).ok());
    openWindow();
    auto* printer = find<QComboBox>("cbPrinter");
    auto* x = find<QDoubleSpinBox>("edtOffsetX");
    auto* y = find<QDoubleSpinBox>("edtOffsetY");
    printer->setCurrentText(QStringLiteral("针式打印机"));
    QCOMPARE(x->value(), 1.5);
    QCOMPARE(y->value(), -2.0);

    // A printer with no stored offsets shows 0.0.
    printer->setCurrentText(QStringLiteral("Office=Laser [2]"));
    QCOMPARE(x->value(), 0.0);
    x->setValue(-3.5);
    y->setValue(4.0);
    // Both the full-width and the ASCII comma split names; blanks and empty parts are dropped.
    find<QLineEdit>("edtCopyNames")->setText(QStringLiteral(" 存根，客户, ,财务 "));
    find<QComboBox>("cbCapitalsForm")->setCurrentIndex(1);
    save();
    QCOMPARE(message(), QStringLiteral("提示: 保存成功！"));

    const QString ini = m_f->folder().config();
    // A printer name containing =, brackets and spaces reads back under its own name.
    QCOMPARE(ReadPrinterOffset(ini, QStringLiteral("Office=Laser [2]")), (PrinterOffset{-3.5, 4.0}));
    // Saving offsets for one printer leaves the other's untouched.
    QCOMPARE(ReadPrinterOffset(ini, QStringLiteral("针式打印机")), (PrinterOffset{1.5, -2.0}));
    QCOMPARE(ReadSetting(ini, Settings::PrintCopyNames), QStringLiteral("存根,客户,财务"));
    QCOMPARE(ReadSetting(ini, Settings::PrintCapitalsForm), 1);

    // Back to the first printer: its own offsets.
    printer->setCurrentText(QStringLiteral("针式打印机"));
    QCOMPARE(x->value(), 1.5);

    // Offsets without a printer's name cannot be kept: the save says so.
    printer->setCurrentText(QString());
    x->setValue(2.0);
    save();
    // The save still succeeds; only the offsets are skipped, and the message says why.
    QCOMPARE(message(), QStringLiteral("提示: 保存成功！未填写打印机，偏移没有保存。"));
}

void TestPrintSetting::calibrationPage_printsTheGridWithTheOffsetsShown()
{
    // The template's index in the template folder is what the settings file stores.
    const int thirds =
        ListTemplateNames(m_f->folder().paths().templateDir()).indexOf(QStringLiteral("三等分（固定行数）"));
    QVERIFY(thirds >= 0);
    // Selects the thirds template, so the calibration page uses its paper size.
    QVERIFY(WriteIniInteger("Main", "ReceiptTemplateIndex", thirds, m_f->folder().config()));
    openWindow();
    find<QComboBox>("cbPrinter")->setCurrentText(QStringLiteral("针式打印机"));
    find<QDoubleSpinBox>("edtOffsetX")->setValue(2.5);
    find<QDoubleSpinBox>("edtOffsetY")->setValue(-1.0);
    m_chooser->printToFile = m_files.filePath("calibration.pdf");
    QTest::mouseClick(find<QPushButton>("btnPrintCalibration"), Qt::LeftButton);
    QCOMPARE(m_chooser->printDialogs, 1);
    // On the paper of the receipts: the chosen template's page.
    QCOMPARE(m_chooser->offeredPageSize.toSize(), QSize(218, 130));
    QProcess p;
    p.start("pdftotext", {"-layout", m_chooser->printToFile, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("打印校准页")), qPrintable(text));
    // Printed to a file, it is drawn as laid out, and says so.
    QVERIFY2(text.contains(QStringLiteral("0.0 mm")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("100")));
    // The success hint is shown after the page is sent.
    QCOMPARE(message(), QStringLiteral("提示: 校准页已送往打印机。"));
}

QTEST_MAIN(TestPrintSetting)
#include "tst_printsetting.moc"
