/*
 * Tests the receipt-template code: reading and writing the template XML, number and date formats,
 * bracketed expressions, laying out bands into pages of draw items, painting pages to images, and
 * finding text too large for its box. The helpers in the anonymous namespace build small
 * templates: reportXml wraps bands in a 100 × 100 mm page with 10 mm margins, band makes a band
 * holding one memo framed on all sides, and load reads the bytes through ReadTemplate. A typical
 * slot loads a template, fills a ReportData with named ReportDataSets, calls LayoutReport, and
 * inspects the DrawItems of each page by kind, text, position, source object and row. Lengths in
 * the XML are in pixels and are converted with kPxPerMm, while layout and draw items are in
 * millimetres.
 */
#include "core/report/Expressions.h"
#include "core/report/Formats.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"
#include "core/report/TextOverflow.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi::report;

namespace {

/// A one-page template around the given bands; paper 100 × 100 mm, margins 10 mm.
QByteArray reportXml(const QString& bands, const QString& pageAttributes = {},
                     const QString& rootAttributes = {})
{
    // The arguments fill %1 to %3 by number, not by where they stand, so bands, page attributes
    // and root attributes land in their places. The body left inside the margins is 80 × 80 mm.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0" %3>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="100" PaperSize="256"
      LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" %2>
%1
  </TfrxReportPage>
</TfrxReport>)")
        .arg(bands, pageAttributes, rootAttributes)
        .toUtf8();
}

/// A band of the given kind and height in mm holding one memo as wide as the band.
QString band(const QString& kind, const QString& name, double heightMm, const QString& memoText,
             const QString& extra = {})
{
    // The height is given in millimetres and written as pixels. The width of 302 pixels is about
    // the 80 mm body.
    const double h = heightMm * kPxPerMm;
    // The three arg calls fill %1 and %2, then %3, then %4 and %5. The memo text is HTML-escaped,
    // so the quotes in expressions such as [frxDsDetail."Name"] survive inside the attribute.
    // Frame.Typ 15 draws all four sides.
    return QStringLiteral(R"(<%1 Name="%2" Left="0" Top="0" Width="302" Height="%3" %5>
      <TfrxMemoView Name="M%2" Left="0" Top="0" Width="302" Height="%3" Frame.Typ="15" Text="%4"/>
    </%1>)")
        .arg(kind, name)
        .arg(h)
        .arg(memoText.toHtmlEscaped(), extra);
}

// A failure is logged with its message and yields a default ReportTemplate, so a broken template
// shows up in the slot's own checks.
ReportTemplate load(const QByteArray& xml)
{
    const auto t = ReadTemplate(xml, QStringLiteral("t.fr3"));
    if (!t)
        qWarning() << t.error();
    return t ? *t : ReportTemplate{};
}

ReportDataSet rows(const QString& column, int count)
{
    ReportDataSet set({column, QStringLiteral("SubTotal")});
    for (int i = 1; i <= count; ++i)
        set.addRow({QStringLiteral("R%1").arg(i), i * 1.5});
    return set;
}

/// Texts of a page, top to bottom.
QStringList textsOf(const DocumentPage& page)
{
    // Only text items are kept. The stable sort leaves items at the same top, such as the two
    // memos side by side in a page footer, in the order they were drawn.
    QList<const DrawItem*> texts;
    for (const DrawItem& item : page.items)
        if (item.kind == DrawItem::Kind::Text)
            texts.append(&item);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const DrawItem* a, const DrawItem* b) { return a->rect.top() < b->rect.top(); });
    QStringList out;
    for (const DrawItem* t : texts)
        out.append(t->text);
    return out;
}

// Returns the first text item with exactly this text, or nullptr when there is none.
const DrawItem* textItem(const DocumentPage& page, const QString& text)
{
    for (const DrawItem& item : page.items)
        if (item.kind == DrawItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

/// Number of bands of a master printed on a page: the top frame lines of its memo, which
/// empty padding rows draw as well.
int rowFrames(const DocumentPage& page, double bandHeightMm, double fromY)
{
    // Counts horizontal lines at or below fromY that are longer than 50 mm. Full-width band memos
    // are about 80 mm wide, so their frame lines are counted and shorter lines are not. Each row
    // draws a top and a bottom line, so four rows give 8 lines and return 4.
    int n = 0;
    for (const DrawItem& item : page.items)
        if (item.kind == DrawItem::Kind::Line && item.from.y() == item.to.y() &&
            item.from.y() >= fromY - 0.001 && item.to.x() - item.from.x() > 50)
            ++n;
    Q_UNUSED(bandHeightMm)
    return n / 2; // top and bottom of each row
}

} // namespace

// The slots are grouped by the area they cover, in the order QTest runs them.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    // files
    void roundTrip_keepsUnknownPartsAndValues();
    void numbers_decimalPointOrComma_data();
    void numbers_decimalPointOrComma();
    void text_eachAttribute_data();
    void text_eachAttribute();
    void picture_embeddedAfterAHeader_isFound();
    void badFile_givesNamedError_data();
    void badFile_givesNamedError();
    void loadTemplate_missingFile_saysSo();

    // formats and expressions
    void formatNumber_data();
    void formatNumber();
    void formatFloat_data();
    void formatFloat();
    void formatDateTime_data();
    void formatDateTime();
    void displayText_data();
    void displayText();
    void expandText_data();
    void expandText();

    // layout
    void layout_stacksBandsByKind();
    void layout_breaksPagesAboveThePageFooter();
    void layout_padRows_data();
    void layout_padRows();
    void layout_rowCountWithoutDataSource();
    void layout_sumRunsOverPrintedRows();
    void layout_copies();
    void layout_bandsThatCannotFit_areRefused();
    void layout_unknownObject_isSkippedWithANotice();
    void layout_dataFieldAndNamedPicture();
    void layout_itemsKnowTheirObjectAndRow();
    void frame_sides_data();
    void frame_sides();

    // painting
    void paint_rotatedText_runsDownThePage();
    void paint_usesTheDeviceResolution();

    // what does not fit
    void fit_data();
    void fit();
    void fit_exactBoxFits_measuredAsPainted();
    void findOverflows_namesObjectRowAndPage();
    void fitText_shrinksToTheFloorOrWraps_data();
    void fitText_shrinksToTheFloorOrWraps();
    void pageSum_carriedForwardOnEveryPageButTheLast();
    void fieldCaption_isTheColumnCaptionOrTheLabelBeside();
};

// Reads a template full of parts the reader does not interpret, writes it, and reads it again. It
// checks that the two reads are equal, what was understood, and that the unknown parts come back
// word for word.
void TestReport::roundTrip_keepsUnknownPartsAndValues()
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.0" PrintOptions.Copies="2" ScriptText.Text="begin ShowMessage('x') end." Odd="1">
  <Datasets><item DataSet="frxDsMain" DataSetName="frxDsMain"/></Datasets>
  <TfrxDataPage Name="Data" Height="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="218" PaperHeight="130" PaperSize="256" LeftMargin="5,5"
      RightMargin="5" TopMargin="5" BottomMargin="5" Columns="1">
    <TfrxReportTitle Name="Title" Left="0" Top="18,89763779" Width="786,14" Height="40" Stretched="True">
      <TfrxMemoView Name="A" Left="13,22834646" Top="0" Width="100" Height="20" Font.Name="黑体" Font.Height="-16"
          Font.Style="5" Font.Color="255" HAlign="haCenter" VAlign="vaBottom" Rotation="90" GapX="3" Frame.Typ="9"
          Frame.Width="2" DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n" Highlight.Font.Color="12"
          Text="第一行&#13;&#10;第二行"><Formats><item/></Formats></TfrxMemoView>
      <TfrxBarCodeView Name="Code" Left="0" Top="0" Width="10" Height="10" Text="123"/>
      <TfrxLineView Name="L" Left="0" Top="0" Width="0" Height="30" Frame.Style="fsDash" Frame.Color="16711680"/>
      <TfrxShapeView Name="S" Left="0" Top="0" Width="30" Height="30" Shape="skEllipse" Color="65280"/>
    </TfrxReportTitle>
    <TfrxGroupHeader Name="G" Condition="x"/>
  </TfrxReportPage>
</TfrxReport>)";
    const auto first = ReadTemplate(xml, "r.fr3");
    QVERIFY2(first.ok(), qPrintable(first.error()));
    const QByteArray written = WriteTemplate(*first);
    const auto second = ReadTemplate(written, "r.fr3");
    QVERIFY2(second.ok(), qPrintable(second.error()));
    // Equal reads before and after writing show that writing loses nothing the reader keeps.
    QVERIFY(*first == *second);

    // what was understood
    const ReportTemplate& t = *second;
    QCOMPARE(t.copies, 2);
    QCOMPARE(t.pages.size(), 1);
    // The margin was written with a decimal comma, "5,5".
    QCOMPARE(t.pages[0].leftMargin, 5.5);
    const ReportBand& title = t.pages[0].bands[0];
    QCOMPARE(title.kind, BandKind::ReportTitle);
    QCOMPARE(title.geometry.top(), 18.89763779);
    const ReportObject& memo = title.objects[0];
    QCOMPARE(memo.geometry.left(), 13.22834646);
    // The character references for CR and LF in the attribute come back as a real CR LF line
    // break.
    QCOMPARE(memo.text, QStringLiteral("第一行\r\n第二行"));
    QCOMPARE(memo.font.name, QStringLiteral("黑体"));
    QCOMPARE(memo.font.pointSize(), 12.0);
    // Font.Style 5 is read as bold plus underline, and Frame.Typ 9 below as the left and bottom
    // sides, which are sides 1 and 8 in frame_sides.
    QCOMPARE(memo.font.style, FontBold | FontUnderline);
    QCOMPARE(memo.hAlign, HAlign::Center);
    QCOMPARE(memo.vAlign, VAlign::Bottom);
    QCOMPARE(memo.rotation, 90);
    QCOMPARE(memo.frame.sides, FrameLeft | FrameBottom);
    QCOMPARE(memo.formatKind, FormatKind::Numeric);
    // The barcode, whose kind is not understood, is still kept as an object, like the group header
    // band below.
    QCOMPARE(title.objects[1].kind, ObjectKind::Unknown);
    QCOMPARE(title.objects[2].frame.style, LineStyle::Dash);
    QCOMPARE(title.objects[3].shape, ShapeKind::Ellipse);
    QCOMPARE(t.pages[0].bands[1].kind, BandKind::Unknown);

    // what was kept as it stood
    for (const char* kept :
         {"ScriptText.Text=\"begin ShowMessage('x') end.\"", "Odd=\"1\"", "<Datasets>", "<TfrxDataPage",
          "Columns=\"1\"", "Stretched=\"True\"", "Highlight.Font.Color=\"12\"", "<Formats>",
          "<TfrxBarCodeView", "<TfrxGroupHeader Name=\"G\" Condition=\"x\""})
        QVERIFY2(written.contains(kept), kept);

    // a changed value is written and read back
    ReportTemplate changed = *second;
    // Changing a single text makes the templates differ, and the changed value survives writing
    // and reading back.
    changed.pages[0].bands[0].objects[0].text = QStringLiteral("新");
    QVERIFY(*ReadTemplate(WriteTemplate(changed), "r.fr3") == changed);
    QVERIFY(!(changed == *second));
}

// Lengths may use a decimal point or a comma, may be negative, and may carry blanks around them.
void TestReport::numbers_decimalPointOrComma_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "13.22834646" << 13.22834646;
    QTest::newRow("comma") << "13,22834646" << 13.22834646;
    QTest::newRow("whole") << "40" << 40.0;
    QTest::newRow("negative comma") << "-1,5" << -1.5;
    QTest::newRow("blanks around") << " 7.5 " << 7.5;
}

void TestReport::numbers_decimalPointOrComma()
{
    QFETCH(QString, written);
    QFETCH(double, value);
    // The same written number is placed into both Left and Top through the two %1 placeholders.
    const auto t = ReadTemplate(
        reportXml(QStringLiteral(R"(<TfrxMasterData Name="B" Left="0" Top="0" Width="10" Height="10">
        <TfrxMemoView Name="M" Left="%1" Top="%1" Width="10" Height="10"/></TfrxMasterData>)")
                      .arg(written)),
        "n.fr3");
    QVERIFY2(t.ok(), qPrintable(t.error()));
    const QRectF g = t->pages[0].bands[0].objects[0].geometry;
    QCOMPARE(g.left(), value);
    QCOMPARE(g.top(), value);
}

// A memo's text can come from any of three attributes. Memo.UTF8 holds the UTF-8 bytes of the
// text, one character per byte. Reading and writing remember which attribute was used.
void TestReport::text_eachAttribute_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("kind");
    const QString text = QStringLiteral("收款 A&B");
    QTest::newRow("Text") << "Text" << text << int(TextAttribute::Text);
    QTest::newRow("Memo.UTF8W") << "Memo.UTF8W" << text << int(TextAttribute::MemoUtf8W);
    // one character per byte of UTF-8
    QTest::newRow("Memo.UTF8") << "Memo.UTF8" << QString::fromLatin1(text.toUtf8())
                               << int(TextAttribute::MemoUtf8);
}

void TestReport::text_eachAttribute()
{
    QFETCH(QString, attribute);
    QFETCH(QString, written);
    QFETCH(int, kind);
    const QByteArray xml =
        reportXml(QStringLiteral(R"(<TfrxMasterData Name="B" Left="0" Top="0" Width="10" Height="10">
        <TfrxMemoView Name="M" Left="0" Top="0" Width="10" Height="10" %1="%2"/></TfrxMasterData>)")
                      .arg(attribute, written.toHtmlEscaped()));
    const ReportTemplate t = load(xml);
    QCOMPARE(t.pages.value(0).bands.value(0).objects.value(0).text, QStringLiteral("收款 A&B"));
    const QByteArray back = WriteTemplate(t);
    // The text is written back under the attribute it came from, and textAttribute records which
    // one that was.
    QVERIFY(back.contains(attribute.toUtf8() + "=\""));
    const ReportTemplate again = load(back);
    QCOMPARE(int(again.pages[0].bands[0].objects[0].textAttribute), kind);
    QVERIFY(again == t);
}

// A PNG stored behind an 11-byte header in hex PropData is found and kept as the bare PNG bytes.
// Those bytes survive a round trip and still decode to a 4 × 3 image.
void TestReport::picture_embeddedAfterAHeader_isFound()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The header and the PNG are hex-encoded together, which is the form the attribute holds.
    const QByteArray propData = (QByteArray("\x0ATPngObject", 11) + png).toHex();
    const ReportTemplate t =
        load(reportXml(QStringLiteral(R"(<TfrxMasterData Name="B" Left="0" Top="0" Width="10" Height="10">
        <TfrxPictureView Name="P" Left="0" Top="0" Width="40" Height="30" Picture.PropData="%1"/></TfrxMasterData>)")
                           .arg(QString::fromLatin1(propData))));
    const ReportObject& picture = t.pages.value(0).bands.value(0).objects.value(0);
    QCOMPARE(picture.picture, png);
    QVERIFY(load(WriteTemplate(t)) == t);
    const QImage decoded = QImage::fromData(picture.picture);
    QCOMPARE(decoded.size(), QSize(4, 3));
}

// Each row gives broken bytes and a fragment that the error must contain, after the prefix that
// names the file.
void TestReport::badFile_givesNamedError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good = reportXml(band("TfrxMasterData", "B", 10, "x"));
    QTest::newRow("empty") << QByteArray() << "文件是空的";
    QTest::newRow("not XML") << QByteArray("PK\x03\x04 this is a zip") << "不是有效的 XML";
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff", 4) << "不是有效的 XML";
    // Qt's reader lets a control character through in a name; saved again, no reader would open it.
    QTest::newRow("control character in an attribute name")
        << QByteArray(good).replace("Name=\"B\"", QByteArray("Na\x01me=\"B\"")) << "不是有效的 XML";
    // The first half of a valid template stops mid-element, so the reader reports it as
    // incomplete.
    QTest::newRow("truncated") << good.left(good.size() / 2) << "文件不完整";
    QTest::newRow("not a report") << QByteArray("<html><body/></html>") << "不是收据模板";
    QTest::newRow("no page") << QByteArray("<TfrxReport Version=\"4.0\"/>") << "没有报表页";
    // The page attributes add PaperWidth="0", and the replace removes the original width of 100,
    // leaving only the zero.
    QTest::newRow("paper of zero size")
        << reportXml({}, "PaperWidth=\"0\"").replace("PaperWidth=\"100\" ", "") << "纸张大小";
    // A 95 mm left margin plus the 10 mm right margin is more than the 100 mm page.
    QTest::newRow("margins eat the page")
        << reportXml({}).replace("LeftMargin=\"10\"", "LeftMargin=\"95\"") << "页边距";
    QTest::newRow("negative margin") << reportXml({}).replace("TopMargin=\"10\"", "TopMargin=\"-3\"")
                                     << "页边距";
    QTest::newRow("paper kilometres long")
        << reportXml({}).replace("PaperHeight=\"100\"", "PaperHeight=\"1e9\"") << "PaperHeight";
    // An 81 mm band cannot fit the 80 mm body, and the error names the band.
    QTest::newRow("band taller than the page")
        << reportXml(band("TfrxMasterData", "Tall", 81, "x")) << "Tall";
    QTest::newRow("a million padding rows")
        << reportXml(band("TfrxMasterData", "B", 5, "x", "PadRows=\"1000000\"")) << "固定行数 1000000";
    QTest::newRow("a billion rows") << reportXml(
                                           band("TfrxMasterData", "B", 5, "x", "RowCount=\"1000000000\""))
                                    << "行数";
    // The replace hits both the band and its memo, since both carry this attribute run. The error
    // quotes the bad value, abc.
    QTest::newRow("position not a number")
        << reportXml(
               band("TfrxMasterData", "B", 5, "x")
                   .replace("Left=\"0\" Top=\"0\" Width=\"302\" H", "Left=\"abc\" Top=\"0\" Width=\"302\" H"))
        << "“abc”";
    // Every Width="302" becomes inf, in the band and in the memo.
    QTest::newRow("size not finite")
        << reportXml(band("TfrxMasterData", "B", 5, "x").replace("Width=\"302\"", "Width=\"inf\""))
        << "Width";
    // A -5 mm height is refused as negative.
    QTest::newRow("negative band height") << reportXml(band("TfrxMasterData", "B", -5, "x")) << "负数";
    // Twenty open elements with no ends are reported as incomplete, while a hundred properly
    // closed levels below are refused for nesting depth.
    QByteArray deep = "<TfrxReport>";
    for (int i = 0; i < 20; ++i)
        deep += "<a>";
    QTest::newRow("nested without end") << deep << "文件不完整";
    QByteArray nested = "<TfrxReport>";
    for (int i = 0; i < 100; ++i)
        nested += "<a>";
    for (int i = 0; i < 100; ++i)
        nested += "</a>";
    nested += "</TfrxReport>";
    QTest::newRow("nested too deep") << nested << "嵌套";
}

// Every failure begins with the same sentence naming the file, so the user sees which template
// could not be opened.
void TestReport::badFile_givesNamedError()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const auto t = ReadTemplate(bytes, QStringLiteral("坏模板.fr3"));
    QVERIFY(!t.ok());
    QVERIFY2(t.error().startsWith(QStringLiteral("收据模板无法打开: 坏模板.fr3")), qPrintable(t.error()));
    QVERIFY2(t.error().contains(reason), qPrintable(t.error()));
}

// A missing file gets one exact message with the file name. A file written from a valid template
// then loads.
void TestReport::loadTemplate_missingFile_saysSo()
{
    QTemporaryDir dir;
    const auto t = LoadTemplate(dir.filePath(QStringLiteral("无.fr3")));
    QVERIFY(!t.ok());
    QCOMPARE(t.error(), QStringLiteral("收据模板无法打开: 无.fr3（文件不存在）"));

    QFile file(dir.filePath("ok.fr3"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reportXml(band("TfrxMasterData", "B", 10, "x")));
    file.close();
    QVERIFY(LoadTemplate(file.fileName()).ok());
}

// The printf-style patterns round half up on the double's own value. 0.125 is exact in binary and
// becomes 0.13, while the stored 2.675 lies below the half and becomes 2.67. %n adds thousands
// grouping, %d rounds to a whole number, and %g gives the shortest form.
void TestReport::formatNumber_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("%2.2f") << "%2.2f" << 1234.5 << "1234.50";
    QTest::newRow("%2.2n grouping") << "%2.2n" << 1234.5 << "1,234.50";
    QTest::newRow("%2.2n millions") << "%2.2n" << 1234567.891 << "1,234,567.89";
    QTest::newRow("%2.2n small") << "%2.2n" << 5.0 << "5.00";
    QTest::newRow("%2.2n negative") << "%2.2n" << -1234.5 << "-1,234.50";
    QTest::newRow("%2.2f half up") << "%2.2f" << 0.125 << "0.13";
    QTest::newRow("%2.2f binary below half") << "%2.2f" << 2.675 << "2.67";
    // Rounding 9.996 carries into the units: 10.00.
    QTest::newRow("%2.2f carries") << "%2.2f" << 9.996 << "10.00";
    QTest::newRow("%d") << "%d" << 42.0 << "42";
    QTest::newRow("%d rounds") << "%d" << 2.5 << "3";
    QTest::newRow("%g shortest") << "%g" << 1234.5 << "1234.5";
    QTest::newRow("%g whole") << "%g" << 80.0 << "80";
    // A width of 8 pads on the left: five spaces plus "3.1".
    QTest::newRow("%8.1f width") << "%8.1f" << 3.14 << "     3.1";
    // Text around the pattern is kept as it stands.
    QTest::newRow("text around") << "合计 %2.2n 元" << 10.0 << "合计 10.00 元";
}

void TestReport::formatNumber()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatNumber(pattern, value), text);
}

// In picture patterns, 0 is a required digit, # an optional one, and the comma groups thousands.
// Sections split by ";" cover positive, negative and zero values. Text before and after the
// pattern is kept.
void TestReport::formatFloat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.00") << "0.00" << 1234.5 << "1234.50";
    QTest::newRow("#,##0.00") << "#,##0.00" << 1234567.5 << "1,234,567.50";
    QTest::newRow("#,##0.00 small") << "#,##0.00" << 0.5 << "0.50";
    QTest::newRow("#.## drops zeros") << "#.##" << 12.5 << "12.5";
    QTest::newRow("0.0# optional second") << "0.0#" << 3.0 << "3.0";
    QTest::newRow("0 rounds half up") << "0" << 2.5 << "3";
    QTest::newRow("negative") << "0.00" << -3.456 << "-3.46";
    // -0.001 rounds to zero and shows no minus sign.
    QTest::newRow("negative rounds to zero") << "0.00" << -0.001 << "0.00";
    QTest::newRow("000 pads") << "000" << 7.0 << "007";
    QTest::newRow("prefix and suffix") << "￥#,##0.00元" << 1000.0 << "￥1,000.00元";
    // The negative section formats the absolute value, so -5 becomes (5.00).
    QTest::newRow("sections negative") << "0.00;(0.00)" << -5.0 << "(5.00)";
    QTest::newRow("sections zero") << "0.00;-0.00;无" << 0.0 << "无";
}

void TestReport::formatFloat()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(FormatFloat(pattern, value), text);
}

// Every row formats 2015-09-13 08:05:07, so single-digit parts show whether they are padded.
void TestReport::formatDateTime_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("receipt date") << "yyyy 年 MM 月 dd 日"
                                  << "2015 年 09 月 13 日";
    QTest::newRow("short forms") << "yy-m-d"
                                 << "15-9-13";
    // The first mm follows no hour and is the month, 09; the second follows hh and is the minutes,
    // 05.
    QTest::newRow("mm after hh is minutes") << "yyyy-mm-dd hh:mm:ss"
                                            << "2015-09-13 08:05:07";
    // Text between h and mm still leaves mm meaning minutes.
    QTest::newRow("mm after h with text between") << "h时mm分"
                                                  << "8时05分";
    QTest::newRow("n is minutes") << "h:n:s"
                                  << "8:5:7";
    QTest::newRow("letters in either case") << "YYYY/MM/DD HH:NN"
                                            << "2015/09/13 08:05";
    // Text in single or double quotes is printed as written, so the quoted m is a letter and not
    // the month.
    QTest::newRow("quoted text") << "yyyy'年'\"m\""
                                 << "2015年m";
    // Letters that are no part of the pattern, such as "at", are printed unchanged.
    QTest::newRow("other letters as they stand") << "第 d 天 at"
                                                 << "第 13 天 at";
}

void TestReport::formatDateTime()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(FormatDateTime(pattern, QDateTime(QDate(2015, 9, 13), QTime(8, 5, 7))), text);
}

// DisplayText formats a value by kind. Text that reads as a number or a date is formatted, other
// text is shown unchanged, and the Text kind with no format shows the shortest number.
void TestReport::displayText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const int num = int(FormatKind::Numeric), date = int(FormatKind::DateTime), text = int(FormatKind::Text);
    QTest::newRow("number") << QVariant(1234.5) << num << "%2.2n"
                            << "1,234.50";
    // A number held as text is parsed before the pattern applies.
    QTest::newRow("number as text") << QVariant("1234.5") << num << "%2.2f"
                                    << "1234.50";
    // A Numeric kind accepts picture patterns such as 0.00 as well as the % ones.
    QTest::newRow("float pattern") << QVariant(3.0) << num << "0.00"
                                   << "3.00";
    QTest::newRow("text not a number") << QVariant("另议") << num << "%2.2n"
                                       << "另议";
    QTest::newRow("empty text") << QVariant("") << num << "%2.2n"
                                << "";
    QTest::newRow("date-time text") << QVariant("2015-09-13 10:24:00") << date << "yyyy 年 MM 月 dd 日"
                                    << "2015 年 09 月 13 日";
    QTest::newRow("date-time value") << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4))) << date << "hh:mm"
                                     << "03:04";
    QTest::newRow("text not a date") << QVariant("明天") << date << "yyyy"
                                     << "明天";
    QTest::newRow("no format: whole number") << QVariant(80.0) << text << ""
                                             << "80";
    QTest::newRow("no format: fraction") << QVariant(0.1) << text << ""
                                         << "0.1";
    QTest::newRow("no format: integer") << QVariant(7) << text << ""
                                        << "7";
}

void TestReport::displayText()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(DisplayText(value, FormatKind(kind), format), text);
}

// Brackets hold expressions: a data-set column, quoted or in angle brackets with letter case
// ignored; line and page counters; date and time; the copy name; FormatFloat, FormatDateTime and
// SUM. Anything not understood expands to nothing and is added, with its brackets, to the
// unrecognised set.
void TestReport::expandText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<QStringList>("unknown");
    QTest::newRow("column quoted") << "NO.[frxDsMain.\"ReceiptNO\"]"
                                   << "NO.SK001" << QStringList{};
    QTest::newRow("column letter case ignored") << "[FRXDSMAIN.\"receiptno\"]"
                                                << "SK001" << QStringList{};
    QTest::newRow("column unquoted in brackets") << "[<frxDsMain.PayUnit>]"
                                                 << "明远" << QStringList{};
    // The current row is index 1 of frxDsDetail, which is 纸, and Line# comes from context.line,
    // which is 2.
    QTest::newRow("current detail row") << "[frxDsDetail.\"Product\"]/[Line#]"
                                        << "纸/2" << QStringList{};
    QTest::newRow("pages") << "第[Page#]页 共[TotalPages#]页"
                           << "第3页 共5页" << QStringList{};
    QTest::newRow("date") << "[Date]"
                          << "2015-09-13" << QStringList{};
    QTest::newRow("time") << "[Time]"
                          << "10:24:00" << QStringList{};
    QTest::newRow("copy name") << "[CopyName]联"
                               << "客户联" << QStringList{};
    QTest::newRow("FormatFloat") << "[FormatFloat('#,##0.00', <frxDsMain.\"TotalMoney\">)]"
                                 << "12,345.60" << QStringList{};
    QTest::newRow("FormatDateTime") << "[FormatDateTime('yyyy 年 MM 月 dd 日', <frxDsMain.\"ReceiptDate\">)]"
                                    << "2015 年 09 月 13 日" << QStringList{};
    QTest::newRow("FormatDateTime of Date") << "[FormatDateTime('yyyy', <Date>)]"
                                            << "2015" << QStringList{};
    // SUM covers the rows done so far. rowsDone holds 2 for frxDsDetail, so 10 + 20 = 30, and the
    // third row, 40, is left out.
    QTest::newRow("SUM of rows printed so far") << "[SUM(<frxDsDetail.\"SubTotal\">)]"
                                                << "30" << QStringList{};
    QTest::newRow("SUM with a band name") << "[SUM(<frxDsDetail.\"SubTotal\">,MasterData1)]"
                                          << "30" << QStringList{};
    // A doubled quote inside the quoted pattern is one quote, giving the pattern 0.0' m'. The
    // quoted " m" then prints after 5.0.
    QTest::newRow("quoted text in a pattern") << "[FormatFloat('0.0'' m''', 5)]"
                                              << "5.0 m" << QStringList{};
    // An opening bracket with no close is printed as plain text and is not reported.
    QTest::newRow("unclosed bracket printed") << "a[b"
                                              << "a[b" << QStringList{};
    QTest::newRow("unknown column") << "x[frxDsMain.\"Nope\"]y"
                                    << "xy" << QStringList{"[frxDsMain.\"Nope\"]"};
    QTest::newRow("unknown data source") << "[frxDsOther.\"A\"]"
                                         << "" << QStringList{"[frxDsOther.\"A\"]"};
    // An unknown call is reported and left out, and nothing runs in its place.
    QTest::newRow("script is not run") << "[ShowMessage('x')]"
                                       << "" << QStringList{"[ShowMessage('x')]"};
    QTest::newRow("garbage") << "[1 +]"
                             << "" << QStringList{"[1 +]"};
    // For depth 2 this builds FormatFloat('0.0', FormatFloat('0.0', 5)).
    const auto nested = [](int depth) {
        return QStringLiteral("FormatFloat('0.0', ").repeated(depth) + '5' + QString(')').repeated(depth);
    };
    // Sixteen nested calls are still evaluated; at seventeen the whole expression is reported as
    // unknown.
    QTest::newRow("calls nested sixteen deep") << '[' + nested(16) + ']' << "5.0" << QStringList{};
    // Deeper nesting would take the stack (and time) of a template only its size bounds.
    QTest::newRow("calls nested deeper are not understood")
        << '[' + nested(17) + ']' << "" << QStringList{'[' + nested(17) + ']'};
    QTest::newRow("calls nested a hundred thousand deep")
        << '[' + nested(100000) + ']' << "" << QStringList{'[' + nested(100000) + ']'};
}

void TestReport::expandText()
{
    QFETCH(QString, text);
    QFETCH(QString, expanded);
    QFETCH(QStringList, unknown);
    ReportData data;
    ReportDataSet main({"ReceiptNO", "PayUnit", "TotalMoney", "ReceiptDate"});
    main.addRow({"SK001", QStringLiteral("明远"), 12345.6, "2015-09-13 10:24:00"});
    data.setDataSet("frxDsMain", main);
    ReportDataSet detail({"Product", "SubTotal"});
    detail.addRow({QStringLiteral("笔"), 10.0});
    detail.addRow({QStringLiteral("纸"), 20.0});
    detail.addRow({QStringLiteral("夹"), 40.0});
    data.setDataSet("frxDsDetail", detail);
    ExpressionContext context;
    context.data = &data;
    context.currentDataSet = "frxDsDetail";
    // currentRow is a zero-based index, while line is the number printed for [Line#].
    context.currentRow = 1;
    context.line = 2;
    // rowsDone is keyed by the lower-case data-set name.
    context.rowsDone.insert("frxdsdetail", 2);
    context.page = 3;
    context.totalPages = 5;
    context.copyName = QStringLiteral("客户");
    context.now = QDateTime(QDate(2015, 9, 13), QTime(10, 24));
    QSet<QString> unrecognised;
    QCOMPARE(ExpandText(text, context, FormatKind::Text, {}, &unrecognised), expanded);
    // Every data row expects at most one unknown expression, so turning the set into a list leaves
    // no order to vary.
    QStringList got(unrecognised.begin(), unrecognised.end());
    QCOMPARE(got, unknown);
}

// The bands are written in reverse order, all with Top 0, yet the page prints them by kind: title,
// page header, header, data rows, footer, summary, and the page footer at the bottom.
void TestReport::layout_stacksBandsByKind()
{
    // written in an order unlike the printed one, with designer positions that mislead
    const ReportTemplate t =
        load(reportXml(band("TfrxPageFooter", "PF", 5, "pagefooter") +
                       band("TfrxReportSummary", "S", 5, "summary") + band("TfrxFooter", "F", 5, "footer") +
                       band("TfrxMasterData", "D", 5, "[frxDsDetail.\"Name\"]", "DataSet=\"frxDsDetail\"") +
                       band("TfrxHeader", "H", 5, "header") + band("TfrxPageHeader", "PH", 5, "pageheader") +
                       band("TfrxReportTitle", "T", 5, "title")));
    ReportData data;
    data.setDataSet("frxDsDetail", rows("Name", 2));
    const auto doc = LayoutReport(t, data);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QCOMPARE(doc->pages.size(), 1);
    const DocumentPage& page = doc->pages[0];
    QCOMPARE(textsOf(page),
             (QStringList{"title", "pageheader", "header", "R1", "R2", "footer", "summary", "pagefooter"}));
    // The title's text begins at the 10 mm top margin plus the memo's 2-pixel gap.
    QCOMPARE(textItem(page, "title")->rect.top(), 10 + 2 / kPxPerMm); // top margin + gap
    // the page footer ends on the bottom margin
    const DrawItem* footer = textItem(page, "pagefooter");
    // The page footer's text plus its gap ends at 90 mm, the 100 mm page less the bottom margin.
    QVERIFY(qAbs(footer->rect.bottom() + 2 / kPxPerMm - 90) < 0.01);
    QCOMPARE(page.sizeMm, QSizeF(100, 100));
    QVERIFY(doc->notices.isEmpty());
}

void TestReport::layout_breaksPagesAboveThePageFooter()
{
    // body 80 mm: title 10 + page header 10 + header 10 + page footer 10 leaves 40 mm = 4 rows on page 1;
    // later pages: page header 10 + header again 10 + footer 10 leave 50 mm = 5 rows
    const ReportTemplate t = load(
        reportXml(band("TfrxReportTitle", "T", 10, "title") +
                  band("TfrxPageHeader", "PH", 10, "ph[Page#]/[TotalPages#]") +
                  band("TfrxHeader", "H", 10, "header", "ReprintOnNewPage=\"True\"") +
                  band("TfrxMasterData", "D", 10, "[frxDsDetail.\"Name\"]", "DataSetName=\"frxDsDetail\"") +
                  band("TfrxFooter", "F", 10, "footer") + band("TfrxPageFooter", "PF", 10, "pf[Page#]")));
    ReportData data;
    data.setDataSet("frxDsDetail", rows("Name", 10));
    const auto doc = LayoutReport(t, data);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    // Ten rows split 4, 5 and 1 over three pages, so TotalPages# is 3 on each page.
    QCOMPARE(doc->pages.size(), 3);
    QCOMPARE(textsOf(doc->pages[0]),
             (QStringList{"title", "ph1/3", "header", "R1", "R2", "R3", "R4", "pf1"}));
    QCOMPARE(textsOf(doc->pages[1]), (QStringList{"ph2/3", "header", "R5", "R6", "R7", "R8", "R9", "pf2"}));
    // The header is printed again on each page because of ReprintOnNewPage. The footer follows
    // only the last row.
    QCOMPARE(textsOf(doc->pages[2]), (QStringList{"ph3/3", "header", "R10", "footer", "pf3"}));
    // nothing drawn below the page footer's top except the footer itself
    for (const DocumentPage& page : doc->pages)
        for (const DrawItem& item : page.items)
            if (item.kind == DrawItem::Kind::Text && !item.text.startsWith("pf"))
                QVERIFY(item.rect.bottom() <= 80 + 0.01);
}

// PadRows fixes the number of rows on each page and fills the gap with empty, framed rows. Ten
// lines with eight rows fill page 1 and put two lines plus six empty rows on page 2. PadRows 0
// prints only the rows there are.
void TestReport::layout_padRows_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("padRows");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::addColumn<QList<int>>("filledPerPage");
    QTest::newRow("no lines: one page of empty rows") << 0 << 4 << QList<int>{4} << QList<int>{0};
    QTest::newRow("fewer lines than rows") << 3 << 4 << QList<int>{4} << QList<int>{3};
    QTest::newRow("exactly full") << 4 << 4 << QList<int>{4} << QList<int>{4};
    QTest::newRow("one more: second page") << 5 << 4 << QList<int>{4, 4} << QList<int>{4, 1};
    QTest::newRow("ten lines, eight rows") << 10 << 8 << QList<int>{8, 8} << QList<int>{8, 2};
    QTest::newRow("adaptive: as many as there are") << 3 << 0 << QList<int>{3} << QList<int>{3};
}

void TestReport::layout_padRows()
{
    QFETCH(int, rowCount);
    QFETCH(int, padRows);
    QFETCH(QList<int>, rowsPerPage);
    QFETCH(QList<int>, filledPerPage);
    // 5 mm rows: 16 fit on a page, so only PadRows breaks pages here
    const ReportTemplate t =
        load(reportXml(band("TfrxMasterData", "D", 5, "[frxDsDetail.\"Name\"]",
                            QStringLiteral("DataSetName=\"frxDsDetail\" PadRows=\"%1\"").arg(padRows)) +
                       band("TfrxFooter", "F", 5, "footer")));
    ReportData data;
    data.setDataSet("frxDsDetail", rows("Name", rowCount));
    const auto doc = LayoutReport(t, data);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QCOMPARE(doc->pages.size(), rowsPerPage.size());
    for (int p = 0; p < rowsPerPage.size(); ++p) {
        const DocumentPage& page = doc->pages[p];
        QStringList texts = textsOf(page);
        // The footer's text is removed so that only the filled rows are counted.
        texts.removeAll("footer");
        QCOMPARE(texts.size(), filledPerPage[p]);
        // every row, filled or empty, is ruled: the band's memo frame is drawn once per row,
        // plus the footer on the last page
        const int frames = rowFrames(page, 5, 0) - (p + 1 == rowsPerPage.size() ? 1 : 0);
        QCOMPARE(frames, rowsPerPage[p]);
    }
    QVERIFY(textItem(doc->pages.last(), "footer"));
}

// RowCount prints the band three times with no data set, with Line# counting 1 to 3.
void TestReport::layout_rowCountWithoutDataSource()
{
    const ReportTemplate t = load(reportXml(band("TfrxMasterData", "D", 5, "行[Line#]", "RowCount=\"3\"")));
    const auto doc = LayoutReport(t, ReportData{});
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QCOMPARE(textsOf(doc->pages[0]), (QStringList{"行1", "行2", "行3"}));
}

// SUM in a data row is the running total of the rows printed so far (1.5, 4.5, 9). In the footer
// it covers all three rows.
void TestReport::layout_sumRunsOverPrintedRows()
{
    const ReportTemplate t = load(reportXml(
        band("TfrxMasterData", "D", 5, "[SUM(<frxDsDetail.\"SubTotal\">)]", "DataSetName=\"frxDsDetail\"") +
        band("TfrxFooter", "F", 5, "合计[SUM(<frxDsDetail.\"SubTotal\">)]")));
    ReportData data;
    data.setDataSet("frxDsDetail", rows("Name", 3)); // 1.5, 3, 4.5
    const auto doc = LayoutReport(t, data);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QCOMPARE(textsOf(doc->pages[0]), (QStringList{"1.5", "4.5", "9", "合计9"}));
}

// PrintOptions.Copies repeats the whole report. Copy names, when given, set the number of copies
// instead. Page numbers start again with each copy, and the copy name is empty when no names are
// given.
void TestReport::layout_copies()
{
    const QByteArray xml =
        reportXml(band("TfrxReportTitle", "T", 10, "[CopyName]第[Page#]页"), {}, "PrintOptions.Copies=\"2\"");
    const ReportTemplate t = load(xml);
    auto doc = LayoutReport(t, ReportData{});
    QVERIFY(doc.ok());
    QCOMPARE(doc->pages.size(), 2);
    QCOMPARE(textsOf(doc->pages[1]), QStringList{"第1页"});

    LayoutOptions named;
    named.copyNames = QStringList{"存根", "客户", "财务"};
    doc = LayoutReport(t, ReportData{}, named);
    QVERIFY(doc.ok());
    QCOMPARE(doc->pages.size(), 3);
    QCOMPARE(textsOf(doc->pages[2]), QStringList{"财务第1页"});

    LayoutOptions once;
    once.repeatCopies = false;
    // With repeatCopies off, a single copy is laid out whatever the template asks for.
    QCOMPARE(LayoutReport(t, ReportData{}, once)->pages.size(), 1);

    // 999 copies are cut to kMaxCopies, and a notice quotes the requested count.
    const auto many =
        LayoutReport(load(QByteArray(xml).replace("Copies=\"2\"", "Copies=\"999\"")), ReportData{});
    QVERIFY(many.ok());
    QCOMPARE(many->pages.size(), kMaxCopies);
    QVERIFY(many->notices.join('\n').contains(QStringLiteral("份数 999")));
}

// The page header, header and row fit the page one at a time, but together they need 40 + 30 + 20
// = 90 mm of the 80 mm body, so no row can ever be placed. The refusal names the data band D.
void TestReport::layout_bandsThatCannotFit_areRefused()
{
    // each band fits the page alone, but page header + header + row do not fit together
    const ReportTemplate t = load(
        reportXml(band("TfrxPageHeader", "PH", 40, "ph") +
                  band("TfrxHeader", "H", 30, "h", "ReprintOnNewPage=\"True\"") +
                  band("TfrxMasterData", "D", 20, "[frxDsDetail.\"Name\"]", "DataSetName=\"frxDsDetail\"")));
    QVERIFY(!t.pages.isEmpty());
    ReportData data;
    data.setDataSet("frxDsDetail", rows("Name", 100000));
    const auto doc = LayoutReport(t, data);
    QVERIFY(!doc.ok());
    QVERIFY2(doc.error().contains("“D”"), qPrintable(doc.error()));

    // fitting rows of an endless data source stop at the page limit instead of eating memory
    const ReportTemplate small = load(
        reportXml(band("TfrxMasterData", "D", 40, "[frxDsDetail.\"Name\"]", "DataSetName=\"frxDsDetail\"")));
    data.setDataSet("frxDsDetail", rows("Name", 2 * kMaxDocumentPages + 2));
    const auto big = LayoutReport(small, data);
    QVERIFY(!big.ok());
    QVERIFY2(big.error().contains(QString::number(kMaxDocumentPages)), qPrintable(big.error()));
}

// The barcode is skipped and the unknown expression expands to nothing; each gets a notice. The
// expected list puts the expression notice first, although the barcode comes first in the band.
void TestReport::layout_unknownObject_isSkippedWithANotice()
{
    const ReportTemplate t =
        load(reportXml(R"(<TfrxReportTitle Name="T" Left="0" Top="0" Width="300" Height="40">
        <TfrxBarCodeView Name="Bar" Left="0" Top="0" Width="10" Height="10"/>
        <TfrxMemoView Name="M" Left="0" Top="0" Width="100" Height="20" Text="[Nope]"/>
        </TfrxReportTitle>)"));
    const auto doc = LayoutReport(t, ReportData{});
    QVERIFY(doc.ok());
    QCOMPARE(doc->notices, (QStringList{QStringLiteral("模板表达式无法识别: [Nope]"),
                                        QStringLiteral("模板中的对象未打印: TfrxBarCodeView Bar")}));
}

// A memo with DataSetName and DataField takes its value from that column, matched regardless of
// letter case, and ignores its Text. A picture shows its own PNG unless ReportData holds an image
// under the picture's name.
void TestReport::layout_dataFieldAndNamedPicture()
{
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // Here PropData is the bare PNG in hex, with no header in front.
    const ReportTemplate t =
        load(reportXml(QStringLiteral(R"(<TfrxReportTitle Name="T" Left="0" Top="0" Width="300" Height="60">
        <TfrxPictureView Name="PicLogo" Left="0" Top="0" Width="80" Height="40" Picture.PropData="%1"/>
        <TfrxMemoView Name="M" Left="100" Top="0" Width="100" Height="20" DataSetName="frxDsMain" DataField="totalmoney"
            DisplayFormat.Kind="fkNumeric" DisplayFormat.FormatStr="%2.2n" Text="ignored"/>
        </TfrxReportTitle>)")
                           .arg(QString::fromLatin1(png.toHex()))));
    ReportData data;
    ReportDataSet main({"TotalMoney"});
    main.addRow({1234.5});
    data.setDataSet("frxDsMain", main);
    auto pictureOf = [](const ReportDocument& doc) {
        for (const DrawItem& item : doc.pages[0].items)
            if (item.kind == DrawItem::Kind::Image)
                return item.image;
        return QImage();
    };
    auto doc = LayoutReport(t, data);
    QVERIFY(doc.ok());
    QCOMPARE(textsOf(doc->pages[0]), QStringList{"1,234.50"});
    QCOMPARE(pictureOf(*doc).pixelColor(1, 1), QColor(Qt::red)); // the template's own picture

    QImage blue(8, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    data.setImage("piclogo", blue); // the logo of the print settings, name in any letter case
    doc = LayoutReport(t, data);
    QVERIFY(doc.ok());
    QCOMPARE(pictureOf(*doc).pixelColor(1, 1), QColor(Qt::blue));
}

// Frame.Typ is a set of sides: 1 is left, 2 right, 4 top and 8 bottom, so 5 is left and top. Each
// side becomes one line item.
void TestReport::frame_sides_data()
{
    QTest::addColumn<int>("sides");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << 0 << QStringList{};
    QTest::newRow("left") << 1 << QStringList{"left"};
    QTest::newRow("right") << 2 << QStringList{"right"};
    QTest::newRow("top") << 4 << QStringList{"top"};
    QTest::newRow("bottom") << 8 << QStringList{"bottom"};
    QTest::newRow("left and top") << 5 << QStringList{"left", "top"};
    QTest::newRow("all") << 15 << QStringList{"bottom", "left", "right", "top"};
}

void TestReport::frame_sides()
{
    QFETCH(int, sides);
    QFETCH(QStringList, lines);
    // 37.795… pixels are 10 mm and 18.897… pixels are 5 mm. Add the 10 mm margins and the memo's
    // place on the page follows.
    const ReportTemplate t =
        load(reportXml(QStringLiteral(R"(<TfrxReportTitle Name="T" Left="0" Top="0" Width="300" Height="40">
        <TfrxMemoView Name="M" Left="37.795275591" Top="18.897637795" Width="75.590551182" Height="37.795275591"
            Frame.Typ="%1" Frame.Width="2" Frame.Color="255" Text="x"/></TfrxReportTitle>)")
                           .arg(sides)));
    const auto doc = LayoutReport(t, ReportData{});
    QVERIFY(doc.ok());
    // the memo spans 20..40 mm across and 15..25 mm down the page
    QStringList found;
    for (const DrawItem& item : doc->pages[0].items) {
        if (item.kind != DrawItem::Kind::Line)
            continue;
        QCOMPARE(item.color, QColor(Qt::red));
        // Frame.Width 2 is in pixels and shows up in millimetres on the line item.
        QVERIFY(qAbs(item.lineWidth - 2 / kPxPerMm) < 1e-9);
        auto near = [](double a, double b) { return qAbs(a - b) < 1e-6; };
        if (near(item.from.x(), 20) && near(item.to.x(), 20) && near(item.from.y(), 15) &&
            near(item.to.y(), 25))
            found << "left";
        else if (near(item.from.x(), 40) && near(item.to.x(), 40))
            found << "right";
        else if (near(item.from.y(), 15) && near(item.to.y(), 15) && near(item.to.x() - item.from.x(), 20))
            found << "top";
        else if (near(item.from.y(), 25) && near(item.to.y(), 25))
            found << "bottom";
        else
            found << "elsewhere";
    }
    // Sorted, the names can be compared without depending on the order the sides were drawn.
    found.sort();
    QCOMPARE(found, lines);
}

// Text turned by 270 degrees is painted running down the page: its ink box is more than three
// times as tall as it is wide and stays within the memo's 25–35 mm across.
void TestReport::paint_rotatedText_runsDownThePage()
{
    DocumentPage page{QSizeF(60, 60), {}};
    DrawItem text;
    text.kind = DrawItem::Kind::Text;
    text.rect = QRectF(25, 5, 10, 50);
    text.text = QStringLiteral("存根客户财务存根");
    text.pointSize = 14;
    text.hAlign = HAlign::Center;
    text.vAlign = VAlign::Center;
    text.wordWrap = false;
    auto inkBox = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    // This is rendered before the text is added to the page, so only its being a valid image is
    // checked.
    const QImage flat = RenderPageToImage(page, 100);
    text.rotation = 270;
    page.items = {text};
    const QImage turned = RenderPageToImage(page, 100);
    const QRect turnedBox = inkBox(turned);
    QVERIFY2(turnedBox.height() > 3 * turnedBox.width(),
             qPrintable(QStringLiteral("%1×%2").arg(turnedBox.width()).arg(turnedBox.height())));
    // inside the memo's box
    const double dpm = 100 / 25.4;
    QVERIFY(turnedBox.left() >= 25 * dpm - 1 && turnedBox.right() <= 35 * dpm + 1);
    QVERIFY(flat.isNull() == false);
}

// RenderPageToImage sizes the image from the dpi. Points sampled 1 mm either side of each edge of
// the black box, which spans 10–30 mm across, come out white outside and black inside at every
// resolution.
void TestReport::paint_usesTheDeviceResolution()
{
    DocumentPage page{QSizeF(50, 30), {}};
    DrawItem box;
    box.kind = DrawItem::Kind::Rectangle;
    box.rect = QRectF(10, 5, 20, 10);
    box.fill = Qt::black;
    page.items = {box};
    for (const double dpi : {72.0, 96.0, 300.0}) {
        const QImage image = RenderPageToImage(page, dpi);
        const double dpm = dpi / 25.4;
        QCOMPARE(image.width(), qRound(50 * dpm));
        const int y = qRound(10 * dpm);
        QCOMPARE(qGray(image.pixel(qRound(9 * dpm), y)), 255);
        QCOMPARE(qGray(image.pixel(qRound(11 * dpm), y)), 0);
        QCOMPARE(qGray(image.pixel(qRound(29 * dpm), y)), 0);
        QCOMPARE(qGray(image.pixel(qRound(31 * dpm), y)), 255);
    }
    // an image painted through the device-reading routine matches the explicit one
    QImage device(qRound(50 * 200 / 25.4), qRound(30 * 200 / 25.4), QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(200 / 0.0254));
    device.setDotsPerMeterY(qRound(200 / 0.0254));
    device.fill(Qt::white);
    QPainter painter(&device);
    PaintPage(painter, page);
    painter.end();
    QCOMPARE(qGray(device.pixel(qRound(11 * 200 / 25.4), qRound(10 * 200 / 25.4))), 0);
    QCOMPARE(qGray(device.pixel(qRound(9 * 200 / 25.4), qRound(10 * 200 / 25.4))), 255);
}

// Each draw item names its source memo: band() calls the memo "M" plus the band name. Data rows
// carry their index, and items outside the data rows carry -1.
void TestReport::layout_itemsKnowTheirObjectAndRow()
{
    // three data rows padded to five, a title above them and a footer below
    const ReportTemplate t = load(reportXml(band("TfrxReportTitle", "T", 8, "title") +
                                            band("TfrxMasterData", "D", 5, "[frxDsDetail.\"Name\"]",
                                                 "DataSetName=\"frxDsDetail\" PadRows=\"5\"") +
                                            band("TfrxFooter", "F", 5, "footer")));
    ReportData data;
    data.setDataSet("frxDsDetail", rows("Name", 3));
    const auto doc = LayoutReport(t, data);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QHash<QString, QList<int>> rowsOf; // object → the rows of its text items
    int paddingFrames = 0;
    for (const DrawItem& item : doc->pages[0].items) {
        QVERIFY2(!item.source.isEmpty(), qPrintable(item.text));
        if (item.kind == DrawItem::Kind::Text)
            rowsOf[item.source].append(item.row);
        else if (item.source == QLatin1String("MD") && item.row == -1)
            ++paddingFrames;
    }
    QCOMPARE(rowsOf.value("MT"), QList<int>{-1});
    QCOMPARE(rowsOf.value("MD"), (QList<int>{0, 1, 2}));
    QCOMPARE(rowsOf.value("MF"), QList<int>{-1});
    // The two empty padding rows draw four frame sides each and no text.
    QCOMPARE(paddingFrames, 2 * 4); // the two empty rows' frames belong to no row
}

namespace {

// A 9-point text item at 10 mm by 10 mm, with the given box, wrapping and rotation.
DrawItem textBox(const QString& text, QSizeF sizeMm, bool wrap, int rotation)
{
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.rect = QRectF(QPointF(10, 10), sizeMm);
    item.text = text;
    item.fontName = QStringLiteral("宋体");
    item.pointSize = 9;
    item.wordWrap = wrap;
    item.rotation = rotation;
    return item;
}

} // namespace

// Each row gives a text, a box in millimetres, wrapping and rotation, and whether the text fits.
// At about 3.2 mm a character, the eight-character copy names need about 26 mm of line.
void TestReport::fit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("fits");
    const QString name = QStringLiteral("鑫灏建材有限公司鑫灏建材有限公司鑫灏建材有限公司");
    // 9 pt is 3.2 mm a character: 24 characters need some 76 mm on one line
    QTest::newRow("short text") << QStringLiteral("收据") << QSizeF(30, 6) << false << 0 << true;
    QTest::newRow("long, no wrap") << name << QSizeF(30, 6) << false << 0 << false;
    QTest::newRow("long, wrapped taller than the box") << name << QSizeF(30, 6) << true << 0 << false;
    QTest::newRow("long, wrapped in a tall box") << name << QSizeF(30, 30) << true << 0 << true;
    // A word cannot be broken, so twenty W's wider than the 30 mm line fail even in a tall box.
    QTest::newRow("Latin word longer than the line")
        << QStringLiteral("WWWWWWWWWWWWWWWWWWWW") << QSizeF(30, 30) << true << 0 << false;
    QTest::newRow("upright in a tall narrow box")
        << QStringLiteral("存根客户财务存根") << QSizeF(6, 40) << false << 0 << false;
    // Turned by 90 degrees, the 40 mm height becomes the line's length and 26 mm fits. Upright, 6
    // mm cannot hold it.
    QTest::newRow("rotation 90 swaps the box")
        << QStringLiteral("存根客户财务存根") << QSizeF(6, 40) << false << 90 << true;
    QTest::newRow("rotation 270 too")
        << QStringLiteral("存根客户财务存根") << QSizeF(6, 40) << false << 270 << true;
    // Turned, the 40 × 6 box leaves only 6 mm of line.
    QTest::newRow("rotation 90 in a wide low box")
        << QStringLiteral("存根客户财务存根") << QSizeF(40, 6) << false << 90 << false;
    // CR LF forces two lines, which need more than the 5 mm box but fit in 12 mm.
    QTest::newRow("two lines by CR LF, one line tall")
        << QStringLiteral("第一行\r\n第二行") << QSizeF(30, 5) << false << 0 << false;
    QTest::newRow("two lines by CR LF, two lines tall")
        << QStringLiteral("第一行\r\n第二行") << QSizeF(30, 12) << false << 0 << true;
    // 9 pt is 3.175 mm: one line fits a box as high as its characters, not a lower one
    QTest::newRow("one line, box as high as the font")
        << QStringLiteral("百") << QSizeF(5, 3.2) << false << 0 << true;
    QTest::newRow("one line, box lower than the font")
        << QStringLiteral("百") << QSizeF(5, 2.8) << false << 0 << false;
    // Empty text needs no room and fits even a half-millimetre box.
    QTest::newRow("empty") << QString() << QSizeF(0.5, 0.5) << false << 0 << true;
}

// TextFits and FindOverflows must agree: a text that does not fit is exactly one overflow on the
// page.
void TestReport::fit()
{
    QFETCH(QString, text);
    QFETCH(QSizeF, box);
    QFETCH(bool, wrap);
    QFETCH(int, rotation);
    QFETCH(bool, fits);
    const DrawItem item = textBox(text, box, wrap, rotation);
    const QSizeF needed = TextSizeMm(item);
    QVERIFY2(TextFits(item) == fits,
             qPrintable(QStringLiteral("needs %1 × %2 mm").arg(needed.width()).arg(needed.height())));
    ReportDocument doc;
    doc.pages.append(DocumentPage{QSizeF(100, 100), {item}});
    QCOMPARE(FindOverflows(doc).isEmpty(), fits);
}

void TestReport::fit_exactBoxFits_measuredAsPainted()
{
    DrawItem item = textBox(QStringLiteral("合计金额 WWW 1234567.89"), QSizeF(200, 20), false, 0);
    const QSizeF needed = TextSizeMm(item);
    QVERIFY(needed.width() > 20 && needed.height() > 2);
    // A box of exactly the measured size fits; half a millimetre less does not.
    item.rect.setSize(needed);
    QVERIFY(TextFits(item));
    item.rect.setWidth(needed.width() - 0.5);
    QVERIFY(!TextFits(item));
    item.rect.setSize(QSizeF(needed.width(), needed.height() - 0.5));
    QVERIFY(!TextFits(item));

    // What was measured is what prints: at a printer's resolutions the ink of the text ends
    // where its measured width ends (the measure is made at a resolution of its own, never the
    // screen's; each device rounds the glyphs' advances to its own dots).
    item.rect.setSize(QSizeF(200, 20));
    for (const double dpi : {300.0, 600.0}) {
        const QImage image = RenderPageToImage(DocumentPage{QSizeF(220, 40), {item}}, dpi);
        // For each row of pixels, the scan runs from the right edge down only to the rightmost ink
        // found so far, so right ends at the rightmost dark pixel of the whole image.
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() - 1; x > right; --x)
                if (qGray(image.pixel(x, y)) < 160) {
                    right = x;
                    break;
                }
        // right + 1 is the count of pixels up to the ink's right edge, converted to millimetres.
        const double inkRightMm = (right + 1) * 25.4 / dpi;
        const double measuredRightMm = item.rect.left() + needed.width();
        QVERIFY2(qAbs(inkRightMm - measuredRightMm) < 0.5,
                 qPrintable(QStringLiteral("%1 dpi: ink to %2 mm, measured to %3 mm")
                                .arg(dpi)
                                .arg(inkRightMm)
                                .arg(measuredRightMm)));
    }
}

// Rows 6 mm high in a 20 mm memo without wrapping. PadRows 2 puts rows 0 and 1 on page 0, and row
// 2 with one empty row on page 1. Only row 1 is too long, so the single overflow names Narrow, row
// 1 and page 0.
void TestReport::findOverflows_namesObjectRowAndPage()
{
    // a narrow memo in a data band whose second row is too long; the title fits
    const QString narrow =
        QStringLiteral(
            R"(<TfrxMasterData Name="D" Left="0" Top="0" Width="302" Height="%1" DataSetName="frxDsDetail" PadRows="2">
      <TfrxMemoView Name="Narrow" Left="0" Top="0" Width="%2" Height="%1" WordWrap="False" Text="[frxDsDetail.&#34;Name&#34;]"/>
    </TfrxMasterData>)")
            .arg(6 * kPxPerMm)
            .arg(20 * kPxPerMm);
    const ReportTemplate t = load(reportXml(band("TfrxReportTitle", "T", 8, "标题") + narrow));
    ReportData data;
    ReportDataSet set({QStringLiteral("Name"), QStringLiteral("SubTotal")});
    set.addRow({QStringLiteral("短"), 1});
    set.addRow({QStringLiteral("很长很长很长很长很长很长的名称"), 2});
    set.addRow({QStringLiteral("短"), 3});
    data.setDataSet("frxDsDetail", set);
    const auto doc = LayoutReport(t, data);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QCOMPARE(doc->pages.size(), 2);
    const QList<TextOverflow> found = FindOverflows(doc.value());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].page, 0);
    QCOMPARE(found[0].source, QStringLiteral("Narrow"));
    QCOMPARE(found[0].row, 1);
    QCOMPARE(found[0].text, QStringLiteral("很长很长很长很长很长很长的名称"));
    // The reported box is the memo's 20 mm less the 2-pixel gap on each side.
    QVERIFY(qAbs(found[0].rect.width() - (20 - 2 * PxToMm(2))) < 0.01);
}

// A memo that is too wide shrinks toward its floor in points. If it still does not fit on one
// line, it wraps when the box is tall enough. A floor of 0 means no shrinking. By the figures
// above, 18 characters need 63.5 mm at 10 points and 44.5 mm at 7, so they fit 50 mm only once
// shrunk.
void TestReport::fitText_shrinksToTheFloorOrWraps_data()
{
    QTest::addColumn<int>("chars");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<double>("floor");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("wrapped");
    // 10 points are 3.53 mm a character, 7 points 2.47 mm
    QTest::newRow("fits as it is") << 10 << QSizeF(50, 5) << 7.0 << true << false << false;
    QTest::newRow("shrinks on one line") << 18 << QSizeF(50, 5) << 7.0 << true << true << false;
    QTest::newRow("no floor: wraps in a box of two lines") << 18 << QSizeF(50, 10) << 0.0 << true << false
                                                         << true;
    QTest::newRow("no floor, one line high: cut") << 18 << QSizeF(50, 5) << 0.0 << false << false << false;
    QTest::newRow("too long for the floor: cut at the floor") << 60 << QSizeF(50, 5) << 7.0 << false << true
                                                              << false;
    // Sixty characters at 7 points still need 148 mm, so they are wrapped at the floor and remain
    // too long.
    QTest::newRow("too long, two lines high: wrapped at the floor") << 60 << QSizeF(50, 7) << 7.0 << false
                                                                    << true << true;
}

void TestReport::fitText_shrinksToTheFloorOrWraps()
{
    QFETCH(int, chars);
    QFETCH(QSizeF, box);
    QFETCH(double, floor);
    QFETCH(bool, fits);
    QFETCH(bool, shrunk);
    QFETCH(bool, wrapped);
    ReportObject memo;
    memo.name = QStringLiteral("M");
    memo.font.height = -13 * 10 / 9 - 1; // 10.5 points
    memo.wordWrap = false;
    // No gaps, so the text has the whole box.
    memo.gapX = memo.gapY = 0;
    memo.shrinkToFit = floor;
    // ObjectDrawItems builds the memo's items for the given box and text. Without a frame, only
    // the text item is expected.
    const QList<DrawItem> items = ObjectDrawItems(memo, QRectF(QPointF(0, 0), box), QString(chars, QChar(u'鑫')), {});
    QCOMPARE(items.size(), 1);
    const DrawItem& text = items.first();
    QCOMPARE(TextFits(text), fits);
    QCOMPARE(text.pointSize < memo.font.pointSize(), shrunk);
    // The point size never drops below the floor, or below the memo's own size when there is no
    // floor.
    QVERIFY(text.pointSize >= (floor > 0 ? floor : memo.font.pointSize()) - 1e-9);
    // wordWrap in the result shows that wrapping was turned on by fitting, since the memo itself
    // has it off.
    QCOMPARE(text.wordWrap, wrapped);
}

// PageSum prints the sum of the rows on the current page: 1.5 + 3 = 4.5 on page 1 and 4.5 + 6 =
// 10.5 on page 2. The memo is left out on the last page because PrintOnLastPage is False. Five
// rows with PadRows 2 take three pages, and two copy names double them to six.
void TestReport::pageSum_carriedForwardOnEveryPageButTheLast()
{
    const double h = 6 * kPxPerMm;
    const QString master =
        QStringLiteral(R"(<TfrxMasterData Name="D" Left="0" Top="0" Width="302" Height="%1" DataSetName="frxDsDetail" PadRows="2">
      <TfrxMemoView Name="Row" Left="0" Top="0" Width="302" Height="%1" Text="[frxDsDetail.&#34;SubTotal&#34;]"/>
    </TfrxMasterData>
    <TfrxPageFooter Name="F" Left="0" Top="0" Width="302" Height="%1">
      <TfrxMemoView Name="Carried" Left="0" Top="0" Width="150" Height="%1" PrintOnLastPage="False" Text="本页小计 [PageSum(&lt;frxDsDetail.&#34;SubTotal&#34;&gt;)]"/>
      <TfrxMemoView Name="Page" Left="150" Top="0" Width="150" Height="%1" Text="第 [Page#] 页 / 共 [TotalPages#] 页"/>
    </TfrxPageFooter>)")
            .arg(h);
    const ReportTemplate t = load(reportXml(master));
    ReportData data;
    data.setDataSet("frxDsDetail", rows(QStringLiteral("Name"), 5)); // 1.5, 3, 4.5, 6, 7.5
    LayoutOptions copies;
    copies.copyNames = QStringList{QStringLiteral("存根"), QStringLiteral("客户")};
    const auto doc = LayoutReport(t, data, copies);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QCOMPARE(doc->pages.size(), 6);
    const QStringList expected[] = {{"1.5", "3", "本页小计 4.5", "第 1 页 / 共 3 页"},
                                    {"4.5", "6", "本页小计 10.5", "第 2 页 / 共 3 页"},
                                    {"7.5", "第 3 页 / 共 3 页"}};
    // The second copy repeats the first page for page, with its page numbers starting again at 1
    // and the total staying 3.
    for (int p = 0; p < 6; ++p) {
        QStringList texts = textsOf(doc->pages[p]);
        QCOMPARE(texts, expected[p % 3]);
    }
}

// FieldCaption finds a label for a data memo: the header memo in the same column for data rows,
// the text before the colon in the memo's own text, or a label memo just to its left. Blanks are
// removed, full-width ones included. A memo with none of these gets an empty caption.
void TestReport::fieldCaption_isTheColumnCaptionOrTheLabelBeside()
{
    const double h = 6 * kPxPerMm;
    const QString bands =
        QStringLiteral(R"(<TfrxPageHeader Name="P" Left="0" Top="0" Width="302" Height="%1">
      <TfrxMemoView Name="Unit" Left="0" Top="0" Width="200" Height="%1" Text="交款单位：[frxDsMain.&#34;PayUnit&#34;]"/>
      <TfrxMemoView Name="Title" Left="0" Top="0" Width="302" Height="%1" Text="收 款 收 据"/>
    </TfrxPageHeader>
    <TfrxHeader Name="H" Left="0" Top="0" Width="302" Height="%1">
      <TfrxMemoView Name="C1" Left="0" Top="0" Width="100" Height="%1" Text="名 称　及　规 格"/>
      <TfrxMemoView Name="C2" Left="100" Top="0" Width="202" Height="%1" Text="单位"/>
    </TfrxHeader>
    <TfrxMasterData Name="D" Left="0" Top="0" Width="302" Height="%1" DataSetName="frxDsDetail">
      <TfrxMemoView Name="Product" Left="0" Top="0" Width="100" Height="%1" Text="[frxDsDetail.&#34;Product&#34;]"/>
      <TfrxMemoView Name="ProUnit" Left="100" Top="0" Width="202" Height="%1" Text="[frxDsDetail.&#34;ProUnit&#34;]"/>
    </TfrxMasterData>
    <TfrxFooter Name="F" Left="0" Top="0" Width="302" Height="%1">
      <TfrxMemoView Name="PayeeLabel" Left="0" Top="0" Width="60" Height="%1" Text="收 款 人"/>
      <TfrxMemoView Name="Payee" Left="60" Top="0" Width="100" Height="%1" Text="[frxDsMain.&#34;Payee&#34;]"/>
      <TfrxMemoView Name="Alone" Left="0" Top="100" Width="100" Height="%1" Text="[frxDsMain.&#34;Remark&#34;]"/>
    </TfrxFooter>)")
            .arg(h);
    const ReportTemplate t = load(reportXml(bands));
    QCOMPARE(FieldCaption(t, "Product"), QStringLiteral("名称及规格"));
    QCOMPARE(FieldCaption(t, "ProUnit"), QStringLiteral("单位"));
    QCOMPARE(FieldCaption(t, "Unit"), QStringLiteral("交款单位"));
    QCOMPARE(FieldCaption(t, "Payee"), QStringLiteral("收款人"));
    QCOMPARE(FieldCaption(t, "Alone"), QString());
}

// QTEST_MAIN, unlike the core-only main of tst_refdata.cpp, provides the GUI application that font
// measuring and text painting in these slots rely on.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
