#include "core/printing/ReceiptPrinting.h"

#include "core/text/Blanks.h"

#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/Statement.h"
#include "core/report/ReportPainter.h"
#include "core/report/TemplateFile.h"
#include "core/report/TemplateFiles.h"

#include <QDir>
#include <QImageReader>

namespace lanshi {

namespace {

const QString kSetting = QStringLiteral("frxDsSetting");
const QString kMain = QStringLiteral("frxDsMain");
const QString kDetail = QStringLiteral("frxDsDetail");

QStringList moneyColumns()
{
    QStringList names;
    for (int i = 1; i <= kMoneyColumnCount; ++i)
        names << QStringLiteral("Money%1").arg(i);
    return names;
}

} // namespace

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
    Statement update(db, QStringLiteral("update tb_PrintSetting set Logo = ?, ReceiptTitle = ?, "
                                        "RightRemark = ?, BottomRemark = ? where id = 1"));
    if (!update.bind({trimmed(settings.logo), trimmed(settings.receiptTitle), trimmed(settings.rightRemark),
                      trimmed(settings.bottomRemark)}) ||
        !update.exec())
        return Failure::database();
    if (update.changes() < 1)
        return Failure::refused(QStringLiteral("保存失败！"));
    return {};
}

bool IsPictureFile(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.size().isValid();
}

QSizeF TemplatePageSize(const AppPaths& paths, const QString& templateName)
{
    const QSizeF model(218, 130);
    const Result<QString> file = ReceiptTemplateFile(paths, templateName);
    if (!file)
        return model;
    const Result<report::ReportTemplate> form = report::LoadTemplate(file.value());
    if (!form || form->pages.isEmpty())
        return model;
    return form->pages.first().pageSizeMm();
}

report::ReportData ReceiptReportData(const StoredReceipt& receipt, const PrintSettings& settings,
                                     const AppPaths& paths)
{
    report::ReportData data;

    report::ReportDataSet setting({"id", "Logo", "ReceiptTitle", "RightRemark", "BottomRemark"});
    setting.addRow(
        {settings.id, settings.logo, settings.receiptTitle, settings.rightRemark, settings.bottomRemark});
    data.setDataSet(kSetting, setting);

    const ReceiptHeader& h = receipt.header;
    report::ReportDataSet main({"ID", "ReceiptNO", "ReceiptDate", "PayUnit", "PayType", "Accountant", "Payee",
                                "TotalMoney", "TotalMoneyBig", "Remark"});
    main.addRow({h.id, h.receiptNO, h.receiptDate, h.payUnit, h.payType, h.accountant, h.payee, h.totalMoney,
                 h.totalMoneyBig, h.remark});
    data.setDataSet(kMain, main);

    report::ReportDataSet detail(
        QStringList{"ID", "index", "ReceiptNO", "Product", "ProUnit", "Price", "Num", "SubTotal", "Remark"} +
        moneyColumns());
    for (const ReceiptLine& line : receipt.lines) {
        QVariantList row{line.id,    line.index, h.receiptNO,   line.product, line.proUnit,
                         line.price, line.num,   line.subTotal, line.remark};
        for (const QString& money : line.money)
            row << money;
        detail.addRow(row);
    }
    data.setDataSet(kDetail, detail);

    if (!settings.logo.trimmed().isEmpty()) {
        const QString file = QDir(paths.programDir()).absoluteFilePath(settings.logo.trimmed());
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

Result<report::ReportDocument> LayoutReceipts(const Database& db, const AppPaths& paths,
                                              const QStringList& receiptNOs, const QString& templateName,
                                              const report::LayoutOptions& options)
{
    if (receiptNOs.isEmpty())
        return Failure::refused(QStringLiteral("请先在收据列表中选择要打印的收据。"));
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
        const report::ReportDocument& pages = laidOut.value();
        document.pages += pages.pages;
        for (const QString& notice : pages.notices) {
            if (!document.notices.contains(notice))
                document.notices << notice;
        }
    }
    return document;
}

Status PrintReceiptsToPdf(const Database& db, const AppPaths& paths, const QStringList& receiptNOs,
                          const QString& templateName, const QString& pdfFile)
{
    const Result<report::ReportDocument> document = LayoutReceipts(db, paths, receiptNOs, templateName);
    if (!document)
        return document.failure();
    const Status written =
        report::RenderToPdf(document.value(), pdfFile, receiptNOs.join(QStringLiteral(", ")));
    if (!written)
        return written.failure();
    return {};
}

} // namespace lanshi
