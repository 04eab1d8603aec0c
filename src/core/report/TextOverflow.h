#pragma once

#include "core/report/ReportDocument.h"
#include "core/report/ReportModel.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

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

/// One sentence per field of the document that does not fit, in page order without repeats:
/// "第 3 行的原因放不下，打印时会被截断" for a data row, "交款单位放不下，打印时会被截断" elsewhere;
/// fieldName gives what the clerk calls the field an object prints.
QStringList OverflowCuts(const ReportDocument& document,
                         const std::function<QString(const QString& objectName)>& fieldName);

/// What the form calls the field an object of the template prints, as the clerk reads it on the
/// paper, blanks taken out: for an object of a data band, the caption of its column (the widest
/// fixed text of a header band, TfrxHeader, over its middle); otherwise the label written before the value in
/// its own text ("交款单位：[…]"), or the nearest fixed text left of it on the same band. Empty when the form
/// names it nowhere.
QString FieldCaption(const ReportTemplate& report, const QString& objectName);

/// The question asked before a document with cuts (ReportDocument::cuts) is printed or
/// exported: the cuts, and 是 to go on, 否 (the answer Enter and Esc give) to stop.
QString CutsQuestion(const QStringList& cuts);

} // namespace lanshi::report
