/*
 * Moves the product catalogue to and from spreadsheet files. Export reads every product and writes
 * it, oldest first, into an xlsx sheet whose header cells are names the import recognizes. Import
 * runs in two steps. ReadProductImport turns a file into a plan: it maps header cells to fields,
 * checks each row, and marks names the catalogue already holds, all without writing.
 * ImportProducts then stores the plan's rows that were not refused, inside one transaction, and
 * checks each name again. The plan's hasCode, hasUnit and hasRemark flags carry which columns the
 * file had into the second step, so an update leaves the missing columns as stored.
 */
#include "core/refdata/ProductFiles.h"

#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/money/Money.h"
#include "core/sheets/SheetRead.h"
#include "core/sheets/XlsxBook.h"
#include "core/text/Blanks.h"
#include "core/text/TextValues.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace lanshi {

namespace {

/// Larger prices are taken for a mistake in the file (a code in the price column, …).
constexpr double kMaxImportPrice = 1e10;

// The values index the five-slot columns array in ReadProductImport. Their order and count must
// stay in step with that array's size of 5.
enum class Field { Code, Name, Unit, Price, Remark };

/// The names a price list may give its columns.
std::optional<Field> fieldOfHeader(const QString& header)
{
    // Every whitespace character is dropped, inner ones included, so "产品 名称" matches 产品名称.
    QString key;
    for (const QChar c : header) {
        if (!c.isSpace())
            key += c;
    }
    // "单价（元）", "单价(元)", "名称：" name the same column.
    static const QRegularExpression decoration(QStringLiteral("([（(].*[)）]|[:：])$"));
    // Strips a trailing colon, or a bracketed part that ends the text: "单价（元）" becomes "单价" and
    // "名称：" becomes "名称". The leftmost opening bracket that can reach a closing bracket at the end
    // starts the removed part.
    key.remove(decoration);
    static const QHash<QString, Field> fields{
        {QStringLiteral("助记码"), Field::Code},   {QStringLiteral("编码"), Field::Code},
        {QStringLiteral("产品编码"), Field::Code}, {QStringLiteral("代码"), Field::Code},
        {QStringLiteral("产品名称"), Field::Name}, {QStringLiteral("名称"), Field::Name},
        {QStringLiteral("品名"), Field::Name},     {QStringLiteral("商品名称"), Field::Name},
        {QStringLiteral("产品"), Field::Name},     {QStringLiteral("单位"), Field::Unit},
        {QStringLiteral("产品单位"), Field::Unit}, {QStringLiteral("单价"), Field::Price},
        {QStringLiteral("价格"), Field::Price},    {QStringLiteral("售价"), Field::Price},
        {QStringLiteral("备注"), Field::Remark},
    };
    // The lookup is exact after cleanup. A header that is not listed gives nullopt, and its column
    // is ignored.
    const auto it = fields.constFind(key);
    if (it == fields.cend())
        return std::nullopt;
    return *it;
}

/// The name as the catalogue compares it: letter case of A-Z ignored (the column's NOCASE).
QString nameKey(const QString& name)
{
    // Only ASCII A-Z are lowered, by adding the distance from 'A' to 'a'. Full-width Latin and all
    // other letters are left unchanged.
    QString key = name;
    for (QChar& c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

QString formatName(const SheetContent& content)
{
    if (content.format == SheetContent::Format::Xlsx)
        return QStringLiteral("Excel工作簿");
    // The encoding comes from the sheet reader, giving for example "CSV文件（UTF-8）".
    return QStringLiteral("CSV文件（%1）").arg(content.encoding);
}

} // namespace

int ProductImportPlan::count(ImportAction action) const
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [action](const ProductImportRow& row) { return row.action == action; }));
}

int ProductImportPlan::roundedPrices() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const ProductImportRow& row) {
        // Refused rows are never stored, so their rounding does not count. A non-empty notice
        // means the stored price differs from the file's text.
        return row.action != ImportAction::Refused && !row.priceNotice.isEmpty();
    }));
}

Result<int> ExportProductsXlsx(const Database& db, const QString& file)
{
    Result<std::vector<ProductRow>> products = ReadProducts(db);
    if (!products)
        return products.failure();
    const std::vector<ProductRow>& rows = products.value();
    // The extra 1 is the header row. A catalogue of kMaxRows - 1 products still fits.
    if (int(rows.size()) + 1 > XlsxBook::kMaxRows)
        return Failure::refused(QStringLiteral("产品数超过了Excel工作表能容纳的行数。"));
    Result<std::unique_ptr<XlsxBook>> made = XlsxBook::create(QStringLiteral("产品列表"));
    if (!made)
        return made.failure();
    XlsxBook& book = *made.value();
    book.writeHeader({QStringLiteral("助记码"), QStringLiteral("产品名称"), QStringLiteral("单位"),
                      QStringLiteral("单价"), QStringLiteral("备注")},
                     {100, 220, 70, 90, 220});
    // The cell keeps the full stored value and only displays it with two decimals.
    lxw_format* price = book.numberFormat("0.00");
    // The list reads newest first; the file keeps the order the products were added in.
    int sheetRow = 1;
    // ReadProducts gives the newest first, so walking it in reverse puts the oldest product in
    // sheet row 1, just below the header in row 0.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it, ++sheetRow) {
        const ProductFields& p = it->fields;
        book.writeText(sheetRow, 0, p.code);
        book.writeText(sheetRow, 1, p.name);
        book.writeText(sheetRow, 2, p.unit);
        book.writeNumber(sheetRow, 3, p.price, price);
        book.writeText(sheetRow, 4, p.remark);
    }
    // The product count is returned only after the save succeeds.
    const Status saved = book.save(file);
    if (!saved)
        return saved.failure();
    return int(rows.size());
}

Result<ProductImportPlan> ReadProductImport(const Database& db, const QString& file)
{
    SheetLimits limits;
    // The reader's limit includes the header, so a file may hold exactly kMaxImportRows products.
    limits.maxRows = kMaxImportRows + 1; // and the row of column names
    Result<SheetContent> read = ReadSheetFile(file, limits);
    if (!read)
        return read.failure();
    const std::vector<SheetRow>& rows = read->rows;
    if (rows.empty())
        return Failure::file(QStringLiteral("文件中没有任何内容。"));

    // The first row names the columns; the first column of a name counts.
    std::array<int, 5> columns;
    // -1 marks a field with no column; has() tests for a column number of 0 or more.
    columns.fill(-1);
    const auto has = [&columns](Field field) { return columns[size_t(field)] >= 0; };
    const QStringList& header = rows.front().cells;
    for (qsizetype c = 0; c < header.size(); ++c) {
        // When two header cells name the same field, the leftmost one wins and the later ones are
        // ignored.
        if (const std::optional<Field> field = fieldOfHeader(header[c]); field && !has(*field))
            columns[size_t(*field)] = int(c);
    }
    // Without both a name and a price column, the message shows up to eight non-blank header
    // cells, each cut to 20 characters, so a wrong first row can be recognized.
    if (!has(Field::Name) || !has(Field::Price)) {
        QStringList shown;
        for (const QString& cell : header) {
            if (!TrimBlanks(cell).isEmpty() && shown.size() < 8)
                shown << TrimBlanks(cell).left(20);
        }
        return Failure::file(QStringLiteral("文件第%1行应是列名，至少要有“产品名称”和“单价”两列；"
                                            "这一行是：%2。")
                                 .arg(rows.front().line)
                                 .arg(shown.join(QStringLiteral("、"))));
    }
    // A header with no rows under it is a failure, not an empty plan.
    if (rows.size() == 1)
        return Failure::file(QStringLiteral("文件中除了列名，没有任何产品。"));

    ProductImportPlan plan;
    plan.file = file;
    plan.formatName = formatName(read.value());
    plan.hasCode = has(Field::Code);
    plan.hasUnit = has(Field::Unit);
    plan.hasRemark = has(Field::Remark);
    plan.rows.reserve(rows.size() - 1);

    // One statement is bound again for each row. It compares names through the dialect's
    // case-ignoring equality, so Existing follows the catalogue's own comparison.
    Statement stored(db, QStringLiteral("select Price from tb_Product where %1 limit 1")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("Name"))));
    // Maps each folded name to the file line that first held it. A third row with the same name
    // still cites that first line.
    QHash<QString, int> firstLineOfName;
    for (size_t r = 1; r < rows.size(); ++r) {
        const SheetRow& source = rows[r];
        const auto cell = [&](Field field) {
            const int c = columns[size_t(field)];
            // A short row, or a field that has no column, yields empty text instead of an
            // out-of-range read.
            return c >= 0 && c < source.cells.size() ? TrimBlanks(source.cells[c]) : QString();
        };
        ProductImportRow row;
        row.line = source.line;
        row.fields.code = cell(Field::Code);
        row.fields.name = cell(Field::Name);
        row.fields.unit = cell(Field::Unit);
        row.fields.remark = cell(Field::Remark);
        row.priceText = cell(Field::Price);
        const auto refuse = [&row](const QString& problem) {
            row.action = ImportAction::Refused;
            row.problem = problem;
        };
        // Pairs each text with the title used in messages. After a missing name, the first text
        // over the limit in this order is the one reported.
        const std::pair<const QString*, const char16_t*> texts[] = {{&row.fields.name, u"产品名称"},
                                                                    {&row.fields.code, u"助记码"},
                                                                    {&row.fields.unit, u"单位"},
                                                                    {&row.fields.remark, u"备注"}};
        if (row.fields.name.isEmpty())
            refuse(QStringLiteral("缺少产品名称"));
        for (const auto& [text, title] : texts) {
            // Once a row is refused, the remaining checks are skipped, so each row keeps only its
            // first problem.
            if (row.action != ImportAction::Refused && text->size() > kMaxImportText) {
                refuse(QStringLiteral("%1太长（超过%2个字）")
                           .arg(QString::fromUtf16(title))
                           .arg(kMaxImportText));
            }
        }
        if (row.action != ImportAction::Refused) {
            if (row.priceText.isEmpty()) {
                refuse(QStringLiteral("缺少单价"));
            } else if (const Result<double> number = ParseMoneyText(row.priceText); !number) {
                refuse(QStringLiteral("单价不是数字：%1").arg(row.priceText.left(20)));
            } else if (std::fabs(number.value()) >= kMaxImportPrice) {
                refuse(QStringLiteral("单价太大：%1").arg(row.priceText.left(20)));
            } else {
                // ParseProductPrice rounds to two decimals. The notice then records whether
                // rounding changed the value; for example "0.125" is kept as 0.13.
                row.fields.price = ParseProductPrice(row.priceText).value();
                row.priceNotice = PriceRoundingNotice(row.priceText);
            }
        }
        if (row.action != ImportAction::Refused) {
            // Duplicates within the file are checked before the catalogue is queried, so a refused
            // or repeated row never reaches the database.
            const QString key = nameKey(row.fields.name);
            if (const auto earlier = firstLineOfName.constFind(key); earlier != firstLineOfName.cend()) {
                refuse(QStringLiteral("与第%1行的产品名称相同").arg(*earlier));
            } else {
                firstLineOfName.insert(key, row.line);
                stored.bind({row.fields.name});
                if (stored.next()) {
                    row.action = ImportAction::Existing;
                    row.storedPrice = stored.number(0);
                }
                // A database error abandons the whole read, and no partial plan is returned.
                if (stored.failed())
                    return Failure::database();
            }
        }
        plan.rows.push_back(std::move(row));
    }
    return plan;
}

Result<ProductImportOutcome> ImportProducts(const Database& db, const ProductImportPlan& plan,
                                            ExistingProducts existing)
{
    // Every write runs inside this transaction. Any return before commit leaves it uncommitted.
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    // Existence is decided again here instead of reading row.action, because the catalogue may
    // have changed since the plan was read. A row marked Add may therefore be skipped or updated.
    Statement exists(db, QStringLiteral("select 1 from tb_Product where %1 limit 1")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("Name"))));
    Statement insert(db, QStringLiteral("insert into tb_Product (Code, Name, Unit, Price, Remark)"
                                        " values (?, ?, ?, ?, ?)"));
    // Price is always set. Each other column is set only when the file had it; a file with only
    // name and price gives "Price = ?".
    QString set = QStringLiteral("Price = ?");
    if (plan.hasCode)
        set += QStringLiteral(", Code = ?");
    if (plan.hasUnit)
        set += QStringLiteral(", Unit = ?");
    if (plan.hasRemark)
        set += QStringLiteral(", Remark = ?");
    // The where clause ignores letter case, so every stored product whose name matches that way is
    // updated.
    Statement update(db, QStringLiteral("update tb_Product set %1 where %2")
                             .arg(set, db.dialect().equalsIgnoringCase(QStringLiteral("Name"))));

    ProductImportOutcome outcome;
    for (const ProductImportRow& row : plan.rows) {
        // Refused rows add to none of the outcome counters.
        if (row.action == ImportAction::Refused)
            continue;
        const ProductFields& p = row.fields;
        exists.bind({p.name});
        const bool found = exists.next();
        if (exists.failed())
            return Failure::database();
        if (!found) {
            insert.bind({p.code, p.name, p.unit, p.price, p.remark});
            if (!insert.exec())
                return Failure::database();
            ++outcome.added;
        } else if (existing == ExistingProducts::Skip) {
            ++outcome.skipped;
        } else {
            // The values must follow the set clause's order of Price, Code, Unit, Remark, with the
            // name last for the where clause.
            QVariantList values{p.price};
            if (plan.hasCode)
                values << p.code;
            if (plan.hasUnit)
                values << p.unit;
            if (plan.hasRemark)
                values << p.remark;
            values << p.name;
            update.bind(values);
            if (!update.exec())
                return Failure::database();
            ++outcome.updated;
        }
    }
    // The counters are returned only when the commit succeeds.
    if (!transaction.commit())
        return Failure::database();
    return outcome;
}

} // namespace lanshi
