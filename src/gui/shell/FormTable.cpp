#include "FormTable.h"

#include "receipts/TfrmPrint.h"

namespace lanshi {

namespace {

/// A window of its own class.
template <class Window> FormWindow* createForm(AppContext& context, QWidget* parent)
{
    return new Window(context, parent);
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
    // No factory yet: the command opens an empty window with the caption until the window is built.
    static const std::vector<FormEntry> entries{
        entry(FormId::Print, u"打印收据", "frmPrint", u"打印收据", createForm<TfrmPrint>),
        entry(FormId::PrintSetting, u"打印设置", "frmPrintSetting", u"打印设置", {}),
        entry(FormId::Template, u"打印模板", "frmTemplate", u"修改收据模板", {}),
        entry(FormId::ReceiptNO, u"设置单号", "frmReceiptNO", u"设置收据编号", {}),
        entry(FormId::Product, u"产品管理", "frmProduct", u"产品管理", {}),
        entry(FormId::ProductUnit, u"产品单位", "frmProductUnit", u"产品单位", {}),
        entry(FormId::PayUnit, u"交款单位", "frmPayUnit", u"交款单位", {}),
        entry(FormId::PayType, u"收款方式", "frmPayType", u"收款方式", {}),
        entry(FormId::Accountant, u"会计", "frmAccountant", u"会计", {}),
        entry(FormId::Payee, u"收款人", "frmPayee", u"收款人", {}),
        entry(FormId::Remark, u"备注", "frmRemark", u"备注", {}),
        entry(FormId::User, u"登录用户", "frmUser", u"登录用户", {}),
        entry(FormId::StatReceipt, u"收据统计", "frmStatReceipt", u"收据统计", {}),
        entry(FormId::StatSale, u"销量统计", "frmStatSale", u"销量统计", {}),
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
