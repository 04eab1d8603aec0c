/*
 * Hashes the empty password first and stops with a file failure when the hash comes back empty,
 * before any database is created or laid out.
 */
#include "core/auth/NewDatabase.h"

#include "core/auth/PasswordHash.h"
#include "core/data/DatabaseSetup.h"

namespace lanshi {

Status CreateNewDatabase(const QString& file)
{
    const QString hash = HashPassword(QString());
    if (hash.isEmpty())
        return Failure::file(QStringLiteral("无法生成管理员的密码散列（内存不足）。"));
    return CreateDatabase(file, hash);
}

Status CreateNewServerBook(const ServerConnection& server)
{
    const QString hash = HashPassword(QString());
    if (hash.isEmpty())
        return Failure::file(QStringLiteral("无法生成管理员的密码散列（内存不足）。"));
    return CreateServerBook(server, hash);
}

} // namespace lanshi
