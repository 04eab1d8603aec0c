#include "core/report/TextOverflow.h"

#include "core/report/ReportPainter.h"

namespace lanshi::report {

QList<TextOverflow> FindOverflows(const ReportDocument& document)
{
    QList<TextOverflow> found;
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        for (const DrawItem& item : document.pages[p].items) {
            if (!TextFits(item))
                found.append({int(p), item.source, item.row, item.text, item.rect});
        }
    }
    return found;
}

} // namespace lanshi::report
