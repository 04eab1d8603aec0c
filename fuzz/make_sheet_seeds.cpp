// Writes the seed workbooks of fuzz_sheet into the folder given: small price lists as xlsx files
// written by libxlsxwriter, and the same workbooks as the parts form that fuzz_sheet packs itself
// ("LSPARTS", the parts separated by "@@part@@" lines), so that the fuzzer can change the XML
// inside without breaking the zip's checksums.

#include "SheetFiles.h"
#include "ZipParts.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace lanshi::test;

namespace {

bool writeSeed(const QDir& dir, const QString& name, const QList<QVariantList>& rows, bool inlineStrings)
{
    const QString xlsx = dir.filePath(name + QStringLiteral(".xlsx"));
    if (!WriteTestXlsx(xlsx, rows, inlineStrings))
        return false;
    QByteArray parts("LSPARTS\n");
    const char* const names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                                 "xl/worksheets/sheet1.xml"};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            parts += "\n@@part@@\n";
        parts += ZipPart(xlsx, names[i]);
    }
    return WriteTestFile(dir.filePath(name + QStringLiteral(".parts")), parts);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sheet_seeds <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    const QVariantList header{"助记码", "产品名称", "单位", "单价", "备注"};
    const QList<QVariantList> products{
        header,
        {"HZ", "红砖", "块", 0.5, "标准砖"},
        {"SN", "水泥", "包", 23.45, QVariant()},
        {QVariant(), "Sand", "m3", "12.3", "a_x000D_b"},
    };
    const QList<QVariantList> odd{
        {"单价（元）", "名称："},
        {1e15, "大数"},
        {-0.1, "负价"},
        {"abc", "单价不是数字"},
        {QVariant(), QVariant(), QVariant(), "第四列"},
        {0.1 + 0.2, "红砖"},
    };
    bool ok = writeSeed(dir, QStringLiteral("products"), products, false);
    ok = ok && writeSeed(dir, QStringLiteral("products-inline"), products, true);
    ok = ok && writeSeed(dir, QStringLiteral("odd-rows"), odd, false);
    if (!ok) {
        std::fprintf(stderr, "the seeds could not be written\n");
        return 1;
    }
    return 0;
}
