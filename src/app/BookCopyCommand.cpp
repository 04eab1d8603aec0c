/*
 * Copies the book in either direction between the data folder's database file and the server book
 * named by the config file. Copying to the server opens the existing file first, then the server
 * book, laying that book out when it cannot be opened. Copying from the server needs the server
 * book to open as it is, then creates a new database file at the given name. CopyBook takes the
 * source first and the destination second. The output gives the number of rows, one line per
 * table, the time taken and the next step.
 */
#include "app/BookCopyCommand.h"

#include "app/CommandOutput.h"
#include "core/auth/NewDatabase.h"
#include "core/backup/BookCopy.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "gui/shell/StartOptions.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace lanshi {

namespace {

/// The server's book, laid out first when the database there holds none yet.
bool openServerBook(Database& server, const ServerConnection& connection, bool layOut)
{
    // On the first failed open the open error is kept. The server book is created only when layOut
    // allows it, and then opening is tried once more.
    if (server.open())
        return true;
    const QString why = server.openError();
    if (!layOut) {
        PrintCommandError(why);
        return false;
    }
    if (const Status made = CreateNewServerBook(connection); !made) {
        // Both the first open error and the reason the creation failed are printed.
        PrintCommandError(why);
        PrintCommandError(made.error());
        return false;
    }
    if (server.open())
        return true;
    PrintCommandError(server.openError());
    return false;
}

} // namespace

int RunBookCopyCommand(const StartOptions& options, const AppPaths& paths)
{
    const bool toServer = options.bookCopy == StartOptions::BookCopy::ToServer;
    // Only the direction from the server needs a file name, so a missing name there gives exit
    // code 2.
    if (!toServer && options.bookCopyFile.isEmpty()) {
        PrintCommandError(QStringLiteral("--copy-book-from-server 后面缺少新数据库文件的名称。"));
        return 2;
    }
    const Result<ServerConnection> connection = ReadServerConnection(paths.configFile());
    if (!connection) {
        PrintCommandError(connection.error());
        return 1;
    }
    // For as long as it lives, until any return below, the data layer's messages go to the error
    // output.
    const CommandMessages messages;
    Database server(connection.value());
    std::unique_ptr<Database> file;
    if (toServer) {
        file = std::make_unique<Database>(paths.databaseFile());
        if (!file->open()) {
            PrintCommandError(file->openError());
            return 1;
        }
        // The local file is opened before the server book is laid out, so an unreadable file stops
        // the command before anything is created on the server.
        if (!openServerBook(server, *connection, true))
            return 1;
    } else {
        if (!openServerBook(server, *connection, false))
            return 1;
        // A relative name is resolved against the current directory.
        const QString target = QFileInfo(options.bookCopyFile).absoluteFilePath();
        if (const Status made = CreateNewDatabase(target); !made) {
            PrintCommandError(made.error());
            return 1;
        }
        file = std::make_unique<Database>(target);
        if (!file->open()) {
            PrintCommandError(file->openError());
            return 1;
        }
    }
    QElapsedTimer clock;
    clock.start();
    const Result<BookCopyReport> copied = toServer ? CopyBook(*file, server) : CopyBook(server, *file);
    if (!copied) {
        // An empty error is replaced by a general message, so the user always sees some text.
        PrintCommandError(copied.error().isEmpty() ? QStringLiteral("复制没有完成。") : copied.error());
        return 1;
    }
    QString done = QStringLiteral("已复制 %1 行（%2 秒），每个表的行数和合计都与原数据库相同：\n")
                       .arg(copied->rows)
                       .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1);
    done += copied->tables.join(QLatin1Char('\n')) + QLatin1Char('\n');
    done += toServer
                ? QStringLiteral(
                      "在 Config.ini 的 [Database] 中写入 Kind=postgresql 后，程序就使用服务器上的账簿：%1\n")
                      .arg(connection->shown())
                : QStringLiteral("新数据库文件：%1\n").arg(file->fileName());
    std::fputs(done.toUtf8().constData(), stdout);
    return 0;
}

} // namespace lanshi
