// Vector files in the view: both drawing paths, colours, fill outlines, markers, Esc, the plate.
#include "state/ProgramState.h"
#include "tests/platform/ViewFixture.h"

#include "frame/ScreenFrame.h"
#include "frame/pVumo.h"
#include "kernel/fonts/HZE_render.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "platform/ViewHooks.h"
#include "platform/ViewLines.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewFiles.h"

#include <cmath>
#include <random>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using ViewDraw = ViewTest;

// Packs red into the low byte, green above it and blue on top: Rgb(12, 34, 56) is 0x38220C.
// Nothing masks the parts, so a value above 255 would run into the next colour.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

// Drawings of the kinds features write, inside the plate (0, 0) - (100, 50).
struct DrawingGenerator {
    // The seed makes a drawing repeatable within one build. The standard leaves the distributions'
    // algorithms and the order in which a call's arguments are evaluated to the implementation, so
    // a test must not expect particular coordinates for a seed.
    std::mt19937 rng;
    // Each generator function appends here and leaves its last point as the pen, so the next item
    // starts from whatever state the one before it left behind.
    std::vector<TVectorRecord> out;
    explicit DrawingGenerator(unsigned seed) : rng(seed) {}
    float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    // Both ends are included: I(0, 5) yields six values, which is what the six-entry colour table
    // and the eight cases of Make count on.
    int I(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
    void Add(uint8_t op, float x, float y, float z = 0) { out.push_back(MakeRecord(op, x, y, z)); }

    // A move with Z 0, so no fill outline, then 1 to 12 lines. I(0, 5) is zero about once in six
    // times, and that line becomes an OpLine3D. The Z values stay between -2 and 0, far from the
    // -10000 that separates paths in the other tests.
    void Lines() {
        Add(OpMove, U(2, 98), U(2, 48));
        for (int n = I(1, 12); n > 0; --n)
            Add(I(0, 5) ? OpLine : OpLine3D, U(2, 98), U(2, 48), U(-2, 0));
    }
    // The centre ranges leave room for the largest radius: x runs from 15 - 12 = 3 to 85 + 12 = 97
    // and y from 3 to 47, so the arc stays inside the plate. The sign of the sweep gives the
    // direction.
    void Arc() {
        const float cx = U(15, 85), cy = U(15, 35), r = U(1, 12), a0 = U(0, 6.28f),
                    sweep = U(-6.28f, 6.28f);
        Add(OpMove, cx + r * std::cos(a0), cy + r * std::sin(a0));
        const int steps = I(4, 64);
        for (int k = 1; k <= steps; ++k) {
            const float a = a0 + sweep * k / steps;
            Add(OpLine, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        // The same arc as an element from its start: both paths draw it as lines.
        Add(OpMove, cx + r * std::cos(a0), cy + r * std::sin(a0));
        // The element stores radius, start angle and sweep in X, Y and Z but no centre. That
        // follows from the pen: pen minus radius times (cos, sin) of the start angle. The move
        // back to the start is therefore needed; without it the arc would be drawn about another
        // centre.
        Add(OpArc, r, a0, sweep);
    }
    // Samples a cubic Bezier curve in 24 lines. At k = 24 t is 1 and s is 0, so the last line ends
    // in p[3]. All the sample points stay within the range of the four control points, and so
    // inside the plate.
    void Curve() {
        float p[4][2];
        for (auto& q : p) q[0] = U(2, 98), q[1] = U(2, 48);
        Add(OpMove, p[0][0], p[0][1]);
        for (int k = 1; k <= 24; ++k) {
            const float t = k / 24.0f, s = 1 - t;
            Add(OpLine,
                s * s * s * p[0][0] + 3 * s * s * t * p[1][0] + 3 * s * t * t * p[2][0] +
                    t * t * t * p[3][0],
                s * s * s * p[0][1] + 3 * s * s * t * p[1][1] + 3 * s * t * t * p[2][1] +
                    t * t * t * p[3][1]);
        }
        // A single first curve record with no other curve record from this function. Whatever the
        // next item is, both drawing paths have to treat the begun curve alike.
        Add(OpBezier1, p[1][0], p[1][1]);
    }
    // Writes a tool's header records, its colour and then one to three line paths to be drawn in
    // it. The order matters: the colour record comes before the paths it applies to.
    void ToolBlock() {
        // Four of these have a colour code of their own in the ColourTables test (1, 6, 10 and
        // 14), 0 maps to code 0, and Rgb(12, 34, 56) is not among the colours listed there.
        static const uint32_t kColours[] = {Rgb(0, 0, 128),   Rgb(128, 0, 0),  Rgb(0, 255, 0),
                                            Rgb(255, 255, 0), Rgb(12, 34, 56), 0};
        TVectorRecord head = MakeRecord(OpExtentsMin, 0, 0);
        SetRecordZInt(head, 12);
        out.push_back(head);
        Add(OpExtentsMax, 100, 50);
        Add(OpToolHeader, 0, 0);
        Add(OpTool1, 1, 0.1f, 30);
        TVectorRecord colour = MakeRecord(OpTool2, 0, 0);
        // The colour is stored in Z as an integer, not as the float that Add would pass on, so it
        // has to be set through SetRecordZInt after the record is made.
        SetRecordZInt(colour, static_cast<int32_t>(kColours[I(0, 5)]));
        out.push_back(colour);
        Add(OpToolName1, 0, 0);
        for (int n = I(1, 3); n > 0; --n) Lines();
        Add(OpToolEnd, 0, 0);
    }
    // At the extremes the frame reaches x = 70 + 20 = 90 and y = 30 + 15 = 45, still on the plate.
    // Both contours return to their first point, and the inner triangle starts at a quarter of the
    // width and height.
    void TextFrame() {
        // A fill outline: a move with a negative Z, its contour, a joined sub-path and its contour.
        const float x = U(5, 70), y = U(5, 30), w = U(3, 20), h = U(3, 15);
        Add(OpMove, x, y, -1);
        Add(OpLine, x + w, y);
        Add(OpLine, x + w, y + h);
        Add(OpLine, x, y + h);
        Add(OpLine, x, y);
        Add(OpLine, x + w / 4, y + h / 4, kJoinedPathZ);
        Add(OpLine, x + w / 2, y + h / 4);
        Add(OpLine, x + w / 2, y + h / 2);
        Add(OpLine, x + w / 4, y + h / 4);
    }
    // A move and a line to the same place: the form that is shown as a point marker instead of a
    // line, depending on View.FillMode.
    void Point() {
        const float x = U(5, 95), y = U(5, 45);
        Add(OpMove, x, y);
        Add(OpLine, x, y);
    }
    // The range goes past the valid layers at both ends on purpose of coverage:
    // LayerMarkersAndToolColours expects -1 and 60 to be ignored and 30 to be drawn as the highest
    // layer, 20.
    void Layer() { Add(OpLayer, static_cast<float>(I(-2, 60)), 0); }

    // Writes the plate's extents first, then the given number of random items. The records gather
    // in the member out, so a second call on the same generator would return the first drawing
    // with another one behind it; the test makes a new generator each time.
    std::vector<TVectorRecord> Make(int items) {
        Add(OpExtentsMin, 0, 0);
        Add(OpExtentsMax, 100, 50);
        for (int i = 0; i < items; ++i) {
            switch (I(0, 7)) {
            case 0:
                Lines();
                break;
            case 1:
                Arc();
                break;
            case 2:
                Curve();
                break;
            case 3:
                ToolBlock();
                break;
            case 4:
                TextFrame();
                break;
            case 5:
                Point();
                break;
            case 6:
                Layer();
                break;
            default:
                Add(OpPoint, U(2, 98), U(2, 48));
                break;
            }
        }
        return out;
    }
};

// The tests hold the result across a Clear and further drawing, so it has to be a picture of its
// own and not a reference to the live framebuffer.
TLargeArray<uint32_t> Snapshot(host::Framebuffer& fb) {
    return fb.pixels;
}

// Draws the same random file through both paths and counts the pixels that differ. FillMode is 1
// because single points look the same on both paths there; with 0 the fast path draws one pixel
// and the record path none, as SinglePointsAreMarkedNotDrawnAsLines shows.
TEST_F(ViewDraw, BothPathsDrawIdenticalPixels) {
    View.FillMode = 1;
    LayerFiles.HighestLayer = 20;
    // Without this the calls with flags 0 could take the record path too, and the test would
    // compare that path with itself.
    ASSERT_TRUE(FastPathUsable(0));
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // 13 draws in the plain colour and 7 by exclusive-or. In the second mode a pixel touched
        // twice goes back to the background, so a line drawn twice or a joint inked twice shows up
        // as a difference.
        for (int rop : {13, 7}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " rop " << rop);
            DrawingGenerator gen(seed);
            WriteRecords("GEN.TMP", gen.Make(60));
            // The same colour must be set before both drawings: under exclusive-or the result
            // depends on what was there before.
            Clear(0x203040);
            DrawVectorFile(Str255("GEN.TMP"), rop, 14, 0);
            const auto fast = Snapshot(Host().Fb());
            Clear(0x203040);
            DrawVectorFile(Str255("GEN.TMP"), rop, 14,
                           0x01); // forces the record path, no effect of its own
            const auto slow = Snapshot(Host().Fb());
            size_t differing = 0;
            for (size_t i = 0; i < fast.size(); ++i) differing += fast[i] != slow[i];
            EXPECT_EQ(differing, 0u);
            EXPECT_GT(CountNot(0x203040), 500); // something was drawn
            // Two drawings that both broke off at the same place could still match, so the error
            // code must show that neither run failed or was stopped.
            EXPECT_EQ(PendingErrorCode, 0);
        }
    }
}

TEST_F(ViewDraw, CollectedLinesDrawPathsLeavingTheViewAsLineByLine) {
    // The record path and a loading drawing draw the lines inside the view as one polyline; the
    // records drawn one by one are the reference. The view shows about x -1 .. 104, y -1 .. 51.
    std::vector<TVectorRecord> recs;
    // Only the first point becomes a move, and only that move carries z. A z of -1 turns the path
    // into a fill outline; the lines that follow always get Z 0.
    auto path = [&](std::initializer_list<std::pair<float, float>> pts, float z = 0) {
        bool first = true;
        for (auto [x, y] : pts) {
            recs.push_back(Rec(first ? OpMove : OpLine, x, y, first ? z : 0.0f));
            first = false;
        }
    };
    path({{10, 10}, {50, 20}, {90, 10}, {60, 40}, {10, 10}});            // inside
    path({{50, 25}, {150, 25}, {80, 30}, {70, 45}, {-30, 45}, {20, 5}}); // in and out
    path({{-10, -10}, {110, 60}, {110, -10}, {-10, 60}, {50, 25}});      // across the corners
    path({{-20, -20}, {130, -20}, {130, -5}, {-20, -5}});                // wholly outside
    path({{40, 10}, {120, 10}, {120, 40}, {40, 40}, {40, 10}}, -1.0f);   // fill outline, half out
    path({{30, 30}, {30, 30}, {35, 30}});                                // a start mark
    // Lines shorter than a pixel, as a drawing seen whole has them by the thousand: tiny squares
    // (one in ten a fill outline) inside the view, and on and across each of its edges.
    const float left = View.ViewOriginX, right = View.ViewMaxX, bottom = View.ViewOriginY,
                top = View.ViewMaxY;
    // Counts over all seven places, not per place: 7 x 60 = 420 squares, of which every tenth, 42
    // in all, is a fill outline.
    int tiny = 0;
    for (auto [cx, cy] : {std::pair{30.0f, 20.0f},
                          {left, 20.0f},
                          {right, 30.0f},
                          {50.0f, bottom},
                          {60.0f, top},
                          {left, bottom},
                          {right, top}})
        for (int k = 0; k < 60; ++k) {
            // Twelve columns from -0.66 to 0.55 and five rows from -0.26 to 0.26 about the centre.
            // Where the centre is a point on an edge, squares fall on both sides of it and one
            // column or row starts exactly on it. A side of 0.05 is about 0.4 pixel at roughly 7.6
            // pixels a unit.
            const float x = cx + static_cast<float>(k % 12 - 6) * 0.11f,
                        y = cy + static_cast<float>(k / 12 - 2) * 0.13f;
            path({{x, y}, {x + 0.05f, y}, {x + 0.05f, y + 0.05f}, {x, y + 0.05f}, {x, y}},
                 ++tiny % 10 ? 0.0f : -1.0f);
        }
    recs.push_back(Rec(OpMove, 95, 25));
    recs.push_back(Rec(OpArc, 20, 0, 3.14f)); // an arc leaving the view on the right
    path({{5, 5}});
    // About 2130 records come before this path, so the end of the first block of 5000 falls in the
    // middle of the zigzag, near x = 48. A line lost or a pen reset between two blocks would show
    // there. The last x is just under 95, inside the view.
    for (int k = 1; k < 6000; ++k) // past a block of the file, zigzag inside
        recs.push_back(Rec(OpLine, 5 + k * 0.015f, k % 2 ? 8.0f : 6.0f));
    WriteRecords("OUT.TMP", recs);
    View.FillMode = 1;
    // 8000 is the highest limit the drawers accept; 50 forces the zigzag's 6000 points into many
    // pieces, so the joints between pieces are compared too.
    for (int32_t limit : {8000, 50})
        for (int rop : {13, 7}) {
            SCOPED_TRACE(::testing::Message() << "limit " << limit << " rop " << rop);
            View.MaxPolylinePoints = limit;
            Clear(0x203040);
            DrawVectorFile(Str255("OUT.TMP"), rop, 14, 0x01);
            const auto recordPath = Snapshot(Host().Fb());
            // The records one by one, as they are drawn one by one and as collected.
            auto eachRecord = [&](bool collected) {
                // The result is compared with a picture drawn after Clear(0x203040), so this has
                // to bring back the same background and pen state for every pass.
                StartRecordDrawing(rop);
                TInsideLines lines;
                for (const auto& r : recs)
                    if (collected)
                        DrawVectorRecordCollected(r, lines);
                    else
                        DrawVectorRecord(r);
                // Lines still held in the collector go out first and the fill outline's dotted
                // overlay after them. The other order would draw the solid lines over the dots. In
                // the pass without collecting, the collector is empty.
                lines.Flush();
                FlushFillBuffer();
                return Snapshot(Host().Fb());
            };
            const auto collected = eachRecord(true);
            // Drawn last, so the counts below read this picture from the framebuffer. As the other
            // two must equal it, the counts hold for them as well.
            const auto lineByLine = eachRecord(false);
            size_t differing = 0, differingCollected = 0;
            for (size_t i = 0; i < lineByLine.size(); ++i) {
                differing += lineByLine[i] != recordPath[i];
                differingCollected += lineByLine[i] != collected[i];
            }
            EXPECT_EQ(differing, 0u);
            EXPECT_EQ(differingCollected, 0u);
            EXPECT_GT(CountNot(0x203040), 2000);
            // Nothing outside the view (100, 100) - (900, 500).
            EXPECT_EQ(CountNot(0x203040, 0, 0, 99), 0);
            // With the checks around it this covers the four strips about the view: columns up to
            // 99, columns from 901, rows up to 99 and rows from 501.
            EXPECT_EQ(CountNot(0x203040, 901, 0), 0);
            EXPECT_EQ(CountNot(0x203040, 0, 0, -1, 99), 0);
            EXPECT_EQ(CountNot(0x203040, 0, 501), 0);
        }
}

TEST_F(ViewDraw, RunsBesideTheViewDrawAndLeaveThePensAsTheirRecordsOneByOne) {
    // Runs of records drawn in turn; those wholly on one side of the view (about x -1 .. 104,
    // y -1 .. 51) are passed over by one box test. The records one by one are the reference:
    // the same pixels (fill outlines reaching back into the view included) and the same pens,
    // fill outline and curve stream after every run.
    struct Run {
        // Names the run in a failure message through SCOPED_TRACE.
        const char* what;
        std::vector<TVectorRecord> recs;
        bool beside;         // passed over with start marks shown
        bool besideUnmarked; // passed over without them
    };
    auto path = [](std::vector<TVectorRecord>& out,
                   std::initializer_list<std::pair<float, float>> pts, float z = 0.0f) {
        bool first = true;
        for (auto [x, y] : pts) {
            out.push_back(Rec(first ? OpMove : OpLine, x, y, first ? z : 0.0f));
            first = false;
        }
    };
    // The order of the runs is part of the test: pen, open fill outline and collected lines carry
    // over from one run to the next, so moving or removing a run changes what the following ones
    // check.
    std::vector<Run> runs;
    // With unmarked left at -1 the answer is the same whether start marks are shown or not; 0 or 1
    // sets the second answer on its own. Only the start mark run uses that.
    auto add = [&](const char* what, bool beside, auto&& build, int unmarked = -1) {
        Run run{what, {}, beside, unmarked < 0 ? beside : unmarked == 1};
        build(run.recs);
        runs.push_back(std::move(run));
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Left open on purpose of the next run: its first move has to draw this outline's overlay
    // although all its own points lie outside.
    add("a filled path inside", false, [&](auto& v) {
        path(v, {{10, 10}, {50, 20}, {90, 10}}, -1);
    });
    add("moves on to the right: the outline before is drawn", true, [&](auto& v) {
        path(v, {{150, 10}, {160, 20}, {150, 45}});
        path(v, {{170, 30}, {180, 30}, {180, 40}}, -1);
        path(v, {{200, 10}, {210, 10}});
    });
    // The run has no move, so its first line starts at the pen, (210, 10). The box test has to
    // include the pen; here it lies on the right as well, and the run can be passed over.
    add("lines on from the pen on the right", true, [&](auto& v) {
        v.push_back(Rec(OpLine, 300, 60));
        v.push_back(Rec(OpLine, 400, 30));
    });
    // The end point alone lies below the view, but with the pen at (400, 30) the box spans x 50 to
    // 400 and y -20 to 30 and overlaps the view. The line itself passes below the corner, at about
    // y = -12 for x = 104, but a box cannot tell, so the run is drawn the normal way.
    add("a line from the right across to below", false,
        [&](auto& v) { v.push_back(Rec(OpLine, 50, -20)); });
    // Leaves two things pending at once: lines in the collector and an open fill outline. The next
    // run, though passed over, has to put out both and in that order.
    add("lines collected inside, a filled path open", false, [&](auto& v) {
        path(v, {{20, 30}, {30, 30}, {30, 40}, {45, 42}}, -1);
    });
    add("moves on below: the lines, then the outline over them", true, [&](auto& v) {
        path(v, {{-30, -10}, {40, -10}, {40, -30}});
        path(v, {{60, -5}, {70, -5}, {70, -6}, {60, -5}}, -1);
    });
    // Ends with the outline unfinished, so its points must be in the fill buffer after the run
    // even though none of them is visible.
    add("a filled path beside above that ends open", true, [&](auto& v) {
        path(v, {{10, 60}, {20, 60}, {20, 70}}, -1);
    });
    // One move and 129 lines make 130 points at y 80 to 82. Whatever the buffer does on reaching
    // its limit, count and contents must come out the same when the run is passed over.
    add("a filled path above past the outline limit", true, [&](auto& v) {
        v.push_back(Rec(OpMove, 0, 80, -1));
        for (int k = 1; k < 130; ++k) v.push_back(Rec(OpLine, k * 0.5f, 80.0f + k % 3));
    });
    // Two equal points at the start ask for a mark, so the run may be passed over only when marks
    // are not shown, that is in fill mode 0.
    add(
        "a start mark on the left", false,
        [&](auto& v) {
            path(v, {{-20, 20}, {-20, 20}, {-25, 20}});
        },
        1);
    // All the points lie on the left, but the Z of -10000 cuts the path in two, which the box test
    // leaves to the normal drawing.
    add("a path separator on the left", false, [&](auto& v) {
        v.push_back(Rec(OpMove, -20, 5));
        v.push_back(Rec(OpLine, -25, 5, -10000.0f));
        v.push_back(Rec(OpLine, -30, 5));
    });
    // Comparisons with a NaN are false, so the point cannot be shown to lie on any side and the
    // run must not be passed over. It also leaves NaN traces for the state comparison to cope
    // with.
    add("a point that is not a number", false, [&](auto& v) {
        path(v, {{-20, 10}, {nan, 10}, {-30, 10}});
    });
    // Only moves and plain lines qualify for passing over; an OpLine3D sends the whole run the
    // normal way although both points are on the left.
    add("another kind of record", false, [&](auto& v) {
        v.push_back(Rec(OpMove, -20, 10));
        v.push_back(Rec(OpLine3D, -20, 30));
    });
    add("lines on from the left into the view", false, [&](auto& v) {
        v.push_back(Rec(OpLine, -40, 12));
        v.push_back(Rec(OpLine, 30, 12));
    });
    // Without records there is nothing to pass over: the answer is false, and pens and outline
    // must stay as they were.
    add("a run of nothing", false, [&](auto&) {});

    // What the next record depends on: pen, outline and curve pen. Comparing it after each run
    // finds a wrong carry-over at the run that causes it, before it shows as a pixel.
    struct TState {
        float penX, penY;
        uint8_t penState, viewChanged, fillRun;
        int fillCount;
        std::vector<TVectorRecord> fill;
        TVectorRecord curvePen;
        bool operator==(const TState& o) const {
            auto same = [](const TVectorRecord& a, const TVectorRecord& b) {
                // Compares the records byte by byte, so a NaN coordinate equals its own copy,
                // which a float comparison would deny.
                return std::memcmp(&a, &b, sizeof a) == 0;
            };
            // Two NaNs count as equal here, since a != a is true only for NaN; otherwise the run
            // with the NaN point could fail against an identical state.
            auto sameF = [](float a, float b) { return a == b || (a != a && b != b); };
            return sameF(penX, o.penX) && sameF(penY, o.penY) && penState == o.penState &&
                   viewChanged == o.viewChanged && fillRun == o.fillRun &&
                   fillCount == o.fillCount && same(curvePen, o.curvePen) &&
                   std::equal(fill.begin(), fill.end(), o.fill.begin(), o.fill.end(), same);
        }
    };
    auto state = [] {
        TState s{View.WorldPenX,
                 View.WorldPenY,
                 View.PenState,
                 ScreenLayout.ViewChanged,
                 View.FillRun,
                 View.FillCount,
                 {},
                 View.Curves.Pen()};
        // There is no buffer while no outline is open; the list then stays empty, and FillCount is
        // still compared by itself.
        if (View.FillBuffer)
            s.fill.assign(View.FillBuffer.get(), View.FillBuffer.get() + View.FillCount);
        return s;
    };
    // 0: each record drawn on its own; 1: each record collected; 2: the runs as a drawing loads
    // them.
    for (uint8_t fillMode : {1, 0})
        for (int rop : {13, 7}) {
            SCOPED_TRACE(::testing::Message() << "fill mode " << int(fillMode) << " rop " << rop);
            View.FillMode = fillMode;
            View.MaxPolylinePoints = 50;
            std::vector<TState> states[3];
            TLargeArray<uint32_t> pictures[3];
            for (int way = 0; way < 3; ++way) {
                StartRecordDrawing(rop);
                TInsideLines lines;
                for (const Run& run : runs) {
                    SCOPED_TRACE(run.what);
                    if (way == 2) {
                        // The pieces themselves are passed over exactly where expected.
                        const TState before = state();
                        // Has to be asked at this place in the sequence, since the answer depends
                        // on the pen the earlier runs left. The check after it makes sure that
                        // asking changes nothing, because the same run is drawn right afterwards.
                        EXPECT_EQ(lines.LiesBeside(run.recs.data(), run.recs.size()),
                                  fillMode ? run.beside : run.besideUnmarked);
                        EXPECT_TRUE(state() == before);
                        DrawVectorRecordsCollected(run.recs.data(), run.recs.size(), lines);
                    } else {
                        for (const auto& r : run.recs)
                            if (way == 0)
                                DrawVectorRecord(r);
                            else
                                DrawVectorRecordCollected(r, lines);
                    }
                    // Taken before any flush, while collected lines may still be waiting. For the
                    // three ways to agree, the pen must move on when a line is collected, not when
                    // it reaches the screen.
                    states[way].push_back(state());
                }
                lines.Flush();
                FlushFillBuffer();
                pictures[way] = Snapshot(Host().Fb());
            }
            for (size_t i = 0; i < runs.size(); ++i) {
                SCOPED_TRACE(runs[i].what);
                EXPECT_TRUE(states[2][i] == states[1][i]);
                EXPECT_TRUE(states[2][i] == states[0][i]);
            }
            for (int way : {1, 2}) {
                size_t differing = 0;
                for (size_t i = 0; i < pictures[0].size(); ++i)
                    differing += pictures[way][i] != pictures[0][i];
                EXPECT_EQ(differing, 0u) << "way " << way;
            }
            EXPECT_GT(CountNot(0x203040), 300);
        }
}

TEST_F(ViewDraw, LongPathsAreSplitWithoutGapsAndTheLimitCannotOverrunTheBuffers) {
    // A spiral of 20000 lines, 0.01 radian apart, that shrinks from radius 20 to 4 about (50, 25).
    // Its 20001 points exceed even the largest limit, 8000, so it is split in every case.
    std::vector<TVectorRecord> recs{Rec(OpMove, 1, 1)};
    for (int k = 0; k < 20000; ++k) {
        const float a = k * 0.01f;
        recs.push_back(Rec(OpLine, 50 + 20 * std::cos(a) * (1 - k / 25000.0f),
                           25 + 20 * std::sin(a) * (1 - k / 25000.0f)));
    }
    WriteRecords("LONG.TMP", recs);
    // The plain file is already written, so the change reaches only the second file: same points,
    // but the move now opens a fill outline.
    recs[0].Z = -1; // the same as one fill outline
    WriteRecords("LONGF.TMP", recs);
    struct Case {
        int32_t stored;
        int32_t used;
    } cases[] = {{8000, 8000}, {1000000, 8000}, {8001, 8000}, {50, 50}, {0, 2}, {-7, 2}};
    TLargeArray<uint32_t> reference;
    for (auto c : cases) {
        SCOPED_TRACE(c.stored);
        Params.MaxPolylinePoints = c.stored;
        ApplyViewSettings();
        EXPECT_EQ(View.MaxPolylinePoints, c.used);
        View.MaxPolylinePoints =
            c.stored; // even set directly, the drawers hold it to their buffers
        EXPECT_EQ(PolylineLimit(), c.used);
        for (uint8_t flags : {0, 1}) {
            Clear();
            DrawVectorFile(Str255("LONGF.TMP"), 13, 14, flags);
            EXPECT_GT(CountNot(0), 2000);
            Clear();
            DrawVectorFile(Str255("LONG.TMP"), 13, 14, flags);
            EXPECT_GT(CountNot(0), 2000);
            // The solid path is the same whatever the limit: each piece starts at the last point.
            if (flags == 0 && reference.empty()) reference = Snapshot(Host().Fb());
        }
        Clear();
        // FillRun is 1 while an outline is being collected, so 0 makes sure that the plain spiral
        // is not drawn as one.
        View.FillRun = 0;
        DrawVectorFile(Str255("LONG.TMP"), 13, 14, 0);
        EXPECT_TRUE(Snapshot(Host().Fb()) == reference);
    }
}

TEST_F(ViewDraw, WhichPathTheFlagsAndThePlateChoose) {
    struct Case {
        uint8_t flags;
        bool fast;
    } cases[] = {{0, true},     {0x08, true},  {0x40, true},  {0x48, true},  {0x01, false},
                 {0x02, false}, {0x04, false}, {0x10, false}, {0x20, false}, {0x80, false}};
    // The fast path handles 0x08 and 0x40, which switch off tool colours and layer markers, alone
    // and together. The other bits tested, among them rapid moves (0x04) and line start marks
    // (0x10), need the record path.
    for (auto c : cases) EXPECT_EQ(FastPathUsable(c.flags), c.fast) << int(c.flags);
    // A plate whose corner lies beyond the screen coordinate limit forces the record path.
    View.WorkArea = Box(0, 0, 5000, 50);
    EXPECT_FALSE(FastPathUsable(0));
    View.WorkArea = Box(0, -3000, 100, 50);
    EXPECT_FALSE(FastPathUsable(0));
}

TEST_F(ViewDraw, NoNameOrTheWorkFolderDrawsNothing) {
    WriteRecords("A.TMP", {Rec(OpMove, 10, 10), Rec(OpLine, 90, 40)});
    PendingErrorCode = Code(ErrorCode::None);
    DrawVectorFile(Str255(""), 13, 14, 0);
    DrawVectorFile(Program.WorkFolder, 13, 14, 0);
    EXPECT_EQ(CountNot(0), 0);
    EXPECT_EQ(PendingErrorCode, 0);
    // The control: the same fixture does draw a proper file, so the empty picture above is due to
    // the names.
    DrawVectorFile(Str255("A.TMP"), 13, 14, 0);
    EXPECT_GT(CountNot(0), 0);
}

TEST_F(ViewDraw, AFileThatCannotBeOpenedDrawsNothingAndIsReported) {
    for (uint8_t path : {0, 1}) {
        SCOPED_TRACE(path ? "record path" : "fast path");
        Messages.LastBoxText.clear();
        // The box waits for its key inside DrawVectorFile, so the key has to be queued before the
        // call; ScriptDone then shows that the box took it.
        Host().ScriptKey(Key(host::VkReturn, 28)); // closes the error box
        DrawVectorFile(Str255("NOSUCH.TMP"), 13, 14, path);
        EXPECT_EQ(CountNot(0, 100, 100, 900, 500), 0); // the view stays empty
        EXPECT_FALSE(Messages.LastBoxText.empty());
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(View.FillBuffer, nullptr);
    }
}

TEST_F(ViewDraw, ColourTables) {
    struct RgbCase {
        uint32_t rgb;
        TColourCode code;
    } rgbCases[] = {{Rgb(0, 0, 128), 1},     {Rgb(0, 128, 0), 2},
                    {Rgb(0, 128, 128), 3},   {Rgb(128, 0, 0), 6},
                    {Rgb(128, 0, 128), 5},   {Rgb(192, 192, 192), 7},
                    {Rgb(128, 128, 128), 8}, {Rgb(0, 0, 255), 9},
                    {Rgb(0, 255, 0), 10},    {Rgb(0, 255, 255), 11},
                    {Rgb(255, 0, 0), 12},    {Rgb(255, 0, 255), 13},
                    {Rgb(255, 255, 0), 14},  {0, 0},
                    {Rgb(1, 2, 3), 15},      {0xFFFFFF, 15}};
    // Only exact matches get a code of their own; other colours, such as Rgb(1, 2, 3) or white,
    // come out as 15, and black as 0.
    for (auto c : rgbCases) EXPECT_EQ(RgbToColourCode(c.rgb), c.code) << std::hex << c.rgb;
    EXPECT_EQ(ToolRecordColourCode(ToolColour(Rgb(255, 0, 0))), 12);
    // A record that is not a tool colour yields 0, the same code as black.
    EXPECT_EQ(ToolRecordColourCode(Rec(OpLine, 0, 0)), 0);

    // The colour of layer 0 follows the foreground colour, so it is checked with two of them.
    // Layers 27 and 50 fall back to it, while 26 still has its own colour, 31.
    Display.ForegroundColor = 274;
    EXPECT_EQ(LayerColour(0), 7);
    Display.ForegroundColor = 261;
    EXPECT_EQ(LayerColour(0), 8);
    EXPECT_EQ(LayerColour(50), LayerColour(0));
    EXPECT_EQ(LayerColour(27), LayerColour(0));
    EXPECT_EQ(LayerColour(-3), 6);
    EXPECT_EQ(LayerColour(11), 16);
    EXPECT_EQ(LayerColour(26), 31);
    struct LabelCase {
        int16_t layer;
        int16_t colour;
    } labels[] = {{3, 15}, {6, 274}, {9, 274}, {10, 274}, {1, 15}, {0, 15}};
    for (auto c : labels) EXPECT_EQ(LayerLabelTextColour(c.layer), c.colour) << c.layer;
}

TEST_F(ViewDraw, LayerMarkersAndToolColours) {
    LayerFiles.HighestLayer = 20;
    struct Case {
        const char* name;
        std::vector<TVectorRecord> head;
        uint8_t flags;
        TColourCode expected;
    };
    // An expected 14 is the colour handed to DrawVectorFile and means that the marker was ignored.
    // Layer 30 is not ignored but held to HighestLayer, and so takes the colour of layer 20.
    const std::vector<Case> cases = {
        {"layer 3", {Rec(OpLayer, 3, 0)}, 0, LayerColour(3)},
        {"layer 30 above the highest layer 20", {Rec(OpLayer, 30, 0)}, 0, LayerColour(20)},
        {"layer 60 is ignored", {Rec(OpLayer, 60, 0)}, 0, 14},
        {"a negative layer is ignored", {Rec(OpLayer, -1, 0)}, 0, 14},
        {"layer markers switched off", {Rec(OpLayer, 3, 0)}, 0x40, 14},
        {"a tool colour", {ToolColour(Rgb(0, 255, 255))}, 0, 11},
        {"tool colours switched off", {ToolColour(Rgb(0, 255, 255))}, 0x08, 14},
    };
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    for (const auto& c : cases) {
        for (uint8_t path : {0, 1}) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (path ? " (record path)" : " (fast path)"));
            auto recs = c.head;
            recs.push_back(Rec(OpMove, 10, 25));
            recs.push_back(Rec(OpLine, 90, 25));
            WriteRecords("L.TMP", recs);
            Clear();
            // path is 0 or 1 and 1 is the flag that forces the record path, so each case runs on
            // both paths with its own switches kept.
            DrawVectorFile(Str255("L.TMP"), 13, 14, c.flags | path);
            EXPECT_EQ(Px(x, y), Fb(c.expected));
        }
    }
}

TEST_F(ViewDraw, FillOutlinesAreDrawnSolidThenDotted) {
    const std::vector<TVectorRecord> outline = {
        Rec(OpMove, 10, 10, -1), Rec(OpLine, 60, 10), Rec(OpLine, 60, 40),
        Rec(OpLine, 10, 40),     Rec(OpLine, 10, 10), Rec(OpLine, 20, 20, -10000),
        Rec(OpLine, 40, 20),     Rec(OpLine, 20, 30), Rec(OpLine, 20, 20),
        Rec(OpMove, 80, 10),     Rec(OpLine, 90, 40)};
    WriteRecords("F.TMP", outline);
    int16_t ax, ay, bx, by;
    WorldToScreen(10, 10, ax, ay);
    WorldToScreen(60, 10, bx, by);
    int16_t ix, iy, jx, jy;
    WorldToScreen(20, 20, ix, iy);
    WorldToScreen(40, 20, jx, jy);
    for (uint8_t path : {0, 1}) {
        SCOPED_TRACE(path ? "record path" : "fast path");
        Display.ForegroundColor = 261;
        Clear();
        DrawVectorFile(Str255("F.TMP"), 13, 14, path);
        int ink = 0, white = 0;
        for (int x = ax; x < bx; ++x)
            (Px(x, ay) == Fb(14) ? ink : Px(x, ay) == 0xFFFFFF ? white : ink) += 1;
        EXPECT_GT(ink, 50);
        EXPECT_GT(white, 50); // the dotted overlay in the drawing-area colour
        int innerWhite = 0;
        for (int x = ix; x < jx; ++x) innerWhite += Px(x, iy) == 0xFFFFFF;
        EXPECT_GT(innerWhite, 20); // the joined sub-path is an outline of its own
        int16_t px, py;
        WorldToScreen(85, 25, px, py);
        int plainWhite = 0;
        // A window of 20 x 40 pixels about the middle of the line from (80, 10) to (90, 40). The
        // line is slanted, so a single row or column would meet it in only a few pixels.
        for (int y = py - 20; y < py + 20; ++y)
            for (int x = px - 10; x < px + 10; ++x) plainWhite += Px(x, y) == 0xFFFFFF;
        EXPECT_EQ(plainWhite, 0); // a path without a negative Z stays solid

        // In the drawing-area colour itself no overlay is drawn.
        Display.ForegroundColor = 14;
        Clear();
        DrawVectorFile(Str255("F.TMP"), 13, 14, path);
        for (int x = ax; x < bx; ++x) EXPECT_EQ(Px(x, ay), Fb(14));
    }
}

TEST_F(ViewDraw, SinglePointsAreMarkedNotDrawnAsLines) {
    WriteRecords("P.TMP", {Rec(OpMove, 50, 25), Rec(OpLine, 50, 25)});
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    struct Case {
        uint8_t fillMode, flags;
        int pixels;
    } cases[] = {{1, 0, 25}, {1, 1, 25}, {2, 0, 25}, {0, 0, 1}, {0, 1, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "fill mode " << int(c.fillMode) << " flags " << int(c.flags));
        View.FillMode = c.fillMode;
        Clear();
        DrawVectorFile(Str255("P.TMP"), 13, 14, c.flags);
        EXPECT_EQ(CountNot(0), c.pixels);
        if (c.pixels == 25) {
            EXPECT_EQ(Px(x, y - 3), Fb(14)); // marker 7
        }
    }
}

TEST_F(ViewDraw, RapidMovesAreDrawnBetweenPaths) {
    WriteRecords("R.TMP", {Rec(OpMove, 10, 25), Rec(OpLine, 20, 25), Rec(OpMove, 80, 25),
                           Rec(OpLine, 90, 25)});
    int16_t x20, y, x50, x80;
    WorldToScreen(20, 25, x20, y);
    WorldToScreen(50, 25, x50, y);
    WorldToScreen(80, 25, x80, y);
    DrawVectorFile(Str255("R.TMP"), 13, 14, 0x04);
    // (50, 25) lies in the gap between the two paths, so only the rapid move can colour it.
    EXPECT_EQ(Px(x50, y), Fb(7));      // the rapid move from (20, 25) to (80, 25)
    EXPECT_EQ(Px(x20 - 5, y), Fb(14)); // the paths in the drawing colour
    EXPECT_EQ(Px(x80 + 5, y), Fb(14));
    int16_t x0, y0, x10;
    WorldToScreen(0, 0, x0, y0);
    WorldToScreen(10, 25, x10, y);
    // The first move of the file draws nothing (from the pen's start at 0, 0).
    EXPECT_EQ(Px((x0 + x10) / 2, (y0 + y) / 2), 0u);
    Clear();
    DrawVectorFile(Str255("R.TMP"), 13, 14, 0);
    EXPECT_EQ(Px(x50, y), 0u);
}

TEST_F(ViewDraw, LineStartsAreMarkedWithAPixel) {
    WriteRecords("S.TMP", {Rec(OpMove, 10, 25), Rec(OpLine, 20, 25), Rec(OpLine, 30, 25)});
    // In exclusive-or mode the line runs over the pixel that marks its start.
    int16_t x, y;
    WorldToScreen(20, 25, x, y);
    Gfx.XorColor = 14;
    DrawVectorFile(Str255("S.TMP"), 7, 14, 0x10);
    // The marker writes grey 0x0E0E0E and the line is then combined with it by exclusive-or, so
    // both values are in the result. Marking after the line would leave the plain grey.
    EXPECT_EQ(Px(x, y), 0x0E0E0Eu ^ Fb(14)); // marker 11: the grey of colour code 14
    Clear();
    DrawVectorFile(Str255("S.TMP"), 7, 14, 0);
    // (20, 25) is the end of one line and the start of the next. Inked by both it would cancel to
    // black; the full colour shows that the joint is drawn once.
    EXPECT_EQ(Px(x, y), Fb(14));
}

// The first 5000 records fill exactly one block, so the path at y = 40 appears only if drawing
// goes on after the first keyboard poll. Testing one pixel of it tells whether drawing stopped.
class ViewDrawEsc : public ViewDraw {
  protected:
    // n records: a path along y = 10 for the first 5000 and one along y = 40 for the rest.
    void WriteBlocks(int n) {
        std::vector<TVectorRecord> recs;
        for (int i = 0; i < n; ++i) {
            const float y = i < 5000 ? 10.0f : 40.0f;
            // x runs from 5 to just under 95 and starts again every 5000 records. With 12000
            // records the third block returns along the same row, which changes nothing in the
            // plain colour.
            recs.push_back(i == 0 || i == 5000 ? Rec(OpMove, 5, y)
                                               : Rec(OpLine, 5 + (i % 5000) * 0.018f, y));
        }
        WriteRecords("BIG.TMP", recs);
    }
    bool SecondPartDrawn() {
        int16_t x, y;
        // x = 50 is reached at record 7500, in the middle of the second block, so the pixel needs
        // that block to be drawn.
        WorldToScreen(50, 40, x, y);
        return Px(x, y) == Fb(14);
    }
};

TEST_F(ViewDrawEsc, EscAndYesStopAfterTheCurrentBlockWithCodeOne) {
    WriteBlocks(12000);
    for (uint8_t path : {0, 1}) {
        SCOPED_TRACE(path ? "record path" : "fast path");
        PendingErrorCode = Code(ErrorCode::None);
        Clear();
        // Key and answer are queued beforehand because poll and question both happen inside
        // DrawVectorFile.
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptText("j");
        DrawVectorFile(Str255("BIG.TMP"), 13, 14, path);
        EXPECT_EQ(PendingErrorCode, 1);
        EXPECT_FALSE(SecondPartDrawn());
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(Messages.LastBoxText, "Exit J/N?");
        // A higher pending code is kept.
        PendingErrorCode = Code(ErrorCode::FileErase);
        Host().ScriptKey(Key(host::VkEscape, 1));
        Host().ScriptText("j");
        DrawVectorFile(Str255("BIG.TMP"), 13, 14, path);
        // 1005 is FileErase. The stop reports 1 only when no higher code is waiting, so an earlier
        // error is not covered up by it.
        EXPECT_EQ(PendingErrorCode, 1005);
    }
}

TEST_F(ViewDrawEsc, EscAndNoGoOnOtherKeysAreDropped) {
    WriteBlocks(12000);
    for (uint8_t path : {0, 1}) {
        SCOPED_TRACE(path ? "record path" : "fast path");
        PendingErrorCode = Code(ErrorCode::None);
        Clear();
        Host().ScriptKey(Key(host::VkEscape, 1));
        // One answer is enough although the file has two full blocks: the question comes only
        // after an Esc, and only one is queued.
        Host().ScriptText("n");
        DrawVectorFile(Str255("BIG.TMP"), 13, 14, path);
        EXPECT_EQ(PendingErrorCode, 0);
        EXPECT_TRUE(SecondPartDrawn());
        Clear();
        Host().ScriptText("x");
        DrawVectorFile(Str255("BIG.TMP"), 13, 14, path);
        EXPECT_EQ(Win.KeyCount, 0); // read and dropped
        EXPECT_TRUE(SecondPartDrawn());
    }
}

TEST_F(ViewDrawEsc, TheKeyboardIsPolledOncePerFullBlock) {
    // Exactly 5000 records: the block is full, so the keyboard is polled before the empty read.
    WriteBlocks(5000);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptText("j");
    DrawVectorFile(Str255("BIG.TMP"), 13, 14, 1);
    EXPECT_EQ(PendingErrorCode, 1);
    // 4999 records: one short block, no poll; the key stays for the caller.
    PendingErrorCode = Code(ErrorCode::None);
    WriteBlocks(4999);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(1);
    // Brings the key into the buffer before drawing. Without this a count taken afterwards could
    // not tell whether the key was left alone or had never arrived.
    PumpMessages();
    DrawVectorFile(Str255("BIG.TMP"), 13, 14, 1);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(Win.KeyCount, 1);
}

TEST_F(ViewDraw, PlateMargins) {
    struct Case {
        TAreaRect guides;
        float m[4];
    } cases[] = {
        {Box(0, 0, 0, 0), {0, 0, 0, 0}},
        {Box(10, 20, 10, 0), {10, 10, 10, 0}}, // percent of 100 x 50
        {Box(-3, -4, -5, -6), {3, 4, 5, 6}},   // millimetres
        {Box(80, 0, 40, 0),
         {99 * 80 / 120.0f, 0, 99 * 40 / 120.0f, 0}}, // too wide: scaled to width - 1
        {Box(0, -40, 0, -30), {0, 49 * 40 / 70.0f, 0, 49 * 30 / 70.0f}},
    };
    for (const auto& c : cases) {
        View.WorkAreaGuides = c.guides;
        float m[4];
        ComputePlateMargins(m);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i], c.m[i], 1e-4) << i;
    }
}

TEST_F(ViewDraw, PlateOutlineGuidesAndDrawingArea) {
    int16_t x0, y0, x1, y1, cx, cy;
    WorldToScreen(0, 0, x0, y0);
    WorldToScreen(100, 50, x1, y1);
    WorldToScreen(50, 25, cx, cy);
    DrawPlateOutline(false);
    EXPECT_EQ(Px(x0, (y0 + y1) / 2), Fb(4));
    // Without guides there is no centre line, so a point on the plate's middle axis stays black.
    EXPECT_EQ(Px(cx, y0 - 40), 0u);

    Clear();
    // Ten percent puts the left margin at x = 10 and the lower one at y = 5, as the height is 50.
    View.WorkAreaGuides = Box(10, 10, 10, 10);
    View.WorkAreaGuides.lowerLeft.op = 200; // a stored value above 7 counts as 7
    DrawPlateOutline(true);
    EXPECT_EQ(View.WorkAreaGuides.lowerLeft.op, 7);
    int centre = 0;
    // Screen y grows downwards, so the loop runs from the top edge y1 to the bottom edge y0,
    // leaving out the outline's own pixels.
    for (int y = y1 + 1; y < y0; ++y) centre += Px(cx, y) == Fb(4);
    EXPECT_GT(centre, (y0 - y1) / 2); // the dash-dot centre line
    int16_t mx, my;
    WorldToScreen(10, 25, mx, my);
    int marginInk = 0;
    for (int y = y1 + 10; y < y0 - 10; ++y) marginInk += Px(mx, y) == Fb(4);
    EXPECT_GT(marginInk, 50); // the dashed margin rectangle
    EXPECT_LT(marginInk, y0 - y1 - 20);
    EXPECT_EQ(Px(x0, y0), 0xDC9600u); // the zero-point mark at world (0, 0)

    // The drawing area: filled in the drawing-area colour, nothing when it lies below the view.
    Clear();
    // With the grid lines off, the sample at the centre reads the fill alone.
    Display.GridLinesOn = 0;
    DrawDrawingArea();
    EXPECT_EQ(Px(cx, cy), 0xFFFFFFu);
    EXPECT_EQ(Px(x0 - 2, cy), 0u);
    Clear();
    View.WorkArea = Box(0, -500, 100, -300);
    DrawDrawingArea();
    EXPECT_EQ(CountNot(0), 0);
    // A plate larger than the view is pulled one pixel inside the view's edges.
    View.WorkArea = Box(-1000, -1000, 1000, 1000);
    DrawDrawingArea();
    EXPECT_EQ(Px(101, 101), 0xFFFFFFu);
    EXPECT_EQ(Px(100, 300), 0u);
    EXPECT_EQ(Px(899, 499), 0xFFFFFFu);
    EXPECT_EQ(Px(900, 300), 0u);
}

TEST_F(ViewDraw, TheFrameFileIsDrawnSolidAndDotted) {
    WriteRecords(kFrameFile, {Rec(OpLine, 1, 1), Rec(OpMove, 5, 5), Rec(OpLine, 95, 5),
                              Rec(OpLine, 95, 45), Rec(OpLine, 5, 45), Rec(OpLine, 5, 5)});
    int16_t x, y;
    WorldToScreen(5, 25, x, y);
    Params.ViewOptionFlags = 0;
    // The two calls that must draw no frame come first, since the picture is not cleared in
    // between and any ink would spoil the later counts.
    DrawPlateOutline(false);
    EXPECT_EQ(Px(x, y), 0u);
    // This 0x40 belongs to the view options and switches the frame on; it is not the 0x40 among
    // DrawVectorFile's flags, which switches layer markers off.
    Params.ViewOptionFlags = 0x40;
    Program.Workspace = WorkspaceRelief; // the relief workspace has no frame
    DrawPlateOutline(false);
    EXPECT_EQ(Px(x, y), 0u);
    Program.Workspace = WorkspaceDrawing;
    DrawPlateOutline(false);
    int ink = 0, white = 0;
    // 200 rows are about 26 units, from y = 12 to 38, well inside the frame's left side from 5 to
    // 45.
    for (int yy = y - 100; yy < y + 100; ++yy) {
        ink += Px(x, yy) == Fb(4);
        white += Px(x, yy) == 0xFFFFFFu;
    }
    EXPECT_GT(ink, 40);
    EXPECT_GT(white, 40);
    EXPECT_EQ(View.FillBuffer, nullptr);
}

TEST_F(ViewDraw, RecordStreamsOfFeatures) {
    // A feature drawing its own records: moves, a fill outline cut by separators, a flush at the
    // end.
    SetDrawModeColour(13, 14);
    // Fill mode 0 does not stop outlines from being collected, as the counts below show.
    View.FillMode = 0;
    DrawVectorRecord(Rec(OpMove, 10, 10, -1));
    EXPECT_EQ(View.FillCount, 1);
    EXPECT_EQ(View.FillRun, 1);
    DrawVectorRecord(Rec(OpLine, 40, 10));
    DrawVectorRecord(Rec(OpLine, 40, 30));
    EXPECT_EQ(View.FillCount, 3);
    DrawVectorRecord(Rec(OpLine, 20, 20, -10001)); // a separator: overlay, then a new outline
    EXPECT_EQ(View.FillCount, 1);
    DrawVectorRecord(Rec(OpLine, 30, 20));
    // An arc element from (30, 20) about (25, 20): its points join the outline.
    const int16_t before = View.FillCount;
    // Radius 5 from angle 0 puts the centre at 30 - 5 = 25, and a quarter turn ends at (25, 25),
    // where the pen must be afterwards. The arc goes into the buffer as several points, each 5
    // from the centre.
    DrawVectorRecord(Rec(OpArc, 5, 0, 1.5707964f));
    EXPECT_GT(View.FillCount, before + 2);
    EXPECT_EQ(View.FillRun, 1);
    EXPECT_NEAR(View.WorldPenX, 25, 1e-4);
    EXPECT_NEAR(View.WorldPenY, 25, 1e-4);
    for (int i = before; i < View.FillCount; ++i)
        EXPECT_NEAR(std::hypot(View.FillBuffer[i].X - 25.0, View.FillBuffer[i].Y - 20.0), 5, 1e-4);
    DrawVectorRecord(Rec(OpPoint, 30, 20)); // op 27: a move that ends the outline
    EXPECT_EQ(View.FillBuffer, nullptr);
    EXPECT_EQ(View.FillRun, 0);
    // A display move with a negative Z opens an outline just as OpMove does; the simple drawing
    // call after it ends that outline and frees the buffer.
    DrawVectorRecord(Rec(OpDisplayMove, 50, 10, -2));
    EXPECT_EQ(View.FillCount, 1);
    DrawVectorRecordSimple(Rec(OpMove, 0, 0));
    EXPECT_EQ(View.FillBuffer, nullptr);
    EXPECT_EQ(View.FillCount, 0);
    int white = 0;
    int16_t x, y, x2;
    WorldToScreen(10, 10, x, y);
    WorldToScreen(40, 10, x2, y);
    // Looks at the first outline's lower edge, whose overlay was drawn when the separator arrived.
    for (int xx = x; xx < x2; ++xx) white += Px(xx, y) == 0xFFFFFFu;
    EXPECT_GT(white, 40);
    FlushFillBuffer(); // nothing left: harmless
    DrawFillOutline(nullptr, 0);
}

TEST_F(ViewDraw, TheRecordLayerAndTheFontRendererDrawThroughTheView) {
    // The record layer draws through hooks, and until InitCadView sets them its calls must do
    // nothing.
    VecDrawRecord(Rec(OpMove, 10, 25), 14); // nothing installed yet: nothing drawn
    VecDrawRecord(Rec(OpLine, 90, 25), 14);
    EXPECT_EQ(CountNot(0), 0);
    InitCadView();
    SetViewPortRect(100, 100, 900, 500);
    Fit(0, 0, 100, 50);
    Clear();
    // Colour 2 is set here but 14 is passed with each record, and the pixel check expects 14: the
    // colour of the call wins. It also stays current for the font calls further down.
    SetDrawModeColour(13, 2);
    VecDrawRecord(Rec(OpMove, 10, 25, -1), 14);
    VecDrawRecord(Rec(OpLine, 90, 25), 14);
    int16_t x, y;
    WorldToScreen(50, 25, x, y);
    EXPECT_EQ(Px(x - 20, y), Fb(14));
    EXPECT_EQ(View.FillCount, 2);
    VecFlushFill(); // the dotted overlay of the fill outline
    EXPECT_EQ(View.FillBuffer, nullptr);
    int white = 0;
    for (int xx = x - 100; xx < x + 100; ++xx) white += Px(xx, y) == 0xFFFFFFu;
    EXPECT_GT(white, 50);

    Clear();
    // The font renderer has its own hooks for moving, drawing lines and setting markers. They work
    // in world coordinates, so the line from (10, 10) to (10, 40) must pass through (10, 25).
    ViewHooks.Font.MoveToWorld(10, 10);
    ViewHooks.Font.LineToWorld(10, 40);
    ViewHooks.Font.DrawMarker(9, 50, 25);
    int16_t lx, ly;
    WorldToScreen(10, 25, lx, ly);
    EXPECT_EQ(Px(lx, ly), Fb(14));
    EXPECT_EQ(Px(x, y), Fb(14));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
