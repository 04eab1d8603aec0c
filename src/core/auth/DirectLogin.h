#pragma once

#include "Result.h"

#include <QString>

namespace lanshi {

class Database;

/// Reads a stored truth value: "0" and "false" (any letter case) are false; "true" and any other
/// number are true. Anything else is the conversion error "'<text>' is not a valid boolean value".
Result<bool> TextToBool(const QString& text);

/// The direct-login switch (tb_Setting, Item "DirectLogin"): with it on, the program starts
/// without asking anybody to log in. The stored text is read with its blanks at both ends
/// removed, an empty text counting as "0". False when the row is missing. A failed select gives
/// an error with an empty message: the data layer has already reported it.
Result<bool> GetDirectLogin(const Database& db);

/// Stores the switch as "-1" (on) or "0" (off). True when the row was updated; the row is never
/// added, so a missing row gives false and changes nothing.
bool SetDirectLogin(const Database& db, bool value);

} // namespace lanshi
