#pragma once

#include <QStringList>
#include <Qt>

namespace lanshi {

/// What the person starting the program asked for.
struct StartOptions {
    /// Show the login window even when direct login is on: the way back to the login for an
    /// administrator once "下次直接进入系统" was ticked.
    bool loginAlways = false;
};

/// Reads the command line (the program's name first) and the keys held at start: "--login" or
/// a held Shift key ask for the login. Other arguments are left alone.
StartOptions ReadStartOptions(const QStringList& arguments, Qt::KeyboardModifiers held);

} // namespace lanshi
