#include "core/report/ReportPainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

namespace lanshi::report {

namespace {

const QString kSerifCjk = QStringLiteral("Noto Serif CJK SC");
const QString kSansCjk = QStringLiteral("Noto Sans CJK SC");

bool serifLike(const QString& name)
{
    static const QStringList hints{"宋",  "仿宋", "楷",    "明",    "song",   "fang",
                                   "kai", "ming", "times", "serif", "georgia"};
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("sans")))
        return false;
    for (const QString& h : hints)
        if (lower.contains(h))
            return true;
    return false;
}

Qt::PenStyle penStyle(LineStyle style)
{
    switch (style) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::Solid:
        break;
    }
    return Qt::SolidLine;
}

/// How a text item is set: its font, alignment and wrap flags and its text with plain line
/// breaks. Drawing and measuring both take it from here, so that what is measured is what prints.
struct TextSetting {
    QFont font;
    int flags = 0;
    QString text;
};

/// pointScale turns the item's points into the units the device gives a font: positions and
/// fonts must agree on the units per millimetre, whatever the device says its resolution is.
TextSetting textSetting(const DrawItem& item, double pointScale)
{
    TextSetting s;
    s.font = QFont(ResolveFontFamily(item.fontName));
    s.font.setPointSizeF(std::max(0.5, item.pointSize * pointScale));
    s.font.setBold(item.fontStyle & FontBold);
    s.font.setItalic(item.fontStyle & FontItalic);
    s.font.setUnderline(item.fontStyle & FontUnderline);
    s.font.setStrikeOut(item.fontStyle & FontStrikeOut);
    s.font.setHintingPreference(QFont::PreferNoHinting);
    // Shaping swaps digits for glyphs outside the font's character map, which a PDF then
    // cannot map back to text (receipt numbers vanished from copied text); CJK and Latin
    // need no shaping.
    s.font.setStyleStrategy(QFont::PreferNoShaping);

    switch (item.hAlign) {
    case HAlign::Left:
        s.flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        s.flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        s.flags |= Qt::AlignRight;
        break;
    case HAlign::Block:
        s.flags |= Qt::AlignJustify;
        break;
    }
    switch (item.vAlign) {
    case VAlign::Top:
        s.flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        s.flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        s.flags |= Qt::AlignBottom;
        break;
    }
    if (item.wordWrap)
        s.flags |= Qt::TextWordWrap;
    s.text = item.text;
    s.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.text.replace('\r', '\n');
    return s;
}

/// The box the text is set in, in the text's own direction: a quarter turn swaps its sides.
QSizeF textBox(const DrawItem& item, QSizeF onPage)
{
    const bool quarter = item.rotation == 90 || item.rotation == 270;
    return quarter ? onPage.transposed() : onPage;
}

void drawText(QPainter& painter, const DrawItem& item, double sx, double sy, QPointF offset)
{
    const double deviceDpiY = painter.device()->logicalDpiY();
    const double wantedDpiY = sy * 25.4;
    const TextSetting s = textSetting(item, wantedDpiY / deviceDpiY);
    painter.setFont(s.font);
    painter.setPen(item.color.isValid() ? item.color : QColor(Qt::black));

    const QRectF r((item.rect.left() + offset.x()) * sx, (item.rect.top() + offset.y()) * sy,
                   item.rect.width() * sx, item.rect.height() * sy);
    if (item.rotation == 0) {
        painter.drawText(r, s.flags, s.text);
        return;
    }
    painter.save();
    painter.translate(r.center());
    painter.rotate(-item.rotation); // counter-clockwise on the page
    const QSizeF box = textBox(item, r.size());
    painter.drawText(QRectF(QPointF(-box.width() / 2, -box.height() / 2), box), s.flags, s.text);
    painter.restore();
}

void drawImage(QPainter& painter, const DrawItem& item, const QRectF& r)
{
    QRectF target = r;
    const QSizeF imageSize = item.image.size();
    if (!item.stretched) {
        // at the picture's own size (96 dpi pixels), top left or centred
        const double sx = r.width() / (item.rect.width() * kPxPerMm);
        const QSizeF natural(imageSize.width() * sx, imageSize.height() * sx);
        target = QRectF(r.topLeft(), natural);
        if (item.center)
            target.moveCenter(r.center());
    } else if (item.keepAspectRatio && imageSize.width() > 0 && imageSize.height() > 0) {
        const QSizeF fitted = imageSize.scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.topLeft(), fitted);
        if (item.center)
            target.moveCenter(r.center());
    }
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    painter.drawImage(target, item.image);
    painter.restore();
}

/// The unified ideograph drawn with the same glyph as a radical character (⽯ → 石, ⻆ → 角),
/// or 0. CJK fonts share one glyph between them; where several ideographs share it, the one
/// of the simplified character set wins (户, not 戶).
char16_t unifiedIdeograph(char16_t radical)
{
    static const QHash<char16_t, char16_t> table = [] {
        QHash<char16_t, char16_t> map;
        const QRawFont font = QRawFont::fromFont(QFont(kSansCjk));
        if (font.isValid()) {
            QHash<quint32, char16_t> radicalByGlyph;
            for (char16_t r = 0x2E80; r <= 0x2FDF; ++r) {
                const QList<quint32> g = font.glyphIndexesForString(QString(QChar(r)));
                if (!g.isEmpty() && g[0] != 0)
                    radicalByGlyph.insert(g[0], r);
            }
            QString ideographs;
            for (char16_t u = 0x4E00; u <= 0x9FFF; ++u)
                ideographs.append(QChar(u));
            const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
            auto simplified = [](char16_t u) {
                QStringEncoder gb2312("GB2312");
                gb2312.encode(QString(QChar(u)));
                return gb2312.isValid() && !gb2312.hasError();
            };
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const auto r = radicalByGlyph.constFind(glyphs[i]);
                if (r == radicalByGlyph.constEnd())
                    continue;
                const char16_t u = char16_t(0x4E00 + i);
                const auto known = map.constFind(*r);
                if (known == map.constEnd() || (!simplified(*known) && simplified(u)))
                    map.insert(*r, u);
            }
        }
        // Without the font, the compatibility decompositions of the Kangxi radicals.
        for (char16_t r = 0x2F00; r <= 0x2FD5; ++r) {
            const QString n = QString(QChar(r)).normalized(QString::NormalizationForm_KC);
            if (!map.contains(r) && n.size() == 1)
                map.insert(r, n.at(0).unicode());
        }
        return map;
    }();
    return table.value(radical, 0);
}

/// Rewrites one "<XXXX>" target code of a ToUnicode map in place when it is a radical.
void fixTarget(QByteArray& pdf, qsizetype at)
{
    bool ok = false;
    const uint code = pdf.mid(at + 1, 4).toUInt(&ok, 16);
    if (!ok || code < 0x2E80 || code > 0x2FDF)
        return;
    if (const char16_t u = unifiedIdeograph(char16_t(code)))
        pdf.replace(at + 1, 4, QByteArray::number(uint(u), 16).toUpper().rightJustified(4, '0'));
}

/// Qt maps each glyph of an embedded font back to the first character that uses it, so
/// ideographs that share their glyph with a radical come out of the PDF as radicals (石 as ⽯,
/// 角 as ⻆) when its text is copied or searched. Put the ideographs into the ToUnicode maps;
/// every code keeps its four digits, so no offset of the file moves.
void fixToUnicodeMaps(QByteArray& pdf)
{
    for (const char* section : {"bfrange", "bfchar"}) {
        const QByteArray begin = QByteArray("begin") + section, end = QByteArray("end") + section;
        qsizetype from = 0;
        while ((from = pdf.indexOf(begin, from)) >= 0) {
            const qsizetype stop = pdf.indexOf(end, from);
            if (stop < 0)
                break;
            const QList<QByteArray> lines = pdf.mid(from, stop - from).split('\n');
            qsizetype lineStart = from;
            for (const QByteArray& line : lines) {
                QList<qsizetype> codes;
                for (qsizetype i = 0; (i = line.indexOf('<', i)) >= 0; ++i)
                    if (i + 5 < line.size() && line[i + 5] == '>')
                        codes.append(i);
                const qsizetype bracket = line.indexOf('[');
                if (bracket >= 0) {
                    for (qsizetype c : codes)
                        if (c > bracket)
                            fixTarget(pdf, lineStart + c);
                } else if (section[2] == 'c' && codes.size() == 2) {
                    fixTarget(pdf, lineStart + codes[1]); // <glyph> <code>
                } else if (codes.size() == 3 && line.mid(codes[0], 6) == line.mid(codes[1], 6)) {
                    fixTarget(pdf, lineStart + codes[2]); // a range of one glyph
                }
                lineStart += line.size() + 1;
            }
            from = stop;
        }
    }
}

} // namespace

QString ResolveFontFamily(const QString& templateFontName)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    static QSet<QString> installed;
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(templateFontName);
    if (it != cache.constEnd())
        return *it;
    if (installed.isEmpty()) {
        const QStringList families = QFontDatabase::families();
        for (const QString& f : families)
            installed.insert(f.toLower());
    }
    QString family;
    // Windows Chinese faces are never the installed ones here: always take the Noto CJK face.
    if (!templateFontName.isEmpty() && installed.contains(templateFontName.toLower()) &&
        !serifLike(templateFontName))
        family = templateFontName;
    else
        family = serifLike(templateFontName) ? kSerifCjk : kSansCjk;
    if (!installed.contains(family.toLower()))
        family = installed.contains(kSansCjk.toLower()) ? kSansCjk : templateFontName;
    cache.insert(templateFontName, family);
    return family;
}

QSizeF TextSizeMm(const DrawItem& item)
{
    if (item.kind != DrawItem::Kind::Text || item.text.isEmpty())
        return {};
    // Measured at a fixed resolution, never the screen's: the answer is the paper's. The font
    // is unhinted, so its advances scale with the resolution.
    constexpr double kDpi = 1200;
    constexpr double kDotsPerMm = kDpi / 25.4;
    static thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(qRound(kDotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(kDotsPerMm * 1000));
        return image;
    }();
    QPainter painter(&device);
    const TextSetting s = textSetting(item, kDpi / device.logicalDpiY());
    painter.setFont(s.font);
    const QSizeF box = textBox(item, item.rect.size()) * kDotsPerMm;
    QSizeF needed = painter.boundingRect(QRectF(QPointF(0, 0), box), s.flags, s.text).size();
    // The last line counts to its font size, not to the whole line spacing: ascent and descent
    // leave room above and below the characters (for Noto CJK nearly half the size), and a
    // caption in a box as high as its characters prints whole.
    const double slack = QFontMetricsF(painter.font(), &device).height() - s.font.pointSizeF() * kDpi / 72;
    needed.setHeight(std::max(0.0, needed.height() - std::max(0.0, slack)));
    return needed / kDotsPerMm;
}

bool TextFits(const DrawItem& item)
{
    if (item.kind != DrawItem::Kind::Text || item.text.isEmpty())
        return true;
    const QSizeF needed = TextSizeMm(item);
    const QSizeF box = textBox(item, item.rect.size());
    return needed.width() <= box.width() + kTextFitToleranceMm &&
           needed.height() <= box.height() + kTextFitToleranceMm;
}

void FitTextItem(DrawItem& item, double minPointSize)
{
    if (item.kind != DrawItem::Kind::Text || TextFits(item))
        return;
    const bool ownWrap = item.wordWrap;
    const double own = item.pointSize;
    const double floor = minPointSize > 0 && minPointSize < own ? minPointSize : own;
    auto fitsAt = [&](double size) {
        item.pointSize = size;
        item.wordWrap = ownWrap;
        if (TextFits(item))
            return true;
        if (ownWrap)
            return false;
        item.wordWrap = true;
        return TextFits(item);
    };
    for (double size = own; size > floor + 1e-9; size -= kShrinkStepPoints)
        if (fitsAt(size))
            return;
    if (fitsAt(floor))
        return;
    // Cut either way: wrapped, two whole lines show more of it than one.
    DrawItem twoLines = item;
    twoLines.text = QStringLiteral("国\n国");
    twoLines.wordWrap = false;
    item.wordWrap = ownWrap || TextSizeMm(twoLines).height() <= textBox(item, item.rect.size()).height() +
                                                                   kTextFitToleranceMm;
}

void PaintPage(QPainter& painter, const DocumentPage& page, double sx, double sy, QPointF offset)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const DrawItem& item : page.items) {
        const QRectF r((item.rect.left() + offset.x()) * sx, (item.rect.top() + offset.y()) * sy,
                       item.rect.width() * sx, item.rect.height() * sy);
        QPen pen(Qt::NoPen);
        if (item.color.isValid() && item.lineWidth > 0) {
            pen = QPen(item.color, std::max(item.lineWidth * sx, 1.0), penStyle(item.lineStyle));
            pen.setCapStyle(Qt::SquareCap);
        }
        switch (item.kind) {
        case DrawItem::Kind::Text:
            drawText(painter, item, sx, sy, offset);
            break;
        case DrawItem::Kind::Line:
            painter.setPen(pen);
            painter.drawLine(QPointF((item.from.x() + offset.x()) * sx, (item.from.y() + offset.y()) * sy),
                             QPointF((item.to.x() + offset.x()) * sx, (item.to.y() + offset.y()) * sy));
            break;
        case DrawItem::Kind::Rectangle:
        case DrawItem::Kind::RoundRectangle:
        case DrawItem::Kind::Ellipse:
            painter.setPen(pen);
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            if (item.kind == DrawItem::Kind::Ellipse)
                painter.drawEllipse(r);
            else if (item.kind == DrawItem::Kind::RoundRectangle)
                painter.drawRoundedRect(r, 2 * sx, 2 * sy);
            else
                painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawItem::Kind::Image:
            drawImage(painter, item, r);
            break;
        }
    }
    painter.restore();
}

void PaintPage(QPainter& painter, const DocumentPage& page, QPointF offsetMm)
{
    const QPaintDevice* device = painter.device();
    PaintPage(painter, page, device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4, offsetMm);
}

QImage RenderPageToImage(const DocumentPage& page, double dpi)
{
    const double dpm = dpi / 25.4;
    QImage image(qMax(1, qRound(page.sizeMm.width() * dpm)), qMax(1, qRound(page.sizeMm.height() * dpm)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpm * 1000));
    image.setDotsPerMeterY(qRound(dpm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, dpm, dpm);
    return image;
}

Result<QByteArray> RenderToPdfBytes(const ReportDocument& document, const QString& title)
{
    if (document.pages.isEmpty())
        return ReportError(QStringLiteral("收据没有可打印的页"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(600);
    pdf.setCreator(QStringLiteral("澜石票据助手 V3.0"));
    pdf.setTitle(title);
    auto layoutFor = [](const DocumentPage& page) {
        return QPageLayout(QPageSize(page.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    };
    pdf.setPageLayout(layoutFor(document.pages.first()));
    QPainter painter;
    if (!painter.begin(&pdf))
        return ReportError(QStringLiteral("PDF 文件无法生成"));
    const double dpm = pdf.resolution() / 25.4;
    for (qsizetype i = 0; i < document.pages.size(); ++i) {
        if (i > 0) {
            pdf.setPageLayout(layoutFor(document.pages[i]));
            pdf.newPage();
        }
        PaintPage(painter, document.pages[i], dpm, dpm);
    }
    painter.end();
    fixToUnicodeMaps(bytes);
    return bytes;
}

Status RenderToPdf(const ReportDocument& document, const QString& path, const QString& title)
{
    const Result<QByteArray> bytes = RenderToPdfBytes(document, title);
    if (!bytes)
        return ReportError(bytes.error());
    QSaveFile file(path);
    // Unbuffered: a write that fails (a full disk) fails here, not unseen inside commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(*bytes) != bytes->size() ||
        !file.commit())
        return ReportError(
            QStringLiteral("PDF 文件无法写入: %1（%2）").arg(QFileInfo(path).fileName(), file.errorString()));
    return {};
}

} // namespace lanshi::report
