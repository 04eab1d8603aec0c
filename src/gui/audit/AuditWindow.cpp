/*
 * Builds the frame both audit windows share and gates their actions on the session. The
 * constructor lays out a condition box whose grid holds the date range in row 0, columns 0 and 1,
 * with a button row under it, then a sort proxy over the subclass's model, a table in a vertical
 * splitter and a count label. Subclass constructors add their own fields from grid column 2 on,
 * and their buttons through addButton. The 查询 and 导出 slots ask allowed() first and only then call
 * the subclass's runQuery or exportShown; clearShown runs when a non-administrator queries or
 * becomes the user.
 */
#include "gui/audit/AuditWindow.h"

#include "core/data/Messages.h"
#include "gui/audit/AuditTableModel.h"
#include "gui/common/AppContext.h"
#include "gui/common/FormControls.h"
#include "gui/common/ListView.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace lanshi {

AuditWindow::AuditWindow(AppContext& context, const QString& caption, AdminCommand command,
                         AuditTableModel* model, const QString& listName, bool sortable, QWidget* parent)
    : FormWindow(context, caption, parent), m_command(command)
{
    m_gbCondition = new QGroupBox(QStringLiteral("查询条件"), this);
    m_gbCondition->setObjectName(QStringLiteral("gbCondition"));
    auto* box = new QVBoxLayout(m_gbCondition);
    m_conditions = new QGridLayout;
    m_conditions->setHorizontalSpacing(6);
    box->addLayout(m_conditions);
    m_buttons = new QHBoxLayout;
    box->addLayout(m_buttons);

    // The month so far: what is asked for most.
    const QDate today = context.now().date();
    m_deBegin = MakeDateEdit(QStringLiteral("deBegin"), m_gbCondition);
    // With today being the 17th, the range runs from the 1st to the 17th of this month.
    m_deBegin->setDate(QDate(today.year(), today.month(), 1));
    m_deEnd = MakeDateEdit(QStringLiteral("deEnd"), m_gbCondition);
    m_deEnd->setDate(today);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_deBegin);
    dates->addWidget(MakeLabel(QStringLiteral("lblTo"), QStringLiteral("至"), m_gbCondition));
    dates->addWidget(m_deEnd);
    m_conditions->addWidget(MakeLabel(QStringLiteral("lblDate"), QStringLiteral("日期:"), m_gbCondition), 0,
                            0, Qt::AlignRight);
    m_conditions->addLayout(dates, 0, 1);

    m_btnQuery = addButton(QStringLiteral("btnQuery"), QStringLiteral("查询"));
    m_btnQuery->setDefault(true);
    m_btnExport = addButton(QStringLiteral("btnExport"), QStringLiteral("导出"));

    m_proxy = new QSortFilterProxyModel(this);
    // The view sees proxy rows, so once the list is sorted a view row is not a model row and
    // subclasses map indexes through m_proxy; the proxy is parented to the window, but the model
    // is not taken over here.
    m_proxy->setSourceModel(model);
    ListViewLook look;
    look.sortable = sortable;
    look.stretchLast = true;
    m_list = MakeListView(listName, m_proxy, look, this);
    // The widths come from the model's Column list; the last column then takes whatever width is
    // left.
    model->applyColumnWidths(m_list);
    m_list->horizontalHeader()->setStretchLastSection(true);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("spltrResult"));
    // Neither the list nor a pane a subclass adds below it can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_list);
    m_splitter->setStretchFactor(0, 1);

    m_lblCount = MakeLabel(QStringLiteral("lblCount"), QString(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_gbCondition);
    // Only the splitter stretches, so the condition box and the count line keep their natural
    // height.
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_lblCount);

    connect(m_btnQuery, &QPushButton::clicked, this, &AuditWindow::btnQueryClick);
    connect(m_btnExport, &QPushButton::clicked, this, &AuditWindow::btnExportClick);
    // Rows of the log are for administrators only: another user logging in does not see them.
    connect(context.hub.get(), &SignalHub::userChanged, this, [this] {
        // The session is read when the signal arrives, so an administrator logging in keeps the
        // rows shown.
        if (!m_context.session.isAdministrator())
            clearShown();
    });
}

QDate AuditWindow::fromDate() const
{
    return m_deBegin->date();
}

QDate AuditWindow::toDate() const
{
    return m_deEnd->date();
}

QPushButton* AuditWindow::addButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, m_gbCondition);
    button->setObjectName(name);
    button->setMinimumWidth(90);
    m_buttons->addWidget(button);
    return button;
}

bool AuditWindow::allowed() const
{
    // Asked on every click rather than once, because the user can change while the window stays
    // open.
    if (m_context.session.isAdministrator())
        return true;
    ShowTip(AdministratorOnlyTip(m_command));
    return false;
}

void AuditWindow::btnQueryClick()
{
    if (!allowed()) {
        // Rows left by an earlier administrator's query are dropped as well; 导出 below leaves them
        // in place.
        clearShown();
        return;
    }
    runQuery();
}

void AuditWindow::btnExportClick()
{
    if (allowed())
        exportShown();
}

} // namespace lanshi
