// Times the receipt and the sales statistics on a book made by lanshi-bench-make-book, beside the
// statements the program ran for them on 2026-12-14 run by the sqlite3 program on the same file.
//   lanshi-bench-stats <program folder> [runs]
// Warm: the core call repeated in this process, run for run in turns with sqlite3 (its process
// start, an empty statement measured in the same turn, taken off). Cold: this program started
// again for one run (lanshi-bench-stats <folder> --one <case>) beside one sqlite3 process, each a
// whole fresh process after the page cache is dropped when bench/run.sh allows it.
#include "BenchCommon.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/stats/StatQueries.h"

#include <QCoreApplication>
#include <QProcess>

#include <iterator>

using namespace lanshi;
using namespace lanshi::bench;

namespace {

struct Case {
    const char* name;
    const char* key;
    bool sale;
    bool oneYear;
    ReceiptGrouping grouping;
    /// The statement the program ran for this statistic on 2026-12-14, kept as it was so that the
    /// database's figure it is compared with does not move when the program changes; %1 is the
    /// date condition (empty, or " where … between … and …").
    const char* sql;
};

const Case kCases[] = {
    {"receipts, no condition", "stats.receipts", false, false, ReceiptGrouping::PerReceipt,
     "select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, TotalMoney, Remark from tb_ReceiptMain%1 "
     "order by ReceiptDate, ID"},
    {"receipts, one year", "stats.receipts-year", false, true, ReceiptGrouping::PerReceipt,
     "select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, TotalMoney, Remark from tb_ReceiptMain%1 "
     "order by ReceiptDate, ID"},
    {"receipts per day", "stats.receipts-day", false, false, ReceiptGrouping::PerDay,
     "select substr(ReceiptDate, 1, 10), TotalMoney from tb_ReceiptMain%1 order by 1"},
    {"receipts per paying unit", "stats.receipts-unit", false, false, ReceiptGrouping::PerPayUnit,
     "select PayUnit, TotalMoney from tb_ReceiptMain%1 order by 1"},
    {"sales, no condition", "stats.sales", true, false, ReceiptGrouping::PerReceipt,
     "select d.Product, d.ProUnit, d.Price, sum(d.Num), sum(d.SubTotal) from tb_ReceiptMain as m join "
     "tb_ReceiptDetail as d on m.ReceiptNO = d.ReceiptNO%1 group by +d.Product, d.ProUnit, d.Price order by "
     "+d.Product, d.ProUnit, d.Price"},
    {"sales, one year", "stats.sales-year", true, true, ReceiptGrouping::PerReceipt,
     "select d.Product, d.ProUnit, d.Price, sum(d.Num), sum(d.SubTotal) from tb_ReceiptMain as m join "
     "tb_ReceiptDetail as d on m.ReceiptNO = d.ReceiptNO%1 group by +d.Product, d.ProUnit, d.Price order by "
     "+d.Product, d.ProUnit, d.Price"},
};
constexpr int kCaseCount = int(std::size(kCases));

StatConditions conditionsOf(const Case& c, const QDate& newest)
{
    StatConditions conditions;
    conditions.on.fill(false);
    if (c.oneYear) {
        conditions.setOn(StatCondition::ReceiptDate, true);
        conditions.begin = newest.addYears(-1).addDays(1);
        conditions.end = newest;
    }
    return conditions;
}

QString sqlOf(const Case& c, const QDate& newest)
{
    if (!c.oneYear)
        return QString::fromUtf8(c.sql).arg(QString());
    const QString column = c.sale ? QStringLiteral("m.ReceiptDate") : QStringLiteral("ReceiptDate");
    return QString::fromUtf8(c.sql).arg(QStringLiteral(" where %1 between '%2 00:00:00' and '%3 23:59:59'")
                                            .arg(column, newest.addYears(-1).addDays(1).toString(Qt::ISODate),
                                                 newest.toString(Qt::ISODate)));
}

/// The statistic once through the program's core call; its number of rows (-1 on a failure).
int runCore(const Database& db, const Case& c, const QDate& newest)
{
    const StatConditions conditions = conditionsOf(c, newest);
    const Result<StatTable> result =
        c.sale ? SaleStatistics(db, conditions) : ReceiptStatistics(db, conditions, c.grouping);
    return result ? int(result->rowCount()) : -1;
}

/// Wall time of this program started afresh for one run of the case.
double coldProcessMs(const QString& folder, int caseIndex)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    return elapsedMs([&] {
        process.start(QCoreApplication::applicationFilePath(),
                      {folder, QStringLiteral("--one"), QString::number(caseIndex)});
        process.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        out() << "usage: lanshi-bench-stats <program folder> [runs]\n";
        return 2;
    }
    const AppPaths paths(args.at(1));
    Database db(paths.databaseFile());
    if (!db.open()) {
        out() << db.openError() << "\n";
        return 1;
    }
    const QString newestText = db.GetStringList("select max(ReceiptDate) from tb_ReceiptMain").value(0);
    const QDate newest = QDate::fromString(newestText.left(10), QStringLiteral("yyyy-MM-dd"));
    if (args.size() == 4 && args.at(2) == QLatin1String("--one")) {
        const int index = args.at(3).toInt();
        return index >= 0 && index < kCaseCount && runCore(db, kCases[index], newest) >= 0 ? 0 : 1;
    }
    const qint64 receipts = db.GetQuery("select count(*) from tb_ReceiptMain").value(0, 0).toLongLong();
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : runsFor(receipts, 5);
    const Sqlite3 sqlite(paths.databaseFile());
    const bool cold = qEnvironmentVariable("LANSHI_BENCH_DROP_CACHES") == QLatin1String("1");

    out() << "warm: " << runs << " runs in turns, medians (sqlite3's start taken off in each turn); cold: one fresh "
          << "process each, " << (cold ? "page cache dropped first" : "page cache NOT dropped (cold = fresh process)")
          << "\n";
    out() << "statistic                     rows   warm ms  sqlite3 ms  ratio  max ms  |  cold ms  sqlite3 ms\n";
    for (int i = 0; i < kCaseCount; ++i) {
        const Case& c = kCases[i];
        const QString sql = sqlOf(c, newest);
        dropPageCache();
        const double ourCold = coldProcessMs(args.at(1), i);
        dropPageCache();
        const double theirCold = sqlite.processMs(sql);
        int rows = 0;
        Series ours;
        Series theirs;
        runBeside([&] { rows = runCore(db, c, newest); }, sqlite, sql, runs, ours, theirs);
        const QString key = QString::fromLatin1(c.key);
        record(key + QStringLiteral(".median"), ours.median());
        record(key + QStringLiteral(".max"), ours.max());
        record(key + QStringLiteral(".db"), theirs.median());
        record(key + QStringLiteral(".ratio"), ours.median() / std::max(1e-9, theirs.median()));
        record(key + QStringLiteral(".cold"), ourCold);
        record(key + QStringLiteral(".dbcold"), theirCold);
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6  | %7 %8\n")
                     .arg(QLatin1String(c.name), -26)
                     .arg(rows, 8)
                     .arg(ours.median(), 9, 'f', 1)
                     .arg(theirs.median(), 11, 'f', 1)
                     .arg(ours.median() / std::max(1e-9, theirs.median()), 6, 'f', 2)
                     .arg(ours.max(), 7, 'f', 1)
                     .arg(ourCold, 8, 'f', 1)
                     .arg(theirCold, 11, 'f', 1);
        out().flush();
    }
    return 0;
}
