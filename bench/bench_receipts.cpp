// Times the receipt list and the product picker on a big book (see lanshi-bench-make-book).
//   lanshi-bench-receipts <program folder>
// Runs the real receipt entry window; use QT_QPA_PLATFORM=offscreen or an X display.
#include "UiInput.h"
#include "common/AppContext.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/IniHelper.h"
#include "money/EntryLine.h"
#include "receipts/EntryColumns.h"
#include "receipts/ReceiptStore.h"
#include "receipts/TfrmPrint.h"
#include "refdata/ProductSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace lanshi;
using namespace lanshi::test;

namespace {

QTextStream out(stdout);

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

/// Median and worst of several runs.
void report(const QString& what, const std::function<void()>& work, int runs = 5)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(elapsedMs(work));
    std::sort(times.begin(), times.end());
    out << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 runs)\n")
               .arg(what, -58)
               .arg(times[times.size() / 2], 8, 'f', 1)
               .arg(times.back(), 8, 'f', 1)
               .arg(runs);
    out.flush();
}

void settle(QWidget* w)
{
    QCoreApplication::processEvents();
    w->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (app.arguments().size() < 2) {
        QTextStream(stderr) << "usage: lanshi-bench-receipts <program folder>\n";
        return 2;
    }
    const AppPaths paths(app.arguments().at(1));
    Database db(paths.databaseFile());
    if (!db.open()) {
        QTextStream(stderr) << db.openError() << "\n";
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const int receipts = int(db.GetQuery("select count(*) from tb_ReceiptMain").value(0, 0).toLongLong());
    const int products = int(db.GetQuery("select count(*) from tb_Product").value(0, 0).toLongLong());
    out << "book: " << receipts << " receipts, " << products << " products; platform "
        << QGuiApplication::platformName() << "\n\n";

    out << "core\n";
    report("ListReceipts 全部单据", [&] { static_cast<void>(ListReceipts(db, "全部单据", now)); });
    report("ListReceipts 当月单据", [&] { static_cast<void>(ListReceipts(db, "当月单据", now)); });
    report("SearchProducts \"\" (every product)", [&] { static_cast<void>(SearchProducts(db, "")); });
    report("SearchProducts \"型号1\"", [&] { static_cast<void>(SearchProducts(db, "型号1")); });
    report("SearchProducts \"p4999\"", [&] { static_cast<void>(SearchProducts(db, "p4999")); });
    report("SearchProducts \"无此产品\"", [&] { static_cast<void>(SearchProducts(db, "无此产品")); });

    WriteIniInteger("Main", "ReceiptListFilter", 0, paths.configFile());
    AppContext context{paths, &db, Session{"admin", "管理员"}, [] { return QString(); },
                       [now] { return now; }};
    out << "\nwindow\n";
    TfrmPrint window(context);
    window.resize(1400, 900);
    report(
        "first show (pick lists, templates, list of every receipt)",
        [&] {
            window.show();
            settle(&window);
        },
        1);
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window, 2000);

    auto* filter = window.findChild<QComboBox*>("cbListFilter");
    auto* list = window.findChild<QTableView*>("sgList");
    report("choose 全部单据 again: list refreshed and painted", [&] {
        filter->setCurrentIndex(0);
        emit filter->activated(0);
        settle(list);
    });

    QScrollBar* bar = list->verticalScrollBar();
    {
        std::vector<double> pages;
        bar->setValue(0);
        for (int i = 0; i < 300 && bar->value() < bar->maximum(); ++i)
            pages.push_back(elapsedMs([&] {
                bar->setValue(bar->value() + bar->pageStep());
                list->viewport()->repaint();
            }));
        std::sort(pages.begin(), pages.end());
        out << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 pages)\n")
                   .arg("scroll the list one page down and paint", -58)
                   .arg(pages[pages.size() / 2], 8, 'f', 2)
                   .arg(pages.back(), 8, 'f', 2)
                   .arg(pages.size());
        report("jump to the last row and paint", [&] {
            bar->setValue(bar->maximum());
            list->viewport()->repaint();
            bar->setValue(0);
            list->viewport()->repaint();
        });
    }
    {
        // Every run sorts afresh: the list goes back to the stored order first (not timed).
        std::vector<double> sorts;
        for (int i = 0; i < 3; ++i) {
            list->sortByColumn(-1, Qt::AscendingOrder);
            QCoreApplication::processEvents();
            sorts.push_back(elapsedMs([&] {
                list->sortByColumn(3, Qt::DescendingOrder);
                list->viewport()->repaint();
            }));
        }
        std::sort(sorts.begin(), sorts.end());
        out << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 runs)\n")
                   .arg("sort by 总金额 (header click, fresh) and paint", -58)
                   .arg(sorts[sorts.size() / 2], 8, 'f', 1)
                   .arg(sorts.back(), 8, 'f', 1)
                   .arg(sorts.size());
        list->sortByColumn(-1, Qt::AscendingOrder);
    }

    auto* grid = window.findChild<QTableWidget*>("sgAdd");
    auto* picker = window.findChild<QTableView*>("sgSelectProduct");
    const QRect nameCell = grid->visualRect(grid->model()->index(0, ColProduct));
    report("click an empty name cell: picker with every product", [&] {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, nameCell.center());
        settle(picker);
    });
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, nameCell.center());
        std::vector<double> keys;
        const QString typed = QStringLiteral("型号12345");
        for (int round = 0; round < 3; ++round) {
            for (const QChar c : typed)
                keys.push_back(elapsedMs([&] {
                    TypeText(QString(c), grid);
                    settle(picker);
                }));
            for (int i = 0; i < typed.size(); ++i)
                keys.push_back(elapsedMs([&] {
                    PressKey(Qt::Key_Backspace, Qt::NoModifier, grid);
                    settle(picker);
                }));
        }
        std::sort(keys.begin(), keys.end());
        out << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 keys)\n")
                   .arg("keystroke in a name cell: search and show the picker", -58)
                   .arg(keys[keys.size() / 2], 8, 'f', 1)
                   .arg(keys.back(), 8, 'f', 1)
                   .arg(keys.size());
        PressKey(Qt::Key_Escape, Qt::NoModifier, grid);
    }

    // One receipt added through the window: store, refresh the whole list, next number.
    int added = 0;
    report("添加收据 on the big book (store, list updated in place)", [&] {
        grid->item(0, ColProduct)->setText(QStringLiteral("基准测试"));
        grid->item(0, ColQuantity)->setText(QStringLiteral("1"));
        grid->item(0, ColPrice)->setText(QStringLiteral("9.99"));
        grid->item(0, ColAmount)->setText(QStringLiteral("9.99"));
        window.findChild<QLineEdit*>("edtTotalMoney")->setText(QStringLiteral("9.99"));
        window.findChild<QPushButton*>("btnAdd")->click();
        settle(list);
        ++added;
    });
    // Leave the book as it was.
    QStringList numbers;
    for (int i = 0; i < added; ++i)
        numbers << list->model()->index(i, 1).data().toString();
    static_cast<void>(DeleteReceipts(db, numbers));
    return 0;
}
