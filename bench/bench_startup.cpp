// Times the program's start the way the clerk meets it, on a book made by lanshi-bench-make-book
// with direct login on: process start to the main window shown, then to "打印收据" showing every
// receipt, and the peak memory then.
//   LANSHI_BENCH_T0=$(date +%s%N) QT_QPA_PLATFORM=offscreen build/bench/lanshi-bench-startup <program folder>
// Without LANSHI_BENCH_T0 the start is the process's start time (10 ms steps). bench/run.sh starts
// it several times, the first after dropping the page cache (LANSHI_BENCH_TAG=cold, else warm),
// and takes the median and the slowest of the warm starts.
#include "BenchCommon.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppIcons.h"
#include "gui/common/AppStyle.h"
#include "gui/common/MessageBoxSink.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "gui/shell/TfrmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QTableView>
#include <QTextStream>

#include <ctime>
#include <unistd.h>

using namespace lanshi;

namespace {

/// Milliseconds since the process started.
double sinceStart()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    const QByteArray t0 = qgetenv("LANSHI_BENCH_T0");
    if (!t0.isEmpty())
        return nowMs - t0.toDouble() / 1e6;
    // Field 22 of /proc/self/stat: the start in clock ticks after boot.
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    return (uptime.readAll().split(' ').first().toDouble() - started) * 1e3;
}

/// A memory figure of the process from /proc/self/status ("VmHWM:" the peak resident memory,
/// "VmRSS:" the resident memory now), in megabytes.
double megabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (app.arguments().size() < 2) {
        QTextStream(stderr) << "usage: lanshi-bench-startup <program folder>\n";
        return 2;
    }
    ApplyAppStyle(app);
    QApplication::setWindowIcon(AppIcon(AppIconId::App));
    MessageBoxSink sink;
    setMessageSink(&sink);
    const AppPaths paths(app.arguments().at(1));
    // The list shows every receipt, the worst a clerk can choose.
    static_cast<void>(WriteSetting(paths.configFile(), Settings::ReceiptListFilter, 0));
    Database db(paths.databaseFile());
    if (!db.open()) {
        QTextStream(stderr) << db.openError() << "\n";
        return 1;
    }
    AppContext context{paths, &db, Session{}};
    TfrmMain frmMain(context);
    frmMain.ensureForm(FormId::Template);
    frmMain.resize(1366, 768);
    frmMain.show();
    QCoreApplication::processEvents();
    const double shown = sinceStart();
    const double peakAtMain = megabytes("VmHWM:");

    frmMain.OpenFormInTab(FormId::Print);
    QCoreApplication::processEvents();
    auto* list = frmMain.findChild<QTableView*>(QStringLiteral("sgList"));
    if (list)
        list->viewport()->repaint();
    const double listed = sinceStart();
    out << QStringLiteral("%1  %2 ms\n").arg("start-up to the main window shown", -58).arg(shown, 8, 'f', 1);
    out << QStringLiteral("%1  %2 ms  (%3 receipts)\n")
               .arg("start-up to 打印收据 with 全部单据 shown", -58)
               .arg(listed, 8, 'f', 1)
               .arg(list ? list->model()->rowCount() : 0);
    // The peak can be reached before the list, while the main window starts, so the memory held
    // with the list shown is given too: that is what grows with the book.
    const double peak = megabytes("VmHWM:");
    const double resident = megabytes("VmRSS:");
    out << QStringLiteral("%1  %2 MB\n").arg("peak memory (VmHWM) at the main window shown", -58).arg(peakAtMain, 8, 'f', 1);
    out << QStringLiteral("%1  %2 MB\n").arg("peak memory (VmHWM) with 全部单据 shown", -58).arg(peak, 8, 'f', 1);
    out << QStringLiteral("%1  %2 MB\n").arg("resident memory (VmRSS) with 全部单据 shown", -58).arg(resident, 8, 'f', 1);
    const QString tag = qEnvironmentVariable("LANSHI_BENCH_TAG", QStringLiteral("warm"));
    bench::record(QStringLiteral("startup.window.") + tag, shown);
    bench::record(QStringLiteral("startup.") + tag, listed);
    bench::record(QStringLiteral("peak.") + tag, peak);
    bench::record(QStringLiteral("rss.") + tag, resident);
    return 0;
}
