// The files of the audit windows: the log and the number check as xlsx workbooks read back, and
// the number check printed on the shipped A4 list, over many pages and with the widest values.

#include "TestFolder.h"
#include "core/audit/AuditFiles.h"
#include "core/report/ReportLayout.h"
#include "core/sheets/SheetRead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lanshi;
using namespace lanshi::test;

namespace {

const QDateTime kMade(QDate(2026, 2, 3), QTime(16, 45, 0));

/// The rows of a workbook as lists of cell texts.
QList<QStringList> cellsOf(const QString& file)
{
    // A workbook that cannot be read gives an empty list, so every later value(i).value(j) lookup
    // yields an empty text and the comparison fails instead of the test crashing.
    const Result<SheetContent> read = ReadSheetFile(file);
    if (!read.ok())
        return {};
    QList<QStringList> rows;
    for (const SheetRow& row : read->rows)
        rows << row.cells;
    return rows;
}

// The kind code is derived from the kind through LogKindCode, so the two fields of the row never
// disagree the way a hand-set pair could.
LogRow logRow(qint64 id, const QString& time, const QString& user, LogKind kind, const QString& number,
              const QString& details)
{
    LogRow row;
    row.id = id;
    row.logTime = time;
    row.userName = user;
    row.kind = kind;
    row.kindCode = LogKindCode(kind);
    row.receiptNO = number;
    row.details = details;
    return row;
}

/// A check of rows lines, each with the widest values a clerk can give: a long number, a long
/// name, and a void reason of 150 characters.
NumberCheck wideCheck(int rows)
{
    NumberCheck check{{QStringLiteral("LSZX-HZ-"), true}, QDate(2026, 1, 1), QDate(2026, 12, 31), {}};
    for (int i = 0; i < rows; ++i) {
        NumberCheckRow row;
        // The sequence is i + 1 padded to seven digits with zeros, so the first row is
        // LSZX-HZ-2601310000001; every number is distinct, which lets the printout test count each
        // exactly once.
        row.receiptNO = QStringLiteral("LSZX-HZ-260131%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        // i % 4 walks the state values 0, 1, 2, 3 in turn, so every page mixes the states.
        row.state = NumberState(i % 4);
        row.date = QStringLiteral("2026-01-31");
        row.amount = 99999999.99;
        row.actor = QStringLiteral("欧阳晓明明明");
        row.moment = QStringLiteral("2026-12-31 23:59:59");
        // Each note is a prefix, 145 copies of one character and then the row index, so no two
        // notes are alike; when the printout test joins the notes, any text dropped, doubled or
        // reordered at a page break changes the result.
        row.note = QStringLiteral("作废原因：") + QString(145, QChar(0x5E9F)) + QString::number(i);
        check.rows.push_back(row);
    }
    return check;
}

/// Every text the pages draw from the objects of a template object name that begins with
/// source, page by page.
QStringList textsOf(const report::ReportDocument& document, int page)
{
    // Only text items of the one page are taken, in the order they are drawn; page must be a valid
    // index, since pages[page] is read unchecked.
    QStringList texts;
    for (const report::DrawItem& item : document.pages[page].items) {
        if (item.kind == report::DrawItem::Kind::Text)
            texts << item.text;
    }
    return texts;
}

} // namespace

class TestAuditFiles final : public QObject {
    Q_OBJECT
private slots:
    void logWorkbook_holdsConditionsAndRows();
    void numberCheckWorkbook_holdsCountsAndStates();
    void printout_runsOverPagesWithItsColumnTitles();
    void printout_withoutItsLayout_saysWhichFile();
};

void TestAuditFiles::logWorkbook_holdsConditionsAndRows()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.xlsx"));
    const std::vector<LogRow> rows{
        logRow(3, "2026-01-05 09:00:00", "admin", LogKind::Void, "SJ001", "作废原因：金额有误"),
        logRow(7, "2026-01-06 10:00:00", "admin", LogKind::Void, "SJ002", "作废原因：填写错误\n第二行")};
    LogFilter filter;
    filter.from = QDate(2026, 1, 1);
    filter.to = QDate(2026, 1, 31);
    filter.userName = QStringLiteral("admin");
    filter.kind = LogKind::Void;
    // The filter serves only to describe the conditions in the workbook; its receipt number is
    // left unset, which the conditions row shows as "all".
    const Status written = WriteLogXlsx(file, rows, filter, kMade);
    QVERIFY2(written.ok(), qPrintable(written.error()));

    // Expected layout: rows 0 to 3 hold the title, the conditions, the count and the export time,
    // row 4 the column titles, and the data start at row 5.
    const QList<QStringList> cells = cellsOf(file);
    QCOMPARE(cells.value(0).value(0), QStringLiteral("操作日志"));
    QCOMPARE(
        cells.value(1).value(0),
        QStringLiteral("查询条件：日期：2026-01-01 至 2026-01-31；用户：admin；操作：作废；收据编号：全部"));
    QCOMPARE(cells.value(2).value(0), QStringLiteral("共 2 条"));
    QCOMPARE(cells.value(3).value(0), QStringLiteral("导出时间：2026年02月03日 16:45"));
    QCOMPARE(cells.value(4), QStringList({"序号", "时间", "用户", "操作", "收据编号", "内容"}));
    // The first cell is "1" although the row's id is 3: the sequence column counts positions in
    // the export, not database ids.
    QCOMPARE(cells.value(5),
             QStringList({"1", "2026-01-05 09:00:00", "admin", "作废", "SJ001", "作废原因：金额有误"}));
    // A content of several lines stays one cell with its lines.
    QCOMPARE(cells.value(6).value(5), QStringLiteral("作废原因：填写错误\n第二行"));
}

void TestAuditFiles::numberCheckWorkbook_holdsCountsAndStates()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("check.xlsx"));
    NumberCheck check{{QStringLiteral("SJ"), false}, QDate(2026, 1, 1), QDate(2026, 1, 31), {}};
    NumberCheckRow issued;
    issued.receiptNO = QStringLiteral("SJ0001");
    issued.date = QStringLiteral("2026-01-02");
    // The amount 1234.5 must come back as the text 1234.50, always with two decimals.
    issued.amount = 1234.5;
    issued.actor = QStringLiteral("小王");
    issued.moment = QStringLiteral("2026-01-02 09:00:00");
    NumberCheckRow missing;
    missing.receiptNO = QStringLiteral("SJ0002");
    missing.state = NumberState::Missing;
    missing.note = QStringLiteral("库中和操作日志中都没有这个编号");
    check.rows = {issued, missing};
    const Status written = WriteNumberCheckXlsx(file, check, kMade);
    QVERIFY2(written.ok(), qPrintable(written.error()));

    const QList<QStringList> cells = cellsOf(file);
    QCOMPARE(cells.value(0).value(0), QStringLiteral("单号核查"));
    QCOMPARE(cells.value(1).value(0), QStringLiteral("核查期间：2026-01-01 至 2026-01-31"));
    QCOMPARE(cells.value(2).value(0), QStringLiteral("编号序列：SJ + 序号"));
    QCOMPARE(cells.value(3).value(0), QStringLiteral("共 2 个编号：已开 1，作废 0，删除 0，缺号 1"));
    // The column titles are expected at row 6, two rows after the count line, not right after the
    // four heading rows.
    const int header = 6;
    QCOMPARE(cells.value(header),
             QStringList({"序号", "编号", "状态", "日期", "金额", "操作人", "时间", "原因/说明"}));
    // Seven cells are expected here: the empty note of this row does not come back as a cell.
    QCOMPARE(cells.value(header + 1),
             QStringList({"1", "SJ0001", "已开", "2026-01-02", "1234.50", "小王", "2026-01-02 09:00:00"}));
    // A missing number has no amount, not 0.00.
    QCOMPARE(cells.value(header + 2),
             QStringList({"2", "SJ0002", "缺号", "", "", "", "", "库中和操作日志中都没有这个编号"}));
}

void TestAuditFiles::printout_runsOverPagesWithItsColumnTitles()
{
    TestFolder folder(false);
    QVERIFY(folder.isValid());
    const NumberCheck check = wideCheck(300);
    // A layout with 300 rows of the widest values, read from the layout file in the folder's
    // paths.
    const Result<report::ReportDocument> document = LayoutNumberCheck(folder.paths(), check, kMade);
    QVERIFY2(document.ok(), qPrintable(document.error()));
    // Any entry in cuts fails the test, and the entries are joined into the failure message.
    QVERIFY2(document->cuts.isEmpty(), qPrintable(document->cuts.join('\n')));
    const int pages = int(document->pages.size());
    // Three hundred wide rows must spread over more than ten pages, or the page-break checks below
    // would prove little.
    QVERIFY(pages > 10);

    QString notes;
    QStringList numbers;
    for (int page = 0; page < pages; ++page) {
        const QStringList texts = textsOf(*document, page);
        // Each page: the heading, the column titles again, its number of all.
        QVERIFY2(texts.contains(QStringLiteral("单号核查")), qPrintable(QString::number(page)));
        QVERIFY(texts.contains(QStringLiteral("原因/说明")));
        QVERIFY(texts.contains(QStringLiteral("编号序列：LSZX-HZ- + yyMMdd + 序号")));
        // The footer counts pages from 1, e.g. the first of 12 pages reads "第 1 页 / 共 12 页".
        QVERIFY(texts.contains(QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages)));
        for (const report::DrawItem& item : document->pages[page].items) {
            // Items with a negative row are not data rows (the heading, the titles, the footer),
            // so only the cells of the data rows are gathered.
            if (item.row < 0 || item.kind != report::DrawItem::Kind::Text)
                continue;
            if (item.source.endsWith(QLatin1String("_7")))
                notes += item.text;
            // Only cells that begin with the prefix are receipt numbers; the series line on each
            // page begins with other text and is not counted.
            if (item.text.startsWith(QLatin1String("LSZX-HZ-")))
                numbers << item.text;
        }
    }
    // Nothing lost between the pages: every number once, every note whole and in order.
    QCOMPARE(numbers.size(), qsizetype(check.rows.size()));
    QCOMPARE(numbers.first(), check.rows.front().receiptNO);
    QCOMPARE(numbers.last(), check.rows.back().receiptNO);
    QString expected;
    for (const NumberCheckRow& row : check.rows)
        expected += row.note;
    QCOMPARE(notes, expected);
}

void TestAuditFiles::printout_withoutItsLayout_saysWhichFile()
{
    TestFolder folder(false);
    QVERIFY(folder.isValid());
    // Deleting the layout file that NumberCheckReportFile names makes the layout fail, and the
    // error must start with a fixed text naming the number-check report.
    QVERIFY(QFile::remove(NumberCheckReportFile(folder.paths())));
    const Result<report::ReportDocument> document = LayoutNumberCheck(folder.paths(), wideCheck(1), kMade);
    QVERIFY(!document.ok());
    QVERIFY2(document.error().startsWith(QStringLiteral("单号核查的报表格式不存在")),
             qPrintable(document.error()));
}

QTEST_MAIN(TestAuditFiles)
#include "tst_auditfiles.moc"
