// Saves receipts through the receipt store in a loop until it is killed, or a given number of them
// and ends. The crash tests start it on a program folder and kill it at random moments; the
// counter tests start several at once on one book. Every receipt has 1 to 5 lines of 1.00 to 5.00
// and says in its remark how many lines it has (and which writer stored it), so that a
// half-written one can be told.
//
//     receipt_writer <program folder> [receipts to store] [writer's name]
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    using namespace lanshi;
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const AppPaths paths(QString::fromLocal8Bit(argv[1]));
    // The book the settings choose: the data folder's file, or the shared book on a server.
    const std::unique_ptr<Database> book = Database::OfSettings(paths);
    if (!book->open())
        return 3;
    const Database& db = *book;
    const ReceiptNumbering numbering{paths.configFile(), QDate(2015, 9, 13)};
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : -1;
    const QString writer = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    bool announced = false;
    for (int i = 0; count < 0 || i < count; ++i) {
        const int lineCount = 1 + i % 5;
        EntryLines lines;
        double total = 0;
        for (int n = 0; n < lineCount; ++n) {
            const int amount = n + 1;
            lines[size_t(n)] = {QStringLiteral("货品%1").arg(n),
                                QStringLiteral("件"),
                                QStringLiteral("1"),
                                QString::number(amount),
                                QStringLiteral("%1.00").arg(amount),
                                QString()};
            total += amount;
        }
        ReceiptEntryHeader header;
        header.receiptNO =
            BuildReceiptNO(&db, numbering.iniFile, numbering.today).valueOr(QStringLiteral("X"));
        header.date = numbering.today;
        header.time = QTime(14, 5, 9);
        header.payUnit = QStringLiteral("澜石");
        header.totalText = QString::number(total, 'f', 2);
        header.remark = QStringLiteral("lines=%1").arg(lineCount);
        if (!writer.isEmpty())
            header.remark += QStringLiteral(" writer=") + writer;
        const Result<SavedReceipt> saved = AddReceipt(db, numbering, header, lines);
        if (!saved)
            return 4;
        if (!announced) {
            // The test starts its clock once saving is under way.
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
            announced = true;
        }
    }
    return 0;
}
