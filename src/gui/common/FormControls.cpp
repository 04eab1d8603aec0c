/*
 * Creates the form widgets used across the program, with their object names and sizing already
 * set, and places label-and-field pairs in a form grid.
 */
#include "gui/common/FormControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace lanshi {

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* MakeLineEdit(const QString& name, QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    return edit;
}

void AddLabelledField(QGridLayout* grid, int row, const QString& labelName, const QString& labelText,
                      QWidget* field, int columnSpan, Qt::Alignment fieldAlignment)
{
    // The label is made with the field's parent, so both live under the same widget.
    grid->addWidget(MakeLabel(labelName, labelText, field->parentWidget()), row, 0, Qt::AlignRight);
    grid->addWidget(field, row, 1, 1, columnSpan, fieldAlignment);
}

QToolButton* MakeImageButton(const QString& name, QStyle::StandardPixmap pixmap, int size,
                             const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // The icon comes from the parent's style, so parent must not be null here, and the picture
    // follows that style.
    button->setIcon(parent->style()->standardIcon(pixmap));
    button->setIconSize(QSize(size, size));
    button->setToolTip(hint);
    // NoFocus keeps Tab moving between the form's fields without stopping on the picture button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QComboBox* MakeComboBox(const QString& name, bool editable, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    // NoInsert leaves typed text in the edit field without adding it as a new entry when Enter is
    // pressed.
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    // This policy sizes the box from the minimum contents length, four characters here, rather
    // than from its longest entry, so a long name does not widen the window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    return box;
}

QComboBox* MakeChoiceBox(const QString& name, const QStringList& choices, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(choices);
    // Its smallest width is its widest choice's, measured in the box's own font and style.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // and it keeps that width: a column that widens for a neighbour never stretches it
    box->setSizePolicy(QSizePolicy::Fixed, box->sizePolicy().verticalPolicy());
    return box;
}

QDateEdit* MakeDateEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    edit->setMinimumWidth(110);
    return edit;
}

} // namespace lanshi
