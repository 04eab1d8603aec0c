/*
 * Describes the statistics conditions and turns them into a query condition. settingOf ties each
 * condition to its remembered on/off setting, and LoadStatConditions and SaveStatCondition go
 * through it. valueOf trims the texts exactly as StatConditionSql does before binding them, so the
 * empty-box notes and the reader's text say what the query compares. StatConditionSql appends each
 * clause together with its binds, so the placeholders and the values stay in step.
 */
#include "core/stats/StatConditions.h"

#include "core/data/SqlDialect.h"

#include "core/data/Settings.h"
#include "core/text/Blanks.h"

namespace lanshi {

namespace {

const BoolSetting& settingOf(StatCondition condition)
{
    // Indexed by the enum's value, so the order must follow StatCondition.
    static const std::array<BoolSetting, kStatConditionCount> settings{
        Settings::StatReceiptDate, Settings::StatReceiptNO, Settings::StatPayUnit,
        Settings::StatPayType,     Settings::StatAccount,   Settings::StatPayee};
    return settings[size_t(condition)];
}

/// The value a condition compares with, as the run binds it (blanks trimmed); empty for the date.
QString valueOf(const StatConditions& c, StatCondition condition)
{
    switch (condition) {
    // The date has no single text value; it is range-bound in StatConditionSql.
    case StatCondition::ReceiptDate:
        return {};
    case StatCondition::ReceiptNO:
        return TrimBlanks(c.receiptNO);
    case StatCondition::PayUnit:
        return TrimBlanks(c.payUnit);
    case StatCondition::PayType:
        return TrimBlanks(c.payType);
    case StatCondition::Accountant:
        return TrimBlanks(c.accountant);
    case StatCondition::Payee:
        return TrimBlanks(c.payee);
    }
    // Reached only for a value outside the enum.
    return {};
}

// Every condition but the date, in the order of the condition box. The notes and the reader's text
// follow this order.
constexpr StatCondition kTextConditions[] = {StatCondition::ReceiptNO, StatCondition::PayUnit,
                                             StatCondition::PayType, StatCondition::Accountant,
                                             StatCondition::Payee};

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy年MM月dd日"));
}

} // namespace

QString StatConditionName(StatCondition condition)
{
    switch (condition) {
    case StatCondition::ReceiptDate:
        return QStringLiteral("开单日期");
    case StatCondition::ReceiptNO:
        return QStringLiteral("收据编号");
    case StatCondition::PayUnit:
        return QStringLiteral("交款单位");
    case StatCondition::PayType:
        return QStringLiteral("付款方式");
    case StatCondition::Accountant:
        return QStringLiteral("会计");
    case StatCondition::Payee:
        return QStringLiteral("收款人");
    }
    return {};
}

QStringList EmptyConditionNotes(const StatConditions& conditions)
{
    QStringList notes;
    for (const StatCondition condition : kTextConditions) {
        // A note is written only when the condition is on and its trimmed value is empty. A payee
        // of "  " gets one; a condition that is off never does.
        if (!conditions.isOn(condition) || !valueOf(conditions, condition).isEmpty())
            continue;
        const QString name = StatConditionName(condition);
        notes << QStringLiteral("条件“%1”为空：只统计%1为空的收据").arg(name);
    }
    return notes;
}

QString StatPeriodText(const StatConditions& conditions)
{
    if (!conditions.isOn(StatCondition::ReceiptDate))
        return QStringLiteral("全部日期");
    return dayText(conditions.begin) + QStringLiteral(" 至 ") + dayText(conditions.end);
}

QString StatConditionsText(const StatConditions& conditions)
{
    QStringList parts;
    for (const StatCondition condition : kTextConditions) {
        if (!conditions.isOn(condition))
            continue;
        const QString value = valueOf(conditions, condition);
        parts << StatConditionName(condition) + QStringLiteral("：") +
                     (value.isEmpty() ? QStringLiteral("（空）") : value);
    }
    return parts.isEmpty() ? QStringLiteral("无") : parts.join(QStringLiteral("；"));
}

StatConditions LoadStatConditions(const QString& iniFile)
{
    StatConditions conditions;
    // Only the on/off states are read; the dates and texts stay empty.
    for (int i = 0; i < kStatConditionCount; ++i)
        conditions.on[size_t(i)] = ReadSetting(iniFile, settingOf(StatCondition(i)));
    return conditions;
}

Status SaveStatCondition(const QString& iniFile, StatCondition condition, bool on)
{
    return WriteSetting(iniFile, settingOf(condition), on);
}

SqlCondition StatConditionSql(const SqlDialect& dialect, const StatConditions& c, const QString& receiptTable)
{
    // Example: "m" prefixes each column as "m.ReceiptNO". An empty name leaves the columns bare.
    const QString prefix = receiptTable.isEmpty() ? QString() : receiptTable + QLatin1Char('.');
    QStringList parts;
    SqlCondition sql;
    // Appends the clause and its bind together, so the nth "?" always meets the nth value. Does
    // nothing when the condition is off.
    auto equals = [&](StatCondition condition, const char* column, const QString& value) {
        if (!c.isOn(condition))
            return;
        parts << dialect.equalsIgnoringCase(prefix + QLatin1String(column));
        sql.binds << TrimBlanks(value);
    };
    // The date comes first, so its two binds lead the list. Binding the first day's 00:00:00 and
    // the last day's 23:59:59 takes in both end days whole.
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
    // With no condition on, the text is empty and there are no binds.
    sql.text = parts.join(QStringLiteral(" and "));
    return sql;
}

} // namespace lanshi
