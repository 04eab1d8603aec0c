#pragma once

#include "core/Result.h"
#include "core/money/EntryLine.h"
#include "core/refdata/ProductSearch.h"

#include <QTableWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QMenu;
class QTableView;

namespace lanshi {

class EntryLineDelegate;
class ProductPickerModel;

/// The forty lines of a receipt being typed (object name "sgAdd"): per-column cell editors, the
/// floating product picker "sgSelectProduct" below the name cell, the clearing menu "pmAdd", and
/// the arithmetic of every keystroke. It shows no message box: a problem while typing is handed
/// out as a hint; a line whose amount cannot be worked out (a number partly typed, emptied or
/// wrong) shows no amount and the total leaves it out. Enter moves on as in any entry grid.
class EntryLineGrid final : public QTableWidget {
    Q_OBJECT
public:
    using NamesProvider = std::function<QStringList()>;

    /// The picker floats over pickerHost (the window), so that it may reach below the grid.
    explicit EntryLineGrid(QWidget* pickerHost, QWidget* parent = nullptr);
    ~EntryLineGrid() override;

    /// Where products (a page at a time, for the text typed into a name cell), unit names and
    /// remarks come from.
    void setSources(ProductPageReader products, NamesProvider unitNames, NamesProvider remarkNames);

    /// The lines as shown; an open cell editor's text included once finishEditing() has run.
    EntryLines lines() const;
    /// Shows the lines; the total follows.
    void setLines(const EntryLines& lines);
    /// Empties every line (the total becomes 0.00) and puts the current cell on line 1, 数量.
    void clearLines();
    /// Writes an open cell editor's text into its cell and closes the editor.
    void finishEditing();

    QTableView* picker() const { return m_sgSelectProduct; }

signals:
    /// The total of all lines changed, in money text.
    void totalChanged(const QString& totalText);
    /// What is wrong with the typing now (empty when nothing is).
    void hintChanged(const QString& hint);

public slots:
    void sgAddClickCell(int row, int column);
    void sgSelectProductClick(const QModelIndex& index);
    void mnCleanSGInputClick();
    void mnCleanSGAllInputClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLineCells();
    void buildPicker(QWidget* pickerHost);
    /// Enter and Esc in the product column, Enter elsewhere; true when the key was taken.
    bool sgAddKeyDown(QKeyEvent* event);
    /// Enter outside the name column: on to the next cell to type.
    void moveOnAfterEnter();
    void sgAddKeyUp(QKeyEvent* event);
    bool editorKey(QWidget* editor, QKeyEvent* event);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    void showLine(int row, const EntryLine& line);
    EntryLine lineAt(int row) const;
    /// The current line's amount (from quantity and price) and the total.
    void recalc(int row, bool lineToo);
    void searchProducts(const QString& text);
    void placePicker();
    void hidePicker();
    /// Moves the picker's selection by steps rows; true when the picker was showing.
    bool movePicker(int steps);
    void takePickedProduct(int pickerRow, bool withRemark);

    QWidget* m_pickerHost;
    EntryLineDelegate* m_delegate = nullptr;
    QTableView* m_sgSelectProduct = nullptr;
    ProductPickerModel* m_pickerModel = nullptr;
    QMenu* m_pmAdd = nullptr;
    QString m_hint;
    /// What a number box did not take, until a cell changes or another cell becomes current.
    QString m_refusedHint;
};

} // namespace lanshi
