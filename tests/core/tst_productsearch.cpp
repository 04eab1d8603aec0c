#include "RecordingSink.h"
#include "TestFolder.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/Transaction.h"
#include "core/refdata/ProductSearch.h"
#include "core/text/Blanks.h"

#include <QDir>
#include <QTest>

#include <algorithm>

using namespace lanshi;
using lanshi::test::RecordingSink;
using lanshi::test::TestFolder;

namespace {

const QDateTime kMoment(QDate(2015, 9, 13), QTime(14, 5, 9));

/// Pieces of product names and codes: letter case of A-Z and beyond, full-width letters, the
/// characters LIKE and the index's own query syntax treat specially, quotes, characters beyond
/// U+FFFF, and Chinese.
const QStringList kPieces = {
    "瓷砖", "型号", "AbC", "abc", "ABC", "Ａｂｃ", "ａＢｃ", "ÄÖÜ", "äöü", "ΣΊΣΥΦΟΣ", "σίσυφος", "STRASSE",
    "straße", "\u212Aelvin", "kelvin", "50%", "50%折扣", "a_b", "axb", "a\\b", "O'Brien", "say \"hi\"", "AND",
    "a OR b", "NEAR(x y)", "abc*", "{Code}", "Code:P1", "😀😀", "𠀀x", "抛光砖 800×800", "3 × 4", "线_名",
    "\u3000全角空格", "-x+y^z", "螺丝钉", "",
};

/// A product found, as a line that says which product it is where a comparison fails.
QString line(qint64 id, const QString& code, const QString& name)
{
    return QStringLiteral("%1 [%2] [%3]").arg(id).arg(code, name);
}

/// Letters A-Z in lower case, every other character as it is.
QString foldedAz(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

} // namespace

class TestProductSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bothPaths_findTheSameProductsInTheSameOrder_data();
    void bothPaths_findTheSameProductsInTheSameOrder();
    void triggers_keepTheIndexCurrent();
    void indexWithoutATrigger_isNotUsed();
    void upgrade_addsTheIndexFilledFromTheProducts();

private:
    /// A catalogue of 1,500 products made of the pieces above, every product's code and name a
    /// different mixture of them.
    static void fillCatalogue(const Database& db);
    /// What the search should find, read the straightforward way: every product whose code or
    /// name holds the text with A-Z in either case (nothing else folded), newest first.
    static QStringList expected(const Database& db, const QString& searchText);
    static QStringList found(const Result<std::vector<ProductMatch>>& matches);
    /// Every product found, read a page at a time as the picker reads them.
    static QStringList pageByPage(const Database& db, const QString& text, int rows);
    static void dropIndex(const Database& db);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_indexed;
    std::unique_ptr<Database> m_plain;
};

void TestProductSearch::fillCatalogue(const Database& db)
{
    Transaction transaction(db);
    QVERIFY(transaction.active());
    const auto n = int(kPieces.size());
    for (int i = 0; i < 1500; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString code = i % 4 == 0 ? kPieces.at(i % n) : (i % 2 ? "P" : "p") + number;
        const QString name =
            QStringLiteral("%1 %2型号%3").arg(kPieces.at((i * 7 + 3) % n), kPieces.at((i * 13 + 5) % n)).arg(i);
        QVERIFY(db.ExecInsert("insert into tb_Product (Code, Name, Unit, Price, Remark) values (?, ?, ?, ?, ?)",
                              {code, name, "个", i * 1.25, i % 3 ? "" : "一级品"}));
    }
    QVERIFY(transaction.commit());
}

QStringList TestProductSearch::expected(const Database& db, const QString& searchText)
{
    const QString text = foldedAz(TrimBlanks(searchText));
    QStringList rows;
    const QueryResult all = db.GetQuery("select ID, Code, Name from tb_Product order by ID desc");
    for (int row = 0; row < all.rowCount(); ++row) {
        const QString code = all.text(row, 1);
        const QString name = all.text(row, 2);
        if (foldedAz(code).contains(text) || foldedAz(name).contains(text))
            rows << line(all.value(row, 0).toLongLong(), code, name);
    }
    return rows;
}

QStringList TestProductSearch::found(const Result<std::vector<ProductMatch>>& matches)
{
    if (!matches.ok())
        return {QStringLiteral("failed: %1").arg(matches.error())};
    QStringList rows;
    for (const ProductMatch& m : *matches)
        rows << line(m.id, m.code, m.name);
    return rows;
}

QStringList TestProductSearch::pageByPage(const Database& db, const QString& text, int rows)
{
    QStringList all;
    ProductPage page{0, rows};
    for (;;) {
        const Result<std::vector<ProductMatch>> next = SearchProducts(db, text, page);
        all << found(next);
        if (!next.ok() || int(next->size()) < rows)
            return all;
        page.before = next->back().id;
    }
}

void TestProductSearch::dropIndex(const Database& db)
{
    QStringList names = ProductSearchIndexNames();
    QCOMPARE(names.size(), 4);
    std::reverse(names.begin(), names.end()); // the triggers before the index they write to
    for (const QString& name : names) {
        const QString kind = name.startsWith("tr_") ? "trigger" : "table";
        QVERIFY2(db.ExecCount(QStringLiteral("drop %1 %2").arg(kind, name)) >= 0, qPrintable(name));
    }
}

void TestProductSearch::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_indexed = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_indexed->open());
    QVERIFY(m_indexed->ExecSql("delete from tb_Product"));
    fillCatalogue(*m_indexed);

    // The same catalogue in a database without the index, as the first layout has it.
    const QString plainFile = QDir(m_folder->paths().dataDir()).filePath("Plain.db");
    QVERIFY(m_indexed->ExecCount("vacuum into ?", {plainFile}) >= 0);
    m_plain = std::make_unique<Database>(plainFile);
    QVERIFY(m_plain->open());
    dropIndex(*m_plain);
    QCOMPARE(m_plain->GetQuery("select count(*) from tb_Product").value(0, 0).toInt(), 1500);
}

void TestProductSearch::bothPaths_findTheSameProductsInTheSameOrder_data()
{
    QTest::addColumn<QString>("text");
    const QStringList texts = {
        "",        " ",        "型",        "型号",     "型号1",      "号12",     "型号149", "  型号1 ", "\u3000型号",
        "p000",    "P000",     "p0001",     "abc",      "ABC",        "aBc",      "Ａｂｃ",  "ａｂｃ",   "ＡＢＣ",
        "ÄÖÜ",     "äöü",      "Äöü",       "ΣΊΣΥΦΟΣ",  "σίσυφος",    "ΣΙΣ",      "strasse", "STRASSE",  "straße",
        "STRAßE",  "kelvin",   "Kelvin",    "\u212Aelvin", "%",       "50%",      "50%折",   "0%折扣",   "_",
        "a_b",     "a_",       "线_名",     "\\",       "a\\b",       "\\b",      "'",       "o'b",      "O'BRIEN",
        "\"",      "say \"hi\"", "\"hi\"",  "\"\"",     "and",        "AND",      "a or b",  "NEAR(x",   "NEAR",
        "*",       "abc*",     "c*",        "{code}",   "Code:P",     ":P1",      "-x+",     "^z",       "(",
        ")",       "😀",       "😀😀",      "😀😀 ",    "𠀀",         "𠀀x",      "抛光砖",  "抛光砖 800", "800×8",
        "3 × 4",   " × ",      "螺丝钉",    "无此产品", "一级品",     "zzz",
    };
    for (const QString& text : texts)
        QTest::newRow(qPrintable(QStringLiteral("[%1]").arg(text))) << text;
    // Control characters inside the text, as a paste may bring them.
    QTest::newRow("型号 NUL 1") << QStringLiteral("型号") + QChar(0) + QStringLiteral("1");
    QTest::newRow("abc tab abc") << QStringLiteral("abc\tabc");
    QTest::newRow("line break") << QStringLiteral("型号1\n型号");
}

void TestProductSearch::bothPaths_findTheSameProductsInTheSameOrder()
{
    QFETCH(QString, text);
    RecordingSink sink;
    const QStringList want = expected(*m_plain, text);

    // Three characters or more go through the index where there is one; never without it.
    QCOMPARE(SearchesThroughIndex(*m_indexed, text), TrimBlanks(text).toUcs4().size() >= 3);
    QVERIFY(!SearchesThroughIndex(*m_plain, text));

    QCOMPARE(found(SearchProducts(*m_indexed, text)), want);
    QCOMPARE(found(SearchProducts(*m_plain, text)), want);
    // A page at a time gives the same products, none twice and none left out at the page ends.
    QCOMPARE(pageByPage(*m_indexed, text, 7), want);
    QCOMPARE(pageByPage(*m_plain, text, 7), want);
    QCOMPARE(found(SearchProducts(*m_indexed, text, {0, kProductPickerPageRows})), want.mid(0, kProductPickerPageRows));

    // The product window finds the same products, with every column.
    const std::vector<ProductMatch> matches = SearchProducts(*m_indexed, text).value();
    const Result<std::vector<ProductRow>> rows = SearchProductRows(*m_indexed, text);
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), matches.size());
    for (size_t i = 0; i < rows->size(); ++i) {
        const ProductRow& row = rows->at(i);
        QCOMPARE(row.id, matches[i].id);
        QCOMPARE(row.fields.code, matches[i].code);
        QCOMPARE(row.fields.name, matches[i].name);
        QCOMPARE(row.fields.unit, matches[i].unit);
        QCOMPARE(row.fields.price, matches[i].price);
        QCOMPARE(row.fields.remark, matches[i].remark);
    }
    QVERIFY(sink.messages.isEmpty());
}

void TestProductSearch::triggers_keepTheIndexCurrent()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    fillCatalogue(db);
    const auto check = [&db](const QString& text, int count) {
        QVERIFY(SearchesThroughIndex(db, text));
        const QStringList want = expected(db, text);
        QCOMPARE(want.size(), count);
        QCOMPARE(found(SearchProducts(db, text)), want);
    };

    QVERIFY(db.ExecInsert("insert into tb_Product (Code, Name) values ('NEW1', '新到货 ZEBRA')"));
    check("zebra", 1);
    check("new1", 1);
    QVERIFY(db.ExecUpdate("update tb_Product set Name = '改名 Okapi', Code = 'OK9' where Code = 'NEW1'"));
    check("zebra", 0);
    check("okapi", 1);
    check("ok9", 1);
    // A change of another column leaves the index as it was.
    QVERIFY(db.ExecUpdate("update tb_Product set Price = 3, Remark = 'okapi' where Code = 'OK9'"));
    check("okapi", 1);
    QVERIFY(db.ExecDelete("delete from tb_Product where Code = 'OK9'"));
    check("okapi", 0);
    QVERIFY(db.ExecDelete("delete from tb_Product where ID % 2 = 0"));
    check("型号1", int(expected(db, "型号1").size()));
    check("abc", int(expected(db, "abc").size()));

    // The index holds exactly the products' codes and names.
    QVERIFY(db.ExecCount("insert into fts_Product (fts_Product) values ('integrity-check')") >= 0);
    QCOMPARE(db.GetQuery("select count(*) from fts_Product").value(0, 0).toInt(),
             db.GetQuery("select count(*) from tb_Product").value(0, 0).toInt());
}

void TestProductSearch::indexWithoutATrigger_isNotUsed()
{
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    QVERIFY(SearchesThroughIndex(db, "abc"));
    // Without the trigger of new products the index would miss them: the search reads the
    // products themselves.
    QVERIFY(db.ExecCount("drop trigger tr_Product_Insert") >= 0);
    QVERIFY(!SearchesThroughIndex(db, "abc"));
    QVERIFY(db.ExecInsert("insert into tb_Product (Code, Name) values ('Q1', '后来的 Abcd')"));
    QCOMPARE(found(SearchProducts(db, "abc")), expected(db, "abc"));
    QCOMPARE(SearchProducts(db, "abc")->size(), size_t(1));
}

void TestProductSearch::upgrade_addsTheIndexFilledFromTheProducts()
{
    // A database of the first layout with its catalogue.
    TestFolder folder;
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    fillCatalogue(db);
    dropIndex(db);
    QVERIFY(db.ExecCount("PRAGMA user_version = 1") >= 0);
    QVERIFY(!SearchesThroughIndex(db, "型号1"));

    const QString backups = QDir(folder.paths().dataDir()).filePath("bak");
    // The step that brings the index; the later ones have their own tests.
    const Result<QString> upgraded = UpgradeDatabase(db, SchemaSteps(), 2, backups, kMoment);
    QVERIFY2(upgraded.ok(), qPrintable(upgraded.error()));
    QCOMPARE(*StoredSchemaVersion(db), 2);
    const QStringList texts = {"型号1", "abc", "ÄÖÜ", "50%折", "o'b"};
    for (const QString& text : texts) {
        QVERIFY(SearchesThroughIndex(db, text));
        const QStringList want = expected(db, text);
        QVERIFY(!want.isEmpty());
        QCOMPARE(found(SearchProducts(db, text)), want);
    }
    // And kept current from then on.
    QVERIFY(db.ExecInsert("insert into tb_Product (Code, Name) values ('U1', '升级后 Walrus')"));
    QCOMPARE(SearchProducts(db, "walrus")->size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestProductSearch)
#include "tst_productsearch.moc"
