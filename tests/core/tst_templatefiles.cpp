/*
 * Tests the functions that manage a folder of ".fr3" report templates: listing names, checking and
 * generating names, copying, renaming, deleting and creating templates with a paper size. Most
 * tests build a throwaway folder with makeFiles, call one function and compare its result or the
 * folder's contents afterwards. Each file made that way holds its own name, so filesWithContents
 * can show which file a copy or rename came from. The layout test creates a template, loads it,
 * lays it out with receipt data from receiptWithLines, and counts texts per page with textsOn.
 */
#include "TestFolder.h"
#include "core/report/ReportLayout.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace lanshi;
using namespace lanshi::report;

namespace {

/// Makes the files (a name ending in "/" is a folder); each file holds its own name.
bool makeFiles(const QDir& dir, const QStringList& files)
{
    // A name ending in "/" makes a folder and any other name makes a file; the first failure stops
    // the loop and returns false.
    for (const QString& f : files) {
        if (f.endsWith('/')) {
            // QDir::mkdir makes one level only, so a folder name must not need parents; chopped(1)
            // drops the trailing slash.
            if (!dir.mkdir(f.chopped(1)))
                return false;
            continue;
        }
        QFile file(dir.filePath(f));
        // A short write counts as failure; the comparison is in UTF-8 bytes, so "复件.fr3" must
        // write 10 bytes, not 6 characters.
        if (!file.open(QIODevice::WriteOnly) || file.write(f.toUtf8()) != f.toUtf8().size())
            return false;
    }
    return true;
}

/// The files of the folder as "name=contents", sorted.
QStringList filesWithContents(const QDir& dir)
{
    QStringList out;
    // QDir::Files leaves folders out and QDir::Name sorts by name, so the list is in a fixed order
    // and can be compared as a whole.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        // One unreadable file replaces the whole list with a single entry naming it, so the
        // comparison fails and shows which file it was.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable ") + name};
        out << name + QLatin1Char('=') + QString::fromUtf8(file.readAll());
    }
    return out;
}

// Builds data with the three data sets the new template reads. The total is count × 12.5, so 40
// lines give 500, which the layout test looks for as "￥500.00". The spelled-out total does not
// change with count.
ReportData receiptWithLines(int count)
{
    ReportData data;
    ReportDataSet setting({"ReceiptTitle"});
    // The title row; the layout test expects its text exactly once in the whole document.
    setting.addRow({QStringLiteral("澜石建材有限公司")});
    ReportDataSet main({"TotalMoney", "TotalMoneyBig"});
    main.addRow({count * 12.5, QStringLiteral("壹佰元整")});
    ReportDataSet detail({"Product", "ProUnit", "Num", "Price", "SubTotal"});
    for (int i = 1; i <= count; ++i)
        detail.addRow({QStringLiteral("P%1").arg(i), QStringLiteral("件"), 1, 12.5, 12.5});
    // These data set names must match the ones the template's bands are bound to; the MasterData
    // band is checked against frxDsDetail.
    data.setDataSet("frxDsSetting", setting);
    data.setDataSet("frxDsMain", main);
    data.setDataSet("frxDsDetail", detail);
    return data;
}

/// How many texts on the page are exactly text (startsWith: begin with it).
int textsOn(const DocumentPage& page, const QString& text, bool startsWith = false)
{
    int n = 0;
    for (const DrawItem& item : page.items)
        n += item.kind == DrawItem::Kind::Text && (startsWith ? item.text.startsWith(text) : item.text == text);
    return n;
}

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name, which QTest then runs
// once per row.
class TestTemplateFiles : public QObject {
    Q_OBJECT
private slots:
    void listTemplates_data();
    void listTemplates();
    void listFiles_withoutExtension_givesEveryFile();
    void listTemplates_missingFolder_givesNothing();
    void templateFile_addsTheExtension();

    void checkTemplateName_data();
    void checkTemplateName();
    void freeTemplateName_data();
    void freeTemplateName();
    void fileOperations_data();
    void fileOperations();
    void newTemplate_printsEveryLineOnItsPaper_data();
    void newTemplate_printsEveryLineOnItsPaper();
    void createTemplate_refusesPaperOutOfRange_data();
    void createTemplate_refusesPaperOutOfRange();
    void createTemplate_makesAMissingFolder_andSaysWhenItCannot();
    void papers_coverTheShippedTemplates();
};

// Only names ending in lowercase ".fr3" are listed. The listed name is the file name with its
// first ".fr3" removed, ignoring case, wherever it sits: "a.fr3b.fr3" becomes "ab.fr3", and
// "x.FR3y.fr3" becomes "xy.fr3".
void TestTemplateFiles::listTemplates_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("extension case counts, folders and other files left out")
        << QStringList{"a.fr3", "B.FR3", "c.txt", "sub.fr3/"} << QStringList{"a"};
    QTest::newRow("first occurrence cut")
        << QStringList{"x.fr3.fr3", "a.fr3b.fr3"} << QStringList{"ab.fr3", "x.fr3"};
    QTest::newRow("cut ignores case inside the name") << QStringList{"x.FR3y.fr3"} << QStringList{"xy.fr3"};
    // Hidden files are listed, and sorting ignores case, so "A" comes before "b".
    QTest::newRow("sorted without regard to case")
        << QStringList{"三等分（固定行数）.fr3", "b.fr3", "A.fr3", ".hidden.fr3"}
        << QStringList{".hidden", "A", "b", "三等分（固定行数）"};
    QTest::newRow("empty folder") << QStringList{} << QStringList{};
}

void TestTemplateFiles::listTemplates()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    QVERIFY(makeFiles(QDir(dir.path()), files));
    // The whole list is compared, so the sort order is part of what is checked.
    QCOMPARE(ListTemplateNames(dir.path()), names);
}

void TestTemplateFiles::listFiles_withoutExtension_givesEveryFile()
{
    QTemporaryDir dir;
    QVERIFY(makeFiles(QDir(dir.path()), {"b.fr3", "a.txt", "folder/"}));
    // An empty extension lists every file, whatever its extension, but still leaves out folders.
    QCOMPARE(ListFiles(dir.path(), true, QString()), (QStringList{"a.txt", "b.fr3"}));
}

void TestTemplateFiles::listTemplates_missingFolder_givesNothing()
{
    QTemporaryDir dir;
    // A missing folder and an empty path both give an empty list, not an error.
    QCOMPARE(ListTemplateNames(dir.filePath("missing")), QStringList());
    QCOMPARE(ListTemplateNames(QString()), QStringList());
}

void TestTemplateFiles::templateFile_addsTheExtension()
{
    // TemplateFile always appends ".fr3". Listing cuts the first ".fr3", so the name listed for
    // "x.fr3.fr3" is "x.fr3", and TemplateFile maps that name back to the same file.
    QCOMPARE(QFileInfo(TemplateFile("/t", "x.fr3")).fileName(), QStringLiteral("x.fr3.fr3"));
    QCOMPARE(QFileInfo(TemplateFile("/t", "x.fr3")).absolutePath(), QStringLiteral("/t"));
}

// Some rows fix the order of the checks. "blanks only" gets the empty-name refusal, not the
// edge-blank one. The 60-character limit counts characters: sixty characters outside the 16-bit
// range are 120 UTF-16 units and are still accepted. A full-width blank inside a name is allowed.
// The control refusal also covers DEL, U+0085, U+2028 and a lone surrogate.
void TestTemplateFiles::checkTemplateName_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    const QStringList shipped{"A4纸张（固定行数）.fr3", "Receipt.fr3", "b.FR3", "c.txt", "d.fr3/"};
    QTest::newRow("a new name") << shipped << "新模板" << "" << "";
    QTest::newRow("empty") << shipped << "" << "" << "请填写模板名称。";
    QTest::newRow("blanks only") << shipped << " \t " << "" << "请填写模板名称。";
    QTest::newRow("blank at the start") << shipped << " 新模板" << "" << "模板名称的开头和结尾不能是空格。";
    QTest::newRow("blank at the end") << shipped << "新模板 " << "" << "模板名称的开头和结尾不能是空格。";
    QTest::newRow("full-width blank inside") << shipped << "新　模板" << "" << "";
    QTest::newRow("60 characters") << shipped << QString(60, u'票') << "" << "";
    QTest::newRow("61 characters") << shipped << QString(61, u'票') << "" << "模板名称不能超过 60 个字符。";
    QTest::newRow("60 characters outside the 16-bit range")
        << shipped << QString::fromUcs4(std::u32string(60, U'\U00020000').c_str()) << "" << "";
    QTest::newRow("slash") << shipped << "a/b" << "" << "模板名称不能包含 / 或 \\。";
    QTest::newRow("backslash") << shipped << "..\\b" << "" << "模板名称不能包含 / 或 \\。";
    QTest::newRow("tab") << shipped << "a\tb" << "" << "模板名称不能包含控制字符。";
    QTest::newRow("line break") << shipped << "a\nb" << "" << "模板名称不能包含控制字符。";
    QTest::newRow("delete character") << shipped << "a\x7f" << "" << "模板名称不能包含控制字符。";
    QTest::newRow("C1 control") << shipped << QString("a") + QChar(0x85) << "" << "模板名称不能包含控制字符。";
    QTest::newRow("line separator") << shipped << QString("a") + QChar(0x2028) << ""
                                    << "模板名称不能包含控制字符。";
    QTest::newRow("lone surrogate") << shipped << QString("a") + QChar(0xD800) << ""
                                    << "模板名称不能包含控制字符。";
    QTest::newRow(".fr3 inside") << shipped << "a.fr3" << "" << "模板名称不能包含“.fr3”。";
    QTest::newRow(".FR3 inside") << shipped << "x.FR3y" << "" << "模板名称不能包含“.fr3”。";
    // Taken names are found without regard to case. They are found even in "b.FR3", which listing
    // leaves out, and the refusal quotes the spelling already on disk. A ".txt" file does not take
    // a name.
    QTest::newRow("taken, Chinese") << shipped << "A4纸张（固定行数）" << "" << "模板名称已存在: A4纸张（固定行数）";
    QTest::newRow("taken in another letter case") << shipped << "RECEIPT" << "" << "模板名称已存在: Receipt";
    QTest::newRow("taken by a file the list leaves out") << shipped << "B" << "" << "模板名称已存在: b";
    QTest::newRow("another kind of file") << shipped << "c" << "" << "";
    QTest::newRow("missing folder") << QStringList{} << "新模板" << "" << "";
    // current is the template's own name: changing only its letter case is accepted, but taking
    // another template's name is still refused.
    QTest::newRow("renamed in another letter case") << shipped << "RECEIPT" << "Receipt" << "";
    QTest::newRow("renamed onto another") << shipped << "receipt" << "b" << "模板名称已存在: Receipt";
}

void TestTemplateFiles::checkTemplateName()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(QString, current);
    QFETCH(QString, refusal);
    QTemporaryDir root;
    const QString folder = root.filePath("Template");
    // With no files the folder is not created, so the "missing folder" row checks a name against a
    // folder that does not exist.
    if (!files.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(makeFiles(QDir(folder), files));
    }
    const Status checked = CheckTemplateName(folder, name, current);
    QCOMPARE(checked.error(), refusal);
    // Every refusal must have kind Refused, which keeps it apart from file-system failures.
    if (!checked)
        QCOMPARE(checked.failure().kind, Failure::Kind::Refused);
}

// The name is built from base by removing "/", "\", control characters and ".fr3" in any case,
// then trimming blanks. " a.FR3/b\c\td.fr3 " gives "abcd". When nothing is left, the default name
// is used. A taken name gets the first free number from 2 upward, without regard to case, so Copy
// and copy2 give copy3.
void TestTemplateFiles::freeTemplateName_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("name");

    QTest::newRow("free") << QStringList{"a.fr3"} << "新模板" << "新模板";
    QTest::newRow("taken twice, in any case")
        << QStringList{"Copy.fr3", "copy2.fr3"} << "copy" << "copy3";
    QTest::newRow("what it may not hold is left out")
        << QStringList{} << QString(" a.FR3/b\\c\td.fr3 ") << "abcd";
    QTest::newRow("nothing left") << QStringList{"新模板.fr3"} << "/.fr3\n" << "新模板2";
    // Names are cut to 60 characters. When a number is needed, the base is cut further so that the
    // number fits: 59 characters and "2".
    QTest::newRow("cut to the longest name")
        << QStringList{} << QString(70, u'票') << QString(60, u'票');
    QTest::newRow("cut for the number")
        << QStringList{QString(60, u'票') + ".fr3"} << QString(70, u'票') << QString(59, u'票') + "2";
    // Cutting 59 characters + " x" to 60 leaves a blank at the end, which is trimmed, so 59
    // characters remain.
    QTest::newRow("a blank where it is cut")
        << QStringList{} << QString(59, u'票') + " x" << QString(59, u'票');
}

void TestTemplateFiles::freeTemplateName()
{
    QFETCH(QStringList, files);
    QFETCH(QString, base);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(makeFiles(QDir(dir.path()), files));
    QCOMPARE(FreeTemplateName(dir.path(), base), name);
    // Every generated name must also pass CheckTemplateName, so the two functions must keep the
    // same rules.
    QVERIFY(CheckTemplateName(dir.path(), name).ok());
}

// In after, each entry shows a file and the name of the file it came from. Every refused row
// expects the folder unchanged. Names using "../" are reported as missing and never reach the file
// beside the folder.
void TestTemplateFiles::fileOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("after"); // the template folder as "file=contents"

    const QStringList ab{"a.fr3", "b.fr3"};
    const QStringList abAfter{"a.fr3=a.fr3", "b.fr3=b.fr3"};
    QTest::newRow("copy") << "copy" << QStringList{"a.fr3"} << "a" << "复件"
                          << "" << QStringList{"a.fr3=a.fr3", "复件.fr3=a.fr3"};
    QTest::newRow("copy onto a name in another case") << "copy" << ab << "a" << "B" << "模板名称已存在: b" << abAfter;
    QTest::newRow("copy a bad name") << "copy" << ab << "a" << "c/d" << "模板名称不能包含 / 或 \\。" << abAfter;
    QTest::newRow("copy of a missing template") << "copy" << ab << "x" << "y" << "收据模板不存在: x" << abAfter;
    QTest::newRow("copy from outside the folder")
        << "copy" << ab << "../outside" << "y" << "收据模板不存在: ../outside" << abAfter;
    // "a.fr3.fr3" is listed as "a.fr3", and that listed name works as the source of a copy or
    // rename.
    QTest::newRow("copy of a file listed with one extension")
        << "copy" << QStringList{"a.fr3.fr3"} << "a.fr3" << "a2" << ""
        << QStringList{"a.fr3.fr3=a.fr3.fr3", "a2.fr3=a.fr3.fr3"};

    QTest::newRow("rename") << "rename" << ab << "a" << "c" << "" << QStringList{"b.fr3=b.fr3", "c.fr3=a.fr3"};
    QTest::newRow("rename to another letter case")
        << "rename" << ab << "a" << "A" << "" << QStringList{"A.fr3=a.fr3", "b.fr3=b.fr3"};
    QTest::newRow("rename to the same name") << "rename" << ab << "a" << "a" << "" << abAfter;
    QTest::newRow("rename onto another") << "rename" << ab << "a" << "B" << "模板名称已存在: b" << abAfter;
    QTest::newRow("rename to an empty name") << "rename" << ab << "a" << "" << "请填写模板名称。" << abAfter;
    QTest::newRow("rename a missing template") << "rename" << ab << "x" << "y" << "收据模板不存在: x" << abAfter;
    QTest::newRow("rename a file listed with one extension")
        << "rename" << QStringList{"a.fr3.fr3"} << "a.fr3" << "a" << "" << QStringList{"a.fr3=a.fr3.fr3"};

    // Delete uses only from; an empty name is refused as a missing template.
    QTest::newRow("delete") << "delete" << ab << "a" << "" << "" << QStringList{"b.fr3=b.fr3"};
    QTest::newRow("delete a missing template") << "delete" << ab << "x" << "" << "收据模板不存在: x" << abAfter;
    QTest::newRow("delete an empty name") << "delete" << ab << "" << "" << "收据模板不存在: " << abAfter;
    QTest::newRow("delete from outside the folder")
        << "delete" << ab << "../outside" << "" << "收据模板不存在: ../outside" << abAfter;
    // A folder named "d.fr3" is not a template, so deleting "d" is refused. The folder stays,
    // though after shows only files.
    QTest::newRow("delete a folder") << "delete" << QStringList{"a.fr3", "d.fr3/"} << "d" << ""
                                     << "收据模板不存在: d" << QStringList{"a.fr3=a.fr3"};
}

void TestTemplateFiles::fileOperations()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, files);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    QTemporaryDir root;
    // The templates sit in a subfolder so that "outside.fr3" can be placed one level up, where
    // "../outside" would point.
    const QDir folder(root.filePath("Template"));
    QVERIFY(QDir().mkpath(folder.path()));
    QVERIFY(makeFiles(folder, files));
    // A template beside the folder that no name may reach.
    QVERIFY(makeFiles(QDir(root.path()), {"outside.fr3"}));

    // Chooses the operation by the row's text; delete ignores to.
    Status done = operation == "copy"     ? CopyTemplateFile(folder.path(), from, to)
                  : operation == "rename" ? RenameTemplateFile(folder.path(), from, to)
                                          : DeleteTemplateFile(folder.path(), from);
    QCOMPARE(done.error(), refusal);
    if (!done)
        QCOMPARE(done.failure().kind, Failure::Kind::Refused);
    QCOMPARE(filesWithContents(folder), after);
    // Every operation, refused or not, must leave the file outside the folder in place.
    QVERIFY(QFile::exists(root.filePath("outside.fr3")));
}

// Every listed paper, both ends of the allowed range, a narrow and long sheet, and a fractional
// height.
void TestTemplateFiles::newTemplate_printsEveryLineOnItsPaper_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    for (const TemplatePaper& paper : TemplatePapers())
        QTest::newRow(qPrintable(paper.name)) << paper.widthMm << paper.heightMm;
    QTest::newRow("smallest") << kMinTemplatePaperMm << kMinTemplatePaperMm;
    QTest::newRow("largest") << kMaxTemplatePaperMm << kMaxTemplatePaperMm;
    QTest::newRow("narrow and long") << kMinTemplatePaperMm << kMaxTemplatePaperMm;
    QTest::newRow("a roll cut to 80 x 120.5") << 80.0 << 120.5;
}

void TestTemplateFiles::newTemplate_printsEveryLineOnItsPaper()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QTemporaryDir root;
    const QString folder = root.filePath("Template");
    // The Template folder does not exist yet; creating the file must also make the folder.
    QVERIFY(CreateTemplateFile(folder, "新模板", width, height).ok());
    QCOMPARE(ListTemplateNames(folder), QStringList{"新模板"});

    const Result<ReportTemplate> loaded = LoadTemplate(TemplateFile(folder, "新模板"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded->pages.size(), 1);
    const ReportPage& page = loaded->pages.first();
    QCOMPARE(page.pageSizeMm(), QSizeF(width, height));
    // All four margins are 10 mm, so objects must fit in width - 20 mm and printed items must end
    // above height - 10 mm.
    for (double margin : {page.leftMargin, page.rightMargin, page.topMargin, page.bottomMargin})
        QCOMPARE(margin, 10.0);
    QList<BandKind> kinds;
    for (const ReportBand& band : page.bands) {
        kinds << band.kind;
        // Every object inside the printable width.
        for (const ReportObject& o : band.objects)
            QVERIFY(o.geometry.right() / kPxPerMm <= width - 20 + 0.01);
        if (band.kind == BandKind::MasterData)
            QCOMPARE(band.dataSetName, QStringLiteral("frxDsDetail"));
    }
    // Exactly these four bands, in this order.
    QCOMPARE(kinds, (QList<BandKind>{BandKind::ReportTitle, BandKind::Header, BandKind::MasterData,
                                     BandKind::Footer}));

    // Forty lines: each printed once, the title once, the captions over the lines of every page,
    // the total at the end.
    constexpr int kLines = 40;
    const Result<ReportDocument> doc = LayoutReport(loaded.value(), receiptWithLines(kLines));
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    int title = 0, totals = 0;
    // Index 0 stays unused so that lines[i] counts Pi; mid(1) drops it before the comparison.
    QList<int> lines(kLines + 1, 0);
    for (const DocumentPage& p : doc->pages) {
        QCOMPARE(p.sizeMm, QSizeF(width, height));
        title += textsOn(p, "澜石建材有限公司");
        totals += textsOn(p, "合计人民币（大写）：壹佰元整");
        int linesHere = 0;
        for (int i = 1; i <= kLines; ++i) {
            const int n = textsOn(p, QStringLiteral("P%1").arg(i));
            lines[i] += n;
            linesHere += n;
        }
        // The column captions must appear once on each page that has lines and not at all on other
        // pages.
        QCOMPARE(textsOn(p, "名称及规格"), linesHere > 0 ? 1 : 0);
        for (const DrawItem& item : p.items)
            QVERIFY(item.rect.bottom() <= height - 10 + 0.01);
    }
    QCOMPARE(title, 1);
    QCOMPARE(totals, 1);
    QCOMPARE(lines.mid(1), QList<int>(kLines, 1));
    // 40 × 12.5 = 500, shown with two decimals, on the last page only.
    QCOMPARE(textsOn(doc->pages.last(), "￥500.00"), 1);
}

void TestTemplateFiles::createTemplate_refusesPaperOutOfRange_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // The allowed range is 50 to 1000 mm. 49.9 and 1000.1 fall just outside it, and zero,
    // negative, NaN and infinite sizes are refused with the same message.
    QTest::newRow("too narrow") << 49.9 << 100.0;
    QTest::newRow("too low") << 100.0 << 49.9;
    QTest::newRow("too wide") << 1000.1 << 100.0;
    QTest::newRow("too high") << 100.0 << 1000.1;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative") << -210.0 << 297.0;
    QTest::newRow("not a number") << std::nan("") << 100.0;
    QTest::newRow("infinite") << 100.0 << std::numeric_limits<double>::infinity();
}

void TestTemplateFiles::createTemplate_refusesPaperOutOfRange()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QTemporaryDir root;
    const Status made = CreateTemplateFile(root.path(), "新模板", width, height);
    QCOMPARE(made.error(), QStringLiteral("纸张的宽度和高度须在 50 到 1000 毫米之间。"));
    // A refused size must leave no file behind.
    QCOMPARE(ListFiles(root.path(), false, QString()), QStringList());
}

void TestTemplateFiles::createTemplate_makesAMissingFolder_andSaysWhenItCannot()
{
    QTemporaryDir root;
    // Both Data and Template are missing, so more than one folder level must be created.
    const QString folder = root.filePath("Data/Template");
    QVERIFY(CreateTemplateFile(folder, "A", 210, 297).ok());
    QCOMPARE(ListTemplateNames(folder), QStringList{"A"});
    // A name already there, in another letter case, leaves the file as it was.
    const QByteArray before = [&] {
        QFile f(TemplateFile(folder, "A"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // "a" collides with "A". The refusal quotes the existing spelling, and the file's bytes must
    // stay as they were.
    QCOMPARE(CreateTemplateFile(folder, "a", 100, 100).error(), QStringLiteral("模板名称已存在: A"));
    QFile again(TemplateFile(folder, "A"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), before);

    // A file where the folder belongs.
    QVERIFY(makeFiles(QDir(root.path()), {"blocked"}));
    const Status blocked = CreateTemplateFile(root.filePath("blocked/Template"), "A", 210, 297);
    QVERIFY(!blocked.ok());
    QCOMPARE(blocked.failure().kind, Failure::Kind::File);
    QVERIFY(blocked.error().startsWith("模板目录无法创建: "));
}

void TestTemplateFiles::papers_coverTheShippedTemplates()
{
    const test::TestFolder folder(false);
    QVERIFY(folder.isValid());
    const QStringList names = ListTemplateNames(folder.paths().templateDir());
    // The template folder is expected to hold seven templates.
    QCOMPARE(names.size(), 7);
    for (const QString& name : names) {
        const Result<ReportTemplate> t = LoadTemplate(TemplateFile(folder.paths().templateDir(), name));
        QVERIFY2(t.ok(), qPrintable(t.error()));
        const QSizeF size = t->pages.first().pageSizeMm();
        const auto& papers = TemplatePapers();
        // The first page of each template must have the size of a listed paper; the failure
        // message names the template.
        QVERIFY2(std::any_of(papers.cbegin(), papers.cend(),
                             [&](const TemplatePaper& p) { return QSizeF(p.widthMm, p.heightMm) == size; }),
                 qPrintable(name));
    }
    const auto& papers = TemplatePapers();
    // The paper list must hold an A5 entry of 148 × 210 mm.
    QVERIFY(std::any_of(papers.cbegin(), papers.cend(), [](const TemplatePaper& p) {
        return p.name == "A5" && p.widthMm == 148 && p.heightMm == 210;
    }));
}

QTEST_MAIN(TestTemplateFiles) // laying out measures texts: fonts need a QGuiApplication
#include "tst_templatefiles.moc"
