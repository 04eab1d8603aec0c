#pragma once

#include "core/refdata/ProductFiles.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QTableView;

namespace lanshi {

class ImportPreviewModel;

/// "导入产品": the rows of a file read for import, each with what will become of it (新增, the
/// choice for a name already in the catalogue, or the row's problem in red), the choice between
/// skipping and updating existing products, and "导入" / "取消". It stores nothing itself: the
/// product window imports the plan with the choice once the dialog is accepted.
class ProductImportDialog final : public QDialog {
    Q_OBJECT
public:
    ProductImportDialog(ProductImportPlan plan, QWidget* parent = nullptr);
    ~ProductImportDialog() override;

    const ProductImportPlan& plan() const { return m_plan; }
    ExistingProducts existing() const;

private:
    QGroupBox* buildExistingChoice(bool enabled);
    void choiceChanged();

    ProductImportPlan m_plan;
    QLabel* m_lblFile = nullptr;
    QLabel* m_lblSummary = nullptr;
    QRadioButton* m_rbSkip = nullptr;
    QRadioButton* m_rbUpdate = nullptr;
    QCheckBox* m_chkProblemsOnly = nullptr;
    QTableView* m_tvPreview = nullptr;
    ImportPreviewModel* m_model = nullptr;
    QSortFilterProxyModel* m_filter = nullptr;
    QPushButton* m_btnImport = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

} // namespace lanshi
