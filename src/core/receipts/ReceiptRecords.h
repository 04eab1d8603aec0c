#pragma once

#include "core/Result.h"
#include "core/audit/OperationLog.h"
#include "core/auth/Session.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lanshi {

class Database;

/// The reasons the void question offers; any other may be typed.
QStringList UsualVoidReasons();

/// True when a receipt with this number is stored and voided; false also when none is stored.
Result<bool> ReceiptIsVoided(const Database& db, const QString& receiptNO);

/// Voids the stored receipt: it stays with its lines, marked with who (the session's user), when
/// (moment) and why, and the log gets a 作废 entry, in one transaction. Refused for a user who is
/// no administrator, without a reason (blanks are none), for a number not stored and for a
/// receipt voided already; nothing changes then.
Status VoidReceipt(const Database& db, const Session& session, const QString& receiptNO,
                   const QString& reason, const QDateTime& moment);

/// Takes the void mark off again and logs 撤销作废 with who had voided it, when and why, in one
/// transaction. Refused for a user who is no administrator, a number not stored and a receipt that
/// is not voided.
Status UnvoidReceipt(const Database& db, const Session& session, const QString& receiptNO,
                     const QDateTime& moment);

/// Deletes the receipts (header and lines) in one transaction, each with a 删除 entry holding its
/// content: all of them or, on a failure, none. Refused for a user who is no administrator; a
/// number not stored is passed over and not logged.
Status DeleteReceiptsLogged(const Database& db, const Session& session, const QStringList& receiptNOs,
                            const QDateTime& moment);

/// Where and how a stored receipt was printed.
struct PrintRecord {
    QString printer;      ///< the printer's name, or the PDF file written
    QString templateName; ///< the template, as the template box names it
    int copies = 1;

    /// "打印机：…；模板：…；份数：2"
    QString text() const;
};

/// True when the receipt stored under this number has been printed since it was stored (a print
/// now is a 补打). A number stored again after a delete starts afresh.
Result<bool> PrintedBefore(const Database& db, const QString& receiptNO);

/// Logs a print of the stored receipt: 打印 the first time, 补打 after that. The kind written.
Result<LogKind> LogReceiptPrint(const Database& db, const LogActor& actor, const QString& receiptNO,
                                const PrintRecord& print);

/// Logs a change of the numbering settings made in the numbering window: "前缀：… → …；日期：…；
/// 起始数：… → …", the parts that changed. Nothing is written when nothing changed.
Status LogNumberSettingsChange(const Database& db, const LogActor& actor, const ReceiptNOSettings& before,
                               const ReceiptNOSettings& after);

/// The receipt as the log keeps it: every header field and every line, one per text line.
QString DescribeReceipt(const ReceiptHeader& header, const std::vector<ReceiptLine>& lines);

/// A header field read back from a DescribeReceipt text ("日期", "总金额", …); empty when the text
/// holds no line for it.
QString DescribedField(const QString& description, const QString& field);

/// What changed between two states of a receipt, one text line per header field or line
/// ("交款单位：甲公司 → 乙公司", "第 2 行：… → …", "第 3 行：（无） → …"); "没有改变" when nothing did.
QString DescribeReceiptChange(const ReceiptHeader& beforeHeader, const std::vector<ReceiptLine>& beforeLines,
                              const ReceiptHeader& afterHeader, const std::vector<ReceiptLine>& afterLines);

} // namespace lanshi
