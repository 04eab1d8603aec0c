#include "ChildCheck.h"
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/auth/PasswordHash.h"
#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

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

private:
    static void engines_data();
};

void TestDatabase::open_missingFile_isReportedAndNotCreated()
{
    TestFolder folder(false);
    QVERIFY(folder.isValid());
    Database db(folder.paths().databaseFile());
    QVERIFY(!db.open());
    QVERIFY(db.openError().contains(QStringLiteral("数据库文件不存在")));
    QVERIFY(db.openError().contains(QStringLiteral("Data.db")));
    QVERIFY(!QFile::exists(folder.paths().databaseFile()));
    QVERIFY(!db.isOpen());
}

void TestDatabase::open_fileThatIsNoDatabase_isRefused()
{
    TestFolder folder(false);
    QFile f(folder.paths().databaseFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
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
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        other.setDatabaseName(folder.paths().databaseFile());
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("create table t (a)"));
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
    QCOMPARE(db.GetQuery("PRAGMA journal_mode").text(0, 0), QStringLiteral("wal"));
    QCOMPARE(db.GetQuery("PRAGMA synchronous").text(0, 0), QStringLiteral("2"));
    QCOMPARE(db.GetQuery("PRAGMA user_version").value(0, 0).toInt(), Database::kSchemaVersion);
}

void TestDatabase::create_refusesExistingFile()
{
    TestFolder folder;
    const QByteArray before = [&] {
        QFile f(folder.paths().databaseFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Status created = CreateDatabase(folder.paths().databaseFile(), QStringLiteral("hash"));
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
    QVERIFY(setting.text(0, "BottomRemark").contains(QStringLiteral("\r\n")));
    QCOMPARE(db.GetStringList("select Content from tb_Setting where Item = ?", {"DirectLogin"}),
             QStringList{"0"});

    const QueryResult admin = db.GetQuery("select * from tb_User where UserName = ?", {"ADMIN"});
    QCOMPARE(admin.rowCount(), 1);
    QCOMPARE(admin.text(0, "RealName"), QStringLiteral("系统管理员"));
    QCOMPARE(admin.text(0, "Power"), QStringLiteral("管理员"));
    QCOMPARE(admin.text(0, "Status"), QStringLiteral("有效"));
    QVERIFY(admin.text(0, "PWD").startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(VerifyPassword(admin.text(0, "PWD"), QString()));
    QVERIFY(!VerifyPassword(admin.text(0, "PWD"), QStringLiteral(" ")));

    for (const char* table : {"tb_ProductUnit", "tb_PayUnit", "tb_PayType", "tb_Accountant", "tb_Payee",
                              "tb_Remark", "tb_Product"})
        QVERIFY2(!db.GetStringList(QStringLiteral("select Name from %1").arg(table)).isEmpty(), table);
}

void TestDatabase::exists_findsValuesWithQuotesAndIgnoresCaseWhenAsked()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    QVERIFY(db.ExecInsert("insert into tb_PayUnit (Name) values (?)", {"O'Brien Trading"}));
    QVERIFY(db.Exists("tb_PayUnit", "Name", "O'Brien Trading", true));
    QVERIFY(db.Exists("tb_PayUnit", "Name", "o'brien TRADING", true));
    QVERIFY(!db.Exists("tb_PayUnit", "Name", "o'brien TRADING", false));
    QVERIFY(db.Exists("tb_PayUnit", "Name", "O'Brien Trading", false));
    QVERIFY(!db.Exists("tb_PayUnit", "Name", "O'Brien", true));
    QVERIFY(!db.Exists("tb_PayUnit", "Name", "' or '1'='1", true));
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::exists_rejectsNamesThatAreNoIdentifiers()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    QVERIFY(!db.Exists("tb_PayUnit; drop table tb_User", "Name", "x", true));
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QVERIFY(sink.messages.first().text.startsWith(QStringLiteral("函数名：Exists\r")));
    QCOMPARE(db.GetStringList("select count(*) from tb_User"), QStringList{"1"});
}

void TestDatabase::receiptNumbers_areUniqueRegardlessOfCase()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    QVERIFY(db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"a0001"}));
    QVERIFY(!db.ExecInsert("insert into tb_ReceiptMain (ReceiptNO) values (?)", {"A0001"}));
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QVERIFY(db.Exists("tb_ReceiptMain", "ReceiptNO", "A0001", true));
}

void TestDatabase::execSql_countsAffectedRows()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    QVERIFY(db.ExecUpdate("update tb_Setting set Content = ? where Item = ?", {"-1", "DirectLogin"}));
    QVERIFY(!db.ExecUpdate("update tb_Setting set Content = ? where Item = ?", {"-1", "NoSuchItem"}));
    QVERIFY(!db.ExecDelete("delete from tb_Payee where ID = ?", {-5}));
    QCOMPARE(sink.messages.size(), 0); // matching no row is no error
    // ExecCount tells "no row" from a failure.
    QCOMPARE(db.ExecCount("delete from tb_Payee where ID = ?", {-5}), 0);
    QCOMPARE(db.ExecCount("update tb_PayType set Name = Name || ?", {"!"}), 4);
    QCOMPARE(db.ExecCount("delete from tb_Missing"), -1);
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
}

void TestDatabase::getQuery_readsByNameAndNullsAsEmpty()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    const QueryResult r = db.GetQuery("select 12.5 as Price, null as Missing, 'x' as Name, 7 as n");
    QVERIFY(r.isOpen());
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.toDouble(0, "price"), 12.5);
    QCOMPARE(r.text(0, "PRICE"), QStringLiteral("12.5"));
    QCOMPARE(r.text(0, "Missing"), QString());
    QCOMPARE(r.toDouble(0, "Missing"), 0.0);
    QCOMPARE(r.toInt(0, "N"), 7);
    QCOMPARE(r.text(0, "NoSuchColumn"), QString());
    QCOMPARE(r.text(5, "Name"), QString());
}

void TestDatabase::getStringList_givesFirstColumn()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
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
    QVERIFY(!r.isOpen());
    QCOMPARE(r.rowCount(), 0);
    QCOMPARE(sink.messages.size(), 1);
    const QStringList lines = sink.messages.first().text.split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("函数名：GetQuery"));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("异常类名：QSqlError::")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("异常信息：")));
    QVERIFY(lines.at(2).contains(QStringLiteral("tb_NoSuchTable")));

    sink.clear();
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
        QVERIFY(t.commit());
        QVERIFY(!t.commit());
    }
    Database reopened(folder.paths().databaseFile());
    QVERIFY(reopened.open());
    QVERIFY(reopened.Exists("tb_ReceiptMain", "ReceiptNO", "k1", true));
}

void TestDatabase::engines_data()
{
    QTest::addColumn<bool>("qtDriverOnly");
    QTest::newRow("straight through SQLite") << false;
    QTest::newRow("through Qt's driver") << true;
}

void TestDatabase::statement_readsTextsNumbersAndNulls_data()
{
    engines_data();
}

void TestDatabase::statement_readsTextsNumbersAndNulls()
{
    QFETCH(bool, qtDriverOnly);
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    QVERIFY(db.ExecInsert("insert into tb_Product (Code, Name, Unit, Price, Remark) values (?, ?, ?, ?, ?)",
                          {"q'1", QStringLiteral("名 \"双\" 'x'"), QString(), 12.5, "𠀀 surrogate"}));
    db.setQtDriverOnly(qtDriverOnly);
    QCOMPARE(db.readsDirectly() && !qtDriverOnly, !qtDriverOnly);
    Statement select(db, "select Code, Name, Unit, Price, Remark, null, 7 from tb_Product "
                         "where Code = ? or Price = ? or ID = ? order by ID desc");
    QVERIFY(select.bind({"q'1", 45.5, 2}));
    QStringList texts;
    QList<double> numbers;
    while (select.next()) {
        for (int c = 0; c < 7; ++c)
            texts << select.text(c);
        numbers << select.number(3) << select.number(5) << select.number(6);
        QVERIFY(select.isNull(5));
        QVERIFY(!select.value(5).isValid());
        QCOMPARE(select.integer(6), 7);
    }
    QVERIFY(!select.failed());
    QCOMPARE(select.columnName(1), QStringLiteral("Name"));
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
    QCOMPARE(numbers, (QList<double>{12.5, 0, 7, 78, 0, 7, 45.5, 0, 7}));
}

void TestDatabase::statement_preparedOnce_runsAgainWithNewValues_data()
{
    engines_data();
}

void TestDatabase::statement_preparedOnce_runsAgainWithNewValues()
{
    QFETCH(bool, qtDriverOnly);
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    db.setQtDriverOnly(qtDriverOnly);
    RecordingSink sink;
    Statement insert(db, "insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values (?, ?)");
    for (const char* number : {"R1", "R2", "R3"}) {
        QVERIFY(insert.bind({number, 1.5}));
        QVERIFY(insert.exec());
        QCOMPARE(insert.changes(), 1);
    }
    // A failing run is reported once and leaves the statement usable with the next values.
    QVERIFY(insert.bind({"r2", 1.0}));
    QVERIFY(!insert.exec());
    QVERIFY(insert.failed());
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QVERIFY(sink.messages.at(0).text.startsWith(QStringLiteral("函数名：ExecSql\r")));
    QVERIFY(insert.bind({"R4", 2.0}));
    QVERIFY(insert.exec());
    QVERIFY(!insert.failed());
    QCOMPARE(db.GetStringList("select ReceiptNO from tb_ReceiptMain order by ID"),
             (QStringList{"R1", "R2", "R3", "R4"}));

    Statement select(db, "select ReceiptNO from tb_ReceiptMain where TotalMoney = ? order by ID");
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
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    db.setQtDriverOnly(qtDriverOnly);
    Database other(folder.paths().databaseFile());
    QVERIFY(other.open());
    RecordingSink sink;
    const QString insertSql =
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values (?, 1)");
    const QString firstSql = QStringLiteral("select ReceiptNO from tb_ReceiptMain order by ID");
    auto insert = [&](const QString& number) {
        Statement kept(db, insertSql, Statement::Reporting::Report, Statement::Preparation::Kept);
        return kept.bind({number}) && kept.exec();
    };
    auto first = [&] {
        Statement kept(db, firstSql, Statement::Reporting::Report, Statement::Preparation::Kept);
        return kept.next() ? kept.text(0) : QStringLiteral("none");
    };
    QVERIFY(insert("R1") && insert("R2"));
    // Read one row of two and handed back: waiting on the connection, it must not keep this
    // connection's view of the file, or a receipt another connection stores stays unseen.
    QCOMPARE(first(), QStringLiteral("R1"));
    QVERIFY(other.ExecSql("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('R3', 1)"));
    QCOMPARE(db.GetStringList(firstSql), (QStringList{"R1", "R2", "R3"}));
    QCOMPARE(first(), QStringLiteral("R1"));

    // A kept statement that failed is reported once and serves the next one with new values.
    QVERIFY(!insert("r2"));
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
    QVERIFY(insert("R4"));
    // Two of the same text at once each have their own.
    {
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
        db.close();
    }
    QVERIFY(db.open());
    db.setQtDriverOnly(qtDriverOnly);
    QVERIFY(insert("R5"));
    QCOMPARE(first(), QStringLiteral("R1"));
    QCOMPARE(db.GetStringList(firstSql), (QStringList{"R1", "R2", "R3", "R4", "R5"}));
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1);
}

void TestDatabase::statement_badStatement_isReportedOnce_data()
{
    engines_data();
}

void TestDatabase::statement_badStatement_isReportedOnce()
{
    QFETCH(bool, qtDriverOnly);
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    db.setQtDriverOnly(qtDriverOnly);
    RecordingSink sink;
    Statement select(db, "select Name from tb_Missing where Name = ?");
    QVERIFY(select.failed());
    QVERIFY(!select.bind({"x"}));
    QVERIFY(!select.next());
    QCOMPARE(sink.messages.size(), 1);
    QVERIFY(sink.messages.at(0).text.startsWith(QStringLiteral("函数名：GetQuery\r")));
    QVERIFY(sink.messages.at(0).text.contains("tb_Missing"));
}

void TestDatabase::statement_quietRollbackWithoutTransaction_reportsNothing()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    RecordingSink sink;
    db.rollback();
    QCOMPARE(sink.messages.size(), 0);
}

void TestDatabase::open_folderThatCannotBeWritten_saysSo()
{
    TestFolder folder;
    const QString dataDir = folder.paths().dataDir();
    QVERIFY(QFile::setPermissions(dataDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    QVERIFY(QFile::setPermissions(folder.paths().databaseFile(), QFile::ReadOwner | QFile::WriteOwner |
                                                                     QFile::ReadOther | QFile::ReadGroup));
    const auto restore = qScopeGuard(
        [&] { QFile::setPermissions(dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    const auto check = [&] {
        Database db(folder.paths().databaseFile());
        return !db.open() && db.openError().startsWith(QStringLiteral("数据库所在的文件夹不能写入"));
    };
    if (::geteuid() != 0) {
        QVERIFY(check());
        return;
    }
    // The superuser writes anywhere: the clerk's view is checked from an ordinary account.
    QVERIFY(QFile::setPermissions(folder.paths().programDir(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const QString failed =
        test::RunInChild([&] { return check() ? QString() : QStringLiteral("opened, or another reason"); },
                         test::ChildAccount::Ordinary);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestDatabase::scriptStatements_keepEachTriggerWhole_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("body on the trigger's line")
        << "CREATE TRIGGER a BEFORE DELETE ON t\nBEGIN SELECT RAISE(ABORT, 'no'); END;\ncreate table u (x);\n"
        << QStringList{"CREATE TRIGGER a BEFORE DELETE ON t\nBEGIN SELECT RAISE(ABORT, 'no'); END;",
                       "create table u (x);"};
    QTest::newRow("body on lines of its own")
        << "-- a comment\ncreate trigger b after insert on t begin\n  insert into u values (1);\n  "
           "insert into u values (2);\nend;\n\nCREATE TRIGGER c BEFORE UPDATE ON t\nBEGIN SELECT 1; END;\n"
        << QStringList{
               "create trigger b after insert on t begin\n  insert into u values (1);\n  insert into u "
               "values (2);\nend;",
               "CREATE TRIGGER c BEFORE UPDATE ON t\nBEGIN SELECT 1; END;"};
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
    const Result<QStringList> read = ScriptStatements(file.fileName());
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(*read, statements);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
