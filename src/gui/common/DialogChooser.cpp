/*
 * Gives the program one place to get its print and file dialogs. dialogChooser returns the chooser
 * installed with setDialogChooser, or a static one that opens Qt's own dialogs. The installed
 * pointer is not owned, so it must stay alive until it is replaced or reset to nullptr.
 */
#include "DialogChooser.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace lanshi {

namespace {

class SystemDialogs final : public DialogChooser {
public:
    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        return dialog.exec() == QDialog::Accepted;
    }

    QString chooseSaveFile(QWidget* parent, const QString& title, const QString& proposed,
                           const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, proposed, filter);
    }

    QString chooseOpenFile(QWidget* parent, const QString& title, const QString& folder,
                           const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    }
};

DialogChooser* g_chooser = nullptr;

} // namespace

void setDialogChooser(DialogChooser* chooser)
{
    g_chooser = chooser;
}

DialogChooser& dialogChooser()
{
    static SystemDialogs system;
    return g_chooser ? *g_chooser : system;
}

} // namespace lanshi
