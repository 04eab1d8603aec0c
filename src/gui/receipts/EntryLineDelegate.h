#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace lanshi {

/// The cell editors of the receipt lines: plain text for the product, drop-downs that accept typed
/// text for unit and remark (their names read anew for every edit), number boxes for quantity and
/// price. Product, quantity and price hand every keystroke to the grid at once, so the grid always
/// holds what is being typed. A number box takes full-width digits and point as the half-width
/// ones; what can be no part of a number is not taken, and numberRefused says what it was.
class EntryLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using NamesProvider = std::function<QStringList()>;
    /// Sees every key pressed or released in an editor before the editor does; true consumes it.
    using KeyHook = std::function<bool(QWidget* editor, QKeyEvent* event)>;

    EntryLineDelegate(NamesProvider unitNames, NamesProvider remarkNames, QObject* parent = nullptr);

    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    void setNameProviders(NamesProvider unitNames, NamesProvider remarkNames)
    {
        m_unitNames = std::move(unitNames);
        m_remarkNames = std::move(remarkNames);
    }
    /// Writes the editor's text into the grid and closes the editor.
    void finishEditing(QWidget* editor);
    /// The same for the editor that is open, if any.
    void finishOpenEditor();
    /// True while a cell editor is open.
    bool isEditing() const { return !m_openEditor.isNull(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

signals:
    /// Text typed or pasted into the number box of the cell was not taken (letters, a second point).
    void numberRefused(int row, int column, const QString& refused);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QWidget* makeEditor(QWidget* parent, const QModelIndex& index) const;
    /// A keystroke or a paste in a number box: made half-width and handed on, or taken back.
    void numberEdited(QLineEdit* edit, const QPersistentModelIndex& cell, const QString& typed);

    NamesProvider m_unitNames;
    NamesProvider m_remarkNames;
    KeyHook m_keyHook;
    mutable QPointer<QWidget> m_openEditor;
};

} // namespace lanshi
