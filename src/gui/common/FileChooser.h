#pragma once

#include <QString>

class QWidget;

namespace lanshi {

/// Where the program asks for file names. The program installs one that shows the file dialogs;
/// tests install one that answers as told, so that no test ever waits on a dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    /// The file to save to, or empty when the user cancelled. proposed is the full path offered;
    /// suffix is added to a name typed without one; filter is a Qt filter ("Excel文件 (*.xlsx)").
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter, const QString& suffix) = 0;
    /// The existing file to read, or empty when the user cancelled. folder is where the choice
    /// starts; filter as above. A chooser that is never asked to open a file need not answer:
    /// by default the question is cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter);
};

/// Installs the chooser used from now on (nullptr: the dialogs). Not owned.
void setFileChooser(FileChooser* chooser);
/// The installed chooser, or the one that shows the dialogs.
FileChooser& fileChooser();

} // namespace lanshi
