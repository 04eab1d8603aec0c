/*
 * Tests how product files are read, stored and written. A CSV or xlsx file is written into a
 * temporary folder, and ReadProductImport turns it into a plan without touching the database: one
 * row per data line, each marked Add, Existing or Refused, with its problem text. ImportProducts
 * then stores that plan, and ExistingProducts chooses whether names already in the catalogue are
 * skipped or updated. Each test compares catalogue snapshots taken before and after to show what
 * was stored. The last tests call ReadSheetFile directly with tightened SheetLimits to check that
 * oversized or malformed files are refused.
 */
#include "RecordingSink.h"
#include "SheetFiles.h"
#include "TestFolder.h"
#include "core/data/Database.h"
#include "core/refdata/ProductFiles.h"
#include "core/refdata/Products.h"
#include "core/sheets/SheetRead.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace lanshi;
using namespace lanshi::test;

// Lets the data-driven tests carry ExistingProducts and SheetLimits values through QTest columns
// and QFETCH.
Q_DECLARE_METATYPE(ExistingProducts)
Q_DECLARE_METATYPE(lanshi::SheetLimits)

class TestProductFiles : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so each test starts with a fresh sink, folder and opened
    // database.
    void init();
    void cleanup();

    void xlsx_readsRowsInAnyColumnOrder_data();
    void xlsx_readsRowsInAnyColumnOrder();
    void export_thenImport_givesTheCatalogueBack();
    void csv_encodings_data();
    void csv_encodings();
    void badRows_listedAndNeverStored();
    void failingStatement_storesNothing();
    void existingNames_skipOrUpdate_data();
    void existingNames_skipOrUpdate();
    void unreadableFiles_changeNothingAndSayWhy_data();
    void unreadableFiles_changeNothingAndSayWhy();
    void sheetLimits_refuseBeforeTakingMemory_data();
    void sheetLimits_refuseBeforeTakingMemory();
    void sheetColumns_pastTheBoundAreNotRead();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList catalogue() const;

    // One temporary directory serves the whole test object, so files written by earlier tests or
    // rows can still be there.
    QTemporaryDir m_dir;
    // Tests read the messages recorded here to check what was reported and what was kept quiet.
    std::unique_ptr<RecordingSink> m_sink;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestProductFiles::init()
{
    QVERIFY(m_dir.isValid());
    m_sink = std::make_unique<RecordingSink>();
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    // The database lives in the TestFolder's own file, not in m_dir, where the tests write their
    // import files.
    m_db = std::make_unique<Database>(m_folder->paths().databaseFile());
    QVERIFY(m_db->open());
}

void TestProductFiles::cleanup()
{
    // The database is released before the folder that holds its file.
    m_db.reset();
    m_folder.reset();
    m_sink.reset();
}

/// Every product as "code|name|unit|price|remark", oldest first.
QStringList TestProductFiles::catalogue() const
{
    QStringList out;
    const std::vector<ProductRow> rows = ReadProducts(*m_db).value();
    // Walks the rows backwards to turn ReadProducts' order into oldest first, so newly stored
    // products end up at the tail of the list.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const ProductFields& p = it->fields;
        // QString::number drops trailing zeros, so a stored 10.0 reads as "10" and 1280.00 as
        // "1280".
        out << QStringList{p.code, p.name, p.unit, QString::number(p.price), p.remark}.join(QLatin1Char('|'));
    }
    return out;
}

void TestProductFiles::xlsx_readsRowsInAnyColumnOrder_data()
{
    // Both ways xlsx can hold cell texts, a shared table or text in the cell itself, must give the
    // same plan.
    QTest::addColumn<bool>("inlineStrings");
    QTest::newRow("shared texts") << false;
    QTest::newRow("texts in the cells") << true;
}

void TestProductFiles::xlsx_readsRowsInAnyColumnOrder()
{
    QFETCH(bool, inlineStrings);
    const QString file = path(QStringLiteral("价目表.xlsx"));
    // Other names for the columns, in another order; a numeric code; a blank row; binary noise
    // in a sum; a name the catalogue holds in the seed.
    QVERIFY(WriteTestXlsx(file,
                          {{"名称", "单价（元）", "单位", "编码"},
                           {"门把手", 12.5, "个", 1001.0},
                           {},
                           {"LED 灯", 0.1 + 0.2, "盏", ""},
                           {"水泥 42.5 级", 0.7, "千克", "SN"}},
                          inlineStrings));
    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, file);
    QVERIFY2(plan.ok(), qPrintable(plan.error()));
    QCOMPARE(plan->formatName, QStringLiteral("Excel工作簿"));
    QVERIFY(plan->hasCode);
    QVERIFY(plan->hasUnit);
    QVERIFY(!plan->hasRemark);
    QCOMPARE(plan->rows.size(), size_t(3));
    const ProductImportRow& first = plan->rows[0];
    QCOMPARE(first.line, 2);
    QCOMPARE(first.fields.name, QStringLiteral("门把手"));
    // A code held as the number 1001.0 comes back as the text "1001", without a decimal part.
    QCOMPARE(first.fields.code, QStringLiteral("1001"));
    QCOMPARE(first.fields.unit, QStringLiteral("个"));
    QCOMPARE(first.fields.price, 12.5);
    QCOMPARE(first.action, ImportAction::Add);
    QCOMPARE(plan->rows[1].line, 4);
    // In double arithmetic 0.1 + 0.2 is not exactly 0.3, yet both the shown text and the stored
    // price come out as 0.3.
    QCOMPARE(plan->rows[1].priceText, QStringLiteral("0.3"));
    QCOMPARE(plan->rows[1].fields.price, 0.3);
    // This name is already in the catalogue, so the row is marked Existing rather than Add.
    QCOMPARE(plan->rows[2].action, ImportAction::Existing);
}

void TestProductFiles::export_thenImport_givesTheCatalogueBack()
{
    // Quotes, apostrophes, angle brackets, a negative price and a line break in the remark check
    // that export and import both escape them.
    QVERIFY(InsertProduct(*m_db, {"Q'1", "O'Brien \"门锁\" <铜>", "把", -3.25, "备注\n两行"}).ok());
    const QStringList before = catalogue();
    const QString file = path(QStringLiteral("产品列表.xlsx"));
    const Result<int> written = ExportProductsXlsx(*m_db, file);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // Six is every product in the catalogue: the one inserted above plus five that were already
    // there.
    QCOMPARE(written.value(), 6);

    // Emptying the table makes every exported row come back as Add.
    QVERIFY(m_db->ExecSql("delete from tb_Product"));
    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, file);
    QVERIFY2(plan.ok(), qPrintable(plan.error()));
    QCOMPARE(plan->count(ImportAction::Add), 6);
    const Result<ProductImportOutcome> stored = ImportProducts(*m_db, plan.value(), ExistingProducts::Skip);
    QVERIFY(stored.ok());
    QCOMPARE(stored->added, 6);
    QCOMPARE(catalogue(), before);
}

void TestProductFiles::csv_encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    // One text covers a quoted comma, doubled quotes, a quoted line break, a blank line and a
    // full-width digit.
    const QString text = QStringLiteral("助记码,产品名称,单价,备注\r\n"
                                        "A1,\"门锁, 铜\",15,\"说明\"\"引号\"\"\r\n第二行\"\r\n"
                                        "\r\n"
                                        "A2,镀锌管 ２寸,7.80,\r\n");
    QTest::newRow("UTF-8") << text.toUtf8() << "CSV文件（UTF-8）";
    // The UTF-8 byte order mark is accepted, and the format name stays the same as for plain
    // UTF-8.
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "CSV文件（UTF-8）";
    QStringEncoder gbk("GBK");
    const QByteArray gbkBytes = gbk(text);
    // Checks that every character in the text has a GBK form, so the row tests decoding and not
    // lost characters.
    QVERIFY(!gbk.hasError());
    QTest::newRow("GBK") << gbkBytes << "CSV文件（GBK）";
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // Every comma becomes a tab, which also turns the quoted "门锁, 铜" into "门锁\t 铜"; the second
    // replace puts that comma back so the expected name is unchanged.
    const QByteArray utf16Bytes =
        utf16(QString(text)
                  .replace(QLatin1Char(','), QLatin1Char('\t'))
                  .replace(QStringLiteral("门锁\t 铜"), QStringLiteral("门锁, 铜")));
    // The FF FE mark marks the bytes as little-endian UTF-16.
    QTest::newRow("UTF-16, tab separated") << QByteArray("\xFF\xFE") + utf16Bytes << "CSV文件（UTF-16）";
}

void TestProductFiles::csv_encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    const QString file = path(QStringLiteral("价目表.csv"));
    QVERIFY(WriteTestFile(file, bytes));
    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, file);
    QVERIFY2(plan.ok(), qPrintable(plan.error()));
    QCOMPARE(plan->formatName, format);
    // The blank line gives no row, so only the two products remain.
    QCOMPARE(plan->rows.size(), size_t(2));
    QCOMPARE(plan->rows[0].fields.name, QStringLiteral("门锁, 铜"));
    QCOMPARE(plan->rows[0].fields.remark, QStringLiteral("说明\"引号\"\n第二行"));
    QCOMPARE(plan->rows[0].fields.price, 15.0);
    // The record after the quoted line break starts on line 5 of the file.
    QCOMPARE(plan->rows[1].line, 5);
    // The full-width digit is kept as written, not turned into an ASCII digit.
    QCOMPARE(plan->rows[1].fields.name, QStringLiteral("镀锌管 ２寸"));
    QCOMPARE(plan->rows[1].fields.price, 7.8);
}

void TestProductFiles::badRows_listedAndNeverStored()
{
    // One character past kMaxImportText, so the name is refused as too long.
    const QString longName(kMaxImportText + 1, QChar(u'长'));
    const QString text = QStringLiteral("产品名称,单价,单位\n"
                                        "好产品,10,个\n"
                                        ",5,个\n"
                                        "坏价格,12元,个\n"
                                        "孤负号,-,个\n"
                                        "无单价, ,个\n"
                                        "好产品,11,个\n"
                                        "安装服务,90,小时\n"
                                        "SAFE 灯,1,\n"
                                        "safe 灯,2,\n") +
                         longName +
                         QStringLiteral(",1,\n巨价,1e12,\n"
                                        // A price list saved as shown, and one priced in fractions of a cent.
                                        "铜锁,\"￥1,280.00\",个\n"
                                        "螺丝,0.125,个\n"
                                        "错分组,\"1,28\",个\n");
    const QString file = path(QStringLiteral("有问题.csv"));
    QVERIFY(WriteTestFile(file, text.toUtf8()));
    const QStringList before = catalogue();

    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, file);
    QVERIFY2(plan.ok(), qPrintable(plan.error()));
    QCOMPARE(catalogue(), before); // reading stores nothing
    // Rows 7 and 10 show that a repeated name is refused against its first line, with case
    // ignored, since "safe 灯" clashes with "SAFE 灯". Row 13 shows that "￥1,280.00" reads as 1280,
    // while "1,28" is refused because its digit grouping is wrong. The notice field defaults to
    // empty.
    const struct {
        int line;
        ImportAction action;
        const char16_t* problem;
        const char16_t* notice = u"";
    } expected[] = {
        {2, ImportAction::Add, u""},
        {3, ImportAction::Refused, u"缺少产品名称"},
        {4, ImportAction::Refused, u"单价不是数字：12元"},
        {5, ImportAction::Refused, u"单价不是数字：-"},
        {6, ImportAction::Refused, u"缺少单价"},
        {7, ImportAction::Refused, u"与第2行的产品名称相同"},
        {8, ImportAction::Existing, u""},
        {9, ImportAction::Add, u""},
        {10, ImportAction::Refused, u"与第9行的产品名称相同"},
        {11, ImportAction::Refused, u"产品名称太长（超过200个字）"},
        {12, ImportAction::Refused, u"单价太大：1e12"},
        {13, ImportAction::Add, u""},
        {14, ImportAction::Add, u"", u"单价 0.125 将按 0.13 保存"},
        {15, ImportAction::Refused, u"单价不是数字：1,28"},
    };
    // Every data line yields a row, refused ones included, so the preview can list each problem
    // with its line.
    QCOMPARE(plan->rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ProductImportRow& row = plan->rows[i];
        QCOMPARE(row.line, expected[i].line);
        QCOMPARE(row.action, expected[i].action);
        QCOMPARE(row.problem, QString::fromUtf16(expected[i].problem));
        QCOMPARE(row.priceNotice, QString::fromUtf16(expected[i].notice));
    }
    QCOMPARE(plan->roundedPrices(), 1);

    const Result<ProductImportOutcome> stored = ImportProducts(*m_db, plan.value(), ExistingProducts::Skip);
    QVERIFY(stored.ok());
    QCOMPARE(stored->added, 4);
    QCOMPARE(stored->skipped, 1);
    QCOMPARE(stored->updated, 0);
    QCOMPARE(catalogue(),
             before + QStringList({"|好产品|个|10|", "|SAFE 灯||1|", "|铜锁|个|1280|", "|螺丝|个|0.13|"}));
}

void TestProductFiles::failingStatement_storesNothing()
{
    // A product that the database refuses halfway through the file.
    QCOMPARE(m_db->ExecCount("create trigger refuse_one before insert on tb_Product when new.Name = '拒收'"
                             " begin select raise(abort, 'refused by test'); end"),
             0);
    // The trigger aborts any insert named 拒收, which is the second of three rows, after 甲 has
    // already gone in.
    const QString file = path(QStringLiteral("中途失败.csv"));
    QVERIFY(WriteTestFile(file, QStringLiteral("产品名称,单价\n甲,1\n拒收,2\n乙,3\n").toUtf8()));
    const QStringList before = catalogue();
    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, file);
    QVERIFY(plan.ok());
    QCOMPARE(plan->count(ImportAction::Add), 3);
    const Result<ProductImportOutcome> stored = ImportProducts(*m_db, plan.value(), ExistingProducts::Skip);
    QVERIFY(!stored.ok());
    // The failure has already been reported through the sink, and exactly one report was recorded.
    QVERIFY(stored.failure().reported());
    QCOMPARE(m_sink->count(MessageSink::Kind::Report), 1);
    // 甲 is gone as well, so an import that fails partway leaves the catalogue as it was.
    QCOMPARE(catalogue(), before);
}

void TestProductFiles::existingNames_skipOrUpdate_data()
{
    QTest::addColumn<ExistingProducts>("existing");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("updated");
    QTest::addColumn<int>("skipped");
    // Skip keeps the seeded row as it was: code AZ, unit 小时, price 80.
    QTest::newRow("skip") << ExistingProducts::Skip << "AZ|安装服务|小时|80|上门安装" << 0 << 1;
    // The file has no 备注 column: the stored remark stays.
    QTest::newRow("update") << ExistingProducts::Update << "AZ2|安装服务|次|95.5|上门安装" << 1 << 0;
}

void TestProductFiles::existingNames_skipOrUpdate()
{
    QFETCH(ExistingProducts, existing);
    QFETCH(QString, stored);
    QFETCH(int, updated);
    QFETCH(int, skipped);
    const QString file = path(QStringLiteral("更新.xlsx"));
    QVERIFY(WriteTestXlsx(file, {{"产品名称", "单价", "单位", "助记码"},
                                 {"安装服务", 95.5, "次", "AZ2"},
                                 {"新产品", 3.0, "个", "N1"}}));
    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, file);
    QVERIFY(plan.ok());
    // The preview of an update shows the stored price beside the new one.
    QVERIFY(plan->rows[0].storedPrice == 80.0);
    // A new name has no stored price.
    QVERIFY(!plan->rows[1].storedPrice);
    const Result<ProductImportOutcome> outcome = ImportProducts(*m_db, plan.value(), existing);
    QVERIFY(outcome.ok());
    QCOMPARE(outcome->added, 1);
    QCOMPARE(outcome->updated, updated);
    QCOMPARE(outcome->skipped, skipped);
    const QStringList all = catalogue();
    // Whether skipping or updating, exactly one 安装服务 row remains, so an update replaces the row
    // and does not add a second.
    QCOMPARE(all.filter(QStringLiteral("|安装服务|")), QStringList{stored});
    QCOMPARE(all.last(), QStringLiteral("N1|新产品|个|3|"));
}

void TestProductFiles::unreadableFiles_changeNothingAndSayWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The explicit length keeps the embedded zero bytes, which the char pointer constructor would
    // stop at.
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20)
                             << "不是Excel工作簿（xlsx）或CSV文件";
    // The eight signature bytes are padded with zeros to 512 bytes.
    QTest::newRow("old Excel file") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(504, '\0')
                                    << "旧版Excel（.xls）";
    // An empty but non-null array is still written, which gives a zero-byte file; the null array
    // in "missing" means no file is written at all.
    QTest::newRow("empty") << QByteArray("") << "文件是空的";
    QTest::newRow("no column names") << QByteArray("a,b\n1,2\n") << "至少要有“产品名称”和“单价”两列";
    QTest::newRow("column names only") << QByteArray("产品名称,单价\n") << "除了列名，没有任何产品";
    QTest::newRow("neither UTF-8 nor GBK")
        << QByteArray("产品名称,单价\n\x80\x80,1\n") << "无法识别文件的文字编码";
    QTest::newRow("quote never closed") << QByteArray("产品名称,单价\n\"门锁,1\n") << "第2行开始的引号";
    QTest::newRow("missing") << QByteArray() << "找不到文件";
}

void TestProductFiles::unreadableFiles_changeNothingAndSayWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("导入.csv"));
    // Removes any file left from an earlier row, because m_dir is shared and "missing" needs the
    // file to be absent.
    QFile::remove(file);
    if (!bytes.isNull())
        QVERIFY(WriteTestFile(file, bytes));
    const QStringList before = catalogue();
    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, file);
    QVERIFY(!plan.ok());
    // Every one of these rows fails as a file problem, not as a database problem.
    QCOMPARE(plan.failure().kind, Failure::Kind::File);
    QVERIFY2(plan.error().contains(reason), qPrintable(plan.error()));
    QCOMPARE(catalogue(), before);
    // Nothing reaches the sink; the reason comes back only in the returned error.
    QCOMPARE(m_sink->messages.size(), 0);
}

namespace {

/// Zips the parts into a file with libzip.
bool WriteTestZip(const QString& file, const QList<std::pair<const char*, QByteArray>>& parts)
{
    int error = 0;
    // ZIP_TRUNCATE replaces any archive already at the path.
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : parts) {
        // With freep 0, libzip reads the caller's buffer when the archive is closed, so parts must
        // stay alive until zip_close returns.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name, source, 0) < 0) {
            // A source that zip_file_add did not take must be freed here, and zip_discard drops
            // the archive without writing it.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

} // namespace

void TestProductFiles::sheetLimits_refuseBeforeTakingMemory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<SheetLimits>("limits");
    QTest::addColumn<QString>("reason");
    SheetLimits fewRows;
    // Both sample files have more than three non-blank lines.
    fewRows.maxRows = 3;
    QTest::newRow("rows past the bound, CSV") << "csv" << fewRows << "文件超过了3行";
    QTest::newRow("rows past the bound, xlsx") << "xlsx" << fewRows << "文件超过了3行";
    SheetLimits smallFile;
    // The CSV sample is 21 bytes, which is past this 16-byte bound.
    smallFile.maxFileBytes = 16;
    QTest::newRow("file past the bound") << "csv" << smallFile << "最多只能导入";
    SheetLimits smallParts;
    // The big row unpacks to about 240,000 characters, well past 64 KiB, while its repeated
    // letters pack small.
    smallParts.maxPartBytes = 64 * 1024;
    QTest::newRow("unpacked sheet past the bound") << "xlsx" << smallParts << "解压后超过";
    // The sheet XML stops partway through a cell, so the workbook is reported as damaged.
    QTest::newRow("workbook part that is not what it says") << "zip" << SheetLimits() << "已损坏";
    // A valid zip that has no workbook part.
    QTest::newRow("zip that is no workbook") << "docx" << SheetLimits() << "不是Excel工作簿";
}

void TestProductFiles::sheetLimits_refuseBeforeTakingMemory()
{
    QFETCH(QString, kind);
    QFETCH(SheetLimits, limits);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("大文件.") + kind);
    // Texts that pack small and unpack past 64 KiB (a cell holds at most 32,767 characters).
    QVariantList big{5.0};
    for (int i = 0; i < 8; ++i)
        big << QString(30000, QLatin1Char('x')) + QString::number(i);
    if (kind == QLatin1String("csv")) {
        QVERIFY(WriteTestFile(file, "a,b\n1,2\n3,4\n\n5,6\n7,8\n"));
    } else if (kind == QLatin1String("xlsx")) {
        QVERIFY(WriteTestXlsx(file, {{"a", "b"}, {1.0, 2.0}, big, {7.0, 8.0}}));
    } else if (kind == QLatin1String("zip")) {
        // A workbook whose sheet is no XML.
        QVERIFY(WriteTestZip(
            file, {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\"/></sheets></workbook>"},
                   {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c>"}}));
    } else {
        QVERIFY(WriteTestZip(file, {{"word/document.xml", "<w:document/>"}}));
    }
    // Calls the sheet reader directly, with no product rules, so only the limits and the file
    // format decide the result.
    const Result<SheetContent> content = ReadSheetFile(file, limits);
    QVERIFY(!content.ok());
    QVERIFY2(content.error().contains(reason), qPrintable(content.error()));
}

void TestProductFiles::sheetColumns_pastTheBoundAreNotRead()
{
    const QString file = path(QStringLiteral("宽.xlsx"));
    QVariantList wide{"a", "b", "c"};
    // Pads the row to 16,383 cells so "last column" lands in column 16,384, the widest an xlsx
    // sheet can be.
    while (wide.size() < 16383)
        wide << QVariant();
    wide << "last column";
    QVERIFY(WriteTestXlsx(file, {wide}));
    SheetLimits limits;
    limits.maxColumns = 2;
    const Result<SheetContent> content = ReadSheetFile(file, limits);
    QVERIFY2(content.ok(), qPrintable(content.error()));
    QCOMPARE(content->rows.size(), size_t(1));
    // With maxColumns 2 only "a" and "b" are read, and "c" and the far cell are dropped rather
    // than refused.
    QCOMPARE(content->rows[0].cells, (QStringList{"a", "b"}));
}

// Runs each private slot in the order declared, with init and cleanup around every test.
QTEST_MAIN(TestProductFiles)
#include "tst_productfiles.moc"
