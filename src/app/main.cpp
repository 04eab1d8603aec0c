#include "PdfCommand.h"
#include "backup/SchemaUpgrade.h"
#include "common/AppContext.h"
#include "common/AppIcons.h"
#include "common/AppStyle.h"
#include "common/MessageBoxSink.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/IniHelper.h"
#include "data/InstanceLock.h"
#include "data/Messages.h"
#include "login/TfrmLogin.h"
#include "shell/StartOptions.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>

int main(int argc, char** argv)
{
    using namespace lanshi;

    // A PDF from the command line needs no window and no display.
    if (AsksForPdf(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("lanshi-receipt"));
        const StartOptions options = ReadStartOptions(QCoreApplication::arguments(), Qt::NoModifier);
        return RunPdfCommand(options, AppPaths(QCoreApplication::applicationDirPath()));
    }

    QApplication app(argc, argv);
    // No display name: Qt would append it to every window and message box title.
    QApplication::setApplicationName(QStringLiteral("lanshi-receipt"));
    QApplication::setDesktopFileName(QStringLiteral("lanshi-receipt"));
    // Read before anything else takes time, while the Shift key is still held.
    const StartOptions options =
        ReadStartOptions(QCoreApplication::arguments(), QGuiApplication::queryKeyboardModifiers());
    ApplyAppStyle(app);
    QApplication::setWindowIcon(AppIcon(AppIconId::App));

    MessageBoxSink sink;
    setMessageSink(&sink);
    const AppPaths paths(QCoreApplication::applicationDirPath());

    // One running program per data folder.
    InstanceLock lock(paths.lockFile());
    const InstanceLock::Outcome locked = lock.acquire();
    if (locked == InstanceLock::Outcome::AlreadyRunning) {
        ShowTip(QStringLiteral("程序已在运行。"));
        return 0;
    }
    // A settings write cut short by a crash leaves its temporary copy behind. Only the holder of
    // the lock tidies: no other program can be writing then.
    if (locked == InstanceLock::Outcome::Acquired)
        RemoveStaleIniTemporaries(paths.configFile());

    // Without its database the program still opens, with nobody logged in, after saying why.
    // A database of an older layout is brought up to this program's, after a backup of it.
    Database db(paths.databaseFile());
    if (const QString why = OpenDatabaseAtStart(db, paths, QDateTime::currentDateTime()); !why.isEmpty())
        ShowError(why);

    AppContext context{paths, &db, Session{}, {}};
    TfrmMain frmMain(context);
    sink.setParent(&frmMain);
    TfrmLogin frmLogin(context, &frmMain);
    QObject::connect(&frmLogin, &TfrmLogin::loggedIn, &frmMain, &TfrmMain::showLoggedInUser);
    // The template window exists from the start: it lists the template folder when created.
    frmMain.ensureForm(FormId::Template);
    frmMain.setLoginRunner([&frmLogin](LoginPurpose purpose) { return frmLogin.run(purpose); });
    frmMain.setLoginAlways(options.loginAlways);
    // After a restore every window goes, shown alone or not, and the program ends.
    QObject::connect(
        &frmMain, &TfrmMain::programEndRequested, &app,
        [] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);

    // The main window is shown by the running message loop; its first showing asks for the login.
    QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.showMaximized(); });
    return app.exec();
}
