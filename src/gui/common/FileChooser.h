#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QFileDialog;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace lanshi {

/// Where the program asks the clerk for a file, a folder or a printer. The program uses the one that
/// shows the system's dialogs; tests install one that answers as told, so that no test ever waits
/// on a dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    /// The file to save to, or empty when the user cancelled. proposed is the full path offered;
    /// suffix is added to a name typed without one; filter is a Qt filter ("Excel文件 (*.xlsx)").
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter, const QString& suffix) = 0;
    /// The existing file to open, or empty when the user cancelled. folder is where the dialog
    /// starts (empty: wherever it likes). A chooser that is never asked for a file to open
    /// cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter, const QString& suffix)
    {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        Q_UNUSED(folder);
        Q_UNUSED(filter);
        Q_UNUSED(suffix);
        return {};
    }
    /// The print dialog on a printer already set up for the job (page, copies); the clerk may
    /// change the printer and its options. False when the clerk cancels. A chooser that is never
    /// asked for a printer cancels.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent)
    {
        Q_UNUSED(printer);
        Q_UNUSED(parent);
        return false;
    }
    /// An existing folder, or empty when the user cancelled; folder is where the dialog starts. A
    /// chooser that is never asked for a folder cancels.
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& folder)
    {
        Q_UNUSED(parent);
        Q_UNUSED(caption);
        Q_UNUSED(folder);
        return {};
    }
};

/// The dialogs the program shows, set up as it shows them (not yet shown).
std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const QString& caption, const QString& proposed,
                                            const QString& filter, const QString& suffix);
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filter, const QString& suffix);
std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* parent, const QString& caption, const QString& folder);
std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, QWidget* parent);

/// Installs the chooser used from now on (nullptr: the dialogs). Not owned.
void setFileChooser(FileChooser* chooser);
/// The installed chooser, or the one that shows the dialogs.
FileChooser& fileChooser();

} // namespace lanshi
