// Takes the README pictures on a real X display (Xvfb): the default page, the main window with a
// navigation group open and two tabs, the receipt entry window with a receipt typed in as a clerk
// would (and with the product picker open), the reference data windows (a name list, the products
// and the preview of a price list to import, the accounts, the receipt number settings in a tab and
// on their own), the templates window with the box of a new template, the backup box of the
// default page with its messages (a refused restore and the restore question), the question of
// an administrator without a password, the login window, and the two audit windows (the operation
// log and the number check with its printout, at 1366×768) over a month of receipts with voids,
// a delete and a gap.
// Usage: lanshi-screenshots <output folder>
#include "TestFolder.h"
#include "UiInput.h"
#include "core/audit/OperationLog.h"
#include "core/auth/UserLogin.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/data/Statement.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/receipts/ReceiptStore.h"
#include "gui/common/AppContext.h"
#include "gui/common/AppIcons.h"
#include "gui/common/AppStyle.h"
#include "gui/common/FileChooser.h"
#include "gui/common/FormWindow.h"
#include "gui/common/MessageBoxSink.h"
#include "gui/login/TfrmLogin.h"
#include "gui/login/TfrmSetPassword.h"
#include "gui/receipts/EntryColumns.h"
#include "gui/report/TfrmPreview.h"
#include "gui/shell/NavigationBar.h"
#include "gui/shell/NavigationFrame.h"
#include "gui/shell/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringEncoder>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace lanshi;
using namespace lanshi::test;

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void storeSamples(const Database& db, const QString& ini)
{
    const QStringList units = {"澜石建材有限公司", "佛山市南海华美陶瓷厂", "个人", "广州天河装饰工程部"};
    const QStringList types = {"现金", "微信", "支付宝", "银行转账"};
    const QDateTime start = QDateTime::currentDateTime().addDays(-24);
    for (int i = 0; i < 24; ++i) {
        EntryLines lines;
        lines[0].product = QStringLiteral("抛光砖 600×600");
        lines[0].unit = QStringLiteral("件");
        lines[0].quantity = QString::number(10 + i * 3);
        lines[0].price = QStringLiteral("45.50");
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
        const LogActor clerk{i % 3 ? QStringLiteral("小王") : QStringLiteral("李红"),
                             QDateTime(h.date, h.time)};
        static_cast<void>(AddReceipt(db, {ini, h.date}, h, lines, clerk));
    }
}

bool grabScreen(const QString& file)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

/// What the last hour left in the log after a month of receipts: two receipts voided, one deleted,
/// one gone from the book without a trace (a gap), logins, prints, a failed login and a backup.
void storeAuditSamples(const Database& db)
{
    const Session admin{QStringLiteral("admin"), QStringLiteral("管理员")};
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = now.addDays(-24);
    const auto number = [&](int i) {
        return QStringLiteral("A%1%2").arg(start.addDays(i).toString("yyMMdd")).arg(i + 1, 7, 10, QChar('0'));
    };
    int minutesAgo = 60;
    const auto next = [&] { return now.addSecs(-60 * (minutesAgo -= 4)); };
    const auto log = [&](LogKind kind, const QString& user, const QString& receipt, const QString& details) {
        static_cast<void>(AppendLog(db, {kind, {user, next()}, receipt, details}));
    };
    const QString printer = QStringLiteral("打印机：EPSON LQ-630K；模板：三等分（固定行数）；份数：1");
    log(LogKind::LoginFailed, QStringLiteral("小李"), {}, QStringLiteral("输入的用户名：小李"));
    log(LogKind::Login, QStringLiteral("小王"), {}, {});
    log(LogKind::Print, QStringLiteral("小王"), number(22), printer);
    log(LogKind::Reprint, QStringLiteral("小王"), number(22), printer);
    log(LogKind::Login, QStringLiteral("admin"), {}, {});
    static_cast<void>(
        VoidReceipt(db, admin, number(5), QStringLiteral("金额有误，已重开收据 ") + number(6), next()));
    static_cast<void>(VoidReceipt(db, admin, number(14), QStringLiteral("客户退货，收据原件已收回"), next()));
    static_cast<void>(DeleteReceiptsLogged(db, admin, {number(9)}, next()));
    log(LogKind::Backup, QStringLiteral("admin"), {},
        QStringLiteral("备份文件：/home/lanshi/澜石票据助手数据库备份/Data_%1.bak")
            .arg(now.toString("yyyy-MM-dd-hhmmss")));
    Statement gone(db, QStringLiteral("delete from tb_ReceiptMain where ReceiptNO = ?"));
    static_cast<void>(gone.bind({number(19)}) && gone.exec());
}

/// Marks the navigation entry of the window on view, as a click on it would.
void selectEntry(TfrmMain& main, int group, const QString& command)
{
    auto* frame = qobject_cast<NavigationFrame*>(main.navigationBar()->frame(group));
    if (!frame)
        return;
    const QList<QTreeWidgetItem*> found = frame->tree()->findItems(command, Qt::MatchExactly);
    if (!found.isEmpty())
        frame->tree()->setCurrentItem(found.first());
}

/// Chooses the price list written for the import picture.
class ChosenFile final : public lanshi::FileChooser {
public:
    explicit ChosenFile(QString file) : m_file(std::move(file)) { lanshi::setFileChooser(this); }
    ~ChosenFile() override { lanshi::setFileChooser(nullptr); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return m_file;
    }

private:
    QString m_file;
};

/// A price list as a spreadsheet saves it as CSV on a Chinese system (GBK), with a few faults.
QString writePriceList(const QDir& folder)
{
    const QString file = folder.filePath(QStringLiteral("新价目表.csv"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QStringEncoder("GBK")(QStringLiteral("助记码,产品名称,单位,单价,备注\r\n"
                                                       "MB60,木纹砖 600×1200,件,168,新品\r\n"
                                                       "CZ80,抛光砖 800×800,件,82,一级品\r\n"
                                                       "FS,防水涂料 20kg,桶,255,\r\n"
                                                       "BL,玻璃胶,支,十八,\r\n"
                                                       ",美缝剂,支,35,\r\n"
                                                       "SN,水泥 42.5 级,千克,0.68,散装\r\n"
                                                       "LT,铝扣板 300×300,片,,\r\n"
                                                       "MB60,木纹砖 600×1200,件,170,\r\n"
                                                       "JT,角阀,个,28.5,铜\r\n")));
    }
    return file;
}

/// Takes the screen while the message box of the given start of text is up. Every box that the
/// action opens is answered as a clerk would: a question with the answer given (是 unless told),
/// any other with its button.
bool grabBox(const QString& file, const QString& textStart, const std::function<void()>& action,
             const QString& answer = QStringLiteral("是"))
{
    bool ok = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answering").toBool())
            return;
        box->setProperty("answering", true);
        QTimer::singleShot(400, box, [&ok, &file, &textStart, &answer, box] {
            if (box->text().startsWith(textStart))
                ok = grabScreen(file);
            const QList<QAbstractButton*> buttons = box->buttons();
            const auto yes =
                std::find_if(buttons.cbegin(), buttons.cend(),
                             [&answer](const QAbstractButton* b) { return b->text() == answer; });
            if (yes != buttons.cend())
                (*yes)->click();
            else
                box->accept();
        });
    });
    poll.start();
    action();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lanshi;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lanshi-screenshots <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    ApplyAppStyle(app);
    QApplication::setWindowIcon(AppIcon(AppIconId::App));

    const test::TestFolder folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "the program folder could not be made\n");
        return 1;
    }
    const AppPaths& paths = folder.paths();
    Database db(paths.databaseFile());
    db.open();
    storeSamples(db, paths.configFile());
    // Backups go to a folder of this run, never into the user's home folder.
    static_cast<void>(WriteSetting(paths.configFile(), Settings::BackupFolder,
                                   QDir(paths.programDir()).filePath(QStringLiteral("备份"))));
    AppContext context{paths, &db, Session{}};

    // No window manager under Xvfb: "maximized" is the whole screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TfrmMain frmMain(context);
    frmMain.setGeometry(screen);
    frmMain.show();
    frmMain.showLoggedInUser(
        {QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("管理员")});
    frmMain.tmrTimeTimer();
    settle(1000);
    bool ok = grabScreen(out.filePath(QStringLiteral("default-page.png")));

    // The backup messages, with the real boxes over the default page.
    MessageBoxSink boxes;
    setMessageSink(&boxes);
    ok = grabBox(out.filePath(QStringLiteral("backup-done.png")), QStringLiteral("备份数据库成功"),
                 [&] { frmMain.runCommand(QStringLiteral("备份数据库")); }) &&
         ok;
    {
        const QString damaged = QDir(paths.programDir()).filePath(QStringLiteral("旧备份.bak"));
        QFile bad(damaged);
        bad.open(QIODevice::WriteOnly);
        bad.write(QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\x5a'));
        bad.close();
        ChosenFile chosen(damaged);
        context.session.CurrentPower = QStringLiteral("管理员");
        ok = grabBox(out.filePath(QStringLiteral("restore-refused.png")), QStringLiteral("恢复数据库失败"),
                     [&] { frmMain.runCommand(QStringLiteral("还原数据库")); }) &&
             ok;
    }
    {
        // The restore question over a sound backup: what it holds beside the current book, and
        // where the safety copy goes. Answered 否.
        const QFileInfoList backups = QDir(QDir(paths.programDir()).filePath(QStringLiteral("备份")))
                                          .entryInfoList({QStringLiteral("*.bak")}, QDir::Files, QDir::Time);
        if (!backups.isEmpty()) {
            ChosenFile chosen(backups.front().absoluteFilePath());
            ok = grabBox(
                     out.filePath(QStringLiteral("restore-question.png")),
                     QStringLiteral("将用所选的备份替换"),
                     [&] { frmMain.runCommand(QStringLiteral("还原数据库")); }, QStringLiteral("否")) &&
                 ok;
        } else {
            ok = false;
        }
    }
    setMessageSink(nullptr);
    settle(300);

    frmMain.navigationBar()->toggleGroup(0);
    auto* frame = qobject_cast<NavigationFrame*>(frmMain.navigationBar()->frame(0));
    frame->tree()->setCurrentItem(frame->tree()->topLevelItem(1));
    frmMain.runCommand(QStringLiteral("打印收据"));
    frmMain.runCommand(QStringLiteral("打印设置"));
    settle(1500);
    ok = grabScreen(out.filePath(QStringLiteral("main-window.png"))) && ok;

    frmMain.runCommand(QStringLiteral("打印收据"));
    QApplication::setActiveWindow(&frmMain); // no window manager gives it the focus
    settle(300);
    auto* grid = frmMain.findChild<QTableWidget*>(QStringLiteral("sgAdd"));
    ClickCell(grid, 0, ColProduct);
    TypeText(QStringLiteral("cz80"));
    PressKey(Qt::Key_Return);
    ClickCell(grid, 0, ColQuantity);
    TypeText(QStringLiteral("12"));
    PressKey(Qt::Key_Tab);
    ClickCell(grid, 1, ColProduct);
    TypeText(QStringLiteral("安装"));
    QTest::mouseClick(frmMain.findChild<QTableView*>(QStringLiteral("sgSelectProduct"))->viewport(),
                      Qt::LeftButton, {}, QPoint(300, 10));
    ClickCell(grid, 1, ColQuantity);
    TypeText(QStringLiteral("3"));
    PressKey(Qt::Key_Tab);
    ClickCell(grid, 2, ColProduct);
    TypeText(QStringLiteral("踢脚线 80mm"));
    PressKey(Qt::Key_Escape);
    ClickCell(grid, 2, ColUnit);
    TypeText(QStringLiteral("米"));
    PressKey(Qt::Key_Tab);
    TypeText(QStringLiteral("25.5"));
    PressKey(Qt::Key_Tab);
    TypeText(QStringLiteral("18"));
    PressKey(Qt::Key_Tab);
    settle(500);
    ok = grabScreen(out.filePath(QStringLiteral("receipt-entry.png"))) && ok;
    ClickCell(grid, 3, ColProduct);
    TypeText(QStringLiteral("砖"));
    settle(500);
    ok = grabScreen(out.filePath(QStringLiteral("receipt-entry-picker.png"))) && ok;
    PressKey(Qt::Key_Escape);

    // Voiding a receipt, as an administrator: the reason question, then the list marking it.
    context.session = {QStringLiteral("admin"), QStringLiteral("管理员")};
    emit context.hub->userChanged();
    ClickCell(frmMain.findChild<QTableView*>(QStringLiteral("sgList")), 2, 1);
    frmMain.findChild<QAction*>(QStringLiteral("mnVoidReceipt"))->trigger();
    settle(300);
    if (auto* reason = frmMain.findChild<QComboBox*>(QStringLiteral("cbVoidReason"))) {
        reason->setCurrentText(QStringLiteral("金额有误"));
        settle(200);
        ok = grabScreen(out.filePath(QStringLiteral("receipt-void-question.png"))) && ok;
        frmMain.findChild<QDialog*>(QStringLiteral("dlgVoidReceipt"))->accept();
        settle(500);
        ok = grabScreen(out.filePath(QStringLiteral("receipt-voided.png"))) && ok;
    } else {
        ok = false;
    }

    // Reference data, as an administrator works there.
    context.session = {QStringLiteral("admin"), QStringLiteral("管理员")};
    auto* tabs = frmMain.findChild<QTabBar*>(QStringLiteral("chrmtbsMain"));
    while (tabs && tabs->count() > 1)
        tabs->removeTab(0);
    frmMain.runCommand(QStringLiteral("交款单位"));
    settle(300);
    auto* names = frmMain.form(FormId::PayUnit);
    names->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("澜石建材有限公司"));
    names->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
    ClickCell(names->findChild<QTableView*>(QStringLiteral("sgList")), 1, 2);
    settle(500);
    ok = grabScreen(out.filePath(QStringLiteral("name-list.png"))) && ok;

    frmMain.runCommand(QStringLiteral("产品管理"));
    settle(300);
    auto* products = frmMain.form(FormId::Product);
    ClickCell(products->findChild<QTableView*>(QStringLiteral("sgList")), 1, 3);
    products->findChild<QLineEdit*>(QStringLiteral("edtPrice"))->setText(QStringLiteral("-"));
    products->findChild<QPushButton*>(QStringLiteral("btnUpdate"))->click();
    settle(500);
    ok = grabScreen(out.filePath(QStringLiteral("products.png"))) && ok;
    products->findChild<QLineEdit*>(QStringLiteral("edtSearch"))->setText(QStringLiteral("砖"));
    settle(800);
    ok = grabScreen(out.filePath(QStringLiteral("products-search.png"))) && ok;
    products->findChild<QLineEdit*>(QStringLiteral("edtSearch"))->clear();
    settle(500);
    {
        ChosenFile chosen(writePriceList(QDir(paths.programDir())));
        products->findChild<QPushButton*>(QStringLiteral("btnImport"))->click();
        settle(800);
        ok = grabScreen(out.filePath(QStringLiteral("products-import.png"))) && ok;
        if (auto* preview = products->findChild<QDialog*>(QStringLiteral("dlgProductImport")))
            preview->reject();
        settle(300);
    }

    frmMain.runCommand(QStringLiteral("登录用户"));
    settle(300);
    ClickCell(frmMain.form(FormId::User)->findChild<QTableView*>(QStringLiteral("sgList")), 0, 3);
    settle(500);
    ok = grabScreen(out.filePath(QStringLiteral("users.png"))) && ok;

    {
        // The two audit windows at 1366×768, over a month with voids, a delete and a gap.
        storeAuditSamples(db);
        const QRect whole = frmMain.geometry();
        frmMain.setGeometry(QRect(whole.topLeft(), QSize(1366, 768)));
        NavigationBar* bar = frmMain.navigationBar();
        if (bar->openGroup() != 3)
            bar->toggleGroup(3);
        const QDate first = QDate::currentDate().addDays(-24);
        frmMain.runCommand(QStringLiteral("操作日志"));
        settle(300);
        auto* log = frmMain.form(FormId::OperationLog);
        log->findChild<QDateEdit*>(QStringLiteral("deBegin"))->setDate(first);
        log->findChild<QPushButton*>(QStringLiteral("btnQuery"))->click();
        auto* logList = log->findChild<QTableView*>(QStringLiteral("sgLog"));
        for (int row = 0; row < logList->model()->rowCount(); ++row) {
            if (logList->model()->index(row, 2).data().toString() == QStringLiteral("删除")) {
                ClickCell(logList, row, 4);
                break;
            }
        }
        settle(500);
        selectEntry(frmMain, 3, QStringLiteral("操作日志"));
        ok = frmMain.grab().save(out.filePath(QStringLiteral("operation-log.png"))) && ok;

        frmMain.runCommand(QStringLiteral("单号核查"));
        settle(300);
        auto* check = frmMain.form(FormId::NumberCheck);
        check->findChild<QDateEdit*>(QStringLiteral("deBegin"))->setDate(first);
        check->findChild<QToolButton*>(QStringLiteral("imgRefreshSeries"))->click();
        check->findChild<QComboBox*>(QStringLiteral("cbSeries"))
            ->setCurrentText(QStringLiteral("A + yyMMdd + 序号"));
        check->findChild<QPushButton*>(QStringLiteral("btnQuery"))->click();
        settle(500);
        selectEntry(frmMain, 3, QStringLiteral("单号核查"));
        ok = frmMain.grab().save(out.filePath(QStringLiteral("number-check.png"))) && ok;
        // Its printout in the preview, at the size the preview opens with.
        check->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
        settle(800);
        if (auto* preview = check->findChild<TfrmPreview*>()) {
            preview->resize(1000, 760);
            settle(500);
            ok = preview->grab().save(out.filePath(QStringLiteral("number-check-print.png"))) && ok;
            preview->close();
        } else {
            ok = false;
        }
        frmMain.setGeometry(whole);
        settle(300);
    }

    // The templates window with the box of a new template open over it.
    frmMain.runCommand(QStringLiteral("打印模板"));
    settle(300);
    auto* templates = frmMain.form(FormId::Template);
    ClickCell(templates->findChild<QTableView*>(QStringLiteral("sg")), 3, 1);
    templates->findChild<QPushButton*>(QStringLiteral("btnNew"))->click();
    settle(500);
    if (auto* box = templates->findChild<QDialog*>(QStringLiteral("dlgTemplateName"))) {
        QApplication::setActiveWindow(box);
        box->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("小票 80 毫米"));
        auto* paper = box->findChild<QComboBox*>(QStringLiteral("cbPaper"));
        paper->setCurrentIndex(paper->count() - 1);
        box->findChild<QDoubleSpinBox*>(QStringLiteral("edtWidth"))->setValue(80);
        box->findChild<QDoubleSpinBox*>(QStringLiteral("edtHeight"))->setValue(120);
        settle(800);
        ok = grabScreen(out.filePath(QStringLiteral("templates.png"))) && ok;
        box->reject();
    } else {
        ok = false;
    }
    settle(300);

    frmMain.runCommand(QStringLiteral("打印收据"));
    settle(300);
    QTest::mouseDClick(frmMain.form(FormId::Print)->findChild<QLineEdit*>(QStringLiteral("edtReceiptNO")),
                       Qt::LeftButton);
    settle(800);
    ok = grabScreen(out.filePath(QStringLiteral("receipt-number.png"))) && ok;
    frmMain.form(FormId::ReceiptNO)->close();

    {
        // The question of the first administrator login without a password, over the default
        // page and its red line.
        while (tabs && tabs->count() > 0)
            tabs->removeTab(0);
        frmMain.showLoggedInUser(
            {QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("管理员")});
        auto* offer = new TfrmSetPassword(context, &frmMain);
        offer->show();
        settle(1200);
        ok = grabScreen(out.filePath(QStringLiteral("admin-password.png"))) && ok;
        offer->reject();
        settle(300);
    }

    TfrmLogin frmLogin(context, &frmMain);
    frmLogin.show();
    frmLogin.findChild<QLineEdit*>(QStringLiteral("edtPWD"))->setText(QStringLiteral("secret"));
    settle(1500);
    ok = grabScreen(out.filePath(QStringLiteral("login.png"))) && ok;
    return ok ? 0 : 1;
}
