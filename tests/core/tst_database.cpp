/*
 * Tests the database layer against a SQLite book file and a PostgreSQL book on the tests' own
 * server. It covers opening and refusing books, the rows a new book is seeded with, the query
 * helpers and their error reports, transactions, prepared and kept statements, the declared layout
 * against older layouts, saving receipts, copying books between engines, the SQL dialect, and
 * case-insensitive matching. EngineBook gives each data row of engines_data a fresh book on the
 * chosen engine, so one test body runs on every engine. A RecordingSink made after opening
 * captures the messages reported while it lives, and each test asserts how many there were.
 * layoutAndRows turns a SQLite book into comparable lines, so two ways of building a book can be
 * checked line by line.
 */
#include "ChildCheck.h"
#include "RecordingSink.h"
#include "ServerDatabase.h"
#include "TestFolder.h"
#include "core/audit/OperationLog.h"
#include "core/auth/NewDatabase.h"
#include "core/auth/PasswordHash.h"
#include "core/backup/BookCopy.h"
#include "core/backup/DatabaseBackup.h"
#include "core/data/BookLayout.h"
#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/IniHelper.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/money/EntryLine.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"
#include "core/refdata/NameLists.h"
#include "core/refdata/ProductSearch.h"
#include "core/stats/StatQueries.h"
#include "core/stats/StatRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::ServerDatabase;
using lanshi::test::TestFolder;

namespace {

/// The book of one engine's row: the SQLite file of a fresh program folder, or a new book in a
/// database of the test's own on the tests' PostgreSQL cluster.
class EngineBook final {
public:
    // Without the server the readiness is only whether the TestFolder was set up, since the folder
    // already holds the book file. With the server, ServerDatabase must be valid and must lay out
    // a new book. The server's error text is kept so QVERIFY2 can print why the row could not run.
    explicit EngineBook(bool onServer)
    {
        if (!onServer) {
            m_ready = m_folder.isValid();
            return;
        }
        m_server = std::make_unique<ServerDatabase>();
        // The && means createBook is not tried on a server that is not valid.
        m_ready = m_server->isValid() && m_server->createBook();
        // The error is read after both calls, so it holds the text of whichever one failed.
        m_error = m_server->error();
    }
    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    // Each call builds a new Database on the same book, so a test can open two connections to one
    // book. Tests keep the EngineBook in scope for as long as they use the returned object.
    std::unique_ptr<Database> database() const
    {
        // A non-null m_server is what selects PostgreSQL; otherwise the SQLite file of the folder
        // is used.
        return m_server ? std::make_unique<Database>(m_server->connection())
                        : std::make_unique<Database>(m_folder.paths().databaseFile());
    }

private:
    // Built for every row, server rows included; only the SQLite rows use its database file.
    TestFolder m_folder;
    // Null on SQLite rows. database() tests this pointer to choose the engine.
    std::unique_ptr<ServerDatabase> m_server;
    // Stays false unless the constructor's checks pass.
    bool m_ready = false;
    QString m_error;
};

/// A statement of sqlite_master as it reads without blanks, quotes and letter case, so that two
/// spellings of the same layout compare equal and any other difference shows.
QString normalisedSql(QString sql)
{
    // simplified() trims the text and turns every run of blanks into one space. Lower case then
    // makes the letter case of keywords and names irrelevant.
    sql = sql.simplified().toLower();
    // Dropping brackets and double quotes makes quoted and bare identifiers equal: [tb_User],
    // "tb_User" and tb_User all become tb_user.
    sql.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    // Static, so the pattern is compiled once for every statement of every book compared. It
    // matches any blanks around a parenthesis, comma or semicolon.
    static const QRegularExpression blankBeside(QStringLiteral("\\s*([(),;])\\s*"));
    // Keeps only the punctuation the pattern captured. For example, "create table t ( a , b )"
    // becomes "create table t(a,b)".
    sql.replace(blankBeside, QStringLiteral("\\1"));
    // Trailing semicolons go, so a statement written with or without a terminator reads the same.
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

/// Every object of a SQLite book (type, name, table, statement) and every row of its tables.
QStringList layoutAndRows(const QString& file, bool withUsers)
{
    QStringList seen;
    Database db(file);
    // A book that does not open gives a single line naming why, which then shows up as the
    // mismatch.
    if (!db.open())
        return {QStringLiteral("not opened: ") + db.openError()};
    // Ordering by type and name makes the list independent of the order the objects were created
    // in.
    Statement objects(
        db, QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by type, name"));
    QStringList tables;
    while (objects.next()) {
        seen << QStringLiteral("%1 %2 on %3: %4")
                    .arg(objects.text(0), objects.text(1), objects.text(2), normalisedSql(objects.text(3)));
        // Only tables whose names start with tb_ have their rows dumped. Other objects still
        // appear as lines of their own.
        if (objects.text(0) == QLatin1String("table") && objects.text(1).startsWith(QLatin1String("tb_")))
            tables << objects.text(1);
    }
    for (const QString& table : tables) {
        // Without withUsers the user rows are skipped. The administrator's stored password hash
        // differs between two books, so those rows would never compare equal.
        if (table == QLatin1String("tb_User") && !withUsers)
            continue;
        // Ordering by the first column makes row order independent of how the rows were stored.
        const QueryResult rows = db.GetQuery(QStringLiteral("select * from %1 order by 1").arg(table));
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rows.columnCount(); ++c)
                cells << QStringLiteral("%1:%2").arg(rows.value(r, c).typeName(), rows.text(r, c));
            seen << table + QLatin1String(" row: ") + cells.join(QLatin1Char('|'));
        }
    }
    // The two header values are compared too. A book with the right tables but the wrong
    // application id or layout version differs.
    for (const char* pragma : {"application_id", "user_version"})
        seen << QLatin1String(pragma) + QLatin1String(" = ") +
                    db.GetQuery(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma))).text(0, 0);
    return seen;
}

} // namespace

// QTest runs each private slot in declaration order. A slot ending in _data fills the data rows
// for the slot of the same name without that suffix.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void scriptStatements_keepEachTriggerWhole_data();
    void scriptStatements_keepEachTriggerWhole();
    void open_missingFile_isReportedAndNotCreated();
    void open_fileThatIsNoDatabase_isRefused();
    void open_foreignSqliteFile_isRefused();
    void open_setsWalAndFullSync();
    void create_refusesExistingFile();
    void seed_holdsTheRowsTheProgramReliesOn();
    void exists_findsValuesWithQuotesAndIgnoresCaseWhenAsked();
    void exists_rejectsNamesThatAreNoIdentifiers();
    void receiptNumbers_areUniqueRegardlessOfCase();
    void execSql_countsAffectedRows();
    void getQuery_readsByNameAndNullsAsEmpty();
    void getStringList_givesFirstColumn();
    void badStatement_isReportedOnceInThreeLines();
    void transaction_failingHalfWay_leavesNothing();
    void transaction_committed_keepsRows();
    void statement_readsTextsNumbersAndNulls_data();
    void statement_readsTextsNumbersAndNulls();
    void statement_preparedOnce_runsAgainWithNewValues_data();
    void statement_preparedOnce_runsAgainWithNewValues();
    void statement_kept_servesTheNextOneAndHoldsNoReadWhileItWaits_data();
    void statement_kept_servesTheNextOneAndHoldsNoReadWhileItWaits();
    void statement_badStatement_isReportedOnce_data();
    void statement_badStatement_isReportedOnce();
    void statement_quietRollbackWithoutTransaction_reportsNothing();
    void open_folderThatCannotBeWritten_saysSo();
    void layout_newBookIsTheLayoutBooksHadBefore();
    void layout_stepsFromTheFirstLayoutGiveTheNewBooksLayout();
    void serverBook_holdsTheTablesRulesAndRowsOfANewBook();
    void serverBook_storesAndReadsAReceipt_data();
    void serverBook_storesAndReadsAReceipt();
    void serverBook_cannotBeReached_saysWhichServerAndWhy_data();
    void serverBook_cannotBeReached_saysWhichServerAndWhy();
    void serverBook_settingsNameTheServerButNoPassword();
    void serverBook_lostConnection_theNextActionConnectsAgain();
    void bookCopy_fileToServerAndBack_keepsEveryRow();
    void dialect_upsertPagesAndDatesAlikeOnBothEngines_data();
    void dialect_upsertPagesAndDatesAlikeOnBothEngines();
    void statistics_answerAlikeOnBothEngines();
    void serverBook_workerReadsOnAConnectionOfItsOwnThatOnlyReads();
    void ignoringCase_answersAlikeOnBothEngines_data();
    void ignoringCase_answersAlikeOnBothEngines();

private:
    // Not a slot, so QTest never runs it alone. Three _data slots call it to share the same three
    // engine rows.
    static void engines_data();
};

void TestDatabase::open_missingFile_isReportedAndNotCreated()
{
    // The folder is made without a book file, so the path names a file that does not exist.
    TestFolder folder(false);
    QVERIFY(folder.isValid());
    Database db(folder.paths().databaseFile());
    QVERIFY(!db.open());
    // The refusal gives the reason and the file name, so the clerk can tell which file is meant.
    QVERIFY(db.openError().contains(QStringLiteral("数据库文件不存在")));
    QVERIFY(db.openError().contains(QStringLiteral("Data.db")));
    // SQLite's default open mode creates an empty file. The assertion shows that open did not
    // leave one behind.
    QVERIFY(!QFile::exists(folder.paths().databaseFile()));
    QVERIFY(!db.isOpen());
}

void TestDatabase::open_fileThatIsNoDatabase_isRefused()
{
    TestFolder folder(false);
    QFile f(folder.paths().databaseFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file of page size that does not start with a SQLite header.
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database db(folder.paths().databaseFile());
    QVERIFY(!db.open());
    QVERIFY2(db.openError().contains(QStringLiteral("不是有效的数据库")), qPrintable(db.openError()));
}

void TestDatabase::open_foreignSqliteFile_isRefused()
{
    TestFolder folder(false);
    {
        // A separate Qt connection with its own name writes a genuine SQLite file with one table
        // but none of the program's headers. It is a valid database that is still not a book.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        other.setDatabaseName(folder.paths().databaseFile());
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("create table t (a)"));
        // The connection is closed and its handles leave scope before removeDatabase. Qt warns
        // when a connection is removed while QSqlDatabase or QSqlQuery objects still use it.
        other.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    Database db(folder.paths().databaseFile());
    QVERIFY(!db.open());
    QVERIFY2(db.openError().contains(QStringLiteral("不是澜石票据助手的数据库")), qPrintable(db.openError()));
}

void TestDatabase::open_setsWalAndFullSync()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY2(db.open(), qPrintable(db.openError()));
    // In WAL mode, readers on other connections see committed data while a writer works.
    QCOMPARE(db.GetQuery("PRAGMA journal_mode").text(0, 0), QStringLiteral("wal"));
    // In SQLite, synchronous level 2 is FULL, so every commit is synced to disk.
    QCOMPARE(db.GetQuery("PRAGMA synchronous").text(0, 0), QStringLiteral("2"));
    // A freshly opened book already stands at the current layout version.
    QCOMPARE(db.GetQuery("PRAGMA user_version").value(0, 0).toInt(), Database::kSchemaVersion);
}

void TestDatabase::create_refusesExistingFile()
{
    TestFolder folder;
    // Takes the bytes before the refused create, so the comparison below proves that not a single
    // byte changed.
    const QByteArray before = [&] {
        QFile f(folder.paths().databaseFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Status created = CreateDatabase(folder.paths().databaseFile(), QStringLiteral("hash"));
    // Creating over an existing file fails, and the failure carries a message.
    QVERIFY(!created);
    QVERIFY(!created.error().isEmpty());
    QFile f(folder.paths().databaseFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestDatabase::seed_holdsTheRowsTheProgramReliesOn()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    // In LIKE an underscore matches any one character, so it is escaped to match only a literal
    // "tb_" prefix. Unescaped, a name such as "tbXfoo" would also match.
    const QStringList tables = db.GetStringList("select name from sqlite_master where type = 'table' "
                                                "and name like 'tb\\_%' escape '\\' order by name");
    // The twelve tables of the first layout, the operation log, empty in a new book, the count of
    // receipts the book keeps, none yet, and its begin number, none until a receipt is numbered
    // (the settings file's holds until then).
    QCOMPARE(tables.size(), 15);
    QCOMPARE(db.GetStringList("select count(*) from tb_OperationLog"), QStringList{"0"});
    QCOMPARE(db.GetStringList("select Receipts from tb_ReceiptCount"), QStringList{"0"});
    QCOMPARE(db.GetStringList("select count(*) from tb_ReceiptNumbering"), QStringList{"0"});

    const QueryResult setting = db.GetQuery("select * from tb_PrintSetting where id = 1");
    QCOMPARE(setting.rowCount(), 1);
    QCOMPARE(setting.text(0, "ReceiptTitle"), QStringLiteral("澜 石 软 件"));
    // The bottom remark holds CR LF line breaks.
    QVERIFY(setting.text(0, "BottomRemark").contains(QStringLiteral("\r\n")));
    QCOMPARE(db.GetStringList("select Content from tb_Setting where Item = ?", {"DirectLogin"}),
             QStringList{"0"});

    const QueryResult admin = db.GetQuery("select * from tb_User where UserName = ?", {"ADMIN"});
    QCOMPARE(admin.rowCount(), 1);
    QCOMPARE(admin.text(0, "RealName"), QStringLiteral("系统管理员"));
    QCOMPARE(admin.text(0, "Power"), QStringLiteral("管理员"));
    QCOMPARE(admin.text(0, "Status"), QStringLiteral("有效"));
    QVERIFY(admin.text(0, "PWD").startsWith(QStringLiteral("$argon2id$")));
    // The seeded administrator has an empty password.
    QVERIFY(VerifyPassword(admin.text(0, "PWD"), QString()));
    // A single space is refused, so verification compares the password exactly, without trimming.
    QVERIFY(!VerifyPassword(admin.text(0, "PWD"), QStringLiteral(" ")));

    // Each reference list must have at least one seeded name, because forms list these tables for
    // the clerk to choose from.
    for (const char* table : {"tb_ProductUnit", "tb_PayUnit", "tb_PayType", "tb_Accountant", "tb_Payee",
                              "tb_Remark", "tb_Product"})
        QVERIFY2(!db.GetStringList(QStringLiteral("select Name from %1").arg(table)).isEmpty(), table);
}

void TestDatabase::exists_findsValuesWithQuotesAndIgnoresCaseWhenAsked()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    // Every message reported from here on is recorded. The final count of zero shows that none of
    // the lookups below raised an error.
    RecordingSink sink;
    QVERIFY(db.ExecInsert("insert into tb_PayUnit (Name) values (?)", {"O'Brien Trading"}));
    // The fourth argument asks for a case-insensitive match. The value is bound, not spliced into
    // the statement, so the quote in it needs no escaping.
    QVERIFY(db.Exists("tb_PayUnit", "Name", "O'Brien Trading", true));
    QVERIFY(db.Exists("tb_PayUnit", "Name", "o'brien TRADING", true));
    // When case matters, a value that differs only in letter case is not found.
    QVERIFY(!db.Exists("tb_PayUnit", "Name", "o'brien TRADING", false));
    QVERIFY(db.Exists("tb_PayUnit", "Name", "O'Brien Trading", false));
    // The lookup is equality, not a prefix search, so part of a stored name finds nothing.
    QVERIFY(!db.Exists("tb_PayUnit", "Name", "O'Brien", true));
    // Text that would change the statement's meaning if pasted into it matches no row and reports
    // nothing.
    QVERIFY(!db.Exists("tb_PayUnit", "Name", "' or '1'='1", true));
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::exists_rejectsNamesThatAreNoIdentifiers()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    // The table name contains a second statement. It is refused before anything runs: exactly one
    // report, whose first line names the function.
    QVERIFY(!db.Exists("tb_PayUnit; drop table tb_User", "Name", "x", true));
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QVERIFY(sink.messages.first().text.startsWith(QStringLiteral("函数名：Exists\r")));
    // The user table still holds its single seeded row, so nothing in the name was executed.
    QCOMPARE(db.GetStringList("select count(*) from tb_User"), QStringList{"1"});
}

void TestDatabase::receiptNumbers_areUniqueRegardlessOfCase()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"a0001"}));
    // The second number differs from the first only in letter case, and the unique rule of the
    // book refuses it. The refusal is reported once.
    QVERIFY(!db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"A0001"}));
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    // A lookup in upper case finds the number that was stored in lower case.
    QVERIFY(db.Exists("tb_ReceiptMain", "ReceiptNO", "A0001", true));
}

void TestDatabase::execSql_countsAffectedRows()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    // The seeded DirectLogin row matches, so the update reports success.
    QVERIFY(db.ExecUpdate("update tb_Setting set Content = ? where Item = ?", {"-1", "DirectLogin"}));
    // ExecUpdate and ExecDelete return false when no row matched, even though the statement itself
    // ran.
    QVERIFY(!db.ExecUpdate("update tb_Setting set Content = ? where Item = ?", {"-1", "NoSuchItem"}));
    QVERIFY(!db.ExecDelete("delete from tb_Payee where ID = ?", {-5}));
    QCOMPARE(sink.messages.size(), 0); // matching no row is no error
    // ExecCount tells "no row" from a failure.
    QCOMPARE(db.ExecCount("delete from tb_Payee where ID = ?", {-5}), 0);
    QCOMPARE(db.ExecCount("update tb_PayType set Name = Name || ?", {"!"}), 4);
    // A failure gives -1, not 0, and it is the only report of this test.
    QCOMPARE(db.ExecCount("delete from tb_Missing"), -1);
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
}

void TestDatabase::getQuery_readsByNameAndNullsAsEmpty()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    // One row of literal values: a decimal, a null, a text and an integer, each under its own
    // column name.
    const QueryResult r = db.GetQuery("select 12.5 as Price, null as Missing, 'x' as Name, 7 as n");
    QVERIFY(r.isOpen());
    QCOMPARE(r.rowCount(), 1);
    // Columns are looked up by name without regard to letter case: "price", "PRICE" and "N" all
    // find their column.
    QCOMPARE(r.toDouble(0, "price"), 12.5);
    QCOMPARE(r.text(0, "PRICE"), QStringLiteral("12.5"));
    // A null reads as empty text and as 0 when read as a number.
    QCOMPARE(r.text(0, "Missing"), QString());
    QCOMPARE(r.toDouble(0, "Missing"), 0.0);
    QCOMPARE(r.toInt(0, "N"), 7);
    // An unknown column or a row past the end reads as empty text rather than failing.
    QCOMPARE(r.text(0, "NoSuchColumn"), QString());
    QCOMPARE(r.text(5, "Name"), QString());
}

void TestDatabase::getStringList_givesFirstColumn()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    // Only the first column is returned, in ID order. The four seeded pay types come back by name.
    QCOMPARE(db.GetStringList("select Name, ID from tb_PayType order by ID"),
             (QStringList{"现金", "微信", "支付宝", "银行转账"}));
}

void TestDatabase::badStatement_isReportedOnceInThreeLines()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    const QueryResult r = db.GetQuery("select * from tb_NoSuchTable");
    // A query that fails gives a closed result with no rows, so callers that simply loop over its
    // rows see nothing.
    QVERIFY(!r.isOpen());
    QCOMPARE(r.rowCount(), 0);
    QCOMPARE(sink.messages.size(), 1);
    // A report is three lines joined by CR: the function name, the QSqlError type, and the error
    // text naming the table.
    const QStringList lines = sink.messages.first().text.split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("函数名：GetQuery"));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("异常类名：QSqlError::")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("异常信息：")));
    QVERIFY(lines.at(2).contains(QStringLiteral("tb_NoSuchTable")));

    sink.clear();
    // ExecSql reports in the same format, under its own function name.
    QVERIFY(!db.ExecSql("update tb_NoSuchTable set a = 1"));
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY(sink.messages.first().text.startsWith(QStringLiteral("函数名：ExecSql\r")));
}

void TestDatabase::transaction_failingHalfWay_leavesNothing()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    {
        // The transaction begins on construction. Leaving the scope without a commit rolls it
        // back, which the counts after the block show.
        Transaction t(db);
        QVERIFY(t.active());
        QVERIFY(
            db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values (?, ?)", {"T1", 5.0}));
        QVERIFY(
            db.ExecInsert("insert into tb_ReceiptDetail (ReceiptNO, SubTotal) values (?, ?)", {"T1", 5.0}));
        // The second header with the same number fails: the whole save must go.
        QVERIFY(
            !db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values (?, ?)", {"t1", 5.0}));
    }
    QCOMPARE(db.GetStringList("select count(*) from tb_ReceiptMain"), QStringList{"0"});
    QCOMPARE(db.GetStringList("select count(*) from tb_ReceiptDetail"), QStringList{"0"});
    // A later transaction works normally.
    Transaction again(db);
    QVERIFY(again.active());
}

void TestDatabase::transaction_committed_keepsRows()
{
    TestFolder folder;
    {
        Database db(folder.paths().databaseFile());
        QVERIFY(db.open());
        Transaction t(db);
        QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"K1"}));
        // Commit succeeds once. A second commit returns false because the transaction is no longer
        // active.
        QVERIFY(t.commit());
        QVERIFY(!t.commit());
    }
    // The row is read back through a new connection after the first one is gone, so it was written
    // to the file.
    Database reopened(folder.paths().databaseFile());
    QVERIFY(reopened.open());
    // Looked up in lower case, the number stored as "K1" is found.
    QVERIFY(reopened.Exists("tb_ReceiptMain", "ReceiptNO", "k1", true));
}

void TestDatabase::engines_data()
{
    // With qtDriverOnly set, every read goes through Qt's SQL driver. Without it, a SQLite book
    // may read straight through SQLite.
    QTest::addColumn<bool>("qtDriverOnly");
    QTest::addColumn<bool>("onServer");
    QTest::newRow("straight through SQLite") << false << false;
    QTest::newRow("through Qt's driver") << true << false;
    // PostgreSQL is read only through Qt's driver, so there is no row with the flag off on the
    // server.
    QTest::newRow("PostgreSQL through Qt's driver") << true << true;
}

void TestDatabase::statement_readsTextsNumbersAndNulls_data()
{
    engines_data();
}

void TestDatabase::statement_readsTextsNumbersAndNulls()
{
    QFETCH(bool, qtDriverOnly);
    QFETCH(bool, onServer);
    EngineBook book(onServer);
    QVERIFY2(book.ready(), qPrintable(book.error()));
    const std::unique_ptr<Database> opened = book.database();
    Database& db = *opened;
    QVERIFY2(db.open(), qPrintable(db.openError()));
    // The stored values hold a single quote, double quotes, a null Unit, and a character outside
    // the Basic Multilingual Plane that needs a surrogate pair in UTF-16. All of them must come
    // back intact.
    QVERIFY(db.ExecInsert("insert into tb_Product (Code, Name, Unit, Price, Remark) values (?, ?, ?, ?, ?)",
                          {"q'1", QStringLiteral("名 \"双\" 'x'"), QString(), 12.5, "𠀀 surrogate"}));
    db.setQtDriverOnly(qtDriverOnly);
    // Holds trivially when qtDriverOnly is set. Without it, readsDirectly() must be true, so an
    // unforced SQLite book reads directly.
    QCOMPARE(db.readsDirectly() && !qtDriverOnly, !qtDriverOnly);
    // The three conditions match the new row by its code, one seeded product by its price of 45.5
    // and another by ID 2. Ordering by ID descending puts the new row first.
    Statement select(db, "select Code, Name, Unit, Price, Remark, null, 7 from tb_Product "
                         "where Code = ? or Price = ? or ID = ? order by ID desc");
    // Each value is bound to its ? in order: a text, a double and an integer.
    QVERIFY(select.bind({"q'1", 45.5, 2}));
    QStringList texts;
    QList<double> numbers;
    while (select.next()) {
        for (int c = 0; c < 7; ++c)
            texts << select.text(c);
        // Per row: Price, the null column read as a number (0), and the literal 7.
        numbers << select.number(3) << select.number(5) << select.number(6);
        QVERIFY(select.isNull(5));
        // A null column gives an invalid QVariant, not an empty string.
        QVERIFY(!select.value(5).isValid());
        QCOMPARE(select.integer(6), 7);
    }
    // Running out of rows is not a failure.
    QVERIFY(!select.failed());
    // PostgreSQL folds the names of a statement to lower case.
    QCOMPARE(select.columnName(1), onServer ? QStringLiteral("name") : QStringLiteral("Name"));
    // Seven texts per row, in row order. Each null, the Unit and column 5 alike, reads as an empty
    // string.
    QCOMPARE(texts, (QStringList{"q'1",
                                 QStringLiteral("名 \"双\" 'x'"),
                                 "",
                                 "12.5",
                                 "𠀀 surrogate",
                                 "",
                                 "7",
                                 "CZ80",
                                 QStringLiteral("抛光砖 800×800"),
                                 QStringLiteral("件"),
                                 "78",
                                 QStringLiteral("一级品"),
                                 "",
                                 "7",
                                 "CZ60",
                                 QStringLiteral("抛光砖 600×600"),
                                 QStringLiteral("件"),
                                 "45.5",
                                 QStringLiteral("一级品"),
                                 "",
                                 "7"}));
    // For the three rows: price, the null as 0, and 7.
    QCOMPARE(numbers, (QList<double>{12.5, 0, 7, 78, 0, 7, 45.5, 0, 7}));
}

void TestDatabase::statement_preparedOnce_runsAgainWithNewValues_data()
{
    engines_data();
}

void TestDatabase::statement_preparedOnce_runsAgainWithNewValues()
{
    QFETCH(bool, qtDriverOnly);
    QFETCH(bool, onServer);
    EngineBook book(onServer);
    QVERIFY2(book.ready(), qPrintable(book.error()));
    const std::unique_ptr<Database> opened = book.database();
    Database& db = *opened;
    QVERIFY2(db.open(), qPrintable(db.openError()));
    db.setQtDriverOnly(qtDriverOnly);
    RecordingSink sink;
    // Prepared once, then bound and run again for each number.
    Statement insert(db, "insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values (?, ?)");
    for (const char* number : {"R1", "R2", "R3"}) {
        QVERIFY(insert.bind({number, 1.5}));
        QVERIFY(insert.exec());
        // changes() gives the rows affected by the last run: one per insert.
        QCOMPARE(insert.changes(), 1);
    }
    // A failing run is reported once and leaves the statement usable with the next values.
    QVERIFY(insert.bind({"r2", 1.0}));
    QVERIFY(!insert.exec());
    QVERIFY(insert.failed());
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    // A failed run of a Statement is reported under the ExecSql label.
    QVERIFY(sink.messages.at(0).text.startsWith(QStringLiteral("函数名：ExecSql\r")));
    // The same statement runs again with new values, and failed() is cleared by the successful
    // run.
    QVERIFY(insert.bind({"R4", 2.0}));
    QVERIFY(insert.exec());
    QVERIFY(!insert.failed());
    QCOMPARE(db.GetStringList("select ReceiptNO from tb_ReceiptMain order by ID"),
             (QStringList{"R1", "R2", "R3", "R4"}));

    Statement select(db, "select ReceiptNO from tb_ReceiptMain where TotalMoney = ? order by ID");
    // Each bind restarts the query with the new value. A value with no rows makes next() false at
    // once, giving an empty list.
    for (const auto& [money, expected] : {std::pair{1.5, QStringList{"R1", "R2", "R3"}},
                                          std::pair{2.0, QStringList{"R4"}}, std::pair{9.0, QStringList{}}}) {
        QVERIFY(select.bind({money}));
        QStringList found;
        while (select.next())
            found << select.text(0);
        QCOMPARE(found, expected);
    }
}

void TestDatabase::statement_kept_servesTheNextOneAndHoldsNoReadWhileItWaits_data()
{
    engines_data();
}

void TestDatabase::statement_kept_servesTheNextOneAndHoldsNoReadWhileItWaits()
{
    QFETCH(bool, qtDriverOnly);
    QFETCH(bool, onServer);
    EngineBook book(onServer);
    QVERIFY2(book.ready(), qPrintable(book.error()));
    const std::unique_ptr<Database> opened = book.database();
    Database& db = *opened;
    QVERIFY2(db.open(), qPrintable(db.openError()));
    db.setQtDriverOnly(qtDriverOnly);
    const std::unique_ptr<Database> otherOpened = book.database();
    Database& other = *otherOpened;
    QVERIFY(other.open());
    RecordingSink sink;
    const QString insertSql =
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values (?, 1)");
    const QString firstSql = QStringLiteral("select ReceiptNO from tb_ReceiptMain order by ID");
    auto insert = [&](const QString& number) {
        // A Kept statement is left with the connection when the Statement object ends. The next
        // Statement of the same text takes it instead of preparing again.
        Statement kept(db, insertSql, Statement::Reporting::Report, Statement::Preparation::Kept);
        return kept.bind({number}) && kept.exec();
    };
    auto first = [&] {
        Statement kept(db, firstSql, Statement::Reporting::Report, Statement::Preparation::Kept);
        // Reads one row and ends the Statement with a second row still unread, handing the kept
        // statement back half read.
        return kept.next() ? kept.text(0) : QStringLiteral("none");
    };
    QVERIFY(insert("R1") && insert("R2"));
    // Read one row of two and handed back: waiting on the connection, it must not keep this
    // connection's view of the file, or a receipt another connection stores stays unseen.
    QCOMPARE(first(), QStringLiteral("R1"));
    QVERIFY(other.ExecSql("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('R3', 1)"));
    QCOMPARE(db.GetStringList(firstSql), (QStringList{"R1", "R2", "R3"}));
    // The second call gives R1 again, not R2, so a statement handed back half read starts afresh
    // for its next user.
    QCOMPARE(first(), QStringLiteral("R1"));

    // A kept statement that failed is reported once and serves the next one with new values.
    QVERIFY(!insert("r2"));
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QVERIFY(insert("R4"));
    // Two of the same text at once each have their own.
    {
        // While outer is part way through its rows, first() uses a statement of the same text. It
        // gets a preparation of its own, so it reads R1 and outer goes on undisturbed to R2.
        Statement outer(db, firstSql, Statement::Reporting::Report, Statement::Preparation::Kept);
        QVERIFY(outer.next());
        QCOMPARE(first(), QStringLiteral("R1"));
        QVERIFY(outer.next());
        QCOMPARE(outer.text(0), QStringLiteral("R2"));
    }
    // Kept statements never outlive their connection: closed with one of them still in use, the
    // connection opens again and runs them afresh.
    {
        Statement inUse(db, firstSql, Statement::Reporting::Report, Statement::Preparation::Kept);
        QVERIFY(inUse.next());
        // The connection closes while inUse is still alive. inUse is then destroyed after its
        // connection has already closed.
        db.close();
    }
    QVERIFY(db.open());
    // The engine choice of the data row is set again after reopening, as after the first open.
    db.setQtDriverOnly(qtDriverOnly);
    QVERIFY(insert("R5"));
    QCOMPARE(first(), QStringLiteral("R1"));
    QCOMPARE(db.GetStringList(firstSql), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
    // Still the single report from the refused "r2". Closing and reopening raised none.
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
}

void TestDatabase::statement_badStatement_isReportedOnce_data()
{
    engines_data();
}

void TestDatabase::statement_badStatement_isReportedOnce()
{
    QFETCH(bool, qtDriverOnly);
    QFETCH(bool, onServer);
    EngineBook book(onServer);
    QVERIFY2(book.ready(), qPrintable(book.error()));
    const std::unique_ptr<Database> opened = book.database();
    Database& db = *opened;
    QVERIFY2(db.open(), qPrintable(db.openError()));
    db.setQtDriverOnly(qtDriverOnly);
    RecordingSink sink;
    // Preparing against a table that does not exist fails when the Statement is built, so failed()
    // is true before anything else.
    Statement select(db, "select Name from tb_Missing where Name = ?");
    QVERIFY(select.failed());
    // bind and next on a failed statement return false without a second report.
    QVERIFY(!select.bind({"x"}));
    QVERIFY(!select.next());
    QCOMPARE(sink.messages.size(), 1);
    // A select that cannot be prepared is reported under the GetQuery label. The error text names
    // the table in some letter case.
    QVERIFY(sink.messages.at(0).text.startsWith(QStringLiteral("函数名：GetQuery\r")));
    QVERIFY2(sink.messages.at(0).text.contains("tb_Missing", Qt::CaseInsensitive),
             qPrintable(sink.messages.at(0).text));
    // Through Qt's driver the error type is StatementError.
    if (qtDriverOnly)
        QVERIFY2(sink.messages.at(0).text.contains(QStringLiteral("异常类名：QSqlError::StatementError\r")),
                 qPrintable(sink.messages.at(0).text));
}

void TestDatabase::statement_quietRollbackWithoutTransaction_reportsNothing()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    // A rollback with no transaction open reports nothing.
    db.rollback();
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::open_folderThatCannotBeWritten_saysSo()
{
    TestFolder folder;
    const QString dataDir = folder.paths().dataDir();
    // The data folder can be read and entered but not written, while the book file itself stays
    // writable. Refusal can therefore come only from the folder: WAL mode must create its side
    // files next to the book.
    QVERIFY(QFile::setPermissions(dataDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    QVERIFY(QFile::setPermissions(folder.paths().databaseFile(), QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ReadOther | QFile::ReadGroup));
    // The guard gives the owner write access back when the test ends, early QVERIFY returns
    // included, so the folder can be removed afterwards.
    const auto restore = qScopeGuard(
        [&] { QFile::setPermissions(dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    const auto check = [&] {
        Database db(folder.paths().databaseFile());
        // Success means open was refused with the message about the folder, not opened and not
        // refused for another reason.
        return !db.open() && db.openError().startsWith(QStringLiteral("数据库所在的文件夹不能写入"));
    };
    // An effective user id of 0 is the superuser, whom permission bits do not stop. For anyone
    // else the check runs right here.
    if (::geteuid() != 0) {
        QVERIFY(check());
        return;
    }
    // The superuser writes anywhere: the clerk's view is checked from an ordinary account.
    QVERIFY(QFile::setPermissions(folder.paths().programDir(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    // RunInChild gives an empty string when the check passes and the lambda's text when it fails.
    const QString failed =
        test::RunInChild([&] { return check() ? QString() : QStringLiteral("opened, or another reason"); },
                         test::ChildAccount::Ordinary);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestDatabase::scriptStatements_keepEachTriggerWhole_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // The trigger body's semicolon is on the same line as BEGIN and must not split the trigger.
    // The table after it is a statement of its own.
    QTest::newRow("body on the trigger's line")
        << "CREATE TRIGGER a BEFORE DELETE ON t\nBEGIN SELECT RAISE(ABORT, 'no'); END;\ncreate table u (x);\n"
        << QStringList{"CREATE TRIGGER a BEFORE DELETE ON t\nBEGIN SELECT RAISE(ABORT, 'no'); END;",
                       "create table u (x);"};
    // The leading comment line is dropped and the blank line between statements is skipped. A body
    // of several inner statements stays one statement up to "end;".
    QTest::newRow("body on lines of its own")
        << "-- a comment\ncreate trigger b after insert on t begin\n  insert into u values (1);\n  "
           "insert into u values (2);\nend;\n\nCREATE TRIGGER c BEFORE UPDATE ON t\nBEGIN SELECT 1; END;\n"
        << QStringList{
               "create trigger b after insert on t begin\n  insert into u values (1);\n  insert into u "
               "values (2);\nend;",
               "CREATE TRIGGER c BEFORE UPDATE ON t\nBEGIN SELECT 1; END;"};
    // "append;" lies inside a quoted string and only ends with the letters "end". The trigger runs
    // on to the real END;.
    QTest::newRow("a word ending in end is no end")
        << "CREATE TRIGGER d AFTER DELETE ON t BEGIN\n  insert into u values ('append;');\nEND;\n"
        << QStringList{"CREATE TRIGGER d AFTER DELETE ON t BEGIN\n  insert into u values ('append;');\nEND;"};
}

void TestDatabase::scriptStatements_keepEachTriggerWhole()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QTemporaryDir dir;
    QFile file(dir.filePath("script.sql"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    // Each statement read keeps its trailing semicolon and its inner line breaks, as the data rows
    // show.
    const Result<QStringList> read = ScriptStatements(file.fileName());
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(*read, statements);
}

void TestDatabase::layout_newBookIsTheLayoutBooksHadBefore()
{
    // A book made as every program before the declaration made it: its four scripts in order.
    QTemporaryDir dir;
    const QString before = dir.filePath("before.db");
    {
        QSqlDatabase made = QSqlDatabase::addDatabase("QSQLITE", "before");
        made.setDatabaseName(before);
        QVERIFY(made.open());
        QSqlQuery q(made);
        // QSqlQuery::exec runs one statement at a time, so each script is split into statements
        // and run in order.
        for (const char* script :
             {"schema.sql", "product_search.sql", "receipt_count.sql", "receipt_numbering.sql", "seed.sql"}) {
            const Result<QStringList> statements =
                ScriptStatements(QStringLiteral(LANSHI_TEST_DATA_DIR "/layout-5/") + QLatin1String(script));
            QVERIFY2(statements.ok(), qPrintable(statements.error()));
            for (const QString& statement : *statements)
                QVERIFY2(q.exec(statement), qPrintable(statement + "\n" + q.lastError().text()));
        }
        // Both headers are set so that layoutAndRows compares them with the declared book's.
        QVERIFY(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(Database::kApplicationId)));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 5")));
        made.close();
    }
    QSqlDatabase::removeDatabase("before");
    const QString declared = dir.filePath("declared.db");
    // The declared book is built by the program's own creation path.
    QVERIFY(CreateNewDatabase(declared).ok());

    // Tables, columns, types, collations, defaults, keys, indexes, triggers and supplied rows.
    const QStringList expected = layoutAndRows(before, false);
    const QStringList made = layoutAndRows(declared, false);
    // Runs to the longer list. value(i) past the end gives an empty string, so the first extra or
    // missing line shows as a mismatch at its place.
    for (qsizetype i = 0; i < std::max(expected.size(), made.size()); ++i)
        QCOMPARE(made.value(i), expected.value(i));
    // Makes sure the comparison covered a real book, not two near-empty lists that happen to
    // agree.
    QVERIFY(expected.size() > 60);
}

void TestDatabase::layout_stepsFromTheFirstLayoutGiveTheNewBooksLayout()
{
    // A book of the first layout, brought up by the steps made from the declaration, holds what
    // a new book holds (its columns added at the end, as a new book declares them).
    QTemporaryDir dir;
    const QString old = dir.filePath("old.db");
    {
        QSqlDatabase made = QSqlDatabase::addDatabase("QSQLITE", "old");
        made.setDatabaseName(old);
        QVERIFY(made.open());
        QSqlQuery q(made);
        // The first layout's schema, then the seed rows of the later layout.
        for (const char* script : {"schema-v1.sql", "layout-5/seed.sql"}) {
            const Result<QStringList> statements =
                ScriptStatements(QStringLiteral(LANSHI_TEST_DATA_DIR "/") + QLatin1String(script));
            QVERIFY2(statements.ok(), qPrintable(statements.error()));
            for (const QString& statement : *statements)
                QVERIFY2(q.exec(statement), qPrintable(statement + "\n" + q.lastError().text()));
        }
        QVERIFY(q.exec(QStringLiteral("PRAGMA application_id = %1").arg(Database::kApplicationId)));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
        // Each step of the declaration is applied in version order, from 2 up to the current
        // version. Step n turns a book of version n-1 into version n.
        for (int version = 2; version <= Database::kSchemaVersion; ++version) {
            for (const QString& statement : layout::StepStatements(BookKind::Sqlite, version))
                QVERIFY2(q.exec(statement), qPrintable(statement + "\n" + q.lastError().text()));
        }
        // The version a program sets once every step has run.
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(Database::kSchemaVersion)));
        made.close();
    }
    QSqlDatabase::removeDatabase("old");
    const QString declared = dir.filePath("declared.db");
    QVERIFY(CreateNewDatabase(declared).ok());
    // The statements differ where ALTER TABLE wrote the added columns; the objects and rows do not.
    const auto objectsAndRows = [](const QStringList& seen) {
        QStringList kept;
        for (const QString& line : seen)
            kept << (line.startsWith(QLatin1String("table tb_ReceiptMain "))
                         ? line.section(QLatin1Char(':'), 0, 0)
                         : line);
        return kept;
    };
    QCOMPARE(objectsAndRows(layoutAndRows(old, false)), objectsAndRows(layoutAndRows(declared, false)));
    Database upgraded(old);
    QVERIFY(upgraded.open());
    const QueryResult columns = upgraded.GetQuery("select name, type, \"notnull\", dflt_value from "
                                                  "pragma_table_info('tb_ReceiptMain') order by cid");
    Database fresh(declared);
    QVERIFY(fresh.open());
    const QueryResult freshColumns = fresh.GetQuery("select name, type, \"notnull\", dflt_value from "
                                                    "pragma_table_info('tb_ReceiptMain') order by cid");
    QCOMPARE(columns.rowCount(), freshColumns.rowCount());
    for (int r = 0; r < columns.rowCount(); ++r) {
        for (int c = 0; c < 4; ++c)
            QCOMPARE(columns.text(r, c), freshColumns.text(r, c));
    }
}

void TestDatabase::serverBook_holdsTheTablesRulesAndRowsOfANewBook()
{
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    {
        // An empty database is no book: it is refused with the server named.
        Database empty(server.connection());
        // The server's database exists but holds no book. It is refused, and the message includes
        // the server as connection().shown() gives it.
        QVERIFY(!empty.open());
        QVERIFY2(empty.openError().contains(QStringLiteral("不是澜石票据助手的数据库")),
                 qPrintable(empty.openError()));
        QVERIFY(empty.openError().contains(server.connection().shown()));
    }
    QVERIFY2(server.createBook(), qPrintable(server.error()));
    // Laid out once: a second layout over it is refused and changes nothing.
    const Status again = CreateNewServerBook(server.connection());
    QVERIFY(!again);
    QVERIFY2(again.error().contains(QStringLiteral("已经有数据表")), qPrintable(again.error()));

    Database db(server.connection());
    QVERIFY2(db.open(), qPrintable(db.openError()));
    QCOMPARE(db.kind(), BookKind::Postgres);
    QStringList expectedTables;
    // PostgreSQL stores unquoted names in lower case, so the declared names are lowered before
    // comparing.
    for (const QString& table : SchemaTableNames())
        expectedTables << table.toLower();
    expectedTables.sort();
    // The backslash escapes the underscore, as in the SQLite query. current_schema() limits the
    // list to the book's own schema.
    QCOMPARE(db.GetStringList("select tablename from pg_tables where schemaname = current_schema() and "
                              "tablename like 'tb\\_%' order by tablename"),
             expectedTables);
    QStringList expectedIndexes;
    for (const QString& index : SchemaIndexNames())
        expectedIndexes << index.toLower();
    // Each declared index exists exactly once by its lowered name.
    for (const QString& index : expectedIndexes)
        QVERIFY2(db.GetStringList("select indexname from pg_indexes where indexname = ?", {index}).size() ==
                     1,
                 qPrintable(index));

    // The supplied rows, as a new SQLite book has them (the administrator's hash aside).
    TestFolder folder;
    Database file(folder.paths().databaseFile());
    QVERIFY(file.open());
    for (const QString& table : SchemaTableNames()) {
        // For tb_User the password hash column is left out; every other table is compared whole.
        const QString columns = table == QLatin1String("tb_User")
                                    ? QStringLiteral("ID, UserName, RealName, Power, Status")
                                    : QStringLiteral("*");
        const QString sql = QStringLiteral("select %1 from %2 order by 1").arg(columns, table);
        const QueryResult there = db.GetQuery(sql);
        const QueryResult here = file.GetQuery(sql);
        QCOMPARE(there.rowCount(), here.rowCount());
        QCOMPARE(there.columnCount(), here.columnCount());
        for (int r = 0; r < here.rowCount(); ++r) {
            for (int c = 0; c < here.columnCount(); ++c)
                QCOMPARE(there.text(r, c), here.text(r, c));
        }
    }
    const QueryResult admin = db.GetQuery("select PWD from tb_User where UserName = 'admin'");
    // The server's administrator also has an empty password.
    QVERIFY(VerifyPassword(admin.text(0, 0), QString()));

    // The engine's own rules: the kept count, and the log that only grows.
    RecordingSink sink;
    QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"K1"}));
    QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"K2"}));
    QVERIFY(db.ExecDelete("delete from tb_ReceiptMain where ReceiptNO = ?", {"K1"}));
    // Two inserts and one delete leave a count of 1. The server keeps the count through the book's
    // own rules, not through this code.
    QCOMPARE(db.GetStringList("select Receipts from tb_ReceiptCount"), QStringList{"1"});
    QVERIFY(db.ExecInsert("insert into tb_OperationLog (LogTime, Kind, PrevHash, Hash) values (?, ?, ?, ?)",
                          {"2026-01-01 00:00:00", "add", "start", "h1"}));
    // This row repeats "start" as its previous hash, which the first row already used, and it is
    // refused. It gives the first of the four reports.
    QVERIFY(!db.ExecInsert("insert into tb_OperationLog (LogTime, Kind, PrevHash, Hash) values (?, ?, ?, ?)",
                           {"2026-01-01 00:00:01", "add", "start", "h2"}));
    // A negative ExecCount is a failure. Update, delete and truncate of the log are each refused
    // and reported.
    QVERIFY(db.ExecCount("update tb_OperationLog set Details = 'x'") < 0);
    QVERIFY(db.ExecCount("delete from tb_OperationLog") < 0);
    QVERIFY(db.ExecCount("truncate tb_OperationLog") < 0);
    QCOMPARE(db.GetStringList("select Hash from tb_OperationLog"), QStringList{"h1"});
    QCOMPARE(sink.count(MessageSink::Kind::Report), 4);
    // Reports 2 to 4 give the reasons: the log can only be added to, not modified (for the update)
    // and not deleted (for delete and truncate).
    QVERIFY(sink.messages.at(1).text.contains(QStringLiteral("操作日志只能添加，不能修改")));
    QVERIFY(sink.messages.at(2).text.contains(QStringLiteral("操作日志只能添加，不能删除")));
    QVERIFY(sink.messages.at(3).text.contains(QStringLiteral("操作日志只能添加，不能删除")));

    // A transaction that fails half way leaves nothing on the server either.
    {
        // The row T1 goes in, then "t1" clashes with it ignoring case. Leaving the block rolls
        // both back.
        Transaction t(db);
        QVERIFY(t.active());
        QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"T1"}));
        QVERIFY(!db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"t1"}));
    }
    QVERIFY(!db.Exists("tb_ReceiptMain", "ReceiptNO", "T1", true));
    // The count is still 1, so the change the count rule made for T1 was rolled back along with
    // it.
    QCOMPARE(db.GetStringList("select Receipts from tb_ReceiptCount"), QStringList{"1"});
}

void TestDatabase::serverBook_storesAndReadsAReceipt_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("SQLite") << false;
    QTest::newRow("PostgreSQL") << true;
}

void TestDatabase::serverBook_storesAndReadsAReceipt()
{
    QFETCH(bool, onServer);
    EngineBook book(onServer);
    QVERIFY2(book.ready(), qPrintable(book.error()));
    const std::unique_ptr<Database> opened = book.database();
    Database& db = *opened;
    QVERIFY2(db.open(), qPrintable(db.openError()));
    RecordingSink sink;
    // A folder without a book, used only for its settings file.
    TestFolder settings(false);
    // The number the settings build (prefix A, the date, begin number 0000001) is taken already,
    // in other letters: the receipt is stored under the next free one, in one transaction with
    // its lines, the begin number moved on and its log entry.
    QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values (?, ?, 1)",
                          {"a2601010000001", "2026-01-01 08:00:00"}));
    // The numbering reads the prefix and begin number from the settings, for the given day.
    const ReceiptNumbering numbering{settings.config(), QDate(2026, 1, 1)};
    ReceiptEntryHeader entry;
    entry.receiptNO = QStringLiteral("A2601010000001");
    entry.date = QDate(2026, 1, 1);
    entry.time = QTime(9, 30);
    entry.payUnit = QStringLiteral("O'Brien 建材");
    entry.payType = QStringLiteral("现金");
    entry.totalText = QStringLiteral("211.00");
    entry.totalBigText = QStringLiteral("贰佰壹拾壹元整");
    EntryLines lines;
    // Each line holds product, unit, quantity, price, subtotal and remark: 2 × 45.5 = 91.00 and
    // 1.5 × 80 = 120.00, together 211.00.
    lines[0] = {QStringLiteral("抛光砖 600×600"), QStringLiteral("件"), "2", "45.5", "91.00", {}};
    lines[1] = {QStringLiteral("安装服务"), QStringLiteral("小时"), "1.5", "80", "120.00",
                QStringLiteral("上门")};
    const LogActor actor{QStringLiteral("admin"), QDateTime(QDate(2026, 1, 1), QTime(9, 31))};
    // The entry's number is taken, ignoring case. AddReceipt moves to begin number 0000002, stores
    // under that, and sets numberReplaced so the clerk can be told.
    const Result<SavedReceipt> saved = AddReceipt(db, numbering, entry, lines, actor);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QVERIFY(saved->numberReplaced);
    QCOMPARE(saved->header.receiptNO, QStringLiteral("A2601010000002"));
    QVERIFY(!saved->advanceFailure);
    // The book's begin number now stands one past the number used. valueOr({}) turns a failed read
    // into an empty string, so the comparison fails visibly.
    QCOMPARE(ReadReceiptBeginNum(&db, settings.config()).valueOr({}), QStringLiteral("0000003"));

    // Looked up in lower case, the receipt comes back with the number in the case it was stored
    // in.
    const Result<StoredReceipt> loaded = LoadReceipt(db, QStringLiteral("a2601010000002"));
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
    QCOMPARE(loaded->header.receiptNO, QStringLiteral("A2601010000002"));
    QCOMPARE(loaded->header.payUnit, entry.payUnit);
    // The 211.00 total text is stored as the number 211.
    QCOMPARE(loaded->header.totalMoney, 211.0);
    QCOMPARE(loaded->date, QDate(2026, 1, 1));
    QCOMPARE(loaded->time, QTime(9, 30));
    // Both lines come back, numbered from 1, with their quantities and remarks.
    QCOMPARE(loaded->lines.size(), size_t(2));
    QCOMPARE(loaded->lines[0].index, 1);
    QCOMPARE(loaded->lines[0].product, QStringLiteral("抛光砖 600×600"));
    QCOMPARE(loaded->lines[0].price, 45.5);
    QCOMPARE(loaded->lines[1].num, 1.5);
    QCOMPARE(loaded->lines[1].remark, QStringLiteral("上门"));
    // Two receipts: the one inserted directly and the one saved.
    QCOMPARE(db.GetStringList("select Receipts from tb_ReceiptCount"), QStringList{"2"});

    // A backup is a copy of the book's file, or pg_dump's archive of the book on the server; either
    // is logged.
    QTemporaryDir backups;
    // The backup takes the book, the target folder, a moment and the actor, who is logged with it.
    const Result<QString> backup = BackupDatabase(db, backups.path(), actor.moment, {}, actor);
    QVERIFY2(backup.ok(), qPrintable(backup.error()));
    QVERIFY(QFileInfo(*backup).size() > 0);
    // The extension tells the two kinds of backup apart.
    QCOMPARE(QFileInfo(*backup).suffix(), onServer ? QStringLiteral("pgdump") : QStringLiteral("bak"));

    // The log's chain is written and checked on the server as in a file.
    QVERIFY(
        AppendLog(db, {LogKind::Print, actor, saved->header.receiptNO, QStringLiteral("打印机：测试")}).ok());
    const Result<LogChainCheck> chain = VerifyLogChain(db);
    QVERIFY(chain.ok());
    // Three entries: the save, the backup and the print. The chain links them unbroken on both
    // engines.
    QCOMPARE(chain->rows, 3);
    QVERIFY2(chain->intact(), qPrintable(chain->text()));

    // Deleted by its lower-case number: the header and its lines go, and the count returns to 1.
    QVERIFY(DeleteReceipt(db, QStringLiteral("a2601010000002")).ok());
    QCOMPARE(ReceiptExists(db, saved->header.receiptNO).valueOr(true), false);
    QCOMPARE(db.GetStringList("select count(*) from tb_ReceiptDetail"), QStringList{"0"});
    QCOMPARE(db.GetStringList("select Receipts from tb_ReceiptCount"), QStringList{"1"});
    // The whole flow on either engine reported nothing.
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::serverBook_cannotBeReached_saysWhichServerAndWhy_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("sslMode");
    QTest::addColumn<QString>("why");
    // The cluster file gives the socket and port of the tests' own server.
    const QString cluster = ServerDatabase::clusterFile();
    const QString socket = ReadIniString("Server", "Socket", {}, cluster);
    const int port = ReadIniInteger("Server", "Port", 0, cluster);
    // Port 1 of the loopback address: nothing listens there.
    QTest::newRow("nothing listens") << "127.0.0.1" << 1 << "lanshi"
                                     << "disable"
                                     << "没有在这个地址和端口上接受连接";
    // Reached over the server's socket, but the database asked for does not exist there.
    QTest::newRow("no such database") << socket << port << "no_such_book"
                                      << "disable"
                                      << "没有这个数据库";
    // Encryption is required, but the loopback server offers none.
    QTest::newRow("encryption asked, the server has none") << "127.0.0.1" << port << "postgres"
                                                           << "require"
                                                           << "加密连接";
    // Names under the .invalid domain are reserved never to resolve, so the host lookup fails.
    QTest::newRow("no such host") << "no-such-host.invalid" << 5432 << "lanshi"
                                  << "disable"
                                  << "找不到这个服务器";
    // A value carrying a second key is no libpq SSL mode. The refusal names the SslMode setting
    // rather than passing the text into the connection string.
    QTest::newRow("sslmode libpq does not know") << "127.0.0.1" << port << "postgres"
                                                 << "require host=x"
                                                 << "SslMode";
}

void TestDatabase::serverBook_cannotBeReached_saysWhichServerAndWhy()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, sslMode);
    QFETCH(QString, why);
    ServerConnection server;
    server.host = host;
    server.port = port;
    server.database = database;
    server.user = QStringLiteral("lanshi");
    server.sslMode = sslMode;
    Database db(server);
    // Every case fails on open and leaves the object closed.
    QVERIFY(!db.open());
    QVERIFY(!db.isOpen());
    // Every message starts by naming the server as shown() gives it, then goes on with the reason
    // the data row expects.
    QVERIFY2(db.openError().startsWith(QStringLiteral("无法连接数据库服务器 %1：").arg(server.shown())),
             qPrintable(db.openError()));
    QVERIFY2(db.openError().contains(why), qPrintable(db.openError()));
}

void TestDatabase::serverBook_lostConnection_theNextActionConnectsAgain()
{
    // The server ends the program's connection, as a restart of the server does: while the book
    // stands idle, and in the middle of a save.
    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QVERIFY2(server.createBook(), qPrintable(server.error()));
    Database db(server.connection());
    QVERIFY2(db.open(), qPrintable(db.openError()));
    Database other(server.connection());
    QVERIFY2(other.open(), qPrintable(other.openError()));
    RecordingSink sink;
    TestFolder settings(false);
    const ReceiptNumbering numbering{settings.config(), QDate(2026, 1, 1)};
    auto entry = [](const QString& number) {
        ReceiptEntryHeader header;
        header.receiptNO = number;
        header.date = QDate(2026, 1, 1);
        header.time = QTime(9, 30);
        header.totalText = QStringLiteral("3.00");
        return header;
    };
    EntryLines lines;
    lines[0] = {QStringLiteral("瓷砖"), QStringLiteral("件"), "1", "1", "1.00", {}};
    lines[1] = {QStringLiteral("断线"), QStringLiteral("件"), "1", "2", "2.00", {}};
    // Reads the backend process id of the given connection and has the other connection end it.
    // pg_terminate_backend answers "true" when it did.
    auto endConnectionOf = [&](const Database& book) {
        const qint64 pid = book.GetQuery(QStringLiteral("select pg_backend_pid()")).value(0, 0).toLongLong();
        QVERIFY(pid > 0);
        QCOMPARE(other.GetStringList(QStringLiteral("select pg_terminate_backend(?)"), {pid}),
                 QStringList{QStringLiteral("true")});
    };

    // Idle: the save finds the connection gone, connects again and stores, without a word.
    endConnectionOf(db);
    // The overload without an actor stores the receipt after reconnecting, and no message reaches
    // the clerk.
    const Result<SavedReceipt> first = AddReceipt(db, numbering, entry(QStringLiteral("A1")), lines);
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QCOMPARE(sink.messages.size(), 0);

    // During a save: the connection ends when the second line is written. The clerk is told,
    // nothing of the receipt is stored, and the next save connects again and stores it whole.
    QVERIFY(other.ExecCount(QStringLiteral(
                "create function tr_end_connection() returns trigger language plpgsql as $$ begin "
                "if new.product = '断线' then perform pg_terminate_backend(pg_backend_pid()); end if; "
                "return new; end $$")) >= 0);
    QVERIFY(
        other.ExecCount(QStringLiteral("create trigger tr_end_connection before insert on tb_ReceiptDetail "
                                       "for each row execute function tr_end_connection()")) >= 0);
    const Result<SavedReceipt> lost = AddReceipt(db, numbering, entry(QStringLiteral("A2")), lines);
    // The failure is a database failure. Its text tells the clerk that the receipt was not saved
    // and that what was entered is still there.
    QCOMPARE(lost.failure().kind, Failure::Kind::Database);
    QCOMPARE(lost.error(), QStringLiteral("收据没有保存，已输入的内容仍然保留。"));
    QVERIFY(sink.count(MessageSink::Kind::Report) >= 1);
    // Only A1 and its two lines are on the server. Nothing of A2 was stored.
    QCOMPARE(other.GetStringList(QStringLiteral("select ReceiptNO from tb_ReceiptMain")), QStringList{"A1"});
    QCOMPARE(other.GetStringList(QStringLiteral("select count(*) from tb_ReceiptDetail")), QStringList{"2"});
    QVERIFY(other.ExecCount(QStringLiteral("drop trigger tr_end_connection on tb_ReceiptDetail")) >= 0);
    // The reports made so far are counted, so the retry can be shown to add none.
    const int reports = sink.count(MessageSink::Kind::Report);
    // With the trigger dropped, the same entry is saved again under A2, whole, with both lines.
    const Result<SavedReceipt> again = AddReceipt(db, numbering, entry(QStringLiteral("A2")), lines);
    QVERIFY2(again.ok(), qPrintable(again.error()));
    QCOMPARE(again->header.receiptNO, QStringLiteral("A2"));
    QCOMPARE(
        other.GetStringList(QStringLiteral("select count(*) from tb_ReceiptDetail where ReceiptNO = 'A2'")),
        QStringList{"2"});
    QCOMPARE(sink.count(MessageSink::Kind::Report), reports);

    // At the commit: the server ends the connection before the receipt is in. Looked up once
    // connected again, it is not there: the clerk is told it is not saved, and it is not.
    QVERIFY(other.ExecCount(QStringLiteral(
                "create function tr_end_at_commit() returns trigger language plpgsql as $$ begin "
                "perform pg_terminate_backend(pg_backend_pid()); return null; end $$")) >= 0);
    // A deferred constraint trigger fires at commit, so the connection ends after every insert of
    // the save has succeeded.
    QVERIFY(other.ExecCount(QStringLiteral(
                "create constraint trigger tr_end_at_commit after insert on tb_ReceiptMain "
                "deferrable initially deferred for each row execute function tr_end_at_commit()")) >= 0);
    const Result<SavedReceipt> atCommit = AddReceipt(db, numbering, entry(QStringLiteral("A3")), lines);
    QCOMPARE(atCommit.failure().kind, Failure::Kind::Database);
    QCOMPARE(atCommit.error(), QStringLiteral("收据没有保存，已输入的内容仍然保留。"));
    // Checked from the other connection, A3 is not on the server, matching what the clerk was
    // told.
    QCOMPARE(
        other.GetStringList(QStringLiteral("select count(*) from tb_ReceiptMain where ReceiptNO = 'A3'")),
        QStringList{"0"});
    QVERIFY(other.ExecCount(QStringLiteral("drop trigger tr_end_at_commit on tb_ReceiptMain")) >= 0);
    // The next try stores A3, giving three receipts.
    QVERIFY(AddReceipt(db, numbering, entry(QStringLiteral("A3")), lines).ok());
    QCOMPARE(other.GetStringList(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringList{"3"});
}

void TestDatabase::bookCopy_fileToServerAndBack_keepsEveryRow()
{
    RecordingSink sink;
    TestFolder folder;
    Database file(folder.paths().databaseFile());
    QVERIFY(file.open());
    const ReceiptNumbering numbering{folder.config(), QDate(2026, 1, 1)};
    const LogActor actor{QStringLiteral("admin"), QDateTime(QDate(2026, 1, 1), QTime(9, 0))};
    // Saves a one-line receipt through AddReceipt, so numbering, count and log run as in the
    // program. The line is 2.5 × 5 = 12.50.
    auto add = [&](const Database& db, const QString& number, const QString& product) {
        ReceiptEntryHeader header;
        header.receiptNO = number;
        header.date = QDate(2026, 1, 1);
        header.time = QTime(10, 0);
        header.payUnit = QStringLiteral("O'Brien 建材");
        header.totalText = QStringLiteral("12.50");
        EntryLines lines;
        lines[0] = {product, QStringLiteral("件"), "2.5", "5", "12.50", QStringLiteral("备注")};
        return AddReceipt(db, numbering, header, lines, actor);
    };
    for (const QString& number : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")})
        QVERIFY(add(file, number, QStringLiteral("抛光砖")).ok());
    // The print title is changed so the copy is shown to carry edited settings, not just seeded
    // ones.
    QVERIFY(file.ExecSql(QStringLiteral("update tb_PrintSetting set ReceiptTitle = ? where ID = 1"),
                         {QStringLiteral("澜石建材")}));

    ServerDatabase server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QVERIFY2(server.createBook(), qPrintable(server.error()));
    Database onServer(server.connection());
    QVERIFY2(onServer.open(), qPrintable(onServer.openError()));
    // Copies every row of the file book into the empty server book. On failure the first report is
    // printed with the error.
    const Result<BookCopyReport> there = CopyBook(file, onServer);
    QVERIFY2(there.ok(),
             qPrintable(there.error() + (sink.messages.isEmpty() ? QString() : sink.messages.front().text)));
    // More rows than the three receipts are copied: their lines, the log and the other tables
    // count too.
    QVERIFY(there->rows > 3);
    // "a2" in lower case finds the receipt on both books, and the two agree in ID and every
    // checked field.
    for (const QString& number : {QStringLiteral("A1"), QStringLiteral("a2"), QStringLiteral("A3")}) {
        const Result<StoredReceipt> a = LoadReceipt(file, number);
        const Result<StoredReceipt> b = LoadReceipt(onServer, number);
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(b->header.id, a->header.id);
        QCOMPARE(b->header.payUnit, a->header.payUnit);
        QCOMPARE(b->header.totalMoney, a->header.totalMoney);
        QCOMPARE(b->lines.size(), a->lines.size());
        QCOMPARE(b->lines[0].product, a->lines[0].product);
        QCOMPARE(b->lines[0].num, a->lines[0].num);
        QCOMPARE(b->lines[0].remark, a->lines[0].remark);
    }
    // The server book's count is the copied count, 3, not one it kept for itself.
    QCOMPARE(onServer.GetStringList(QStringLiteral("select Receipts from tb_ReceiptCount")),
             QStringList{"3"});
    QCOMPARE(onServer.GetStringList(QStringLiteral("select ReceiptTitle from tb_PrintSetting where ID = 1")),
             QStringList{QStringLiteral("澜石建材")});
    QCOMPARE(onServer.GetStringList(QStringLiteral("select UserName from tb_User")),
             file.GetStringList(QStringLiteral("select UserName from tb_User")));
    const Result<LogChainCheck> chain = VerifyLogChain(onServer);
    QVERIFY(chain.ok());
    // The three log entries of the saves come across with their chain unbroken.
    QCOMPARE(chain->rows, 3);
    QVERIFY2(chain->intact(), qPrintable(chain->text()));

    // The book goes on on the server: the next receipt and its lines are numbered after the copied
    // ones, and its log entry joins the chain.
    const Result<SavedReceipt> next = add(onServer, QStringLiteral("A4"), QStringLiteral("踢脚线"));
    QVERIFY2(next.ok(), qPrintable(next.error()));
    // A4's ID is above the largest copied ID, so the server's numbering was moved past the copied
    // rows.
    QVERIFY(LoadReceipt(onServer, QStringLiteral("A4"))->header.id >
            LoadReceipt(file, QStringLiteral("A3"))->header.id);
    QVERIFY(VerifyLogChain(onServer)->intact());

    // A book that holds receipts is never a copy's target.
    QCOMPARE(CopyBook(file, onServer).failure().kind, Failure::Kind::Refused);
    QCOMPARE(onServer.GetStringList(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringList{"4"});

    // And back into a new file.
    QTemporaryDir back;
    const QString backFile = QDir(back.path()).filePath(QStringLiteral("Data.db"));
    // The target file is created fresh so that it holds no receipts.
    QVERIFY(CreateNewDatabase(backFile).ok());
    Database again(backFile);
    QVERIFY(again.open());
    const Result<BookCopyReport> home = CopyBook(onServer, again);
    QVERIFY2(home.ok(), qPrintable(home.error()));
    // All four receipts come back in ID order, with count 4 and an intact chain.
    QCOMPARE(again.GetStringList(QStringLiteral("select ReceiptNO from tb_ReceiptMain order by ID")),
             (QStringList{"A1", "A2", "A3", "A4"}));
    QCOMPARE(again.GetStringList(QStringLiteral("select Receipts from tb_ReceiptCount")), QStringList{"4"});
    QVERIFY(VerifyLogChain(again)->intact());
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::serverBook_settingsNameTheServerButNoPassword()
{
    TestFolder folder;
    const QString ini = folder.config();
    // Settings with no book kind mean SQLite.
    QCOMPARE(ReadBookKind(ini), BookKind::Sqlite);
    QVERIFY(WriteIniString("Database", "Kind", "PostgreSQL", ini));
    QVERIFY(WriteIniString("postgresql", "Host", "db.example", ini));
    QVERIFY(WriteIniString("postgresql", "Database", "lanshi", ini));
    QVERIFY(WriteIniString("postgresql", "UserID", "counter2", ini));
    QCOMPARE(ReadBookKind(ini), BookKind::Postgres);
    Result<ServerConnection> read = ReadServerConnection(ini);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(read->host, QStringLiteral("db.example"));
    // Port 5432 and SSL mode prefer are used when the settings leave them out.
    QCOMPARE(read->port, 5432);
    QCOMPARE(read->user, QStringLiteral("counter2"));
    QCOMPARE(read->sslMode, QStringLiteral("prefer"));
    // connectOptions() gives a semicolon-separated list that begins with the SSL mode.
    QCOMPARE(read->connectOptions().valueOr({}).split(';').first(), QStringLiteral("sslmode=prefer"));
    // A password written into the settings is never read: libpq takes it from ~/.pgpass.
    QVERIFY(WriteIniString("postgresql", "Password", "secret", ini));
    QVERIFY(WriteIniString("postgresql", "SslMode", "verify-full", ini));
    read = ReadServerConnection(ini);
    QVERIFY(!read->connectOptions().valueOr({}).contains("secret"));
    QVERIFY(read->connectOptions().valueOr({}).contains("sslmode=verify-full"));
    // A port that is not a whole number makes the settings unusable.
    QVERIFY(WriteIniString("postgresql", "Port", "54x", ini));
    QVERIFY(!ReadServerConnection(ini).ok());
    QVERIFY(WriteIniString("postgresql", "Port", "6543", ini));
    // So does an empty database name, even with a good port.
    QVERIFY(WriteIniString("postgresql", "Database", "", ini));
    QVERIFY(!ReadServerConnection(ini).ok());

    // Settings that cannot be used are said when the book is opened.
    const std::unique_ptr<Database> unusable = Database::OfSettings(folder.paths());
    QCOMPARE(unusable->kind(), BookKind::Postgres);
    QVERIFY(!unusable->open());
    QVERIFY2(unusable->openError().contains(QStringLiteral("数据库名")), qPrintable(unusable->openError()));

    // The settings of the tests' server over its loopback port open its book.
    ServerDatabase server;
    QVERIFY2(server.isValid() && server.createBook(), qPrintable(server.error()));
    // The same server's connection, over its loopback TCP port.
    const ServerConnection tcp = server.overTcp();
    QVERIFY(WriteIniString("postgresql", "Host", tcp.host, ini));
    QVERIFY(WriteIniInteger("postgresql", "Port", tcp.port, ini));
    QVERIFY(WriteIniString("postgresql", "Database", tcp.database, ini));
    QVERIFY(WriteIniString("postgresql", "UserID", tcp.user, ini));
    QVERIFY(WriteIniString("postgresql", "SslMode", "disable", ini));
    const std::unique_ptr<Database> db = Database::OfSettings(folder.paths());
    QVERIFY2(db->open(), qPrintable(db->openError()));
    // The program sets its application name on every server connection.
    QCOMPARE(db->GetStringList("select current_setting('application_name')"), QStringList{"lanshi-receipt"});
    // The server reports the port the settings named, so the TCP settings were the ones used.
    QCOMPARE(db->GetStringList("select inet_server_port()::text"), QStringList{QString::number(tcp.port)});
    QCOMPARE(db->GetStringList("select ReceiptTitle from tb_PrintSetting"),
             QStringList{QStringLiteral("澜 石 软 件")});
}

void TestDatabase::dialect_upsertPagesAndDatesAlikeOnBothEngines_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("SQLite") << false;
    QTest::newRow("PostgreSQL") << true;
}

void TestDatabase::dialect_upsertPagesAndDatesAlikeOnBothEngines()
{
    QFETCH(bool, onServer);
    EngineBook book(onServer);
    QVERIFY2(book.ready(), qPrintable(book.error()));
    const std::unique_ptr<Database> opened = book.database();
    Database& db = *opened;
    QVERIFY2(db.open(), qPrintable(db.openError()));
    RecordingSink sink;
    const SqlDialect& dialect = db.dialect();
    QCOMPARE(dialect.kind(), onServer ? BookKind::Postgres : BookKind::Sqlite);

    // Upsert: a key in another letter case is the same row; a new key is a new row.
    const QString upsert = dialect.upsert("tb_Setting", "Item", {"Item", "Content"});
    QVERIFY(db.ExecSql(upsert, {"directlogin", "1"}));
    QVERIFY(db.ExecSql(upsert, {"NewKey", "x"}));
    QVERIFY(db.ExecSql(upsert, {"NEWKEY", "y"}));
    QCOMPARE(db.GetStringList("select Item || '=' || Content from tb_Setting order by Item"),
             (QStringList{"DirectLogin=1", "NewKey=y"}));
    // A whole-number key is compared as it is.
    const QString numbering = dialect.upsert("tb_ReceiptNumbering", "ID", {"ID", "BeginNum"});
    QVERIFY(db.ExecSql(numbering, {1, "0000007"}));
    QVERIFY(db.ExecSql(numbering, {1, "0000008"}));
    QCOMPARE(db.GetStringList("select BeginNum from tb_ReceiptNumbering"), QStringList{"0000008"});

    // Paging and the parts of a stored date.
    for (const char* date :
         {"2025-12-31 23:59:59", "2026-01-01 00:00:00", "2026-01-15 08:00:00", "2026-02-01 12:00:00"})
        QVERIFY(
            db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values (?, ?, 1)",
                          {QStringLiteral("N") + QLatin1String(date), QLatin1String(date)}));
    // page() takes the row count and then the offset: {2, 1} skips the first of the four rows and
    // gives the next two.
    QCOMPARE(
        db.GetStringList("select ReceiptDate from tb_ReceiptMain order by ID" + SqlDialect::page(), {2, 1}),
        (QStringList{"2026-01-01 00:00:00", "2026-01-15 08:00:00"}));
    for (const auto& [part, expected] :
         {std::pair{SqlDialect::DatePart::Year, QStringList{"2025:1", "2026:3"}},
          std::pair{SqlDialect::DatePart::Month, QStringList{"2025-12:1", "2026-01:2", "2026-02:1"}},
          std::pair{SqlDialect::DatePart::Day,
                    QStringList{"2025-12-31:1", "2026-01-01:1", "2026-01-15:1", "2026-02-01:1"}}}) {
        // datePart gives a text expression of the stored date's year, month or day. It serves the
        // group, the order and the concatenation alike, and both engines must give the same key
        // texts.
        const QString key = dialect.datePart("ReceiptDate", part);
        QCOMPARE(
            db.GetStringList(QStringLiteral("select %1 || ':' || count(*) from tb_ReceiptMain group by %1 "
                                            "order by %1")
                                 .arg(key)),
            expected);
    }

    // Starting with a text, "%" and "_" in it being characters, letters A-Z in either case.
    QVERIFY(db.ExecInsert("insert into tb_PayUnit (Name) values (?), (?), (?)", {"Ab_1", "AbX1", "ab%2"}));
    // "AB_" matches "Ab_1" but not "AbX1", because the underscore is taken as a character.
    QCOMPARE(db.GetStringList(QStringLiteral("select Name from tb_PayUnit where %1 order by ID")
                                  .arg(dialect.likeIgnoringCase("Name")),
                              {SqlDialect::LikeStartingWith("AB_")}),
             QStringList{"Ab_1"});
    // "aB" matches all three names, whatever their case.
    QCOMPARE(db.GetStringList(QStringLiteral("select Name from tb_PayUnit where %1 order by ID")
                                  .arg(dialect.likeIgnoringCase("Name")),
                              {SqlDialect::LikeStartingWith("aB")}),
             (QStringList{"Ab_1", "AbX1", "ab%2"}));
    // Case is folded for ordering, so "ab%2", "ab_1" and "abx1" sort by their third character: %
    // comes before _, which comes before x.
    QCOMPARE(db.GetStringList(QStringLiteral("select Name from tb_PayUnit where Name like ? order by %1, ID")
                                  .arg(dialect.orderIgnoringCase("Name")),
                              {"%b%"}),
             (QStringList{"ab%2", "Ab_1", "AbX1"}));
    // equalsExactly keeps case, so a lower-case "n" does not find the number stored with "N".
    QCOMPARE(db.GetStringList(QStringLiteral("select count(*) from tb_ReceiptMain where %1")
                                  .arg(dialect.equalsExactly("ReceiptNO")),
                              {"n2026-01-01 00:00:00"}),
             QStringList{"0"});
    // "aB_1" pairs with "Ab_1" ignoring case. The ID condition stops a row from pairing with
    // itself and keeps only one order of each pair.
    QVERIFY(db.ExecInsert("insert into tb_PayUnit (Name) values (?)", {"aB_1"}));
    QCOMPARE(
        db.GetStringList(QStringLiteral("select a.Name || '=' || b.Name from tb_PayUnit a join tb_PayUnit b "
                                        "on %1 and a.ID < b.ID")
                             .arg(dialect.columnsEqualIgnoringCase("a.Name", "b.Name"))),
        QStringList{"Ab_1=aB_1"});
    // character(31) is the unit separator. Both engines build the same three-character text.
    QCOMPARE(db.GetStringList(QStringLiteral("select 'a' || %1 || 'b'").arg(dialect.character(31))),
             QStringList{QStringLiteral("a\x1f"
                                        "b")});
    // The statements of the layout version and the table count give the same answer on both
    // engines.
    QCOMPARE(db.GetStringList(dialect.readLayoutVersion()),
             QStringList{QString::number(Database::kSchemaVersion)});
    QCOMPARE(db.GetStringList(dialect.countTables(), {"tb_OperationLog"}), QStringList{"1"});
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::statistics_answerAlikeOnBothEngines()
{
    // The same receipts on both engines; a paying unit asked in other letters, a date range, and
    // each grouping: the tables must read alike.
    QStringList seen[2];
    for (const bool onServer : {false, true}) {
        EngineBook book(onServer);
        QVERIFY2(book.ready(), qPrintable(book.error()));
        const std::unique_ptr<Database> db = book.database();
        QVERIFY2(db->open(), qPrintable(db->openError()));
        RecordingSink sink;
        // The pay unit is written in three letter cases. One receipt is voided, one has another
        // unit, and one lies past the range's end.
        const struct {
            const char* number;
            const char* date;
            const char* payUnit;
            double total;
            int voided;
        } receipts[] = {{"A1", "2026-01-05 10:00:00", "O'Brien 建材", 91.5, 0},
                        {"A2", "2026-01-31 23:59:59", "o'brien 建材", 120, 0},
                        {"A3", "2026-02-01 00:00:00", "O'BRIEN 建材", 45.5, 0},
                        {"A4", "2026-02-02 09:00:00", "O'Brien 建材", 10, 1},
                        {"A5", "2026-02-03 09:00:00", "Other", 7, 0},
                        {"A6", "2026-03-01 00:00:00", "O'Brien 建材", 5, 0}};
        for (const auto& r : receipts) {
            QVERIFY(db->ExecInsert(
                "insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney, Voided) "
                "values (?, ?, ?, ?, ?)",
                {r.number, r.date, QString::fromUtf8(r.payUnit), r.total, r.voided}));
            // Each line is stored under the lower-cased receipt number. Its product is "Tile" or
            // "tile" depending on whether the total is over 50.
            QVERIFY(db->ExecInsert(
                "insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, Num, "
                "SubTotal) values (1, ?, ?, ?, ?, 1, ?)",
                {QString::fromLatin1(r.number).toLower(), r.total > 50 ? "Tile" : "tile",
                 QStringLiteral("件"), r.total, r.total}));
        }
        StatConditions conditions;
        // All conditions are turned off first, so only the date range and the pay unit filter.
        for (int c = 0; c < kStatConditionCount; ++c)
            conditions.setOn(StatCondition(c), false);
        conditions.setOn(StatCondition::ReceiptDate, true);
        conditions.setOn(StatCondition::PayUnit, true);
        conditions.begin = QDate(2026, 1, 1);
        conditions.end = QDate(2026, 2, 28);
        conditions.payUnit = QStringLiteral("o'brien 建材");
        // Turns a table into lines of cells joined by "|", ending with its count of voided
        // receipts. A failure becomes one line, so the comparison still shows it.
        const auto dump = [](const Result<StatTable>& table) {
            if (!table)
                return QStringList{QStringLiteral("failed: ") + table.error()};
            QStringList rows;
            for (int r = 0; r < table->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columnCount(); ++c)
                    cells << table->text(r, c);
                rows << cells.join(QLatin1Char('|'));
            }
            rows << QStringLiteral("voided %1").arg(table->voidedReceipts());
            return rows;
        };
        for (const ReceiptGrouping grouping : {ReceiptGrouping::PerReceipt, ReceiptGrouping::PerDay,
                                               ReceiptGrouping::PerMonth, ReceiptGrouping::PerPayUnit})
            seen[onServer] << dump(ReceiptStatistics(*db, conditions, grouping));
        seen[onServer] << dump(SaleStatistics(*db, conditions));
        QCOMPARE(sink.messages.size(), 0);
    }
    // Each grouping and the sale table read the same on both engines.
    QCOMPARE(seen[1], seen[0]);
    // Three receipts of the unit in the range count, one voided apart: the rows are not empty.
    QVERIFY2(seen[0].join('\n').contains(QStringLiteral("2026-01")), qPrintable(seen[0].join('\n')));
    QVERIFY(seen[0].join('\n').contains(QStringLiteral("voided 1")));
    QVERIFY(!seen[0].join('\n').contains(QStringLiteral("Other")));
}

void TestDatabase::serverBook_workerReadsOnAConnectionOfItsOwnThatOnlyReads()
{
    ServerDatabase server;
    QVERIFY2(server.isValid() && server.createBook(), qPrintable(server.error()));
    Database db(server.connection());
    QVERIFY2(db.open(), qPrintable(db.openError()));
    RecordingSink sink;
    QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) values (?, ?, ?)",
                          {"W1", "2026-01-02 10:00:00", 12.5}));
    StatConditions conditions;
    for (int c = 0; c < kStatConditionCount; ++c)
        conditions.setOn(StatCondition(c), false);
    bool wrote = true;
    // StatRun opens a connection of its own to the address and passes it to the lambda. The
    // worker's try to delete is refused, and the statistics are read on the same connection.
    const StatRun run(db.address(), [&](const Database& worker) -> Result<StatTable> {
        wrote = worker.ExecCount("delete from tb_PayUnit") >= 0;
        return ReceiptStatistics(worker, conditions, ReceiptGrouping::PerReceipt);
    });
    const Result<StatTable> result = run.run();
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result->rowCount(), 1);
    // The delete returned a negative count, and the three seeded pay units are all still there.
    QVERIFY(!wrote);
    QCOMPARE(db.GetStringList("select count(*) from tb_PayUnit"), QStringList{"3"});
    // The worker's connection is quiet: nothing of it reaches the clerk.
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::ignoringCase_answersAlikeOnBothEngines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    // Receipt numbers: A-Z fold, nothing else does.
    QTest::newRow("number, other case") << "number"
                                        << "A260101-0001"
                                        << "a260101-0001" << true;
    // A full-width letter is a different character, not a case of "A".
    QTest::newRow("number, full-width letter") << "number"
                                               << "A0002"
                                               << "Ａ0002" << false;
    QTest::newRow("number with a quote") << "number"
                                         << "B'7"
                                         << "b'7" << true;
    // "%" in the number is compared as a character, not as a wildcard.
    QTest::newRow("number, a wildcard is no wildcard") << "number"
                                                       << "C_1"
                                                       << "C%1" << false;
    // Names of the accounts and the paying units.
    QTest::newRow("login name, other case") << "user"
                                            << "Clerk"
                                            << "CLERK" << true;
    QTest::newRow("name with an accent folds not") << "payunit"
                                                   << "École Ltd"
                                                   << "école ltd" << false;
    QTest::newRow("German sharp s folds not") << "payunit"
                                              << "STRASSE"
                                              << "straße" << false;
    QTest::newRow("Chinese name") << "payunit"
                                  << "澜石建材"
                                  << "澜石建材" << true;
    QTest::newRow("Chinese name, one character short") << "payunit"
                                                       << "澜石建材"
                                                       << "澜石建" << false;
    QTest::newRow("Greek letters fold not") << "payunit"
                                            << "ΑΒΓ"
                                            << "αβγ" << false;
    // Product search: a part of the code or the name, "%" and "_" as characters.
    QTest::newRow("search, other case") << "search"
                                        << "Tile-AB"
                                        << "tile-ab" << true;
    // "0%o" is found in "50%OFF" as the text "0%O", ignoring case, with the percent sign matched
    // literally.
    QTest::newRow("search, percent sign is a character") << "search"
                                                         << "50%OFF"
                                                         << "0%o" << true;
    // The same search does not find "50XOFF": the percent sign matches only itself.
    QTest::newRow("search, percent sign matches nothing else") << "search"
                                                               << "50XOFF"
                                                               << "0%o" << false;
    QTest::newRow("search, underscore is a character") << "search"
                                                       << "AB_CD"
                                                       << "b_c" << true;
    QTest::newRow("search, underscore matches nothing else") << "search"
                                                             << "ABXCD"
                                                             << "b_c" << false;
    QTest::newRow("search, backslash") << "search"
                                       << "A\\B"
                                       << "a\\b" << true;
    QTest::newRow("search, quotes") << "search"
                                    << "O'Neil \"砖\""
                                    << "'neil \"砖" << true;
    QTest::newRow("search, Chinese part") << "search"
                                          << "抛光砖 600×600"
                                          << "光砖" << true;
    QTest::newRow("search, accent folds not") << "search"
                                              << "ÉCOLE"
                                              << "école" << false;
}

void TestDatabase::ignoringCase_answersAlikeOnBothEngines()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    for (const bool onServer : {false, true}) {
        EngineBook book(onServer);
        QVERIFY2(book.ready(), qPrintable(book.error()));
        const std::unique_ptr<Database> db = book.database();
        QVERIFY2(db->open(), qPrintable(db->openError()));
        RecordingSink sink;
        const char* engine = onServer ? "PostgreSQL" : "SQLite";
        bool answer = false;
        if (kind == QLatin1String("number")) {
            QVERIFY(db->ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {stored}));
            // valueOr(!found) turns a failed lookup into the wrong answer, so the check below
            // catches it.
            answer = ReceiptExists(*db, asked).valueOr(!found);
            QCOMPARE(db->Exists("tb_ReceiptMain", "ReceiptNO", asked, true), found);
            // A second receipt under the number in another case is refused alike.
            QCOMPARE(db->ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {asked}), !found);
        } else if (kind == QLatin1String("user")) {
            QVERIFY(db->ExecInsert("insert into tb_User (UserName, Status) values (?, ?)", {stored, "有效"}));
            answer = db->Exists("tb_User", "UserName", asked, true);
            QVERIFY2(db->Exists("tb_User", "UserName", stored, false), engine);
            // Where case matters, the login name is found only when it was asked exactly as
            // stored.
            QCOMPARE(db->Exists("tb_User", "UserName", asked, false), asked == stored);
        } else if (kind == QLatin1String("payunit")) {
            QVERIFY(db->ExecInsert("insert into tb_PayUnit (Name) values (?)", {stored}));
            answer = db->Exists("tb_PayUnit", "Name", asked, true);
        } else {
            // The product gets a fixed code and the stored text as its name, so a match can only
            // come from the name.
            QVERIFY(db->ExecInsert("insert into tb_Product (Code, Name) values (?, ?)", {"X-1", stored}));
            const Result<std::vector<ProductMatch>> matches = SearchProducts(*db, asked, {});
            QVERIFY(matches.ok());
            // The search's answer is whether any match has exactly the stored name.
            answer = std::any_of(matches->begin(), matches->end(),
                                 [&](const ProductMatch& m) { return m.name == stored; });
            // The product's whole name, its letters A-Z in the other case, is the same product.
            QString swapped = stored;
            for (QChar& c : swapped) {
                if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    c = c.toLower();
                else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                    c = c.toUpper();
            }
            // NameExists finds the product under its name with the case swapped, on both engines.
            QVERIFY2(NameExists(*db, kProductTable, swapped).valueOr(false), engine);
        }
        QVERIFY2(answer == found, engine);
        // The only report allowed is the refused duplicate of a found number. Every other row must
        // report nothing.
        QVERIFY2(sink.count(MessageSink::Kind::Report) == (kind == QLatin1String("number") && found ? 1 : 0),
                 engine);
    }
}

// Runs the tests without creating a GUI application. The moc output included below supplies the
// Q_OBJECT code of the class.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
