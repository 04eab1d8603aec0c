/*
 * Drives the templates window of the main window through its widgets, as a user would, and checks
 * the template list, its buttons, the name box, the delete confirmation and how the print window's
 * template choice follows changes. Before each test, init builds a new TestFolder, database,
 * context and main window, and cleanup destroys them in reverse order, so no test sees another's
 * files or settings. Helpers find controls by object name and end the run with qFatal when one is
 * missing. useFiles rewrites the template folder and clicks refresh, and openInTab shows the
 * window as a tab before any clicking. Messages that reach the recording sink are counted to show
 * that no box appeared, and the data-driven tests run each row of files, names and refusals
 * through the same steps.
 */
#include "MessageBoxCloser.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "UiInput.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/designer/TfrmDesigner.h"
#include "gui/designer/TfrmTemplate.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

using namespace lanshi;
using namespace lanshi::test;

namespace {

/// Takes the place of the desktop's file manager: notes every folder it is asked to open.
class FolderOpener final : public QObject {
    Q_OBJECT
public:
    // Registering this object for the file scheme makes QDesktopServices send file URLs to the
    // open slot here instead of a real file manager; the slot is named as a string, so it must
    // stay a slot with this exact signature.
    FolderOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Unsetting on destruction hands file URLs back to the platform handler, so later tests are
    // not routed to a destroyed object.
    ~FolderOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    // Every URL handed to open, in call order; a test compares it with what the button should have
    // asked for.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// Qt Test fixture: its private slots run as tests in declaration order, with init before and
// cleanup after each, and each _data slot supplies the rows for the test of the same name without
// that suffix.
class TestFrmTemplate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUp_listsTheTemplates_andTheListWaitsForRefresh();
    void controls_textsSizesAndAlignment();
    void list_rules_data();
    void list_rules();
    void doubleClick_asksToDesignTheSelectedFile();
    void doubleClick_withoutARow_asksNothing();
    void resize_keepsTheNumberAndWidensTheName();
    void openFolder_opensItOrNothing();
    void newTemplate_fromAPaperOrASizeTyped();
    void nameBox_refusesBadNames_data();
    void nameBox_refusesBadNames();
    void copyAndRename_data();
    void copyAndRename();
    void delete_asksFirst_data();
    void delete_asksFirst();
    void delete_realBox_escAndEnterSayNo_data();
    void delete_realBox_escAndEnterSayNo();
    void entryWindow_followsTheTemplates();
    void entryWindowNeverShown_keepsItsStoredChoice();

private:
    // The templates window as the main window holds it; qobject_cast gives nullptr if the form is
    // missing or of another type, which the first test checks.
    TfrmTemplate* window() const { return qobject_cast<TfrmTemplate*>(m_main->form(FormId::Template)); }
    template <typename T> T* find(const char* name) const
    {
        // Searches all descendants of the window by object name; qFatal ends the whole run rather
        // than one test, since every later step would dereference the missing control.
        T* w = window()->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QTableView* grid() const { return find<QTableView>("sg"); }
    QString templateDir() const { return m_folder->paths().templateDir(); }
    // Reads one column of the grid's model from top to bottom as display text.
    QStringList column(int column) const;
    /// Replaces the template folder's files (a name ending in "/" is a folder) and refreshes.
    void useFiles(const QStringList& files);
    // Shows the window as a tab of the main window and makes the main window active; every test
    // that clicks calls this first.
    void openInTab();
    void selectRow(const QString& name);
    /// The name box on screen; nullptr when none is open.
    QDialog* nameBox() const;
    template <typename T> T* inBox(const char* name) const
    {
        T* w = nameBox() ? nameBox()->findChild<T*>(QLatin1String(name)) : nullptr;
        if (!w)
            qFatal("no control %s in the name box", name);
        return w;
    }
    /// Types a name into the open name box (replacing what it proposes).
    void typeName(const QString& name);
    // Reads the print window's stored template choice straight from the config file; -1 means the
    // key is absent.
    int storedTemplateIndex() const
    {
        return ReadIniInteger("Main", "ReceiptTemplateIndex", -1, m_folder->config());
    }

    // Declared in the order init builds them; cleanup resets them in reverse, so the main window
    // goes before the context and database it was built on.
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<TfrmMain> m_main;
};

void TestFrmTemplate::initTestCase()
{
    // Applied once for the whole run, so the sizes checked later are measured under the program's
    // own style.
    ApplyAppStyle(*qApp);
}

void TestFrmTemplate::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    // Without a valid folder nothing else can run; QVERIFY returns from init, and cleanup still
    // resets whatever was made.
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // Session{} is an empty session; the login runner below answers every login purpose with true,
    // so no login dialog blocks a command.
    m_context = std::make_unique<AppContext>(AppContext{m_folder->paths(), m_db.get(), Session{}});
    m_main = std::make_unique<TfrmMain>(*m_context);
    m_main->setLoginRunner([](LoginPurpose) { return true; });
    // As the program starts: the templates window is made with the main window, before it shows.
    m_main->ensureForm(FormId::Template);
    // A fixed starting size gives the resize test a known grid width to grow and shrink from.
    m_main->resize(1200, 760);
    m_main->show();
    // Waiting until the window is exposed means later clicks and geometry reads act on a laid-out
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestFrmTemplate::cleanup()
{
    // The main window goes first because it was constructed from the context, which in turn points
    // at the database and the folder's paths.
    m_main.reset();
    m_context.reset();
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

QStringList TestFrmTemplate::column(int column) const
{
    QStringList out;
    // The row count is read on each pass, and an empty model yields an empty list.
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        out << grid()->model()->index(row, column).data().toString();
    return out;
}

void TestFrmTemplate::useFiles(const QStringList& files)
{
    QDir dir(templateDir());
    // Deleting the folder and making it again leaves only the listed files; removeRecursively also
    // returns true when the folder is already missing.
    QVERIFY(dir.removeRecursively());
    QVERIFY(QDir().mkpath(templateDir()));
    for (const QString& f : files) {
        // A trailing slash marks a subfolder; chopped(1) drops it, so "旧模板/" becomes the folder
        // 旧模板.
        if (f.endsWith('/')) {
            QVERIFY(dir.mkdir(f.chopped(1)));
            continue;
        }
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own name as UTF-8, so copyAndRename can tell from a file's contents
        // where it came from: a copy named "b - 副本.fr3" still contains "b.fr3".
        QCOMPARE(file.write(f.toUtf8()), f.toUtf8().size());
    }
    // The window lists files only on refresh, so this click is what brings the new folder contents
    // into the grid.
    QTest::mouseClick(find<QPushButton>("btnRefresh"), Qt::LeftButton);
}

void TestFrmTemplate::openInTab()
{
    // Runs the command by its caption; the window must then be visible yet not a top-level window,
    // as a tab holds it.
    m_main->runCommand("打印模板");
    QVERIFY(window()->isVisible());
    QVERIFY(!window()->isWindow());
    // Makes the main window active so key clicks reach its widgets when no window manager does it.
    QApplication::setActiveWindow(m_main.get());
}

void TestFrmTemplate::selectRow(const QString& name)
{
    // Finds the row by its shown name rather than by index, since the list is sorted; the final
    // compare confirms the click really selected that row.
    const int row = column(TfrmTemplate::ColName).indexOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    ClickCell(grid(), row, TfrmTemplate::ColName);
    QCOMPARE(window()->selectedTemplate(), name);
}

QDialog* TestFrmTemplate::nameBox() const
{
    // Takes the first visible child named dlgTemplateName; a hidden one counts as none, which is
    // how the tests tell that the box has closed.
    for (QDialog* box : window()->findChildren<QDialog*>("dlgTemplateName")) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

void TestFrmTemplate::typeName(const QString& name)
{
    auto* edit = inBox<QLineEdit>("edtName");
    QApplication::setActiveWindow(nameBox()); // no window manager gives the box the focus
    edit->setFocus();
    // Select-all and Delete clear the proposed name, so TypeText leaves exactly the given name,
    // typed key by key so the box reacts as it would to a user.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(name, edit);
}

void TestFrmTemplate::startUp_listsTheTemplates_andTheListWaitsForRefresh()
{
    // Made at start, hidden, its list already read, before the command was ever chosen.
    QVERIFY(window());
    // Still hidden because no command has shown it, yet its grid already equals the folder
    // listing, so it was filled when it was made.
    QVERIFY(!window()->isVisible());
    QCOMPARE(column(TfrmTemplate::ColName), ListTemplateNames(templateDir()));
    // Seven is the number of templates a new TestFolder brings; the later counts of 8 and 9 build
    // on it.
    QCOMPARE(column(TfrmTemplate::ColName).size(), 7);

    // A file added while the program runs waits for "刷新模板列表".
    QFile added(QDir(templateDir()).filePath("后加.fr3"));
    // Created empty after the list was read; the grid must not show it until refresh is clicked.
    QVERIFY(added.open(QIODevice::WriteOnly));
    added.close();
    openInTab();
    // The first tab carries the window's title.
    QCOMPARE(m_main->findChild<QTabBar*>("chrmtbsMain")->tabText(0), QStringLiteral("修改收据模板"));
    QVERIFY(!column(TfrmTemplate::ColName).contains("后加"));
    QTest::mouseClick(find<QPushButton>("btnRefresh"), Qt::LeftButton);
    QVERIFY(column(TfrmTemplate::ColName).contains("后加"));
    QCOMPARE(column(TfrmTemplate::ColName).size(), 8);
    // Nothing reached the sink: opening and refreshing raise no box.
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmTemplate::controls_textsSizesAndAlignment()
{
    openInTab();
    QCOMPARE(window()->objectName(), QStringLiteral("frmTemplate"));
    QCOMPARE(window()->windowTitle(), QStringLiteral("修改收据模板"));
    QCOMPARE(find<QLabel>("lbl4")->text(), QStringLiteral("双击下面需要修改的收据模板，即可打开模板设计器。\r\n"
                                                          "移动模块：选择模块，然后按住Ctrl + 上/下/左/右4个箭头\r\n"
                                                          "修改模块：双击模块，弹出编辑框"));
    const QList<std::pair<const char*, QString>> buttons{
        {"btnOpenFolder", "打开模板目录"}, {"btnRefresh", "刷新模板列表"}, {"btnNew", "新建模板"},
        {"btnCopy", "复制模板"},           {"btnRename", "重命名"},           {"btnDelete", "删除"}};
    // Every button must carry both its text and an icon.
    for (const auto& [name, text] : buttons) {
        QCOMPARE(find<QPushButton>(name)->text(), text);
        QVERIFY(!find<QPushButton>(name)->icon().isNull());
    }
    // The two folder buttons keep to the top right, every control inside the window.
    const QRect open = find<QPushButton>("btnOpenFolder")->geometry();
    const QRect refresh = find<QPushButton>("btnRefresh")->geometry();
    // The refresh button sits right of the open-folder button and within 12 pixels of the window's
    // right edge, the open button within 12 pixels of the top, and the help label must not overlap
    // it.
    QVERIFY(refresh.left() > open.right());
    QVERIFY(window()->width() - refresh.right() <= 12);
    QVERIFY(open.top() <= 12);
    QVERIFY(!find<QLabel>("lbl4")->geometry().intersects(open));

    QTableView* sg = grid();
    QCOMPARE(sg->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    QCOMPARE(sg->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("模板名称"));
    // Header and rows are both 28 pixels high.
    QCOMPARE(sg->horizontalHeader()->height(), 28);
    QCOMPARE(sg->rowHeight(0), 28);
    QCOMPARE(sg->toolTip(), QStringLiteral("双击修改"));
    // Numbering starts at 1, not 0.
    QCOMPARE(column(TfrmTemplate::ColNumber).first(), QStringLiteral("1"));
    // Reads the alignment role of row 0 in a column and turns the stored int back into flags, so
    // it compares with Qt::AlignCenter directly.
    const auto alignment = [sg](int column) {
        return Qt::Alignment(sg->model()->index(0, column).data(Qt::TextAlignmentRole).toInt());
    };
    QCOMPARE(alignment(TfrmTemplate::ColNumber), Qt::AlignCenter);
    QCOMPARE(alignment(TfrmTemplate::ColName), Qt::AlignLeft | Qt::AlignVCenter);
    // The row buttons wait for a row.
    for (const char* name : {"btnCopy", "btnRename", "btnDelete"})
        QVERIFY(!find<QPushButton>(name)->isEnabled());
    // Selecting any row enables all three row buttons.
    selectRow(column(TfrmTemplate::ColName).at(2));
    for (const char* name : {"btnCopy", "btnRename", "btnDelete"})
        QVERIFY(find<QPushButton>(name)->isEnabled());
}

void TestFrmTemplate::list_rules_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    // Only regular files ending in lower-case .fr3 are listed, by base name; the text file and the
    // subfolder are left out.
    QTest::newRow("a template, a text file and a folder")
        << QStringList{"收据.fr3", "说明.txt", "旧模板/"} << QStringList{"收据"};
    // The extension is matched with its case, so A.FR3 is not a template and only b is listed.
    QTest::newRow("extension in capitals") << QStringList{"A.FR3", "b.fr3"} << QStringList{"b"};
    // Only the last .fr3 is cut off: a.fr3.fr3 shows as a.fr3.
    QTest::newRow("extension twice") << QStringList{"a.fr3.fr3"} << QStringList{"a.fr3"};
    QTest::newRow("empty folder") << QStringList{} << QStringList{};
}

void TestFrmTemplate::list_rules()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    openInTab();
    useFiles(files);
    QCOMPARE(column(TfrmTemplate::ColName), names);
    QStringList numbers;
    // The expected numbers run from 1 to n; for a single name that is {"1"}, and for none an empty
    // list.
    for (int i = 1; i <= names.size(); ++i)
        numbers << QString::number(i);
    QCOMPARE(column(TfrmTemplate::ColNumber), numbers);

    // A missing folder lists nothing, like an empty one.
    QVERIFY(QDir(templateDir()).removeRecursively());
    QTest::mouseClick(find<QPushButton>("btnRefresh"), Qt::LeftButton);
    // A refresh after the folder was deleted empties the grid rather than keeping the old rows.
    QCOMPARE(grid()->model()->rowCount(), 0);
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmTemplate::doubleClick_asksToDesignTheSelectedFile()
{
    openInTab();
    useFiles({"a.fr3.fr3", "b.fr3"});
    // Counts each designRequested emission together with the path it carries.
    QSignalSpy asked(window(), &TfrmTemplate::designRequested);

    // The name shows one extension; the file designed is the one with both.
    DoubleClickCell(grid(), 0, TfrmTemplate::ColName);
    QCOMPARE(asked.size(), 1);
    // The signal carries the full path in the template folder, made from the shown name plus one
    // more .fr3.
    QCOMPARE(asked.at(0).at(0).toString(), QDir(templateDir()).filePath("a.fr3.fr3"));
    // The main window opens the designer on that file.
    QList<TfrmDesigner*> designers = m_main->findChildren<TfrmDesigner*>();
    // Exactly one designer window is open, on that path, and it is visible.
    QCOMPARE(designers.size(), 1);
    QCOMPARE(designers.first()->templateFile(), QDir(templateDir()).filePath("a.fr3.fr3"));
    QVERIFY(designers.first()->isVisible());

    // A double click on the header designs the row selected before.
    selectRow("b");
    QHeaderView* header = grid()->horizontalHeader();
    // Double-clicks 20 pixels into the name section of the header, halfway down; processEvents
    // lets queued handling finish before counting.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
    QCoreApplication::processEvents();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(1).at(0).toString(), QDir(templateDir()).filePath("b.fr3"));

    // A file gone since the list was read is still asked for: the designer opens an empty report.
    QVERIFY(QFile::remove(QDir(templateDir()).filePath("b.fr3")));
    // A double click on the number column of row 1 designs that row's file as well.
    DoubleClickCell(grid(), 1, TfrmTemplate::ColNumber);
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.at(2).at(0).toString(), QDir(templateDir()).filePath("b.fr3"));
    // One designer per file: asking again for b.fr3 brings its window up instead of a second one.
    designers = m_main->findChildren<TfrmDesigner*>();
    // Two designers, one for a.fr3.fr3 and one for b.fr3: the third request added none.
    QCOMPARE(designers.size(), 2);
}

void TestFrmTemplate::doubleClick_withoutARow_asksNothing()
{
    openInTab();
    QSignalSpy asked(window(), &TfrmTemplate::designRequested);
    // Below the last row, with nothing selected.
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(100, grid()->viewport()->height() - 5));
    QCoreApplication::processEvents();
    QCOMPARE(asked.size(), 0);
    // With no row hit and none selected, nothing is asked and the hint asks for a selection
    // instead.
    QCOMPARE(window()->hint(), QStringLiteral("提示: 请先选择要修改的模板。"));

    // With no files at all, even a click near the top hits no row, and the hint changes to ask for
    // a new template first.
    useFiles({});
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    QCoreApplication::processEvents();
    QCOMPARE(asked.size(), 0);
    QCOMPARE(window()->hint(), QStringLiteral("提示: 没有模板，请先新建模板。"));
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmTemplate::resize_keepsTheNumberAndWidensTheName()
{
    openInTab();
    QTableView* sg = grid();
    // The number column stays 60 wide; the name column gets the grid width less 90, so a grid 800
    // wide gives a name column of 710.
    QCOMPARE(sg->columnWidth(TfrmTemplate::ColNumber), 60);
    QCOMPARE(sg->columnWidth(TfrmTemplate::ColName), sg->width() - 90);
    const int nameBefore = sg->columnWidth(TfrmTemplate::ColName);
    const int gridBefore = sg->width();

    m_main->resize(1500, 760);
    QCoreApplication::processEvents();
    QVERIFY(sg->width() > gridBefore);
    QCOMPARE(sg->columnWidth(TfrmTemplate::ColNumber), 60);
    // The name column grows by exactly what the grid grew: a grid 300 wider makes it 300 wider.
    QCOMPARE(sg->columnWidth(TfrmTemplate::ColName), nameBefore + sg->width() - gridBefore);
    // Both columns in view: no sideways scrolling.
    QVERIFY(sg->columnWidth(0) + sg->columnWidth(1) <= sg->viewport()->width());

    // Shrinking below the starting size keeps the same rule, with the number column still 60.
    m_main->resize(900, 600);
    QCoreApplication::processEvents();
    QCOMPARE(sg->columnWidth(TfrmTemplate::ColNumber), 60);
    QCOMPARE(sg->columnWidth(TfrmTemplate::ColName), sg->width() - 90);
}

void TestFrmTemplate::openFolder_opensItOrNothing()
{
    // Made before the click so the desktop call lands in its list; it is destroyed, and the
    // handler unset, when the test ends.
    FolderOpener opener;
    openInTab();
    QTest::mouseClick(find<QPushButton>("btnOpenFolder"), Qt::LeftButton);
    // Exactly one URL: the template folder as a local file URL.
    QCOMPARE(opener.opened, QList<QUrl>{QUrl::fromLocalFile(templateDir())});

    // With the folder gone, the button asks for nothing: the list still holds one URL and no box
    // is raised.
    QVERIFY(QDir(templateDir()).removeRecursively());
    QTest::mouseClick(find<QPushButton>("btnOpenFolder"), Qt::LeftButton);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmTemplate::newTemplate_fromAPaperOrASizeTyped()
{
    openInTab();
    QTest::mouseClick(find<QPushButton>("btnNew"), Qt::LeftButton);
    QVERIFY(nameBox());
    QCOMPARE(nameBox()->windowTitle(), QStringLiteral("新建模板"));
    // The box proposes 新模板 as the name and starts on the first paper.
    QCOMPARE(inBox<QLineEdit>("edtName")->text(), QStringLiteral("新模板"));
    auto* paper = inBox<QComboBox>("cbPaper");
    QStringList papers;
    for (int i = 0; i < paper->count(); ++i)
        papers << paper->itemText(i);
    QCOMPARE(papers, (QStringList{"三等分（218 × 130 mm）", "二等分（210 × 148.5 mm）", "A4（210 × 297 mm）",
                                  "A5（148 × 210 mm）", "自定义"}));
    auto* width = inBox<QDoubleSpinBox>("edtWidth");
    auto* height = inBox<QDoubleSpinBox>("edtHeight");
    // The default paper is the first entry, 218 × 130 mm.
    QCOMPARE(QSizeF(width->value(), height->value()), QSizeF(218, 130));

    // A paper chosen fills in its size; a size typed is a paper of its own.
    QApplication::setActiveWindow(nameBox());
    // Index 3 is the A5 entry, which sets 148 × 210.
    paper->setCurrentIndex(3);
    QCOMPARE(QSizeF(width->value(), height->value()), QSizeF(148, 210));
    width->setFocus();
    width->selectAll();
    // Typing a width moves the paper to the last, custom, entry; typing a height keeps it there.
    TypeText("80", width);
    QCOMPARE(paper->currentText(), QStringLiteral("自定义"));
    height->setFocus();
    height->selectAll();
    TypeText("120.5", height);
    QCOMPARE(paper->currentText(), QStringLiteral("自定义"));

    // Enter in the name takes it.
    typeName("  小票 80  ");
    QTest::keyClick(inBox<QLineEdit>("edtName"), Qt::Key_Return);
    QVERIFY(!nameBox());
    // Loads the written file back and checks that its first page has the typed size, 80 × 120.5
    // mm.
    const Result<report::ReportTemplate> made = report::LoadTemplate(TemplateFile(templateDir(), "小票 80"));
    QVERIFY2(made.ok(), qPrintable(made.error()));
    QCOMPARE(made->pages.first().pageSizeMm(), QSizeF(80, 120.5));
    QCOMPARE(window()->selectedTemplate(), QStringLiteral("小票 80"));
    QCOMPARE(window()->hint(), QStringLiteral("提示: 新建成功！"));

    // The next one is proposed under a name still free, on the paper chosen in the list.
    QTest::mouseClick(find<QPushButton>("btnNew"), Qt::LeftButton);
    QVERIFY(nameBox());
    QTest::mouseClick(inBox<QPushButton>("btnOk"), Qt::LeftButton);
    QVERIFY(!nameBox());
    const Result<report::ReportTemplate> second = report::LoadTemplate(TemplateFile(templateDir(), "新模板"));
    QVERIFY2(second.ok(), qPrintable(second.error()));
    QCOMPARE(second->pages.first().pageSizeMm(), QSizeF(218, 130));
    QCOMPARE(column(TfrmTemplate::ColName), ListTemplateNames(templateDir()));
    // The seven starting templates plus the two made here give nine.
    QCOMPARE(column(TfrmTemplate::ColName).size(), 9);
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmTemplate::nameBox_refusesBadNames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");
    // Every refusal is tried with each of the three buttons that open the name box.
    for (const char* b : {"btnNew", "btnCopy", "btnRename"}) {
        const QString button = QLatin1String(b);
        QTest::addRow("%s empty", b) << button << "   " << "请填写模板名称。";
        QTest::addRow("%s slash", b) << button << "a/b" << "模板名称不能包含 / 或 \\。";
        // Names are compared without letter case, so RECEIPT clashes with Receipt and the message
        // names it as stored.
        QTest::addRow("%s taken in another letter case", b)
            << button << "RECEIPT" << "模板名称已存在: Receipt";
        // Sixty-one characters, one over the limit of 60.
        QTest::addRow("%s too long", b) << button << QString(61, u'票') << "模板名称不能超过 60 个字符。";
        QTest::addRow("%s extension inside", b) << button << "x.FR3" << "模板名称不能包含“.fr3”。";
        QTest::addRow("%s control character pasted", b)
            << button << "a\tb" << "模板名称不能包含控制字符。";
    }
}

void TestFrmTemplate::nameBox_refusesBadNames()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    openInTab();
    // b is the row selected for copy and rename, and Receipt is the name that clashes.
    useFiles({"Receipt.fr3", "b.fr3"});
    selectRow("b");
    // The button's object name goes through UTF-8 because find takes a char pointer.
    QTest::mouseClick(find<QPushButton>(button.toUtf8().constData()), Qt::LeftButton);
    QVERIFY(nameBox());
    // Pasted: a tab cannot be typed into the box.
    inBox<QLineEdit>("edtName")->setText(name);
    QTest::mouseClick(inBox<QPushButton>("btnOk"), Qt::LeftButton);
    // A refused OK keeps the box open and shows the reason in lblMsg, and the folder stays as it
    // was.
    QVERIFY(nameBox());
    QCOMPARE(inBox<QLabel>("lblMsg")->text(), refusal);
    QCOMPARE(QDir(templateDir()).entryList(QDir::Files, QDir::Name), (QStringList{"Receipt.fr3", "b.fr3"}));

    // Typing again takes the reason away; 取消 leaves everything as it was.
    typeName("x");
    QCOMPARE(inBox<QLabel>("lblMsg")->text(), QString());
    QTest::mouseClick(inBox<QPushButton>("btnCancel"), Qt::LeftButton);
    QVERIFY(!nameBox());
    QCOMPARE(QDir(templateDir()).entryList(QDir::Files, QDir::Name), (QStringList{"Receipt.fr3", "b.fr3"}));
    // The list is sorted without regard to case, so b comes before Receipt, where plain code order
    // would put Receipt first.
    QCOMPARE(column(TfrmTemplate::ColName), (QStringList{"b", "Receipt"}));
    QCOMPARE(m_sink->messages.size(), 0);
}

void TestFrmTemplate::copyAndRename_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("name"); // empty: take the proposal
    QTest::addColumn<QStringList>("after"); // the template folder as "file=contents"
    QTest::addColumn<QString>("hint");
    // A copy is proposed as the source name plus " - 副本", and the new file keeps the source's
    // contents b.fr3.
    QTest::newRow("copy") << "btnCopy" << "b - 副本" << ""
                          << QStringList{"Receipt.fr3=Receipt.fr3", "b - 副本.fr3=b.fr3", "b.fr3=b.fr3"}
                          << "提示: 复制成功！";
    QTest::newRow("copy under a name typed") << "btnCopy" << "b - 副本" << "收据二"
                                             << QStringList{"Receipt.fr3=Receipt.fr3", "b.fr3=b.fr3", "收据二.fr3=b.fr3"}
                                             << "提示: 复制成功！";
    // Rename proposes the current name; afterwards only the new file remains, holding b's
    // contents.
    QTest::newRow("rename") << "btnRename" << "b" << "收据二"
                            << QStringList{"Receipt.fr3=Receipt.fr3", "收据二.fr3=b.fr3"} << "提示: 重命名成功！";
    // A change of letter case alone is not refused as a taken name, and leaves B.fr3 holding b's
    // contents.
    QTest::newRow("rename to capitals") << "btnRename" << "b" << "B"
                                        << QStringList{"B.fr3=b.fr3", "Receipt.fr3=Receipt.fr3"}
                                        << "提示: 重命名成功！";
}

void TestFrmTemplate::copyAndRename()
{
    QFETCH(QString, button);
    QFETCH(QString, proposed);
    QFETCH(QString, name);
    QFETCH(QStringList, after);
    QFETCH(QString, hint);
    openInTab();
    useFiles({"Receipt.fr3", "b.fr3"});
    // templatesChanged must fire once for the one change.
    QSignalSpy changed(m_context->hub.get(), &SignalHub::templatesChanged);
    selectRow("b");
    QTest::mouseClick(find<QPushButton>(button.toUtf8().constData()), Qt::LeftButton);
    QVERIFY(nameBox());
    // The copy and rename boxes offer no paper choice.
    QVERIFY(!nameBox()->findChild<QComboBox*>("cbPaper"));
    QCOMPARE(inBox<QLineEdit>("edtName")->text(), proposed);
    if (!name.isEmpty())
        typeName(name);
    QTest::mouseClick(inBox<QPushButton>("btnOk"), Qt::LeftButton);
    QVERIFY(!nameBox());

    QDir dir(templateDir());
    QStringList files;
    // QDir::Name sorts with case, so B.fr3 comes before Receipt.fr3; each file is paired with its
    // contents as "file=contents".
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        files << f + '=' + QString::fromUtf8(file.readAll());
    }
    QCOMPARE(files, after);
    QCOMPARE(column(TfrmTemplate::ColName), ListTemplateNames(templateDir()));
    // With no name typed, the proposal is what gets selected.
    QCOMPARE(window()->selectedTemplate(), name.isEmpty() ? proposed : name);
    QCOMPARE(window()->hint(), hint);
    QCOMPARE(changed.size(), 1);
}

void TestFrmTemplate::delete_asksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("是") << true;
    QTest::newRow("否") << false;
}

void TestFrmTemplate::delete_asksFirst()
{
    QFETCH(bool, answer);
    openInTab();
    useFiles({"a.fr3", "b.fr3"});
    QSignalSpy changed(m_context->hub.get(), &SignalHub::templatesChanged);
    selectRow("a");
    // The sink gives this answer to the confirm, so no real box appears.
    m_sink->confirmAnswer = answer;
    QTest::mouseClick(find<QPushButton>("btnDelete"), Qt::LeftButton);
    QCOMPARE(m_sink->count(MessageSink::Kind::Confirm), 1);
    // The confirm text reaches the sink with \r as the line break, while the real box in the next
    // test shows \n.
    QCOMPARE(m_sink->messages.first().text, QStringLiteral("确定要删除模板“a”吗？\r删除后不能恢复。"));
    QCOMPARE(QFile::exists(QDir(templateDir()).filePath("a.fr3")), !answer);
    QCOMPARE(column(TfrmTemplate::ColName), (answer ? QStringList{"b"} : QStringList{"a", "b"}));
    QCOMPARE(changed.size(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(window()->hint(), QStringLiteral("提示: 删除成功！"));
        // After a delete no row is selected, so the delete button is disabled again.
        QCOMPARE(window()->selectedRow(), -1);
        QVERIFY(!find<QPushButton>("btnDelete")->isEnabled());
    }

    // A file removed behind the window's back: said in the hint, and the list catches up.
    if (!answer) {
        // This time the answer is yes, but the file is removed first.
        m_sink->confirmAnswer = true;
        QVERIFY(QFile::remove(QDir(templateDir()).filePath("a.fr3")));
        QTest::mouseClick(find<QPushButton>("btnDelete"), Qt::LeftButton);
        // A file already gone is reported in the hint, not as an error box, and the list drops it.
        QCOMPARE(window()->hint(), QStringLiteral("提示: 收据模板不存在: a"));
        QCOMPARE(column(TfrmTemplate::ColName), QStringList{"b"});
        QCOMPARE(m_sink->count(MessageSink::Kind::Error), 0);
    }
}

void TestFrmTemplate::delete_realBox_escAndEnterSayNo_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void TestFrmTemplate::delete_realBox_escAndEnterSayNo()
{
    QFETCH(int, key);
    openInTab();
    useFiles({"a.fr3", "b.fr3"});
    selectRow("a");
    RealBoxes real;
    {
        // Scoped so this closer is gone before the next one is made; it records each box it meets
        // and answers with the given key.
        MessageBoxCloser closer{Qt::Key(key)};
        QTest::mouseClick(find<QPushButton>("btnDelete"), Qt::LeftButton);
        QCOMPARE(closer.boxes.size(), 1);
        QCOMPARE(closer.boxes.first().text, QStringLiteral("确定要删除模板“a”吗？\n删除后不能恢复。"));
        // No is the default button, so Enter, like Esc, keeps the file.
        QCOMPARE(closer.boxes.first().defaultButton, QStringLiteral("否"));
    }
    QVERIFY(QFile::exists(QDir(templateDir()).filePath("a.fr3")));
    QCOMPARE(column(TfrmTemplate::ColName), (QStringList{"a", "b"}));

    // 是, clicked, deletes.
    MessageBoxCloser yes;
    // Clicking 是 on the real box does delete, and the list follows.
    yes.clickButton(QStringLiteral("是"));
    QTest::mouseClick(find<QPushButton>("btnDelete"), Qt::LeftButton);
    QCOMPARE(yes.boxes.size(), 1);
    QVERIFY(!QFile::exists(QDir(templateDir()).filePath("a.fr3")));
    QCOMPARE(column(TfrmTemplate::ColName), QStringList{"b"});
}

void TestFrmTemplate::entryWindow_followsTheTemplates()
{
    // Index 1 points at c in the sorted list b, c, d set up next.
    QVERIFY(WriteIniInteger("Main", "ReceiptTemplateIndex", 1, m_folder->config()));
    openInTab();
    useFiles({"b.fr3", "c.fr3", "d.fr3"});
    // Opening the print window fills its template box from the stored index.
    m_main->runCommand("打印收据");
    auto* box = m_main->form(FormId::Print)->findChild<QComboBox*>("cbTemplate");
    QCOMPARE(box->currentText(), QStringLiteral("c"));

    // A template that sorts first moves the choice one down; it stays chosen, here and at the next start.
    m_main->runCommand("打印模板");
    QTest::mouseClick(find<QPushButton>("btnNew"), Qt::LeftButton);
    // The new template a sorts first, so c moves from index 1 to 2 and the stored index follows
    // it.
    typeName("a");
    QTest::mouseClick(inBox<QPushButton>("btnOk"), Qt::LeftButton);
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->currentText(), QStringLiteral("c"));
    QCOMPARE(storedTemplateIndex(), 2);

    // The copy's file sorts before its source ("c - 副本.fr3" < "c.fr3"): the choice moves again.
    selectRow("c");
    QTest::mouseClick(find<QPushButton>("btnCopy"), Qt::LeftButton);
    QTest::mouseClick(inBox<QPushButton>("btnOk"), Qt::LeftButton);
    QCOMPARE(box->count(), 5);
    QCOMPARE(box->itemText(2), QStringLiteral("c - 副本"));
    QCOMPARE(box->currentText(), QStringLiteral("c"));
    // b, c - 副本 and c: c is now at index 3, and 3 is stored.
    QCOMPARE(storedTemplateIndex(), 3);
    // A template after the choice moves nothing.
    QTest::mouseClick(find<QPushButton>("btnNew"), Qt::LeftButton);
    typeName("e");
    QTest::mouseClick(inBox<QPushButton>("btnOk"), Qt::LeftButton);
    QCOMPARE(box->count(), 6);
    QCOMPARE(box->currentText(), QStringLiteral("c"));
    // e sorts after c and leaves the stored 3 alone.
    QCOMPARE(storedTemplateIndex(), 3);

    // The chosen template deleted: the first one is chosen, as when the box is first filled.
    selectRow("c");
    m_sink->confirmAnswer = true;
    QTest::mouseClick(find<QPushButton>("btnDelete"), Qt::LeftButton);
    QCOMPARE(box->count(), 5);
    QVERIFY(box->findText("c") < 0);
    // With c gone the box falls back to index 0, which is a, and stores 0.
    QCOMPARE(box->currentText(), QStringLiteral("a"));
    QCOMPARE(storedTemplateIndex(), 0);
    QCOMPARE(m_sink->count(MessageSink::Kind::Error), 0);
}

void TestFrmTemplate::entryWindowNeverShown_keepsItsStoredChoice()
{
    // The print window is made but never shown, so its box is never filled: the new template
    // leaves the stored 5 as it was and the box holds no items.
    QVERIFY(WriteIniInteger("Main", "ReceiptTemplateIndex", 5, m_folder->config()));
    // Made (as the number settings make it) but never shown.
    QVERIFY(m_main->ensureForm(FormId::Print));
    openInTab();
    QTest::mouseClick(find<QPushButton>("btnNew"), Qt::LeftButton);
    QTest::mouseClick(inBox<QPushButton>("btnOk"), Qt::LeftButton);
    QVERIFY(!nameBox());
    QCOMPARE(storedTemplateIndex(), 5);
    QCOMPARE(m_main->form(FormId::Print)->findChild<QComboBox*>("cbTemplate")->count(), 0);
}

// Creates the QApplication and runs every private slot of the fixture; the .moc include supplies
// the meta-object code for the two Q_OBJECT classes here.
QTEST_MAIN(TestFrmTemplate)
#include "tst_frmtemplate.moc"
