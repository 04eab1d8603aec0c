/*
 * Reads and writes a report page's backdrop picture settings as extra page attributes, copies a
 * chosen picture next to the template file, and rescales the backdrop rectangle from two measured
 * points. PageBackdrop and WithBackdrop are the read and write sides of the same six attribute
 * names, with positions in millimetres. BackdropPath and StoreBackdropPicture resolve the picture
 * against the template's folder, so only a bare file name is accepted. A Locked attribute on
 * report objects is read and written by the same helpers.
 */
#include "core/designer/TemplateBackdrop.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace lanshi::designer {

using report::XmlAttribute;

namespace {

const QString kBackdrop = QStringLiteral("Backdrop");
const QString kLeft = QStringLiteral("BackdropLeft");
const QString kTop = QStringLiteral("BackdropTop");
const QString kWidth = QStringLiteral("BackdropWidth");
const QString kHeight = QStringLiteral("BackdropHeight");
const QString kOpacity = QStringLiteral("BackdropOpacity");
const QString kLocked = QStringLiteral("Locked");

QString attribute(const QList<XmlAttribute>& attributes, const QString& name)
{
    for (const XmlAttribute& a : attributes)
        if (a.first == name)
            return a.second;
    return {};
}

void setAttribute(QList<XmlAttribute>& attributes, const QString& name, const QString& value)
{
    for (XmlAttribute& a : attributes)
        if (a.first == name) {
            a.second = value;
            return;
        }
    attributes.append({name, value});
}

void removeAttribute(QList<XmlAttribute>& attributes, const QString& name)
{
    attributes.removeIf([&name](const XmlAttribute& a) { return a.first == name; });
}

double number(const QList<XmlAttribute>& attributes, const QString& name, double fallback)
{
    bool ok = false;
    const double d = attribute(attributes, name).toDouble(&ok);
    // A missing, non-numeric, infinite or NaN attribute gives the fallback.
    return ok && std::isfinite(d) ? d : fallback;
}

QString text(double mm)
{
    // Rounds to three decimals and drops trailing zeros: 12.5 becomes "12.500" and then "12.5",
    // and 100 becomes "100".
    return QString::number(std::round(mm * 1000) / 1000, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

bool plainFileName(const QString& name)
{
    // Separators and ':' are refused, so a stored name can only point at a file in the template's
    // own folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

} // namespace

Backdrop PageBackdrop(const report::ReportPage& page)
{
    Backdrop b;
    const QString file = attribute(page.otherAttributes, kBackdrop);
    // An empty or path-like name leaves the backdrop unset.
    if (!plainFileName(file))
        return b;
    const QSizeF paper = page.pageSizeMm();
    b.file = file;
    b.rectMm = QRectF(number(page.otherAttributes, kLeft, 0), number(page.otherAttributes, kTop, 0),
                      number(page.otherAttributes, kWidth, paper.width()),
                      number(page.otherAttributes, kHeight, paper.height()));
    // A zero or negative width or height replaces both with the paper's size.
    if (!(b.rectMm.width() > 0) || !(b.rectMm.height() > 0))
        b.rectMm.setSize(paper);
    // Opacity defaults to 50 and is rounded into 0..100: "62.6" gives 63, and "140" gives 100.
    b.opacity = std::clamp(int(std::lround(number(page.otherAttributes, kOpacity, 50))), 0, 100);
    return b;
}

report::ReportPage WithBackdrop(report::ReportPage page, const Backdrop& backdrop)
{
    QList<XmlAttribute>& a = page.otherAttributes;
    if (!backdrop.isSet()) {
        // An unset backdrop removes every backdrop attribute, so nothing stale is saved with the
        // page.
        for (const QString& name : {kBackdrop, kLeft, kTop, kWidth, kHeight, kOpacity})
            removeAttribute(a, name);
        return page;
    }
    setAttribute(a, kBackdrop, backdrop.file);
    setAttribute(a, kLeft, text(backdrop.rectMm.left()));
    setAttribute(a, kTop, text(backdrop.rectMm.top()));
    setAttribute(a, kWidth, text(backdrop.rectMm.width()));
    setAttribute(a, kHeight, text(backdrop.rectMm.height()));
    setAttribute(a, kOpacity, QString::number(std::clamp(backdrop.opacity, 0, 100)));
    return page;
}

QString BackdropPath(const QString& templateFile, const Backdrop& backdrop)
{
    if (!backdrop.isSet() || !plainFileName(backdrop.file))
        return {};
    return QFileInfo(templateFile).absoluteDir().filePath(backdrop.file);
}

Result<QString> StoreBackdropPicture(const QString& templateFile, const QString& pictureFile)
{
    QImageReader reader(pictureFile);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || !reader.canRead())
        return Failure::refused(QStringLiteral("“%1”不是能读的图片").arg(QFileInfo(pictureFile).fileName()));
    const QString stem = QFileInfo(templateFile).completeBaseName() + QStringLiteral(".backdrop");
    const QDir dir = QFileInfo(templateFile).absoluteDir();
    // A JPEG is copied byte for byte, avoiding a second lossy encoding; any other readable format
    // is decoded and stored as PNG.
    const bool jpeg = format == "jpeg" || format == "jpg";
    const QString name = stem + (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    const QString target = dir.filePath(name);
    QByteArray bytes;
    if (jpeg) {
        QFile in(pictureFile);
        if (!in.open(QIODevice::ReadOnly))
            return Failure::file(QStringLiteral("无法读取“%1”").arg(QFileInfo(pictureFile).fileName()));
        bytes = in.readAll();
    } else {
        const QImage image = reader.read();
        if (image.isNull())
            return Failure::refused(QStringLiteral("“%1”不是能读的图片").arg(QFileInfo(pictureFile).fileName()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Choosing the stored file itself needs no write, so its name is returned as it is.
    if (QFileInfo(pictureFile).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return name; // already in its place
    QSaveFile out(target);
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier backdrop
    // intact.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return Failure::file(QStringLiteral("无法写入底图文件 %1").arg(QDir::toNativeSeparators(target)));
    return name;
}

Result<QRectF> CalibratedRect(const QRectF& rectMm, QPointF a, QPointF b, double distanceMm)
{
    const double measured = std::hypot(b.x() - a.x(), b.y() - a.y());
    // The test is written negated so that a NaN distance is refused too.
    if (!(measured >= 1))
        return Failure::refused(QStringLiteral("两个校准点相距太近（至少 1 mm），请点在相距较远的两个标记上"));
    if (!(distanceMm > 0) || !std::isfinite(distanceMm))
        return Failure::refused(QStringLiteral("实际距离应大于 0 mm"));
    // Scales about point a, which stays fixed. For a=(10,10), b=(110,10) and 98 mm, f is 0.98, and
    // a rect at (0,0) of 210x297 becomes (0.2,0.2) of 205.8x291.06.
    const double f = distanceMm / measured;
    const QPointF topLeft = a + (rectMm.topLeft() - a) * f;
    return QRectF(topLeft, rectMm.size() * f);
}

bool IsLocked(const report::ReportObject& object)
{
    const QString v = attribute(object.otherAttributes, kLocked);
    // "True" in any letter case, or "1", counts as locked.
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

void SetLocked(report::ReportObject& object, bool locked)
{
    // Returning early keeps an existing "1" as written instead of turning it into "True".
    if (locked == IsLocked(object))
        return;
    if (locked)
        setAttribute(object.otherAttributes, kLocked, QStringLiteral("True"));
    else
        removeAttribute(object.otherAttributes, kLocked);
}

} // namespace lanshi::designer
