#pragma once

#include "core/auth/Permissions.h"
#include "core/receipts/ReceiptRecords.h"
#include "core/receipts/ReceiptStore.h"
#include "gui/common/FormWindow.h"

#include <QDateTime>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTimeEdit;
class QToolButton;

namespace lanshi {

class EntryLineGrid;
class ReceiptListPanel;

/// The receipt entry window "打印收据": the clerk types a receipt (header and up to 40 lines, the
/// products picked from the catalogue), stores it, and below finds the stored receipts to load
/// back, change, delete or print. The lines are an EntryLineGrid, the list a ReceiptListPanel;
/// this window holds the header boxes and wires both to the receipt store.
class TfrmPrint final : public FormWindow {
    Q_OBJECT
public:
    explicit TfrmPrint(AppContext& context, QWidget* parent = nullptr);
    ~TfrmPrint() override;

    /// Puts a receipt number into the number field, the one the next save uses; once the window
    /// is shown, the next free number when a stored receipt has this one.
    void setReceiptNO(const QString& number);
    /// True when lines were typed or changed since the entry was last cleared, loaded or stored.
    bool hasUnsavedEntry();
    /// Asks "收据尚未保存，是否放弃？" when lines would be lost; false keeps them.
    bool confirmLeave() override;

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
    void btnAddClick();
    void btnEditClick();
    void sgListDblClick();
    void mnEditReceiptClick();
    void mnDeleteReceiptClick();
    void mnDeleteAllReceiptClick();
    /// "作废选中收据": the reason question, opened once the menu's event is over.
    void mnVoidReceiptClick();
    /// "撤销作废": asks, then takes the void mark off the selected receipt.
    void mnUnvoidReceiptClick();
    void cbListFilterChange();
    void cbTemplateChange();
    void cbTemplateDropDown();
    /// Lists the templates again after one was made, copied, renamed or deleted, keeping the
    /// chosen template where it is still there.
    void relistTemplates();
    void btnPrintReceiptClick();
    void mnPrintReceiptClick();
    void imgPreviewReceiptClick();
    void mnPreviewReceiptClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEntryArea();
    QWidget* buildHeaderRow();
    QHBoxLayout* buildTotalsRow();
    QHBoxLayout* buildNamesRow();
    /// A label, a pick list and its small round arrow that reads the list again.
    void addPickList(QHBoxLayout* row, const QString& labelName, const QString& labelText, QComboBox* box,
                     const QString& refreshName, const QString& refreshHint, void (TfrmPrint::*refresh)(),
                     int stretch = 0);

    void RefreshReceiptList();
    void ClearEntry();
    /// Puts the clock's date and time into the entry and remembers them.
    void stampNow();
    /// Before a new receipt is stored: a date and time the clerk left as stampNow() put them, and
    /// a built number, are taken again now. False when the number could not be built (shown).
    bool takeNowIfUntouched();
    void LoadSelectedReceipt();
    void PrintSelectedReceipt(bool preview);
    /// After storing: says which lines have more digits than the chosen template's digit boxes.
    void warnOfDigitBoxes(const std::vector<ReceiptLine>& lines);

    ReceiptEntryHeader entryHeader() const;
    ReceiptNumbering numbering() const;
    /// Who stores or deletes a receipt now, for the operation log.
    LogActor logActor() const;
    /// Shows the next built number that no stored receipt has; false (and the error shown) when it
    /// cannot be built.
    bool showBuiltNumber();
    /// False, with a box saying that only an administrator may run the command, unless the user
    /// is an administrator.
    bool requireAdministrator(AdminCommand command) const;
    /// The receipt selected in the list, read from the book, for a command only administrators
    /// run; none (after saying why) when the user may not, nothing is selected or it cannot be read.
    std::optional<StoredReceipt> selectedStoredReceipt(AdminCommand command);
    /// Writes 打印 or 补打 of the receipt into the operation log.
    void logPrint(const QString& receiptNO, const PrintRecord& print);
    /// Shows a failure of the core unless the data layer has shown it already.
    static void showFailure(const Failure& failure);
    /// Shows a hint under the lines (empty: nothing to say).
    void showHint(const QString& hint);
    /// Brings the list up to date after a receipt was stored, and selects it.
    void showStoredReceipt(const SavedReceipt& saved, const QString& replacedReceiptNO);

    // entry area
    QGroupBox* m_gbAdd = nullptr;
    QWidget* m_pnlAddTop = nullptr;
    QLineEdit* m_edtReceiptNO = nullptr;
    QLabel* m_lblReceiptNO = nullptr;
    QDateEdit* m_deReceiptDate = nullptr;
    QTimeEdit* m_tpReceiptTime = nullptr;
    QComboBox* m_cbPayUnit = nullptr;
    EntryLineGrid* m_sgAdd = nullptr;
    QLineEdit* m_edtTotalMoneyBig = nullptr;
    QLineEdit* m_edtTotalMoney = nullptr;
    QLabel* m_lblHint = nullptr;
    QComboBox* m_cbPayType = nullptr;
    QComboBox* m_cbAccountant = nullptr;
    QComboBox* m_cbPayee = nullptr;
    QComboBox* m_cbRemarkMain = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QSplitter* m_spltr1 = nullptr;
    ReceiptListPanel* m_gbList = nullptr;

    /// The number of the receipt loaded for changing; the one "修改收据" replaces.
    QString m_loadedReceiptNO;
    /// The lines as they were cleared, loaded or stored: anything else is unsaved typing.
    EntryLines m_cleanLines;
    /// The date and time stampNow() last put into the entry; invalid for a loaded receipt.
    QDateTime m_stampedAt;
    /// The number shown was built from the numbering (not taken from a loaded receipt).
    bool m_numberBuilt = false;
    /// The release that ends a double click is no click of its own.
    bool m_ignoreNextNumberRelease = false;
};

} // namespace lanshi
