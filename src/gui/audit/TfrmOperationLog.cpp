/*
 * Adds user, kind and receipt-number conditions, a log verifier and a detail pane to the shared
 * audit frame. runQuery refreshes the user list, builds a LogFilter from the fields, reads the
 * rows, hands them to the model and keeps the filter that export names. The detail pane follows
 * the list's current row through the proxy. Verification checks the whole log in the database and
 * selects the first broken entry when the current result lists it.
 */
#include "gui/audit/TfrmOperationLog.h"

#include "core/audit/AuditFiles.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "gui/audit/LogTableModel.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/FormControls.h"
#include "gui/common/SaveFolder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>

namespace lanshi {

namespace {

// Index 0 of both boxes; filter() tests the index, not this text.
const QString kAll = QStringLiteral("全部");

} // namespace

TfrmOperationLog::TfrmOperationLog(AppContext& context, QWidget* parent)
    : AuditWindow(context, QStringLiteral("操作日志"), AdminCommand::ViewOperationLog, new LogTableModel,
                  QStringLiteral("sgLog"), true, parent)
{
    setObjectName(QStringLiteral("frmOperationLog"));
    m_model = static_cast<LogTableModel*>(m_proxy->sourceModel());
    m_model->setParent(this);

    m_cbUser = MakeComboBox(QStringLiteral("cbUser"), false, m_gbCondition);
    m_cbUser->setMinimumWidth(110);
    m_cbUser->addItem(kAll);
    QStringList kinds{kAll};
    for (LogKind kind : AllLogKinds())
        kinds << LogKindName(kind);
    m_cbKind = MakeChoiceBox(QStringLiteral("cbKind"), kinds, m_gbCondition);
    m_edtReceiptNO = MakeLineEdit(QStringLiteral("edtReceiptNO"), m_gbCondition);
    m_edtReceiptNO->setMinimumWidth(150);
    m_edtReceiptNO->setPlaceholderText(QStringLiteral("完整的收据编号"));
    // Columns 0 and 1 hold the date; each condition takes two columns (user 2-3, kind 4-5, receipt
    // 6-7), so the loop leaves column at 8, which takes the spare width.
    int column = 2;
    for (const auto& [name, text, field] :
         {std::tuple<const char*, const char16_t*, QWidget*>{"lblUser", u"用户:", m_cbUser},
          {"lblKind", u"操作:", m_cbKind},
          {"lblReceiptNO", u"收据编号:", m_edtReceiptNO}}) {
        m_conditions->addWidget(MakeLabel(QLatin1String(name), QString::fromUtf16(text), m_gbCondition), 0,
                                column++, Qt::AlignRight);
        m_conditions->addWidget(field, 0, column++);
    }
    m_conditions->setColumnStretch(column, 1);

    m_btnVerify = addButton(QStringLiteral("btnVerify"), QStringLiteral("校验日志"));
    m_btnVerify->setToolTip(QStringLiteral("检查日志是否被改动、删除或插入过"));
    m_buttons->addStretch(1);

    m_memDetails = new QPlainTextEdit(this);
    m_memDetails->setObjectName(QStringLiteral("memDetails"));
    m_memDetails->setReadOnly(true);
    m_memDetails->setPlaceholderText(QStringLiteral("选中一条日志，这里显示它的全部内容"));
    m_splitter->addWidget(m_memDetails);
    // Initial heights of list and details; the splitter scales them to the room it actually has.
    m_splitter->setSizes({420, 120});

    connect(m_btnVerify, &QPushButton::clicked, this, &TfrmOperationLog::btnVerifyClick);
    // Enter comes from the key handler of the box: the query (and a box it may show) runs after it.
    connect(m_edtReceiptNO, &QLineEdit::returnPressed, this,
            [this] { RunAfterEvent(this, [this] { btnQueryClick(); }); });
    // The selection model works on proxy indexes, which showDetails maps back to the model.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmOperationLog::showDetails);
}

LogFilter TfrmOperationLog::filter() const
{
    LogFilter filter;
    filter.from = fromDate();
    filter.to = toDate();
    // Index 0 (全部) leaves the user unset, so every user's entries match.
    if (m_cbUser->currentIndex() > 0)
        filter.userName = m_cbUser->currentText();
    if (m_cbKind->currentIndex() > 0)
        filter.kind = LogKindFromName(m_cbKind->currentText());
    // Blank or spaces-only input gives an empty string.
    filter.receiptNO = m_edtReceiptNO->text().trimmed();
    return filter;
}

void TfrmOperationLog::FormShow()
{
    if (m_context.session.isAdministrator())
        runQuery();
}

void TfrmOperationLog::fillUsers()
{
    if (!m_context.db)
        return;
    const Result<QStringList> users = LogUserNames(*m_context.db);
    if (!users)
        return;
    const QString chosen = m_cbUser->currentText();
    m_cbUser->clear();
    m_cbUser->addItem(kAll);
    m_cbUser->addItems(*users);
    // A chosen user no longer listed gives findText -1, which max turns into 0, that is 全部.
    m_cbUser->setCurrentIndex(std::max(0, m_cbUser->findText(chosen)));
}

void TfrmOperationLog::runQuery()
{
    if (!m_context.db)
        return;
    // Users who first appear in the log after the window opened can be chosen too.
    fillUsers();
    const LogFilter conditions = filter();
    Result<std::vector<LogRow>> rows = QueryLog(*m_context.db, conditions);
    if (!rows) {
        clearShown();
        if (!rows.failure().reported())
            ShowError(rows.error());
        return;
    }
    m_model->setRows(std::move(rows).value());
    // Set only on success, so the export names the conditions of the rows actually shown.
    m_shownFilter = conditions;
    m_lblCount->setText(QStringLiteral("共 %1 条").arg(m_model->rowCount()));
    // After the reset the pane shows whatever row is current, or empties when none is.
    showDetails();
}

void TfrmOperationLog::clearShown()
{
    m_model->setRows({});
    m_lblCount->clear();
    m_memDetails->clear();
}

void TfrmOperationLog::showDetails()
{
    // The view sorts, so its current index is mapped to a model row first; an invalid index stays
    // invalid.
    const QModelIndex current = m_proxy->mapToSource(m_list->currentIndex());
    m_memDetails->setPlainText(current.isValid() ? m_model->cellText(current.row(), LogTableModel::Details)
                                                 : QString());
}

void TfrmOperationLog::exportShown()
{
    // Refuses on an empty result too, not only before the first query.
    if (m_model->rowCount() == 0) {
        ShowTip(QStringLiteral("没有可导出的日志：请先查询。"));
        return;
    }
    // The name carries the day of the export, not the queried range.
    const QString name = QStringLiteral("操作日志(导出时间") +
                         m_context.now().date().toString(QStringLiteral("yyyy年MM月dd日")) + ')';
    const ExportFile file{QStringLiteral("导出操作日志"), name, QStringLiteral("xlsx"),
                          QStringLiteral("Excel文件 (*.xlsx)")};
    ExportToChosenFile(this, m_context.paths.configFile(), Settings::AuditExportFolder, file,
                       [this](const QString& path) {
                           return WriteLogXlsx(path, m_model->rows(), m_shownFilter, m_context.now());
                       });
}

void TfrmOperationLog::btnVerifyClick()
{
    if (!allowed() || !m_context.db)
        return;
    // Checks the whole log in the database, whatever the conditions shown.
    const Result<LogChainCheck> check = VerifyLogChain(*m_context.db);
    if (!check) {
        if (!check.failure().reported())
            ShowError(check.error());
        return;
    }
    if (check->intact()) {
        ShowDone(check->text());
        return;
    }
    // The broken entry selected where it is listed, so that the box and the list agree.
    const int row = m_model->rowOfId(check->firstBreak->id);
    QString text = check->text();
    if (row >= 0) {
        // rowOfId gives a model row; mapFromSource turns it into the row's place under the current
        // sort before it is selected and scrolled to.
        const QModelIndex shown = m_proxy->mapFromSource(m_model->index(row, 0));
        m_list->setCurrentIndex(shown);
        m_list->selectRow(shown.row());
        m_list->scrollTo(shown, QAbstractItemView::PositionAtCenter);
        text += QStringLiteral("\r\r这条日志已在列表中选中。");
    } else {
        text += QStringLiteral("\r\r这条日志不在当前的查询结果中：清空条件后再查询可以看到它。");
    }
    // Shown after the selection, so the list already points at the entry while the box is open.
    ShowError(text);
}

} // namespace lanshi
