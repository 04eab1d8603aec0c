#pragma once

#include "gui/refdata/TfrmBaseForm.h"

#include <optional>

namespace lanshi {

class NameListModel;

/// What sets one name window apart from the others.
struct NameListKind {
    QString table;           ///< one of the NameTable constants
    const char16_t* caption; ///< the window's caption and the header of the name column
    /// After a rename or delete, "修改" and "删除" stay enabled, still on the row last clicked
    /// (收款方式 and 会计); the other windows disable them again.
    bool keepRowButtons = false;
};

/// The six name windows (产品单位, 收款方式, 交款单位, 收款人, 会计, 备注): one table of names each.
class TfrmNameList final : public TfrmBaseForm {
    Q_OBJECT
public:
    TfrmNameList(AppContext& context, NameListKind kind, QWidget* parent = nullptr);

    const NameListKind& kind() const { return m_kind; }

public slots:
    void btnAddClick() override;
    void btnUpdateClick() override;
    void btnDeleteClick() override;
    void btnCleanClick() override;
    void sgListClick() override;

protected:
    void FormShow() override;

private:
    /// Reads the list again; false (the list as it was) when it cannot be read.
    bool FillNameGrid();
    /// The name typed for a rename, as the core takes names (TypedName), or the hint
    /// "提示: 请填写名称！" and false.
    bool CheckInput();
    void ClearInput();
    /// After a successful rename or delete.
    void afterRowChange(const QString& hint);

    NameListKind m_kind;
    NameListModel* m_model = nullptr;
    /// The ID of the row last clicked; none until the first click, never cleared afterwards.
    std::optional<qint64> m_selectedID;
    QString m_name;
};

} // namespace lanshi
