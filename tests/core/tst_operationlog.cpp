// The operation log: its kinds, its hash chain and what breaks it, the log window's query, and the
// layout upgrade that brings it to a book of the layout before.

#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/audit/OperationLog.h"
#include "core/auth/Session.h"
#include "core/auth/UserAccounts.h"
#include "core/auth/UserLogin.h"
#include "core/backup/DatabaseBackup.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/Settings.h"
#include "core/data/Transaction.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/receipts/ReceiptStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lanshi;
using namespace lanshi::test;

// These declarations let the three types travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(LogKind)
Q_DECLARE_METATYPE(LogFilter)
Q_DECLARE_METATYPE(LogBreak::Reason)

namespace {

// Thirty seconds before midnight at a month's end. The start test also expects the pre-upgrade
// backup file name to be built from this moment.
const QDateTime kMoment(QDate(2026, 3, 31), QTime(23, 59, 30));

/// Runs SQL on the file with the sqlite3 program, as somebody with another tool would.
QString runSqlite3(const QString& file, const QString& sql)
{
    // Runs the program by name, so sqlite3 must be on the PATH. The result is empty on success and
    // otherwise holds stderr or a timeout text, so callers test isEmpty.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {file, sql});
    // A program that never starts also ends here, because waitForFinished then returns false.
    if (!sqlite.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not finish");
    if (sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        return QString::fromUtf8(sqlite.readAllStandardError());
    return {};
}

/// A book as the layout before this one wrote it (its schema.sql kept as a fixture), with three
/// receipts and their lines.
Status writeLayoutOneBook(const QString& file)
{
    // The fixture path is made by pasting the LANSHI_TEST_DATA_DIR string literal in front of the
    // file name at compile time.
    const Result<QStringList> schema =
        ScriptStatements(QStringLiteral(LANSHI_TEST_DATA_DIR "/schema-v1.sql"));
    if (!schema)
        return schema.failure();
    QStringList statements = *schema;
    // user_version 1 marks the old layout, which the upgrade tests then read back as stored
    // version 1.
    statements << QStringLiteral("PRAGMA application_id = %1").arg(Database::kApplicationId)
               << QStringLiteral("PRAGMA user_version = 1");
    // Adds receipts 1 to 3 with totals 10, 20 and 30, each with one detail line of the same
    // subtotal.
    for (int i = 1; i <= 3; ++i) {
        statements << QStringLiteral(
                          "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney, "
                          "TotalMoneyBig) values ('SJ2026030%1', '2026-03-0%1 10:00:00', '甲公司', "
                          "%2, '大写')")
                          .arg(i)
                          .arg(i * 10)
                   << QStringLiteral(
                          "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, Price, Num, SubTotal) "
                          "values (1, 'SJ2026030%1', '砖', %2, 1, %2)")
                          .arg(i)
                          .arg(i * 10);
    }
    // Only the first error is kept, and every later statement is skipped once one has failed.
    QString error;
    {
        // A named connection leaves the default one alone. The inner block destroys the
        // QSqlDatabase and QSqlQuery before removeDatabase, which Qt expects of a connection being
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("layout-one"));
        db.setDatabaseName(file);
        if (!db.open())
            error = db.lastError().text();
        // If open failed, the query is still built, but the loop runs nothing because error is
        // already set.
        QSqlQuery q(db);
        for (const QString& sql : std::as_const(statements)) {
            if (error.isEmpty() && !q.exec(sql))
                error = q.lastError().text() + QLatin1Char(' ') + sql;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("layout-one"));
    if (!error.isEmpty())
        return Failure::file(error);
    return {};
}

/// Every row of the receipt tables (the columns of both layouts), as one text.
QString receiptRows(const Database& db)
{
    // Rows are ordered by ID, so the comparison also catches receipts that change order or are
    // duplicated.
    QStringList rows = db.GetStringList(QStringLiteral("select ReceiptNO || '|' || ReceiptDate || '|' || "
                                                       "PayUnit || '|' || TotalMoney || '|' || TotalMoneyBig "
                                                       "from tb_ReceiptMain order by ID"));
    rows << db.GetStringList(QStringLiteral("select ReceiptNO || '|' || Product || '|' || SubTotal "
                                            "from tb_ReceiptDetail order by ID"));
    return rows.join(QLatin1Char('\n'));
}

/// The layout as SQLite holds it: every table's columns with type, default and NOT NULL, and the
/// names of the indexes and triggers.
QStringList layoutOf(const Database& db)
{
    QStringList layout;
    // sqlite_master lists the schema objects. Names starting with sqlite_ are SQLite's own and are
    // left out.
    const QStringList tables = db.GetStringList(QStringLiteral(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name"));
    for (const QString& table : tables) {
        const QueryResult columns = db.GetQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (int r = 0; r < columns.rowCount(); ++r) {
            layout << QStringLiteral("%1.%2 %3 notnull=%4 default=%5")
                          .arg(table, columns.value(r, 1).toString(), columns.value(r, 2).toString(),
                               columns.value(r, 3).toString(), columns.value(r, 4).toString());
        }
    }
    // Index and trigger names are included, so a missing trigger after an upgrade changes the
    // layout.
    layout << db.GetStringList(QStringLiteral("select type || ' ' || name from sqlite_master where type in "
                                              "('index', 'trigger') and name not like 'sqlite_%' "
                                              "order by type, name"));
    return layout;
}

} // namespace

class TestOperationLog final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void kinds_nameAndCode_leadBackToTheKind_data();
    void kinds_nameAndCode_leadBackToTheKind();
    void append_rowsChainOneToTheNext();
    void append_insideFailedTransaction_leavesNoRow();
    void operations_loginAccountsBackupNumbering_eachLeaveTheirEntry();
    void schema_refusesUpdateAndDelete();
    void verify_changedWithSqlite3_namesFirstBrokenRow_data();
    void verify_changedWithSqlite3_namesFirstBrokenRow();
    void query_filters_data();
    void query_filters();

    void upgrade_layoutOneBook_keepsReceiptsAndGivesAnEmptyValidChain();
    void upgrade_failing_leavesLayoutOneBookAsItWas();
    void start_layoutOneBook_isUpgradedBeforeUse();
    void restore_layoutOneBackup_isUpgradedAndLogsTheRestore();

private:
    void appendFive();
    QString dbFile() const { return m_folder->paths().databaseFile(); }

    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<QTemporaryDir> m_scratch;
};

// Every slot gets a fresh folder and book, so its log starts empty and its IDs start at 1.
void TestOperationLog::init()
{
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_db = std::make_unique<Database>(dbFile());
    QVERIFY(m_db->open());
    // A scratch directory for backups, old-layout books and safety copies, kept apart from the
    // book's folder.
    m_scratch = std::make_unique<QTemporaryDir>();
}

void TestOperationLog::cleanup()
{
    // The database is released before its folder.
    m_db.reset();
    m_folder.reset();
    m_scratch.reset();
    m_sink.reset();
}

/// Five entries: two users, three days across a month's end, three kinds, two receipt numbers.
void TestOperationLog::appendFive()
{
    // The entries get IDs 1 to 5 in this order. Row 3 falls on the day's last second, row 4 at
    // midnight of the next month, and row 4's lower-case sj001 feeds the case-insensitive filters.
    const QList<LogEntry> entries{
        {LogKind::Login, {QStringLiteral("admin"), QDateTime(QDate(2026, 3, 30), QTime(8, 0))}, {}, {}},
        {LogKind::Add,
         {QStringLiteral("admin"), QDateTime(QDate(2026, 3, 30), QTime(8, 5))},
         QStringLiteral("SJ001"),
         QStringLiteral("单号：SJ001")},
        {LogKind::Add,
         {QStringLiteral("小王"), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59))},
         QStringLiteral("SJ002"),
         QStringLiteral("单号：SJ002")},
        {LogKind::Void,
         {QStringLiteral("admin"), QDateTime(QDate(2026, 4, 1), QTime(0, 0))},
         QStringLiteral("sj001"),
         QStringLiteral("作废原因：写错")},
        {LogKind::Print,
         {QStringLiteral("小王"), QDateTime(QDate(2026, 4, 1), QTime(9, 30))},
         QStringLiteral("SJ002"),
         QStringLiteral("打印机：EPSON LQ-630K；模板：三等分；份数：1")},
    };
    for (const LogEntry& entry : entries) {
        const Result<LogRow> row = AppendLog(*m_db, entry);
        QVERIFY2(row.ok(), qPrintable(row.error()));
    }
}

void TestOperationLog::kinds_nameAndCode_leadBackToTheKind_data()
{
    QTest::addColumn<LogKind>("kind");
    QTest::addColumn<QString>("name");
    // Every kind with its display name. The size check below forces a row here for any kind added
    // to AllLogKinds.
    const QList<std::pair<LogKind, QString>> kinds{
        {LogKind::Add, "添加"},
        {LogKind::Change, "修改"},
        {LogKind::Void, "作废"},
        {LogKind::Unvoid, "撤销作废"},
        {LogKind::Delete, "删除"},
        {LogKind::Print, "打印"},
        {LogKind::Reprint, "补打"},
        {LogKind::Backup, "备份"},
        {LogKind::Restore, "还原"},
        {LogKind::Login, "登录"},
        {LogKind::LoginFailed, "登录失败"},
        {LogKind::AccountChange, "帐号修改"},
        {LogKind::NumberSettings, "收据编号设置"},
        {LogKind::TemplateSaved, "模板保存"},
    };
    QCOMPARE(qsizetype(AllLogKinds().size()), kinds.size());
    for (const auto& [kind, name] : kinds)
        QTest::newRow(qPrintable(name)) << kind << name;
}

void TestOperationLog::kinds_nameAndCode_leadBackToTheKind()
{
    QFETCH(LogKind, kind);
    QFETCH(QString, name);
    QCOMPARE(LogKindName(kind), name);
    // The name and the stored code each lead back to the same kind.
    QVERIFY(LogKindFromName(name) == kind);
    QVERIFY(LogKindFromCode(LogKindCode(kind)) == kind);

    // Stored and read back, the row keeps its kind.
    const Result<LogRow> written = AppendLog(*m_db, {kind, {QStringLiteral("admin"), kMoment}, {}, name});
    QVERIFY(written.ok());
    const Result<std::vector<LogRow>> rows = QueryLog(*m_db, {});
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), size_t(1));
    QVERIFY(rows->front().kind == kind);
    QCOMPARE(rows->front().kindName(), name);
}

void TestOperationLog::append_rowsChainOneToTheNext()
{
    appendFive();
    const Result<std::vector<LogRow>> rows = QueryLog(*m_db, {});
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), size_t(5));
    // The first row's PrevHash must equal LogChainStart. Each later row's PrevHash must equal the
    // Hash of the row before it.
    QString previous = LogChainStart();
    for (size_t i = 0; i < rows->size(); ++i) {
        const LogRow& row = rows->at(i);
        QCOMPARE(row.id, qint64(i + 1));
        QCOMPARE(row.prevHash, previous);
        // The hash is always 64 characters, and recomputing it from the row read back must give
        // the stored value.
        QCOMPARE(row.hash.size(), 64);
        QCOMPARE(row.hash, LogRowHash(row));
        previous = row.hash;
    }
    // Times are stored to the second, so the entry at the day's last second keeps its 59.
    QCOMPARE(rows->at(2).logTime, QStringLiteral("2026-03-31 23:59:59"));
    QCOMPARE(rows->at(2).userName, QStringLiteral("小王"));

    const Result<LogChainCheck> check = VerifyLogChain(*m_db);
    QVERIFY(check.ok());
    QVERIFY(check->intact());
    QCOMPARE(check->rows, qint64(5));
    QCOMPARE(check->text(), QStringLiteral("日志完整：共 5 条，校验通过。"));

    // The same content at another place of the chain hashes differently: rows cannot be swapped.
    LogRow moved = rows->at(1);
    // The ID is part of the hashed content, so the same fields at position 3 hash differently.
    moved.id = 3;
    QVERIFY(LogRowHash(moved) != rows->at(1).hash);
    // Field borders count: text moved from one field into the next changes the hash.
    LogRow shifted = rows->at(1);
    // Plain concatenation of SJ00 and 1单号：SJ001 would give the same text as the original two
    // fields. A differing hash shows that field borders are hashed too.
    shifted.receiptNO = QStringLiteral("SJ00");
    shifted.details = QStringLiteral("1单号：SJ001");
    QVERIFY(LogRowHash(shifted) != rows->at(1).hash);
}

void TestOperationLog::append_insideFailedTransaction_leavesNoRow()
{
    appendFive();
    {
        // The transaction is never committed, so at the end of the block the entry is discarded
        // with it.
        Transaction transaction(*m_db);
        QVERIFY(transaction.active());
        QVERIFY(
            WriteLogEntry(*m_db, {LogKind::Delete, {QStringLiteral("admin"), kMoment}, "SJ002", "x"}).ok());
        // Not committed: the operation failed, its entry goes with it.
    }
    QCOMPARE(QueryLog(*m_db, {})->size(), size_t(5));
    const Result<LogRow> next =
        AppendLog(*m_db, {LogKind::Backup, {QStringLiteral("admin"), kMoment}, {}, "备份"});
    QVERIFY(next.ok());
    // The discarded row took neither ID 6 nor a place in the chain.
    QCOMPARE(next->id, qint64(6));
    QVERIFY(VerifyLogChain(*m_db)->intact());
}

void TestOperationLog::operations_loginAccountsBackupNumbering_eachLeaveTheirEntry()
{
    const QDateTime at(QDate(2026, 5, 6), QTime(9, 0));
    const Session admin{"admin", QString::fromUtf16(kPowerAdministrator)};
    const Session clerk{"clerk", QString::fromUtf16(kPowerNormalUser)};
    // Logins: the stored spelling on success, the name as typed on failure; never the password.
    QVERIFY(!LogIn(*m_db, "ADMIN", "wrong-secret", at).ok());
    QVERIFY(LogIn(*m_db, "ADMIN", "", at).ok());
    // Accounts: added, changed (the password only as a word), refused (no entry), deleted.
    QVERIFY(InsertUser(*m_db, admin,
                       {0, "clerk", "王五", QString::fromUtf16(kPowerNormalUser),
                        QString::fromUtf16(kAccountActive)},
                       "first-secret", at)
                .ok());
    // The newly inserted account is the last row read.
    const std::vector<UserRow> users = ReadUsers(*m_db).value();
    UserRow account = users.back();
    account.realName = "王小五";
    account.power = QString::fromUtf16(kPowerAdministrator);
    // The change record lists each changed field as old → new and mentions the password only as
    // changed.
    QVERIFY(UpdateUser(*m_db, admin, account, QString("second-secret"), at).ok());
    // A clerk may not delete accounts. The refusal leaves no entry, which the expected list
    // confirms.
    QVERIFY(!DeleteUser(*m_db, clerk, account.id, at).ok());
    QVERIFY(DeleteUser(*m_db, admin, account.id, at).ok());
    // A backup by hand names its file; the numbering names what changed, and nothing when nothing did.
    const Result<QString> backup = BackupDatabase(*m_db, m_scratch->path(), at, {}, LogActor{"admin", at});
    QVERIFY(backup.ok());
    // Changing the prefix and the start number logs just those two fields. The second call changes
    // nothing and logs no row, so the list has one numbering entry.
    const ReceiptNOSettings before{"SJ", true, "1"};
    QVERIFY(LogNumberSettingsChange(*m_db, {"admin", at}, before, {"SK", true, "100"}).ok());
    QVERIFY(LogNumberSettingsChange(*m_db, {"admin", at}, before, before).ok());

    const Result<std::vector<LogRow>> rows = QueryLog(*m_db, {});
    QVERIFY(rows.ok());
    // Each expected line is the kind code, the user and the details, in log order.
    const QStringList want{
        "login-failed ADMIN 用户名或密码错误，或帐号失效",
        "login admin ",
        "account admin 新增帐号 clerk（真实姓名 王五，权限 普通用户，状态 有效）",
        "account admin 修改帐号 clerk：真实姓名：王五 → 王小五；权限：普通用户 → 管理员；密码已修改",
        "account admin 删除帐号 clerk（真实姓名 王小五，权限 管理员，状态 有效）",
        "backup admin 备份文件：" + QDir::toNativeSeparators(*backup),
        "numbering admin 自定义前缀：SJ → SK；起始数：1 → 100",
    };
    QStringList got;
    for (const LogRow& row : *rows) {
        got << row.kindCode + " " + row.userName + " " + row.details;
        // No password typed above appears in any details.
        QVERIFY(!row.details.contains("secret"));
    }
    QCOMPARE(got, want);
    QVERIFY(VerifyLogChain(*m_db)->intact());
}

void TestOperationLog::schema_refusesUpdateAndDelete()
{
    appendFive();
    const QString before =
        m_db->GetStringList(QStringLiteral("select Details || Hash from tb_OperationLog order by ID"))
            .join(QLatin1Char('\n'));
    // ExecCount returns -1 on a refused statement. Each refusal also sends one report, carrying
    // the trigger's message, to the sink.
    QCOMPARE(m_db->ExecCount(QStringLiteral("update tb_OperationLog set Details = '' where ID = 2")), -1);
    QCOMPARE(m_db->ExecCount(QStringLiteral("delete from tb_OperationLog where ID = 5")), -1);
    QCOMPARE(m_sink->count(MessageSink::Kind::Report), 2);
    QVERIFY(m_sink->messages.first().text.contains(QStringLiteral("操作日志只能添加，不能修改")));
    QVERIFY(m_sink->messages.last().text.contains(QStringLiteral("操作日志只能添加，不能删除")));
    // Another program is refused the same way.
    QVERIFY(!runSqlite3(dbFile(), QStringLiteral("delete from tb_OperationLog")).isEmpty());
    QCOMPARE(m_db->GetStringList(QStringLiteral("select Details || Hash from tb_OperationLog order by ID"))
                 .join(QLatin1Char('\n')),
             before);
    // A second row claiming the same predecessor would fork the chain.
    QCOMPARE(m_db->ExecCount(
                 QStringLiteral("insert into tb_OperationLog (ID, LogTime, UserName, Kind, ReceiptNO, "
                                "Details, PrevHash, Hash) select 9, LogTime, UserName, Kind, ReceiptNO, "
                                "Details, PrevHash, Hash from tb_OperationLog where ID = 3")),
             -1);
}

void TestOperationLog::verify_changedWithSqlite3_namesFirstBrokenRow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("rehashRowThree");
    QTest::addColumn<qint64>("brokenId");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<LogBreak::Reason>("reason");

    // Each change first drops the trigger that would refuse it, so the log can be edited behind
    // the program's back.
    const QString noUpdate = QStringLiteral("DROP TRIGGER tr_OperationLog_NoUpdate; ");
    const QString noDelete = QStringLiteral("DROP TRIGGER tr_OperationLog_NoDelete; ");
    // An edited row no longer matches its stored hash, so the break is ContentChanged at that row.
    QTest::newRow("details of row 3 changed")
        << noUpdate + "UPDATE tb_OperationLog SET Details = '单号：SJ009' WHERE ID = 3;" << false << qint64(3)
        << qint64(3) << LogBreak::Reason::ContentChanged;
    QTest::newRow("user of the first row changed")
        << noUpdate + "UPDATE tb_OperationLog SET UserName = 'guest' WHERE ID = 1;" << false << qint64(1)
        << qint64(1) << LogBreak::Reason::ContentChanged;
    QTest::newRow("time of the last row changed")
        << noUpdate + "UPDATE tb_OperationLog SET LogTime = '2026-04-01 09:31:00' WHERE ID = 5;" << false
        << qint64(5) << qint64(5) << LogBreak::Reason::ContentChanged;
    // Row 3 passes once its hash is made again, but row 4's PrevHash still holds the old hash, so
    // the break is LinkBroken at row 4.
    QTest::newRow("row 3 changed with its hash made again")
        << QString() << true << qint64(4) << qint64(4) << LogBreak::Reason::LinkBroken;
    // After row 3 is deleted, row ID 4 stands third. The break gives both its ID (4) and its
    // position (3).
    QTest::newRow("middle row deleted") << noDelete + "DELETE FROM tb_OperationLog WHERE ID = 3;" << false
                                        << qint64(4) << qint64(3) << LogBreak::Reason::LinkBroken;
    // With row 1 gone, row 2's PrevHash is not LogChainStart, so the break is at position 1 on ID
    // 2.
    QTest::newRow("first row deleted") << noDelete + "DELETE FROM tb_OperationLog WHERE ID = 1;" << false
                                       << qint64(2) << qint64(1) << LogBreak::Reason::LinkBroken;
}

void TestOperationLog::verify_changedWithSqlite3_namesFirstBrokenRow()
{
    QFETCH(QString, sql);
    QFETCH(bool, rehashRowThree);
    QFETCH(qint64, brokenId);
    QFETCH(qint64, position);
    QFETCH(LogBreak::Reason, reason);

    appendFive();
    QVERIFY(VerifyLogChain(*m_db)->intact());
    if (rehashRowThree) {
        // Whoever knows how the hash is made can make it again for the changed row; the next row
        // still names the old one.
        LogRow row = QueryLog(*m_db, {})->at(2);
        row.details = QStringLiteral("单号：SJ009");
        sql = QStringLiteral(
                  "DROP TRIGGER tr_OperationLog_NoUpdate; UPDATE tb_OperationLog SET Details = '%1', "
                  "Hash = '%2' WHERE ID = 3;")
                  .arg(row.details, LogRowHash(row));
    }
    // The book is closed while sqlite3 changes the file and reopened afterwards, so the check
    // reads the changed rows.
    m_db->close();
    const QString failed = runSqlite3(dbFile(), sql);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(m_db->open());

    const Result<LogChainCheck> check = VerifyLogChain(*m_db);
    QVERIFY(check.ok());
    QVERIFY(!check->intact());
    QCOMPARE(check->firstBreak->id, brokenId);
    QCOMPARE(check->firstBreak->position, position);
    QCOMPARE(check->firstBreak->reason, reason);
    // The report text names the break by both position and ID.
    QVERIFY(check->text().contains(QStringLiteral("第 %1 条日志（编号 %2）").arg(position).arg(brokenId)));
}

void TestOperationLog::query_filters_data()
{
    QTest::addColumn<LogFilter>("filter");
    QTest::addColumn<QList<qint64>>("ids");

    QTest::newRow("no condition") << LogFilter{} << QList<qint64>{1, 2, 3, 4, 5};
    // A one-day range reaches the day's last second, so row 3 is included.
    QTest::newRow("one day, to its last second")
        << LogFilter{QDate(2026, 3, 31), QDate(2026, 3, 31), {}, {}, {}} << QList<qint64>{3};
    // Crossing the month's end includes the midnight row 4.
    QTest::newRow("across the month's end")
        << LogFilter{QDate(2026, 3, 31), QDate(2026, 4, 1), {}, {}, {}} << QList<qint64>{3, 4, 5};
    QTest::newRow("from a day on") << LogFilter{QDate(2026, 4, 1), {}, {}, {}, {}} << QList<qint64>{4, 5};
    QTest::newRow("up to a day") << LogFilter{{}, QDate(2026, 3, 30), {}, {}, {}} << QList<qint64>{1, 2};
    // User names match in any letter case, so ADMIN finds rows 1, 2 and 4.
    QTest::newRow("user, letter case ignored")
        << LogFilter{{}, {}, QStringLiteral("ADMIN"), {}, {}} << QList<qint64>{1, 2, 4};
    QTest::newRow("kind") << LogFilter{{}, {}, {}, LogKind::Add, {}} << QList<qint64>{2, 3};
    // sj001 matches both SJ001 (row 2) and sj001 (row 4).
    QTest::newRow("receipt number, letter case ignored")
        << LogFilter{{}, {}, {}, {}, QStringLiteral("sj001")} << QList<qint64>{2, 4};
    QTest::newRow("all conditions") << LogFilter{QDate(2026, 3, 1), QDate(2026, 4, 30),
                                                 QStringLiteral("小王"), LogKind::Print,
                                                 QStringLiteral("SJ002")}
                                    << QList<qint64>{5};
    QTest::newRow("nothing matches") << LogFilter{{}, {}, QStringLiteral("小王"), LogKind::Void, {}}
                                     << QList<qint64>{};
    // The quote is matched as part of the receipt number, so no row matches.
    QTest::newRow("a quote in the number is a value")
        << LogFilter{{}, {}, {}, {}, QStringLiteral("SJ001' or '1'='1")} << QList<qint64>{};
}

void TestOperationLog::query_filters()
{
    QFETCH(LogFilter, filter);
    QFETCH(QList<qint64>, ids);
    appendFive();
    const Result<std::vector<LogRow>> rows = QueryLog(*m_db, filter);
    QVERIFY(rows.ok());
    QList<qint64> found;
    for (const LogRow& row : *rows)
        found << row.id;
    QCOMPARE(found, ids);
    // LogUserNames lists each user once, whatever filter the slot used.
    QCOMPARE(*LogUserNames(*m_db), (QStringList{QStringLiteral("admin"), QStringLiteral("小王")}));
}

void TestOperationLog::upgrade_layoutOneBook_keepsReceiptsAndGivesAnEmptyValidChain()
{
    // A book of the old layout is written next to the test's own book.
    const QString file = QDir(m_scratch->path()).filePath(QStringLiteral("old.db"));
    const Status written = writeLayoutOneBook(file);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    Database old(file);
    QVERIFY(old.open());
    QCOMPARE(*StoredSchemaVersion(old), 1);
    const QString receiptsBefore = receiptRows(old);
    QCOMPARE(old.GetStringList(QStringLiteral("select ReceiptNO from tb_ReceiptMain")).size(), 3);

    const QString backups = QDir(m_scratch->path()).filePath(QStringLiteral("备份"));
    // On success the upgrade returns the path of the backup it made before changing the book.
    const Result<QString> upgraded =
        UpgradeDatabase(old, SchemaSteps(), Database::kSchemaVersion, backups, kMoment);
    QVERIFY2(upgraded.ok(), qPrintable(upgraded.error()));
    QVERIFY(QFile::exists(*upgraded));
    QCOMPARE(*StoredSchemaVersion(old), Database::kSchemaVersion);
    QCOMPARE(receiptRows(old), receiptsBefore);
    // The count the book keeps starts at the receipts there and follows every one stored or deleted.
    const auto kept = [&old] {
        return old.GetStringList(QStringLiteral("select Receipts from tb_ReceiptCount"));
    };
    QCOMPARE(kept(), QStringList{"3"});
    QVERIFY(old.ExecSql(QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = 'SJ20260301'")));
    QCOMPARE(kept(), QStringList{"2"});
    QVERIFY(old.ExecSql(QStringLiteral("insert into tb_ReceiptMain (ReceiptNO) values ('SJ9'), ('SJ10')")));
    QCOMPARE(kept(), QStringList{"4"});
    // Old receipts get the void columns as 0 with an empty actor and reason, and every row holds
    // these same values.
    QCOMPARE(
        old.GetStringList(QStringLiteral("select distinct Voided || '|' || VoidedBy || '|' || VoidReason "
                                         "from tb_ReceiptMain")),
        QStringList{QStringLiteral("0||")});
    const Result<LogChainCheck> check = VerifyLogChain(old);
    QVERIFY(check.ok());
    QVERIFY(check->intact());
    // The log starts empty, and an empty chain counts as intact with zero rows.
    QCOMPARE(check->rows, qint64(0));
    // The upgraded book has the layout of a new one, triggers and indexes included.
    QCOMPARE(layoutOf(old), layoutOf(*m_db));
    // An update that touches no row changes 0 rows without a refusal. Once a row exists, the same
    // update is refused with -1.
    QCOMPARE(old.ExecCount(QStringLiteral("update tb_OperationLog set Details = ''")), 0);
    QVERIFY(AppendLog(old, {LogKind::Login, {QStringLiteral("admin"), kMoment}, {}, {}}).ok());
    QCOMPARE(old.ExecCount(QStringLiteral("update tb_OperationLog set Details = 'x'")), -1);
    // The backup before the upgrade is the book of the old layout, whole.
    Database backup(*upgraded);
    QVERIFY(backup.open());
    QCOMPARE(*StoredSchemaVersion(backup), 1);
    QCOMPARE(receiptRows(backup), receiptsBefore);
}

void TestOperationLog::upgrade_failing_leavesLayoutOneBookAsItWas()
{
    // A book in which the step's last statements cannot run: a table of the log's name exists.
    const QString file = QDir(m_scratch->path()).filePath(QStringLiteral("old.db"));
    QVERIFY(writeLayoutOneBook(file).ok());
    Database old(file);
    QVERIFY(old.open());
    // A table already named tb_OperationLog makes the step's later statements fail.
    QVERIFY(old.ExecCount(QStringLiteral("create table tb_OperationLog (ID INTEGER PRIMARY KEY)")) >= 0);
    const QStringList layoutBefore = layoutOf(old);
    const QString receiptsBefore = receiptRows(old);

    const Result<QString> upgraded =
        UpgradeDatabase(old, SchemaSteps(), Database::kSchemaVersion,
                        QDir(m_scratch->path()).filePath(QStringLiteral("备份")), kMoment);
    // The failure is reported, not only returned.
    QVERIFY(!upgraded.ok());
    QVERIFY(upgraded.failure().reported());
    // Version, layout and receipts are all as before. No Voided column exists either, so the
    // step's earlier statements were undone as well.
    QCOMPARE(*StoredSchemaVersion(old), 1);
    QCOMPARE(layoutOf(old), layoutBefore);
    QCOMPARE(receiptRows(old), receiptsBefore);
    QCOMPARE(QStringList(layoutOf(old).filter(QStringLiteral("Voided"))), QStringList());
}

void TestOperationLog::start_layoutOneBook_isUpgradedBeforeUse()
{
    // The book of a clerk who installs this version over the one before.
    TestFolder folder(false);
    QVERIFY(folder.isValid());
    const QString backups = QDir(m_scratch->path()).filePath(QStringLiteral("备份"));
    // The backup-folder setting decides where the pre-upgrade backup is written.
    QVERIFY(WriteSetting(folder.config(), Settings::BackupFolder, backups).ok());
    QVERIFY(writeLayoutOneBook(folder.paths().databaseFile()).ok());

    Database db(folder.paths().databaseFile());
    // The call returns an empty text on success and the reason otherwise.
    const QString why = OpenDatabaseAtStart(db, folder.paths(), kMoment);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QCOMPARE(*StoredSchemaVersion(db), Database::kSchemaVersion);
    // Exactly one .bak file exists, named from kMoment with the before-upgrade suffix.
    QCOMPARE(QDir(backups).entryList({QStringLiteral("*.bak")}),
             QStringList{QStringLiteral("Data_2026-03-31-235930_升级前.bak")});
    // All three old receipts count as not voided after the upgrade.
    QCOMPARE(db.GetStringList(QStringLiteral("select count(*) from tb_ReceiptMain where Voided = 0")),
             QStringList{QStringLiteral("3")});
    QVERIFY(AppendLog(db, {LogKind::Login, {QStringLiteral("admin"), kMoment}, {}, {}}).ok());
    QVERIFY(VerifyLogChain(db)->intact());
}

void TestOperationLog::restore_layoutOneBackup_isUpgradedAndLogsTheRestore()
{
    const QString backup = QDir(m_scratch->path()).filePath(QStringLiteral("Data_2026-03-01-100000.bak"));
    QVERIFY(writeLayoutOneBook(backup).ok());
    // A backup of the old layout passes the restore check.
    QVERIFY2(CheckRestoreFile(backup).ok(), qPrintable(CheckRestoreFile(backup).error()));
    // The same book again, read here so that the backup itself stays untouched.
    const QString twin = QDir(m_scratch->path()).filePath(QStringLiteral("twin.db"));
    QVERIFY(writeLayoutOneBook(twin).ok());
    Database reference(twin);
    QVERIFY(reference.open());
    const QString receiptsOfBackup = receiptRows(reference);
    // This login belongs to the book about to be replaced. It should reappear only in the safety
    // copy.
    QVERIFY(AppendLog(*m_db, {LogKind::Login, {QStringLiteral("admin"), kMoment}, {}, {}}).ok());

    const QString backups = QDir(m_scratch->path()).filePath(QStringLiteral("备份"));
    const Result<QString> restored =
        RestoreDatabase(*m_db, backup, backups, kMoment, LogActor{QStringLiteral("admin"), kMoment});
    QVERIFY2(restored.ok(), qPrintable(restored.error()));
    QCOMPARE(*StoredSchemaVersion(*m_db), Database::kSchemaVersion);
    QCOMPARE(receiptRows(*m_db), receiptsOfBackup);
    // The restored book's log begins with its restore; the replaced book's log is in the safety copy.
    const Result<std::vector<LogRow>> rows = QueryLog(*m_db, {});
    QVERIFY(rows.ok());
    // The restored book's log holds exactly one row, the Restore. Its details name both the backup
    // file and the safety copy.
    QCOMPARE(rows->size(), size_t(1));
    QVERIFY(rows->front().kind == LogKind::Restore);
    QVERIFY(rows->front().details.contains(QStringLiteral("Data_2026-03-01-100000.bak")));
    QVERIFY(rows->front().details.contains(QFileInfo(*restored).fileName()));
    QVERIFY(VerifyLogChain(*m_db)->intact());
    Database safety(*restored);
    QVERIFY(safety.open());
    // The safety copy keeps the replaced book's log, which starts with the earlier login.
    QVERIFY(QueryLog(safety, {})->front().kind == LogKind::Login);
}

QTEST_GUILESS_MAIN(TestOperationLog)
#include "tst_operationlog.moc"
