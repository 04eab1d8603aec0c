#include "gui/common/FileChooser.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace lanshi {

namespace {

class SystemDialogs final : public FileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter, const QString& suffix) override
    {
        QFileDialog dialog(parent, caption, proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, const QString& suffix) override
    {
        QFileDialog dialog(parent, caption, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        return dialog.exec() == QDialog::Accepted;
    }

    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, folder);
    }
};

FileChooser* g_chooser = nullptr;

} // namespace

void setFileChooser(FileChooser* chooser)
{
    g_chooser = chooser;
}

FileChooser& fileChooser()
{
    static SystemDialogs dialogs;
    return g_chooser ? *g_chooser : dialogs;
}

} // namespace lanshi
