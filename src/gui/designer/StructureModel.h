#pragma once

#include "core/designer/TemplateDocument.h"

#include <QAbstractItemModel>
#include <QList>

namespace lanshi {

/// The structure of the page shown in the designer, as a tree: the page, its bands (kind and
/// name, as their tabs show them) and the objects of each band (kind and name) in drawing order.
/// It follows the document: a page changed as a whole rebuilds the tree, changed objects show
/// their new names. Objects and bands the engine does not know are shown greyed and cannot be
/// chosen. Through this tree an object too small or hidden to be hit on the page is chosen.
class StructureModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { ColName, ColumnCount };

    explicit StructureModel(const designer::TemplateDocument& document, QObject* parent = nullptr);

    int page() const { return m_page; }
    /// Shows another page of the template.
    void setPage(int page);

    /// The row of the page, of a band, of an object; invalid when there is none.
    QModelIndex pageIndex() const;
    QModelIndex indexOf(designer::BandRef band) const;
    QModelIndex indexOf(designer::ObjectRef object) const;
    /// What a row stands for: an object (invalid unless the row is one), a band, the page.
    designer::ObjectRef objectAt(const QModelIndex& index) const;
    designer::BandRef bandAt(const QModelIndex& index) const;
    bool isPage(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    /// Which level a row is on: kept in the index's internal id. A band row's id is kBand; an
    /// object row's is kFirstObject + its band.
    static constexpr quintptr kPage = 0;
    static constexpr quintptr kBand = 1;
    static constexpr quintptr kFirstObject = 2;

    void reload();
    void objectsChanged(const QList<designer::ObjectRef>& refs);
    const report::ReportPage* shownPage() const;

    const designer::TemplateDocument& m_document;
    int m_page = 0;
    /// The number of objects of each band, as the rows were last announced.
    QList<int> m_objectCounts;
};

} // namespace lanshi
