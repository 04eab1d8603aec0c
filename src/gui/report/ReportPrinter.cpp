#include "gui/report/ReportPrinter.h"

#include "core/report/ReportPainter.h"
#include "gui/common/FileChooser.h"
#include "gui/common/SaveFolder.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace lanshi {

namespace {

QPageSize exactSize(QSizeF mm)
{
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

QPageLayout PrinterPageLayout(QSizeF pageMm)
{
    const QPageSize asLaid = exactSize(pageMm);
    if (asLaid.id() != QPageSize::Custom)
        return QPageLayout(asLaid, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    const QPageSize turned = exactSize(pageMm.transposed());
    if (turned.id() != QPageSize::Custom)
        return QPageLayout(turned, QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter);
    // A form of its own size: width and length as laid out, the way a tractor feed takes it.
    const QPageSize custom(pageMm, QPageSize::Millimeter,
                           QStringLiteral("%1 x %2 mm").arg(pageMm.width()).arg(pageMm.height()),
                           QPageSize::ExactMatch);
    return QPageLayout(custom, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

void PreparePrinter(QPrinter& printer, const report::ReportDocument& document, const QString& jobName)
{
    printer.setFullPage(true);
    if (!document.pages.isEmpty())
        printer.setPageLayout(PrinterPageLayout(document.pages.first().sizeMm));
    printer.setCopyCount(1);
    printer.setDocName(jobName);
    printer.setCreator(QStringLiteral("澜石票据助手 V3.0"));
}

Status PrintDocument(QPrinter& printer, const report::ReportDocument& document, PrinterOffset offset)
{
    if (document.pages.isEmpty())
        return Failure::file(QStringLiteral("没有可打印的页面。"));
    // Printed to a PDF file, it is the same file as an export: the engine's writer keeps the text
    // searchable, which the printer's own PDF output does not for every ideograph.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const Status written = report::RenderToPdf(document, printer.outputFileName(), printer.docName());
        if (!written)
            return written.failure();
        return {};
    }
    const QString printerName = printer.printerName();
    printer.setFullPage(true);
    printer.setPageLayout(PrinterPageLayout(document.pages.first().sizeMm));
    QPainter painter;
    if (!painter.begin(&printer))
        return Failure::file(QStringLiteral("打印机无法开始打印: ") + printerName);
    const QPointF offsetMm(offset.x, offset.y);
    for (qsizetype i = 0; i < document.pages.size(); ++i) {
        const report::DocumentPage& page = document.pages.at(i);
        if (i > 0) {
            if (page.sizeMm != document.pages.at(i - 1).sizeMm)
                printer.setPageLayout(PrinterPageLayout(page.sizeMm));
            if (!printer.newPage()) {
                painter.end();
                return Failure::file(QStringLiteral("打印机无法开始新的一页: ") + printerName);
            }
        }
        // Device units from the printer's own resolution: a printer is never taken for a screen.
        const double dotsPerMm = printer.resolution() / 25.4;
        report::PaintPage(painter, page, dotsPerMm, dotsPerMm, offsetMm);
    }
    if (!painter.end())
        return Failure::file(QStringLiteral("打印任务无法交给打印机: ") + printerName);
    return {};
}

Result<QString> PrintWithDialog(QWidget* parent, const report::ReportDocument& document,
                                const QString& jobName, const QString& templateName, const QString& iniFile)
{
    if (document.pages.isEmpty())
        return Failure::file(QStringLiteral("没有可打印的页面。"));
    QPrinter printer(QPrinter::HighResolution);
    // Named before the page is set up: a printer named later may take its own default page.
    const QString last = templateName.isEmpty() ? QString() : ReadLastPrinter(iniFile, templateName);
    if (!last.isEmpty() && QPrinterInfo::availablePrinterNames().contains(last))
        printer.setPrinterName(last);
    PreparePrinter(printer, document, jobName);
    if (!fileChooser().choosePrinter(printer, parent))
        return QString();
    const QString toFile = printer.outputFileName();
    if (!toFile.isEmpty()) {
        // A file chosen in the dialog is no printer: it gets the print as laid out, uncalibrated.
        if (const Status printed = PrintDocument(printer, document, PrinterOffset{}); !printed)
            return Failure::file(CannotWriteText(toFile));
        return toFile;
    }
    const QString printerName = printer.printerName();
    if (const Status printed = PrintDocument(printer, document, ReadPrinterOffset(iniFile, printerName));
        !printed)
        return printed.failure();
    if (templateName.isEmpty())
        return printerName;
    if (const Status kept = WriteLastPrinter(iniFile, templateName, printerName); !kept)
        return Failure::file(QStringLiteral("收据已交给打印机 %1，但这次选择的打印机无法记住：%2")
                                 .arg(printerName, kept.error()));
    return printerName;
}

} // namespace lanshi
