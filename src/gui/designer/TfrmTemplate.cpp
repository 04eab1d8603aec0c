/*
 * Runs the template list window: a two-column model rebuilt from ListTemplateNames of the template
 * folder, with buttons for the selected row. The selection decides which buttons are enabled and
 * which name the actions use; double clicks and header double clicks are deferred with
 * RunAfterEvent before a design is requested. New, copy and rename open one non-blocking name
 * dialog whose callback does the file work and returns its Status; showChange then refreshes the
 * list, selects the result, sets the hint and emits templatesChanged on the hub. This window also
 * listens to that signal, so its own changes rebuild the list a second time, and the selection is
 * kept by name.
 */
#include "gui/designer/TfrmTemplate.h"

#include "core/data/AppPaths.h"
#include "core/data/Messages.h"
#include "core/report/TemplateFiles.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/EditButtons.h"
#include "gui/common/FormControls.h"
#include "gui/common/HintLabel.h"
#include "gui/common/ListView.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lanshi {

TfrmTemplate::TfrmTemplate(AppContext& context, QWidget* parent)
    : FormWindow(context, QStringLiteral("修改收据模板"), parent)
{
    setObjectName(QStringLiteral("frmTemplate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* top = new QHBoxLayout;
    m_lbl4 = MakeLabel(QStringLiteral("lbl4"),
                       QStringList{QStringLiteral("双击下面需要修改的收据模板，即可打开模板设计器。"),
                                   QStringLiteral("移动模块：选择模块，然后按住Ctrl + 上/下/左/右4个箭头"),
                                   QStringLiteral("修改模块：双击模块，弹出编辑框")}
                           .join(QStringLiteral("\r\n")),
                       this);
    // Plain text, so the label never treats its text as rich text and the joined CRLF lines keep
    // their breaks.
    m_lbl4->setTextFormat(Qt::PlainText);
    top->addWidget(m_lbl4, 1);
    m_btnOpenFolder = MakeIconButton(QStringLiteral("btnOpenFolder"), QStringLiteral("打开模板目录"),
                                     QStringLiteral("folder-open"), this);
    m_btnRefresh = MakeIconButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新模板列表"),
                                  QStringLiteral("button-refresh"), this);
    top->addWidget(m_btnOpenFolder, 0, Qt::AlignTop);
    top->addWidget(m_btnRefresh, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* actions = new QHBoxLayout;
    m_btnNew = MakeIconButton(QStringLiteral("btnNew"), QStringLiteral("新建模板"), QStringLiteral("button-add"), this);
    m_btnCopy =
        MakeIconButton(QStringLiteral("btnCopy"), QStringLiteral("复制模板"), QStringLiteral("button-copy"), this);
    m_btnRename =
        MakeIconButton(QStringLiteral("btnRename"), QStringLiteral("重命名"), QStringLiteral("button-edit"), this);
    m_btnDelete =
        MakeIconButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), QStringLiteral("button-delete"), this);
    // Only copy, rename and delete need a selected row; setRowButtonsEnabled switches those three.
    for (QPushButton* button : {m_btnNew, m_btnCopy, m_btnRename, m_btnDelete})
        actions->addWidget(button);
    m_lblMsg = new HintLabel(this);
    actions->addSpacing(12);
    actions->addWidget(m_lblMsg, 1);
    layout->addLayout(actions);

    // Starts with no rows and two columns, matching the Column enum.
    m_model = new QStandardItemModel(0, 2, this);
    // Not sortable, so the numbers in the first column stay in order from the top.
    m_sg = MakeListView(QStringLiteral("sg"), m_model,
                        {.rowHeight = kRowHeight, .headerHeight = kRowHeight, .sortable = false}, this);
    m_sg->setToolTip(QStringLiteral("双击修改"));
    m_sg->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_sg, 1);

    connect(m_btnRefresh, &QPushButton::clicked, this, &TfrmTemplate::btnRefreshClick);
    connect(m_btnOpenFolder, &QPushButton::clicked, this, &TfrmTemplate::btnOpenFolderClick);
    connect(m_btnNew, &QPushButton::clicked, this, &TfrmTemplate::btnNewClick);
    connect(m_btnCopy, &QPushButton::clicked, this, &TfrmTemplate::btnCopyClick);
    connect(m_btnRename, &QPushButton::clicked, this, &TfrmTemplate::btnRenameClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &TfrmTemplate::btnDeleteClick);
    // selectionChanged carries two arguments; Qt lets the slot take none of them.
    connect(m_sg->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmTemplate::setRowButtonsEnabled);
    // A double click anywhere in the list, its header included, designs the selected template;
    // once the mouse event has returned, since the designer is a window of its own.
    m_sg->viewport()->installEventFilter(this);
    connect(m_sg->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { RunAfterEvent(this, [this] { sgDblClick(); }); });
    // The column widths follow the list's own width (FormResize).
    m_sg->installEventFilter(this);
    // Templates saved, made or removed elsewhere (the designer) show at once.
    connect(m_context.hub.get(), &SignalHub::templatesChanged, this, &TfrmTemplate::ListTemplatesToGrid);

    // FormCreate: the list is filled when the window is made, at start-up.
    InitGrid();
    // InitGrid comes first so the headers and column widths are set before the rows are added.
    ListTemplatesToGrid();
}

void TfrmTemplate::InitGrid()
{
    auto* number = new QStandardItem(QStringLiteral("序号"));
    number->setTextAlignment(Qt::AlignCenter);
    auto* name = new QStandardItem(QStringLiteral("模板名称"));
    name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_model->setHorizontalHeaderItem(ColNumber, number);
    m_model->setHorizontalHeaderItem(ColName, name);
    // The width may not be final yet; the Resize filter on m_sg sets the columns again later.
    FormResize();
}

void TfrmTemplate::ListTemplatesToGrid()
{
    // The name is saved first because setRowCount(0) clears the selection.
    const QString selected = selectedTemplate();
    m_model->setRowCount(0);
    const QStringList names = ListTemplateNames(m_context.paths.templateDir());
    for (const QString& name : names) {
        // Numbers are 1-based and follow the order ListTemplateNames gives.
        auto* number = new QStandardItem(QString::number(m_model->rowCount() + 1));
        number->setTextAlignment(Qt::AlignCenter);
        auto* item = new QStandardItem(name);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (QStandardItem* cell : {number, item}) {
            cell->setEditable(false);
            cell->setToolTip(QStringLiteral("双击修改"));
        }
        m_model->appendRow({number, item});
    }
    // A template that is gone leaves no selection; the buttons are updated explicitly because the
    // selection may not have changed.
    selectTemplate(selected);
    setRowButtonsEnabled();
}

int TfrmTemplate::selectedRow() const
{
    // Only the first selected row counts.
    const QModelIndexList rows = m_sg->selectionModel()->selectedRows(ColName);
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString TfrmTemplate::selectedTemplate() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : m_model->index(row, ColName).data().toString();
}

QString TfrmTemplate::hint() const
{
    return m_lblMsg->text();
}

void TfrmTemplate::selectTemplate(const QString& name)
{
    if (name.isEmpty())
        return;
    // An exact match in the name column; with duplicate names the first row wins.
    const QList<QStandardItem*> found = m_model->findItems(name, Qt::MatchExactly, ColName);
    if (found.isEmpty())
        return;
    const QModelIndex index = m_model->index(found.first()->row(), ColName);
    // The row becomes current and is scrolled into view.
    m_sg->setCurrentIndex(index);
    m_sg->scrollTo(index);
}

void TfrmTemplate::setRowButtonsEnabled()
{
    const bool chosen = selectedRow() >= 0;
    for (QPushButton* button : {m_btnCopy, m_btnRename, m_btnDelete})
        button->setEnabled(chosen);
}

void TfrmTemplate::FormResize()
{
    m_sg->setColumnWidth(ColNumber, kNumberWidth);
    // With a list 400 px wide: 400 − 60 − 30 gives a name column of 310 px; a very narrow list
    // gives 0, never a negative width.
    m_sg->setColumnWidth(ColName, std::max(0, m_sg->width() - m_sg->columnWidth(ColNumber) - kNameColumnGap));
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* event)
{
    // Neither event is consumed; both go on to the base filter and the widget.
    if (watched == m_sg && event->type() == QEvent::Resize)
        FormResize();
    if (watched == m_sg->viewport() && event->type() == QEvent::MouseButtonDblClick)
        RunAfterEvent(this, [this] { sgDblClick(); });
    return FormWindow::eventFilter(watched, event);
}

void TfrmTemplate::btnRefreshClick()
{
    ListTemplatesToGrid();
}

void TfrmTemplate::btnOpenFolderClick()
{
    const QString folder = m_context.paths.templateDir();
    // A missing folder is ignored without a message.
    if (!QFileInfo(folder).isDir())
        return;
    // Only a failure to open the folder shows an error, with the path in native separators.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        ShowError(QStringLiteral("无法打开模板目录：%1").arg(QDir::toNativeSeparators(folder)));
}

void TfrmTemplate::sgDblClick()
{
    // With no row there is no file: designing ".fr3" would save a template without a name.
    if (selectedRow() < 0) {
        // The hint tells an empty list apart from a list with no selection.
        m_lblMsg->showHint(m_model->rowCount() == 0 ? QStringLiteral("提示: 没有模板，请先新建模板。")
                                                    : QStringLiteral("提示: 请先选择要修改的模板。"));
        return;
    }
    // The file is built from the folder and the selected name; it need not exist.
    emit designRequested(TemplateFile(m_context.paths.templateDir(), selectedTemplate()));
}

void TfrmTemplate::openNameDialog(const QString& title, const QString& name, bool withPaper,
                                  TemplateNameDialog::Action action)
{
    // A box closed a moment ago is deleted once the event loop comes round: a new one opens.
    if (m_dialog && m_dialog->isVisible()) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    m_dialog = new TemplateNameDialog(title, name, withPaper, std::move(action), this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once; the action runs later, from the
    // dialog.
    m_dialog->open();
}

void TfrmTemplate::btnNewClick()
{
    const QString folder = m_context.paths.templateDir();
    // Only a new template asks for a paper size, and FreeTemplateName suggests a name not yet
    // taken.
    openNameDialog(QStringLiteral("新建模板"), FreeTemplateName(folder, QStringLiteral("新模板")), true,
                   [this, folder](const QString& name, const QSizeF& paper) {
                       const Status made = CreateTemplateFile(folder, name, paper.width(), paper.height());
                       if (made)
                           showChange(name, QStringLiteral("提示: 新建成功！"));
                       return made;
                   });
}

void TfrmTemplate::btnCopyClick()
{
    const QString from = selectedTemplate();
    if (from.isEmpty())
        return;
    const QString folder = m_context.paths.templateDir();
    // The suggested name is the source name plus " - 副本", made free by FreeTemplateName.
    openNameDialog(QStringLiteral("复制模板"), FreeTemplateName(folder, from + QStringLiteral(" - 副本")), false,
                   [this, folder, from](const QString& name, const QSizeF&) {
                       const Status copied = CopyTemplateFile(folder, from, name);
                       if (copied)
                           showChange(name, QStringLiteral("提示: 复制成功！"));
                       return copied;
                   });
}

void TfrmTemplate::btnRenameClick()
{
    const QString from = selectedTemplate();
    if (from.isEmpty())
        return;
    const QString folder = m_context.paths.templateDir();
    // Renaming starts from the current name.
    openNameDialog(QStringLiteral("重命名模板"), from, false, [this, folder, from](const QString& name, const QSizeF&) {
        const Status renamed = RenameTemplateFile(folder, from, name);
        if (renamed)
            showChange(name, QStringLiteral("提示: 重命名成功！"));
        return renamed;
    });
}

void TfrmTemplate::btnDeleteClick()
{
    const QString name = selectedTemplate();
    if (name.isEmpty())
        return;
    // Nothing is deleted unless the clerk confirms.
    if (!ShowConfirm(QStringLiteral("确定要删除模板“%1”吗？\r删除后不能恢复。").arg(name)))
        return;
    const Status deleted = DeleteTemplateFile(m_context.paths.templateDir(), name);
    if (!deleted) {
        // A file gone since the list was read is said in the hint; a file that stays gets a box.
        if (deleted.failure().kind == Failure::Kind::Refused)
            m_lblMsg->showHint(QStringLiteral("提示: ") + deleted.error());
        else
            m_lblMsg->showFailure(deleted.failure(), QStringLiteral("提示: 删除失败！"));
        // The list is read again after any failure, so a file that vanished leaves the list.
        ListTemplatesToGrid();
        return;
    }
    // An empty name selects nothing, since selectTemplate returns early.
    showChange(QString(), QStringLiteral("提示: 删除成功！"));
}

void TfrmTemplate::showChange(const QString& select, const QString& hint)
{
    // The rebuild restores the old selection, then selectTemplate moves it to the new name; the
    // hub signal then rebuilds once more and keeps that name selected.
    ListTemplatesToGrid();
    selectTemplate(select);
    m_lblMsg->showHint(hint);
    emit m_context.hub->templatesChanged();
}

} // namespace lanshi
