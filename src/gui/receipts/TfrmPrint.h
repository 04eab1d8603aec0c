#pragma once

#include "common/FormWindow.h"
#include "money/EntryLine.h"
#include "receipts/ReceiptStore.h"

#include <QModelIndex>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
class QTableWidget;
class QTimeEdit;
class QToolButton;

namespace lanshi {

class DropDownComboBox;
class EntryLineDelegate;
class ProductPickerModel;
class ReceiptListModel;

/// The receipt entry window "打印收据": the clerk types a receipt (header and up to 40 lines, the
/// products picked from the catalogue), stores it, and below finds the stored receipts to load
/// back, change, delete or print.
///
/// The line grid sgAdd has 40 rows, one per receipt line (grid row 0 is line 1); its column
/// headers stand in the horizontal header, column 0 holds the line numbers.
class TfrmPrint final : public FormWindow {
    Q_OBJECT
public:
    explicit TfrmPrint(AppContext& context, QWidget* parent = nullptr);
    ~TfrmPrint() override;

    /// Puts a receipt number into the number field, the one the next save uses.
    void setReceiptNO(const QString& number);

public slots:
    void imgRefreshPayUnitClick();
    void imgRefreshPayTypeClick();
    void imgRefreshAccountantClick();
    void imgRefreshPayeeClick();
    void imgRefreshRemarkMainClick();
    void imgCleanClick();
    void edtReceiptNOChange();
    void edtReceiptNOClick();
    void edtReceiptNODblClick();
    void edtTotalMoneyChange();
    void sgAddClickCell(int row, int column);
    void sgSelectProductClick(const QModelIndex& index);
    void mnCleanSGInputClick();
    void mnCleanSGAllInputClick();
    void btnAddClick();
    void btnEditClick();
    void sgListDblClick();
    void mnEditReceiptClick();
    void mnDeleteReceiptClick();
    void mnDeleteAllReceiptClick();
    void cbListFilterChange();
    void cbTemplateChange();
    void cbTemplateDropDown();
    void btnPrintReceiptClick();
    void mnPrintReceiptClick();
    void imgPreviewReceiptClick();
    void mnPreviewReceiptClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    QWidget* buildEntryArea();
    QWidget* buildListArea();
    void buildPicker();
    void buildMenus();

    void InitGrids();
    void RefreshReceiptList();
    void ClearEntry();
    void LoadSelectedReceipt();
    void PrintSelectedReceipt(bool preview);

    /// Enter and Esc in the product column; true when the key was taken.
    bool sgAddKeyDown(QKeyEvent* event);
    void sgAddKeyUp(QKeyEvent* event);
    bool editorKey(QWidget* editor, QKeyEvent* event);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    EntryLines readLines() const;
    void clearLine(int row);
    void recalc(int row, int column);
    void searchProducts(const QString& text);
    void placePicker();
    void takePickedProduct(int pickerRow, bool withRemark);

    /// The model row of the selected receipt; -1 when none is selected.
    int selectedReceiptRow() const;
    ReceiptEntryHeader entryHeader() const;
    ReceiptNumbering numbering() const;
    /// Shows the next built number; false (and the error shown) when it cannot be built.
    bool showBuiltNumber();
    /// False, with the permission note shown, unless the user is an administrator.
    bool requireAdministrator() const;
    /// Shows why a save did not happen.
    static void showSaveRefusal(const SaveOutcome& outcome);

    // entry area
    QGroupBox* gbAdd = nullptr;
    QWidget* pnlAddTop = nullptr;
    QLabel* lbl3 = nullptr;
    QLineEdit* edtReceiptNO = nullptr;
    QLabel* lblReceiptNO = nullptr;
    QLabel* lbl1 = nullptr;
    QDateEdit* deReceiptDate = nullptr;
    QTimeEdit* tpReceiptTime = nullptr;
    QLabel* lbl2 = nullptr;
    QComboBox* cbPayUnit = nullptr;
    QToolButton* imgRefreshPayUnit = nullptr;
    QTableWidget* sgAdd = nullptr;
    QLabel* lbl11 = nullptr;
    QLineEdit* edtTotalMoneyBig = nullptr;
    QLabel* lbl12 = nullptr;
    QLineEdit* edtTotalMoney = nullptr;
    QLabel* lbl13 = nullptr;
    QComboBox* cbPayType = nullptr;
    QToolButton* imgRefreshPayType = nullptr;
    QLabel* lbl14 = nullptr;
    QComboBox* cbAccountant = nullptr;
    QToolButton* imgRefreshAccountant = nullptr;
    QLabel* lbl15 = nullptr;
    QComboBox* cbPayee = nullptr;
    QToolButton* imgRefreshPayee = nullptr;
    QLabel* lbl17 = nullptr;
    QComboBox* cbRemarkMain = nullptr;
    QToolButton* imgRefreshRemarkMain = nullptr;
    QToolButton* imgClean = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QSplitter* spltr1 = nullptr;

    // list area
    QGroupBox* gbList = nullptr;
    QLabel* lbl16 = nullptr;
    QComboBox* cbListFilter = nullptr;
    QLabel* lbl4 = nullptr;
    DropDownComboBox* cbTemplate = nullptr;
    QToolButton* imgPreviewReceipt = nullptr;
    QPushButton* btnPrintReceipt = nullptr;
    QTableView* sgList = nullptr;
    ReceiptListModel* m_listModel = nullptr;
    QSortFilterProxyModel* m_listProxy = nullptr;

    // product picker
    QTableView* sgSelectProduct = nullptr;
    ProductPickerModel* m_pickerModel = nullptr;

    QMenu* pmList = nullptr;
    QMenu* pmAdd = nullptr;
    EntryLineDelegate* m_delegate = nullptr;

    /// The number of the receipt loaded for changing; the one "修改收据" replaces.
    QString m_loadedReceiptNO;
    /// The release that ends a double click is no click of its own.
    bool m_ignoreNextNumberRelease = false;
};

} // namespace lanshi
