/*
 * Turns fuzzer input into a spreadsheet file and checks what the sheet reader and the product
 * import make of it. Input that starts with the parts mark is split at each part-break line and
 * packed into an uncompressed zip under the four workbook part names; any other input is used
 * unchanged as the file's bytes. A SheetRun creates its catalogue database once, in its own
 * folder. Each run then reads the bytes, checks the rows' line numbers, writes the bytes to
 * products.xlsx beside the database and imports that file. A run returns an empty string when
 * every rule holds, and otherwise the rule that broke.
 */
#include "FuzzEntries.h"

#include "core/data/Database.h"
#include "core/data/DatabaseSetup.h"
#include "core/refdata/ProductFiles.h"
#include "core/sheets/SheetRead.h"

#include <QFile>

#include <zip.h>

#include <cmath>

namespace lanshi::fuzz {

namespace {

const QByteArray kPartsMark("LSPARTS\n");
const QByteArray kPartBreak("\n@@part@@\n");
// Part i of the input is stored under name i. Parts beyond the fourth are dropped.
const char* const kPartNames[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                  "xl/worksheets/sheet1.xml"};

/// The parts packed into a zip file in memory, stored without compression.
QByteArray packParts(const QList<QByteArray>& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that the archive writes its zip into when it is closed.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    // zip_close frees the archive's sources, so the extra reference keeps the buffer alive for
    // reading back afterwards; the last zip_source_free drops it.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!archive) {
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(kPartNames)); ++i) {
        // An empty part leaves its entry out of the zip. For example, an empty third part gives a
        // workbook with no sharedStrings.xml.
        if (parts[i].isEmpty())
            continue;
        // With freep 0 libzip reads the part's bytes only when zip_close writes the archive. The
        // parts list stays alive until then.
        zip_source_t* part = zip_source_buffer(archive, parts[i].constData(), zip_uint64_t(parts[i].size()), 0);
        const zip_int64_t at = part ? zip_file_add(archive, kPartNames[i], part, ZIP_FL_ENC_UTF_8) : -1;
        // A source the archive did not add is still owned here and is freed here.
        if (at < 0)
            zip_source_free(part);
        else
            zip_set_file_compression(archive, zip_uint64_t(at), ZIP_CM_STORE, 0);
    }
    QByteArray bytes;
    // A failed close discards the archive and returns empty bytes.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        // Reads the finished zip back in 64 KiB chunks until the source has no more.
        char chunk[65536];
        zip_int64_t got = 0;
        while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
            bytes.append(chunk, qsizetype(got));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

} // namespace

// Example: "LSPARTS\nA\n@@part@@\nB" splits into ["A", "B"]. "A" becomes xl/workbook.xml and "B"
// becomes the rels part. A break at the very end adds an empty last part.
QByteArray SheetRun::fileBytes(const QByteArray& input)
{
    if (!input.startsWith(kPartsMark))
        return input;
    QList<QByteArray> parts;
    const QByteArray rest = input.mid(kPartsMark.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype at = rest.indexOf(kPartBreak, from);
        // With no further break, mid(from, -1) takes the rest of the input as the last part.
        parts << rest.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        from = at + kPartBreak.size();
    }
    return packParts(parts);
}

SheetRun::SheetRun() : m_file(m_dir.filePath(QStringLiteral("products.xlsx")))
{
    const QString dbFile = m_dir.filePath(QStringLiteral("Data.db"));
    // A setup failure is kept in m_setupError rather than ending the program, so every later run
    // reports it.
    if (const Status made = CreateDatabase(dbFile, QStringLiteral("-")); !made) {
        m_setupError = made.error();
        return;
    }
    m_db = std::make_unique<Database>(dbFile);
    if (!m_db->open())
        m_setupError = m_db->openError();
}

SheetRun::~SheetRun() = default;

QString SheetRun::run(const QByteArray& input)
{
    if (!m_dir.isValid() || !m_setupError.isEmpty())
        return QStringLiteral("no catalogue to import into: ") + m_setupError;
    const QByteArray bytes = fileBytes(input);
    const Result<SheetContent> content = ReadSheetBytes(bytes);
    // A refusal that gives a reason is an accepted outcome. Only a refusal with an empty reason
    // counts as a failure.
    if (!content) {
        if (content.error().isEmpty())
            return QStringLiteral("a sheet refused without a reason");
        return {};
    }
    int lastLine = 0;
    for (const SheetRow& row : content->rows) {
        if (row.line <= lastLine && content->format == SheetContent::Format::Csv)
            return QStringLiteral("CSV rows out of order");
        if (row.line <= 0)
            return QStringLiteral("a row without its line number");
        lastLine = row.line;
    }

    {
        // The inner scope closes the file before the import reads it.
        QFile out(m_file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return QStringLiteral("the file could not be made");
    }
    const Result<ProductImportPlan> plan = ReadProductImport(*m_db, m_file);
    if (!plan)
        return plan.error().isEmpty() ? QStringLiteral("an import refused without a reason") : QString();
    for (const ProductImportRow& row : plan->rows) {
        // A refused row must say why. An accepted row must have a name of 1 to kMaxImportText
        // characters and a finite price whose size is below 1e10.
        if (row.action == ImportAction::Refused) {
            if (row.problem.isEmpty())
                return QStringLiteral("a row refused without a reason");
            continue;
        }
        if (row.fields.name.isEmpty() || row.fields.name.size() > kMaxImportText ||
            !std::isfinite(row.fields.price) || std::fabs(row.fields.price) >= 1e10)
            return QStringLiteral("a row taken for import that the import must refuse");
    }
    return {};
}

} // namespace lanshi::fuzz
