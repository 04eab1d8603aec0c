/*
 * Builds and drives the editing view of one template page. rebuild turns the document's page into
 * paper, backdrop, band, tab and object items, and the mouse handlers run a small state machine in
 * m_drag for inserting, moving, resizing and band-height drags. During a drag only the items show
 * new rectangles; the document is written once, on release. The selection order is kept in
 * m_order, apart from Qt's own selection, and m_rebuilding keeps onSelectionChanged out while
 * items are cleared or selected in code.
 */
#include "gui/designer/DesignScene.h"

#include "gui/designer/BandHeaderItem.h"
#include "gui/designer/BandItem.h"
#include "gui/designer/HandleItem.h"
#include "gui/designer/ObjectItem.h"
#include "gui/designer/PaperItem.h"
#include "core/designer/TemplateBackdrop.h"
#include "core/designer/TemplateEdits.h"
#include "core/designer/TemplateGeometry.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QImageReader>
#include <QPainterPath>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

namespace lanshi {

using designer::BandRef;
using designer::Handle;
using designer::ObjectRef;

namespace {

/// A new object placed by a click rather than drawn gets this size (mm).
QSizeF defaultSize(report::ObjectKind kind)
{
    // A line gets zero height, so a clicked line is horizontal.
    switch (kind) {
    case report::ObjectKind::Line:
        return {30, 0};
    case report::ObjectKind::Picture:
        return {30, 15};
    case report::ObjectKind::Shape:
        return {30, 10};
    default:
        return {30, 6};
    }
}

} // namespace

DesignScene::DesignScene(designer::TemplateDocument& document, QObject* parent)
    : QGraphicsScene(parent), m_document(document)
{
    setItemIndexMethod(QGraphicsScene::NoIndex); // a few hundred items that move often
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignScene::onSelectionChanged);
    connect(&m_document, &designer::TemplateDocument::objectsChanged, this, &DesignScene::updateObjects);
    // Only a change to the page on show causes a rebuild.
    connect(&m_document, &designer::TemplateDocument::pageChanged, this, [this](int page) {
        if (page == m_page)
            rebuild();
    });
}

DesignScene::~DesignScene()
{
    // the items go while this scene is still whole: their removal tells nobody
    disconnect(this, &QGraphicsScene::selectionChanged, this, nullptr);
    m_rebuilding = true;
    clear();
}

void DesignScene::setPage(int page)
{
    m_page = page;
    // Clearing the order and the current band first keeps rebuild from carrying a selection or
    // band over from the old page.
    m_order.clear();
    m_currentBand = {};
    rebuild();
}

double DesignScene::gutterMm() const
{
    return kGutterPixels / std::max(0.01, m_pixelsPerMm);
}

void DesignScene::rebuild()
{
    // The chosen objects by place and name: after a page changed whole, a place may hold
    // another object.
    QList<std::pair<ObjectRef, QString>> chosen;
    for (const ObjectRef& ref : std::as_const(m_order))
        if (const auto* item = m_objects.value(ref))
            chosen.append({ref, item->object().name});

    // Every pointer into the scene is dropped before clear() deletes the items, and m_rebuilding
    // keeps the resulting selection change from reaching onSelectionChanged.
    m_rebuilding = true;
    m_drag = Drag::None;
    m_rubber = nullptr;
    m_grabbed = nullptr;
    m_dragItems.clear();
    m_backdrop = nullptr;
    m_guides.clear();
    m_markItems.clear();
    clear();
    m_objects.clear();
    m_bands.clear();
    m_headers.clear();
    m_handles.clear();

    const report::ReportTemplate& report = m_document.report();
    // A page out of range leaves an empty scene with no selection.
    if (m_page < 0 || m_page >= report.pages.size()) {
        m_rebuilding = false;
        setOrder({});
        return;
    }
    const report::ReportPage& page = report.pages[m_page];
    const QSizeF paper = page.pageSizeMm();
    addItem(new PaperItem(paper, QRectF(page.leftMargin, page.topMargin,
                                        paper.width() - page.leftMargin - page.rightMargin,
                                        paper.height() - page.topMargin - page.bottomMargin)));
    addBackdrop(page);
    const QList<QRectF> bandRects = m_document.bandRectsMm(m_page);
    int shade = 0;
    for (int b = 0; b < page.bands.size(); ++b) {
        const report::ReportBand& band = page.bands[b];
        // Unknown bands get no items and no shade, but the index b still counts them, so refs stay
        // aligned with the document's bands.
        if (band.kind == report::BandKind::Unknown)
            continue;
        const QRectF rect = bandRects[b];
        auto* area = new BandItem({m_page, b}, rect, shade++);
        area->setGrid(m_gridVisible ? m_gridMm : 0);
        addItem(area);
        m_bands.append(area);
        QString note;
        // Only master data bands carry a note: rows per page when padRows is positive, otherwise
        // an adaptive-rows label.
        if (band.kind == report::BandKind::MasterData)
            note = band.padRows > 0 ? QStringLiteral("每页 %1 行").arg(band.padRows) : QStringLiteral("自适应行数");
        // The tab runs from -gutter to -1 mm, leaving a 1 mm gap between it and the paper.
        auto* header = new BandHeaderItem({m_page, b}, QRectF(-gutterMm(), rect.top(), gutterMm() - 1, rect.height()),
                                          designer::BandKindName(band.kind), band.name, note);
        header->setPixelsPerMm(m_pixelsPerMm);
        header->setCurrent(m_currentBand == BandRef{m_page, b});
        addItem(header);
        m_headers.append(header);
        for (int o = 0; o < band.objects.size(); ++o) {
            auto* item = new ObjectItem({m_page, b, o}, band.objects[o], rect.topLeft());
            // The object's index sets its stacking, so later objects draw on top.
            item->setZValue(o);
            item->setOverflowing(m_overflowing.contains(band.objects[o].name));
            addItem(item);
            // Unknown objects are drawn but left out of m_objects, so refs, snapping and handles
            // never reach them.
            if (band.objects[o].kind != report::ObjectKind::Unknown)
                m_objects.insert({m_page, b, o}, item);
        }
    }
    // A current band on another page, or one the document no longer has, is forgotten.
    if (!m_document.band(m_currentBand) || m_currentBand.page != m_page)
        m_currentBand = {};
    // The scene rect leaves room around the paper and the gutter; for example, a 20 mm gutter on
    // 210 mm paper gives -24 to 218 across.
    setSceneRect(QRectF(-gutterMm() - 4, -8, paper.width() + gutterMm() + 12, paper.height() + 16));

    QList<ObjectRef> kept;
    for (const auto& [ref, name] : chosen)
        if (auto* item = m_objects.value(ref); item && item->object().name == name)
            kept.append(ref);
    m_rebuilding = false;
    // clear() deleted the calibration crosses, so they are drawn again from the saved points; the
    // exchange empties m_marks first because markCalibrationPoint appends each point back.
    const QList<QPointF> marks = std::exchange(m_marks, {});
    for (const QPointF& mark : marks)
        markCalibrationPoint(mark);
    // Restoring the selection also calls setOrder, which places the handles and emits a change
    // only if the order differs.
    selectRefs(kept);
}

void DesignScene::addBackdrop(const report::ReportPage& page)
{
    const designer::Backdrop backdrop = designer::PageBackdrop(page);
    // A page without a backdrop, or with backdrops hidden, gets none.
    if (!backdrop.isSet() || !m_backdropVisible)
        return;
    const QString path = designer::BackdropPath(m_templateFile, backdrop);
    // read once per file and change: a page is built again after every edit
    const QFileInfo info(path);
    // The key joins the path and the modification time, so an edited file is read again while an
    // unchanged one reuses the cached pixmap.
    const QString key = path + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (key != m_backdropKey) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // A failed read clears the key, so the file is tried again at the next rebuild.
        m_backdropKey = image.isNull() ? QString() : key;
        m_backdropPicture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    }
    const QPixmap* picture = m_backdropPicture.isNull() ? nullptr : &m_backdropPicture;
    if (!picture) {
        // The missing-picture hint is sent once per path, not at every rebuild; a successful load
        // clears it, so a later failure warns again.
        if (m_backdropWarned != path) {
            m_backdropWarned = path;
            emit hint(QStringLiteral("底图文件 %1 不存在或不是图片，底图未显示").arg(QDir::toNativeSeparators(path)));
        }
        return;
    }
    m_backdropWarned.clear();
    m_backdrop = new QGraphicsPixmapItem(*picture);
    m_backdrop->setTransformationMode(Qt::SmoothTransformation);
    m_backdrop->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    m_backdrop->setAcceptedMouseButtons(Qt::NoButton);
    m_backdrop->setPos(backdrop.rectMm.topLeft());
    // The scale maps the picture's pixels onto the backdrop rectangle in mm; for example, 2000
    // pixels over 200 mm gives 0.1 mm per pixel.
    m_backdrop->setTransform(QTransform::fromScale(backdrop.rectMm.width() / picture->width(),
                                                   backdrop.rectMm.height() / picture->height()));
    // Opacity is kept in percent.
    m_backdrop->setOpacity(backdrop.opacity / 100.0);
    m_backdrop->setZValue(-1); // over the bands' shading, under every object
    addItem(m_backdrop);
}

void DesignScene::setBackdropVisible(bool visible)
{
    // Setting the same visibility does nothing; a change rebuilds the page.
    if (visible == m_backdropVisible)
        return;
    m_backdropVisible = visible;
    rebuild();
}

void DesignScene::startCalibration()
{
    // Starting again drops any marks already placed.
    stopCalibration();
    m_calibrating = true;
}

void DesignScene::stopCalibration()
{
    m_calibrating = false;
    m_marks.clear();
    qDeleteAll(m_markItems);
    m_markItems.clear();
}

void DesignScene::markCalibrationPoint(QPointF at)
{
    m_marks.append(at);
    QPainterPath cross;
    // The arms are 8 screen pixels long at any zoom.
    const double arm = 8 / std::max(0.01, m_pixelsPerMm);
    cross.moveTo(at.x() - arm, at.y());
    cross.lineTo(at.x() + arm, at.y());
    cross.moveTo(at.x(), at.y() - arm);
    cross.lineTo(at.x(), at.y() + arm);
    QPen pen(QColor(0xd0, 0x20, 0x20), 0);
    pen.setCosmetic(true);
    QGraphicsPathItem* mark = addPath(cross, pen);
    mark->setZValue(3000);
    m_markItems.append(mark);
}

bool DesignScene::snapOn() const
{
    // Holding Alt turns object snapping off for the moment; grid snapping in snapped() follows the
    // same rule.
    return m_objectSnap && !(QApplication::keyboardModifiers() & Qt::AltModifier);
}

QList<QLineF> DesignScene::guideLines() const
{
    QList<QLineF> lines;
    for (const QGraphicsLineItem* guide : m_guides)
        lines.append(guide->line());
    return lines;
}

void DesignScene::collectSnapLines()
{
    m_snapX.clear();
    m_snapY.clear();
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        // Objects being dragged or resized are skipped, so they never snap to themselves.
        if (m_dragItems.contains(it.value()) || it.value() == m_grabbed)
            continue;
        const QRectF r = it.value()->rectMm().translated(it.value()->bandOrigin());
        // Each object gives its left, centre and right in page mm, and likewise its top, centre
        // and bottom.
        m_snapX << r.left() << r.center().x() << r.right();
        m_snapY << r.top() << r.center().y() << r.bottom();
    }
}

void DesignScene::clearGuides()
{
    qDeleteAll(m_guides);
    m_guides.clear();
}

void DesignScene::showGuides(const designer::EdgeSnap& x, const designer::EdgeSnap& y)
{
    clearGuides();
    const QRectF area = sceneRect();
    QPen pen(QColor(0xe0, 0x30, 0xa0), 0, Qt::DashLine);
    pen.setCosmetic(true);
    auto add = [this, &pen](const QLineF& line) {
        QGraphicsLineItem* guide = addLine(line, pen);
        guide->setZValue(2500);
        m_guides.append(guide);
    };
    // A guide spans the full height or width of the scene rect, at the line that was snapped to.
    if (x.snapped)
        add(QLineF(x.line, area.top(), x.line, area.bottom()));
    if (y.snapped)
        add(QLineF(area.left(), y.line, area.right(), y.line));
}

QPointF DesignScene::snapMove(QPointF move)
{
    if (!snapOn()) {
        clearGuides();
        return move;
    }
    QRectF bounds;
    // The union of the dragged rectangles, moved and placed on the page, is what snaps, so the
    // group snaps as one block.
    for (qsizetype i = 0; i < m_dragItems.size(); ++i)
        bounds |= m_dragStart[i].translated(move + m_dragItems[i]->bandOrigin());
    // This is six screen pixels in mm at the current zoom; at 4 pixels per mm that is 1.5 mm.
    const double threshold = 6 / std::max(0.01, m_pixelsPerMm);
    const designer::EdgeSnap x = designer::SnapToLines(bounds.left(), bounds.right(), m_snapX, threshold);
    const designer::EdgeSnap y = designer::SnapToLines(bounds.top(), bounds.bottom(), m_snapY, threshold);
    showGuides(x, y);
    return move + QPointF(x.shift, y.shift);
}

QPointF DesignScene::snapPoint(QPointF pageMm)
{
    if (!snapOn()) {
        clearGuides();
        return pageMm;
    }
    const double threshold = 6 / std::max(0.01, m_pixelsPerMm);
    // A point has no width, so its coordinate is passed as both edges.
    const designer::EdgeSnap x = designer::SnapToLines(pageMm.x(), pageMm.x(), m_snapX, threshold);
    const designer::EdgeSnap y = designer::SnapToLines(pageMm.y(), pageMm.y(), m_snapY, threshold);
    showGuides(x, y);
    return pageMm + QPointF(x.shift, y.shift);
}

void DesignScene::setOverflowing(const QSet<QString>& names)
{
    // The names are kept so that a rebuild can mark the same objects again.
    m_overflowing = names;
    for (ObjectItem* item : std::as_const(m_objects))
        item->setOverflowing(names.contains(item->object().name));
}

void DesignScene::selectRefs(const QList<ObjectRef>& refs)
{
    // The whole change is made with m_rebuilding raised, so onSelectionChanged does not reorder
    // while items are selected one by one. Unknown refs and duplicates are dropped, and the given
    // order is kept.
    m_rebuilding = true;
    clearSelection();
    QList<ObjectRef> order;
    for (const ObjectRef& ref : refs) {
        if (auto* item = m_objects.value(ref); item && !order.contains(ref)) {
            item->setSelected(true);
            order.append(ref);
        }
    }
    m_rebuilding = false;
    setOrder(order);
}

void DesignScene::setCurrentBand(BandRef band)
{
    if (band == m_currentBand)
        return;
    m_currentBand = band;
    for (BandHeaderItem* header : std::as_const(m_headers))
        header->setCurrent(header->ref() == band);
    emit currentBandChanged();
}

BandRef DesignScene::bandAt(QPointF sceneMm) const
{
    // y is half-open, so a point on a shared edge belongs to the lower band; x allows 0.01 mm on
    // either side.
    for (const BandItem* item : m_bands) {
        const QRectF r = item->rectMm();
        if (sceneMm.y() >= r.top() && sceneMm.y() < r.bottom() && sceneMm.x() >= r.left() - 0.01 &&
            sceneMm.x() <= r.right() + 0.01)
            return item->ref();
    }
    // Outside every band an empty ref is returned.
    return {};
}

ObjectItem* DesignScene::itemFor(ObjectRef ref) const
{
    return m_objects.value(ref);
}

void DesignScene::setGrid(bool visible, bool snap, double stepMm)
{
    m_gridVisible = visible;
    m_snap = snap;
    m_gridMm = stepMm;
    // Band items are updated in place; a hidden grid is passed as a step of 0.
    for (BandItem* item : std::as_const(m_bands))
        item->setGrid(visible ? stepMm : 0);
}

void DesignScene::setPixelsPerMm(double pixelsPerMm)
{
    if (pixelsPerMm == m_pixelsPerMm)
        return;
    m_pixelsPerMm = pixelsPerMm;
    rebuild(); // the gutter keeps its width on the screen
}

void DesignScene::setInsertKind(std::optional<report::ObjectKind> kind)
{
    m_insertKind = kind;
    for (QGraphicsView* view : views())
        view->viewport()->setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

void DesignScene::onSelectionChanged()
{
    // Changes made in code under m_rebuilding are ignored here, because those callers set the
    // order themselves.
    if (m_rebuilding)
        return;
    // keep the order things were chosen in: the ones still chosen first, the new ones after
    QList<ObjectRef> order;
    for (const ObjectRef& ref : std::as_const(m_order))
        if (auto* item = m_objects.value(ref); item && item->isSelected())
            order.append(ref);
    QList<ObjectItem*> added;
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == ObjectItem::Type && !order.contains(static_cast<ObjectItem*>(item)->ref()))
            added.append(static_cast<ObjectItem*>(item));
    // Objects newly chosen together, for example by a rubber band, are appended in ref order.
    std::sort(added.begin(), added.end(), [](ObjectItem* a, ObjectItem* b) { return a->ref() < b->ref(); });
    for (ObjectItem* item : added)
        order.append(item->ref());
    setOrder(order);
}

void DesignScene::setOrder(const QList<ObjectRef>& order)
{
    const bool changed = order != m_order;
    m_order = order;
    // Choosing any object clears the current band.
    if (!m_order.isEmpty())
        setCurrentBand({});
    // Handles are placed even when the order is unchanged, because a rebuild has deleted them.
    placeHandles();
    if (changed)
        emit selectionOrderChanged();
}

void DesignScene::placeHandles()
{
    // Handles show only when exactly one object is chosen: two at the ends of a line, eight around
    // anything else.
    const bool one = m_order.size() == 1;
    ObjectItem* item = one ? m_objects.value(m_order.first()) : nullptr;
    QList<Handle> wanted;
    if (item && item->isLine())
        wanted = {Handle::TopLeft, Handle::BottomRight};
    else if (item)
        wanted = {Handle::TopLeft,    Handle::Top,  Handle::TopRight,  Handle::Right,
                  Handle::BottomRight, Handle::Bottom, Handle::BottomLeft, Handle::Left};
    // Handle items are recreated only when the wanted set differs, so a move merely repositions
    // them.
    if (m_handles.size() != wanted.size() ||
        !std::equal(wanted.begin(), wanted.end(), m_handles.begin(),
                    [](Handle h, HandleItem* item) { return item->handle() == h; })) {
        qDeleteAll(m_handles);
        m_handles.clear();
        for (Handle h : wanted) {
            auto* handle = new HandleItem(h);
            addItem(handle);
            m_handles.append(handle);
        }
    }
    if (!item)
        return;
    const QRectF onPage = item->rectMm().translated(item->bandOrigin());
    for (HandleItem* handle : std::as_const(m_handles))
        handle->setPos(designer::HandlePoint(onPage, handle->handle()));
}

void DesignScene::updateObjects(const QList<ObjectRef>& refs)
{
    // Items are updated in place from the document, using their band's current origin; refs
    // without an item or an object are skipped.
    const QList<QRectF> bandRects = m_document.bandRectsMm(m_page);
    for (const ObjectRef& ref : refs) {
        ObjectItem* item = m_objects.value(ref);
        const report::ReportObject* object = m_document.object(ref);
        if (item && object)
            item->setObject(*object, bandRects.value(ref.band).topLeft());
    }
    placeHandles();
}

QGraphicsItem* DesignScene::topItemAt(QPointF scenePos) const
{
    const QList<QGraphicsView*> shown = views();
    // The first view's transform is passed because items() needs it for items that ignore
    // transformations.
    const QTransform transform = shown.isEmpty() ? QTransform() : shown.first()->transform();
    // Only items taking the left button count, so band areas and the backdrop are looked through.
    for (QGraphicsItem* item : items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, transform))
        if (item->acceptedMouseButtons() & Qt::LeftButton)
            return item;
    return nullptr;
}

double DesignScene::snapped(double mm) const
{
    // Grid snapping goes through SnapToGrid while snap is on and Alt is not held.
    return m_snap && !(QApplication::keyboardModifiers() & Qt::AltModifier) ? designer::SnapToGrid(mm, m_gridMm)
                                                                             : mm;
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Only the left button starts anything here; other buttons get Qt's default handling.
    if (event->button() != Qt::LeftButton) {
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    // The press point is kept for every drag; moves and the release measure from it.
    m_pressScene = event->scenePos();
    if (m_calibrating) {
        event->accept();
        markCalibrationPoint(event->scenePos());
        // The second mark ends calibration and hands both points over; the crosses stay until
        // stopCalibration.
        if (m_marks.size() == 2) {
            m_calibrating = false;
            emit calibrationPicked(m_marks[0], m_marks[1]);
        }
        return;
    }
    // The checks run in order: insert mode, a handle of the single chosen object, a band tab, then
    // Qt's own selection handling.
    QGraphicsItem* top = topItemAt(event->scenePos());

    if (m_insertKind) {
        const BandRef band = bandAt(event->scenePos());
        event->accept();
        // Outside a band nothing is inserted, and insert mode stays on.
        if (!m_document.band(band)) {
            emit hint(QStringLiteral("请在带区内单击或拖动，放置新对象"));
            return;
        }
        m_dragBand = band;
        m_drag = Drag::Insert;
        m_rubber = addRect(QRectF(event->scenePos(), QSizeF()));
        QPen pen(QColor(0x1e, 0x6f, 0xd9), 0, Qt::DashLine);
        pen.setCosmetic(true);
        m_rubber->setPen(pen);
        m_rubber->setZValue(2000);
        return;
    }
    if (top && top->type() == HandleItem::Type && m_order.size() == 1) {
        event->accept();
        // A locked object's handles only give a hint.
        if (designer::IsLocked(m_objects.value(m_order.first())->object())) {
            emit hint(QStringLiteral("对象的位置已锁定：先在属性中取消“锁定位置”"));
            return;
        }
        m_drag = Drag::Resize;
        m_grabbed = m_objects.value(m_order.first());
        // A resize keeps the start rectangle as the single entry of m_dragStart and leaves
        // m_dragItems empty; m_grabbed is left out of the snap lines.
        m_dragStart = {m_grabbed->rectMm()};
        m_dragHandle = static_cast<HandleItem*>(top)->handle();
        m_dragItems.clear();
        collectSnapLines();
        return;
    }
    if (top && top->type() == BandHeaderItem::Type) {
        event->accept();
        auto* header = static_cast<BandHeaderItem*>(top);
        // Clicking a tab clears the object selection and makes the band current; only a click on
        // the grip also starts a height drag.
        clearSelection();
        setCurrentBand(header->ref());
        if (header->onGrip(event->scenePos())) {
            m_drag = Drag::BandHeight;
            m_dragBand = header->ref();
            m_dragStartHeight = designer::BandHeightMm(*m_document.band(m_dragBand));
        }
        return;
    }
    // Qt handles the press first, so the selection already reflects the click when a move is
    // armed.
    QGraphicsScene::mousePressEvent(event);
    if (top && top->type() == ObjectItem::Type && top->isSelected()) {
        m_drag = Drag::MoveArmed;
        m_grabbed = static_cast<ObjectItem*>(top);
        m_dragItems.clear();
        m_dragStart.clear();
        // Each chosen object that is not locked joins the drag with its start rectangle; the two
        // lists stay index-aligned.
        for (const ObjectRef& ref : std::as_const(m_order)) {
            ObjectItem* item = m_objects.value(ref);
            if (designer::IsLocked(item->object()))
                continue; // stays where it is
            m_dragItems.append(item);
            m_dragStart.append(item->rectMm());
        }
        if (m_dragItems.isEmpty()) {
            m_drag = Drag::None;
            emit hint(QStringLiteral("对象的位置已锁定：先在属性中取消“锁定位置”"));
        } else if (!m_dragItems.contains(m_grabbed)) {
            m_grabbed = m_dragItems.first(); // a locked object grabbed: the others follow the mouse
        }
    } else if (!top) {
        // A press on empty space forgets the current band.
        setCurrentBand({});
    }
}

void DesignScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The pointer position is reported on every move, whether dragging or not.
    emit pointerMoved(event->scenePos());
    const QPointF delta = event->scenePos() - m_pressScene;
    switch (m_drag) {
    case Drag::None:
        QGraphicsScene::mouseMoveEvent(event);
        return;
    case Drag::MoveArmed: {
        // A move starts only past the platform's drag distance, converted to mm; shorter jitters
        // leave the objects where they are.
        const double threshold = QApplication::startDragDistance() / std::max(0.01, m_pixelsPerMm);
        if (std::hypot(delta.x(), delta.y()) < threshold)
            return;
        m_drag = Drag::Move;
        collectSnapLines();
        [[fallthrough]];
    }
    case Drag::Move: {
        // the grabbed object lands on the grid, the others keep their distance to it
        const qsizetype lead = m_dragItems.indexOf(m_grabbed);
        // Rectangles are always set from their start plus the total offset, so snapping errors do
        // not add up over successive moves.
        const QRectF start = m_dragStart.value(lead);
        const QPointF to(snapped(start.left() + delta.x()), snapped(start.top() + delta.y()));
        // an edge or centre near another object's lies on it, before the grid
        const QPointF move = snapMove(to - start.topLeft());
        for (qsizetype i = 0; i < m_dragItems.size(); ++i)
            m_dragItems[i]->showRectMm(m_dragStart[i].translated(move));
        placeHandles();
        return;
    }
    case Drag::Resize: {
        // The pointer is taken relative to the band, because object rectangles are band-relative.
        const QPointF at = event->scenePos() - m_grabbed->bandOrigin();
        QPointF to(snapped(at.x()), snapped(at.y()));
        const QPointF onObject = snapPoint(event->scenePos()) - m_grabbed->bandOrigin();
        // An axis that snapped to another object takes that value over the grid value.
        if (onObject.x() != at.x())
            to.setX(onObject.x());
        if (onObject.y() != at.y())
            to.setY(onObject.y());
        QRectF rect = designer::DragHandle(m_dragStart.first(), m_dragHandle, to);
        if (m_grabbed->isLine()) {
            // a straight line stays straight
            if (m_dragStart.first().height() == 0)
                rect.setHeight(0);
            if (m_dragStart.first().width() == 0)
                rect.setWidth(0);
        }
        m_grabbed->showRectMm(rect);
        placeHandles();
        return;
    }
    case Drag::BandHeight: {
        // The height is shown on the band and its tab only; the document changes on release.
        const double height = std::max(0.0, snapped(m_dragStartHeight + delta.y()));
        for (BandItem* item : std::as_const(m_bands))
            if (item->ref() == m_dragBand)
                item->showHeightMm(height);
        for (BandHeaderItem* header : std::as_const(m_headers))
            if (header->ref() == m_dragBand)
                header->showHeightMm(height);
        emit hint(QStringLiteral("带区高度 %1 mm").arg(height, 0, 'f', 1));
        return;
    }
    // The rubber band is normalised, so dragging up or to the left works.
    case Drag::Insert:
        if (m_rubber)
            m_rubber->setRect(QRectF(m_pressScene, event->scenePos()).normalized());
        return;
    }
}

void DesignScene::finishInsert(QPointF scenePos, bool cancelled)
{
    const report::ObjectKind kind = *m_insertKind;
    const QRectF band = m_document.bandRectsMm(m_page).value(m_dragBand.band);
    // The drawn rectangle is made band-relative, then each edge is snapped to the grid.
    QRectF drawn = QRectF(m_pressScene, scenePos).normalized().translated(-band.topLeft());
    drawn = QRectF(QPointF(snapped(drawn.left()), snapped(drawn.top())),
                   QPointF(snapped(drawn.right()), snapped(drawn.bottom())));
    const double clickMm = 1.0;
    // Under 1 mm in both directions counts as a click, which gives the kind's default size at the
    // press point.
    if (drawn.width() < clickMm && drawn.height() < clickMm)
        drawn = QRectF(drawn.topLeft(), defaultSize(kind));
    // Example: 20 by 5 mm becomes a horizontal 20 mm line; 3 by 12 mm becomes a vertical 12 mm
    // one.
    if (kind == report::ObjectKind::Line) {
        // drawn mostly across or mostly down: a straight line
        if (drawn.width() >= drawn.height())
            drawn.setHeight(0);
        else
            drawn.setWidth(0);
    }
    const BandRef target = m_dragBand;
    // Insert mode ends after one object, and the cursor goes back to the arrow.
    m_insertKind.reset();
    setInsertKind(std::nullopt);
    // cancelled skips adding the object but still ends insert mode and signals insertFinished.
    if (!cancelled) {
        const ObjectRef added = m_document.addObject(target, kind, drawn);
        selectRefs({added});
    }
    emit insertFinished();
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const Drag drag = m_drag;
    // The drag state is reset before anything else, so a signal or rebuild from the document sees
    // no drag in progress.
    m_drag = Drag::None;
    clearGuides();
    switch (drag) {
    case Drag::None:
    case Drag::MoveArmed:
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    case Drag::Move: {
        // The rectangles are collected before m_dragItems is cleared and are written in one call.
        QList<ObjectRef> refs;
        QList<QRectF> rects;
        for (ObjectItem* item : std::as_const(m_dragItems)) {
            refs.append(item->ref());
            rects.append(item->rectMm());
        }
        m_dragItems.clear();
        QGraphicsScene::mouseReleaseEvent(event);
        m_document.setObjectRects(refs, rects, QStringLiteral("移动"));
        return;
    }
    case Drag::Resize:
        event->accept();
        m_document.setObjectRects({m_grabbed->ref()}, {m_grabbed->rectMm()}, QStringLiteral("调整大小"));
        return;
    case Drag::BandHeight: {
        event->accept();
        // The height is computed from the release point in the same way as during the drag.
        const double height = std::max(0.0, snapped(m_dragStartHeight + event->scenePos().y() - m_pressScene.y()));
        const Status set = m_document.setBandProperty(m_dragBand, designer::Property::Height, height);
        if (!set) {
            emit hint(set.error());
            rebuild(); // back to the height it has
        }
        return;
    }
    case Drag::Insert: {
        event->accept();
        delete m_rubber;
        m_rubber = nullptr;
        finishInsert(event->scenePos(), false);
        return;
    }
    }
}

void DesignScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* top = topItemAt(event->scenePos());
    // on a small object its handles cover it: a double click on one is one on the object
    if (top && top->type() == HandleItem::Type && m_order.size() == 1)
        top = m_objects.value(m_order.first());
    // A double click on a memo asks for text editing, and on a picture for its picture; anything
    // else goes to Qt.
    if (event->button() == Qt::LeftButton && top && top->type() == ObjectItem::Type) {
        auto* item = static_cast<ObjectItem*>(top);
        if (item->object().kind == report::ObjectKind::Memo) {
            event->accept();
            emit textEditRequested(item->ref());
            return;
        }
        if (item->object().kind == report::ObjectKind::Picture) {
            event->accept();
            emit pictureRequested(item->ref());
            return;
        }
    }
    QGraphicsScene::mouseDoubleClickEvent(event);
}

} // namespace lanshi
