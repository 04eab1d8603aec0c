#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/refdata/NameLists.h"
#include "core/refdata/ProductSearch.h"
#include "core/refdata/Products.h"
#include "core/text/Blanks.h"

#include <QTest>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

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
    void productPrice_data();
    void productPrice();
    void products_addChangeDelete_priceInPlainForm();

private:
    QStringList names(const std::vector<ProductMatch>& matches) const;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestRefData::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
    QVERIFY(m_db->ExecSql("delete from tb_Product"));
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

void TestRefData::trimBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("spaces") << "  a b  "
                            << "a b";
    QTest::newRow("tabs and line breaks") << "\t\r\na\r\n"
                                          << "a";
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

void TestRefData::nameList_givesNamesInStoredOrder()
{
    QVERIFY(m_db->ExecInsert("insert into tb_Payee (Name) values ('阿明')"));
    const auto payees = ReadNameList(*m_db, NameTable::Payee);
    QVERIFY(payees.ok());
    QCOMPARE(*payees, (QStringList{"张收款", "陈收款", "阿明"}));
    QCOMPARE(ReadNameList(*m_db, NameTable::PayType)->first(), QStringLiteral("现金"));
}

void TestRefData::nameList_refusesTablesThatAreNoNameTables()
{
    RecordingSink sink;
    QCOMPARE(ReadNameList(*m_db, "tb_User").failure().kind, Failure::Kind::Refused);
    QCOMPARE(ReadNameList(*m_db, "tb_PayUnit; delete from tb_PayUnit").failure().kind,
             Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0); // nothing ran, so the database has nothing to report
    QCOMPARE(ReadNameList(*m_db, NameTable::PayUnit)->size(), 3);
}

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

void TestRefData::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QStringList all = {"普通 ab 灯",   "下划线_名称", "百分之50%折扣",
                             "O'Brien 门锁", "Tab 插座",    "螺丝"};
    QTest::newRow("empty: all, newest first") << "" << all;
    QTest::newRow("blanks only") << " \t " << all;
    QTest::newRow("code or name, any case") << "aB" << QStringList{"普通 ab 灯", "Tab 插座", "螺丝"};
    QTest::newRow("blanks around ignored") << "  门锁 " << QStringList{"O'Brien 门锁"};
    QTest::newRow("quote matched literally") << "o'b" << QStringList{"O'Brien 门锁"};
    // What the clerk types is looked for as it is: "%" and "_" are no wildcards.
    QTest::newRow("percent found literally") << "50%折" << QStringList{"百分之50%折扣"};
    QTest::newRow("percent alone finds only a percent") << "%" << QStringList{"百分之50%折扣"};
    QTest::newRow("underscore found literally") << "线_名" << QStringList{"下划线_名称"};
    QTest::newRow("underscore matches no other character") << "螺_" << QStringList{};
    QTest::newRow("backslash, the escape character") << "\\" << QStringList{};
    QTest::newRow("escaped percent typed") << "\\%" << QStringList{};
    QTest::newRow("no match") << "nothing" << QStringList{};
}

void TestRefData::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QCOMPARE(names(SearchProducts(*m_db, text).value()), found);
}

void TestRefData::search_givesEveryColumnAndPriceAsMoneyText()
{
    const std::vector<ProductMatch> tab = SearchProducts(*m_db, "插座").value();
    QCOMPARE(tab.size(), size_t(1));
    QCOMPARE(tab[0].code, QStringLiteral("X"));
    QCOMPARE(tab[0].unit, QStringLiteral("个"));
    QCOMPARE(tab[0].priceText(), QStringLiteral("12.50"));
    QCOMPARE(tab[0].remark, QString());
    QCOMPARE(SearchProducts(*m_db, "zz").value()[0].priceText(), QStringLiteral("1234.57"));
    QCOMPARE(SearchProducts(*m_db, "zz").value()[0].remark, QStringLiteral("灯"));
}

void TestRefData::nameRows_addFindRenameDelete_data()
{
    QTest::addColumn<QString>("table");
    for (const QString& table : {NameTable::ProductUnit, NameTable::PayType, NameTable::PayUnit,
                                 NameTable::Payee, NameTable::Accountant, NameTable::Remark})
        QTest::newRow(qPrintable(table)) << table;
}

void TestRefData::nameRows_addFindRenameDelete()
{
    QFETCH(QString, table);
    RecordingSink sink;
    const size_t before = ReadNameRows(*m_db, table)->size();
    QVERIFY(InsertName(*m_db, table, "Abc 名").ok());
    QVERIFY(NameExists(*m_db, table, "aBC 名").value());
    QVERIFY(!NameExists(*m_db, table, "Abc").value());

    std::vector<NameRow> rows = ReadNameRows(*m_db, table).value();
    QCOMPARE(rows.size(), before + 1);
    QCOMPARE(rows.front().name, QStringLiteral("Abc 名")); // newest first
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

void TestRefData::productPrice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("price");
    QTest::newRow("plain") << "12.5" << true << 12.5;
    QTest::newRow("minus first") << "-3" << true << -3.0;
    QTest::newRow("leading dot") << ".5" << true << 0.5;
    QTest::newRow("trailing dot") << "7." << true << 7.0;
    QTest::newRow("rounded to cents") << "0.125" << true << 0.13;
    QTest::newRow("lone minus") << "-" << false << 0.0;
    QTest::newRow("lone dot") << "." << false << 0.0;
    QTest::newRow("minus dot") << "-." << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "12a" << false << 0.0;
    QTest::newRow("two dots") << "1.2.3" << false << 0.0;
}

void TestRefData::productPrice()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, price);
    const Result<double> parsed = ParseProductPrice(text);
    QCOMPARE(parsed.ok(), ok);
    if (ok)
        QCOMPARE(parsed.value(), price);
    else
        QCOMPARE(parsed.error(), QStringLiteral("提示: 单价格式不正确！"));
}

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
    QCOMPARE(UpdateProduct(*m_db, added.id, {}).failure().kind, Failure::Kind::Refused);
    QCOMPARE(sink.messages.size(), 0);
}

QTEST_GUILESS_MAIN(TestRefData)
#include "tst_refdata.moc"
