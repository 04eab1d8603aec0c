#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace lanshi::report {

/// One attribute of a template element, name and text as written in the file.
using XmlAttribute = std::pair<QString, QString>;

struct SourceSpan; // what the template reader noted of an element, TemplateFile.cpp

/// Where an element stood in the file it was read from and how it was written there. The writer
/// copies from it whatever was not edited, so that a template saved without edits is the same
/// file byte for byte and an edit changes only what it edited. It is no part of what the template
/// says: two templates that say the same compare equal however their files were written. Empty
/// for elements made in code, which are written anew. A copy of an element keeps it and is
/// written as the original's text with the copy's own changes; reset it to have the copy written
/// anew.
struct SourceText {
    std::shared_ptr<const SourceSpan> span;

    bool operator==(const SourceText&) const { return true; }
};

/// An element of a template file that the engine keeps without understanding it: written back
/// unchanged when the template is saved.
struct XmlNode {
    QString name;
    QList<XmlAttribute> attributes;
    std::vector<XmlNode> children; ///< a standard vector: QList cannot compare a type inside itself
    QString text;                  ///< character data inside the element, when it has any besides blanks
    SourceText source{};           ///< initialised here: a node made in code in braces need not name it

    bool operator==(const XmlNode&) const = default;
};

/// Template colours are 0x00BBGGRR integers; this one means "no colour".
inline constexpr qint64 kNoColor = 0x1FFFFFFF;

/// Pixels per millimetre of template positions (96 dpi).
inline constexpr double kPxPerMm = 96.0 / 25.4;

/// Template pixels as millimetres, and back.
inline constexpr double PxToMm(double px)
{
    return px / kPxPerMm;
}
inline constexpr double MmToPx(double mm)
{
    return mm * kPxPerMm;
}

/// Which attribute held a memo's text in the file; the writer uses the same one again.
enum class TextAttribute { Text, MemoUtf8W, MemoUtf8 };

enum class HAlign { Left, Center, Right, Block };
enum class VAlign { Top, Center, Bottom };
enum class LineStyle { Solid, Dash, Dot };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse };
enum class FormatKind { Text, Numeric, DateTime };

/// Frame sides of a memo (bits of Frame.Typ).
enum FrameSide : int { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8, FrameAll = 15 };
/// Font style bits of Font.Style.
enum FontStyleBit : int { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontStrikeOut = 8 };

struct FontSpec {
    QString name = QStringLiteral("宋体");
    int height = -13; ///< negative character height in px at 96 dpi
    int style = 0;    ///< FontStyleBit
    qint64 color = 0;

    /// The size in points the height stands for.
    double pointSize() const { return (height < 0 ? -height : height) * 72.0 / 96.0; }
    bool operator==(const FontSpec&) const = default;
};

struct FrameSpec {
    int sides = 0; ///< FrameSide bits
    double width = 1;
    qint64 color = 0;
    LineStyle style = LineStyle::Solid;
    bool operator==(const FrameSpec&) const = default;
};

/// What a template object is; Unknown objects are kept and skipped when drawing.
enum class ObjectKind { Memo, Picture, Line, Shape, Unknown };

/// An object of a band: positions in px relative to the band.
struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    QRectF geometry; ///< Left, Top, Width, Height in px
    bool visible = true;
    FrameSpec frame;
    qint64 fillColor = kNoColor;

    // Memo
    QString text;
    TextAttribute textAttribute = TextAttribute::Text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    int rotation = 0;
    double gapX = 2;
    double gapY = 2;
    /// ShrinkToFit (ours): the smallest size in points the text may shrink to when it does not
    /// fit its box at the font's size; 0 keeps the font's size.
    double shrinkToFit = 0;
    /// PrintOnLastPage (ours, any object): false prints it only on pages another page of the
    /// same copy follows ("转下页").
    bool printOnLastPage = true;
    QString dataSet;
    QString dataField;
    FormatKind formatKind = FormatKind::Text;
    QString formatStr;

    // Picture: the bytes of an image file (PNG, JPEG, BMP or GIF); empty when none is embedded
    QByteArray picture;
    bool stretched = true;
    bool keepAspectRatio = true;
    bool center = false;

    // Line
    bool diagonal = false;

    // Shape
    ShapeKind shape = ShapeKind::Rectangle;

    /// Attributes the engine does not read, in file order.
    QList<XmlAttribute> otherAttributes;
    /// Child elements, kept as they are.
    std::vector<XmlNode> children;
    /// For ObjectKind::Unknown: the whole element.
    XmlNode raw;
    SourceText source{};

    bool operator==(const ReportObject&) const = default;
};

/// How a band is placed; Unknown bands are kept and not printed.
enum class BandKind {
    ReportTitle,
    PageHeader,
    Header,
    MasterData,
    Footer,
    ReportSummary,
    PageFooter,
    Unknown
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    QString name;
    QRectF geometry; ///< px; Top only places the band in the designer
    QString dataSetName;
    int rowCount = 0; ///< rows of a master band without a data source
    int padRows = 0;  ///< fixed-row form: rows per page, 0 for as many as there are
    bool reprintOnNewPage = false;
    QList<ReportObject> objects;
    QList<XmlAttribute> otherAttributes;
    XmlNode raw; ///< for BandKind::Unknown: the whole element
    SourceText source{};

    bool operator==(const ReportBand&) const = default;
};

struct ReportPage {
    QString name;
    double paperWidth = 210; ///< mm, as written (before the orientation is applied)
    double paperHeight = 297;
    int paperSize = 9;
    bool landscape = false;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    QList<ReportBand> bands;
    QList<XmlAttribute> otherAttributes;
    SourceText source{};

    /// The printed page size in millimetres, orientation applied.
    QSizeF pageSizeMm() const;
    bool operator==(const ReportPage&) const = default;
};

/// A receipt template: its pages and whatever else the file holds.
struct ReportTemplate {
    int copies = 1;
    QList<ReportPage> pages;
    QList<XmlAttribute> otherAttributes; ///< of the root, ScriptText.Text among them (never run)
    QList<XmlNode> otherElements;        ///< children of the root other than pages, in order
    SourceText source{};                 ///< of the root element, and the file around it

    bool operator==(const ReportTemplate&) const = default;
};

/// The rectangle of an object, relative to its band, or of a band, in millimetres.
QRectF RectMm(const ReportObject& object);
QRectF RectMm(const ReportBand& band);

/// Places an object or band by a rectangle in millimetres. A value whose millimetres are those
/// the element has keeps its pixels exactly: what the designer did not move stays as it was.
/// A value moved and brought back writes its text as read (the writer compares what it writes).
void SetRectMm(ReportObject& object, const QRectF& mm);
void SetRectMm(ReportBand& band, const QRectF& mm);

} // namespace lanshi::report
