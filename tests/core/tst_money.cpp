/*
 * Checks the money helpers through Qt Test data tables: the two-decimal text of a double, parsing
 * typed amounts, the two capitals forms, the per-column characters of a printed amount,
 * recomputing one entry line and totalling all lines. Each _data slot fills a table of named rows,
 * and its partner slot fetches one row at a time and compares, so a new case needs only a new row.
 * Parse and line errors are matched against full message texts, some rebuilt from the input. These
 * tests therefore fail on any change of wording, not only on a change of value.
 */
#include "core/money/Money.h"
#include "core/text/TextValues.h"

#include <QTest>

using namespace lanshi;

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void moneyText_data();
    void moneyText();
    void parseAmount_data();
    void parseAmount();
    void amountToCapitals_data();
    void amountToCapitals();
    void amountToStandardCapitals_data();
    void amountToStandardCapitals();
    void amountToCapitals_formChoosesTheWriter();
    void moneyColumnChar_data();
    void moneyColumnChar();
    void recalcLine_data();
    void recalcLine();
    void entryTotal_sumsAmountsAndNamesABadLine();
};

void TestMoney::moneyText_data()
{
    // Rounding follows the decimal value the double really holds, not the literal as typed. 2.675
    // and 1.005 are stored a little below their ties, so they round down. 0.125, 99.875 and 0.5 *
    // 0.25 are exact binary ties, so they round away from zero.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("one decimal") << 1234.5 << "1234.50";
    QTest::newRow("negative") << -12.5 << "-12.50";
    QTest::newRow("tie rounds away from zero") << 0.125 << "0.13";
    QTest::newRow("negative tie") << -0.125 << "-0.13";
    QTest::newRow("2.675 lies below the tie") << 2.675 << "2.67";
    QTest::newRow("1.005 lies below the tie") << 1.005 << "1.00";
    QTest::newRow("carry through nines") << 9.999 << "10.00";
    QTest::newRow("exact tie 0.875") << 99.875 << "99.88";
    QTest::newRow("small half") << 0.005 << "0.01";
    QTest::newRow("below half") << 0.004 << "0.00";
    // Any amount that rounds to zero cents is written without a sign, so -0.001, -0.0 and -1e-9
    // all give 0.00 rather than -0.00.
    QTest::newRow("tiny negative is zero") << -0.001 << "0.00";
    QTest::newRow("0.5 x 0.25") << 0.5 * 0.25 << "0.13";
    QTest::newRow("large") << 12345678.9 << "12345678.90";
    QTest::newRow("no grouping") << 1000000000.0 << "1000000000.00";
    // As a double, 0.1 + 0.2 is 0.30000000000000004; rounding to cents hides the excess.
    QTest::newRow("a sum that is whole cents") << 0.1 + 0.2 << "0.30";
    QTest::newRow("negative zero") << -0.0 << "0.00";
    QTest::newRow("a hair below zero") << -1e-9 << "0.00";
    QTest::newRow("a hair below a cent") << 0.01 - 1e-9 << "0.01";
    QTest::newRow("many cents, negative") << -98765432.1 << "-98765432.10";
    // These rows reach twelve integer digits, the most ParseAmount accepts. A tie still rounds up
    // there: .125 is exact at this size, so 100000000000.125 ends in .13.
    QTest::newRow("eleven digits") << 99999999999.99 << "99999999999.99";
    QTest::newRow("twelve digits") << 123456789012.34 << "123456789012.34";
    QTest::newRow("twelve digits, a tie") << 100000000000.125 << "100000000000.13";
}

void TestMoney::moneyText()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(MoneyText(amount), text);
}

void TestMoney::parseAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Accepted forms include blanks around the text, a leading plus, a bare leading or trailing
    // point, leading zeros and an exponent in either letter case.
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("blanks around") << "  3.5 " << true << 3.5;
    QTest::newRow("negative") << "-2" << true << -2.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1e2" << true << 100.0;
    QTest::newRow("capital exponent, signed") << "2.5E+1" << true << 25.0;
    QTest::newRow("plus sign") << "+7" << true << 7.0;
    QTest::newRow("leading zeros") << "007.50" << true << 7.5;
    // Full-width digits, point and minus are read like their ASCII counterparts.
    QTest::newRow("full-width digits and point") << QStringLiteral("１２．５") << true << 12.5;
    QTest::newRow("full-width minus") << QStringLiteral("－３") << true << -3.0;
    // Digits beyond what a double keeps are rounded away, not refused. This text rounds to the
    // same double as 0.1.
    QTest::newRow("more digits than a double keeps") << "0.1000000000000000055511151231257827" << true << 0.1;
    QTest::newRow("two signs") << "+-1" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("minus alone") << "-" << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("letters") << "12a" << false << 0.0;
    // A thousands separator makes the text not a number at all, which gives a different message
    // from a value that is too large.
    QTest::newRow("grouping") << "1,000" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
    // A REAL keeps 15 significant digits: twelve before the point and the cents.
    QTest::newRow("twelve digits") << "-999999999999.99" << true << -999999999999.99;
    // Thirteen integer digits are refused even though a double holds them exactly.
    QTest::newRow("thirteen digits") << "1000000000000" << false << 0.0;
    // The limit applies after rounding to cents: 999999999999.996 becomes 1000000000000.00, which
    // has thirteen integer digits.
    QTest::newRow("rounds up to thirteen") << "999999999999.996" << false << 0.0;
    QTest::newRow("twenty nines") << "99999999999999999999" << false << 0.0;
    QTest::newRow("1e308") << "1e308" << false << 0.0;
}

void TestMoney::parseAmount()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const Result<double> r = ParseAmount(text);
    QCOMPARE(r.ok(), ok);
    // ParseNumberText sorts the failures. Text that it reads as a number can only have failed by
    // size and expects the too-large message. Anything else expects the not-a-number message.
    if (ok)
        QCOMPARE(r.value(), value);
    else if (ParseNumberText(text)) // a number, out of range
        QCOMPARE(r.error(), QStringLiteral("“%1”太大：整数部分最多 12 位。").arg(text));
    else
        QCOMPARE(r.error(), QStringLiteral("“%1”不是有效的数字。").arg(text));
}

void TestMoney::amountToCapitals_data()
{
    // This form writes a digit and unit for every place from the highest down to fen, zeros
    // included and with no closing word. For example, 100 becomes hundreds, tens and units
    // followed by jiao and fen, every one written out.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("0") << 0.0 << "零元零角零分";
    QTest::newRow("0.5") << 0.5 << "零元伍角零分";
    QTest::newRow("10.05") << 10.05 << "壹拾零元零角伍分";
    QTest::newRow("100") << 100.0 << "壹佰零拾零元零角零分";
    QTest::newRow("1234.5") << 1234.5 << "壹千贰佰叁拾肆元伍角零分";
    QTest::newRow("20000.08") << 20000.08 << "贰万零千零佰零拾零元零角捌分";
    QTest::newRow("1000000000") << 1000000000.0 << "壹十零亿零千零佰零拾零万零千零佰零拾零元零角零分";
    QTest::newRow("negative") << -12.5 << "负壹拾贰元伍角零分";
    // The sign is dropped once the rounded amount is zero. Past the highest unit of the table,
    // every further place repeats the thousands unit, as the fourteen-digit row shows.
    QTest::newRow("negative rounding to zero") << -0.001 << "零元零角零分";
    QTest::newRow("beyond the table keeps 千")
        << 12345678901234.0 << "壹千贰千叁千肆佰伍十陆亿柒千捌佰玖拾零万壹千贰佰叁拾肆元零角零分";
}

void TestMoney::amountToCapitals()
{
    QFETCH(double, amount);
    QFETCH(QString, capitals);
    QCOMPARE(AmountToCapitals(amount), capitals);
}

void TestMoney::amountToStandardCapitals_data()
{
    // The standard form collapses each run of zeros to one zero word and drops trailing zeros. It
    // ends with the whole word when fen is zero and omits the yuan part for amounts under one.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("capitals");
    QTest::newRow("zero") << 0.0 << "零元整";
    QTest::newRow("whole tens") << 80.0 << "捌拾元整";
    // Traced: 1005.05 writes 壹仟. The zero hundreds and zero tens become one 零. Then come 伍元, a 零
    // for the zero jiao and 伍分, with no closing word because fen is written.
    QTest::newRow("zero in hundreds and jiao") << 1005.05 << "壹仟零伍元零伍分";
    QTest::newRow("one hundred thousand") << 100000.0 << "壹拾万元整";
    QTest::newRow("zeros inside one run") << 10001.0 << "壹万零壹元整";
    // 107000.53 has zero units of 万 above 柒仟, so one 零 follows 万. The three zero places below are
    // dropped before 元.
    QTest::newRow("zero at 万 before 仟") << 107000.53 << "壹拾万零柒仟元伍角叁分";
    QTest::newRow("zero at 元, jiao written") << 1680.32 << "壹仟陆佰捌拾元叁角贰分";
    QTest::newRow("jiao only ends with 整") << 12.5 << "壹拾贰元伍角整";
    QTest::newRow("jiao zero, fen written") << 16409.02 << "壹万陆仟肆佰零玖元零贰分";
    QTest::newRow("fen only") << 0.05 << "伍分";
    QTest::newRow("jiao only") << 0.5 << "伍角整";
    QTest::newRow("no zero anywhere") << 1234.56 << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("zero in tens") << 305.0 << "叁佰零伍元整";
    QTest::newRow("zeros in every place but the ends") << 100000001.01 << "壹亿零壹元零壹分";
    QTest::newRow("亿 and 万 both written") << 120030000.0 << "壹亿贰仟零叁万元整";
    QTest::newRow("万 group empty") << 200000005.0 << "贰亿零伍元整";
    QTest::newRow("negative") << -80.0 << "负捌拾元整";
    QTest::newRow("negative rounding to zero") << -0.001 << "零元整";
}

void TestMoney::amountToStandardCapitals()
{
    QFETCH(double, amount);
    QFETCH(QString, capitals);
    QCOMPARE(AmountToStandardCapitals(amount), capitals);
}

void TestMoney::amountToCapitals_formChoosesTheWriter()
{
    // The form argument picks the writer. The single-argument rows above give the every-place
    // text, as EveryPlace does here.
    QCOMPARE(AmountToCapitals(80.0, CapitalsForm::EveryPlace), QStringLiteral("捌拾零元零角零分"));
    QCOMPARE(AmountToCapitals(80.0, CapitalsForm::Standard), QStringLiteral("捌拾元整"));
}

void TestMoney::moneyColumnChar_data()
{
    // Money9 ... Money1 use the indexes 10, 9, 8, 7, 6, 5, 4, 2, 1; "-" marks an empty column.
    QTest::addColumn<QString>("amount");
    // Index n is the nth character counted from the right of the amount text, so 3 is the decimal
    // point, which is never asked for. ￥ takes the column just left of the highest digit or sign.
    // Traced for 1234.50: indexes 1 and 2 give 0 and 5, indexes 4 to 7 give 4, 3, 2 and 1, index 8
    // gives ￥, and 9 and 10 give nothing.
    QTest::addColumn<QString>("columns");
    QTest::newRow("1234.50") << "1234.50"
                             << "--￥123450";
    QTest::newRow("0.50") << "0.50"
                          << "-----￥050";
    QTest::newRow("12.30") << "12.30"
                           << "----￥1230";
    // Seven integer digits fill indexes 4 to 10, so no column is left for ￥.
    QTest::newRow("1234567.89") << "1234567.89"
                                << "123456789";
    QTest::newRow("12345678.90") << "12345678.90"
                                 << "234567890";
    QTest::newRow("-12.50") << "-12.50"
                            << "---￥-1250";
}

void TestMoney::moneyColumnChar()
{
    QFETCH(QString, amount);
    QFETCH(QString, columns);
    QString got;
    // The indexes run from highest to lowest, so the collected string reads left to right as
    // printed.
    for (int index : {10, 9, 8, 7, 6, 5, 4, 2, 1}) {
        const QString c = MoneyColumnChar(amount, index);
        // Every column holds at most one character. An empty column is shown as - in the expected
        // text, which is why the real minus sign is checked on its own below.
        QVERIFY(c.size() <= 1);
        got += c.isEmpty() ? QStringLiteral("-") : c;
    }
    // The minus sign of a negative amount is a character of its own; tell it apart from "empty".
    if (amount.startsWith(QLatin1Char('-')))
        QCOMPARE(MoneyColumnChar(amount, 6), QStringLiteral("-"));
    QCOMPARE(got, columns);
    // Index 0 lies outside the columns and gives an empty string.
    QCOMPARE(MoneyColumnChar(amount, 0), QString());
}

void TestMoney::recalcLine_data()
{
    // The line starts with the amount 8.00; "=" in amount means the line is left as it was.
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("error");
    // 0.5 × 0.25 = 0.125, which is an exact tie and rounds to 0.13, the same rule as MoneyText.
    QTest::newRow("quantity times price") << "0.5"
                                          << "0.25"
                                          << "0.13"
                                          << "";
    QTest::newRow("negative price") << "2"
                                    << "-1.5"
                                    << "-3.00"
                                    << "";
    QTest::newRow("full-width digits and point") << "\uFF12"
                                                 << "\uFF11\uFF12\uFF0E\uFF15"
                                                 << "25.00"
                                                 << "";
    // The ideographic full stop also counts as a decimal point: 1.5 × 2 gives 3.00.
    QTest::newRow("ideographic full stop as the point") << "1\u30025"
                                                        << "2"
                                                        << "3.00"
                                                        << "";
    QTest::newRow("trailing point is a number") << "3."
                                                << "2"
                                                << "6.00"
                                                << "";
    // Each of these inputs is something typed part-way: blanks, a lone sign or point, or a
    // full-width point or minus. Each is treated as unfinished, so the result is Waiting with no
    // error and the amount is cleared. Both fields are tried in turn.
    const QStringList partial{"", " ", "-", "+", ".", "-.", " - ", "\uFF0E", "\uFF0D"};
    for (const QString& p : partial) {
        QTest::addRow("price typed so far '%s'", qPrintable(p)) << "4" << p << "="
                                                                << "";
        QTest::addRow("quantity typed so far '%s'", qPrintable(p)) << p << "4"
                                                                   << "="
                                                                   << "";
    }
    QTest::newRow("letters in the price") << "2"
                                          << "1x"
                                          << "="
                                          << "单价“1x”不是有效的数字。";
    // Error texts name the field that failed and quote its text. A quantity that is too large gets
    // the size message, not the invalid-number one.
    QTest::newRow("quantity too large") << "99999999999999999999"
                                        << "1"
                                        << "="
                                        << "数量“99999999999999999999”太大：整数部分最多 12 位。";
    QTest::newRow("two points in the quantity") << "1..0"
                                                << "3"
                                                << "="
                                                << "数量“1..0”不是有效的数字。";
    // 1,000,000 × 1,000,000 = 1,000,000,000,000, which has thirteen integer digits, so the product
    // is refused even though each factor parses.
    QTest::newRow("product too large") << "1000000"
                                       << "1000000"
                                       << "="
                                       << "数值太大，无法计算金额。";
}

void TestMoney::recalcLine()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, error);
    EntryLine line;
    line.quantity = quantity;
    line.price = price;
    // A stale amount is set first so that clearing it on Waiting and on errors can be seen.
    line.amount = QStringLiteral("8.00");
    const Result<LineAmount> r = RecalcLine(line);
    QCOMPARE(r.error(), error);
    // Result converts to true only on success. A finished line is Computed and writes the amount,
    // while an unfinished one is Waiting.
    if (r)
        QCOMPARE(r.value(), amount == "=" ? LineAmount::Waiting : LineAmount::Computed);
    // An amount that cannot be worked out from the line is no longer shown: the 8.00 from before goes.
    QCOMPARE(line.amount, amount == "=" ? QString() : amount);
}

void TestMoney::entryTotal_sumsAmountsAndNamesABadLine()
{
    EntryLines lines;
    // With no amount on any line, the total is 0.00 rather than an error.
    QCOMPARE(EntryTotal(lines).value(), QStringLiteral("0.00"));
    lines[0].amount = QStringLiteral("10.00");
    lines[4].amount = QStringLiteral("0.13");
    lines[39].amount = QStringLiteral("-0.03");
    // 10.00 + 0.13 − 0.03 = 10.10. Lines left blank are skipped, and index 39 shows that
    // EntryLines holds at least forty lines.
    QCOMPARE(EntryTotal(lines).value(), QStringLiteral("10.10"));

    lines[7].amount = QStringLiteral("x");
    QCOMPARE(EntryTotal(lines).error(), QStringLiteral("第 8 行的金额“x”不是有效的数字。"));

    // Two amounts that each parse but whose sum does not fit.
    lines[7].amount = QStringLiteral("999999999999.99");
    lines[8].amount = QStringLiteral("999999999999.99");
    // 999999999999.99 × 2 = 1999999999999.98, which has thirteen integer digits, so the sum is
    // refused with the same message as an overlarge product.
    QCOMPARE(EntryTotal(lines).error(), QStringLiteral("数值太大，无法计算金额。"));
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
