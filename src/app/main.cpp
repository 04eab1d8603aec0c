#include "common/AppContext.h"
#include "common/AppIcons.h"
#include "common/AppStyle.h"
#include "common/MessageBoxSink.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/InstanceLock.h"
#include "data/Messages.h"
#include "login/TfrmLogin.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    using namespace lanshi;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanshi-receipt"));
    QApplication::setApplicationDisplayName(QStringLiteral("澜石票据助手"));
    QApplication::setDesktopFileName(QStringLiteral("lanshi-receipt"));
    ApplyAppStyle(app);
    QApplication::setWindowIcon(AppIcon(AppIconId::App));

    MessageBoxSink sink;
    setMessageSink(&sink);
    const AppPaths paths(QCoreApplication::applicationDirPath());

    // One running program per data folder.
    InstanceLock lock(paths.lockFile());
    if (lock.acquire() == InstanceLock::Outcome::AlreadyRunning) {
        ShowTip(QStringLiteral("程序已在运行。"));
        return 0;
    }

    // Without its database the program still opens, with nobody logged in, after saying why.
    Database db(paths.databaseFile());
    if (!db.open())
        ShowError(db.openError() +
                  QStringLiteral("\r\r收据无法读取和保存。请检查数据库文件后重新启动程序。"));

    AppContext context{paths, &db, Session{}, {}};
    TfrmMain frmMain(context);
    sink.setParent(&frmMain);
    TfrmLogin frmLogin(context, &frmMain);
    QObject::connect(&frmLogin, &TfrmLogin::loggedIn, &frmMain, &TfrmMain::showLoggedInUser);
    // The template window exists from the start: it lists the template folder when created.
    frmMain.ensureForm(FormId::Template);
    frmMain.setLoginRunner([&frmLogin] { return frmLogin.exec() == QDialog::Accepted; });

    // The main window is shown by the running message loop; its first showing asks for the login.
    QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.showMaximized(); });
    return app.exec();
}
