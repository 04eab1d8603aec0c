#pragma once

#include "gui/refdata/TfrmBaseForm.h"
#include "core/refdata/ProductFiles.h"
#include "core/refdata/Products.h"

#include <functional>
#include <optional>

class QComboBox;
class QKeyEvent;
class QTimer;
class QToolButton;

namespace lanshi {

class ProductListModel;

/// The product catalogue "产品管理": name, price, code, unit and remark of every product the
/// receipt lines pick from.
class TfrmProduct final : public TfrmBaseForm {
    Q_OBJECT
public:
    explicit TfrmProduct(AppContext& context, QWidget* parent = nullptr);

    /// Reads the catalogue again into the list, the products the search box finds (all of them
    /// while it is empty); false (the list as it was) when it cannot be read.
    bool FillProductGrid();

public slots:
    void btnAddClick() override;
    void btnUpdateClick() override;
    void btnDeleteClick() override;
    void btnCleanClick() override;
    void sgListClick() override;
    /// Typing in the search box has paused: the list shows what it finds now.
    void tmrSearchTimer();
    void imgRefreshProUnitClick();
    void imgRefreshRemarkClick();
    /// "导出产品": the whole catalogue into an xlsx file chosen by the clerk.
    void btnExportClick();
    /// "导入产品": reads a chosen xlsx or CSV file and shows its preview; the accepted preview
    /// is stored in one transaction. A file that cannot be read changes nothing and says why.
    void btnImportClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// True when the key may reach the price box (see PriceKeyAccepted).
    bool edtPriceKeyPress(const QKeyEvent* event) const;
    /// Ctrl+V (or 粘贴 of its menu) in the price box: what of the clipboard's text may be typed there (PastedPriceText)
    /// replaces the selection.
    void pastePrice();
    /// Reads the boxes into m_input; false with the hint when name or price is missing or the
    /// price is no number.
    bool CheckInput();
    void ClearInput();
    /// Stores the checked input with store; a price with more than two decimals is first put to
    /// the administrator ("单价 0.125 将按 0.13 保存"), after the event, and nothing is stored
    /// unless the answer is yes.
    void storeAfterRounding(const std::function<void(const ProductFields&)>& store);
    void storeAdded(const ProductFields& input);
    void storeUpdated(std::optional<qint64> id, const ProductFields& input);
    /// Stores the plan of the accepted preview and tells the outcome.
    void importAccepted(const ProductImportPlan& plan, ExistingProducts existing);

    QLabel* m_lblPrice = nullptr;
    QLineEdit* m_edtPrice = nullptr;
    QLabel* m_lblCode = nullptr;
    QLineEdit* m_edtCode = nullptr;
    QLabel* m_lblUnit = nullptr;
    QComboBox* m_cbUnit = nullptr;
    QToolButton* m_imgRefreshProUnit = nullptr;
    QLabel* m_lbl1 = nullptr;
    QComboBox* m_cbRemark = nullptr;
    QToolButton* m_imgRefreshRemark = nullptr;
    QPushButton* m_btnExport = nullptr;
    QPushButton* m_btnImport = nullptr;
    QLineEdit* m_edtSearch = nullptr;
    QTimer* m_tmrSearch = nullptr;
    ProductListModel* m_model = nullptr;

    /// The ID of the row last clicked; none until the first click, never cleared afterwards.
    std::optional<qint64> m_selectedID;
    ProductFields m_input;
};

} // namespace lanshi
