/*
 * Builds the pieces the designer adds to a report template (an empty report, new objects and
 * bands, embedded pictures) and handles naming, clipboard copy and paste, and the list of
 * substituted fonts. All naming goes through usedNames, which gathers page, band and object names
 * in lower case, and takeName, which picks a free name and records it in that set so later picks
 * in the same batch see it. New objects and bands get their pixel geometry through the millimetre
 * helpers of TemplateGeometry. Clipboard bytes are an ordinary template written by WriteTemplate
 * and read back by ReadTemplate, and PreparePaste renames and offsets such objects against the
 * report and band they go into.
 */
#include "core/designer/TemplateEdits.h"

#include "core/designer/TemplateGeometry.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>

namespace lanshi::designer {

using namespace report;

namespace {

// Pages, bands and objects share one set, each name lower-cased, so "memo1" and "Memo1" clash.
QSet<QString> usedNames(const ReportTemplate& report)
{
    QSet<QString> names;
    for (const ReportPage& page : report.pages) {
        names.insert(page.name.toLower());
        for (const ReportBand& band : page.bands) {
            names.insert(band.name.toLower());
            for (const ReportObject& o : band.objects)
                names.insert(o.name.toLower());
        }
    }
    // Nameless pages, bands or objects would add the empty string; removing it makes NameTaken
    // report a blank name as free.
    names.remove(QString());
    return names;
}

/// Takes a free name (see UniqueName) and marks it used.
QString takeName(QSet<QString>& used, const QString& wanted)
{
    QString name = wanted.trimmed();
    if (!name.isEmpty() && !used.contains(name.toLower())) {
        used.insert(name.toLower());
        return name;
    }
    // Example: with Memo1 and memo2 used, wanting "Memo1" gives the stem Memo, skips Memo1 and
    // Memo2 (case ignored) and returns and records Memo3.
    QString stem = name;
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    // An empty or blank wish, or one made only of digits such as "123", falls back to Object,
    // giving Object1, Object2 and so on.
    if (stem.isEmpty())
        stem = QStringLiteral("Object");
    // The set is finite, so some number is always free and the loop ends.
    for (int n = 1;; ++n) {
        name = stem + QString::number(n);
        if (!used.contains(name.toLower())) {
            used.insert(name.toLower());
            return name;
        }
    }
}

// An Unknown kind, or a value outside the enum, falls through to the stem Object.
QString elementStem(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo:
        return QStringLiteral("Memo");
    case ObjectKind::Picture:
        return QStringLiteral("Picture");
    case ObjectKind::Line:
        return QStringLiteral("Line");
    case ObjectKind::Shape:
        return QStringLiteral("Shape");
    case ObjectKind::Unknown:
        break;
    }
    return QStringLiteral("Object");
}

// As for objects, an Unknown band kind or a value outside the enum gets the stem Band.
QString bandStem(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("ReportTitle");
    case BandKind::PageHeader:
        return QStringLiteral("PageHeader");
    case BandKind::Header:
        return QStringLiteral("Header");
    case BandKind::MasterData:
        return QStringLiteral("MasterData");
    case BandKind::Footer:
        return QStringLiteral("Footer");
    case BandKind::ReportSummary:
        return QStringLiteral("ReportSummary");
    case BandKind::PageFooter:
        return QStringLiteral("PageFooter");
    case BandKind::Unknown:
        break;
    }
    return QStringLiteral("Band");
}

} // namespace

ReportTemplate EmptyReport()
{
    ReportTemplate report;
    ReportPage page;
    page.name = QStringLiteral("Page1");
    page.paperWidth = 210;
    page.paperHeight = 297;
    // WithPageValue sets this same paper code whenever the size is exactly 210 by 297.
    page.paperSize = 9;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 10;
    report.pages.append(page);
    return report;
}

bool NameTaken(const ReportTemplate& report, const QString& name)
{
    // The query is trimmed and lower-cased just as the set is built, so " MEMO1 " matches Memo1.
    return usedNames(report).contains(name.trimmed().toLower());
}

QString UniqueName(const ReportTemplate& report, const QString& wanted)
{
    // The set is a copy, so the name is not reserved: two calls before the first result joins the
    // report can return the same name.
    QSet<QString> used = usedNames(report);
    return takeName(used, wanted);
}

QString ObjectKindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo:
        return QStringLiteral("文本");
    case ObjectKind::Picture:
        return QStringLiteral("图片");
    case ObjectKind::Line:
        return QStringLiteral("线条");
    case ObjectKind::Shape:
        return QStringLiteral("矩形");
    case ObjectKind::Unknown:
        break;
    }
    return QStringLiteral("不支持的对象");
}

QString BandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return QStringLiteral("报表标题");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::Header:
        return QStringLiteral("表头");
    case BandKind::MasterData:
        return QStringLiteral("明细数据");
    case BandKind::Footer:
        return QStringLiteral("表尾");
    case BandKind::ReportSummary:
        return QStringLiteral("报表合计");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    case BandKind::Unknown:
        break;
    }
    return QStringLiteral("不支持的带区");
}

ReportObject NewObject(const ReportTemplate& report, ObjectKind kind, const QRectF& rectMm)
{
    ReportObject o;
    o.kind = kind;
    // Asks for the stem plus 1, so the first memo is Memo1 and later ones take the next free
    // number.
    o.name = UniqueName(report, elementStem(kind) + QLatin1Char('1'));
    SetObjectRectMm(o, rectMm);
    // A line keeps only its width: its height becomes zero pixels whatever box was asked for.
    if (kind == ObjectKind::Line)
        o.geometry.setHeight(0);
    return o;
}

bool CanAddBand(const ReportPage& page, BandKind kind)
{
    // Unknown is never added; header, data and footer bands may repeat, while the four once-only
    // kinds are refused when the page already has one.
    if (kind == BandKind::Unknown)
        return false;
    const bool once = kind == BandKind::ReportTitle || kind == BandKind::PageHeader ||
                      kind == BandKind::ReportSummary || kind == BandKind::PageFooter;
    if (!once)
        return true;
    for (const ReportBand& band : page.bands)
        if (band.kind == kind)
            return false;
    return true;
}

ReportBand NewBand(const ReportTemplate& report, const ReportPage& page, BandKind kind)
{
    ReportBand band;
    band.kind = kind;
    band.name = UniqueName(report, bandStem(kind) + QLatin1Char('1'));
    // The lowest band's bottom in pixels, 0 on a page with no band; the new band starts 5 mm below
    // it.
    double bottom = 0;
    for (const ReportBand& other : page.bands)
        bottom = std::max(bottom, other.geometry.bottom());
    // Example: A4 with 10 mm margins gives a band 190 mm wide; margins wider than the paper clamp
    // the width to zero.
    const QSizeF paper = page.pageSizeMm();
    // the designer's Top orders bands of one kind; after all of them, with the usual gap
    band.geometry = QRectF(0, bottom + MmToPx(5),
                           MmToPx(std::max(0.0, paper.width() - page.leftMargin - page.rightMargin)), MmToPx(10));
    // Only a data band gets a data set name; the other kinds keep the default.
    if (kind == BandKind::MasterData)
        band.dataSetName = QStringLiteral("frxDsDetail");
    return band;
}

Result<QByteArray> PictureFromFile(const QString& path)
{
    // written as hexadecimal text into the template: a quarter of the file's limit at most
    constexpr qint64 kMaxPictureBytes = kMaxTemplateBytes / 4;
    const QString name = QFileInfo(path).fileName();
    QImageReader reader(path);
    // The format is taken from the bytes, so a file with a misleading extension still loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // A null image covers a missing, unreadable or non-picture file; the message names only the
    // file, not its folder.
    if (image.isNull())
        return Failure::file(QStringLiteral("“%1”不是可用的图片文件").arg(name));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Any readable format is re-encoded as PNG, so the size checked is the PNG's, not the file's.
    image.save(&buffer, "PNG");
    if (png.size() > kMaxPictureBytes)
        return Failure::refused(QStringLiteral("图片“%1”太大，不能放进模板").arg(name));
    return png;
}

QByteArray ObjectsToClipboard(const QList<ReportObject>& objects)
{
    // The ReportTitle band named Clipboard is only a carrier; ObjectsFromClipboard ignores band
    // kinds and names.
    ReportTemplate holder = EmptyReport();
    ReportBand band;
    band.kind = BandKind::ReportTitle;
    band.name = QStringLiteral("Clipboard");
    band.objects = objects;
    holder.pages.first().bands.append(band);
    return WriteTemplate(holder);
}

Result<QList<ReportObject>> ObjectsFromClipboard(const QByteArray& bytes)
{
    const Result<ReportTemplate> holder = ReadTemplate(bytes, QStringLiteral("剪贴板"));
    // A read failure is handed on unchanged.
    if (!holder)
        return holder.failure();
    QList<ReportObject> objects;
    // Objects of every band of every page are collected in order, so the bytes of a whole template
    // paste all of its objects.
    for (const ReportPage& page : holder->pages)
        for (const ReportBand& band : page.bands)
            objects += band.objects;
    if (objects.isEmpty())
        return Failure::refused(QStringLiteral("剪贴板中没有模板对象"));
    return objects;
}

QList<ReportObject> PreparePaste(const ReportTemplate& report, const ReportBand& band, QList<ReportObject> objects)
{
    // One set serves all pasted objects, so two copies of Memo1 pasted into a report already using
    // Memo1 come out as Memo2 and Memo3.
    QSet<QString> used = usedNames(report);
    bool coincides = false;
    for (ReportObject& o : objects) {
        o.name = takeName(used, o.name);
        // An unknown object is kept as its raw element, so the new name is also written into its
        // Name attribute; it takes no part in the overlap test.
        if (o.kind == ObjectKind::Unknown) {
            for (XmlAttribute& a : o.raw.attributes)
                if (a.first == QLatin1String("Name"))
                    a.second = o.name;
            continue;
        }
        // One pasted object lying exactly on a known object of the band is enough to shift the
        // whole group.
        for (const ReportObject& there : band.objects)
            coincides = coincides || (there.kind != ObjectKind::Unknown && there.geometry == o.geometry);
    }
    // All objects move together by 2 mm so their layout among themselves stays; SetObjectRectMm
    // leaves unknown ones where they were.
    if (coincides) {
        for (ReportObject& o : objects)
            SetObjectRectMm(o, ObjectRectMm(o).translated(2, 2));
    }
    return objects;
}

QList<std::pair<QString, QString>> FontSubstitutions(const ReportTemplate& report)
{
    QList<std::pair<QString, QString>> out;
    QSet<QString> seen;
    for (const ReportPage& page : report.pages)
        for (const ReportBand& band : page.bands)
            for (const ReportObject& o : band.objects) {
                // Only memos are checked, each font name once by its exact spelling, so "Arial"
                // and "arial" are looked up separately.
                if (o.kind != ObjectKind::Memo || seen.contains(o.font.name))
                    continue;
                seen.insert(o.font.name);
                const QString face = ResolveFontFamily(o.font.name);
                // A resolved face differing only in letter case counts as the same font and is not
                // listed.
                if (face.compare(o.font.name, Qt::CaseInsensitive) != 0)
                    out.append({o.font.name, face});
            }
    return out;
}

} // namespace lanshi::designer
