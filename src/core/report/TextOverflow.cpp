/*
 * Finds the texts of a laid-out document that do not fit their boxes and words them for the clerk,
 * naming each field by the caption the template prints for it. FindOverflows tests every draw item
 * with TextFits. OverflowCuts turns the findings into sentences through a naming function the
 * caller supplies, which FieldCaption can serve, and CutsQuestion adds the question whether to
 * print anyway.
 */
#include "core/report/TextOverflow.h"

#include "core/report/ReportPainter.h"

#include <QRegularExpression>

namespace lanshi::report {

namespace {

QString captionOf(QString text)
{
    // Removes every run of whitespace, including the full-width space U+3000, then all trailing
    // colons: "交 款 单 位 ：" gives "交款单位".
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    text.remove(blanks);
    while (text.endsWith(QChar(u'：')) || text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

/// A memo's fixed text, blanks (full-width ones too) and a closing colon taken out; empty for
/// a text holding an expression.
QString fixedCaption(const ReportObject& o)
{
    // A text with '[' or a bound data field is taken as an expression and gives no caption.
    if (o.kind != ObjectKind::Memo || o.text.contains(QLatin1Char('[')) || !o.dataField.isEmpty())
        return QString();
    return captionOf(o.text);
}

} // namespace

QString FieldCaption(const ReportTemplate& report, const QString& objectName)
{
    for (const ReportPage& page : report.pages) {
        for (const ReportBand& band : page.bands) {
            for (const ReportObject& o : band.objects) {
                // The first object of that name, in page order and then band order, decides the
                // result.
                if (o.name != objectName)
                    continue;
                // Header and data objects are compared in page coordinates, each shifted by its
                // own band's left edge.
                const QRectF r = o.geometry.translated(band.geometry.left(), 0);
                if (band.kind == BandKind::MasterData) {
                    QString widest;
                    double widestWidth = 0;
                    // Every header band of the same page counts; among the captions whose
                    // horizontal span covers the object's centre, the widest wins.
                    for (const ReportBand& header : page.bands) {
                        if (header.kind != BandKind::Header)
                            continue;
                        for (const ReportObject& h : header.objects) {
                            const QRectF hr = h.geometry.translated(header.geometry.left(), 0);
                            const QString caption = fixedCaption(h);
                            if (!caption.isEmpty() && hr.left() <= r.center().x() &&
                                r.center().x() <= hr.right() && hr.width() > widestWidth) {
                                widest = caption;
                                widestWidth = hr.width();
                            }
                        }
                    }
                    if (!widest.isEmpty())
                        return widest;
                }
                if (o.kind == ObjectKind::Memo && o.dataField.isEmpty()) {
                    // With no '[' indexOf gives -1 and left(-1) returns the whole text, hence the
                    // check below that '[' exists and does not start the text.
                    const QString label = captionOf(o.text.left(o.text.indexOf(QLatin1Char('['))));
                    if (o.text.indexOf(QLatin1Char('[')) > 0 && !label.isEmpty())
                        return label;
                }
                QString nearest;
                double nearestGap = 0;
                for (const ReportObject& other : band.objects) {
                    const QString caption = fixedCaption(other);
                    // Same row means overlapping vertical extents. gap > -1 lets a caption overlap
                    // the object by up to one unit, and the smallest gap wins.
                    const bool sameRow = other.geometry.top() < o.geometry.bottom() &&
                                         o.geometry.top() < other.geometry.bottom();
                    const double gap = o.geometry.left() - other.geometry.right();
                    if (!caption.isEmpty() && sameRow && gap > -1 &&
                        (nearest.isEmpty() || gap < nearestGap)) {
                        nearest = caption;
                        nearestGap = gap;
                    }
                }
                return nearest;
            }
        }
    }
    return QString();
}

QList<TextOverflow> FindOverflows(const ReportDocument& document)
{
    QList<TextOverflow> found;
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        for (const DrawItem& item : document.pages[p].items) {
            if (!TextFits(item))
                found.append({int(p), item.source, item.row, item.text, item.rect});
        }
    }
    return found;
}

QStringList OverflowCuts(const ReportDocument& document,
                         const std::function<QString(const QString& objectName)>& fieldName)
{
    QStringList cuts;
    for (const TextOverflow& overflow : FindOverflows(document)) {
        const QString field = fieldName(overflow.source);
        // row counts from 0, so the sentence shows row + 1.
        const QString cut =
            overflow.row >= 0
                ? QStringLiteral("第 %1 行的%2放不下，打印时会被截断").arg(overflow.row + 1).arg(field)
                : QStringLiteral("%1放不下，打印时会被截断").arg(field);
        // A repeated sentence, such as the same field overflowing on several pages, is dropped;
        // first-seen order is kept.
        if (!cuts.contains(cut))
            cuts << cut;
    }
    return cuts;
}

QString CutsQuestion(const QStringList& cuts)
{
    // The cuts are joined by '\r', and a blank line separates them from the question.
    return cuts.join(QLatin1Char('\r')) +
           QStringLiteral("\r\r选【是】仍然打印（这些内容在纸上不完整），选【否】停止，先改模板或收据");
}

} // namespace lanshi::report
