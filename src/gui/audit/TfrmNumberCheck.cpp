/*
 * Adds a series chooser to the shared audit frame and runs the receipt number check over it.
 * FormShow and the refresh button fill the editable series box with the series found in the date
 * range. runQuery parses the box, checks the dates, runs the check, hands the result to the model
 * and sets m_shown. m_shown, which clearShown resets, gates both export and print. Export writes
 * the shown check to xlsx; print lays it out and opens a preview.
 */
#include "gui/audit/TfrmNumberCheck.h"

#include "core/audit/AuditFiles.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "core/receipts/ReceiptNumbers.h"
#include "gui/audit/NumberCheckModel.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/FormControls.h"
#include "gui/common/SaveFolder.h"
#include "gui/report/TfrmPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QToolButton>

namespace lanshi {

TfrmNumberCheck::TfrmNumberCheck(AppContext& context, QWidget* parent)
    : AuditWindow(context, QStringLiteral("单号核查"), AdminCommand::CheckNumbers, new NumberCheckModel,
                  QStringLiteral("sgNumbers"), false, parent)
{
    setObjectName(QStringLiteral("frmNumberCheck"));
    // The static_cast holds because the constructor above passed a NumberCheckModel; the model had
    // no parent, so the window takes it here and deletes it with itself.
    m_model = static_cast<NumberCheckModel*>(m_proxy->sourceModel());
    m_model->setParent(this);

    m_cbSeries = MakeComboBox(QStringLiteral("cbSeries"), true, m_gbCondition);
    m_cbSeries->setMinimumWidth(220);
    // "SJ" typed stays "SJ": completing it to "SJ + yyMMdd + 序号" would name another series.
    m_cbSeries->setCompleter(nullptr);
    m_cbSeries->setToolTip(
        QStringLiteral("从列表中选择本期间出现过的编号序列，或输入，例如“SJ + yyMMdd + 序号”或“SJ”"));
    QToolButton* refresh = MakeImageButton(QStringLiteral("imgRefreshSeries"), QStyle::SP_BrowserReload, 16,
                                           QStringLiteral("重新读取本期间的编号序列"), m_gbCondition);
    auto* series = new QHBoxLayout;
    series->setSpacing(2);
    series->addWidget(m_cbSeries, 1);
    series->addWidget(refresh);
    m_conditions->addWidget(
        MakeLabel(QStringLiteral("lblSeries"), QStringLiteral("编号序列:"), m_gbCondition), 0, 2,
        Qt::AlignRight);
    m_conditions->addLayout(series, 0, 3);
    // Column 4, past the series field, takes the spare width, so the labels and fields stay packed
    // to the left.
    m_conditions->setColumnStretch(4, 1);

    m_btnPrint = addButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    auto* note =
        MakeLabel(QStringLiteral("lblGapNote"),
                  QStringLiteral("缺号只在所选期间这个序列的第一个与最后一个编号之间查找。"), m_gbCondition);
    note->setStyleSheet(QStringLiteral("color: #606060;"));
    m_buttons->addSpacing(12);
    m_buttons->addWidget(note);
    // The stretch after the note keeps the buttons and the note on the left as the window widens.
    m_buttons->addStretch(1);

    connect(m_btnPrint, &QPushButton::clicked, this, &TfrmNumberCheck::btnPrintClick);
    connect(refresh, &QToolButton::clicked, this, &TfrmNumberCheck::imgRefreshSeriesClick);
    // Enter in the typed series runs the check once the key event is over.
    connect(m_cbSeries->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { RunAfterEvent(this, [this] { btnQueryClick(); }); });
}

void TfrmNumberCheck::FormShow()
{
    // For anybody else the series box is left empty, with no read of the database.
    if (!m_context.session.isAdministrator())
        return;
    imgRefreshSeriesClick();
    // The series the numbering makes now, when it has numbers in the range: what is checked most.
    if (const Result<ReceiptNOSettings> numbering =
            ReadReceiptNOSettings(m_context.db, m_context.paths.configFile())) {
        const QString current = NumberSeries{numbering->prefix, numbering->withDate}.text();
        // Items are NumberSeries::text() strings, so the numbering's series is picked only when it
        // turned up in the range; otherwise the choice made by the refresh above stays.
        if (m_cbSeries->findText(current) >= 0)
            m_cbSeries->setCurrentText(current);
    }
}

void TfrmNumberCheck::imgRefreshSeriesClick()
{
    if (!m_context.db || !m_context.session.isAdministrator())
        return;
    const Result<std::vector<NumberSeries>> found = NumberSeriesInRange(*m_context.db, fromDate(), toDate());
    // On a failed read the old items stay in the box.
    if (!found)
        return;
    const QString typed = m_cbSeries->currentText();
    m_cbSeries->clear();
    for (const NumberSeries& s : *found)
        m_cbSeries->addItem(s.text());
    // Typed text always survives the reload, even when it is not among the items; only an empty
    // box takes the first series found, and stays empty when none was found.
    m_cbSeries->setCurrentText(typed.isEmpty() && m_cbSeries->count() > 0 ? m_cbSeries->itemText(0) : typed);
}

std::optional<NumberSeries> TfrmNumberCheck::chosenSeries()
{
    const std::optional<NumberSeries> series = ParseNumberSeries(m_cbSeries->currentText());
    if (!series)
        ShowTip(QStringLiteral(
            "请选择或输入编号序列，例如“SJ + yyMMdd + 序号”（前缀加日期加序号）或“SJ”（前缀加序号）。"));
    return series;
}

void TfrmNumberCheck::runQuery()
{
    if (!m_context.db)
        return;
    const std::optional<NumberSeries> series = chosenSeries();
    if (!series)
        return;
    // Equal dates pass and check a single day; only a start after the end is refused, before the
    // database is touched.
    if (fromDate() > toDate()) {
        ShowTip(QStringLiteral("开始日期不能晚于结束日期。"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<NumberCheck> check =
        CheckReceiptNumbers(*m_context.db, m_context.session, *series, fromDate(), toDate());
    // The cursor is restored before any box can open below, so the box does not show a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!check) {
        // A failed check removes the previous one, so no old result is left under new conditions.
        clearShown();
        // A failure that says it is already reported gets no second box.
        if (!check.failure().reported())
            ShowError(check.error());
        return;
    }
    // The series as the check read it, so that what is typed shows as the list writes it.
    m_cbSeries->setCurrentText(series->text());
    m_model->setCheck(std::move(check).value());
    // Set only once the model holds the new check; haveCheck relies on it.
    m_shown = true;
    m_lblCount->setText(m_model->check().countsText());
}

void TfrmNumberCheck::clearShown()
{
    // A default NumberCheck has no rows, so the list empties.
    m_model->setCheck({});
    m_shown = false;
    m_lblCount->clear();
}

bool TfrmNumberCheck::haveCheck() const
{
    if (!m_shown)
        ShowTip(QStringLiteral("请先查询。"));
    return m_shown;
}

void TfrmNumberCheck::exportShown()
{
    if (!haveCheck())
        return;
    const NumberCheck& check = m_model->check();
    // The name takes the range stored in the check, not the date edits, which may have changed
    // since the query.
    const QString name = QStringLiteral("单号核查(%1至%2)")
                             .arg(check.from.toString(QStringLiteral("yyyyMMdd")),
                                  check.to.toString(QStringLiteral("yyyyMMdd")));
    const ExportFile file{QStringLiteral("导出单号核查"), name, QStringLiteral("xlsx"),
                          QStringLiteral("Excel文件 (*.xlsx)")};
    ExportToChosenFile(
        this, m_context.paths.configFile(), Settings::AuditExportFolder, file,
        [&](const QString& path) { return WriteNumberCheckXlsx(path, check, m_context.now()); });
}

void TfrmNumberCheck::btnPrintClick()
{
    // Printing does not pass through the base class's gated slots, so it asks allowed() itself.
    if (!allowed() || !haveCheck())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<report::ReportDocument> document =
        LayoutNumberCheck(m_context.paths, m_model->check(), m_context.now());
    QApplication::restoreOverrideCursor();
    if (!document) {
        ShowError(QStringLiteral("无法打印单号核查：") + document.error());
        return;
    }
    const QString title = QStringLiteral("单号核查");
    auto* preview =
        new TfrmPreview(std::move(document).value(), title, title, m_context.paths.configFile(), this);
    // The preview is parented to this window and deletes itself when closed; show() returns at
    // once while the modality keeps the other windows blocked.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->show();
}

} // namespace lanshi
