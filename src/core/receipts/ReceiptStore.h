#pragma once

#include "Result.h"
#include "money/EntryLine.h"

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
    QString receiptNO;
    QString receiptDate; ///< "yyyy-MM-dd HH:mm:ss"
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
    int index = 0; ///< position among the stored lines, from 1
    QString product;
    QString proUnit;
    double price = 0;
    double num = 0;
    double subTotal = 0;
    QString remark;
    std::array<QString, kMoneyColumnCount> money; ///< money[0] is Money1, money[8] is Money9
};

/// The outcome of the check before a save.
struct HeaderCheck {
    enum class Status {
        Ok,
        ZeroTotal,      ///< message holds the refusal the clerk is shown
        ConversionError ///< message holds the conversion error
    };
    Status status = Status::Ok;
    QString message;
    ReceiptHeader header;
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
};

/// A stored line as the entry window takes it back.
struct StoredLine {
    QString product;
    QString proUnit;
    QString num;      ///< the stored number as plain text ("2", "1.5")
    QString price;    ///< money text
    QString subTotal; ///< money text
    QString remark;
};

/// The date range of a list filter.
struct ReceiptListRange {
    bool valid = false; ///< false for a text that is no filter
    bool all = false;   ///< "全部单据": no condition
    QString from;       ///< "yyyy-MM-dd HH:mm:ss", inclusive
    QString to;         ///< inclusive
};

/// Where the next receipt number comes from: the numbering settings and today's date.
struct ReceiptNumbering {
    QString iniFile;
    QDate today;
};

/// The outcome of adding or storing a changed receipt.
struct SaveOutcome {
    enum class Status {
        Saved,
        ZeroTotal,       ///< refused; message holds the text to show, nothing written
        ConversionError, ///< a number did not parse; message holds it, nothing written
        NumberError,     ///< no free number could be built; message holds why, nothing written
        DatabaseError    ///< a statement failed (already reported); nothing written
    };
    Status status = Status::DatabaseError;
    QString message;
    QString receiptNO;           ///< the number the receipt is stored under
    bool numberReplaced = false; ///< the number shown was taken and receiptNO replaces it
    QString advanceError;        ///< adding only: the receipt is stored, the begin number not advanced
};

/// The four texts of the list filter, in their order in the filter box.
QStringList ReceiptListFilterNames();

/// Turns the header fields into stored values. Refuses a total that is zero in money text and
/// a total that does not parse. Texts are taken as they stand.
HeaderCheck CollectReceiptHeader(const ReceiptEntryHeader& entry);

/// The filled lines (amount not empty and not zero), numbered from 1 in grid order, with
/// product, unit and remark trimmed of blanks and the money columns of the amount. Every number
/// of every filled line is parsed; the first one that does not parse is the error.
Result<std::vector<ReceiptLine>> CollectReceiptLines(const EntryLines& lines);

/// True when a receipt with this number is stored, letter case ignored.
bool ReceiptExists(const Database& db, const QString& receiptNO);

/// Writes the header row; true when it was written.
bool InsertReceiptHeader(const Database& db, const ReceiptHeader& header);

/// Writes one row per line under the number; true when every row was written.
bool InsertReceiptLines(const Database& db, const QString& receiptNO, const std::vector<ReceiptLine>& lines);

/// Deletes the receipt (header and lines, letter case of the number ignored) in one transaction.
/// True when the statements ran, also when no such receipt was stored.
bool DeleteReceipt(const Database& db, const QString& receiptNO);

/// Deletes every receipt of the list in one transaction: all of them or, on a failure, none.
bool DeleteReceipts(const Database& db, const QStringList& receiptNOs);

/// The date range of a list filter on the day of now.
ReceiptListRange ListRangeFor(const QString& filter, const QDateTime& now);

/// The stored receipts the filter shows on the day of now, newest first.
/// nullopt for a text that is no filter and when the select failed (reported).
std::optional<std::vector<ReceiptListRow>> ListReceipts(const Database& db, const QString& filter,
                                                        const QDateTime& now);

/// The stored lines of a receipt in the order they were written; nullopt when the select failed.
std::optional<std::vector<StoredLine>> LoadReceiptLines(const Database& db, const QString& receiptNO);

/// Adds a receipt: checks header and lines, replaces a number that is already stored by the next
/// free built number, writes header and lines in one transaction and then advances the begin
/// number. On any failure before the commit nothing is written.
SaveOutcome AddReceipt(const Database& db, const ReceiptNumbering& numbering, const ReceiptEntryHeader& entry,
                       const EntryLines& lines);

/// Stores a loaded receipt again: checks header and lines, then in one transaction deletes the
/// loaded receipt and writes the entry under its number. When the number shown is no longer the
/// loaded one (a new number was taken), nothing is deleted and a number that is already stored is
/// replaced as in adding, so no other receipt is ever overwritten. The begin number is not advanced
/// unless taken numbers had to be skipped. On any failure the store stays as it was.
SaveOutcome EditReceipt(const Database& db, const ReceiptNumbering& numbering, const QString& loadedReceiptNO,
                        const ReceiptEntryHeader& entry, const EntryLines& lines);

} // namespace lanshi
