/*
 * Runs the --pdf command. Errors in the options are printed with the usage text and give exit code
 * 2. Otherwise the command opens the book chosen by the settings, builds one copy per name and
 * writes the chosen receipts to one PDF file.
 */
#include "app/PdfCommand.h"

#include "app/CommandOutput.h"

#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "core/printing/ReceiptPrinting.h"
#include "gui/shell/StartOptions.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace lanshi {

int RunPdfCommand(const StartOptions& options, const AppPaths& paths)
{
    if (!options.pdfError.isEmpty()) {
        PrintCommandError(options.pdfError);
        PrintCommandError(PdfUsage());
        return 2;
    }
    // While this object lives, the data layer's messages go to the error output instead of message
    // boxes.
    const CommandMessages messages;

    int code = 0;
    const std::unique_ptr<Database> book = Database::OfSettings(paths);
    Database& db = *book;
    if (!db.open()) {
        PrintCommandError(db.openError());
        code = 1;
    } else {
        const QString output = QFileInfo(options.pdfOutput).absoluteFilePath();
        // One copy per name, as printing from the window makes them.
        report::LayoutOptions layout;
        // A copies option on the command line replaces the copy names stored in the settings file.
        layout.copyNames =
            SplitCopyNames(options.pdfCopies ? *options.pdfCopies
                                             : ReadSetting(paths.configFile(), Settings::PrintCopyNames));
        QStringList cuts;
        const Status written =
            PrintReceiptsToPdf(db, paths, options.pdfReceiptNOs, options.pdfTemplate, output, layout, &cuts);
        // There is nobody to ask: the file is written, and what it does not hold whole is said.
        for (const QString& cut : cuts)
            PrintCommandError(QStringLiteral("注意: ") + cut);
        // Notes about cut content are printed whether or not the write succeeded. A failure with
        // no text is put down to the database.
        if (!written) {
            if (!written.error().isEmpty())
                PrintCommandError(written.error());
            else
                PrintCommandError(QStringLiteral("PDF 没有写出: 数据库出错。"));
            // Any failure after the database opens gives exit code 1, the same as a database that
            // will not open.
            code = 1;
        }
    }
    return code;
}

} // namespace lanshi
