#pragma once

#include "core/Result.h"
#include "core/data/Database.h"
#include "core/stats/StatTable.h"

#include <QString>

#include <atomic>
#include <functional>

namespace lanshi {

/// A statistic as a call on a connection: the window builds it from its controls, a worker runs it.
using StatQuery = std::function<Result<StatTable>(const Database&)>;

/// One run of a statistic away from the window's thread, on a connection of its own that only
/// reads and never opens a box: a failure comes back as Failure::Kind::Report carrying the data
/// layer's error report, for the window to show. The window may cancel the run at any time from
/// its own thread (closing the tab or the program); the statement then stops within moments.
class StatRun final {
public:
    /// Runs on a connection of its own to the book at the address.
    StatRun(BookAddress book, StatQuery query);

    /// Opens the connection, runs the query and closes it again; called on the worker's thread.
    Result<StatTable> run() const;
    /// Makes the run stop as soon as it can, with a failure nobody needs to see; any thread.
    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }

    /// For tests: called on the worker's thread before the connection opens, so that a test can
    /// hold a run while it looks at the window. Empty (the default) does nothing.
    static void setStartHook(std::function<void()> hook);

private:
    BookAddress m_book;
    StatQuery m_query;
    std::atomic_bool m_cancelled{false};
};

} // namespace lanshi
