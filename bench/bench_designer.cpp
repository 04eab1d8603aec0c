// Times the template designer as a clerk meets it. Opening: from the window's construction to
// the window shown and its page first drawn (fitted to the window), for every shipped template:
// cold (the first open in a fresh process) and warm (median and slowest of ten opens). Dragging:
// 100 chosen objects moved by the mouse a few pixels per frame (a frame is the move handled and
// the page repainted), and the release that makes the undo step.
//   QT_QPA_PLATFORM=offscreen build/bench/lanshi-bench-designer [--small]
// --small: three warm opens and twenty frames, for the quick run of bench/run.sh.
#include "TestFolder.h"

#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/designer/DesignScene.h"
#include "gui/designer/DesignView.h"
#include "gui/designer/TfrmDesigner.h"
#include "core/data/Database.h"
#include "core/designer/TemplateDocument.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace lanshi;
using namespace lanshi::test;

namespace {

QTextStream out(stdout);

/// The window's size: a common desktop screen.
constexpr QSize kWindow(1600, 1000);
constexpr double kOpenGoalMs = 150;
constexpr double kFrameGoalMs = 16;

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double slowest(const std::vector<double>& times)
{
    return *std::max_element(times.begin(), times.end());
}

/// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

/// A program folder with the shipped templates, its database open, and the context the windows
/// take.
struct Program {
    TestFolder folder;
    std::unique_ptr<Database> db;
    std::unique_ptr<AppContext> context;

    Program()
    {
        if (!folder.isValid())
            qFatal("the program folder could not be made");
        db = std::make_unique<Database>(folder.paths().databaseFile());
        if (!db->open())
            qFatal("the database could not be opened");
        context = std::make_unique<AppContext>(AppContext{folder.paths(), db.get(), Session{}});
    }
    QString templateFile(const QString& name) const { return TemplateFile(folder.paths().templateDir(), name); }
};

/// Opens the designer on a file and waits for its page to be drawn as the clerk first sees it
/// (after the fit to the window that the show queues); the time that took, ms. The window stays
/// open in *opened.
double openDesigner(Program& program, const QString& file, TfrmDesigner** opened = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    auto* designer = new TfrmDesigner(*program.context, file);
    designer->resize(kWindow);
    auto* view = designer->findChild<DesignView*>(QStringLiteral("gvPage"));
    PaintCounter counter(view->viewport());
    designer->show();
    // queued behind the fit the show queues: once it has run, the next paint is the fitted page
    bool fitted = false;
    QMetaObject::invokeMethod(designer, [&] { fitted = true; counter.paints = 0; }, Qt::QueuedConnection);
    while (!(fitted && counter.paints > 0) && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (counter.paints == 0)
        qFatal("the designer's page was never drawn");
    view->viewport()->removeEventFilter(&counter);
    if (opened)
        *opened = designer;
    else
        delete designer;
    return ms;
}

/// The cold open: a fresh process opens the template once and prints its time.
double coldOpen(const QString& name)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-once"), name});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        qFatal("the cold open of %s failed: %s", qPrintable(name), child.readAllStandardError().constData());
    return child.readAllStandardOutput().trimmed().toDouble();
}

/// A shipped template with memos added in its tallest band until it holds more than 100 objects,
/// saved under a name of its own; its file.
QString hundredObjects(Program& program, const QString& from)
{
    Result<report::ReportTemplate> loaded = report::LoadTemplate(program.templateFile(from));
    if (!loaded)
        qFatal("%s", qPrintable(loaded.error()));
    designer::TemplateDocument doc(std::move(loaded).value());
    const QList<QRectF> bands = doc.bandRectsMm(0);
    int tallest = 0;
    for (int b = 0; b < bands.size(); ++b)
        tallest = bands[b].height() > bands[tallest].height() ? b : tallest;
    QList<designer::ObjectRef> added;
    for (int i = 0; doc.objectsOf(0).size() <= 100; ++i) {
        const QRectF rect(5 + (i % 10) * 18, std::fmod((i / 10) * 4.5, std::max(1.0, bands[tallest].height() - 4)),
                          16, 4);
        added.append(doc.addObject({0, tallest}, report::ObjectKind::Memo, rect));
    }
    const Status text = doc.setObjectProperty(added, designer::Property::Text,
                                              QStringLiteral("品名 [frxDsDetail.\"Product\"]"));
    const QString file = program.templateFile(QStringLiteral("百个对象"));
    if (!text || !doc.save(file))
        qFatal("the template of 100 objects could not be made");
    return file;
}

void dragHundred(Program& program, bool small)
{
    const QString file = hundredObjects(program, QStringLiteral("A4纸张（固定行数）"));
    TfrmDesigner* designer = nullptr;
    openDesigner(program, file, &designer);
    auto* view = designer->findChild<DesignView*>(QStringLiteral("gvPage"));
    auto* scene = static_cast<DesignScene*>(view->scene());
    const designer::TemplateDocument& doc = designer->document();
    const QList<designer::ObjectRef> all = doc.objectsOf(0);
    const QList<designer::ObjectRef> chosen = all.mid(all.size() - 100);
    scene->selectRefs(chosen);
    QCoreApplication::processEvents();

    const designer::ObjectRef grabbed = chosen.first();
    const QRectF box = doc.objectPageRectMm(grabbed);
    view->ensureVisible(box, 80, 80);
    QCoreApplication::processEvents();
    const QPoint at = view->mapFromScene(box.center());
    QWidget* viewport = view->viewport();
    const int frames = small ? 20 : 60;
    PaintCounter counter(viewport);
    // one frame: the event handled, then the event loop run until the page has been drawn
    auto frame = [&](const std::function<void()>& send) {
        QElapsedTimer clock;
        clock.start();
        counter.paints = 0;
        send();
        while (counter.paints == 0 && clock.elapsed() < 2000)
            QCoreApplication::processEvents();
        if (counter.paints == 0)
            qFatal("a frame of the drag drew nothing");
        return double(clock.nsecsElapsed()) / 1e6;
    };
    // a few pixels a frame, and at least a step of the grid, so that every frame moves the objects
    const int step = std::max(3, int(std::ceil(view->transform().m11() * scene->gridStepMm())) + 1);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // picked up: past the distance at which a press becomes a drag
    QPoint to = at + QPoint(QApplication::startDragDistance() + 1, 0);
    QTest::mouseMove(viewport, to);
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (int i = 1; i <= frames; ++i) {
        to += QPoint(step, i % 2);
        times.push_back(frame([&] { QTest::mouseMove(viewport, to); }));
    }
    const double release = frame([&] { QTest::mouseRelease(viewport, Qt::LeftButton, {}, to); });
    viewport->removeEventFilter(&counter);
    if (doc.undoStack()->count() != 1 || doc.objectPageRectMm(grabbed) == box)
        qFatal("the drag moved nothing");

    out << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 frames; goal ≤ %5 ms)\n")
               .arg(QStringLiteral("drag 100 objects: one frame (move, page drawn)"), -50)
               .arg(median(times), 7, 'f', 1)
               .arg(slowest(times), 7, 'f', 1)
               .arg(frames)
               .arg(kFrameGoalMs);
    out << QStringLiteral("%1  %2 ms\n")
               .arg(QStringLiteral("release: one undo step, page drawn"), -50)
               .arg(release, 7, 'f', 1);
    out.flush();
    delete designer;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ApplyAppStyle(app);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--open-once")) {
        Program program;
        out << openDesigner(program, program.templateFile(args[1])) << "\n";
        return 0;
    }
    const bool small = args.contains(QStringLiteral("--small"));
    if (!args.isEmpty() && !(small && args.size() == 1)) {
        QTextStream(stderr) << "usage: lanshi-bench-designer [--small]\n";
        return 2;
    }
    const int warm = small ? 3 : 10;
    Program program;
    out << QStringLiteral("window %1×%2, platform %3\n")
               .arg(kWindow.width())
               .arg(kWindow.height())
               .arg(QGuiApplication::platformName());
    out << QStringLiteral("open to the page first drawn (goal ≤ %1 ms):  cold ms  warm median  warm max (%2 runs)\n")
               .arg(kOpenGoalMs)
               .arg(warm);
    const QStringList names = ListTemplateNames(program.folder.paths().templateDir());
    openDesigner(program, program.templateFile(names.value(0))); // this process's own first open
    for (const QString& name : names) {
        const double cold = coldOpen(name);
        std::vector<double> times;
        for (int i = 0; i < warm; ++i)
            times.push_back(openDesigner(program, program.templateFile(name)));
        out << QStringLiteral("%1 %2 %3  %4\n")
                   .arg(cold, 53, 'f', 1)
                   .arg(median(times), 12, 'f', 1)
                   .arg(slowest(times), 9, 'f', 1)
                   .arg(name);
        out.flush();
    }
    dragHundred(program, small);
    return 0;
}
