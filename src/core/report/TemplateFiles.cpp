/*
 * Manages the receipt templates of one folder: each is a .fr3 file, and its name without the
 * extension is the template's name. CheckTemplateName vets every name the clerk gives before a
 * file is made, copied or renamed. Existing templates are reached only through
 * ExistingTemplateFile, which also refuses names that are not plain. NewTemplate builds a default
 * receipt in the report model from px, field, memo, band and kLineColumns, and CreateTemplateFile
 * hands it to report::SaveTemplate once the name and the paper pass.
 */
#include "core/report/TemplateFiles.h"

#include "core/report/TemplateFile.h"
#include "core/text/Blanks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace lanshi {

namespace {

// Appended to a template name to make its file name, and cut from file names when the folder is
// listed.
const QString kExtension = QStringLiteral(".fr3");

/// A name that stays inside the template folder.
bool isPlainName(const QString& name)
{
    // Refuses a name that is blank after trimming, that holds either path separator, or that is
    // exactly "." or "..".
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QLatin1String("..") && name != QLatin1String(".");
}

bool hasControlCharacter(const QString& name)
{
    // A name that is not valid UTF-16, such as one with a lone surrogate, counts as holding a
    // control character.
    if (!name.isValidUtf16())
        return true;
    // Walks code points rather than UTF-16 units, so a character outside the basic plane is
    // categorised as a whole.
    for (const char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// ---- the new template

using namespace report;

double px(double mm)
{
    // Millimetres to the report's unit through kPxPerMm, rounded to two decimal places.
    return std::round(mm * kPxPerMm * 100) / 100;
}

QString field(const char* dataSet, const char* column)
{
    // A data field reference in the template's expression syntax: field("frxDsDetail", "Num")
    // gives [frxDsDetail."Num"].
    return QStringLiteral("[%1.\"%2\"]").arg(QLatin1String(dataSet), QLatin1String(column));
}

// A single-line memo at the top of its band, vertically centred; the caller sets alignment, font,
// frame and format afterwards.
ReportObject memo(const QString& name, double leftMm, double widthMm, double heightMm, const QString& text)
{
    ReportObject o;
    o.kind = ObjectKind::Memo;
    o.name = name;
    o.geometry = QRectF(px(leftMm), 0, px(widthMm), px(heightMm));
    o.text = text;
    o.vAlign = VAlign::Center;
    o.wordWrap = false;
    return o;
}

// A band at the left edge with top 0; NewTemplate moves each band down once all of them are built.
ReportBand band(BandKind kind, const QString& name, double widthMm, double heightMm)
{
    ReportBand b;
    b.kind = kind;
    b.name = name;
    b.geometry = QRectF(0, 0, px(widthMm), px(heightMm));
    return b;
}

/// The columns of the ruled line: caption, field of frxDsDetail, share of the width, money or not.
struct LineColumn {
    const char16_t* caption;
    const char* field;
    // Fraction of the body width; the five shares add up to 1.00, so the columns fill the band
    // exactly.
    double share;
    // Money columns are right-aligned and formatted as numbers with two decimals.
    bool money;
};
// Table order is left-to-right order on the receipt; on A4 the body is 190 mm, giving columns of
// 76, 19, 22.8, 34.2 and 38 mm.
constexpr LineColumn kLineColumns[] = {
    {u"名称及规格", "Product", 0.40, false}, {u"单位", "ProUnit", 0.10, false},
    {u"数量", "Num", 0.12, false},           {u"单价", "Price", 0.18, true},
    {u"金额", "SubTotal", 0.20, true},
};

// Band heights of the new template in millimetres; each memo takes its band's full height.
constexpr double kTitleMm = 10;
constexpr double kLineMm = 7;
constexpr double kFooterMm = 8;

} // namespace

QStringList ListFiles(const QString& folder, bool cutExtension, const QString& extension)
{
    const QDir dir(folder);
    // An empty folder name is refused before QDir, which would otherwise take it as the current
    // directory.
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (QString name : entries) {
        if (!extension.isEmpty()) {
            // The match is case-sensitive, but the cut ignores case and takes the first
            // occurrence: "a.FR3b.fr3" is listed as "ab.fr3". With an empty extension nothing is
            // filtered or cut, whatever cutExtension says.
            if (!name.endsWith(extension, Qt::CaseSensitive))
                continue;
            if (cutExtension)
                name.remove(name.indexOf(extension, 0, Qt::CaseInsensitive), extension.size());
        }
        names << name;
    }
    return names;
}

QStringList ListTemplateNames(const QString& templateDir)
{
    return ListFiles(templateDir, true, kExtension);
}

QString TemplateFile(const QString& templateDir, const QString& templateName)
{
    // Joins without checking the name; callers touching an existing file go through
    // ExistingTemplateFile, and new names through CheckTemplateName.
    return QDir(templateDir).filePath(templateName + kExtension);
}

Result<QString> ExistingTemplateFile(const QString& templateDir, const QString& templateName)
{
    const QString file = TemplateFile(templateDir, templateName);
    // A name that is not plain gets the same message as a missing file, so the clerk only learns
    // that the template does not exist.
    if (!isPlainName(templateName) || !QFileInfo(file).isFile())
        return Failure::refused(QStringLiteral("收据模板不存在: ") + templateName);
    return file;
}

const QList<TemplatePaper>& TemplatePapers()
{
    // Built once, on the first call, and shared by every caller; the returned reference stays
    // valid.
    static const QList<TemplatePaper> papers{
        {QStringLiteral("三等分"), 218, 130},
        {QStringLiteral("二等分"), 210, 148.5},
        {QStringLiteral("A4"), 210, 297},
        {QStringLiteral("A5"), 148, 210},
    };
    return papers;
}

Status CheckTemplateName(const QString& templateDir, const QString& name, const QString& current)
{
    // The checks run in this order and the first refusal is returned, so a name with several
    // problems reports only the earliest.
    if (TrimBlanks(name).isEmpty())
        return Failure::refused(QStringLiteral("请填写模板名称。"));
    // Counts code points, so a character outside the basic plane counts as one towards the limit.
    if (name.toUcs4().size() > kMaxTemplateNameLength)
        return Failure::refused(QStringLiteral("模板名称不能超过 %1 个字符。").arg(kMaxTemplateNameLength));
    if (name.contains(u'/') || name.contains(u'\\'))
        return Failure::refused(QStringLiteral("模板名称不能包含 / 或 \\。"));
    if (hasControlCharacter(name))
        return Failure::refused(QStringLiteral("模板名称不能包含控制字符。"));
    // Comes after the emptiness check, so a name made only of blanks has already been refused as
    // empty.
    if (TrimBlanks(name) != name)
        return Failure::refused(QStringLiteral("模板名称的开头和结尾不能是空格。"));
    // The list cuts the first ".fr3" from a file name: a name holding one would be listed as another.
    if (name.contains(kExtension, Qt::CaseInsensitive))
        return Failure::refused(QStringLiteral("模板名称不能包含“%1”。").arg(kExtension));
    // Any letter case: the clerk cannot tell them apart in the list, and a folder on a disk that
    // ignores letter case would hold only one of them.
    const QString wanted = name + kExtension;
    // Compared exactly, so renaming "abc" to "ABC" does not clash with abc.fr3 itself, while a
    // second file ABC.fr3 would.
    const QString own = current.isEmpty() ? QString() : current + kExtension;
    // All files are listed, not only .fr3 ones, and none is cut; the message shows the clashing
    // file's own spelling with the extension's length chopped off.
    for (const QString& file : ListFiles(templateDir, false, QString())) {
        if (file != own && file.compare(wanted, Qt::CaseInsensitive) == 0)
            return Failure::refused(QStringLiteral("模板名称已存在: ") + file.chopped(kExtension.size()));
    }
    return {};
}

QString FreeTemplateName(const QString& templateDir, const QString& base)
{
    QString clean;
    // Cleans code point by code point, dropping path separators and anything hasControlCharacter
    // flags.
    for (const char32_t c : base.toStdU32String()) {
        const QString letter = QString::fromUcs4(&c, 1);
        if (c != u'/' && c != u'\\' && !hasControlCharacter(letter))
            clean += letter;
    }
    // Repeated because one removal can join a new occurrence: "a.f.fr3r3" becomes "a.fr3", then
    // "a".
    while (clean.contains(kExtension, Qt::CaseInsensitive))
        clean.remove(kExtension, Qt::CaseInsensitive);
    clean = TrimBlanks(clean);
    if (clean.isEmpty())
        clean = QStringLiteral("新模板");
    // Kept as code points so the cut below never splits a surrogate pair.
    const std::u32string letters = clean.toStdU32String();
    constexpr int kTries = 1000;
    // The first try is the bare name, then "2", "3" and so on. The head is cut to leave room for
    // the digits (57 code points before "100") and trimmed again, since a cut can end in a blank.
    // If all 1000 candidates are taken, the result is empty.
    for (int n = 1; n <= kTries; ++n) {
        const QString number = n == 1 ? QString() : QString::number(n);
        const QString head =
            QString::fromStdU32String(letters.substr(0, size_t(kMaxTemplateNameLength - number.size())));
        const QString candidate = TrimBlanks(head) + number;
        if (CheckTemplateName(templateDir, candidate).ok())
            return candidate;
    }
    return {};
}

ReportTemplate NewTemplate(double widthMm, double heightMm)
{
    ReportTemplate t;
    // The fixed attributes and the Datasets list name the three data sets that the template's
    // fields read.
    t.otherAttributes = {{QStringLiteral("Version"), QStringLiteral("4.0")},
                         {QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript")}};
    XmlNode datasets{QStringLiteral("Datasets"), {}, {}, {}};
    for (const char* dataSet : {"frxDsMain", "frxDsDetail", "frxDsSetting"}) {
        const QString name = QLatin1String(dataSet);
        datasets.children.push_back(XmlNode{
            QStringLiteral("item"), {{QStringLiteral("DataSet"), name}, {QStringLiteral("DataSetName"), name}}, {}, {}});
    }
    t.otherElements = {datasets};

    ReportPage page;
    page.name = QStringLiteral("Page1");
    page.paperWidth = widthMm;
    page.paperHeight = heightMm;
    // The paper numbers of the printer drivers: 9 A4, 11 A5, 256 a size of its own.
    page.paperSize = widthMm == 210 && heightMm == 297 ? 9 : widthMm == 148 && heightMm == 210 ? 11 : 256;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = kNewTemplateMarginMm;
    // Body width between the side margins: 210 mm paper gives 190 mm.
    const double body = widthMm - 2 * kNewTemplateMarginMm;

    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), body, kTitleMm);
    ReportObject heading =
        memo(QStringLiteral("MemoTitle"), 0, body, kTitleMm, field("frxDsSetting", "ReceiptTitle"));
    heading.hAlign = HAlign::Center;
    heading.font.height = -21;
    heading.font.style = FontBold;
    title.objects = {heading};

    // Captions over the lines, again on every page the lines run on to.
    ReportBand header = band(BandKind::Header, QStringLiteral("Header1"), body, kLineMm);
    header.reprintOnNewPage = true;
    ReportBand lines = band(BandKind::MasterData, QStringLiteral("MasterData1"), body, kLineMm);
    lines.dataSetName = QStringLiteral("frxDsDetail");
    // A column's caption and value get the same left edge and width, so header cells and data
    // cells line up.
    double left = 0;
    for (const LineColumn& c : kLineColumns) {
        const double width = body * c.share;
        ReportObject caption = memo(QStringLiteral("MemoHead%1").arg(c.field), left, width, kLineMm,
                                    QString::fromUtf16(c.caption));
        caption.hAlign = HAlign::Center;
        caption.font.style = FontBold;
        caption.frame.sides = FrameAll;
        header.objects.append(caption);
        ReportObject value = memo(QStringLiteral("Memo%1").arg(c.field), left, width, kLineMm,
                                  field("frxDsDetail", c.field));
        value.frame.sides = FrameAll;
        if (c.money) {
            value.hAlign = HAlign::Right;
            value.formatKind = FormatKind::Numeric;
            value.formatStr = QStringLiteral("%2.2n");
        }
        lines.objects.append(value);
        left += width;
    }

    ReportBand footer = band(BandKind::Footer, QStringLiteral("Footer1"), body, kFooterMm);
    // The capitals take 65% of the width and the figures the rest: 123.5 and 66.5 mm on a 190 mm
    // body.
    const double capitalsWidth = body * 0.65;
    footer.objects = {memo(QStringLiteral("MemoTotalBig"), 0, capitalsWidth, kFooterMm,
                           QStringLiteral("合计人民币（大写）：") + field("frxDsMain", "TotalMoneyBig")),
                      memo(QStringLiteral("MemoTotal"), capitalsWidth, body - capitalsWidth, kFooterMm,
                           QStringLiteral("￥") + field("frxDsMain", "TotalMoney"))};
    // Index 1 is MemoTotal, the figures.
    footer.objects[1].hAlign = HAlign::Right;
    footer.objects[1].formatKind = FormatKind::Numeric;
    footer.objects[1].formatStr = QStringLiteral("%2.2n");

    page.bands = {title, header, lines, footer};
    // Where the designer shows them: one band below the other.
    double top = 0;
    for (ReportBand& b : page.bands) {
        b.geometry.moveTop(top);
        // Each band starts 6 mm below the bottom of the one before.
        top += b.geometry.height() + px(6);
    }
    t.pages = {page};
    return t;
}

Status CreateTemplateFile(const QString& templateDir, const QString& name, double widthMm, double heightMm)
{
    // The name is checked before the folder is made, so a refused name creates no folder; when the
    // folder is missing, the clash check lists nothing.
    if (const Status checked = CheckTemplateName(templateDir, name); !checked)
        return checked;
    // Both sides are checked inclusively against kMinTemplatePaperMm and kMaxTemplatePaperMm.
    const auto inRange = [](double mm) { return mm >= kMinTemplatePaperMm && mm <= kMaxTemplatePaperMm; };
    if (!inRange(widthMm) || !inRange(heightMm)) {
        return Failure::refused(QStringLiteral("纸张的宽度和高度须在 %1 到 %2 毫米之间。")
                                    .arg(kMinTemplatePaperMm)
                                    .arg(kMaxTemplatePaperMm));
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(templateDir))
        return Failure::file(QStringLiteral("模板目录无法创建: ") + QDir::toNativeSeparators(templateDir));
    return report::SaveTemplate(NewTemplate(widthMm, heightMm), TemplateFile(templateDir, name));
}

Status CopyTemplateFile(const QString& templateDir, const QString& from, const QString& to)
{
    // The source is resolved before the new name is checked, so a missing source is the error
    // reported first.
    const Result<QString> source = ExistingTemplateFile(templateDir, from);
    if (!source)
        return source.failure();
    if (const Status checked = CheckTemplateName(templateDir, to); !checked)
        return checked;
    // QFile::copy writes a temporary file beside the target and renames it when complete.
    QFile file(source.value());
    if (!file.copy(TemplateFile(templateDir, to)))
        return Failure::file(QStringLiteral("收据模板无法复制: %1（%2）").arg(from, file.errorString()));
    return {};
}

Status RenameTemplateFile(const QString& templateDir, const QString& from, const QString& to)
{
    const Result<QString> source = ExistingTemplateFile(templateDir, from);
    if (!source)
        return source.failure();
    // The source's own name is passed as current, so a change of letter case alone passes the
    // clash check; an identical name succeeds without touching the file.
    if (const Status checked = CheckTemplateName(templateDir, to, from); !checked)
        return checked;
    if (to == from)
        return {};
    QFile file(source.value());
    if (!file.rename(TemplateFile(templateDir, to)))
        return Failure::file(QStringLiteral("收据模板无法重命名: %1（%2）").arg(from, file.errorString()));
    return {};
}

Status DeleteTemplateFile(const QString& templateDir, const QString& name)
{
    const Result<QString> source = ExistingTemplateFile(templateDir, name);
    if (!source)
        return source.failure();
    // Only a template that ExistingTemplateFile resolves is removed.
    QFile file(source.value());
    if (!file.remove())
        return Failure::file(QStringLiteral("收据模板无法删除: %1（%2）").arg(name, file.errorString()));
    return {};
}

} // namespace lanshi
