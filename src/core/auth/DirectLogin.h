#pragma once

#include "core/Result.h"

#include <QString>

namespace lanshi {

class Database;

/// The direct-login switch (tb_Setting, Item "DirectLogin"): with it on, the program starts
/// without asking anybody to log in. The stored text is read as a truth value (ParseBoolText), an
/// empty text counting as off; a missing row is off. A stored text that is no truth value is a
/// conversion failure; a failed select a database failure (already reported).
Result<bool> GetDirectLogin(const Database& db);

/// Stores the switch as "-1" (on) or "0" (off). The row is never added: a missing row is refused
/// and changes nothing.
Status SetDirectLogin(const Database& db, bool value);

} // namespace lanshi
