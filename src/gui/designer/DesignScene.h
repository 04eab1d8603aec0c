#pragma once

#include "core/designer/TemplateDocument.h"
#include "core/designer/TemplateGeometry.h"
#include "core/report/ReportModel.h"

#include <QGraphicsScene>
#include <QHash>
#include <QLineF>
#include <QPixmap>
#include <QPointer>
#include <QSet>

#include <optional>

class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;

namespace lanshi {

class BandHeaderItem;
class BandItem;
class HandleItem;
class ObjectItem;

/// The page of a template being designed, in millimetres from the paper's top left corner: the
/// paper, the bands stacked as a first page prints them, their tabs in a gutter on the left, and
/// the objects. Objects are chosen by a click or a rubber band, moved by the mouse, sized by
/// their handles; a band's tab chooses it and its bottom edge sizes it. What the mouse does
/// becomes one edit of the document when the button is released.
class DesignScene final : public QGraphicsScene {
    Q_OBJECT
public:
    explicit DesignScene(designer::TemplateDocument& document, QObject* parent = nullptr);
    ~DesignScene() override;

    /// The gutter of band tabs left of the paper keeps this width on the screen.
    static constexpr double kGutterPixels = 150;

    int page() const { return m_page; }
    void setPage(int page);
    /// Builds every item again from the document; the objects chosen stay chosen where they are
    /// still there.
    void rebuild();

    /// The chosen objects, in the order they were chosen (the first leads an align).
    QList<designer::ObjectRef> selectedRefs() const { return m_order; }
    void selectRefs(const QList<designer::ObjectRef>& refs);
    /// The band chosen by its tab; invalid when none is.
    designer::BandRef currentBand() const { return m_currentBand; }
    void setCurrentBand(designer::BandRef band);
    /// The band at a point of the page; invalid outside the bands.
    designer::BandRef bandAt(QPointF sceneMm) const;
    ObjectItem* itemFor(designer::ObjectRef ref) const;
    /// The objects (by name) outlined as not fitting their content, on every page shown.
    void setOverflowing(const QSet<QString>& names);

    /// The grid drawn in the bands, and whether the mouse snaps to it.
    void setGrid(bool visible, bool snap, double stepMm);
    double gridStepMm() const { return m_gridMm; }
    bool snaps() const { return m_snap; }
    /// The zoom shown: the gutter keeps its width on the screen.
    void setPixelsPerMm(double pixelsPerMm);
    /// Whether a dragged object snaps to the edges and centres of the others (guide lines show
    /// where); Alt held turns it off for the drag, as it does the grid.
    void setObjectSnap(bool on) { m_objectSnap = on; }
    bool objectSnaps() const { return m_objectSnap; }
    /// The guide lines shown while dragging (page mm); empty when nothing snapped.
    QList<QLineF> guideLines() const;

    /// The template file the page belongs to: its scanned form (backdrop) lies beside it.
    void setTemplateFile(const QString& file) { m_templateFile = file; }
    /// Whether the page's scanned form is shown under the objects.
    void setBackdropVisible(bool visible);
    bool backdropVisible() const { return m_backdropVisible; }
    /// The scanned form as shown; null when the page has none, it is hidden or cannot be read.
    const QGraphicsPixmapItem* backdropItem() const { return m_backdrop; }
    /// The next two clicks on the page mark two points of the scan (calibrationPicked follows);
    /// stopCalibration gives up and takes the marks away.
    void startCalibration();
    void stopCalibration();
    bool calibrating() const { return m_calibrating; }

    /// The next press in a band draws an object of the kind (none: choosing again).
    void setInsertKind(std::optional<report::ObjectKind> kind);
    std::optional<report::ObjectKind> insertKind() const { return m_insertKind; }

signals:
    void selectionOrderChanged();
    void currentBandChanged();
    /// A double click on a text object, on a picture.
    void textEditRequested(designer::ObjectRef ref);
    void pictureRequested(designer::ObjectRef ref);
    /// Where the pointer is, mm from the paper's corner.
    void pointerMoved(QPointF sceneMm);
    /// What the clerk should know about the last mouse action (an edit refused, a click outside
    /// the bands).
    void hint(const QString& text);
    /// An object was placed (or placing was given up).
    void insertFinished();
    /// Two points of the scan were clicked for its calibration (page mm).
    void calibrationPicked(QPointF first, QPointF second);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    enum class Drag { None, MoveArmed, Move, Resize, BandHeight, Insert };

    void onSelectionChanged();
    void setOrder(const QList<designer::ObjectRef>& order);
    void placeHandles();
    void updateObjects(const QList<designer::ObjectRef>& refs);
    QGraphicsItem* topItemAt(QPointF scenePos) const;
    double snapped(double mm) const;
    double gutterMm() const;
    void finishInsert(QPointF scenePos, bool cancelled);
    void addBackdrop(const report::ReportPage& page);
    bool snapOn() const;
    /// The edges and centres of the objects not being dragged, page mm.
    void collectSnapLines();
    /// The drag's move with each axis laid on an object's line when one is near; guides drawn.
    QPointF snapMove(QPointF move);
    QPointF snapPoint(QPointF pageMm);
    void showGuides(const designer::EdgeSnap& x, const designer::EdgeSnap& y);
    void clearGuides();
    void markCalibrationPoint(QPointF at);

    designer::TemplateDocument& m_document;
    int m_page = 0;
    double m_pixelsPerMm = 4;
    double m_gridMm = 1;
    bool m_gridVisible = true;
    bool m_snap = true;
    std::optional<report::ObjectKind> m_insertKind;

    QHash<designer::ObjectRef, ObjectItem*> m_objects;
    QList<BandItem*> m_bands;
    QList<BandHeaderItem*> m_headers;
    QList<HandleItem*> m_handles;
    QList<designer::ObjectRef> m_order;
    designer::BandRef m_currentBand;
    bool m_rebuilding = false;
    QSet<QString> m_overflowing;

    Drag m_drag = Drag::None;
    QPointF m_pressScene;
    ObjectItem* m_grabbed = nullptr;
    QList<ObjectItem*> m_dragItems;
    QList<QRectF> m_dragStart;
    designer::Handle m_dragHandle = designer::Handle::BottomRight;
    designer::BandRef m_dragBand;
    double m_dragStartHeight = 0;
    QGraphicsRectItem* m_rubber = nullptr;

    bool m_objectSnap = true;
    QList<double> m_snapX;
    QList<double> m_snapY;
    QList<QGraphicsLineItem*> m_guides;

    QString m_templateFile;
    bool m_backdropVisible = true;
    QGraphicsPixmapItem* m_backdrop = nullptr;
    QString m_backdropKey; ///< the file and its time the picture was read from
    QPixmap m_backdropPicture;
    QString m_backdropWarned;
    bool m_calibrating = false;
    QList<QPointF> m_marks;
    QList<QGraphicsItem*> m_markItems;
};

} // namespace lanshi
