#include "FuzzEntries.h"
#include "ReceiptFixture.h"

#include "core/report/ReportLayout.h"
#include "core/report/TemplateFile.h"

namespace lanshi::fuzz {

QString RunTemplate(const QByteArray& bytes)
{
    const Result<report::ReportTemplate> read = report::ReadTemplate(bytes, QStringLiteral("fuzz.fr3"));
    if (!read) {
        if (read.error().isEmpty())
            return QStringLiteral("a template refused without a reason");
        return {};
    }
    // What is read is written back: the written text opens again and is saved as it was.
    const QByteArray written = report::WriteTemplate(read.value());
    const Result<report::ReportTemplate> again = report::ReadTemplate(written, QStringLiteral("fuzz.fr3"));
    if (!again)
        return QStringLiteral("the written template does not read again: ") + again.error();
    if (report::WriteTemplate(again.value()) != written)
        return QStringLiteral("the written template changes when it is read and written again");

    report::LayoutOptions options;
    options.now = FixedNow();
    options.copyNames = QStringList{QStringLiteral("存根"), QStringLiteral("客户")};
    const Result<report::ReportDocument> laidOut = report::LayoutReport(read.value(), SmallReceipt(), options);
    if (laidOut && laidOut->pages.size() > report::kMaxDocumentPages)
        return QStringLiteral("more pages than the layout allows");
    if (!laidOut && laidOut.error().isEmpty())
        return QStringLiteral("a layout refused without a reason");
    return {};
}

} // namespace lanshi::fuzz
