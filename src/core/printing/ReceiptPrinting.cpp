/*
 * Connects the receipt store to the report engine. It loads and saves the single print-settings
 * row and turns a stored receipt plus those settings into the three data sets frxDsSetting,
 * frxDsMain and frxDsDetail. LayoutReceipts then lays selected receipts out through a template
 * file into one document. For the designer it builds the newest stored receipt or a typed sample,
 * and a worst-case widest receipt. It reports what will not print whole: texts overflowing their
 * boxes and line amounts with more digits than the template's MoneyN boxes. Void and reprint
 * stamps are added to laid-out pages before the document is returned or written to PDF.
 */
#include "core/printing/ReceiptPrinting.h"

#include "core/money/Money.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/text/Blanks.h"

#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"
#include "core/report/TextOverflow.h"

#include <QDir>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

namespace lanshi {

namespace {

// Data source names that templates refer to. moneyColumnNumber matches kDetail without regard to
// case.
const QString kSetting = QStringLiteral("frxDsSetting");
const QString kMain = QStringLiteral("frxDsMain");
const QString kDetail = QStringLiteral("frxDsDetail");

// Money1 to Money{kMoneyColumnCount}, one per digit box. ReceiptReportData appends a line's money
// strings after the nine fixed detail columns in this order.
QStringList moneyColumns()
{
    QStringList names;
    for (int i = 1; i <= kMoneyColumnCount; ++i)
        names << QStringLiteral("Money%1").arg(i);
    return names;
}

// The columns of the three data sources, in the order their rows are filled below.
const QStringList kSettingColumns{"id", "Logo", "ReceiptTitle", "RightRemark", "BottomRemark"};
// Must match the order of the values ReceiptReportData adds to the frxDsMain row, and the captions
// ReceiptDataSources pairs with them by position.
const QStringList kMainColumns{"ID",         "ReceiptNO", "ReceiptDate", "PayUnit",       "PayType",
                               "Accountant", "Payee",     "TotalMoney",  "TotalMoneyBig", "Remark"};
QStringList detailColumns()
{
    return QStringList{"ID",    "index", "ReceiptNO", "Product", "ProUnit",
                       "Price", "Num",   "SubTotal",  "Remark"} +
           moneyColumns();
}

} // namespace

// Only the row with id 1 is read. When no row comes back, failed() separates a database error from
// a row that is simply absent; the absent row is refused.
Result<PrintSettings> LoadPrintSettings(const Database& db)
{
    Statement select(db, QStringLiteral("select id, Logo, ReceiptTitle, RightRemark, BottomRemark "
                                        "from tb_PrintSetting where id = 1"));
    if (!select.next()) {
        if (select.failed())
            return Failure::database();
        return Failure::refused(QStringLiteral("数据库中没有打印设置。"));
    }
    return PrintSettings{select.integer(0), select.text(1), select.text(2), select.text(3), select.text(4)};
}

Status SavePrintSettings(const Database& db, const PrintSettings& settings)
{
    // Blanks as everywhere else: a full-width space that centres a title is part of it.
    const auto trimmed = [](const QString& text) { return TrimBlanks(text); };
    // The row must already exist: the update never inserts one.
    Statement update(db, QStringLiteral("update tb_PrintSetting set Logo = ?, ReceiptTitle = ?, "
                                        "RightRemark = ?, BottomRemark = ? where id = 1"));
    if (!update.bind({trimmed(settings.logo), trimmed(settings.receiptTitle), trimmed(settings.rightRemark),
                      trimmed(settings.bottomRemark)}) ||
        !update.exec())
        return Failure::database();
    // Fewer than one changed row means no row with id 1 matched, which is refused rather than
    // treated as success.
    if (update.changes() < 1)
        return Failure::refused(QStringLiteral("保存失败！"));
    return {};
}

// The content, not the extension, picks the decoder. A file whose format is recognised but whose
// image size cannot be read still counts as no picture.
bool IsPictureFile(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.size().isValid();
}

QSizeF TemplatePageSize(const AppPaths& paths, const QString& templateName)
{
    // Fallback size in millimetres, used when the template file is missing, fails to load or has
    // no page.
    const QSizeF model(218, 130);
    const Result<QString> file = ReceiptTemplateFile(paths, templateName);
    if (!file)
        return model;
    const Result<report::ReportTemplate> form = report::LoadTemplate(file.value());
    if (!form || form->pages.isEmpty())
        return model;
    // Only the first page's size counts, even for a template with several pages.
    return form->pages.first().pageSizeMm();
}

QList<ReceiptDataSource> ReceiptDataSources()
{
    // Nine captions for the fixed detail columns, then one per digit place from cents upward. They
    // pair by position with detailColumns(), so the places line up with Money1, Money2, … only
    // while both counts agree.
    QStringList detailCaptions{"编号", "行号", "收据单号", "名称及规格", "单位",
                               "单价", "数量", "金额",     "备注"};
    for (const char* digit : {"分", "角", "元", "十", "百", "千", "万", "十万", "百万"})
        detailCaptions << QStringLiteral("金额的%1位").arg(QString::fromUtf8(digit));
    // Main first, then detail, then settings: the order the designer offers them in.
    return {{kMain,
             QStringLiteral("收据"),
             kMainColumns,
             {"编号", "收据单号", "日期", "交款单位", "付款方式", "会计", "收款人", "合计金额", "合计大写",
              "备注"}},
            {kDetail, QStringLiteral("收据明细"), detailColumns(), detailCaptions},
            {kSetting,
             QStringLiteral("打印设置"),
             kSettingColumns,
             {"编号", "标志图片", "收据标题", "右侧备注", "底部备注"}}};
}

namespace {

/// A receipt as the entry stores it from what was typed: header and lines through the store's
/// own checks, total and capitals as the entry fills them in.
Result<StoredReceipt> typedReceipt(ReceiptEntryHeader entry, const EntryLines& lines, CapitalsForm form)
{
    // The total is computed from the typed lines, so header and lines cannot disagree. A failure
    // here, or in the header and line checks that follow, is passed on unchanged.
    const Result<QString> total = EntryTotal(lines);
    if (!total)
        return total.failure();
    entry.totalText = total.value();
    // Capitals are spelled from the total converted to double, in the requested form.
    entry.totalBigText = AmountToCapitals(total->toDouble(), form);
    const Result<ReceiptHeader> header = CollectReceiptHeader(entry);
    if (!header)
        return header.failure();
    Result<std::vector<ReceiptLine>> stored = CollectReceiptLines(lines);
    if (!stored)
        return stored.failure();
    return StoredReceipt{header.value(), entry.date, entry.time, std::move(stored).value()};
}

/// count characters of the widest kind a clerk types: full-width ideographs of the widest
/// strokes mixed with the widest Latin capital.
QString widestText(int count)
{
    // Cycles through the three characters: widestText(5) gives the pattern followed by its first
    // two characters again.
    static const QString pattern = QStringLiteral("鑫灏W");
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i)
        text.append(pattern.at(i % pattern.size()));
    return text;
}

} // namespace

Result<StoredReceipt> NewestOrSampleReceipt(const Database& db, const QDateTime& now)
{
    // An empty number, not a failure, means the book holds no receipt yet.
    const Result<QString> newest = NewestReceiptNO(db);
    if (!newest)
        return newest.failure();
    if (!newest->isEmpty())
        return LoadReceipt(db, newest.value());
    // typed in as a clerk would, so that it is stored the way a real receipt is
    EntryLines lines;
    // Each amount is quantity times price through MoneyText, as the entry would compute it: 12 ×
    // 85.50 and 5 × 36.00.
    lines[0] = {QStringLiteral("抛光砖 800×800"), QStringLiteral("箱"), QStringLiteral("12"),
                QStringLiteral("85.50"),          MoneyText(12 * 85.5), QString()};
    lines[1] = {QStringLiteral("瓷砖胶"), QStringLiteral("包"), QStringLiteral("5"),
                QStringLiteral("36.00"),  MoneyText(5 * 36.0),  QStringLiteral("样例")};
    ReceiptEntryHeader entry;
    entry.receiptNO = QStringLiteral("样例0000001");
    entry.date = now.date();
    entry.time = now.time();
    entry.payUnit = QStringLiteral("某某建材有限公司");
    entry.payType = QStringLiteral("现金");
    entry.accountant = QStringLiteral("会计");
    entry.payee = QStringLiteral("收款人");
    entry.remark = QStringLiteral("样例收据");
    return typedReceipt(entry, lines, CapitalsForm::EveryPlace);
}

StoredReceipt WidestReceipt(const QDateTime& now)
{
    // The amounts: the total has every one of its kMaxIntegerDigits places and no zero (the
    // longest capitals in either form); it is all the store takes, so the lines share it. One
    // line has the widest quantity, one the widest price, the others amounts of one digit
    // fewer than the total. Each amount is what the entry computes from quantity and price.
    const QString nines = QString(kMaxIntegerDigits, QLatin1Char('9'));
    // The widest amount: all nines followed by ".99". Were kMaxIntegerDigits 8, this would be
    // 99999999.99.
    const QString widest = nines + QStringLiteral(".99");
    EntryLines lines;
    for (int i = 0; i < kEntryLineCount; ++i) {
        EntryLine& line = lines[size_t(i)];
        line.product = widestText(kWidestNameChars);
        line.unit = widestText(kWidestNameChars);
        line.remark = widestText(kWidestNameChars);
        line.quantity = QStringLiteral("1");
    }
    // Widest quantity times 0.01, and 0.01 times widest price, keep those fields at full width
    // while their amounts come out near a hundredth of the widest value.
    lines[0].quantity = widest;
    lines[0].price = QStringLiteral("0.01");
    lines[1].quantity = QStringLiteral("0.01");
    lines[1].price = widest;
    (void)RecalcLine(lines[0]);
    (void)RecalcLine(lines[1]);
    // What is left for the other lines, in cents, shared as evenly as cents allow.
    const qint64 maxCents = nines.toLongLong() * 100 + 99;
    // Cents already taken by the first two lines, rounded from their computed amount text.
    const qint64 used =
        qRound64(lines[0].amount.toDouble() * 100) + qRound64(lines[1].amount.toDouble() * 100);
    const int rest = kEntryLineCount - 2;
    // The remaining cents are split evenly over the other lines, with the remainder handed out one
    // cent each to the first of them. For example, 10 cents over 3 lines gives 4, 3, 3.
    const qint64 share = (maxCents - used) / rest;
    const qint64 extra = (maxCents - used) % rest;
    for (int i = 2; i < kEntryLineCount; ++i) {
        const qint64 cents = share + (i - 2 < extra ? 1 : 0);
        // With quantity 1 the price is the amount. Cents are zero-padded to two digits, so 1234
        // cents becomes "12.34" and 5 cents "0.05".
        lines[size_t(i)].price =
            QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        (void)RecalcLine(lines[size_t(i)]);
    }

    ReceiptEntryHeader entry;
    // a custom prefix as long as a name, the date part and the largest begin number
    const QString begin = QString::number(kMaxReceiptBeginNum);
    // The prefix fills what the six-character date and the begin number leave of kWidestNameChars,
    // so the whole number is exactly that long. A 4-digit begin number would leave 30 prefix
    // characters.
    entry.receiptNO =
        widestText(kWidestNameChars - 6 - int(begin.size())) + now.toString(QStringLiteral("yyMMdd")) + begin;
    entry.date = now.date();
    entry.time = now.time();
    entry.payUnit = widestText(kWidestNameChars);
    entry.payType = widestText(kWidestNameChars);
    entry.accountant = widestText(kWidestNameChars);
    entry.payee = widestText(kWidestNameChars);
    entry.remark = widestText(kWidestRemarkChars);
    const double total = double(maxCents) / 100;
    // Both capital forms are spelled and the longer is used; on equal length EveryPlace is kept.
    const QString everyPlace = AmountToCapitals(total, CapitalsForm::EveryPlace);
    const QString standard = AmountToCapitals(total, CapitalsForm::Standard);
    Result<StoredReceipt> receipt =
        typedReceipt(entry, lines,
                     standard.size() > everyPlace.size() ? CapitalsForm::Standard : CapitalsForm::EveryPlace);
    // The values above pass the store's checks (tests store this receipt); should a rule ever
    // tighten, the header alone still shows the widest names.
    if (!receipt) {
        // On failure, the reason is logged and a receipt is returned with only number, paying
        // unit, remark, date and time, without lines or totals.
        qWarning("WidestReceipt: %s", qPrintable(receipt.error()));
        StoredReceipt header;
        header.header.receiptNO = entry.receiptNO;
        header.header.payUnit = entry.payUnit;
        header.header.remark = entry.remark;
        header.date = entry.date;
        header.time = entry.time;
        return header;
    }
    return std::move(receipt).value();
}

report::ReportData ReceiptReportData(const StoredReceipt& receipt, const PrintSettings& settings,
                                     const AppPaths& paths)
{
    report::ReportData data;

    // Each data set's row values follow its column list; the settings set holds exactly one row.
    report::ReportDataSet setting(kSettingColumns);
    setting.addRow(
        {settings.id, settings.logo, settings.receiptTitle, settings.rightRemark, settings.bottomRemark});
    data.setDataSet(kSetting, setting);

    const ReceiptHeader& h = receipt.header;
    report::ReportDataSet main(kMainColumns);
    main.addRow({h.id, h.receiptNO, h.receiptDate, h.payUnit, h.payType, h.accountant, h.payee, h.totalMoney,
                 h.totalMoneyBig, h.remark});
    data.setDataSet(kMain, main);

    report::ReportDataSet detail(detailColumns());
    for (const ReceiptLine& line : receipt.lines) {
        // Each detail row carries the header's receipt number as its third value. Then line.money
        // follows in order as Money1, Money2, …
        QVariantList row{line.id,    line.index, h.receiptNO,   line.product, line.proUnit,
                         line.price, line.num,   line.subTotal, line.remark};
        for (const QString& money : line.money)
            row << money;
        detail.addRow(row);
    }
    data.setDataSet(kDetail, detail);

    // The logo is optional. A blank path adds no image, and a file that does not decode is skipped
    // without a message, so layout goes on without "PicLogo".
    if (!settings.logo.trimmed().isEmpty()) {
        const QString file = paths.resolveDataRelative(settings.logo.trimmed());
        QImageReader reader(file);
        const QImage logo = reader.read();
        if (!logo.isNull())
            data.setImage(QStringLiteral("PicLogo"), logo);
    }
    return data;
}

Result<QString> ReceiptTemplateFile(const AppPaths& paths, const QString& templateName)
{
    return ExistingTemplateFile(paths.templateDir(), templateName);
}

namespace {

/// The columns an object prints: its DataSet/DataField and every ds."Column" in its text.
QList<std::pair<QString, QString>> printedColumns(const report::ReportObject& o)
{
    // The bound DataSet/DataField pair comes first, then every ds.Column or ds."Column" in the
    // text, duplicates included. A text holding frxDsDetail."Money3" yields (frxDsDetail, Money3).
    QList<std::pair<QString, QString>> columns;
    if (!o.dataSet.isEmpty() && !o.dataField.isEmpty())
        columns.append({o.dataSet, o.dataField});
    // Matches identifier, dot, identifier, with optional spaces around the dot and optional quotes
    // round the column. A number like 3.14 does not match, because each side must start with a
    // letter or underscore.
    static const QRegularExpression column(
        QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*\"?([A-Za-z_][A-Za-z0-9_]*)\"?"));
    for (auto it = column.globalMatch(o.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        columns.append({m.captured(1), m.captured(2)});
    }
    return columns;
}

/// The number N of a frxDsDetail."MoneyN" column, or 0.
int moneyColumnNumber(const std::pair<QString, QString>& column)
{
    // N must start with a nonzero digit, so Money0 and Money01 give 0. Case is ignored for both
    // source and column: frxdsdetail.money9 gives 9.
    static const QRegularExpression money(QStringLiteral("^Money([1-9][0-9]*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (column.first.compare(kDetail, Qt::CaseInsensitive) != 0)
        return 0;
    const QRegularExpressionMatch m = money.match(column.second);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

/// The object printing the highest digit box, for its caption.
QString highestBoxObject(const report::ReportTemplate& form)
{
    // Keeps the first object that reaches the highest N; a later object with the same N does not
    // replace it.
    QString name;
    int highest = 0;
    for (const report::ReportPage& page : form.pages)
        for (const report::ReportBand& band : page.bands)
            for (const report::ReportObject& o : band.objects)
                for (const auto& column : printedColumns(o))
                    if (const int n = moneyColumnNumber(column); n > highest) {
                        highest = n;
                        name = o.name;
                    }
    return name;
}

/// What the clerk calls the field an object prints: the form's caption, else the data source's
/// caption of the first column it prints, else its fixed text.
QString fieldName(const report::ReportTemplate& form, const QString& objectName)
{
    const QString caption = report::FieldCaption(form, objectName);
    if (!caption.isEmpty())
        return caption;
    for (const report::ReportPage& page : form.pages)
        for (const report::ReportBand& band : page.bands)
            for (const report::ReportObject& o : band.objects) {
                if (o.name != objectName)
                    continue;
                for (const auto& column : printedColumns(o))
                    for (const ReceiptDataSource& source : ReceiptDataSources()) {
                        if (source.name.compare(column.first, Qt::CaseInsensitive) != 0)
                            continue;
                        for (qsizetype i = 0; i < source.columns.size(); ++i)
                            if (source.columns[i].compare(column.second, Qt::CaseInsensitive) == 0)
                                return source.columnCaptions.value(i);
                    }
                // An object found but printing no known column is named by the first 12 characters
                // of its text in quotes.
                return QStringLiteral("“%1”").arg(o.text.left(12));
            }
    // Empty when no object in the form has that name.
    return QString();
}

} // namespace

int DigitBoxCount(const report::ReportTemplate& form)
{
    // Stays 0 when no object prints a frxDsDetail MoneyN column.
    int highest = 0;
    for (const report::ReportPage& page : form.pages)
        for (const report::ReportBand& band : page.bands)
            for (const report::ReportObject& o : band.objects)
                for (const auto& column : printedColumns(o))
                    highest = std::max(highest, moneyColumnNumber(column));
    return highest;
}

QStringList DigitBoxCuts(const report::ReportTemplate& form, const std::vector<ReceiptLine>& lines)
{
    QStringList cuts;
    const int boxes = DigitBoxCount(form);
    // No digit boxes means no cuts, whatever the amounts.
    if (boxes == 0)
        return cuts;
    // The caption is what the form calls the object printing the highest box, else the generic
    // word for amount.
    QString caption = report::FieldCaption(form, highestBoxObject(form));
    if (caption.isEmpty())
        caption = QStringLiteral("金额");
    // Amounts in the message use Chinese grouping with two decimals, such as 12,345,678.90.
    const QLocale grouping(QLocale::Chinese, QLocale::China);
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString amount = MoneyText(lines[i].subTotal);
        // One character is taken for the decimal point. An amount text "12345678.90" therefore
        // counts 10 digits.
        const int digits = int(amount.size()) - 1; // every character has a box but the point
        // Equal counts fit: 10 digits in 10 boxes pass, 10 digits in 9 boxes give a cut.
        if (digits <= boxes)
            continue;
        cuts << QStringLiteral("第 %1 行的%2 %3 有 %4 位，模板只有 %5 个数字格，打印时最高位会丢失")
                    .arg(lines[i].index > 0 ? lines[i].index : int(i) + 1)
                    .arg(caption, grouping.toString(lines[i].subTotal, 'f', 2))
                    .arg(digits)
                    .arg(boxes);
    }
    return cuts;
}

QStringList DigitBoxCuts(const AppPaths& paths, const QString& templateName,
                         const std::vector<ReceiptLine>& lines)
{
    // A template that cannot be found or loaded yields no cuts rather than an error.
    const Result<QString> file = ReceiptTemplateFile(paths, templateName);
    if (!file)
        return {};
    const Result<report::ReportTemplate> form = report::LoadTemplate(file.value());
    return form ? DigitBoxCuts(form.value(), lines) : QStringList();
}

QStringList ReceiptCuts(const report::ReportTemplate& form, const report::ReportDocument& laidOut,
                        const StoredReceipt& receipt)
{
    // Overflowing texts are named through fieldName, so the form's own captions come first.
    // Digit-box cuts follow them.
    QStringList cuts = report::OverflowCuts(
        laidOut, [&form](const QString& objectName) { return fieldName(form, objectName); });
    cuts << DigitBoxCuts(form, receipt.lines);
    return cuts;
}

namespace {

// Points per millimetre, about 2.835, so a stamp height in millimetres becomes a font size.
constexpr double kPointsPerMm = 72.0 / 25.4;
const QColor kStampColor(200, 0, 0, 150); // red, the form still readable beneath

report::DrawItem stampText(const QString& text, const QRectF& rect, double heightMm, int rotation)
{
    report::DrawItem item;
    item.kind = report::DrawItem::Kind::Text;
    item.rect = rect;
    item.text = text;
    item.fontName = QStringLiteral("黑体");
    item.pointSize = heightMm * kPointsPerMm;
    item.fontStyle = report::FontBold;
    item.hAlign = report::HAlign::Center;
    item.vAlign = report::VAlign::Center;
    item.wordWrap = false;
    item.rotation = rotation;
    item.color = kStampColor;
    item.source = QStringLiteral("作废印记");
    return item;
}

} // namespace

void StampVoided(report::DocumentPage& page, const QString& reason)
{
    const QSizeF size = page.sizeMm;
    // Two characters across the middle of the page, as large as its shorter side allows.
    const double height = std::min(size.height() * 0.35, size.width() * 0.28);
    const QPointF centre(size.width() / 2, size.height() / 2);
    // A box 90% of the page wide and 1.5 times the stamp height tall, centred on the page. The
    // text is drawn rotated by 15 in it.
    const QRectF big(centre.x() - size.width() * 0.45, centre.y() - height * 0.75, size.width() * 0.9,
                     height * 1.5);
    page.items << stampText(QStringLiteral("作废"), big, height, 15);
    if (!reason.isEmpty()) {
        // The reason's height is an eighth of the stamp's, kept between 3.5 and 6 mm; 45.5 mm
        // gives about 5.69 mm. Its box just below the stamp is 3.2 times that tall.
        const double small = std::clamp(height / 8, 3.5, 6.0);
        const QRectF below(size.width() * 0.05, big.bottom(), size.width() * 0.9, small * 3.2);
        report::DrawItem why = stampText(QStringLiteral("作废原因：") + reason, below, small, 0);
        // Unlike the main stamp, the reason uses regular weight, wraps, and carries its own source
        // label.
        why.fontStyle = 0;
        why.wordWrap = true;
        why.source = QStringLiteral("作废原因");
        // A long reason gets smaller and takes two lines rather than running off the page.
        report::FitTextItem(why, 6);
        page.items << why;
    }
}

void StampReprint(report::DocumentPage& page)
{
    const double height = 6;
    // A fixed 26 × 9.6 mm box, 6 mm from the right edge and 4 mm from the top, whatever the paper
    // size.
    const QRectF corner(page.sizeMm.width() - 32, 4, 26, height * 1.6);
    report::DrawItem item = stampText(QStringLiteral("补打"), corner, height, 0);
    item.source = QStringLiteral("补打印记");
    page.items << item;
}

Result<report::ReportDocument> LayoutReceipts(const Database& db, const AppPaths& paths,
                                              const QStringList& receiptNOs, const QString& templateName,
                                              const report::LayoutOptions& options, ReceiptMarks marks)
{
    // An empty selection is refused before the template or the database is touched.
    if (receiptNOs.isEmpty())
        return Failure::refused(QStringLiteral("请先在收据列表中选择要打印的收据。"));
    // Template and settings are loaded once and shared by every receipt. Any failure, even for one
    // receipt, abandons the whole document.
    const Result<QString> file = ReceiptTemplateFile(paths, templateName);
    if (!file)
        return file.failure();
    const Result<report::ReportTemplate> form = report::LoadTemplate(file.value());
    if (!form)
        return form.failure();
    const Result<PrintSettings> settings = LoadPrintSettings(db);
    if (!settings)
        return settings.failure();

    report::ReportDocument document;
    for (const QString& receiptNO : receiptNOs) {
        const Result<StoredReceipt> receipt = LoadReceipt(db, receiptNO);
        if (!receipt)
            return receipt.failure();
        const Result<report::ReportDocument> laidOut = report::LayoutReport(
            form.value(), ReceiptReportData(receipt.value(), settings.value(), paths), options);
        if (!laidOut)
            return laidOut.failure();
        report::ReportDocument pages = std::move(laidOut).value();
        // With several receipts each cut is prefixed by its receipt number; a single receipt's
        // cuts stand alone.
        for (const QString& cut : ReceiptCuts(form.value(), pages, receipt.value()))
            document.cuts << (receiptNOs.size() > 1 ? QStringLiteral("收据 %1：").arg(receiptNO) + cut : cut);
        bool reprint = false;
        // PrintedBefore is asked only when the reprint mark is wanted, and its failure abandons
        // the layout.
        if (marks.reprint) {
            const Result<bool> printed = PrintedBefore(db, receiptNO);
            if (!printed.ok())
                return printed.failure();
            reprint = *printed;
        }
        // Stamps go on every page the layout produced for this receipt.
        for (report::DocumentPage& page : pages.pages) {
            if (receipt->voided)
                StampVoided(page, receipt->voided->reason);
            if (reprint)
                StampReprint(page);
        }
        document.pages += pages.pages;
        // Overwritten for each receipt, so the last receipt's copies become the document's.
        document.copies = pages.copies;
        // Notices are gathered across receipts without duplicates, in the order first seen.
        for (const QString& notice : pages.notices) {
            if (!document.notices.contains(notice))
                document.notices << notice;
        }
    }
    return document;
}

Status PrintReceiptsToPdf(const Database& db, const AppPaths& paths, const QStringList& receiptNOs,
                          const QString& templateName, const QString& pdfFile,
                          const report::LayoutOptions& options, QStringList* cuts)
{
    // No marks are passed, so the PDF carries void stamps but never the reprint mark.
    const Result<report::ReportDocument> document =
        LayoutReceipts(db, paths, receiptNOs, templateName, options);
    if (!document)
        return document.failure();
    // Cuts are handed out before writing and do not stop it.
    if (cuts)
        *cuts = document->cuts;
    const Status written =
        report::RenderToPdf(document.value(), pdfFile, receiptNOs.join(QStringLiteral(", ")));
    if (!written)
        return written.failure();
    return {};
}

} // namespace lanshi
