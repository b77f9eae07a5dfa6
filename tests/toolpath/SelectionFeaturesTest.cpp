// Milling features of the selection: what the examinations see in a selection, and sessions of
// command 856 that give the selected paths their path codes or feature sections (drilling turns
// each path into a point at its centre), with the refusals that leave the selection as it was.
#include "toolpath/features/SelectionFeatures.h"

#include "kernel/ToolTable.h"
#include "kernel/features/MillFeatureSettings.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/construct/ConstructionFixture.h"
#include "toolpath/DrawingToPath.h"
#include "toolpath/features/FeatureDialogs.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Circle(float cx, float cy, float r, float startZ = 0) {
    std::vector<TVectorRecord> c;
    for (int k = 0; k <= 36; ++k) {
        const double a = k * 10 * std::numbers::pi / 180;
        c.push_back(R(k ? 10 : 11, static_cast<float>(cx + r * std::cos(a)),
                      static_cast<float>(cy + r * std::sin(a)), k ? 0 : startZ));
    }
    c.back().X = c.front().X, c.back().Y = c.front().Y;
    return c;
}

class SelectionFeatures : public ConstructionTest {
  protected:
    void Examine(const std::vector<TVectorRecord>& recs, int mode, uint8_t flags, int32_t id) {
        WriteRecords(Sel(), recs);
        int32_t got = 99;
        EXPECT_EQ(ScanPathFeatureIds(WorkFile(Sel()).view(), mode, got), flags);
        EXPECT_EQ(got, id);
    }
    void Select(const std::vector<TVectorRecord>& recs) {
        PutLayer(0, recs);
        SelectWholeActiveLayer();
        ASSERT_TRUE(Drawing.MarkActive);
    }
    void Run856() {
        Program.CurrentCommand = 856;
        EditMillingFeatures();
        EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    }
    void Confirm() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1, 59));
    }
};

TEST_F(SelectionFeatures, TheExaminationsSeeKindsCodesAndFeatures) {
    const auto closed = Square(0, 0, 10);
    auto linked = Square(20, 0, 10);
    linked[0].Z = -1007;
    const std::vector<TVectorRecord> open = {R(11, 0, 0), R(10, 5, 0), R(10, 5, 5)};
    // Three closed contours, the last linked to feature 7.
    Examine(Join({closed, closed, linked}), 0, 1, 7);
    // A closed path with its code first, then an open one: the id stays the closed path's.
    auto coded = closed;
    coded[0].Z = -2;
    Examine(Join({coded, open}), 0, 5, -2);
    // A point element with a feature; with a code instead.
    Examine({R(11, 5, 5, -1003), R(10, 5, 5)}, 0, 2, 3);
    Examine({R(11, 5, 5, -2), R(10, 5, 5)}, 0, 2, 0);
    coded[0].Z = -3;
    Examine(coded, 0, 1, 0);
    // A 3D path clears the kinds in mode 0 and is a line in mode 1.
    const std::vector<TVectorRecord> path3d = {R(11, 0, 0), R(12, 5, 0, 1), R(12, 5, 5, 1),
                                               R(12, 0, 0, 1)};
    Examine(Join({closed, path3d}), 0, 0, 0);
    Examine(Join({closed, path3d}), 1, 1, 0);
    // A pen-up line ends a path; what follows it up to the next move is no path.
    Examine({R(11, 0, 0), R(10, 5, 0), R(10, 9, 9, -10000), R(10, 1, 1)}, 0, 4, 0);

    struct TSingle {
        std::vector<TVectorRecord> recs;
        int want;
    };
    for (const TSingle& c :
         {TSingle{{R(11), R(10, 1)}, 2}, TSingle{{R(11), R(10, 1), R(10, 2), R(10, 3)}, 1},
          TSingle{{R(11), R(10, 1), R(11, 2), R(10, 3)}, 0},
          TSingle{{R(11), R(10, 1), R(10, 2)}, 0}}) {
        WriteRecords(Sel(), c.recs);
        EXPECT_EQ(IsSinglePathFile(WorkFile(Sel()).view()), c.want) << c.recs.size();
    }
    int32_t id = 0;
    WriteRecords(Sel(), std::vector{R(11)});
    EXPECT_FALSE(FindPointFeatureId(WorkFile(Sel()).view(), id));
    EXPECT_EQ(id, -1);
    WriteRecords(
        Sel(),
        Join({closed, {R(11, 1, 1, -1005), R(10, 1, 1)}, {R(11, 2, 2, -1006), R(10, 2, 2)}}));
    EXPECT_TRUE(FindPointFeatureId(WorkFile(Sel()).view(), id));
    EXPECT_EQ(id, 5);
}

TEST_F(SelectionFeatures, DrillingTurnsEachPathIntoAPointWithItsOwnSection) {
    Select(Join({Circle(10, 10, 4), Circle(30, 10, 3), Circle(50, 20, 6)}));
    ChooseEntry(5); // "Bohrung"
    Type("5");      // Enter on the only row confirms
    Run856();
    EXPECT_FALSE(Drawing.MarkActive) << "merged back into the active layer";
    const auto recs = ReadRecords(Layer(0));
    ASSERT_EQ(recs.size(), 6u);
    const float centres[3][2] = {{10, 10}, {30, 10}, {50, 20}};
    std::set<int32_t> ids;
    for (int k = 0; k < 3; ++k) {
        const TVectorRecord &m = recs[2 * k], &l = recs[2 * k + 1];
        EXPECT_EQ(+m.Op, OpMove);
        EXPECT_EQ(+l.Op, OpLine);
        EXPECT_NEAR(+m.X, centres[k][0], 1e-4);
        EXPECT_NEAR(+m.Y, centres[k][1], 1e-4);
        EXPECT_EQ(+m.X, +l.X);
        EXPECT_EQ(+m.Y, +l.Y);
        const int32_t id = DecodeFeatureId(m.Z);
        EXPECT_GT(id, 0);
        ids.insert(id);
        Str255 line;
        ReadFeatureSection(id, line);
        EXPECT_EQ(line.view(), "BOHRUN    2.500");
        const TDrillPocketFeature f = ReadDrillPocketFeature(m.Z);
        EXPECT_EQ(f.Kind, FeatureDrilling);
        EXPECT_FLOAT_EQ(f.Value[0], 2.5f);
    }
    EXPECT_EQ(ids.size(), 3u) << "each point its own feature";
    TMillFeatureSettings g{};
    ReadParamGroup(kMillFeatureGroup, g);
    EXPECT_FLOAT_EQ(+g.HoleDiameter, 5.0f) << "kept as the next default";

    // The drawing's path file mills each hole with the layer's tool: radius 1, 1.5 deep in
    // steps of 0.5, so the tool centre circles 1.5 about each centre.
    TToolTable tools;
    ReadToolTable(tools);
    TToolRecord& t = tools.Tools[0];
    t.WSt = 3, t.FrS = 1, t.FWi = 0, t.FrK = 0, t.FEt = 1.5f, t.SMX = 0.5f, t.Sof = 0;
    t.VXY = 0.6f, t.EVZ = 0.25f;
    WriteToolTable(tools);
    uint8_t list[kLayerListSize];
    std::fill(std::begin(list), std::end(list), uint8_t{255});
    list[0] = 0;
    DrawingToPathFile(kTextLinesFile, kVekAR3, list, true, true);
    const auto out = ReadRecords(kVekAR3);
    for (const auto& c : centres) {
        double deepest = 0;
        size_t onCircle = 0;
        for (const auto& r : out) {
            const double d = std::hypot(r.X - c[0], r.Y - c[1]);
            if (r.Op != OpLine3D || d > 2) continue;
            deepest = std::max(deepest, double{r.Z});
            if (std::abs(d - 1.5) < 0.01 && r.Z > 0) ++onCircle;
        }
        EXPECT_FLOAT_EQ(deepest, 1.5) << c[0];
        EXPECT_GT(onCircle, 72u * 3) << "a circle on each of the three steps";
    }
}

TEST_F(SelectionFeatures, ACountersinkNarrowerThanItsHoleIsMended) {
    Select(Circle(10, 10, 4));
    ChooseEntry(8); // "Senkung"
    Type("1");
    Type("4");
    Type("90");
    Type("6");
    Confirm();
    AnswerBoxes(1);
    Run856();
    EXPECT_EQ(TakeBox(), GetText(1558, -40).str());
    const auto recs = ReadRecords(Layer(0));
    ASSERT_EQ(recs.size(), 2u);
    const TDrillPocketFeature f = ReadDrillPocketFeature(recs[0].Z);
    EXPECT_EQ(f.Kind, FeatureCountersink);
    EXPECT_FLOAT_EQ(f.Value[0], 1);
    EXPECT_FLOAT_EQ(f.Value[1], 2);
    EXPECT_FLOAT_EQ(f.Value[2], 45);
    EXPECT_FLOAT_EQ(f.Value[3], 1.99f);
}

TEST_F(SelectionFeatures, RefusalsLeaveTheSelectionAsItWas) {
    // An open polyline cannot be cut out: message 1395, still selected, not turned.
    const std::vector<TVectorRecord> open = {R(11, 0, 0, -2), R(10, 0, 10), R(10, 10, 10),
                                             R(10, 10, 0), R(10, 5, 1)};
    Select(open);
    const std::string before = ReadFile(Sel());
    ChooseEntry(1); // "AusbrIn"
    AnswerBoxes(1);
    Run856();
    EXPECT_EQ(TakeBox(), GetText(1395, -40).str());
    EXPECT_TRUE(Drawing.MarkActive);
    EXPECT_EQ(ReadFile(Sel()), before) << "neither turned nor recoded";
    DropSelection();

    // A cancelled drill dialog writes nothing, but the selection goes back into the layer.
    Select(Circle(10, 10, 4));
    const std::string circle = ReadFile(Sel());
    ChooseEntry(5);
    Esc();
    Run856();
    EXPECT_FALSE(Drawing.MarkActive);
    EXPECT_EQ(ReadFile(Layer(0)), circle);
}

TEST_F(SelectionFeatures, CodesAndPocketsOnClosedContours) {
    // Cut out outside: turned and reversed, every start carries -2.
    Select(Join({Square(0, 0, 10), Square(20, 0, 10)}));
    ChooseEntry(2);
    Run856();
    auto recs = ReadRecords(Layer(0));
    size_t starts = 0;
    for (const auto& r : recs)
        if (r.Op == OpMove) {
            EXPECT_EQ(+r.Z, -2.0f);
            ++starts;
        }
    EXPECT_EQ(starts, 2u);
    // Clockwise now (outer contours run counter-clockwise before the reversal).
    double area = 0;
    for (size_t i = 1; i < 5; ++i) area += recs[i - 1].X * recs[i].Y - recs[i].X * recs[i - 1].Y;
    EXPECT_LT(area, 0);

    // A pocket, then no feature: the starts lose their link.
    SelectWholeActiveLayer();
    ChooseEntry(3);
    Run856();
    recs = ReadRecords(Layer(0));
    EXPECT_EQ(ReadDrillPocketFeature(recs[0].Z).Kind, FeaturePocket);
    SelectWholeActiveLayer();
    ChooseEntry(9);
    Run856();
    for (const auto& r : ReadRecords(Layer(0)))
        if (r.Op == OpMove) {
            EXPECT_EQ(+r.Z, 0.0f);
        }
}

TEST_F(SelectionFeatures, TheRampAndTabDialogStoresWhatItShows) {
    struct TCase {
        std::vector<std::string> typed;
        bool cancel;
        float ramp;
        int16_t tabs;
        float angle, width, height;
    };
    const TCase cases[] = {
        {{"90", "2", "45", "6", "1"}, false, 0, 2, 45, 6, 1}, // shown 90: a straight plunge
        {{"5", "4", "-90", "3", "0.5"}, false, 85, 4, -90, 3, 0.5f},
        {{"30", "1"}, true, 85, 4, -90, 3, 0.5f}, // cancelled: as it was
    };
    const auto check = [](const TCase& c) {
        TMillFeatureSettings g{};
        ReadParamGroup(kMillFeatureGroup, g);
        EXPECT_FLOAT_EQ(+g.RampAngle, c.ramp);
        EXPECT_EQ(+g.TabCount, c.tabs);
        EXPECT_FLOAT_EQ(+g.FirstTabAngle, c.angle);
        EXPECT_FLOAT_EQ(+g.TabWidth, c.width);
        EXPECT_FLOAT_EQ(+g.TabHeight, c.height);
    };
    for (const TCase& c : cases) {
        for (const auto& t : c.typed) Type(t);
        if (c.cancel) Esc();
        RampAndTabParamsDialog();
        EXPECT_TRUE(Host().ScriptDone());
        check(c);
    }
    // The same dialog is the "Parameters" entry of the milling feature menu.
    Select(Circle(10, 10, 4));
    ChooseEntry(10);
    for (const char* t : {"60", "3", "90", "4", "0.75"}) Type(t);
    Run856();
    check({{}, false, 30, 3, 90, 4, 0.75f});
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
