#include "TfrmMain.h"

#include "NavigationBar.h"
#include "PlaceholderForm.h"
#include "TabStrip.h"
#include "TframBase.h"
#include "TframDatabase.h"
#include "TframPrint.h"
#include "TframStat.h"
#include "auth/DirectLogin.h"
#include "auth/UserLogin.h"
#include "common/AppContext.h"
#include "common/AppIcons.h"
#include "common/FormWindow.h"
#include "data/Database.h"
#include "data/Messages.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanshi {

namespace {

constexpr int kOftenUsedWidth = 337;
constexpr int kOftenUsedHeight = 129;
constexpr int kQuickButtonWidth = 101;
constexpr int kQuickButtonHeight = 105;
constexpr int kDefaultPageTop = 50;

const QString kNotLoggedIn = QStringLiteral("当前用户: [未登录]");

} // namespace

TfrmMain::TfrmMain(AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澜石票据助手 V3.0"));
    for (const FormEntry& e : FormEntries())
        m_factories[size_t(e.id)] = e.create;

    m_sfrmbr1 = new NavigationBar;
    m_sfrmbr1->setFixedWidth(kNavigationWidth);
    m_sfrmbr1->addGroup(QStringLiteral("打印收据"), AppIcon(AppIconId::GroupPrint),
                        [this] { return sfrmbr1Items0CreateFrame(); });
    m_sfrmbr1->addGroup(QStringLiteral("基础数据"), AppIcon(AppIconId::GroupBase),
                        [this] { return sfrmbr1Items1CreateFrame(); });
    m_sfrmbr1->addGroup(QStringLiteral("数据统计"), AppIcon(AppIconId::GroupStat),
                        [this] { return sfrmbr1Items2CreateFrame(); });
    m_sfrmbr1->addGroup(QStringLiteral("数  据  库"), AppIcon(AppIconId::GroupDatabase),
                        [this] { return sfrmbr1Items3CreateFrame(); });

    m_chrmtbsMain = new TabStrip;
    connect(m_chrmtbsMain, &QTabBar::currentChanged, this, &TfrmMain::chrmtbsMainActiveTabChanging);
    connect(m_chrmtbsMain, &QTabBar::tabCloseRequested, this, &TfrmMain::chrmtbsMainButtonCloseTabClick);

    m_pgcMain = new QStackedWidget;
    m_pgcMain->setObjectName(QStringLiteral("pgcMain"));
    m_pgcMain->addWidget(buildDefaultPage());

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(m_chrmtbsMain);
    rightLayout->addWidget(m_pgcMain, 1);
    rightLayout->addWidget(buildStatusBar());

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sfrmbr1);
    layout->addWidget(right, 1);
    setCentralWidget(central);

    // The other windows show this text when they refuse an action.
    m_context.permissionNote = [this] { return m_lblTips->text(); };

    m_tmrTime = new QTimer(this);
    m_tmrTime->setObjectName(QStringLiteral("tmrTime"));
    m_tmrTime->setInterval(1000);
    connect(m_tmrTime, &QTimer::timeout, this, &TfrmMain::tmrTimeTimer);
    m_tmrTime->start();

    // Centred on the desktop when not maximized.
    resize(1280, 800);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TfrmMain::~TfrmMain()
{
    m_context.permissionNote = [] { return tipsText(); };
}

QString TfrmMain::tipsText()
{
    static const QStringList lines{
        QStringLiteral("1、普通用户、未登录"),
        QStringLiteral("     只能添加收据，不能修改和删除"),
        QString(),
        QStringLiteral("2、管理员用户"),
        QStringLiteral("   （1）拥有管理用户帐号的权限"),
        QStringLiteral("   （2）可以进行还原数据库操作  "),
        QStringLiteral("   （3）可以添加、修改、删除收据 "),
        QString(),
        QStringLiteral("3、设置【基础数据】->【登录用户】"),
        QStringLiteral("   （1）去掉√:  需要登录才能进入系统"),
        QStringLiteral("   （2） 打  √:  下次直接进入系统，无须登录"),
    };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QWidget* TfrmMain::buildDefaultPage()
{
    m_sTabSheet1 = new QWidget;
    m_sTabSheet1->setObjectName(QStringLiteral("sTabSheet1"));
    m_sTabSheet1->setWindowTitle(QStringLiteral("默认"));
    m_sTabSheet1->setAttribute(Qt::WA_StyledBackground);

    m_lblTips = new QLabel(m_sTabSheet1);
    m_lblTips->setObjectName(QStringLiteral("lblTips"));
    m_lblTips->setTextFormat(Qt::PlainText);
    m_lblTips->setText(tipsText());
    m_lblTips->adjustSize();

    m_gbOftenUsed = new QGroupBox(m_sTabSheet1);
    m_gbOftenUsed->setObjectName(QStringLiteral("gbOftenUsed"));
    m_gbOftenUsed->setFixedSize(kOftenUsedWidth, kOftenUsedHeight);
    QToolButton* print =
        quickButton(QStringLiteral("btnQuickPrint"), QStringLiteral("打印收据"), AppIcon(AppIconId::Print));
    QToolButton* statReceipt = quickButton(QStringLiteral("btnQuickStatReceipt"), QStringLiteral("收据统计"),
                                           AppIcon(AppIconId::StatReceipt));
    QToolButton* statSale = quickButton(QStringLiteral("btnQuickStatSale"), QStringLiteral("销量统计"),
                                        AppIcon(AppIconId::StatSale));
    const int gap = (kOftenUsedWidth - 3 * kQuickButtonWidth) / 4;
    const int top = (kOftenUsedHeight - kQuickButtonHeight) / 2;
    print->move(gap, top);
    statReceipt->move(2 * gap + kQuickButtonWidth, top);
    statSale->move(3 * gap + 2 * kQuickButtonWidth, top);
    connect(print, &QToolButton::clicked, this, &TfrmMain::btnQuickPrintClick);
    connect(statReceipt, &QToolButton::clicked, this, &TfrmMain::btnQuickStatReceiptClick);
    connect(statSale, &QToolButton::clicked, this, &TfrmMain::btnQuickStatSaleClick);

    m_sTabSheet1->installEventFilter(this);
    return m_sTabSheet1;
}

QToolButton* TfrmMain::quickButton(const QString& name, const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(m_gbOftenUsed);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(48, 48));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kQuickButtonWidth, kQuickButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QStatusBar* TfrmMain::buildStatusBar()
{
    m_stsbr1 = new QStatusBar;
    m_stsbr1->setObjectName(QStringLiteral("stsbr1"));
    m_stsbr1->setSizeGripEnabled(false);
    m_stsbr1->setFixedHeight(kStatusBarHeight);
    m_stsbr1->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("stsbr1Panel%1").arg(i));
        panel->setMinimumWidth(kStatusPanelWidth);
        panel->setAlignment(Qt::AlignCenter);
        m_stsbr1->addWidget(panel);
        m_statusPanels[i] = panel;
    }
    return m_stsbr1;
}

void TfrmMain::setLoginRunner(LoginRunner runner)
{
    m_loginRunner = std::move(runner);
}

void TfrmMain::setFormFactory(FormId id, FormFactory factory)
{
    m_factories[size_t(id)] = std::move(factory);
}

FormWindow* TfrmMain::form(FormId id) const
{
    return m_forms[size_t(id)];
}

FormWindow* TfrmMain::ensureForm(FormId id)
{
    QPointer<FormWindow>& variable = m_forms[size_t(id)];
    if (!variable) {
        const FormFactory& create = m_factories[size_t(id)];
        variable =
            create ? create(m_context, this) : new PlaceholderForm(m_context, FormEntryOf(id).caption, this);
        variable->setObjectName(FormEntryOf(id).variable);
        // Kept hidden until it is placed in its page, where its show logic runs.
        variable->hide();
    }
    return variable;
}

void TfrmMain::OpenFormInTab(FormId id)
{
    FormWindow* window = ensureForm(id);
    const QString caption = window->windowTitle();

    int tab = -1;
    for (int i = 0; i < m_chrmtbsMain->count(); ++i) {
        if (m_chrmtbsMain->tabText(i) == caption) {
            tab = i;
            break;
        }
    }
    if (tab >= 0) {
        m_chrmtbsMain->setCurrentIndex(tab);
    } else {
        tab = m_chrmtbsMain->addTab(caption);
        m_chrmtbsMain->setTabToolTip(tab, caption);
        m_chrmtbsMain->setCurrentIndex(tab);
    }

    for (int i = 0; i < m_pgcMain->count(); ++i) {
        if (m_pgcMain->widget(i)->windowTitle() == caption) {
            m_pgcMain->setCurrentIndex(i);
            return;
        }
    }
    auto* page = new QWidget;
    page->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pgcMain->addWidget(page);
    m_pgcMain->setCurrentWidget(page);
    // Placed without border or title bar; becoming visible runs the window's show logic once.
    window->setParent(page);
    layout->addWidget(window);
    window->show();
}

void TfrmMain::chrmtbsMainActiveTabChanging(int index)
{
    if (index < 0)
        return;
    const QString caption = m_chrmtbsMain->tabText(index);
    for (int i = 0; i < m_pgcMain->count(); ++i) {
        if (m_pgcMain->widget(i)->windowTitle() == caption) {
            m_pgcMain->setCurrentIndex(i);
            return;
        }
    }
}

void TfrmMain::chrmtbsMainButtonCloseTabClick(int index)
{
    if (index < 0 || index >= m_chrmtbsMain->count())
        return;
    if (m_chrmtbsMain->count() == 1)
        m_pgcMain->setCurrentIndex(0);
    // The page and its window stay, with everything typed into them.
    m_chrmtbsMain->removeTab(index);
}

void TfrmMain::runCommand(const QString& command)
{
    if (const std::optional<FormId> id = FormForCommand(command)) {
        OpenFormInTab(*id);
        return;
    }
    runDatabaseCommand(command);
}

void TfrmMain::runDatabaseCommand(const QString& command)
{
    static const QStringList commands{QStringLiteral("备份数据库"), QStringLiteral("还原数据库"),
                                      QStringLiteral("打开备份目录")};
    if (commands.contains(command))
        ShowTip(QStringLiteral("“%1”功能尚未提供。").arg(command));
}

void TfrmMain::btnQuickPrintClick()
{
    OpenFormInTab(FormId::Print);
}

void TfrmMain::btnQuickStatReceiptClick()
{
    OpenFormInTab(FormId::StatReceipt);
}

void TfrmMain::btnQuickStatSaleClick()
{
    OpenFormInTab(FormId::StatSale);
}

QWidget* TfrmMain::wireFrame(NavigationFrame* frame)
{
    connect(frame, &NavigationFrame::commandChosen, this, &TfrmMain::runCommand);
    return frame;
}

QWidget* TfrmMain::sfrmbr1Items0CreateFrame()
{
    return wireFrame(new TframPrint);
}

QWidget* TfrmMain::sfrmbr1Items1CreateFrame()
{
    return wireFrame(new TframBase);
}

QWidget* TfrmMain::sfrmbr1Items2CreateFrame()
{
    return wireFrame(new TframStat);
}

QWidget* TfrmMain::sfrmbr1Items3CreateFrame()
{
    return wireFrame(new TframDatabase);
}

void TfrmMain::sTabSheet1Resize()
{
    // Integer halves round toward zero, so a small page gives negative positions.
    const int width = m_sTabSheet1->width();
    const int height = m_sTabSheet1->height();
    m_gbOftenUsed->move((width - m_gbOftenUsed->width()) / 2, kDefaultPageTop);
    m_lblTips->move((width - m_lblTips->width()) / 2, (height - m_lblTips->height()) / 2 + kDefaultPageTop);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sTabSheet1 && event->type() == QEvent::Resize)
        sTabSheet1Resize();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::tmrTimeTimer()
{
    setStatusPanelText(0, QStringLiteral("当前时间: ") +
                              m_context.now().toString(QStringLiteral("yyyy年MM月dd日 HH:mm:ss")));
}

void TfrmMain::showLoggedInUser(const LoginAccount& account)
{
    setStatusPanelText(1, QStringLiteral("当前用户: ") + account.RealName + QLatin1Char('(') +
                              account.UserName + QStringLiteral(")  权限: ") + account.Power);
}

QString TfrmMain::statusPanelText(int panel) const
{
    return panel >= 0 && panel < int(m_statusPanels.size()) ? m_statusPanels[size_t(panel)]->text()
                                                            : QString();
}

void TfrmMain::setStatusPanelText(int panel, const QString& text)
{
    m_statusPanels[size_t(panel)]->setText(text);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_formShown) {
        m_formShown = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    m_context.session.clear();
    setStatusPanelText(1, kNotLoggedIn);
    // A database that could not be opened was reported at start-up: nobody logs in.
    if (!m_context.db || !m_context.db->isOpen())
        return;
    const Result<bool> directLogin = GetDirectLogin(*m_context.db);
    if (!directLogin.ok()) {
        if (!directLogin.failure().reported())
            ShowError(directLogin.error());
        return;
    }
    if (*directLogin || !m_loginRunner)
        return;
    if (!m_loginRunner()) {
        // The user ended the program from the login window.
        close();
    }
}

} // namespace lanshi
