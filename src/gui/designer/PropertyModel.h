#pragma once

#include "core/Result.h"
#include "core/designer/TemplateProperties.h"

#include <QAbstractTableModel>

#include <functional>

namespace lanshi {

/// The rows of the property panel: a label and a value for each property of what is chosen (an
/// object, a band or the page). Values are read and written through the functions the window
/// gives; a value refused is reported through refused, never by a box (the editor is still open).
class PropertyModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColValue, ColumnCount };
    /// The value as it is, for the editors (the display role holds the text shown).
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit PropertyModel(QObject* parent = nullptr);

    using Reader = std::function<QVariant(designer::Property)>;
    using Writer = std::function<Status(designer::Property, const QVariant&)>;
    /// Shows other rows, read and written through these functions.
    void setRows(const QList<designer::PropertyInfo>& rows, Reader read, Writer write);
    /// The values were changed elsewhere (an undo, a drag): shown again, rows kept.
    void refreshValues();
    designer::PropertyInfo info(int row) const { return m_rows.value(row); }
    int rowOf(designer::Property property) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void refused(const QString& reason);

private:
    QList<designer::PropertyInfo> m_rows;
    Reader m_read;
    Writer m_write;
};

/// The text a property's value is shown as.
QString PropertyText(const designer::PropertyInfo& info, const QVariant& value);

} // namespace lanshi
