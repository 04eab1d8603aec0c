/*
 * A modal-less name box: the clerk types a template name and, when asked for, a paper chosen from
 * TemplatePapers or typed as width and height in mm, and 确定 hands both to the caller's action. The
 * paper combo and the two size boxes keep each other in step: picking a paper fills the sizes, and
 * typing sizes picks the matching paper or the last item, 自定义. Each side blocks the other's
 * signals while it writes, so one change never bounces back. A refusal from the action keeps the
 * box open with the reason shown, and typing in the name field clears it.
 */
#include "gui/designer/TemplateNameDialog.h"

#include "core/report/TemplateFiles.h"
#include "core/text/Blanks.h"
#include "gui/common/FormControls.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lanshi {

namespace {

// One size field in mm, held to the range that TemplatePapers allows and shown to a tenth of a
// millimetre.
QDoubleSpinBox* sizeBox(const QString& name, double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(kMinTemplatePaperMm, kMaxTemplatePaperMm);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    box->setMinimumWidth(110);
    return box;
}

} // namespace

TemplateNameDialog::TemplateNameDialog(const QString& title, const QString& name, bool withPaper, Action action,
                                       QWidget* parent)
    : QDialog(parent), m_action(std::move(action))
{
    setObjectName(QStringLiteral("dlgTemplateName"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_edtName = new QLineEdit(name, this);
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtName->setMinimumWidth(320);
    m_edtName->selectAll();
    fields->addRow(MakeLabel(QStringLiteral("lblName"), QStringLiteral("模板名称："), this), m_edtName);

    // Without paper fields the combo and both size boxes stay null; paperMm and the two change
    // slots rely on that.
    if (withPaper) {
        m_cbPaper = new QComboBox(this);
        m_cbPaper->setObjectName(QStringLiteral("cbPaper"));
        for (const TemplatePaper& paper : TemplatePapers()) {
            m_cbPaper->addItem(QStringLiteral("%1（%2 × %3 mm）")
                                   .arg(paper.name, QString::number(paper.widthMm), QString::number(paper.heightMm)),
                               QSizeF(paper.widthMm, paper.heightMm));
        }
        // The last item carries no data, so its itemData is an invalid QVariant and toSizeF gives
        // an empty size; cbPaperChange uses that to tell it apart, and edtSizeChange falls back to
        // it as count() - 1.
        m_cbPaper->addItem(QStringLiteral("自定义"));
        fields->addRow(MakeLabel(QStringLiteral("lblPaper"), QStringLiteral("纸张："), this), m_cbPaper);

        // The sizes start as the first paper, the combo's initial current item, so the two agree
        // before any signal is connected.
        const TemplatePaper& first = TemplatePapers().first();
        m_edtWidth = sizeBox(QStringLiteral("edtWidth"), first.widthMm, this);
        m_edtHeight = sizeBox(QStringLiteral("edtHeight"), first.heightMm, this);
        auto* size = new QHBoxLayout;
        size->addWidget(m_edtWidth);
        size->addWidget(new QLabel(QStringLiteral("×"), this));
        size->addWidget(m_edtHeight);
        size->addStretch(1);
        fields->addRow(MakeLabel(QStringLiteral("lblSize"), QStringLiteral("宽 × 高："), this), size);

        // Connected only after all three widgets hold their starting values, so building the box
        // fires neither slot.
        connect(m_cbPaper, &QComboBox::currentIndexChanged, this, &TemplateNameDialog::cbPaperChange);
        connect(m_edtWidth, &QDoubleSpinBox::valueChanged, this, &TemplateNameDialog::edtSizeChange);
        connect(m_edtHeight, &QDoubleSpinBox::valueChanged, this, &TemplateNameDialog::edtSizeChange);
    }
    layout->addLayout(fields);

    m_lblMsg = MakeLabel(QStringLiteral("lblMsg"), QString(), this);
    m_lblMsg->setTextFormat(Qt::PlainText);
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setStyleSheet(QStringLiteral("color: #c00000;"));
    layout->addWidget(m_lblMsg);

    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    connect(m_btnOk, &QPushButton::clicked, this, &TemplateNameDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &TemplateNameDialog::reject);
    // The reason of a refusal goes as soon as the clerk types again.
    connect(m_edtName, &QLineEdit::textEdited, m_lblMsg, &QLabel::clear);
}

QString TemplateNameDialog::name() const
{
    return TrimBlanks(m_edtName->text());
}

QSizeF TemplateNameDialog::paperMm() const
{
    return m_edtWidth ? QSizeF(m_edtWidth->value(), m_edtHeight->value()) : QSizeF();
}

void TemplateNameDialog::accept()
{
    // With no action set, a default-constructed Status stands in for the action's answer.
    const Status done = m_action ? m_action(name(), paperMm()) : Status();
    if (!done) {
        // The box stays open with the reason in red and the focus back on the name for another
        // try.
        m_lblMsg->setText(done.error());
        m_edtName->setFocus();
        return;
    }
    QDialog::accept();
}

void TemplateNameDialog::cbPaperChange(int index)
{
    const QSizeF size = m_cbPaper->itemData(index).toSizeF();
    if (size.isEmpty())
        return; // 自定义: the sizes typed stay
    // Blocked so that setting the width alone does not run edtSizeChange, which would find no
    // paper for the half-changed size and switch the combo to 自定义.
    const QSignalBlocker width(m_edtWidth);
    const QSignalBlocker height(m_edtHeight);
    m_edtWidth->setValue(size.width());
    m_edtHeight->setValue(size.height());
}

void TemplateNameDialog::edtSizeChange()
{
    // A size typed that is one of the papers shows that paper; any other is 自定义.
    const int paper = m_cbPaper->findData(paperMm());
    // Blocked so that the new index does not run cbPaperChange and rewrite the sizes just typed.
    const QSignalBlocker blocker(m_cbPaper);
    m_cbPaper->setCurrentIndex(paper >= 0 ? paper : m_cbPaper->count() - 1);
}

} // namespace lanshi
