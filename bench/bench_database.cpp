// Cost of one bound insert and one small select on the receipt database, on this machine.
// Prints figures; it asserts nothing.
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/data/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace lanshi;

namespace {

void report(QTextStream& out, const char* what, int n, qint64 ns)
{
    out << QStringLiteral("%1: %2 runs, %3 µs each\n").arg(QLatin1String(what)).arg(n).arg(double(ns) / n / 1000.0, 0, 'f', 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    test::TestFolder folder;
    Database db(folder.paths().databaseFile());
    if (!folder.isValid() || !db.open()) {
        out << "cannot set up the database\n";
        return 1;
    }
    const QString insert = QStringLiteral("insert into tb_PayUnit (Name) values (?)");
    const QString select = QStringLiteral("select ID, Name from tb_PayUnit where Name = ?");

    // Each insert on its own: one commit (and with synchronous=FULL one fsync) per statement.
    constexpr int kAlone = 300;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kAlone; ++i)
        db.ExecInsert(insert, {QStringLiteral("单独-%1").arg(i)});
    report(out, "bound insert, own commit", kAlone, t.nsecsElapsed());

    // Inserts inside one transaction: the statement cost without the commit.
    constexpr int kBatch = 20000;
    t.restart();
    {
        Transaction tx(db);
        for (int i = 0; i < kBatch; ++i)
            db.ExecInsert(insert, {QStringLiteral("批量-%1").arg(i)});
        tx.commit();
    }
    report(out, "bound insert, inside one transaction", kBatch, t.nsecsElapsed());

    constexpr int kSelects = 20000;
    t.restart();
    int found = 0;
    for (int i = 0; i < kSelects; ++i)
        found += db.GetQuery(select, {QStringLiteral("批量-%1").arg(i)}).rowCount();
    report(out, "small select by indexed name", kSelects, t.nsecsElapsed());
    out << "rows found: " << found << "\n";
    return 0;
}
