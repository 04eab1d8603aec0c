#include "FuzzEntries.h"

#include "core/data/IniHelper.h"
#include "core/data/Settings.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace lanshi::fuzz {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

/// The lines of a settings file as bytes (a CR stays at the end of its line), without the BOM and
/// without the empty piece after a final line break.
QList<QByteArray> byteLines(QByteArray bytes)
{
    if (bytes.startsWith(kBom))
        bytes.remove(0, kBom.size());
    if (bytes.isEmpty())
        return {};
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

/// Empty when the new file is the old one with at most one line changed and at most three lines
/// added (a blank line, a section, the entry), all in one place, and the BOM kept as it was.
QString untouchedLinesKept(const QByteArray& before, const QByteArray& after)
{
    if (before.startsWith(kBom) != after.startsWith(kBom))
        return QStringLiteral("the write changed the byte order mark");
    const QList<QByteArray> a = byteLines(before);
    const QList<QByteArray> b = byteLines(after);
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const qsizetype changedOld = a.size() - prefix - suffix;
    const qsizetype changedNew = b.size() - prefix - suffix;
    if (changedOld > 1 || changedNew > 3 || changedNew < changedOld)
        return QStringLiteral("the write changed lines it should have left alone (%1 old lines became %2)")
            .arg(changedOld)
            .arg(changedNew);
    return {};
}

/// A section or key name that the file can hold as it is: nothing that ends a key or a line,
/// starts a section or a comment, and no blanks around it.
bool plainName(const QString& name)
{
    if (name.isEmpty() || name.trimmed() != name || name.size() > 200)
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == u'[' || c == u']' || c == u'=' || c == u';' || c == u'#' || c.unicode() < 0x20 ||
               c.isSpace() || c == QChar::ReplacementCharacter;
    });
}

double offsetOf(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) && std::fabs(v) < 1e6 ? v : fallback;
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

SettingsRun::SettingsRun() : m_file(m_dir.filePath(QStringLiteral("Config.ini"))) {}

QString SettingsRun::run(const QByteArray& bytes)
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    const qsizetype firstBreak = bytes.indexOf('\n');
    const QStringList what =
        QString::fromUtf8(firstBreak < 0 ? bytes : bytes.left(firstBreak)).split(QLatin1Char('\t'));
    const QByteArray before = firstBreak < 0 ? QByteArray() : bytes.mid(firstBreak + 1);
    {
        QFile out(m_file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(before) != before.size())
            return QStringLiteral("the file could not be made");
    }

    // Every value the program reads.
    for (const IntSetting& s : {Settings::ReceiptListFilter, Settings::ReceiptTemplateIndex, Settings::StatShowStyle,
                                Settings::StatReceiptGrouping, Settings::PrintCapitalsForm})
        ReadSetting(m_file, s);
    for (const TextSetting& s : {Settings::ReceiptNOPreCustom, Settings::ReceiptNOPreDate,
                                 Settings::ReceiptNOBeginNum, Settings::PrintCopyNames, Settings::BackupFolder})
        SplitCopyNames(ReadSetting(m_file, s));
    for (const BoolSetting& s : {Settings::StatReceiptDate, Settings::StatPayUnit, Settings::StatPayee})
        ReadSetting(m_file, s);

    const QString field0 = what.value(0);
    if (field0.startsWith(u'P')) {
        const QString printer = field0.mid(1);
        const PrinterOffset offset{offsetOf(what.value(1), 1.5), offsetOf(what.value(2), -2)};
        ReadPrinterOffset(m_file, printer);
        if (!WritePrinterOffset(m_file, printer, offset))
            return QStringLiteral("a printer offset could not be written");
        const PrinterOffset expected{QString::number(offset.x, 'f', 1).toDouble(),
                                     QString::number(offset.y, 'f', 1).toDouble()};
        if (!(ReadPrinterOffset(m_file, printer) == expected))
            return QStringLiteral("a printer offset does not read back as written");
        return untouchedLinesKept(before, readAll(m_file));
    }

    const QString section = what.size() > 0 && plainName(what[0]) ? what[0] : QStringLiteral("Main");
    const QString key = what.size() > 1 && plainName(what[1]) ? what[1] : QStringLiteral("ReceiptNOPreCustom");
    const QString value = what.value(2, QStringLiteral("A"));
    ReadIniString(section, key, QString(), m_file);
    ReadIniInteger(section, key, 7, m_file);
    const bool written = WriteIniString(section, key, value, m_file);
    const QByteArray after = readAll(m_file);
    if (value.contains(u'\r') || value.contains(u'\n')) {
        if (written || after != before)
            return QStringLiteral("a value with a line break was written");
        return {};
    }
    if (!written)
        return QStringLiteral("a value could not be written");
    if (value.size() <= 2047) {
        const QString read = ReadIniString(section, key, QStringLiteral("<missing>"), m_file);
        if (read != value)
            return QStringLiteral("the value does not read back as written: [%1] %2").arg(section, key);
    }
    return untouchedLinesKept(before, after);
}

} // namespace lanshi::fuzz
