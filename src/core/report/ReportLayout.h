#pragma once

#include "core/report/ReportData.h"
#include "core/report/ReportDocument.h"
#include "core/report/ReportModel.h"
#include "core/report/ReportError.h"

#include <QDateTime>
#include <QStringList>

namespace lanshi::report {

struct LayoutOptions {
    /// One copy per name with [CopyName] printing it; when empty, the template's copies.
    QStringList copyNames;
    /// Whether the template's copies repeat the pages (a printer may make copies itself).
    bool repeatCopies = true;
    /// [Date] and [Time]; the current time when not set.
    QDateTime now;
};

/// More pages than this are refused: no template or data may exhaust memory.
inline constexpr int kMaxDocumentPages = 5000;
/// More copies than this are capped, with a notice.
inline constexpr int kMaxCopies = 100;

/// What is drawn for one object whose box on the page is rectMm: a memo's fill, its text as given
/// and its frame; a picture (when image is not null) and its frame; a line; a shape. The layout
/// gives it the expanded text and the data's or the embedded picture; the designer the text as
/// written. An object the engine does not know gives nothing; visibility is the caller's choice.
QList<DrawItem> ObjectDrawItems(const ReportObject& object, const QRectF& rectMm, const QString& text,
                                const QImage& image);

/// Lays out a template filled with data into pages of drawing items. Bands are stacked by kind,
/// a band that does not fit above the page footer starts a new page, fixed-row forms are padded
/// with empty ruled rows. Texts are fitted to their boxes (FitTextItem), which measures them: a
/// QGuiApplication must exist. Fails with a message when a band cannot fit on any page or the
/// document would grow beyond kMaxDocumentPages.
Result<ReportDocument> LayoutReport(const ReportTemplate& report, const ReportData& data,
                                     const LayoutOptions& options = {});

} // namespace lanshi::report
