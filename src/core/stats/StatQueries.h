#pragma once

#include "core/Result.h"
#include "core/stats/StatConditions.h"
#include "core/stats/StatTable.h"

#include <QStringList>

namespace lanshi {

class SqlDialect;

class Database;

/// How the receipt statistics sums up the receipts it finds.
enum class ReceiptGrouping {
    PerReceipt, ///< 按收据: one row per receipt
    PerDay,     ///< 按日
    PerMonth,   ///< 按月
    PerPayUnit  ///< 按交款单位
};

/// The texts of the grouping choice, in the order of ReceiptGrouping.
QStringList ReceiptGroupingNames();

/// The columns of the receipt statistics per receipt.
namespace ReceiptStatColumn {
enum : int { RowNo, ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, TotalMoney, Remark };
}
/// The columns of the receipt statistics summed per day, month or paying unit.
namespace ReceiptGroupColumn {
enum : int { RowNo, Key, Count, TotalMoney };
}
/// The columns of the lines of one receipt.
namespace ReceiptLineColumn {
enum : int { RowNo, ReceiptNO, Product, ProUnit, Num, Price, SubTotal, Remark };
}
/// The columns of the sales statistics.
namespace SaleStatColumn {
enum : int { RowNo, Product, ProUnit, TotalNum, Price, SubTotal };
}

/// The results with their columns and no rows, as the grids show them before a run.
StatTable EmptyReceiptStatistics(ReceiptGrouping grouping = ReceiptGrouping::PerReceipt);
StatTable EmptySaleStatistics();
StatTable EmptyReceiptLines();

/// The statement of a statistic and its bound values: the receipt statistics runs it as it is; the
/// sales statistics gives the rows of SaleStatStatement in one pass of its own (the benchmark
/// runs both statements through sqlite3 beside the program).
struct StatStatement {
    QString sql;
    QVariantList binds;
};
StatStatement ReceiptStatStatement(const SqlDialect& dialect, const StatConditions& conditions,
                                   ReceiptGrouping grouping);
StatStatement SaleStatStatement(const SqlDialect& dialect, const StatConditions& conditions);

/// Every statistic leaves voided receipts out and counts them apart (StatTable::voidedReceipts).
///
/// The receipts that satisfy the conditions, oldest first: one row per receipt with its amount,
/// or one row per day, month or paying unit with the number of receipts and their sum. A group's
/// sum is the sum of its receipts' amounts as their rows show them (money text, whole cents).
Result<StatTable> ReceiptStatistics(const Database& db, const StatConditions& conditions,
                                    ReceiptGrouping grouping = ReceiptGrouping::PerReceipt);

/// The lines of the receipts that satisfy the conditions, one row per product, unit and price,
/// with the sums of quantity and amount, each to the two decimals the store keeps: the rows of
/// SaleStatStatement in its order (product and unit compared without regard to the case of ASCII
/// letters, each group spelt as its first line), in one pass over the lines. Lines without a
/// stored header never count.
Result<StatTable> SaleStatistics(const Database& db, const StatConditions& conditions);

/// The stored lines of one receipt (letter case of the number ignored), in the order written.
Result<StatTable> ReceiptLines(const Database& db, const QString& receiptNO);

/// "统计结果 - 记录总数: n    销售总额: total" for a result; with voided receipts among those the
/// conditions found, "（收据 N 张，其中作废 n 张，不计入统计）" after it.
QString StatResultCaption(const StatTable& table);
/// The words about voided receipts alone ("收据 N 张，其中作废 n 张，不计入统计"); empty without any.
QString VoidedReceiptsNote(const StatTable& table);

} // namespace lanshi
