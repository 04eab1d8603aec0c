/*
 * Builds the fixed report data the fuzz targets lay out: a settings row, one receipt header and
 * three detail lines under frxDsSetting, frxDsMain and frxDsDetail, and a 4×3 logo image stored as
 * PicLogo; FixedNow gives a set moment so that runs repeat.
 */
#include "ReceiptFixture.h"

#include <QImage>

namespace lanshi::fuzz {

report::ReportData SmallReceipt()
{
    using report::ReportDataSet;
    report::ReportData data;
    ReportDataSet setting({"id", "Logo", "ReceiptTitle", "RightRemark", "BottomRemark"});
    setting.addRow({1, "logo.png", "澜石建材收据", "①存根 ②客户 ③财务", "谢谢惠顾"});
    data.setDataSet("frxDsSetting", setting);

    ReportDataSet main({"ID", "ReceiptNO", "ReceiptDate", "PayUnit", "PayType", "Accountant", "Payee",
                        "TotalMoney", "TotalMoneyBig", "Remark"});
    main.addRow({7, "A1509130000001", "2015-09-13 10:20:30", "东方建筑公司", "现金", "李会计", "王收款",
                 "1234.5", "壹仟贰佰叁拾肆元伍角零分", "当日送货"});
    data.setDataSet("frxDsMain", main);

    QStringList detailColumns{"ID", "index", "ReceiptNO", "Product", "ProUnit", "Price", "Num", "SubTotal",
                              "Remark"};
    for (int i = 1; i <= 9; ++i)
        detailColumns << QStringLiteral("Money%1").arg(i);
    ReportDataSet detail(detailColumns);
    // The lines differ in length: the first goes on past Remark into the Money columns, while the
    // other two stop at Remark. The third line carries quotes, markup characters and a
    // negative-zero price.
    const QVariantList lines[] = {
        {1, 1, "A1509130000001", "红砖", "块", "0.5", "2000", "1000", "", "", "", "", "1", "0", "0", "0", "0", "0"},
        {2, 2, "A1509130000001", "水泥 P.O 42.5", "包", "23.45", "10", "234.5", "袋装"},
        {3, 3, "A1509130000001", "Sand, \"fine\"", "m³", "-0.00", "0", "0", "<&>"},
    };
    for (const QVariantList& line : lines)
        detail.addRow(line);
    data.setDataSet("frxDsDetail", detail);

    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    data.setImage("PicLogo", logo);
    return data;
}

QDateTime FixedNow()
{
    return QDateTime(QDate(2015, 9, 13), QTime(10, 20, 30));
}

} // namespace lanshi::fuzz
