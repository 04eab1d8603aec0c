/*
 * Checks the designer's geometry helpers with table-driven Qt tests: each *_data slot fills rows
 * of inputs and expected results, and its partner slot fetches one row, calls the helper and
 * compares. Rects are in millimetres, except where a ReportObject's pixel geometry goes through
 * ObjectRectMm and SetObjectRectMm, which must give back the stored pixels when a move is undone.
 * The helpers in the anonymous namespace compare rects within a tolerance, format them for failure
 * messages and build bands for the page layout cases.
 */
#include "core/designer/TemplateGeometry.h"

#include <QTest>

#include <cmath>

using namespace lanshi;
using namespace lanshi::designer;
using report::kPxPerMm;

// Registered so that QTest can carry these enums in data columns; QFETCH of an AlignEdge or a
// Handle needs it.
Q_DECLARE_METATYPE(AlignEdge)
Q_DECLARE_METATYPE(Handle)

namespace {

// The tolerance is absolute and applies to each component, not relative: with the default 1e-9,
// rects built from sums such as 10 + 5 × 0.5 pass, while a slip in any edge fails.
bool near(const QRectF& a, const QRectF& b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
           std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

// Used only in failure messages: each rect is written as "(x,y w×h)" and the rects are joined by
// blanks, so a failed QVERIFY2 shows what came out.
QString text(const QList<QRectF>& rects)
{
    QStringList parts;
    for (const QRectF& r : rects)
        parts << QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(' ');
}

// Every band is 190 mm wide from x 0. The top is given in pixels, as a file stores it, while the
// height is given in millimetres and scaled by kPxPerMm, so tests can order bands by their Top and
// read heights in mm.
report::ReportBand band(report::BandKind kind, const QString& name, double topPx, double heightMm)
{
    report::ReportBand b;
    b.kind = kind;
    b.name = name;
    b.geometry = QRectF(0, topPx, 190 * kPxPerMm, heightMm * kPxPerMm);
    return b;
}

} // namespace

/// The arithmetic of the designer: key nudges, snapping, aligning, distributing, handles and
/// where the bands of a page are shown.
class TestTemplateGeometry : public QObject {
    Q_OBJECT
private slots:
    void nudged_data();
    void nudged();
    void movedAwayAndBack_givesBackTheFilesPixels_data();
    void movedAwayAndBack_givesBackTheFilesPixels();
    void setObjectRect_keepsThePixelsOfWhatDidNotChange();
    void snapToGrid_data();
    void snapToGrid();
    void align_data();
    void align();
    void sameSize_takesTheReferencesSize();
    void distribute_data();
    void distribute();
    void snapToLines_data();
    void snapToLines();
    void dragHandle_data();
    void dragHandle();
    void bandRects_stackInPrintOrder_pageFooterAtTheBottom();
    void bandRects_pageFooterFollowsWhenThereIsNoRoom();
};

void TestTemplateGeometry::nudged_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("stepsX");
    QTest::addColumn<int>("stepsY");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("resize");
    QTest::addColumn<QRectF>("expected");
    // All rows start from x 10, y 20, 30 wide and 5 high. Five steps of 0.5 mm to the right give x
    // 10 + 2.5 = 12.5; with resize set, the steps change the size instead, giving 30 + 3 = 33 by 5
    // + 2 = 7.
    const QRectF r(10, 20, 30, 5);
    QTest::newRow("five right by 0.5 mm") << r << 5 << 0 << 0.5 << false << QRectF(12.5, 20, 30, 5);
    QTest::newRow("up by 5 mm") << r << 0 << -1 << 5.0 << false << QRectF(10, 15, 30, 5);
    QTest::newRow("wider and taller") << r << 3 << 2 << 1.0 << true << QRectF(10, 20, 33, 7);
    // Minus 400 steps of 0.1 mm would make the width 30 - 40 = -10; the expected width of 0 means
    // a shrink is clamped at zero rather than flipping the rect.
    QTest::newRow("narrower stops at zero") << r << -400 << 0 << 0.1 << true << QRectF(10, 20, 0, 5);
    // Zero steps in both directions must return the rect exactly as given, whatever the step.
    QTest::newRow("a burst that came back") << r << 0 << 0 << 0.1 << false << r;
}

void TestTemplateGeometry::nudged()
{
    QFETCH(QRectF, rect);
    QFETCH(int, stepsX);
    QFETCH(int, stepsY);
    QFETCH(double, step);
    QFETCH(bool, resize);
    QFETCH(QRectF, expected);
    const QRectF got = Nudged(rect, stepsX, stepsY, step, resize);
    QVERIFY2(near(got, expected), qPrintable(text({got})));
}

void TestTemplateGeometry::movedAwayAndBack_givesBackTheFilesPixels_data()
{
    QTest::addColumn<double>("leftPx");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("presses");
    // Every start position, some fractional in pixels and one at 0, is crossed with every step in
    // kNudgeStepsMm, with 37 presses each.
    for (const double px : {408.19, 0.0, 13.2283, 748.35, 21.54})
        for (const double step : kNudgeStepsMm)
            QTest::addRow("%g px, %g mm", px, step) << px << step << 37;
}

void TestTemplateGeometry::movedAwayAndBack_givesBackTheFilesPixels()
{
    // Each press its own step, as separate bursts are: what a file holds comes back exactly, and
    // on the way each press is off by less than half a quantum.
    QFETCH(double, leftPx);
    QFETCH(double, step);
    QFETCH(int, presses);
    report::ReportObject o;
    o.geometry = QRectF(leftPx, 32.13, 309.92, 30.24);
    const report::ReportObject start = o;
    for (int i = 0; i < presses; ++i)
        SetObjectRectMm(o, Nudged(ObjectRectMm(o), 1, 0, step, false));
    // This is how far the presses moved beyond presses × step. The bound allows half of one pixel
    // quantum (1 / kPxSteps px) per press, converted to mm.
    const double drift = ObjectRectMm(o).x() - ObjectRectMm(start).x() - presses * step;
    QVERIFY2(std::abs(drift) <= presses * 0.5 / kPxSteps / kPxPerMm + 1e-9, qPrintable(QString::number(drift)));
    for (int i = 0; i < presses; ++i)
        SetObjectRectMm(o, Nudged(ObjectRectMm(o), -1, 0, step, false));
    // The compare is exact, with no tolerance: the same number of presses back must land on the
    // very pixels that were read, not merely near them.
    QCOMPARE(o.geometry, start.geometry);
}

void TestTemplateGeometry::setObjectRect_keepsThePixelsOfWhatDidNotChange()
{
    report::ReportObject o;
    // These are odd fractional pixel values that a trip through mm could disturb; only the left
    // edge is moved below.
    o.geometry = QRectF(13.22834646, 7.55905512, 100.1234567, 0.3333333);
    QRectF mm = ObjectRectMm(o);
    mm.moveLeft(mm.left() + 3);
    SetObjectRectMm(o, mm);
    // Exact QCOMPAREs: the three values that were left alone must keep their stored pixels.
    QCOMPARE(o.geometry.y(), 7.55905512);
    QCOMPARE(o.geometry.width(), 100.1234567);
    QCOMPARE(o.geometry.height(), 0.3333333);
    // the changed value in ten-thousandths of a pixel
    QCOMPARE(o.geometry.x(), 24.5669);
}

void TestTemplateGeometry::snapToGrid_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("expected");
    // The rows fit rounding to the nearest multiple of step: 12.2 is 24.4 halves, so 12.0; 12.3 is
    // 24.6 halves, so 12.5; -2.6 goes to -3; and a step of 0 returns the value unchanged.
    QTest::newRow("down") << 12.2 << 0.5 << 12.0;
    QTest::newRow("up") << 12.3 << 0.5 << 12.5;
    QTest::newRow("negative") << -2.6 << 1.0 << -3.0;
    QTest::newRow("on the grid") << 5.0 << 2.5 << 5.0;
    QTest::newRow("no grid") << 3.14159 << 0.0 << 3.14159;
}

void TestTemplateGeometry::snapToGrid()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(double, expected);
    QCOMPARE(SnapToGrid(value, step), expected);
}

void TestTemplateGeometry::align_data()
{
    QTest::addColumn<AlignEdge>("edge");
    QTest::addColumn<QList<QRectF>>("expected");
    // the reference is the first; the others keep their sizes
    QTest::newRow("left") << AlignEdge::Left
                          << QList<QRectF>{{10, 10, 20, 5}, {10, 30, 8, 4}, {10, 50, 40, 10}};
    // The reference (10,10,20,5) has its right edge at 30 and its centre at 20. Right alignment
    // gives the 8-wide rect a left of 30 - 8 = 22 and the 40-wide rect a left of -10. Centring
    // across gives 20 - 4 = 16 and 20 - 20 = 0.
    QTest::newRow("right") << AlignEdge::Right
                           << QList<QRectF>{{10, 10, 20, 5}, {22, 30, 8, 4}, {-10, 50, 40, 10}};
    QTest::newRow("centre across") << AlignEdge::HCenter
                                   << QList<QRectF>{{10, 10, 20, 5}, {16, 30, 8, 4}, {0, 50, 40, 10}};
    QTest::newRow("top") << AlignEdge::Top << QList<QRectF>{{10, 10, 20, 5}, {47, 10, 8, 4}, {3, 10, 40, 10}};
    // The reference's bottom is at 15, so the bottoms go there: 15 - 4 = 11 and 15 - 10 = 5. Its
    // middle is at 12.5, so centring down gives tops of 12.5 - 2 = 10.5 and 12.5 - 5 = 7.5.
    QTest::newRow("bottom") << AlignEdge::Bottom
                            << QList<QRectF>{{10, 10, 20, 5}, {47, 11, 8, 4}, {3, 5, 40, 10}};
    QTest::newRow("centre down") << AlignEdge::VCenter
                                 << QList<QRectF>{{10, 10, 20, 5}, {47, 10.5, 8, 4}, {3, 7.5, 40, 10}};
}

void TestTemplateGeometry::align()
{
    QFETCH(AlignEdge, edge);
    QFETCH(QList<QRectF>, expected);
    // The first rect is the reference. The other two differ from it in both position and size, so
    // each edge moves them by a different amount.
    const QList<QRectF> rects{{10, 10, 20, 5}, {47, 30, 8, 4}, {3, 50, 40, 10}};
    const QList<QRectF> got = AlignRects(rects, edge);
    // The sizes are compared first so that the loop below cannot index past the end of expected.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(near(got[i], expected[i]), qPrintable(text(got)));
}

void TestTemplateGeometry::sameSize_takesTheReferencesSize()
{
    const QList<QRectF> rects{{10, 10, 20, 5}, {47, 30, 8, 4}, {3, 50, 40, 10}};
    // Without an index, the first rect is the reference. SameHeight(rects, 2) takes the third
    // rect's height of 10 instead. Each rect keeps its position and its other dimension.
    QCOMPARE(SameWidth(rects), (QList<QRectF>{{10, 10, 20, 5}, {47, 30, 20, 4}, {3, 50, 20, 10}}));
    QCOMPARE(SameHeight(rects, 2), (QList<QRectF>{{10, 10, 20, 10}, {47, 30, 8, 10}, {3, 50, 40, 10}}));
    // A reference index past the end is expected to leave the list as given.
    QCOMPARE(SameWidth(rects, 7), rects);
}

void TestTemplateGeometry::distribute_data()
{
    QTest::addColumn<QList<QRectF>>("rects");
    QTest::addColumn<int>("orientation");
    QTest::newRow("three across") << QList<QRectF>{{0, 0, 10, 5}, {12, 3, 20, 5}, {100, 9, 10, 5}}
                                  << int(Qt::Horizontal);
    // The gaps are measured only after sorting, so Distribute must order the rects by position
    // itself rather than rely on the order of the list.
    QTest::newRow("given out of order")
        << QList<QRectF>{{100, 0, 10, 5}, {0, 0, 7, 5}, {30, 0, 3.3, 5}, {31, 8, 11.1, 5}} << int(Qt::Horizontal);
    // Rects that overlap give negative gaps, and these must still all be equal.
    QTest::newRow("overlapping: gaps below zero, still equal")
        << QList<QRectF>{{0, 0, 30, 5}, {5, 0, 30, 5}, {20, 0, 30, 5}} << int(Qt::Horizontal);
    QTest::newRow("down, memo heights of a form")
        << QList<QRectF>{{0, 0, 50, 8.001}, {0, 9.17, 50, 7}, {0, 11, 50, 7.77}, {0, 40.3, 50, 8}, {0, 60, 50, 8}}
        << int(Qt::Vertical);
}

void TestTemplateGeometry::distribute()
{
    QFETCH(QList<QRectF>, rects);
    QFETCH(int, orientation);
    const bool across = orientation == Qt::Horizontal;
    const QList<QRectF> got = Distribute(rects, Qt::Orientation(orientation));
    QCOMPARE(got.size(), rects.size());
    // A copy of the result is sorted along the orientation so that neighbours can be compared. got
    // itself keeps the input order, which the per-index checks below rely on.
    QList<QRectF> sorted = got;
    std::sort(sorted.begin(), sorted.end(), [&](const QRectF& a, const QRectF& b) {
        return across ? a.left() < b.left() : a.top() < b.top();
    });
    QList<double> gaps;
    // A gap is the next rect's leading edge minus the previous rect's trailing edge; every gap
    // must match the first to within 1e-9.
    for (qsizetype i = 1; i < sorted.size(); ++i)
        gaps << (across ? sorted[i].left() - sorted[i - 1].right() : sorted[i].top() - sorted[i - 1].bottom());
    for (const double gap : gaps)
        QVERIFY2(std::abs(gap - gaps.first()) < 1e-9, qPrintable(text(got)));
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // only the position along the orientation changes, and never that of the outermost
        QCOMPARE(got[i].size(), rects[i].size());
        QCOMPARE(across ? got[i].top() : got[i].left(), across ? rects[i].top() : rects[i].left());
    }
    // The first rect in position order must start where the smallest input edge was, so
    // distributing spreads the others from a fixed start.
    QCOMPARE(across ? sorted.first().left() : sorted.first().top(),
             across ? std::min_element(rects.begin(), rects.end(),
                                       [](auto& a, auto& b) { return a.left() < b.left(); })->left()
                    : std::min_element(rects.begin(), rects.end(), [](auto& a, auto& b) {
                          return a.top() < b.top();
                      })->top());
    // Two rects have a single gap, which is trivially equal, so they are expected back unchanged.
    QCOMPARE(Distribute(rects.mid(0, 2), Qt::Orientation(orientation)), rects.mid(0, 2));
}

void TestTemplateGeometry::dragHandle_data()
{
    QTest::addColumn<Handle>("handle");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QRectF>("expected");
    // Every row drags a handle of (10,10,20,10), whose right edge is at 30 and bottom at 20.
    // Dragging the right handle to x 50 gives a width of 40 and ignores the y of 999, because a
    // side handle moves only its own edge.
    QTest::newRow("right edge out") << Handle::Right << QPointF(50, 999) << QRectF(10, 10, 40, 10);
    QTest::newRow("bottom right corner") << Handle::BottomRight << QPointF(15, 12) << QRectF(10, 10, 5, 2);
    QTest::newRow("top left corner") << Handle::TopLeft << QPointF(8, 9) << QRectF(8, 9, 22, 11);
    // The top is dragged to y 40, below the bottom at 20, and stops at the bottom: top 20, height
    // 0, instead of turning the rect over.
    QTest::newRow("top past the bottom stops there") << Handle::Top << QPointF(0, 40) << QRectF(10, 20, 20, 0);
    QTest::newRow("left past the right stops there") << Handle::Left << QPointF(31, 0) << QRectF(30, 10, 0, 10);
    QTest::newRow("bottom left") << Handle::BottomLeft << QPointF(12, 25) << QRectF(12, 10, 18, 15);
}

void TestTemplateGeometry::dragHandle()
{
    QFETCH(Handle, handle);
    QFETCH(QPointF, to);
    QFETCH(QRectF, expected);
    const QRectF rect(10, 10, 20, 10);
    QCOMPARE(DragHandle(rect, handle, to), expected);
    // For every handle, dropping it on the point that HandlePoint reports must leave the rect
    // exactly as it was.
    QCOMPARE(DragHandle(rect, handle, HandlePoint(rect, handle)), rect);
}

void TestTemplateGeometry::bandRects_stackInPrintOrder_pageFooterAtTheBottom()
{
    report::ReportPage page;
    page.paperWidth = 210;
    page.paperHeight = 148;
    // The paper is 210 × 148 mm with 5 mm margins, so the printable area is 190 mm wide from x 5
    // and ends at 143 mm.
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 5;
    // in the file in another order than they print; Top orders the two data bands
    page.bands = {band(report::BandKind::PageFooter, "pf", 0, 8), band(report::BandKind::Footer, "f", 0, 15),
                  band(report::BandKind::MasterData, "m2", 300, 6), band(report::BandKind::MasterData, "m1", 200, 7),
                  band(report::BandKind::PageHeader, "ph", 500, 20)};
    report::ReportBand unknown;
    unknown.kind = report::BandKind::Unknown;
    page.bands.append(unknown);
    // There is one rect per band, in the order of page.bands, whatever order the bands print in.
    const QList<QRectF> rects = BandRectsMm(page);
    QCOMPARE(rects.size(), page.bands.size());
    const auto top = [&](int i) { return rects[i].top(); };
    // Expected stack: the 20 mm page header at 5; then m1 at 25, because its Top of 200 px comes
    // before m2's 300; m2 at 25 + 7 = 32; the footer at 32 + 6 = 38; and the 8 mm page footer at
    // the bottom, 148 - 5 - 8 = 135.
    QVERIFY(std::abs(top(4) - 5) < 1e-9);
    QVERIFY(std::abs(top(3) - 25) < 1e-9);
    QVERIFY(std::abs(top(2) - 32) < 1e-9);
    QVERIFY(std::abs(top(1) - 38) < 1e-9);
    QVERIFY(std::abs(top(0) - (148 - 5 - 8)) < 1e-9);
    QVERIFY(std::abs(rects[3].left() - 5) < 1e-9);
    QVERIFY(std::abs(rects[3].width() - 190) < 1e-9);
    // The band of unknown kind gets a null rect and takes up no place in the stack.
    QVERIFY(rects[5].isNull());
}

void TestTemplateGeometry::bandRects_pageFooterFollowsWhenThereIsNoRoom()
{
    report::ReportPage page;
    page.paperWidth = 210;
    // The paper is 100 mm with 5 mm margins, and the 85 mm title fills from 5 to 90. The 10 mm
    // page footer would sit at 100 - 5 - 10 = 85 and overlap the title, so it is expected at 90,
    // right after the title.
    page.paperHeight = 100;
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = 5;
    page.bands = {band(report::BandKind::PageFooter, "pf", 0, 10), band(report::BandKind::ReportTitle, "t", 0, 85)};
    const QList<QRectF> rects = BandRectsMm(page);
    QVERIFY(std::abs(rects[0].top() - 90) < 1e-9);
}

void TestTemplateGeometry::snapToLines_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QList<double>>("lines");
    QTest::addColumn<bool>("snapped");
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("line");
    // All rows snap against lines at 10, 40 and 100 with a threshold of 1.0. The span's low edge,
    // high edge and centre are each tried, and shift is the amount that moves the span onto the
    // chosen line.
    const QList<double> lines{10, 40, 100};
    QTest::newRow("low edge near a line") << 9.6 << 29.6 << lines << true << 0.4 << 10.0;
    QTest::newRow("high edge near a line") << 20.3 << 40.3 << lines << true << -0.3 << 40.0;
    // The centre of 90.2 to 110.2 is 100.2, which is 0.2 past the line at 100, so the shift is
    // -0.2.
    QTest::newRow("centre near a line") << 90.2 << 110.2 << lines << true << -0.2 << 100.0;
    // The low edge 9.2 is 0.8 from 10 and the high edge 39.9 is 0.1 from 40. Both are within the
    // threshold, and the closer one decides the snap.
    QTest::newRow("the nearest of two wins") << 9.2 << 39.9 << lines << true << 0.1 << 40.0;
    // The low edge 12 is 2 from 10, the high edge 30 is 10 from 40 and the centre 21 is far from
    // every line, so nothing snaps and the shift stays 0.
    QTest::newRow("nothing within the threshold") << 12.0 << 30.0 << lines << false << 0.0 << 0.0;
    QTest::newRow("no other objects") << 10.1 << 20.0 << QList<double>{} << false << 0.0 << 0.0;
}

void TestTemplateGeometry::snapToLines()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QList<double>, lines);
    QFETCH(bool, snapped);
    QFETCH(double, shift);
    QFETCH(double, line);
    const EdgeSnap snap = SnapToLines(low, high, lines, 1.0);
    QCOMPARE(snap.snapped, snapped);
    QVERIFY2(std::abs(snap.shift - shift) < 1e-9, qPrintable(QString::number(snap.shift)));
    // The line is checked only for rows that snap; for the others the line column is never read.
    if (snapped)
        QCOMPARE(snap.line, line);
}

// No application object is created, since the geometry helpers are tested as plain arithmetic.
QTEST_APPLESS_MAIN(TestTemplateGeometry)
#include "tst_templategeometry.moc"
