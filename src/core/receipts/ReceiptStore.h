#pragma once

#include "core/Result.h"
#include "core/audit/OperationLog.h"
#include "core/money/EntryLine.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>
#include <vector>

namespace lanshi {

class Database;

/// How dates and times are stored: as text, so that ranges are plain text comparisons.
inline constexpr const char* kStoredDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

/// The header of a receipt as the entry window shows it.
struct ReceiptEntryHeader {
    QString receiptNO;
    QDate date;
    QTime time;
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;
    QString totalText;    ///< the total field
    QString totalBigText; ///< the capitals field
    QString remark;
};

/// A receipt header as it is stored in tb_ReceiptMain.
struct ReceiptHeader {
    qint64 id = 0; ///< the row's ID once stored and loaded back
    QString receiptNO;
    QString receiptDate; ///< kStoredDateTimeFormat
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;
    double totalMoney = 0; ///< rounded to hundredths
    QString totalMoneyBig;
    QString remark;
};

/// Number of money columns (Money1 = 分 … Money9 = 百万) of a stored line.
inline constexpr int kMoneyColumnCount = 9;

/// A receipt line as it is stored in tb_ReceiptDetail.
struct ReceiptLine {
    qint64 id = 0; ///< the row's ID once stored and loaded back
    int index = 0; ///< position among the stored lines, from 1
    QString product;
    QString proUnit;
    double price = 0;
    double num = 0;
    double subTotal = 0;
    QString remark;
    std::array<QString, kMoneyColumnCount> money; ///< money[0] is Money1, money[8] is Money9
};

/// Who voided a receipt, when and why (the columns VoidedBy, VoidedAt, VoidReason).
struct ReceiptVoid {
    QString by;
    QString at; ///< kStoredDateTimeFormat
    QString reason;
};

/// A stored receipt, header and lines, as printing and the entry window take it back.
struct StoredReceipt {
    ReceiptHeader header;
    QDate date;
    QTime time;
    std::vector<ReceiptLine> lines;                   ///< in the order they were written
    std::optional<ReceiptVoid> voided = std::nullopt; ///< set when the receipt is voided
};

/// A stored receipt as the receipt list shows it.
struct ReceiptListRow {
    QString receiptNO;
    QString receiptDate;
    double totalMoney = 0;
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;
    QString remark;
    bool voided = false;
    QString voidReason; ///< why it was voided; empty when it is not
};

/// The date range of a list filter.
struct ReceiptListRange {
    bool all = false; ///< "全部单据": no condition
    QString from;     ///< kStoredDateTimeFormat, inclusive
    QString to;       ///< inclusive

    /// True when a receipt of that stored date belongs to the list.
    bool contains(const QString& receiptDate) const
    {
        return all || (receiptDate >= from && receiptDate <= to);
    }
};

/// Where the next receipt number comes from: the numbering settings (with the begin number of the
/// book, see ReceiptNumbers.h) and today's date.
struct ReceiptNumbering {
    QString iniFile;
    QDate today;
};

/// A receipt that was added or stored again.
struct SavedReceipt {
    ReceiptHeader header;        ///< as stored; header.receiptNO is the number it is stored under
    bool numberReplaced = false; ///< the number shown was taken and header.receiptNO replaces it
    /// Adding only: the receipt is stored, but the begin number could not be advanced. Its
    /// message says both (NextNumberNotWrittenMessage); its kind is that of the advance's failure.
    std::optional<Failure> advanceFailure;
};

/// The four texts of the list filter, in their order in the filter box.
QStringList ReceiptListFilterNames();

/// Turns the header fields into stored values: the date and time as typed, whatever the time
/// zone; the names and the remark trimmed of blanks. Refuses a total that is zero in money text and a total
/// that does not parse.
Result<ReceiptHeader> CollectReceiptHeader(const ReceiptEntryHeader& entry);

/// The lines to store: every line with an amount that is not zero, numbered from 1 in grid
/// order, with product, unit and remark trimmed of blanks and the money columns of the amount.
/// An empty line is skipped. A line with a name, quantity or price is refused when its quantity or
/// price is missing (empty, or only a sign or a point: "第 1 行没有数量：…"), whatever amount it
/// still carries, and, with both typed, when its amount is 0; so is
/// any number that does not parse or is out of range, and a quantity × price out of range. Every
/// such line is named in the one failure.
Result<std::vector<ReceiptLine>> CollectReceiptLines(const EntryLines& lines);

/// True when a receipt with this number is stored, letter case ignored.
Result<bool> ReceiptExists(const Database& db, const QString& receiptNO);

/// Writes the header row.
Status InsertReceiptHeader(const Database& db, const ReceiptHeader& header);

/// Writes one row per line under the number, with one statement prepared for all of them.
Status InsertReceiptLines(const Database& db, const QString& receiptNO,
                          const std::vector<ReceiptLine>& lines);

/// Deletes header and lines of the receipts inside the caller's transaction.
Status DeleteReceiptRows(const Database& db, const QStringList& receiptNOs);

/// Deletes the receipt (header and lines, letter case of the number ignored) in one transaction.
/// Succeeds also when no such receipt was stored.
Status DeleteReceipt(const Database& db, const QString& receiptNO);

/// Deletes every receipt of the list in one transaction: all of them or, on a failure, none.
Status DeleteReceipts(const Database& db, const QStringList& receiptNOs);

/// The date range of a list filter on the day of now; a text that is no filter is refused.
Result<ReceiptListRange> ListRangeFor(const QString& filter, const QDateTime& now);

/// The next receipt number that no stored receipt has: the built number (BuildReceiptNO), and
/// while that is taken the begin number is advanced and the number built again; the begin number
/// reached is stored once (in the book), and only when taken numbers were skipped. The number shown for the
/// next receipt is this one, so that it is the number the receipt is stored under.
Result<QString> BuildFreeReceiptNO(const Database& db, const ReceiptNumbering& numbering);

/// What the clerk reads when the number shown was taken and the receipt went under another one.
QString NumberReplacedMessage(const QString& shown, const QString& stored);

/// The number of the receipt stored last; empty when none is stored.
Result<QString> NewestReceiptNO(const Database& db);

/// The stored receipt with this number (letter case ignored), every column of its header and
/// lines. A number that is not stored is refused; a stored date that is no date is a conversion
/// failure.
Result<StoredReceipt> LoadReceipt(const Database& db, const QString& receiptNO);

/// The message of a receipt that was stored under receiptNO while the next number could not be
/// written: says the receipt is stored, that the next number is not, and why.
QString NextNumberNotWrittenMessage(const QString& receiptNO, const QString& why);

/// Adds a receipt: checks header and lines, replaces a number that is already stored by the next
/// free built number, and in one transaction writes header and lines and advances the begin
/// number: one past the number that replaced the shown one, else one past the stored begin number.
/// On any failure nothing is written. A begin number that is no whole number cannot be advanced:
/// the receipt is stored and SavedReceipt::advanceFailure says so. With an actor the log gets a 添加 entry
/// with the receipt's content in the same transaction.
Result<SavedReceipt> AddReceipt(const Database& db, const ReceiptNumbering& numbering,
                                const ReceiptEntryHeader& entry, const EntryLines& lines,
                                const std::optional<LogActor>& actor = std::nullopt);

/// Stores a loaded receipt again: checks header and lines, then in one transaction deletes the
/// loaded receipt and writes the entry under its number. When the number shown is no longer the
/// loaded one (a new number was taken), nothing is deleted and a number that is already stored is
/// replaced as in adding, so no other receipt is ever overwritten. The begin number is not advanced
/// unless taken numbers had to be skipped. On any failure the store stays as it was. A voided
/// receipt is refused untouched. With an actor the log gets, in the same transaction, a 修改 entry
/// with what changed (DescribeReceiptChange) or, stored under another number, a 添加 entry.
Result<SavedReceipt> EditReceipt(const Database& db, const ReceiptNumbering& numbering,
                                 const QString& loadedReceiptNO, const ReceiptEntryHeader& entry,
                                 const EntryLines& lines,
                                 const std::optional<LogActor>& actor = std::nullopt);

} // namespace lanshi
