/*
 * The navigation group "数 据 库": backing up and restoring the database and opening the backup
 * folder.
 */
#pragma once

#include "NavigationFrame.h"

namespace lanshi {

/// The commands of the navigation group "数 据 库".
class TframDatabase final : public NavigationFrame {
public:
    // Hands the base class the frame name framDatabase and three commands, each a caption with its
    // icon.
    explicit TframDatabase(QWidget* parent = nullptr)
        : NavigationFrame(QStringLiteral("framDatabase"),
                          {
                              {QStringLiteral("备份数据库"), AppIconId::Backup},
                              {QStringLiteral("还原数据库"), AppIconId::Restore},
                              {QStringLiteral("打开备份目录"), AppIconId::BackupFolder},
                          },
                          parent)
    {
    }
};

} // namespace lanshi
