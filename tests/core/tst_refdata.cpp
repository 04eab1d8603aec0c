#include "RecordingSink.h"
#include "TestFolder.h"
#include "data/Database.h"
#include "refdata/NameLists.h"
#include "refdata/ProductSearch.h"
#include "text/Blanks.h"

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
    QTest::newRow("percent is a wildcard") << "50%折" << QStringList{"百分之50%折扣"};
    QTest::newRow("underscore is a wildcard") << "线_名" << QStringList{"下划线_名称"};
    QTest::newRow("underscore matches any character") << "螺_" << QStringList{"螺丝"};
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

QTEST_GUILESS_MAIN(TestRefData)
#include "tst_refdata.moc"
