#include "ReportPainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>

namespace lanshi::report {

namespace {

const QString kSerifCjk = QStringLiteral("Noto Serif CJK SC");
const QString kSansCjk = QStringLiteral("Noto Sans CJK SC");

bool serifLike(const QString& name)
{
    static const QStringList hints{"宋", "仿宋", "楷", "明", "song", "fang", "kai", "ming", "times", "serif", "georgia"};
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

void drawText(QPainter& painter, const DrawItem& item, double sx, double sy, QPointF offset)
{
    QFont font(ResolveFontFamily(item.fontName));
    // Point sizes are turned into device units by the device's own resolution; scale them so
    // that they match the units per millimetre used for positions, whatever the device says.
    const double deviceDpiY = painter.device()->logicalDpiY();
    const double wantedDpiY = sy * 25.4;
    font.setPointSizeF(std::max(0.5, item.pointSize * wantedDpiY / deviceDpiY));
    font.setBold(item.fontStyle & FontBold);
    font.setItalic(item.fontStyle & FontItalic);
    font.setUnderline(item.fontStyle & FontUnderline);
    font.setStrikeOut(item.fontStyle & FontStrikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    painter.setPen(item.color.isValid() ? item.color : QColor(Qt::black));

    int flags = 0;
    switch (item.hAlign) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case HAlign::Block:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (item.vAlign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    QString text = item.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\r', '\n');

    const QRectF r((item.rect.left() + offset.x()) * sx, (item.rect.top() + offset.y()) * sy, item.rect.width() * sx,
                   item.rect.height() * sy);
    if (item.rotation == 0) {
        painter.drawText(r, flags, text);
        return;
    }
    painter.save();
    painter.translate(r.center());
    painter.rotate(-item.rotation); // counter-clockwise on the page
    const bool quarter = item.rotation == 90 || item.rotation == 270;
    const QSizeF box = quarter ? QSizeF(r.height(), r.width()) : r.size();
    painter.drawText(QRectF(QPointF(-box.width() / 2, -box.height() / 2), box), flags, text);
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

Outcome<QByteArray> RenderToPdfBytes(const ReportDocument& document, const QString& title)
{
    if (document.pages.isEmpty())
        return ReportError{QStringLiteral("收据没有可打印的页")};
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
        return ReportError{QStringLiteral("PDF 文件无法生成")};
    const double dpm = pdf.resolution() / 25.4;
    for (qsizetype i = 0; i < document.pages.size(); ++i) {
        if (i > 0) {
            pdf.setPageLayout(layoutFor(document.pages[i]));
            pdf.newPage();
        }
        PaintPage(painter, document.pages[i], dpm, dpm);
    }
    painter.end();
    return bytes;
}

Outcome<Done> RenderToPdf(const ReportDocument& document, const QString& path, const QString& title)
{
    const Outcome<QByteArray> bytes = RenderToPdfBytes(document, title);
    if (!bytes)
        return ReportError{bytes.error()};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        return ReportError{QStringLiteral("PDF 文件无法写入: %1（%2）").arg(QFileInfo(path).fileName(), file.errorString())};
    return Done{};
}

} // namespace lanshi::report
