#pragma once

#include "gui/common/FileChooser.h"

#include <QPrinter>
#include <QString>

namespace lanshi::test {

/// Answers the program's print and file dialogs as the test says, and installs itself for its
/// lifetime. The print dialog is answered with a printer named by the test, or a PDF file as the
/// printer (so that what the program prints can be read back), or cancelled.
class TestChooser final : public FileChooser {
public:
    TestChooser() { setFileChooser(this); }
    ~TestChooser() override { setFileChooser(nullptr); }

    bool choosePrinter(QPrinter& printer, QWidget*) override
    {
        ++printDialogs;
        offeredPrinter = printer.printerName();
        offeredPageSize = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
        offeredCopies = printer.copyCount();
        if (!printOn.isEmpty()) {
            printer.setPrinterName(printOn);
            return true;
        }
        if (printToFile.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToFile);
        return true;
    }

    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString&,
                         const QString&) override
    {
        ++fileDialogs;
        proposedFile = proposed;
        return saveFile;
    }

    QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        ++fileDialogs;
        return openFile;
    }

    /// The printer the clerk chooses in the print dialog; empty: printToFile.
    QString printOn;
    /// Empty (and no printOn): the print dialog is cancelled.
    QString printToFile;
    QString saveFile;
    QString openFile;

    int printDialogs = 0;
    int fileDialogs = 0;
    QString offeredPrinter;
    QSizeF offeredPageSize;
    int offeredCopies = 0;
    QString proposedFile;
};

} // namespace lanshi::test
