/*
 * Administrator-only voiding, unvoiding and deleting of stored receipts, plus the logging of
 * prints and the texts the operation log keeps for receipts. Each change checks the user before
 * opening a transaction, then loads the receipt inside it, changes the rows, writes the log entry
 * and commits last, so a failure at any step returns before the commit. The print kind is decided
 * by counting earlier print entries in the log. headerFields fixes the names and order of the
 * header fields, which DescribeReceipt writes, DescribeReceiptChange pairs by position, and
 * DescribedField reads back.
 */
#include "core/receipts/ReceiptRecords.h"

#include "core/auth/Permissions.h"
#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/money/Money.h"

namespace lanshi {

namespace {

// The text form of a void moment as written to VoidedAt; the same text is shown back when a second
// void is refused.
const QString kStoredMoment = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Refusal text is the command's administrator-only wording plus a full stop. Callers run this
// before opening a transaction, so a refused user touches nothing.
Status requireAdministrator(const Session& session, AdminCommand command)
{
    if (!session.isAdministrator())
        return Failure::refused(AdministratorOnly(command) + QStringLiteral("。"));
    return {};
}

// Sets all four void columns in one update, storing the mark as 1 or 0; unvoiding passes empty
// texts for who, when and why. The number is matched ignoring case, through the dialect's
// expression.
Status setVoidColumns(const Database& db, const QString& receiptNO, bool voided, const QString& by,
                      const QString& at, const QString& reason)
{
    Statement update(db, QStringLiteral("update tb_ReceiptMain set Voided = ?, VoidedBy = ?, VoidedAt = ?, "
                                        "VoidReason = ? where %1")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))));
    // Four column values first, then the number for the where clause, matching the placeholder
    // order.
    if (!update.bind({voided ? 1 : 0, by, at, reason, receiptNO}) || !update.exec())
        return Failure::database();
    return {};
}

// Up to 15 significant digits with no trailing zeros: 2.5 gives "2.5" and 3 gives "3".
QString quantityText(double num)
{
    return QString::number(num, 'g', 15);
}

// One line as "product / unit / quantity × price = subtotal", with money as MoneyText writes it;
// the remark is appended only when it is not empty.
QString lineText(const ReceiptLine& line)
{
    QString text = QStringLiteral("%1 / %2 / %3 × %4 = %5")
                       .arg(line.product, line.proUnit, quantityText(line.num), MoneyText(line.price),
                            MoneyText(line.subTotal));
    if (!line.remark.isEmpty())
        text += QStringLiteral(" / 备注：") + line.remark;
    return text;
}

// Lines count as the same when the log would show them the same: index, id and the money columns
// play no part.
bool sameLine(const ReceiptLine& a, const ReceiptLine& b)
{
    return lineText(a) == lineText(b);
}

/// The header fields as the log names them, in the order of the entry window.
std::vector<std::pair<QString, QString>> headerFields(const ReceiptHeader& h)
{
    // The order is shared: DescribeReceiptChange pairs the before and after fields by position, so
    // both calls must return these nine in the same order.
    return {{QStringLiteral("单号"), h.receiptNO},
            {QStringLiteral("日期"), h.receiptDate},
            {QStringLiteral("交款单位"), h.payUnit},
            {QStringLiteral("收款方式"), h.payType},
            {QStringLiteral("会计"), h.accountant},
            {QStringLiteral("收款人"), h.payee},
            {QStringLiteral("总金额"), MoneyText(h.totalMoney)},
            {QStringLiteral("大写金额"), h.totalMoneyBig},
            {QStringLiteral("备注"), h.remark}};
}

} // namespace

QStringList UsualVoidReasons()
{
    return {QStringLiteral("填写错误"), QStringLiteral("金额有误"), QStringLiteral("客户退款"),
            QStringLiteral("重复开具"), QStringLiteral("打印损坏")};
}

Result<bool> ReceiptIsVoided(const Database& db, const QString& receiptNO)
{
    Statement select(db, QStringLiteral("select Voided from tb_ReceiptMain where %1")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))));
    if (!select.bind({receiptNO}))
        return Failure::database();
    // A false next() means either no row or an error; failed() tells the two apart. A number that
    // is not stored gives false, not a failure.
    const bool found = select.next();
    if (select.failed())
        return Failure::database();
    return found && select.integer(0) != 0;
}

namespace {

/// Writes the change's log entry and commits: the change and its entry are kept together or not
/// at all.
Status logAndCommit(const Database& db, Transaction& transaction, const LogEntry& entry)
{
    // A failed log entry returns before the commit, so the change is not committed without its
    // entry.
    if (const Result<LogRow> logged = WriteLogEntry(db, entry); !logged)
        return logged.failure();
    if (!transaction.commit())
        return Failure::database();
    return {};
}

} // namespace

Status VoidReceipt(const Database& db, const Session& session, const QString& receiptNO,
                   const QString& reason, const QDateTime& moment)
{
    if (Status allowed = requireAdministrator(session, AdminCommand::VoidReceipt); !allowed)
        return allowed;
    // A reason of full-width spaces (typed with a Chinese input method) is no reason either.
    const QString why = reason.trimmed();
    if (why.isEmpty())
        return Failure::refused(QStringLiteral("请填写作废原因。"));
    // The load runs inside the transaction, so the voided check and the update see the same row. A
    // number that is not stored comes back from LoadReceipt as a refusal, and a receipt whose
    // stored date cannot be read comes back as a conversion failure; either way it is not voided.
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    const Result<StoredReceipt> stored = LoadReceipt(db, receiptNO);
    if (!stored)
        return stored.failure();
    if (const std::optional<ReceiptVoid>& voided = stored->voided) {
        return Failure::refused(QStringLiteral("收据 %1 已于 %2 由 %3 作废，不能再次作废。")
                                    .arg(stored->header.receiptNO, voided->at, voided->by));
    }
    const QString at = moment.toString(kStoredMoment);
    // The stored spelling of the number is used for the update and the log, not the one passed in,
    // which may differ in case.
    const QString& number = stored->header.receiptNO;
    if (Status marked = setVoidColumns(db, number, true, session.CurrentUserName, at, why); !marked)
        return marked;
    const LogEntry entry{
        LogKind::Void, {session.CurrentUserName, moment}, number, QStringLiteral("作废原因：") + why};
    return logAndCommit(db, transaction, entry);
}

Status UnvoidReceipt(const Database& db, const Session& session, const QString& receiptNO,
                     const QDateTime& moment)
{
    if (Status allowed = requireAdministrator(session, AdminCommand::UnvoidReceipt); !allowed)
        return allowed;
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    const Result<StoredReceipt> stored = LoadReceipt(db, receiptNO);
    if (!stored)
        return stored.failure();
    // The old mark stays in the loaded copy after the columns are cleared, so the log entry can
    // still quote who voided the receipt, when and why.
    const std::optional<ReceiptVoid>& voided = stored->voided;
    if (!voided)
        return Failure::refused(QStringLiteral("收据 %1 没有作废。").arg(stored->header.receiptNO));
    const QString& number = stored->header.receiptNO;
    if (Status cleared = setVoidColumns(db, number, false, {}, {}, {}); !cleared)
        return cleared;
    const LogEntry entry{
        LogKind::Unvoid,
        {session.CurrentUserName, moment},
        number,
        QStringLiteral("原作废：%1 由 %2 作废，原因：%3").arg(voided->at, voided->by, voided->reason)};
    return logAndCommit(db, transaction, entry);
}

Status DeleteReceiptsLogged(const Database& db, const Session& session, const QStringList& receiptNOs,
                            const QDateTime& moment)
{
    // Exactly one number selects the single-delete command; zero or several select the delete-all
    // one. This choice only changes the refusal text.
    const AdminCommand command =
        receiptNOs.size() == 1 ? AdminCommand::DeleteReceipt : AdminCommand::DeleteAllReceipts;
    if (Status allowed = requireAdministrator(session, command); !allowed)
        return allowed;
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    QStringList stored;
    for (const QString& receiptNO : receiptNOs) {
        const Result<StoredReceipt> receipt = LoadReceipt(db, receiptNO);
        // Failure kinds are handled in turn: a conversion failure (unreadable content) still
        // deletes and logs the receipt; a refusal (not stored) skips it, so it is neither logged
        // nor deleted; any other failure aborts before the commit.
        if (!receipt && receipt.failure().kind != Failure::Kind::Conversion) {
            if (receipt.failure().kind == Failure::Kind::Refused)
                continue;
            return receipt.failure();
        }
        // A receipt whose stored values cannot be read can still be deleted: the log says so.
        const LogEntry entry{LogKind::Delete,
                             {session.CurrentUserName, moment},
                             receipt ? receipt->header.receiptNO : receiptNO,
                             receipt ? DescribeReceipt(receipt->header, receipt->lines)
                                     : QStringLiteral("（收据内容无法读取：%1）").arg(receipt.error())};
        if (const Result<LogRow> logged = WriteLogEntry(db, entry); !logged)
            return logged.failure();
        // Only numbers that were logged are deleted. An empty list deletes nothing and commits an
        // empty transaction.
        stored << entry.receiptNO;
    }
    // The rows are deleted after every entry is written, all in the same transaction.
    if (Status deleted = DeleteReceiptRows(db, stored); !deleted)
        return deleted;
    if (!transaction.commit())
        return Failure::database();
    return {};
}

QString PrintRecord::text() const
{
    // copies goes through a second arg because it is an int, e.g. "打印机：P1；模板：标准；份数：2".
    return QStringLiteral("打印机：%1；模板：%2；份数：%3").arg(printer, templateName).arg(copies);
}

// Example: an Add entry with ID 5, a Print with ID 7, then a delete and a new Add with ID 12. Only
// print entries above 12 count, so the count is 0 and the result is false.
Result<bool> PrintedBefore(const Database& db, const QString& receiptNO)
{
    // Prints logged after the number was last added: a number reused after a delete starts afresh.
    Statement select(db, QStringLiteral("select count(*) from tb_OperationLog where %1 and Kind in (?, ?) "
                                        "and ID > coalesce((select max(ID) from tb_OperationLog "
                                        "where %1 and Kind = ?), 0)")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))));
    // %1 occurs twice in the text and arg fills both, so the number is bound twice: once for the
    // outer filter and once for the subquery.
    if (!select.bind({receiptNO, LogKindCode(LogKind::Print), LogKindCode(LogKind::Reprint), receiptNO,
                      LogKindCode(LogKind::Add)}) ||
        !select.next())
        return Failure::database();
    // count(*) always yields a row, so a false next() above means the statement failed.
    return select.integer(0) > 0;
}

Result<LogKind> LogReceiptPrint(const Database& db, const LogActor& actor, const QString& receiptNO,
                                const PrintRecord& print)
{
    // The kind is decided and the entry written in one transaction, so both see the same log.
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    const Result<bool> before = PrintedBefore(db, receiptNO);
    if (!before.ok())
        return before.failure();
    const LogKind kind = *before ? LogKind::Reprint : LogKind::Print;
    if (const Result<LogRow> logged = WriteLogEntry(db, {kind, actor, receiptNO, print.text()}); !logged)
        return logged.failure();
    if (!transaction.commit())
        return Failure::database();
    return kind;
}

QString DescribeReceipt(const ReceiptHeader& header, const std::vector<ReceiptLine>& lines)
{
    QStringList text;
    for (const auto& [name, value] : headerFields(header))
        text << name + QStringLiteral("：") + value;
    for (size_t i = 0; i < lines.size(); ++i)
        text << QStringLiteral("第 %1 行：").arg(i + 1) + lineText(lines[i]);
    return text.join(QLatin1Char('\n'));
}

// Example: for "单号：A1\n日期：…", the field "单号" gives "A1". The first matching text line wins. An
// empty value and a missing field both give empty.
QString DescribedField(const QString& description, const QString& field)
{
    // The header fields come first, one per line, each as DescribeReceipt writes it.
    const QString start = field + QStringLiteral("：");
    for (const QStringView line : QStringView(description).split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            return line.mid(start.size()).toString();
    }
    return {};
}

QString DescribeReceiptChange(const ReceiptHeader& beforeHeader, const std::vector<ReceiptLine>& beforeLines,
                              const ReceiptHeader& afterHeader, const std::vector<ReceiptLine>& afterLines)
{
    const QString none = QStringLiteral("（无）");
    QStringList text;
    const auto before = headerFields(beforeHeader);
    const auto after = headerFields(afterHeader);
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].second != after[i].second)
            text << QStringLiteral("%1：%2 → %3").arg(before[i].first, before[i].second, after[i].second);
    }
    const size_t count = std::max(beforeLines.size(), afterLines.size());
    for (size_t i = 0; i < count; ++i) {
        const bool had = i < beforeLines.size();
        const bool has = i < afterLines.size();
        if (had && has && sameLine(beforeLines[i], afterLines[i]))
            continue;
        text << QStringLiteral("第 %1 行：%2 → %3")
                    .arg(i + 1)
                    .arg(had ? lineText(beforeLines[i]) : none, has ? lineText(afterLines[i]) : none);
    }
    return text.isEmpty() ? QStringLiteral("没有改变") : text.join(QLatin1Char('\n'));
}

Status LogNumberSettingsChange(const Database& db, const LogActor& actor, const ReceiptNOSettings& before,
                               const ReceiptNOSettings& after)
{
    QStringList parts;
    // Empty values are shown as （无）. Example: prefix "" → "SK" gives "自定义前缀：（无） → SK".
    const auto changed = [&](const char16_t* field, const QString& from, const QString& to) {
        if (from != to)
            parts << QStringLiteral("%1：%2 → %3")
                         .arg(QString::fromUtf16(field), from.isEmpty() ? QStringLiteral("（无）") : from,
                              to.isEmpty() ? QStringLiteral("（无）") : to);
    };
    // The date switch is compared as its text, so only a change of the switch makes a part.
    const auto dateText = [](bool withDate) {
        return withDate ? QStringLiteral("加日期") : QStringLiteral("不加日期");
    };
    changed(u"自定义前缀", before.prefix, after.prefix);
    changed(u"日期前缀", dateText(before.withDate), dateText(after.withDate));
    changed(u"起始数", before.beginNum, after.beginNum);
    // Nothing changed: no entry is written, and the call still succeeds.
    if (parts.isEmpty())
        return {};
    const Result<LogRow> logged =
        AppendLog(db, {LogKind::NumberSettings, actor, {}, parts.join(QStringLiteral("；"))});
    if (!logged)
        return logged.failure();
    return {};
}

} // namespace lanshi
