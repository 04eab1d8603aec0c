// Shows the receipt entry window on a throw-away program folder holding sample receipts, with a
// receipt typed in as a clerk would. With a file name the window is saved as a picture and the
// program ends; with "--picker" the product picker is left open in the picture.
#include "common/AppContext.h"
#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/DatabaseSetup.h"
#include "receipts/ReceiptStore.h"
#include "receipts/TfrmPrint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace lanshi;

namespace {

void typeText(const QString& text)
{
    for (const QChar c : text) {
        // Letters are sent under their upper-case key code while the event text keeps the typed
        // character: 'c' (0x63) goes as Qt::Key_C (0x43) with text "c", and a character such as
        // '安' is sent under its own code point.
        const Qt::Key k = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key(c.unicode());
        QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), k, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), k, QString(c), Qt::NoModifier);
    }
    // Events are processed once, after the whole string, so the widget's reaction to the typing
    // happens before the caller's next step.
    QCoreApplication::processEvents();
}

void pressKey(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
    QCoreApplication::processEvents();
}

// Clicks the centre of the cell's rectangle, which visualRect gives in viewport coordinates, so
// the click goes to the viewport and not to the table itself.
void clickCell(QTableWidget* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void storeSamples(const Database& db, const QString& ini)
{
    const QStringList units = {"澜石建材有限公司", "佛山市南海华美陶瓷厂", "个人", "广州天河装饰工程部"};
    const QStringList types = {"现金", "微信", "支付宝", "银行转账"};
    const QDateTime start = QDateTime::currentDateTime().addDays(-24);
    // Builds 24 receipts, one per day, beginning 24 days ago. For example, i=9 gives quantity 37,
    // amount 1683.50, time 10:03:57 and the number "A" + yyMMdd + "0000010".
    for (int i = 0; i < 24; ++i) {
        EntryLines lines;
        lines[0].product = QStringLiteral("抛光砖 600×600");
        lines[0].unit = QStringLiteral("件");
        lines[0].quantity = QString::number(10 + i * 3);
        lines[0].price = QStringLiteral("45.50");
        // Uses the same formula as the quantity, so each amount equals quantity × 45.50 and the
        // header total matches its single line.
        const double amount = (10 + i * 3) * 45.5;
        lines[0].amount = QString::number(amount, 'f', 2);
        ReceiptEntryHeader h;
        h.receiptNO =
            QStringLiteral("A%1%2").arg(start.addDays(i).toString("yyMMdd")).arg(i + 1, 7, 10, QChar('0'));
        h.date = start.addDays(i).date();
        h.time = QTime(9 + i % 8, (i * 7) % 60, (i * 13) % 60);
        h.payUnit = units.at(i % units.size());
        h.payType = types.at(i % types.size());
        h.accountant = i % 2 ? QStringLiteral("王会计") : QStringLiteral("李会计");
        h.payee = i % 3 ? QStringLiteral("张收款") : QStringLiteral("陈收款");
        h.totalText = lines[0].amount;
        h.remark = i % 4 ? QStringLiteral("已结清") : QStringLiteral("预付款");
        AddReceipt(db, {ini, h.date}, h, lines);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QStringList args = app.arguments();
    const bool withPicker = args.contains(QStringLiteral("--picker"));
    QString output;
    // Skips the program name. The file name is the last argument not starting with "--", and with
    // no such argument the window stays open.
    for (const QString& a : args.mid(1))
        if (!a.startsWith(QStringLiteral("--")))
            output = a;

    // The temporary folder and everything written into it are removed when it goes out of scope at
    // the end of main.
    QTemporaryDir dir;
    const AppPaths paths(dir.path());
    QDir().mkpath(paths.templateDir());
    QFile::copy(QStringLiteral(LANSHI_SOURCE_DATA_DIR "/Config.ini"), paths.configFile());
    // Makes the copied settings file readable and writable by its owner, whatever permissions the
    // copy brought along.
    QFile::setPermissions(paths.configFile(), QFile::ReadOwner | QFile::WriteOwner);
    for (const char* name :
         {"三等分（固定行数）", "三等分（自适应行数）", "二等分（固定行数）", "A4纸张（固定行数）"}) {
        // Opening for writing creates each template as an empty file, which is closed when f
        // leaves the loop body.
        QFile f(QDir(paths.templateDir()).filePath(QString::fromUtf8(name) + QStringLiteral(".fr3")));
        f.open(QIODevice::WriteOnly);
    }
    QString error;
    // A database that cannot be created stops the run with exit code 1, after printing the
    // message.
    if (!CreateDatabase(paths.databaseFile(), &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    Database db(paths.databaseFile());
    if (!db.open())
        return 1;
    storeSamples(db, paths.configFile());

    AppContext context{paths, &db, Session{QStringLiteral("admin"), QStringLiteral("管理员")},
                       [] { return QStringLiteral("提示: 当前用户没有权限进行此操作"); },
                       [] { return QDateTime::currentDateTime(); }};
    TfrmPrint window(context);
    window.resize(1400, 900);
    window.show();
    QApplication::setActiveWindow(&window);
    // If the window is never reported active, waits a fixed 300 ms instead and carries on.
    if (!QTest::qWaitForWindowActive(&window))
        QTest::qWait(300);

    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("sgAdd"));
    // Row 0 gets a product code confirmed with Return, then the quantity 12.
    clickCell(grid, 0, ColProduct);
    typeText(QStringLiteral("cz80"));
    pressKey(Qt::Key_Return);
    clickCell(grid, 0, ColQuantity);
    typeText(QStringLiteral("12"));
    pressKey(Qt::Key_Tab);
    clickCell(grid, 1, ColProduct);
    typeText(QStringLiteral("安装"));
    // Row 1 picks its product by clicking 10 pixels below the top of the picker's viewport, which
    // is inside its first row.
    QTest::mouseClick(window.findChild<QTableView*>(QStringLiteral("sgSelectProduct"))->viewport(),
                      Qt::LeftButton, {}, QPoint(300, 10));
    clickCell(grid, 1, ColQuantity);
    typeText(QStringLiteral("3"));
    pressKey(Qt::Key_Tab);
    // Row 2 is entered by hand: the name, then Escape, then the unit. The next two Tab-reached
    // cells get 25.5 and 18.
    clickCell(grid, 2, ColProduct);
    typeText(QStringLiteral("踢脚线 80mm"));
    pressKey(Qt::Key_Escape);
    clickCell(grid, 2, ColUnit);
    typeText(QStringLiteral("米"));
    pressKey(Qt::Key_Tab);
    typeText(QStringLiteral("25.5"));
    pressKey(Qt::Key_Tab);
    typeText(QStringLiteral("18"));
    pressKey(Qt::Key_Tab);
    // With "--picker", row 3 starts a product search on "砖", and the picker is left open for the
    // picture.
    if (withPicker) {
        clickCell(grid, 3, ColProduct);
        typeText(QStringLiteral("砖"));
    }
    QTest::qWait(100);

    if (output.isEmpty())
        return app.exec();
    // Saves only the window's own pixels. The exit code is 1 when the picture cannot be written.
    return window.grab().save(output) ? 0 : 1;
}
