#pragma once

#include "gui/common/FormWindow.h"
#include "gui/designer/TemplateNameDialog.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace lanshi {

class HintLabel;

/// The templates window "修改收据模板": lists the receipt templates of the template folder, asks for
/// one to be designed on a double click, makes new templates, copies, renames and deletes them, and
/// opens the folder in the desktop's file manager. Created with the main window; its list is
/// filled then and again by "刷新模板列表" and whenever a window tells that the templates changed.
class TfrmTemplate final : public FormWindow {
    Q_OBJECT
public:
    enum Column { ColNumber, ColName };
    static constexpr int kNumberWidth = 60;
    /// What the name column leaves of the list's width besides the number column: room for the
    /// frame and the vertical scroll bar.
    static constexpr int kNameColumnGap = 30;
    static constexpr int kRowHeight = 28;

    explicit TfrmTemplate(AppContext& context, QWidget* parent = nullptr);

    /// The selected row of the list; -1 when none is.
    int selectedRow() const;
    /// The template name of the selected row; empty when no row is selected.
    QString selectedTemplate() const;
    QString hint() const;

signals:
    /// The clerk asked to design this template file (it may be missing: then an empty report).
    void designRequested(const QString& templateFile);

public slots:
    void btnRefreshClick();
    void btnOpenFolderClick();
    void btnNewClick();
    void btnCopyClick();
    void btnRenameClick();
    void btnDeleteClick();
    void sgDblClick();
    void FormResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitGrid();
    /// Rebuilds the list from the folder; the template selected before stays selected.
    void ListTemplatesToGrid();
    void selectTemplate(const QString& name);
    void setRowButtonsEnabled();
    /// Opens the name box (one at a time).
    void openNameDialog(const QString& title, const QString& name, bool withPaper,
                        TemplateNameDialog::Action action);
    /// After a template was made, copied, renamed or deleted: the list, the hint, the other windows.
    void showChange(const QString& select, const QString& hint);

    QLabel* m_lbl4 = nullptr;
    QPushButton* m_btnOpenFolder = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnCopy = nullptr;
    QPushButton* m_btnRename = nullptr;
    QPushButton* m_btnDelete = nullptr;
    HintLabel* m_lblMsg = nullptr;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_sg = nullptr;
    QPointer<TemplateNameDialog> m_dialog;
};

} // namespace lanshi
