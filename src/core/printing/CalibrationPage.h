#pragma once

#include "core/data/Settings.h"
#include "core/report/ReportDocument.h"

#include <QSizeF>
#include <QString>

namespace lanshi {

/// Where the cross of the calibration page is meant to be, from the paper's left and top edges.
inline constexpr double kCalibrationMarkMm = 20.0;

/// The calibration page for a printer: a millimetre ruler grid over the whole page (a line every
/// 5 mm, a stronger one every 10 mm with its number), a cross whose centre belongs 20 mm from the
/// left and the top edge, the printer's name, its current offsets and how to read the page.
/// Printed with those offsets applied, the clerk measures where the cross landed and corrects
/// the offsets once.
report::ReportDocument CalibrationDocument(QSizeF pageMm, const QString& printerName, PrinterOffset offset);

} // namespace lanshi
