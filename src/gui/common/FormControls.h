#pragma once

#include <QStyle>

class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

namespace lanshi {

/// A label with its object name.
QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent);

/// A small picture used as a button (the refresh and clean images): flat, a pointing hand, a hint,
/// never the keyboard focus.
QToolButton* MakeImageButton(const QString& name, QStyle::StandardPixmap pixmap, int size,
                             const QString& hint, QWidget* parent);

/// A drop-down box that grows with the window but never widens it for a long entry; an editable
/// one accepts typed text without adding it to its entries.
QComboBox* MakeComboBox(const QString& name, bool editable, QWidget* parent);

} // namespace lanshi
