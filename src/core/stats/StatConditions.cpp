#include "core/stats/StatConditions.h"

#include "core/data/Settings.h"
#include "core/text/Blanks.h"

namespace lanshi {

namespace {

const BoolSetting& settingOf(StatCondition condition)
{
    static const std::array<BoolSetting, kStatConditionCount> settings{
        Settings::StatReceiptDate, Settings::StatReceiptNO, Settings::StatPayUnit,
        Settings::StatPayType,     Settings::StatAccount,   Settings::StatPayee};
    return settings[size_t(condition)];
}

} // namespace

StatConditions LoadStatConditions(const QString& iniFile)
{
    StatConditions conditions;
    for (int i = 0; i < kStatConditionCount; ++i)
        conditions.on[size_t(i)] = ReadSetting(iniFile, settingOf(StatCondition(i)));
    return conditions;
}

Status SaveStatCondition(const QString& iniFile, StatCondition condition, bool on)
{
    return WriteSetting(iniFile, settingOf(condition), on);
}

SqlCondition StatConditionSql(const StatConditions& c, const QString& receiptTable)
{
    const QString prefix = receiptTable.isEmpty() ? QString() : receiptTable + QLatin1Char('.');
    QStringList parts;
    SqlCondition sql;
    auto equals = [&](StatCondition condition, const char* column, const QString& value) {
        if (!c.isOn(condition))
            return;
        parts << prefix + QLatin1String(column) + QStringLiteral(" = ?");
        sql.binds << TrimBlanks(value);
    };
    if (c.isOn(StatCondition::ReceiptDate)) {
        parts << prefix + QStringLiteral("ReceiptDate between ? and ?");
        sql.binds << c.begin.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
                  << c.end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    }
    equals(StatCondition::ReceiptNO, "ReceiptNO", c.receiptNO);
    equals(StatCondition::PayUnit, "PayUnit", c.payUnit);
    equals(StatCondition::PayType, "PayType", c.payType);
    equals(StatCondition::Accountant, "Accountant", c.accountant);
    equals(StatCondition::Payee, "Payee", c.payee);
    sql.text = parts.join(QStringLiteral(" and "));
    return sql;
}

} // namespace lanshi
