// Takes pictures of the designer on 二等分（固定行数） with the total's memo chosen, at the size of
// the screen (the times of opening it are bench/lanshi-bench-designer's).
// Usage: lanshi-designer-screenshots <output folder>   (needs DISPLAY, e.g. Xvfb)
#include "TestFolder.h"

#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/designer/DesignScene.h"
#include "gui/designer/DesignView.h"
#include "gui/designer/ObjectItem.h"
#include "gui/designer/TextEditDialog.h"
#include "gui/designer/TfrmDesigner.h"
#include "core/data/Database.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>

using namespace lanshi;

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lanshi-designer-screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ApplyAppStyle(app);

    const test::TestFolder folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "the program folder could not be made\n");
        return 1;
    }
    const AppPaths& paths = folder.paths();
    Database db(paths.databaseFile());
    db.open();
    AppContext context{paths, &db, Session{}, {}};

    const QString form = QDir(paths.templateDir()).filePath(QStringLiteral("二等分（固定行数）.fr3"));
    QPointer<TfrmDesigner> designer = new TfrmDesigner(context, form);
    designer->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    designer->showMaximized();
    settle(500);
    auto* view = designer->findChild<DesignView*>(QStringLiteral("gvPage"));
    auto* scene = static_cast<DesignScene*>(view->scene());
    scene->selectRefs({designer->document().findObject(QStringLiteral("MemoFooter1_3"))});
    settle(200);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    designer->grab().save(out.filePath(QStringLiteral("designer-%1x%2.png").arg(screen.width()).arg(screen.height())));
    view->setZoom(2);
    view->centerOn(designer->document().objectPageRectMm(designer->document().findObject(QStringLiteral("MemoFooter1_3"))).center());
    settle(200);
    designer->grab().save(out.filePath(QStringLiteral("designer-zoom-%1x%2.png").arg(screen.width()).arg(screen.height())));
    TextEditDialog text(QStringLiteral("MemoFooter1_3"),
                        designer->document().object(designer->document().findObject(QStringLiteral("MemoFooter1_3")))->text,
                        designer);
    text.show();
    settle(300);
    text.grab().save(out.filePath(QStringLiteral("designer-text.png")));
    text.hide();
    settle(2000); // time for a picture of the whole screen (import -window root)
    return 0;
}
