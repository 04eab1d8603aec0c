#include "FormTable.h"

#include "PlaceholderForm.h"

namespace lanshi {

namespace {

/// A window of its own class.
template <class Window> FormWindow* createForm(AppContext& context, QWidget* parent)
{
    return new Window(context, parent);
}

/// An empty window with the caption of one still to be built, so that its command works.
FormFactory placeholder(const char16_t* caption, const char* variable)
{
    return [caption, variable](AppContext& context, QWidget* parent) -> FormWindow* {
        auto* window = new PlaceholderForm(context, QString::fromUtf16(caption), parent);
        window->setObjectName(QLatin1String(variable));
        return window;
    };
}

FormEntry entry(FormId id, const char16_t* command, const char* variable, const char16_t* caption,
                FormFactory create)
{
    return {id, QString::fromUtf16(command), QLatin1String(variable), QString::fromUtf16(caption),
            std::move(create)};
}

} // namespace

const std::vector<FormEntry>& FormEntries()
{
    // A window that has been built replaces its placeholder with createForm<TfrmX>.
    static const std::vector<FormEntry> entries{
        entry(FormId::Print, u"打印收据", "frmPrint", u"打印收据", placeholder(u"打印收据", "frmPrint")),
        entry(FormId::PrintSetting, u"打印设置", "frmPrintSetting", u"打印设置",
              placeholder(u"打印设置", "frmPrintSetting")),
        entry(FormId::Template, u"打印模板", "frmTemplate", u"修改收据模板",
              placeholder(u"修改收据模板", "frmTemplate")),
        entry(FormId::ReceiptNO, u"设置单号", "frmReceiptNO", u"设置收据编号",
              placeholder(u"设置收据编号", "frmReceiptNO")),
        entry(FormId::Product, u"产品管理", "frmProduct", u"产品管理",
              placeholder(u"产品管理", "frmProduct")),
        entry(FormId::ProductUnit, u"产品单位", "frmProductUnit", u"产品单位",
              placeholder(u"产品单位", "frmProductUnit")),
        entry(FormId::PayUnit, u"交款单位", "frmPayUnit", u"交款单位",
              placeholder(u"交款单位", "frmPayUnit")),
        entry(FormId::PayType, u"收款方式", "frmPayType", u"收款方式",
              placeholder(u"收款方式", "frmPayType")),
        entry(FormId::Accountant, u"会计", "frmAccountant", u"会计", placeholder(u"会计", "frmAccountant")),
        entry(FormId::Payee, u"收款人", "frmPayee", u"收款人", placeholder(u"收款人", "frmPayee")),
        entry(FormId::Remark, u"备注", "frmRemark", u"备注", placeholder(u"备注", "frmRemark")),
        entry(FormId::User, u"登录用户", "frmUser", u"登录用户", placeholder(u"登录用户", "frmUser")),
        entry(FormId::StatReceipt, u"收据统计", "frmStatReceipt", u"收据统计",
              placeholder(u"收据统计", "frmStatReceipt")),
        entry(FormId::StatSale, u"销量统计", "frmStatSale", u"销量统计",
              placeholder(u"销量统计", "frmStatSale")),
    };
    return entries;
}

const FormEntry& FormEntryOf(FormId id)
{
    return FormEntries().at(size_t(id));
}

std::optional<FormId> FormForCommand(const QString& command)
{
    for (const FormEntry& e : FormEntries()) {
        if (e.command == command)
            return e.id;
    }
    return std::nullopt;
}

} // namespace lanshi
