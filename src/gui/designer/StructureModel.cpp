/*
 * Shows the current page of a TemplateDocument as a tree of three levels: one page row, its bands,
 * and each band's objects. Indices hold no pointers. The internal id is kPage, kBand, or
 * kFirstObject plus the band number, so an object's band comes from its id and the object from its
 * row. Only per-band object counts are cached. reload resets them when the shown page changes or
 * its structure changes, while objectsChanged only refreshes the text of rows that already exist.
 * Labels and flags are read from the document each time they are asked for.
 */
#include "gui/designer/StructureModel.h"

#include "core/designer/TemplateEdits.h"

#include <QApplication>
#include <QPalette>

namespace lanshi {

using designer::BandRef;
using designer::ObjectRef;

StructureModel::StructureModel(const designer::TemplateDocument& document, QObject* parent)
    : QAbstractItemModel(parent), m_document(document)
{
    // Only a change to the shown page resets the tree; changes to other pages are ignored.
    connect(&m_document, &designer::TemplateDocument::pageChanged, this, [this](int page) {
        if (page == m_page)
            reload();
    });
    connect(&m_document, &designer::TemplateDocument::objectsChanged, this, &StructureModel::objectsChanged);
    reload();
}

void StructureModel::setPage(int page)
{
    // Choosing the same page again makes no reset, so the view's selection and expansion stay.
    if (page == m_page)
        return;
    m_page = page;
    reload();
}

const report::ReportPage* StructureModel::shownPage() const
{
    const QList<report::ReportPage>& pages = m_document.report().pages;
    // A negative or out-of-range page gives null, and the tree is then empty.
    return m_page >= 0 && m_page < pages.size() ? &pages[m_page] : nullptr;
}

void StructureModel::reload()
{
    beginResetModel();
    // The counts are a snapshot. Rows follow them, not the document, until the next reload, so
    // structural changes must arrive as pageChanged.
    m_objectCounts.clear();
    if (const report::ReportPage* page = shownPage())
        for (const report::ReportBand& band : page->bands)
            m_objectCounts.append(int(band.objects.size()));
    endResetModel();
}

void StructureModel::objectsChanged(const QList<ObjectRef>& refs)
{
    // names and kinds may have changed, never the rows
    for (const ObjectRef& ref : refs) {
        // Refs on another page or beyond the cached counts give an invalid index and are skipped.
        const QModelIndex row = indexOf(ref);
        if (row.isValid())
            emit dataChanged(row, row, {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

QModelIndex StructureModel::pageIndex() const
{
    return shownPage() ? createIndex(0, ColName, kPage) : QModelIndex();
}

QModelIndex StructureModel::indexOf(BandRef band) const
{
    // The bounds come from the cached counts, so a band added after the last reload has no index
    // yet.
    if (band.page != m_page || band.band < 0 || band.band >= m_objectCounts.size())
        return {};
    return createIndex(band.band, ColName, kBand);
}

QModelIndex StructureModel::indexOf(ObjectRef object) const
{
    if (object.page != m_page || object.band < 0 || object.band >= m_objectCounts.size() || object.object < 0 ||
        object.object >= m_objectCounts[object.band])
        return {};
    // For example, object 5 of band 2 gets row 5 and the id kFirstObject + 2.
    return createIndex(object.object, ColName, kFirstObject + quintptr(object.band));
}

ObjectRef StructureModel::objectAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() < kFirstObject)
        return {};
    // The inverse of indexOf: the band comes from the id and the object from the row.
    return {m_page, int(index.internalId() - kFirstObject), index.row()};
}

BandRef StructureModel::bandAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() != kBand)
        return {};
    return {m_page, index.row()};
}

bool StructureModel::isPage(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.internalId() == kPage;
}

QModelIndex StructureModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // The top level holds only the page row.
    if (!parent.isValid())
        return createIndex(row, column, kPage);
    if (parent.internalId() == kPage)
        return createIndex(row, column, kBand);
    // A band's children carry that band's row in their id.
    if (parent.internalId() == kBand)
        return createIndex(row, column, kFirstObject + quintptr(parent.row()));
    return {};
}

QModelIndex StructureModel::parent(const QModelIndex& child) const
{
    // The page row is the root and has no parent.
    if (!child.isValid() || child.internalId() == kPage)
        return {};
    if (child.internalId() == kBand)
        return createIndex(0, ColName, kPage);
    // An object's band row is decoded from its id, matching how index() built it.
    return createIndex(int(child.internalId() - kFirstObject), ColName, kBand);
}

int StructureModel::rowCount(const QModelIndex& parent) const
{
    // One root row when a page is shown, none otherwise.
    if (!parent.isValid())
        return shownPage() ? 1 : 0;
    // Only the first column has children.
    if (parent.column() != ColName)
        return 0;
    if (parent.internalId() == kPage)
        return int(m_objectCounts.size());
    // A band row outside the counts gives 0 children.
    if (parent.internalId() == kBand)
        return m_objectCounts.value(parent.row());
    return 0;
}

int StructureModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant StructureModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const report::ReportPage* page = shownPage();
    if (!page)
        return {};
    bool known = true;
    QString text, tip;
    if (isPage(index)) {
        // Pages are numbered from 1 for display.
        text = QStringLiteral("第 %1 页  %2").arg(m_page + 1).arg(page->name);
        tip = QStringLiteral("单击：设置纸张与页边距");
    } else if (const BandRef b = bandAt(index); b.band >= 0) {
        const report::ReportBand* band = m_document.band(b);
        if (!band)
            return {};
        // Unknown bands and objects are still listed, but shown in disabled text.
        known = band->kind != report::BandKind::Unknown;
        text = QStringLiteral("%1  %2").arg(designer::BandKindName(band->kind), band->name);
        tip = known ? QStringLiteral("单击：选择这个带区") : QStringLiteral("设计器不支持这种带区，保存时原样保留");
    } else {
        const report::ReportObject* object = m_document.object(objectAt(index));
        if (!object)
            return {};
        known = object->kind != report::ObjectKind::Unknown;
        text = QStringLiteral("%1  %2").arg(designer::ObjectKindName(object->kind), object->name);
        tip = known ? QStringLiteral("单击：选中（Ctrl+单击：加选）")
                    : QStringLiteral("设计器不支持这种对象（%1），保存时原样保留").arg(object->raw.name);
    }
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ToolTipRole:
        return tip;
    case Qt::ForegroundRole:
        // Disabled text colour from the application palette greys out unknown kinds.
        return known ? QVariant() : QVariant(QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    default:
        return {};
    }
}

Qt::ItemFlags StructureModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (const BandRef b = bandAt(index); b.band >= 0) {
        const report::ReportBand* band = m_document.band(b);
        // Unknown bands, and bands the document no longer has, cannot be chosen.
        if (!band || band->kind == report::BandKind::Unknown)
            return Qt::NoItemFlags;
    } else if (const ObjectRef o = objectAt(index); o.object >= 0) {
        // an object of a band the designer does not show is not on the page either
        const report::ReportObject* object = m_document.object(o);
        // The object's own band is checked too, so objects in an unknown band cannot be chosen
        // either.
        const report::ReportBand* band = m_document.band({o.page, o.band});
        if (!object || object->kind == report::ObjectKind::Unknown || !band ||
            band->kind == report::BandKind::Unknown)
            return Qt::NoItemFlags;
    }
    // The page row, and every known band and object, can be selected.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant StructureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == ColName)
        return QStringLiteral("页面结构");
    return {};
}

} // namespace lanshi
