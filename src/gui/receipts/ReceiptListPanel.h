#pragma once

#include "core/receipts/ReceiptStore.h"

#include <QGroupBox>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace lanshi {

class DropDownComboBox;
class ReceiptListModel;
class ReceiptListProxy;

/// The lower part of the receipt entry window, "gbList": the list filter, the template box, the
/// print and preview commands, the stored receipts "sgList" and their menu "pmList". It holds no
/// rules of its own: every command is handed to the window as a signal.
class ReceiptListPanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit ReceiptListPanel(QWidget* parent = nullptr);

    QComboBox* filterBox() const;
    DropDownComboBox* templateBox() const { return m_cbTemplate; }
    QTableView* view() const { return m_sgList; }

    /// Shows these receipts (newest first) in place of the listed ones; the selection stays on the
    /// same receipt when it is still listed, else on the first row.
    void showRows(std::vector<ReceiptListRow> rows);
    /// Puts a receipt at the top of the list.
    void prependRow(ReceiptListRow row);
    /// Takes a receipt out of the list.
    void removeReceipt(const QString& receiptNO);
    /// Selects the receipt with this number and scrolls it into view; false when it is not listed.
    bool selectReceipt(const QString& receiptNO);
    /// The number of the selected receipt; empty when none is selected.
    QString selectedReceiptNO() const;
    /// Every listed number, top to bottom of the stored order.
    QStringList receiptNumbers() const;
    int count() const;
    /// Opens the list's menu at a point on the screen.
    void popupMenu(const QPoint& globalPos);
    /// Enables the menu's commands that change or delete receipts for an administrator; for
    /// anybody else they stay in the menu, disabled, their tooltips saying who may run them.
    void allowChanges(bool administrator);

signals:
    void filterChosen();
    void templateChosen();
    void templateAboutToDropDown();
    /// A double click on a receipt, after the click has been handled.
    void receiptDoubleClicked();
    void printChosen();
    void previewChosen();
    void printMenuChosen();
    void previewMenuChosen();
    void editMenuChosen();
    void deleteMenuChosen();
    void deleteAllMenuChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The list's least height: its header and eight rows.
    void keepRowsInView();
    QHBoxLayout* buildBar();
    void buildMenu();
    void updateTitle();

    QComboBox* m_cbListFilter = nullptr;
    DropDownComboBox* m_cbTemplate = nullptr;
    QToolButton* m_imgPreviewReceipt = nullptr;
    QPushButton* m_btnPrintReceipt = nullptr;
    QTableView* m_sgList = nullptr;
    ReceiptListModel* m_model = nullptr;
    ReceiptListProxy* m_proxy = nullptr;
    QMenu* m_pmList = nullptr;
};

} // namespace lanshi
