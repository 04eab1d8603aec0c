#pragma once

#include "core/Result.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lanshi {

class Database;

/// What an entry of the operation log records. The stored code of each kind never changes; the
/// Chinese name is what the log window shows.
enum class LogKind {
    Add,            ///< 添加: the receipt's content
    Change,         ///< 修改: header fields and lines, before → after
    Void,           ///< 作废: the reason
    Unvoid,         ///< 撤销作废: who voided it, when and why
    Delete,         ///< 删除: the receipt's content
    Print,          ///< 打印: the first print of a receipt (printer, template, copies)
    Reprint,        ///< 补打: every later print of it
    Backup,         ///< 备份: the file written
    Restore,        ///< 还原: the file taken back, the safety copy
    Login,          ///< 登录
    LoginFailed,    ///< 登录失败: the name typed
    AccountChange,  ///< 帐号修改: the account and what changed
    NumberSettings, ///< 收据编号设置: the numbering before → after
    TemplateSaved,  ///< 模板保存: the template file
};

/// Every kind, in the order of the enumeration (the log window's kind filter).
std::vector<LogKind> AllLogKinds();
/// "添加", "修改", "作废", …
QString LogKindName(LogKind kind);
/// The kind of a Chinese name; none for a text that names no kind.
std::optional<LogKind> LogKindFromName(const QString& name);
/// The code stored in the Kind column ("add", "void", …).
QString LogKindCode(LogKind kind);
std::optional<LogKind> LogKindFromCode(const QString& code);

/// Who does an operation, and when: what the log records beside it.
struct LogActor {
    QString userName; ///< the login name; for a failed login, the name typed
    QDateTime moment;
};

/// The actor of an operation run by whoever is logged in: "（未登录）" when nobody is (a backup from
/// the default page, the automatic backup after a run without a login).
LogActor SessionActor(const QString& userName, const QDateTime& moment);

/// One entry to append.
struct LogEntry {
    LogKind kind = LogKind::Add;
    LogActor actor;
    QString receiptNO; ///< empty for an operation on no receipt
    QString details;   ///< what the operation was, in Chinese
};

/// A stored row of the log.
struct LogRow {
    qint64 id = 0;
    QString logTime; ///< "yyyy-MM-dd HH:mm:ss"
    QString userName;
    QString kindCode;            ///< as stored
    std::optional<LogKind> kind; ///< none when the stored code names no kind
    QString receiptNO;
    QString details;
    QString prevHash;
    QString hash;

    /// The kind's Chinese name, or the stored code when it names none.
    QString kindName() const;
};

/// The previous hash of the first row.
QString LogChainStart();

/// The SHA-256 (lower-case hex) over the row's ID, time, user, kind code, receipt number, details
/// and previous hash, each as its UTF-8 bytes preceded by their length.
QString LogRowHash(const LogRow& row);

/// Appends the entry inside the caller's write transaction, so that the operation and its entry
/// are stored together or not at all: the row takes the next ID and chains to the last row's hash.
Result<LogRow> WriteLogEntry(const Database& db, const LogEntry& entry);
/// Appends the entry in a transaction of its own (operations that write nothing else).
Result<LogRow> AppendLog(const Database& db, const LogEntry& entry);

/// The conditions of the log window; an empty or invalid condition takes every row.
struct LogFilter {
    QDate from;       ///< first day, inclusive
    QDate to;         ///< last day, inclusive
    QString userName; ///< letter case ignored
    std::optional<LogKind> kind;
    QString receiptNO; ///< the whole number, letter case ignored
};

/// The rows matching the filter, oldest first.
Result<std::vector<LogRow>> QueryLog(const Database& db, const LogFilter& filter);

/// The user names found in the log, sorted (the log window's user filter).
Result<QStringList> LogUserNames(const Database& db);

/// The first row at which the chain does not hold.
struct LogBreak {
    enum class Reason {
        ContentChanged, ///< the row's hash is not that of its content
        LinkBroken,     ///< the row does not follow the row before it (one removed, inserted or changed)
    };
    qint64 id = 0;       ///< the row's ID
    qint64 position = 0; ///< its place among the stored rows, from 1
    Reason reason = Reason::ContentChanged;

    /// "第 3 条日志（编号 3）的内容被改动过。"
    QString text() const;
};

/// What a check of the whole chain found.
struct LogChainCheck {
    qint64 rows = 0; ///< rows read
    std::optional<LogBreak> firstBreak;

    bool intact() const { return !firstBreak.has_value(); }
    /// "日志完整：共 12 条，校验通过。" or the break's text.
    QString text() const;
};

/// Reads the log in ID order and checks each row's hash and its link to the row before: the first
/// row that fails names where the log was changed. Rows removed from the end leave no trace here;
/// only a copy of the log (a backup) shows them.
Result<LogChainCheck> VerifyLogChain(const Database& db);

} // namespace lanshi
