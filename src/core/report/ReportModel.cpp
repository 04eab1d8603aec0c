#include "core/report/ReportModel.h"

#include <QSizeF>

namespace lanshi::report {

QSizeF ReportPage::pageSizeMm() const
{
    return landscape ? QSizeF(paperHeight, paperWidth) : QSizeF(paperWidth, paperHeight);
}

} // namespace lanshi::report
