/*
 * A reference-data window for one name table, chosen by NameListKind. It loads the names into a
 * NameListModel, and its buttons add, rename and delete through core functions. After each change
 * it emits nameListChanged on the hub, reloads the list and empties the name box. A row click
 * stores the chosen id and name, which renaming and deleting need.
 */
#include "gui/refdata/TfrmNameList.h"

#include "gui/refdata/RefDataModels.h"
#include "gui/common/AppContext.h"
#include "core/data/Messages.h"
#include "core/refdata/NameLists.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace lanshi {

TfrmNameList::TfrmNameList(AppContext& context, NameListKind kind, QWidget* parent)
    : TfrmBaseForm(context, QString::fromUtf16(kind.caption), parent), m_kind(std::move(kind))
{
    m_model = new NameListModel(m_kind.caption, this);
    setListModel(m_model);
    m_gbList->setTitle(QStringLiteral("记录总数: 0"));
    // The name box comes before the buttons in the tab order.
    setTabOrder(m_edtName, m_btnAdd);
}

void TfrmNameList::FormShow()
{
    FillNameGrid();
}

bool TfrmNameList::FillNameGrid()
{
    Result<std::vector<NameRow>> rows = ReadNameRows(*m_context.db, m_kind.table);
    // On failure the list keeps its old rows; a failure already reported is not shown twice.
    if (!rows) {
        if (!rows.failure().reported())
            ShowError(rows.error());
        return false;
    }
    m_model->setRows(std::move(rows).value());
    // The title counts the rows just loaded.
    m_gbList->setTitle(QStringLiteral("记录总数: ") + QString::number(m_model->rowCount()));
    return true;
}

bool TfrmNameList::CheckInput()
{
    m_name = TypedName(m_edtName->text());
    // The name as the core reads it; an empty result refuses with a hint and returns focus to the
    // box.
    if (!m_name.isEmpty())
        return true;
    showHint(EmptyNameHint());
    m_edtName->setFocus();
    return false;
}

void TfrmNameList::ClearInput()
{
    m_edtName->clear();
}

void TfrmNameList::btnAddClick()
{
    beginAction();
    // Blanks, the empty name and a name already there in any letter case: the core decides.
    const AddedName added = AddName(*m_context.db, m_kind.table, m_edtName->text());
    if (!added.added()) {
        showFailureHint(added.status.failure(), QStringLiteral("提示: 增加失败！"));
        // Only an empty name sends the focus back to the box; other refusals leave only the hint.
        if (added.refusal == AddedName::Refusal::Empty)
            m_edtName->setFocus();
        return;
    }
    showHint(QStringLiteral("提示: 增加成功！"));
    // Other windows hear of the change before this list reloads.
    emit m_context.hub->nameListChanged(m_kind.table);
    FillNameGrid();
    ClearInput();
}

void TfrmNameList::btnUpdateClick()
{
    beginAction();
    if (!CheckInput())
        return;
    // No id until a row has been clicked, so renaming is refused with a hint.
    if (!m_selectedID) {
        showHint(QStringLiteral("提示: 修改失败！"));
        return;
    }
    const Status renamed = UpdateName(*m_context.db, m_kind.table, *m_selectedID, m_name);
    if (!renamed) {
        showFailureHint(renamed.failure(), QStringLiteral("提示: 修改失败！"));
        return;
    }
    afterRowChange(QStringLiteral("提示: 修改成功！"));
}

void TfrmNameList::btnDeleteClick()
{
    beginAction();
    // Same rule as renaming: deleting needs a clicked row.
    if (!m_selectedID) {
        showHint(QStringLiteral("提示: 删除失败！"));
        return;
    }
    const Status deleted = DeleteName(*m_context.db, m_kind.table, *m_selectedID);
    if (!deleted) {
        showFailureHint(deleted.failure(), QStringLiteral("提示: 删除失败！"));
        return;
    }
    afterRowChange(QStringLiteral("提示: 删除成功！"));
}

void TfrmNameList::afterRowChange(const QString& hint)
{
    showHint(hint);
    emit m_context.hub->nameListChanged(m_kind.table);
    FillNameGrid();
    // Unless the kind asks to keep them, "修改" and "删除" stay disabled until the next row click.
    if (!m_kind.keepRowButtons)
        setRowButtonsEnabled(false);
    ClearInput();
}

void TfrmNameList::btnCleanClick()
{
    // Empties the box only; the stored selection is kept.
    ClearInput();
}

void TfrmNameList::sgListClick()
{
    const int row = currentModelRow();
    // -1 when the list has no current row.
    if (row < 0)
        return;
    const NameRow& clicked = m_model->row(row);
    m_selectedID = clicked.id;
    m_name = clicked.name;
    m_edtName->setText(clicked.name);
    // Renaming and deleting act on m_selectedID, now set.
    setRowButtonsEnabled(true);
}

} // namespace lanshi
