#pragma once

#include "core/report/ReportDocument.h"
#include "core/report/ReportError.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace lanshi::report {

/// The installed font that stands in for a template's font name: the name itself when it is
/// installed, otherwise a Noto CJK face (serif for 宋体/仿宋/楷体-like names, sans for the rest),
/// so that Chinese always renders.
QString ResolveFontFamily(const QString& templateFontName);

/// How much a text may need beyond its box and still count as fitting (mm): an exact fit is no
/// overflow.
inline constexpr double kTextFitToleranceMm = 0.05;

/// The size in millimetres that a text item's text needs when painted as PaintPage paints it
/// (the same font, size, style, alignment and wrapping in its box; with a quarter turn, width
/// and height as the text runs): as wide as its widest line, as high as its lines with the last
/// one counted to the font's size (the spacing below a last line is no part of the text). Empty
/// for an item that is no text or has none.
QSizeF TextSizeMm(const DrawItem& item);

/// Whether a text item's text fits its box as PaintPage paints it, within kTextFitToleranceMm.
/// An empty text, and anything that is no text, fits.
bool TextFits(const DrawItem& item);

/// Steps a text shrinks by on its way to its smallest size (points).
inline constexpr double kShrinkStepPoints = 0.5;

/// Sets a text item so that its text fits its box where it can: at its own size first, then
/// ever smaller in kShrinkStepPoints down to minPointSize (0 or a size not below the item's: no
/// shrinking); at each size on one line as the item says and, where that does not fit, wrapped
/// within the box. A text that fits nowhere is left at the smallest size, wrapped when the box
/// holds two lines of it: it is cut when painted (TextFits says so). Items that fit are left as
/// they are.
void FitTextItem(DrawItem& item, double minPointSize);

/// Draws one laid-out page. The painter must be active on a device whose logical resolution
/// gives its units (QImage, QPdfWriter, QPrinter); dotsPerMm are the device units per millimetre
/// in x and y. offsetMm moves everything (printer calibration; zero for preview and PDF).
void PaintPage(QPainter& painter, const DocumentPage& page, double dotsPerMmX, double dotsPerMmY,
               QPointF offsetMm = {});

/// The same, with the units per millimetre taken from the painter's device.
void PaintPage(QPainter& painter, const DocumentPage& page, QPointF offsetMm = {});

/// The page as a picture at the given resolution, white background.
QImage RenderPageToImage(const DocumentPage& page, double dpi);

/// Writes every page of the document to a PDF file (fonts embedded), each page at its own size.
Status RenderToPdf(const ReportDocument& document, const QString& path, const QString& title = {});

/// The PDF bytes of the document.
Result<QByteArray> RenderToPdfBytes(const ReportDocument& document, const QString& title = {});

} // namespace lanshi::report
