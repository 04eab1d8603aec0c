// Times the receipt list and the product picker on a big book (see lanshi-bench-make-book).
//   lanshi-bench-receipts <program folder>
// Runs the real receipt entry window; use QT_QPA_PLATFORM=offscreen or an X display.
#include "UiInput.h"
#include "gui/common/AppContext.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/IniHelper.h"
#include "core/money/EntryLine.h"
#include "core/money/Money.h"
#include "gui/receipts/EntryColumns.h"
#include "core/receipts/ReceiptList.h"
#include "core/receipts/ReceiptStore.h"
#include "gui/receipts/TfrmPrint.h"
#include "core/refdata/ProductSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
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

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double runSqlite(const QString& file, const QString& sql)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    return elapsedMs([&] {
        process.start(QStringLiteral("sqlite3"), {file, sql});
        process.waitForFinished(-1);
    });
}

/// The same statement through the sqlite3 program on the same file, output thrown away: what
/// the database itself needs. The program's own start and opening of the file (the median of an
/// empty statement, measured once) is taken off.
double sqliteMs(const QString& file, const QString& sql)
{
    static const double start = [&file] {
        std::vector<double> times;
        for (int i = 0; i < 7; ++i)
            times.push_back(runSqlite(file, QStringLiteral("select 1")));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }();
    return std::max(0.0, runSqlite(file, sql) - start);
}

/// The program's operation and the same SQL through sqlite3, run in turns; medians and ratio.
void beside(const QString& what, const std::function<void()>& work, const QString& file, const QString& sql,
            int runs = 5)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(elapsedMs(work));
        theirs.push_back(sqliteMs(file, sql));
    }
    const double a = median(ours);
    const double b = median(theirs);
    out << QStringLiteral("%1  median %2 ms  sqlite3 %3 ms  ratio %4\n")
               .arg(what, -58)
               .arg(a, 8, 'f', 1)
               .arg(b, 8, 'f', 1)
               .arg(b > 0 ? a / b : 0, 5, 'f', 2);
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
    const QString file = paths.databaseFile();
    const QString listSql = QStringLiteral("select ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant, "
                                           "Payee, Remark from tb_ReceiptMain");
    beside("ListReceipts 全部单据", [&] { static_cast<void>(ReadWholeList(db, "全部单据", now)); }, file,
           listSql + " order by ID desc");
    const ReceiptListRange month = ListRangeFor(QStringLiteral("当月单据"), now).value();
    beside("ListReceipts 当月单据", [&] { static_cast<void>(ReadWholeList(db, "当月单据", now)); }, file,
           listSql + QStringLiteral(" where ReceiptDate between '%1' and '%2' order by ID desc").arg(month.from, month.to));
    beside("SearchProducts \"型号1\" (one keystroke's search)", [&] { static_cast<void>(SearchProducts(db, "型号1")); },
           file,
           "select Code, Name, Unit, Price, Remark from tb_Product where Code like '%型号1%' or Name like "
           "'%型号1%' order by ID desc");
    report("SearchProducts \"\" (every product)", [&] { static_cast<void>(SearchProducts(db, "")); });
    report("SearchProducts \"p4999\"", [&] { static_cast<void>(SearchProducts(db, "p4999")); });
    report("SearchProducts \"无此产品\"", [&] { static_cast<void>(SearchProducts(db, "无此产品")); });

    WriteIniInteger("Main", "ReceiptListFilter", 0, paths.configFile());
    AppContext context{paths, &db, Session{"admin", "管理员"}, [now] { return now; }};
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
        std::vector<double> theirs;
        for (int i = 0; i < 3; ++i)
            theirs.push_back(sqliteMs(file, listSql + " order by TotalMoney desc"));
        out << QStringLiteral("%1  median %2 ms  sqlite3 %3 ms  ratio %4\n")
                   .arg("sort by 总金额 (header click, fresh) and paint", -58)
                   .arg(median(sorts), 8, 'f', 1)
                   .arg(median(theirs), 8, 'f', 1)
                   .arg(median(sorts) / median(theirs), 5, 'f', 2);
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

    // A receipt of forty lines: the store alone beside the same transaction through sqlite3, then the
    // 添加收据 click in the window (store, list updated in place, next number, entry cleared).
    QStringList added;
    EntryLines forty;
    for (int i = 0; i < kEntryLineCount; ++i) {
        forty[size_t(i)].product = QStringLiteral("基准测试%1").arg(i);
        forty[size_t(i)].quantity = QStringLiteral("1");
        forty[size_t(i)].price = QStringLiteral("9.99");
        forty[size_t(i)].amount = QStringLiteral("9.99");
    }
    ReceiptEntryHeader header;
    header.date = now.date();
    header.time = now.time();
    header.totalText = MoneyText(9.99 * kEntryLineCount);
    QString script = QStringLiteral("BEGIN IMMEDIATE; insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) "
                                    "values ('BENCH-SQLITE', '2026-01-01 00:00:00', 399.6);");
    for (int i = 1; i <= kEntryLineCount; ++i)
        script += QStringLiteral("insert into tb_ReceiptDetail ([index], ReceiptNO, Product, Price, Num, SubTotal, "
                                 "Money1, Money2, Money3, Money4, Money5) values (%1, 'BENCH-SQLITE', '基准测试', 9.99, 1, "
                                 "9.99, '9', '9', '9', '￥', '');")
                      .arg(i);
    script += QStringLiteral("COMMIT; delete from tb_ReceiptDetail where ReceiptNO = 'BENCH-SQLITE'; "
                             "delete from tb_ReceiptMain where ReceiptNO = 'BENCH-SQLITE';");
    int storeRun = 0;
    beside(
        "store a 40-line receipt (AddReceipt)",
        [&] {
            header.receiptNO = QStringLiteral("BENCH-%1").arg(++storeRun);
            if (const Result<SavedReceipt> saved = AddReceipt(db, {paths.configFile(), now.date()}, header, forty))
                added << saved->header.receiptNO;
        },
        file, script);

    report("添加收据 of 40 lines in the window on the big book", [&] {
        for (int row = 0; row < kEntryLineCount; ++row) {
            grid->item(row, ColProduct)->setText(QStringLiteral("基准测试"));
            grid->item(row, ColQuantity)->setText(QStringLiteral("1"));
            grid->item(row, ColPrice)->setText(QStringLiteral("9.99"));
            grid->item(row, ColAmount)->setText(QStringLiteral("9.99"));
        }
        window.findChild<QLineEdit*>("edtTotalMoney")->setText(MoneyText(9.99 * kEntryLineCount));
        window.findChild<QPushButton*>("btnAdd")->click();
        settle(list);
        added << list->model()->index(list->currentIndex().row(), 1).data().toString();
    });
    // Leave the book as it was.
    static_cast<void>(DeleteReceipts(db, added));
    return 0;
}
