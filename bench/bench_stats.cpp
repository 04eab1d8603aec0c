// Times the receipt and the sales statistics on a book made by lanshi-bench-make-book, with no
// condition and with a one-year date range, beside the same statements run by the sqlite3
// program on the same file; prints both medians and their ratio.
//   build/bench/lanshi-bench-stats /tmp/book
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/stats/StatQueries.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

using namespace lanshi;

namespace {

constexpr int kRuns = 5;

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// The statement with its bound values written in, for the sqlite3 program (benchmark values only).
QString literalSql(const StatStatement& statement)
{
    QString sql = statement.sql;
    for (const QVariant& value : statement.binds) {
        const qsizetype at = sql.indexOf(QLatin1Char('?'));
        sql.replace(at, 1, QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    }
    return sql;
}

double timeSqlite3(const QString& file, const QString& sql)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("sqlite3"), {file, sql});
        process.waitForFinished(-1);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

template <class Run> double timeCore(Run run, int& rows)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const Result<StatTable> result = run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        rows = result ? result->rowCount() : -1;
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (app.arguments().size() < 2) {
        out << "usage: lanshi-bench-stats <program folder>\n";
        return 2;
    }
    const AppPaths paths(app.arguments().at(1));
    Database db(paths.databaseFile());
    if (!db.open()) {
        out << db.openError() << "\n";
        return 1;
    }
    const QString newest = db.GetStringList("select max(ReceiptDate) from tb_ReceiptMain").value(0);
    const QDate end = QDate::fromString(newest.left(10), QStringLiteral("yyyy-MM-dd"));
    StatConditions none;
    none.on.fill(false);
    StatConditions year = none;
    year.setOn(StatCondition::ReceiptDate, true);
    year.begin = end.addYears(-1).addDays(1);
    year.end = end;

    out << "statistic                       rows   core ms  sqlite3 ms  ratio\n";
    struct Case {
        const char* name;
        StatConditions conditions;
        bool sale;
        ReceiptGrouping grouping = ReceiptGrouping::PerReceipt;
    };
    for (const Case& c :
         {Case{"receipts, no condition", none, false}, Case{"receipts, one year", year, false},
          Case{"receipts per day", none, false, ReceiptGrouping::PerDay},
          Case{"receipts per paying unit", none, false, ReceiptGrouping::PerPayUnit},
          Case{"sales, no condition", none, true}, Case{"sales, one year", year, true}}) {
        int rows = 0;
        const double core =
            c.sale ? timeCore([&] { return SaleStatistics(db, c.conditions); }, rows)
                   : timeCore([&] { return ReceiptStatistics(db, c.conditions, c.grouping); }, rows);
        const StatStatement statement =
            c.sale ? SaleStatStatement(c.conditions) : ReceiptStatStatement(c.conditions, c.grouping);
        const double cli = timeSqlite3(paths.databaseFile(), literalSql(statement));
        out << QString("%1 %2 %3 %4 %5\n")
                   .arg(QLatin1String(c.name), -28)
                   .arg(rows, 7)
                   .arg(core, 9, 'f', 1)
                   .arg(cli, 11, 'f', 1)
                   .arg(core / cli, 6, 'f', 2);
        out.flush();
    }
    return 0;
}
