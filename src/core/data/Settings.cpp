/*
 * Reads and writes the program's settings file through the ini helpers: the named settings of the
 * Settings namespace, each printer's calibration, and each template's last printer. Printer and
 * template names pass through nameKey before they become keys. Every write goes through written,
 * which turns the helper's flag into a Status naming the file on failure.
 */
#include "core/data/Settings.h"

#include "core/data/IniHelper.h"

#include <QDir>

#include <cmath>

namespace lanshi {

namespace {

// The path in the failure text uses the platform's own separators.
Status written(bool ok, const QString& iniFile)
{
    if (ok)
        return {};
    return Failure::file(QStringLiteral("设置无法保存到文件：%1").arg(QDir::toNativeSeparators(iniFile)));
}

const QString kCalibrationSection = QStringLiteral("PrinterCalibration");
const QString kLastPrinterSection = QStringLiteral("LastPrinter");

/// A printer or template name as a settings key: the characters that end a key or a line, start a section,
/// or start a comment are written as %XX, so that any name reads back as itself.
QString nameKey(const QString& name)
{
    QString key;
    for (const QChar c : name) {
        // Each such character becomes % and two upper-case hex digits, e.g. '=' gives %3D and a
        // tab %09; % itself is encoded, so a name that already holds "%3D" stays distinct from one
        // holding '='.
        if (c == u'%' || c == u'=' || c == u'[' || c == u']' || c == u';' || c == u'#' || c.unicode() < 0x20)
            key += QStringLiteral("%%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            key += c;
    }
    // A blank at either end is encoded too, e.g. " HP " gives "%20HP%20"; inner blanks stay as
    // they are.
    if (key.startsWith(u' '))
        key.replace(0, 1, QStringLiteral("%20"));
    if (key.endsWith(u' '))
        key.replace(key.size() - 1, 1, QStringLiteral("%20"));
    // An empty name still needs a key, so it gets %00.
    return key.isEmpty() ? QStringLiteral("%00") : key;
}

} // namespace

PrinterOffset ReadPrinterOffset(const QString& iniFile, const QString& printerName)
{
    const QString value = ReadIniString(kCalibrationSection, nameKey(printerName), QString(), iniFile);
    const QStringList parts = value.split(u',');
    // Anything but exactly two comma-separated parts reads as no offset; a missing value splits
    // into one empty part.
    if (parts.size() != 2)
        return {};
    bool okX = false;
    bool okY = false;
    const double x = parts[0].trimmed().toDouble(&okX);
    const double y = parts[1].trimmed().toDouble(&okY);
    // Infinite and NaN values are refused as well as unreadable ones.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return {};
    return {x, y};
}

Status WritePrinterOffset(const QString& iniFile, const QString& printerName, PrinterOffset offset)
{
    // One decimal each, e.g. {2, -0.5} is stored as "2.0,-0.5".
    const QString value =
        QStringLiteral("%1,%2").arg(QString::number(offset.x, 'f', 1), QString::number(offset.y, 'f', 1));
    return written(WriteIniString(kCalibrationSection, nameKey(printerName), value, iniFile), iniFile);
}

QString ReadLastPrinter(const QString& iniFile, const QString& templateName)
{
    return ReadIniString(kLastPrinterSection, nameKey(templateName), QString(), iniFile);
}

Status WriteLastPrinter(const QString& iniFile, const QString& templateName, const QString& printerName)
{
    return written(WriteIniString(kLastPrinterSection, nameKey(templateName), printerName, iniFile), iniFile);
}

QStringList SplitCopyNames(const QString& text)
{
    QString unified = text;
    // The full-width comma becomes an ASCII one first, so "存根，客户, 财务" gives three names.
    unified.replace(u'，', u',');
    QStringList names;
    for (const QString& part : unified.split(u',')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString SettingTextProblem(const QString& value)
{
    // A line break would split the value over two lines of the file.
    if (value.contains(u'\n') || value.contains(u'\r'))
        return QStringLiteral("不能包含换行");
    if (value.size() > kMaxIniValueLength)
        return QStringLiteral("不能超过%1个字").arg(kMaxIniValueLength);
    return QString();
}

int ReadSetting(const QString& iniFile, const IntSetting& setting)
{
    // Section and key are read as Latin-1, so they must be ASCII literals as in the Settings
    // namespace.
    return ReadIniInteger(QLatin1String(setting.section), QLatin1String(setting.key), setting.defaultValue,
                          iniFile);
}

QString ReadSetting(const QString& iniFile, const TextSetting& setting)
{
    // A text default is read as UTF-8, so it may hold Chinese text.
    return ReadIniString(QLatin1String(setting.section), QLatin1String(setting.key),
                         QString::fromUtf8(setting.defaultValue), iniFile);
}

bool ReadSetting(const QString& iniFile, const BoolSetting& setting)
{
    return ReadIniBool(QLatin1String(setting.section), QLatin1String(setting.key), setting.defaultValue,
                       iniFile);
}

Status WriteSetting(const QString& iniFile, const IntSetting& setting, int value)
{
    return written(
        WriteIniInteger(QLatin1String(setting.section), QLatin1String(setting.key), value, iniFile), iniFile);
}

Status WriteSetting(const QString& iniFile, const TextSetting& setting, const QString& value)
{
    return written(WriteIniString(QLatin1String(setting.section), QLatin1String(setting.key), value, iniFile),
                   iniFile);
}

Status WriteSetting(const QString& iniFile, const BoolSetting& setting, bool value)
{
    return written(WriteIniBool(QLatin1String(setting.section), QLatin1String(setting.key), value, iniFile),
                   iniFile);
}

} // namespace lanshi
