#pragma once

#include <QFont>

class QApplication;

namespace lanshi {

/// The program's font: Tahoma where the system has it, otherwise a sans-serif font with Chinese
/// characters. Sizes are in pixels.
QFont AppFont(int pixelSize = 13, bool bold = false);

/// Gives the whole program its one look: style Fusion, a light palette, the program font and
/// the shared style sheet.
void ApplyAppStyle(QApplication& app);

} // namespace lanshi
