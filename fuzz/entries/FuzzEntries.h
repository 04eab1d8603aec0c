#pragma once

// The entry points of the fuzz targets. The fuzzers (fuzz/fuzz_*.cpp, clang with libFuzzer) and
// the regression test of the normal build (tests/core/tst_fuzzregressions.cpp) feed inputs
// through these same functions. Each gives an empty text when the input was handled as the code
// promises, or the broken promise (a fuzzer aborts on it, the test fails with it). A crash, a
// leak or undefined behaviour shows through the sanitizers instead.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace lanshi {
class Database;
}

namespace lanshi::fuzz {

/// A .fr3 template read from the bytes, then laid out with a small fixed receipt.
QString RunTemplate(const QByteArray& bytes);

/// Report expressions and display formats. The input's first line is the format: its first
/// character chooses the kind ('n' numeric, 'd' date-time, anything else text) and the rest is
/// the format text; the remaining bytes are a memo text with "[…]" expressions.
QString RunExpression(const QByteArray& bytes);

/// The settings file. The input's first line says what to write: "section<TAB>key<TAB>value", or
/// "P<printer name><TAB>x<TAB>y" for a printer's calibration; the remaining bytes are the file.
/// Every setting of the program is read from the file, then the one value is written and read
/// back, and every line the write did not touch must keep its bytes.
class SettingsRun final {
public:
    SettingsRun();
    QString run(const QByteArray& bytes);

private:
    QTemporaryDir m_dir;
    QString m_file;
};

/// A sheet file for the product import: the bytes as a file (CSV, xlsx or anything), or, when they
/// start with the line "LSPARTS", the parts of an xlsx workbook separated by lines "@@part@@"
/// (xl/workbook.xml, xl/_rels/workbook.xml.rels, xl/sharedStrings.xml, xl/worksheets/sheet1.xml;
/// an empty part is left out), packed into a workbook first. Read as rows, then as a product
/// import against an empty catalogue.
class SheetRun final {
public:
    SheetRun();
    ~SheetRun();
    QString run(const QByteArray& bytes);

    /// The bytes of the file that run() reads: the input, or the workbook packed from its parts.
    static QByteArray fileBytes(const QByteArray& input);

private:
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<Database> m_db;
    QString m_setupError;
};

} // namespace lanshi::fuzz
