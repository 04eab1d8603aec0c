/*
 * A two-column table of labels and values whose data lives outside the model. setRows gives the
 * rows and the reader and writer functions. data asks the reader for each value as it is shown,
 * and setData passes edits to the writer, emitting refused with the error when the writer fails.
 * PropertyText formats the shown text by kind, while ValueRole gives editors the raw value.
 * refreshValues repaints the values without resetting the rows.
 */
#include "gui/designer/PropertyModel.h"

#include <QRegularExpression>

namespace lanshi {

using designer::ValueKind;

QString PropertyText(const designer::PropertyInfo& info, const QVariant& value)
{
    // An invalid value, such as one read with no reader set, shows as empty text.
    if (!value.isValid())
        return {};
    switch (info.kind) {
    case ValueKind::Millimetres:
    case ValueKind::Number:
        return QString::number(value.toDouble(), 'f', info.decimals);
    case ValueKind::Integer:
        return QString::number(value.toInt());
    case ValueKind::Bool:
        // A bool shows only its check box, through CheckStateRole.
        return {};
    case ValueKind::Choice:
        // An index outside the choices gives an empty string.
        return info.choices.value(value.toInt());
    case ValueKind::Memo: {
        const QString text = value.toString();
        const qsizetype lineBreak = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        // Only the first line shows, followed by an ellipsis: "a\nb" shows as "a …".
        return lineBreak < 0 ? text : text.left(lineBreak) + QStringLiteral(" …");
    }
    case ValueKind::Text:
    case ValueKind::FontName:
        return value.toString();
    }
    return value.toString();
}

PropertyModel::PropertyModel(QObject* parent) : QAbstractTableModel(parent) {}

void PropertyModel::setRows(const QList<designer::PropertyInfo>& rows, Reader read, Writer write)
{
    // A reset, so views drop indices and editors that belonged to the old rows.
    beginResetModel();
    m_rows = rows;
    m_read = std::move(read);
    m_write = std::move(write);
    endResetModel();
}

void PropertyModel::refreshValues()
{
    // Only the value column is signalled. With no rows there is no range to signal.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, ColValue), index(int(m_rows.size()) - 1, ColValue));
}

int PropertyModel::rowOf(designer::Property property) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].property == property)
            return row;
    // -1 when the property is not among the rows.
    return -1;
}

int PropertyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PropertyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PropertyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const designer::PropertyInfo& info = m_rows[index.row()];
    if (index.column() == ColName)
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(info.label) : QVariant();
    // Nothing is cached. Each call asks the reader again, which is why refreshValues needs only to
    // signal a change.
    const QVariant value = m_read ? m_read(info.property) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return PropertyText(info, value);
    case Qt::ToolTipRole:
        // A memo's tooltip shows the whole text, which the display role cuts at the first line
        // break.
        return info.kind == ValueKind::Memo ? value : QVariant();
    case Qt::CheckStateRole:
        return info.kind == ValueKind::Bool ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case ValueRole:
        return value;
    default:
        return {};
    }
}

bool PropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The model is read-only until a writer is given.
    if (!index.isValid() || index.column() != ColValue || !m_write)
        return false;
    const designer::PropertyInfo& info = m_rows[index.row()];
    QVariant wanted = value;
    if (info.kind == ValueKind::Bool) {
        if (role != Qt::CheckStateRole)
            return false;
        // A bool changes through its check box: Qt::Checked becomes true and any other state
        // false.
        wanted = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    const Status written = m_write(info.property, wanted);
    if (!written) {
        // A refusal is reported only through the signal. Returning false tells the view that
        // nothing was written.
        emit refused(written.error());
        return false;
    }
    return true;
}

Qt::ItemFlags PropertyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColValue)
        f |= m_rows[index.row()].kind == ValueKind::Bool ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant PropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Any section other than the name column gets the value header.
    return section == ColName ? QStringLiteral("属性") : QStringLiteral("值");
}

} // namespace lanshi
