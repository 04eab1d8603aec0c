#pragma once

#include "Result.h"

#include <QDate>
#include <QString>

namespace lanshi {

/// Reads a truth value as the numbering settings hold it: "True"/"False" in any letter case or
/// any number (non-zero is true). Anything else is "'<text>' is not a valid boolean value".
Result<bool> ParseBoolText(const QString& text);

/// The next receipt number: custom prefix + (when the date prefix is on) today as "yyMMdd"
/// + begin number, all from section "Main" of the settings file. Changes no setting.
Result<QString> BuildReceiptNO(const QString& iniFile, const QDate& today);

/// The stored begin number, unchanged.
QString ReadReceiptBeginNum(const QString& iniFile);

/// Adds one to the stored begin number, keeping its width with leading zeros, and stores it.
/// Gives the stored text; a begin number that is no whole number is a conversion error and
/// stays as it was.
Result<QString> AdvanceReceiptBeginNum(const QString& iniFile);

} // namespace lanshi
