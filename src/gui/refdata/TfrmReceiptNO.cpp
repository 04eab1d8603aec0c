/*
 * Builds the receipt-number settings form: an optional custom prefix, an optional date prefix and
 * a begin number, with a live preview of the number they make together. LoadNumberSettings fills
 * the boxes from the config file and the database. Every checkbox toggle or text change goes
 * through chkNOPreCustomClick to UpdateNumberPreview. btnSaveClick checks the begin number and the
 * prefix, writes the prefix settings to the config file and the begin number to the database, logs
 * the change, then works out the next free number and sends it through the hub's numberingChanged
 * signal. showEvent adjusts the form for use as a window of its own or inside a page.
 */
#include "gui/refdata/TfrmReceiptNO.h"

#include "core/receipts/ReceiptRecords.h"

#include "core/data/Database.h"
#include "core/data/Messages.h"
#include "core/data/Settings.h"
#include "core/receipts/ReceiptNumbers.h"
#include "core/receipts/ReceiptStore.h"
#include "core/text/Blanks.h"
#include "core/text/TextValues.h"
#include "gui/common/AfterEvent.h"
#include "gui/common/AppContext.h"
#include "gui/common/FormControls.h"
#include "gui/common/HintLabel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace lanshi {

namespace {

// Width of the fields group; as a window of its own, the form is then fixed to its size hint.
constexpr int kFieldsWidth = 430;

} // namespace

TfrmReceiptNO::TfrmReceiptNO(AppContext& context, QWidget* parent)
    : FormWindow(context, QStringLiteral("设置收据编号"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_gb1 = new QGroupBox(this);
    m_gb1->setObjectName(QStringLiteral("gb1"));
    m_gb1->setFixedWidth(kFieldsWidth);
    QWidget* g = m_gb1;
    auto* grid = new QGridLayout(m_gb1);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    m_lbl1 = MakeLabel(QStringLiteral("lbl1"), QStringLiteral("注意: 收据编号不允许出现重复！"), g);
    m_chkNOPreCustom = new QCheckBox(QStringLiteral("自定义前缀:"), g);
    m_chkNOPreCustom->setObjectName(QStringLiteral("chkNOPreCustom"));
    // The initial texts here are replaced when LoadNumberSettings runs.
    m_edtNOPreCustom = new QLineEdit(QStringLiteral("A"), g);
    m_edtNOPreCustom->setObjectName(QStringLiteral("edtNOPreCustom"));
    m_chkNOPreDate = new QCheckBox(QStringLiteral("加日期前缀:"), g);
    m_chkNOPreDate->setObjectName(QStringLiteral("chkNOPreDate"));
    m_edtNOPreDate = new QLineEdit(QStringLiteral("A"), g);
    m_edtNOPreDate->setObjectName(QStringLiteral("edtNOPreDate"));
    // The date prefix cannot be typed in; LoadNumberSettings fills it with today's date.
    m_edtNOPreDate->setReadOnly(true);
    m_lbl2 = MakeLabel(QStringLiteral("lbl2"), QStringLiteral("自定义起始数:"), g);
    m_edtBeginNum = new QLineEdit(QStringLiteral("0000001"), g);
    m_edtBeginNum->setObjectName(QStringLiteral("edtBeginNum"));
    // The filter lets only digits through and turns full-width digits into plain ones.
    m_edtBeginNum->installEventFilter(this);
    m_lbl3 = MakeLabel(QStringLiteral("lbl3"), QStringLiteral("最终编号预览:"), g);
    m_lblPreview = MakeLabel(QStringLiteral("lblPreview"), QStringLiteral("A0000001"), g);
    // Plain text keeps a prefix that contains < or & from being shown as rich text in the preview.
    m_lblPreview->setTextFormat(Qt::PlainText);
    m_lblMsg = new HintLabel(g);
    m_btnSave = new QPushButton(QStringLiteral("保存"), g);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setMinimumWidth(88);
    m_btnSave->setAutoDefault(true);

    grid->addWidget(m_lbl1, 0, 0, 1, 2);
    grid->addWidget(m_chkNOPreCustom, 1, 0);
    grid->addWidget(m_edtNOPreCustom, 1, 1);
    grid->addWidget(m_chkNOPreDate, 2, 0);
    grid->addWidget(m_edtNOPreDate, 2, 1);
    grid->addWidget(m_lbl2, 3, 0, Qt::AlignRight);
    grid->addWidget(m_edtBeginNum, 3, 1);
    grid->addWidget(m_lbl3, 4, 0, Qt::AlignRight);
    grid->addWidget(m_lblPreview, 4, 1);
    grid->addWidget(m_lblMsg, 5, 0);
    grid->addWidget(m_btnSave, 5, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(m_gb1);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);

    // All five inputs feed one slot, so the preview and the enabled state of the prefix boxes
    // follow every change.
    connect(m_chkNOPreCustom, &QCheckBox::toggled, this, &TfrmReceiptNO::chkNOPreCustomClick);
    connect(m_chkNOPreDate, &QCheckBox::toggled, this, &TfrmReceiptNO::chkNOPreCustomClick);
    for (QLineEdit* edit : {m_edtNOPreCustom, m_edtNOPreDate, m_edtBeginNum})
        connect(edit, &QLineEdit::textChanged, this, &TfrmReceiptNO::chkNOPreCustomClick);
    connect(m_btnSave, &QPushButton::clicked, this, &TfrmReceiptNO::btnSaveClick);
    // The label's timer timeout is rerouted through tmrAutoHideMsgTimer, which forwards to the
    // label's own handler.
    disconnect(m_lblMsg->timer(), &QTimer::timeout, m_lblMsg, &HintLabel::tmrAutoHideMsgTimer);
    connect(m_lblMsg->timer(), &QTimer::timeout, this, &TfrmReceiptNO::tmrAutoHideMsgTimer);
    // Both checkboxes start unchecked, so this call replaces the label's A0000001 with 0000001 and
    // disables both prefix boxes.
    UpdateNumberPreview();
}

QString TfrmReceiptNO::hint() const
{
    return m_lblMsg->text();
}

void TfrmReceiptNO::FormShow()
{
    LoadNumberSettings();
}

void TfrmReceiptNO::showEvent(QShowEvent* event)
{
    // Whether this is the first show is taken before FormWindow::showEvent runs.
    const bool firstShow = !formShown();
    FormWindow::showEvent(event);
    // As a window of its own it is fixed in size and reads the settings each time it is shown
    // again; in its page it reads them once, when first placed there.
    if (isWindow()) {
        setFixedSize(sizeHint());
        // A spontaneous show, such as the window system restoring the window, reloads nothing, so
        // text typed but not saved is kept.
        if (!firstShow && !event->spontaneous())
            LoadNumberSettings();
        // Opened from the entry window's number to set a new begin number: ready to type it.
        if (!event->spontaneous()) {
            m_edtBeginNum->setFocus();
            m_edtBeginNum->selectAll();
        }
    } else {
        // Placed in a page, the form drops any fixed size left from being shown as a window, so
        // the page's layout can size it.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TfrmReceiptNO::LoadNumberSettings()
{
    const QString ini = m_context.paths.configFile();
    // yyMMdd gives six digits taken from the context's clock, not from the system date directly.
    m_edtNOPreDate->setText(m_context.now().date().toString(QStringLiteral("yyMMdd")));
    const QString custom = ReadSetting(ini, Settings::ReceiptNOPreCustom);
    m_edtNOPreCustom->setText(custom);
    // The custom checkbox is ticked exactly when a non-empty prefix is stored.
    m_chkNOPreCustom->setChecked(!custom.isEmpty());
    const Result<bool> withDate = ParseBoolText(ReadSetting(ini, Settings::ReceiptNOPreDate));
    // If the date setting cannot be read, the error is shown after the current event and loading
    // stops there. The date checkbox, the begin number and the preview keep their earlier state.
    if (!withDate.ok()) {
        const QString message = withDate.error();
        RunAfterEvent(this, [message] { ShowError(message); });
        return;
    }
    m_chkNOPreDate->setChecked(withDate.value());
    // If the begin number cannot be read, the box is left empty.
    m_edtBeginNum->setText(ReadReceiptBeginNum(m_context.db, ini).valueOr(QString()));
    UpdateNumberPreview();
}

void TfrmReceiptNO::UpdateNumberPreview()
{
    m_edtNOPreCustom->setEnabled(m_chkNOPreCustom->isChecked());
    m_edtNOPreDate->setEnabled(m_chkNOPreDate->isChecked());
    // Unchecked parts count as empty. Custom A, begin 0000001 and only the custom box ticked give
    // A0000001.
    const QString custom = m_chkNOPreCustom->isChecked() ? TrimBlanks(m_edtNOPreCustom->text()) : QString();
    const QString date = m_chkNOPreDate->isChecked() ? TrimBlanks(m_edtNOPreDate->text()) : QString();
    m_lblPreview->setText(custom + date + TrimBlanks(m_edtBeginNum->text()));
}

void TfrmReceiptNO::chkNOPreCustomClick()
{
    UpdateNumberPreview();
}

void TfrmReceiptNO::btnSaveClick()
{
    // The count is not restarted: the outcome stays up to five seconds.
    // The begin number's rule is the core's: digits only, not empty, not beyond the limit.
    const Result<QString> checked = CheckReceiptBeginNum(m_edtBeginNum->text());
    // If the begin number is bad, nothing is written and its box gets the focus.
    if (!checked) {
        m_lblMsg->showHint(checked.error());
        m_edtBeginNum->setFocus();
        return;
    }
    // The value saved is the one CheckReceiptBeginNum returns, not the raw text in the box.
    const QString beginNum = checked.value();
    const QString ini = m_context.paths.configFile();
    const QString custom = m_chkNOPreCustom->isChecked() ? TrimBlanks(m_edtNOPreCustom->text()) : QString();
    // The prefix counts only when its checkbox is ticked; an unchecked prefix is saved as empty.
    if (const QString problem = SettingTextProblem(custom); !problem.isEmpty()) {
        m_lblMsg->showHint(QStringLiteral("提示: 自定义前缀") + problem + QStringLiteral("！"));
        m_edtNOPreCustom->setFocus();
        return;
    }
    // The begin number lives in the book: without it the numbering cannot be saved.
    if (!m_context.db || !m_context.db->isOpen()) {
        m_lblMsg->showHint(QStringLiteral("提示: 数据库没有打开，无法保存！"));
        return;
    }
    const Database& db = *m_context.db;
    // The settings are read before writing so the log can record both the old and the new values.
    const Result<ReceiptNOSettings> before = ReadReceiptNOSettings(&db, ini);
    // The chain stops at the first failing write, and writes made before it stay. The date flag is
    // stored as -1 when ticked and 0 when not.
    const bool saved = WriteSetting(ini, Settings::ReceiptNOPreCustom, custom).ok() &&
                       WriteSetting(ini, Settings::ReceiptNOPreDate,
                                    m_chkNOPreDate->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"))
                           .ok() &&
                       WriteReceiptBeginNum(db, beginNum).ok();
    if (!saved) {
        m_lblMsg->showHint(QStringLiteral("提示: 保存失败！"));
        return;
    }
    // The change goes into the operation log; settings saved stay saved when the log cannot be written.
    if (const Result<ReceiptNOSettings> after = ReadReceiptNOSettings(&db, ini); before && after) {
        const Status logged = LogNumberSettingsChange(
            db, {m_context.session.CurrentUserName, m_context.now()}, *before, *after);
        static_cast<void>(logged);
    }
    // The entry window takes the next number, created hidden when it was never opened. Numbers
    // that stored receipts already have are skipped, and the clerk is told.
    const ReceiptNumbering numbering{ini, m_context.now().date()};
    // wanted is the number the new settings give; number is the first one no stored receipt uses
    // yet. They differ when the begin number is already taken.
    const Result<QString> wanted = BuildReceiptNO(&db, ini, numbering.today);
    const Result<QString> number = BuildFreeReceiptNO(db, numbering);
    if (!wanted || !number) {
        m_lblMsg->showHint(QStringLiteral("提示: 保存失败！"));
        return;
    }
    // The print form is created when needed, so it is there to take the numberingChanged signal
    // that follows.
    if (m_context.ensureForm)
        m_context.ensureForm(FormId::Print);
    emit m_context.hub->numberingChanged(number.value());
    m_lblMsg->showHint(QStringLiteral("提示: 保存成功！"));
    // When the two differ, the begin number is read back from the book (falling back to the one
    // just saved), and the clerk gets the tip after the current event.
    if (number.value() != wanted.value()) {
        m_edtBeginNum->setText(ReadReceiptBeginNum(&db, ini).valueOr(beginNum));
        const QString message =
            QStringLiteral("单号 %1 已被使用，下一张收据的单号为 %2。").arg(wanted.value(), number.value());
        RunAfterEvent(this, [message] { ShowTip(message); });
    }
}

void TfrmReceiptNO::keyPressEvent(QKeyEvent* event)
{
    // Enter saves wherever the keyboard is; Esc closes the window opened on its own.
    if (pressOnEnter(event, m_btnSave))
        return;
    if (event->key() == Qt::Key_Escape && isWindow()) {
        close();
        return;
    }
    FormWindow::keyPressEvent(event);
}

void TfrmReceiptNO::tmrAutoHideMsgTimer()
{
    m_lblMsg->tmrAutoHideMsgTimer();
}

bool TfrmReceiptNO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edtBeginNum && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A full-width digit goes in as the digit it looks like.
        const QString plain = NormalizeNumberText(key->text());
        // A key that normalizes to a digit is inserted as that digit by hand, because the box
        // would insert the original character; a full-width 5 goes in as 5.
        if (plain != key->text() && edtBeginNumKeyPress(key, plain)) {
            m_edtBeginNum->insert(plain);
            return true;
        }
        // Otherwise the key's own text is checked, and a refused key is consumed.
        if (!edtBeginNumKeyPress(key, key->text()))
            return true;
    }
    return FormWindow::eventFilter(watched, event);
}

bool TfrmReceiptNO::edtBeginNumKeyPress(const QKeyEvent* event, const QString& text) const
{
    // Ctrl+A, copy, cut, paste and undo work as in any box; what is pasted is checked on saving.
    if (event->modifiers() & Qt::ControlModifier)
        return true;
    // Backspace, keys without text and non-printing characters pass, so the editing and navigation
    // keys keep working.
    if (event->key() == Qt::Key_Backspace || text.isEmpty() || !text.front().isPrint())
        return true;
    // Only a single ASCII digit is typed; a letter or a minus sign is refused.
    return text.size() == 1 && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

} // namespace lanshi
