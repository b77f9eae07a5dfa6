// Sessions of the offset and outline commands of the selection (51, 56, 70-74, 704, 705, 711)
// run through the edit dispatcher as a user runs them: menu entries clicked, distances typed,
// questions answered. The results are checked as geometry (distances from the source, areas,
// boxes) and one undo gives back the layer and the selection of before.
#include "construct/ConstructServices.h"
#include "frame/EditDispatcher.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

#include "kernel/CamOpRecords.h"
#include "platform/HMessages.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

// Counter-clockwise and clockwise squares of side s from (x, y).
TRecs Ccw(float x, float y, float s) {
    return {R(11, x, y), R(10, x + s, y), R(10, x + s, y + s), R(10, x, y + s), R(10, x, y)};
}
TRecs Cw(float x, float y, float s) {
    return {R(11, x, y), R(10, x, y + s), R(10, x + s, y + s), R(10, x + s, y), R(10, x, y)};
}

struct TBounds {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};
TBounds BoundsOf(const TRecs& p) {
    TBounds b;
    for (const TVectorRecord& r : p) {
        b.x0 = std::min<double>(b.x0, r.X), b.y0 = std::min<double>(b.y0, r.Y);
        b.x1 = std::max<double>(b.x1, r.X), b.y1 = std::max<double>(b.y1, r.Y);
    }
    return b;
}
bool SamePath(const TRecs& a, const TRecs& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Op != b[i].Op || std::fabs(a[i].X - b[i].X) > 1e-4f ||
            std::fabs(a[i].Y - b[i].Y) > 1e-4f)
            return false;
    return true;
}
// The paths of v that are not the source.
std::vector<TRecs> OthersThan(const TRecs& v, const TRecs& source) {
    std::vector<TRecs> out;
    for (const TRecs& p : PathsOf(v))
        if (!SamePath(p, source)) out.push_back(p);
    return out;
}
// The largest and smallest distance of the path's points and segment midpoints from the source.
std::pair<double, double> DistanceRange(const TRecs& path, const TRecs& source) {
    double lo = 1e9, hi = -1;
    ForEachSample(path, 4, [&](double x, double y) {
        const double d = DistanceToPaths(x, y, source);
        lo = std::min(lo, d), hi = std::max(hi, d);
    });
    return {lo, hi};
}

class OffsetSession : public ConstructionTest {
  protected:
    void Select(const TRecs& layer) {
        PutLayer(0, layer);
        SelectWholeActiveLayer();
        ASSERT_EQ(Drawing.MarkActive, 1);
        layerBefore_ = LayerRecords();
        selBefore_ = ReadRecords(Sel());
    }
    void Dispatch(uint16_t c) {
        Program.CurrentCommand = c;
        EditCamDispatcher(c);
        EXPECT_TRUE(Host().ScriptDone()) << c << " left script steps unread";
    }
    // A number typed into the stepper box that is open by then, taken with Enter.
    void TypeValue(const std::string& v) {
        Host().ScriptWait(40);
        Host().ScriptText(v);
        Host().ScriptWait(20);
        Enter();
    }
    void Answer(bool yes) {
        Host().ScriptWait(30);
        if (yes)
            Enter();
        else
            Host().ScriptText("N");
    }
    void ExpectUndoRestores() {
        ASSERT_TRUE(UndoRedo(0));
        EXPECT_TRUE(SameRecords(LayerRecords(), layerBefore_));
        EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selBefore_));
    }
    static void SetEditSettings(float distance, uint8_t side, uint8_t rounded, uint8_t keep) {
        TCamOpSettings s = ReadGroup<TCamOpSettings>();
        s.EditOffsetDistance = distance;
        s.EditSwitches[0] = side;
        s.EditSwitches[1] = rounded;
        s.EditSwitches[2] = keep;
        WriteGroup(s);
    }
    TRecs layerBefore_, selBefore_;
};

// Command 70: each ring is offered and taken or refused; the first refusal ends, and the source
// goes back into the layer. A clockwise square's rings lie inside it.
TEST_F(OffsetSession, RepeatedInwardRingsAreTakenUntilTheFirstNo) {
    const TRecs square = Cw(10, 10, 20);
    const struct {
        std::vector<bool> answers;
        size_t rings;
    } cases[] = {{{false}, 0}, {{true, false}, 1}, {{true, true, false}, 2}};
    for (const auto& c : cases) {
        Select(square);
        TypeValue("2");
        for (bool a : c.answers) Answer(a);
        Dispatch(70);
        const TRecs layer = LayerRecords();
        EXPECT_EQ(Drawing.MarkActive, 0);
        const auto rings = OthersThan(layer, square);
        ASSERT_EQ(rings.size(), c.rings) << c.answers.size() << " answers";
        EXPECT_EQ(PathsOf(layer).size(), c.rings + 1) << "the source stays";
        for (size_t k = 0; k < rings.size(); ++k) {
            const double d = 2.0 * (k + 1), side = 20 - 2 * d;
            EXPECT_NEAR(std::fabs(SignedArea(rings[k])), side * side, 1e-2);
            const auto [lo, hi] = DistanceRange(rings[k], square);
            EXPECT_NEAR(lo, d, 1e-3);
            EXPECT_NEAR(hi, d, 1e-3);
            EXPECT_TRUE(InsideOf(20, 20, rings[k]));
        }
        ExpectUndoRestores();
        DropSelection();
        PutLayer(0, {});
    }
}

// Command 704: steps of 0.01 until the distance is travelled; one ring at the whole distance.
TEST_F(OffsetSession, TheStepwiseOffsetLeavesOneRingAtTheWholeDistance) {
    const TRecs square = Cw(10, 10, 20);
    Select(square);
    TypeValue("0.25");
    Dispatch(704);
    const TRecs layer = LayerRecords();
    const auto rings = OthersThan(layer, square);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(PathsOf(layer).size(), 2u);
    EXPECT_NEAR(std::fabs(SignedArea(rings[0])), 19.5 * 19.5, 0.05);
    const auto [lo, hi] = DistanceRange(rings[0], square);
    EXPECT_NEAR(lo, 0.25, 2e-3);
    EXPECT_NEAR(hi, 0.25, 2e-3);
    ExpectUndoRestores();
}

// Cancelling the distance of 70 and 704 ends them with the selection untouched.
TEST_F(OffsetSession, ACancelledDistanceChangesNothing) {
    for (uint16_t c : {70, 704}) {
        Select(Cw(10, 10, 20));
        Esc();
        Dispatch(c);
        EXPECT_EQ(Drawing.MarkActive, 1) << c;
        EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selBefore_)) << c;
        EXPECT_TRUE(LayerRecords().empty()) << c;
        DropSelection();
        PutLayer(0, {});
    }
}

// Commands 71-74 with a typed distance: the offset replaces the source (71, 74), joins it (72),
// or the area around the source is cleared (73).
TEST_F(OffsetSession, TheOffsetRunsOfTheSelection) {
    const TRecs square = Ccw(20, 20, 10);
    for (uint16_t c : {71, 72, 74}) {
        Select(square);
        TypeValue("1");
        Dispatch(c);
        const TRecs layer = LayerRecords();
        EXPECT_EQ(Drawing.MarkActive, 0) << c;
        const auto offsets = OthersThan(layer, square);
        ASSERT_EQ(offsets.size(), 1u) << c;
        EXPECT_EQ(PathsOf(layer).size(), c == 72 ? 2u : 1u) << c;
        const auto [lo, hi] = DistanceRange(offsets[0], square);
        EXPECT_NEAR(lo, 1.0, 0.03) << c;
        EXPECT_NEAR(hi, 1.0, 0.03) << c;
        EXPECT_TRUE(InsideOf(25, 25, offsets[0])) << c;
        for (const TVectorRecord& r : layer) EXPECT_EQ(+r.Z, 0.0f) << c;
        ExpectUndoRestores();
        DropSelection();
        PutLayer(0, {});
    }
}

TEST_F(OffsetSession, ClearingAroundTheSelectionKeepsItAndCoversTheWorkArea) {
    const TRecs square = Ccw(20, 20, 10);
    Select(square);
    TypeValue("2");
    Dispatch(73);
    const TRecs layer = LayerRecords();
    const auto paths = PathsOf(layer);
    ASSERT_GT(paths.size(), 2u);
    EXPECT_EQ(paths.size() - OthersThan(layer, square).size(), 1u) << "the source is kept once";
    // No clearing path enters the square, and every point of the work area outside it lies
    // within the step of some path (in the corners of the area, the diagonal of a step).
    const TRecs others = [&] {
        TRecs v;
        for (const TRecs& p : OthersThan(layer, square)) v.insert(v.end(), p.begin(), p.end());
        return v;
    }();
    ForEachSample(others, 2, [&](double x, double y) {
        EXPECT_FALSE(x > 20.01 && x < 29.99 && y > 20.01 && y < 29.99) << x << " " << y;
    });
    for (double x = 1; x < 100; x += 3.3)
        for (double y = 1; y < 50; y += 3.3) {
            if (x > 19 && x < 31 && y > 19 && y < 31) continue;
            EXPECT_LE(DistanceToPaths(x, y, layer), 2.0 * std::sqrt(2.0)) << x << " " << y;
        }
    ExpectUndoRestores();
}

// Command 705: the menu's switches and distance, then OK: an outward offset with sharp corners
// is the square grown by the distance; inward with the source removed leaves the shrunk square.
TEST_F(OffsetSession, TheClosedOffsetMenuByItsSwitches) {
    const TRecs square = Ccw(20, 20, 10);
    const struct {
        uint8_t outward, keep;
        double x0, x1;
    } cases[] = {{1, 1, 18.5, 31.5}, {0, 0, 21.5, 28.5}};
    for (const auto& c : cases) {
        SetEditSettings(1.0f, c.outward, 0, c.keep);
        Select(square);
        ChooseEntry(1);
        TypeValue("1.5");
        ChooseEntry(5);
        Dispatch(705);
        const TRecs layer = LayerRecords();
        const auto offsets = OthersThan(layer, square);
        ASSERT_EQ(offsets.size(), 1u) << +c.outward;
        EXPECT_EQ(PathsOf(layer).size(), c.keep ? 2u : 1u);
        const TBounds b = BoundsOf(offsets[0]);
        EXPECT_NEAR(b.x0, c.x0, 1e-3);
        EXPECT_NEAR(b.y0, c.x0, 1e-3);
        EXPECT_NEAR(b.x1, c.x1, 1e-3);
        EXPECT_NEAR(b.y1, c.x1, 1e-3);
        EXPECT_NEAR(std::fabs(SignedArea(offsets[0])), (c.x1 - c.x0) * (c.x1 - c.x0), 1e-2);
        EXPECT_EQ(+ReadGroup<TCamOpSettings>().EditOffsetDistance, 1.5f) << "written back";
        ExpectUndoRestores();
        DropSelection();
        PutLayer(0, {});
    }
}

TEST_F(OffsetSession, TheClosedOffsetMenuRefusesOpenPathsAndTooSmallADistance) {
    // An open path: message 1395 and nothing else.
    Select({R(11, 10, 10), R(10, 30, 10)});
    AnswerBoxes();
    Dispatch(705);
    EXPECT_EQ(TakeBox(), GetText(1395, -39).str());
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selBefore_));
    DropSelection();
    PutLayer(0, {});
    // A distance of 0: message 2788, the menu stays open; Esc then leaves all as it was.
    SetEditSettings(0.0f, 1, 0, 1);
    const int levels = UndoLevelsHeld();
    Select(Ccw(20, 20, 10));
    ChooseEntry(5);
    AnswerBoxes();
    Esc();
    Dispatch(705);
    EXPECT_EQ(TakeBox(), ErrorText(2788));
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selBefore_));
    EXPECT_TRUE(LayerRecords().empty());
    EXPECT_EQ(UndoLevelsHeld(), levels) << "nothing was done, nothing to undo";
}

// Command 711: the side and the keeping of the source; a line offset to its right lies below it.
TEST_F(OffsetSession, TheOpenOffsetMenuBySideAndKeeping) {
    const TRecs line{R(11, 10, 10), R(10, 30, 10)};
    const struct {
        uint8_t right, keep;
        float y;
    } cases[] = {{1, 1, 8}, {0, 0, 12}, {1, 0, 8}};
    for (const auto& c : cases) {
        SetEditSettings(2.0f, c.right, 0, c.keep);
        Select(line);
        ChooseEntry(4);
        Dispatch(711);
        const TRecs layer = LayerRecords();
        EXPECT_EQ(Drawing.MarkActive, 0);
        const auto offsets = OthersThan(layer, line);
        ASSERT_EQ(offsets.size(), 1u);
        EXPECT_EQ(PathsOf(layer).size(), c.keep ? 2u : 1u);
        ASSERT_EQ(offsets[0].size(), 2u);
        for (const TVectorRecord& r : offsets[0]) EXPECT_NEAR(r.Y, c.y, 1e-4);
        EXPECT_NEAR(std::fabs(offsets[0][1].X - offsets[0][0].X), 20, 1e-4);
        ExpectUndoRestores();
        DropSelection();
        PutLayer(0, {});
    }
}

TEST_F(OffsetSession, TheOpenOffsetOfOnlyClosedPathsAsksFirst) {
    SetEditSettings(2.0f, 1, 0, 1);
    const TRecs square = Ccw(20, 20, 10);
    // No: nothing happens.
    Select(square);
    Answer(false);
    Dispatch(711);
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selBefore_));
    EXPECT_TRUE(LayerRecords().empty());
    DropSelection();
    PutLayer(0, {});
    // Yes: the square is offset as an open line, to the right of its way, so outward.
    Select(square);
    Answer(true);
    ChooseEntry(4);
    Dispatch(711);
    const auto offsets = OthersThan(LayerRecords(), square);
    ASSERT_EQ(offsets.size(), 1u);
    const auto [lo, hi] = DistanceRange(offsets[0], square);
    EXPECT_NEAR(lo, 2.0, 1e-3);
    EXPECT_GE(hi, 2.0 - 1e-3);
    EXPECT_TRUE(InsideOf(25, 25, offsets[0]));
}

// Command 56: the width typed and the corner kind switched in the menu, then applied: the line
// becomes a closed outline half the width around it, and the settings are kept.
TEST_F(OffsetSession, TheStrokeOutlineMenuByWidthAndCorners) {
    const TRecs line{R(11, 10, 10), R(10, 30, 10)};
    for (const uint8_t rounded : {uint8_t(0), uint8_t(1)}) {
        auto g = ReadGroup<TGeneralSettings>();
        g.StrokeWidth = 5;
        g.StrokeRounded = rounded ? 0 : 1; // switched in the menu
        WriteGroup(g);
        Select(line);
        ChooseEntry(1);
        TypeValue("2");
        ChooseEntry(2);
        ChooseEntry(3);
        Dispatch(56);
        const auto after = ReadGroup<TGeneralSettings>();
        EXPECT_EQ(+after.StrokeWidth, 2.0f);
        EXPECT_EQ(+after.StrokeRounded, rounded);
        const TRecs layer = LayerRecords();
        const auto paths = PathsOf(layer);
        ASSERT_EQ(paths.size(), 1u) << "the outline replaces the line";
        const TRecs& outline = paths[0];
        EXPECT_TRUE(InsideOf(20, 10, outline));
        EXPECT_FALSE(InsideOf(20, 11.2, outline));
        const auto [lo, hi] = DistanceRange(outline, line);
        EXPECT_NEAR(lo, 1.0, 0.03);
        if (rounded) {
            // Round ends: every point one half width from the line.
            EXPECT_NEAR(hi, 1.0, 0.03);
            EXPECT_NEAR(std::fabs(SignedArea(outline)), 40 + 3.14159, 0.1);
        } else {
            // Square ends: the corners lie the half width beyond the ends.
            EXPECT_NEAR(hi, std::sqrt(2.0), 0.03);
            EXPECT_NEAR(std::fabs(SignedArea(outline)), 44, 0.1);
        }
        ExpectUndoRestores();
        DropSelection();
        PutLayer(0, {});
    }
}

TEST_F(OffsetSession, AStrokeOutlineMenuLeftByEscChangesNothing) {
    auto g = ReadGroup<TGeneralSettings>();
    g.StrokeWidth = 3;
    WriteGroup(g);
    Select({R(11, 10, 10), R(10, 30, 10)});
    ChooseEntry(1);
    TypeValue("2");
    Esc();
    Dispatch(56);
    EXPECT_EQ(+ReadGroup<TGeneralSettings>().StrokeWidth, 3.0f) << "written only when applied";
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selBefore_));
    EXPECT_TRUE(LayerRecords().empty());
}

// Command 707, entries 1 and 2: the sloped offsets of an L-shaped contour at a typed distance
// (working distance 3.15). The 3D path becomes the selection, its depth growing with the distance
// from the contour (depth 1 at the working distance), the source goes back into the layer. The
// steep slope runs down into the concave corner; the flat one keeps to the ring.
TEST_F(OffsetSession, TheSteepAndTheFlatSlopedOffsetsOfTheSelection) {
    const TRecs l = {R(11, 10, 10), R(10, 40, 10), R(10, 40, 20), R(10, 20, 20),
                     R(10, 20, 40), R(10, 10, 40), R(10, 10, 10)};
    constexpr double kWork = 3.15;
    for (int entry : {1, 2}) {
        SCOPED_TRACE(entry);
        Select(l);
        ChooseEntry(entry);
        TypeValue("3");
        Dispatch(707);
        EXPECT_EQ(Drawing.MarkActive, 1);
        EXPECT_TRUE(SameRecords(LayerRecords(), l)) << "the source is back in the layer";
        const TRecs path = ReadRecords(Sel());
        const auto paths = PathsOf(path);
        ASSERT_EQ(paths.size(), 1u) << "one ring, no stray point";
        double lowest = 1e9, highest = -1;
        const TRecs& p = paths[0];
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(+p[i].Op, i == 0 ? +OpMove : +OpLine3D);
            lowest = std::min<double>(lowest, p[i].Z), highest = std::max<double>(highest, p[i].Z);
            // Outside the contour, at a depth that follows the distance from it, also halfway
            // along each segment (the rounded corners' polygon lies a little outside the arc).
            EXPECT_FALSE(InsideOf(p[i].X, p[i].Y, l) && DistanceToPaths(p[i].X, p[i].Y, l) > 1e-3);
            EXPECT_NEAR(DistanceToPaths(p[i].X, p[i].Y, l), p[i].Z * kWork, 0.07) << i;
            if (i > 0) {
                const double mx = (p[i - 1].X + p[i].X) / 2, my = (p[i - 1].Y + p[i].Y) / 2;
                EXPECT_NEAR(DistanceToPaths(mx, my, l), (p[i - 1].Z + p[i].Z) / 2 * kWork, 0.07)
                    << i;
            }
        }
        EXPECT_FLOAT_EQ(highest, 1.0f);
        EXPECT_NEAR(p.front().X, p.back().X, 1e-4);
        EXPECT_NEAR(p.front().Y, p.back().Y, 1e-4);
        // The steep slope reaches the corner (20, 20) at depth 0; the flat one stays at depth 1.
        bool atCorner = false;
        for (const TVectorRecord& r : p)
            atCorner |= std::fabs(r.X - 20) < 1e-3 && std::fabs(r.Y - 20) < 1e-3 && r.Z == 0;
        EXPECT_EQ(atCorner, entry == 1);
        EXPECT_NEAR(lowest, entry == 1 ? 0.0 : 1.0, 1e-6);
        ExpectUndoRestores();
        EXPECT_EQ(Drawing.MarkActive, 1);
        DropSelection();
        PutLayer(0, {});
    }
    // A cancelled menu changes nothing.
    Select(l);
    Esc();
    Dispatch(707);
    EXPECT_TRUE(SameRecords(ReadRecords(Sel()), selBefore_));
    EXPECT_TRUE(LayerRecords().empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
