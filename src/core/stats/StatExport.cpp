/*
 * Writes a statistics table as an xlsx workbook, a docx document or an html page. Each writer
 * takes rows in rowOrder and numbers 序号 by written position. Each ends with a total row built from
 * StatColumnTotalled and totalText. The xlsx writer uses XlsxBook and libxlsxwriter, with SUM
 * formulas and an optional chart. The docx writer builds WordprocessingML by hand, sizes columns
 * from estimated text widths and packs the parts into an in-memory zip with libzip. The html
 * writer builds one string.
 */
#include "core/stats/StatExport.h"

#include "core/sheets/FileWrite.h"
#include "core/sheets/XlsxBook.h"

#include <QRegularExpression>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lanshi {

namespace {

/// Rows in the order to write them.
std::vector<int> rowOrder(const StatTable& table, const StatExportOptions& options)
{
    // A given order is used as it is; its entries are table row indexes.
    if (!options.order.empty())
        return options.order;
    std::vector<int> order(size_t(table.rowCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    return order;
}

/// The cell as shown; 序号 numbers the rows in the order written.
QString cellText(const StatTable& table, int position, int row, int column)
{
    // position is the place in the written order, so 序号 reads 1, 2, 3 however the rows are
    // reordered.
    return table.kind(column) == StatKind::RowNumber ? QString::number(position + 1)
                                                     : table.text(row, column);
}

/// Text as XML character data: markup escaped, characters XML does not allow left out.
QString xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                c == QLatin1Char('\r'))
                out += c;
        }
    }
    return out;
}

/// Whole cents of the totalled column's sum, or the sum of a count column.
double totalNumber(const StatTable& table, int column)
{
    // A money column takes the table's own totalCents, so it agrees with the table. A count column
    // rounds each row before summing: 2.4 and 2.4 give 4.
    if (table.kind(column) == StatKind::Money)
        return double(table.totalCents()) / 100.0;
    qint64 sum = 0;
    for (int row = 0; row < table.rowCount(); ++row)
        sum += std::llround(table.number(row, column));
    return double(sum);
}

/// The column that carries the total row's label: the first after 序号.
constexpr int kTotalLabelColumn = 1;

/// A cell of the total row as text: its label, a sum, or nothing.
QString totalText(const StatTable& table, int column)
{
    // A totalled column shows its sum, column 1 shows "合计（n 项）", and every other cell stays empty.
    if (StatColumnTotalled(table, column)) {
        return table.kind(column) == StatKind::Money ? CentsText(table.totalCents())
                                                     : QString::number(qint64(totalNumber(table, column)));
    }
    return column == kTotalLabelColumn ? StatTotalLabel(table) : QString();
}

// ---- xlsx ----

lxw_chart_type xlsxChartType(StatChartKind kind)
{
    // Point has no chart type of its own; it is a line chart whose line addXlsxChart hides and
    // whose markers it shows.
    switch (kind) {
    case StatChartKind::Bar:
        return LXW_CHART_COLUMN;
    case StatChartKind::Pie:
        return LXW_CHART_PIE;
    case StatChartKind::Area:
        return LXW_CHART_AREA;
    case StatChartKind::Line:
    case StatChartKind::Point:
        return LXW_CHART_LINE;
    }
    return LXW_CHART_COLUMN;
}

/// The chart over the rows headerRow + 1 … headerRow + rows (the total row left out).
void addXlsxChart(lxw_workbook* book, lxw_worksheet* sheet, const QByteArray& sheetName,
                  const StatTable& table, const StatExportOptions& options, int headerRow)
{
    // Only called when options.chart is set and there is at least one row.
    const StatChartKind kind = *options.chart;
    lxw_chart* chart = workbook_add_chart(book, uint8_t(xlsxChartType(kind)));
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    // libxlsxwriter rows count from 0, and the data starts right under the header. The total row
    // lies one below last, so it is not drawn.
    const auto first = lxw_row_t(headerRow + 1);
    const auto last = lxw_row_t(headerRow + table.rowCount());
    chart_series_set_categories(series, sheetName.constData(), first, lxw_col_t(table.labelColumn()), last,
                                lxw_col_t(table.labelColumn()));
    chart_series_set_values(series, sheetName.constData(), first, lxw_col_t(table.valueColumn()), last,
                            lxw_col_t(table.valueColumn()));
    // Each point carries its value as a data label.
    chart_series_set_labels(series);
    const QByteArray title = options.title.toUtf8();
    chart_series_set_name(series, title.constData());
    chart_title_set_name(chart, title.constData());
    if (kind == StatChartKind::Point) {
        lxw_chart_line none{};
        none.none = LXW_TRUE;
        chart_series_set_line(series, &none);
        chart_series_set_marker_type(series, LXW_CHART_MARKER_CIRCLE);
    }
    // There is one series, so a legend would name only that series; a pie keeps its legend, which
    // names the slices.
    if (kind != StatChartKind::Pie)
        chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_options place{};
    place.x_scale = 2.0;
    place.y_scale = 1.6;
    // The chart sits one column past the table, level with the first data row, and is scaled 2
    // times wide and 1.6 times high.
    worksheet_insert_chart_opt(sheet, first, lxw_col_t(table.columnCount() + 1), chart, &place);
}

/// A column's letter in a formula (the statistics have fewer than 27 columns).
QString columnLetter(int column)
{
    // Column 0 gives "A" and column 2 gives "C".
    return QString(QChar(u'A' + column));
}

} // namespace

QStringList StatExportHeading(const StatConditions& conditions, const QStringList& extra,
                              const QDateTime& made)
{
    // The period and the conditions come first, then the caller's lines, then a "注：" line per
    // empty condition, and finally the time of making.
    QStringList lines{QStringLiteral("统计期间：") + StatPeriodText(conditions),
                      QStringLiteral("统计条件：") + StatConditionsText(conditions)};
    lines << extra;
    for (const QString& note : EmptyConditionNotes(conditions))
        lines << QStringLiteral("注：") + note;
    lines << QStringLiteral("制表时间：") + made.toString(QStringLiteral("yyyy年MM月dd日 hh:mm"));
    return lines;
}

QString StatTotalLabel(const StatTable& table)
{
    return QStringLiteral("合计（%1 项）").arg(table.rowCount());
}

bool StatColumnTotalled(const StatTable& table, int column)
{
    // The value column is totalled only when it holds money; count columns are always totalled.
    return (column == table.valueColumn() && table.kind(column) == StatKind::Money) ||
           table.kind(column) == StatKind::Count;
}

Status WriteStatXlsx(const QString& file, const StatTable& table, const StatExportOptions& options)
{
    // One row for the title, if there is one, plus one per heading line.
    const int top = (options.title.isEmpty() ? 0 : 1) + int(options.heading.size());
    // The title and heading, a blank row, the header, the rows and the total row.
    const int headerRow = top > 0 ? top + 1 : 0;
    // Adds the header row and the total row. The check comes before the book is created, so
    // nothing is made for a table that cannot fit.
    if (headerRow + table.rowCount() + 2 > XlsxBook::kMaxRows)
        return Failure::refused(QStringLiteral("统计结果的行数超过了Excel工作表能容纳的行数。"));
    Result<std::unique_ptr<XlsxBook>> made =
        XlsxBook::create(options.title.isEmpty() ? QStringLiteral("统计结果") : options.title);
    if (!made)
        return made.failure();
    XlsxBook& book = *made.value();
    // The formats are made once and shared by every cell written with them.
    lxw_format* centred = book.centredFormat();
    lxw_format* money = book.numberFormat("0.00");
    lxw_format* count = book.numberFormat("0");
    lxw_format* quantity = book.numberFormat("General");

    const int columns = table.columnCount();
    QStringList headers;
    std::vector<int> widths;
    for (const StatColumn& column : table.columns()) {
        headers << QString::fromUtf16(column.header);
        widths.push_back(column.width);
    }
    int line = 0;
    if (!options.title.isEmpty())
        book.writeMerged(line++, 0, columns - 1, options.title, book.boldFormat(14));
    for (const QString& text : options.heading)
        book.writeMerged(line++, 0, columns - 1, text);
    book.writeHeader(headers, widths, headerRow);
    const std::vector<int> order = rowOrder(table, options);
    for (size_t position = 0; position < order.size(); ++position) {
        const int row = order[position];
        // Example: a title and three heading lines give headerRow 5, so the first row is written
        // on sheet row 6 (0-based) and row 4 stays blank.
        const int sheetRow = headerRow + 1 + int(position);
        for (int c = 0; c < columns; ++c) {
            // Each kind has its own number format. 序号 is written as its position, not read from
            // the table.
            switch (table.kind(c)) {
            case StatKind::Text:
            case StatKind::Date:
                book.writeText(sheetRow, c, table.text(row, c));
                break;
            case StatKind::RowNumber:
                book.writeNumber(sheetRow, c, double(position + 1), centred);
                break;
            case StatKind::Money:
                book.writeNumber(sheetRow, c, table.number(row, c), money);
                break;
            case StatKind::Count:
                book.writeNumber(sheetRow, c, table.number(row, c), count);
                break;
            case StatKind::Quantity:
                book.writeNumber(sheetRow, c, table.number(row, c), quantity);
                break;
            }
        }
    }
    // The total row: sums that follow the rows when a reader changes them.
    const int totalRow = headerRow + 1 + table.rowCount();
    lxw_format* totalLabel = book.boldFormat(0, nullptr, true);
    for (int c = 0; c < columns; ++c) {
        if (StatColumnTotalled(table, c)) {
            // Money totals show two decimals and count totals show whole numbers.
            lxw_format* format = book.boldFormat(0, table.kind(c) == StatKind::Money ? "0.00" : "0", true);
            const double value = totalNumber(table, c);
            // With no rows, the SUM range would end above where it starts, so the value is written
            // as a plain number.
            if (table.rowCount() == 0) {
                book.writeNumber(totalRow, c, value, format);
            } else {
                const QString column = columnLetter(c);
                // The formula counts rows from 1. Example: headerRow 5 and 10 rows give totalRow
                // 16 and SUM(C7:C16). value is passed as the cached result, for readers that do
                // not recalculate.
                book.writeFormula(
                    totalRow, c,
                    QStringLiteral("SUM(%1%2:%1%3)").arg(column).arg(headerRow + 2).arg(totalRow), value,
                    format);
            }
        } else {
            book.writeText(totalRow, c, totalText(table, c), totalLabel);
        }
    }
    // A chart over zero rows would have an empty range, so none is added.
    if (options.chart && table.rowCount() > 0)
        addXlsxChart(book.workbook(), book.sheet(), book.sheetName(), table, options, headerRow);
    return book.save(file);
}

namespace {

// ---- docx ----

/// A4 in twentieths of a point, and margins of 2 cm.
constexpr int kPageShort = 11906;
// The long side of the page; landscape swaps it with kPageShort.
constexpr int kPageLong = 16838;
// The same margin on all four sides, in twentieths of a point.
constexpr int kPageMargin = 1134;

// The part names overridden here must match those WriteStatDocx packs.
const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

// Points the package at its main document part.
const char* kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Links styles.xml to the document.
const char* kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

/// Document defaults: a CJK font for Chinese text, 10.5 points, no space after paragraphs.
const char* kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"SimSun\" w:cs=\"Arial\"/>"
    "<w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/>"
    "</w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
    "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "</w:styles>";

/// One paragraph of a cell; line breaks inside the text become breaks of the line.
void appendCellParagraph(QString& xml, const QString& text, bool centred, bool bold)
{
    // Every cell gets a paragraph, even an empty one; an empty text adds no run.
    xml += QLatin1String("<w:p><w:pPr><w:jc w:val=\"");
    xml += centred ? QLatin1String("center") : QLatin1String("left");
    xml += QLatin1String("\"/></w:pPr>");
    if (!text.isEmpty()) {
        xml += QLatin1String("<w:r>");
        if (bold)
            xml += QLatin1String("<w:rPr><w:b/></w:rPr>");
        // "\r\n" is first made one "\n" so that it gives a single break; lone "\r" or "\n" then
        // split the text. "a\r\nb" becomes "a", a break and "b".
        const QStringList lines = QString(text)
                                      .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                      .split(QRegularExpression(QStringLiteral("[\r\n]")));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                xml += QLatin1String("<w:br/>");
            // xml:space="preserve" keeps leading and trailing blanks.
            xml += QLatin1String("<w:t xml:space=\"preserve\">");
            xml += xmlText(lines[i]);
            xml += QLatin1String("</w:t>");
        }
        xml += QLatin1String("</w:r>");
    }
    xml += QLatin1String("</w:p>");
}

/// Twentieths of a point the longest line of a text takes in the document's 10.5-point font: a
/// Chinese character (or a full-width one) a whole em, a blank a quarter, any other character 0.6
/// em (Arial's digits take 0.56), bold a little more.
int textTwips(const QString& text, bool bold)
{
    // 210 twips is one em at 10.5 points. Example: "合计（12 项）" in bold has five wide characters,
    // two digits and a blank, giving 6.45 em; 6.45 * 210 * 1.08 rounds up to 1463.
    double longest = 0;
    double em = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Each line is measured on its own, and the longest one counts.
        if (u == u'\n' || u == u'\r') {
            longest = std::max(longest, em);
            em = 0;
        } else if (u >= 0x2E80 || (u >= 0xFF00 && u <= 0xFFEF)) {
            em += 1.0;
        } else {
            em += c.isSpace() ? 0.25 : 0.6;
        }
    }
    longest = std::max(longest, em);
    return int(std::ceil(longest * 210 * (bold ? 1.08 : 1.0)));
}

/// What a cell adds to its text: the table's cell margins (60 on each side) and a little room.
constexpr int kCellRoom = 180;
/// The narrowest a column of words is made on a page too narrow for the whole table: four
/// characters.
constexpr int kNarrowestWords = 4 * 210 + kCellRoom;

/// The widths of the columns on the page and whether it is turned: each column as wide as its
/// longest text, the header's and the total's included (texts without a Chinese character or a
/// blank — numbers, dates, receipt numbers — must never wrap); landscape when that is wider than
/// a portrait page; when even that is too narrow, the columns of words (Chinese or with blanks)
/// wrap down to four characters, and only then does everything shrink alike.
std::vector<int> columnWidths(const StatTable& table, const std::vector<int>& order, bool& landscape)
{
    const int columns = table.columnCount();
    std::vector<int> natural(size_t(columns), 0);
    std::vector<bool> words(size_t(columns), false);
    auto wordy = [](const QString& text) {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.isSpace() || c.unicode() >= 0x2E80; });
    };
    for (int c = 0; c < columns; ++c) {
        // The header and the total text are written in bold, so they are measured bold.
        int widest = std::max(textTwips(QString::fromUtf16(table.columns()[size_t(c)].header), true),
                              textTwips(totalText(table, c), true));
        bool anyWords = false;
        // 序号's widest text is the count of rows written: 1234 rows measure as "1234".
        if (table.kind(c) == StatKind::RowNumber) {
            widest = std::max(widest, textTwips(QString::number(order.size()), false));
        } else {
            for (const int row : order) {
                const QString text = table.text(row, c);
                widest = std::max(widest, textTwips(text, false));
                // Only Text columns can be made to wrap; dates and numbers never are.
                anyWords = anyWords || (table.kind(c) == StatKind::Text && wordy(text));
            }
        }
        natural[size_t(c)] = widest + kCellRoom;
        words[size_t(c)] = anyWords;
    }
    const int wanted = std::accumulate(natural.begin(), natural.end(), 0);
    // Landscape is chosen once the natural widths exceed the portrait text width of 11906 - 2268 =
    // 9638 twips; the landscape width is 14570.
    landscape = wanted > kPageShort - 2 * kPageMargin;
    const int available = (landscape ? kPageLong : kPageShort) - 2 * kPageMargin;
    std::vector<int> widths = natural;
    if (wanted <= available)
        return widths;
    // Each word column can give up whatever it has above four characters.
    int give = 0; // what the columns of words can give
    for (int c = 0; c < columns; ++c) {
        if (words[size_t(c)])
            give += std::max(0, natural[size_t(c)] - kNarrowestWords);
    }
    const int excess = wanted - available;
    // Every word column gives the same share of its slack, and a share of at most 1 keeps each
    // column at or above four characters. Example: an excess of 1000 on a slack of 4000 gives
    // 0.25, and a natural 3000 gives ceil(1980 * 0.25) = 495.
    const double share = give > 0 ? std::min(1.0, double(excess) / give) : 0.0;
    for (int c = 0; c < columns; ++c) {
        if (words[size_t(c)])
            widths[size_t(c)] -= int(std::ceil(std::max(0, natural[size_t(c)] - kNarrowestWords) * share));
    }
    const int left = std::accumulate(widths.begin(), widths.end(), 0);
    // When even the narrowed columns do not fit, every column is scaled by available / left.
    // Truncation keeps the sum at or under the page width.
    if (left > available) {
        for (int& width : widths)
            width = int(double(width) * available / left);
    }
    return widths;
}

/// A paragraph of the heading under the title: 10 points, left.
void appendHeadingParagraph(QString& xml, const QString& text, bool last)
{
    // 20 half-points is 10 points. Heading lines are spaced 40 twips apart, and the last one is
    // followed by 160 to set it off from the table.
    xml += QStringLiteral("<w:p><w:pPr><w:spacing w:after=\"%1\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"20\"/>"
                          "<w:szCs w:val=\"20\"/></w:rPr><w:t xml:space=\"preserve\">")
               .arg(last ? 160 : 40);
    xml += xmlText(text);
    xml += QLatin1String("</w:t></w:r></w:p>");
}

QByteArray documentXml(const StatTable& table, const StatExportOptions& options)
{
    const int columns = table.columnCount();
    // The same order the rows are written in, so 序号 and the widths match the written rows.
    const std::vector<int> order = rowOrder(table, options);
    bool landscape = false;
    const std::vector<int> widths = columnWidths(table, order, landscape);

    QString xml;
    xml +=
        QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:body>");
    if (!options.title.isEmpty()) {
        // 28 half-points is 14 points, bold and centred.
        xml += QLatin1String("<w:p><w:pPr><w:jc w:val=\"center\"/><w:spacing w:after=\"120\"/></w:pPr>"
                             "<w:r><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr><w:t xml:space=\"preserve\">");
        xml += xmlText(options.title);
        xml += QLatin1String("</w:t></w:r></w:p>");
    }
    for (qsizetype i = 0; i < options.heading.size(); ++i)
        appendHeadingParagraph(xml, options.heading[i], i + 1 == options.heading.size());
    // A fixed layout keeps the grid widths that columnWidths computed instead of refitting them to
    // the contents.
    xml += QLatin1String("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout w:type=\"fixed\"/>"
                         "<w:tblBorders>");
    // Single grey lines of 4 eighths of a point, on the outside and between the cells.
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        xml += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>")
                   .arg(QLatin1String(side));
    }
    // The 60 twips of cell margin on each side are counted in kCellRoom.
    xml += QLatin1String("</w:tblBorders><w:tblCellMar><w:left w:w=\"60\" w:type=\"dxa\"/>"
                         "<w:right w:w=\"60\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>");
    for (const int width : widths)
        xml += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width);
    xml += QLatin1String("</w:tblGrid>");

    // Opens a cell at its grid width and leaves its properties open, so the caller can add shading
    // before closing them.
    auto cellStart = [&](int column) {
        xml += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/><w:vAlign w:val=\"center\"/>")
                   .arg(widths[size_t(column)]);
    };
    // The header row repeats at the top of every page.
    xml += QLatin1String("<w:tr><w:trPr><w:tblHeader/></w:trPr>");
    for (int c = 0; c < columns; ++c) {
        cellStart(c);
        xml += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"DDE6F0\"/></w:tcPr>");
        appendCellParagraph(xml, QString::fromUtf16(table.columns()[size_t(c)].header), true, true);
        xml += QLatin1String("</w:tc>");
    }
    xml += QLatin1String("</w:tr>");
    // One table row per written row, in written order.
    for (size_t position = 0; position < order.size(); ++position) {
        xml += QLatin1String("<w:tr>");
        for (int c = 0; c < columns; ++c) {
            cellStart(c);
            xml += QLatin1String("</w:tcPr>");
            appendCellParagraph(xml, cellText(table, int(position), order[position], c), table.isCentred(c),
                                false);
            xml += QLatin1String("</w:tc>");
        }
        xml += QLatin1String("</w:tr>");
    }
    // The total row, bold on the header's ground, never parted from the last row.
    xml += QLatin1String("<w:tr><w:trPr><w:cantSplit/></w:trPr>");
    for (int c = 0; c < columns; ++c) {
        cellStart(c);
        xml += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"DDE6F0\"/></w:tcPr>");
        appendCellParagraph(xml, totalText(table, c), table.isCentred(c), true);
        xml += QLatin1String("</w:tc>");
    }
    xml += QLatin1String("</w:tr>");
    // An empty paragraph stands between the table and the section properties.
    xml += QLatin1String("</w:tbl><w:p/><w:sectPr>");
    // Landscape swaps the width and height and marks the orientation.
    if (landscape) {
        xml += QStringLiteral("<w:pgSz w:w=\"%1\" w:h=\"%2\" w:orient=\"landscape\"/>")
                   .arg(kPageLong)
                   .arg(kPageShort);
    } else {
        xml += QStringLiteral("<w:pgSz w:w=\"%1\" w:h=\"%2\"/>").arg(kPageShort).arg(kPageLong);
    }
    xml +=
        QStringLiteral("<w:pgMar w:top=\"%1\" w:right=\"%1\" w:bottom=\"%1\" w:left=\"%1\" w:header=\"567\" "
                       "w:footer=\"567\" w:gutter=\"0\"/>")
            .arg(kPageMargin);
    xml += QLatin1String("</w:sectPr></w:body></w:document>");
    // UTF-8, as the XML prolog declares.
    return xml.toUtf8();
}

QString zipMessage(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

/// The parts packed into a zip archive in memory, in the order given.
Result<QByteArray> packZip(const std::vector<std::pair<const char*, QByteArray>>& parts)
{
    // The archive is written into a growable buffer source held in memory.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        const QString message = zipMessage(&error);
        zip_error_fini(&error);
        return Failure::file(QStringLiteral("无法生成Word文件（%1）。").arg(message));
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        const QString message = zipMessage(&error);
        // The archive could not be opened, so it never took the buffer, which is freed here.
        zip_source_free(buffer);
        zip_error_fini(&error);
        return Failure::file(QStringLiteral("无法生成Word文件（%1）。").arg(message));
    }
    zip_error_fini(&error);
    zip_source_keep(buffer); // the packed bytes are read from it after the archive is closed
    // Drops the unfinished archive, then frees the buffer kept for reading.
    auto fail = [&](const QString& message) -> Result<QByteArray> {
        zip_discard(archive);
        zip_source_free(buffer);
        return Failure::file(QStringLiteral("无法生成Word文件（%1）。").arg(message));
    };
    for (const auto& [name, data] : parts) {
        // With freep 0 the bytes are not copied and are read at zip_close. The caller's
        // QByteArrays live for the whole call, so they are still there at that point.
        zip_source_t* part = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!part)
            return fail(QString::fromLocal8Bit(zip_strerror(archive)));
        if (zip_file_add(archive, name, part, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive did not take the part's source, so it is freed here.
            zip_source_free(part);
            return fail(QString::fromLocal8Bit(zip_strerror(archive)));
        }
    }
    // zip_close writes every entry into the buffer.
    if (zip_close(archive) != 0)
        return fail(QString::fromLocal8Bit(zip_strerror(archive)));

    QByteArray packed;
    zip_stat_t stat;
    // The buffer is reopened to read the finished archive back.
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        return Failure::file(QStringLiteral("无法生成Word文件。"));
    }
    // The result is reserved ahead of time when the size is known.
    if (zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        packed.reserve(qsizetype(stat.size));
    char chunk[65536];
    zip_int64_t got = 0;
    while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
        packed.append(chunk, qsizetype(got));
    zip_source_close(buffer);
    zip_source_free(buffer);
    // A negative read means the bytes could not be read back.
    if (got < 0)
        return Failure::file(QStringLiteral("无法生成Word文件。"));
    return packed;
}

} // namespace

Status WriteStatDocx(const QString& file, const StatTable& table, const StatExportOptions& options)
{
    // The part names must match those in kContentTypes and the two relationship parts.
    const Result<QByteArray> packed = packZip({{"[Content_Types].xml", QByteArray(kContentTypes)},
                                               {"_rels/.rels", QByteArray(kPackageRels)},
                                               {"word/_rels/document.xml.rels", QByteArray(kDocumentRels)},
                                               {"word/styles.xml", QByteArray(kStyles)},
                                               {"word/document.xml", documentXml(table, options)}});
    if (!packed)
        return packed.failure();
    return WriteFileAtomically(file, packed.value());
}

Status WriteStatHtml(const QString& file, const StatTable& table, const StatExportOptions& options)
{
    // The title is escaped once and used in both the title element and the h1.
    const QString title = options.title.toHtmlEscaped();
    QString html;
    html +=
        QLatin1String("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>");
    html += title;
    html += QLatin1String("</title>\n<style>\n"
                          "h1 { font-size: 1.3em; margin: 0 0 0.4em 0; }\n"
                          "p.heading { margin: 0.1em 0; font-size: 0.9em; }\n"
                          "table { margin-top: 0.8em; }\n"
                          "tfoot td { font-weight: bold; background: #dde6f0; }\n"
                          "body { font-family: \"Microsoft YaHei\", \"Noto Sans CJK SC\", sans-serif; }\n"
                          "table { border-collapse: collapse; }\n"
                          "th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; "
                          "vertical-align: middle; white-space: pre-wrap; }\n"
                          "th { background: #dde6f0; text-align: center; }\n"
                          ".c { text-align: center; }\n"
                          "</style>\n</head>\n<body>\n");
    if (!title.isEmpty())
        html += QLatin1String("<h1>") + title + QLatin1String("</h1>\n");
    for (const QString& line : options.heading)
        html += QLatin1String("<p class=\"heading\">") + line.toHtmlEscaped() + QLatin1String("</p>\n");
    // The header row goes in thead and the total row in tfoot; pre-wrap in the style keeps line
    // breaks inside cells.
    html += QLatin1String("<table>\n<thead>\n<tr>");
    const int columns = table.columnCount();
    for (int c = 0; c < columns; ++c) {
        html += QLatin1String("<th>");
        html += QString::fromUtf16(table.columns()[size_t(c)].header).toHtmlEscaped();
        html += QLatin1String("</th>");
    }
    html += QLatin1String("</tr>\n</thead>\n<tbody>\n");
    const std::vector<int> order = rowOrder(table, options);
    for (size_t position = 0; position < order.size(); ++position) {
        html += QLatin1String("<tr>");
        for (int c = 0; c < columns; ++c) {
            // Centred columns take class "c".
            html += table.isCentred(c) ? QLatin1String("<td class=\"c\">") : QLatin1String("<td>");
            html += cellText(table, int(position), order[position], c).toHtmlEscaped();
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>\n");
    }
    html += QLatin1String("</tbody>\n<tfoot>\n<tr>");
    for (int c = 0; c < columns; ++c) {
        html += table.isCentred(c) ? QLatin1String("<td class=\"c\">") : QLatin1String("<td>");
        html += totalText(table, c).toHtmlEscaped();
        html += QLatin1String("</td>");
    }
    html += QLatin1String("</tr>\n</tfoot>\n</table>\n</body>\n</html>\n");
    // UTF-8, matching the page's meta charset.
    return WriteFileAtomically(file, html.toUtf8());
}

} // namespace lanshi
