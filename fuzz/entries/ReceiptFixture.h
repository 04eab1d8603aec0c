#pragma once

#include "core/report/ReportData.h"

#include <QDateTime>

namespace lanshi::fuzz {

/// A small receipt as the printing fills a template: the print settings, one receipt header and
/// three lines (the columns of frxDsSetting, frxDsMain and frxDsDetail), and a logo picture.
report::ReportData SmallReceipt();

/// The fixed moment [Date] and [Time] print, so that a run repeats exactly.
QDateTime FixedNow();

} // namespace lanshi::fuzz
