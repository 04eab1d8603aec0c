#include "ReceiptStore.h"

#include "ReceiptNumbers.h"
#include "data/Database.h"
#include "data/DirectSelect.h"
#include "data/Transaction.h"
#include "money/Money.h"
#include "refdata/Blanks.h"

namespace lanshi {

namespace {

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

/// Indexes of MoneyColumnChar for Money1 … Money9; index 3 is the decimal point.
constexpr std::array<int, kMoneyColumnCount> kMoneyCharIndex = {1, 2, 4, 5, 6, 7, 8, 9, 10};

/// The value that the money text of the amount stands for.
double roundedMoney(double amount)
{
    return MoneyText(amount).toDouble();
}

bool sameReceiptNO(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Deletes header and lines of one receipt inside the caller's transaction.
bool deleteReceiptRows(const Database& db, const QString& receiptNO)
{
    return db.ExecCount(QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = ?"), {receiptNO}) >= 0 &&
           db.ExecCount(QStringLiteral("delete from tb_ReceiptDetail where ReceiptNO = ?"), {receiptNO}) >= 0;
}

/// The number to store under: the given one when it is free, otherwise the next built number that
/// is free, skipping taken ones by advancing the begin number. Runs inside the caller's transaction.
SaveOutcome freeReceiptNO(const Database& db, const ReceiptNumbering& numbering, const QString& wanted)
{
    SaveOutcome outcome;
    outcome.status = SaveOutcome::Status::Saved;
    outcome.receiptNO = wanted;
    if (!ReceiptExists(db, wanted))
        return outcome;

    Result<QString> built = BuildReceiptNO(numbering.iniFile, numbering.today);
    while (built && ReceiptExists(db, built.value())) {
        const Result<QString> advanced = AdvanceReceiptBeginNum(numbering.iniFile);
        if (!advanced)
            return {SaveOutcome::Status::NumberError, advanced.error(), wanted, false, {}};
        built = BuildReceiptNO(numbering.iniFile, numbering.today);
    }
    if (!built)
        return {SaveOutcome::Status::NumberError, built.error(), wanted, false, {}};
    outcome.receiptNO = built.value();
    outcome.numberReplaced = true;
    return outcome;
}

/// Checks header and lines before anything is written.
struct CheckedReceipt {
    SaveOutcome refusal; ///< status Saved when the receipt may be written
    ReceiptHeader header;
    std::vector<ReceiptLine> lines;
};

CheckedReceipt checkReceipt(const ReceiptEntryHeader& entry, const EntryLines& lines)
{
    CheckedReceipt checked;
    const HeaderCheck header = CollectReceiptHeader(entry);
    if (header.status == HeaderCheck::Status::ZeroTotal) {
        checked.refusal = {SaveOutcome::Status::ZeroTotal, header.message, entry.receiptNO, false, {}};
        return checked;
    }
    if (header.status == HeaderCheck::Status::ConversionError) {
        checked.refusal = {SaveOutcome::Status::ConversionError, header.message, entry.receiptNO, false, {}};
        return checked;
    }
    Result<std::vector<ReceiptLine>> stored = CollectReceiptLines(lines);
    if (!stored) {
        checked.refusal = {SaveOutcome::Status::ConversionError, stored.error(), entry.receiptNO, false, {}};
        return checked;
    }
    checked.refusal.status = SaveOutcome::Status::Saved;
    checked.header = header.header;
    checked.lines = stored.value();
    return checked;
}

/// Writes header and lines under the number and commits; DatabaseError when anything failed.
SaveOutcome writeAndCommit(const Database& db, Transaction& transaction, ReceiptHeader header,
                           const std::vector<ReceiptLine>& lines, SaveOutcome outcome)
{
    header.receiptNO = outcome.receiptNO;
    if (!InsertReceiptHeader(db, header) || !InsertReceiptLines(db, header.receiptNO, lines) ||
        !transaction.commit()) {
        outcome.status = SaveOutcome::Status::DatabaseError;
        return outcome;
    }
    outcome.status = SaveOutcome::Status::Saved;
    return outcome;
}

} // namespace

QStringList ReceiptListFilterNames()
{
    return {QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据"),
            QStringLiteral("最近一个月单据")};
}

HeaderCheck CollectReceiptHeader(const ReceiptEntryHeader& entry)
{
    HeaderCheck check;
    const Result<double> total = ParseAmount(entry.totalText);
    if (!total) {
        check.status = HeaderCheck::Status::ConversionError;
        check.message = total.error();
        return check;
    }
    const QString totalText = MoneyText(total.value());
    const double rounded = totalText.toDouble();
    if (rounded == 0) {
        check.status = HeaderCheck::Status::ZeroTotal;
        check.message = QStringLiteral("总金额不能为: ") + totalText + QStringLiteral("\r\r") +
                        QStringLiteral("无收据内容可保存！");
        return check;
    }
    ReceiptHeader& h = check.header;
    h.receiptNO = entry.receiptNO;
    h.receiptDate = QDateTime(entry.date, entry.time).toString(kDateTimeFormat);
    h.payUnit = entry.payUnit;
    h.payType = entry.payType;
    h.accountant = entry.accountant;
    h.payee = entry.payee;
    h.totalMoney = rounded;
    h.totalMoneyBig = entry.totalBigText;
    h.remark = entry.remark;
    return check;
}

Result<std::vector<ReceiptLine>> CollectReceiptLines(const EntryLines& lines)
{
    std::vector<ReceiptLine> stored;
    for (const EntryLine& line : lines) {
        if (line.amount.isEmpty())
            continue;
        const Result<double> amount = ParseAmount(line.amount);
        if (!amount)
            return ConversionError{amount.error()};
        if (amount.value() == 0)
            continue;
        const Result<double> num = ParseAmount(line.quantity);
        if (!num)
            return ConversionError{num.error()};
        const Result<double> price = ParseAmount(line.price);
        if (!price)
            return ConversionError{price.error()};

        ReceiptLine r;
        r.index = int(stored.size()) + 1;
        r.product = TrimBlanks(line.product);
        r.proUnit = TrimBlanks(line.unit);
        r.price = roundedMoney(price.value());
        r.num = roundedMoney(num.value());
        const QString subTotalText = MoneyText(amount.value());
        r.subTotal = subTotalText.toDouble();
        r.remark = TrimBlanks(line.remark);
        for (int i = 0; i < kMoneyColumnCount; ++i)
            r.money[size_t(i)] = MoneyColumnChar(subTotalText, kMoneyCharIndex[size_t(i)]);
        stored.push_back(std::move(r));
    }
    return stored;
}

bool ReceiptExists(const Database& db, const QString& receiptNO)
{
    return db.Exists(QStringLiteral("tb_ReceiptMain"), QStringLiteral("ReceiptNO"), receiptNO, true);
}

bool InsertReceiptHeader(const Database& db, const ReceiptHeader& h)
{
    return db.ExecInsert(
        QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, "
                       "Accountant, Payee, TotalMoney, TotalMoneyBig, Remark) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {h.receiptNO, h.receiptDate, h.payUnit, h.payType, h.accountant, h.payee, h.totalMoney,
         h.totalMoneyBig, h.remark});
}

bool InsertReceiptLines(const Database& db, const QString& receiptNO, const std::vector<ReceiptLine>& lines)
{
    static const QString sql = QStringLiteral(
        "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, ProUnit, Price, Num, SubTotal, Remark, "
        "Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, Money1) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const ReceiptLine& line : lines) {
        QVariantList binds{line.index, receiptNO, line.product,  line.proUnit,
                           line.price, line.num,  line.subTotal, line.remark};
        for (int i = kMoneyColumnCount - 1; i >= 0; --i)
            binds << line.money[size_t(i)];
        if (!db.ExecInsert(sql, binds))
            return false;
    }
    return true;
}

bool DeleteReceipt(const Database& db, const QString& receiptNO)
{
    return DeleteReceipts(db, {receiptNO});
}

bool DeleteReceipts(const Database& db, const QStringList& receiptNOs)
{
    Transaction transaction(db);
    if (!transaction.active())
        return false;
    for (const QString& receiptNO : receiptNOs) {
        if (!deleteReceiptRows(db, receiptNO))
            return false;
    }
    return transaction.commit();
}

ReceiptListRange ListRangeFor(const QString& filter, const QDateTime& now)
{
    const QStringList filters = ReceiptListFilterNames();
    const QDate today = now.date();
    QDate from;
    QDate to;
    ReceiptListRange range;
    if (filter == filters.at(0)) {
        range.valid = true;
        range.all = true;
        return range;
    }
    if (filter == filters.at(1)) {
        from = to = today;
    } else if (filter == filters.at(2)) {
        from = QDate(today.year(), today.month(), 1);
        to = QDate(today.year(), today.month(), today.daysInMonth());
    } else if (filter == filters.at(3)) {
        from = today.addDays(-15);
        to = today.addDays(15);
    } else {
        return range;
    }
    range.valid = true;
    range.from = from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    range.to = to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    return range;
}

std::optional<std::vector<ReceiptListRow>> ListReceipts(const Database& db, const QString& filter,
                                                        const QDateTime& now)
{
    const ReceiptListRange range = ListRangeFor(filter, now);
    if (!range.valid)
        return std::nullopt;
    QString sql = QStringLiteral("select ReceiptNO, ReceiptDate, TotalMoney, PayUnit, PayType, Accountant, "
                                 "Payee, Remark from tb_ReceiptMain");
    QVariantList binds;
    if (!range.all) {
        sql += QStringLiteral(" where ReceiptDate between ? and ?");
        binds << range.from << range.to;
    }
    sql += QStringLiteral(" order by ID desc");
    std::vector<ReceiptListRow> list;
    const bool ok = SelectRows(db, sql, binds, [&list](const SelectedRow& row) {
        list.push_back({row.text(0), row.text(1), row.number(2), row.text(3), row.text(4), row.text(5),
                        row.text(6), row.text(7)});
    });
    if (!ok)
        return std::nullopt;
    return list;
}

std::optional<std::vector<StoredLine>> LoadReceiptLines(const Database& db, const QString& receiptNO)
{
    const QueryResult rows =
        db.GetQuery(QStringLiteral("select Product, ProUnit, Num, Price, SubTotal, Remark "
                                   "from tb_ReceiptDetail where ReceiptNO = ? order by ID asc"),
                    {receiptNO});
    if (!rows.isOpen())
        return std::nullopt;
    std::vector<StoredLine> lines;
    lines.reserve(size_t(rows.rowCount()));
    for (int i = 0; i < rows.rowCount(); ++i) {
        lines.push_back({rows.text(i, 0), rows.text(i, 1),
                         QString::number(rows.value(i, 2).toDouble(), 'g', 15),
                         MoneyText(rows.value(i, 3).toDouble()), MoneyText(rows.value(i, 4).toDouble()),
                         rows.text(i, 5)});
    }
    return lines;
}

SaveOutcome AddReceipt(const Database& db, const ReceiptNumbering& numbering, const ReceiptEntryHeader& entry,
                       const EntryLines& lines)
{
    CheckedReceipt checked = checkReceipt(entry, lines);
    if (checked.refusal.status != SaveOutcome::Status::Saved)
        return checked.refusal;

    SaveOutcome outcome;
    {
        Transaction transaction(db);
        if (!transaction.active())
            return {SaveOutcome::Status::DatabaseError, {}, entry.receiptNO, false, {}};
        outcome = freeReceiptNO(db, numbering, entry.receiptNO);
        if (outcome.status != SaveOutcome::Status::Saved)
            return outcome;
        outcome = writeAndCommit(db, transaction, checked.header, checked.lines, outcome);
        if (outcome.status != SaveOutcome::Status::Saved)
            return outcome;
    }
    const Result<QString> advanced = AdvanceReceiptBeginNum(numbering.iniFile);
    if (!advanced)
        outcome.advanceError = advanced.error();
    return outcome;
}

SaveOutcome EditReceipt(const Database& db, const ReceiptNumbering& numbering, const QString& loadedReceiptNO,
                        const ReceiptEntryHeader& entry, const EntryLines& lines)
{
    CheckedReceipt checked = checkReceipt(entry, lines);
    if (checked.refusal.status != SaveOutcome::Status::Saved)
        return checked.refusal;

    Transaction transaction(db);
    if (!transaction.active())
        return {SaveOutcome::Status::DatabaseError, {}, entry.receiptNO, false, {}};
    SaveOutcome outcome;
    if (sameReceiptNO(entry.receiptNO, loadedReceiptNO)) {
        if (!deleteReceiptRows(db, entry.receiptNO))
            return {SaveOutcome::Status::DatabaseError, {}, entry.receiptNO, false, {}};
        outcome.receiptNO = entry.receiptNO;
    } else {
        outcome = freeReceiptNO(db, numbering, entry.receiptNO);
        if (outcome.status != SaveOutcome::Status::Saved)
            return outcome;
    }
    return writeAndCommit(db, transaction, checked.header, checked.lines, outcome);
}

} // namespace lanshi
