#pragma once

#include "core/report/ReportDocument.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace lanshi::report {

/// A text of a laid-out document that does not fit its box.
struct TextOverflow {
    int page = 0;   ///< page of the document, from 0
    QString source; ///< the template object that gave the text
    int row = -1;   ///< detail line, from 0; -1 outside the data rows
    QString text;
    QRectF rect; ///< the text's box on the page, mm
};

/// Every text item of the document whose text does not fit its box when painted (TextFits),
/// in page order and, on a page, in drawing order.
QList<TextOverflow> FindOverflows(const ReportDocument& document);

} // namespace lanshi::report
