#pragma once

#include "core/report/ReportModel.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace lanshi::report {

/// A number with a float pattern of digits "0" (always shown), "#" (shown when needed), "."
/// and "," (thousands grouping); text before and after the digits is kept, and up to three
/// sections split by ";" give the forms of positive, negative and zero values. Halves round
/// away from zero.
QString FormatFloat(const QString& pattern, double value);

/// A date-time with a date pattern: yyyy, yy, m, mm (mm after h/hh: minutes), d, dd, h, hh, n,
/// nn, s, ss, letters in either case; quoted text and anything else printed as it stands.
QString FormatDateTime(const QString& pattern, const QDateTime& value);

/// A number with a printf-like pattern: %W.Pf fixed, %W.Pn fixed with thousands separators,
/// %d whole number, %g shortest form, %s plain text; text around the one "%" item is kept.
QString FormatNumber(const QString& pattern, double value);

/// A value as a number: numbers, and text that reads as one (blanks ignored).
std::optional<double> ToNumber(const QVariant& value);

/// A value as a date-time: date-times, dates, and text "yyyy-MM-dd HH:mm:ss" / "yyyy-MM-dd".
std::optional<QDateTime> ToDateTime(const QVariant& value);

/// A value as printed without a format: whole numbers without decimals, others in their
/// shortest form, date-times as "yyyy-MM-dd HH:mm:ss".
QString PlainText(const QVariant& value);

/// A value as printed under a memo's display format; a value that does not suit the format is
/// printed as it stands.
QString DisplayText(const QVariant& value, FormatKind kind, const QString& formatStr);

} // namespace lanshi::report
