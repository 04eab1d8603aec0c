#include "common/MessageBoxSink.h"
#include "data/AppPaths.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lanshi-receipt"));
    QApplication::setApplicationDisplayName(QStringLiteral("澜石票据助手"));

    lanshi::MessageBoxSink sink;
    lanshi::setMessageSink(&sink);
    const lanshi::AppPaths paths(QCoreApplication::applicationDirPath());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("澜石票据助手 V3.0"));
    sink.setParent(&window);
    window.showMaximized();
    return app.exec();
}
