#pragma once

#include "core/Result.h"
#include "core/data/Settings.h"
#include "core/report/ReportDocument.h"

#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPrinter;
class QWidget;

namespace lanshi {

/// The page a printer is given for a laid-out page of this size: a standard size (A4, A5, …) in
/// the orientation that fits, or else a custom size in millimetres exactly as laid out
/// (218 × 130 mm reaches the queue as Custom.218x130mm); no margins, the template places all.
QPageLayout PrinterPageLayout(QSizeF pageMm);

/// Sets the printer up for the document: the whole page layout of its first page at once, full
/// page, one copy (the template's copies are pages of the document), the job's name.
void PreparePrinter(QPrinter& printer, const report::ReportDocument& document, const QString& jobName);

/// Paints every page on the printer, in its device units, each item moved by the printer's
/// calibration. A printer that writes a PDF file gets the engine's PDF of the document instead.
/// An empty document or a printer that cannot start is a file failure.
Status PrintDocument(QPrinter& printer, const report::ReportDocument& document, PrinterOffset offset);

/// Prints the document the way the clerk does: the print dialog (through the dialog chooser),
/// proposing the printer the template was last printed on while that printer exists (else the
/// system's default), then the chosen printer's calibration from the settings file. A print that
/// went to a printer keeps it as the template's printer. Where the print went: the printer's
/// name or the file written; empty when the clerk cancelled, which is no failure. A file chosen
/// in the dialog that cannot be written is told in Chinese with what to do.
Result<QString> PrintWithDialog(QWidget* parent, const report::ReportDocument& document,
                                const QString& jobName, const QString& templateName, const QString& iniFile);

} // namespace lanshi
