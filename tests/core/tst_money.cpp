#include "money/Money.h"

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
    void moneyColumnChar_data();
    void moneyColumnChar();
    void recalc_quantityTimesPrice_updatesLineAndTotal();
    void recalc_otherColumn_onlyRecomputesTotal();
    void recalc_lonePriceMinus_changesNothing();
    void recalc_badQuantity_keepsTotalAndReportsText();
    void recalc_badAmountWhileSumming_keepsNewLineAmount();
    void recalc_allLinesEmpty_totalIsZero();
    void recalc_overflow_isAnErrorNotZero();
};

void TestMoney::moneyText_data()
{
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
    QTest::newRow("tiny negative is zero") << -0.001 << "0.00";
    QTest::newRow("0.5 x 0.25") << 0.5 * 0.25 << "0.13";
    QTest::newRow("large") << 12345678.9 << "12345678.90";
    QTest::newRow("no grouping") << 1000000000.0 << "1000000000.00";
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
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("blanks around") << "  3.5 " << true << 3.5;
    QTest::newRow("negative") << "-2" << true << -2.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1e2" << true << 100.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("minus alone") << "-" << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("letters") << "12a" << false << 0.0;
    QTest::newRow("grouping") << "1,000" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
}

void TestMoney::parseAmount()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const Result<double> r = ParseAmount(text);
    QCOMPARE(r.ok(), ok);
    if (ok)
        QCOMPARE(r.value(), value);
    else
        QCOMPARE(r.error(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

void TestMoney::amountToCapitals_data()
{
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
    QTest::newRow("negative rounding to zero") << -0.001 << "零元零角零分";
    QTest::newRow("beyond the table keeps 千") << 12345678901234.0
                                                << "壹千贰千叁千肆佰伍十陆亿柒千捌佰玖拾零万壹千贰佰叁拾肆元零角零分";
}

void TestMoney::amountToCapitals()
{
    QFETCH(double, amount);
    QFETCH(QString, capitals);
    QCOMPARE(AmountToCapitals(amount), capitals);
}

void TestMoney::moneyColumnChar_data()
{
    // Money9 ... Money1 use the indexes 10, 9, 8, 7, 6, 5, 4, 2, 1; "-" marks an empty column.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("columns");
    QTest::newRow("1234.50") << "1234.50" << "--￥123450";
    QTest::newRow("0.50") << "0.50" << "-----￥050";
    QTest::newRow("12.30") << "12.30" << "----￥1230";
    QTest::newRow("1234567.89") << "1234567.89" << "123456789";
    QTest::newRow("12345678.90") << "12345678.90" << "234567890";
    QTest::newRow("-12.50") << "-12.50" << "---￥-1250";
}

void TestMoney::moneyColumnChar()
{
    QFETCH(QString, amount);
    QFETCH(QString, columns);
    QString got;
    for (int index : {10, 9, 8, 7, 6, 5, 4, 2, 1}) {
        const QString c = MoneyColumnChar(amount, index);
        QVERIFY(c.size() <= 1);
        got += c.isEmpty() ? QStringLiteral("-") : c;
    }
    // The minus sign of a negative amount is a character of its own; tell it apart from "empty".
    if (amount.startsWith(QLatin1Char('-')))
        QCOMPARE(MoneyColumnChar(amount, 6), QStringLiteral("-"));
    QCOMPARE(got, columns);
    QCOMPARE(MoneyColumnChar(amount, 0), QString());
}

void TestMoney::recalc_quantityTimesPrice_updatesLineAndTotal()
{
    EntryLines lines;
    lines[0].amount = QStringLiteral("10.00");
    lines[4].quantity = QStringLiteral("0.5");
    lines[4].price = QStringLiteral("0.25");
    const RecalcOutcome r = RecalcLineAndTotal(lines, 5, ColPrice);
    QCOMPARE(r.status, RecalcOutcome::Status::Updated);
    QCOMPARE(lines[4].amount, QStringLiteral("0.13"));
    QCOMPARE(r.totalText, QStringLiteral("10.13"));
}

void TestMoney::recalc_otherColumn_onlyRecomputesTotal()
{
    EntryLines lines;
    lines[1].quantity = QStringLiteral("3");
    lines[1].price = QStringLiteral("2");
    lines[1].amount = QStringLiteral("5.00"); // stale on purpose: column 1 must not recompute it
    const RecalcOutcome r = RecalcLineAndTotal(lines, 2, ColProduct);
    QCOMPARE(lines[1].amount, QStringLiteral("5.00"));
    QCOMPARE(r.totalText, QStringLiteral("5.00"));
}

void TestMoney::recalc_lonePriceMinus_changesNothing()
{
    EntryLines lines;
    lines[0].quantity = QStringLiteral("4");
    lines[0].price = QStringLiteral(" - ");
    lines[0].amount = QStringLiteral("8.00");
    const RecalcOutcome r = RecalcLineAndTotal(lines, 1, ColPrice);
    QCOMPARE(r.status, RecalcOutcome::Status::Skipped);
    QCOMPARE(lines[0].amount, QStringLiteral("8.00"));
}

void TestMoney::recalc_badQuantity_keepsTotalAndReportsText()
{
    EntryLines lines;
    lines[0].quantity = QStringLiteral("-");
    lines[0].price = QStringLiteral("3");
    lines[0].amount = QStringLiteral("6.00");
    const RecalcOutcome r = RecalcLineAndTotal(lines, 1, ColQuantity);
    QCOMPARE(r.status, RecalcOutcome::Status::Failed);
    QCOMPARE(r.error, QStringLiteral("'-' is not a valid floating point value"));
    QCOMPARE(lines[0].amount, QStringLiteral("6.00"));
}

void TestMoney::recalc_badAmountWhileSumming_keepsNewLineAmount()
{
    EntryLines lines;
    lines[0].quantity = QStringLiteral("2");
    lines[0].price = QStringLiteral("3");
    lines[7].amount = QStringLiteral("x");
    const RecalcOutcome r = RecalcLineAndTotal(lines, 1, ColQuantity);
    QCOMPARE(r.status, RecalcOutcome::Status::Failed);
    QCOMPARE(lines[0].amount, QStringLiteral("6.00"));
}

void TestMoney::recalc_allLinesEmpty_totalIsZero()
{
    EntryLines lines;
    const RecalcOutcome r = RecalcLineAndTotal(lines, 1, ColQuantity);
    QCOMPARE(r.totalText, QStringLiteral("0.00"));
}

void TestMoney::recalc_overflow_isAnErrorNotZero()
{
    EntryLines lines;
    lines[0].quantity = QStringLiteral("1e200");
    lines[0].price = QStringLiteral("1e200");
    lines[0].amount = QStringLiteral("5.00");
    RecalcOutcome r = RecalcLineAndTotal(lines, 1, ColPrice);
    QCOMPARE(r.status, RecalcOutcome::Status::Failed);
    QCOMPARE(r.error, QStringLiteral("数值太大，无法计算金额。"));
    QCOMPARE(lines[0].amount, QStringLiteral("5.00"));

    // Two amounts that each parse but whose sum does not fit.
    lines[0] = EntryLine();
    lines[0].amount = QStringLiteral("1.7e308");
    lines[1].amount = QStringLiteral("1.7e308");
    r = RecalcLineAndTotal(lines, 1, ColProduct);
    QCOMPARE(r.status, RecalcOutcome::Status::Failed);
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
