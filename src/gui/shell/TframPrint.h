/*
 * The navigation group "打印收据": printing receipts, the print settings and the print templates.
 */
#pragma once

#include "NavigationFrame.h"

namespace lanshi {

/// The commands of the navigation group "打印收据".
class TframPrint final : public NavigationFrame {
public:
    // Hands the base class the frame name framPrint and three commands, each a caption with its
    // icon.
    explicit TframPrint(QWidget* parent = nullptr)
        : NavigationFrame(QStringLiteral("framPrint"),
                          {
                              {QStringLiteral("打印收据"), AppIconId::Print},
                              {QStringLiteral("打印设置"), AppIconId::PrintSetting},
                              {QStringLiteral("打印模板"), AppIconId::Template},
                          },
                          parent)
    {
    }
};

} // namespace lanshi
