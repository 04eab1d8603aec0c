/*
 * Unit tests for TemplateDocument, the editable report-template model, run against the shipped
 * .fr3 templates from a folder set at build time. Each test loads a template through shipped(),
 * wraps it in a TemplateDocument and drives edits through its methods. It then checks the
 * QUndoStack count, isModified and the report model, usually that undoing gives back a model equal
 * to the one loaded. Several tests also pass the edited report through WriteTemplate/ReadTemplate
 * or save/LoadTemplate, so each edit must survive the file format. Clipboard, picture and backdrop
 * helpers are checked alongside the document, and the files they write go into temporary folders.
 */
#include "core/designer/TemplateBackdrop.h"
#include "core/designer/TemplateDocument.h"
#include "core/designer/TemplateEdits.h"
#include "core/report/TemplateFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace lanshi;
using namespace lanshi::designer;
using namespace lanshi::report;

namespace {

// Folder of the shipped templates, fixed at build time by the LANSHI_TEMPLATE_DIR macro; shipped()
// and shippedNames() both read from it.
const QString kTemplateDir = QStringLiteral(LANSHI_TEMPLATE_DIR);

// Loads <name>.fr3 from the template folder; a load failure ends the whole test run through qFatal
// with the loader's error, because no test can go on without its template.
ReportTemplate shipped(const QString& name)
{
    const Result<ReportTemplate> loaded = LoadTemplate(QDir(kTemplateDir).filePath(name + QStringLiteral(".fr3")));
    if (!loaded)
        qFatal("%s", qPrintable(loaded.error()));
    return loaded.value();
}

QStringList shippedNames()
{
    // Sorted by name so the data rows, and the seeds handed out in that order, stay the same from
    // run to run; chop(4) strips the ".fr3" suffix that shipped() adds back.
    QStringList names = QDir(kTemplateDir).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    for (QString& n : names)
        n.chop(4);
    return names;
}

// Undoes every step on the stack, for tests that then compare the document with the loaded model.
void undoAll(TemplateDocument& doc)
{
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
}

} // namespace

/// The document the designer edits: every change one undo step, nudge bursts, aligning across
/// bands, property checks, pasting, saving.
class TestTemplateDocument : public QObject {
    Q_OBJECT
private slots:
    void nudgeBurst_isOneUndoStep();
    void nudgeBurst_thatComesBack_leavesTheModelAsLoaded();
    void nudges_ofAnotherStepOrKind_areAnotherUndoStep();
    void nudgeAfterSave_startsANewStep();
    void alignAndDistribute_acrossBands_holdAfterSavingAndReading();
    void objectProperties_data();
    void objectProperties();
    void names_stayUnique();
    void bandAndPage_thatWouldNotPrint_areRefused();
    void paste_keepsObjectsWhole_namesUnique_shiftedWhenOnTop();
    void bringToFront_drawsLast_undoRestoresOrder();
    void pictureFile_isEmbeddedAsPng_aFileThatIsNoPictureIsRefused();
    void randomEdits_undoneAll_giveTheLoadedModel_data();
    void randomEdits_undoneAll_giveTheLoadedModel();
    void save_untouched_readsBackTheSameModel_failureStaysModified();
    void backdrop_isNamedInThePage_readBack_andNeverLeadsOutOfTheFolder();
    void scanPicture_isKeptBesideTheTemplate_aJpegAsItIs();
};

void TestTemplateDocument::nudgeBurst_isOneUndoStep()
{
    const ReportTemplate loaded = shipped(QStringLiteral("二等分（固定行数）"));
    TemplateDocument doc(loaded);
    const ObjectRef total = doc.findObject(QStringLiteral("MemoFooter1_3"));
    QVERIFY(doc.object(total));
    const QRectF start = doc.objectRectMm(total);
    // Five nudges of the default step on one object must merge into one undo step; the x check
    // below expects 2.5 mm, so it holds only with a 0.5 mm default step (5 × 0.5).
    for (int i = 0; i < 5; ++i)
        doc.nudge({total}, 1, 0, kDefaultNudgeMm, false);
    QCOMPARE(doc.undoStack()->count(), 1);
    QVERIFY(std::abs(doc.objectRectMm(total).x() - (start.x() + 2.5)) < 0.005);
    QCOMPARE(doc.objectRectMm(total).y(), start.y());
    QVERIFY(doc.isModified());
    // Undoing the single merged step restores both the loaded model and the unmodified state.
    doc.undoStack()->undo();
    QCOMPARE(doc.report(), loaded);
    QVERIFY(!doc.isModified());
}

void TestTemplateDocument::nudgeBurst_thatComesBack_leavesTheModelAsLoaded()
{
    const ReportTemplate loaded = shipped(QStringLiteral("三等分（固定行数）"));
    TemplateDocument doc(loaded);
    const QList<ObjectRef> all = doc.objectsOf(0);
    // Three objects spread through the page's list, so merging is checked for a selection of
    // several objects.
    const QList<ObjectRef> some{all[1], all[4], all[9]};
    // For each step size, 100 moves right and then 100 left must land exactly on the loaded
    // geometry; the merged step that cancels out must leave no step on the stack, and any rounding
    // drift would make the model differ.
    for (const double step : kNudgeStepsMm) {
        for (int i = 0; i < 100; ++i)
            doc.nudge(some, 1, 0, step, false);
        for (int i = 0; i < 100; ++i)
            doc.nudge(some, -1, 0, step, false);
        QCOMPARE(doc.report(), loaded);
        QCOMPARE(doc.undoStack()->count(), 0);
        QVERIFY(!doc.isModified());
    }
}

void TestTemplateDocument::nudges_ofAnotherStepOrKind_areAnotherUndoStep()
{
    TemplateDocument doc(shipped(QStringLiteral("A4纸张（固定行数）")));
    const ObjectRef ref = doc.objectsOf(0).at(3);
    // The two equal moves merge into one step; a size change (last argument true), a new step size
    // and a different selection each start a new one, giving four.
    doc.nudge({ref}, 1, 0, 0.5, false);
    doc.nudge({ref}, 1, 0, 0.5, false);
    doc.nudge({ref}, 0, 1, 0.5, true); // Shift: a size
    doc.nudge({ref}, 0, 1, 1.0, true); // another step
    doc.nudge({ref, doc.objectsOf(0).at(4)}, 0, 1, 1.0, true);
    QCOMPARE(doc.undoStack()->count(), 4);
}

void TestTemplateDocument::nudgeAfterSave_startsANewStep()
{
    QTemporaryDir dir;
    TemplateDocument doc(shipped(QStringLiteral("三等分无明细")));
    const ObjectRef ref = doc.objectsOf(0).at(0);
    doc.nudge({ref}, 1, 0, 1, false);
    // Saving makes the document unmodified; the next nudge would otherwise merge with the previous
    // one, but it must stay a separate step, so the count is two.
    QVERIFY(doc.save(dir.filePath("a.fr3")).ok());
    QVERIFY(!doc.isModified());
    doc.nudge({ref}, -1, 0, 1, false);
    QVERIFY(doc.isModified());
    QCOMPARE(doc.undoStack()->count(), 2);
}

void TestTemplateDocument::alignAndDistribute_acrossBands_holdAfterSavingAndReading()
{
    QTemporaryDir dir;
    TemplateDocument doc(shipped(QStringLiteral("二等分（固定行数）")));
    // one memo of the page header, the header, the data row and the footer
    const QList<ObjectRef> refs{doc.findObject(QStringLiteral("MemoPageHeader1_7")),
                                doc.findObject(QStringLiteral("MemoHeader1_4")),
                                doc.findObject(QStringLiteral("MemoMasterData1_1")),
                                doc.findObject(QStringLiteral("MemoFooter1_6"))};
    for (const ObjectRef& ref : refs)
        QVERIFY(doc.object(ref));
    // Align and distribute are one undo step each, even though the four objects sit in four
    // different bands.
    doc.align(refs, AlignEdge::Left);
    doc.distribute(refs, Qt::Vertical);
    QCOMPARE(doc.undoStack()->count(), 2);
    const QString file = dir.filePath(QStringLiteral("aligned.fr3"));
    QVERIFY(doc.save(file).ok());

    // Positions are read back from the saved file and compared as page positions
    // (objectPageRectMm), because the objects belong to different bands.
    const Result<ReportTemplate> read = LoadTemplate(file);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    TemplateDocument again(read.value());
    QList<QRectF> rects;
    for (const ObjectRef& ref : refs)
        rects << again.objectPageRectMm(ref);
    for (const QRectF& r : rects)
        QVERIFY2(std::abs(r.left() - rects.first().left()) < 0.01, qPrintable(QString::number(r.left())));
    // Distribution is checked by equal gaps: after sorting by top, each gap from one bottom to the
    // next top must match the first gap within 0.01 mm.
    std::sort(rects.begin(), rects.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    const double gap = rects[1].top() - rects[0].bottom();
    for (qsizetype i = 2; i < rects.size(); ++i)
        QVERIFY2(std::abs(rects[i].top() - rects[i - 1].bottom() - gap) < 0.01,
                 qPrintable(QStringLiteral("gap %1 against %2").arg(rects[i].top() - rects[i - 1].bottom()).arg(gap)));
}

void TestTemplateDocument::objectProperties_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("shown"); // read back; invalid: as given
    const QString memo = QStringLiteral("MemoFooter1_2");
    const QString line = QStringLiteral("LinePageHeader1_4");
    using P = Property;
    // Each row gives an object, a Property, a value, whether setObjectProperty accepts it, and,
    // where the read-back differs from the value given, what ObjectValue returns; refused rows
    // cover negative widths, non-numbers, out-of-range choices, a property the object kind lacks
    // and a blank name.
    QTest::newRow("x in mm") << memo << int(P::Left) << QVariant(40.5) << true << QVariant();
    QTest::newRow("width below zero") << memo << int(P::Width) << QVariant(-1) << false << QVariant();
    QTest::newRow("width no number") << memo << int(P::Width) << QVariant("宽") << false << QVariant();
    // Integer points come back as doubles, so these rows give 12.0 and 9.0 explicitly.
    QTest::newRow("font size in points") << memo << int(P::FontSize) << QVariant(12) << true << QVariant(12.0);
    QTest::newRow("9 pt is -12 px") << memo << int(P::FontSize) << QVariant(9) << true << QVariant(9.0);
    QTest::newRow("bold off") << memo << int(P::Bold) << QVariant(false) << true << QVariant();
    QTest::newRow("right aligned") << memo << int(P::HAlign) << QVariant(2) << true << QVariant();
    QTest::newRow("no such alignment") << memo << int(P::HAlign) << QVariant(9) << false << QVariant();
    QTest::newRow("left frame off") << memo << int(P::FrameLeft) << QVariant(false) << true << QVariant();
    QTest::newRow("numeric format") << memo << int(P::FormatKind) << QVariant(1) << true << QVariant();
    QTest::newRow("text") << memo << int(P::Text) << QVariant("合计：[frxDsMain.\"TotalMoneyBig\"]") << true
                          << QVariant();
    QTest::newRow("a line has no font") << line << int(P::FontSize) << QVariant(12) << false << QVariant();
    QTest::newRow("line width in mm") << line << int(P::FrameWidth) << QVariant(0.5) << true << QVariant();
    QTest::newRow("empty name") << memo << int(P::Name) << QVariant("  ") << false << QVariant();
}

void TestTemplateDocument::objectProperties()
{
    QFETCH(QString, object);
    QFETCH(int, property);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, shown);
    const ReportTemplate loaded = shipped(QStringLiteral("二等分（固定行数）"));
    TemplateDocument doc(loaded);
    const ObjectRef ref = doc.findObject(object);
    const Status set = doc.setObjectProperty({ref}, Property(property), value);
    QCOMPARE(set.ok(), accepted);
    // A refusal must carry a message and leave both the model and the undo stack untouched.
    if (!accepted) {
        QVERIFY(!set.error().isEmpty());
        QCOMPARE(doc.report(), loaded);
        QCOMPARE(doc.undoStack()->count(), 0);
        return;
    }
    const QVariant read = ObjectValue(*doc.object(ref), Property(property));
    const QVariant expected = shown.isValid() ? shown : value;
    // Doubles are compared within 0.005 rather than exactly, so a value that comes back slightly
    // off after storage still passes.
    if (read.typeId() == QMetaType::Double)
        QVERIFY2(std::abs(read.toDouble() - expected.toDouble()) < 0.005, qPrintable(read.toString()));
    else
        QCOMPARE(read, expected);
    // it reaches the file: written, read and shown again
    const Result<ReportTemplate> reread = ReadTemplate(WriteTemplate(doc.report()), "x");
    QVERIFY(reread.ok());
    // After a write and a read, the value must equal the first read-back to 1e-9, so the file
    // format adds no drift of its own.
    const QVariant readAgain = ObjectValue(reread->pages[ref.page].bands[ref.band].objects[ref.object],
                                           Property(property));
    if (readAgain.typeId() == QMetaType::Double)
        QVERIFY(std::abs(readAgain.toDouble() - read.toDouble()) < 1e-9);
    else
        QCOMPARE(readAgain, read);
    // One accepted set is exactly one undo step.
    doc.undoStack()->undo();
    QCOMPARE(doc.report(), loaded);
}

void TestTemplateDocument::names_stayUnique()
{
    TemplateDocument doc(shipped(QStringLiteral("二等分（固定行数）")));
    const ObjectRef memo = doc.findObject(QStringLiteral("MemoFooter1_2"));
    // The name check ignores case and also covers band names; reusing the object's own name is
    // accepted, and one name for two objects is refused.
    QVERIFY(!doc.setObjectProperty({memo}, Property::Name, QStringLiteral("memofooter1_3")).ok());
    QVERIFY(!doc.setObjectProperty({memo}, Property::Name, QStringLiteral("PageHeader1")).ok()); // a band's
    QVERIFY(doc.setObjectProperty({memo}, Property::Name, QStringLiteral("合计大写")).ok());
    QVERIFY(doc.setObjectProperty({memo}, Property::Name, QStringLiteral("合计大写")).ok()); // its own
    QCOMPARE(doc.object(memo)->name, QStringLiteral("合计大写"));
    QVERIFY(!doc.setObjectProperty({memo, doc.findObject(QStringLiteral("MemoFooter1_3"))}, Property::Name,
                                   QStringLiteral("两个"))
                 .ok());
    // New objects get the kind's name plus the next free number, Memo1 and then Memo2; a new line
    // is flattened to zero height whatever rectangle is given.
    const ObjectRef added = doc.addObject({memo.page, memo.band}, ObjectKind::Memo, QRectF(1, 1, 20, 5));
    QCOMPARE(doc.object(added)->name, QStringLiteral("Memo1"));
    const ObjectRef second = doc.addObject({memo.page, memo.band}, ObjectKind::Memo, QRectF(1, 1, 20, 5));
    QCOMPARE(doc.object(second)->name, QStringLiteral("Memo2"));
    const ObjectRef line = doc.addObject({memo.page, memo.band}, ObjectKind::Line, QRectF(1, 1, 20, 5));
    QCOMPARE(doc.object(line)->geometry.height(), 0.0);
}

void TestTemplateDocument::bandAndPage_thatWouldNotPrint_areRefused()
{
    const ReportTemplate loaded = shipped(QStringLiteral("三等分（固定行数）"));
    TemplateDocument doc(loaded);
    // Index of the last MasterData band on the first page; the test requires at least one.
    int data = -1;
    for (int b = 0; b < loaded.pages[0].bands.size(); ++b)
        if (loaded.pages[0].bands[b].kind == BandKind::MasterData)
            data = b;
    QVERIFY(data >= 0);
    // Each refusal here would give a page that cannot print: a 500 mm band, a 215 mm left margin,
    // a paper height the bands no longer fit, and a second page header.
    const Status tall = doc.setBandProperty({0, data}, Property::Height, 500.0);
    QVERIFY(!tall.ok());
    QVERIFY2(tall.error().contains(QStringLiteral("超过页面可打印的高度")), qPrintable(tall.error()));
    QVERIFY(!doc.setPageProperty(0, Property::LeftMargin, 215.0).ok());
    QVERIFY(!doc.setPageProperty(0, Property::PaperHeight, 20.0).ok()); // the bands no longer fit
    QVERIFY(!doc.addBand(0, BandKind::PageHeader).ok());                // it has one
    // None of the refused edits may leave a trace in the model or on the stack.
    QCOMPARE(doc.report(), loaded);
    QCOMPARE(doc.undoStack()->count(), 0);

    QVERIFY(doc.setBandProperty({0, data}, Property::PadRows, 6).ok());
    QCOMPARE(doc.band({0, data})->padRows, 6);
    // Changing the width also rewrites the page's paperSize field, which the test expects to hold
    // 256.
    QVERIFY(doc.setPageProperty(0, Property::PaperWidth, 241.0).ok());
    QCOMPARE(doc.report().pages[0].paperSize, 256);
    const Result<BandRef> summary = doc.addBand(0, BandKind::ReportSummary);
    QVERIFY2(summary.ok(), qPrintable(summary.error()));
    QCOMPARE(doc.band(summary.value())->kind, BandKind::ReportSummary);
    // Three accepted edits give three undo steps.
    QCOMPARE(doc.undoStack()->count(), 3);
}

void TestTemplateDocument::paste_keepsObjectsWhole_namesUnique_shiftedWhenOnTop()
{
    ReportTemplate loaded = shipped(QStringLiteral("二等分（固定行数）"));
    // an object the engine does not know travels whole as well
    ReportObject unknown;
    // An Unknown object keeps its raw element, so copy and paste must carry it through unchanged.
    unknown.kind = ObjectKind::Unknown;
    unknown.name = QStringLiteral("Barcode1");
    unknown.raw = {QStringLiteral("TfrxBarCodeView"),
                   {{QStringLiteral("Name"), QStringLiteral("Barcode1")}, {QStringLiteral("Left"), QStringLiteral("3")}},
                   {},
                   {}};
    loaded.pages[0].bands[0].objects.append(unknown);
    TemplateDocument doc(loaded);
    const ObjectRef memo = doc.findObject(QStringLiteral("MemoFooter1_3"));
    // The clipboard does not keep the order of selection: MemoFooter1_3, selected first, comes
    // back second.
    const QByteArray clip = doc.copy({memo, doc.findObject(QStringLiteral("MemoFooter1_1"))});
    const Result<QList<ReportObject>> back = ObjectsFromClipboard(clip);
    QVERIFY(back.ok());
    QCOMPARE(back->size(), 2);
    QCOMPARE(back->at(1), *doc.object(memo));

    // Pasting into the band where the originals sit renames the copies to the next free numbers
    // with the same prefix, _7 and _8, and shifts each by 2 mm in x and y so it does not cover its
    // original.
    const Result<QList<ObjectRef>> pasted = doc.paste({memo.page, memo.band}, clip);
    QVERIFY2(pasted.ok(), qPrintable(pasted.error()));
    QCOMPARE(pasted->size(), 2);
    const ReportObject& copy = *doc.object(pasted->at(1));
    QCOMPARE(doc.object(pasted->at(0))->name, QStringLiteral("MemoFooter1_7"));
    QCOMPARE(copy.name, QStringLiteral("MemoFooter1_8"));
    QCOMPARE(copy.text, doc.object(memo)->text);
    QVERIFY(std::abs(ObjectRectMm(copy).x() - doc.objectRectMm(memo).x() - 2) < 0.005);
    QVERIFY(std::abs(ObjectRectMm(copy).y() - doc.objectRectMm(memo).y() - 2) < 0.005);

    // into another band nothing sits there: the form position stays
    const Result<QList<ObjectRef>> elsewhere = doc.paste({0, 0}, clip);
    QVERIFY(elsewhere.ok());
    QCOMPARE(doc.object(elsewhere->at(1))->geometry, doc.object(memo)->geometry);
    QCOMPARE(doc.object(elsewhere->at(1))->name, QStringLiteral("MemoFooter1_10"));

    // Bytes that hold no template are refused, and so is an empty object list; the unknown object
    // survives a clipboard round trip with its raw data equal.
    QVERIFY(!doc.paste({0, 0}, QByteArray("not a template")).ok());
    QVERIFY(!ObjectsFromClipboard(ObjectsToClipboard({})).ok());
    const Result<QList<ReportObject>> whole = ObjectsFromClipboard(ObjectsToClipboard({unknown}));
    QVERIFY(whole.ok());
    QCOMPARE(whole->first().raw, unknown.raw);
}

void TestTemplateDocument::bringToFront_drawsLast_undoRestoresOrder()
{
    const ReportTemplate loaded = shipped(QStringLiteral("二等分（固定行数）"));
    TemplateDocument doc(loaded);
    const ObjectRef a = doc.findObject(QStringLiteral("MemoFooter1_1"));
    const ObjectRef b = doc.findObject(QStringLiteral("MemoFooter1_3"));
    // The moved objects go to the end of their band's list in their existing order rather than the
    // order passed, and the returned refs point to their new slots.
    const QList<ObjectRef> front = doc.bringToFront({b, a});
    const int count = int(doc.band({a.page, a.band})->objects.size());
    QCOMPARE(front, (QList<ObjectRef>{{a.page, a.band, count - 2}, {a.page, a.band, count - 1}}));
    QCOMPARE(doc.object(front[0])->name, QStringLiteral("MemoFooter1_1"));
    QCOMPARE(doc.object(front[1])->name, QStringLiteral("MemoFooter1_3"));
    // sendToBack moves them to the start with MemoFooter1_1 first; undoing both steps restores the
    // original order exactly.
    const QList<ObjectRef> back = doc.sendToBack(front);
    QCOMPARE(doc.object(back[0])->name, QStringLiteral("MemoFooter1_1"));
    QCOMPARE(back[0].object, 0);
    undoAll(doc);
    QCOMPARE(doc.report(), loaded);
}

void TestTemplateDocument::pictureFile_isEmbeddedAsPng_aFileThatIsNoPictureIsRefused()
{
    QTemporaryDir dir;
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    QVERIFY(logo.save(dir.filePath("logo.bmp")));
    // The .png name is false, so PictureFromFile must judge by content and name the file in its
    // error.
    QFile text(dir.filePath("logo.png")); // a name that lies
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QVERIFY(!PictureFromFile(text.fileName()).ok());
    QVERIFY(PictureFromFile(text.fileName()).error().contains("logo.png"));
    const Result<QByteArray> png = PictureFromFile(dir.filePath("logo.bmp"));
    QVERIFY2(png.ok(), qPrintable(png.error()));
    // A BMP comes back re-encoded as PNG, checked by the PNG signature at the start.
    QVERIFY(png->startsWith("\x89PNG"));

    const ReportTemplate loaded = shipped(QStringLiteral("二等分（固定行数）"));
    TemplateDocument doc(loaded);
    const ObjectRef picture = doc.findObject(QStringLiteral("PicLogo"));
    // setPicture on a picture object pushes one step; on a memo it does nothing, so the count
    // stays at one.
    doc.setPicture(picture, png.value());
    doc.setPicture(doc.findObject(QStringLiteral("MemoFooter1_1")), png.value()); // no picture object
    QCOMPARE(doc.undoStack()->count(), 1);
    // written into the file and read back as the same picture
    const Result<ReportTemplate> reread = ReadTemplate(WriteTemplate(doc.report()), "x");
    QVERIFY(reread.ok());
    // After a write and a read, the embedded data must decode to the same size and colour.
    const QImage back = QImage::fromData(reread->pages[0].bands[picture.band].objects[picture.object].picture);
    QCOMPARE(back.size(), QSize(64, 32));
    QCOMPARE(back.pixelColor(5, 5), QColor(200, 30, 30));
    doc.undoStack()->undo();
    QCOMPARE(doc.report(), loaded);
}

void TestTemplateDocument::randomEdits_undoneAll_giveTheLoadedModel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("seed");
    // Each template gets its own fixed seed, so a failing row repeats exactly.
    quint32 seed = 20150913;
    for (const QString& name : shippedNames())
        QTest::newRow(qPrintable(name)) << name << seed++;
}

void TestTemplateDocument::randomEdits_undoneAll_giveTheLoadedModel()
{
    QFETCH(QString, name);
    QFETCH(quint32, seed);
    const ReportTemplate loaded = shipped(name);
    TemplateDocument doc(loaded);
    QRandomGenerator random(seed);
    // QRandomGenerator::bounded needs a positive bound, so an empty range yields 0.
    auto pick = [&](int n) { return n > 0 ? int(random.bounded(n)) : 0; };
    // Picks one to four objects from page 0, possibly repeated, or none if the page holds no
    // objects.
    auto someObjects = [&] {
        const QList<ObjectRef> all = doc.objectsOf(0);
        QList<ObjectRef> chosen;
        const int n = 1 + pick(4);
        for (int i = 0; i < n && !all.isEmpty(); ++i)
            chosen << all[pick(int(all.size()))];
        return chosen;
    };
    const QList<Property> properties{Property::Left,     Property::Width,    Property::FontSize,
                                     Property::Bold,     Property::HAlign,   Property::FrameTop,
                                     Property::Text,     Property::WordWrap, Property::FormatKind,
                                     Property::FrameWidth};
    for (int step = 0; step < 300; ++step) {
        const QList<ObjectRef> refs = someObjects();
        const int bands = int(doc.report().pages[0].bands.size());
        // Twelve kinds of edit are drawn, and refused edits stay in the walk; about one step in
        // ten also undoes, so later edits discard the redo branch.
        switch (pick(12)) {
        case 0:
            // Directions run from -2 to 2, and the step index assumes kNudgeStepsMm holds at least
            // four sizes.
            doc.nudge(refs, pick(5) - 2, pick(5) - 2, kNudgeStepsMm[pick(4)], pick(2));
            break;
        case 1:
            doc.align(refs, AlignEdge(pick(6)));
            break;
        case 2:
            doc.distribute(refs, pick(2) ? Qt::Horizontal : Qt::Vertical);
            break;
        case 3: {
            QList<QRectF> rects;
            for (const ObjectRef& r : refs)
                rects << doc.objectRectMm(r).translated(pick(20) - 10, pick(20) - 10);
            doc.setObjectRects(refs, rects, QStringLiteral("移动"));
            break;
        }
        case 4: {
            const Property p = properties[pick(int(properties.size()))];
            const PropertyInfo info = InfoOf(p);
            // Choice values run one past the last choice so that some are refused; numbers run
            // from -5 to 34.9 in steps of 0.1.
            QVariant v = info.kind == ValueKind::Bool     ? QVariant(bool(pick(2)))
                         : info.kind == ValueKind::Choice ? QVariant(pick(int(info.choices.size()) + 1))
                         : info.kind == ValueKind::Memo   ? QVariant(QStringLiteral("第%1步").arg(step))
                                                          : QVariant(double(pick(400)) / 10 - 5);
            (void)doc.setObjectProperty(refs, p, v); // refused values are part of the walk
            break;
        }
        case 5:
            // Only the first four object kinds are added, with rectangles that may have zero
            // height.
            doc.addObject({0, pick(bands)}, ObjectKind(pick(4)), QRectF(pick(50), pick(20), 1 + pick(30), pick(10)));
            break;
        case 6:
            doc.removeObjects(refs.mid(0, 1));
            break;
        case 7:
            pick(2) ? (void)doc.bringToFront(refs) : (void)doc.sendToBack(refs);
            break;
        case 8:
            (void)doc.paste({0, pick(bands)}, doc.copy(refs));
            break;
        case 9:
            (void)doc.setBandProperty({0, pick(bands)}, Property::Height, double(pick(60)));
            break;
        case 10:
            (void)doc.setPageProperty(0, Property::LeftMargin, double(pick(30)));
            break;
        case 11:
            // A band is removed only when more than one exists; otherwise one of the first seven
            // band kinds is added, which may be refused.
            if (pick(3) == 0 && bands > 1)
                doc.removeBand({0, pick(bands)});
            else
                (void)doc.addBand(0, BandKind(pick(7)));
            break;
        }
        if (pick(10) == 0 && doc.undoStack()->canUndo())
            doc.undoStack()->undo();
    }
    // More than 50 steps must remain, so the undo check covers a long history.
    QVERIFY(doc.undoStack()->count() > 50);
    const ReportTemplate edited = doc.report();
    QVERIFY(edited != loaded);
    // The index is kept so setIndex can redo the whole history afterwards, and the redone model
    // must equal the edited one exactly.
    const int index = doc.undoStack()->index();
    undoAll(doc);
    QCOMPARE(doc.report(), loaded);
    QVERIFY(!doc.isModified());
    doc.undoStack()->setIndex(index);
    QCOMPARE(doc.report(), edited);
    // and what the walk made still opens
    QVERIFY(ReadTemplate(WriteTemplate(edited), name).ok());
}

void TestTemplateDocument::save_untouched_readsBackTheSameModel_failureStaysModified()
{
    QTemporaryDir dir;
    // For every shipped template, saving an untouched document must give a file that loads back
    // equal to the model.
    for (const QString& name : shippedNames()) {
        const ReportTemplate loaded = shipped(name);
        TemplateDocument doc(loaded);
        const QString file = dir.filePath(name + QStringLiteral(".fr3"));
        QVERIFY(doc.save(file).ok());
        const Result<ReportTemplate> read = LoadTemplate(file);
        QVERIFY(read.ok());
        QCOMPARE(read.value(), loaded);
    }
    TemplateDocument doc(shipped(QStringLiteral("三等分无明细")));
    doc.nudge(doc.objectsOf(0).mid(0, 1), 1, 1, 1, false);
    // A save into a missing folder fails, names the file in its error and leaves the document
    // modified.
    const Status failed = doc.save(dir.filePath(QStringLiteral("no/such/folder/x.fr3")));
    QVERIFY(!failed.ok());
    QVERIFY(failed.error().contains(QStringLiteral("x.fr3")));
    QVERIFY(doc.isModified());
}

void TestTemplateDocument::backdrop_isNamedInThePage_readBack_andNeverLeadsOutOfTheFolder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("表格.fr3"));
    TemplateDocument doc(shipped(QStringLiteral("二等分（固定行数）")));
    QVERIFY(doc.save(file).ok());
    QFile first(file);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray untouched = first.readAll();
    first.close();
    // A backdrop holds a file name, a rectangle with fractional and negative values, and a number;
    // after saving it must read back equal from the page.
    const Backdrop set{QStringLiteral("表格.backdrop.png"), QRectF(-1.25, 0.5, 217.5, 129.75), 35};
    doc.setBackdrop(0, set);
    QVERIFY(doc.save(file).ok());
    const ReportTemplate read = LoadTemplate(file).value();
    QCOMPARE(PageBackdrop(read.pages[0]), set);
    // BackdropPath resolves the name inside the template's folder.
    QCOMPARE(BackdropPath(file, set), dir.filePath(set.file));
    // taken away: the file is the one saved before, byte for byte
    doc.setBackdrop(0, {});
    QVERIFY(doc.save(file).ok());
    QFile again(file);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), untouched);

    // a page naming a file elsewhere has no backdrop: the designer reads nothing outside the folder
    for (const QString& elsewhere : {QStringLiteral("../secret.png"), QStringLiteral("/etc/passwd"),
                                     QStringLiteral("sub\\x.png"), QStringLiteral("C:x.png"), QStringLiteral("..")}) {
        ReportPage page = read.pages[0];
        // The page attribute is rewritten directly, so the check does not depend on setBackdrop;
        // parent links, an absolute path, a backslash, a drive prefix and a bare ".." must all be
        // rejected.
        for (XmlAttribute& a : page.otherAttributes)
            if (a.first == QLatin1String("Backdrop"))
                a.second = elsewhere;
        QVERIFY2(!PageBackdrop(page).isSet(), qPrintable(elsewhere));
        QVERIFY(BackdropPath(file, Backdrop{elsewhere, {}, 50}).isEmpty());
    }
}

void TestTemplateDocument::scanPicture_isKeptBesideTheTemplate_aJpegAsItIs()
{
    QTemporaryDir dir;
    const QString templateFile = dir.filePath(QStringLiteral("表格.fr3"));
    QImage scan(300, 200, QImage::Format_RGB32);
    scan.fill(Qt::white);
    const QString bmp = dir.filePath(QStringLiteral("scan.bmp"));
    const QString jpg = dir.filePath(QStringLiteral("scan.jpeg"));
    QVERIFY(scan.save(bmp) && scan.save(jpg, "JPG"));
    // A BMP is stored as PNG beside the template, named from the template's base name plus
    // .backdrop.png, and keeps its size.
    const Result<QString> png = StoreBackdropPicture(templateFile, bmp);
    QCOMPARE(png.value(), QStringLiteral("表格.backdrop.png"));
    QCOMPARE(QImage(dir.filePath(png.value())).size(), QSize(300, 200));
    // A JPEG is copied unchanged under a .jpg name, which the test checks byte for byte.
    const Result<QString> jpeg = StoreBackdropPicture(templateFile, jpg);
    QCOMPARE(jpeg.value(), QStringLiteral("表格.backdrop.jpg"));
    QFile in(jpg);
    QFile kept(dir.filePath(jpeg.value()));
    QVERIFY(in.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), in.readAll());
    // a file that holds no picture, whatever its name
    QFile fake(dir.filePath(QStringLiteral("fake.png")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();
    // Content decides: a file named .png that holds text is refused with the fixed
    // unreadable-picture message.
    const Result<QString> refused = StoreBackdropPicture(templateFile, fake.fileName());
    QVERIFY(!refused.ok());
    QVERIFY(refused.error().contains(QStringLiteral("不是能读的图片")));
}

// Builds main around a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTemplateDocument)
#include "tst_templatedocument.moc"
