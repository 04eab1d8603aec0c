/*
 * Tests the reference-data layer against one database file in a throwaway folder: blank trimming,
 * the name lists and their rows, product search, name keys, adding names and products with their
 * refusals, and product prices typed or pasted. initTestCase opens a single Database for the whole
 * run and replaces tb_Product with six known rows, so every slot sees those rows plus whatever
 * earlier slots left behind. Slots that add rows either delete them again or compare against a
 * size read first. A RecordingSink collects the messages reported while it lives, and most slots
 * require it to stay empty to show that a refusal came before any statement ran.
 */
#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/money/Money.h"
#include "core/refdata/NameLists.h"
#include "core/refdata/ProductSearch.h"
#include "core/refdata/Products.h"
#include "core/text/Blanks.h"

#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

// QTest runs the private slots in the order they are declared here, and a slot ending in _data
// supplies the rows for the slot of the same name without that suffix, so the order below is also
// the order in which the tests touch the shared database.
class TestRefData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void trimBlanks_data();
    void trimBlanks();
    void nameList_givesNamesInStoredOrder();
    void nameList_refusesTablesThatAreNoNameTables();
    void unitAndRemarkNames();
    void search_data();
    void search();
    void search_givesEveryColumnAndPriceAsMoneyText();

    void nameRows_addFindRenameDelete_data();
    void nameRows_addFindRenameDelete();
    void nameExists_quoteAndOtherTables();
    void nameKey_data();
    void nameKey();
    void addName_data();
    void addName();
    void addName_everyNameTable_refusesItsDuplicates_data();
    void addName_everyNameTable_refusesItsDuplicates();
    void addName_databaseFailure_isSaidAndNothingStored();
    void addName_tableThatIsNoNameTable_isRefused();
    void addProduct_trimsAndRefusesAsNamesAre();
    void productPrice_data();
    void productPrice();
    void pastedPrice_data();
    void pastedPrice();
    void products_addChangeDelete_priceInPlainForm();

private:
    // Reduces search matches to their names, in the order SearchProducts returned them, so one
    // data row can compare a whole result with a single QStringList.
    QStringList names(const std::vector<ProductMatch>& matches) const;
    // m_db is declared after m_folder, so it is destroyed first, while the folder that holds its
    // database file still exists.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

// Runs once, before every other slot, and sets up the state they all share.
void TestRefData::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    // Only the products are cleared. The name tables keep the rows the new database file already
    // holds; later slots count on them, for example the two payees that come before 阿明 and the
    // three rows of tb_PayUnit.
    QVERIFY(m_db->ExecSql("delete from tb_Product"));
    // The six rows are picked for the search cases: a mixed-case code, a quote, a percent sign, an
    // underscore, an empty remark, and a price with three decimals (1234.567) that search has to
    // show as 1234.57.
    const QList<QStringList> products = {
        {"AB1", "螺丝", "个", "0.5", "r1"},      {"X", "Tab 插座", "个", "12.5", ""},
        {"C", "O'Brien 门锁", "把", "80", "锁"}, {"D", "百分之50%折扣", "", "1", ""},
        {"E", "下划线_名称", "", "2", ""},       {"zz", "普通 ab 灯", "盏", "1234.567", "灯"},
    };
    for (const QStringList& p : products)
        QVERIFY(m_db->ExecInsert(
            "insert into tb_Product (Code, Name, Unit, Price, Remark) values (?, ?, ?, ?, ?)",
            {p[0], p[1], p[2], p[3].toDouble(), p[4]}));
}

// TrimBlanks drops ASCII whitespace and control characters at both ends but keeps the full-width
// space U+3000, and text made only of blanks becomes empty.
void TestRefData::trimBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("spaces") << "  a b  "
                            << "a b";
    QTest::newRow("tabs and line breaks") << "\t\r\na\r\n"
                                          << "a";
    // Characters 1 and 31 are control characters, and they are dropped from the ends just like
    // spaces are.
    QTest::newRow("control characters") << QString(QChar(1)) + "a" + QChar(31) << "a";
    QTest::newRow("full-width space kept") << "\u3000名\u3000"
                                           << "\u3000名\u3000";
    QTest::newRow("only blanks") << " \t "
                                 << "";
}

void TestRefData::trimBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimBlanks(text), trimmed);
}

// ReadNameList gives names in the order they were stored, unlike ReadNameRows further down, which
// gives the newest first. The name inserted here therefore comes last, after the two payees the
// database already held.
void TestRefData::nameList_givesNamesInStoredOrder()
{
    QVERIFY(m_db->ExecInsert("insert into tb_Payee (Name) values ('阿明')"));
    const auto payees = ReadNameList(*m_db, NameTable::Payee);
    QVERIFY(payees.ok());
    QCOMPARE(*payees, (QStringList{"张收款", "陈收款", "阿明"}));
    // The stored PayType list begins with 现金. Using -> on the result reaches the list directly.
    QCOMPARE(ReadNameList(*m_db, NameTable::PayType)->first(), QStringLiteral("现金"));
}

// Only the known name tables are read. A table name that is not one of them, or one with a second
// statement appended, is refused before any SQL runs.
void TestRefData::nameList_refusesTablesThatAreNoNameTables()
{
    RecordingSink sink;
    QCOMPARE(ReadNameList(*m_db, "tb_User").failure().kind, Failure::Kind::Refused);
    QCOMPARE(ReadNameList(*m_db, "tb_PayUnit; delete from tb_PayUnit").failure().kind,
             Failure::Kind::Refused);
    // With the sink still empty, the check on the next line shows that the appended delete never
    // ran.
    QCOMPARE(sink.messages.size(), 0); // nothing ran, so the database has nothing to report
    // tb_PayUnit still has its three rows. This slot runs before addName, which empties that
    // table.
    QCOMPARE(ReadNameList(*m_db, NameTable::PayUnit)->size(), 3);
}

// Both lists are compared in full, so the stored order of the units and the remarks matters.
void TestRefData::unitAndRemarkNames()
{
    QCOMPARE(GetProductUnitNames(*m_db), (QStringList{"个", "件", "台", "套", "箱", "米", "千克", "小时"}));
    QCOMPARE(GetRemarkNames(*m_db), (QStringList{"已结清", "预付款", "货到付款"}));
}

QStringList TestRefData::names(const std::vector<ProductMatch>& matches) const
{
    QStringList list;
    for (const ProductMatch& m : matches)
        list << m.name;
    return list;
}

// The list all is in reverse order of insertion, because matches come newest first. An empty text
// and a text of blanks only both return every product.
void TestRefData::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QStringList all = {"普通 ab 灯",   "下划线_名称", "百分之50%折扣",
                             "O'Brien 门锁", "Tab 插座",    "螺丝"};
    QTest::newRow("empty: all, newest first") << "" << all;
    QTest::newRow("blanks only") << " \t " << all;
    // "aB" matches, ignoring case, the name 普通 ab 灯, the name Tab 插座 and the code AB1 of 螺丝.
    // Newest first, that gives zz's row, then X's, then AB1's.
    QTest::newRow("code or name, any case") << "aB" << QStringList{"普通 ab 灯", "Tab 插座", "螺丝"};
    QTest::newRow("blanks around ignored") << "  门锁 " << QStringList{"O'Brien 门锁"};
    QTest::newRow("quote matched literally") << "o'b" << QStringList{"O'Brien 门锁"};
    // What the clerk types is looked for as it is: "%" and "_" are no wildcards.
    QTest::newRow("percent found literally") << "50%折" << QStringList{"百分之50%折扣"};
    // If "%" acted as a wildcard it would match all six names; taken literally it finds only the
    // one name that contains a percent sign.
    QTest::newRow("percent alone finds only a percent") << "%" << QStringList{"百分之50%折扣"};
    QTest::newRow("underscore found literally") << "线_名" << QStringList{"下划线_名称"};
    // 螺丝 is followed by 丝 and not by "_", so a literal underscore finds nothing.
    QTest::newRow("underscore matches no other character") << "螺_" << QStringList{};
    // No name holds a backslash. The search must still succeed and return no rows, even though the
    // backslash is the escape character.
    QTest::newRow("backslash, the escape character") << "\\" << QStringList{};
    QTest::newRow("escaped percent typed") << "\\%" << QStringList{};
    QTest::newRow("no match") << "nothing" << QStringList{};
}

// value() takes the result's list of matches, so these rows also require the search itself to
// succeed.
void TestRefData::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QCOMPARE(names(SearchProducts(*m_db, text).value()), found);
}

// A ProductMatch carries every column. priceText always shows two decimals: 12.5 is shown as
// 12.50, and the stored 1234.567 rounds to 1234.57.
void TestRefData::search_givesEveryColumnAndPriceAsMoneyText()
{
    const std::vector<ProductMatch> tab = SearchProducts(*m_db, "插座").value();
    QCOMPARE(tab.size(), size_t(1));
    QCOMPARE(tab[0].code, QStringLiteral("X"));
    QCOMPARE(tab[0].unit, QStringLiteral("个"));
    QCOMPARE(tab[0].priceText(), QStringLiteral("12.50"));
    // The remark stored as "" compares equal to a null QString.
    QCOMPARE(tab[0].remark, QString());
    // "zz" is matched by the code of 普通 ab 灯 alone, so index 0 is that row.
    QCOMPARE(SearchProducts(*m_db, "zz").value()[0].priceText(), QStringLiteral("1234.57"));
    QCOMPARE(SearchProducts(*m_db, "zz").value()[0].remark, QStringLiteral("灯"));
}

// One row per name table, named after the table. addName_everyNameTable_refusesItsDuplicates
// reuses the same rows.
void TestRefData::nameRows_addFindRenameDelete_data()
{
    QTest::addColumn<QString>("table");
    for (const QString& table : {NameTable::ProductUnit, NameTable::PayType, NameTable::PayUnit,
                                 NameTable::Payee, NameTable::Accountant, NameTable::Remark})
        QTest::newRow(qPrintable(table)) << table;
}

// Runs a full cycle on each table: insert, find, read, rename, delete. It then checks that an id
// which no longer exists is refused.
void TestRefData::nameRows_addFindRenameDelete()
{
    QFETCH(QString, table);
    RecordingSink sink;
    // Row counts are compared against this starting size, because the seeded tables hold different
    // numbers of rows.
    const size_t before = ReadNameRows(*m_db, table)->size();
    QVERIFY(InsertName(*m_db, table, "Abc 名").ok());
    // NameExists matches the whole name and ignores letter case: "aBC 名" finds "Abc 名", while
    // "Abc" alone is only a prefix and finds nothing.
    QVERIFY(NameExists(*m_db, table, "aBC 名").value());
    QVERIFY(!NameExists(*m_db, table, "Abc").value());

    std::vector<NameRow> rows = ReadNameRows(*m_db, table).value();
    QCOMPARE(rows.size(), before + 1);
    QCOMPARE(rows.front().name, QStringLiteral("Abc 名")); // newest first
    // The new row's id is taken from the front of the list, because ReadNameRows returns the
    // newest row first.
    const qint64 id = rows.front().id;

    QVERIFY(UpdateName(*m_db, table, id, "新名").ok());
    QCOMPARE(ReadNameRows(*m_db, table)->front().name, QStringLiteral("新名"));
    QVERIFY(DeleteName(*m_db, table, id).ok());
    QCOMPARE(ReadNameRows(*m_db, table)->size(), before);

    // A row that is gone is refused without a database report.
    QCOMPARE(UpdateName(*m_db, table, id, "x").failure().kind, Failure::Kind::Refused);
    QCOMPARE(DeleteName(*m_db, table, id).failure().kind, Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0);
}

// NameExists handles a quote in the name and also searches the product table, where "tab 插座" finds
// Tab 插座 by ignoring case. InsertName still refuses the product table, and any table outside the
// known set is refused without a report.
void TestRefData::nameExists_quoteAndOtherTables()
{
    RecordingSink sink;
    QVERIFY(InsertName(*m_db, NameTable::PayUnit, "O'Neil 商行").ok());
    QVERIFY(NameExists(*m_db, NameTable::PayUnit, "o'neil 商行").value());
    QVERIFY(NameExists(*m_db, kProductTable, "tab 插座").value());
    QCOMPARE(NameExists(*m_db, "tb_User", "admin").failure().kind, Failure::Kind::Refused);
    QCOMPARE(InsertName(*m_db, kProductTable, "x").failure().kind, Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0);
}

// NameKey folds letter case, including letters beyond A-Z and Greek, and turns full-width letters
// and digits into half-width ones. Full-width brackets still differ from the ASCII ones.
void TestRefData::nameKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("full-width upper and half-width lower") << "ＫＧ" << "kg" << true;
    QTest::newRow("full-width digits") << "１２号" << "12号" << true;
    QTest::newRow("letters beyond A-Z") << "Ärger" << "äRGER" << true;
    QTest::newRow("Greek") << "ΣΑ" << "σα" << true;
    QTest::newRow("full-width bracket stays") << "（大）" << "(大)" << false;
    QTest::newRow("other letters") << "kg" << "km" << false;
}

void TestRefData::nameKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(NameKey(a) == NameKey(b), same);
}

// The refusal column is stored as int, and the slot casts it back to compare with
// AddedName::Refusal. The name column expects the name after trimming, which is also the name
// quoted in a duplicate hint.
void TestRefData::addName_data()
{
    // tb_PayUnit holds "Abc 商行" before each row.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    using R = AddedName::Refusal;
    QTest::newRow("added") << "新客户" << int(R::None) << "新客户" << QString();
    QTest::newRow("blanks at both ends go") << " \t 新客户\r\n" << int(R::None) << "新客户" << QString();
    QTest::newRow("blanks inside stay") << "新 客户" << int(R::None) << "新 客户" << QString();
    QTest::newRow("full-width spaces stay")
        << "\u3000新客户\u3000" << int(R::None) << "\u3000新客户\u3000" << QString();
    QTest::newRow("quote") << "O'Neil 商行" << int(R::None) << "O'Neil 商行" << QString();
    QTest::newRow("empty") << "" << int(R::Empty) << ""
                           << "提示: 请填写名称！";
    QTest::newRow("only blanks") << " \t\r\n " << int(R::Empty) << ""
                                 << "提示: 请填写名称！";
    QTest::newRow("duplicate") << "Abc 商行" << int(R::Duplicate) << "Abc 商行"
                               << "提示: 名称已存在: Abc 商行";
    QTest::newRow("duplicate in other letters") << "aBC 商行" << int(R::Duplicate) << "aBC 商行"
                                                << "提示: 名称已存在: aBC 商行";
    // The tabs and spaces around the name are trimmed first. "ABC 商行" then folds to the key of
    // "Abc 商行", so it is a duplicate, and the hint quotes the trimmed name.
    QTest::newRow("duplicate with blanks") << "  ABC 商行\t" << int(R::Duplicate) << "ABC 商行"
                                           << "提示: 名称已存在: ABC 商行";
    // "Abc 商" only begins like the stored name; duplicates are whole names, so it is added.
    QTest::newRow("another name beginning alike") << "Abc 商" << int(R::None) << "Abc 商" << QString();
    // Full-width letters fold to the same key as "Abc", so both full-width rows count as
    // duplicates.
    QTest::newRow("full-width letters") << "ＡＢＣ 商行" << int(R::Duplicate) << "ＡＢＣ 商行"
                                        << "提示: 名称已存在: ＡＢＣ 商行";
    QTest::newRow("full-width in other letters") << "ａｂｃ 商行" << int(R::Duplicate) << "ａｂｃ 商行"
                                                 << "提示: 名称已存在: ａｂｃ 商行";
    // Full-width punctuation and spaces are other characters, as before.
    QTest::newRow("full-width space is no blank") << "Abc　商行" << int(R::None) << "Abc　商行" << QString();
}

// Each row starts from a tb_PayUnit that holds only "Abc 商行". It checks the refusal, the name, the
// status, and what ended up stored.
void TestRefData::addName()
{
    QFETCH(QString, typed);
    QFETCH(int, refusal);
    QFETCH(QString, name);
    QFETCH(QString, hint);
    RecordingSink sink;
    // This empties the table whatever earlier slots added, such as O'Neil 商行, so the stored list
    // below is exact.
    QVERIFY(m_db->ExecSql("delete from tb_PayUnit"));
    QVERIFY(InsertName(*m_db, NameTable::PayUnit, "Abc 商行").ok());
    const AddedName added = AddName(*m_db, NameTable::PayUnit, typed);
    QCOMPARE(int(added.refusal), refusal);
    QCOMPARE(added.name, name);
    QCOMPARE(added.added(), refusal == int(AddedName::Refusal::None));
    const QStringList stored = ReadNameList(*m_db, NameTable::PayUnit).value();
    if (added.added()) {
        QVERIFY(added.status.ok());
        // A new name is appended after the existing one, which matches the stored order of
        // ReadNameList.
        QCOMPARE(stored, (QStringList{"Abc 商行", name}));
    } else {
        // A refusal carries the kind Refused and the hint text as its error. No report reaches the
        // sink.
        QCOMPARE(added.status.failure().kind, Failure::Kind::Refused);
        QCOMPARE(added.status.error(), hint);
        QCOMPARE(stored, QStringList{"Abc 商行"});
    }
    QCOMPARE(sink.messages.size(), 0);
}

void TestRefData::addName_everyNameTable_refusesItsDuplicates_data()
{
    nameRows_addFindRenameDelete_data();
}

// Runs for every name table: a trimmed add succeeds, the same name in other letter case is
// refused, and the same name in another table is accepted.
void TestRefData::addName_everyNameTable_refusesItsDuplicates()
{
    QFETCH(QString, table);
    const QStringList before = ReadNameList(*m_db, table).value();
    QVERIFY(AddName(*m_db, table, " Zq 名 ").added());
    QCOMPARE(AddName(*m_db, table, "zQ 名").refusal, AddedName::Refusal::Duplicate);
    // A name of another list is no duplicate here.
    const QString other = table == NameTable::Remark ? NameTable::Payee : NameTable::Remark;
    QVERIFY(AddName(*m_db, other, "Zq 名").added());
    // Only the trimmed name was appended, at the end of the stored order. The refused duplicate
    // added nothing.
    QCOMPARE(ReadNameList(*m_db, table).value(), before + QStringList{"Zq 名"});
    // Both tables lose the name again, so the next data row and later slots start without it.
    for (const QString& t : {table, other})
        QVERIFY(m_db->ExecSql(QStringLiteral("delete from %1 where Name = 'Zq 名'").arg(t)));
}

// A trigger makes every insert into tb_Payee fail inside the database. The slot checks that
// AddName gives Refusal::Database and reports the failure exactly once.
void TestRefData::addName_databaseFailure_isSaidAndNothingStored()
{
    RecordingSink sink;
    // Statements that change no row: ExecCount tells a failure (-1) from none.
    QVERIFY(m_db->ExecCount("create trigger t_full before insert on tb_Payee"
                            " begin select raise(abort, 'database or disk is full'); end") >= 0);
    const QStringList before = ReadNameList(*m_db, NameTable::Payee).value();
    const AddedName added = AddName(*m_db, NameTable::Payee, "新收款人");
    // The trigger is dropped right after the call and before any check. A failing QCOMPARE returns
    // from the slot, and that would otherwise leave inserts blocked for the slots that follow.
    QVERIFY(m_db->ExecCount("drop trigger t_full") >= 0);
    QCOMPARE(added.refusal, AddedName::Refusal::Database);
    QCOMPARE(added.status.failure().kind, Failure::Kind::Database);
    // reported() marks a failure the data layer has already reported, which matches the single
    // Report message counted below.
    QVERIFY(added.status.failure().reported());
    QCOMPARE(sink.count(MessageSink::Kind::Report), 1); // the data layer's report, once
    QCOMPARE(sink.messages.size(), 1);
    QCOMPARE(ReadNameList(*m_db, NameTable::Payee).value(), before);
    // The connection goes on: the next name is added.
    QVERIFY(AddName(*m_db, NameTable::Payee, "新收款人").added());
    QVERIFY(m_db->ExecSql("delete from tb_Payee where Name = '新收款人'"));
}

// For a table outside the name tables, AddName gives Refusal::Database, yet the status kind is
// Refused. Nothing is reported and no table changes.
void TestRefData::addName_tableThatIsNoNameTable_isRefused()
{
    RecordingSink sink;
    // tb_User is read before and after, to show that neither the refused name nor the appended
    // drop touched it.
    const QStringList users = m_db->GetStringList("select UserName from tb_User");
    for (const QString& table :
         {kProductTable, QStringLiteral("tb_User"), QStringLiteral("tb_PayUnit; drop")}) {
        const AddedName added = AddName(*m_db, table, "x");
        QCOMPARE(added.refusal, AddedName::Refusal::Database);
        QCOMPARE(added.status.failure().kind, Failure::Kind::Refused);
    }
    // The product table got no "x" either, because AddName does not add to it.
    QVERIFY(!NameExists(*m_db, kProductTable, "x").value());
    QCOMPARE(m_db->GetStringList("select UserName from tb_User"), users);
    QCOMPARE(sink.messages.size(), 0);
}

// AddProduct trims the name and refuses an empty name or a duplicate, with the same hints AddName
// gives. It leaves the unit as it was typed.
void TestRefData::addProduct_trimsAndRefusesAsNamesAre()
{
    RecordingSink sink;
    const size_t before = ReadProducts(*m_db)->size();
    const AddedName added = AddProduct(*m_db, {"P1", "  新 产品\t", " 个 ", 3.5, ""});
    QVERIFY(added.added());
    QCOMPARE(added.name, QStringLiteral("新 产品"));
    QCOMPARE(ReadProducts(*m_db)->front().fields.name, QStringLiteral("新 产品"));
    QCOMPARE(ReadProducts(*m_db)->front().fields.unit, QStringLiteral(" 个 ")); // the unit as given

    // "tab 插座" collides with Tab 插座 by ignoring case. The hint quotes the name as typed.
    const AddedName taken = AddProduct(*m_db, {"", "tab 插座", "", 1, ""});
    QCOMPARE(taken.refusal, AddedName::Refusal::Duplicate);
    QCOMPARE(taken.status.error(), QStringLiteral("提示: 名称已存在: tab 插座"));
    const AddedName empty = AddProduct(*m_db, {"P2", " \t", "", 1, ""});
    QCOMPARE(empty.refusal, AddedName::Refusal::Empty);
    QCOMPARE(empty.status.error(), QStringLiteral("提示: 请填写名称！"));
    // Only P1 was added. It is the newest row, so deleting front() removes it again.
    QCOMPARE(ReadProducts(*m_db)->size(), before + 1);
    QVERIFY(DeleteProduct(*m_db, ReadProducts(*m_db)->front().id).ok());
    QCOMPARE(sink.messages.size(), 0);
}

// The rows cover what a price may look like: a sign, a leading or trailing dot, currency marks
// before the number, full-width characters, and thousands grouped in threes. A notice is required
// exactly when more than two decimals change the value.
void TestRefData::productPrice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("notice");
    QTest::newRow("plain") << "12.5" << true << 12.5 << "";
    QTest::newRow("minus first") << "-3" << true << -3.0 << "";
    QTest::newRow("leading dot") << ".5" << true << 0.5 << "";
    QTest::newRow("trailing dot") << "7." << true << 7.0 << "";
    // Trailing zeros do not change the value, so there is no notice.
    QTest::newRow("two decimals, zeros after") << "12.3400" << true << 12.34 << "";
    // Rounding goes half up on the decimal digits as typed: 0.125 becomes 0.13, and the text names
    // both figures.
    QTest::newRow("third decimal rounds up") << "0.125" << true << 0.13 << "单价 0.125 将按 0.13 保存";
    QTest::newRow("half as typed, not as stored in binary") << " 12.345 " << true << 12.35
                                                            << "单价 12.345 将按 12.35 保存";
    // As a double, 2.675 lies just below the half; the typed text still rounds to 2.68.
    // TestReport's formatNumber gives 2.67 for the same double.
    QTest::newRow("2.675 as typed") << "2.675" << true << 2.68 << "单价 2.675 将按 2.68 保存";
    QTest::newRow("negative half") << "-0.125" << true << -0.13 << "单价 -0.125 将按 -0.13 保存";
    QTest::newRow("rounds down") << "3.1416" << true << 3.14 << "单价 3.1416 将按 3.14 保存";
    // A price may round to zero, and the notice then shows 0.00.
    QTest::newRow("to nothing") << "0.001" << true << 0.0 << "单价 0.001 将按 0.00 保存";
    // A price list saved by a spreadsheet as shown.
    QTest::newRow("yuan sign, grouping") << "￥1,280.00" << true << 1280.0 << "";
    QTest::newRow("yen sign") << "¥45" << true << 45.0 << "";
    QTest::newRow("RMB and a blank") << "RMB 45" << true << 45.0 << "";
    QTest::newRow("cny lower case") << "cny12.5" << true << 12.5 << "";
    QTest::newRow("full-width RMB and digits") << "ＲＭＢ４５" << true << 45.0 << "";
    QTest::newRow("full-width comma") << "１，２８０．５" << true << 1280.5 << "";
    QTest::newRow("grouping without sign") << "1,280,000.5" << true << 1280000.5 << "";
    QTest::newRow("minus before sign") << "-￥3" << true << -3.0 << "";
    QTest::newRow("minus after sign") << "￥-3" << true << -3.0 << "";
    QTest::newRow("grouped and rounded") << "￥1,280.125" << true << 1280.13 << "单价 ￥1,280.125 将按 1280.13 保存";
    // Each comma must be followed by exactly three digits, and a comma may not come first or after
    // the point, so none of these rows parse.
    QTest::newRow("group of two") << "1,28" << false << 0.0 << "";
    QTest::newRow("group of four") << "1,2800" << false << 0.0 << "";
    QTest::newRow("leading group of four") << "1280,000" << false << 0.0 << "";
    QTest::newRow("comma after point") << "1.280,00" << false << 0.0 << "";
    QTest::newRow("comma first") << ",280" << false << 0.0 << "";
    QTest::newRow("sign only") << "￥" << false << 0.0 << "";
    // Only one minus sign is allowed, either before or after the currency mark.
    QTest::newRow("two signs") << "-￥-3" << false << 0.0 << "";
    QTest::newRow("yuan after") << "45元" << false << 0.0 << "";
    QTest::newRow("blank inside") << "￥1 280" << false << 0.0 << "";
    QTest::newRow("lone minus") << "-" << false << 0.0 << "";
    QTest::newRow("lone dot") << "." << false << 0.0 << "";
    QTest::newRow("minus dot") << "-." << false << 0.0 << "";
    QTest::newRow("empty") << "" << false << 0.0 << "";
    QTest::newRow("letters") << "12a" << false << 0.0 << "";
    QTest::newRow("two dots") << "1.2.3" << false << 0.0 << "";
}

// ParseProductPrice and ParseMoneyText must accept the same texts. A refused price gives the
// format hint, and PriceRoundingNotice stays empty for a refused text.
void TestRefData::productPrice()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, price);
    QFETCH(QString, notice);
    const Result<double> parsed = ParseProductPrice(text);
    QCOMPARE(parsed.ok(), ok);
    if (ok)
        QCOMPARE(parsed.value(), price);
    else
        QCOMPARE(parsed.error(), QStringLiteral("提示: 单价格式不正确！"));
    QCOMPARE(ParseMoneyText(text).ok(), ok);
    QCOMPARE(PriceRoundingNotice(text), notice);
}

// PastedPriceText returns the part of a paste that the price box takes, given what the box already
// holds.
void TestRefData::pastedPrice_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("accepted");
    // The whole paste reads as a money text, so it arrives in plain form with the sign and
    // grouping removed.
    QTest::newRow("spreadsheet as shown") << "" << "￥-1,280.00" << "-1280.00";
    // The box already has a point, so the pasted point is dropped and 2.5 becomes 25.
    QTest::newRow("second point dropped") << "1." << "2.5" << "25";
    QTest::newRow("minus only at the start") << "" << "3-4" << "34";
    // The box is already filled, so a minus is no longer at the start and is dropped.
    QTest::newRow("minus into a filled box") << "7" << "-1" << "1";
    QTest::newRow("letters") << "" << "单价abc" << "";
    // Full-width digits are dropped from a paste, although a full money text with them parses, as
    // the productPrice rows show.
    QTest::newRow("full-width digits as typed") << "" << "１2" << "2";
}

void TestRefData::pastedPrice()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, accepted);
    QCOMPARE(PastedPriceText(box, pasted), accepted);
}

// InsertProduct and UpdateProduct store the fields as given, without trimming the unit.
// ProductRow::priceText shows the plain number, 12.5 or 78, not two decimals. A deleted id is
// refused.
void TestRefData::products_addChangeDelete_priceInPlainForm()
{
    RecordingSink sink;
    QVERIFY(InsertProduct(*m_db, {"", "O'Brien 把手", " 个 ", 12.5, ""}).ok());
    std::vector<ProductRow> rows = ReadProducts(*m_db).value();
    const ProductRow added = rows.front();
    QCOMPARE(added.fields.name, QStringLiteral("O'Brien 把手"));
    QCOMPARE(added.fields.unit, QStringLiteral(" 个 "));
    QCOMPARE(added.priceText, QStringLiteral("12.5"));
    QVERIFY(NameExists(*m_db, kProductTable, "o'brien 把手").value());

    QVERIFY(UpdateProduct(*m_db, added.id, {"OB", "把手", "把", 78, "r"}).ok());
    const ProductRow changed = ReadProducts(*m_db)->front();
    QCOMPARE(changed.id, added.id);
    QCOMPARE(changed.fields.code, QStringLiteral("OB"));
    QCOMPARE(changed.priceText, QStringLiteral("78"));
    QCOMPARE(changed.fields.remark, QStringLiteral("r"));

    QVERIFY(DeleteProduct(*m_db, added.id).ok());
    QCOMPARE(ReadProducts(*m_db)->size(), rows.size() - 1);
    QCOMPARE(DeleteProduct(*m_db, added.id).failure().kind, Failure::Kind::Refused);
    // Empty fields are enough here, because the missing id is refused before they matter.
    QCOMPARE(UpdateProduct(*m_db, added.id, {}).failure().kind, Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0);
}

// QTEST_GUILESS_MAIN supplies main with a core application. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestRefData)
#include "tst_refdata.moc"
