/*
 * Reads and writes the DirectLogin row of tb_Setting, matching the Item column regardless of
 * letter case.
 */
#include "core/auth/DirectLogin.h"

#include "core/data/Database.h"
#include "core/data/SqlDialect.h"
#include "core/data/Statement.h"
#include "core/text/TextValues.h"

namespace lanshi {

namespace {
const QString kDirectLoginItem = QStringLiteral("DirectLogin");
} // namespace

Result<bool> GetDirectLogin(const Database& db)
{
    Statement select(db, QStringLiteral("select Content from tb_Setting where %1")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("Item"))));
    if (!select.bind({kDirectLoginItem}))
        return Failure::database();
    // A missing row reads as off, but only when next() stopped for lack of a row rather than
    // because the select failed.
    if (!select.next())
        return select.failed() ? Result<bool>(Failure::database()) : Result<bool>(false);
    const QString content = select.text(0).trimmed();
    if (content.isEmpty())
        return false;
    const Result<bool> value = ParseBoolText(content);
    // The parser's message is appended to a label naming the setting.
    if (!value.ok())
        return Failure::conversion(QStringLiteral("直接登录的设置") + value.error());
    return value;
}

Status SetDirectLogin(const Database& db, bool value)
{
    Statement update(db, QStringLiteral("update tb_Setting set Content = ? where %1")
                             .arg(db.dialect().equalsIgnoringCase(QStringLiteral("Item"))));
    // On is written as "-1".
    if (!update.bind({value ? QStringLiteral("-1") : QStringLiteral("0"), kDirectLoginItem}) ||
        !update.exec())
        return Failure::database();
    // Zero rows changed means the row is missing; it is refused, not inserted.
    if (update.changes() == 0)
        return Failure::refused(QStringLiteral("数据库中没有直接登录的设置。"));
    return {};
}

} // namespace lanshi
