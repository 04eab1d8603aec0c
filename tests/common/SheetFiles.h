#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <xlsxwriter.h>

namespace lanshi::test {

/// Writes an xlsx workbook with libxlsxwriter, as a spreadsheet program would: each row's values
/// in its cells (a double as a number cell, a text as a string cell, an empty text or an invalid
/// value as no cell). inlineStrings writes the texts into the cells instead of the shared table.
/// True when the workbook was written.
inline bool WriteTestXlsx(const QString& file, const QList<QVariantList>& rows, bool inlineStrings = false)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "价目表");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QVariant& value = rows[r][c];
            if (value.typeId() == QMetaType::Double) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), value.toDouble(), nullptr);
            } else if (!value.toString().isEmpty()) {
                const QByteArray text = value.toString().toUtf8();
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

inline bool WriteTestFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

} // namespace lanshi::test
