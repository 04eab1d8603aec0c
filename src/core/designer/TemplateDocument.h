#pragma once

#include "core/Result.h"
#include "core/designer/TemplateBackdrop.h"
#include "core/designer/TemplateGeometry.h"
#include "core/designer/TemplateProperties.h"
#include "core/report/ReportModel.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QUndoStack>
#include <QVariant>

#include <compare>

namespace lanshi::designer {

/// An object of the template by its place: page, band and position in the band (its drawing
/// order). Places change only through the document's own edits, which say so.
struct ObjectRef {
    int page = -1;
    int band = -1;
    int object = -1;
    auto operator<=>(const ObjectRef&) const = default;
};

inline size_t qHash(const ObjectRef& ref, size_t seed = 0)
{
    return qHashMulti(seed, ref.page, ref.band, ref.object);
}

struct BandRef {
    int page = -1;
    int band = -1;
    auto operator<=>(const BandRef&) const = default;
};

/// A template being designed: the engine's model and the undo stack of every change to it. Every
/// edit is one undo step (a burst of key nudges of the same objects is one step; an align of many
/// objects is one step) and changes nothing when it would change nothing. Positions are
/// millimetres here; the model keeps the file's pixels, and a value not edited keeps the pixels
/// it was read with.
class TemplateDocument final : public QObject {
    Q_OBJECT
public:
    explicit TemplateDocument(report::ReportTemplate report, QObject* parent = nullptr);
    ~TemplateDocument() override;

    const report::ReportTemplate& report() const { return m_report; }
    QUndoStack* undoStack() { return &m_undo; }
    const QUndoStack* undoStack() const { return &m_undo; }
    /// Changed since it was read or last saved.
    bool isModified() const { return !m_undo.isClean(); }
    /// Writes the template to the file atomically; on success the document is no longer modified.
    Status save(const QString& path);

    const report::ReportObject* object(ObjectRef ref) const;
    const report::ReportBand* band(BandRef ref) const;
    /// The object of that name (letter case ignored), or an invalid place.
    ObjectRef findObject(const QString& name) const;
    /// Every object the designer may select (the ones the engine knows) of a page, in order.
    QList<ObjectRef> objectsOf(int page) const;
    /// The box of an object relative to its band, and on the page (from the paper's corner), mm.
    QRectF objectRectMm(ObjectRef ref) const;
    QRectF objectPageRectMm(ObjectRef ref) const;
    /// Where the designer shows the page's bands (see BandRectsMm).
    QList<QRectF> bandRectsMm(int page) const;

    /// Gives the objects new boxes relative to their bands, in mm: one undo step named text.
    void setObjectRects(const QList<ObjectRef>& refs, const QList<QRectF>& rectsMm, const QString& text);
    /// Moves (resize false) or sizes the objects by whole steps. Consecutive nudges of the same
    /// objects by the same step and kind are one undo step; a burst that comes back to where it
    /// started leaves nothing to undo.
    void nudge(const QList<ObjectRef>& refs, int stepsX, int stepsY, double stepMm, bool resize);
    /// Lines up the objects on the page with the first of them. In these and every other move or
    /// size, objects whose place is locked stay where they are; a locked first object still leads.
    void align(const QList<ObjectRef>& refs, AlignEdge edge);
    void sameWidth(const QList<ObjectRef>& refs);
    void sameHeight(const QList<ObjectRef>& refs);
    /// Equal gaps between the objects on the page, the outermost staying.
    void distribute(const QList<ObjectRef>& refs, Qt::Orientation orientation);

    /// Sets a property of every object given; a value that does not suit is refused with the
    /// reason and changes nothing. A name must be free and can be given to one object only.
    Status setObjectProperty(const QList<ObjectRef>& refs, Property property, const QVariant& value);
    Status setBandProperty(BandRef ref, Property property, const QVariant& value);
    Status setPageProperty(int page, Property property, const QVariant& value);

    /// Names the scanned form under the page (an unset one takes it away); one undo step.
    void setBackdrop(int page, const Backdrop& backdrop, const QString& text = {});
    /// Moves every object of the page by dx, dy mm, locked ones too (the whole form printed
    /// shifted): one undo step. Objects the engine does not know stay where they are.
    Status shiftPage(int page, double dxMm, double dyMm);

    /// Embeds a picture (PNG bytes) in a picture object.
    void setPicture(ObjectRef ref, const QByteArray& png);

    /// Adds an object to a band; its place.
    ObjectRef addObject(BandRef band, report::ObjectKind kind, const QRectF& rectMm);
    void removeObjects(const QList<ObjectRef>& refs);
    /// Draws the objects last (first), in their order; their new places.
    QList<ObjectRef> bringToFront(const QList<ObjectRef>& refs);
    QList<ObjectRef> sendToBack(const QList<ObjectRef>& refs);
    /// Adds a band of the kind to the page; refused when the page may not have another or the
    /// band would not fit.
    Result<BandRef> addBand(int page, report::BandKind kind);
    void removeBand(BandRef ref);

    /// The clipboard bytes of the objects.
    QByteArray copy(const QList<ObjectRef>& refs) const;
    /// Pastes clipboard objects into a band (names made unique); their places. Refused when the
    /// bytes hold no objects.
    Result<QList<ObjectRef>> paste(BandRef band, const QByteArray& clipboard);

signals:
    /// Objects changed their box or look; no object was added, removed or reordered.
    void objectsChanged(const QList<ObjectRef>& refs);
    /// A page changed as a whole: bands or objects added, removed or reordered, a band's size
    /// or the page's paper. Places of that page may mean other objects now.
    void pageChanged(int page);

private:
    friend class ObjectsCommand;
    friend class PageCommand;

    void replaceObjects(const QList<ObjectRef>& refs, const QList<report::ReportObject>& objects);
    void replacePage(int page, const report::ReportPage& content);
    /// Pushes one step that gives the objects these values, unless nothing changes.
    void pushObjects(const QList<ObjectRef>& refs, const QList<report::ReportObject>& after, const QString& text);
    void pushPage(int page, const report::ReportPage& after, const QString& text);
    /// The objects among refs the designer may edit (known kinds, valid places), in the given order.
    QList<ObjectRef> editable(const QList<ObjectRef>& refs) const;
    /// Those of them whose place is not locked.
    QList<ObjectRef> movable(const QList<ObjectRef>& refs) const;
    void setPageRects(const QList<ObjectRef>& refs, const QList<QRectF>& pageRects, const QString& text);
    QList<ObjectRef> reorder(const QList<ObjectRef>& refs, bool toFront);

    report::ReportTemplate m_report;
    QUndoStack m_undo;
};

} // namespace lanshi::designer
