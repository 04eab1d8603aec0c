#pragma once

#include <utility>

namespace lanshi {

/// Runs a window's FormShow logic once: the first time it is asked, normally from the window's
/// first show event. Later showings (a tab brought back, a window restored) run nothing.
class FormShowOnce final {
public:
    template <class Action> void operator()(Action&& formShow)
    {
        if (m_done)
            return;
        m_done = true;
        std::forward<Action>(formShow)();
    }

    /// True once the logic has run.
    bool done() const { return m_done; }

private:
    bool m_done = false;
};

} // namespace lanshi
