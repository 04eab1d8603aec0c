/*
 * Turns the command line into StartOptions and offers quick checks on the raw argv.
 * ReadStartOptions parses with QCommandLineParser but never stops on a parse error: it records
 * what is wrong in dataError or pdfError and leaves the decision to its caller. AsksForPdf,
 * AsksForBookCopy and InfoText look only at the raw argc/argv with no Qt parsing, so a caller can
 * choose a start without a display, or print help, before anything else is set up. PdfUsage gives
 * the text to show alongside a pdfError.
 */
#include "gui/shell/StartOptions.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstring>

namespace lanshi {

StartOptions ReadStartOptions(const QStringList& arguments, Qt::KeyboardModifiers held)
{
    QCommandLineParser parser;
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("启动时显示登录窗口。"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("把收据写成PDF，不打开窗口。"),
                                 QStringLiteral("收据编号"));
    const QCommandLineOption templateName(QStringLiteral("template"), QStringLiteral("收据模板的名称。"),
                                          QStringLiteral("模板名"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("要写出的PDF文件。"),
                                    QStringLiteral("文件"));
    const QCommandLineOption copies(QStringLiteral("copies"), QStringLiteral("分联名称，以逗号分开。"),
                                    QStringLiteral("名称"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("数据文件夹。"),
                                  QStringLiteral("文件夹"));
    const QCommandLineOption toServer(QStringLiteral("copy-book-to-server"),
                                      QStringLiteral("把数据库文件复制到设置中的数据库服务器上。"));
    const QCommandLineOption fromServer(QStringLiteral("copy-book-from-server"),
                                        QStringLiteral("把数据库服务器上的账簿复制到一个新文件。"),
                                        QStringLiteral("文件"));
    // Options given a value name (pdf, template, output, copies, data, copy-book-from-server) take
    // the next argument or the text after '=' as their value; login and copy-book-to-server are
    // plain switches.
    parser.addOptions({login, pdf, templateName, output, copies, data, toServer, fromServer});
    // An unknown argument is no reason to refuse the start.
    parser.parse(arguments);

    StartOptions options;
    options.loginAlways = parser.isSet(login) || held.testFlag(Qt::ShiftModifier);
    // A data folder asked for and not given is no reason to work on another book unawares.
    options.dataFolder = parser.value(data).trimmed();
    // Scans the arguments after the program name for --data itself, because value() cannot tell an
    // option never given from one given without a folder; std::min keeps begin()+1 inside an empty
    // list. Example: "prog --data=" or a last "--data" leaves dataFolder empty with dataNamed
    // true, so dataError is set; plain "prog" sets neither.
    const bool dataNamed = std::any_of(
        arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(), [](const QString& a) {
            return a == QLatin1String("--data") || a.startsWith(QLatin1String("--data="));
        });
    if (options.dataFolder.isEmpty() && dataNamed)
        options.dataError = QStringLiteral("--data 后面缺少数据文件夹。");
    // When both copy options are given, the later test wins and bookCopy ends as FromServer.
    if (parser.isSet(toServer))
        options.bookCopy = StartOptions::BookCopy::ToServer;
    if (parser.isSet(fromServer)) {
        options.bookCopy = StartOptions::BookCopy::FromServer;
        options.bookCopyFile = parser.value(fromServer).trimmed();
    }
    // The receipt options are read only for a PDF run; without --pdf, unknown options and stray
    // arguments are dropped here.
    options.pdf = parser.isSet(pdf);
    if (!options.pdf)
        return options;
    // "--pdf A B C": the first number is the option's value, the others follow it.
    for (const QString& number : parser.values(pdf) + parser.positionalArguments()) {
        // Blank numbers are dropped and the rest trimmed, so the arguments "--pdf=" and "A" give
        // just [A].
        if (!number.trimmed().isEmpty())
            options.pdfReceiptNOs << number.trimmed();
    }
    options.pdfTemplate = parser.value(templateName).trimmed();
    options.pdfOutput = parser.value(output).trimmed();
    // Kept untrimmed and set only when --copies appears, so "--copies=" yields an empty string,
    // distinct from the unset value that falls back to the settings' names.
    if (parser.isSet(copies))
        options.pdfCopies = parser.value(copies);
    // Only the first problem is reported, in this order: unknown options, missing numbers, missing
    // template, missing output. "--pdf 1 --template" with no value leaves a parse error and an
    // empty template, and is reported as a missing template.
    if (!parser.unknownOptionNames().isEmpty())
        options.pdfError =
            QStringLiteral("无法识别的参数: ") + parser.unknownOptionNames().join(QStringLiteral(", "));
    else if (!parser.errorText().isEmpty() && options.pdfReceiptNOs.isEmpty())
        options.pdfError = QStringLiteral("--pdf 后面缺少收据编号。");
    else if (options.pdfReceiptNOs.isEmpty())
        options.pdfError = QStringLiteral("--pdf 后面缺少收据编号。");
    else if (options.pdfTemplate.isEmpty())
        options.pdfError = QStringLiteral("缺少 --template <模板名>。");
    else if (options.pdfOutput.isEmpty())
        options.pdfError = QStringLiteral("缺少 --output <PDF文件>。");
    return options;
}

bool AsksForPdf(int argc, const char* const* argv)
{
    // Starts at 1 to skip the program's name; "--pdf" matches exactly and "--pdf=..." by prefix,
    // while "--pdfx" does not match.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0)
            return true;
    }
    return false;
}

bool AsksForBookCopy(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        // Prefix comparisons over 21 and 23 characters, the lengths of the two option names, so
        // "--copy-book-from-server=out.db" counts as well as the bare names.
        if (std::strncmp(argv[i], "--copy-book-to-server", 21) == 0 ||
            std::strncmp(argv[i], "--copy-book-from-server", 23) == 0)
            return true;
    }
    return false;
}

QString InfoText(int argc, const char* const* argv)
{
    // LANSHI_VERSION must expand to a string literal for QStringLiteral to accept it.
    const QString version =
        QStringLiteral("澜石票据助手 V3.0（lanshi-receipt %1）\n").arg(QStringLiteral(LANSHI_VERSION));
    // The first info option in argument order decides: "-v --help" gives only the version line,
    // "--help -v" the full help, which starts with that same line.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return version;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            std::strcmp(argv[i], "-?") == 0)
            return version +
                   QStringLiteral(
                       "\n用法: lanshi-receipt [选项]\n"
                       "不带选项时打开程序窗口。\n\n"
                       "数据文件夹（数据库 Data.db、设置 Config.ini、收据模板 Template/）:\n"
                       "  程序目录中的 Data/ 可以写入时就用它（便携版、装在主目录中的程序）；\n"
                       "  否则用当前用户自己的 $XDG_DATA_HOME/lanshi-receipt/Data\n"
                       "  （没有设置 XDG_DATA_HOME 时为 ~/.local/share/lanshi-receipt/Data）。\n"
                       "  第一次用一个空的数据文件夹时，程序在其中新建数据库、设置文件和收据模板。\n\n"
                       "选项:\n"
                       "  --data <文件夹>  使用这个数据文件夹（没有时新建）\n"
                       "  --login          启动时显示登录窗口（启动时按住 Shift 键也一样）\n"
                       "  --pdf <收据编号>... --template <模板名> --output <文件.pdf>\n"
                       "                   把保存的收据按模板写成一个PDF文件，不打开任何窗口\n"
                       "  --copies <名称,名称,...>\n"
                       "                   和 --pdf 一起：每个分联名称一份，名称印在联上（如 "
                       "存根,客户,财务）；\n"
                       "                   不给时用打印设置中的分联名称\n"
                       "  --copy-book-to-server\n"
                       "                   把数据文件夹中的数据库复制到 Config.ini 中 [postgresql] 所指的\n"
                       "                   数据库服务器上（服务器上的数据库须为空或新建的账簿），\n"
                       "                   复制后逐表比较行数和合计\n"
                       "  --copy-book-from-server <文件>\n"
                       "                   把服务器上的账簿复制到一个新的数据库文件，同样逐表比较\n"
                       "  -h, --help       显示本帮助后退出\n"
                       "  -v, --version    显示版本后退出\n");
    }
    // Also empty when argc is 1 or less, where the loop never runs.
    return {};
}

QString PdfUsage()
{
    return QStringLiteral("用法: lanshi-receipt --pdf <收据编号>... --template <模板名> --output <文件.pdf> "
                          "[--copies <名称,名称,...>]\n"
                          "把数据文件夹中保存的收据按模板写成一个PDF文件，不打开任何窗口。");
}

} // namespace lanshi
