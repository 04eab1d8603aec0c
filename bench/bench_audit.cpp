// Times the audit windows' core calls on a copy of a book made by lanshi-bench-make-book, after a
// log as a year of work leaves it is written into the copy: an add entry per receipt, 1% of the
// receipts voided, 1% deleted and 0.1% gone from the book without a delete entry.
//   QT_QPA_PLATFORM=offscreen lanshi-bench-audit <program folder> [runs]
// The book itself is not changed.
#include "BenchCommon.h"
#include "core/audit/AuditFiles.h"
#include "core/audit/NumberCheck.h"
#include "core/audit/OperationLog.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/receipts/ReceiptRecords.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace lanshi;
using namespace lanshi::bench;

namespace {

// Copies a book and its number-check report layout into a scratch folder, writes a year's
// operation log into the copy, and then times the audit calls on it. writeLog reads every receipt
// once into Stored records and uses that list both for the add entries and for choosing which
// receipts are voided, deleted with a log entry, or removed without one. main must run it before
// anything is counted or measured, because the counts, the newest date and the ranges built from
// it all come from the copy as writeLog leaves it. Each timed call keeps its last result, so the
// lines printed after a series describe what was measured.
const Session kAdmin{QStringLiteral("admin"), QStringLiteral("管理员")};

// One receipt's header as read up front. The voids and deletes later in writeLog work from this
// list, not from the table they change.
struct Stored {
    QString receiptNO;
    QString date;
    QString payUnit;
    double total = 0;
};

/// Writes the year's log into the copy; false on a failure.
bool writeLog(const Database& db)
{
    std::vector<Stored> receipts;
    Statement select(
        db,
        QStringLiteral("select ReceiptNO, ReceiptDate, PayUnit, TotalMoney from tb_ReceiptMain order by ID"));
    // Ordered by ID, so the index i below, and with it which receipts are voided or deleted, is
    // the same on every run over the same book.
    while (select.next())
        receipts.push_back({select.text(0), select.text(1), select.text(2), select.number(3)});
    {
        // All the add entries share one transaction and one commit rather than one commit per
        // entry.
        Transaction transaction(db);
        for (const Stored& r : receipts) {
            const QString details = QStringLiteral("单号：%1\n日期：%2\n交款单位：%3\n总金额：%4\n第 1 "
                                                   "行：抛光砖 600×600 / 件 / 10 × 45.50 = 455.00")
                                        .arg(r.receiptNO, r.date, r.payUnit)
                                        .arg(r.total, 0, 'f', 2);
            // The add entry takes the receipt's own stored date as its time. The void below is 600
            // s later, so it follows the add in time.
            const QDateTime when = QDateTime::fromString(r.date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!WriteLogEntry(db, {LogKind::Add, {QStringLiteral("小王"), when}, r.receiptNO, details}).ok())
                return false;
        }
        if (!transaction.commit())
            return false;
    }
    QStringList deleted;
    // i % 100 == 17 voids 1 receipt in 100 (indices 17, 117, 217 and so on), and i % 100 == 53
    // marks another 1 in 100 for a logged delete. i % 1000 == 71 removes 1 in 1000. The residues
    // 17, 53 and 71 differ modulo 100, so no receipt is picked twice.
    for (size_t i = 0; i < receipts.size(); ++i) {
        const QDateTime when =
            QDateTime::fromString(receipts[i].date, QStringLiteral("yyyy-MM-dd HH:mm:ss")).addSecs(600);
        if (i % 100 == 17 &&
            !VoidReceipt(db, kAdmin, receipts[i].receiptNO, QStringLiteral("金额有误"), when).ok())
            return false;
        if (i % 100 == 53)
            deleted << receipts[i].receiptNO;
        // A plain SQL delete, so this receipt leaves the book with no log entry for it.
        if (i % 1000 == 71) {
            Statement gone(db, QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = ?"));
            if (!gone.bind({receipts[i].receiptNO}) || !gone.exec())
                return false;
        }
    }
    // The marked receipts are deleted together in one logged call, stamped with the current time
    // rather than their dates. writeLog's result is whether that call succeeded.
    return DeleteReceiptsLogged(db, kAdmin, deleted, QDateTime::currentDateTime()).ok();
}

} // namespace

int main(int argc, char** argv)
{
    // A GUI application object, because the printout is laid out in this process; the usage runs
    // it on the offscreen platform.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        out() << "usage: lanshi-bench-audit <program folder> [runs]\n";
        return 2;
    }
    // The copy lives in this scratch folder, which QTemporaryDir removes when main returns; the
    // book named on the command line is only read.
    QTemporaryDir scratch;
    const AppPaths paths(scratch.path());
    // The report folder has to exist before the layout is copied into it. QFile::copy neither
    // creates folders nor overwrites an existing file.
    QDir().mkpath(paths.reportDir());
    if (!QFile::copy(AppPaths(args.at(1)).databaseFile(), paths.databaseFile()) ||
        !QFile::copy(QStringLiteral(LANSHI_SOURCE_DATA_DIR "/Reports/单号核查.fr3"),
                     NumberCheckReportFile(paths))) {
        out() << "the book or the report layout could not be copied\n";
        return 1;
    }
    Database db(paths.databaseFile());
    if (!db.open()) {
        out() << db.openError() << "\n";
        return 1;
    }
    // Writing the log is timed once, not as a series. A failure is printed, but the run goes on
    // with whatever log was written.
    const double written = elapsedMs([&] {
        if (!writeLog(db))
            out() << "the log could not be written\n";
    });
    // Counted after writeLog, so the receipts it removed are no longer in the figure.
    const qint64 receipts = db.GetQuery("select count(*) from tb_ReceiptMain").value(0, 0).toLongLong();
    const qint64 entries = db.GetQuery("select count(*) from tb_OperationLog").value(0, 0).toLongLong();
    const QString newestText = db.GetStringList("select max(ReceiptDate) from tb_ReceiptMain").value(0);
    const QDate newest = QDate::fromString(newestText.left(10), QStringLiteral("yyyy-MM-dd"));
    // Inclusive ranges that end on the newest receipt's date, taken from the first 10 characters
    // of its stored text. A newest date on the 15th gives a month starting on the 16th of the
    // month before, and a year starting on the 16th of the same month a year earlier.
    const QDate yearAgo = newest.addYears(-1).addDays(1);
    const QDate monthAgo = newest.addMonths(-1).addDays(1);
    // The runs come from the second argument, with a minimum of 1. With no argument the count is
    // 5; a non-number reads as toInt's 0 and is raised to 1.
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;
    out() << receipts << " receipts, " << entries << " log entries (written in " << qRound(written)
          << " ms)\n";

    const NumberSeries series{QStringLiteral("A"), false};
    qsizetype rows = 0;
    // rows is reused by several series. Each series leaves in it the size from its own last run.
    bench::report(QStringLiteral("series found in a year"),
                  repeat([&] { rows = NumberSeriesInRange(db, yearAgo, newest)->size(); }, runs),
                  QStringLiteral("audit.series-year"));
    std::optional<NumberCheck> year;
    bench::report(
        QStringLiteral("number check, a year"),
        repeat([&] { year = CheckReceiptNumbers(db, kAdmin, series, yearAgo, newest).value(); }, runs),
        QStringLiteral("audit.check-year"));
    out() << "    " << year->countsText() << ", " << year->rows.size() << " lines\n";
    std::optional<NumberCheck> all;
    // Called with empty dates instead of a range, for the whole book as the label says.
    bench::report(QStringLiteral("number check, the whole book"),
                  repeat([&] { all = CheckReceiptNumbers(db, kAdmin, series, {}, {}).value(); }, runs),
                  QStringLiteral("audit.check-all"));
    out() << "    " << all->countsText() << "\n";
    std::optional<NumberCheck> month;
    bench::report(
        QStringLiteral("number check, a month"),
        repeat([&] { month = CheckReceiptNumbers(db, kAdmin, series, monthAgo, newest).value(); }, runs),
        QStringLiteral("audit.check-month"));
    // The printout is laid out from the month's check, as its last run left it.
    int pages = 0;
    bench::report(QStringLiteral("its printout laid out"),
                  repeat(
                      [&] {
                          pages = int(
                              LayoutNumberCheck(paths, *month, QDateTime::currentDateTime())->pages.size());
                      },
                      runs),
                  QStringLiteral("audit.print-month"));
    out() << "    " << month->rows.size() << " lines on " << pages << " pages\n";

    LogFilter monthFilter;
    monthFilter.from = monthAgo;
    monthFilter.to = newest;
    bench::report(QStringLiteral("log, a month"),
                  repeat([&] { rows = qsizetype(QueryLog(db, monthFilter)->size()); }, runs),
                  QStringLiteral("audit.log-month"));
    out() << "    " << rows << " entries\n";
    bench::report(QStringLiteral("log, everything"),
                  repeat([&] { rows = qsizetype(QueryLog(db, {})->size()); }, runs),
                  QStringLiteral("audit.log-all"));
    LogFilter oneNumber;
    // The one-number query uses the receipt number on the first line of the year's check, so that
    // check needs at least one line.
    oneNumber.receiptNO = year->rows.front().receiptNO;
    bench::report(QStringLiteral("log, one receipt number"),
                  repeat([&] { rows = qsizetype(QueryLog(db, oneNumber)->size()); }, runs),
                  QStringLiteral("audit.log-number"));
    // The chain check's result is discarded; only its time is kept.
    bench::report(QStringLiteral("log chain verified"),
                  repeat([&] { static_cast<void>(VerifyLogChain(db)); }, runs),
                  QStringLiteral("audit.verify"));
    // A separate folder for the export. Every run writes the same log.xlsx, and the month's log is
    // queried inside the timed work.
    QTemporaryDir files;
    bench::report(QStringLiteral("log of a month to xlsx"),
                  repeat(
                      [&] {
                          static_cast<void>(WriteLogXlsx(files.filePath("log.xlsx"),
                                                         QueryLog(db, monthFilter).value(), monthFilter,
                                                         QDateTime::currentDateTime()));
                      },
                      runs),
                  QStringLiteral("audit.log-xlsx"));
    return 0;
}
