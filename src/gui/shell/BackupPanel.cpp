/*
 * Builds the backup box and keeps it in step with the stored backup folder. refresh reads the
 * folder from the settings, asks LastBackupTip for the text and whether to warn, and shows both.
 * The "立即备份" button is only passed on as backupRequested, for the main window to act on. The
 * folder button lets the user pick a folder, checks that a file can be made there, stores it and
 * calls refresh again.
 */
#include "gui/shell/BackupPanel.h"

#include "core/backup/AutoBackup.h"
#include "core/backup/DatabaseBackup.h"
#include "gui/common/AppContext.h"
#include "gui/common/FileChooser.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryFile>

namespace lanshi {

namespace {

/// True when a file can be made in the folder (tried, not guessed from permission bits).
bool canWriteIn(const QString& folder)
{
    // The probe is created in the folder and removed again when it goes out of scope. The X's
    // become a unique suffix, so no existing file is touched.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".lanshi-XXXXXX")));
    return probe.open();
}

} // namespace

BackupPanel::BackupPanel(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("gbBackup"));
    auto* title = new QLabel(QStringLiteral("数据备份"), this);
    title->setObjectName(QStringLiteral("lblBackupTitle"));
    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("lblBackupTip"));
    // Plain text, so a tip or a folder path with markup characters is shown as written.
    m_tip->setTextFormat(Qt::PlainText);
    m_tip->setWordWrap(true);
    auto* folderCaption = new QLabel(QStringLiteral("备份目录："), this);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("lblBackupFolder"));
    m_folder->setTextFormat(Qt::PlainText);
    // The path can be selected and copied, but not edited.
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folder->setWordWrap(true);
    m_folder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_backupNow = new QPushButton(QStringLiteral("立即备份"), this);
    m_backupNow->setObjectName(QStringLiteral("btnBackupNow"));
    m_chooseFolder = new QPushButton(QStringLiteral("更改备份目录…"), this);
    m_chooseFolder->setObjectName(QStringLiteral("btnBackupFolder"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);
    layout->addWidget(title, 0, 0, 1, 3);
    layout->addWidget(m_tip, 1, 0, 1, 3);
    layout->addWidget(folderCaption, 2, 0, Qt::AlignTop);
    layout->addWidget(m_folder, 2, 1, 1, 2, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_backupNow);
    buttons->addWidget(m_chooseFolder);
    layout->addLayout(buttons, 3, 0, 1, 3);
    // Column 1 holds the folder path and takes the extra width, so the caption column stays as
    // narrow as its text.
    layout->setColumnStretch(1, 1);

    // The commands run once the click has returned: they may show boxes and dialogs.
    connect(m_backupNow, &QPushButton::clicked, this, &BackupPanel::backupRequested, Qt::QueuedConnection);
    connect(m_chooseFolder, &QPushButton::clicked, this, &BackupPanel::btnBackupFolderClick,
            Qt::QueuedConnection);
    // Filled here, so the tip and the folder are already set when the panel first appears.
    refresh();
}

void BackupPanel::refresh()
{
    const QString folder = BackupFolder(m_context.paths);
    const BackupTip tip = LastBackupTip(folder, m_context.now());
    m_tip->setText(tip.text);
    // The warn flag is kept for warns() and also set as a dynamic property, so the style sheet can
    // select the warning look.
    m_warns = tip.warn;
    m_tip->setProperty("warn", tip.warn);
    // Qt does not re-evaluate style sheet selectors when a dynamic property changes, so the label
    // is unpolished and polished again to apply the new warn look.
    m_tip->style()->unpolish(m_tip);
    m_tip->style()->polish(m_tip);
    // Shown with the platform's separators, while the setting itself keeps the path as Qt gives
    // it.
    m_folder->setText(QDir::toNativeSeparators(folder));
}

void BackupPanel::btnBackupFolderClick()
{
    const QString current = BackupFolder(m_context.paths);
    const QString chosen = fileChooser().existingFolder(
        window(), QStringLiteral("选择备份目录"), QFileInfo(current).isDir() ? current : QDir::homePath());
    // An empty result leaves the setting and the panel as they are.
    if (chosen.isEmpty())
        return;
    // A folder that is gone or cannot take a new file is refused before anything is written, so
    // the setting never names such a folder.
    if (!QFileInfo(chosen).isDir() || !canWriteIn(chosen)) {
        ShowError(QStringLiteral("备份目录不能写入：%1\r请选择其他文件夹。").arg(QDir::toNativeSeparators(chosen)));
        return;
    }
    // The default folder is kept as no setting, so that it follows the user's home folder.
    const QString stored =
        QDir::cleanPath(chosen) == QDir::cleanPath(DefaultBackupFolder()) ? QString() : QDir::cleanPath(chosen);
    // If the setting cannot be written, the error is shown and the old folder stays in effect;
    // refresh is skipped.
    if (const Status written = WriteSetting(m_context.paths.configFile(), Settings::BackupFolder, stored);
        !written) {
        ShowError(QStringLiteral("备份目录没有更改。\r") + written.error());
        return;
    }
    refresh();
}

} // namespace lanshi
