// Times the product catalogue window on a big book (see lanshi-bench-make-book).
//   lanshi-bench-products <program folder>
// Runs the real product window; use QT_QPA_PLATFORM=offscreen or an X display.
#include "gui/common/AppContext.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/refdata/Products.h"
#include "gui/refdata/TfrmProduct.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace lanshi;

namespace {

// Opens the product window on a given program folder at 1366×768 and times three things in it:
// reading the catalogue in the core alone, refilling the window's list, and sorting that list by a
// column header. report runs each piece of work five times. It forces a synchronous repaint after
// every run, so the time covers the drawing, and it prints the median and the slowest run.
QTextStream out(stdout);

/// Median and worst of several runs; each run ends when the window has painted.
void report(const QString& what, const std::function<void()>& work, QWidget* window, int runs = 5)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        window->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Sorted in place, so the middle element is the median (the upper of the two middle ones for
    // an even count) and the last is the slowest. With the default 5 runs the median is the third
    // fastest.
    std::sort(times.begin(), times.end());
    out << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 runs)\n")
               .arg(what, -52)
               .arg(times[times.size() / 2], 8, 'f', 1)
               .arg(times.back(), 8, 'f', 1)
               .arg(runs);
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        out << "usage: lanshi-bench-products <program folder>\n";
        return 2;
    }
    // The context starts with no database and is pointed at db only once the open has succeeded.
    // The window is built from this context.
    AppContext context{AppPaths(QString::fromLocal8Bit(argv[1])), nullptr, Session{}};
    Database db(context.paths.databaseFile());
    if (!db.open()) {
        out << db.openError() << "\n";
        return 1;
    }
    context.db = &db;
    // valueOr({}) makes a failed read print 0 products rather than stop the run.
    const size_t count = ReadProducts(db).valueOr({}).size();
    out << "products: " << count << "\n";

    TfrmProduct window(context);
    window.resize(1366, 768);
    window.show();
    // Timing starts only once the window is exposed; if it never is, the program ends with 1.
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto* list = window.findChild<QTableView*>(QStringLiteral("sgList"));
    report(
        QStringLiteral("read the catalogue (core only)"), [&] { (void)ReadProducts(db); }, &window);
    report(
        QStringLiteral("fill the product list (FillProductGrid)"), [&] { window.FillProductGrid(); },
        &window);
    report(
        QStringLiteral("sort the list by price (header click)"),
        [&] {
            QHeaderView* header = list->horizontalHeader();
            // Each run flips the order of column 5, so the sort indicator changes on every run
            // instead of being set to the same value again.
            header->setSortIndicator(5, header->sortIndicatorOrder() == Qt::AscendingOrder
                                            ? Qt::DescendingOrder
                                            : Qt::AscendingOrder);
        },
        &window);
    return 0;
}
