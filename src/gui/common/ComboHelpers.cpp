#include "ComboHelpers.h"

#include "data/Database.h"

#include <QComboBox>
#include <QLineEdit>

namespace lanshi {

int BindComboBox1(QComboBox* box, const Database& db, const QString& sql, const QString& column,
                  const QVariantList& binds)
{
    const QueryResult rows = db.GetQuery(sql, binds);
    if (!rows.isOpen())
        return 0;
    const int col = rows.columnIndex(column);
    QStringList names;
    names.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i)
        names << rows.text(i, col);
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(names.isEmpty() ? -1 : 0);
    return rows.rowCount();
}

void SetComboBoxItemIndex(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(-1);
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return;
        }
    }
    if (box->isEditable())
        box->setEditText(text);
}

} // namespace lanshi
