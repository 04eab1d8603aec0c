// Takes the pictures of the receipt and the sales statistics in the main window on a real X
// display (Xvfb), over a book made by lanshi-bench-make-book: the grid, a month bar chart and a pie.
//   build/tools/lanshi-stat-screenshots <program folder> <output folder>
#include "gui/common/AppContext.h"
#include "gui/common/AppStyle.h"
#include "core/data/Database.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>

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
    AppContext context{paths, &db, Session{}, {}};
    TfrmMain frmMain(context);
    frmMain.setGeometry(QGuiApplication::primaryScreen()->geometry());
    frmMain.show();
    frmMain.showLoggedInUser(
        {QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("管理员")});
    settle(500);

    bool ok = true;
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
