/*
 * Picks an editor for each value cell from the row's PropertyInfo and fills it from ValueRole. It
 * writes back through setData only when the edited value differs from the one read. A memo holding
 * line breaks opens no editor; memoEditRequested is emitted after the current event instead.
 */
#include "gui/designer/PropertyDelegate.h"

#include "gui/designer/PropertyModel.h"
#include "gui/common/AfterEvent.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

namespace lanshi {

using designer::ValueKind;

PropertyDelegate::PropertyDelegate(PropertyModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // The name column never gets an editor.
    if (index.column() != PropertyModel::ColValue)
        return nullptr;
    const designer::PropertyInfo info = m_model->info(index.row());
    switch (info.kind) {
    case ValueKind::Millimetres:
    case ValueKind::Number: {
        auto* box = new QDoubleSpinBox(parent);
        box->setDecimals(info.decimals);
        box->setRange(info.minimum, info.maximum);
        // A millimetre value steps 0.5 per arrow press; a plain number steps 1.
        box->setSingleStep(info.kind == ValueKind::Millimetres ? 0.5 : 1);
        box->setFrame(false);
        return box;
    }
    case ValueKind::Integer: {
        auto* box = new QSpinBox(parent);
        // The integer box's range cuts the info's double bounds to int.
        box->setRange(int(info.minimum), int(info.maximum));
        box->setFrame(false);
        return box;
    }
    case ValueKind::Choice: {
        auto* box = new QComboBox(parent);
        // A fixed list: its value is the index into info.choices, the same index that PropertyText
        // turns back into text.
        box->addItems(info.choices);
        return box;
    }
    case ValueKind::FontName: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Editable, so any face can be typed besides the common ones. The value is held as text.
        box->addItems(designer::CommonFontNames());
        return box;
    }
    case ValueKind::Memo: {
        const QString text = index.data(PropertyModel::ValueRole).toString();
        // Text with a line break cannot be edited on one line. No editor is returned, and the
        // signal is posted to run after the view's handler. The const_cast is needed because this
        // method is const.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
            RunAfterEvent(const_cast<PropertyDelegate*>(this), [this] { emit memoEditRequested(); });
            return nullptr;
        }
        break;
    }
    case ValueKind::Text:
    case ValueKind::Bool:
        break;
    }
    // Text and single-line memos get the base delegate's editor. Bools only reach here if asked,
    // since their cells are checkable rather than editable.
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(PropertyModel::ValueRole);
    if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
        box->setValue(value.toDouble());
    } else if (auto* box = qobject_cast<QSpinBox*>(editor)) {
        box->setValue(value.toInt());
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // An editable combo holds a font name as text; a fixed one holds a choice index.
        if (box->isEditable())
            box->setCurrentText(value.toString());
        else
            box->setCurrentIndex(value.toInt());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(value.toString());
    }
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QVariant value;
    const QVariant was = index.data(PropertyModel::ValueRole);
    // For example, a stored 12.345 at two decimals shows 12.35. Left untouched, the early return
    // keeps 12.345.
    if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
        // unchanged when the box shows the old value rounded: the value stays as it was read
        if (box->text() == box->textFromValue(was.toDouble()))
            return;
        value = box->value();
    } else if (auto* box = qobject_cast<QSpinBox*>(editor)) {
        value = box->value();
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        value = box->isEditable() ? QVariant(box->currentText()) : QVariant(box->currentIndex());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        value = line->text();
    } else {
        // An editor of another type writes nothing.
        return;
    }
    // An edit left as it was makes no write, so nothing reaches the writer.
    if (value != was)
        model->setData(index, value, Qt::EditRole);
}

} // namespace lanshi
