/*
 * Runs one statistic on a connection of its own: run() calls the test hook, checks the cancel
 * flag, opens the book read-only and quiet, hands the flag to the connection and calls the query.
 * A cancel seen before or after the query turns any result into a refusal.
 */
#include "core/stats/StatRun.h"

#include "core/data/Database.h"

#include <mutex>

namespace lanshi {

namespace {

std::mutex g_hookLock;
std::function<void()> g_startHook;

} // namespace

StatRun::StatRun(BookAddress book, StatQuery query) : m_book(std::move(book)), m_query(std::move(query)) {}

void StatRun::setStartHook(std::function<void()> hook)
{
    const std::lock_guard lock(g_hookLock);
    g_startHook = std::move(hook);
}

Result<StatTable> StatRun::run() const
{
    // The hook is copied under the lock and called outside it, so a hook that blocks does not hold
    // setStartHook waiting.
    std::function<void()> hook;
    {
        const std::lock_guard lock(g_hookLock);
        hook = g_startHook;
    }
    if (hook)
        hook();
    if (cancelled())
        return Failure::refused(QStringLiteral("统计已取消"));

    Database db(m_book);
    db.setQuiet(true);
    if (!db.open(Database::Access::ReadOnly))
        return Failure::file(db.openError());
    db.setCancelFlag(&m_cancelled);
    Result<StatTable> result = m_query(db);
    if (cancelled())
        return Failure::refused(QStringLiteral("统计已取消"));
    if (!result && result.failure().kind == Failure::Kind::Database)
        return Failure::report(db.lastErrorReport());
    return result;
}

} // namespace lanshi
