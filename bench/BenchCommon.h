// What every benchmark program shares: timing a piece of work, a series of runs with its median
// and slowest, the sqlite3 program run beside the program with its own start taken off in the same
// turn, dropping the page cache for a cold run, and the figures written for bench/run.sh's tables.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <unistd.h>
#include <vector>

namespace lanshi::bench {

inline QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

inline double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

/// The times of a series of runs.
struct Series {
    std::vector<double> times;

    void add(double ms) { times.push_back(ms); }
    bool empty() const { return times.empty(); }
    double median() const
    {
        if (times.empty())
            return 0;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double max() const { return times.empty() ? 0 : *std::max_element(times.begin(), times.end()); }
};

inline Series repeat(const std::function<void()>& work, int runs)
{
    Series series;
    for (int i = 0; i < runs; ++i)
        series.add(elapsedMs(work));
    return series;
}

/// One figure for bench/run.sh's growth and goal tables: "key<TAB>value" appended to the file that
/// LANSHI_BENCH_RESULTS names (nothing without it).
inline void record(const QString& key, double value)
{
    const QString file = qEnvironmentVariable("LANSHI_BENCH_RESULTS");
    if (file.isEmpty())
        return;
    QFile results(file);
    if (results.open(QIODevice::Append | QIODevice::Text))
        results.write(QStringLiteral("%1\t%2\n").arg(key).arg(value, 0, 'f', 3).toUtf8());
}

/// Prints the median and the slowest of a series and records both under key.median and key.max.
inline void report(const QString& what, const Series& series, const QString& key = {}, int decimals = 1)
{
    out() << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 runs)\n")
                 .arg(what, -58)
                 .arg(series.median(), 8, 'f', decimals)
                 .arg(series.max(), 8, 'f', decimals)
                 .arg(series.times.size());
    out().flush();
    if (!key.isEmpty()) {
        record(key + QStringLiteral(".median"), series.median());
        record(key + QStringLiteral(".max"), series.max());
    }
}

/// A single figure, printed and recorded.
inline void reportOne(const QString& what, double value, const QString& unit, const QString& key = {})
{
    out() << QStringLiteral("%1  %2 %3\n").arg(what, -58).arg(value, 8, 'f', 1).arg(unit);
    out().flush();
    if (!key.isEmpty())
        record(key, value);
}

/// The program's series beside the database's: medians, slowest and the ratio of the medians.
inline void reportBeside(const QString& what, const Series& ours, const Series& theirs, const QString& key = {},
                         const QString& theirName = QStringLiteral("sqlite3"))
{
    const double a = ours.median();
    const double b = theirs.median();
    out() << QStringLiteral("%1  median %2 ms (max %3)  %4 %5 ms (max %6)  ratio %7\n")
                 .arg(what, -58)
                 .arg(a, 8, 'f', 1)
                 .arg(ours.max(), 0, 'f', 1)
                 .arg(theirName)
                 .arg(b, 8, 'f', 1)
                 .arg(theirs.max(), 0, 'f', 1)
                 .arg(b > 0 ? a / b : 0, 5, 'f', 2);
    out().flush();
    if (!key.isEmpty()) {
        record(key + QStringLiteral(".median"), a);
        record(key + QStringLiteral(".max"), ours.max());
        record(key + QStringLiteral(".db"), b);
        record(key + QStringLiteral(".ratio"), b > 0 ? a / b : 0);
    }
}

/// Empties the kernel's page cache (the book, the libraries), when bench/run.sh allows it
/// (LANSHI_BENCH_DROP_CACHES=1: the caller may write /proc/sys/vm/drop_caches). False when not done.
inline bool dropPageCache()
{
    if (qEnvironmentVariable("LANSHI_BENCH_DROP_CACHES") != QLatin1String("1"))
        return false;
    sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("1\n") == 2;
}

/// The sqlite3 program on one database file, output thrown away.
class Sqlite3 {
public:
    explicit Sqlite3(QString file) : m_file(std::move(file)) {}

    /// Wall time of one whole sqlite3 process running sql.
    double processMs(const QString& sql) const
    {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        return elapsedMs([&] {
            process.start(QStringLiteral("sqlite3"), {m_file, sql});
            process.waitForFinished(-1);
        });
    }

    /// One turn: the process's start and opening of the file (an empty statement, "select 1") and
    /// then sql, both in this turn; what sql took beyond the start.
    double statementMs(const QString& sql) const
    {
        const double start = processMs(QStringLiteral("select 1"));
        return std::max(0.0, processMs(sql) - start);
    }

private:
    QString m_file;
};

/// The program's work and the same statement through sqlite3, run for run in turns.
inline void runBeside(const std::function<void()>& work, const Sqlite3& sqlite, const QString& sql, int runs,
                      Series& ours, Series& theirs)
{
    for (int i = 0; i < runs; ++i) {
        ours.add(elapsedMs(work));
        theirs.add(sqlite.statementMs(sql));
    }
}

/// Runs per series: fewer on big books, where one run of the slow operations takes seconds.
inline int runsFor(qint64 receipts, int normal)
{
    return receipts >= 300000 ? std::max(3, normal / 2) : normal;
}

} // namespace lanshi::bench
