#pragma once

#include "core/report/ReportDocument.h"

namespace lanshi {

/// Length of each arm of the corner cross (mm), so the cross is twice this long.
inline constexpr double kTrialCrossArmMm = 2.0;

/// The caption of the trial print.
QString TrialPrintCaption();

/// "试打": a laid-out receipt turned into a sheet for plain paper that the clerk lays over a
/// pre-printed form against the light. Every text and picture gets a thin frame round its box
/// and a cross whose centre is the box's top left corner; the texts stay as they print, the
/// pictures give way to their frames, the template's own lines and shapes stay (outlines only,
/// no fills to waste ink or hide the texts). Each page carries a small caption, placed where it
/// covers the least of the fields.
report::ReportDocument TrialPrintDocument(const report::ReportDocument& laidOut);

} // namespace lanshi
