#include "core/receipts/ReceiptStore.h"

#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/data/Transaction.h"
#include "core/money/Money.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/text/Blanks.h"

namespace lanshi {

namespace {

const QString kNotSaved = QStringLiteral("收据没有保存，已输入的内容仍然保留。");

/// Indexes of MoneyColumnChar for Money1 … Money9; index 3 is the decimal point.
constexpr std::array<int, kMoneyColumnCount> kMoneyCharIndex = {1, 2, 4, 5, 6, 7, 8, 9, 10};

/// What a line without quantity or price lacks, naming the line.
QString missingNumbers(int lineNumber, bool noQuantity, bool noPrice)
{
    const QString missing = noQuantity && noPrice ? QStringLiteral("数量和单价")
                            : noQuantity          ? QStringLiteral("数量")
                                                  : QStringLiteral("单价");
    return QStringLiteral("第 %1 行没有%2：请填写%2，或清空这一行。").arg(lineNumber).arg(missing);
}

/// The value that the money text of the amount stands for.
double roundedMoney(double amount)
{
    return MoneyText(amount).toDouble();
}

bool sameReceiptNO(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// The first built number that no stored receipt has, and the begin number that builds it.
struct FreeBuilt {
    QString receiptNO;
    QString beginNum;
    bool skipped = false; ///< taken numbers were passed over: beginNum is not the stored one
};

/// Builds numbers from the settings, read once, advancing the begin number in memory past those
/// that are taken; stores nothing, so the caller writes the begin number once, if at all.
Result<FreeBuilt> firstFreeBuilt(const Database& db, const ReceiptNumbering& numbering)
{
    const Result<ReceiptNOSettings> stored = ReadReceiptNOSettings(&db, numbering.iniFile);
    if (!stored)
        return stored.failure();
    ReceiptNOSettings settings = stored.value();
    bool skipped = false;
    for (;;) {
        const QString built = settings.build(numbering.today);
        const Result<bool> taken = ReceiptExists(db, built);
        if (!taken.ok())
            return taken.failure();
        if (!taken.value())
            return FreeBuilt{built, settings.beginNum, skipped};
        const Result<QString> next = NextReceiptBeginNum(settings.beginNum);
        if (!next)
            return next.failure();
        settings.beginNum = next.value();
        skipped = true;
    }
}

struct FreeNumber {
    QString receiptNO;
    bool replaced = false;
    /// When replaced: the begin number that built it, for advancing from; when taken numbers
    /// were skipped on the way it differs from the stored one.
    std::optional<FreeBuilt> built;
};

/// The number to store under: the given one when it is free, otherwise the next built number that
/// is free. Runs inside the caller's transaction and writes no setting.
Result<FreeNumber> freeReceiptNO(const Database& db, const ReceiptNumbering& numbering, const QString& wanted)
{
    const Result<bool> taken = ReceiptExists(db, wanted);
    if (!taken.ok())
        return taken.failure();
    if (!taken.value())
        return FreeNumber{wanted, false, std::nullopt};
    Result<FreeBuilt> built = firstFreeBuilt(db, numbering);
    if (!built)
        return built.failure();
    const QString receiptNO = built->receiptNO;
    return FreeNumber{receiptNO, true, std::move(built).value()};
}

/// Header and lines checked before anything is written.
struct CheckedReceipt {
    ReceiptHeader header;
    std::vector<ReceiptLine> lines;
};

Result<CheckedReceipt> checkReceipt(const ReceiptEntryHeader& entry, const EntryLines& lines)
{
    // The lines first: a line that lacks its quantity is what to mend, not the total it leaves at 0.
    Result<std::vector<ReceiptLine>> stored = CollectReceiptLines(lines);
    if (!stored)
        return stored.failure();
    Result<ReceiptHeader> header = CollectReceiptHeader(entry);
    if (!header)
        return header.failure();
    return CheckedReceipt{header.value(), std::move(stored).value()};
}

/// The log entry of a save, written in its transaction; none without an actor.
struct SaveLog {
    std::optional<LogActor> actor;
    std::optional<StoredReceipt> before; ///< the receipt as it was: the entry is a change
};

Status writeSaveLog(const Database& db, const SaveLog& log, const CheckedReceipt& saved)
{
    if (!log.actor)
        return {};
    const LogEntry entry = log.before ? LogEntry{LogKind::Change, *log.actor, saved.header.receiptNO,
                                                 DescribeReceiptChange(log.before->header, log.before->lines,
                                                                       saved.header, saved.lines)}
                                      : LogEntry{LogKind::Add, *log.actor, saved.header.receiptNO,
                                                 DescribeReceipt(saved.header, saved.lines)};
    if (const Result<LogRow> written = WriteLogEntry(db, entry); !written)
        return written.failure();
    return {};
}

/// Whether the book holds the receipt as it was written: its number, header and lines.
bool storedAsWritten(const Database& db, const CheckedReceipt& written)
{
    const Result<StoredReceipt> stored = LoadReceipt(db, written.header.receiptNO);
    if (!stored)
        return false;
    const ReceiptHeader& a = stored->header;
    const ReceiptHeader& b = written.header;
    if (!sameReceiptNO(a.receiptNO, b.receiptNO) || a.receiptDate != b.receiptDate ||
        a.payUnit != b.payUnit || a.payType != b.payType || a.accountant != b.accountant ||
        a.payee != b.payee || MoneyText(a.totalMoney) != MoneyText(b.totalMoney) || a.remark != b.remark ||
        stored->lines.size() != written.lines.size())
        return false;
    for (size_t i = 0; i < written.lines.size(); ++i) {
        const ReceiptLine& x = stored->lines[i];
        const ReceiptLine& y = written.lines[i];
        if (x.product != y.product || x.proUnit != y.proUnit || x.num != y.num ||
            MoneyText(x.subTotal) != MoneyText(y.subTotal))
            return false;
    }
    return true;
}

/// Writes header and lines under the number, and the log entry, and commits.
Result<SavedReceipt> writeAndCommit(const Database& db, Transaction& transaction, CheckedReceipt checked,
                                    const FreeNumber& number, const SaveLog& log)
{
    checked.header.receiptNO = number.receiptNO;
    if (!InsertReceiptHeader(db, checked.header) ||
        !InsertReceiptLines(db, number.receiptNO, checked.lines) || !writeSaveLog(db, log, checked))
        return Failure::database(kNotSaved);
    if (!transaction.commit()) {
        // On a server the answer to the commit can be lost with the connection after the server
        // took the receipt: looked up once connected again, a receipt stored as written is saved,
        // and saying otherwise would have the clerk store it a second time.
        if (db.kind() == BookKind::Postgres && storedAsWritten(db, checked))
            return SavedReceipt{checked.header, number.replaced, std::nullopt};
        return Failure::database(kNotSaved);
    }
    return SavedReceipt{checked.header, number.replaced, std::nullopt};
}

ReceiptHeader headerOf(const Statement& row)
{
    ReceiptHeader h;
    h.receiptNO = row.text(0);
    h.receiptDate = row.text(1);
    h.payUnit = row.text(2);
    h.payType = row.text(3);
    h.accountant = row.text(4);
    h.payee = row.text(5);
    h.totalMoney = row.number(6);
    h.totalMoneyBig = row.text(7);
    h.remark = row.text(8);
    h.id = row.integer(9);
    return h;
}

} // namespace

QStringList ReceiptListFilterNames()
{
    return {QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据"),
            QStringLiteral("最近一个月单据")};
}

Result<ReceiptHeader> CollectReceiptHeader(const ReceiptEntryHeader& entry)
{
    const Result<double> total = ParseAmount(entry.totalText);
    if (!total)
        return Failure::conversion(QStringLiteral("总金额") + total.error());
    const QString totalText = MoneyText(total.value());
    const double rounded = totalText.toDouble();
    if (rounded == 0) {
        return Failure::refused(QStringLiteral("总金额不能为: ") + totalText + QStringLiteral("\r\r") +
                                QStringLiteral("无收据内容可保存！"));
    }
    ReceiptHeader h;
    h.receiptNO = entry.receiptNO;
    // Date and time as typed: a local time that the clock skips (a daylight-saving change) is still
    // the time written on the receipt.
    h.receiptDate = entry.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                    entry.time.toString(QStringLiteral("HH:mm:ss"));
    // Trimmed as the lines and the name lists are, so that the statistics find the receipt by the
    // name as it stands in its list.
    h.payUnit = TrimBlanks(entry.payUnit);
    h.payType = TrimBlanks(entry.payType);
    h.accountant = TrimBlanks(entry.accountant);
    h.payee = TrimBlanks(entry.payee);
    h.totalMoney = rounded;
    h.totalMoneyBig = entry.totalBigText;
    h.remark = TrimBlanks(entry.remark);
    return h;
}

Result<std::vector<ReceiptLine>> CollectReceiptLines(const EntryLines& lines)
{
    std::vector<ReceiptLine> stored;
    QStringList problems;
    bool conversion = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const EntryLine& line = lines[i];
        const int lineNumber = int(i) + 1;
        if (line.isEmpty())
            continue;
        const bool hasContent = !TrimBlanks(line.product).isEmpty() || !line.quantity.trimmed().isEmpty() ||
                                !line.price.trimmed().isEmpty();
        // Nothing, a lone sign or a lone point is no quantity (no price) yet, whatever amount the
        // line still shows from before.
        const bool noQuantity = IsPartialNumber(line.quantity);
        const bool noPrice = IsPartialNumber(line.price);
        if (hasContent && (noQuantity || noPrice)) {
            problems << missingNumbers(lineNumber, noQuantity, noPrice);
            continue;
        }
        const Result<double> amount =
            line.amount.trimmed().isEmpty() ? Result<double>(0.0) : ParseAmount(line.amount);
        if (!amount) {
            problems << AtLine(lineNumber, QStringLiteral("金额") + amount.error());
            conversion = true;
            continue;
        }
        const bool zero = MoneyText(amount.value()).toDouble() == 0;
        // Only a remark or a unit: nothing to store. Anything more must come with an amount.
        if (zero && !hasContent)
            continue;
        if (noQuantity || noPrice) {
            problems << missingNumbers(lineNumber, noQuantity, noPrice);
            continue;
        }
        const Result<double> num = ParseAmount(line.quantity);
        const Result<double> price = ParseAmount(line.price);
        if (!num || !price) {
            if (!num)
                problems << AtLine(lineNumber, QStringLiteral("数量") + num.error());
            if (!price)
                problems << AtLine(lineNumber, QStringLiteral("单价") + price.error());
            conversion = true;
            continue;
        }
        // An amount left from before a product too large to compute would not belong to the line.
        if (!IsAmountInRange(num.value() * price.value())) {
            problems << AtLine(lineNumber,
                               QStringLiteral("数量乘单价太大：整数部分最多 %1 位。").arg(kMaxIntegerDigits));
            conversion = true;
            continue;
        }
        // Both typed, and yet nothing to charge: a quantity of 0, or one too small for a cent.
        if (zero) {
            problems << AtLine(lineNumber, QStringLiteral("金额为 0，请检查数量和单价，或清空这一行。"));
            continue;
        }

        ReceiptLine r;
        r.index = int(stored.size()) + 1;
        r.product = TrimBlanks(line.product);
        r.proUnit = TrimBlanks(line.unit);
        r.price = roundedMoney(price.value());
        r.num = roundedMoney(num.value());
        const QString subTotalText = MoneyText(amount.value());
        r.subTotal = subTotalText.toDouble();
        r.remark = TrimBlanks(line.remark);
        for (int c = 0; c < kMoneyColumnCount; ++c)
            r.money[size_t(c)] = MoneyColumnChar(subTotalText, kMoneyCharIndex[size_t(c)]);
        stored.push_back(std::move(r));
    }
    if (!problems.isEmpty()) {
        const QString message = problems.join(QLatin1Char('\r'));
        return conversion ? Failure::conversion(message) : Failure::refused(message);
    }
    return stored;
}

Result<bool> ReceiptExists(const Database& db, const QString& receiptNO)
{
    Statement select(db,
                     QStringLiteral("select 1 from tb_ReceiptMain where %1 limit 1")
                         .arg(db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))),
                     Statement::Reporting::Report, Statement::Preparation::Kept);
    if (!select.bind({receiptNO}))
        return Failure::database();
    const bool found = select.next();
    if (select.failed())
        return Failure::database();
    return found;
}

Result<QString> BuildFreeReceiptNO(const Database& db, const ReceiptNumbering& numbering)
{
    const Result<FreeBuilt> built = firstFreeBuilt(db, numbering);
    if (!built)
        return built.failure();
    if (built->skipped) {
        if (const Status stored = WriteReceiptBeginNum(db, built->beginNum); !stored)
            return stored.failure();
    }
    return built->receiptNO;
}

QString NumberReplacedMessage(const QString& shown, const QString& stored)
{
    return QStringLiteral("单号 %1 已被使用，已存为 %2。").arg(shown, stored);
}

Result<QString> NewestReceiptNO(const Database& db)
{
    Statement select(db, QStringLiteral("select ReceiptNO from tb_ReceiptMain order by ID desc limit 1"));
    const bool found = select.next();
    if (select.failed())
        return Failure::database();
    return found ? select.text(0) : QString();
}

Status InsertReceiptHeader(const Database& db, const ReceiptHeader& h)
{
    Statement insert(db,
                     QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, "
                                    "Accountant, Payee, TotalMoney, TotalMoneyBig, Remark) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     Statement::Reporting::Report, Statement::Preparation::Kept);
    if (!insert.bind({h.receiptNO, h.receiptDate, h.payUnit, h.payType, h.accountant, h.payee, h.totalMoney,
                      h.totalMoneyBig, h.remark}) ||
        !insert.exec())
        return Failure::database();
    return {};
}

Status InsertReceiptLines(const Database& db, const QString& receiptNO, const std::vector<ReceiptLine>& lines)
{
    Statement insert(
        db,
        QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, ProUnit, Price, "
                       "Num, SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, Money4, "
                       "Money3, Money2, Money1) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        Statement::Reporting::Report, Statement::Preparation::Kept);
    for (const ReceiptLine& line : lines) {
        QVariantList binds{line.index, receiptNO, line.product,  line.proUnit,
                           line.price, line.num,  line.subTotal, line.remark};
        for (int i = kMoneyColumnCount - 1; i >= 0; --i)
            binds << line.money[size_t(i)];
        if (!insert.bind(binds) || !insert.exec())
            return Failure::database();
    }
    return {};
}

Status DeleteReceiptRows(const Database& db, const QStringList& receiptNOs)
{
    // Each statement prepared once for all of them, and kept on the connection for the next time.
    const QString sameNumber = db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"));
    Statement header(db, QStringLiteral("delete from tb_ReceiptMain where %1").arg(sameNumber),
                     Statement::Reporting::Report, Statement::Preparation::Kept);
    Statement lines(db, QStringLiteral("delete from tb_ReceiptDetail where %1").arg(sameNumber),
                    Statement::Reporting::Report, Statement::Preparation::Kept);
    for (const QString& receiptNO : receiptNOs) {
        if (!header.bind({receiptNO}) || !header.exec() || !lines.bind({receiptNO}) || !lines.exec())
            return Failure::database();
    }
    return {};
}

Status DeleteReceipt(const Database& db, const QString& receiptNO)
{
    return DeleteReceipts(db, {receiptNO});
}

Status DeleteReceipts(const Database& db, const QStringList& receiptNOs)
{
    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database();
    if (const Status deleted = DeleteReceiptRows(db, receiptNOs); !deleted)
        return deleted;
    if (!transaction.commit())
        return Failure::database();
    return {};
}

Result<ReceiptListRange> ListRangeFor(const QString& filter, const QDateTime& now)
{
    const QStringList filters = ReceiptListFilterNames();
    const QDate today = now.date();
    QDate from;
    QDate to;
    ReceiptListRange range;
    if (filter == filters.at(0)) {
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
        return Failure::refused(QStringLiteral("“%1”不是收据列表的筛选条件。").arg(filter));
    }
    range.from = from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    range.to = to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    return range;
}

Result<StoredReceipt> LoadReceipt(const Database& db, const QString& receiptNO)
{
    Statement header(db, QStringLiteral("select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                                        "TotalMoney, TotalMoneyBig, Remark, ID, Voided, VoidedBy, VoidedAt, "
                                        "VoidReason from tb_ReceiptMain where %1")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))));
    if (!header.bind({receiptNO}))
        return Failure::database();
    if (!header.next()) {
        if (header.failed())
            return Failure::database();
        return Failure::refused(QStringLiteral("收据“%1”不存在，可能已被删除。").arg(receiptNO));
    }
    StoredReceipt receipt;
    receipt.header = headerOf(header);
    if (header.integer(10) != 0)
        receipt.voided = ReceiptVoid{header.text(11), header.text(12), header.text(13)};
    // Date and time are read apart: a time that the local clock skipped is still a valid time.
    const QString& stored = receipt.header.receiptDate;
    receipt.date = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    receipt.time = QTime::fromString(stored.mid(11), QStringLiteral("HH:mm:ss"));
    if (stored.size() != 19 || !receipt.date.isValid() || !receipt.time.isValid())
        return Failure::conversion(QStringLiteral("收据日期“%1”不是有效的日期和时间。").arg(stored));

    Statement lines(
        db, QStringLiteral("select \"index\", Product, ProUnit, Price, Num, SubTotal, Remark, Money1, "
                           "Money2, Money3, Money4, Money5, Money6, Money7, Money8, Money9, ID "
                           "from tb_ReceiptDetail where %1 order by ID asc")
                .arg(db.dialect().equalsIgnoringCase(QStringLiteral("ReceiptNO"))));
    if (!lines.bind({receipt.header.receiptNO}))
        return Failure::database();
    while (lines.next()) {
        ReceiptLine line;
        line.index = int(lines.integer(0));
        line.product = lines.text(1);
        line.proUnit = lines.text(2);
        line.price = lines.number(3);
        line.num = lines.number(4);
        line.subTotal = lines.number(5);
        line.remark = lines.text(6);
        for (int i = 0; i < kMoneyColumnCount; ++i)
            line.money[size_t(i)] = lines.text(7 + i);
        line.id = lines.integer(7 + kMoneyColumnCount);
        receipt.lines.push_back(std::move(line));
    }
    if (lines.failed())
        return Failure::database();
    return receipt;
}

QString NextNumberNotWrittenMessage(const QString& receiptNO, const QString& why)
{
    return QStringLiteral("收据 %1 已经保存。\r\r但下一个收据编号无法写入：请在“设置单号”中检查并保存"
                          "起始数后，再添加下一张收据。\r\r%2")
        .arg(receiptNO, why);
}

Result<SavedReceipt> AddReceipt(const Database& db, const ReceiptNumbering& numbering,
                                const ReceiptEntryHeader& entry, const EntryLines& lines,
                                const std::optional<LogActor>& actor)
{
    Result<CheckedReceipt> checked = checkReceipt(entry, lines);
    if (!checked)
        return checked.failure();

    Transaction transaction(db);
    if (!transaction.active() || !LockReceiptNumbering(db, numbering.iniFile))
        return Failure::database(kNotSaved);
    Result<FreeNumber> number = freeReceiptNO(db, numbering, entry.receiptNO);
    if (!number)
        return number.failure();
    // The begin number moves on from the one that built the stored number (past any taken ones),
    // or from the stored one, in the receipt's own transaction: both are stored or neither is.
    Result<QString> next = Failure::database();
    if (number->built) {
        next = NextReceiptBeginNum(number->built->beginNum);
    } else {
        const Result<QString> current = ReadReceiptBeginNum(&db, numbering.iniFile);
        if (!current.ok())
            return Failure::database(kNotSaved);
        next = NextReceiptBeginNum(current.value());
    }
    if (next && !WriteReceiptBeginNum(db, next.value()))
        return Failure::database(kNotSaved);
    Result<SavedReceipt> saved =
        writeAndCommit(db, transaction, std::move(checked).value(), number.value(), {actor, {}});
    if (!saved || next)
        return saved;
    // A begin number that is no whole number cannot move on. The clerk must not take this for a
    // receipt that was lost: it is stored, only the number of the next one is not.
    SavedReceipt result = std::move(saved).value();
    result.advanceFailure =
        Failure(next.failure().kind, NextNumberNotWrittenMessage(result.header.receiptNO, next.error()));
    return result;
}

Result<SavedReceipt> EditReceipt(const Database& db, const ReceiptNumbering& numbering,
                                 const QString& loadedReceiptNO, const ReceiptEntryHeader& entry,
                                 const EntryLines& lines, const std::optional<LogActor>& actor)
{
    Result<CheckedReceipt> checked = checkReceipt(entry, lines);
    if (!checked)
        return checked.failure();

    Transaction transaction(db);
    if (!transaction.active())
        return Failure::database(kNotSaved);
    // A voided receipt stays as it was voided.
    const Result<bool> voided = ReceiptIsVoided(db, loadedReceiptNO);
    if (!voided.ok())
        return Failure::database(kNotSaved);
    if (*voided)
        return Failure::refused(QStringLiteral("收据 %1 已作废，不能修改。").arg(loadedReceiptNO));
    FreeNumber number{entry.receiptNO, false, std::nullopt};
    SaveLog log{actor, {}};
    if (sameReceiptNO(entry.receiptNO, loadedReceiptNO)) {
        if (actor) {
            Result<StoredReceipt> before = LoadReceipt(db, entry.receiptNO);
            if (!before && before.failure().reported())
                return Failure::database(kNotSaved);
            // Gone in the meantime (or unreadable): what is stored now is new.
            if (before)
                log.before = std::move(before).value();
        }
        if (!DeleteReceiptRows(db, {entry.receiptNO}))
            return Failure::database(kNotSaved);
    } else {
        if (!LockReceiptNumbering(db, numbering.iniFile))
            return Failure::database(kNotSaved);
        const Result<FreeNumber> free = freeReceiptNO(db, numbering, entry.receiptNO);
        if (!free)
            return free.failure();
        number = free.value();
        // Taken numbers skipped on the way are used up, as when the number is shown.
        if (number.built && number.built->skipped) {
            if (const Status stored = WriteReceiptBeginNum(db, number.built->beginNum); !stored)
                return Failure::database(kNotSaved);
        }
    }
    return writeAndCommit(db, transaction, std::move(checked).value(), number, log);
}

} // namespace lanshi
