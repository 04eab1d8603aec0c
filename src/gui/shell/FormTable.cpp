/*
 * Holds the program's single table of navigation: the four groups of the bar and every command
 * under them. Each list is built once, on first use, and returned by reference. Window rows pair a
 * command with its FormId, caption, variable name and a factory that creates the window. Database
 * rows carry a DatabaseCommand instead. Lookups scan the command list in order, by FormId or by
 * the command's text.
 */
#include "gui/shell/FormTable.h"

#include "core/refdata/NameLists.h"
#include "gui/audit/TfrmNumberCheck.h"
#include "gui/audit/TfrmOperationLog.h"
#include "gui/designer/TfrmTemplate.h"
#include "gui/receipts/TfrmPrint.h"
#include "gui/receipts/TfrmPrintSetting.h"
#include "gui/refdata/TfrmNameList.h"
#include "gui/refdata/TfrmProduct.h"
#include "gui/refdata/TfrmReceiptNO.h"
#include "gui/refdata/TfrmUser.h"
#include "gui/stats/TfrmStatReceipt.h"
#include "gui/stats/TfrmStatSale.h"

#include <algorithm>

namespace lanshi {

namespace {

/// A window of its own class.
template <class Window> FormWindow* createForm(AppContext& context, QWidget* parent)
{
    // Each window class in the table takes the context and the parent in its constructor; one
    // factory is instantiated per class.
    return new Window(context, parent);
}

/// One of the six name windows: its table, caption and whether the row buttons stay enabled.
FormFactory nameList(const QString& table, const char16_t* caption, bool keepRowButtons)
{
    // The table, caption and flag are captured by value. The caption points to a string literal,
    // which lives for the whole program, so the factory can run at any later time.
    return [table, caption, keepRowButtons](AppContext& context, QWidget* parent) -> FormWindow* {
        return new TfrmNameList(context, {table, caption, keepRowButtons}, parent);
    };
}

NavEntry window(NavGroup group, const char16_t* command, AppIconId icon, FormId id, const char16_t* caption,
                const char* variable, FormFactory create)
{
    // A window row has no action, and adminOnly keeps its default of none; adminWindow sets it
    // afterwards where needed.
    return {group,
            QString::fromUtf16(command),
            icon,
            id,
            std::nullopt,
            QString::fromUtf16(caption),
            QLatin1String(variable),
            std::move(create)};
}

NavEntry database(const char16_t* command, AppIconId icon, DatabaseCommand action,
                  std::optional<AdminCommand> adminOnly = std::nullopt)
{
    // A database row has no form, caption, variable or factory; only the action and, where given,
    // adminOnly are set.
    return {NavGroup::Database, QString::fromUtf16(command), icon, std::nullopt, action, {}, {}, {},
            adminOnly};
}

/// A window only an administrator may open.
NavEntry adminWindow(NavEntry entry, AdminCommand command)
{
    // The entry is taken by value, so the row built by window() is changed and handed back.
    entry.adminOnly = command;
    return entry;
}

} // namespace

const std::vector<NavGroupEntry>& NavGroups()
{
    // NavGroupOf indexes this vector by the enum's value, so the rows must stay in the order of
    // NavGroup: Print, Base, Stat, Database.
    static const std::vector<NavGroupEntry> groups{
        {NavGroup::Print, QStringLiteral("打印收据"), QStringLiteral("framPrint"), AppIconId::GroupPrint},
        {NavGroup::Base, QStringLiteral("基础数据"), QStringLiteral("framBase"), AppIconId::GroupBase},
        {NavGroup::Stat, QStringLiteral("数据统计"), QStringLiteral("framStat"), AppIconId::GroupStat},
        {NavGroup::Database, QStringLiteral("数  据  库"), QStringLiteral("framDatabase"),
         AppIconId::GroupDatabase},
    };
    return groups;
}

const NavGroupEntry& NavGroupOf(NavGroup group)
{
    // at() throws for a value past the end instead of reading outside the vector.
    return NavGroups().at(size_t(group));
}

// The vector is a function-local static built on the first call. References to its rows, and the
// pointers from NavEntryForCommand, stay valid for the rest of the program.
const std::vector<NavEntry>& NavEntries()
{
    using enum NavGroup;
    using I = AppIconId;
    using F = FormId;
    // A window without a factory opens as an empty window with its caption until it is built.
    static const std::vector<NavEntry> entries{
        window(Print, u"打印收据", I::Print, F::Print, u"打印收据", "frmPrint", createForm<TfrmPrint>),
        window(Print, u"打印设置", I::PrintSetting, F::PrintSetting, u"打印设置", "frmPrintSetting",
               createForm<TfrmPrintSetting>),
        window(Print, u"打印模板", I::Template, F::Template, u"修改收据模板", "frmTemplate",
               createForm<TfrmTemplate>),
        window(Base, u"设置单号", I::ReceiptNO, F::ReceiptNO, u"设置收据编号", "frmReceiptNO",
               createForm<TfrmReceiptNO>),
        window(Base, u"产品管理", I::Product, F::Product, u"产品管理", "frmProduct", createForm<TfrmProduct>),
        window(Base, u"产品单位", I::ProductUnit, F::ProductUnit, u"产品单位", "frmProductUnit",
               nameList(NameTable::ProductUnit, u"产品单位", false)),
        window(Base, u"交款单位", I::PayUnit, F::PayUnit, u"交款单位", "frmPayUnit",
               nameList(NameTable::PayUnit, u"交款单位", false)),
        window(Base, u"收款方式", I::PayType, F::PayType, u"收款方式", "frmPayType",
               nameList(NameTable::PayType, u"收款方式", true)),
        window(Base, u"会计", I::Accountant, F::Accountant, u"会计", "frmAccountant",
               nameList(NameTable::Accountant, u"会计", true)),
        window(Base, u"收款人", I::Payee, F::Payee, u"收款人", "frmPayee",
               nameList(NameTable::Payee, u"收款人", false)),
        window(Base, u"备注", I::Remark, F::Remark, u"备注", "frmRemark",
               nameList(NameTable::Remark, u"备注", false)),
        window(Base, u"登录用户", I::User, F::User, u"登录用户", "frmUser", createForm<TfrmUser>),
        window(Stat, u"收据统计", I::StatReceipt, F::StatReceipt, u"收据统计", "frmStatReceipt",
               createForm<TfrmStatReceipt>),
        window(Stat, u"销量统计", I::StatSale, F::StatSale, u"销量统计", "frmStatSale",
               createForm<TfrmStatSale>),
        database(u"备份数据库", I::Backup, DatabaseCommand::Backup),
        database(u"还原数据库", I::Restore, DatabaseCommand::Restore, AdminCommand::RestoreDatabase),
        database(u"打开备份目录", I::BackupFolder, DatabaseCommand::OpenBackupFolder),
        adminWindow(window(Database, u"操作日志", I::OperationLog, F::OperationLog, u"操作日志",
                           "frmOperationLog", createForm<TfrmOperationLog>),
                    AdminCommand::ViewOperationLog),
        adminWindow(window(Database, u"单号核查", I::NumberCheck, F::NumberCheck, u"单号核查",
                           "frmNumberCheck", createForm<TfrmNumberCheck>),
                    AdminCommand::CheckNumbers),
    };
    return entries;
}

const NavEntry& FormEntryOf(FormId id)
{
    const std::vector<NavEntry>& entries = NavEntries();
    // A linear search over the nineteen rows; the first row with that form is taken.
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(), [id](const NavEntry& e) { return e.form == id; });
    // Every FormId is expected to have a row; the assert checks this only in debug builds.
    Q_ASSERT(found != entries.cend());
    return *found;
}

const NavEntry* NavEntryForCommand(const QString& command)
{
    const std::vector<NavEntry>& entries = NavEntries();
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const NavEntry& e) { return e.command == command; });
    // Database rows match too, since only the command text is compared. The comparison is exact,
    // so "数  据  库"-style spacing or any other difference gives nullptr.
    return found != entries.cend() ? &*found : nullptr;
}

} // namespace lanshi
