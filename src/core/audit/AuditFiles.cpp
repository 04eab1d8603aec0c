/*
 * Builds the exports of the operation log and of a receipt number check. The workbooks are
 * StatTable rows passed to WriteStatXlsx, with a heading of text lines above them. The printout
 * fills two named data sets and lays them out from a layout file. NumberCheckHeading gives the
 * check's heading lines, and both the workbook and the printout use them; the printout's head data
 * set reads them by position. LayoutNumberCheck picks the layout file, loads it and lays the data
 * out, then records which values are still cut off, naming each by the caption the template gives
 * its field.
 */
#include "core/audit/AuditFiles.h"

#include "core/data/DataFolder.h"

#include "core/data/AppPaths.h"
#include "core/money/Money.h"
#include "core/report/ReportError.h"
#include "core/report/ReportLayout.h"
#include "core/report/TemplateFile.h"
#include "core/report/TextOverflow.h"
#include "core/stats/StatExport.h"
#include "core/stats/StatTable.h"

#include <QDir>
#include <QFileInfo>

namespace lanshi {

namespace {

// Shown for a condition left empty, and for a log filter with no kind.
const QString kAll = QStringLiteral("全部");
const QString kDay = QStringLiteral("yyyy-MM-dd");

// The export moment in the heading, to the minute.
QString madeText(const QDateTime& made)
{
    return QStringLiteral("导出时间：") + made.toString(QStringLiteral("yyyy年MM月dd日 hh:mm"));
}

// An open end reads as earliest or latest. From 2026-01-01 with no end gives "2026-01-01 至 最晚".
// With neither end valid, the whole period is named "全部日期".
QString periodText(const QDate& from, const QDate& to)
{
    if (!from.isValid() && !to.isValid())
        return QStringLiteral("全部日期");
    return QStringLiteral("%1 至 %2")
        .arg(from.isValid() ? from.toString(kDay) : QStringLiteral("最早"),
             to.isValid() ? to.toString(kDay) : QStringLiteral("最晚"));
}

QString orAll(const QString& text)
{
    return text.isEmpty() ? kAll : text;
}

// No amount gives an empty cell rather than a zero, so a number with no known total does not read
// as a receipt of 0.
QString amountText(const std::optional<double>& amount)
{
    return amount ? MoneyText(*amount) : QString();
}

/// How many characters of a note one printed row of the layout holds for sure: two lines of
/// its column at 8 points, counted in the widest characters (Chinese), with room to spare for
/// where wrapping breaks.
constexpr qsizetype kNotePerLine = 30;

} // namespace

QStringList LogFilterText(const LogFilter& filter)
{
    return {QStringLiteral("日期：") + periodText(filter.from, filter.to),
            QStringLiteral("用户：") + orAll(filter.userName),
            QStringLiteral("操作：") + (filter.kind ? LogKindName(*filter.kind) : kAll),
            QStringLiteral("收据编号：") + orAll(filter.receiptNO)};
}

Status WriteLogXlsx(const QString& file, const std::vector<LogRow>& rows, const LogFilter& filter,
                    const QDateTime& made)
{
    // The 序号 column is of RowNumber kind and gets no value from the rows below. Each row's five
    // values fill the remaining columns in order.
    StatTable table({{u"序号", 50, StatKind::RowNumber},
                     {u"时间", 150, StatKind::Date},
                     {u"用户", 90, StatKind::Text},
                     {u"操作", 90, StatKind::Text},
                     {u"收据编号", 140, StatKind::Text},
                     {u"内容", 480, StatKind::Text}},
                    1, 1);
    table.reserve(rows.size());
    for (const LogRow& row : rows)
        table.addRow({{row.logTime}, {row.userName}, {row.kindName()}, {row.receiptNO}, {row.details}});
    // Three heading lines: the conditions joined by "；", the row count, and the export time. They
    // go to the writer with the title 操作日志.
    const QStringList heading{QStringLiteral("查询条件：") + LogFilterText(filter).join(QStringLiteral("；")),
                              QStringLiteral("共 %1 条").arg(rows.size()), madeText(made)};
    return WriteStatXlsx(file, table, {QStringLiteral("操作日志"), {}, std::nullopt, heading});
}

// NumberCheckReportData reads these five entries by index, so their order and count must stay as
// they are.
QStringList NumberCheckHeading(const NumberCheck& check, const QDateTime& made)
{
    return {QStringLiteral("核查期间：") + periodText(check.from, check.to),
            QStringLiteral("编号序列：") + check.series.text(), check.countsText(),
            QStringLiteral("注：缺号只在本期间这个序列的第一个与最后一个编号之间查找。"), madeText(made)};
}

Status WriteNumberCheckXlsx(const QString& file, const NumberCheck& check, const QDateTime& made)
{
    // The amount stays text: a missing number has none, and the amounts of voided and deleted
    // receipts are no sum anybody should read.
    StatTable table({{u"序号", 50, StatKind::RowNumber},
                     {u"编号", 160, StatKind::Text},
                     {u"状态", 70, StatKind::Text},
                     {u"日期", 90, StatKind::Date},
                     {u"金额", 90, StatKind::Text},
                     {u"操作人", 80, StatKind::Text},
                     {u"时间", 150, StatKind::Date},
                     {u"原因/说明", 360, StatKind::Text}},
                    1, 1);
    table.reserve(check.rows.size());
    for (const NumberCheckRow& row : check.rows)
        table.addRow({{row.receiptNO},
                      {NumberStateName(row.state)},
                      {row.date},
                      {amountText(row.amount)},
                      {row.actor},
                      {row.moment},
                      {row.note}});
    return WriteStatXlsx(file, table,
                         {QStringLiteral("单号核查"), {}, std::nullopt, NumberCheckHeading(check, made)});
}

QString NumberCheckReportFile(const AppPaths& paths)
{
    // The layout is the program's, not the clerk's: the one shipped with this version wins over
    // a copy in the data folder (a home install or the build tree keeps one there).
    const QString name = QStringLiteral("单号核查.fr3");
    // An empty shipped folder skips the shipped copy and goes straight to the data folder.
    if (const QString shipped = ShippedDataDir(paths.programDir()); !shipped.isEmpty()) {
        const QString file = QDir(shipped).filePath(QStringLiteral("Reports/") + name);
        if (QFileInfo::exists(file))
            return file;
    }
    // The fallback path is returned even if no file is there. LayoutNumberCheck checks that it
    // exists and names it in its failure.
    return QDir(paths.reportDir()).filePath(name);
}

report::ReportData NumberCheckReportData(const NumberCheck& check, const QDateTime& made)
{
    report::ReportData data;
    const QStringList heading = NumberCheckHeading(check, made);
    // Field names the layout refers to; the head set holds exactly one row.
    report::ReportDataSet head({"Title", "Period", "Series", "Counts", "Note", "Made"});
    head.addRow({QStringLiteral("单号核查"), heading[0], heading[1], heading[2], heading[3], heading[4]});
    data.setDataSet(QString::fromUtf16(kNumberCheckHead), head);

    report::ReportDataSet lines({"ReceiptNO", "State", "ReceiptDate", "Amount", "Actor", "Moment", "Note"});
    for (const NumberCheckRow& row : check.rows) {
        // A long note goes on under its number instead of being cut.
        QStringList parts;
        // The note is cut into pieces of kNotePerLine characters. A 70-character note gives pieces
        // of 30, 30 and 10. The number's own row carries the first piece, and two rows marked
        // （续上行） with empty cells carry the rest. An empty note gives no pieces, and value(0)
        // yields an empty text, so the number still gets its one row.
        for (qsizetype at = 0; at < row.note.size(); at += kNotePerLine)
            parts << row.note.mid(at, kNotePerLine);
        lines.addRow({row.receiptNO, NumberStateName(row.state), row.date, amountText(row.amount), row.actor,
                      row.moment, parts.value(0)});
        for (qsizetype i = 1; i < parts.size(); ++i)
            lines.addRow({QStringLiteral("（续上行）"), QString(), QString(), QString(), QString(), QString(),
                          parts[i]});
    }
    data.setDataSet(QString::fromUtf16(kNumberCheckLines), lines);
    return data;
}

Result<report::ReportDocument> LayoutNumberCheck(const AppPaths& paths, const NumberCheck& check,
                                                 const QDateTime& made)
{
    const QString file = NumberCheckReportFile(paths);
    // A missing layout is reported with its native path before any load is tried.
    if (!QFileInfo(file).isFile())
        return report::ReportError(
            QStringLiteral("单号核查的报表格式不存在：%1").arg(QDir::toNativeSeparators(file)));
    // A load failure is passed on as it is.
    const Result<report::ReportTemplate> layout = report::LoadTemplate(file);
    if (!layout)
        return layout.failure();
    report::LayoutOptions options;
    options.now = made;
    // The moment the printout shows as "now" is the check's export time, not the clock at layout.
    Result<report::ReportDocument> laidOut =
        report::LayoutReport(*layout, NumberCheckReportData(check, made), options);
    if (!laidOut)
        return laidOut;
    report::ReportDocument document = std::move(laidOut).value();
    const report::ReportTemplate& form = *layout;
    // The cuts are found on the document after layout. The lambda borrows the loaded template by
    // reference and is only used during this call.
    document.cuts = report::OverflowCuts(
        document, [&form](const QString& objectName) { return report::FieldCaption(form, objectName); });
    return document;
}

} // namespace lanshi
