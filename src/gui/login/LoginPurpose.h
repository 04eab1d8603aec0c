#pragma once

namespace lanshi {

/// Why the login window is shown, which decides what its exit picture does.
enum class LoginPurpose {
    Start,     ///< before the main window can be used: exit ends the program
    SwitchUser ///< from the running main window: exit keeps the user who is logged in
};

} // namespace lanshi
