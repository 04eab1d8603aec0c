#pragma once

#include <QStyledItemDelegate>

namespace lanshi {

class PropertyModel;

/// The editors of the property panel: number boxes for millimetres and sizes, a list for
/// choices, the usual faces for a font, a line for text. A text of several lines is edited in
/// the text window instead (asked for once the editor would have opened).
class PropertyDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PropertyDelegate(PropertyModel* model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    /// A text of several lines is to be edited (queued: never from inside the view's handler).
    void memoEditRequested() const;

private:
    PropertyModel* m_model;
};

} // namespace lanshi
