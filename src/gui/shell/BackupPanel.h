#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace lanshi {

struct AppContext;

/// The backup box of the default page: when the database was last backed up (a warning when
/// never or more than seven days ago), the backup folder, and the buttons to back up now and to
/// choose another folder (a USB disk, a synced folder).
class BackupPanel final : public QFrame {
    Q_OBJECT
public:
    explicit BackupPanel(AppContext& context, QWidget* parent = nullptr);

    /// Reads the backup folder again and shows what it holds.
    void refresh();
    /// True while the tip asks the clerk to back up.
    bool warns() const { return m_warns; }

signals:
    /// "立即备份": the main window runs its "备份数据库" command.
    void backupRequested();

private:
    void btnBackupFolderClick();

    AppContext& m_context;
    QLabel* m_tip = nullptr;
    QLabel* m_folder = nullptr;
    QPushButton* m_backupNow = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    bool m_warns = false;
};

} // namespace lanshi
