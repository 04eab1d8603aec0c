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

/// The stored receipts, one after the other, laid out through the template into one document.
/// An unknown number, a missing or broken template is refused with its own message.
Result<report::ReportDocument> LayoutReceipts(const Database& db, const AppPaths& paths,
                                              const QStringList& receiptNOs, const QString& templateName,
                                              const report::LayoutOptions& options = {});

/// LayoutReceipts written to a PDF file (written whole or not at all).
Status PrintReceiptsToPdf(const Database& db, const AppPaths& paths, const QStringList& receiptNOs,
                          const QString& templateName, const QString& pdfFile);

} // namespace lanshi
