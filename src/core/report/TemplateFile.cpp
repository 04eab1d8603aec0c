#include "core/report/TemplateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace lanshi::report {

/// The bytes of a template file as read, and how it writes what it holds: what the writer gives
/// to values and elements it writes anew in that file.
struct SourceFile {
    QByteArray bytes;
    QByteArray newline = "\n";
    QByteArray indent = "  "; ///< one level of indentation
    bool decimalComma = false;
};

/// An attribute as a start tag writes it: [begin, valueBegin) holds the blanks before it, its
/// name, '=' and the opening quote; [valueBegin, valueEnd) its value as written.
struct AttributeText {
    QString name;
    qsizetype begin = 0;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    qsizetype end = 0; ///< after the closing quote
    char quote = '"';
};

/// An attribute as the writer makes it of the model.
struct WrittenAttribute {
    QString name;
    QString value;
    bool number = false; ///< written with the file's decimal separator

    bool operator==(const WrittenAttribute&) const = default;
};

/// Where an element stands in its file: byte offsets into SourceFile::bytes.
struct SourceSpan {
    std::shared_ptr<const SourceFile> file;
    QString name;            ///< the element's name as written
    qsizetype lead = 0;      ///< where what stands before the element (blanks, comments) begins
    qsizetype begin = 0;     ///< the start tag's '<'
    qsizetype tail = 0;      ///< the start tag's '>' or "/>", with the blanks before it
    qsizetype tagEnd = 0;    ///< after the start tag
    qsizetype trail = 0;     ///< after the last child element (tagEnd when there is none)
    qsizetype contentEnd = 0; ///< where the end tag begins; end for an empty-element tag
    qsizetype end = 0;
    QList<AttributeText> attributes;
    QList<WrittenAttribute> written; ///< the attributes as the writer made them of what was read
    QString text;                    ///< of an element kept as it is: its character data as read
    QList<qsizetype> children;       ///< where its child elements begin

    bool emptyElement() const { return contentEnd == end; }
    QByteArrayView bytes(qsizetype from, qsizetype to) const
    {
        return QByteArrayView(file->bytes).sliced(from, to - from);
    }
};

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

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Turns the XML reader's character offsets into byte offsets of the UTF-8 text. The offsets
/// asked for never go back; an offset that is not on a character boundary gives -1.
class Utf8Offsets final {
public:
    explicit Utf8Offsets(const QByteArray& bytes)
        : m_bytes(bytes), m_byte(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0) // the reader does not count a BOM
    {
    }

    qsizetype byteAt(qint64 character)
    {
        while (m_character < character && m_byte < m_bytes.size()) {
            const uchar c = uchar(m_bytes[m_byte]);
            const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            m_byte += length;
            m_character += length == 4 ? 2 : 1; // beyond the BMP: two UTF-16 units
        }
        return m_character == character && m_byte <= m_bytes.size() ? m_byte : -1;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_byte;
    qint64 m_character = 0;
};

/// Notes where the start tag that ends at tagEnd begins and where each of its attributes
/// stands. Qt's reader has checked the tag already and gives no positions; this only finds them,
/// and says false when the text is not the tag the reader read.
bool noteStartTag(SourceSpan& span, const QByteArray& bytes, qsizetype lead, qsizetype tagEnd, const XmlNode& node)
{
    if (tagEnd < 2 || lead < 0)
        return false;
    // no '<' stands inside a start tag, not even in an attribute value
    const qsizetype begin = bytes.lastIndexOf('<', tagEnd - 1);
    const QByteArray name = node.name.toUtf8();
    if (begin < lead || bytes.mid(begin + 1, name.size()) != name)
        return false;
    span.name = node.name;
    span.lead = lead;
    span.begin = begin;
    span.tagEnd = tagEnd;
    qsizetype p = begin + 1 + name.size();
    const auto skipBlanks = [&] {
        while (p < tagEnd && isBlank(bytes[p]))
            ++p;
    };
    while (true) {
        const qsizetype blanks = p;
        skipBlanks();
        if (p >= tagEnd)
            return false;
        if (bytes[p] == '/' || bytes[p] == '>') {
            span.tail = blanks;
            break;
        }
        AttributeText a;
        a.begin = blanks;
        const qsizetype nameBegin = p;
        while (p < tagEnd && !isBlank(bytes[p]) && bytes[p] != '=')
            ++p;
        a.name = QString::fromUtf8(bytes.mid(nameBegin, p - nameBegin));
        skipBlanks();
        if (p >= tagEnd || bytes[p] != '=')
            return false;
        ++p;
        skipBlanks();
        if (p >= tagEnd || (bytes[p] != '"' && bytes[p] != '\''))
            return false;
        a.quote = bytes[p];
        a.valueBegin = ++p;
        a.valueEnd = bytes.indexOf(a.quote, p);
        if (a.valueEnd < 0 || a.valueEnd >= tagEnd)
            return false;
        p = a.end = a.valueEnd + 1;
        span.attributes.append(a);
    }
    if (span.attributes.size() != node.attributes.size())
        return false;
    for (qsizetype i = 0; i < span.attributes.size(); ++i)
        if (span.attributes[i].name != node.attributes[i].first)
            return false;
    const QByteArray close = bytes.mid(span.tail, tagEnd - span.tail).trimmed();
    return close == ">" || close == "/>";
}

/// Notes where the element's content and end tag stand; false when the text does not agree.
bool noteEnd(SourceSpan& span, const QByteArray& bytes, qsizetype trail, qsizetype end)
{
    if (end < span.tagEnd)
        return false;
    span.trail = trail;
    span.end = end;
    if (end == span.tagEnd) {
        span.contentEnd = end;
        return bytes.mid(span.tail, end - span.tail).trimmed() == "/>";
    }
    span.contentEnd = bytes.lastIndexOf('<', end - 1);
    return span.contentEnd >= trail && bytes.mid(span.contentEnd, 2) == "</" &&
           bytes.mid(span.contentEnd + 2, end - span.contentEnd - 2).startsWith(span.name.toUtf8());
}

void forgetSource(XmlNode& node)
{
    node.source = {};
    for (XmlNode& child : node.children)
        forgetSource(child);
}

/// The blanks that end the text before an element: its line break and indentation.
QByteArrayView blanksAtEnd(QByteArrayView lead)
{
    qsizetype from = lead.size();
    while (from > 0 && isBlank(lead[from - 1]))
        --from;
    return lead.sliced(from);
}

/// Builds the element tree of the file, refusing what is not well-formed XML, and notes where
/// each element stands in the file so that the writer can copy what is not edited.
struct TreeBuilder {
    QString error;
    int elements = 0;
    std::shared_ptr<SourceFile> file = std::make_shared<SourceFile>();

    std::optional<XmlNode> read(const QByteArray& bytes)
    {
        QXmlStreamReader xml(bytes);
        // Namespaces mean nothing to a template: a declaration stays an attribute and a prefix
        // part of the name, and both are written back as they were.
        xml.setNamespaceProcessing(false);
        file->bytes = bytes;
        Utf8Offsets offsets(bytes);
        bool followed = true; // the positions of the file's text are known
        struct Open {
            XmlNode node;
            std::shared_ptr<SourceSpan> span;
            qsizetype childEnd; ///< after the last child element so far
        };
        std::optional<XmlNode> root;
        QList<Open> stack;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartDocument) {
                const QStringView encoding = xml.documentEncoding();
                followed = encoding.isEmpty() || encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
            } else if (token == QXmlStreamReader::DTD) {
                // a DTD can add attributes and elements that the file's text does not hold
                followed = false;
            } else if (token == QXmlStreamReader::StartElement) {
                if (stack.size() >= kMaxDepth) {
                    error = QStringLiteral("元素嵌套超过 %1 层").arg(kMaxDepth);
                    return std::nullopt;
                }
                if (++elements > kMaxElements) {
                    error = QStringLiteral("元素超过 %1 个").arg(kMaxElements);
                    return std::nullopt;
                }
                Open open{XmlNode{}, std::make_shared<SourceSpan>(), 0};
                XmlNode& node = open.node;
                node.name = xml.qualifiedName().toString();
                bool namesValid = isXmlName(node.name);
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    namesValid = namesValid && isXmlName(a.qualifiedName());
                    node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
                }
                if (!namesValid) {
                    error = invalidXml(xml);
                    return std::nullopt;
                }
                if (followed) {
                    open.span->file = file;
                    const qsizetype lead = stack.isEmpty() ? 0 : stack.last().childEnd;
                    followed = noteStartTag(*open.span, bytes, lead, offsets.byteAt(xml.characterOffset()), node);
                    open.childEnd = open.span->tagEnd;
                }
                stack.append(std::move(open));
            } else if (token == QXmlStreamReader::EndElement) {
                Open open = stack.takeLast();
                if (followed) {
                    followed = noteEnd(*open.span, bytes, open.childEnd, offsets.byteAt(xml.characterOffset()));
                    for (const XmlAttribute& a : open.node.attributes)
                        open.span->written.append({a.first, a.second});
                    open.span->text = open.node.text;
                    open.node.source.span = std::move(open.span);
                }
                if (stack.isEmpty()) {
                    root = std::move(open.node);
                } else {
                    if (followed) {
                        stack.last().childEnd = open.node.source.span->end;
                        stack.last().span->children.append(open.node.source.span->begin);
                    }
                    stack.last().node.children.push_back(std::move(open.node));
                }
            } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace() && !stack.isEmpty()) {
                stack.last().node.text += xml.text();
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
        if (!root) {
            error = QStringLiteral("文件是空的");
            return root;
        }
        if (!followed)
            forgetSource(*root);
        else
            noteStyle(*root);
        return root;
    }

    /// How the file breaks lines and indents, for what is written anew into it.
    void noteStyle(const XmlNode& root)
    {
        if (file->bytes.contains("\r\n"))
            file->newline = "\r\n";
        if (root.children.empty())
            return;
        const SourceSpan& first = *root.children.front().source.span;
        const QByteArrayView blanks = blanksAtEnd(first.bytes(first.lead, first.begin));
        if (blanks.contains('\n'))
            file->indent = blanks.sliced(blanks.lastIndexOf('\n') + 1).toByteArray();
    }
};

/// What reading the elements of a template has found so far.
struct Reading {
    QString error;             ///< the first value that could not be used
    bool decimalComma = false; ///< some number was written with a decimal comma
};

/// Reads typed attributes of one element; what is not taken stays for write-back.
class Attributes final {
public:
    Attributes(const XmlNode& node, Reading& reading)
        : m_node(node), m_used(node.attributes.size()), m_reading(reading)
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
        if (!s.contains('.') && s.contains(',')) {
            s.replace(',', '.');
            m_reading.decimalComma = true;
        }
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
        if (m_reading.error.isEmpty())
            m_reading.error = QStringLiteral("%1 “%2” 的属性 %3 的值 “%4” 不可用")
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
    Reading& m_reading;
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

// ---- the attributes the writer writes

/// A number as the writer writes it: at most eight decimals, as template files write them, so
/// that arithmetic on a value (a move there and back) does not show in the text written.
QString number(double v)
{
    QString s = QString::number(v, 'f', 8);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

/// The attributes of one element, in the order the writer writes them. An attribute the engine
/// writes itself is written once: a kept attribute of the same name (a second spelling of it in
/// the file, or a value the engine could not read) is left out, so that the saved file is
/// well-formed XML and opens again.
class AttributeList final {
public:
    void text(const QString& name, const QString& v, const QString& def = QString())
    {
        if (v != def)
            put(name, v);
    }
    void always(const QString& name, const QString& v) { put(name, v); }
    void alwaysNum(const QString& name, double v) { put(name, number(v), true); }
    void num(const QString& name, double v, double def)
    {
        if (v != def)
            alwaysNum(name, v);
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
        alwaysNum(QStringLiteral("Left"), r.left());
        alwaysNum(QStringLiteral("Top"), r.top());
        alwaysNum(QStringLiteral("Width"), r.width());
        alwaysNum(QStringLiteral("Height"), r.height());
    }
    void others(const QList<XmlAttribute>& attributes)
    {
        for (const XmlAttribute& a : attributes)
            put(a.first, a.second);
    }
    QList<WrittenAttribute> take() { return std::move(m_list); }

private:
    void put(const QString& name, const QString& value, bool isNumber = false)
    {
        if (m_names.contains(name))
            return;
        m_names.insert(name);
        m_list.append({name, value, isNumber});
    }

    QList<WrittenAttribute> m_list;
    QSet<QString> m_names;
};

void frameAttributes(AttributeList& w, const FrameSpec& f)
{
    const FrameSpec d;
    w.num("Frame.Typ", f.sides, d.sides);
    w.num("Frame.Width", f.width, d.width);
    w.num("Frame.Color", double(f.color), double(d.color));
    w.choice("Frame.Style", f.style, d.style, kLineStyles);
}

QList<WrittenAttribute> attributesOf(const XmlNode& node)
{
    AttributeList w;
    w.others(node.attributes);
    return w.take();
}

QList<WrittenAttribute> attributesOf(const ReportObject& o)
{
    if (o.kind == ObjectKind::Unknown)
        return attributesOf(o.raw);
    const ReportObject d;
    AttributeList w;
    w.always("Name", o.name);
    w.geometry(o.geometry);
    w.boolean("Visible", o.visible, true);
    w.boolean("PrintOnLastPage", o.printOnLastPage, true);
    frameAttributes(w, o.frame);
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
        w.num("ShrinkToFit", o.shrinkToFit, d.shrinkToFit);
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
    return w.take();
}

QList<WrittenAttribute> attributesOf(const ReportBand& b)
{
    if (b.kind == BandKind::Unknown)
        return attributesOf(b.raw);
    AttributeList w;
    w.always("Name", b.name);
    w.geometry(b.geometry);
    w.text("DataSetName", b.dataSetName);
    w.num("RowCount", b.rowCount, 0);
    w.num("PadRows", b.padRows, 0);
    w.boolean("ReprintOnNewPage", b.reprintOnNewPage, false);
    w.others(b.otherAttributes);
    return w.take();
}

QList<WrittenAttribute> attributesOf(const ReportPage& p)
{
    AttributeList w;
    w.always("Name", p.name);
    w.alwaysNum("PaperWidth", p.paperWidth);
    w.alwaysNum("PaperHeight", p.paperHeight);
    w.always("PaperSize", QString::number(p.paperSize));
    w.always("Orientation", p.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    w.alwaysNum("LeftMargin", p.leftMargin);
    w.alwaysNum("RightMargin", p.rightMargin);
    w.alwaysNum("TopMargin", p.topMargin);
    w.alwaysNum("BottomMargin", p.bottomMargin);
    w.others(p.otherAttributes);
    return w.take();
}

QList<WrittenAttribute> attributesOf(const ReportTemplate& report)
{
    AttributeList w;
    w.always("PrintOptions.Copies", QString::number(report.copies));
    w.others(report.otherAttributes);
    return w.take();
}

/// Keeps, beside an element read from a file, where it stood and what the writer made of it.
template <typename Element> void noteSource(Element& element, const XmlNode& node)
{
    if (!node.source.span)
        return;
    auto span = std::make_shared<SourceSpan>(*node.source.span);
    span->written = attributesOf(element);
    element.source.span = std::move(span);
}

// ---- reading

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

ReportObject readObject(const XmlNode& node, Reading& reading)
{
    ReportObject o;
    const auto kind = objectKinds().constFind(node.name);
    if (kind == objectKinds().constEnd()) {
        o.kind = ObjectKind::Unknown;
        o.raw = node;
        o.source = node.source;
        for (const XmlAttribute& a : node.attributes)
            if (a.first == QLatin1String("Name"))
                o.name = a.second;
        return o;
    }
    o.kind = *kind;
    Attributes a(node, reading);
    a.text("Name", o.name);
    readGeometry(a, o.geometry);
    a.boolean("Visible", o.visible);
    a.boolean("PrintOnLastPage", o.printOnLastPage);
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
        a.number("ShrinkToFit", o.shrinkToFit, 500);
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
    noteSource(o, node);
    return o;
}

ReportBand readBand(const XmlNode& node, Reading& reading)
{
    ReportBand b;
    const auto kind = bandKinds().constFind(node.name);
    if (kind == bandKinds().constEnd()) {
        b.kind = BandKind::Unknown;
        b.raw = node;
        b.source = node.source;
        return b;
    }
    b.kind = *kind;
    Attributes a(node, reading);
    a.text("Name", b.name);
    readGeometry(a, b.geometry);
    if (b.geometry.height() < 0 && reading.error.isEmpty())
        reading.error = QStringLiteral("带区 “%1” 的高度为负数").arg(Quoted(b.name));
    if (a.has("DataSetName"))
        a.text("DataSetName", b.dataSetName);
    else
        a.text("DataSet", b.dataSetName);
    a.integer("RowCount", b.rowCount, 0, std::numeric_limits<int>::max());
    a.integer("PadRows", b.padRows, 0, std::numeric_limits<int>::max());
    a.boolean("ReprintOnNewPage", b.reprintOnNewPage);
    if (reading.error.isEmpty() && b.padRows > kMaxPadRows)
        reading.error = QStringLiteral("带区 “%1” 的固定行数 %2 超过上限 %3")
                     .arg(Quoted(b.name))
                     .arg(b.padRows)
                     .arg(kMaxPadRows);
    if (reading.error.isEmpty() && b.rowCount > kMaxRowCount)
        reading.error = QStringLiteral("带区 “%1” 的行数 %2 超过上限 %3")
                     .arg(Quoted(b.name))
                     .arg(b.rowCount)
                     .arg(kMaxRowCount);
    b.otherAttributes = a.rest();
    noteSource(b, node);
    for (const XmlNode& child : node.children)
        b.objects.append(readObject(child, reading));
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

ReportPage readPage(const XmlNode& node, Reading& reading)
{
    ReportPage p;
    Attributes a(node, reading);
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
    noteSource(p, node);
    if (!reading.error.isEmpty())
        return p;
    reading.error = pageSizeProblem(p);
    if (!reading.error.isEmpty())
        return p;
    for (const XmlNode& child : node.children) {
        p.bands.append(readBand(child, reading));
        if (reading.error.isEmpty())
            reading.error = bandFitProblem(p, p.bands.last());
        if (!reading.error.isEmpty())
            break;
    }
    return p;
}

// ---- writing

/// Text as XML holds it between the given quotes, or as character data without one. Qt's writer
/// cannot go on with a start tag whose other attributes are copied from the file as they stand,
/// so what is written anew is escaped here. A character that XML cannot hold is left out.
QByteArray escaped(const QString& text, char quote = 0)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += quote == '"' ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case u'\'':
            out += quote == '\'' ? QLatin1String("&apos;") : QLatin1String("'");
            break;
        case u'\r': // a bare CR would be read as a line break
            out += QLatin1String("&#13;");
            break;
        case u'\n': // blanks in an attribute value are read as spaces unless written as references
            out += quote ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        case u'\t':
            out += quote ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        default:
            if (c.unicode() >= 0x20 && !c.isSurrogate() && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return out.toUtf8();
}

QByteArrayView leadOf(const SourceSpan& span)
{
    return span.bytes(span.lead, span.begin);
}

/// For each attribute of a start tag in the file, the written attribute it stands for, or -1:
/// the same name, else the same name in other letter case (the reader takes either), else
/// DataSetName for the older DataSet that the reader takes in its place.
QList<qsizetype> pairUp(const QList<AttributeText>& inFile, const QList<WrittenAttribute>& written)
{
    QList<qsizetype> pairs(inFile.size(), -1);
    QList<bool> taken(written.size(), false);
    const auto pass = [&](auto fileKey, auto modelKey) {
        QHash<QString, QList<qsizetype>> free; // by key, the first last
        for (qsizetype j = written.size() - 1; j >= 0; --j)
            if (!taken[j])
                free[modelKey(written[j].name)].append(j);
        for (qsizetype i = 0; i < inFile.size(); ++i) {
            const QString key = fileKey(inFile[i].name);
            const auto it = free.find(key);
            if (pairs[i] >= 0 || key.isEmpty() || it == free.end() || it->isEmpty())
                continue;
            pairs[i] = it->takeLast();
            taken[pairs[i]] = true;
        }
    };
    const auto same = [](const QString& name) { return name; };
    const auto folded = [](const QString& name) { return name.toCaseFolded(); };
    pass(same, same);
    pass(folded, folded);
    pass(
        [](const QString& name) {
            return name.compare(QLatin1String("DataSet"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DataSetName")
                                                                                    : QString();
        },
        same);
    return pairs;
}

const SourceFile& freshFile()
{
    static const SourceFile file;
    return file;
}

/// Writes a template. Of a template read from a file, everything the model still says as the
/// file said it is copied from the file: the text of each attribute, the blanks, comments and
/// elements around. An edited value is written anew in its place, in the file's decimal
/// separator; a new element in the file's indentation. Elements made in code are written anew.
class TemplateWriter final {
public:
    explicit TemplateWriter(const ReportTemplate& report)
        : m_report(report), m_style(report.source.span ? *report.source.span->file : freshFile())
    {
    }

    QByteArray write()
    {
        const SourceSpan* span = m_report.source.span.get();
        const QByteArray lead = span ? leadOf(*span).toByteArray()
                                     : QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>)") + m_style.newline;
        m_out += lead;
        element(kRoot, attributesOf(m_report), span, rootParts(), nullptr, lead);
        m_out += span ? span->bytes(span->end, span->file->bytes.size()) : QByteArrayView(m_style.newline);
        return m_out;
    }

private:
    using Part = std::variant<const XmlNode*, const ReportPage*, const ReportBand*, const ReportObject*>;

    static const SourceSpan* spanOf(const Part& part)
    {
        return std::visit([](const auto* e) { return e->source.span.get(); }, part);
    }

    template <typename List> static QList<Part> partsOf(const List& list)
    {
        QList<Part> parts;
        for (const auto& e : list)
            parts.append(&e);
        return parts;
    }

    /// The pages and the other elements of the root, in the order the file had them; a new one
    /// follows the one before it in its own list.
    QList<Part> rootParts() const
    {
        const auto positions = [](const auto& list) {
            QList<qsizetype> out;
            qsizetype last = -1;
            for (const auto& e : list) {
                if (e.source.span)
                    last = e.source.span->begin;
                out.append(last);
            }
            return out;
        };
        const QList<qsizetype> others = positions(m_report.otherElements);
        const QList<qsizetype> pages = positions(m_report.pages);
        QList<Part> parts;
        qsizetype i = 0, j = 0;
        while (i < others.size() || j < pages.size()) {
            if (j == pages.size() || (i < others.size() && others[i] <= pages[j]))
                parts.append(&m_report.otherElements[i++]);
            else
                parts.append(&m_report.pages[j++]);
        }
        return parts;
    }

    void write(const Part& part, QByteArrayView lead)
    {
        std::visit([&](const auto* e) { writeElement(*e, lead); }, part);
    }

    void writeElement(const XmlNode& node, QByteArrayView lead)
    {
        element(node.name, attributesOf(node), node.source.span.get(), partsOf(node.children), &node.text, lead);
    }

    void writeElement(const ReportPage& page, QByteArrayView lead)
    {
        element(kPage, attributesOf(page), page.source.span.get(), partsOf(page.bands), nullptr, lead);
    }

    void writeElement(const ReportBand& band, QByteArrayView lead)
    {
        if (band.kind == BandKind::Unknown)
            writeElement(band.raw, lead);
        else
            element(bandKinds().key(band.kind), attributesOf(band), band.source.span.get(), partsOf(band.objects),
                    nullptr, lead);
    }

    void writeElement(const ReportObject& o, QByteArrayView lead)
    {
        if (o.kind == ObjectKind::Unknown)
            writeElement(o.raw, lead);
        else
            element(elementName(o.kind), attributesOf(o), o.source.span.get(), partsOf(o.children), nullptr,
                    lead);
    }

    /// One element; lead is what was written before it, for the indentation of what is new in it.
    void element(const QString& name, const QList<WrittenAttribute>& attributes, const SourceSpan* span,
                 const QList<Part>& children, const QString* text, QByteArrayView lead)
    {
        if (span && span->name != name)
            span = nullptr;
        startTag(name, attributes, span);
        // Beside character data, what stands between the children is part of it: a kept element
        // with text keeps its content as read only while its children are those it had.
        const bool mixed = text && !text->isEmpty();
        const bool contentAsRead =
            !text || (span && *text == span->text && (!mixed || sameChildren(children, *span)));
        if (span && !span->emptyElement() && contentAsRead) {
            m_out += span->bytes(span->tail, span->tagEnd);
            writeChildren(children, lead, Leads::AsRead);
            m_out += span->bytes(span->trail, span->end);
            return;
        }
        if (children.isEmpty() && !mixed && (!span || span->emptyElement())) {
            m_out += span ? span->bytes(span->tail, span->tagEnd) : QByteArrayView("/>");
            return;
        }
        if (span)
            m_out += span->bytes(span->tail, span->tagEnd).toByteArray().replace('/', "");
        else
            m_out += '>';
        if (mixed) {
            // not a blank more: it would be read as part of the text
            m_out += escaped(*text);
            writeChildren(children, lead, Leads::None);
        } else {
            writeChildren(children, lead, contentAsRead ? Leads::AsRead : Leads::BlanksOnly);
            if (!children.isEmpty())
                m_out += lineBreak(lead);
        }
        m_out += "</" + name.toUtf8() + '>';
    }

    static bool sameChildren(const QList<Part>& children, const SourceSpan& span)
    {
        if (children.size() != span.children.size())
            return false;
        for (qsizetype i = 0; i < children.size(); ++i) {
            const SourceSpan* child = spanOf(children[i]);
            if (!child || child->file != span.file || child->begin != span.children[i])
                return false;
        }
        return true;
    }

    /// What goes before each child: what stood before it in the file, or its blanks only (when
    /// the character data around is written anew), or nothing (in an element with text).
    enum class Leads { AsRead, BlanksOnly, None };

    /// The children, each after its lead; a new one after the line break and indentation of its
    /// siblings.
    void writeChildren(const QList<Part>& children, QByteArrayView parentLead, Leads leads)
    {
        const auto sibling = std::find_if(children.begin(), children.end(), spanOf);
        const QByteArray fresh = sibling != children.end() ? blanksAtEnd(leadOf(*spanOf(*sibling))).toByteArray()
                                                           : lineBreak(parentLead) + m_style.indent;
        for (const Part& child : children) {
            const SourceSpan* s = spanOf(child);
            QByteArrayView lead;
            if (leads == Leads::AsRead)
                lead = s ? leadOf(*s) : QByteArrayView(fresh);
            else if (leads == Leads::BlanksOnly)
                lead = s ? blanksAtEnd(leadOf(*s)) : QByteArrayView(fresh);
            m_out += lead;
            write(child, lead);
        }
    }

    /// The line break and indentation that ended a lead.
    QByteArray lineBreak(QByteArrayView lead) const
    {
        const QByteArrayView blanks = blanksAtEnd(lead);
        return blanks.contains('\n') ? blanks.toByteArray() : m_style.newline + blanks.toByteArray();
    }

    /// The start tag up to its '>': of an element read from a file, each attribute whose value the
    /// model still holds as its text as read, an edited one with its new value in its place, and
    /// after them what the file did not write.
    void startTag(const QString& name, const QList<WrittenAttribute>& now, const SourceSpan* span)
    {
        if (!span) {
            m_out += '<' + name.toUtf8();
            for (const WrittenAttribute& a : now)
                append(a);
            return;
        }
        const QList<WrittenAttribute>& was = span->written;
        if (now == was) {
            m_out += span->bytes(span->begin, span->tail);
            return;
        }
        const QList<qsizetype> toNow = pairUp(span->attributes, now);
        const QList<qsizetype> toWas = pairUp(span->attributes, was);
        QList<bool> nowPlaced(now.size(), false), wasPlaced(was.size(), false);
        m_out += span->bytes(span->begin, span->attributes.isEmpty() ? span->tail : span->attributes.first().begin);
        for (qsizetype i = 0; i < span->attributes.size(); ++i) {
            const AttributeText& a = span->attributes[i];
            const WrittenAttribute* n = toNow[i] >= 0 ? &now[toNow[i]] : nullptr;
            const WrittenAttribute* w = toWas[i] >= 0 ? &was[toWas[i]] : nullptr;
            if (n)
                nowPlaced[toNow[i]] = true;
            if (w)
                wasPlaced[toWas[i]] = true;
            if ((!n && !w) || (n && w && n->value == w->value)) {
                m_out += span->bytes(a.begin, a.end);
            } else if (n) {
                m_out += span->bytes(a.begin, a.valueBegin);
                m_out += valueText(*n, a.quote);
                m_out += span->bytes(a.valueEnd, a.end);
            } // else the model no longer writes it (a value back to its default)
        }
        QHash<QString, QString> leftOut; // by name, what the file did not write of what was read
        for (qsizetype k = 0; k < was.size(); ++k)
            if (!wasPlaced[k])
                leftOut.insert(was[k].name, was[k].value);
        for (qsizetype j = 0; j < now.size(); ++j) {
            // a value that the file left out and the model did not change stays left out
            const auto it = leftOut.constFind(now[j].name);
            if (!nowPlaced[j] && (it == leftOut.constEnd() || *it != now[j].value))
                append(now[j]);
        }
    }

    void append(const WrittenAttribute& a)
    {
        m_out += ' ' + a.name.toUtf8() + "=\"" + valueText(a, '"') + '"';
    }

    QByteArray valueText(const WrittenAttribute& a, char quote) const
    {
        if (a.number && m_style.decimalComma)
            return escaped(QString(a.value).replace(QLatin1Char('.'), QLatin1Char(',')), quote);
        return escaped(a.value, quote);
    }

    const ReportTemplate& m_report;
    const SourceFile& m_style;
    QByteArray m_out;
};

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

    Reading reading;
    ReportTemplate report;
    Attributes a(*root, reading);
    a.integer("PrintOptions.Copies", report.copies, 0, kMaxCopies);
    report.otherAttributes = a.rest();
    for (const XmlNode& child : root->children) {
        if (child.name == kPage)
            report.pages.append(readPage(child, reading));
        else
            report.otherElements.append(child);
        if (!reading.error.isEmpty())
            return ReportError(cannotOpen(name, reading.error));
    }
    if (!reading.error.isEmpty())
        return ReportError(cannotOpen(name, reading.error));
    if (report.pages.isEmpty())
        return ReportError(cannotOpen(name, QStringLiteral("模板中没有报表页（%1）").arg(kPage)));
    noteSource(report, *root);
    builder.file->decimalComma = reading.decimalComma;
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
    return TemplateWriter(report).write();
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
