/*
 * Builds the file, folder and print dialogs the program shows, and routes requests for them
 * through fileChooser. fileChooser gives the chooser installed with setFileChooser, or a static
 * SystemDialogs. SystemDialogs shows each dialog from the Make functions modally and turns a
 * cancel into an empty string or false. The installed chooser is not owned and must outlive its
 * use; passing nullptr brings back the real dialogs.
 */
#include "gui/common/FileChooser.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace lanshi {

namespace {

QString chosen(QFileDialog& dialog)
{
    // A dialog accepted with no file selected counts as cancelled, so callers only need to test
    // for an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

class SystemDialogs final : public FileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& filter, const QString& suffix) override
    {
        // The unique_ptr destroys the dialog when the call returns, even though the dialog was
        // made with a parent.
        const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(parent, caption, proposed, filter, suffix);
        return chosen(*dialog);
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                         const QString& suffix) override
    {
        const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(parent, caption, folder, filter, suffix);
        return chosen(*dialog);
    }

    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        return MakePrintDialog(printer, parent)->exec() == QDialog::Accepted;
    }

    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override
    {
        const std::unique_ptr<QFileDialog> dialog = MakeFolderDialog(parent, caption, folder);
        return chosen(*dialog);
    }
};

FileChooser* g_chooser = nullptr;

} // namespace

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& caption, const QString& proposed,
                                            const QString& filter, const QString& suffix)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, proposed, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The suffix is added to a typed name that has none; for example, a name typed as report with
    // suffix xlsx is saved as report.xlsx.
    dialog->setDefaultSuffix(suffix);
    // Selecting the proposed path puts its file name in the name field as well as opening its
    // folder.
    dialog->selectFile(proposed);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filter, const QString& suffix)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, folder, filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(suffix);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* parent, const QString& caption, const QString& folder)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, folder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return dialog;
}

std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent)
{
    auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
    dialog->setWindowTitle(QStringLiteral("打印"));
    return dialog;
}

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
