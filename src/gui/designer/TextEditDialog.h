#pragma once

#include <QDialog>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace lanshi {

/// "编辑文本": the text of a memo, with the columns of the three data sources (and the page
/// number, date, …) to insert where the cursor is by a double click or "插入".
class TextEditDialog final : public QDialog {
    Q_OBJECT
public:
    TextEditDialog(const QString& objectName, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    /// What a field of the list inserts, e.g. [frxDsMain."ReceiptNO"].
    static QString FieldExpression(const QString& dataSet, const QString& column);

public slots:
    void btnInsertClick();

private:
    void insertItem(QTreeWidgetItem* item);

    QString m_lineBreak;
    QPlainTextEdit* m_edtText = nullptr;
    QTreeWidget* m_twFields = nullptr;
};

} // namespace lanshi
