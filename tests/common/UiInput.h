#pragma once

#include <QString>
#include <Qt>

class QAbstractItemView;
class QWidget;

namespace lanshi::test {

/// Types the text as a keyboard does: every character is pressed and released, each event going
/// to the widget that has the focus at that moment (the press that opens a cell editor is followed
/// by a release in that editor). A character outside the 16-bit range is one key event. Without a
/// focused widget the keys go to fallback.
void TypeText(const QString& text, QWidget* fallback = nullptr);

/// Presses and releases one key on the focused widget (or fallback).
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* fallback = nullptr);

/// Scrolls the cell into view and clicks its middle.
void ClickCell(QAbstractItemView* view, int row, int column);

/// Scrolls the cell into view, clicks it and double-clicks it, as a mouse does.
void DoubleClickCell(QAbstractItemView* view, int row, int column);

} // namespace lanshi::test
