#include "IniHelper.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <optional>

namespace lanshi {

namespace {

constexpr int kMaxValueLength = 2047;
const QByteArray kBom("\xEF\xBB\xBF");

struct IniText {
    QStringList lines;
    bool hadBom = false;
    bool crlf = false;
};

enum class Load { Ok, Missing, Error };

Load loadFile(const QString& path, IniText* out)
{
    QFile f(path);
    if (!f.exists())
        return Load::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return Load::Error;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith(kBom)) {
        out->hadBom = true;
        bytes.remove(0, kBom.size());
    }
    out->crlf = bytes.contains("\r\n");
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out->lines = text.split(QLatin1Char('\n'));
    if (!out->lines.isEmpty() && out->lines.constLast().isEmpty())
        out->lines.removeLast(); // the final line break
    return Load::Ok;
}

std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return std::nullopt;
    return t.mid(1, end - 1).trimmed();
}

std::optional<QString> keyName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// Index of the key's line, or -1; *sectionEnd gets the index after the section's last entry
/// (-1 when the section is missing).
int findKey(const QStringList& lines, const QString& section, const QString& key, int* sectionEnd)
{
    bool inSection = false;
    *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (const auto s = sectionName(lines.at(i))) {
            if (inSection)
                return -1; // first occurrence of the section ends here without the key
            inSection = sameName(*s, section);
            if (inSection)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!lines.at(i).trimmed().isEmpty())
            *sectionEnd = i + 1;
        if (const auto k = keyName(lines.at(i)); k && sameName(*k, key))
            return i;
    }
    return -1;
}

QString valueOf(const QString& line)
{
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kMaxValueLength);
}

enum class Read { Found, Missing, Error };

Read readValue(const QString& section, const QString& key, const QString& file, QString* value)
{
    IniText ini;
    switch (loadFile(file, &ini)) {
    case Load::Missing:
        return Read::Missing;
    case Load::Error:
        return Read::Error;
    case Load::Ok:
        break;
    }
    int sectionEnd = -1;
    const int at = findKey(ini.lines, section, key, &sectionEnd);
    if (at < 0)
        return Read::Missing;
    *value = valueOf(ini.lines.at(at));
    return Read::Found;
}

std::optional<int> parseInteger(const QString& text)
{
    bool ok = false;
    int v = 0;
    if (text.size() > 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = int(text.mid(2).toUInt(&ok, 16));
    else
        v = text.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

/// A value that would lose its blanks or quotes on reading is written between double quotes.
QString encodedValue(const QString& value)
{
    const bool needsQuotes =
        !value.isEmpty() && (value.front().isSpace() || value.back().isSpace() ||
                             ((value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                              value.size() >= 2 && value.back() == value.front()));
    return needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue, const QString& file)
{
    QString value;
    switch (readValue(section, key, file, &value)) {
    case Read::Found:
        return value;
    case Read::Missing:
        return defaultValue;
    case Read::Error:
        break;
    }
    return QString();
}

int ReadIniInteger(const QString& section, const QString& key, int defaultValue, const QString& file)
{
    QString value;
    switch (readValue(section, key, file, &value)) {
    case Read::Found:
        return parseInteger(value).value_or(defaultValue);
    case Read::Missing:
        return defaultValue;
    case Read::Error:
        break;
    }
    return -1;
}

bool ReadIniBool(const QString& section, const QString& key, bool defaultValue, const QString& file)
{
    QString value;
    switch (readValue(section, key, file, &value)) {
    case Read::Found:
        return parseInteger(value).value_or(defaultValue ? 1 : 0) != 0;
    case Read::Missing:
        return defaultValue;
    case Read::Error:
        break;
    }
    return false;
}

bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || key.contains(QLatin1Char('=')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    IniText ini;
    if (loadFile(file, &ini) == Load::Error)
        return false;

    int sectionEnd = -1;
    const int at = findKey(ini.lines, section, key, &sectionEnd);
    const QString encoded = encodedValue(value);
    if (at >= 0) {
        const QString& old = ini.lines.at(at);
        ini.lines[at] = old.left(old.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + encoded;
    } else if (sectionEnd >= 0) {
        ini.lines.insert(sectionEnd, key + QLatin1Char('=') + encoded);
    } else {
        if (!ini.lines.isEmpty() && !ini.lines.constLast().trimmed().isEmpty())
            ini.lines << QString();
        ini.lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + encoded;
    }

    const QString eol = ini.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray bytes = ini.hadBom ? kBom : QByteArray();
    bytes += (ini.lines.join(eol) + eol).toUtf8();

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool WriteIniInteger(const QString& section, const QString& key, int value, const QString& file)
{
    return WriteIniString(section, key, QString::number(value), file);
}

bool WriteIniBool(const QString& section, const QString& key, bool value, const QString& file)
{
    return WriteIniString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), file);
}

} // namespace lanshi
