/*
 * Keeps the operation log in tb_OperationLog as a hash chain and maps each log kind to its stored
 * code and its shown name through one table. WriteLogEntry reads the last row's ID and hash, gives
 * the new row the next ID with that hash as its previous hash, hashes the row's fields and inserts
 * it. AppendLog wraps that in a transaction of its own, while callers that write data call it
 * inside theirs. QueryLog turns the set conditions of a filter into a where clause. VerifyLogChain
 * walks the rows in ID order, recomputing each hash and checking each link. Every read goes
 * through rowOf, which reads the columns of kColumns by position.
 */
#include "core/audit/OperationLog.h"

#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"

#include <QCryptographicHash>

#include <array>

namespace lanshi {

namespace {

// One entry of the kind table: the enum value, the code written to the Kind column, and the
// Chinese name shown in the log window.
struct KindText {
    LogKind kind;
    const char* code;
    const char16_t* name;
};

// The size 14 must equal the number of entries, and their order is the order AllLogKinds returns.
// A stored code no entry has reads back as no kind, and kindName then shows the raw code.
constexpr std::array<KindText, 14> kKinds{{
    {LogKind::Add, "add", u"添加"},
    {LogKind::Change, "change", u"修改"},
    {LogKind::Void, "void", u"作废"},
    {LogKind::Unvoid, "unvoid", u"撤销作废"},
    {LogKind::Delete, "delete", u"删除"},
    {LogKind::Print, "print", u"打印"},
    {LogKind::Reprint, "reprint", u"补打"},
    {LogKind::Backup, "backup", u"备份"},
    {LogKind::Restore, "restore", u"还原"},
    {LogKind::Login, "login", u"登录"},
    {LogKind::LoginFailed, "login-failed", u"登录失败"},
    {LogKind::AccountChange, "account", u"帐号修改"},
    {LogKind::NumberSettings, "numbering", u"收据编号设置"},
    {LogKind::TemplateSaved, "template", u"模板保存"},
}};

// Linear search over the fourteen entries.
const KindText& textOf(LogKind kind)
{
    for (const KindText& k : kKinds) {
        if (k.kind == kind)
            return k;
    }
    // An enum value with no entry gets the first entry, Add.
    return kKinds.front();
}

// Shared by the insert, QueryLog and VerifyLogChain. rowOf reads these columns by position, ID at
// 0 through Hash at 7, so this order and rowOf change together.
const QString kColumns = QStringLiteral("ID, LogTime, UserName, Kind, ReceiptNO, Details, PrevHash, Hash");

// The kind is left empty for an unknown stored code, so such rows are still read and shown.
LogRow rowOf(const Statement& s)
{
    LogRow row;
    row.id = s.integer(0);
    row.logTime = s.text(1);
    row.userName = s.text(2);
    row.kindCode = s.text(3);
    row.kind = LogKindFromCode(row.kindCode);
    row.receiptNO = s.text(4);
    row.details = s.text(5);
    row.prevHash = s.text(6);
    row.hash = s.text(7);
    return row;
}

// Each field is written with its UTF-8 byte length and a colon in front, which keeps the
// boundaries between fields. "ab","c" feeds "2:ab1:c", while "a","bc" feeds "1:a2:bc", so moving
// text from one field to the next changes the hash.
void addField(QCryptographicHash& hash, const QString& field)
{
    const QByteArray bytes = field.toUtf8();
    hash.addData(QByteArray::number(bytes.size()) + ':');
    hash.addData(bytes);
}

} // namespace

std::vector<LogKind> AllLogKinds()
{
    std::vector<LogKind> kinds;
    for (const KindText& k : kKinds)
        kinds.push_back(k.kind);
    return kinds;
}

QString LogKindName(LogKind kind)
{
    return QString::fromUtf16(textOf(kind).name);
}

// Exact comparison with each name, so a name with extra blanks finds no kind.
std::optional<LogKind> LogKindFromName(const QString& name)
{
    for (const KindText& k : kKinds) {
        if (name == QString::fromUtf16(k.name))
            return k.kind;
    }
    return std::nullopt;
}

QString LogKindCode(LogKind kind)
{
    return QString::fromLatin1(textOf(kind).code);
}

// Exact, case-sensitive comparison with the stored codes.
std::optional<LogKind> LogKindFromCode(const QString& code)
{
    for (const KindText& k : kKinds) {
        if (code == QLatin1String(k.code))
            return k.kind;
    }
    return std::nullopt;
}

QString LogRow::kindName() const
{
    return kind ? LogKindName(*kind) : kindCode;
}

// An empty name means nobody is logged in; the placeholder then goes into the UserName column
// instead of an empty text.
LogActor SessionActor(const QString& userName, const QDateTime& moment)
{
    return {userName.isEmpty() ? QStringLiteral("（未登录）") : userName, moment};
}

// Sixty-four zeros, the length of a SHA-256 hex digest, so the first row's previous hash has the
// same form as any other.
QString LogChainStart()
{
    return QString(64, QLatin1Char('0'));
}

// Hash is left out because it is the value being computed. ID is hashed, so renumbering a row
// breaks its hash.
QString LogRowHash(const LogRow& row)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& field : {QString::number(row.id), row.logTime, row.userName, row.kindCode,
                                 row.receiptNO, row.details, row.prevHash})
        addField(hash, field);
    return QString::fromLatin1(hash.result().toHex());
}

Result<LogRow> WriteLogEntry(const Database& db, const LogEntry& entry)
{
    LogRow row;
    row.id = 1;
    row.prevHash = LogChainStart();
    // An empty log keeps ID 1 and the chain start. Otherwise the highest ID gives the next row.
    // Example: last row ID 41 with hash H gives ID 42 and prevHash H.
    Statement last(db, QStringLiteral("select ID, Hash from tb_OperationLog order by ID desc limit 1"));
    if (last.next()) {
        row.id = last.integer(0) + 1;
        row.prevHash = last.text(1);
    }
    // Checked after next(), because next() returning false covers both an empty table and a failed
    // select.
    if (last.failed())
        return Failure::database();
    // Stored as text in this form, which sorts in time order and is the form QueryLog's day bounds
    // compare against.
    row.logTime = entry.actor.moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    row.userName = entry.actor.userName;
    row.kind = entry.kind;
    row.kindCode = LogKindCode(entry.kind);
    row.receiptNO = entry.receiptNO;
    row.details = entry.details;
    // Computed only once every other field is set, since all of them go into the hash.
    row.hash = LogRowHash(row);
    Statement insert(
        db, QStringLiteral("insert into tb_OperationLog (%1) values (?, ?, ?, ?, ?, ?, ?, ?)").arg(kColumns));
    if (!insert.bind({row.id, row.logTime, row.userName, row.kindCode, row.receiptNO, row.details,
                      row.prevHash, row.hash}) ||
        !insert.exec())
        return Failure::database();
    return row;
}

// Every failure returns before commit, so a failed write commits nothing.
Result<LogRow> AppendLog(const Database& db, const LogEntry& entry)
{
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    Result<LogRow> row = WriteLogEntry(db, entry);
    if (!row)
        return row;
    if (!transaction.commit())
        return Failure::database();
    return row;
}

// Each set condition adds one clause and one bound value in the same order, which keeps the
// placeholders and the values aligned. A day bound becomes text: from day D compares LogTime >= "D
// 00:00:00", and to day D compares LogTime <= "D 23:59:59".
Result<std::vector<LogRow>> QueryLog(const Database& db, const LogFilter& filter)
{
    QStringList conditions;
    QVariantList binds;
    if (filter.from.isValid()) {
        conditions << QStringLiteral("LogTime >= ?");
        binds << filter.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    }
    if (filter.to.isValid()) {
        conditions << QStringLiteral("LogTime <= ?");
        binds << filter.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    if (!filter.userName.isEmpty()) {
        // The dialect supplies the case-ignoring comparison of the column.
        conditions << db.dialect().equalsIgnoringCase(QStringLiteral("UserName"));
        binds << filter.userName;
    }
    if (filter.kind) {
        conditions << QStringLiteral("Kind = ?");
        binds << LogKindCode(*filter.kind);
    }
    if (!filter.receiptNO.isEmpty()) {
        conditions << db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"));
        binds << filter.receiptNO;
    }
    QString sql = QStringLiteral("select %1 from tb_OperationLog").arg(kColumns);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by ID");
    Statement select(db, sql);
    if (!select.bind(binds))
        return Failure::database();
    std::vector<LogRow> rows;
    while (select.next())
        rows.push_back(rowOf(select));
    if (select.failed())
        return Failure::database();
    return rows;
}

Result<QStringList> LogUserNames(const Database& db)
{
    return SelectTexts(db, QStringLiteral("select distinct UserName from tb_OperationLog order by UserName"));
}

// position counts the rows read so far and id is the stored ID; they differ once a row before this
// one has been removed.
QString LogBreak::text() const
{
    const QString row = QStringLiteral("第 %1 条日志（编号 %2）").arg(position).arg(id);
    if (reason == Reason::ContentChanged)
        return QStringLiteral("日志被改动：%1的内容与它的校验值不符。").arg(row);
    return QStringLiteral("日志被改动：%1与前一条接不上，它之前的日志被删除、插入或改动过。").arg(row);
}

QString LogChainCheck::text() const
{
    if (firstBreak)
        return firstBreak->text();
    return QStringLiteral("日志完整：共 %1 条，校验通过。").arg(rows);
}

// Starting from the chain start and ID 0 means the first row must have ID 1 and the all-zero
// previous hash. Each later row must carry the previous row's ID plus 1 and its hash.
Result<LogChainCheck> VerifyLogChain(const Database& db)
{
    Statement select(db, QStringLiteral("select %1 from tb_OperationLog order by ID").arg(kColumns));
    LogChainCheck check;
    QString previousHash = LogChainStart();
    qint64 previousId = 0;
    while (select.next()) {
        const LogRow row = rowOf(select);
        ++check.rows;
        // The link first: a row removed before this one shows here, not as changed content.
        if (row.prevHash != previousHash || row.id != previousId + 1) {
            // Stops at the first break: every later row's link depends on this one, so only the
            // first break is reported.
            check.firstBreak = LogBreak{row.id, check.rows, LogBreak::Reason::LinkBroken};
            return check;
        }
        // Recomputed from the stored fields; any edit to one of them, prevHash included, makes it
        // differ from the stored hash.
        if (LogRowHash(row) != row.hash) {
            check.firstBreak = LogBreak{row.id, check.rows, LogBreak::Reason::ContentChanged};
            return check;
        }
        previousHash = row.hash;
        previousId = row.id;
    }
    // A select that fails partway ends the loop like the end of the table; this check tells the
    // two apart.
    if (select.failed())
        return Failure::database();
    return check;
}

} // namespace lanshi
