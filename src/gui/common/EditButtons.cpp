/*
 * Builds the program's icon buttons and the row of editing buttons under list-editing forms. Each
 * button gets an object name, a 20-pixel icon from the resources and at least kButtonWidth pixels
 * of width.
 */
#include "gui/common/EditButtons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace lanshi {

namespace {
constexpr int kButtonWidth = 88;
}

QPushButton* MakeIconButton(const QString& name, const QString& text, const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(QIcon(QStringLiteral(":/lanshi/icons/%1.svg").arg(icon)), text, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(20, 20));
    button->setMinimumWidth(kButtonWidth);
    // Auto-default makes Enter press the button while it holds the focus.
    button->setAutoDefault(true);
    return button;
}

EditButtons MakeEditButtons(const QString& cleanText, QWidget* parent)
{
    EditButtons b;
    b.add = MakeIconButton(QStringLiteral("btnAdd"), QStringLiteral("增加"), QStringLiteral("button-add"), parent);
    b.update = MakeIconButton(QStringLiteral("btnUpdate"), QStringLiteral("修改"), QStringLiteral("button-edit"), parent);
    b.remove = MakeIconButton(QStringLiteral("btnDelete"), QStringLiteral("删除"), QStringLiteral("button-delete"), parent);
    b.clean = MakeIconButton(QStringLiteral("btnClean"), cleanText, QStringLiteral("button-clear"), parent);
    b.update->setEnabled(false);
    b.remove->setEnabled(false);
    b.row = new QHBoxLayout;
    b.row->addStretch(1);
    // Because they are added after the stretch, the buttons sit on the right, reading from left to
    // right as clean, remove, update, add.
    for (QPushButton* button : {b.clean, b.remove, b.update, b.add})
        b.row->addWidget(button);
    return b;
}

} // namespace lanshi
