/*
 * Lays out a parsed report template into pages of DrawItems in millimetres. LayoutReport settles
 * the number of copies and, for each copy, runs a PageLayouter on every template page. One
 * ExpressionContext is shared per copy; the sets of unrecognised expressions and skipped objects
 * and the cache of decoded pictures are shared across the whole layout. PageLayouter groups bands
 * by kind and moves a cursor down the page body. newPage closes the previous page with its footers
 * and prints the title and headers, place opens a new page when a band does not fit, and
 * printMaster repeats the master band per data row while updating the context for SUM. When a
 * template needs the page count, a first pass lays out one copy to count pages, and a second lays
 * out all copies with totalPages known.
 */
#include "core/report/ReportLayout.h"

#include "core/report/Expressions.h"
#include "core/report/Formats.h"
#include "core/report/ReportPainter.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace lanshi::report {

namespace {

constexpr double kEpsilonMm = 0.01;

// kNoColor and other negative values mean no colour: black for text and lines, an invalid colour
// (nothing drawn) for fills.
QColor colorOf(qint64 value, bool forText)
{
    if (value == kNoColor)
        return forText ? QColor(Qt::black) : QColor();
    if (value < 0)
        return forText ? QColor(Qt::black) : QColor();
    // The low byte is red, the next green, the next blue: 0x0000FF is pure red and 0xFF0000 pure
    // blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void appendFrame(const ReportObject& o, const QRectF& r, QList<DrawItem>& items)
{
    if (o.frame.sides == 0)
        return;
    // One Line item is reused, and each append stores a copy of it, with one line drawn along each
    // flagged edge of the rectangle.
    DrawItem line;
    line.kind = DrawItem::Kind::Line;
    line.color = colorOf(o.frame.color, true);
    line.lineWidth = PxToMm(o.frame.width);
    line.lineStyle = o.frame.style;
    auto add = [&](QPointF a, QPointF b) {
        line.from = a;
        line.to = b;
        items.append(line);
    };
    if (o.frame.sides & FrameTop)
        add(r.topLeft(), r.topRight());
    if (o.frame.sides & FrameBottom)
        add(r.bottomLeft(), r.bottomRight());
    if (o.frame.sides & FrameLeft)
        add(r.topLeft(), r.bottomLeft());
    if (o.frame.sides & FrameRight)
        add(r.topRight(), r.bottomRight());
}

/// Lays out one copy of one template page; shared state lives in the caller.
class PageLayouter final {
public:
    PageLayouter(const ReportPage& page, const ReportData& data, ExpressionContext& context,
                 ReportDocument& doc, QSet<QString>& unrecognised, QSet<QString>& skipped,
                 QHash<const ReportObject*, QImage>& images, QString& error)
        : m_page(page), m_data(data), m_context(context), m_doc(doc), m_unrecognised(unrecognised),
          m_skipped(skipped), m_images(images), m_error(error)
    {
        const QSizeF size = page.pageSizeMm();
        m_bodyTop = page.topMargin;
        m_bodyBottom = size.height() - page.bottomMargin;
        // Unknown bands are listed as skipped and never laid out.
        for (const ReportBand& b : page.bands) {
            if (b.kind == BandKind::Unknown) {
                m_skipped.insert(QStringLiteral("带区 %1").arg(Quoted(b.raw.name)));
                continue;
            }
            m_bands[int(b.kind)].append(&b);
        }
        // stable_sort keeps template order for bands with the same top.
        for (auto& list : m_bands)
            std::stable_sort(list.begin(), list.end(), [](const ReportBand* a, const ReportBand* b) {
                return a->geometry.top() < b->geometry.top();
            });
        // All page footers are stacked at the bottom, so their total height is kept free on every
        // page.
        for (const ReportBand* b : m_bands[int(BandKind::PageFooter)])
            m_footerHeight += PxToMm(b->geometry.height());
    }

    bool run()
    {
        // The first page is opened before anything else, so the report title and page headers come
        // first.
        if (!newPage())
            return false;
        const auto& masters = m_bands[int(BandKind::MasterData)];
        if (!masters.isEmpty()) {
            // m_inData is set before the headers are placed, so a page break inside them already
            // repeats the headers marked for it.
            m_inData = true;
            for (const ReportBand* header : m_bands[int(BandKind::Header)])
                if (!place(*header, false))
                    return false;
            for (const ReportBand* master : masters)
                if (!printMaster(*master))
                    return false;
            m_inData = false;
            for (const ReportBand* footer : m_bands[int(BandKind::Footer)])
                if (!place(*footer, false))
                    return false;
        } else {
            for (const ReportBand* header : m_bands[int(BandKind::Header)])
                if (!place(*header, false))
                    return false;
            for (const ReportBand* footer : m_bands[int(BandKind::Footer)])
                if (!place(*footer, false))
                    return false;
        }
        // Summary bands follow the footers, and finishPage then draws the page footers of the last
        // page.
        for (const ReportBand* summary : m_bands[int(BandKind::ReportSummary)])
            if (!place(*summary, false))
                return false;
        finishPage();
        return true;
    }

private:
    bool printMaster(const ReportBand& band)
    {
        const ReportDataSet* set = band.dataSetName.isEmpty() ? nullptr : m_data.dataSet(band.dataSetName);
        // A band without a data set prints its rowCount rows; a data set named but not supplied
        // gives no rows.
        const int rows = band.dataSetName.isEmpty() ? band.rowCount : (set ? set->rowCount() : 0);
        const QString key = band.dataSetName.toLower();
        int rowsOnPage = 0;
        for (int row = 0; row < rows; ++row) {
            // A fixed-row form allows only padRows rows per page and starts a new page once they
            // are used.
            if (band.padRows > 0 && rowsOnPage >= band.padRows) {
                if (!newPage())
                    return false;
                rowsOnPage = 0;
            }
            m_context.currentDataSet = band.dataSetName;
            // Without a data set currentRow stays -1, so column references fall back to the rows
            // done.
            m_context.currentRow = set ? row : -1;
            m_context.line = row + 1;
            // rowsDone counts the row before it is placed, so a SUM inside the row includes it.
            if (!key.isEmpty())
                m_context.rowsDone[key] = row + 1;
            const int pageBefore = int(m_doc.pages.size());
            m_row = row;
            // The row context is cleared after placing, so later bands read the last row through
            // rowsDone instead.
            const bool placed = place(band, false);
            m_row = -1;
            m_context.currentRow = -1;
            m_context.currentDataSet.clear();
            if (!placed)
                return false;
            // If placing the row opened a new page, the row is the first one on that page.
            rowsOnPage = int(m_doc.pages.size()) == pageBefore ? rowsOnPage + 1 : 1;
        }
        // Fill the last page of a fixed-row form with empty rows, as far as they fit.
        if (band.padRows > 0) {
            // Example: padRows 5 and 7 data rows put 5 rows on the first page, then 2 rows and up
            // to 3 blank rows on the second. Blank rows never open a page.
            while (rowsOnPage < band.padRows && fits(band)) {
                placeAt(band, true);
                ++rowsOnPage;
            }
        }
        return true;
    }

    bool fits(const ReportBand& band) const
    {
        // kEpsilonMm absorbs rounding in the pixel-to-millimetre conversions, so a band ending
        // exactly on the limit still fits.
        return m_y + PxToMm(band.geometry.height()) <= m_bodyBottom - m_footerHeight + kEpsilonMm;
    }

    /// Places a band at the cursor, starting a new page first when it does not fit.
    bool place(const ReportBand& band, bool blank)
    {
        if (!fits(band)) {
            // On a page holding only its fixed bands, a new page could not make room, so the band
            // is an error instead of an endless run of pages.
            if (m_fresh) {
                m_error = QStringLiteral("带区 “%1” 在页面上放不下：它和页眉、页脚加起来高于页面")
                              .arg(Quoted(band.name));
                return false;
            }
            if (!newPage())
                return false;
            // The new page's title and headers may leave less room than before, so fitting is
            // checked again.
            if (!fits(band)) {
                m_error = QStringLiteral("带区 “%1” 在页面上放不下：它和页眉、页脚加起来高于页面")
                              .arg(Quoted(band.name));
                return false;
            }
        }
        placeAt(band, blank);
        m_fresh = false;
        return true;
    }

    bool newPage()
    {
        // finishPage runs only when this layouter has an open page; m_doc.pages may already hold
        // pages of earlier template pages or copies.
        if (!m_doc.pages.isEmpty() && m_started)
            finishPage();
        // The limit counts the pages of the whole document, every copy included.
        if (m_doc.pages.size() >= kMaxDocumentPages) {
            m_error = QStringLiteral("报表超过 %1 页，已停止").arg(kMaxDocumentPages);
            return false;
        }
        m_doc.pages.append(DocumentPage{m_page.pageSizeMm(), {}});
        m_started = true;
        // LayoutReport starts each copy's page at 0, so the first page is 1; numbering continues
        // across the template pages of a copy.
        ++m_context.page;
        // A snapshot of the rows done so far, from which PAGESUM counts the rows on this page.
        m_context.rowsBeforePage = m_context.rowsDone;
        m_y = m_bodyTop;
        // Report titles print only on the first page this layouter opens.
        if (m_first) {
            for (const ReportBand* title : m_bands[int(BandKind::ReportTitle)])
                if (!placeFixed(*title))
                    return false;
            m_first = false;
        }
        for (const ReportBand* header : m_bands[int(BandKind::PageHeader)])
            if (!placeFixed(*header))
                return false;
        if (m_inData) {
            for (const ReportBand* header : m_bands[int(BandKind::Header)])
                if (header->reprintOnNewPage && !placeFixed(*header))
                    return false;
        }
        // Marks the page as holding nothing but its fixed bands, which place relies on.
        m_fresh = true;
        return true;
    }

    /// Bands printed as part of starting a page: they must fit on it.
    bool placeFixed(const ReportBand& band)
    {
        // Reports an error instead of breaking the page, because a page break here would call
        // newPage again from inside newPage.
        if (!fits(band)) {
            m_error = QStringLiteral("带区 “%1” 在页面上放不下：它和页眉、页脚加起来高于页面")
                          .arg(Quoted(band.name));
            return false;
        }
        placeAt(band, false);
        return true;
    }

    void finishPage()
    {
        // Footers are drawn in the reserved strip at the bottom, stacked in order, wherever the
        // cursor ended.
        double y = m_bodyBottom - m_footerHeight;
        for (const ReportBand* footer : m_bands[int(BandKind::PageFooter)]) {
            drawBand(*footer, y, false);
            y += PxToMm(footer->geometry.height());
        }
        // Cleared so the next newPage does not draw the same footers again.
        m_started = false;
    }

    void placeAt(const ReportBand& band, bool blank)
    {
        drawBand(band, m_y, blank);
        m_y += PxToMm(band.geometry.height());
    }

    void drawBand(const ReportBand& band, double top, bool blank)
    {
        // The band's x comes from the page margin plus its own left edge; its y is the cursor or
        // the footer strip.
        const QPointF origin(m_page.leftMargin + PxToMm(band.geometry.left()), top);
        // headers and footers placed on the way to a row belong to no row; nor do padding rows
        const int row = band.kind == BandKind::MasterData && !blank ? m_row : -1;
        for (const ReportObject& o : band.objects)
            drawObject(o, origin, blank, row);
    }

    QRectF rectOf(const ReportObject& o, QPointF origin) const
    {
        return QRectF(origin.x() + PxToMm(o.geometry.left()), origin.y() + PxToMm(o.geometry.top()),
                      PxToMm(o.geometry.width()), PxToMm(o.geometry.height()));
    }

    void drawObject(const ReportObject& o, QPointF origin, bool blank, int row)
    {
        // Unknown objects are listed by their type name and object name and are not drawn.
        if (o.kind == ObjectKind::Unknown) {
            m_skipped.insert(QStringLiteral("%1 %2").arg(Quoted(o.raw.name), Quoted(o.name)).trimmed());
            return;
        }
        if (!o.visible)
            return;
        // The page count is known in the second pass; in the first nothing depends on it.
        if (!o.printOnLastPage && m_context.totalPages > 0 && m_context.page >= m_context.totalPages)
            return;
        QString text;
        QImage image;
        // Blank padding rows keep fills and frames but get no text.
        if (o.kind == ObjectKind::Memo && !blank) {
            // A memo bound to a data set and field reads that one column; any other memo expands
            // the expressions in its text.
            if (!o.dataField.isEmpty() && !o.dataSet.isEmpty())
                text = fieldText(o);
            else
                text = ExpandText(o.text, m_context, o.formatKind, o.formatStr, &m_unrecognised);
        } else if (o.kind == ObjectKind::Picture) {
            // A picture supplied by name in the data takes the place of the one embedded in the
            // template.
            image = m_data.image(o.name);
            if (image.isNull())
                image = embedded(o);
        }
        QList<DrawItem> items = ObjectDrawItems(o, rectOf(o, origin), text, image);
        for (DrawItem& item : items)
            item.row = row;
        m_doc.pages.last().items += items;
    }

    QString fieldText(const ReportObject& o)
    {
        // The quoted form lets field names with spaces match the column pattern.
        const QString expression = QStringLiteral("%1.\"%2\"").arg(o.dataSet, o.dataField);
        bool recognised = false;
        const QVariant value = EvaluateExpression(expression, m_context, &recognised);
        if (!recognised) {
            m_unrecognised.insert(QLatin1Char('[') + expression + QLatin1Char(']'));
            return QString();
        }
        return DisplayText(value, o.formatKind, o.formatStr);
    }

    QImage embedded(const ReportObject& o)
    {
        if (o.picture.isEmpty())
            return QImage();
        // Decoded pictures are cached by object address for the whole layout, so each is decoded
        // once across pages, copies and passes. A picture that cannot be decoded is cached as null
        // and reported once.
        const auto it = m_images.constFind(&o);
        if (it != m_images.constEnd())
            return *it;
        QImage image;
        image.loadFromData(o.picture);
        if (image.isNull())
            m_skipped.insert(QStringLiteral("图片 %1（图片数据无法读取）").arg(Quoted(o.name)));
        m_images.insert(&o, image);
        return image;
    }

    const ReportPage& m_page;
    const ReportData& m_data;
    ExpressionContext& m_context;
    ReportDocument& m_doc;
    QSet<QString>& m_unrecognised;
    QSet<QString>& m_skipped;
    QHash<const ReportObject*, QImage>& m_images;
    QString& m_error;

    // One list per BandKind, ordered by top; the Unknown slot stays empty because such bands are
    // skipped.
    QList<const ReportBand*> m_bands[int(BandKind::Unknown) + 1];
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    double m_footerHeight = 0;
    // The cursor in mm from the top of the page, where the next band goes.
    double m_y = 0;
    bool m_first = true;
    // True while the current page holds only what newPage put on it.
    bool m_fresh = true;
    // True while a page is open and its footers not yet drawn.
    bool m_started = false;
    // True between the data headers and the data footers, when headers marked for it repeat on new
    // pages.
    bool m_inData = false;
    /// The data row being placed, from 0 (DrawItem::row).
    int m_row = -1;
};

bool needsPageCount(const ReportTemplate& report)
{
    for (const ReportPage& page : report.pages)
        for (const ReportBand& band : page.bands)
            for (const ReportObject& o : band.objects)
                if (o.text.contains(QLatin1String("TotalPages#"), Qt::CaseInsensitive) || !o.printOnLastPage)
                    return true;
    return false;
}

} // namespace

QList<DrawItem> ObjectDrawItems(const ReportObject& o, const QRectF& r, const QString& text,
                                const QImage& image)
{
    QList<DrawItem> items;
    switch (o.kind) {
    case ObjectKind::Memo: {
        // Draw order is fill first, then text, then frame, so the frame lies on top.
        if (const QColor fill = colorOf(o.fillColor, false); fill.isValid()) {
            DrawItem box;
            box.kind = DrawItem::Kind::Rectangle;
            box.rect = r;
            box.fill = fill;
            items.append(box);
        }
        if (!text.isEmpty()) {
            DrawItem t;
            t.kind = DrawItem::Kind::Text;
            // The text box is inset by the object's gaps on every side.
            t.rect = r.adjusted(PxToMm(o.gapX), PxToMm(o.gapY), -PxToMm(o.gapX), -PxToMm(o.gapY));
            t.text = text;
            t.color = colorOf(o.font.color, true);
            t.fontName = o.font.name;
            t.pointSize = o.font.pointSize();
            t.fontStyle = o.font.style;
            t.hAlign = o.hAlign;
            t.vAlign = o.vAlign;
            t.wordWrap = o.wordWrap;
            // Rotation is brought into 0 to 359: -90 gives 270 and 450 gives 90.
            t.rotation = ((o.rotation % 360) + 360) % 360;
            FitTextItem(t, o.shrinkToFit);
            items.append(t);
        }
        appendFrame(o, r, items);
        break;
    }
    case ObjectKind::Picture: {
        if (!image.isNull()) {
            DrawItem p;
            p.kind = DrawItem::Kind::Image;
            p.rect = r;
            p.image = image;
            p.stretched = o.stretched;
            p.keepAspectRatio = o.keepAspectRatio;
            p.center = o.center;
            items.append(p);
        }
        appendFrame(o, r, items);
        break;
    }
    case ObjectKind::Line: {
        DrawItem line;
        line.kind = DrawItem::Kind::Line;
        line.from = r.topLeft();
        // The line runs from the top-left corner across the geometry's width and height, so their
        // signs give its direction.
        line.to = r.topLeft() + QPointF(r.width(), r.height());
        line.color = colorOf(o.frame.color, true);
        line.lineWidth = PxToMm(o.frame.width);
        line.lineStyle = o.frame.style;
        items.append(line);
        break;
    }
    case ObjectKind::Shape: {
        DrawItem s;
        s.kind = o.shape == ShapeKind::Ellipse          ? DrawItem::Kind::Ellipse
                 : o.shape == ShapeKind::RoundRectangle ? DrawItem::Kind::RoundRectangle
                                                        : DrawItem::Kind::Rectangle;
        s.rect = r;
        s.color = colorOf(o.frame.color, true);
        s.fill = colorOf(o.fillColor, false);
        s.lineWidth = PxToMm(o.frame.width);
        s.lineStyle = o.frame.style;
        items.append(s);
        break;
    }
    case ObjectKind::Unknown:
        break;
    }
    // Every item records the template object that produced it.
    for (DrawItem& item : items)
        item.source = o.name;
    return items;
}

Result<ReportDocument> LayoutReport(const ReportTemplate& report, const ReportData& data,
                                    const LayoutOptions& options)
{
    ReportDocument doc;
    QStringList copyNames = options.copyNames;
    // The number of copy names decides the count when names are given. Otherwise the template's
    // count (at least 1) is used only with repeatCopies. Example: template copies 3 with
    // repeatCopies false and no names prints 1 copy.
    int copies = copyNames.isEmpty() ? std::max(1, report.copies) : int(copyNames.size());
    if (!options.repeatCopies && copyNames.isEmpty())
        copies = 1;
    // Copies above kMaxCopies are cut to the limit, with a notice.
    if (copies > kMaxCopies) {
        doc.notices.append(QStringLiteral("份数 %1 超过上限，只打印 %2 份").arg(copies).arg(kMaxCopies));
        copies = kMaxCopies;
    }
    doc.copies = copies;
    // One timestamp for the whole layout, so every page of every copy and both passes show the
    // same date and time.
    const QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
    QSet<QString> unrecognised;
    QSet<QString> skipped;
    QHash<const ReportObject*, QImage> images;

    // Pages of one copy; laid out again when [TotalPages#] or an object kept off the last page needs
    // the count.
    int pagesPerCopy = 0;
    const int passes = needsPageCount(report) ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        doc.pages.clear();
        for (int copy = 0; copy < copies; ++copy) {
            // Each copy starts a fresh context, so page numbers and rows done restart per copy.
            ExpressionContext context;
            context.data = &data;
            context.page = 0;
            // In the first pass totalPages is 0, which drawObject takes as not known yet.
            context.totalPages = pagesPerCopy;
            context.now = now;
            context.copyName = copy < copyNames.size() ? copyNames[copy] : QString();
            const qsizetype before = doc.pages.size();
            for (const ReportPage& page : report.pages) {
                QString error;
                // Every template page gets its own layouter, but the context is shared, so page
                // numbers and sums run on across them.
                PageLayouter layouter(page, data, context, doc, unrecognised, skipped, images, error);
                if (!layouter.run())
                    return ReportError(QStringLiteral("收据无法排版: %1").arg(error));
            }
            // The second pass uses the first copy's page count as the total for every copy.
            pagesPerCopy = int(doc.pages.size() - before);
            if (pass + 1 < passes)
                break; // one copy is enough to count the pages
        }
    }
    // Sets have no stable order, so notices are sorted to keep them the same from run to run.
    QStringList sortedUnrecognised(unrecognised.begin(), unrecognised.end());
    sortedUnrecognised.sort();
    for (const QString& e : sortedUnrecognised)
        doc.notices.append(QStringLiteral("模板表达式无法识别: %1").arg(Quoted(e)));
    QStringList sortedSkipped(skipped.begin(), skipped.end());
    sortedSkipped.sort();
    for (const QString& s : sortedSkipped)
        doc.notices.append(QStringLiteral("模板中的对象未打印: %1").arg(s));
    return doc;
}

} // namespace lanshi::report
