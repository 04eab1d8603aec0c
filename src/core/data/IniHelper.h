#pragma once

#include <QString>

namespace lanshi {

/// The settings file: an INI file in UTF-8 (a leading BOM is accepted), section and key names
/// matched without regard to letter case. Each call reads or writes one value and keeps nothing.
/// Lines an older installation wrote in the legacy Chinese code page (GBK) read as such.
/// The file argument is a full path; AppPaths::resolveIniName turns "Data\Config.ini" into one.

/// The longest value a settings line holds; a longer one is refused by WriteIniString rather than
/// cut short on the next read.
inline constexpr int kMaxIniValueLength = 2047;

/// The stored text, or the default when the file or key is missing; empty text on an error.
QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file);
/// The stored whole number ("0x" for hexadecimal), the default when missing or no number; -1 on an error.
int ReadIniInteger(const QString& section, const QString& key, int defaultValue, const QString& file);
/// True when the stored whole number is not 0; the default when missing or no number; false on an error.
bool ReadIniBool(const QString& section, const QString& key, bool defaultValue, const QString& file);

/// Replaces one value (adding the key or section when missing); every other line keeps its bytes,
/// whatever their encoding, and the new value is written in UTF-8. The file is replaced
/// atomically; a file that already holds the value as it would be written is left untouched.
/// False when it could not be written, and for a value with a line break or longer than
/// kMaxIniValueLength.
bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file);
bool WriteIniInteger(const QString& section, const QString& key, int value, const QString& file);
/// Writes "1" or "0".
bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& file);

/// Removes the temporary copies "<file>.XXXXXX" that a write interrupted before it could replace
/// the file leaves beside it. Call at start, while no write can be running. Gives how many went.
int RemoveStaleIniTemporaries(const QString& file);

} // namespace lanshi
