/*
 * Supplies the program's icons from one table that maps each AppIconId to an optional theme name
 * and a bundled SVG. AppIcon takes theme icons only when every themed entry exists in the current
 * theme, so the theme's pictures and the bundled ones are never mixed; otherwise it gives the
 * bundled SVG drawn at fixed sizes. The App icon is always asked of the theme under its own name,
 * with the bundled picture as fallback. SvgPixmap draws an SVG resource at a size and pixel ratio.
 */
#include "gui/common/AppIcons.h"

#include <QPainter>
#include <QSvgRenderer>

#include <array>

namespace lanshi {

namespace {

struct IconSource {
    AppIconId id;
    const char* themeName; ///< freedesktop name; nullptr: always our own picture
    const char* file;      ///< bundled SVG below :/lanshi/icons/
};

constexpr std::array kIcons{
    IconSource{AppIconId::App, nullptr, "lanshi-receipt.svg"},
    IconSource{AppIconId::GroupPrint, "document-print", "print.svg"},
    IconSource{AppIconId::GroupBase, "folder-documents", "base-data.svg"},
    IconSource{AppIconId::GroupStat, "x-office-spreadsheet", "statistics.svg"},
    IconSource{AppIconId::GroupDatabase, "drive-harddisk", "database.svg"},
    IconSource{AppIconId::Print, "document-print", "print.svg"},
    IconSource{AppIconId::PrintSetting, "document-page-setup", "print-settings.svg"},
    IconSource{AppIconId::Template, "x-office-document", "template.svg"},
    IconSource{AppIconId::ReceiptNO, "format-justify-fill", "receipt-number.svg"},
    IconSource{AppIconId::Product, "package-x-generic", "product.svg"},
    IconSource{AppIconId::ProductUnit, "accessories-dictionary", "unit.svg"},
    IconSource{AppIconId::PayUnit, "x-office-address-book", "pay-unit.svg"},
    IconSource{AppIconId::PayType, "wallet", "pay-type.svg"},
    IconSource{AppIconId::Accountant, "accessories-calculator", "accountant.svg"},
    IconSource{AppIconId::Payee, "avatar-default", "payee.svg"},
    IconSource{AppIconId::Remark, "accessories-text-editor", "remark.svg"},
    IconSource{AppIconId::User, "system-users", "users.svg"},
    IconSource{AppIconId::StatReceipt, "x-office-spreadsheet", "stat-receipt.svg"},
    IconSource{AppIconId::StatSale, "utilities-system-monitor", "stat-sale.svg"},
    IconSource{AppIconId::Backup, "document-save", "backup.svg"},
    IconSource{AppIconId::Restore, "document-revert", "restore.svg"},
    IconSource{AppIconId::BackupFolder, "folder-open", "folder-open.svg"},
    IconSource{AppIconId::OperationLog, "document-open-recent", "operation-log.svg"},
    IconSource{AppIconId::NumberCheck, "edit-find", "number-check.svg"},
};

const IconSource& sourceOf(AppIconId id)
{
    for (const IconSource& s : kIcons) {
        if (s.id == id)
            return s;
    }
    // An id missing from the table falls back to the first entry, the App picture.
    return kIcons.front();
}

QString bundledFile(const IconSource& s)
{
    return QStringLiteral(":/lanshi/icons/") + QLatin1String(s.file);
}

/// Our own picture drawn at the usual sizes, so that no image plugin is needed to show it.
QIcon bundledIcon(const QString& file)
{
    QIcon icon;
    // Seven fixed sizes; QIcon picks the nearest one for the size it is asked for.
    for (const int size : {16, 24, 32, 48, 64, 96, 128})
        icon.addPixmap(SvgPixmap(file, QSize(size, size)));
    return icon;
}

} // namespace

bool UsesSystemIconTheme()
{
    // Worked out once, on the first call; a theme change later in the run is not seen.
    static const bool complete = [] {
        if (QIcon::themeName().isEmpty())
            return false;
        for (const IconSource& s : kIcons) {
            // Entries without a theme name, such as App, do not count against the theme.
            if (s.themeName && !QIcon::hasThemeIcon(QLatin1String(s.themeName)))
                return false;
        }
        return true;
    }();
    return complete;
}

QIcon AppIcon(AppIconId id)
{
    const IconSource& s = sourceOf(id);
    // Built in every case, because it is the fallback when the theme lacks the name.
    const QIcon bundled = bundledIcon(bundledFile(s));
    // Tested before the theme check, so the App icon comes from the theme even when the theme is
    // incomplete.
    if (id == AppIconId::App)
        return QIcon::fromTheme(QStringLiteral("lanshi-receipt"), bundled);
    if (s.themeName && UsesSystemIconTheme())
        return QIcon::fromTheme(QLatin1String(s.themeName), bundled);
    return bundled;
}

QPixmap SvgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // Sized in device pixels: 16×16 at ratio 2 gives a 32×32 pixmap, while the painter draws into
    // the 16×16 logical rectangle.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap holds undefined pixels, so it is cleared to transparent before the SVG is
    // drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace lanshi
