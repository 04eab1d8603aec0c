// Takes the README pictures on a real X display (Xvfb): the main window with a navigation group
// open and two tabs, the default page, and the login window. Usage: lanshi-screenshots <output folder>
#include "auth/UserLogin.h"
#include "common/AppContext.h"
#include "common/AppIcons.h"
#include "common/AppStyle.h"
#include "data/Database.h"
#include "data/DatabaseSetup.h"
#include "login/TfrmLogin.h"
#include "shell/NavigationBar.h"
#include "shell/NavigationFrame.h"
#include "shell/TfrmMain.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool grabScreen(const QString& file)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lanshi;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lanshi-screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ApplyAppStyle(app);
    QApplication::setWindowIcon(AppIcon(AppIconId::App));

    QTemporaryDir dir;
    const AppPaths paths(dir.path());
    QDir().mkpath(paths.dataDir());
    QString error;
    if (!CreateDatabase(paths.databaseFile(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Database db(paths.databaseFile());
    db.open();
    AppContext context{paths, &db, Session{}, {}};

    // No window manager under Xvfb: "maximized" is the whole screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TfrmMain frmMain(context);
    frmMain.setGeometry(screen);
    frmMain.show();
    frmMain.showLoggedInUser(
        {QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("管理员")});
    frmMain.tmrTimeTimer();
    settle(1000);
    bool ok = grabScreen(out.filePath(QStringLiteral("default-page.png")));

    frmMain.navigationBar()->toggleGroup(0);
    auto* frame = qobject_cast<NavigationFrame*>(frmMain.navigationBar()->frame(0));
    frame->tree()->setCurrentItem(frame->tree()->topLevelItem(1));
    frmMain.runCommand(QStringLiteral("打印收据"));
    frmMain.runCommand(QStringLiteral("打印设置"));
    settle(1500);
    ok = grabScreen(out.filePath(QStringLiteral("main-window.png"))) && ok;

    TfrmLogin frmLogin(context, &frmMain);
    frmLogin.show();
    frmLogin.findChild<QLineEdit*>(QStringLiteral("edtPWD"))->setText(QStringLiteral("secret"));
    settle(1500);
    ok = grabScreen(out.filePath(QStringLiteral("login.png"))) && ok;
    return ok ? 0 : 1;
}
