/*
 * Makes the cell editors for the receipt lines and keeps the model in step with them. createEditor
 * records each new editor in m_openEditor, which finishOpenEditor, destroyEditor and isEditing
 * rely on. makeEditor chooses an editable combo box for unit and remark, a line edit for product,
 * quantity and price, and no editor for the other columns. The line edits commit on every edit, so
 * setEditorData and setModelData write only when the text differs. numberEdited refuses non-number
 * input by putting the model's text back and emitting numberRefused. The event filter gives key
 * presses and releases to the optional key hook first.
 */
#include "gui/receipts/EntryLineDelegate.h"

#include "gui/receipts/EntryColumns.h"
#include "core/text/TextValues.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

namespace lanshi {

EntryLineDelegate::EntryLineDelegate(NamesProvider unitNames, NamesProvider remarkNames, QObject* parent)
    : QStyledItemDelegate(parent), m_unitNames(std::move(unitNames)), m_remarkNames(std::move(remarkNames))
{
}

void EntryLineDelegate::finishEditing(QWidget* editor)
{
    // Commits, then closes with NoHint, so the view does not move to another cell.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EntryLineDelegate::finishOpenEditor()
{
    if (m_openEditor)
        finishEditing(m_openEditor);
    // Cleared here as well, so isEditing reports false at once, whenever the view destroys the
    // editor.
    m_openEditor = nullptr;
}

void EntryLineDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The pointer is forgotten only if it is the editor being destroyed.
    if (m_openEditor == editor)
        m_openEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

QWidget* EntryLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    Q_UNUSED(option);
    QWidget* editor = makeEditor(parent, index);
    // Kept in a mutable QPointer because createEditor is const; the pointer turns null by itself
    // if the editor is deleted some other way.
    m_openEditor = editor;
    return editor;
}

QWidget* EntryLineDelegate::makeEditor(QWidget* parent, const QModelIndex& index) const
{
    switch (index.column()) {
    case ColUnit:
    case ColRemark: {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // NoInsert keeps typed text out of the list; the text reaches the model through
        // currentText in setModelData.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setFrame(false);
        const NamesProvider& names = index.column() == ColUnit ? m_unitNames : m_remarkNames;
        // The names are read each time an editor opens. With no provider set, the list stays
        // empty.
        if (names)
            box->addItems(names());
        return box;
    }
    case ColProduct:
    case ColQuantity:
    case ColPrice: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        // The connections need a non-const receiver for emitting signals, and makeEditor is const.
        auto* self = const_cast<EntryLineDelegate*>(this);
        if (index.column() == ColProduct) {
            // Each keystroke in the product cell goes to the model at once, so the grid can search
            // with the name as typed.
            connect(edit, &QLineEdit::textEdited, self, [self, edit] { emit self->commitData(edit); });
        } else {
            // Held as a persistent index because the lambda outlives this call.
            const QPersistentModelIndex cell(index);
            connect(edit, &QLineEdit::textEdited, self,
                    [self, edit, cell](const QString& typed) { self->numberEdited(edit, cell, typed); });
        }
        return edit;
    }
    default:
        // Line number, amount and any other column get no editor.
        return nullptr;
    }
}

void EntryLineDelegate::numberEdited(QLineEdit* edit, const QPersistentModelIndex& cell, const QString& typed)
{
    // Digits, a sign and a decimal point, on the way to a number.
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d*\\.?\\d*$"));
    // The check runs on the normalized text, so full-width input that normalizes to a number is
    // accepted and replaced by the normalized form.
    const QString plain = NormalizeNumberText(typed);
    // Read before setText, which would put the cursor at the end.
    const int cursor = edit->cursorPosition();
    if (number.match(plain).hasMatch()) {
        if (plain != typed) {
            edit->setText(plain);
            edit->setCursorPosition(cursor);
        }
        emit commitData(edit);
        return;
    }
    // The grid holds every keystroke taken so far: back to that, the cursor where it was.
    const QString before = cell.data(Qt::EditRole).toString();
    edit->setText(before);
    // The cursor steps back by the length the text lost. For example, with "12" in the model,
    // "12ab" typed and the cursor at 4: 4 - (4 - 2) = 2, clamped to 0..2, gives 2.
    edit->setCursorPosition(std::clamp(cursor - int(typed.size() - before.size()), 0, int(before.size())));
    // What was typed or pasted: the text between what both have in common at the front and back.
    qsizetype front = 0;
    while (front < before.size() && front < typed.size() && before.at(front) == typed.at(front))
        ++front;
    qsizetype back = 0;
    while (back < before.size() - front && back < typed.size() - front &&
           before.at(before.size() - 1 - back) == typed.at(typed.size() - 1 - back))
        ++back;
    const QString inserted = typed.mid(front, typed.size() - front - back);
    // When nothing was inserted (only characters removed), the whole typed text is reported
    // instead.
    emit numberRefused(cell.row(), cell.column(), inserted.isEmpty() ? typed : inserted);
}

void EntryLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Clearing the current index first lets the edit text show the cell's value even when it
        // is not one of the listed names.
        box->setCurrentIndex(-1);
        box->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A keystroke is handed to the grid at once; putting the same text back must not move the cursor.
        if (edit->text() != text)
            edit->setText(text);
    }
}

void EntryLineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor))
        text = box->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    else
        return;
    // With no change, no write happens, so the model raises no change signal.
    if (model->data(index, Qt::EditRole).toString() != text)
        model->setData(index, text, Qt::EditRole);
}

bool EntryLineDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The hook sees only key presses and releases. Returning true stops the event; otherwise the
    // base filter handles Tab, Enter and Escape as usual.
    if (m_keyHook && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        if (auto* editor = qobject_cast<QWidget*>(object);
            editor && m_keyHook(editor, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace lanshi
