// Writes the receipt templates shipped in data/Template with the report engine's own writer,
// and, with --png, renders a sample receipt through each to a picture; with --reports, the
// program's own report layouts shipped in data/Reports (the number check's list).
//
//   lanshi-make-templates <template folder> [--png <picture folder>]
//   lanshi-make-templates --reports <report folder>

#include "core/money/Money.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <array>

using namespace lanshi;
using namespace lanshi::report;

namespace {

constexpr qint64 kRed = 0x0000E0;      // 0x00BBGGRR
constexpr qint64 kDarkBlue = 0x803000; // headings of the ruled table
constexpr qint64 kHeadFill = 0xF8F0E8; // light fill behind the column titles

// Converts millimetres to the engine's pixel unit and rounds to hundredths, so every geometry
// written to a template carries at most two decimals; 26.4567 px would be stored as 26.46.
double px(double mm)
{
    return std::round(mm * kPxPerMm * 100) / 100;
}

// Converts a point size to pixels at 96 per inch and returns it negated: 10.5 points gives 14 px
// and so -14, and 10 points gives 13.33, rounded to 13, so -13.
int fontHeight(double points)
{
    return -int(std::round(points * 96 / 72));
}

// Defaults shared by every memo; each builder function copies a Style and changes only what
// differs, and memo copies the fields into the object at the call, so changing a Style later
// leaves memos already added untouched.
struct Style {
    QString font = QStringLiteral("宋体");
    double points = 10;
    int fontStyle = 0;
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Center;
    int frame = 0;
    qint64 color = 0;
    qint64 fill = kNoColor;
    bool wrap = false;
    int rotation = 0;
    QString format; // numeric display format
    double frameWidth = 1;
    double shrink = 0;    // ShrinkToFit: the smallest size a long value may shrink to
    double gapX = 4;      // px
    double gapY = 2;      // px; 1 leaves a 7 mm row room for two lines of 7 points
    bool lastPage = true; // printed on the last page of a receipt too
};

// Collects the objects of one band, converting every millimetre coordinate through px; coordinates
// are relative to the band, which finish sizes and buildTemplate later moves down the page.
class BandBuilder final {
public:
    BandBuilder(BandKind kind, QString name, double widthMm) : m_widthMm(widthMm)
    {
        m_band.kind = kind;
        m_band.name = std::move(name);
    }

    // Names each text object from the band's name and its object count, so the first memo of
    // PageHeader1 becomes MemoPageHeader1_1; names stay distinct only while each band has its own
    // name. A non-empty format switches the object to numeric formatting; with an empty one the
    // value is shown as it comes.
    void memo(double x, double y, double w, double h, const QString& text, const Style& s)
    {
        ReportObject o;
        o.kind = ObjectKind::Memo;
        o.name = QStringLiteral("Memo%1_%2").arg(m_band.name).arg(m_band.objects.size() + 1);
        o.geometry = QRectF(px(x), px(y), px(w), px(h));
        o.text = text;
        o.font.name = s.font;
        o.font.height = fontHeight(s.points);
        o.font.style = s.fontStyle;
        o.font.color = s.color;
        o.hAlign = s.h;
        o.vAlign = s.v;
        o.frame.sides = s.frame;
        o.frame.width = s.frameWidth;
        o.fillColor = s.fill;
        o.wordWrap = s.wrap;
        o.rotation = s.rotation;
        o.gapX = s.gapX;
        o.gapY = s.gapY;
        o.shrinkToFit = s.shrink;
        o.printOnLastPage = s.lastPage;
        if (!s.format.isEmpty()) {
            o.formatKind = FormatKind::Numeric;
            o.formatStr = s.format;
        }
        m_band.objects.append(o);
        m_bottom = std::max(m_bottom, y + h);
    }

    // A zero width or height makes a vertical or horizontal rule; widthPx is the stroke width in
    // pixels, not millimetres, and is stored as the object's frame width.
    void line(double x, double y, double w, double h, double widthPx = 1)
    {
        ReportObject o;
        o.kind = ObjectKind::Line;
        o.name = QStringLiteral("Line%1_%2").arg(m_band.name).arg(m_band.objects.size() + 1);
        o.geometry = QRectF(px(x), px(y), px(w), px(h));
        o.frame.width = widthPx;
        m_band.objects.append(o);
    }

    // The picture takes the name the caller gives, which is the key its image is looked up by;
    // sampleData registers its logo under PicLogo to match pageHeader.
    void picture(const QString& name, double x, double y, double w, double h)
    {
        ReportObject o;
        o.kind = ObjectKind::Picture;
        o.name = name;
        o.geometry = QRectF(px(x), px(y), px(w), px(h));
        o.keepAspectRatio = true;
        m_band.objects.append(o);
    }

    // Sizes the band to the full body width and the given height; dataSet binds a data band to its
    // records, padRows fills it out to that many rows, and reprint repeats the band at the top of
    // each new page.
    ReportBand finish(double heightMm, const QString& dataSet = {}, int padRows = 0, bool reprint = false)
    {
        m_band.geometry = QRectF(0, 0, px(m_widthMm), px(heightMm));
        m_band.dataSetName = dataSet;
        m_band.padRows = padRows;
        m_band.reprintOnNewPage = reprint;
        return m_band;
    }

private:
    ReportBand m_band;
    double m_widthMm;
    double m_bottom = 0;
};

/// One receipt form: paper, margins, rows.
struct Form {
    QString name;
    // Paper size in millimetres; the body width is paperWidth minus twice the margin, and the
    // table is that less the remark strip.
    double paperWidth, paperHeight;
    int paperSize;
    double margin; // all four sides
    int rows;      // fixed rows per page, 0 for as many as there are
    // Height in mm of one detail row; it also sizes the rotated remark down the right edge.
    double rowHeight;
    // False gives the form without a ruled table: plainBody takes the place of the column titles,
    // rows and totals, and the header leaves out its paying unit line, which plainBody shows
    // instead.
    bool detail = true;
};

/// Column edges of the ruled table, in mm from the left of the body.
struct Columns {
    // name to money are left edges; box is the width of one of the nine digit boxes, not an edge;
    // remark starts after the nine boxes and end is the table's right edge.
    double name, unit, num, price, money, box, remark, end;
};

// Gives 27% of the table to the nine digit boxes, each rounded down to a tenth of a millimetre,
// and shares the rest among the text columns at 42, 10, 11 and 15 percent, rounded to whole
// millimetres; the remark column gets what is left. For a 200 mm table: box 6, rest 146, unit at
// 61, num at 76, price at 92, money at 114, remark at 168 and so 32 mm wide.
Columns columnsFor(double tableWidth)
{
    Columns c{};
    const double box = std::floor(tableWidth * 0.27 / 9 * 10) / 10;
    const double rest = tableWidth - 9 * box;
    c.name = 0;
    c.unit = c.name + std::round(rest * 0.42);
    c.num = c.unit + std::round(rest * 0.10);
    c.price = c.num + std::round(rest * 0.11);
    c.money = c.price + std::round(rest * 0.15);
    c.box = box;
    c.remark = c.money + 9 * box;
    c.end = tableWidth;
    return c;
}

// Dataset names the templates refer to; the report data must register its sets under the same
// names, as sampleData does.
const QString kMain = QStringLiteral("frxDsMain");
const QString kDetail = QStringLiteral("frxDsDetail");
const QString kSetting = QStringLiteral("frxDsSetting");

// Builds a bracketed field reference: field(kMain, "PayUnit") gives [frxDsMain."PayUnit"].
QString field(const QString& set, const QString& column)
{
    return QStringLiteral("[%1.\"%2\"]").arg(set, column);
}

constexpr double kDateWidth = 48;   // "2015 年 09 月 13 日" at 10.5 points, and a little room
constexpr double kRemarkColumn = 8; // the rotated remark down the right edge
// Heights in mm of the fixed parts; buildTemplate adds kTableHeadHeight and kTotalRow to the rows
// to size the right-edge remark.
constexpr double kHeaderHeight = 28.5;
constexpr double kTableHeadHeight = 10;
constexpr double kTotalRow = 8;
constexpr double kSignRow = 7;
constexpr double kBottomRemark = 9;

// remarkHeight is how far the rotated remark runs down beside the body below this band;
// buildTemplate derives it from the ruled table or the plain body.
ReportBand pageHeader(const Form& form, double bodyWidth, double remarkHeight)
{
    const double tableWidth = bodyWidth - kRemarkColumn;
    BandBuilder b(BandKind::PageHeader, QStringLiteral("PageHeader1"), bodyWidth);
    b.picture(QStringLiteral("PicLogo"), 0, 0, 39.7, 10.6);
    Style title;
    title.font = QStringLiteral("黑体");
    title.points = 14;
    title.fontStyle = FontBold;
    title.h = HAlign::Center;
    // Centred over the table, not the whole body: a 120 mm box starting 60 mm left of the table's
    // middle, so on a 200 mm table it spans 40 to 160 mm.
    b.memo(tableWidth / 2 - 60, 0, 120, 8, field(kSetting, "ReceiptTitle"), title);

    Style heading;
    heading.font = QStringLiteral("宋体");
    heading.points = 20;
    heading.fontStyle = FontBold;
    heading.h = HAlign::Center;
    b.memo(tableWidth / 2 - 40, 8.5, 80, 11, QStringLiteral("收 款 收 据"), heading);
    // Two rules under the heading, a heavier one and a thinner one a millimetre below it.
    b.line(tableWidth / 2 - 30, 19.6, 60, 0, 1.5);
    b.line(tableWidth / 2 - 30, 20.6, 60, 0, 0.8);

    Style number;
    number.font = QStringLiteral("宋体");
    number.points = 12;
    number.fontStyle = FontBold;
    number.color = kRed;
    number.h = HAlign::Right;
    // A long number may shrink down to 7 points to fit the 62 mm box at the right of the table.
    number.shrink = 7;
    b.memo(tableWidth - 62, 10, 62, 8, QStringLiteral("NO.") + field(kMain, "ReceiptNO"), number);

    // The copy's name in the top right corner ("第一联 存根"); nothing without one.
    Style copy;
    copy.points = 10.5;
    copy.fontStyle = FontBold;
    copy.h = HAlign::Right;
    copy.color = kRed;
    copy.shrink = 7;
    b.memo(tableWidth - 45, 0, 45, 7, QStringLiteral("[CopyName]"), copy);

    Style info;
    info.points = 10.5;
    info.shrink = 7;
    // Only the ruled form shows the paying unit here; the plain form has its own row for it in
    // plainBody.
    if (form.detail)
        b.memo(0, 21.5, tableWidth - kDateWidth, 6.5, QStringLiteral("交款单位：") + field(kMain, "PayUnit"),
               info);
    // Copies info so the date keeps 10.5 points, then turns shrinking off: kDateWidth is chosen to
    // hold the whole date.
    Style date = info;
    date.shrink = 0;
    date.h = HAlign::Right;
    b.memo(tableWidth - kDateWidth, 21.5, kDateWidth, 6.5,
           QStringLiteral("[FormatDateTime('yyyy 年 MM 月 dd 日', <frxDsMain.\"ReceiptDate\">)]"), date);

    Style remark;
    remark.points = 9;
    remark.rotation = 270;
    remark.h = HAlign::Center;
    remark.v = VAlign::Center;
    remark.shrink = 7;
    // Starts at kHeaderHeight, the band's own height, so the remark begins where the header ends
    // and runs down beside the table inside the kRemarkColumn strip, 1.5 mm in from the table and
    // 2 mm narrower than the strip.
    b.memo(tableWidth + 1.5, kHeaderHeight, kRemarkColumn - 2, remarkHeight, field(kSetting, "RightRemark"),
           remark);
    return b.finish(kHeaderHeight);
}

// Column titles; the money title spans all nine boxes in the top half and each box gets its place
// name in the bottom half.
ReportBand tableHead(const Columns& c, double bodyWidth)
{
    BandBuilder b(BandKind::Header, QStringLiteral("Header1"), bodyWidth);
    Style head;
    head.points = 10;
    head.fontStyle = FontBold;
    head.h = HAlign::Center;
    head.frame = FrameAll;
    head.color = kDarkBlue;
    head.fill = kHeadFill;
    const double h = kTableHeadHeight;
    b.memo(c.name, 0, c.unit - c.name, h, QStringLiteral("名  称  及  规  格"), head);
    b.memo(c.unit, 0, c.num - c.unit, h, QStringLiteral("单位"), head);
    b.memo(c.num, 0, c.price - c.num, h, QStringLiteral("数量"), head);
    b.memo(c.price, 0, c.money - c.price, h, QStringLiteral("单  价"), head);
    b.memo(c.money, 0, 9 * c.box, h / 2, QStringLiteral("金    额"), head);
    Style digit = head;
    digit.points = 9;
    digit.fontStyle = 0;
    const QStringList places{"百", "十", "万", "千", "百", "十", "元", "角", "分"};
    // Box i starts at money + i × box, so with 6 mm boxes the seventh starts 36 mm into the money
    // columns.
    for (int i = 0; i < 9; ++i)
        b.memo(c.money + i * c.box, h / 2, c.box, h / 2, places[i], digit);
    b.memo(c.remark, 0, c.end - c.remark, h, QStringLiteral("备   注"), head);
    // Reprinted at the top of each page, so a receipt running over several pages keeps its column
    // titles.
    return b.finish(h, {}, 0, true);
}

// One ruled row per detail record, with the amount spread over nine boxes, one character of the
// amount in each.
ReportBand detailRow(const Form& form, const Columns& c, double bodyWidth)
{
    BandBuilder b(BandKind::MasterData, QStringLiteral("MasterData1"), bodyWidth);
    const double h = form.rowHeight;
    Style cell;
    cell.points = 10;
    cell.frame = FrameAll;
    cell.shrink = 7;
    cell.gapY = 1;
    Style centred = cell;
    centred.h = HAlign::Center;
    Style right = cell;
    right.h = HAlign::Right;
    b.memo(c.name, 0, c.unit - c.name, h, field(kDetail, "Product"), cell);
    b.memo(c.unit, 0, c.num - c.unit, h, field(kDetail, "ProUnit"), centred);
    b.memo(c.num, 0, c.price - c.num, h, field(kDetail, "Num"), right);
    Style price = right;
    price.format = QStringLiteral("%2.2n");
    b.memo(c.price, 0, c.money - c.price, h, field(kDetail, "Price"), price);
    Style digit = centred;
    digit.points = 10.5;
    digit.shrink = 0;
    digit.gapX = 1; // the full-width "￥" left of the first digit needs the whole box
    for (int i = 0; i < 9; ++i) {
        Style d = digit;
        // the 元 box ends with a heavier rule: the decimal point of the form
        if (i == 6)
            d.frameWidth = 1;
        // Fields run from Money9 in the leftmost box down to Money1 in the rightmost, the 分 box.
        b.memo(c.money + i * c.box, 0, c.box, h, field(kDetail, QStringLiteral("Money%1").arg(9 - i)), d);
    }
    // The heavier vertical rule, 2 px, at the right edge of the seventh box (index 6), between 元
    // and 角.
    b.line(c.money + 7 * c.box, 0, 0, h, 2);
    Style remark = cell;
    remark.points = 9;
    b.memo(c.remark, 0, c.end - c.remark, h, field(kDetail, "Remark"), remark);
    // Bound to the detail dataset and padded to form.rows; the adaptive forms pass 0, so their
    // rows follow the records.
    return b.finish(h, kDetail, form.rows);
}

// Totals under the table: the amount in capitals and in figures, then the three signature fields
// on their own line.
ReportBand totals(const Columns& c, double bodyWidth)
{
    BandBuilder b(BandKind::Footer, QStringLiteral("Footer1"), bodyWidth);
    Style label;
    label.points = 10;
    label.fontStyle = FontBold;
    label.frame = FrameAll;
    label.h = HAlign::Center;
    label.color = kDarkBlue;
    b.memo(c.name, 0, 38, kTotalRow, QStringLiteral("合计人民币（大写）"), label);
    Style capitals;
    capitals.points = 11;
    capitals.fontStyle = FontBold;
    capitals.frame = FrameAll;
    capitals.shrink = 7;
    b.memo(c.name + 38, 0, c.money - c.name - 38, kTotalRow, field(kMain, "TotalMoneyBig"), capitals);
    Style total = capitals;
    total.h = HAlign::Center;
    total.format = QStringLiteral("%2.2n");
    // The figures span from the money column to the end of the table, over the remark column too.
    b.memo(c.money, 0, c.end - c.money, kTotalRow, QStringLiteral("￥") + field(kMain, "TotalMoney"), total);

    Style sign;
    sign.points = 10;
    sign.shrink = 7;
    sign.gapY = 1;
    // Splits the table width into thirds; on a 200 mm table each signature field is 66.67 mm wide.
    const double w = c.end / 3;
    b.memo(0, kTotalRow + 0.5, w, kSignRow, QStringLiteral("付款方式：") + field(kMain, "PayType"), sign);
    b.memo(w, kTotalRow + 0.5, w, kSignRow, QStringLiteral("会计：") + field(kMain, "Accountant"), sign);
    b.memo(2 * w, kTotalRow + 0.5, w, kSignRow, QStringLiteral("收款人：") + field(kMain, "Payee"), sign);
    // Height is the total row, a half-millimetre gap and the sign row: 8 + 0.5 + 7 = 15.5 mm.
    return b.finish(kTotalRow + 0.5 + kSignRow);
}

ReportBand bottomRemark(double tableWidth, double bodyWidth, bool pageInfo)
{
    BandBuilder b(BandKind::PageFooter, QStringLiteral("PageFooter1"), bodyWidth);
    Style s;
    s.points = 8.5;
    s.wrap = true;
    s.v = VAlign::Bottom;
    s.color = 0x505050;
    s.shrink = 7;
    // Width in mm kept at the right for the subtotal and the page count when pageInfo is set; the
    // remark then takes the rest of the table width.
    constexpr double kPageInfo = 58;
    b.memo(0, 0, pageInfo ? tableWidth - kPageInfo : tableWidth, kBottomRemark,
           field(kSetting, "BottomRemark"), s);
    if (pageInfo) {
        // Where a receipt runs over several pages: which page this is, and on every page but
        // the last what its lines add up to, carried forward.
        Style carried;
        carried.points = 9;
        carried.fontStyle = FontBold;
        carried.h = HAlign::Right;
        carried.lastPage = false;
        carried.shrink = 7;
        // Top half of the 9 mm footer; the page count takes the bottom half.
        b.memo(tableWidth - kPageInfo, 0, kPageInfo, kBottomRemark / 2,
               QStringLiteral(
                   "本页小计：￥[FormatFloat('#,##0.00', PageSum(<frxDsDetail.\"SubTotal\">))]（转下页）"),
               carried);
        Style page;
        page.points = 9;
        page.h = HAlign::Right;
        b.memo(tableWidth - kPageInfo, kBottomRemark / 2, kPageInfo, kBottomRemark / 2,
               QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"), page);
    }
    return b.finish(kBottomRemark);
}

/// The form without lines: paying unit, reason, amount in words and figures, signatures.
ReportBand plainBody(double tableWidth, double bodyWidth)
{
    BandBuilder b(BandKind::ReportSummary, QStringLiteral("ReportSummary1"), bodyWidth);
    Style label;
    label.points = 11;
    label.fontStyle = FontBold;
    label.h = HAlign::Center;
    label.frame = FrameAll;
    label.color = kDarkBlue;
    label.fill = kHeadFill;
    Style value;
    value.points = 12;
    value.frame = FrameAll;
    value.shrink = 8;
    // Label width and row height in mm; buildTemplate repeats 3 × 14 + 2 + kSignRow for the remark
    // height, so changing either here needs that sum changed with it.
    const double lw = 36, rowH = 14;
    b.memo(0, 0, lw, rowH, QStringLiteral("交 款 单 位"), label);
    b.memo(lw, 0, tableWidth - lw, rowH, field(kMain, "PayUnit"), value);
    b.memo(0, rowH, lw, rowH, QStringLiteral("收 款 事 由"), label);
    Style reason = value;
    reason.wrap = true;
    b.memo(lw, rowH, tableWidth - lw, rowH, field(kMain, "Remark"), reason);
    b.memo(0, 2 * rowH, lw, rowH, QStringLiteral("合计人民币（大写）"), label);
    Style capitals = value;
    capitals.fontStyle = FontBold;
    // Width kept at the right for the amount in figures; the capitals take what lies between the
    // label and it.
    const double figures = 52;
    b.memo(lw, 2 * rowH, tableWidth - lw - figures, rowH, field(kMain, "TotalMoneyBig"), capitals);
    Style total = capitals;
    total.h = HAlign::Center;
    total.format = QStringLiteral("%2.2n");
    b.memo(tableWidth - figures, 2 * rowH, figures, rowH, QStringLiteral("￥") + field(kMain, "TotalMoney"),
           total);
    Style sign;
    sign.points = 10.5;
    sign.shrink = 7;
    sign.gapY = 1;
    // Signatures 2 mm below the third row: y is 3 × 14 + 2 = 44 and the band ends at 51 mm.
    const double w = tableWidth / 3, y = 3 * rowH + 2;
    b.memo(0, y, w, kSignRow, QStringLiteral("付款方式：") + field(kMain, "PayType"), sign);
    b.memo(w, y, w, kSignRow, QStringLiteral("会计：") + field(kMain, "Accountant"), sign);
    b.memo(2 * w, y, w, kSignRow, QStringLiteral("收款人：") + field(kMain, "Payee"), sign);
    return b.finish(y + kSignRow);
}

// Builds one whole template: the dataset list, one page with the form's paper and margins, and its
// bands stacked top to bottom.
ReportTemplate buildTemplate(const Form& form)
{
    ReportTemplate t;
    t.otherAttributes = {{"Version", "4.0"}, {"ScriptLanguage", "PascalScript"}};
    XmlNode datasets{"Datasets", {}, {}, {}};
    for (const QString& name : {kMain, kDetail, kSetting})
        datasets.children.push_back(XmlNode{"item", {{"DataSet", name}, {"DataSetName", name}}, {}, {}});
    t.otherElements = {
        datasets,
        XmlNode{"TfrxDataPage",
                {{"Name", "Data"}, {"Height", "1000"}, {"Left", "0"}, {"Top", "0"}, {"Width", "1000"}},
                {},
                {}}};
    ReportPage page;
    page.name = QStringLiteral("Page1");
    page.paperWidth = form.paperWidth;
    page.paperHeight = form.paperHeight;
    page.paperSize = form.paperSize;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = form.margin;
    // For the thirds paper: 218 − 2 × 5 = 208 mm of body, and 200 mm of table after the 8 mm
    // remark strip.
    const double bodyWidth = form.paperWidth - 2 * form.margin;
    const double tableWidth = bodyWidth - kRemarkColumn;
    const Columns c = columnsFor(tableWidth);
    if (form.detail) {
        // Adaptive forms have no fixed row count, so the remark is sized for six rows: 10 + 6 × 7
        // + 8 = 60 mm on the thirds paper, against 74 mm for eight fixed rows.
        const int shownRows = form.rows > 0 ? form.rows : 6;
        const double remarkHeight = kTableHeadHeight + shownRows * form.rowHeight + kTotalRow;
        // The order of this list is the order the loop below stacks the bands in.
        page.bands = {pageHeader(form, bodyWidth, remarkHeight), tableHead(c, bodyWidth),
                      detailRow(form, c, bodyWidth), totals(c, bodyWidth),
                      bottomRemark(tableWidth, bodyWidth, true)};
    } else {
        // The remark height equals plainBody's height: three 14 mm rows, a 2 mm gap and the sign
        // row, 51 mm.
        page.bands = {pageHeader(form, bodyWidth, 3 * 14 + 2 + kSignRow), plainBody(tableWidth, bodyWidth),
                      bottomRemark(tableWidth, bodyWidth, false)};
    }
    // Designer positions: one band below the other.
    double top = 0;
    // Runs in list order, so the list sets the top-to-bottom stacking; each band begins px(6)
    // below the bottom of the one before.
    for (ReportBand& b : page.bands) {
        b.geometry.moveTop(top);
        top += b.geometry.height() + px(6);
    }
    t.pages = {page};
    return t;
}

// Built once on first call, so the returned reference stays valid for the whole run. Values follow
// Form's field order: name, paper width and height, paper size, margin, rows, row height, detail.
const QList<Form>& forms()
{
    static const QList<Form> list{
        {QStringLiteral("三等分（固定行数）"), 218, 130, 256, 5, 8, 7, true},
        {QStringLiteral("三等分（自适应行数）"), 218, 130, 256, 5, 0, 7, true},
        {QStringLiteral("二等分（固定行数）"), 210, 148.5, 256, 6, 10, 7, true},
        {QStringLiteral("二等分（自适应行数）"), 210, 148.5, 256, 6, 0, 7, true},
        {QStringLiteral("A4纸张（固定行数）"), 210, 297, 9, 12, 24, 8, true},
        {QStringLiteral("A4纸张（自适应行数）"), 210, 297, 9, 12, 0, 8, true},
        {QStringLiteral("三等分无明细"), 218, 130, 256, 5, 0, 7, false},
    };
    return list;
}

// ---- the number check's list (data/Reports)

/// A4 portrait: the heading on every page, the column titles again at the top of each page, one
/// ruled row per line of the check, the page number at the foot.
ReportTemplate numberCheckTemplate()
{
    // Two datasets: one header record for the page heading and footer, and one record per line of
    // the list.
    const QString head = QStringLiteral("frxDsCheck");
    const QString lines = QStringLiteral("frxDsNumbers");
    constexpr double kMargin = 12;
    // 186 mm of body on an A4 width of 210 mm with 12 mm margins.
    constexpr double kBody = 210 - 2 * kMargin;
    constexpr double kRow = 8.5;
    constexpr double kTitleRow = 7;
    // title is UTF-16 text for QString::fromUtf16; field names the column in the lines dataset.
    struct Column {
        const char16_t* title;
        const char* field;
        double width;
        HAlign align;
        bool wrap;
    };
    // 186 mm: the number and the time whole on one line at 8 points, the note over two lines.
    const std::array<Column, 7> columns{{{u"编号", "ReceiptNO", 40, HAlign::Left, false},
                                         {u"状态", "State", 14, HAlign::Center, false},
                                         {u"日期", "ReceiptDate", 19, HAlign::Center, false},
                                         {u"金额", "Amount", 18, HAlign::Right, false},
                                         {u"操作人", "Actor", 15, HAlign::Center, true},
                                         {u"时间", "Moment", 31, HAlign::Center, false},
                                         {u"原因/说明", "Note", 49, HAlign::Left, true}}};

    BandBuilder top(BandKind::PageHeader, QStringLiteral("PageHeader1"), kBody);
    Style title;
    title.font = QStringLiteral("黑体");
    title.points = 16;
    title.fontStyle = FontBold;
    title.h = HAlign::Center;
    top.memo(0, 0, kBody, 10, field(head, "Title"), title);
    Style line;
    line.points = 9;
    line.shrink = 7;
    top.memo(0, 10, kBody / 2, 5, field(head, "Period"), line);
    top.memo(kBody / 2, 10, kBody / 2, 5, field(head, "Series"), line);
    Style counts = line;
    counts.fontStyle = FontBold;
    top.memo(0, 15, kBody, 5, field(head, "Counts"), counts);
    Style note = line;
    note.points = 8;
    note.color = 0x505050;
    top.memo(0, 20, kBody, 4.5, field(head, "Note"), note);
    // The band is 26 mm high while its last line ends at 24.5 mm.
    const ReportBand pageHead = top.finish(26);

    BandBuilder titles(BandKind::Header, QStringLiteral("Header1"), kBody);
    BandBuilder row(BandKind::MasterData, QStringLiteral("MasterData1"), kBody);
    Style cellTitle;
    cellTitle.points = 9;
    cellTitle.fontStyle = FontBold;
    cellTitle.h = HAlign::Center;
    cellTitle.frame = FrameAll;
    cellTitle.color = kDarkBlue;
    cellTitle.fill = kHeadFill;
    // Running left edge: title and cell of each column share x and width, so the ruled titles line
    // up with the rows; the widths add up to 186 mm, the whole body.
    double x = 0;
    for (const Column& c : columns) {
        titles.memo(x, 0, c.width, kTitleRow, QString::fromUtf16(c.title), cellTitle);
        Style cell;
        cell.points = 8;
        cell.h = c.align;
        cell.frame = FrameAll;
        cell.wrap = c.wrap;
        cell.shrink = 6.5;
        cell.gapY = 1;
        // Cells may shrink to 6.5 points, and wrap only in the columns marked for it, the operator
        // and the note.
        row.memo(x, 0, c.width, kRow, field(lines, QLatin1String(c.field)), cell);
        x += c.width;
    }

    BandBuilder foot(BandKind::PageFooter, QStringLiteral("PageFooter1"), kBody);
    Style small;
    small.points = 8;
    small.color = 0x505050;
    foot.memo(0, 1, kBody / 2, 5, field(head, "Made"), small);
    // Changed after the first memo is added, so only the page count is right-aligned.
    small.h = HAlign::Right;
    foot.memo(kBody / 2, 1, kBody / 2, 5, QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"), small);

    ReportTemplate t;
    t.otherAttributes = {{"Version", "4.0"}, {"ScriptLanguage", "PascalScript"}};
    XmlNode datasets{"Datasets", {}, {}, {}};
    for (const QString& name : {head, lines})
        datasets.children.push_back(XmlNode{"item", {{"DataSet", name}, {"DataSetName", name}}, {}, {}});
    t.otherElements = {datasets};
    ReportPage page;
    page.name = QStringLiteral("Page1");
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = kMargin;
    // Titles reprinted on each page; the rows are bound to the lines dataset with no padding.
    page.bands = {pageHead, titles.finish(kTitleRow, {}, 0, true), row.finish(kRow, lines), foot.finish(6)};
    double y = 0;
    // Same stacking as in buildTemplate: each band starts px(6) below the previous one.
    for (ReportBand& b : page.bands) {
        b.geometry.moveTop(y);
        y += b.geometry.height() + px(6);
    }
    t.pages = {page};
    return t;
}

// ---- the sample receipt of the pictures

ReportData sampleData()
{
    ReportData data;
    // The Logo column is left empty; the picture comes from setImage at the end.
    ReportDataSet setting({"id", "Logo", "ReceiptTitle", "RightRemark", "BottomRemark"});
    setting.addRow({1, QString(), QStringLiteral("澜 石 软 件"),
                    QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)"),
                    QStringLiteral("澜石软件(www.lanshisoft.cn)欢迎您再次光临！\r\n"
                                   "(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)")});
    data.setDataSet(kSetting, setting);

    struct Line {
        const char* product;
        const char* unit;
        double price, num;
        const char* remark;
    };
    const std::array<Line, 5> lines{{{"A4 复印纸 70g（500张/包）", "包", 23.5, 10, ""},
                                     {"得力 0.5mm 中性笔（黑）", "盒", 18, 3, "12支/盒"},
                                     {"订书机 12号", "个", 26.8, 2, ""},
                                     {"文件夹 A4 双夹", "个", 6.5, 20, "蓝色"},
                                     {"办公桌椅维修", "次", 150, 1, "上门"}}};
    ReportDataSet detail({"ID", "index", "ReceiptNO", "Product", "ProUnit", "Price", "Num", "SubTotal",
                          "Remark", "Money1", "Money2", "Money3", "Money4", "Money5", "Money6", "Money7",
                          "Money8", "Money9"});
    // Character positions given to MoneyColumnChar, one for each column from Money1 to Money9;
    // position 3 is not in the list.
    static constexpr std::array<int, 9> charIndex{1, 2, 4, 5, 6, 7, 8, 9, 10};
    double total = 0;
    int index = 1;
    for (const Line& l : lines) {
        // Each subtotal goes through MoneyText and back to a double, and the total adds these: 235
        // + 54 + 53.6 + 130 + 150 = 622.6.
        const double sub = MoneyText(l.price * l.num).toDouble();
        total += sub;
        // Nine leading values and then the nine money characters fill the eighteen columns of the
        // detail set; ID and index both take the line number.
        QVariantList row{index,
                         index,
                         "SK20150913001",
                         QString::fromUtf8(l.product),
                         QString::fromUtf8(l.unit),
                         l.price,
                         l.num,
                         sub,
                         QString::fromUtf8(l.remark)};
        for (int k : charIndex)
            row.append(MoneyColumnChar(MoneyText(sub), k));
        detail.addRow(row);
        ++index;
    }
    data.setDataSet(kDetail, detail);
    ReportDataSet main({"ID", "ReceiptNO", "ReceiptDate", "PayUnit", "PayType", "Accountant", "Payee",
                        "TotalMoney", "TotalMoneyBig", "Remark"});
    // TotalMoneyBig is made from the same total the figures show, so words and figures agree.
    main.addRow({1, "SK20150913001", "2015-09-13 10:24:00", QStringLiteral("杭州明远贸易有限公司"),
                 QStringLiteral("微信支付"), QStringLiteral("王会计"), QStringLiteral("李晓明"), total,
                 AmountToCapitals(total), QStringLiteral("九月办公用品及维修费")});
    data.setDataSet(kMain, main);

    // A 300 × 80 logo drawn at run time on a transparent background: a rounded square with one
    // glyph, and the name beside it.
    QImage logo(300, 80, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 4, 72, 72), 14, 14);
    p.setPen(Qt::white);
    QFont f(ResolveFontFamily(QStringLiteral("黑体")));
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(4, 4, 72, 72), Qt::AlignCenter, QStringLiteral("澜"));
    p.setPen(QColor(0x1f, 0x5f, 0xa8));
    f.setPixelSize(34);
    p.setFont(f);
    p.drawText(QRectF(86, 0, 214, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("澜石软件"));
    p.end();
    // Registered under the name of pageHeader's picture object so the logo appears in its place.
    data.setImage(QStringLiteral("PicLogo"), logo);
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    // A QGuiApplication rather than a QCoreApplication, since the logo and the pictures paint text
    // with fonts.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // --reports takes exactly one folder, writes only the number check's layout and returns; every
    // other argument list falls through to the receipt templates.
    if (args.size() == 3 && args[1] == QLatin1String("--reports")) {
        QDir().mkpath(args[2]);
        const QString path = QDir(args[2]).filePath(QStringLiteral("单号核查.fr3"));
        if (const auto saved = SaveTemplate(numberCheckTemplate(), path); !saved) {
            err << saved.error() << '\n';
            return 1;
        }
        return 0;
    }
    // Accepts a folder alone, or a folder followed by --png and a picture folder; anything else
    // exits with 2, while a failed save, load or layout exits with 1.
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--png"))) {
        err << "usage: lanshi-make-templates <template folder> [--png <picture folder>]\n";
        return 2;
    }
    const QDir out(args[1]);
    QDir().mkpath(out.path());
    const QString pngDir = args.size() == 4 ? args[3] : QString();
    if (!pngDir.isEmpty())
        QDir().mkpath(pngDir);
    // Built once and shared by every form's pictures.
    const ReportData data = sampleData();
    for (const Form& form : forms()) {
        const QString path = out.filePath(form.name + QStringLiteral(".fr3"));
        // Stops at the first template that cannot be saved; the ones before it stay written.
        if (const auto saved = SaveTemplate(buildTemplate(form), path); !saved) {
            err << saved.error() << '\n';
            return 1;
        }
        if (pngDir.isEmpty())
            continue;
        // The picture is made from the file just written, not the template in memory, so it shows
        // what the saved file produces.
        const auto loaded = LoadTemplate(path);
        if (!loaded) {
            err << loaded.error() << '\n';
            return 1;
        }
        const auto doc = LayoutReport(*loaded, data);
        if (!doc) {
            err << doc.error() << '\n';
            return 1;
        }
        // Layout notices go to stderr with the form's name but do not stop the run.
        for (const QString& n : doc->notices)
            err << form.name << ": " << n << '\n';
        for (int i = 0; i < doc->pages.size(); ++i) {
            // Adds -1, -2 and so on only when the layout has several pages; a single page keeps
            // the plain form name.
            const QString file = QDir(pngDir).filePath(
                form.name + (doc->pages.size() > 1 ? QStringLiteral("-%1").arg(i + 1) : QString()) + ".png");
            RenderPageToImage(doc->pages[i], 110).save(file);
        }
    }
    return 0;
}
