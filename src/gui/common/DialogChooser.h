#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace lanshi {

/// The system's dialogs that ask the clerk for a printer or a file. The program shows the real
/// dialogs; tests install a chooser that answers as told, so that nothing waits on a dialog.
class DialogChooser {
public:
    virtual ~DialogChooser() = default;
    /// The print dialog on a printer already set up for the job (page, copies); the clerk may
    /// change the printer and its options. False when the clerk cancels.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;
    /// A file to write; empty when the clerk cancels.
    virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& proposed,
                                   const QString& filter) = 0;
    /// A file to read; empty when the clerk cancels.
    virtual QString chooseOpenFile(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter) = 0;
};

/// Installs the chooser used from now on (nullptr: the system's dialogs). Not owned.
void setDialogChooser(DialogChooser* chooser);
/// The installed chooser, or the one that shows the system's dialogs.
DialogChooser& dialogChooser();

} // namespace lanshi
