// Takes pictures of the designer on 二等分（固定行数） with the total's memo chosen, at the size of
// the screen: over a scanned blank form (made here: the template's printed-on lines and labels in
// red ink on cream paper, a little larger, turned and blurred as a scanner gives them), the
// property panel alone, a close view and the text window (the times of opening it are
// bench/lanshi-bench-designer's).
// Usage: lanshi-designer-screenshots <output folder>   (needs DISPLAY, e.g. Xvfb)
#include "TestChooser.h"
#include "TestFolder.h"

#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/designer/DesignScene.h"
#include "gui/designer/DesignView.h"
#include "gui/designer/ObjectItem.h"
#include "gui/designer/TextEditDialog.h"
#include "gui/designer/TfrmDesigner.h"
#include "core/data/Database.h"
#include "core/printing/ReceiptPrinting.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTreeView>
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

/// A blank form as a scanner gives it: what the printer of the forms put on the paper (lines,
/// frames, the texts that hold no data field), red on cream, at 150 dpi, 1.5 % larger than the
/// form, turned by 0.3° and softened.
QString makeScan(const AppPaths& paths, const QString& templateFile, const QString& folder)
{
    const report::ReportTemplate form = report::LoadTemplate(templateFile).value();
    Database db(paths.databaseFile());
    db.open();
    const StoredReceipt receipt = NewestOrSampleReceipt(db, QDateTime::currentDateTime()).value();
    const PrintSettings settings = LoadPrintSettings(db).value();
    report::ReportDocument laidOut =
        report::LayoutReport(form, ReceiptReportData(receipt, settings, paths)).value();
    QSet<QString> fixed;
    for (const report::ReportBand& band : form.pages[0].bands)
        for (const report::ReportObject& o : band.objects)
            if (!o.text.contains(QLatin1Char('[')))
                fixed.insert(o.name);
    report::DocumentPage page = laidOut.pages.first();
    page.items.removeIf([&fixed](const report::DrawItem& item) {
        return item.kind == report::DrawItem::Kind::Image ||
               (item.kind == report::DrawItem::Kind::Text && !fixed.contains(item.source));
    });
    const QColor ink(0xc4, 0x3a, 0x3a);
    for (report::DrawItem& item : page.items) {
        item.color = ink;
        item.fill = QColor();
    }
    const QImage sharp = report::RenderPageToImage(page, 150 * 1.015);
    QImage scan(sharp.size() + QSize(40, 40), QImage::Format_RGB32);
    scan.fill(QColor(0xf3, 0xee, 0xdc));
    QPainter p(&scan);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(scan.width() / 2.0, scan.height() / 2.0);
    p.rotate(0.3);
    p.translate(-sharp.width() / 2.0, -sharp.height() / 2.0);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.drawImage(0, 0, sharp);
    p.end();
    // softened as a scanner does, then a little grain
    QImage soft = scan.scaled(scan.size() * 0.6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .scaled(scan.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QRandomGenerator grain(7);
    for (int y = 0; y < soft.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(soft.scanLine(y));
        for (int x = 0; x < soft.width(); ++x) {
            const int d = int(grain.bounded(13)) - 6;
            line[x] = qRgb(std::clamp(qRed(line[x]) + d, 0, 255), std::clamp(qGreen(line[x]) + d, 0, 255),
                           std::clamp(qBlue(line[x]) + d, 0, 255));
        }
    }
    const QString file = QDir(folder).filePath(QStringLiteral("空白收据扫描.png"));
    soft.save(file);
    return file;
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
    AppContext context{paths, &db, Session{}};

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

    // over the scanned form, as a shop lines its own pre-printed form up
    {
        test::TestChooser chooser;
        chooser.openFile = makeScan(paths, form, paths.programDir());
        designer->findChild<QAction*>(QStringLiteral("actBackdrop"))->trigger();
        settle(600);
    }
    scene->selectRefs({designer->document().findObject(QStringLiteral("MemoFooter1_3"))});
    settle(300);
    designer->grab().save(
        out.filePath(QStringLiteral("designer-backdrop-%1x%2.png").arg(screen.width()).arg(screen.height())));
    if (QWidget* panel = designer->findChild<QTreeView*>(QStringLiteral("tvProperties"))->parentWidget())
        panel->grab().save(out.filePath(QStringLiteral("designer-panel-%1x%2.png").arg(screen.width()).arg(screen.height())));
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
