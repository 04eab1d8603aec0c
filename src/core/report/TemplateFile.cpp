#include "core/report/TemplateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace lanshi::report {

namespace {

// Limits that keep a hostile or broken file from exhausting the machine.
constexpr int kMaxDepth = 64;
constexpr int kMaxElements = 200000;
constexpr double kMaxPaperMm = 5000;
constexpr double kMaxCoordinatePx = 100000;
constexpr int kMaxPadRows = 1000;
constexpr int kMaxRowCount = 10000;
constexpr int kMaxCopies = 1000;
constexpr int kMaxFontHeight = 2000;

const QString kRoot = QStringLiteral("TfrxReport");
const QString kPage = QStringLiteral("TfrxReportPage");

QString cannotOpen(const QString& name, const QString& reason)
{
    return QStringLiteral("收据模板无法打开: %1（%2）").arg(name, reason);
}

/// Whether a name read as an element's or attribute's name is one: Qt's reader lets control
/// characters through in names, and a template holding one would be saved as a file that no
/// longer opens.
bool isXmlName(QStringView name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) || c.isSpace())
            return false;
    }
    return !name.isEmpty();
}

QString invalidXml(const QXmlStreamReader& xml)
{
    return QStringLiteral("不是有效的 XML 文件，第 %1 行第 %2 列有误").arg(xml.lineNumber()).arg(xml.columnNumber());
}

/// Builds the element tree of the file, refusing what is not well-formed XML.
struct TreeBuilder {
    QString error;
    int elements = 0;

    std::optional<XmlNode> read(const QByteArray& bytes)
    {
        QXmlStreamReader xml(bytes);
        std::optional<XmlNode> root;
        QList<XmlNode> stack;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (stack.size() >= kMaxDepth) {
                    error = QStringLiteral("元素嵌套超过 %1 层").arg(kMaxDepth);
                    return std::nullopt;
                }
                if (++elements > kMaxElements) {
                    error = QStringLiteral("元素超过 %1 个").arg(kMaxElements);
                    return std::nullopt;
                }
                XmlNode node;
                node.name = xml.name().toString();
                bool namesValid = isXmlName(xml.qualifiedName());
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    namesValid = namesValid && isXmlName(a.qualifiedName());
                    node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
                }
                if (!namesValid) {
                    error = invalidXml(xml);
                    return std::nullopt;
                }
                stack.append(std::move(node));
            } else if (token == QXmlStreamReader::EndElement) {
                XmlNode node = stack.takeLast();
                if (stack.isEmpty())
                    root = std::move(node);
                else
                    stack.last().children.push_back(std::move(node));
            } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace() && !stack.isEmpty()) {
                stack.last().text += xml.text();
            }
        }
        if (xml.hasError()) {
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                error = bytes.trimmed().isEmpty()
                            ? QStringLiteral("文件是空的")
                            : QStringLiteral("文件不完整，在第 %1 行中断").arg(xml.lineNumber());
            else
                error = invalidXml(xml);
            return std::nullopt;
        }
        if (!root)
            error = QStringLiteral("文件是空的");
        return root;
    }
};

/// Reads typed attributes of one element; what is not taken stays for write-back.
class Attributes final {
public:
    Attributes(const XmlNode& node, QString* error)
        : m_node(node), m_used(node.attributes.size()), m_error(error)
    {
    }

    std::optional<QString> take(const QString& name)
    {
        for (int i = 0; i < m_node.attributes.size(); ++i) {
            if (!m_used[i] && m_node.attributes[i].first.compare(name, Qt::CaseInsensitive) == 0) {
                m_used[i] = true;
                return m_node.attributes[i].second;
            }
        }
        return std::nullopt;
    }

    bool has(const QString& name) const
    {
        for (const XmlAttribute& a : m_node.attributes)
            if (a.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    void text(const QString& name, QString& out)
    {
        if (auto v = take(name))
            out = *v;
    }

    /// A number with a decimal point or a decimal comma.
    void number(const QString& name, double& out, double limit)
    {
        const auto v = take(name);
        if (!v)
            return;
        QString s = v->trimmed();
        if (!s.contains('.'))
            s.replace(',', '.');
        bool ok = false;
        const double d = QLocale::c().toDouble(s, &ok);
        if (!ok || !std::isfinite(d) || std::abs(d) > limit) {
            fail(name, *v);
            return;
        }
        out = d;
    }

    template <typename Int> void integer(const QString& name, Int& out, qint64 low, qint64 high)
    {
        const auto v = take(name);
        if (!v)
            return;
        double d = 0;
        QString s = v->trimmed();
        if (!s.contains('.'))
            s.replace(',', '.');
        bool ok = false;
        d = QLocale::c().toDouble(s, &ok);
        if (!ok || !std::isfinite(d) || d != std::floor(d) || d < double(low) || d > double(high)) {
            fail(name, *v);
            return;
        }
        out = Int(d);
    }

    void boolean(const QString& name, bool& out)
    {
        for (int i = 0; i < m_node.attributes.size(); ++i) {
            if (m_used[i] || m_node.attributes[i].first.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QString v = m_node.attributes[i].second.trimmed();
            if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                out = true;
                m_used[i] = true;
            } else if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                out = false;
                m_used[i] = true;
            }
            return;
        }
    }

    /// Takes the attribute when its value is one of the names; an unknown value stays unread.
    template <typename E> void choice(const QString& name, E& out, const QList<std::pair<QString, E>>& names)
    {
        for (int i = 0; i < m_node.attributes.size(); ++i) {
            if (m_used[i] || m_node.attributes[i].first.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            for (const auto& [text, value] : names) {
                if (m_node.attributes[i].second.trimmed().compare(text, Qt::CaseInsensitive) == 0) {
                    out = value;
                    m_used[i] = true;
                }
            }
            return;
        }
    }

    QList<XmlAttribute> rest() const
    {
        QList<XmlAttribute> out;
        for (int i = 0; i < m_node.attributes.size(); ++i)
            if (!m_used[i])
                out.append(m_node.attributes[i]);
        return out;
    }

    /// Marks an attribute read without using its value.
    void consume(int index) { m_used[index] = true; }
    const XmlNode& node() const { return m_node; }

private:
    void fail(const QString& name, const QString& value)
    {
        if (m_error->isEmpty())
            *m_error = QStringLiteral("%1 “%2” 的属性 %3 的值 “%4” 不可用")
                           .arg(Quoted(m_node.name), Quoted(nameOf()), name, Quoted(value));
    }
    QString nameOf() const
    {
        for (const XmlAttribute& a : m_node.attributes)
            if (a.first == QLatin1String("Name"))
                return a.second;
        return QString();
    }

    const XmlNode& m_node;
    QList<bool> m_used;
    QString* m_error;
};

const QList<std::pair<QString, HAlign>> kHAligns{{"haLeft", HAlign::Left},
                                                 {"haCenter", HAlign::Center},
                                                 {"haRight", HAlign::Right},
                                                 {"haBlock", HAlign::Block}};
const QList<std::pair<QString, VAlign>> kVAligns{
    {"vaTop", VAlign::Top}, {"vaCenter", VAlign::Center}, {"vaBottom", VAlign::Bottom}};
const QList<std::pair<QString, LineStyle>> kLineStyles{
    {"fsSolid", LineStyle::Solid}, {"fsDash", LineStyle::Dash}, {"fsDot", LineStyle::Dot}};
const QList<std::pair<QString, ShapeKind>> kShapes{{"skRectangle", ShapeKind::Rectangle},
                                                   {"skRoundRectangle", ShapeKind::RoundRectangle},
                                                   {"skEllipse", ShapeKind::Ellipse}};
const QList<std::pair<QString, FormatKind>> kFormatKinds{
    {"fkText", FormatKind::Text}, {"fkNumeric", FormatKind::Numeric}, {"fkDateTime", FormatKind::DateTime}};

const QHash<QString, BandKind>& bandKinds()
{
    static const QHash<QString, BandKind> kinds{
        {"TfrxReportTitle", BandKind::ReportTitle}, {"TfrxPageHeader", BandKind::PageHeader},
        {"TfrxHeader", BandKind::Header},           {"TfrxMasterData", BandKind::MasterData},
        {"TfrxFooter", BandKind::Footer},           {"TfrxReportSummary", BandKind::ReportSummary},
        {"TfrxPageFooter", BandKind::PageFooter}};
    return kinds;
}

const QHash<QString, ObjectKind>& objectKinds()
{
    static const QHash<QString, ObjectKind> kinds{{"TfrxMemoView", ObjectKind::Memo},
                                                  {"TfrxPictureView", ObjectKind::Picture},
                                                  {"TfrxLineView", ObjectKind::Line},
                                                  {"TfrxShapeView", ObjectKind::Shape}};
    return kinds;
}

QString elementName(ObjectKind kind)
{
    return objectKinds().key(kind);
}

/// The image inside Picture.PropData: found by its signature, whatever header precedes it.
QByteArray imageInPropData(const QString& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    static const QList<QByteArray> signatures{QByteArray("\x89PNG\r\n\x1a\n", 8),
                                              QByteArray("\xFF\xD8\xFF", 3), QByteArray("GIF8"),
                                              QByteArray("BM")};
    qsizetype best = -1;
    for (const QByteArray& s : signatures) {
        const qsizetype at = bytes.indexOf(s);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best < 0 ? QByteArray() : bytes.mid(best);
}

void readFrame(Attributes& a, FrameSpec& frame)
{
    a.integer("Frame.Typ", frame.sides, 0, 15);
    a.number("Frame.Width", frame.width, 1000);
    a.integer("Frame.Color", frame.color, -qint64(0x7FFFFFFF) - 1, 0x7FFFFFFF);
    a.choice("Frame.Style", frame.style, kLineStyles);
}

void readGeometry(Attributes& a, QRectF& r)
{
    double left = 0, top = 0, width = 0, height = 0;
    a.number("Left", left, kMaxCoordinatePx);
    a.number("Top", top, kMaxCoordinatePx);
    a.number("Width", width, kMaxCoordinatePx);
    a.number("Height", height, kMaxCoordinatePx);
    r = QRectF(left, top, width, height);
}

ReportObject readObject(const XmlNode& node, QString* error)
{
    ReportObject o;
    const auto kind = objectKinds().constFind(node.name);
    if (kind == objectKinds().constEnd()) {
        o.kind = ObjectKind::Unknown;
        o.raw = node;
        for (const XmlAttribute& a : node.attributes)
            if (a.first == QLatin1String("Name"))
                o.name = a.second;
        return o;
    }
    o.kind = *kind;
    Attributes a(node, error);
    a.text("Name", o.name);
    readGeometry(a, o.geometry);
    a.boolean("Visible", o.visible);
    readFrame(a, o.frame);
    a.integer("Color", o.fillColor, -qint64(0x7FFFFFFF) - 1, 0x7FFFFFFF);
    switch (o.kind) {
    case ObjectKind::Memo: {
        if (a.has("Memo.UTF8W")) {
            o.text = *a.take("Memo.UTF8W");
            o.textAttribute = TextAttribute::MemoUtf8W;
        } else if (a.has("Text")) {
            o.text = *a.take("Text");
            o.textAttribute = TextAttribute::Text;
        } else if (a.has("Memo.UTF8")) {
            // each character's code is one byte of UTF-8
            o.text = QString::fromUtf8(a.take("Memo.UTF8")->toLatin1());
            o.textAttribute = TextAttribute::MemoUtf8;
        }
        a.text("Font.Name", o.font.name);
        a.integer("Font.Height", o.font.height, -kMaxFontHeight, kMaxFontHeight);
        a.integer("Font.Style", o.font.style, 0, 15);
        a.integer("Font.Color", o.font.color, -qint64(0x7FFFFFFF) - 1, 0x7FFFFFFF);
        a.choice("HAlign", o.hAlign, kHAligns);
        a.choice("VAlign", o.vAlign, kVAligns);
        a.boolean("WordWrap", o.wordWrap);
        a.integer("Rotation", o.rotation, -360, 360);
        a.number("GapX", o.gapX, 1000);
        a.number("GapY", o.gapY, 1000);
        if (a.has("DataSetName"))
            a.text("DataSetName", o.dataSet);
        else
            a.text("DataSet", o.dataSet);
        a.text("DataField", o.dataField);
        a.choice("DisplayFormat.Kind", o.formatKind, kFormatKinds);
        a.text("DisplayFormat.FormatStr", o.formatStr);
        break;
    }
    case ObjectKind::Picture: {
        for (int i = 0; i < node.attributes.size(); ++i) {
            if (node.attributes[i].first == QLatin1String("Picture.PropData")) {
                o.picture = imageInPropData(node.attributes[i].second);
                if (!o.picture.isEmpty())
                    a.consume(i);
            }
        }
        a.boolean("Stretched", o.stretched);
        a.boolean("KeepAspectRatio", o.keepAspectRatio);
        a.boolean("Center", o.center);
        break;
    }
    case ObjectKind::Line:
        a.boolean("Diagonal", o.diagonal);
        break;
    case ObjectKind::Shape:
        a.choice("Shape", o.shape, kShapes);
        break;
    case ObjectKind::Unknown:
        break;
    }
    o.otherAttributes = a.rest();
    o.children = node.children;
    return o;
}

ReportBand readBand(const XmlNode& node, QString* error)
{
    ReportBand b;
    const auto kind = bandKinds().constFind(node.name);
    if (kind == bandKinds().constEnd()) {
        b.kind = BandKind::Unknown;
        b.raw = node;
        return b;
    }
    b.kind = *kind;
    Attributes a(node, error);
    a.text("Name", b.name);
    readGeometry(a, b.geometry);
    if (b.geometry.height() < 0 && error->isEmpty())
        *error = QStringLiteral("带区 “%1” 的高度为负数").arg(Quoted(b.name));
    if (a.has("DataSetName"))
        a.text("DataSetName", b.dataSetName);
    else
        a.text("DataSet", b.dataSetName);
    a.integer("RowCount", b.rowCount, 0, std::numeric_limits<int>::max());
    a.integer("PadRows", b.padRows, 0, std::numeric_limits<int>::max());
    a.boolean("ReprintOnNewPage", b.reprintOnNewPage);
    if (error->isEmpty() && b.padRows > kMaxPadRows)
        *error = QStringLiteral("带区 “%1” 的固定行数 %2 超过上限 %3")
                     .arg(Quoted(b.name))
                     .arg(b.padRows)
                     .arg(kMaxPadRows);
    if (error->isEmpty() && b.rowCount > kMaxRowCount)
        *error = QStringLiteral("带区 “%1” 的行数 %2 超过上限 %3")
                     .arg(Quoted(b.name))
                     .arg(b.rowCount)
                     .arg(kMaxRowCount);
    b.otherAttributes = a.rest();
    for (const XmlNode& child : node.children)
        b.objects.append(readObject(child, error));
    return b;
}

QString pageSizeProblem(const ReportPage& p)
{
    const QSizeF size = p.pageSizeMm();
    if (p.paperWidth < 10 || p.paperHeight < 10)
        return QStringLiteral("页面 “%1” 的纸张大小 %2 × %3 毫米不可用")
            .arg(Quoted(p.name))
            .arg(p.paperWidth)
            .arg(p.paperHeight);
    if (p.leftMargin < 0 || p.rightMargin < 0 || p.topMargin < 0 || p.bottomMargin < 0 ||
        p.leftMargin + p.rightMargin >= size.width() - 1 || p.topMargin + p.bottomMargin >= size.height() - 1)
        return QStringLiteral("页面 “%1” 的页边距不留可打印的地方").arg(Quoted(p.name));
    return QString();
}

QString bandFitProblem(const ReportPage& p, const ReportBand& b)
{
    const QSizeF size = p.pageSizeMm();
    const double bodyPx = (size.height() - p.topMargin - p.bottomMargin) * kPxPerMm;
    if (b.kind != BandKind::Unknown && b.geometry.height() > bodyPx + 0.5)
        return QStringLiteral("带区 “%1” 高 %2 毫米，超过页面可打印的高度 %3 毫米")
            .arg(Quoted(b.name))
            .arg(b.geometry.height() / kPxPerMm, 0, 'f', 1)
            .arg(bodyPx / kPxPerMm, 0, 'f', 1);
    return QString();
}

ReportPage readPage(const XmlNode& node, QString* error)
{
    ReportPage p;
    Attributes a(node, error);
    a.text("Name", p.name);
    a.number("PaperWidth", p.paperWidth, kMaxPaperMm);
    a.number("PaperHeight", p.paperHeight, kMaxPaperMm);
    a.integer("PaperSize", p.paperSize, 0, 100000);
    const QList<std::pair<QString, bool>> orientations{{"poPortrait", false}, {"poLandscape", true}};
    a.choice("Orientation", p.landscape, orientations);
    a.number("LeftMargin", p.leftMargin, kMaxPaperMm);
    a.number("RightMargin", p.rightMargin, kMaxPaperMm);
    a.number("TopMargin", p.topMargin, kMaxPaperMm);
    a.number("BottomMargin", p.bottomMargin, kMaxPaperMm);
    p.otherAttributes = a.rest();
    if (!error->isEmpty())
        return p;
    *error = pageSizeProblem(p);
    if (!error->isEmpty())
        return p;
    for (const XmlNode& child : node.children) {
        p.bands.append(readBand(child, error));
        if (error->isEmpty())
            *error = bandFitProblem(p, p.bands.last());
        if (!error->isEmpty())
            break;
    }
    return p;
}

// ---- writing

QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

/// Writes the attributes of one element. An attribute the engine writes itself is written once:
/// a kept attribute of the same name (a second spelling of it in the file, or a value the engine
/// could not read) is left out, so that the saved file is well-formed XML and opens again.
class ElementWriter final {
public:
    explicit ElementWriter(QXmlStreamWriter& xml) : m_xml(xml) {}
    void text(const QString& name, const QString& v, const QString& def = QString())
    {
        if (v != def)
            put(name, v);
    }
    void always(const QString& name, const QString& v) { put(name, v); }
    void num(const QString& name, double v, double def)
    {
        if (v != def)
            put(name, number(v));
    }
    void boolean(const QString& name, bool v, bool def)
    {
        if (v != def)
            put(name, v ? QStringLiteral("True") : QStringLiteral("False"));
    }
    template <typename E>
    void choice(const QString& name, E v, E def, const QList<std::pair<QString, E>>& names)
    {
        if (v == def)
            return;
        for (const auto& [text, value] : names)
            if (value == v)
                put(name, text);
    }
    void geometry(const QRectF& r)
    {
        always("Left", number(r.left()));
        always("Top", number(r.top()));
        always("Width", number(r.width()));
        always("Height", number(r.height()));
    }
    void others(const QList<XmlAttribute>& attributes)
    {
        for (const XmlAttribute& a : attributes)
            put(a.first, a.second);
    }

private:
    void put(const QString& name, const QString& value)
    {
        if (m_written.contains(name))
            return;
        m_written.insert(name);
        m_xml.writeAttribute(name, value);
    }

    QXmlStreamWriter& m_xml;
    QSet<QString> m_written;
};

void writeNode(QXmlStreamWriter& xml, const XmlNode& node)
{
    xml.writeStartElement(node.name);
    for (const XmlAttribute& a : node.attributes)
        xml.writeAttribute(a.first, a.second);
    if (!node.text.isEmpty())
        xml.writeCharacters(node.text);
    for (const XmlNode& child : node.children)
        writeNode(xml, child);
    xml.writeEndElement();
}

void writeFrame(ElementWriter& w, const FrameSpec& f)
{
    const FrameSpec d;
    w.num("Frame.Typ", f.sides, d.sides);
    w.num("Frame.Width", f.width, d.width);
    w.num("Frame.Color", double(f.color), double(d.color));
    w.choice("Frame.Style", f.style, d.style, kLineStyles);
}

void writeObject(QXmlStreamWriter& xml, const ReportObject& o)
{
    if (o.kind == ObjectKind::Unknown) {
        writeNode(xml, o.raw);
        return;
    }
    const ReportObject d;
    xml.writeStartElement(elementName(o.kind));
    ElementWriter w(xml);
    w.always("Name", o.name);
    w.geometry(o.geometry);
    w.boolean("Visible", o.visible, true);
    writeFrame(w, o.frame);
    w.num("Color", double(o.fillColor), double(d.fillColor));
    switch (o.kind) {
    case ObjectKind::Memo:
        w.always("Font.Name", o.font.name);
        w.num("Font.Height", o.font.height, d.font.height);
        w.num("Font.Style", o.font.style, d.font.style);
        w.num("Font.Color", double(o.font.color), double(d.font.color));
        w.choice("HAlign", o.hAlign, d.hAlign, kHAligns);
        w.choice("VAlign", o.vAlign, d.vAlign, kVAligns);
        w.boolean("WordWrap", o.wordWrap, d.wordWrap);
        w.num("Rotation", o.rotation, d.rotation);
        w.num("GapX", o.gapX, d.gapX);
        w.num("GapY", o.gapY, d.gapY);
        w.text("DataSetName", o.dataSet);
        w.text("DataField", o.dataField);
        w.choice("DisplayFormat.Kind", o.formatKind, d.formatKind, kFormatKinds);
        w.text("DisplayFormat.FormatStr", o.formatStr);
        switch (o.textAttribute) {
        case TextAttribute::Text:
            w.always("Text", o.text);
            break;
        case TextAttribute::MemoUtf8W:
            w.always("Memo.UTF8W", o.text);
            break;
        case TextAttribute::MemoUtf8:
            w.always("Memo.UTF8", QString::fromLatin1(o.text.toUtf8()));
            break;
        }
        break;
    case ObjectKind::Picture:
        w.boolean("Stretched", o.stretched, d.stretched);
        w.boolean("KeepAspectRatio", o.keepAspectRatio, d.keepAspectRatio);
        w.boolean("Center", o.center, d.center);
        if (!o.picture.isEmpty())
            w.always("Picture.PropData", QString::fromLatin1(o.picture.toHex().toUpper()));
        break;
    case ObjectKind::Line:
        w.boolean("Diagonal", o.diagonal, d.diagonal);
        break;
    case ObjectKind::Shape:
        w.choice("Shape", o.shape, d.shape, kShapes);
        break;
    case ObjectKind::Unknown:
        break;
    }
    w.others(o.otherAttributes);
    for (const XmlNode& child : o.children)
        writeNode(xml, child);
    xml.writeEndElement();
}

void writeBand(QXmlStreamWriter& xml, const ReportBand& b)
{
    if (b.kind == BandKind::Unknown) {
        writeNode(xml, b.raw);
        return;
    }
    xml.writeStartElement(bandKinds().key(b.kind));
    ElementWriter w(xml);
    w.always("Name", b.name);
    w.geometry(b.geometry);
    w.text("DataSetName", b.dataSetName);
    w.num("RowCount", b.rowCount, 0);
    w.num("PadRows", b.padRows, 0);
    w.boolean("ReprintOnNewPage", b.reprintOnNewPage, false);
    w.others(b.otherAttributes);
    for (const ReportObject& o : b.objects)
        writeObject(xml, o);
    xml.writeEndElement();
}

void writePage(QXmlStreamWriter& xml, const ReportPage& p)
{
    xml.writeStartElement(kPage);
    ElementWriter w(xml);
    w.always("Name", p.name);
    w.always("PaperWidth", number(p.paperWidth));
    w.always("PaperHeight", number(p.paperHeight));
    w.always("PaperSize", QString::number(p.paperSize));
    w.always("Orientation", p.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    w.always("LeftMargin", number(p.leftMargin));
    w.always("RightMargin", number(p.rightMargin));
    w.always("TopMargin", number(p.topMargin));
    w.always("BottomMargin", number(p.bottomMargin));
    w.others(p.otherAttributes);
    for (const ReportBand& b : p.bands)
        writeBand(xml, b);
    xml.writeEndElement();
}

} // namespace

QString PageProblem(const ReportPage& page)
{
    QString problem = pageSizeProblem(page);
    for (qsizetype i = 0; problem.isEmpty() && i < page.bands.size(); ++i)
        problem = bandFitProblem(page, page.bands[i]);
    return problem;
}

Result<ReportTemplate> ReadTemplate(const QByteArray& bytes, const QString& name)
{
    if (bytes.size() > kMaxTemplateBytes)
        return ReportError(cannotOpen(name, QStringLiteral("文件大于 %1 MB").arg(kMaxTemplateBytes >> 20)));
    TreeBuilder builder;
    const std::optional<XmlNode> root = builder.read(bytes);
    if (!root)
        return ReportError(cannotOpen(name, builder.error));
    if (root->name != kRoot)
        return ReportError(cannotOpen(
            name, QStringLiteral("这不是收据模板：根元素是 %1，不是 %2").arg(Quoted(root->name), kRoot)));

    QString error;
    ReportTemplate report;
    Attributes a(*root, &error);
    a.integer("PrintOptions.Copies", report.copies, 0, kMaxCopies);
    report.otherAttributes = a.rest();
    for (const XmlNode& child : root->children) {
        if (child.name == kPage)
            report.pages.append(readPage(child, &error));
        else
            report.otherElements.append(child);
        if (!error.isEmpty())
            return ReportError(cannotOpen(name, error));
    }
    if (!error.isEmpty())
        return ReportError(cannotOpen(name, error));
    if (report.pages.isEmpty())
        return ReportError(cannotOpen(name, QStringLiteral("模板中没有报表页（%1）").arg(kPage)));
    return report;
}

Result<ReportTemplate> LoadTemplate(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists())
        return ReportError(cannotOpen(name, QStringLiteral("文件不存在")));
    if (!file.open(QIODevice::ReadOnly))
        return ReportError(cannotOpen(name, QStringLiteral("文件无法读取：%1").arg(file.errorString())));
    if (file.size() > kMaxTemplateBytes)
        return ReportError(cannotOpen(name, QStringLiteral("文件大于 %1 MB").arg(kMaxTemplateBytes >> 20)));
    return ReadTemplate(file.readAll(), name);
}

QByteArray WriteTemplate(const ReportTemplate& report)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    ElementWriter root(xml);
    root.always("PrintOptions.Copies", QString::number(report.copies));
    root.others(report.otherAttributes);
    for (const XmlNode& node : report.otherElements)
        writeNode(xml, node);
    for (const ReportPage& page : report.pages)
        writePage(xml, page);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

Status SaveTemplate(const ReportTemplate& report, const QString& path)
{
    QSaveFile file(path);
    // Unbuffered: a write that fails (a full disk) fails here and makes commit() fail; written
    // from a buffer by commit(), it would fail unseen and the cut-short copy replace the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return ReportError(
            QStringLiteral("收据模板无法保存: %1（%2）").arg(QFileInfo(path).fileName(), file.errorString()));
    file.write(WriteTemplate(report));
    if (!file.commit())
        return ReportError(
            QStringLiteral("收据模板无法保存: %1（%2）").arg(QFileInfo(path).fileName(), file.errorString()));
    return {};
}

} // namespace lanshi::report
