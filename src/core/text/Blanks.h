#pragma once

#include <QString>

namespace lanshi {

/// The text without its leading and trailing blanks, a blank being any character of code 32 or
/// below (space, tab, line breaks). Other white space, such as the full-width space U+3000, stays.
QString TrimBlanks(const QString& text);

} // namespace lanshi
