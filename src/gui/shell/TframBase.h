/*
 * The navigation group "基础数据", built by the base frame from its frame name and its command list.
 */
#pragma once

#include "NavigationFrame.h"

namespace lanshi {

/// The commands of the navigation group "基础数据".
class TframBase final : public NavigationFrame {
public:
    // Hands the base class the frame name framBase and the group's nine commands in order, each a
    // caption with its icon.
    explicit TframBase(QWidget* parent = nullptr)
        : NavigationFrame(QStringLiteral("framBase"),
                          {
                              {QStringLiteral("设置单号"), AppIconId::ReceiptNO},
                              {QStringLiteral("产品管理"), AppIconId::Product},
                              {QStringLiteral("产品单位"), AppIconId::ProductUnit},
                              {QStringLiteral("交款单位"), AppIconId::PayUnit},
                              {QStringLiteral("收款方式"), AppIconId::PayType},
                              {QStringLiteral("会计"), AppIconId::Accountant},
                              {QStringLiteral("收款人"), AppIconId::Payee},
                              {QStringLiteral("备注"), AppIconId::Remark},
                              {QStringLiteral("登录用户"), AppIconId::User},
                          },
                          parent)
    {
    }
};

} // namespace lanshi
