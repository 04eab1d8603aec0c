#pragma once

#include "core/Result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

namespace lanshi {

class SqlDialect;

/// The six optional conditions of the statistics, in the order of the condition box.
enum class StatCondition { ReceiptDate, ReceiptNO, PayUnit, PayType, Accountant, Payee };
inline constexpr int kStatConditionCount = 6;

/// The conditions of a statistics run, shared by the receipt and the sales statistics: which of
/// them are on, and their values. Only the on/off states are remembered between runs.
struct StatConditions {
    std::array<bool, kStatConditionCount> on{true, true, true, true, true, true};
    QDate begin; ///< first day of the date range, included whole
    QDate end;   ///< last day, included whole
    QString receiptNO;
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;

    bool isOn(StatCondition c) const { return on[size_t(c)]; }
    void setOn(StatCondition c, bool value) { on[size_t(c)] = value; }
};

/// The name of a condition as its tick box reads ("收据编号"), without the colon.
QString StatConditionName(StatCondition condition);

/// For each switched-on condition on a text whose box is empty (or blanks only), what the run
/// then counts, to be said beside its result: "条件“收据编号”为空：只统计收据编号为空的收据".
/// In the order of the condition box; none when every switched-on box holds a value.
QStringList EmptyConditionNotes(const StatConditions& conditions);

/// The period of a run for a reader: "2015年08月13日 至 2015年09月13日", or "全部日期" when the
/// date condition is off.
QString StatPeriodText(const StatConditions& conditions);
/// The switched-on conditions besides the date for a reader, in the order of the condition box:
/// "收据编号：R1；交款单位：华美", an empty box as "（空）"; "无" when none is on.
QString StatConditionsText(const StatConditions& conditions);

/// The switched-on states as the settings file keeps them (each defaults to on); values empty.
StatConditions LoadStatConditions(const QString& iniFile);
/// Remembers whether one condition is on.
Status SaveStatCondition(const QString& iniFile, StatCondition condition, bool on);

/// A condition of a statement: "a and b and …" over bound values, never over pasted text.
struct SqlCondition {
    QString text; ///< empty when no condition is on
    QVariantList binds;
};

/// The condition text of the switched-on conditions, each value bound: the date range from the
/// first day's 00:00:00 to the last day's 23:59:59, the texts trimmed of blanks and compared
/// without regard to letter case (as the book's engine spells it). receiptTable prefixes the header
/// columns ("m." in a join).
SqlCondition StatConditionSql(const SqlDialect& dialect, const StatConditions& conditions,
                              const QString& receiptTable = {});

} // namespace lanshi
