/*
 * Splits the input at its first line break into a display format and a memo text, then drives the
 * report expression and format functions over the small fixed receipt. The text is expanded and
 * evaluated with a context on the second detail line of page one of two. The format alone then
 * meets edge numbers, a fixed and an invalid date-time, and a date string. Results are dropped and
 * an empty text is always returned, so only crashes and sanitizer findings count.
 */
#include "FuzzEntries.h"
#include "ReceiptFixture.h"

#include "core/report/Expressions.h"
#include "core/report/Formats.h"

#include <limits>

namespace lanshi::fuzz {

QString RunExpression(const QByteArray& bytes)
{
    // With no line break the whole input is the format and the text stays null; "n0.00\n[Date]"
    // gives kind numeric, format "0.00", text "[Date]".
    const qsizetype firstBreak = bytes.indexOf('\n');
    const QString format = QString::fromUtf8(firstBreak < 0 ? bytes : bytes.left(firstBreak));
    const QString text = firstBreak < 0 ? QString() : QString::fromUtf8(bytes.mid(firstBreak + 1));
    // An empty first line gives a null QChar, which falls through to the text kind.
    const QChar kindChar = format.isEmpty() ? QChar() : format.front();
    const report::FormatKind kind = kindChar == u'n'   ? report::FormatKind::Numeric
                                    : kindChar == u'd' ? report::FormatKind::DateTime
                                                       : report::FormatKind::Text;
    const QString formatStr = format.mid(1);

    const report::ReportData data = SmallReceipt();
    report::ExpressionContext context;
    context.data = &data;
    context.currentDataSet = QStringLiteral("frxDsDetail");
    context.currentRow = 1;
    context.line = 2;
    context.page = 1;
    context.totalPages = 2;
    context.copyName = QStringLiteral("存根");
    context.now = FixedNow();
    context.rowsDone.insert(QStringLiteral("frxdsdetail"), 2);

    QSet<QString> unrecognised;
    report::ExpandText(text, context, kind, formatStr, &unrecognised);
    bool recognised = true;
    report::EvaluateExpression(text, context, &recognised);

    // The format on its own, over values at the edges of what a receipt holds.
    const double values[] = {0.0,     -0.0,    0.5,     -0.5,    1234.5,  -1234.565,
                             1e15,    -1e300,  1e-300,  123456789012.345,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double v : values) {
        report::FormatFloat(formatStr, v);
        report::FormatNumber(formatStr, v);
        report::DisplayText(v, kind, formatStr);
    }
    report::FormatDateTime(formatStr, FixedNow());
    report::FormatDateTime(formatStr, QDateTime());
    report::DisplayText(QStringLiteral("2015-09-13 10:20:30"), kind, formatStr);
    report::DisplayText(text, kind, formatStr);
    return {};
}

} // namespace lanshi::fuzz
