#pragma once

#include "core/Result.h"

#include <QString>

#include <utility>

namespace lanshi::report {

/// The engine's entry points give a Result like every core call, so that no failure of a
/// template file ever travels as an exception or an empty page.
///
/// A template that cannot be read, laid out or rendered: a file failure carrying the sentence the
/// clerk is shown, in Chinese.
inline Failure ReportError(QString message)
{
    return Failure::file(std::move(message));
}

/// A name or text of a template file as a message quotes it: at most 40 characters, the rest cut
/// off with "…", so that no file can make a message too long to show.
inline QString Quoted(const QString& text)
{
    constexpr qsizetype kMaxQuoted = 40;
    return text.size() <= kMaxQuoted ? text : text.left(kMaxQuoted) + QStringLiteral("…");
}

} // namespace lanshi::report
