/*
 * Keeps a report template and an undo stack of its edits, and turns each designer action into one
 * undo command. Each edit builds the new values on a copy and pushes a command: ObjectsCommand
 * swaps single objects in place, PageCommand swaps a whole page, and NudgeCommand merges a burst
 * of key presses into one step. QUndoStack::push runs the command's redo at once, so the model
 * changes during the push, through replaceObjects or replacePage, which emit objectsChanged or
 * pageChanged. Selections are first filtered through editable (valid place, known kind) and, for
 * moves and sizes, movable (not locked). Edits that touch several pages are wrapped in one undo
 * macro.
 */
#include "core/designer/TemplateDocument.h"

#include "core/designer/TemplateBackdrop.h"
#include "core/designer/TemplateEdits.h"
#include "core/report/TemplateFile.h"

#include <QFileInfo>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <map>

namespace lanshi::designer {

using namespace report;

/// One step that gives objects other values; nothing is added, removed or reordered.
class ObjectsCommand : public QUndoCommand {
public:
    // refs, before and after are parallel lists: after[i] and before[i] are the values of the
    // object at refs[i].
    ObjectsCommand(TemplateDocument* document, QList<ObjectRef> refs, QList<ReportObject> before,
                   QList<ReportObject> after, const QString& text)
        : QUndoCommand(text), m_document(document), m_refs(std::move(refs)), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }
    // QUndoStack::push calls redo, so pushing this command is what writes the new values into the
    // model.
    void redo() override { m_document->replaceObjects(m_refs, m_after); }
    void undo() override { m_document->replaceObjects(m_refs, m_before); }

protected:
    // The command is owned by m_undo, a member of this document, so it is deleted no later than
    // the document.
    TemplateDocument* m_document;
    QList<ObjectRef> m_refs;
    QList<ReportObject> m_before;
    QList<ReportObject> m_after;
};

namespace {

// Only nudges share an id; other commands keep QUndoCommand's default id of -1, which the stack
// never merges.
enum CommandId { NudgeId = 1 };

// Applies the summed steps to each object's box from the start of the burst, on a copy; before
// itself is left unchanged.
QList<ReportObject> nudged(const QList<ReportObject>& before, int stepsX, int stepsY, double stepMm, bool resize)
{
    QList<ReportObject> after = before;
    for (ReportObject& o : after)
        SetObjectRectMm(o, Nudged(ObjectRectMm(o), stepsX, stepsY, stepMm, resize));
    return after;
}

/// Key nudges: the steps of a burst are counted and applied to the boxes the burst started from,
/// so that coming back gives back exactly those boxes.
class NudgeCommand final : public ObjectsCommand {
public:
    // after is computed from before right away, so the first press's redo already moves by stepsX,
    // stepsY.
    NudgeCommand(TemplateDocument* document, QList<ObjectRef> refs, QList<ReportObject> before, int stepsX,
                 int stepsY, double stepMm, bool resize)
        : ObjectsCommand(document, std::move(refs), before, nudged(before, stepsX, stepsY, stepMm, resize),
                         resize ? QStringLiteral("调整大小") : QStringLiteral("移动")),
          m_stepsX(stepsX), m_stepsY(stepsY), m_stepMm(stepMm), m_resize(resize)
    {
    }
    int id() const override { return NudgeId; }
    bool mergeWith(const QUndoCommand* other) override
    {
        // The cast holds because the stack offers a command to mergeWith only when both ids are
        // equal, and only NudgeCommand returns NudgeId.
        const auto* next = static_cast<const NudgeCommand*>(other);
        // The same objects in the same order, the same step size and the same kind (move or size)
        // continue the burst; anything else starts a new undo step.
        if (next->m_refs != m_refs || next->m_stepMm != m_stepMm || next->m_resize != m_resize)
            return false;
        // Steps are summed, so three presses right and two left leave stepsX at 1.
        m_stepsX += next->m_stepsX;
        m_stepsY += next->m_stepsY;
        // The result is recomputed from the burst's first boxes with the summed steps, rather than
        // by taking the next press's after, which was built from boxes already rounded by the
        // earlier presses.
        m_after = nudged(m_before, m_stepsX, m_stepsY, m_stepMm, m_resize);
        redo(); // the burst's boxes, not the last press's rounding of them
        // When the burst lands back on its start, the step is marked obsolete and the stack drops
        // it, leaving nothing to undo.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    int m_stepsX;
    int m_stepsY;
    double m_stepMm;
    bool m_resize;
};

} // namespace

/// One step that replaces a page whole: bands or objects added, removed, reordered, sized.
class PageCommand final : public QUndoCommand {
public:
    // before and after are whole copies of the page. Undo therefore restores bands, objects and
    // their order together, whatever the edit reordered.
    PageCommand(TemplateDocument* document, int page, ReportPage before, ReportPage after, const QString& text)
        : QUndoCommand(text), m_document(document), m_page(page), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }
    void redo() override { m_document->replacePage(m_page, m_after); }
    void undo() override { m_document->replacePage(m_page, m_before); }

private:
    TemplateDocument* m_document;
    int m_page;
    ReportPage m_before;
    ReportPage m_after;
};

TemplateDocument::TemplateDocument(ReportTemplate report, QObject* parent)
    : QObject(parent), m_report(std::move(report))
{
}

TemplateDocument::~TemplateDocument() = default;

// The template is written to bytes and read back under the target's file name before anything is
// saved. A template the reader would refuse is never written, and the file on disk stays as it
// was.
Status TemplateDocument::save(const QString& path)
{
    // What is saved must open again: the reader's limits are checked before the file is touched.
    const Result<ReportTemplate> reread = ReadTemplate(WriteTemplate(m_report), QFileInfo(path).fileName());
    if (!reread)
        return Failure::refused(QStringLiteral("模板有误，未保存：") + reread.error());
    const Status saved = SaveTemplate(m_report, path);
    // The clean index moves only after a successful save, so isModified stays true when the write
    // fails.
    if (saved)
        m_undo.setClean();
    return saved;
}

// The band lookup checks the page and band indices; this checks the object index. Any place out of
// range gives null.
const ReportObject* TemplateDocument::object(ObjectRef ref) const
{
    const ReportBand* b = band({ref.page, ref.band});
    if (!b || ref.object < 0 || ref.object >= b->objects.size())
        return nullptr;
    return &b->objects[ref.object];
}

const ReportBand* TemplateDocument::band(BandRef ref) const
{
    if (ref.page < 0 || ref.page >= m_report.pages.size())
        return nullptr;
    const ReportPage& page = m_report.pages[ref.page];
    if (ref.band < 0 || ref.band >= page.bands.size())
        return nullptr;
    return &page.bands[ref.band];
}

// Returns the first match in page, band and object order, including objects of unknown kind; a
// default ObjectRef (all -1) means no match.
ObjectRef TemplateDocument::findObject(const QString& name) const
{
    for (int p = 0; p < m_report.pages.size(); ++p)
        for (int b = 0; b < m_report.pages[p].bands.size(); ++b) {
            const QList<ReportObject>& objects = m_report.pages[p].bands[b].objects;
            for (int o = 0; o < objects.size(); ++o)
                if (objects[o].name.compare(name, Qt::CaseInsensitive) == 0)
                    return {p, b, o};
        }
    return {};
}

// Objects of unknown kind and every object of a band of unknown kind are skipped. The refs keep
// their real indices, so they still address band.objects.
QList<ObjectRef> TemplateDocument::objectsOf(int page) const
{
    QList<ObjectRef> refs;
    if (page < 0 || page >= m_report.pages.size())
        return refs;
    for (int b = 0; b < m_report.pages[page].bands.size(); ++b) {
        const ReportBand& band = m_report.pages[page].bands[b];
        if (band.kind == BandKind::Unknown)
            continue;
        for (int o = 0; o < band.objects.size(); ++o)
            if (band.objects[o].kind != ObjectKind::Unknown)
                refs.append({page, b, o});
    }
    return refs;
}

QRectF TemplateDocument::objectRectMm(ObjectRef ref) const
{
    const ReportObject* o = object(ref);
    return o ? ObjectRectMm(*o) : QRectF();
}

QRectF TemplateDocument::objectPageRectMm(ObjectRef ref) const
{
    const ReportObject* o = object(ref);
    if (!o)
        return QRectF();
    // value gives an empty rectangle for a band index out of range, so such an object's box is
    // then not offset at all.
    const QRectF bandRect = bandRectsMm(ref.page).value(ref.band);
    return ObjectRectMm(*o).translated(bandRect.topLeft());
}

QList<QRectF> TemplateDocument::bandRectsMm(int page) const
{
    if (page < 0 || page >= m_report.pages.size())
        return {};
    return BandRectsMm(m_report.pages[page]);
}

// A repeated ref is kept only once, at its first position. Invalid places and unknown kinds are
// dropped.
QList<ObjectRef> TemplateDocument::editable(const QList<ObjectRef>& refs) const
{
    QList<ObjectRef> out;
    for (const ObjectRef& ref : refs) {
        const ReportObject* o = object(ref);
        if (o && o->kind != ObjectKind::Unknown && !out.contains(ref))
            out.append(ref);
    }
    return out;
}

QList<ObjectRef> TemplateDocument::movable(const QList<ObjectRef>& refs) const
{
    QList<ObjectRef> out = editable(refs);
    // object(ref) is never null here, because editable has already dropped every invalid place.
    out.removeIf([this](const ObjectRef& ref) { return IsLocked(*object(ref)); });
    return out;
}

// Nothing is bounds-checked here. The refs were valid when the command was pushed, and undo and
// redo run in stack order, so each ref finds the page layout it was made for.
void TemplateDocument::replaceObjects(const QList<ObjectRef>& refs, const QList<ReportObject>& objects)
{
    for (qsizetype i = 0; i < refs.size(); ++i)
        m_report.pages[refs[i].page].bands[refs[i].band].objects[refs[i].object] = objects[i];
    emit objectsChanged(refs);
}

void TemplateDocument::replacePage(int page, const ReportPage& content)
{
    m_report.pages[page] = content;
    emit pageChanged(page);
}

// before is read from the model as it is now. When every object already has its after value,
// nothing is pushed and there is no empty undo step.
void TemplateDocument::pushObjects(const QList<ObjectRef>& refs, const QList<ReportObject>& after,
                                   const QString& text)
{
    QList<ReportObject> before;
    for (const ObjectRef& ref : refs)
        before.append(*object(ref));
    if (before == after)
        return;
    m_undo.push(new ObjectsCommand(this, refs, before, after, text));
}

// The current page becomes the command's before, and push's redo puts after in place.
void TemplateDocument::pushPage(int page, const ReportPage& after, const QString& text)
{
    if (m_report.pages[page] == after)
        return;
    m_undo.push(new PageCommand(this, page, m_report.pages[page], after, text));
}

void TemplateDocument::setObjectRects(const QList<ObjectRef>& refs, const QList<QRectF>& rectsMm,
                                      const QString& text)
{
    QList<ObjectRef> targets;
    QList<ReportObject> after;
    // Pairs run only up to the shorter list. A ref that is invalid, of unknown kind, locked or
    // repeated is skipped together with its rect, so the rects of later refs stay paired with
    // their own objects.
    for (qsizetype i = 0; i < refs.size() && i < rectsMm.size(); ++i) {
        const ReportObject* o = object(refs[i]);
        if (!o || o->kind == ObjectKind::Unknown || IsLocked(*o) || targets.contains(refs[i]))
            continue;
        ReportObject changed = *o;
        SetObjectRectMm(changed, rectsMm[i]);
        targets.append(refs[i]);
        after.append(changed);
    }
    pushObjects(targets, after, text);
}

void TemplateDocument::nudge(const QList<ObjectRef>& refs, int stepsX, int stepsY, double stepMm, bool resize)
{
    const QList<ObjectRef> targets = movable(refs);
    // The check !(stepMm > 0) also turns away a NaN step, since every comparison with NaN is
    // false.
    if (targets.isEmpty() || (stepsX == 0 && stepsY == 0) || !(stepMm > 0))
        return;
    QList<ReportObject> before;
    for (const ObjectRef& ref : targets)
        before.append(*object(ref));
    m_undo.push(new NudgeCommand(this, targets, before, stepsX, stepsY, stepMm, resize));
}

void TemplateDocument::setPageRects(const QList<ObjectRef>& refs, const QList<QRectF>& pageRects,
                                    const QString& text)
{
    // A component that did not change on the page keeps its value in the band exactly.
    QList<QRectF> rects;
    for (qsizetype i = 0; i < refs.size(); ++i) {
        const QRectF was = objectPageRectMm(refs[i]);
        const QRectF& to = pageRects[i];
        QRectF r = objectRectMm(refs[i]);
        // origin is the band's corner on the page: the page box minus the band box. For example,
        // an object at band x 10 in a band at page x 5 was at 15; a target x of 20 sets the band x
        // to 20 − 5 = 15.
        const QPointF origin = was.topLeft() - r.topLeft();
        if (to.x() != was.x())
            r.moveLeft(to.x() - origin.x());
        if (to.y() != was.y())
            r.moveTop(to.y() - origin.y());
        // moveLeft and moveTop keep the size, and setWidth and setHeight keep the left and top
        // edges, so each component changes independently of the others.
        if (to.width() != was.width())
            r.setWidth(to.width());
        if (to.height() != was.height())
            r.setHeight(to.height());
        rects.append(r);
    }
    setObjectRects(refs, rects, text);
}

void TemplateDocument::align(const QList<ObjectRef>& refs, AlignEdge edge)
{
    // Locked objects stay in the list so that they can lead the alignment. setObjectRects then
    // leaves them where they are.
    const QList<ObjectRef> targets = editable(refs);
    QList<QRectF> rects;
    for (const ObjectRef& ref : targets)
        rects.append(objectPageRectMm(ref));
    setPageRects(targets, AlignRects(rects, edge, 0), QStringLiteral("对齐"));
}

void TemplateDocument::sameWidth(const QList<ObjectRef>& refs)
{
    // Widths do not depend on a band's offset, so band-relative boxes are enough, and no page
    // conversion is needed.
    const QList<ObjectRef> targets = editable(refs);
    QList<QRectF> rects;
    for (const ObjectRef& ref : targets)
        rects.append(objectRectMm(ref));
    setObjectRects(targets, SameWidth(rects, 0), QStringLiteral("同宽"));
}

void TemplateDocument::sameHeight(const QList<ObjectRef>& refs)
{
    const QList<ObjectRef> targets = editable(refs);
    QList<QRectF> rects;
    for (const ObjectRef& ref : targets)
        rects.append(objectRectMm(ref));
    setObjectRects(targets, SameHeight(rects, 0), QStringLiteral("同高"));
}

void TemplateDocument::distribute(const QList<ObjectRef>& refs, Qt::Orientation orientation)
{
    // Page boxes are used because the objects may lie in different bands; setPageRects converts
    // the results back to band boxes.
    const QList<ObjectRef> targets = editable(refs);
    QList<QRectF> rects;
    for (const ObjectRef& ref : targets)
        rects.append(objectPageRectMm(ref));
    setPageRects(targets, Distribute(rects, orientation), QStringLiteral("等距分布"));
}

Status TemplateDocument::setObjectProperty(const QList<ObjectRef>& refs, Property property, const QVariant& value)
{
    const bool geometry = property == Property::Left || property == Property::Top || property == Property::Width ||
                          property == Property::Height;
    // Geometry edits act only on unlocked objects; other properties act on locked ones too.
    const QList<ObjectRef> targets = geometry ? movable(refs) : editable(refs);
    const PropertyInfo info = InfoOf(property);
    // The refusal applies only when the selection has editable objects and all of them are locked.
    // An empty or unknown selection falls through to the missing-property refusal below.
    if (geometry && targets.isEmpty() && !editable(refs).isEmpty())
        return Failure::refused(QStringLiteral("对象的位置已锁定：先取消“锁定位置”再移动或调整大小"));
    if (property == Property::Name) {
        if (targets.size() != 1)
            return Failure::refused(QStringLiteral("名称只能给一个对象"));
        const QString name = value.toString().trimmed();
        // An object may take a name differing from its own only in letter case, because the
        // taken-name check is skipped when the names compare equal ignoring case.
        if (name.compare(object(targets.first())->name, Qt::CaseInsensitive) != 0 && NameTaken(m_report, name))
            return Failure::refused(QStringLiteral("名称“%1”已被使用").arg(name));
    }
    QList<ObjectRef> changed;
    QList<ReportObject> after;
    for (const ObjectRef& ref : targets) {
        if (!ObjectValue(*object(ref), property).isValid())
            continue; // a property the other selected objects have
        // One value that does not suit stops the whole edit before anything is pushed, so no
        // object of the selection changes.
        const Result<ReportObject> o = WithObjectValue(*object(ref), property, value);
        if (!o)
            return o.failure();
        changed.append(ref);
        after.append(o.value());
    }
    // This is reached when no selected object has the property; a value equal to every current one
    // passes and pushes nothing.
    if (changed.isEmpty())
        return Failure::refused(QStringLiteral("所选对象没有“%1”").arg(info.label));
    pushObjects(changed, after, QStringLiteral("修改") + info.label);
    return {};
}

Status TemplateDocument::setBandProperty(BandRef ref, Property property, const QVariant& value)
{
    const ReportBand* b = band(ref);
    if (!b || b->kind == BandKind::Unknown)
        return Failure::refused(QStringLiteral("没有这个带区"));
    if (property == Property::Name) {
        const QString name = value.toString().trimmed();
        if (name.compare(b->name, Qt::CaseInsensitive) != 0 && NameTaken(m_report, name))
            return Failure::refused(QStringLiteral("名称“%1”已被使用").arg(name));
    }
    const Result<ReportBand> changed = WithBandValue(*b, property, value);
    if (!changed)
        return changed.failure();
    ReportPage page = m_report.pages[ref.page];
    page.bands[ref.band] = changed.value();
    // The band is checked on a copy of the whole page, since a change such as a band's size can
    // break the page even when the band alone is valid.
    if (const QString problem = PageProblem(page); !problem.isEmpty())
        return Failure::refused(problem);
    pushPage(ref.page, page, QStringLiteral("修改") + InfoOf(property).label);
    return {};
}

Status TemplateDocument::setPageProperty(int page, Property property, const QVariant& value)
{
    if (page < 0 || page >= m_report.pages.size())
        return Failure::refused(QStringLiteral("没有这一页"));
    // The changed page is checked the same way before it is pushed. A refused value leaves the
    // model and the undo stack untouched.
    const Result<ReportPage> changed = WithPageValue(m_report.pages[page], property, value);
    if (!changed)
        return changed.failure();
    if (const QString problem = PageProblem(changed.value()); !problem.isEmpty())
        return Failure::refused(problem);
    pushPage(page, changed.value(), QStringLiteral("修改") + InfoOf(property).label);
    return {};
}

void TemplateDocument::setBackdrop(int page, const Backdrop& backdrop, const QString& text)
{
    if (page < 0 || page >= m_report.pages.size())
        return;
    // A non-empty text names the step; otherwise the label follows whether the backdrop is being
    // set or removed. A page index out of range is ignored without an error.
    const QString step = !text.isEmpty()       ? text
                         : backdrop.isSet() ? QStringLiteral("设置底图")
                                            : QStringLiteral("移除底图");
    pushPage(page, WithBackdrop(m_report.pages[page], backdrop), step);
}

Status TemplateDocument::shiftPage(int page, double dxMm, double dyMm)
{
    if (page < 0 || page >= m_report.pages.size())
        return Failure::refused(QStringLiteral("没有这一页"));
    // Both offsets must be finite and within ±1000 mm, so NaN and infinity are refused before any
    // box is touched.
    if (!std::isfinite(dxMm) || !std::isfinite(dyMm) || std::abs(dxMm) > 1000 || std::abs(dyMm) > 1000)
        return Failure::refused(QStringLiteral("移动距离应在 -1000 到 1000 mm 之间"));
    if (dxMm == 0 && dyMm == 0)
        return Failure::refused(QStringLiteral("移动距离为 0，没有改动"));
    ReportPage after = m_report.pages[page];
    int moved = 0;
    // There is no lock check here, so locked objects move with the rest; only objects of unknown
    // kind stay where they are.
    for (ReportBand& band : after.bands)
        for (ReportObject& o : band.objects) {
            if (o.kind == ObjectKind::Unknown)
                continue;
            SetObjectRectMm(o, ObjectRectMm(o).translated(dxMm, dyMm));
            ++moved;
        }
    if (moved == 0)
        return Failure::refused(QStringLiteral("这一页没有可移动的对象"));
    pushPage(page, after, QStringLiteral("整体移动"));
    return {};
}

void TemplateDocument::setPicture(ObjectRef ref, const QByteArray& png)
{
    const ReportObject* o = object(ref);
    // Only a picture object takes the bytes, stored as given. Bytes equal to the current ones push
    // nothing.
    if (!o || o->kind != ObjectKind::Picture)
        return;
    ReportObject changed = *o;
    changed.picture = png;
    pushObjects({ref}, {changed}, QStringLiteral("载入图片"));
}

ObjectRef TemplateDocument::addObject(BandRef ref, ObjectKind kind, const QRectF& rectMm)
{
    const ReportBand* b = band(ref);
    if (!b || b->kind == BandKind::Unknown || kind == ObjectKind::Unknown)
        return {};
    // The object is appended last in the band, so it is drawn above the others, and its index is
    // the band's new size minus one.
    ReportPage page = m_report.pages[ref.page];
    page.bands[ref.band].objects.append(NewObject(m_report, kind, rectMm));
    const int placed = int(page.bands[ref.band].objects.size()) - 1;
    pushPage(ref.page, page, QStringLiteral("添加") + ObjectKindName(kind));
    return {ref.page, ref.band, placed};
}

void TemplateDocument::removeObjects(const QList<ObjectRef>& refs)
{
    QList<ObjectRef> targets = editable(refs);
    if (targets.isEmpty())
        return;
    // Places are handled from the highest down, so removing one object never shifts the index of
    // another still to be removed. Removing 1 then 3 in ascending order would instead delete the
    // object that was at 4.
    std::sort(targets.begin(), targets.end(), std::greater<>());
    std::map<int, ReportPage> pages;
    for (const ObjectRef& ref : targets) {
        // Each page is copied once, and every removal on that page goes into the same copy.
        auto it = pages.try_emplace(ref.page, m_report.pages[ref.page]).first;
        it->second.bands[ref.band].objects.removeAt(ref.object);
    }
    const QString text = QStringLiteral("删除");
    // Changes on several pages become one macro and so one undo step; a single page needs only its
    // one PageCommand.
    if (pages.size() > 1)
        m_undo.beginMacro(text);
    for (const auto& [index, page] : pages)
        pushPage(index, page, text);
    if (pages.size() > 1)
        m_undo.endMacro();
}

QList<ObjectRef> TemplateDocument::reorder(const QList<ObjectRef>& refs, bool toFront)
{
    QList<ObjectRef> targets = editable(refs);
    // Sorting puts the refs of each band next to each other, which the band-by-band loop below
    // relies on.
    std::sort(targets.begin(), targets.end());
    if (targets.isEmpty())
        return {};
    std::map<int, ReportPage> pages;
    QList<ObjectRef> placed;
    // band by band: the chosen objects leave their places and go to the end (or the start)
    for (qsizetype i = 0; i < targets.size();) {
        const BandRef bandRef{targets[i].page, targets[i].band};
        QList<int> chosen;
        for (; i < targets.size() && targets[i].page == bandRef.page && targets[i].band == bandRef.band; ++i)
            chosen.append(targets[i].object);
        ReportPage& page = pages.try_emplace(bandRef.page, m_report.pages[bandRef.page]).first->second;
        QList<ReportObject>& objects = page.bands[bandRef.band].objects;
        QList<ReportObject> moved, rest;
        for (int o = 0; o < objects.size(); ++o)
            (chosen.contains(o) ? moved : rest).append(objects[o]);
        objects = toFront ? rest + moved : moved + rest;
        // For example, with five objects and 1 and 3 chosen, to the front gives 0, 2, 4, 1, 3, and
        // the new places are 3 and 4; to the back gives 1, 3, 0, 2, 4, with places 0 and 1.
        const int first = toFront ? int(rest.size()) : 0;
        for (int k = 0; k < moved.size(); ++k)
            placed.append({bandRef.page, bandRef.band, first + k});
    }
    const QString text = toFront ? QStringLiteral("置于顶层") : QStringLiteral("置于底层");
    if (pages.size() > 1)
        m_undo.beginMacro(text);
    for (const auto& [index, page] : pages)
        pushPage(index, page, text);
    if (pages.size() > 1)
        m_undo.endMacro();
    // The places are returned even when the objects were already there and nothing was pushed.
    return placed;
}

QList<ObjectRef> TemplateDocument::bringToFront(const QList<ObjectRef>& refs)
{
    return reorder(refs, true);
}

QList<ObjectRef> TemplateDocument::sendToBack(const QList<ObjectRef>& refs)
{
    return reorder(refs, false);
}

Result<BandRef> TemplateDocument::addBand(int pageIndex, BandKind kind)
{
    if (pageIndex < 0 || pageIndex >= m_report.pages.size())
        return Failure::refused(QStringLiteral("没有这一页"));
    ReportPage page = m_report.pages[pageIndex];
    // A kind the page may hold only once is refused here, before any other band problem is
    // checked.
    if (!CanAddBand(page, kind))
        return Failure::refused(QStringLiteral("每页只能有一个%1带区").arg(BandKindName(kind)));
    page.bands.append(NewBand(m_report, page, kind));
    if (const QString problem = PageProblem(page); !problem.isEmpty())
        return Failure::refused(problem);
    pushPage(pageIndex, page, QStringLiteral("添加带区"));
    return BandRef{pageIndex, int(page.bands.size()) - 1};
}

void TemplateDocument::removeBand(BandRef ref)
{
    // Any existing band is removed, together with its objects, as one page step.
    if (!band(ref))
        return;
    ReportPage page = m_report.pages[ref.page];
    page.bands.removeAt(ref.band);
    pushPage(ref.page, page, QStringLiteral("删除带区"));
}

QByteArray TemplateDocument::copy(const QList<ObjectRef>& refs) const
{
    QList<ObjectRef> sorted = editable(refs);
    // Copies follow page, band and drawing order, whatever order the selection was in; an empty
    // selection gives empty bytes.
    std::sort(sorted.begin(), sorted.end());
    QList<ReportObject> objects;
    for (const ObjectRef& ref : sorted)
        objects.append(*object(ref));
    return objects.isEmpty() ? QByteArray() : ObjectsToClipboard(objects);
}

Result<QList<ObjectRef>> TemplateDocument::paste(BandRef ref, const QByteArray& clipboard)
{
    const ReportBand* b = band(ref);
    if (!b || b->kind == BandKind::Unknown)
        return Failure::refused(QStringLiteral("请先选择要粘贴到的带区"));
    const Result<QList<ReportObject>> objects = ObjectsFromClipboard(clipboard);
    if (!objects)
        return objects.failure();
    ReportPage page = m_report.pages[ref.page];
    // The pasted objects go after the band's current objects, so their places run from the old
    // size to the new end.
    const int first = int(b->objects.size());
    page.bands[ref.band].objects += PreparePaste(m_report, *b, objects.value());
    pushPage(ref.page, page, QStringLiteral("粘贴"));
    QList<ObjectRef> placed;
    for (int o = first; o < page.bands[ref.band].objects.size(); ++o)
        placed.append({ref.page, ref.band, o});
    return placed;
}

} // namespace lanshi::designer
