// Times the receipt list, the product picker and adding on a big book (see lanshi-bench-make-book).
//   lanshi-bench-receipts <program folder>
// Runs the real receipt entry window; use QT_QPA_PLATFORM=offscreen or an X display.
// The window comes first: the first window of the process is its cold one (bench/run.sh drops the
// page cache before starting it when it may). Everything a clerk waits on is a series with its
// slowest run beside the median; wherever the same statement runs in sqlite3, the two run in turns.
#include "BenchCommon.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace lanshi;
using namespace lanshi::test;
using namespace lanshi::bench;

namespace {

// Runs the receipt entry window on a book and times what a clerk waits on: the window shown, a
// receipt added, the list refreshed, scrolled and sorted, the product picker opened, and typing in
// it. It then times the core calls behind these beside the same SQL in the sqlite3 program, and
// AddReceipt beside a hand-written C API store. settle handles pending events and then repaints
// synchronously; it ends each timed GUI step, so the time includes the paint. Receipts added by
// the window and by AddReceipt are gathered in added and deleted at the end, while each C API
// receipt is removed right after its run.
void settle(QWidget* w)
{
    QCoreApplication::processEvents();
    w->repaint();
}

/// A receipt of 40 lines stored through the SQLite C API on a connection of its own, set up as the
/// program's (WAL, synchronous=FULL, foreign keys): both statements prepared once, one transaction
/// and one commit per receipt. The floor for AddReceipt.
class CApiReceipt {
public:
    // If the open or either prepare fails, a statement stays null and ok() is false, so main never
    // calls store.
    explicit CApiReceipt(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        // Waits up to 5 s for a lock instead of failing at once, because the program's own
        // connection to the same file is open beside this one.
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        // Every column but the number is fixed, so only the receipt number is bound for each
        // store. The total matches forty lines of 9.99: 40 × 9.99 = 399.6.
        sqlite3_prepare_v2(m_db,
                           "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                           "TotalMoney, TotalMoneyBig, Remark) values (?, '2026-01-01 00:00:00', '', '', '', '', "
                           "399.6, '', '')",
                           -1, &m_header, nullptr);
        // Only the line index, the receipt number and the product name vary from line to line.
        sqlite3_prepare_v2(m_db,
                           "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, ProUnit, Price, Num, SubTotal, "
                           "Remark, Money1, Money2, Money3, Money4, Money5, Money6, Money7, Money8, Money9) values "
                           "(?, ?, ?, '', 9.99, 1, 9.99, '', '9', '9', '9', '￥', '', '', '', '', '')",
                           -1, &m_line, nullptr);
    }
    ~CApiReceipt()
    {
        // sqlite3_finalize and sqlite3_close accept null, so this also works after a failed open.
        sqlite3_finalize(m_header);
        sqlite3_finalize(m_line);
        sqlite3_close(m_db);
    }
    // Copies are deleted: two owners of the same handles would finalize and close them twice.
    CApiReceipt(const CApiReceipt&) = delete;
    CApiReceipt& operator=(const CApiReceipt&) = delete;

    bool ok() const { return m_header && m_line; }

    void store(const QByteArray& number)
    {
        // BEGIN IMMEDIATE takes the write lock at the start, so the header and all of its lines go
        // in under one lock and one commit.
        exec("BEGIN IMMEDIATE");
        // SQLITE_TRANSIENT makes SQLite copy the bytes when they are bound, so product can go out
        // of scope at the end of each pass through the loop.
        sqlite3_bind_text(m_header, 1, number.constData(), int(number.size()), SQLITE_TRANSIENT);
        sqlite3_step(m_header);
        // sqlite3_reset readies the statement for its next step; the bindings survive the reset
        // and are bound again anyway.
        sqlite3_reset(m_header);
        for (int i = 1; i <= kEntryLineCount; ++i) {
            const QByteArray product = QStringLiteral("基准测试%1").arg(i).toUtf8();
            sqlite3_bind_int(m_line, 1, i);
            sqlite3_bind_text(m_line, 2, number.constData(), int(number.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(m_line, 3, product.constData(), int(product.size()), SQLITE_TRANSIENT);
            sqlite3_step(m_line);
            sqlite3_reset(m_line);
        }
        exec("COMMIT");
    }

    // Run untimed after each store, so the C API receipts do not stay in the book.
    void remove(const QByteArray& number)
    {
        exec(QByteArray("delete from tb_ReceiptDetail where ReceiptNO = '" + number +
                        "'; delete from tb_ReceiptMain where ReceiptNO = '" + number + "';")
                 .constData());
    }

private:
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_header = nullptr;
    sqlite3_stmt* m_line = nullptr;
};

/// Forty lines typed into the entry grid and the total, then 添加收据 clicked: the click and the
/// list painted after it are timed, not the typing.
double addInWindow(TfrmPrint& window, QStringList& added)
{
    auto* grid = window.findChild<QTableWidget*>("sgAdd");
    auto* list = window.findChild<QTableView*>("sgList");
    // The grid's items are set directly rather than typed, so only the click is timed.
    for (int row = 0; row < kEntryLineCount; ++row) {
        grid->item(row, ColProduct)->setText(QStringLiteral("基准测试"));
        grid->item(row, ColQuantity)->setText(QStringLiteral("1"));
        grid->item(row, ColPrice)->setText(QStringLiteral("9.99"));
        grid->item(row, ColAmount)->setText(QStringLiteral("9.99"));
    }
    // The total is 9.99 × 40 = 399.6, written the way MoneyText formats it.
    window.findChild<QLineEdit*>("edtTotalMoney")->setText(MoneyText(9.99 * kEntryLineCount));
    // Pending events from the edits are handled before the clock starts, so their updates are not
    // counted as part of the click.
    QCoreApplication::processEvents();
    const double ms = elapsedMs([&] {
        window.findChild<QPushButton*>("btnAdd")->click();
        settle(list);
    });
    // The text in column 1 of the list's current row after the add goes into added, for the delete
    // at the end.
    added << list->model()->index(list->currentIndex().row(), 1).data().toString();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A fixed style, so the painting measured does not depend on the desktop's own style.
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
    // The highest number of a receipt row sizes the series without reading the book: counting
    // would bring much of it into the page cache before the cold first show.
    const qint64 highestRow = db.GetQuery("select max(rowid) from tb_ReceiptMain").value(0, 0).toLongLong();
    // When the highest row is 300000 or more, runs is max(3, 5 / 2) = 3; below that it stays 5.
    const int runs = runsFor(highestRow, 5);
    const QString file = paths.databaseFile();
    const Sqlite3 sqlite(file);

    // The saved list filter is set to 0 before any window is built, so every window opens on the
    // filter that the header line names.
    WriteIniInteger("Main", "ReceiptListFilter", 0, paths.configFile());
    // The context's clock always returns the same now, so the month range used by the window and
    // the core calls agrees for the whole run.
    AppContext context{paths, &db, Session{"admin", "管理员"}, [now] { return now; }};
    QStringList added;

    out() << "window (1400×900, list filter 全部单据)\n";
    // A fresh window per run, as the tab is opened: built, shown, first painted; then its first
    // 添加收据. The process's first window is the cold one.
    std::unique_ptr<TfrmPrint> window;
    Series shows;
    Series firstAdds;
    // runs + 1 windows. The first is reported alone as the cold show and the rest form the warm
    // series: with 5 runs that is 6 windows, 1 cold and 5 warm. reset destroys the previous window
    // before the next one is timed.
    for (int i = 0; i < runs + 1; ++i) {
        window.reset();
        // Events left over from the destroyed window are handled here, outside the timing.
        QCoreApplication::processEvents();
        shows.add(elapsedMs([&] {
            window = std::make_unique<TfrmPrint>(context);
            window->resize(1400, 900);
            window->show();
            settle(window.get());
        }));
        // Made active so that later clicks and keys reach it. The wait is capped at 2 s and its
        // result is ignored.
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowActive(window.get(), 2000);
        firstAdds.add(addInWindow(*window, added));
    }
    // Only the label depends on this variable; the page cache is dropped, if at all, before this
    // process starts.
    const bool cold = qEnvironmentVariable("LANSHI_BENCH_DROP_CACHES") == QLatin1String("1");
    reportOne(cold ? QStringLiteral("first show, the process's first (page cache dropped)")
                   : QStringLiteral("first show, the process's first (cache not dropped)"),
              shows.times.front(), QStringLiteral("ms"), QStringLiteral("show.cold"));
    Series warmShows;
    // Every show but the first.
    warmShows.times.assign(shows.times.begin() + 1, shows.times.end());
    report("first show: built, shown, painted (a fresh window, warm)", warmShows, QStringLiteral("show"));
    report("first 添加收据 (40 lines) after the window is shown", firstAdds, QStringLiteral("add.first"));

    auto* filter = window->findChild<QComboBox*>("cbListFilter");
    auto* list = window->findChild<QTableView*>("sgList");
    report("choose 全部单据 again: list refreshed and painted", repeat(
                                                                   [&] {
                                                                       filter->setCurrentIndex(0);
                                                                       // setCurrentIndex alone does not emit activated,
                                                                       // which a combo box emits only on a user's choice.
                                                                       // It is emitted here by hand so that the window
                                                                       // refreshes its list.
                                                                       emit filter->activated(0);
                                                                       settle(list);
                                                                   },
                                                                   runs),
           QStringLiteral("refresh"));

    QScrollBar* bar = list->verticalScrollBar();
    {
        Series pages;
        bar->setValue(0);
        // At most 300 pages, ending early at the bottom. If the whole list fits on one screen the
        // maximum is 0, the series stays empty and it prints as 0.
        for (int i = 0; i < 300 && bar->value() < bar->maximum(); ++i)
            pages.add(elapsedMs([&] {
                bar->setValue(bar->value() + bar->pageStep());
                list->viewport()->repaint();
            }));
        // Two decimals, since a single page scroll is short.
        report("scroll the list one page down and paint", pages, QStringLiteral("scroll"), 2);
        report("jump to the last row and back, painted", repeat(
                                                             [&] {
                                                                 bar->setValue(bar->maximum());
                                                                 list->viewport()->repaint();
                                                                 bar->setValue(0);
                                                                 list->viewport()->repaint();
                                                             },
                                                             runs),
               QStringLiteral("jump"));
    }
    {
        // Every run sorts afresh: the list goes back to the stored order first (not timed).
        const QString sortSql = QStringLiteral("select ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, "
                                               "Accountant, Payee, Remark from tb_ReceiptMain order by TotalMoney desc");
        Series ours;
        Series theirs;
        // At most three runs, min(runs, 3), since each one sorts the whole list.
        for (int i = 0; i < std::min(runs, 3); ++i) {
            list->sortByColumn(-1, Qt::AscendingOrder);
            QCoreApplication::processEvents();
            ours.add(elapsedMs([&] {
                list->sortByColumn(3, Qt::DescendingOrder);
                list->viewport()->repaint();
            }));
            // sqlite3 runs the same order by in a process of its own, in turn after the window's
            // sort.
            theirs.add(sqlite.statementMs(sortSql));
        }
        reportBeside("sort by 总金额 (header click, fresh) and paint", ours, theirs, QStringLiteral("sort"));
        // Back to the stored order for the steps that follow.
        list->sortByColumn(-1, Qt::AscendingOrder);
    }

    auto* grid = window->findChild<QTableWidget*>("sgAdd");
    auto* picker = window->findChild<QTableView*>("sgSelectProduct");
    const QRect nameCell = grid->visualRect(grid->model()->index(0, ColProduct));
    report("click an empty name cell: picker shown", repeat(
                                                         [&] {
                                                             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                                                               nameCell.center());
                                                             settle(picker);
                                                         },
                                                         runs),
           QStringLiteral("picker"));
    {
        // One click opens the picker before the typing starts. Each round types the 7 characters
        // of typed key by key and then deletes them with 7 backspaces, leaving the cell empty for
        // the next round. Three rounds give 42 samples in keys and 6 in firstKeys.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, nameCell.center());
        Series keys;
        Series firstKeys;
        const QString typed = QStringLiteral("型号12345");
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < typed.size(); ++i) {
                const double ms = elapsedMs([&] {
                    TypeText(QString(typed.at(i)), grid);
                    settle(picker);
                });
                keys.add(ms);
                if (i < 2)
                    firstKeys.add(ms);
            }
            for (int i = 0; i < typed.size(); ++i)
                keys.add(elapsedMs([&] {
                    PressKey(Qt::Key_Backspace, Qt::NoModifier, grid);
                    settle(picker);
                }));
        }
        report("keystroke in a name cell: first keys (\"型\", \"型号\")", firstKeys, QStringLiteral("key.first"));
        report("keystroke in a name cell: every key typed and deleted", keys, QStringLiteral("key"));
        PressKey(Qt::Key_Escape, Qt::NoModifier, grid);
    }
    {
        Series steady;
        // 2 × runs adds in the window already open, which is 10 with 5 runs.
        for (int i = 0; i < 2 * runs; ++i)
            steady.add(addInWindow(*window, added));
        report("添加收据 (40 lines), later ones in the same window", steady, QStringLiteral("add.steady"));
        Series every = steady;
        // The steady adds plus the runs + 1 first adds: 10 + 6 = 16 samples with 5 runs.
        every.times.insert(every.times.end(), firstAdds.times.begin(), firstAdds.times.end());
        report("添加收据 (40 lines), every one (first after show included)", every, QStringLiteral("add"));
    }
    // No window is alive while the core calls are timed.
    window.reset();

    // Without the receipts the window added above (they are deleted at the end).
    const qint64 receipts =
        db.GetQuery("select count(*) from tb_ReceiptMain").value(0, 0).toLongLong() - added.size();
    const qint64 products = db.GetQuery("select count(*) from tb_Product").value(0, 0).toLongLong();
    out() << "\nbook: " << receipts << " receipts, " << products << " products; platform "
          << QGuiApplication::platformName() << "; " << runs << " runs per series\n";
    out() << "core (beside the same SQL in sqlite3, its start taken off in each turn)\n";
    // The rows a list page holds: a screenful and more, as the list reads them.
    constexpr int kListPage = 128;
    const QString listSql = QStringLiteral("select ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant, "
                                           "Payee, Remark from tb_ReceiptMain");
    {
        Series ours;
        Series theirs;
        // What the list reads to show: the count and its first page.
        runBeside(
            [&] {
                // Both the count behind Open and the first page of 128 rows are inside the timing.
                // sqlite3 gets the count and the first 128 rows by descending ID in one process.
                const Result<ReceiptListPages> pages = ReceiptListPages::Open(db, "全部单据", now);
                static_cast<void>(pages->page(0, kListPage));
            },
            sqlite,
            QStringLiteral("select count(*) from tb_ReceiptMain; ") + listSql +
                QStringLiteral(" order by ID desc limit %1").arg(kListPage),
            runs, ours, theirs);
        reportBeside("receipt list 全部单据: count + first page", ours, theirs, QStringLiteral("list.all"));
    }
    {
        // The month range from the fixed now. Its from and to go into the sqlite3 statement as
        // text, so both sides read the same rows.
        const ReceiptListRange month = ListRangeFor(QStringLiteral("当月单据"), now).value();
        Series ours;
        Series theirs;
        const QString where = QStringLiteral(" where ReceiptDate between '%1' and '%2'").arg(month.from, month.to);
        runBeside(
            [&] {
                const Result<ReceiptListPages> pages = ReceiptListPages::Open(db, "当月单据", now);
                static_cast<void>(pages->page(0, kListPage));
            },
            sqlite,
            QStringLiteral("select count(*) from tb_ReceiptMain") + where + QStringLiteral("; ") + listSql + where +
                QStringLiteral(" order by ID desc limit %1").arg(kListPage),
            runs, ours, theirs);
        reportBeside("receipt list 当月单据: count + first page", ours, theirs, QStringLiteral("list.month"));
    }
    {
        Series ours;
        Series theirs;
        // One keystroke: the picker's first page.
        runBeside([&] { static_cast<void>(SearchProducts(db, "型号1", {0, kProductPickerPageRows})); }, sqlite,
                  QStringLiteral("select Code, Name, Unit, Price, Remark from tb_Product where Code like '%型号1%' or "
                                 "Name like '%型号1%' order by ID desc limit %1")
                      .arg(kProductPickerPageRows),
                  runs, ours, theirs);
        reportBeside("SearchProducts \"型号1\" (one keystroke: the picker's first page)", ours, theirs,
                     QStringLiteral("search"));
    }
    // No key, so this figure is printed but not written to the results file; the same holds for
    // the four searches below.
    report("SearchProducts \"\" (every product, the product window)",
           repeat([&] { static_cast<void>(SearchProducts(db, "")); }, runs));
    for (const char* text : {"型", "无此", "x", "无此产品"}) {
        report(QStringLiteral("SearchProducts \"%1\" (the picker's first page)").arg(QString::fromUtf8(text)),
               repeat([&] { static_cast<void>(SearchProducts(db, QString::fromUtf8(text), {0, kProductPickerPageRows})); },
                      runs));
    }

    // A receipt of forty lines through AddReceipt, run for run beside the same receipt stored
    // through the C API with its statements prepared once and one commit.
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
    // The same 399.6 as the window's total.
    header.totalText = MoneyText(9.99 * kEntryLineCount);
    {
        CApiReceipt floor(file);
        Series ours;
        Series theirs;
        // 4 × runs receipts, 20 with 5 runs. Each AddReceipt is followed by one C API store, so
        // the two alternate on the same book.
        for (int i = 0; i < 4 * runs; ++i) {
            header.receiptNO = QStringLiteral("BENCH-%1").arg(i);
            ours.add(elapsedMs([&] {
                // Only receipts that were saved are added to the list for deletion.
                if (const Result<SavedReceipt> saved = AddReceipt(db, {paths.configFile(), now.date()}, header, forty))
                    added << saved->header.receiptNO;
            }));
            const QByteArray number = "BENCH-CAPI-" + QByteArray::number(i);
            // If the C API connection is not usable, theirs stays empty; its median then prints as
            // 0 and the ratio as 0.
            if (floor.ok()) {
                theirs.add(elapsedMs([&] { floor.store(number); }));
                // Removed outside the timing, before the next AddReceipt run.
                floor.remove(number);
            }
        }
        reportBeside("store a 40-line receipt: AddReceipt beside the C API", ours, theirs,
                     QStringLiteral("addreceipt"), QStringLiteral("C API"));
    }
    // Leave the book as it was.
    static_cast<void>(DeleteReceipts(db, added));
    return 0;
}
