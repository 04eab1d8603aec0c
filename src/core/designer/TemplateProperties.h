#pragma once

#include "core/Result.h"
#include "core/report/ReportModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lanshi::designer {

/// What the designer's property panel shows and edits of an object, a band or a page.
enum class Property {
    Name,
    Left,
    Top,
    Width,
    Height,
    Visible,
    Text,
    FontName,
    FontSize,
    Bold,
    Italic,
    Underline,
    HAlign,
    VAlign,
    WordWrap,
    ShrinkToFit,
    Rotation,
    FrameLeft,
    FrameRight,
    FrameTop,
    FrameBottom,
    FrameWidth,
    LineStyle,
    FormatKind,
    FormatStr,
    Stretched,
    KeepAspectRatio,
    Center,
    Shape,
    Locked,
    PrintOnLastPage,
    // bands
    PadRows,
    DataSetName,
    ReprintOnNewPage,
    // pages
    PaperWidth,
    PaperHeight,
    Landscape,
    LeftMargin,
    RightMargin,
    TopMargin,
    BottomMargin,
    BackdropLeft,
    BackdropTop,
    BackdropWidth,
    BackdropHeight,
    BackdropOpacity,
};

/// How a value is shown and typed.
enum class ValueKind {
    Text,        ///< one line
    Memo,        ///< text that may hold line breaks
    Millimetres, ///< a double
    Number,      ///< a double in its own unit (points, pixels)
    Integer,
    Bool,
    Choice,   ///< an int, the position in choices
    FontName, ///< text, offered the usual Chinese and Latin faces
};

struct PropertyInfo {
    Property property;
    QString label;
    ValueKind kind;
    QStringList choices = {};
    double minimum = 0;
    double maximum = 0;
    int decimals = 2;
};

/// The rows of the panel for an object, a band and a page, in the order shown.
QList<PropertyInfo> ObjectProperties(report::ObjectKind kind);
QList<PropertyInfo> BandProperties(report::BandKind kind);
/// A page's rows: the backdrop's place and opacity only when it has a backdrop.
QList<PropertyInfo> PageProperties(const report::ReportPage& page);
/// The row of a property (its label, kind, range).
PropertyInfo InfoOf(Property property);

/// The font names the panel offers; a template may name any other.
QStringList CommonFontNames();

/// The value shown for a property; invalid when the thing has no such property.
QVariant ObjectValue(const report::ReportObject& object, Property property);
QVariant BandValue(const report::ReportBand& band, Property property);
QVariant PageValue(const report::ReportPage& page, Property property);

/// The thing with the property set to the value. A value of the wrong kind or out of the row's
/// range is refused with the reason, in Chinese. Names are checked by the document (it knows the
/// others); pages and bands by PageProblem once they are in their page.
Result<report::ReportObject> WithObjectValue(report::ReportObject object, Property property,
                                             const QVariant& value);
Result<report::ReportBand> WithBandValue(report::ReportBand band, Property property, const QVariant& value);
Result<report::ReportPage> WithPageValue(report::ReportPage page, Property property, const QVariant& value);

} // namespace lanshi::designer
