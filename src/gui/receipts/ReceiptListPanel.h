#pragma once

#include "core/receipts/ReceiptStore.h"

#include <QDateTime>
#include <QGroupBox>

#include <optional>

class QComboBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace lanshi {

class DropDownComboBox;
class Database;
class ReceiptListModel;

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

    /// Shows the receipts of the chosen filter on the day of now in place of the listed ones; the
    /// selection stays on the same receipt when it is still listed, else on the first row.
    Status showReceipts(const Database& db, const QDateTime& now);
    /// Shows no receipt (they are gone).
    void clearReceipts();
    /// Puts a receipt just stored in its place in the list (when the list shows it) and selects it.
    void addReceipt(const QString& receiptNO);
    /// Takes a receipt just deleted out of the list.
    void removeReceipt(const QString& receiptNO);
    /// Selects the receipt with this number and scrolls it into view; false when it is not listed.
    bool selectReceipt(const QString& receiptNO);
    /// The number of the selected receipt; empty when none is selected.
    QString selectedReceiptNO() const;
    /// True when the selected receipt is voided.
    bool selectedReceiptVoided() const;
    /// Shows the receipt as it is now stored (voided, or its void taken back) and keeps it selected.
    void changeReceipt(const QString& receiptNO);
    /// The dates the list shows; nullopt before the receipts were first shown.
    std::optional<ReceiptListRange> shownRange() const;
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
    void voidMenuChosen();
    void unvoidMenuChosen();
    void deleteAllMenuChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The list's least height: its header and eight rows.
    void keepRowsInView();
    QHBoxLayout* buildBar();
    void buildMenu();
    /// 作废 for a receipt in use, 撤销作废 for a voided one, as far as the user may run them.
    void updateVoidCommands();
    void updateTitle();

    QComboBox* m_cbListFilter = nullptr;
    DropDownComboBox* m_cbTemplate = nullptr;
    QToolButton* m_imgPreviewReceipt = nullptr;
    QPushButton* m_btnPrintReceipt = nullptr;
    QTableView* m_sgList = nullptr;
    ReceiptListModel* m_model = nullptr;
    QMenu* m_pmList = nullptr;
    bool m_administrator = false;
};

} // namespace lanshi
