#include "app/PdfCommand.h"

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

namespace {

void printError(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fputs(shown.toUtf8().constData(), stderr);
    std::fputs("\n", stderr);
}

/// Messages of the data layer go to the error output: there is no window to show them in.
class ErrorOutputSink final : public MessageSink {
public:
    bool show(Kind, const QString&, const QString& text) override
    {
        printError(text);
        return false; // nothing is confirmed without a person to ask
    }
};

} // namespace

int RunPdfCommand(const StartOptions& options, const AppPaths& paths)
{
    if (!options.pdfError.isEmpty()) {
        printError(options.pdfError);
        printError(PdfUsage());
        return 2;
    }
    ErrorOutputSink sink;
    MessageSink* previous = messageSink();
    setMessageSink(&sink);

    int code = 0;
    const std::unique_ptr<Database> book = Database::OfSettings(paths);
    Database& db = *book;
    if (!db.open()) {
        printError(db.openError());
        code = 1;
    } else {
        const QString output = QFileInfo(options.pdfOutput).absoluteFilePath();
        // One copy per name, as printing from the window makes them.
        report::LayoutOptions layout;
        layout.copyNames =
            SplitCopyNames(options.pdfCopies ? *options.pdfCopies
                                             : ReadSetting(paths.configFile(), Settings::PrintCopyNames));
        QStringList cuts;
        const Status written =
            PrintReceiptsToPdf(db, paths, options.pdfReceiptNOs, options.pdfTemplate, output, layout, &cuts);
        // There is nobody to ask: the file is written, and what it does not hold whole is said.
        for (const QString& cut : cuts)
            printError(QStringLiteral("注意: ") + cut);
        if (!written) {
            if (!written.error().isEmpty())
                printError(written.error());
            else
                printError(QStringLiteral("PDF 没有写出: 数据库出错。"));
            code = 1;
        }
    }
    setMessageSink(previous);
    return code;
}

} // namespace lanshi
