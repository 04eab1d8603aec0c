#pragma once

#include "core/Result.h"

#include <QString>

namespace lanshi {

/// True when the text, blanks around it ignored, is a number as the clerk types it: optional
/// sign, digits with an optional "." and fraction (or "." and digits), optional exponent.
bool IsNumberText(const QString& text);

/// The number the text stands for (see IsNumberText); anything else, and a number too large for a
/// double, is the conversion failure "“<text>”不是有效的数字。".
Result<double> ParseNumberText(const QString& text);

/// A truth value as settings and the database keep it: "True"/"False" in any letter case, or any
/// number (non-zero is true), blanks around it ignored. Anything else is the conversion failure
/// "“<text>”不是有效的真假值。".
Result<bool> ParseBoolText(const QString& text);

} // namespace lanshi
