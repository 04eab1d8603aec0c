// The statistics exports opened by a real office suite: LibreOffice, without its windows, turns the
// xlsx into CSV and the docx into plain text, and what it reads must be what the grid shows.
#include "RecordingSink.h"
#include "TestFolder.h"
#include "gui/common/AppContext.h"
#include "gui/common/FileChooser.h"
#include "core/data/Database.h"
#include "core/stats/StatTable.h"
#include "gui/stats/TfrmStatSale.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace lanshi;
using namespace lanshi::test;

namespace {

// Installs itself as the file chooser when made and removes itself when destroyed, so every save
// dialog opened while it lives returns `answer` instead of showing a window; it must therefore
// outlive the export clicks.
class AnsweringChooser final : public FileChooser {
public:
    AnsweringChooser() { setFileChooser(this); }
    ~AnsweringChooser() override { setFileChooser(nullptr); }
    // Ignores the parent, caption and filters and returns whatever `answer` holds at the moment of
    // the call, so setting `answer` before each click chooses the file that click writes.
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return answer;
    }
    QString answer;
};

} // namespace

class TestStatOffice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void exports_readByLibreOffice_showTheGrid();

private:
    /// Converts the file with soffice into the folder; the converted file's text, or a failure.
    QString convert(const QString& file, const QString& target, const QString& suffix);

    QString m_soffice;
    QTemporaryDir m_work;
};

void TestStatOffice::initTestCase()
{
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // scripts/install-deps.sh installs it; without it the exports are not proven to open.
    QVERIFY2(!m_soffice.isEmpty(), "soffice not found: run scripts/install-deps.sh");
    QVERIFY(m_work.isValid());
}

QString TestStatOffice::convert(const QString& file, const QString& target, const QString& suffix)
{
    const QString out = m_work.filePath(QStringLiteral("out"));
    QProcess process;
    // A profile of its own, never the user's.
    process.start(m_soffice, {QStringLiteral("-env:UserInstallation=") +
                                  QUrl::fromLocalFile(m_work.filePath(QStringLiteral("profile"))).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), target,
                              QStringLiteral("--outdir"), out, file});
    // Waits up to 240 s; a timeout and a nonzero exit both count as failure, reported with
    // soffice's standard error.
    if (!process.waitForFinished(240000) || process.exitCode() != 0)
        return QStringLiteral("conversion failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    QFile converted(QDir(out).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + suffix));
    // soffice can exit with 0 yet write nothing, so a missing output file is reported with
    // everything the process printed.
    if (!converted.open(QIODevice::ReadOnly))
        return QStringLiteral("conversion failed: no ") + converted.fileName() + QLatin1Char(' ') +
               QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return QString::fromUtf8(converted.readAll());
}

void TestStatOffice::exports_readByLibreOffice_showTheGrid()
{
    RecordingSink sink;
    TestFolder folder;
    QVERIFY(folder.isValid());
    Database db(folder.paths().databaseFile());
    QVERIFY(db.open());
    const struct {
        const char* number;
        const char* product;
        double price;
        double num;
    } lines[] = {{"R1", "抛光砖 800×800", 12.5, 2}, {"R2", "瓷片", 0.1, 3}, {"R3", "安装服务", 1234.56, 1.5}};
    for (const auto& line : lines) {
        // The amount is rounded to cents before it is stored in both tables: 12.5×2 gives 25,
        // 0.1×3 gives 0.3 rather than 0.30000000000000004, and 1234.56×1.5 gives 1851.84.
        const double amount = std::round(line.price * line.num * 100) / 100;
        QVERIFY(db.ExecSql("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney) "
                           "values (?, '2015-09-01 09:00:00', '华美', ?)",
                           {line.number, amount}));
        QVERIFY(db.ExecSql("insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Price, Num, SubTotal) "
                           "values (?, ?, '箱', ?, ?, ?)",
                           {line.number, QString::fromUtf8(line.product), line.price, line.num, amount}));
    }
    // The clock is fixed, so anything the window stamps with the current time is the same on every
    // run.
    AppContext context{folder.paths(), &db, Session{"clerk", "管理员"}, [] { return QDateTime(QDate(2015, 9, 13), QTime(14, 5, 9)); }};
    TfrmStatSale window(context);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With every box cleared, the heading rows checked below must read 全部日期 and 无.
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        box->setChecked(false);
    QTest::mouseClick(window.findChild<QPushButton*>("btnStat"), Qt::LeftButton);
    // The statistics may still be running after the click, so QTRY_VERIFY keeps processing events
    // until isRunning turns false.
    QTRY_VERIFY(!window.isRunning());

    // The grid as shown: header and rows, every cell's text.
    const QAbstractItemModel* grid = window.findChild<QTableView*>("sg1")->model();
    QCOMPARE(grid->rowCount(), 3);
    QList<QStringList> shown;
    QStringList header;
    for (int c = 0; c < grid->columnCount(); ++c)
        header << grid->headerData(c, Qt::Horizontal).toString();
    shown << header;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << grid->index(r, c).data().toString();
        shown << row;
    }

    // The chooser is only made after the statistics ran, so only the two export buttons see it.
    AnsweringChooser chooser;
    chooser.answer = m_work.filePath(QStringLiteral("销量.xlsx"));
    QTest::mouseClick(window.findChild<QPushButton*>("btnExportExcel"), Qt::LeftButton);
    chooser.answer = m_work.filePath(QStringLiteral("销量.docx"));
    QTest::mouseClick(window.findChild<QPushButton*>("btnExportDoc"), Qt::LeftButton);
    // Each export that finishes records one Done event, so two means both files were written.
    QCOMPARE(sink.count(RecordingSink::Kind::Done), 2);

    // The sheet as CSV in UTF-8, cells as formatted: every line one grid row, header first.
    const QString csv =
        convert(m_work.filePath(QStringLiteral("销量.xlsx")),
                QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"),
                QStringLiteral("csv"));
    QVERIFY2(!csv.startsWith(QStringLiteral("conversion failed")), qPrintable(csv));
    QList<QStringList> csvRows;
    // Cells are split at commas and stripped of quotes, which holds only while no cell text
    // contains a comma; lines whose cells are all empty are dropped.
    for (const QString& line : csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList cells = line.trimmed().split(QLatin1Char(','));
        for (QString& cell : cells)
            cell.remove(QLatin1Char('"'));
        if (!cells.join(QString()).isEmpty())
            csvRows << cells;
    }
    // The title and the heading over the table, then the grid's rows, then the total row.
    qsizetype headerAt = -1;
    // The first row equal to the grid's header marks where the table starts; the title, period and
    // condition rows come before it, so it must be at index 3 or later.
    for (qsizetype r = 0; r < csvRows.size() && headerAt < 0; ++r) {
        if (csvRows[r] == shown.first())
            headerAt = r;
    }
    QVERIFY2(headerAt >= 3, qPrintable(csv));
    QCOMPARE(csvRows[0].value(0), QStringLiteral("销量统计"));
    QCOMPARE(csvRows[1].value(0), QStringLiteral("统计期间：全部日期"));
    QCOMPARE(csvRows[2].value(0), QStringLiteral("统计条件：无"));
    // Nothing may follow the grid except the total row: with the header at 3 and four shown rows
    // (header plus three), the CSV holds exactly 8 rows.
    QCOMPARE(csvRows.size(), headerAt + shown.size() + 1);
    for (int r = 0; r < shown.size(); ++r)
        QCOMPARE(csvRows[headerAt + r], shown[r]);
    // The expected total is the window's result formatted by CentsText; in the total row it stands
    // in the sixth cell, after the item count in the second.
    const QString total = CentsText(window.result().totalCents());
    QCOMPARE(csvRows.last(), QStringList({"", "合计（3 项）", "", "", "", total}));

    // The document as plain text: the table's cells in reading order, one a line.
    const QString text = convert(m_work.filePath(QStringLiteral("销量.docx")),
                                 QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"));
    QVERIFY2(!text.startsWith(QStringLiteral("conversion failed")), qPrintable(text));
    QStringList words;
    // Each line is trimmed and cleared of the byte-order mark the UTF-8 text export can carry, and
    // empty lines are dropped, so each remaining word is one cell.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString cell = line.trimmed().remove(QChar(0xFEFF));
        if (!cell.isEmpty())
            words << cell;
    }
    // The shown rows flattened in reading order: the header's cells, then each row's cells left to
    // right.
    QStringList expected;
    for (const QStringList& row : shown)
        expected << row;
    // The document carries its title and heading before the table, the total row after it.
    const qsizetype start = words.indexOf(expected.first());
    QVERIFY2(start >= 0, qPrintable(words.join(QLatin1Char('|'))));
    QCOMPARE(words.mid(start, expected.size()), expected);
    QVERIFY(words.indexOf(QStringLiteral("统计期间：全部日期")) < start);
    QCOMPARE(words.mid(start + expected.size()), QStringList({"合计（3 项）", total}));
}

QTEST_MAIN(TestStatOffice)
#include "tst_statoffice.moc"
