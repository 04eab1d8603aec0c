#pragma once

#include "core/report/ReportDocument.h"
#include "core/report/ReportError.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace lanshi::report {

/// The installed font that stands in for a template's font name: the name itself when it is
/// installed, otherwise a Noto CJK face (serif for 宋体/仿宋/楷体-like names, sans for the rest),
/// so that Chinese always renders.
QString ResolveFontFamily(const QString& templateFontName);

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
