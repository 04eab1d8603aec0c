#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace lanshi {

/// An xlsx workbook of one worksheet, written with libxlsxwriter. It is made in a temporary
/// folder of its own and copied into place in one step by save(), so a failed export leaves no
/// partial file. Writers that need more than cells (a chart) use workbook() and sheet() directly.
class XlsxBook final {
public:
    /// The largest number of rows a worksheet holds, header included.
    static constexpr int kMaxRows = 1048576;

    /// A new workbook whose one worksheet is named sheetName (cut to the 31 characters a sheet
    /// name may have, characters a sheet name may not hold replaced).
    static Result<std::unique_ptr<XlsxBook>> create(const QString& sheetName);
    ~XlsxBook();
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    lxw_workbook* workbook() const { return m_book; }
    lxw_worksheet* sheet() const { return m_sheet; }
    /// The worksheet's name in UTF-8, as chart ranges refer to it.
    const QByteArray& sheetName() const { return m_sheetName; }

    /// The header row (row 0 unless told): the titles bold and centred on a pale blue ground with
    /// thin borders, frozen with the rows above it while the rows below scroll; column widths from
    /// the widths in screen pixels.
    void writeHeader(const QStringList& titles, const std::vector<int>& widthsInPixels, int row = 0);
    /// A text over the columns first … last of a row, merged into one cell.
    void writeMerged(int row, int first, int last, const QString& text, lxw_format* format = nullptr);
    /// A formula with the value it gives, which a reader shows before it computes anything.
    void writeFormula(int row, int column, const QString& formula, double value,
                      lxw_format* format = nullptr);
    /// A cell format: bold, of that size in points (0: the sheet's), with that number format
    /// (none: General), with or without a thin line above.
    lxw_format* boldFormat(double points = 0, const char* numberFormat = nullptr, bool lineAbove = false);
    /// A cell format with the number format ("0.00", "General").
    lxw_format* numberFormat(const char* format);
    /// A cell format that centres its value.
    lxw_format* centredFormat();
    void writeText(int row, int column, const QString& text, lxw_format* format = nullptr);
    void writeNumber(int row, int column, double value, lxw_format* format = nullptr);

    /// Finishes the workbook and puts it in place of file. The book can take nothing more after.
    Status save(const QString& file);

private:
    XlsxBook() = default;

    struct Folder;
    std::unique_ptr<Folder> m_folder;
    QString m_made;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QByteArray m_sheetName;
};

} // namespace lanshi
