/*
 * Sets up the program-wide look. AppFont builds the program's font from an ordered list of
 * fallback families. ApplyAppStyle installs the Fusion style, a palette based on Fusion's standard
 * one, that font and a style sheet read from the resources. The style sheet goes on last, so its
 * rules sit on top of the palette and font.
 */
#include "gui/common/AppStyle.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace lanshi {

QFont AppFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    // Qt tries these families in order for each character: Latin text uses the first one
    // installed, and Chinese characters fall through to the first CJK family found. The style hint
    // covers a system that has none of them.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void ApplyAppStyle(QApplication& app)
{
    // Fusion draws alike on every platform and takes its colours from the palette, so the colours
    // set below take effect.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Starting from the style's standard palette keeps every role not set below at Fusion's own
    // value.
    QPalette palette = app.style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xf4, 0xf6, 0xf9));
    palette.setColor(QPalette::WindowText, QColor(0x1f, 0x35, 0x50));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf7, 0xfc));
    palette.setColor(QPalette::Text, QColor(0x1f, 0x35, 0x50));
    palette.setColor(QPalette::Button, QColor(0xf0, 0xf3, 0xf7));
    palette.setColor(QPalette::ButtonText, QColor(0x1f, 0x35, 0x50));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x7b, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x1d, 0x5f, 0xa8));
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe8));
    palette.setColor(QPalette::ToolTipText, QColor(0x1f, 0x35, 0x50));
    // setColor above sets every group; disabled controls must still look disabled.
    const QColor disabledText(0x9a, 0xa5, 0xb1);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xf4, 0xf6, 0xf9));
    app.setPalette(palette);

    app.setFont(AppFont());

    QFile sheet(QStringLiteral(":/lanshi/style/lanshi.qss"));
    // A missing or unreadable sheet is skipped without a message; the program then keeps only the
    // palette and font.
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

} // namespace lanshi
