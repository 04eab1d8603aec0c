#pragma once

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace lanshi {

/// The buttons under the fields of a window that edits a list: 增加, 修改, 删除 and the one that
/// empties the fields, right-aligned in that order from the right. 修改 and 删除 start switched
/// off: they act on a chosen row. Enter on a button with the focus presses it.
struct EditButtons {
    QPushButton* add = nullptr;
    QPushButton* update = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* clean = nullptr;
    QHBoxLayout* row = nullptr; ///< the row holding them, for the caller's layout
};

/// cleanText is the caption of the emptying button ("清空", "重置").
EditButtons MakeEditButtons(const QString& cleanText, QWidget* parent);

/// A push button with one of the program's icons (":/lanshi/icons/<icon>.svg").
QPushButton* MakeIconButton(const QString& name, const QString& text, const QString& icon, QWidget* parent);

} // namespace lanshi
