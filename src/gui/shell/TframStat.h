/*
 * The navigation group "数据统计": receipt statistics and sales statistics.
 */
#pragma once

#include "NavigationFrame.h"

namespace lanshi {

/// The commands of the navigation group "数据统计".
class TframStat final : public NavigationFrame {
public:
    // Hands the base class the frame name framStat and its two commands with their icons.
    explicit TframStat(QWidget* parent = nullptr)
        : NavigationFrame(QStringLiteral("framStat"),
                          {
                              {QStringLiteral("收据统计"), AppIconId::StatReceipt},
                              {QStringLiteral("销量统计"), AppIconId::StatSale},
                          },
                          parent)
    {
    }
};

} // namespace lanshi
