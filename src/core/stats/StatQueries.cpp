#include "core/stats/StatQueries.h"

#include "core/stats/SaleTotals.h"
#include "core/text/BytesMap.h"

#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"

#include <algorithm>

namespace lanshi {

namespace {

StatTable receiptTable()
{
    using K = StatKind;
    return StatTable({{u"序号", 60, K::RowNumber},
                      {u"收据编号", 120, K::Text},
                      {u"开单日期", 150, K::Date},
                      {u"交款单位", 150, K::Text},
                      {u"付款方式", 100, K::Text},
                      {u"会计", 100, K::Text},
                      {u"收款人", 100, K::Text},
                      {u"总金额", 100, K::Money},
                      {u"收据备注", 200, K::Text}},
                     ReceiptStatColumn::ReceiptDate, ReceiptStatColumn::TotalMoney);
}

StatTable groupTable(ReceiptGrouping grouping)
{
    using K = StatKind;
    const char16_t* key = grouping == ReceiptGrouping::PerDay     ? u"日期"
                          : grouping == ReceiptGrouping::PerMonth ? u"月份"
                                                                  : u"交款单位";
    return StatTable({{u"序号", 60, K::RowNumber},
                      {key, grouping == ReceiptGrouping::PerPayUnit ? 250 : 120,
                       grouping == ReceiptGrouping::PerPayUnit ? K::Text : K::Date},
                      {u"收据张数", 100, K::Count},
                      {u"总金额", 120, K::Money}},
                     ReceiptGroupColumn::Key, ReceiptGroupColumn::TotalMoney);
}

/// Whether two texts are equal as SQLite's NOCASE collation compares them: ASCII letters in either
/// case, every other character as it is.
bool sameNoCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

bool sameText(const QString& a, const QString& b)
{
    return a == b;
}

/// The sales statistics reads the lines of its receipts through the index on the number while
/// they are at most this share (one in kSeekShare) of all receipts; for more, one walk over all
/// lines is the cheaper way.
constexpr qint64 kSeekShare = 4;

QString where(const SqlCondition& condition, const char* glue)
{
    return condition.text.isEmpty() ? QString() : QLatin1String(glue) + condition.text;
}

} // namespace

StatTable EmptyReceiptStatistics(ReceiptGrouping grouping)
{
    return grouping == ReceiptGrouping::PerReceipt ? receiptTable() : groupTable(grouping);
}

StatTable EmptySaleStatistics()
{
    using K = StatKind;
    return StatTable({{u"序号", 60, K::RowNumber},
                      {u"产品名称", 250, K::Text},
                      {u"产品单位", 100, K::Text},
                      {u"数量", 100, K::Quantity},
                      {u"单价", 100, K::Money},
                      {u"金额", 120, K::Money}},
                     SaleStatColumn::Product, SaleStatColumn::SubTotal);
}

StatTable EmptyReceiptLines()
{
    using K = StatKind;
    return StatTable({{u"序号", 60, K::RowNumber},
                      {u"收据编号", 150, K::Text},
                      {u"产品名称", 200, K::Text},
                      {u"单位", 100, K::Text},
                      {u"数量", 100, K::Quantity},
                      {u"单价", 100, K::Money},
                      {u"金额", 100, K::Money},
                      {u"明细备注", 200, K::Text}},
                     ReceiptLineColumn::Product, ReceiptLineColumn::SubTotal);
}

QStringList ReceiptGroupingNames()
{
    return {QStringLiteral("按收据"), QStringLiteral("按日"), QStringLiteral("按月"),
            QStringLiteral("按交款单位")};
}

StatStatement ReceiptStatStatement(const SqlDialect& dialect, const StatConditions& conditions,
                                   ReceiptGrouping grouping)
{
    const SqlCondition condition = StatConditionSql(dialect, conditions);
    if (grouping == ReceiptGrouping::PerReceipt) {
        return {QStringLiteral("select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                               "TotalMoney, Remark, Voided from tb_ReceiptMain") +
                    where(condition, " where ") + QStringLiteral(" order by ReceiptDate, ID"),
                condition.binds};
    }
    const QString date = QStringLiteral("ReceiptDate");
    const QString key =
        grouping == ReceiptGrouping::PerDay     ? dialect.datePart(date, SqlDialect::DatePart::Day)
        : grouping == ReceiptGrouping::PerMonth ? dialect.datePart(date, SqlDialect::DatePart::Month)
                                                : QStringLiteral("PayUnit");
    // The receipts in the order of their group (a paying unit whatever the letter case of A-Z, its
    // earliest receipt first, whose spelling the group shows); the program sums them, each
    // receipt's amount as the whole cents its money text shows (SQLite's round() rounds some
    // amounts otherwise).
    const QString order = grouping == ReceiptGrouping::PerPayUnit ? dialect.orderIgnoringCase(key) : key;
    return {QStringLiteral("select ") + key + QStringLiteral(", TotalMoney, Voided from tb_ReceiptMain") +
                where(condition, " where ") + QStringLiteral(" order by %1, ReceiptDate, ID").arg(order),
            condition.binds};
}

StatStatement SaleStatStatement(const SqlDialect& dialect, const StatConditions& conditions)
{
    const SqlCondition condition = StatConditionSql(dialect, conditions, QStringLiteral("m"));
    return {
        QStringLiteral("select d.Product, d.ProUnit, d.Price, sum(d.Num), sum(d.SubTotal) "
                       "from tb_ReceiptMain as m join tb_ReceiptDetail as d on m.ReceiptNO = d.ReceiptNO") +
            where(condition, " where ") +
            // "+" keeps the index on (Product, ProUnit, Price) out of the grouping: walking a million
            // lines in that index's order reads the table at random, and with a date condition it
            // would pass over the receipt date index. Reading the lines in place and sorting the
            // groups is the cheaper plan in both cases; the groups and their order stay the same.
            QStringLiteral(
                " group by +d.Product, d.ProUnit, d.Price order by +d.Product, d.ProUnit, d.Price"),
        condition.binds};
}

Result<StatTable> ReceiptStatistics(const Database& db, const StatConditions& conditions,
                                    ReceiptGrouping grouping)
{
    const StatStatement statement = ReceiptStatStatement(db.dialect(), conditions, grouping);
    StatTable table = EmptyReceiptStatistics(grouping);
    Statement select(db, statement.sql);
    if (!select.bind(statement.binds))
        return Failure::database();
    // Voided receipts come in the same pass, counted and left out: no second walk over the book.
    qint64 counted = 0;
    qint64 voided = 0;
    if (grouping == ReceiptGrouping::PerReceipt) {
        // The table grows once: counting the receipts on the same conditions costs little beside
        // growing it step by step (a third of the time on 100,000 receipts).
        // Without a condition the count the book keeps does, read at once.
        const SqlCondition condition = StatConditionSql(db.dialect(), conditions);
        const std::optional<qint64> kept = condition.text.isEmpty() ? KeptReceiptCount(db) : std::nullopt;
        qint64 receipts = kept.value_or(-1);
        if (!kept) {
            Statement count(db, QStringLiteral("select count(*) from tb_ReceiptMain") +
                                    where(condition, " where "));
            if (count.bind(condition.binds) && count.next())
                receipts = count.integer(0);
        }
        table.reserve(size_t(std::max<qint64>(0, receipts)));
        while (select.next()) {
            if (select.integer(8) != 0) {
                ++voided;
                continue;
            }
            ++counted;
            // Number and date differ on every row; the others repeat a few texts over many rows,
            // which are shared rather than decoded again for each receipt.
            StatValue* cells = table.newRow();
            cells[0].text = select.text(0);
            cells[1].text = select.text(1);
            for (int c = 2; c < 6; ++c)
                cells[c].text = select.sharedText(c);
            cells[6].number = double(MoneyCents(select.number(6)));
            cells[7].text = select.sharedText(7);
        }
    } else {
        // The rows come ordered by their group; a group ends where the key changes (for the paying
        // unit as its column compares, letter case ignored).
        bool (*const sameGroup)(const QString&, const QString&) =
            grouping == ReceiptGrouping::PerPayUnit ? sameNoCase : sameText;
        QString key;
        qint64 count = 0;
        qint64 cents = 0;
        auto close = [&] {
            if (count > 0)
                table.addRow({{key}, {{}, double(count)}, {{}, double(cents)}});
        };
        while (select.next()) {
            if (select.integer(2) != 0) {
                ++voided;
                continue;
            }
            ++counted;
            const QString rowKey = select.sharedText(0);
            if (count == 0 || !sameGroup(rowKey, key)) {
                close();
                key = rowKey;
                count = 0;
                cents = 0;
            }
            ++count;
            cents += MoneyCents(select.number(1));
        }
        close();
    }
    if (select.failed())
        return Failure::database();
    table.setReceiptCounts(counted, voided);
    return table;
}

Result<StatTable> SaleStatistics(const Database& db, const StatConditions& conditions)
{
    // The rows of SaleStatStatement, without its sorter. The receipts whose lines count, by their
    // number as its join compares it (letter case ignored), each with its place in the order that
    // statement meets the lines: by receipt date and ID when the date range is on (it then walks
    // the receipts by their date), else the lines' own ID alone. A group shows the spelling of the
    // line it meets first.
    const SqlCondition condition = StatConditionSql(db.dialect(), conditions);
    const bool dated = conditions.isOn(StatCondition::ReceiptDate);
    Statement headers(db, QStringLiteral("select ReceiptNO, Voided from tb_ReceiptMain") +
                              where(condition, " where ") +
                              (dated ? QStringLiteral(" order by ReceiptDate, ID") : QString()));
    if (!headers.bind(condition.binds))
        return Failure::database();
    BytesMap<qint64> places;
    std::vector<QByteArray> receipts;
    QByteArray scratch;
    qint64 voided = 0;
    while (headers.next()) {
        // A voided receipt's lines count nowhere; the receipt is counted apart.
        if (headers.integer(1) != 0) {
            ++voided;
            continue;
        }
        QByteArray folded = FoldNoCase(headers.utf8(0, scratch));
        places.emplace(std::string(BytesOf(folded)), dated ? qint64(receipts.size()) : 0);
        receipts.push_back(std::move(folded));
    }
    if (headers.failed())
        return Failure::database();

    // Few receipts: their lines through the index on the number. Many: one walk over all lines,
    // each looked up among the receipts; consecutive lines mostly share their receipt.
    bool fewReceipts = false;
    if (!condition.text.isEmpty()) {
        Statement count(db, QStringLiteral("select count(*) from tb_ReceiptMain"));
        if (!count.next())
            return Failure::database();
        fewReceipts = qint64(receipts.size()) * kSeekShare <= count.integer(0);
    }
    const QString lineColumns =
        QStringLiteral("select ReceiptNO, Product, ProUnit, Price, Num, SubTotal, ID from tb_ReceiptDetail");
    SaleTotals totals;
    QByteArray productScratch;
    QByteArray unitScratch;
    auto add = [&](const Statement& line, qint64 place) {
        totals.add(line.utf8(1, productScratch), line.utf8(2, unitScratch), line.number(3), line.number(4),
                   line.number(5), {place, line.integer(6)});
    };
    if (fewReceipts) {
        Statement lines(db, lineColumns + QStringLiteral(" where ") +
                                db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO")));
        for (size_t place = 0; place < receipts.size(); ++place) {
            if (!lines.bind({QString::fromUtf8(receipts[place])}))
                return Failure::database();
            while (lines.next())
                add(lines, dated ? qint64(place) : 0);
            if (lines.failed())
                return Failure::database();
        }
    } else {
        Statement lines(db, lineColumns);
        QByteArray lastNumber;
        bool lastCounts = false;
        qint64 lastPlace = 0;
        bool first = true;
        while (lines.next()) {
            const QByteArrayView number = lines.utf8(0, scratch);
            if (first || number != lastNumber) {
                first = false;
                lastNumber = number.toByteArray();
                const auto found = places.find(BytesOf(FoldNoCase(number)));
                lastCounts = found != places.end();
                lastPlace = lastCounts ? found->second : 0;
            }
            if (lastCounts)
                add(lines, lastPlace);
        }
        if (lines.failed())
            return Failure::database();
    }
    StatTable table = EmptySaleStatistics();
    totals.fill(table);
    table.setReceiptCounts(qint64(receipts.size()), voided);
    return table;
}

Result<StatTable> ReceiptLines(const Database& db, const QString& receiptNO)
{
    StatTable table = EmptyReceiptLines();
    Statement select(db, QStringLiteral("select ReceiptNO, Product, ProUnit, Num, Price, SubTotal, Remark "
                                        "from tb_ReceiptDetail where %1 order by ID")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))));
    if (!select.bind({receiptNO}))
        return Failure::database();
    while (select.next()) {
        table.addRow({{select.text(0)},
                      {select.text(1)},
                      {select.text(2)},
                      {{}, select.number(3)},
                      {{}, double(MoneyCents(select.number(4)))},
                      {{}, double(MoneyCents(select.number(5)))},
                      {select.text(6)}});
    }
    if (select.failed())
        return Failure::database();
    return table;
}

QString VoidedReceiptsNote(const StatTable& table)
{
    if (table.voidedReceipts() <= 0)
        return {};
    return QStringLiteral("收据 %1 张，其中作废 %2 张，不计入统计")
        .arg(table.countedReceipts() + table.voidedReceipts())
        .arg(table.voidedReceipts());
}

QString StatResultCaption(const StatTable& table)
{
    QString caption = QStringLiteral("统计结果 - 记录总数: ") + QString::number(table.rowCount()) +
                      QStringLiteral("    销售总额: ") + CentsText(table.totalCents());
    if (const QString voided = VoidedReceiptsNote(table); !voided.isEmpty())
        caption += QStringLiteral("    （") + voided + QStringLiteral("）");
    return caption;
}

} // namespace lanshi
