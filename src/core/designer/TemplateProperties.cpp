/*
 * Describes every editable property of report objects, bands and pages, and reads and writes them
 * as QVariant values for a property editor. allProperties holds one PropertyInfo row per Property
 * with its label, value kind, choices, range and decimals, and ObjectProperties, BandProperties
 * and PageProperties choose which rows apply to a kind. Reads go through ObjectValue, BandValue
 * and PageValue; writes go through the With functions, which refuse a property the kind lacks,
 * pass the value through checked for type and range, then return a changed copy or a Failure, with
 * the caller's value untouched. Millimetre geometry is converted through TemplateGeometry, and
 * page backdrop values through PageBackdrop and WithBackdrop.
 */
#include "core/designer/TemplateProperties.h"

#include "core/designer/TemplateBackdrop.h"
#include "core/designer/TemplateGeometry.h"

#include <cmath>

namespace lanshi::designer {

using namespace report;

namespace {

// Upper bound for positions and sizes in millimetres; positions may also be negative by as much.
constexpr double kMaxPositionMm = 5000;

// The index of an entry is the value a Choice property holds and is cast straight to the matching
// enum, so each list must follow its enum's order.
const QStringList kHAlignNames{QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"),
                               QStringLiteral("两端对齐")};
const QStringList kVAlignNames{QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")};
const QStringList kRotationNames{QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                                 QStringLiteral("270°")};
const QStringList kFormatNames{QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期时间")};
const QStringList kLineStyleNames{QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点线")};
const QStringList kShapeNames{QStringLiteral("矩形"), QStringLiteral("圆角矩形"), QStringLiteral("椭圆")};
// Index 1 is landscape, as PageValue and WithPageValue read it.
const QStringList kOrientationNames{QStringLiteral("纵向"), QStringLiteral("横向")};

const QList<PropertyInfo>& allProperties()
{
    // Built once on first use and kept for the program's life. Rows give the property, label and
    // kind, then optionally choices, minimum, maximum and decimals; rows without a range keep the
    // PropertyInfo defaults.
    static const QList<PropertyInfo> rows{
        {Property::Name, QStringLiteral("名称"), ValueKind::Text},
        {Property::Left, QStringLiteral("X (mm)"), ValueKind::Millimetres, {}, -kMaxPositionMm, kMaxPositionMm},
        {Property::Top, QStringLiteral("Y (mm)"), ValueKind::Millimetres, {}, -kMaxPositionMm, kMaxPositionMm},
        {Property::Width, QStringLiteral("宽度 (mm)"), ValueKind::Millimetres, {}, 0, kMaxPositionMm},
        {Property::Height, QStringLiteral("高度 (mm)"), ValueKind::Millimetres, {}, 0, kMaxPositionMm},
        {Property::Visible, QStringLiteral("可见"), ValueKind::Bool},
        {Property::Text, QStringLiteral("文本"), ValueKind::Memo},
        {Property::FontName, QStringLiteral("字体"), ValueKind::FontName},
        {Property::FontSize, QStringLiteral("字号 (磅)"), ValueKind::Number, {}, 1, 500, 2},
        {Property::Bold, QStringLiteral("粗体"), ValueKind::Bool},
        {Property::Italic, QStringLiteral("斜体"), ValueKind::Bool},
        {Property::Underline, QStringLiteral("下划线"), ValueKind::Bool},
        {Property::HAlign, QStringLiteral("水平对齐"), ValueKind::Choice, kHAlignNames},
        {Property::VAlign, QStringLiteral("垂直对齐"), ValueKind::Choice, kVAlignNames},
        {Property::WordWrap, QStringLiteral("自动换行"), ValueKind::Bool},
        {Property::ShrinkToFit, QStringLiteral("放不下时缩小到 (磅，0 不缩小)"), ValueKind::Number, {}, 0, 500, 1},
        {Property::Rotation, QStringLiteral("旋转"), ValueKind::Choice, kRotationNames},
        {Property::FrameLeft, QStringLiteral("左边框"), ValueKind::Bool},
        {Property::FrameRight, QStringLiteral("右边框"), ValueKind::Bool},
        {Property::FrameTop, QStringLiteral("上边框"), ValueKind::Bool},
        {Property::FrameBottom, QStringLiteral("下边框"), ValueKind::Bool},
        {Property::FrameWidth, QStringLiteral("线宽 (mm)"), ValueKind::Millimetres, {}, 0, 10},
        {Property::LineStyle, QStringLiteral("线型"), ValueKind::Choice, kLineStyleNames},
        {Property::FormatKind, QStringLiteral("显示格式"), ValueKind::Choice, kFormatNames},
        {Property::FormatStr, QStringLiteral("格式字符串"), ValueKind::Text},
        {Property::Stretched, QStringLiteral("拉伸"), ValueKind::Bool},
        {Property::KeepAspectRatio, QStringLiteral("保持比例"), ValueKind::Bool},
        {Property::Center, QStringLiteral("居中"), ValueKind::Bool},
        {Property::Shape, QStringLiteral("形状"), ValueKind::Choice, kShapeNames},
        {Property::Locked, QStringLiteral("锁定位置"), ValueKind::Bool},
        {Property::PrintOnLastPage, QStringLiteral("末页也打印"), ValueKind::Bool},
        {Property::PadRows, QStringLiteral("每页行数 (0 为自适应)"), ValueKind::Integer, {}, 0, 1000, 0},
        {Property::DataSetName, QStringLiteral("数据源"), ValueKind::Text},
        {Property::ReprintOnNewPage, QStringLiteral("每页重印"), ValueKind::Bool},
        {Property::PaperWidth, QStringLiteral("纸张宽度 (mm)"), ValueKind::Millimetres, {}, 10, kMaxPositionMm},
        {Property::PaperHeight, QStringLiteral("纸张高度 (mm)"), ValueKind::Millimetres, {}, 10, kMaxPositionMm},
        {Property::Landscape, QStringLiteral("方向"), ValueKind::Choice, kOrientationNames},
        {Property::LeftMargin, QStringLiteral("左边距 (mm)"), ValueKind::Millimetres, {}, 0, kMaxPositionMm},
        {Property::RightMargin, QStringLiteral("右边距 (mm)"), ValueKind::Millimetres, {}, 0, kMaxPositionMm},
        {Property::TopMargin, QStringLiteral("上边距 (mm)"), ValueKind::Millimetres, {}, 0, kMaxPositionMm},
        {Property::BottomMargin, QStringLiteral("下边距 (mm)"), ValueKind::Millimetres, {}, 0, kMaxPositionMm},
        {Property::BackdropLeft, QStringLiteral("底图 X (mm)"), ValueKind::Millimetres, {}, -kMaxPositionMm, kMaxPositionMm},
        {Property::BackdropTop, QStringLiteral("底图 Y (mm)"), ValueKind::Millimetres, {}, -kMaxPositionMm, kMaxPositionMm},
        {Property::BackdropWidth, QStringLiteral("底图宽度 (mm)"), ValueKind::Millimetres, {}, 1, kMaxPositionMm},
        {Property::BackdropHeight, QStringLiteral("底图高度 (mm)"), ValueKind::Millimetres, {}, 1, kMaxPositionMm},
        {Property::BackdropOpacity, QStringLiteral("底图不透明度 (%)"), ValueKind::Integer, {}, 0, 100, 0},
    };
    // InfoOf searches this list, so a Property missing here comes back as the Name row.
    return rows;
}

QList<PropertyInfo> rowsOf(std::initializer_list<Property> properties)
{
    QList<PropertyInfo> out;
    // Rows keep the order given, which is the order listed for each kind.
    for (Property p : properties)
        out.append(InfoOf(p));
    return out;
}

/// The value as the row's kind wants it, or the reason it cannot be.
Result<QVariant> checked(const PropertyInfo& info, const QVariant& value)
{
    // The range message is built for every kind before the switch, formatting both bounds with the
    // row's decimals: 1 and 500 at 2 decimals read 1.00 and 500.00.
    const QString rangeText = QStringLiteral("“%1”应在 %2 到 %3 之间")
                                  .arg(info.label)
                                  .arg(info.minimum, 0, 'f', info.decimals)
                                  .arg(info.maximum, 0, 'f', info.decimals);
    switch (info.kind) {
    case ValueKind::Text:
    case ValueKind::Memo:
    case ValueKind::FontName:
        // Anything QVariant can turn into a string is accepted, and the result is stored as a
        // QString.
        if (!value.canConvert<QString>())
            return Failure::conversion(QStringLiteral("“%1”应是文字").arg(info.label));
        return QVariant(value.toString());
    case ValueKind::Millimetres:
    case ValueKind::Number: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Non-numbers, infinities and NaN are conversion errors; values outside the inclusive
        // range are refused, so a font size of 0.5 fails against its minimum of 1.
        if (!ok || !std::isfinite(d))
            return Failure::conversion(QStringLiteral("“%1”应是数字").arg(info.label));
        if (d < info.minimum || d > info.maximum)
            return Failure::refused(rangeText);
        return QVariant(d);
    }
    case ValueKind::Integer: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // The value is read as a double first, so "12" given as text passes; 3.0 passes as 3 and
        // 3.5 is refused.
        if (!ok || d != std::floor(d))
            return Failure::conversion(QStringLiteral("“%1”应是整数").arg(info.label));
        if (d < info.minimum || d > info.maximum)
            return Failure::refused(rangeText);
        return QVariant(int(d));
    }
    case ValueKind::Bool:
        // Any value is accepted, converted with QVariant::toBool.
        return QVariant(value.toBool());
    case ValueKind::Choice: {
        bool ok = false;
        // A choice is an index into the row's choices; a non-integer or out-of-range index is
        // refused.
        const int i = value.toInt(&ok);
        if (!ok || i < 0 || i >= info.choices.size())
            return Failure::conversion(QStringLiteral("“%1”没有这一项").arg(info.label));
        return QVariant(i);
    }
    }
    // Reached only by a kind outside the enum; the value passes through unchanged.
    return value;
}

Failure noSuchProperty(const PropertyInfo& info)
{
    // The message tells the user that this object has no such property, naming it by its label.
    return Failure::refused(QStringLiteral("这个对象没有“%1”").arg(info.label));
}

bool has(const QList<PropertyInfo>& rows, Property property)
{
    // Linear scan; the lists hold a few dozen rows at most.
    for (const PropertyInfo& row : rows)
        if (row.property == property)
            return true;
    return false;
}

void setBit(int& bits, int bit, bool on)
{
    // Only the given flag bits change; e.g. bits 0b101 with bit 0b100 turned off gives 0b001.
    bits = on ? (bits | bit) : (bits & ~bit);
}

} // namespace

PropertyInfo InfoOf(Property property)
{
    // An unlisted property falls back to the first row rather than failing.
    for (const PropertyInfo& row : allProperties())
        if (row.property == property)
            return row;
    return allProperties().first();
}

QList<PropertyInfo> ObjectProperties(ObjectKind kind)
{
    using P = Property;
    // The row order here is the order shown for each kind. Unknown objects get no rows, so every
    // read gives an invalid QVariant and every write is refused.
    switch (kind) {
    case ObjectKind::Memo:
        return rowsOf({P::Name, P::Left, P::Top, P::Width, P::Height, P::Text, P::FontName, P::FontSize, P::Bold,
                       P::Italic, P::Underline, P::HAlign, P::VAlign, P::WordWrap, P::ShrinkToFit, P::Rotation,
                       P::FrameLeft,
                       P::FrameRight, P::FrameTop, P::FrameBottom, P::FrameWidth, P::FormatKind, P::FormatStr,
                       P::Visible, P::PrintOnLastPage, P::Locked});
    case ObjectKind::Picture:
        return rowsOf({P::Name, P::Left, P::Top, P::Width, P::Height, P::Stretched, P::KeepAspectRatio, P::Center,
                       P::FrameLeft, P::FrameRight, P::FrameTop, P::FrameBottom, P::FrameWidth, P::Visible, P::Locked});
    case ObjectKind::Line:
        return rowsOf({P::Name, P::Left, P::Top, P::Width, P::Height, P::FrameWidth, P::LineStyle, P::Visible, P::Locked});
    case ObjectKind::Shape:
        return rowsOf(
            {P::Name, P::Left, P::Top, P::Width, P::Height, P::Shape, P::FrameWidth, P::LineStyle, P::Visible, P::Locked});
    case ObjectKind::Unknown:
        break;
    }
    return {};
}

QList<PropertyInfo> BandProperties(BandKind kind)
{
    using P = Property;
    // Every kind but Unknown has Name and Height; data bands add pad rows and data set, header
    // bands add reprinting on each page.
    switch (kind) {
    case BandKind::MasterData:
        return rowsOf({P::Name, P::Height, P::PadRows, P::DataSetName});
    case BandKind::Header:
        return rowsOf({P::Name, P::Height, P::ReprintOnNewPage});
    case BandKind::Unknown:
        return {};
    default:
        return rowsOf({P::Name, P::Height});
    }
}

QList<PropertyInfo> PageProperties(const ReportPage& page)
{
    using P = Property;
    QList<PropertyInfo> rows = rowsOf({P::PaperWidth, P::PaperHeight, P::Landscape, P::LeftMargin, P::RightMargin,
                                       P::TopMargin, P::BottomMargin});
    // Backdrop rows appear only while the page has a backdrop, so WithPageValue refuses backdrop
    // edits on a page without one.
    if (PageBackdrop(page).isSet())
        rows += rowsOf({P::BackdropLeft, P::BackdropTop, P::BackdropWidth, P::BackdropHeight, P::BackdropOpacity});
    return rows;
}

QStringList CommonFontNames()
{
    // Suggested names only; nothing here checks that they are installed.
    return {QStringLiteral("宋体"),  QStringLiteral("黑体"),  QStringLiteral("楷体"),
            QStringLiteral("仿宋"),  QStringLiteral("微软雅黑"), QStringLiteral("Arial"),
            QStringLiteral("Times New Roman")};
}

QVariant ObjectValue(const ReportObject& o, Property property)
{
    // A property the kind does not list gives an invalid QVariant, even where the field exists.
    if (!has(ObjectProperties(o.kind), property))
        return {};
    // Positions and sizes are given in millimetres, relative to the band.
    const QRectF r = ObjectRectMm(o);
    switch (property) {
    case Property::Name:
        return o.name;
    case Property::Left:
        return r.x();
    case Property::Top:
        return r.y();
    case Property::Width:
        return r.width();
    case Property::Height:
        return r.height();
    case Property::Visible:
        return o.visible;
    case Property::Text:
        return o.text;
    case Property::FontName:
        return o.font.name;
    case Property::FontSize:
        return o.font.pointSize();
    case Property::Bold:
        return bool(o.font.style & FontBold);
    case Property::Italic:
        return bool(o.font.style & FontItalic);
    case Property::Underline:
        return bool(o.font.style & FontUnderline);
    case Property::HAlign:
        return int(o.hAlign);
    case Property::VAlign:
        return int(o.vAlign);
    case Property::WordWrap:
        return o.wordWrap;
    case Property::ShrinkToFit:
        return o.shrinkToFit;
    case Property::Rotation: {
        // Normalised to 0 to 359 also for negative angles: −90 becomes 270, index 3; an angle that
        // is not a multiple of 90 shows as index 0.
        const int degrees = ((o.rotation % 360) + 360) % 360;
        return degrees % 90 == 0 ? degrees / 90 : 0;
    }
    case Property::FrameLeft:
        return bool(o.frame.sides & FrameLeft);
    case Property::FrameRight:
        return bool(o.frame.sides & FrameRight);
    case Property::FrameTop:
        return bool(o.frame.sides & FrameTop);
    case Property::FrameBottom:
        return bool(o.frame.sides & FrameBottom);
    case Property::FrameWidth:
        // The frame width is stored in pixels and shown in millimetres.
        return report::PxToMm(o.frame.width);
    case Property::LineStyle:
        return int(o.frame.style);
    case Property::FormatKind:
        return int(o.formatKind);
    case Property::FormatStr:
        return o.formatStr;
    case Property::Stretched:
        return o.stretched;
    case Property::KeepAspectRatio:
        return o.keepAspectRatio;
    case Property::Center:
        return o.center;
    case Property::Shape:
        return int(o.shape);
    case Property::Locked:
        return IsLocked(o);
    case Property::PrintOnLastPage:
        return o.printOnLastPage;
    default:
        return {};
    }
}

Result<ReportObject> WithObjectValue(ReportObject o, Property property, const QVariant& value)
{
    const PropertyInfo info = InfoOf(property);
    if (!has(ObjectProperties(o.kind), property))
        return noSuchProperty(info);
    const Result<QVariant> v = checked(info, value);
    if (!v)
        return v.failure();
    // The current box in millimetres; each geometry case changes one component, and
    // SetObjectRectMm keeps the exact pixels of the others.
    QRectF r = ObjectRectMm(o);
    switch (property) {
    case Property::Name:
        // Names are trimmed and only a blank one is refused here; NameTaken answers whether a name
        // clashes.
        o.name = v->toString().trimmed();
        if (o.name.isEmpty())
            return Failure::refused(QStringLiteral("名称不能为空"));
        break;
    case Property::Left:
        r.moveLeft(v->toDouble());
        SetObjectRectMm(o, r);
        break;
    case Property::Top:
        r.moveTop(v->toDouble());
        SetObjectRectMm(o, r);
        break;
    case Property::Width:
        r.setWidth(v->toDouble());
        SetObjectRectMm(o, r);
        break;
    case Property::Height:
        r.setHeight(v->toDouble());
        SetObjectRectMm(o, r);
        break;
    case Property::Visible:
        o.visible = v->toBool();
        break;
    case Property::Text:
        o.text = v->toString();
        break;
    case Property::FontName:
        o.font.name = v->toString().trimmed();
        if (o.font.name.isEmpty())
            return Failure::refused(QStringLiteral("字体不能为空"));
        break;
    case Property::FontSize:
        // The size is stored as a negated pixel height at 96 pixels per inch: 9 pt becomes −12. It
        // is rewritten only when it differs from the current point size by more than 1e-9, so
        // re-entering the shown value keeps the height as read.
        if (std::abs(v->toDouble() - o.font.pointSize()) > 1e-9)
            o.font.height = -int(std::lround(v->toDouble() * 96.0 / 72.0));
        break;
    case Property::Bold:
        setBit(o.font.style, FontBold, v->toBool());
        break;
    case Property::Italic:
        setBit(o.font.style, FontItalic, v->toBool());
        break;
    case Property::Underline:
        setBit(o.font.style, FontUnderline, v->toBool());
        break;
    case Property::HAlign:
        // checked has already limited the index to the list's length, so the cast stays within the
        // listed values.
        o.hAlign = HAlign(v->toInt());
        break;
    case Property::VAlign:
        o.vAlign = VAlign(v->toInt());
        break;
    case Property::WordWrap:
        o.wordWrap = v->toBool();
        break;
    case Property::ShrinkToFit:
        o.shrinkToFit = v->toDouble();
        break;
    case Property::Rotation:
        // Index 0 to 3 becomes 0, 90, 180 or 270 degrees.
        o.rotation = v->toInt() * 90;
        break;
    case Property::FrameLeft:
        setBit(o.frame.sides, FrameLeft, v->toBool());
        break;
    case Property::FrameRight:
        setBit(o.frame.sides, FrameRight, v->toBool());
        break;
    case Property::FrameTop:
        setBit(o.frame.sides, FrameTop, v->toBool());
        break;
    case Property::FrameBottom:
        setBit(o.frame.sides, FrameBottom, v->toBool());
        break;
    case Property::FrameWidth:
        // As with geometry, the pixel width is kept unless the millimetre value changed; 0.5 mm
        // entered anew becomes MmToPx(0.5).
        if (v->toDouble() != report::PxToMm(o.frame.width))
            o.frame.width = MmToPx(v->toDouble());
        break;
    case Property::LineStyle:
        o.frame.style = report::LineStyle(v->toInt());
        break;
    case Property::FormatKind:
        o.formatKind = report::FormatKind(v->toInt());
        break;
    case Property::FormatStr:
        o.formatStr = v->toString();
        break;
    case Property::Stretched:
        o.stretched = v->toBool();
        break;
    case Property::KeepAspectRatio:
        o.keepAspectRatio = v->toBool();
        break;
    case Property::Center:
        o.center = v->toBool();
        break;
    case Property::Shape:
        o.shape = ShapeKind(v->toInt());
        break;
    case Property::Locked:
        SetLocked(o, v->toBool());
        break;
    case Property::PrintOnLastPage:
        o.printOnLastPage = v->toBool();
        break;
    default:
        // Reached only when ObjectProperties lists a property this switch does not handle.
        return noSuchProperty(info);
    }
    return o;
}

QVariant BandValue(const ReportBand& band, Property property)
{
    // As for objects, a property the band kind does not list reads as an invalid QVariant.
    if (!has(BandProperties(band.kind), property))
        return {};
    switch (property) {
    case Property::Name:
        return band.name;
    case Property::Height:
        // Height is shown in millimetres; the band's other geometry stays in pixels.
        return BandHeightMm(band);
    case Property::PadRows:
        return band.padRows;
    case Property::DataSetName:
        return band.dataSetName;
    case Property::ReprintOnNewPage:
        return band.reprintOnNewPage;
    default:
        return {};
    }
}

Result<ReportBand> WithBandValue(ReportBand band, Property property, const QVariant& value)
{
    const PropertyInfo info = InfoOf(property);
    if (!has(BandProperties(band.kind), property))
        return noSuchProperty(info);
    const Result<QVariant> v = checked(info, value);
    if (!v)
        return v.failure();
    switch (property) {
    case Property::Name:
        band.name = v->toString().trimmed();
        if (band.name.isEmpty())
            return Failure::refused(QStringLiteral("名称不能为空"));
        break;
    case Property::Height:
        // SetBandHeightMm leaves the pixels alone when the height is unchanged.
        SetBandHeightMm(band, v->toDouble());
        break;
    case Property::PadRows:
        band.padRows = v->toInt();
        break;
    case Property::DataSetName:
        // The data set name is trimmed; an empty one is accepted.
        band.dataSetName = v->toString().trimmed();
        break;
    case Property::ReprintOnNewPage:
        band.reprintOnNewPage = v->toBool();
        break;
    default:
        return noSuchProperty(info);
    }
    return band;
}

QVariant PageValue(const ReportPage& page, Property property)
{
    // Paper size and margins are returned without consulting PageProperties.
    switch (property) {
    case Property::PaperWidth:
        return page.paperWidth;
    case Property::PaperHeight:
        return page.paperHeight;
    case Property::Landscape:
        return page.landscape ? 1 : 0;
    case Property::LeftMargin:
        return page.leftMargin;
    case Property::RightMargin:
        return page.rightMargin;
    case Property::TopMargin:
        return page.topMargin;
    case Property::BottomMargin:
        return page.bottomMargin;
    default:
        break;
    }
    const Backdrop backdrop = PageBackdrop(page);
    // Backdrop values exist only while a backdrop is set; otherwise they read as an invalid
    // QVariant.
    if (!backdrop.isSet())
        return {};
    switch (property) {
    case Property::BackdropLeft:
        return backdrop.rectMm.left();
    case Property::BackdropTop:
        return backdrop.rectMm.top();
    case Property::BackdropWidth:
        return backdrop.rectMm.width();
    case Property::BackdropHeight:
        return backdrop.rectMm.height();
    case Property::BackdropOpacity:
        return backdrop.opacity;
    default:
        return {};
    }
}

Result<ReportPage> WithPageValue(ReportPage page, Property property, const QVariant& value)
{
    const PropertyInfo info = InfoOf(property);
    if (!has(PageProperties(page), property))
        return noSuchProperty(info);
    const Result<QVariant> v = checked(info, value);
    if (!v)
        return v.failure();
    // Every accepted value is also read as a double; the Landscape and opacity cases read the
    // integer directly.
    const double d = v->toDouble();
    switch (property) {
    case Property::PaperWidth:
        page.paperWidth = d;
        break;
    case Property::PaperHeight:
        page.paperHeight = d;
        break;
    case Property::Landscape:
        // Index 1 is landscape; 0 is portrait.
        page.landscape = v->toInt() == 1;
        break;
    case Property::LeftMargin:
        page.leftMargin = d;
        break;
    case Property::RightMargin:
        page.rightMargin = d;
        break;
    case Property::TopMargin:
        page.topMargin = d;
        break;
    case Property::BottomMargin:
        page.bottomMargin = d;
        break;
    case Property::BackdropLeft:
    case Property::BackdropTop:
    case Property::BackdropWidth:
    case Property::BackdropHeight:
    case Property::BackdropOpacity: {
        Backdrop backdrop = PageBackdrop(page);
        if (property == Property::BackdropLeft)
            backdrop.rectMm.moveLeft(d);
        else if (property == Property::BackdropTop)
            backdrop.rectMm.moveTop(d);
        else if (property == Property::BackdropWidth)
            backdrop.rectMm.setWidth(d);
        else if (property == Property::BackdropHeight)
            backdrop.rectMm.setHeight(d);
        else
            backdrop.opacity = v->toInt();
        // Backdrop edits return through WithBackdrop and so skip the paper code update below.
        return WithBackdrop(std::move(page), backdrop);
    }
    default:
        return noSuchProperty(info);
    }
    // The paper code follows width and height: exactly 210 by 297 gives 9, any other size 256.
    // Landscape does not change it, and the same two values entered the other way round, 297 by
    // 210, give 256.
    if (property == Property::PaperWidth || property == Property::PaperHeight)
        page.paperSize = page.paperWidth == 210 && page.paperHeight == 297 ? 9 : 256;
    return page;
}

} // namespace lanshi::designer
