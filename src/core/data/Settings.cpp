#include "Settings.h"

#include "IniHelper.h"

#include <QDir>

namespace lanshi {

namespace {

Status written(bool ok, const QString& iniFile)
{
    if (ok)
        return {};
    return Failure::file(QStringLiteral("设置无法保存到文件：%1").arg(QDir::toNativeSeparators(iniFile)));
}

} // namespace

int ReadSetting(const QString& iniFile, const IntSetting& setting)
{
    return ReadIniInteger(QLatin1String(setting.section), QLatin1String(setting.key), setting.defaultValue,
                          iniFile);
}

QString ReadSetting(const QString& iniFile, const TextSetting& setting)
{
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
