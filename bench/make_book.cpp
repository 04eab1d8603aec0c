// Writes a big receipt book for the benchmarks: a program folder with Data/Config.ini and a new
// Data/Data.db holding the given number of receipts (each with a number of lines drawn evenly from
// the range, spread over the last three years) and products.
//   lanshi-bench-make-book <program folder> [receipts=100000] [products=50000] [lines=1-6] [prices=random]
//   lanshi-bench-make-book --upgrade <program folder>   brings a book made before to today's layout
// Ten years of a busy shop: 100000 receipts with 3-18 lines (1,050,000 lines).
// prices=random: every line a random price under one of a dozen names, so nearly every line is a
// group of its own in the sales statistics (the worst case). prices=shop: every line sells one of
// the products at its price, the popular ones often, so the lines group as in a shop.
#include "core/auth/NewDatabase.h"
#include "core/backup/SchemaUpgrade.h"
#include "core/data/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/Transaction.h"
#include "core/money/EntryLine.h"
#include "core/money/Money.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace lanshi;

namespace {

const QStringList kUnits = {"个", "件", "台", "套", "箱", "米", "千克", "小时"};
const QStringList kPayUnits = {"澜石建材有限公司",   "佛山市南海华美陶瓷厂", "个人",
                               "广州天河装饰工程部", "顺德家居广场",         "中山古镇灯饰城"};
const QStringList kPayTypes = {"现金", "微信", "支付宝", "银行转账"};
const QStringList kWords = {"抛光砖", "瓷片",   "木地板", "踢脚线", "水泥",     "安装服务",
                            "玻化砖", "仿古砖", "马赛克", "门槛石", "防水涂料", "瓷砖胶"};

bool check(QSqlQuery& q, QTextStream& err)
{
    if (q.exec())
        return true;
    err << q.lastError().text() << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--upgrade")) {
        // As the program does when it opens an older book, with its backup in a scratch folder
        // that goes afterwards: the book can be made again from nothing.
        const AppPaths paths(args.at(2));
        Database db(paths.databaseFile());
        if (!db.open()) {
            err << db.openError() << "\n";
            return 1;
        }
        const QString scratch = QDir(args.at(2)).filePath(QStringLiteral("upgrade-backup"));
        const Result<QString> upgraded = UpgradeDatabase(db, SchemaSteps(), Database::kSchemaVersion, scratch,
                                                         QDateTime::currentDateTime());
        QDir(scratch).removeRecursively();
        if (!upgraded) {
            err << upgraded.error() << "\n";
            return 1;
        }
        if (!upgraded->isEmpty())
            out << "upgraded " << paths.databaseFile() << " to layout " << Database::kSchemaVersion << "\n";
        return 0;
    }
    if (args.size() < 2) {
        err << "usage: lanshi-bench-make-book <program folder> [receipts=100000] [products=50000] "
               "[lines=1-6] [prices=random|shop]\n";
        return 2;
    }
    const AppPaths paths(args.at(1));
    const int receipts = args.size() > 2 ? args.at(2).toInt() : 100000;
    const int products = args.size() > 3 ? args.at(3).toInt() : 50000;
    const QStringList lineRange =
        (args.size() > 4 ? args.at(4) : QStringLiteral("1-6")).split(QLatin1Char('-'));
    const int minLines = std::clamp(lineRange.value(0).toInt(), 1, kEntryLineCount);
    const int maxLines =
        std::clamp(lineRange.value(1, lineRange.value(0)).toInt(), minLines, kEntryLineCount);
    const bool shop = args.size() > 5 && args.at(5) == QLatin1String("shop");
    if (args.size() > 5 && !shop && args.at(5) != QLatin1String("random")) {
        err << "prices is random or shop\n";
        return 2;
    }
    QDir().mkpath(paths.templateDir());
    QFile::remove(paths.databaseFile());
    QFile::remove(paths.configFile());
    QFile ini(paths.configFile());
    if (!ini.open(QIODevice::WriteOnly)) {
        err << "cannot write " << paths.configFile() << "\n";
        return 1;
    }
    ini.write("[Main]\nReceiptNOPreCustom=A\nReceiptNOPreDate=0\nReceiptNOBeginNum=" +
              QByteArray::number(receipts + 1).rightJustified(7, '0') + "\nReceiptListFilter=0\n");
    ini.close();
    if (const Status created = CreateNewDatabase(paths.databaseFile()); !created) {
        err << created.error() << "\n";
        return 1;
    }
    Database db(paths.databaseFile());
    if (!db.open()) {
        err << db.openError() << "\n";
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    QRandomGenerator random(20150913);
    Transaction transaction(db);
    struct Sold {
        QString name;
        QString unit;
        double price;
    };
    std::vector<Sold> catalogue;
    catalogue.reserve(size_t(products));
    QSqlQuery product(db.connection());
    product.prepare("insert into tb_Product (Code, Name, Unit, Price, Remark) values (?, ?, ?, ?, ?)");
    for (int i = 0; i < products; ++i) {
        const QString word = kWords.at(int(random.bounded(kWords.size())));
        const Sold sold{QStringLiteral("%1 %2×%3 型号%4")
                            .arg(word)
                            .arg(300 + 100 * (i % 6))
                            .arg(300 + 100 * (i % 5))
                            .arg(i),
                        kUnits.at(i % kUnits.size()),
                        MoneyText(1 + random.bounded(100000) / 100.0).toDouble()};
        product.addBindValue(QStringLiteral("P%1").arg(i, 5, 10, QChar('0')));
        product.addBindValue(sold.name);
        product.addBindValue(sold.unit);
        product.addBindValue(sold.price);
        catalogue.push_back(sold);
        product.addBindValue(i % 3 ? QStringLiteral("") : QStringLiteral("一级品"));
        if (!check(product, err))
            return 1;
    }

    QSqlQuery header(db.connection());
    header.prepare("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                   "TotalMoney, TotalMoneyBig, Remark) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery line(db.connection());
    line.prepare(
        "insert into tb_ReceiptDetail ([index], ReceiptNO, Product, ProUnit, Price, Num, SubTotal, Remark, "
        "Money1, Money2, Money3, Money4, Money5, Money6, Money7, Money8, Money9) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-3 * 365);
    const qint64 span = start.secsTo(QDateTime::currentDateTime());
    qint64 lineTotal = 0;
    for (int i = 0; i < receipts; ++i) {
        // Oldest first, so that the newest receipt has the highest ID as in real use.
        const QDateTime when = start.addSecs(span * i / std::max(1, receipts) + random.bounded(3600));
        const QString number = QStringLiteral("A%1").arg(i + 1, 7, 10, QChar('0'));
        const int lineCount = minLines + int(random.bounded(maxLines - minLines + 1));
        double total = 0;
        lineTotal += lineCount;
        for (int k = 1; k <= lineCount; ++k) {
            double price = 0;
            if (shop && !catalogue.empty()) {
                // A third power of an even draw: the first products of the catalogue sell most.
                const double u = random.generateDouble();
                const Sold& sold =
                    catalogue[std::min(catalogue.size() - 1, size_t(double(catalogue.size()) * u * u * u))];
                price = sold.price;
                line.addBindValue(k);
                line.addBindValue(number);
                line.addBindValue(sold.name);
                line.addBindValue(sold.unit);
            } else {
                price = MoneyText(1 + random.bounded(50000) / 100.0).toDouble();
                line.addBindValue(k);
                line.addBindValue(number);
                line.addBindValue(kWords.at(int(random.bounded(kWords.size()))));
                line.addBindValue(kUnits.at(k % kUnits.size()));
            }
            const double num = 1 + random.bounded(20);
            const QString amount = MoneyText(price * num);
            total += amount.toDouble();
            line.addBindValue(price);
            line.addBindValue(num);
            line.addBindValue(amount.toDouble());
            line.addBindValue(QStringLiteral(""));
            for (int m : {1, 2, 4, 5, 6, 7, 8, 9, 10}) {
                const QString c = MoneyColumnChar(amount, m);
                line.addBindValue(c.isNull() ? QStringLiteral("") : c);
            }
            if (!check(line, err))
                return 1;
        }
        header.addBindValue(number);
        header.addBindValue(when.toString("yyyy-MM-dd HH:mm:ss"));
        header.addBindValue(kPayUnits.at(i % kPayUnits.size()));
        header.addBindValue(kPayTypes.at(i % kPayTypes.size()));
        header.addBindValue(i % 2 ? QStringLiteral("王会计") : QStringLiteral("李会计"));
        header.addBindValue(i % 3 ? QStringLiteral("张收款") : QStringLiteral("陈收款"));
        header.addBindValue(MoneyText(total).toDouble());
        header.addBindValue(AmountToCapitals(total));
        header.addBindValue(i % 4 ? QStringLiteral("已结清") : QStringLiteral("预付款"));
        if (!check(header, err))
            return 1;
    }
    if (!transaction.commit())
        return 1;
    out << "wrote " << receipts << " receipts with " << lineTotal << " lines and " << products
        << " products to " << paths.databaseFile() << " in " << timer.elapsed() << " ms\n";
    return 0;
}
