#pragma once

#include "core/Result.h"

#include <QString>

namespace lanshi {

/// The text with the full-width digits, signs and point that a Chinese input method types in
/// full-width mode ("１２．５", "－３") as their half-width characters; the ideographic full stop
/// "。" is taken as a decimal point too. Every other character stays as it is. The one place where
/// typed numbers are made plain: whatever reads a number goes through here.
QString NormalizeNumberText(const QString& text);

/// The text with the full-width forms of the ASCII characters (U+FF01 to U+FF5E: "ＫＧ", "１２",
/// "，", "＄") and the ideographic space as their half-width characters; every other character,
/// "￥" included, stays as it is.
QString HalfWidthText(const QString& text);

/// True when the text, blanks around it ignored, is a number as the clerk types it: optional
/// sign, digits with an optional "." and fraction (or "." and digits), optional exponent. Full-width characters count as their half-width ones (NormalizeNumberText).
bool IsNumberText(const QString& text);

/// The number the text stands for (see IsNumberText); anything else, and a number too large for a
/// double, is the conversion failure "“<text>”不是有效的数字。".
Result<double> ParseNumberText(const QString& text);

/// A truth value as settings and the database keep it: "True"/"False" in any letter case, or any
/// number (non-zero is true), blanks around it ignored. Anything else is the conversion failure
/// "“<text>”不是有效的真假值。".
Result<bool> ParseBoolText(const QString& text);

} // namespace lanshi
