#include "gui/common/MessageBoxSink.h"

#include <QMessageBox>
#include <QPushButton>

namespace lanshi {

bool MessageBoxSink::show(Kind kind, const QString& caption, const QString& text)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(caption);
    // A CR alone breaks the line in our messages; the box wants LF.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (kind) {
    case Kind::Done:
    case Kind::Tip:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Confirm:
        box.setIcon(QMessageBox::Question);
        break;
    case Kind::Report:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (kind == Kind::Confirm) {
        QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        // Every question asks before something is destroyed or replaced: Enter and Escape say no.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}

} // namespace lanshi
