#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace lanshi {

/// The pictures of the navigation, the quick buttons and the program itself.
enum class AppIconId {
    App,
    GroupPrint,
    GroupBase,
    GroupStat,
    GroupDatabase,
    Print,
    PrintSetting,
    Template,
    ReceiptNO,
    Product,
    ProductUnit,
    PayUnit,
    PayType,
    Accountant,
    Payee,
    Remark,
    User,
    StatReceipt,
    StatSale,
    Backup,
    Restore,
    BackupFolder,
    OperationLog,
    NumberCheck,
};

/// The icon for a place of the program. The desktop's icon theme is used when it has a picture
/// for every place, so that the set stays coherent; otherwise our bundled pictures are used.
QIcon AppIcon(AppIconId id);

/// True when AppIcon takes its pictures from the desktop's icon theme.
bool UsesSystemIconTheme();

/// Draws an SVG resource at the given size (in device-independent pixels) for the given
/// device pixel ratio. A null pixmap when the resource cannot be read.
QPixmap SvgPixmap(const QString& resource, const QSize& size, qreal devicePixelRatio = 1.0);

} // namespace lanshi
