#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace lanshi {

class Database;

/// What a copy of a book moved: the rows of each table, and what was compared afterwards.
struct BookCopyReport {
    qint64 rows = 0;    ///< every row copied, all tables together
    QStringList tables; ///< "tb_ReceiptMain: 1200 行" per table, in the layout's order
};

/// Copies every row of a book into another book of the same layout, on either engine (a SQLite
/// file to a database on a server and back): in one transaction of the target, whose own rows
/// (the supplied rows of a new book) are replaced; the keys kept, the kept receipt count and the
/// operation log's chain carried over as they are, the numbering of new rows going on after the
/// copied ones. Afterwards the rows of every table are counted and the numbers of every column
/// summed on both sides; any difference undoes the copy. The target must be a new book: a target
/// that holds receipts or log entries is refused untouched.
Result<BookCopyReport> CopyBook(const Database& from, const Database& to);

} // namespace lanshi
