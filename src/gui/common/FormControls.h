#pragma once

#include <QStringList>
#include <QStyle>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace lanshi {

/// A label with its object name.
QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent);

/// A line edit with its object name and first text.
QLineEdit* MakeLineEdit(const QString& name, QWidget* parent, const QString& text = {});

/// One row of a form grid: the label right-aligned in column 0, the field from column 1 over
/// columnSpan columns.
void AddLabelledField(QGridLayout* grid, int row, const QString& labelName, const QString& labelText,
                      QWidget* field, int columnSpan = 1, Qt::Alignment fieldAlignment = {});

/// A small picture used as a button (the refresh and clean images): flat, a pointing hand, a hint,
/// never the keyboard focus.
QToolButton* MakeImageButton(const QString& name, QStyle::StandardPixmap pixmap, int size,
                             const QString& hint, QWidget* parent);

/// A drop-down box that grows with the window but never widens it for a long entry; an editable
/// one accepts typed text without adding it to its entries.
QComboBox* MakeComboBox(const QString& name, bool editable, QWidget* parent);

/// A drop-down box of fixed choices, never narrower than its longest choice needs: no choice is
/// ever cut, whatever the window's width.
QComboBox* MakeChoiceBox(const QString& name, const QStringList& choices, QWidget* parent);

/// A date field of a condition box: yyyy/MM/dd with a calendar to drop down.
QDateEdit* MakeDateEdit(const QString& name, QWidget* parent);

} // namespace lanshi
