/*
 * Builds a one-worksheet xlsx file with libxlsxwriter inside a temporary folder of its own, then
 * copies the finished file to where the caller wants it. create() must succeed first: it makes the
 * folder, the workbook and its worksheet. The write and format methods then add cells, and formats
 * that belong to that workbook. save() closes the workbook and clears both pointers, so nothing
 * can be added after it. A book dropped unsaved is freed without writing, and its folder goes with
 * it.
 */
#include "core/sheets/XlsxBook.h"

#include "core/sheets/FileWrite.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>

namespace lanshi {

struct XlsxBook::Folder {
    QTemporaryDir dir;
};

namespace {

/// Excel refuses these in a worksheet's name.
QString sheetNameOf(const QString& wanted)
{
    // An empty name becomes "Sheet1"; each of the seven refused characters becomes an underscore.
    QString name = wanted.isEmpty() ? QStringLiteral("Sheet1") : wanted;
    for (QChar& c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    // Cut after the replacement, so a 40-character name keeps its first 31 characters.
    name = name.left(31);
    // An apostrophe at either end would be refused as well, so it too becomes an underscore.
    if (name.startsWith(QLatin1Char('\'')))
        name[0] = QLatin1Char('_');
    if (name.endsWith(QLatin1Char('\'')))
        name[name.size() - 1] = QLatin1Char('_');
    return name;
}

} // namespace

Result<std::unique_ptr<XlsxBook>> XlsxBook::create(const QString& sheetName)
{
    // The constructor is private, so the book is made with new rather than make_unique.
    std::unique_ptr<XlsxBook> book(new XlsxBook);
    book->m_folder = std::make_unique<Folder>();
    // On any early return the half-built book is destroyed, which frees a workbook already made.
    if (!book->m_folder->dir.isValid()) {
        return Failure::file(
            QStringLiteral("无法创建临时文件夹（%1）。").arg(book->m_folder->dir.errorString()));
    }
    book->m_made = book->m_folder->dir.filePath(QStringLiteral("export.xlsx"));
    // encodeName gives the path in the file system's own encoding, as the C library opens it.
    book->m_book = workbook_new(QFile::encodeName(book->m_made).constData());
    if (!book->m_book)
        return Failure::file(QStringLiteral("无法生成Excel文件。"));
    // Kept in the book so the UTF-8 bytes outlive this call, and chart ranges can name the sheet
    // later.
    book->m_sheetName = sheetNameOf(sheetName).toUtf8();
    book->m_sheet = workbook_add_worksheet(book->m_book, book->m_sheetName.constData());
    if (!book->m_sheet)
        return Failure::file(QStringLiteral("无法生成Excel文件。"));
    return book;
}

XlsxBook::~XlsxBook()
{
    // A book that was never saved is dropped without writing anything.
    if (m_book)
        lxw_workbook_free(m_book);
}

void XlsxBook::writeHeader(const QStringList& titles, const std::vector<int>& widthsInPixels, int row)
{
    lxw_format* header = workbook_add_format(m_book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_bg_color(header, 0xDDE6F0);
    format_set_border(header, LXW_BORDER_THIN);
    for (qsizetype c = 0; c < titles.size(); ++c) {
        writeText(row, int(c), titles[c], header);
        // About seven pixels to a character of the default font.
        const int pixels = size_t(c) < widthsInPixels.size() ? widthsInPixels[size_t(c)] : 64;
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::max(6.0, pixels / 7.0), nullptr);
    }
    // Freezing at row + 1 keeps the header and every row above it in view.
    worksheet_freeze_panes(m_sheet, lxw_row_t(row + 1), 0);
}

void XlsxBook::writeMerged(int row, int first, int last, const QString& text, lxw_format* format)
{
    const QByteArray bytes = text.toUtf8();
    // A range of one column is written as a plain cell instead of a merge.
    if (last > first) {
        worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(first), lxw_row_t(row), lxw_col_t(last),
                              bytes.constData(), format);
    } else {
        worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(first), bytes.constData(), format);
    }
}

void XlsxBook::writeFormula(int row, int column, const QString& formula, double value, lxw_format* format)
{
    const QByteArray bytes = formula.toUtf8();
    // value is stored as the formula's result, so a reader that does not recalculate still shows a
    // number.
    worksheet_write_formula_num(m_sheet, lxw_row_t(row), lxw_col_t(column), bytes.constData(), format, value);
}

lxw_format* XlsxBook::boldFormat(double points, const char* numberFormat, bool lineAbove)
{
    lxw_format* made = workbook_add_format(m_book);
    format_set_bold(made);
    if (points > 0)
        format_set_font_size(made, points);
    if (numberFormat)
        format_set_num_format(made, numberFormat);
    if (lineAbove)
        format_set_top(made, LXW_BORDER_THIN);
    return made;
}

lxw_format* XlsxBook::numberFormat(const char* format)
{
    lxw_format* made = workbook_add_format(m_book);
    format_set_num_format(made, format);
    return made;
}

lxw_format* XlsxBook::centredFormat()
{
    lxw_format* made = workbook_add_format(m_book);
    format_set_align(made, LXW_ALIGN_CENTER);
    return made;
}

void XlsxBook::writeText(int row, int column, const QString& text, lxw_format* format)
{
    const QByteArray bytes = text.toUtf8();
    worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), bytes.constData(), format);
}

void XlsxBook::writeNumber(int row, int column, double value, lxw_format* format)
{
    worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format);
}

Status XlsxBook::save(const QString& file)
{
    lxw_workbook* book = m_book;
    // Cleared before the close, so the destructor never frees the workbook a second time.
    m_book = nullptr; // workbook_close frees it, whatever it returns
    m_sheet = nullptr;
    // A second save finds no workbook and fails here.
    if (!book)
        return Failure::file(QStringLiteral("无法生成Excel文件。"));
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        return Failure::file(
            QStringLiteral("无法生成Excel文件（%1）。").arg(QString::fromUtf8(lxw_strerror(closed))));
    // The whole file is read into memory, then WriteFileAtomically puts it in place of file.
    QFile result(m_made);
    if (!result.open(QIODevice::ReadOnly))
        return Failure::file(QStringLiteral("无法读取生成的Excel文件（%1）。").arg(result.errorString()));
    return WriteFileAtomically(file, result.readAll());
}

} // namespace lanshi
