// Takes the pictures of the receipt and the sales statistics in the main window on a real X
// display (Xvfb), over a book made by lanshi-bench-make-book: the grids, a month bar chart, a
// 按收据 chart of a year of receipts (summed per week on a big book), the pies, and the first page
// of the Word export (its heading: period, conditions, grouping), which LibreOffice turns into a
// PDF and pdftoppm into a picture (left out, with a word, where they are missing).
//   xvfb-run -s "-screen 0 1366x768x24" build/tools/lanshi-stat-screenshots <program folder> <output folder>
#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "gui/common/FileChooser.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool grabScreen(const QString& file)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

void choose(QWidget* window, const char* name, int index)
{
    auto* box = window->findChild<QComboBox*>(QLatin1String(name));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void setCheck(QWidget* window, const char* name, bool on)
{
    auto* box = window->findChild<QCheckBox*>(QLatin1String(name));
    if (box->isChecked() != on)
        box->click();
}

/// Answers the export's save dialog with a file chosen beforehand.
class ChosenFile final : public lanshi::FileChooser {
public:
    ChosenFile() { lanshi::setFileChooser(this); }
    ~ChosenFile() override { lanshi::setFileChooser(nullptr); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return answer;
    }
    QString answer;
};

/// The first page of a Word file as a picture: LibreOffice makes a PDF, pdftoppm its first page.
bool firstPagePicture(const QString& docx, const QString& png)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (soffice.isEmpty() || pdftoppm.isEmpty()) {
        std::fprintf(stderr, "soffice or pdftoppm missing: no picture of the Word export\n");
        return true;
    }
    QTemporaryDir work;
    QProcess convert;
    convert.start(soffice,
                  {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                   QStringLiteral("--outdir"), work.path(), docx});
    if (!convert.waitForFinished(240000) || convert.exitCode() != 0)
        return false;
    const QString pdf = work.filePath(QFileInfo(docx).completeBaseName() + QStringLiteral(".pdf"));
    QString stem = png;
    stem.chop(4); // pdftoppm adds ".png"
    QProcess page;
    page.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                          QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    if (!page.waitForFinished(60000) || page.exitCode() != 0)
        return false;
    // The page down to a little below its last line: the heading and the table, not the blank A4.
    QImage image(png);
    if (image.isNull())
        return false;
    int bottom = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 200) {
                bottom = y;
                break;
            }
        }
    }
    return image.copy(0, 0, image.width(), std::min(image.height(), bottom + 60)).save(png);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lanshi;
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: lanshi-stat-screenshots <program folder> <output folder>\n");
        return 2;
    }
    const AppPaths paths(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    ApplyAppStyle(app);
    Database db(paths.databaseFile());
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.openError()));
        return 1;
    }
    AppContext context{paths, &db, Session{}};
    TfrmMain frmMain(context);
    frmMain.setGeometry(QGuiApplication::primaryScreen()->geometry());
    frmMain.show();
    frmMain.showLoggedInUser(
        {QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("管理员")});
    settle(500);

    bool ok = true;
    // Whatever a step says goes to the log: no box waits for a click.
    setMessageSink(nullptr);
    for (const char* command : {"收据统计", "销量统计"}) {
        frmMain.runCommand(QString::fromUtf8(command));
        settle(500);
        const QString name = QString::fromUtf8(command) == QStringLiteral("收据统计")
                                 ? QStringLiteral("frmStatReceipt")
                                 : QStringLiteral("frmStatSale");
        QWidget* form = frmMain.findChild<QWidget*>(name);
        if (!form)
            return 1;
        for (const char* name : {"chkReceiptNO", "chkPayUnit", "chkPayType", "chkAccountant", "chkPayee"})
            setCheck(form, name, false);
        setCheck(form, "chkReceiptDate", true);
        const bool receipts = form->objectName() == QStringLiteral("frmStatReceipt");
        const QString stem = receipts ? QStringLiteral("stat-receipt") : QStringLiteral("stat-sale");
        auto* run = form->findChild<QPushButton*>(QStringLiteral("btnStat"));
        choose(form, "cbShowStyle", 0);
        run->click();
        settle(800);
        ok = grabScreen(out.filePath(stem + QStringLiteral("-grid.png"))) && ok;
        if (receipts) {
            // The owner's first look: a year of takings, month by month.
            auto* begin = form->findChild<QDateEdit*>(QStringLiteral("deBegein"));
            begin->setDate(
                form->findChild<QDateEdit*>(QStringLiteral("deEnd"))->date().addYears(-1).addDays(1));
            choose(form, "cbGrouping", 2);
            choose(form, "cbShowStyle", 1);
            run->click();
            settle(800);
            ok = grabScreen(out.filePath(stem + QStringLiteral("-month-bars.png"))) && ok;
            // The same year receipt by receipt: too many to draw one by one, summed on its own.
            choose(form, "cbGrouping", 0);
            run->click();
            settle(1500);
            ok = grabScreen(out.filePath(stem + QStringLiteral("-by-receipt.png"))) && ok;
            // What the owner hands over: the months of the cash takings, as a Word file.
            choose(form, "cbGrouping", 2);
            choose(form, "cbShowStyle", 0);
            setCheck(form, "chkPayType", true);
            form->findChild<QComboBox*>(QStringLiteral("cbPayType"))->setEditText(QStringLiteral("现金"));
            run->click();
            settle(800);
            QTemporaryDir exports;
            ChosenFile chooser;
            chooser.answer = exports.filePath(QStringLiteral("收据统计.docx"));
            form->findChild<QPushButton*>(QStringLiteral("btnExportDoc"))->click();
            ok = firstPagePicture(chooser.answer, out.filePath(QStringLiteral("stat-export-heading.png"))) &&
                 ok;
            setCheck(form, "chkPayType", false);
            choose(form, "cbGrouping", 3);
        }
        choose(form, "cbShowStyle", 2);
        run->click();
        settle(800);
        ok = grabScreen(out.filePath(stem + QStringLiteral("-pie.png"))) && ok;
        choose(form, "cbShowStyle", 0);
        if (receipts)
            choose(form, "cbGrouping", 0);
    }
    return ok ? 0 : 1;
}
