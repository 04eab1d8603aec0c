/*
 * Reads the rows of an import file from its bytes and picks the format from the first bytes: a zip
 * signature means an xlsx workbook, the signature named in the .xls message is refused, and
 * anything else is decoded as text and parsed as CSV. The xlsx path opens the archive with
 * ZipReader, finds the first sheet and the shared strings through findParts, and streams them with
 * QXmlStreamReader. Both paths feed a RowCollector, which drops blank rows and applies the row
 * limit.
 */
#include "core/sheets/SheetRead.h"

#include "core/sheets/XlsxBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <optional>

namespace lanshi {

namespace {

// Used both when a zip has no workbook part and when the bytes hold a NUL.
const QString kNotASheet = QStringLiteral("文件不是Excel工作簿（xlsx）或CSV文件。");

QString megabytes(qint64 bytes)
{
    // Size in mebibytes, with one decimal unless it is whole: 33554432 bytes gives "32", 1572864
    // gives "1.5".
    return QString::number(double(bytes) / (1024 * 1024), 'f', bytes % (1024 * 1024) == 0 ? 0 : 1);
}

/// Collects the rows within the limits; a row without any text is left out.
class RowCollector {
public:
    // Keeps a reference to the limits, so they must outlive the collector.
    explicit RowCollector(const SheetLimits& limits) : m_limits(limits) {}

    /// False once the rows exceed the limit (tooMany() then says so).
    bool add(int line, QStringList cells)
    {
        // A row whose cells are all empty or whitespace is skipped before the limit check, so
        // blank rows never count towards maxRows.
        bool any = false;
        for (const QString& cell : cells)
            any = any || !cell.trimmed().isEmpty();
        if (!any)
            return true;
        // The check comes before the push: maxRows rows are kept, and the next non-blank row makes
        // add return false.
        if (int(m_rows.size()) >= m_limits.maxRows)
            return false;
        m_rows.push_back({line, std::move(cells)});
        return true;
    }
    Failure tooMany() const
    {
        return Failure::file(
            QStringLiteral("文件超过了%1行，请把它分成几个文件，分别导入。").arg(m_limits.maxRows));
    }
    // Moves the rows out, leaving the collector empty.
    std::vector<SheetRow> take() { return std::move(m_rows); }

private:
    const SheetLimits& m_limits;
    std::vector<SheetRow> m_rows;
};

// ---- CSV ----

/// True when the bytes are GBK text (GB18030, of which GBK is the two-byte part).
bool isGbk(const QByteArray& bytes)
{
    // Checks the GB18030 byte structure: one byte below 0x80; two bytes, a lead of 0x81–0xFE and a
    // trail of 0x40–0xFE other than 0x7F; or four bytes that alternate a lead-range byte and an
    // ASCII digit.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (b[i] < 0x80) {
            ++i;
        } else if (b[i] >= 0x81 && b[i] <= 0xFE && i + 1 < n) {
            const unsigned char second = b[i + 1];
            if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
                i += 2;
            } else if (second >= 0x30 && second <= 0x39 && i + 3 < n && b[i + 2] >= 0x81 &&
                       b[i + 2] <= 0xFE && b[i + 3] >= 0x30 && b[i + 3] <= 0x39) {
                i += 4;
            } else {
                // A lead byte followed by anything else rejects the whole text.
                return false;
            }
        } else {
            // Reached for 0x80, 0xFF or a lead byte at the very end.
            return false;
        }
    }
    return true;
}

struct DecodedText {
    QString text;
    QString encoding;
};

Result<DecodedText> decodeText(const QByteArray& bytes)
{
    // The decoder is taken by value, so each attempt starts fresh; a decoding error turns the
    // attempt into nullopt.
    const auto decode = [](QStringDecoder decoder, QByteArrayView data) -> std::optional<QString> {
        QString text = decoder.decode(data);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    };
    // A byte-order mark settles the encoding and is left out of the text; a mismatch is reported
    // as damage, not retried as another encoding.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (auto text = decode(QStringDecoder(QStringConverter::Utf8), QByteArrayView(bytes).sliced(3)))
            return DecodedText{*text, QStringLiteral("UTF-8")};
        return Failure::file(
            QStringLiteral("文件标明是UTF-8编码，但其中有不是UTF-8的文字，文件可能已损坏。"));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const auto encoding =
            bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        if (auto text = decode(QStringDecoder(encoding), QByteArrayView(bytes).sliced(2)))
            return DecodedText{*text, QStringLiteral("UTF-16")};
        return Failure::file(QStringLiteral("文件标明是UTF-16编码，但内容不完整，文件可能已损坏。"));
    }
    // Text holds no NUL byte; a file that does is no CSV file (a picture, a program, …).
    if (bytes.contains('\0'))
        return Failure::file(kNotASheet);
    // Without a mark, strict UTF-8 comes first, so plain ASCII is reported as UTF-8 and GBK is
    // tried only when UTF-8 fails.
    if (auto text = decode(QStringDecoder(QStringConverter::Utf8), bytes))
        return DecodedText{*text, QStringLiteral("UTF-8")};
    if (isGbk(bytes)) {
        // The codec is looked up by name when the code runs; isValid is false when Qt provides no
        // GB18030 codec, which has its own message.
        QStringDecoder gbk("GB18030");
        if (gbk.isValid())
            return DecodedText{gbk.decode(bytes), QStringLiteral("GBK")};
        return Failure::file(
            QStringLiteral("本机无法读取GBK编码的文件，请把文件另存为“CSV UTF-8”后再导入。"));
    }
    return Failure::file(QStringLiteral("无法识别文件的文字编码：它既不是UTF-8，也不是GBK，"
                                        "或者不是文本文件。"));
}

// One pass over the characters with a quote state; each record goes to the collector as soon as it
// ends.
Result<std::vector<SheetRow>> parseCsv(const QString& text, const SheetLimits& limits)
{
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(firstBreak < 0 ? text.size() : firstBreak);
    // Tab-separated only when the first line has a tab and no comma: "名称\t数量" splits on tabs,
    // "a,b\tc" on commas.
    const QChar separator = firstLine.contains(QLatin1Char('\t')) && !firstLine.contains(QLatin1Char(','))
                                ? QLatin1Char('\t')
                                : QLatin1Char(',');
    RowCollector rows(limits);
    QStringList fields;
    QString field;
    bool inQuotes = false;
    // line is the physical line being read, and recordLine the line where the current record
    // began, so a record with quoted line breaks is reported by its first line.
    int line = 1;
    int recordLine = 1;
    const auto endField = [&] {
        // Fields past maxColumns are dropped, not refused.
        if (fields.size() < limits.maxColumns)
            fields << field;
        field.clear();
    };
    // Hands the record to the collector and starts a fresh field list; false once the row limit is
    // exceeded.
    const auto endRecord = [&]() -> bool {
        endField();
        const bool kept = rows.add(recordLine, std::move(fields));
        fields = QStringList();
        return kept;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
                // A line break inside a quoted cell is kept as one "\n".
            } else {
                // Counted so that recordLine stays right for the records after a multi-line cell.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            inQuotes = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // \r\n, a lone \r or a lone \n each end one record; an empty line becomes an empty
            // record, which the collector drops.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (!endRecord())
                return rows.tooMany();
            ++line;
            recordLine = line;
        } else {
            field += c;
        }
    }
    // An unclosed quote runs to the end of the file, so it is reported by the line where its
    // record began.
    if (inQuotes) {
        return Failure::file(
            QStringLiteral("第%1行开始的引号到文件末尾都没有配对，文件可能已损坏。").arg(recordLine));
    }
    // A last record with no closing line break is still kept; text that ends in a break has
    // nothing pending here.
    if ((!field.isEmpty() || !fields.isEmpty()) && !endRecord())
        return rows.tooMany();
    return rows.take();
}

// ---- xlsx ----

/// A zip archive over bytes in memory, read only.
class ZipReader {
public:
    explicit ZipReader(const QByteArray& bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The buffer is not owned by the source (freep 0), so bytes must outlive the reader.
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            // ZIP_CHECKCONS asks libzip for extra consistency checks; when opening fails, the
            // source still belongs to the caller and is freed here.
            m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~ZipReader()
    {
        // zip_discard closes the read-only archive without writing anything.
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Names are looked up without regard to letter case (ZIP_FL_NOCASE).
    bool has(const QString& name) const { return index(name) >= 0; }

    /// The part's bytes, unpacked; refused past maxBytes or when it cannot be unpacked.
    Result<QByteArray> read(const QString& name, qint64 maxBytes) const
    {
        const zip_int64_t at = index(name);
        const QString damaged = QStringLiteral("工作簿中的“%1”无法读取，文件可能已损坏。").arg(name);
        if (at < 0)
            return Failure::file(damaged);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(at), 0, &stat) != 0)
            return Failure::file(damaged);
        // A first refusal by the size the archive states; the real count follows while unpacking.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxBytes)) {
            return Failure::file(
                QStringLiteral("工作簿的内容太大（解压后超过%1 MB），请把它分成几个文件，分别导入。")
                    .arg(megabytes(maxBytes)));
        }
        zip_file_t* part = zip_fopen_index(m_zip, zip_uint64_t(at), 0);
        if (!part) {
            // An entry that cannot be opened for want of a password gets its own message.
            if (zip_error_code_zip(zip_get_error(m_zip)) == ZIP_ER_NOPASSWD)
                return Failure::file(QStringLiteral("工作簿设有密码，请先在Excel中取消密码再导入。"));
            return Failure::file(damaged);
        }
        QByteArray bytes;
        char chunk[65536];
        zip_int64_t got = 0;
        // The sizes in the archive are not trusted: the bytes unpacked are counted.
        while ((got = zip_fread(part, chunk, sizeof chunk)) > 0) {
            // Checked before appending, so no more than maxBytes are ever held.
            if (bytes.size() + got > maxBytes) {
                zip_fclose(part);
                return Failure::file(
                    QStringLiteral("工作簿的内容太大（解压后超过%1 MB），请把它分成几个文件，分别导入。")
                        .arg(megabytes(maxBytes)));
            }
            bytes.append(chunk, qsizetype(got));
        }
        zip_fclose(part);
        // A negative result from zip_fread means the read failed, which is reported as damage.
        if (got < 0)
            return Failure::file(damaged);
        return bytes;
    }

private:
    zip_int64_t index(const QString& name) const
    {
        // The archive lookup takes the part name in UTF-8.
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    zip_t* m_zip = nullptr;
};

/// The "_xHHHH_" escapes of OOXML texts (a line break is "_x000D_") as the characters.
QString unescapeOoxml(const QString& text)
{
    // A text without "_x" holds no escape and is returned unchanged.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Four hex digits become one UTF-16 unit, and the text between escapes is copied
        // unchanged: "a_x000D_b" gives a, a carriage return, b.
        out += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

/// Runs (<r>) nest at most this deep in a string element; a workbook's own have one level.
constexpr int kMaxRunDepth = 64;

/// The text of a rich or plain string element (<si>, <is>): its <t> texts joined, the
/// phonetic guide (<rPh>) left out. The reader stands on the element's start and ends on its end.
/// Read without recursion: a damaged part may nest runs as deep as its size allows.
QString readStringItem(QXmlStreamReader& xml)
{
    QString text;
    int runs = 0; // <r> elements open inside the item
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // readElementText also consumes </t>, so only end tags of <r> and of the item itself
            // reach the counter below.
            if (xml.name() == QLatin1String("t")) {
                text += xml.readElementText();
            } else if (xml.name() != QLatin1String("r")) {
                // Other children, the phonetic guide <rPh> and run properties among them, are
                // skipped together with their content.
                xml.skipCurrentElement();
            } else if (++runs > kMaxRunDepth) {
                // The raised error ends the loop, and the caller sees it through hasError.
                xml.raiseError(QStringLiteral("文字格式嵌套超过%1层").arg(kMaxRunDepth));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // An end tag with no run open is the item's own end, where reading stops.
            if (runs == 0)
                break;
            --runs;
        }
    }
    // Escapes are undone once, over the joined text.
    return unescapeOoxml(text);
}

QString xmlFailure(const QString& part, const QXmlStreamReader& xml)
{
    // The line number and the reason come from the reader's error state.
    return QStringLiteral("工作簿中的“%1”已损坏（第%2行：%3）。")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

Result<QStringList> readSharedStrings(const QByteArray& bytes, const QString& part)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        // Each <si> becomes one string in document order, so a cell's shared-string index is its
        // position in this list.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << readStringItem(xml);
    }
    if (xml.hasError())
        return Failure::file(xmlFailure(part, xml));
    return strings;
}

/// The relationship id attribute (r:id) of an element, whatever prefix its namespace has.
QString relationshipId(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& a : attributes) {
        // Matched by local name with any non-empty namespace, so r:id and other prefixes work,
        // while an unqualified id is ignored.
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

/// A relationship target of xl/workbook.xml as a part name.
QString partOfTarget(const QString& target)
{
    // An absolute target is taken from the archive root and a relative one from xl/:
    // "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml", and cleanPath resolves "..".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// Archive part names of the sheet to import and of its shared strings.
struct WorkbookParts {
    QString sheet;
    QString sharedStrings;
};

// The workbook names its first sheet by relationship id; the workbook's relationships map that id,
// and the shared-strings type, to part names.
Result<WorkbookParts> findParts(const ZipReader& zip, const SheetLimits& limits)
{
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    // An archive without a workbook part gets the same not-a-sheet message as any other unknown
    // file.
    if (!zip.has(workbookPart))
        return Failure::file(kNotASheet);
    const Result<QByteArray> workbook = zip.read(workbookPart, limits.maxPartBytes);
    if (!workbook)
        return workbook.failure();
    QString firstSheetId;
    {
        QXmlStreamReader xml(workbook.value());
        // Stops at the first <sheet>; only that sheet is imported.
        while (!xml.atEnd() && firstSheetId.isEmpty()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                firstSheetId = relationshipId(xml.attributes());
        }
        if (xml.hasError())
            return Failure::file(xmlFailure(workbookPart, xml));
    }
    // Defaults that stand when the relationships part is missing or does not name these parts.
    WorkbookParts parts{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/sharedStrings.xml")};
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (zip.has(relsPart)) {
        const Result<QByteArray> rels = zip.read(relsPart, limits.maxPartBytes);
        if (!rels)
            return rels.failure();
        QXmlStreamReader xml(rels.value());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement ||
                xml.name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QString target = partOfTarget(a.value(QLatin1String("Target")).toString());
            // The first sheet's target is found by Id; any relationship whose Type ends in
            // /sharedStrings supplies the strings part, and the last such one wins.
            if (!firstSheetId.isEmpty() && a.value(QLatin1String("Id")) == firstSheetId)
                parts.sheet = target;
            else if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                parts.sharedStrings = target;
        }
        if (xml.hasError())
            return Failure::file(xmlFailure(relsPart, xml));
    }
    // Checked after the defaults and the relationships are applied, so a sheet part that is absent
    // under either name is reported as no readable sheet.
    if (!zip.has(parts.sheet))
        return Failure::file(QStringLiteral("工作簿中没有可以读取的工作表。"));
    return parts;
}

/// The column of a cell reference ("C7" → 2); -1 when it has none.
int columnOfReference(QStringView reference)
{
    // Up to three letters are read as a base-26 number with A as 1: "AB3" gives 1×26+2 = 28, which
    // is column 27 counting from 0.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 3; ++i) {
        const QChar c = reference[i].toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    // With no leading letter the result is -1, and the caller then places the cell after the
    // previous one.
    return i == 0 ? -1 : column - 1;
}

/// A number cell as a clerk reads it: whole numbers without a decimal point, others without
/// the binary noise past the fifteenth digit ("0.30000000000000004" → "0.3").
QString numberCellText(const QString& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text that is not a finite number is returned as written.
    if (!ok || !std::isfinite(number))
        return value;
    // Whole numbers below 10^15 print as integers: "3.0" gives "3".
    if (std::floor(number) == number && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    // Fifteen significant digits drop the binary tail. When that form would use an exponent,
    // twelve fixed decimals are written and trailing zeros cut, so 1e-7 gives "0.0000001".
    QString text = QString::number(number, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(number, 'f', 12);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// Streams the worksheet's <row> and <c> elements, turns each cell into the text a clerk sees, and
// passes each row to the collector at its </row>.
Result<std::vector<SheetRow>> readWorksheet(const QByteArray& bytes, const QString& part,
                                            const QStringList& shared, const SheetLimits& limits)
{
    RowCollector rows(limits);
    QXmlStreamReader xml(bytes);
    QStringList cells;
    int line = 0;
    // The column a cell without a reference takes: one past the previous cell of the row.
    int nextColumn = 0;
    int column = 0;
    QString type;
    QString value;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("row")) {
                bool ok = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                // A number past the rows a worksheet can have is damage: the row follows the last.
                line = ok && r > 0 && r <= XlsxBook::kMaxRows ? r : line + 1;
                cells.clear();
                nextColumn = 0;
            } else if (name == QLatin1String("c")) {
                // A cell reference fixes the column; without one, the cell follows the previous
                // cell.
                const int at = columnOfReference(xml.attributes().value(QLatin1String("r")));
                column = at >= 0 ? at : nextColumn;
                // The type is kept until the cell ends, where it decides how value is read.
                type = xml.attributes().value(QLatin1String("t")).toString();
                value.clear();
            } else if (name == QLatin1String("v")) {
                // readElementText consumes </v>, so its end tag never reaches the EndElement
                // branch.
                value = xml.readElementText();
            } else if (name == QLatin1String("is")) {
                // An inline string is read by readStringItem, which stops on </is>.
                value = readStringItem(xml);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("c")) {
                // Updated before the column limit applies, so cells after a dropped one still get
                // the right position.
                nextColumn = column + 1;
                if (column >= limits.maxColumns)
                    continue;
                QString text;
                // A shared-string index that is not a number, or is out of range, leaves the cell
                // empty.
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = value.toInt(&ok);
                    if (ok && index >= 0 && index < shared.size())
                        text = shared[index];
                } else if (type == QLatin1String("b")) {
                    // Booleans become TRUE or FALSE; any value other than "1" gives FALSE.
                    text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else if (type.isEmpty() || type == QLatin1String("n")) {
                    text = numberCellText(value);
                } else {
                    // Any other type is taken as written, with escapes undone.
                    text = unescapeOoxml(value);
                }
                // Missing cells are padded with empty strings so each text keeps its column: cells
                // at A and C give ["a", "", "c"].
                while (cells.size() <= column)
                    cells << QString();
                cells[column] = text;
            } else if (name == QLatin1String("row")) {
                // A row's line is its row number in the sheet, so skipped rows leave gaps in the
                // line numbers.
                if (!rows.add(line, std::move(cells)))
                    return rows.tooMany();
                cells = QStringList();
            }
        }
    }
    if (xml.hasError())
        return Failure::file(xmlFailure(part, xml));
    return rows.take();
}

Result<std::vector<SheetRow>> readXlsx(const QByteArray& bytes, const SheetLimits& limits)
{
    // The reader points into bytes, which ReadSheetBytes's caller owns and which outlives this
    // call.
    const ZipReader zip(bytes);
    if (!zip.isOpen())
        return Failure::file(QStringLiteral("文件像是Excel工作簿，但无法打开，文件可能已损坏。"));
    const Result<WorkbookParts> parts = findParts(zip, limits);
    if (!parts)
        return parts.failure();
    QStringList shared;
    // A workbook without shared strings is accepted; its string cells then read as empty.
    if (zip.has(parts->sharedStrings)) {
        const Result<QByteArray> sharedBytes = zip.read(parts->sharedStrings, limits.maxPartBytes);
        if (!sharedBytes)
            return sharedBytes.failure();
        Result<QStringList> strings = readSharedStrings(sharedBytes.value(), parts->sharedStrings);
        if (!strings)
            return strings.failure();
        shared = std::move(strings).value();
    }
    // Read after the shared strings, so string cells can be resolved while the sheet streams.
    const Result<QByteArray> sheet = zip.read(parts->sheet, limits.maxPartBytes);
    if (!sheet)
        return sheet.failure();
    return readWorksheet(sheet.value(), parts->sheet, shared, limits);
}

} // namespace

Result<SheetContent> ReadSheetBytes(const QByteArray& bytes, const SheetLimits& limits)
{
    // Checked here as well because bytes may come from elsewhere than ReadSheetFile; one byte over
    // the limit is refused.
    if (bytes.size() > limits.maxFileBytes) {
        return Failure::file(QStringLiteral("文件太大（%1 MB），最多只能导入%2 MB的文件。")
                                 .arg(megabytes(bytes.size()), megabytes(limits.maxFileBytes)));
    }
    // Bytes that are only whitespace count as an empty file, whatever the format.
    if (bytes.trimmed().isEmpty())
        return Failure::file(QStringLiteral("文件是空的。"));
    SheetContent content;
    // The zip local-file signature; any zip is tried as a workbook, and one without
    // xl/workbook.xml is refused in findParts.
    if (bytes.startsWith("PK\x03\x04")) {
        Result<std::vector<SheetRow>> rows = readXlsx(bytes, limits);
        if (!rows)
            return rows.failure();
        content.format = SheetContent::Format::Xlsx;
        content.rows = std::move(rows).value();
        return content;
    }
    // The eight-byte signature named in the refusal message; such files are refused rather than
    // decoded as text.
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        return Failure::file(QStringLiteral("这是旧版Excel（.xls）文件或设有密码的工作簿，不能直接导入。"
                                            "请在Excel中把它另存为不设密码的“Excel工作簿（*.xlsx）”"
                                            "或“CSV”文件后再导入。"));
    }
    // Everything else is taken as text, and the encoding found is returned with the rows.
    Result<DecodedText> text = decodeText(bytes);
    if (!text)
        return text.failure();
    Result<std::vector<SheetRow>> rows = parseCsv(text->text, limits);
    if (!rows)
        return rows.failure();
    content.format = SheetContent::Format::Csv;
    content.encoding = text->encoding;
    content.rows = std::move(rows).value();
    return content;
}

Result<SheetContent> ReadSheetFile(const QString& file, const SheetLimits& limits)
{
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(file);
    if (!info.exists())
        return Failure::file(QStringLiteral("找不到文件“%1”。").arg(shown));
    if (!info.isFile())
        return Failure::file(QStringLiteral("“%1”不是文件。").arg(shown));
    // The size on disk is checked before reading, so an oversized file is never loaded.
    if (info.size() > limits.maxFileBytes) {
        return Failure::file(QStringLiteral("文件太大（%1 MB），最多只能导入%2 MB的文件。")
                                 .arg(megabytes(info.size()), megabytes(limits.maxFileBytes)));
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Failure::file(QStringLiteral("无法打开文件“%1”（%2）。").arg(shown, in.errorString()));
    // Read one byte past the bound: a file that grew since it was measured is still refused.
    const QByteArray bytes = in.read(limits.maxFileBytes + 1);
    // A failed read is reported as such; a short read only gives fewer bytes to the checks in
    // ReadSheetBytes.
    if (in.error() != QFileDevice::NoError)
        return Failure::file(QStringLiteral("无法读取文件“%1”（%2）。").arg(shown, in.errorString()));
    return ReadSheetBytes(bytes, limits);
}

} // namespace lanshi
