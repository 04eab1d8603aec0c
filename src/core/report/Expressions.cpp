/*
 * Turns the "[…]" expressions of a memo's text into values. ExpandText finds each bracketed span,
 * skipping quoted text and nested brackets, and hands its inside to EvaluateExpression. The result
 * is printed through DisplayText under the memo's format. evaluate tries, in order: a data-set
 * column reference; the names page#, totalpages#, line#, date, time and copyname; a single-quoted
 * string; a number; and a call of SUM, PAGESUM, FORMATFLOAT or FORMATDATETIME. Columns and sums
 * read ReportData through the ExpressionContext, whose currentRow, rowsDone and rowsBeforePage the
 * layout keeps current. Anything else clears *recognised.
 */
#include "core/report/Expressions.h"

#include "core/report/Formats.h"

#include <QRegularExpression>

namespace lanshi::report {

namespace {

/// `ds."Column"`, `ds.Column` or either between "<" and ">".
const QRegularExpression& columnPattern()
{
    // Group 1 captures the data set name, group 2 a quoted column name and group 3 a bare one;
    // exactly one of groups 2 and 3 is filled. Example: `<ds."Unit price">` gives "ds" and "Unit
    // price", and `ds.Qty` gives "ds" and "Qty". The static is compiled on the first call and
    // reused afterwards.
    static const QRegularExpression re(QStringLiteral(
        "^<?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*(?:\"([^\"]*)\"|([A-Za-z_][A-Za-z0-9_]*))\\s*>?$"));
    return re;
}

/// Splits function arguments at top-level commas, outside quotes and brackets.
QStringList splitArguments(const QString& text)
{
    QStringList out;
    QString current;
    int depth = 0;
    QChar quote;
    for (const QChar c : text) {
        // Inside quotes every character, commas and brackets included, is kept as text, and only
        // the same quote character ends the quote. The quote characters stay in the argument, so
        // stringLiteral can still recognise a literal.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(' || c == '<' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '>' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            out.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // An empty text gives no arguments, but a trailing comma keeps its empty last argument: ""
    // gives 0 arguments and "a," gives 2, which the argument-count checks then reject.
    if (!current.trimmed().isEmpty() || !out.isEmpty())
        out.append(current.trimmed());
    return out;
}

/// The row a column reference reads: the current row inside its band, else the last row
/// printed so far, else the first.
int rowFor(const QString& dataSet, const ReportDataSet& set, const ExpressionContext& context)
{
    // The band's current row is used only when the reference names the data set being printed.
    // Names compare without case, matching the lower-case keys of rowsDone.
    if (context.currentRow >= 0 && dataSet.compare(context.currentDataSet, Qt::CaseInsensitive) == 0)
        return context.currentRow;
    const int done = context.rowsDone.value(dataSet.toLower(), 0);
    // Example: 3 rows done of 5 reads row 2, and 7 done of a 5-row set reads row 4. With none done
    // it reads row 0, which on an empty set gives an invalid value that still counts as
    // recognised.
    return done > 0 ? std::min(done, set.rowCount()) - 1 : 0;
}

// Unrecognised only when the data set or the column does not exist; a missing row is still
// recognised and yields an empty QVariant.
QVariant column(const QRegularExpressionMatch& m, const ExpressionContext& context, bool* recognised)
{
    const QString dataSet = m.captured(1);
    const QString name = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    const ReportDataSet* set = context.data ? context.data->dataSet(dataSet) : nullptr;
    if (!set || set->columnIndex(name) < 0) {
        *recognised = false;
        return QVariant();
    }
    return set->value(rowFor(dataSet, *set, context), name);
}

/// The sum of a column over the rows printed so far; on this page only when pageOnly.
QVariant sum(const QString& argument, const ExpressionContext& context, bool* recognised, bool pageOnly)
{
    // SUM's argument must itself be a plain column reference matched by columnPattern; any other
    // expression is not understood.
    const QRegularExpressionMatch m = columnPattern().match(argument);
    const ReportDataSet* set = m.hasMatch() && context.data ? context.data->dataSet(m.captured(1)) : nullptr;
    const QString name = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    if (!set || set->columnIndex(name) < 0) {
        *recognised = false;
        return QVariant();
    }
    const int column = set->columnIndex(name);
    const QString key = m.captured(1).toLower();
    // rowsDone may exceed the set's rows, so the count is capped. Example for PAGESUM: rowsDone 10
    // and rowsBeforePage 6 add rows 6 to 9. Capping first at rows keeps the range empty rather
    // than reversed.
    const int rows = std::min(context.rowsDone.value(key, 0), set->rowCount());
    const int first = pageOnly ? std::min(context.rowsBeforePage.value(key, 0), rows) : 0;
    double total = 0;
    for (int r = first; r < rows; ++r)
        total += ToNumber(set->value(r, column)).value_or(0);
    return total;
}

// Only single quotes make a literal, and a doubled quote inside stands for one: 'it''s' gives
// it's. Double-quoted text is not a literal here.
QString stringLiteral(const QString& text, bool* ok)
{
    if (text.size() >= 2 && text.startsWith('\'') && text.endsWith('\'')) {
        *ok = true;
        return text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    }
    *ok = false;
    return QString();
}

/// Function calls nest at most this deep inside one expression; a deeper one is not understood.
/// A template's text is bounded only by the file's size, and every level costs stack and a match
/// over the rest of the expression.
constexpr int kMaxCallDepth = 16;

// The branches are tried in turn and the first match decides the value. *recognised starts true
// and is cleared only by a branch that cannot read the text.
QVariant evaluate(const QString& expression, const ExpressionContext& context, bool* recognised, int depth)
{
    *recognised = true;
    QString e = expression.trimmed();
    // Strips "<…>" around a name such as <Page#>; when there is a dot inside, the column pattern
    // already accepts the brackets.
    if (e.startsWith('<') && e.endsWith('>') && !e.contains('.'))
        e = e.mid(1, e.size() - 2).trimmed();

    // Column references need a dot, so trying them first never hides the names below.
    if (const QRegularExpressionMatch m = columnPattern().match(e); m.hasMatch())
        return column(m, context, recognised);

    const QString lower = e.toLower();
    if (lower == QLatin1String("page#"))
        return context.page;
    if (lower == QLatin1String("totalpages#"))
        return context.totalPages;
    if (lower == QLatin1String("line#"))
        return context.line;
    if (lower == QLatin1String("date"))
        return context.now.date();
    // Date stays a QDate so that a memo's date format can still apply to it, while Time is already
    // text in HH:mm:ss.
    if (lower == QLatin1String("time"))
        return context.now.time().toString(QStringLiteral("HH:mm:ss"));
    if (lower == QLatin1String("copyname"))
        return context.copyName;

    bool literal = false;
    const QString text = stringLiteral(e, &literal);
    if (literal)
        return text;
    bool isNumber = false;
    const double n = e.toDouble(&isNumber);
    if (isNumber)
        return n;

    // DotMatchesEverythingOption lets the arguments span lines, and the greedy group takes
    // everything up to the last ")".
    static const QRegularExpression call(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*\\((.*)\\)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = call.match(e);
    if (!m.hasMatch()) {
        *recognised = false;
        return QVariant();
    }
    const QString function = m.captured(1).toLower();
    const QStringList args = splitArguments(m.captured(2));
    // A second SUM argument is accepted but never read.
    if (function == QLatin1String("sum") && (args.size() == 1 || args.size() == 2))
        return sum(args[0], context, recognised, false);
    if (function == QLatin1String("pagesum") && args.size() == 1)
        return sum(args[0], context, recognised, true);
    if ((function == QLatin1String("formatfloat") || function == QLatin1String("formatdatetime")) &&
        args.size() == 2) {
        // The pattern must be a single-quoted literal; a computed pattern makes the call
        // unrecognised.
        bool isPattern = false;
        const QString pattern = stringLiteral(args[0], &isPattern);
        if (!isPattern) {
            *recognised = false;
            return QVariant();
        }
        // Checked before recursing, so nesting stops at kMaxCallDepth levels.
        if (depth >= kMaxCallDepth) {
            *recognised = false;
            return QVariant();
        }
        // The value argument may be any expression, a column or another FORMAT call included. If
        // it is not understood, the whole call is unrecognised.
        const QVariant value = evaluate(args[1], context, recognised, depth + 1);
        if (!*recognised)
            return QVariant();
        if (function == QLatin1String("formatfloat")) {
            const auto number = ToNumber(value);
            // A value that does not read as a number prints as plain text instead of failing.
            return number ? FormatFloat(pattern, *number) : PlainText(value);
        }
        const auto date = ToDateTime(value);
        return date ? FormatDateTime(pattern, *date) : PlainText(value);
    }
    *recognised = false;
    return QVariant();
}

} // namespace

QVariant EvaluateExpression(const QString& expression, const ExpressionContext& context, bool* recognised)
{
    return evaluate(expression, context, recognised, 0);
}

// Text before each "[" is copied, the matching "]" is found, the inside is evaluated, and the scan
// resumes after it. Example: "Total [SUM(ds.Qty)] pcs" over done rows holding 4 and 6 gives "Total
// 10 pcs".
QString ExpandText(const QString& text, const ExpressionContext& context, FormatKind kind,
                   const QString& formatStr, QSet<QString>* unrecognised)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype open = text.indexOf('[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        // the closing bracket, skipping quoted text and nested brackets
        qsizetype close = -1;
        int depth = 0;
        QChar quote;
        // Quotes hide brackets, so "[FormatFloat('[0]', x)]" ends at its last "]" and not inside
        // the pattern.
        for (qsizetype k = open + 1; k < n; ++k) {
            const QChar c = text[k];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (depth == 0) {
                    close = k;
                    break;
                }
                --depth;
            }
        }
        // With no closing bracket, the rest of the text, "[" included, prints as it stands.
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        const QString expression = text.mid(open + 1, close - open - 1);
        bool recognised = false;
        const QVariant value = EvaluateExpression(expression, context, &recognised);
        // An unrecognised expression prints nothing and is collected with its brackets, in the
        // same form fieldText uses, for the layout's notices.
        if (recognised)
            out += DisplayText(value, kind, formatStr);
        else if (unrecognised)
            unrecognised->insert(QLatin1Char('[') + expression + QLatin1Char(']'));
        i = close + 1;
    }
    return out;
}

} // namespace lanshi::report
