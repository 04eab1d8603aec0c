#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lanshi {

/// One row of a sheet file that holds at least one cell.
struct SheetRow {
    int line = 0; ///< the row's number as the spreadsheet shows it (the CSV record's first line)
    QStringList cells;
};

/// What a sheet file held and how it was read.
struct SheetContent {
    enum class Format { Xlsx, Csv };
    Format format = Format::Csv;
    /// The text encoding of a CSV file ("UTF-8", "GBK", "UTF-16"); empty for a workbook.
    QString encoding;
    /// The rows in file order; rows without any cell text are left out.
    std::vector<SheetRow> rows;
};

/// The bounds a chosen file is read within; past them the file is refused with a message that
/// names the bound, before it can take the memory of the machine.
struct SheetLimits {
    qint64 maxFileBytes = 32 * 1024 * 1024;
    /// The unpacked size of one part of a workbook (its worksheet, its shared texts).
    qint64 maxPartBytes = 160 * 1024 * 1024;
    int maxRows = 100001;
    /// Cells right of this column are not read.
    int maxColumns = 64;
};

/// Reads the rows of the first worksheet of an xlsx workbook, or of a CSV file (comma separated;
/// tab separated when the first line holds tabs and no comma) in UTF-8 or GBK, told apart by
/// the bytes; a byte order mark is followed. What kind of file it is comes from its content,
/// not its name. A file that cannot be read, or that is neither, is refused with the reason in
/// Chinese.
Result<SheetContent> ReadSheetFile(const QString& file, const SheetLimits& limits = {});

/// The same, for the bytes of a file already in memory (bounded by limits.maxFileBytes).
Result<SheetContent> ReadSheetBytes(const QByteArray& bytes, const SheetLimits& limits = {});

} // namespace lanshi
