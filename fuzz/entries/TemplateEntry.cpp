#include "FuzzEntries.h"
#include "ReceiptFixture.h"

#include "core/report/ReportLayout.h"
#include "core/report/TemplateFile.h"

#include <cmath>

namespace lanshi::fuzz {

namespace {

void forgetSource(report::XmlNode& node)
{
    node.source = {};
    for (report::XmlNode& child : node.children)
        forgetSource(child);
}

/// The template as if made in code: the writer writes every part of it anew.
report::ReportTemplate withoutSource(report::ReportTemplate t)
{
    t.source = {};
    for (report::XmlNode& node : t.otherElements)
        forgetSource(node);
    for (report::ReportPage& page : t.pages) {
        page.source = {};
        for (report::ReportBand& band : page.bands) {
            band.source = {};
            forgetSource(band.raw);
            for (report::ReportObject& o : band.objects) {
                o.source = {};
                forgetSource(o.raw);
                for (report::XmlNode& child : o.children)
                    forgetSource(child);
            }
        }
    }
    return t;
}

/// Moves a rectangle by 1 mm towards the band's corner, so that no limit of the reader is passed.
QRectF movedMm(const QRectF& mm)
{
    return mm.translated(mm.left() > 0 ? -1 : 1, mm.top() > 0 ? -1 : 1);
}

} // namespace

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

    // Edited as a designer does (every object and band moved, every memo's text changed), the
    // file opens again with the edits in it.
    report::ReportTemplate edited = read.value();
    for (report::ReportPage& page : edited.pages) {
        for (report::ReportBand& band : page.bands) {
            report::SetRectMm(band, movedMm(report::RectMm(band)));
            for (report::ReportObject& o : band.objects) {
                report::SetRectMm(o, movedMm(report::RectMm(o)));
                if (o.kind == report::ObjectKind::Memo)
                    o.text += QStringLiteral("改 \"'<&>\r\n");
            }
        }
    }
    const QByteArray editedText = report::WriteTemplate(edited);
    const Result<report::ReportTemplate> reread = report::ReadTemplate(editedText, QStringLiteral("fuzz.fr3"));
    if (!reread)
        return QStringLiteral("the edited template does not read again: ") + reread.error();
    for (qsizetype p = 0; p < edited.pages.size(); ++p) {
        for (qsizetype b = 0; b < edited.pages[p].bands.size(); ++b) {
            const report::ReportBand& band = edited.pages[p].bands[b];
            if (band.kind == report::BandKind::Unknown)
                continue;
            const report::ReportBand& back = reread->pages.value(p).bands.value(b);
            if (back.objects.size() != band.objects.size() ||
                std::abs(report::RectMm(back).left() - report::RectMm(band).left()) > 1e-6)
                return QStringLiteral("an edited band reads back otherwise: ") + band.name;
            for (qsizetype i = 0; i < band.objects.size(); ++i) {
                const report::ReportObject& o = band.objects[i];
                if (o.kind == report::ObjectKind::Unknown)
                    continue;
                const report::ReportObject& oBack = back.objects[i];
                if (oBack.text != o.text || std::abs(report::RectMm(oBack).top() - report::RectMm(o).top()) > 1e-6)
                    return QStringLiteral("an edited object reads back otherwise: ") + o.name;
            }
        }
    }

    // Written anew, as a template made in code is: it opens again and is written anew the same.
    const QByteArray fresh = report::WriteTemplate(withoutSource(read.value()));
    const Result<report::ReportTemplate> freshAgain = report::ReadTemplate(fresh, QStringLiteral("fuzz.fr3"));
    if (!freshAgain)
        return QStringLiteral("the template written anew does not read again: ") + freshAgain.error();
    if (report::WriteTemplate(withoutSource(freshAgain.value())) != fresh)
        return QStringLiteral("the template written anew changes when it is read and written anew again");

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
