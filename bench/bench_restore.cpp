// Times the check of a file to be restored on a backup of a book made by lanshi-bench-make-book,
// beside the checks it is made of and the full integrity check it stands in for, with the file read
// from the disk (dropped from the page cache first) and from memory; then the whole restore.
//   build/bench/lanshi-bench-restore /tmp/book
// The backup, a copy of the book's database and the safety copies go to a temporary folder beside
// the book's Data/, removed at the end.
#include "core/backup/DatabaseBackup.h"
#include "core/backup/SqliteFile.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace lanshi;

namespace {

constexpr int kRuns = 5;
constexpr int kRestoreRuns = 3;
const QDateTime kMoment(QDate(2026, 1, 1), QTime(12, 0, 0));

/// Drops the file's pages from the page cache, so that the next read comes from the disk.
bool dropFromCache(const QString& file)
{
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
#else
    Q_UNUSED(file);
    return false;
#endif
}

void report(QTextStream& out, const QString& what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    out << QStringLiteral("%1  median %2 ms  max %3 ms  (%4 runs)\n")
               .arg(what, -58)
               .arg(times[times.size() / 2], 8, 'f', 0)
               .arg(times.back(), 8, 'f', 0)
               .arg(times.size());
    out.flush();
}

/// Runs the step kRuns times from the disk, then kRuns times from memory (one unmeasured read
/// first), and reports both. A step that fails ends the benchmark.
bool timeBothWays(QTextStream& out, const QString& what, const QString& file,
                  const std::function<QString()>& step)
{
    for (const bool cold : {true, false}) {
        std::vector<double> times;
        if (!cold)
            step();
        for (int i = 0; i < kRuns; ++i) {
            if (cold && !dropFromCache(file)) {
                out << "cannot drop the file from the page cache\n";
                return false;
            }
            QElapsedTimer timer;
            timer.start();
            const QString failed = step();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!failed.isEmpty()) {
                out << what << ": " << failed << "\n";
                return false;
            }
        }
        report(out, what + (cold ? QStringLiteral(", from the disk") : QStringLiteral(", from memory")),
               times);
    }
    return true;
}

/// A step that opens the file read-only and runs one check on it.
std::function<QString()> onFile(const QString& file, const std::function<QString(const SqliteFile&)>& check)
{
    return [file, check] {
        const Result<std::shared_ptr<SqliteFile>> opened = SqliteFile::open(file, SqliteFile::Mode::ReadOnly);
        return opened ? check(**opened) : opened.error();
    };
}

QString answerOf(const Result<bool>& agree)
{
    if (!agree.ok())
        return agree.error();
    return *agree ? QString() : QStringLiteral("not ok");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2) {
        out << "usage: lanshi-bench-restore <book folder>\n";
        return 2;
    }
    const AppPaths book(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir scratchDir(QDir(book.programDir()).filePath(QStringLiteral("restore-bench-XXXXXX")));
    if (!scratchDir.isValid()) {
        out << "cannot make a folder beside the book\n";
        return 1;
    }
    const QDir scratch(scratchDir.path());
    const QString backup = scratch.filePath(QStringLiteral("book.bak"));
    {
        Database db(book.databaseFile());
        if (!db.open() || !CopyDatabaseTo(db, backup).ok()) {
            out << "cannot back the book up\n";
            return 1;
        }
        const qint64 receipts =
            db.GetQuery(QStringLiteral("select count(*) from tb_ReceiptMain")).value(0, 0).toLongLong();
        const qint64 lines =
            db.GetQuery(QStringLiteral("select count(*) from tb_ReceiptDetail")).value(0, 0).toLongLong();
        out << QStringLiteral("backup of %1 receipts, %2 lines: %3 MB\n")
                   .arg(receipts)
                   .arg(lines)
                   .arg(double(QFileInfo(backup).size()) / 1e6, 0, 'f', 1);
    }

    bool ok = timeBothWays(out, QStringLiteral("CheckRestoreFile (everything a restore checks)"), backup,
                           [&backup] { return CheckRestoreFile(backup).error(); });
    ok = ok && timeBothWays(out, QStringLiteral("PRAGMA quick_check"), backup,
                            onFile(backup, [](const SqliteFile& f) {
                                const Result<QString> answer = f.value(QStringLiteral("PRAGMA quick_check"));
                                return answer && *answer == QLatin1String("ok")
                                           ? QString()
                                           : answer.valueOr(QStringLiteral("not ok"));
                            }));
    ok = ok && timeBothWays(out, QStringLiteral("integrity_check of every table but the lines"), backup,
                            onFile(backup, [](const SqliteFile& f) {
                                for (const QString& table : SchemaTableNames()) {
                                    if (table == QLatin1String("tb_ReceiptDetail"))
                                        continue;
                                    if (const QString failed = answerOf(TableIntegrityOk(f, table));
                                        !failed.isEmpty())
                                        return failed;
                                }
                                return QString();
                            }));
    ok = ok && timeBothWays(out, QStringLiteral("the lines' indexes compared with their rows"), backup,
                            onFile(backup, [](const SqliteFile& f) {
                                return answerOf(IndexesHoldTheirRows(f, QStringLiteral("tb_ReceiptDetail")));
                            }));
    ok = ok && timeBothWays(out, QStringLiteral("integrity_check of the lines (not used)"), backup,
                            onFile(backup, [](const SqliteFile& f) {
                                return answerOf(TableIntegrityOk(f, QStringLiteral("tb_ReceiptDetail")));
                            }));
    ok = ok && timeBothWays(out, QStringLiteral("PRAGMA integrity_check of the whole file (not used)"),
                            backup, onFile(backup, [](const SqliteFile& f) {
                                const Result<QString> answer =
                                    f.value(QStringLiteral("PRAGMA integrity_check"));
                                return answer && *answer == QLatin1String("ok")
                                           ? QString()
                                           : answer.valueOr(QStringLiteral("not ok"));
                            }));

    // The whole restore into a copy of the book: check, safety copy of the live database, copy.
    const QString live = scratch.filePath(QStringLiteral("Data.db"));
    const QString safety = scratch.filePath(QStringLiteral("safety"));
    if (ok) {
        Database db(live);
        ok = QFile::copy(backup, live) && db.open();
        std::vector<double> times;
        for (int i = 0; ok && i < kRestoreRuns; ++i) {
            QDir(safety).removeRecursively();
            QElapsedTimer timer;
            timer.start();
            const Result<QString> restored = RestoreDatabase(db, backup, safety, kMoment);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!restored) {
                out << "restore: " << restored.error() << "\n";
                ok = false;
            }
        }
        if (ok)
            report(out, QStringLiteral("RestoreDatabase (check, safety copy, copy), from memory"), times);
    }
    return ok ? 0 : 1;
}
