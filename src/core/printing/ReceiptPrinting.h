#pragma once

#include "core/Result.h"
#include "core/receipts/ReceiptStore.h"
#include "core/report/ReportData.h"
#include "core/report/ReportDocument.h"
#include "core/report/ReportLayout.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace lanshi {

class AppPaths;
class Database;

/// The print settings (tb_PrintSetting, the row with id 1): the logo file, the receipt title, the
/// remark in the right margin and the remark at the bottom of the form.
struct PrintSettings {
    qint64 id = 1;
    QString logo;
    QString receiptTitle;
    QString rightRemark;
    QString bottomRemark;
};

/// The print settings row; a missing row is refused (the database is not one of ours).
Result<PrintSettings> LoadPrintSettings(const Database& db);

/// Stores the print settings into the row with id 1, every value trimmed (blanks, tabs and line
/// breaks at both ends). Refused with "保存失败" when no row was changed (the row is missing).
Status SavePrintSettings(const Database& db, const PrintSettings& settings);

/// Whether the file holds a picture the program can show and print (JPEG, PNG, BMP, …): a file
/// is judged by its content, not by its name.
bool IsPictureFile(const QString& file);

/// The paper size of a template's first page in millimetres; the model form's 218 × 130 mm when
/// the template cannot be read.
QSizeF TemplatePageSize(const AppPaths& paths, const QString& templateName);

/// A data source of the receipt templates and its columns, with what the clerk calls them.
struct ReceiptDataSource {
    QString name;
    QString caption;
    QStringList columns;
    QStringList columnCaptions; ///< one for each column
};

/// frxDsMain, frxDsDetail and frxDsSetting with the columns ReceiptReportData gives them, in the
/// order the designer offers them.
QList<ReceiptDataSource> ReceiptDataSources();

/// A receipt to show a template with in the designer: the one stored last or, when the book is
/// still empty, a sample receipt of two lines dated now.
Result<StoredReceipt> NewestOrSampleReceipt(const Database& db, const QDateTime& now);

/// How many characters the widest receipt gives a name (product, unit, paying unit, payment
/// kind, accountant, payee, a line's remark, the receipt number): the entry sets no limit, and
/// no paper form has room for more.
inline constexpr int kWidestNameChars = 40;
/// … and the receipt's remark.
inline constexpr int kWidestRemarkChars = 80;

/// The widest receipt a clerk can type, dated now, for checking a template against the worst
/// case: all 40 lines; a total with the most integer digits the store takes (kMaxIntegerDigits),
/// no zero among them and the longer of the two forms of capitals; one line with the widest
/// quantity, one with the widest price, every amount as the entry computes it and as many
/// digits as the total leaves; every name kWidestNameChars long and the remark
/// kWidestRemarkChars, of the widest characters (full-width ideographs mixed with "W"). It
/// passes the store's own checks: it can be stored as it is.
StoredReceipt WidestReceipt(const QDateTime& now);

/// The data sources a receipt template is filled with: frxDsSetting (the print settings row),
/// frxDsMain (the receipt header) and frxDsDetail (its lines), every column of their tables, and
/// the picture "PicLogo" from the logo file when that file holds a picture. A relative logo path
/// is taken below the program folder.
report::ReportData ReceiptReportData(const StoredReceipt& receipt, const PrintSettings& settings,
                                     const AppPaths& paths);

/// The template file of a template name in the program's template folder; a missing file is
/// refused with "收据模板不存在: " + name, and so is a name holding a path (it would lead out of the
/// folder).
Result<QString> ReceiptTemplateFile(const AppPaths& paths, const QString& templateName);

/// How many digit boxes a form has for a line's amount: the highest N of the columns
/// frxDsDetail."MoneyN" its objects print (Money1 is 分, Money2 角, Money3 元, …); 0 for a form
/// without them.
int DigitBoxCount(const report::ReportTemplate& form);

/// The lines whose amount has more digits than the form's digit boxes hold (the highest ones
/// would be lost on the paper), a sentence each: "第 2 行的金额 12,345,678.90 有 10 位数字，
/// 模板只有 9 个数字格，打印时最高位会丢失". Empty for a form without digit boxes.
QStringList DigitBoxCuts(const report::ReportTemplate& form, const std::vector<ReceiptLine>& lines);

/// DigitBoxCuts through the template of that name; empty when the template cannot be read (the
/// printing says why).
QStringList DigitBoxCuts(const AppPaths& paths, const QString& templateName,
                         const std::vector<ReceiptLine>& lines);

/// What of one receipt laid out through the form will not print whole: every text that does not
/// fit its box ("第 3 行的名称及规格放不下，打印时会被截断", the field named as the form names it,
/// FieldCaption, or else as the data source names it) and DigitBoxCuts. Each is said once,
/// however many copies and pages repeat it.
QStringList ReceiptCuts(const report::ReportTemplate& form, const report::ReportDocument& laidOut,
                        const StoredReceipt& receipt);

/// What is laid over a receipt's pages besides the template.
struct ReceiptMarks {
    /// "补打" on a receipt printed before (PrintedBefore), for the print setting PrintReprintMark.
    bool reprint = false;
};

/// The large red "作废" laid across a page, the reason below it (kept to one line of the page's
/// width), and the small "补打" in its top right corner.
void StampVoided(report::DocumentPage& page, const QString& reason);
void StampReprint(report::DocumentPage& page);

/// The stored receipts, one after the other, laid out through the template into one document;
/// every page (every copy) of a voided receipt carries the "作废" stamp. An unknown number, a
/// missing or broken template is refused with its own message. The document's cuts are
/// ReceiptCuts, each after its receipt's number when there are several.
Result<report::ReportDocument> LayoutReceipts(const Database& db, const AppPaths& paths,
                                              const QStringList& receiptNOs, const QString& templateName,
                                              const report::LayoutOptions& options = {},
                                              ReceiptMarks marks = {});

/// LayoutReceipts written to a PDF file (written whole or not at all). The document's cuts go
/// to *cuts when given: the file is written all the same (there is nobody to ask).
Status PrintReceiptsToPdf(const Database& db, const AppPaths& paths, const QStringList& receiptNOs,
                          const QString& templateName, const QString& pdfFile,
                          const report::LayoutOptions& options = {}, QStringList* cuts = nullptr);

} // namespace lanshi
