/*
 * Checks that the windows Qt draws for the program show no English once the Chinese translations
 * are installed. Each test shows a dialog, menu or form and gathers its readable texts with
 * visibleTexts. It then passes them to englishWords, which strips the given folder path, menu
 * shortcuts, file patterns and paths, and reports any run of three or more Latin letters outside
 * its accepted set. initTestCase runs first: it installs the style and translations that every
 * later check relies on, and it creates the folder the file dialogs open in.
 */
#include "WindowFixture.h"
#include "gui/common/AppStyle.h"
#include "gui/common/FileChooser.h"
#include "gui/common/Translations.h"
#include "gui/designer/TfrmDesigner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi;

namespace {

/// The texts a person reads on a window: its title, buttons, labels, group and tab titles, menu
/// entries and the items of its lists and drop-downs.
QStringList visibleTexts(QWidget* window)
{
    // The title counts even when empty. It yields no words, but it does add to the size that the
    // tests require to be above three.
    QStringList texts{window->windowTitle()};
    // Buttons hidden within the window are skipped. A shown button adds both its text and its
    // tooltip.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window))
            texts << b->text() << b->toolTip();
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window))
            texts << l->text();
    // Group and tab titles are read with no visibility check, so the title of a hidden tab or
    // group still counts.
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        texts << g->title();
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->isVisibleTo(window))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    // Item views add only their horizontal header labels, one per model column; the rows are not
    // read.
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        if (v->isVisibleTo(window) && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
    // For a menu, the entries are its actions. Other windows add only the actions set on the
    // window itself, so callers read the window's child menus separately.
    QList<QAction*> actions = window->actions();
    if (auto* menu = qobject_cast<QMenu*>(window))
        actions = menu->actions();
    for (QAction* a : actions)
        texts << a->text();
    return texts;
}

/// The English words among the texts: three Latin letters or more, once file patterns, paths and
/// the names a Chinese clerk reads as they are (PDF, Excel, Word, Logo, the keys Ctrl, Shift, Alt,
/// Esc, Enter, the account admin) are left out.
QStringList englishWords(const QStringList& texts, const QString& folder)
{
    // A word is three or more ASCII letters, so digits and two-letter tokens never match.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    // These words are accepted as they stand. The match is case-sensitive, so a different case of
    // one of them is still reported.
    static const QSet<QString> ours{QStringLiteral("PDF"), QStringLiteral("png"), QStringLiteral("jpg"),
                                    QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("xlsx"),
                                    QStringLiteral("csv"), QStringLiteral("CUPS"), QStringLiteral("Excel"),
                                    QStringLiteral("Word"), QStringLiteral("Html"), QStringLiteral("Logo"),
                                    QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("Alt"),
                                    QStringLiteral("Esc"), QStringLiteral("Enter"), QStringLiteral("admin")};
    QStringList found;
    for (QString text : texts) {
        text.remove(folder);
        // A menu entry's text carries its shortcut after a tab, so everything from the first tab
        // to the end of the text is dropped.
        text.remove(QRegularExpression(QStringLiteral("\t.*$"))); // a menu entry's keys (Ctrl+C)
        // Removes file patterns such as *.pdf and any run that starts with a slash. For example,
        // the path /tmp/a.pdf is removed whole and leaves no word to match.
        text.remove(QRegularExpression(QStringLiteral("\\*\\.\\w+|/[\\w./-]*")));
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString w = it.next().captured();
            // Each word that is not accepted is reported with the cleaned text it came from, so a
            // failure message shows where the word stood.
            if (!ours.contains(w))
                found << QStringLiteral("%1 (in “%2”)").arg(w, text);
        }
    }
    return found;
}

} // namespace

/// Every dialog and menu Qt draws for the program speaks Chinese once the program's translations
/// are installed: the file dialogs, the print dialog, the context menus of text boxes, the
/// calendar of a date box.
class TestChineseDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialog_data();
    void dialog();
    void contextMenus_ofTextBoxes();
    void everyWindow_data();
    void everyWindow();

private:
    // The folder the file dialogs open in. Its path is removed from every text before words are
    // looked for.
    QTemporaryDir m_folder;
};

void TestChineseDialogs::initTestCase()
{
    ApplyAppStyle(*qApp);
    // Stops the whole run when Qt's Chinese catalogues cannot be installed, since every later
    // check would then report English.
    QVERIFY2(InstallChineseTranslations(*qApp), "Qt's Chinese translations are not installed (qt6-translations-l10n)");
    QVERIFY(m_folder.isValid());
}

void TestChineseDialogs::dialog_data()
{
    // dialog() maps each row's number to one dialog builder; 3, like any other number, builds the
    // print dialog.
    QTest::addColumn<int>("which");
    QTest::newRow("save a file") << 0;
    QTest::newRow("open a file") << 1;
    QTest::newRow("choose a folder") << 2;
    QTest::newRow("print") << 3;
}

void TestChineseDialogs::dialog()
{
    QFETCH(int, which);
    // The printer is declared before the dialog, so it is destroyed after the print dialog that is
    // built on it.
    QPrinter printer;
    std::unique_ptr<QDialog> dialog;
    // The file sits inside the temporary folder, so the save dialog opens there and the folder
    // path can be stripped from its texts.
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("收据.pdf"));
    switch (which) {
    case 0:
        dialog = MakeSaveDialog(nullptr, QStringLiteral("导出PDF"), file, QStringLiteral("PDF文件 (*.pdf)"),
                                QStringLiteral("pdf"));
        break;
    case 1:
        dialog = MakeOpenDialog(nullptr, QStringLiteral("选择图片"), m_folder.path(),
                                QStringLiteral("图片文件 (*.png *.jpg)"), QString());
        break;
    case 2:
        dialog = MakeFolderDialog(nullptr, QStringLiteral("选择备份目录"), m_folder.path());
        break;
    default:
        dialog = MakePrintDialog(printer, nullptr);
        break;
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QStringList texts = visibleTexts(dialog.get());
    // Requiring more than three texts keeps a nearly empty dialog from passing the English check
    // with nothing to check.
    QVERIFY(texts.size() > 3);
    const QStringList english = englishWords(texts, m_folder.path());
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
    // a context menu of the dialog's own boxes too
    if (auto* edit = dialog->findChild<QLineEdit*>()) {
        // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr
        // deletes it.
        std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        const QStringList inMenu = englishWords(visibleTexts(menu.get()), m_folder.path());
        QVERIFY2(inMenu.isEmpty(), qPrintable(inMenu.join(QStringLiteral("; "))));
    }
}

void TestChineseDialogs::contextMenus_ofTextBoxes()
{
    QLineEdit line(QStringLiteral("明远贸易"));
    QPlainTextEdit memo(QStringLiteral("备注"));
    QDoubleSpinBox number;
    // The spin box has no menu of its own here, so its inner line edit supplies one.
    for (QMenu* menu : {line.createStandardContextMenu(), memo.createStandardContextMenu(),
                        number.findChild<QLineEdit*>()->createStandardContextMenu()}) {
        const QStringList texts = visibleTexts(menu);
        QVERIFY(texts.size() > 3);
        const QStringList english = englishWords(texts, QString());
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
        // Besides lacking English, the menu must contain the Chinese copy label, which shows the
        // translation really took effect.
        QVERIFY(texts.join(QString()).contains(QStringLiteral("复制")));
        delete menu;
    }
    // the calendar of a date box names its months and days in Chinese
    QDateEdit date(QDate(2026, 12, 13));
    // The date box has a calendar widget only when it uses a calendar popup, so the popup is
    // switched on before the box is shown.
    date.setCalendarPopup(true);
    date.show();
    QVERIFY(QTest::qWaitForWindowExposed(&date));
    QVERIFY(date.calendarWidget());
    const QStringList english = englishWords(visibleTexts(date.calendarWidget()), QString());
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
}

void TestChineseDialogs::everyWindow_data()
{
    QTest::addColumn<int>("form");
    // Adds one row per form number from 0 to kFormCount − 1, each named by its number. The row -1
    // stands for the template designer, which everyWindow builds itself.
    for (int id = 0; id < kFormCount; ++id)
        QTest::newRow(qPrintable(QString::number(id))) << id;
    QTest::newRow("template designer") << -1;
}

void TestChineseDialogs::everyWindow()
{
    QFETCH(int, form);
    test::WindowFixture fixture;
    QVERIFY(fixture.isValid());
    QWidget* window = nullptr;
    // Keeps the designer alive until the row ends; forms from fixture.open are held only through a
    // raw pointer.
    std::unique_ptr<TfrmDesigner> designer;
    if (form >= 0) {
        window = fixture.open(FormId(form), QSize(1366, 700));
    } else {
        designer = std::make_unique<TfrmDesigner>(
            fixture.context(), QDir(fixture.folder().paths().templateDir()).filePath(QStringLiteral("新模板.fr3")));
        designer->show();
        QVERIFY(QTest::qWaitForWindowExposed(designer.get()));
        window = designer.get();
    }
    QVERIFY(window);
    QStringList texts = visibleTexts(window);
    // visibleTexts reads only the window's own actions, so each child menu is read in a separate
    // pass.
    for (QMenu* menu : window->findChildren<QMenu*>())
        texts += visibleTexts(menu);
    // The path stripped here is the fixture's program folder rather than a test folder.
    const QStringList english = englishWords(texts, fixture.folder().paths().programDir());
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestChineseDialogs)
#include "tst_chinesedialogs.moc"
