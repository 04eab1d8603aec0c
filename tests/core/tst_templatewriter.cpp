/*
 * Tests that reading a .fr3 template and writing it back keeps the file's bytes, except exactly
 * where the model was changed. Templates come from the shipped data folder or from builders here
 * that imitate awkward files: decimal commas, entities, CR LF, tabs, no declaration, and unknown
 * elements that are kept. Each test reads with ReadTemplate, edits the ReportTemplate through the
 * object, band and nudge helpers, writes with WriteTemplate and compares bytes. Many tests then
 * read the output again, check that it compares equal, and check that writing it once more is
 * byte-stable. Template equality is by meaning, so files that differ only in their text can
 * compare equal.
 */
#include "core/report/ReportModel.h"
#include "core/report/TemplateFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace lanshi::report;

using Edit = std::function<void(ReportTemplate&)>;
// Lets a table column carry a lambda that edits the template, so one test slot can run many
// different edits.
Q_DECLARE_METATYPE(Edit)

namespace {

QByteArray shipped(const QString& name)
{
    // Shipped templates are read from the source tree at LANSHI_SOURCE_DIR, under data/Template,
    // with ".fr3" appended to the name given.
    QFile file(QDir(QStringLiteral(LANSHI_SOURCE_DIR)).filePath(QStringLiteral("data/Template/") + name + ".fr3"));
    // A missing file stops the whole run through qFatal rather than failing a single row.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("shipped template %s missing", qPrintable(name));
    return file.readAll();
}

QByteArray png(Qt::GlobalColor color)
{
    // Builds a tiny 3 × 2 image filled with one colour and encodes it as PNG in memory; different
    // colours give different bytes, so a picture edit shows up in the written file.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// What a Memo.UTF8 attribute holds for a text: one character per byte of its UTF-8.
QString utf8Bytes(const QString& text)
{
    // Widening from Latin-1 maps each byte to the character of the same value, so the result has
    // exactly one QChar per UTF-8 byte.
    return QString::fromLatin1(text.toUtf8());
}

/// A template as a European machine saves it: decimal commas, values with entities, attributes
/// over several lines with odd blanks, a single-quoted tag, unknown objects, bands, attributes and
/// children, texts in all three attributes, and a picture behind the header of its kind.
QByteArray commaFile()
{
    // Two placeholders are filled below: %1 with the picture data as uppercase hex, a fixed header
    // followed by the PNG bytes, and %2 with the Latin-1 view of a UTF-8 text for Memo.UTF8. The
    // whole text is converted to UTF-8 only at the end.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0" ScriptLanguage="PascalScript" PrintOptions.Copies="1" ScriptText.Text="begin&#13;&#10;  x := &#34;a&#34;;&#13;&#10;end.">
  <Datasets>
    <item DataSet="frxDsMain" DataSetName="frxDsMain"/>
  </Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="218" PaperHeight="130" PaperSize="256"
      LeftMargin="5" RightMargin="5" TopMargin="5" BottomMargin="5">
    <TfrxPageHeader Name="PageHeader1" Left="0" Top="18,89763779" Width="786,14173228" Height="120,94488189">
      <TfrxMemoView Name="Title" Left="13,22834646" Top="0" Width="453,54330709" Height="30,23622047"
          Font.Name="黑体" Font.Height="-19"   Font.Style="1"	HAlign="haCenter"
          Text="[frxDsSetting.&#34;ReceiptTitle&#34;]"/>
      <TfrxMemoView Name="No" Left="521,57480315" Top="37,79527559" Width="234,33070866" Height="30,23622047" Font.Color="255" Highlight.Font.Color="12" Memo.UTF8W="NO.&#13;&#10;[frxDsMain.&#34;ReceiptNO&#34;] &amp; 编号"/>
      <TfrxMemoView Name='Quoted' Left = '10' Top='0' Width='20' Height='10' Text='say "hi"'/>
      <TfrxPictureView Name="PicLogo" Left="0" Top="0" Width="150,04724409" Height="40,06299213" Picture.PropData="%1"/>
      <TfrxBarCodeView Name="Code" Left="600" Top="80" Width="100" Height="30" BarType="bcCode128" Text="123"/>
    </TfrxPageHeader>
    <TfrxGroupHeader Name="Group" Condition="frxDsDetail.&#34;Product&#34;" Height="10"/>
    <TfrxMasterData Name="MasterData1" Left="0" Top="200" Width="786,14173228" Height="26,45669291" DataSet="frxDsDetail" PadRows="8">
      <TfrxMemoView Name="Product" Left="0" Top="0" Width="302,36220472" Height="26,45669291" Frame.Typ="15" Frame.Width="0,5" Text="[frxDsDetail.&#34;Product&#34;]"><Formats><item/></Formats></TfrxMemoView>
      <TfrxMemoView Name="Old" Left="302,36220472" Top="0" Width="75,59055118" Height="26,45669291" Memo.UTF8="%2"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)")
        .arg(QString::fromLatin1((QByteArray("\x0ATPngObject", 11) + png(Qt::red)).toHex().toUpper()),
             utf8Bytes(QStringLiteral("收款")))
        .toUtf8();
}

/// A small template around one band's text, with the line ends and indentation given.
QByteArray smallFile(const QString& band, const QString& newline = QStringLiteral("\n"),
                     const QString& indent = QStringLiteral("  "))
{
    // Underscores mark the indentation: one before the page and two before the band text, each to
    // be replaced by indent.
    QString text = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0">
_<TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
__)") + band + QStringLiteral(R"(
_</TfrxReportPage>
</TfrxReport>
)");
    // Underscores are replaced before line ends. Any '_' inside band would also become
    // indentation, and every '\n' inside band also becomes the chosen line end.
    text.replace(QLatin1Char('_'), indent).replace(QLatin1Char('\n'), newline);
    return text.toUtf8();
}

/// A template without a declaration and without a blank between its elements.
QByteArray compactFile()
{
    // The adjacent raw literals join into a single line with no blanks between the elements.
    return R"(<TfrxReport><TfrxReportPage Name="P" PaperWidth="100" PaperHeight="100"><TfrxMasterData Name="B" )"
           R"(Height="20"><TfrxMemoView Name="M" Width="10" Height="5" Text="x"/></TfrxMasterData></TfrxReportPage>)"
           R"(</TfrxReport>)";
}

ReportTemplate read(const QByteArray& bytes)
{
    const auto t = ReadTemplate(bytes, QStringLiteral("t.fr3"));
    // On failure, the error is only logged and an empty ReportTemplate is returned, so later
    // checks, such as the one that pages are not empty, catch it.
    if (!t.ok())
        qWarning() << t.error();
    return t.valueOr(ReportTemplate{});
}

ReportBand* findBand(ReportTemplate& t, const QString& name)
{
    for (ReportPage& page : t.pages)
        for (ReportBand& band : page.bands)
            if (band.name == name || (band.kind == BandKind::Unknown && band.raw.attributes.contains({"Name", name})))
                return &band;
    return nullptr;
}

ReportObject& object(ReportTemplate& t, const QString& name)
{
    for (ReportPage& page : t.pages)
        for (ReportBand& band : page.bands)
            for (ReportObject& o : band.objects)
                if (o.name == name)
                    return o;
    // Every object lookup must succeed; a missing object aborts the run instead of returning a
    // reference to nothing.
    qFatal("no object %s", qPrintable(name));
}

ReportBand& band(ReportTemplate& t, const QString& name)
{
    ReportBand* b = findBand(t, name);
    // As with objects, a missing band aborts the run, so callers can use the reference without a
    // check.
    if (!b)
        qFatal("no band %s", qPrintable(name));
    return *b;
}

/// Moves an object's or band's rectangle by the millimetres given, as a designer's key nudge does.
template <typename Element> void nudge(Element& e, double dx, double dy, double dw, double dh)
{
    // Works for objects and bands alike through the RectMm and SetRectMm overloads: the rect is
    // read in mm, shifted and resized by the deltas, and written back.
    const QRectF r = RectMm(e);
    SetRectMm(e, QRectF(r.left() + dx, r.top() + dy, r.width() + dw, r.height() + dh));
}

ReportObject newMemo()
{
    ReportObject o;
    o.name = QStringLiteral("New");
    // Fractional pixel values, and a text with '<', '&' and '>', make the written attributes need
    // both decimals and escaping. Tests compare the memo they read back against a fresh copy from
    // this function.
    o.geometry = QRectF(10, 4.5, 80.25, 20);
    o.text = QStringLiteral("新 <&>");
    o.font.style = FontBold;
    return o;
}

} // namespace

class TestTemplateWriter : public QObject {
    Q_OBJECT
private slots:
    void unedited_writesTheSameBytes_data();
    void unedited_writesTheSameBytes();
    void oneEdit_changesOnlyThatValue_data();
    void oneEdit_changesOnlyThatValue();
    void addedObject_inTheFilesIndentation_data();
    void addedObject_inTheFilesIndentation();
    void deletedObject_removesExactlyItsElement_data();
    void deletedObject_removesExactlyItsElement();
    void halfMillimetreNudges_thereAndBack_writeTheTextAsRead_data();
    void halfMillimetreNudges_thereAndBack_writeTheTextAsRead();
    void rectMm_convertsAndKeepsWhatDidNotMove();
    void sameMeaning_comparesEqual_whateverTheFileText();
    void structuralEdits_readBackAsEdited_data();
    void structuralEdits_readBackAsEdited();
    void madeInCode_writtenAnewAndReadBack();
};

void TestTemplateWriter::unedited_writesTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every .fr3 file in the shipped folder becomes one row, sorted by name; chopped(4) strips the
    // extension, which shipped adds back.
    for (const QString& name :
         QDir(QStringLiteral(LANSHI_SOURCE_DIR "/data/Template")).entryList({"*.fr3"}, QDir::Files, QDir::Name))
        QTest::addRow("shipped %s", qPrintable(name)) << shipped(name.chopped(4));
    const QByteArray comma = commaFile();
    QTest::newRow("decimal commas, entities, odd blanks, unknown parts") << comma;
    // The same comma file, with a UTF-8 byte order mark and CR LF line ends, must also come back
    // byte for byte.
    QTest::newRow("CR LF line ends and a byte order mark")
        << QByteArray("\xEF\xBB\xBF") + QByteArray(comma).replace("\n", "\r\n");
    QTest::newRow("no declaration, no line breaks") << compactFile();
    QTest::newRow("comments, a processing instruction, CDATA and text in kept elements")
        << smallFile(R"(<!-- the detail rows -->
    <TfrxMasterData Name="B" Height="20"><?designer grid="1"?>
      <TfrxUnknownView Name="U"><child a="1">some <![CDATA[<raw>]]> text<b/>more</child></TfrxUnknownView>
      <!-- the amount -->
      <TfrxMemoView Name="M" Width="10" Height="5" Text="x"/>
    </TfrxMasterData>)");
    // Text after the root, and empty bands written in both forms, check that the writer does not
    // normalise anything it did not model.
    QTest::newRow("elements after the page, empty bands written open and closed")
        << QByteArray(R"(<?xml version="1.0"?>
<TfrxReport>
  <TfrxReportPage Name="P" PaperWidth="100" PaperHeight="100">
    <TfrxMasterData Name="B" Height="20"></TfrxMasterData>
    <TfrxFooter Name="F" Height="20">
    </TfrxFooter>
  </TfrxReportPage>
  <TfrxDataPage Name="Data" Height="1000"/>
</TfrxReport>
<!-- saved by hand -->
)");
    QTest::newRow("defaults written out, other letter case, DataSet alone, namespaces")
        << smallFile(R"(<TfrxMasterData Name="B" xmlns:x="urn:x" x:Mark="1" height="20" DataSet="frxDsDetail">
      <TfrxMemoView Name="M" left="1" Top="0" Width="10" Height="5" Visible="True" HAlign="haLeft" WordWrap="true" GapX="2" Text="x"/>
    </TfrxMasterData>)");
    QTest::newRow("numbers in full precision, exponents, blanks around them")
        << smallFile(R"(<TfrxMasterData Name="B" Left="0.0" Top="1e1" Width=" 302.36220472440945 " Height="20.000">
      <TfrxMemoView Name="M" Left="13.228346456692913" Top="-0" Width="10" Height="5" Font.Height="-13.0" Text="x"/>
    </TfrxMasterData>)");
    QTest::newRow("tabs and attributes on lines of their own")
        << smallFile(QStringLiteral("<TfrxMasterData\n\t\tName=\"B\"\n\t\tHeight=\"20\"\n\t\t>\n\t\t\t<TfrxMemoView\tName=\"M\"\tWidth=\"10\"\n\t\t\tHeight=\"5\" />\n\t\t</TfrxMasterData\n\t\t>"),
                     QStringLiteral("\n"), QStringLiteral("\t"));
}

void TestTemplateWriter::unedited_writesTheSameBytes()
{
    QFETCH(QByteArray, bytes);
    // An unedited template must write exactly the input bytes. SaveTemplate must then put the same
    // bytes on disk under a non-ASCII file name.
    const auto t = ReadTemplate(bytes, QStringLiteral("t.fr3"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    QCOMPARE(WriteTemplate(*t), bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("模板.fr3"));
    QVERIFY(SaveTemplate(*t, path).ok());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
}

void TestTemplateWriter::oneEdit_changesOnlyThatValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QByteArray>("before"); ///< the text in the file that the edit changes, once in it
    QTest::addColumn<QByteArray>("after");

    const QByteArray comma = commaFile();
    // 13.22834646 px + 3 mm = 24.566929137 px
    QTest::newRow("a memo moved 3 mm right") << comma << Edit([](ReportTemplate& t) {
        nudge(object(t, "Title"), 3, 0, 0, 0);
    }) << QByteArray(R"(Left="13,22834646")") << QByteArray(R"(Left="24,56692914")");
    // The quotes, the ampersand and CR LF are escaped on writing as &quot;, &amp; and &#13;&#10;,
    // while the CJK text stays plain UTF-8.
    QTest::newRow("a text with quotes, an ampersand and a line break")
        << comma << Edit([](ReportTemplate& t) { object(t, "Title").text = "收据 \"A&B\"\r\n第二行"; })
        << QByteArray(R"(Text="[frxDsSetting.&#34;ReceiptTitle&#34;]")")
        << QByteArray(R"(Text="收据 &quot;A&amp;B&quot;&#13;&#10;第二行")");
    // The new text goes back into the attribute it was read from, Memo.UTF8W here, and no Text
    // attribute is added.
    QTest::newRow("a Memo.UTF8W text")
        << comma << Edit([](ReportTemplate& t) { object(t, "No").text = "NO. [x]"; })
        << QByteArray(R"(Memo.UTF8W="NO.&#13;&#10;[frxDsMain.&#34;ReceiptNO&#34;] &amp; 编号")")
        << QByteArray(R"(Memo.UTF8W="NO. [x]")");
    // For Memo.UTF8, the new text is written as the Latin-1 view of its UTF-8 bytes, as utf8Bytes
    // builds it.
    QTest::newRow("a Memo.UTF8 text")
        << comma << Edit([](ReportTemplate& t) { object(t, "Old").text = "付款"; })
        << QByteArray("Memo.UTF8=\"") + utf8Bytes("收款").toUtf8() + '"'
        << QByteArray("Memo.UTF8=\"") + utf8Bytes("付款").toUtf8() + '"';
    // Turning bold off removes Font.Style together with the three blanks before it, so after is
    // empty.
    QTest::newRow("bold off: the value goes with the blanks before it")
        << comma << Edit([](ReportTemplate& t) { object(t, "Title").font.style = 0; })
        << QByteArray(R"(   Font.Style="1")") << QByteArray();
    // An attribute that is not in the file is added at the end of the tag, just before "/>", with
    // one blank before it.
    QTest::newRow("hidden: the new value ends the tag")
        << comma << Edit([](ReportTemplate& t) { object(t, "Title").visible = false; })
        << QByteArray(R"(ReceiptTitle&#34;]"/>)") << QByteArray(R"(ReceiptTitle&#34;]" Visible="False"/>)");
    // A value new to the file follows the file's decimal separator: 3.5 is written 3,5 because
    // this file uses commas.
    QTest::newRow("a new value in the file's decimal comma")
        << comma << Edit([](ReportTemplate& t) { object(t, "Title").gapX = 3.5; })
        << QByteArray(R"(ReceiptTitle&#34;]"/>)") << QByteArray(R"(ReceiptTitle&#34;]" GapX="3,5"/>)");
    QTest::newRow("alignment") << comma << Edit([](ReportTemplate& t) { object(t, "Title").hAlign = HAlign::Right; })
                               << QByteArray(R"(HAlign="haCenter")") << QByteArray(R"(HAlign="haRight")");
    QTest::newRow("frame width") << comma << Edit([](ReportTemplate& t) { object(t, "Product").frame.width = 1.5; })
                                 << QByteArray(R"(Frame.Width="0,5")") << QByteArray(R"(Frame.Width="1,5")");
    // 26.45669291 px + 1 mm = 30.236220469 px
    QTest::newRow("a band 1 mm higher") << comma << Edit([](ReportTemplate& t) {
        // Only Height changes: 26,45669291 px plus 1 mm is written 30,23622047 after rounding to
        // eight decimals.
        nudge(band(t, "MasterData1"), 0, 0, 0, 1);
    }) << QByteArray(R"(Height="26,45669291" DataSet)") << QByteArray(R"(Height="30,23622047" DataSet)");
    // The band's dataSetName is written to its DataSet attribute, in place.
    QTest::newRow("a band's data source written as DataSet")
        << comma << Edit([](ReportTemplate& t) { band(t, "MasterData1").dataSetName = "frxDsMain"; })
        << QByteArray(R"(DataSet="frxDsDetail")") << QByteArray(R"(DataSet="frxDsMain")");
    QTest::newRow("a page margin") << comma << Edit([](ReportTemplate& t) { t.pages[0].leftMargin = 7.5; })
                                   << QByteArray(R"(LeftMargin="5")") << QByteArray(R"(LeftMargin="7,5")");
    QTest::newRow("copies") << comma << Edit([](ReportTemplate& t) { t.copies = 2; })
                            << QByteArray(R"(PrintOptions.Copies="1")") << QByteArray(R"(PrintOptions.Copies="2")");
    // Because the attribute keeps its single quotes, the apostrophe inside is escaped as &apos;,
    // while the double quotes need no escaping there.
    QTest::newRow("a single-quoted text stays single-quoted")
        << comma << Edit([](ReportTemplate& t) { object(t, "Quoted").text = "it's \"ok\""; })
        << QByteArray(R"(Text='say "hi"')") << QByteArray(R"(Text='it&apos;s "ok"')");
    // geometry is in pixels, so moveLeft(20) writes 20 directly, and the blanks around '=' are
    // kept.
    QTest::newRow("blanks around '=' stay")
        << comma << Edit([](ReportTemplate& t) { object(t, "Quoted").geometry.moveLeft(20); })
        << QByteArray(R"(Left = '10')") << QByteArray(R"(Left = '20')");
    const QByteArray blue = png(Qt::blue);
    // The old value had a fixed header before the PNG bytes; the new value is written as the bare
    // PNG in uppercase hex.
    QTest::newRow("a picture") << comma << Edit([blue](ReportTemplate& t) { object(t, "PicLogo").picture = blue; })
                               << QByteArray(R"(Picture.PropData=")") +
                                      (QByteArray("\x0ATPngObject", 11) + png(Qt::red)).toHex().toUpper() + '"'
                               << QByteArray(R"(Picture.PropData=")") + blue.toHex().toUpper() + '"';

    // The following rows edit a shipped template that uses decimal points.
    const QByteArray thirds = shipped(QStringLiteral("三等分无明细"));
    // 226.77 px + 3 mm = 238.108582677 px
    QTest::newRow("a memo moved in a decimal point file") << thirds << Edit([](ReportTemplate& t) {
        // 238.108582677 px is written 238.10858268, with eight decimals and a point, even though
        // the file had written 226.77 with only two.
        nudge(object(t, "MemoPageHeader1_3"), 3, 0, 0, 0);
    }) << QByteArray(R"(Left="226.77")") << QByteArray(R"(Left="238.10858268")");
    // The new ShrinkToFit value is written as 8.5. The match includes the Text that follows, so
    // that before occurs only once.
    QTest::newRow("the smallest size a value shrinks to")
        << thirds << Edit([](ReportTemplate& t) { object(t, "MemoPageHeader1_7").shrinkToFit = 8.5; })
        << QByteArray(R"(ShrinkToFit="7" Text="[CopyName]")") << QByteArray(R"(ShrinkToFit="8.5" Text="[CopyName]")");
    QTest::newRow("a text in a shipped template")
        << thirds << Edit([](ReportTemplate& t) { object(t, "MemoPageHeader1_3").text = "收 据"; })
        << QByteArray(R"(Text="收 款 收 据")") << QByteArray(R"(Text="收 据")");
}

void TestTemplateWriter::oneEdit_changesOnlyThatValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Edit, edit);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // before must occur exactly once, so that replacing it in the input gives the single expected
    // file.
    QCOMPARE(bytes.count(before), 1);
    ReportTemplate t = read(bytes);
    const ReportTemplate unedited = t;
    edit(t);
    // The edit must change the model; otherwise an unchanged write would pass without testing
    // anything.
    QVERIFY(!(t == unedited));
    const QByteArray written = WriteTemplate(t);
    // The whole output must equal the input with only that one text swapped; a change to any other
    // byte fails.
    QCOMPARE(written, QByteArray(bytes).replace(before, after));
    const auto again = ReadTemplate(written, QStringLiteral("t.fr3"));
    QVERIFY2(again.ok(), qPrintable(again.error()));
    // Reading the output and writing it again must reproduce the same bytes.
    QCOMPARE(WriteTemplate(*again), written);
}

void TestTemplateWriter::addedObject_inTheFilesIndentation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QByteArray>("before"); ///< where the new element goes, once in the file
    QTest::addColumn<QByteArray>("after");  ///< with %1 for the new element

    // In the shipped template, the new memo goes after the band's last object, on a new line with
    // the six blanks used there.
    QTest::newRow("after the last object of a shipped template's band")
        << shipped(QStringLiteral("三等分无明细")) << "PageHeader1"
        << QByteArray(R"(RightRemark&quot;]"/>)") << QByteArray("RightRemark&quot;]\"/>\n      %1");
    QTest::newRow("tabs and CR LF")
        << smallFile("<TfrxMasterData Name=\"B\" Height=\"20\">\n\t\t\t<TfrxMemoView Name=\"M\" Width=\"10\" "
                     "Height=\"5\"/>\n\t\t</TfrxMasterData>",
                     "\r\n", "\t")
        << "B" << QByteArray("Height=\"5\"/>") << QByteArray("Height=\"5\"/>\r\n\t\t\t%1");
    QTest::newRow("no blanks between elements") << compactFile() << "B" << QByteArray(R"(Text="x"/>)")
                                                 << QByteArray(R"(Text="x"/>%1)");
    // A childless band written as "<.../>" must be opened into a start tag and an end tag. The
    // memo goes between them, indented six blanks, and the end tag four.
    QTest::newRow("into an empty band written as an empty-element tag")
        << smallFile(R"(<TfrxMasterData Name="B" Height="20"/>)") << "B" << QByteArray(R"(Height="20"/>)")
        << QByteArray("Height=\"20\">\n      %1\n    </TfrxMasterData>");
}

void TestTemplateWriter::addedObject_inTheFilesIndentation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, band);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QCOMPARE(bytes.count(before), 1);
    ReportTemplate t = read(bytes);
    ::band(t, band).objects.append(newMemo());
    const QByteArray written = WriteTemplate(t);

    // the file with the new element where it belongs, and nothing else changed
    const qsizetype at = bytes.indexOf(before);
    const QByteArray head = after.left(after.indexOf("%1"));
    const QByteArray tail = after.mid(after.indexOf("%1") + 2);
    // written differs from bytes by head + element + tail taking the place of before. So the
    // element's size is the size difference, plus before's size, minus head and tail.
    const qsizetype elementSize = written.size() - bytes.size() + before.size() - head.size() - tail.size();
    QVERIFY(elementSize > 0);
    // The element begins right after head, at the offset where before stood in the input.
    const QByteArray element = written.mid(at + head.size(), elementSize);
    // Rebuilding the whole file from the input around the insertion proves that nothing else
    // changed.
    QCOMPARE(written, bytes.left(at) + head + element + tail + bytes.mid(at + before.size()));
    // The new memo must be a single self-closing tag on one line.
    QVERIFY2(element.startsWith("<TfrxMemoView ") && element.endsWith("/>") && !element.contains('\n'),
             element.constData());

    ReportTemplate again = read(written);
    QCOMPARE(::band(again, band).objects.size(), ::band(t, band).objects.size());
    // After reading back, the band's last object must compare equal to a fresh newMemo.
    QVERIFY(::band(again, band).objects.last() == newMemo());
}

void TestTemplateWriter::deletedObject_removesExactlyItsElement_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("removed"); ///< once in the file

    const QByteArray thirds = shipped(QStringLiteral("三等分无明细"));
    // For the shipped row, the removed text runs from the newline before the memo's line up to,
    // but not including, the newline after it, so the whole line and its indentation go.
    const qsizetype line = thirds.indexOf(R"(<TfrxMemoView Name="MemoPageHeader1_3")");
    const qsizetype lineStart = thirds.lastIndexOf('\n', line);
    QTest::newRow("a memo amid others in a shipped template")
        << thirds << "MemoPageHeader1_3" << thirds.mid(lineStart, thirds.indexOf('\n', line) - lineStart);
    const QByteArray comma = commaFile();
    QTest::newRow("a memo over three lines")
        << comma << "Title"
        << QByteArray("\n      <TfrxMemoView Name=\"Title\" Left=\"13,22834646\" Top=\"0\" Width=\"453,54330709\" "
                      "Height=\"30,23622047\"\n          Font.Name=\"黑体\" Font.Height=\"-19\"   Font.Style=\"1\"\t"
                      "HAlign=\"haCenter\"\n          Text=\"[frxDsSetting.&#34;ReceiptTitle&#34;]\"/>");
    QTest::newRow("a memo with children of its own")
        << comma << "Product"
        << QByteArray("\n      <TfrxMemoView Name=\"Product\" Left=\"0\" Top=\"0\" Width=\"302,36220472\" "
                      "Height=\"26,45669291\" Frame.Typ=\"15\" Frame.Width=\"0,5\" "
                      "Text=\"[frxDsDetail.&#34;Product&#34;]\"><Formats><item/></Formats></TfrxMemoView>");
    QTest::newRow("an unknown object") << comma << "Code"
                                       << QByteArray("\n      <TfrxBarCodeView Name=\"Code\" Left=\"600\" Top=\"80\" "
                                                     "Width=\"100\" Height=\"30\" BarType=\"bcCode128\" Text=\"123\"/>");
    // A comment directly before the only object is expected to go out with it, together with its
    // line and indentation.
    QTest::newRow("the only object, with the comment before it")
        << smallFile(R"(<TfrxMasterData Name="B" Height="20">
      <!-- the amount -->
      <TfrxMemoView Name="M" Width="10" Height="5"/>
    </TfrxMasterData>)")
        << "M" << QByteArray("\n      <!-- the amount -->\n      <TfrxMemoView Name=\"M\" Width=\"10\" Height=\"5\"/>");
    // Removing an unknown band must drop its whole element; findBand locates it through its raw
    // Name.
    QTest::newRow("an unknown band") << comma << "Group"
                                     << QByteArray("\n    <TfrxGroupHeader Name=\"Group\" "
                                                   "Condition=\"frxDsDetail.&#34;Product&#34;\" Height=\"10\"/>");
}

void TestTemplateWriter::deletedObject_removesExactlyItsElement()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QByteArray, removed);
    QCOMPARE(bytes.count(removed), 1);
    ReportTemplate t = read(bytes);
    bool found = false;
    for (ReportPage& page : t.pages) {
        for (qsizetype b = 0; b < page.bands.size(); ++b) {
            // findBand looks up name as a band, including an unknown band by its raw Name. If the
            // band it returns is this one, the band itself is removed, and the loop stops before
            // the removed index is used again.
            if (findBand(t, name) == &page.bands[b]) {
                page.bands.removeAt(b);
                found = true;
                break;
            }
            // Otherwise, every object with that name in this band is removed; removeIf returns how
            // many it removed, and any non-zero count sets found.
            found = found || page.bands[b].objects.removeIf([&](const ReportObject& o) { return o.name == name; });
        }
    }
    QVERIFY(found);
    const QByteArray written = WriteTemplate(t);
    // Deleting must remove exactly the removed text: the preceding newline, the indentation and
    // the element.
    QCOMPARE(written, QByteArray(bytes).replace(removed, ""));
    // Reading the output must give a template equal to the edited one.
    QVERIFY(read(written) == t);
}

void TestTemplateWriter::halfMillimetreNudges_thereAndBack_writeTheTextAsRead_data()
{
    QTest::addColumn<QString>("value");
    // Each value is tried in every geometry slot: comma and point decimals, full precision, zero,
    // an integer, a negative value and an exponent.
    for (const char* value : {"18,89763779", "13.228346456692913", "0", "786.14", "40", "-7,5", "1e1", "0,1"})
        QTest::newRow(value) << value;
}

void TestTemplateWriter::halfMillimetreNudges_thereAndBack_writeTheTextAsRead()
{
    QFETCH(QString, value);
    // Every %1 gets the same value. The band's height is fixed at 40 and is never nudged.
    const QByteArray bytes = smallFile(QStringLiteral(R"(<TfrxMasterData Name="B" Left="%1" Top="%1" Width="%1" Height="40">
      <TfrxMemoView Name="M" Left="%1" Top="%1" Width="%1" Height="%1"/>
    </TfrxMasterData>)")
                                           .arg(value));
    ReportTemplate t = read(bytes);
    ReportObject& memo = object(t, "M");
    ReportBand& detail = band(t, "B");
    const QRectF start = RectMm(memo);
    // The loop makes 100 half-millimetre nudges: the memo moves and grows on all four values, the
    // band on all except its height.
    for (int i = 0; i < 100; ++i) {
        nudge(memo, 0.5, 0.5, 0.5, 0.5);
        nudge(detail, 0.5, 0.5, 0.5, 0);
    }
    // the nudges did move: 50 mm further
    const ReportTemplate moved = read(WriteTemplate(t));
    // 50 mm is 100 × 0.5 mm. It is checked after a write and a read, so the change must have
    // reached the file text.
    QVERIFY(std::abs(RectMm(moved.pages[0].bands[0].objects[0]).left() - (start.left() + 50)) < 1e-6);
    for (int i = 0; i < 100; ++i) {
        nudge(memo, -0.5, -0.5, -0.5, -0.5);
        nudge(detail, -0.5, -0.5, -0.5, 0);
    }
    // After 100 nudges back, every value must be written as the text that was read, even values
    // such as 1e1 or 0,1.
    QCOMPARE(WriteTemplate(t), bytes);
}

void TestTemplateWriter::rectMm_convertsAndKeepsWhatDidNotMove()
{
    ReportTemplate t = read(smallFile(R"(<TfrxMasterData Name="B" Left="0" Top="18,89763779" Width="302.36220472" Height="37.79527559">
      <TfrxMemoView Name="M" Left="13.22834646" Top="3.77952756" Width="75.59055118" Height="11.33858268"/>
    </TfrxMasterData>)"));
    ReportObject& memo = object(t, "M");
    const QRectF mm = RectMm(memo);
    // The pixel values are chosen to be whole or half millimetres; for example, 13.22834646 px is
    // 3.5 mm to within 1e-8.
    QVERIFY(std::abs(mm.left() - 3.5) < 1e-8);
    QVERIFY(std::abs(mm.top() - 1) < 1e-8);
    QVERIFY(std::abs(mm.width() - 20) < 1e-8);
    QVERIFY(std::abs(mm.height() - 3) < 1e-8);
    QVERIFY(std::abs(RectMm(band(t, "B")).height() - 10) < 1e-8);

    // a new width: the other three keep their pixels to the last bit
    const QRectF px = memo.geometry;
    // Only the width changes: it becomes MmToPx(25), while the other three pixel values stay
    // bitwise as they were read.
    SetRectMm(memo, QRectF(mm.topLeft(), QSizeF(25, mm.height())));
    QVERIFY(memo.geometry.left() == px.left());
    QVERIFY(memo.geometry.top() == px.top());
    QVERIFY(memo.geometry.height() == px.height());
    QVERIFY(memo.geometry.width() == MmToPx(25));

    // moved: the size stays as it was
    SetRectMm(memo, RectMm(memo).translated(-1, 2));
    QVERIFY(memo.geometry.width() == MmToPx(25));
    QVERIFY(memo.geometry.height() == px.height());
    QVERIFY(std::abs(RectMm(memo).left() - 2.5) < 1e-8);
    QVERIFY(std::abs(RectMm(memo).top() - 3) < 1e-8);
}

void TestTemplateWriter::sameMeaning_comparesEqual_whateverTheFileText()
{
    const ReportTemplate a = read(smallFile(R"(<TfrxMasterData Name="B" Height="20,5">
      <TfrxMemoView Name="M" Left="13,5" Width="10" Height="5" HAlign="haCenter" Text="x"/>
    </TfrxMasterData>)"));
    // This is the same band and memo with the attributes reordered, HAlign in capitals, 20.5 for
    // 20,5, 13.50 for 13,5 and 10.0 for 10.
    const ReportTemplate b = read(smallFile(
        "<TfrxMasterData  Height=\"20.5\" Name=\"B\"><TfrxMemoView Name=\"M\" Text=\"x\" HAlign=\"HACENTER\"\n"
        " Width=\"10.0\" Height=\"5\" Left=\"13.50\"/></TfrxMasterData>"));
    QVERIFY(!a.pages.isEmpty());
    QVERIFY(a == b);
    // The two models are equal yet write different bytes, because each keeps the text of its own
    // file.
    QVERIFY(WriteTemplate(a) != WriteTemplate(b));

    // an edit taken back, as the designer's undo does: equal again, and the file as it was
    const QByteArray comma = commaFile();
    ReportTemplate t = read(comma);
    const ReportTemplate loaded = t;
    object(t, "Title").text = QStringLiteral("改");
    object(t, "Title").geometry.moveTop(5);
    QVERIFY(!(t == loaded));
    // Copying the values back from the loaded copy is the undo; Title is the first object of the
    // first band.
    object(t, "Title").text = loaded.pages[0].bands[0].objects[0].text;
    object(t, "Title").geometry.moveTop(0);
    QVERIFY(t == loaded);
    // With every value restored, the writer must give back the original comma file.
    QCOMPARE(WriteTemplate(t), comma);
}

void TestTemplateWriter::structuralEdits_readBackAsEdited_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Edit>("edit");

    const QByteArray comma = commaFile();
    QTest::newRow("a kept element's attribute") << comma << Edit([](ReportTemplate& t) {
        // The first child of the first kept top-level element, the Datasets item, gets a value
        // that needs escaping.
        t.otherElements[0].children[0].attributes[0].second = QStringLiteral("x & \"y\"");
    });
    QTest::newRow("a kept element's text") << smallFile(R"(<TfrxMasterData Name="B" Height="20">
      <TfrxUnknownView Name="U"><child a="1">some <![CDATA[<raw>]]> text<b/>more</child></TfrxUnknownView>
    </TfrxMasterData>)") << Edit([](ReportTemplate& t) {
        // The kept child mixes text, CDATA and an element; replacing its text with one containing
        // '<' tests escaping on read-back.
        t.pages[0].bands[0].objects[0].raw.children[0].text = QStringLiteral("new <text>");
    });
    QTest::newRow("a child added to a kept element with text") << smallFile(R"(<TfrxMasterData Name="B" Height="20">
      <TfrxUnknownView Name="U"><child a="1">
        some text<b/>
        more</child></TfrxUnknownView>
    </TfrxMasterData>)") << Edit([](ReportTemplate& t) {
        // Adds an empty element c to a child whose text spans several lines and is split by <b/>.
        t.pages[0].bands[0].objects[0].raw.children[0].children.push_back(XmlNode{QStringLiteral("c"), {}, {}, {}});
    });
    QTest::newRow("the child taken from a kept element with text") << smallFile(R"(<TfrxMasterData Name="B" Height="20">
      <TfrxUnknownView Name="U"><child a="1">
        some text<b/>
        more</child></TfrxUnknownView>
    </TfrxMasterData>)") << Edit([](ReportTemplate& t) {
        // Removing the child element leaves only the text, which must still read back as it was
        // edited.
        t.pages[0].bands[0].objects[0].raw.children[0].children.clear();
    });
    QTest::newRow("text into an empty kept element") << comma << Edit([](ReportTemplate& t) {
        t.otherElements[0].children[0].text = QStringLiteral("a\r\nb");
    });
    QTest::newRow("a page copied after the last") << comma << Edit([](ReportTemplate& t) {
        ReportPage copy = t.pages[0];
        copy.name = QStringLiteral("Page2");
        t.pages.append(copy);
    });
    QTest::newRow("a page made in code before the first") << comma << Edit([](ReportTemplate& t) {
        ReportPage page;
        page.name = QStringLiteral("Cover");
        ReportBand title;
        title.kind = BandKind::ReportTitle;
        title.name = QStringLiteral("CoverTitle");
        title.geometry = QRectF(0, 0, 700, 50);
        title.objects.append(newMemo());
        page.bands.append(title);
        t.pages.prepend(page);
    });
    QTest::newRow("bands swapped") << comma << Edit([](ReportTemplate& t) { t.pages[0].bands.swapItemsAt(0, 2); });
    QTest::newRow("an object moved into another band") << comma << Edit([](ReportTemplate& t) {
        ReportObject title = object(t, "Title");
        band(t, "PageHeader1").objects.removeFirst();
        band(t, "MasterData1").objects.prepend(title);
    });
    QTest::newRow("a memo turned into a shape, other names, a band emptied")
        << comma << Edit([](ReportTemplate& t) {
               ReportObject& o = object(t, "No");
               ReportObject shape;
               shape.kind = ObjectKind::Shape;
               shape.name = o.name;
               shape.geometry = o.geometry;
               shape.source = o.source;
               o = shape;
               band(t, "MasterData1").objects.clear();
           });
    // Latin-1 input with a byte above 127 is written anew in UTF-8; the edit does nothing, so the
    // check is only that the rewritten file reads back equal.
    QTest::newRow("a file in ISO-8859-1, written anew in UTF-8")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TfrxReport><TfrxReportPage Name=\"P\" "
                      "PaperWidth=\"100\" PaperHeight=\"100\"><TfrxMasterData Name=\"B\" Height=\"20\"><TfrxMemoView "
                      "Name=\"M\" Width=\"10\" Height=\"5\" Text=\"caf\xE9\"/></TfrxMasterData></TfrxReportPage>"
                      "</TfrxReport>")
        << Edit([](ReportTemplate&) {});
    // An edit to a file that has a DTD makes the writer produce the file anew, and the result must
    // read back to the same model.
    QTest::newRow("a file with a DTD, written anew")
        << QByteArray("<!DOCTYPE TfrxReport [<!ATTLIST TfrxMemoView Font.Name CDATA \"黑体\">]>\n<TfrxReport>"
                      "<TfrxReportPage Name=\"P\" PaperWidth=\"100\" PaperHeight=\"100\"><TfrxMasterData Name=\"B\" "
                      "Height=\"20\"><TfrxMemoView Name=\"M\" Width=\"10\" Height=\"5\"/></TfrxMasterData>"
                      "</TfrxReportPage></TfrxReport>")
        << Edit([](ReportTemplate& t) { object(t, "M").text = QStringLiteral("改"); });
}

void TestTemplateWriter::structuralEdits_readBackAsEdited()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Edit, edit);
    ReportTemplate t = read(bytes);
    // Guards against read() having failed into an empty template, which the edits would then index
    // into.
    QVERIFY(!t.pages.isEmpty());
    edit(t);
    const QByteArray written = WriteTemplate(t);
    const auto again = ReadTemplate(written, QStringLiteral("t.fr3"));
    QVERIFY2(again.ok(), qPrintable(again.error() + "\n" + QString::fromUtf8(written)));
    // Equality after reading back is by meaning; the written file is printed if the check fails.
    QVERIFY2(*again == t, written.constData());
    QCOMPARE(WriteTemplate(*again), written);
}

void TestTemplateWriter::madeInCode_writtenAnewAndReadBack()
{
    // A template built in code has no file text to keep, so the writer must lay out everything
    // itself.
    ReportTemplate t;
    t.copies = 2;
    t.otherAttributes.append({QStringLiteral("Version"), QStringLiteral("4.0")});
    XmlNode datasets;
    datasets.name = QStringLiteral("Datasets");
    datasets.children.push_back(XmlNode{QStringLiteral("item"), {{"DataSet", "frxDsMain"}}, {}, {}});
    t.otherElements.append(datasets);
    ReportPage page;
    page.name = QStringLiteral("Page1");
    page.paperWidth = 218.5;
    ReportBand detail;
    detail.name = QStringLiteral("MasterData1");
    detail.geometry = QRectF(0, 0, 786.25, 26.5);
    detail.dataSetName = QStringLiteral("frxDsDetail");
    ReportObject memo = newMemo();
    // The quotes, '<', '&', '>', CR LF and a tab must all survive escaping and reading back.
    memo.text = QStringLiteral("引号\"'<&>\r\n\t末");
    detail.objects.append(memo);
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = QStringLiteral("PicLogo");
    picture.picture = png(Qt::green);
    detail.objects.append(picture);
    page.bands.append(detail);
    t.pages.append(page);

    const QByteArray written = WriteTemplate(t);
    // A fresh file starts with a UTF-8 declaration and indents two blanks per level of nesting, as
    // the lines checked below show.
    QVERIFY2(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrxReport "), written.constData());
    for (const char* line : {"\n  <Datasets>", "\n    <item ", "\n  <TfrxReportPage ", "\n    <TfrxMasterData ",
                             "\n      <TfrxMemoView ", "\n    </TfrxMasterData>", "\n</TfrxReport>\n"})
        QVERIFY2(written.contains(line), line);
    const auto again = ReadTemplate(written, QStringLiteral("t.fr3"));
    QVERIFY2(again.ok(), qPrintable(again.error()));
    // What was written in code must read back as an equal model, and writing that model again must
    // give the same bytes.
    QVERIFY(*again == t);
    QCOMPARE(WriteTemplate(*again), written);
}

// Runs with a core application object and no GUI application.
QTEST_GUILESS_MAIN(TestTemplateWriter)
#include "tst_templatewriter.moc"
