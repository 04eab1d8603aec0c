/*
 * Builds a dialog from a list of rows: an optional wrapped note, then a form with one millimetre
 * spin box per row, then accept and reject buttons. The boxes are kept in row order. values()
 * reads them back in that order after the dialog closes.
 */
#include "gui/designer/MmInputDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanshi {

MmInputDialog::MmInputDialog(const QString& title, const QString& note, const QList<Row>& rows, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgMmInput"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, this);
        label->setObjectName(QStringLiteral("lblNote"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* form = new QFormLayout;
    // The range is set before the value, because a spin box clamps to its current range. With the
    // default range, a value such as -5 would become 0.
    for (const Row& row : rows) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(row.objectName);
        box->setDecimals(2);
        box->setSingleStep(0.1);
        box->setRange(row.minimum, row.maximum);
        box->setValue(row.value);
        box->setSuffix(QStringLiteral(" mm"));
        box->setMinimumWidth(140);
        form->addRow(row.label, box);
        // Kept in the same order as rows, so values() lines up with the rows given.
        m_boxes.append(box);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    // As the default button, Enter in a spin box accepts the dialog.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // With at least one row, the first box gets focus with its text selected, so typing replaces
    // the value at once.
    if (!m_boxes.isEmpty()) {
        m_boxes.first()->setFocus();
        m_boxes.first()->selectAll();
    }
}

// Returns the boxes' values whether the dialog was accepted or rejected. The caller tells these
// apart by the dialog's result.
QList<double> MmInputDialog::values() const
{
    QList<double> out;
    for (const QDoubleSpinBox* box : m_boxes)
        out.append(box->value());
    return out;
}

} // namespace lanshi
