#include "app/BookCopyCommand.h"
#include "app/PdfCommand.h"
#include "app/QuitOnSignal.h"
#include "core/backup/AutoBackup.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/data/AppPaths.h"
#include "core/data/DataFolder.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/data/InstanceLock.h"
#include "core/data/Messages.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppIcons.h"
#include "gui/common/AppStyle.h"
#include "gui/common/MessageBoxSink.h"
#include "gui/common/Translations.h"
#include "gui/login/TfrmLogin.h"
#include "gui/shell/InstanceBeacon.h"
#include "gui/shell/StartOptions.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

using namespace lanshi;

/// The data folder of this start (--data, else Data beside the program where it may be written,
/// else the user's own folder), made when missing; a failure says in Chinese why there is none.
Result<AppPaths> ChooseStartFolder(const StartOptions& options)
{
    if (!options.dataError.isEmpty())
        return Failure::refused(options.dataError);
    const QString programDir = QCoreApplication::applicationDirPath();
    const Result<DataFolderChoice> chosen =
        ChooseDataFolder(DataFolderPlacesOfProcess(programDir, options.dataFolder));
    if (!chosen.ok())
        return chosen.failure();
    return AppPaths(programDir, chosen->folder);
}

/// A new data folder gets the templates, the database and the settings the program ships.
Result<bool> SeedStartFolder(const AppPaths& paths)
{
    return SeedDataFolder(paths.dataDir(), ShippedDataDir(paths.programDir()));
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lanshi;

    // --help and --version print and end, display or not.
    if (const QString info = InfoText(argc, argv); !info.isEmpty()) {
        std::fputs(info.toUtf8().constData(), stdout);
        return 0;
    }

    // A PDF or a copy of the book from the command line needs no window and no display.
    if (AsksForPdf(argc, argv) || AsksForBookCopy(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The command says in Chinese what went wrong; Qt's own English notes (a runtime folder
        // not set, a statement freed after its connection) are no part of that.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        });
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("lanshi-receipt"));
        const StartOptions options = ReadStartOptions(QCoreApplication::arguments(), Qt::NoModifier);
        const Result<AppPaths> paths = ChooseStartFolder(options);
        if (!paths.ok()) {
            std::fprintf(stderr, "%s\n", paths.error().toUtf8().constData());
            return options.dataError.isEmpty() ? 1 : 2;
        }
        if (const Result<bool> seeded = SeedStartFolder(*paths); !seeded.ok()) {
            std::fprintf(stderr, "%s\n", seeded.error().toUtf8().constData());
            return 1;
        }
        return options.pdf ? RunPdfCommand(options, *paths) : RunBookCopyCommand(options, *paths);
    }

    QApplication app(argc, argv);
    InstallChineseTranslations(app);
    // No display name: Qt would append it to every window and message box title.
    QApplication::setApplicationName(QStringLiteral("lanshi-receipt"));
    QApplication::setDesktopFileName(QStringLiteral("lanshi-receipt"));
    // Read before anything else takes time, while the Shift key is still held.
    const StartOptions options =
        ReadStartOptions(QCoreApplication::arguments(), QGuiApplication::queryKeyboardModifiers());
    ApplyAppStyle(app);
    QApplication::setWindowIcon(AppIcon(AppIconId::App));

    // A shutdown or logout ends the program as closing its window does, once the message loop
    // runs (a request during start-up waits for it).
    QuitOnSignal stopSignals;
    QObject::connect(&stopSignals, &QuitOnSignal::quitRequested, &app, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });

    MessageBoxSink sink;
    setMessageSink(&sink);
    const Result<AppPaths> chosen = ChooseStartFolder(options);
    if (!chosen.ok()) {
        ShowError(chosen.error());
        return options.dataError.isEmpty() ? 1 : 2;
    }
    const AppPaths paths = *chosen;

    // One running program per data folder. A lock file found before taking it was left by a run
    // that never ended properly: its changes may not be in any backup yet.
    const bool lockLeftBehind = QFileInfo::exists(paths.lockFile());
    InstanceLock lock(paths.lockFile());
    const InstanceLock::Outcome locked = lock.acquire();
    if (locked == InstanceLock::Outcome::AlreadyRunning) {
        // the running program comes to the front; only when it does not answer is the clerk told
        if (!InstanceBeacon::callRunning(paths.lockFile()))
            ShowTip(QStringLiteral("程序已在运行。"));
        return 0;
    }
    InstanceBeacon beacon(paths.lockFile());
    if (locked == InstanceLock::Outcome::Acquired)
        beacon.listen();
    // A new data folder is filled by the program that holds its lock, before anything reads it.
    const Result<bool> seeded = SeedStartFolder(paths);
    if (!seeded.ok())
        ShowError(seeded.error());
    // A settings write cut short by a crash leaves its temporary copy behind. Only the holder of
    // the lock tidies: no other program can be writing then.
    if (locked == InstanceLock::Outcome::Acquired) {
        RemoveStaleIniTemporaries(paths.configFile());
        RemoveStaleBackupParts(BackupFolder(paths), QDateTime::currentDateTime());
        if (lockLeftBehind)
            MarkBackupPending(paths);
    }

    // Without its database the program still opens, with nobody logged in, after saying why.
    // A database of an older layout is brought up to this program's, after a backup of it. The
    // settings choose the book: the data folder's file, or a database on a server.
    const std::unique_ptr<Database> book = Database::OfSettings(paths);
    Database& db = *book;
    if (const QString why = OpenDatabaseAtStart(db, paths, QDateTime::currentDateTime()); !why.isEmpty())
        ShowError(why);

    AppContext context{paths, &db, Session{}};
    TfrmMain frmMain(context);
    frmMain.showDataFolder(seeded.ok() && *seeded);
    sink.setParent(&frmMain);
    TfrmLogin frmLogin(context, &frmMain);
    QObject::connect(&frmLogin, &TfrmLogin::loggedIn, &frmMain, &TfrmMain::showLoggedInUser);
    // The template window exists from the start: it lists the template folder when created.
    frmMain.ensureForm(FormId::Template);
    QObject::connect(&beacon, &InstanceBeacon::raiseRequested, &frmMain, &TfrmMain::bringToFront);
    frmMain.setLoginRunner([&frmLogin](LoginPurpose purpose) { return frmLogin.run(purpose); });
    frmMain.setLoginAlways(options.loginAlways);
    // After a restore every window goes, shown alone or not, and the program ends.
    bool restored = false;
    QObject::connect(
        &frmMain, &TfrmMain::programEndRequested, &app,
        [&restored] {
            restored = true;
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);

    // The main window is shown by the running message loop; its first showing asks for the login.
    QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.showMaximized(); });
    const int exitCode = app.exec();

    // The automatic backup, whenever something changed since the last backup. After a restore the
    // safety copy and a backup of the restored data were just made and the program ends as it is.
    if (!restored && db.isOpen()) {
        const Result<AutoBackupOutcome> backedUp = BackUpAtEnd(
            db, paths, QDateTime::currentDateTime(), db.changesSinceOpen() > context.changesBackedUp,
            SessionActor(context.session.CurrentUserName, QDateTime::currentDateTime()));
        if (!backedUp) {
            ShowError(
                QStringLiteral(
                    "自动备份数据库失败！\r%1\r\r下次退出程序时将再次备份；也可以在默认页更改备份目录。")
                    .arg(backedUp.error()));
        }
    }
    return exitCode;
}
