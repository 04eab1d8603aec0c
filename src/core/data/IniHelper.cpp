#include "core/data/IniHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace lanshi {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

/// The file as byte lines. A line keeps a CR before its LF, so a line that is not written back
/// keeps every byte it had, whatever its encoding.
struct IniBytes {
    QByteArray whole; ///< the file as read
    QList<QByteArray> lines;
    bool hadBom = false;
    bool endsWithBreak = false;
};

enum class Load { Ok, Missing, Error };

Load loadFile(const QString& path, IniBytes* out)
{
    QFile f(path);
    if (!f.exists())
        return Load::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return Load::Error;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Load::Error;
    out->whole = bytes;
    if (bytes.startsWith(kBom)) {
        out->hadBom = true;
        bytes.remove(0, kBom.size());
    }
    if (bytes.isEmpty())
        return Load::Ok;
    out->lines = bytes.split('\n');
    out->endsWithBreak = out->lines.constLast().isEmpty();
    if (out->endsWithBreak)
        out->lines.removeLast();
    return Load::Ok;
}

/// Text of some bytes of the file: UTF-8, or for a line an older installation wrote in the
/// legacy Chinese code page, GB18030 (a superset of GBK). A U+FEFF at the start of a name or
/// value is part of it (the file's own byte order mark is gone already), so it reads as written.
QString decode(const QByteArray& bytes)
{
    const auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder utf8(QStringDecoder::Utf8, flags);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder legacy("GB18030", flags);
    if (legacy.isValid()) {
        QString fallback = legacy.decode(bytes);
        if (!legacy.hasError())
            return fallback;
    }
    return text;
}

std::optional<QByteArray> sectionName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype end = t.indexOf(']');
    if (end < 0)
        return std::nullopt;
    return t.mid(1, end - 1).trimmed();
}

/// The key of an entry line. '=' never occurs inside a multi-byte character of UTF-8 or GBK.
std::optional<QByteArray> keyName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';'))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

bool sameName(const QByteArray& stored, const QString& name)
{
    return decode(stored).compare(name, Qt::CaseInsensitive) == 0;
}

/// Index of the key's line, or -1; *sectionEnd gets the index after the section's last entry
/// (-1 when the section is missing).
int findKey(const QList<QByteArray>& lines, const QString& section, const QString& key, int* sectionEnd)
{
    bool inSection = false;
    *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (const auto s = sectionName(line)) {
            if (inSection)
                return -1; // first occurrence of the section ends here without the key
            inSection = sameName(*s, section);
            if (inSection)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (!line.trimmed().isEmpty())
            *sectionEnd = i + 1;
        if (const auto k = keyName(line); k && sameName(*k, key))
            return i;
    }
    return -1;
}

QString valueOf(const QByteArray& line)
{
    QString v = decode(line.mid(line.indexOf('=') + 1).trimmed());
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kMaxIniValueLength);
}

enum class Read { Found, Missing, Error };

Read readValue(const QString& section, const QString& key, const QString& file, QString* value)
{
    IniBytes ini;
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

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& file)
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
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
        value.size() > kMaxIniValueLength)
        return false;
    IniBytes ini;
    const Load loaded = loadFile(file, &ini);
    if (loaded == Load::Error)
        return false;

    // New lines end like the file's lines do.
    const bool crlf = std::any_of(ini.lines.cbegin(), ini.lines.cend(),
                                  [](const QByteArray& line) { return line.endsWith('\r'); });
    const QByteArray cr = crlf ? QByteArray("\r") : QByteArray();
    const QByteArray entry = key.toUtf8() + '=' + encodedValue(value).toUtf8();

    int sectionEnd = -1;
    const int at = findKey(ini.lines, section, key, &sectionEnd);
    if (at >= 0) {
        // The key keeps its spelling and the line its ending; only the value is new.
        QByteArray& line = ini.lines[at];
        const QByteArray ending = line.endsWith('\r') ? QByteArray("\r") : QByteArray();
        line = line.left(line.indexOf('=')).trimmed() + '=' + encodedValue(value).toUtf8() + ending;
    } else if (sectionEnd >= 0) {
        if (sectionEnd == ini.lines.size())
            ini.endsWithBreak = true;
        ini.lines.insert(sectionEnd, entry + cr);
    } else {
        if (!ini.lines.isEmpty() && !ini.lines.constLast().trimmed().isEmpty())
            ini.lines << cr;
        ini.lines << '[' + section.toUtf8() + ']' + cr << entry + cr;
        ini.endsWithBreak = true;
    }

    QByteArray bytes = ini.hadBom ? kBom : QByteArray();
    bytes += ini.lines.join('\n');
    if (ini.endsWithBreak)
        bytes += '\n';
    // A value stored as it already is leaves the file alone: no new copy, no wait for the disk.
    if (loaded == Load::Ok && bytes == ini.whole)
        return true;

    QSaveFile out(file);
    // Unbuffered: a write that fails (a full disk) fails here. Written from a buffer by commit(),
    // it fails unseen, and commit() puts the cut-short copy in place of the file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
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

int RemoveStaleIniTemporaries(const QString& file)
{
    // QSaveFile writes "<name>.XXXXXX" beside the file and renames it over the file on commit.
    const QFileInfo info(file);
    const QRegularExpression leftover(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDir dir = info.absoluteDir();
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList({info.fileName() + QStringLiteral(".*")},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && leftover.match(entry.fileName()).hasMatch() &&
            QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace lanshi
