// The drawing's layers as one path file: plain copies behind layer markers, and tool paths with
// the layer tools' blocks; nothing written is error 100.
#include "toolpath/DrawingToPath.h"

#include "frame/ParamLoad.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/fonts/HZE_layout.h"
#include "ncout/DINISO.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class DrawingToPath : public DrawingTest {
  public:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        TToolTable tools;
        ReadToolTable(tools);
        tools.Tools[1].WSt = 4; // layer 1 has a tool; layers 0 and 2 have none
        tools.Tools[0].WSt = tools.Tools[2].WSt = 0;
        WriteToolTable(tools);
    }
    static void List(std::initializer_list<int> layers, uint8_t (&list)[kLayerListSize]) {
        std::fill(std::begin(list), std::end(list), uint8_t{255});
        int i = 0;
        for (int n : layers) list[i++] = static_cast<uint8_t>(n);
    }
    std::vector<TVectorRecord> Convert(std::initializer_list<int> layers, bool toolBlocks) {
        uint8_t list[kLayerListSize];
        List(layers, list);
        DrawingToPathFile(kTextLinesFile, kVekAR1, list, toolBlocks, true);
        return ReadRecords(kVekAR1);
    }
    static std::vector<uint8_t> Ops(const std::vector<TVectorRecord>& v) {
        std::vector<uint8_t> ops;
        for (const auto& r : v) ops.push_back(r.Op);
        return ops;
    }
};

TEST_F(DrawingToPath, PlainModeCopiesTheLayersInListOrderBehindMarkers) {
    PutLayer(0, {R(11, 1, 1), R(10, 2, 2), R(255), R(10, 3, 3, -10000)});
    PutLayer(2, {R(11, 5, 5), R(13, 1, 0, 1)});
    // Layer 3 is empty and gets no marker; the marker's X is the position in the list.
    const auto out = Convert({2, 3, 0}, false);
    ASSERT_EQ(Ops(out), (std::vector<uint8_t>{128, 11, 13, 128, 11, 10, 11}));
    EXPECT_EQ(+out[0].X, 0.0f);
    EXPECT_EQ(+out[3].X, 2.0f);
    EXPECT_TRUE(SameRecord(out[6], R(11, 3, 3, 0))) << "a joined start becomes a move";
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(DrawingToPath, ToolBlockModeGivesEachLayerItsToolsBlock) {
    PutLayer(1, {R(11, 1, 1, -1), R(10, 2, 2, -3), R(13, 1, 0, 1), R(11, 4, 4), R(12, 5, 5, -2),
                 R(11, 9, 9)});
    PutLayer(2, {R(11, 7, 7), R(10, 8, 8, -1)});
    ScriptMiddleChoice(); // layer 2's tool was never set: go on without a block
    const auto out = Convert({1, 2}, true);
    EXPECT_TRUE(Host().ScriptDone()) << "the question about layer 2's tool was asked";
    EXPECT_EQ(PendingErrorCode, 0);
    // The arc element after (2, 2) is cut as the lines that draw it: radius 1 about (1, 2),
    // from angle 0 through one radian, with chords that keep within the milling sag of it.
    std::vector<TVectorRecord> arc;
    ArcToLinesWithin(arc, 2, 2, 1, 0, 1, kMillingArcSag);
    const int n = static_cast<int>(arc.size());
    ASSERT_GT(n, 30);
    // Layer 1: its block, the moves and lines (lines on the surface, the trailing move dropped),
    // the trailer; layer 2 has no tool: its paths alone.
    ASSERT_EQ(out.size(), 12u + 4 + static_cast<size_t>(n) + 1 + 2);
    EXPECT_EQ(out[0].Op, OpExtentsMin);
    EXPECT_EQ(RecordZInt(out[0]), 17 + n) << "the block's record count";
    EXPECT_TRUE(+out[0].X == 0.0f && +out[1].X == 100.0f && +out[1].Y == 50.0f) << "the work area";
    EXPECT_EQ(+out[11].Z, 4.0f) << "the layer tool's number";
    std::vector<TVectorRecord> want = {R(11, 1, 1, -1), R(10, 2, 2)};
    for (int i = 0; i < n; ++i) want.push_back(R(10, arc[i].X, arc[i].Y));
    for (const TVectorRecord& r : {R(11, 4, 4), R(12, 5, 5, -2), R(9), R(11, 7, 7), R(10, 8, 8)})
        want.push_back(r);
    const std::vector<TVectorRecord> paths(out.begin() + 12, out.end());
    EXPECT_TRUE(SameRecords(paths, want));
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(paths[2 + i].X - 1.0, paths[2 + i].Y - 2.0), 1.0, 1e-5) << i;
    EXPECT_NEAR(paths[1 + n].X, 1 + std::cos(1.0), 1e-5) << "the arc's end";
}

// A layer tool that the user has set but given no tool number still brings its depth, feeds and
// speed into the path file, so that the NC program cuts at its depth and feeds.
TEST_F(DrawingToPath, ASetLayerToolWithoutANumberStillCarriesItsBlock) {
    TToolTable tools;
    ReadToolTable(tools);
    TToolRecord& tool = tools.Tools[0];
    tool.WSt = 0;
    tool.FEt = 0.5f;
    tool.VXY = 0.6f;
    tool.EVZ = 0.3f;
    tool.Spd = 12000.0f;
    WriteToolTable(tools);
    PutLayer(0, {R(11, 1, 1), R(10, 20, 2)});
    const auto out = Convert({0}, true);
    ASSERT_EQ(out.size(), 12u + 3);
    EXPECT_EQ(out[0].Op, OpExtentsMin);
    TToolRecord carried{};
    for (int i = 0; i < 12; ++i) ApplyToolBlockRecord(out[i], carried);
    EXPECT_EQ(+carried.FEt, 0.5f);
    EXPECT_EQ(+carried.VXY, 0.6f);
    EXPECT_EQ(+carried.EVZ, 0.3f);
    EXPECT_EQ(+carried.Spd, 12000.0f);
    EXPECT_TRUE(SameRecords({out.begin() + 12, out.end()}, {R(11, 1, 1), R(10, 20, 2), R(9)}));

    // The NC program made from it plunges to the depth at the plunge feed, cuts at the feed and
    // turns the spindle at the tool's speed.
    NcUi = NcWriterUi{};
    NcUi.AskYesNo = [](const std::string&) { return false; };
    NcUi.ShowNote = [](const std::string&) {};
    NcUi.AbortRequested = [] { return false; };
    ASSERT_EQ(WriteNcProgram(kVekAR1, "OUT.NC", "OUT", true, 0), NcRunResult::Written);
    const std::string program = ReadFile("OUT.NC");
    EXPECT_NE(program.find("\r\nS12000 M3\r\n"), std::string::npos) << program;
    EXPECT_NE(program.find("\r\nG1 Z-0.5 F300"), std::string::npos) << program;
    EXPECT_NE(program.find("\r\nG1 X20 Y2 F600\r\n"), std::string::npos) << program;

    // A layer whose tool was never set gets no block.
    const auto plain = Convert({2}, true);
    EXPECT_TRUE(plain.empty() || plain[0].Op != OpExtentsMin);
}

TEST_F(DrawingToPath, ALayerWithItsOwnBlockIsCopiedAndNothingIsError100) {
    TToolTable tools;
    ReadToolTable(tools);
    TToolBlock block;
    FillToolBlock(7, tools.Tools[1], block, PathKindContour);
    std::vector<TVectorRecord> layer(block.Rec, block.Rec + 12);
    layer[5].Y = 3.0f; // a CAM store link
    layer.push_back(R(11, 1, 1));
    layer.push_back(R(10, 2, 2));
    layer.push_back(R(9));
    PutLayer(0, layer);
    auto out = Convert({0}, true);
    ASSERT_EQ(out.size(), layer.size());
    EXPECT_EQ(+out[5].Y, 0.0f) << "no CAM store link in the path file";
    EXPECT_EQ(RecordZInt(out[3]), 7) << "its own block number";

    PutLayer(0, {});
    out = Convert({0, 1, 2}, false);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(PendingErrorCode, 100);
}

TEST_F(DrawingToPath, TextObjectsFollowTheirLayersRecordsOnce) {
    TTextHeader header;
    InitTextHeader(header);
    header.LineCount = 2;
    TTextLine line;
    SetDefaultTextLine(line);
    line.Text = ShortString<100>("AB");
    line.Height = 5;
    line.X = 10, line.Y = 10;
    std::string store(reinterpret_cast<const char*>(&header), sizeof header);
    for (uint16_t layer : {2, 1}) {
        line.Layer = layer;
        store.append(reinterpret_cast<const char*>(&line), sizeof line);
    }
    WriteFile(kTextLinesFile, store);
    PutLayer(2, {R(11, 1, 1), R(10, 2, 2)});
    // Layer 2 twice: its text comes after its records the first time only; layer 1 holds text
    // alone.
    auto out = Convert({2, 1, 2}, false);
    std::vector<size_t> markers;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].Op == OpLayer) markers.push_back(i);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_TRUE(SameRecord(out[1], R(11, 1, 1)) && SameRecord(out[2], R(10, 2, 2)));
    const size_t text2 = markers[1] - 3, text1 = markers[2] - markers[1] - 1;
    EXPECT_GT(text2, 4u) << "the letters of layer 2's line";
    EXPECT_EQ(text1, text2) << "the same line on layer 1";
    EXPECT_EQ(out.size() - markers[2] - 1, 2u) << "layer 2 again: its records alone";

    // In tool-block mode the text of a layer without records comes under its tool's block.
    out = Convert({1}, true);
    ASSERT_EQ(out.size(), 12 + text1 + 1);
    EXPECT_EQ(out.front().Op, OpExtentsMin);
    EXPECT_EQ(out.back().Op, OpToolEnd);
}

// The milling tool of a layer for the marked paths: radius 1, depth 1.5 in steps of 0.5.
void SetMillTool(float step = 0.5f, int layer = 1) {
    TToolTable tools;
    ReadToolTable(tools);
    TToolRecord& t = tools.Tools[layer];
    t.WSt = static_cast<uint16_t>(3 + layer), t.FrS = 1, t.FWi = 0, t.FrK = 0, t.FEt = 1.5f,
    t.SMX = step, t.Sof = 0;
    t.VXY = 0.6f, t.EVZ = 0.25f;
    WriteToolTable(tools);
}

// The level stretches of the 3D lines that cut (below the surface), by their depth.
std::map<double, std::vector<Polyline>> LevelCuts(const std::vector<TVectorRecord>& out) {
    std::map<double, std::vector<Polyline>> cuts;
    for (size_t i = 1; i < out.size(); ++i) {
        const TVectorRecord &a = out[i - 1], &b = out[i];
        if (b.Op != OpLine3D || (a.Op != OpLine3D && a.Op != OpMove) || a.Z != b.Z || b.Z <= 0)
            continue;
        if (a.X == b.X && a.Y == b.Y) continue;
        cuts[std::round(b.Z * 1000.0) / 1000.0].push_back({{a.X, a.Y}, {b.X, b.Y}});
    }
    return cuts;
}

// The distance from a point to a closed contour, negative inside it.
double SignedDistance(const Pt& p, const Polyline& contour) {
    const double d = DistanceTo(p, {contour});
    return Inside(p, {contour}) ? -d : d;
}

TEST_F(DrawingToPath, MarkedContoursAreMilledBesideOrOnTheirLineInDepthSteps) {
    SetMillTool();
    const Polyline inner = Rectangle(10, 10, 30, 30), outer = Rectangle(50, 10, 70, 30);
    const Polyline onLine = {{10, 40}, {60, 40}, {60, 45}};
    std::vector<TVectorRecord> layer;
    const auto put = [&](const Polyline& l, float mark) {
        for (size_t i = 0; i < l.size(); ++i)
            layer.push_back(R(i == 0 ? 11 : 10, static_cast<float>(l[i].x),
                              static_cast<float>(l[i].y), i == 0 ? mark : 0));
    };
    put(inner, -1);  // milled inside
    put(outer, -2);  // milled outside
    put(onLine, -4); // milled on the line
    const std::vector<TVectorRecord> open = {R(11, 80, 10, -1), R(10, 90, 20), R(10, 80, 30)};
    layer.insert(layer.end(), open.begin(), open.end()); // open: no side to mill on
    PutLayer(1, layer);
    const auto out = Convert({1}, true);
    ASSERT_EQ(PendingErrorCode, 0);
    ASSERT_GT(out.size(), 12u);
    EXPECT_EQ(out[0].Op, OpExtentsMin);
    EXPECT_EQ(out.back().Op, OpToolEnd);
    EXPECT_TRUE(std::search(out.begin(), out.end(), open.begin(), open.end(), SameRecord) !=
                out.end())
        << "the open path is written as it is";

    const auto cuts = LevelCuts(out);
    std::set<double> depths;
    for (const auto& [depth, paths] : cuts) depths.insert(depth);
    EXPECT_EQ(depths, (std::set<double>{0.5, 1.0, 1.5})) << "three steps down to the depth";
    // Every cut lies at the radius inside the first square, outside the second, or on the line.
    for (const auto& [depth, paths] : cuts)
        for (const Pt& p : Samples(paths, 0.25)) {
            const double a = SignedDistance(p, inner), b = SignedDistance(p, outer);
            const double c = DistanceTo(p, {onLine});
            EXPECT_TRUE(std::fabs(a + 1) < 0.03 || std::fabs(b - 1) < 0.03 || c < 0.001)
                << p.x << ", " << p.y << " at " << depth << ": " << a << " " << b << " " << c;
        }
    // Each step goes all around: the offset contours and the line are covered at every depth.
    const std::vector<Polyline> wanted = {Rectangle(11, 11, 29, 29), Rectangle(50, 9, 70, 9),
                                          Rectangle(71, 10, 71, 30), onLine};
    for (const auto& [depth, paths] : cuts)
        for (const Pt& p : Samples(wanted, 0.5))
            EXPECT_LT(DistanceTo(p, paths), 0.03) << p.x << ", " << p.y << " at " << depth;
}

TEST_F(DrawingToPath, AContourOfMoreRecordsThanABufferIsStillCorrected) {
    SetMillTool(1.5f);
    std::vector<TVectorRecord> circle;
    const double pi = 3.14159265358979;
    for (int k = 0; k <= 6000; ++k) {
        const double a = 2 * pi * k / 6000;
        circle.push_back(R(k == 0 ? 11 : 10, static_cast<float>(50 + 15 * std::cos(a)),
                           static_cast<float>(25 + 15 * std::sin(a)), k == 0 ? -2.0f : 0.0f));
    }
    circle.back().X = circle.front().X, circle.back().Y = circle.front().Y;
    PutLayer(1, circle);
    const auto out = Convert({1}, true);
    ASSERT_EQ(PendingErrorCode, 0);
    const auto cuts = LevelCuts(out);
    ASSERT_EQ(cuts.size(), 1u);
    const auto samples = Samples(cuts.begin()->second, 0.5);
    ASSERT_GT(samples.size(), 150u);
    for (const Pt& p : samples) ASSERT_NEAR(std::hypot(p.x - 50, p.y - 25), 16, 0.03);
}

TEST_F(DrawingToPath, DrillingFeaturesBecomeTheirHolesWithTheLayerTool) {
    SetMillTool(0.5f, 2);
    TToolTable tools;
    ReadToolTable(tools);
    tools.Tools[1].EVZ = 0.1f, tools.Tools[1].VXY = 0.2f; // the first entry feeds otherwise
    WriteToolTable(tools);
    // Holes of radius 3 (wider than the tool: milled), 1 (the tool's own: drilled) and 0.5
    // (smaller than the tool: refused with a message).
    const struct { float x, radius; } holes[] = {{20, 3}, {50, 1}, {80, 0.5f}};
    std::vector<TVectorRecord> layer;
    int32_t id = 1;
    for (const auto& h : holes) {
        WriteFeatureSection(id, Str255("BOHRUN " + std::to_string(h.radius)));
        float z = 0;
        EncodeFeatureId(z, id++);
        layer.push_back(R(11, h.x, 25, z));
        layer.push_back(R(10, h.x, 25));
    }
    PutLayer(2, layer);
    Host().ScriptWait(20); // the answer comes once the box waits, not to the checks for Esc
    AnswerBoxes(1);
    const auto out = Convert({2}, true);
    EXPECT_NE(TakeBox().find(GetText(1425, -39).str()), std::string::npos);
    ASSERT_EQ(PendingErrorCode, 0);
    // The milled hole: level circles at 2 from its centre, down to the depth in steps.
    const auto cuts = LevelCuts(out);
    std::set<double> depths;
    for (const auto& [depth, paths] : cuts) {
        depths.insert(depth);
        for (const Pt& p : Samples(paths, 0.25))
            EXPECT_NEAR(std::hypot(p.x - 20, p.y - 25), 2, 0.03) << p.x << ", " << p.y;
    }
    EXPECT_EQ(depths, (std::set<double>{0.5, 1.0, 1.5}));
    // The drilled hole goes straight down at its point to the tool's depth; nothing at the third.
    double drilled = 0;
    for (const TVectorRecord& r : out) {
        if (r.Op == OpLine3D && r.X == 50.0f && r.Y == 25.0f)
            drilled = std::max<double>(drilled, r.Z);
        EXPECT_FALSE(r.X == 80.0f && r.Y == 25.0f) << "the refused hole";
    }
    EXPECT_FLOAT_EQ(drilled, 1.5f);
    // The holes come under the block of their layer's tool, with its feeds.
    TToolRecord carried{};
    for (int k = 0; k < 12; ++k) ApplyToolBlockRecord(out[k], carried);
    EXPECT_EQ(+carried.EVZ, 0.25f);
    EXPECT_EQ(+carried.VXY, 0.6f);
    EXPECT_EQ(+carried.WSt, 5);
}

TEST_F(DrawingToPath, APocketIsClearedInsideItsContourInDepthSteps) {
    SetMillTool();
    WriteFeatureSection(1, Str255("TASCHE"));
    float z = 0;
    EncodeFeatureId(z, 1);
    const Polyline walls = Rectangle(10, 10, 30, 20);
    std::vector<TVectorRecord> layer;
    for (size_t i = 0; i < walls.size(); ++i)
        layer.push_back(R(i == 0 ? 11 : 10, static_cast<float>(walls[i].x),
                          static_cast<float>(walls[i].y), i == 0 ? z : 0));
    PutLayer(1, layer);
    const auto out = Convert({1}, true);
    ASSERT_EQ(PendingErrorCode, 0);
    const auto cuts = LevelCuts(out);
    std::set<double> depths;
    for (const auto& [depth, paths] : cuts) {
        depths.insert(depth);
        for (const Pt& p : Samples(paths, 0.1)) {
            ASSERT_TRUE(Inside(p, {walls})) << p.x << ", " << p.y;
            ASSERT_GT(DistanceTo(p, {walls}), 1 - 0.02) << p.x << ", " << p.y;
        }
    }
    EXPECT_EQ(depths, (std::set<double>{0.5, 1.0, 1.5}));
    // At every depth the tool passes over the whole pocket but its very corners.
    for (const auto& [depth, paths] : cuts)
        for (double x = 10.1; x < 30; x += 0.2)
            for (double y = 10.1; y < 20; y += 0.2) {
                const double dx = std::max({11 - x, 0.0, x - 29}),
                             dy = std::max({11 - y, 0.0, y - 19});
                if (std::hypot(dx, dy) < 0.98) {
                    ASSERT_LT(DistanceTo({x, y}, paths), 1.02) << x << ", " << y << " at " << depth;
                }
            }
}

TEST_F(DrawingToPath, ToolsOfOneNumberMustBeOneToolAndAToolWithoutStepsCutsAtOnce) {
    TToolTable tools;
    ReadToolTable(tools);
    tools.Tools[2] = tools.Tools[1];
    tools.Tools[2].FrS = tools.Tools[1].FrS + 1; // the same number, another tool
    WriteToolTable(tools);
    PutLayer(1, {R(11, 1, 1), R(10, 2, 2)});
    PutLayer(2, {R(11, 3, 3), R(10, 4, 4)});
    // The question about the two tools: going on writes both layers under their blocks.
    ScriptMiddleChoice(3);
    auto out = Convert({1, 2}, true);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](auto& r) { return r.Op == OpToolEnd; }), 2);
    // Cancelled, the run stops there.
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkEscape, 1));
    out = Convert({1, 2}, true);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_FALSE(std::any_of(out.begin(), out.end(), [](auto& r) { return r.X == 3.0f; }));
    PendingErrorCode = Code(ErrorCode::None);

    // A tool without a step depth mills a marked line at its whole depth in one pass.
    SetMillTool(0);
    PutLayer(1, {R(11, 10, 10, -4), R(10, 60, 10)});
    out = Convert({1}, true);
    const auto cuts = LevelCuts(out);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts.begin()->first, 1.5);
}

// The conversion called as an engine: its questions go to the callbacks it is given, its cancel
// comes from the progress; no dialog is shown and Esc is never read.
class CancelAtQuestion final : public TProgress {
  public:
    explicit CancelAtQuestion(int at) : at_(at) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return ++asked == at_; }
    int asked = 0;

  private:
    int at_;
};

TEST_F(DrawingToPath, TheEngineAsksItsCallbacksAboutALayerToolNeverSet) {
    PutLayer(1, {R(11, 1, 1), R(10, 2, 2)});
    PutLayer(2, {R(11, 3, 3), R(10, 4, 4)});
    uint8_t list[kLayerListSize];
    List({1, 2}, list);
    const std::string target = Path("PATHS.BIN").string();
    std::vector<std::string> asked;
    std::vector<int16_t> edited;
    std::vector<int16_t> answers;
    TDrawingToPathAsk ask;
    ask.AboutTool = [&](const Str255& text) {
        asked.push_back(text.str());
        const int16_t a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    // The "editor" gives the layer the tool of layer 1 under number 7, in the run's table only.
    ask.Edit = [&](TToolTable& tools, int16_t layer) {
        edited.push_back(layer);
        tools.Tools[layer] = tools.Tools[1];
        tools.Tools[layer].WSt = 7;
        return true;
    };
    ask.Tell = [](const Str255&) {};
    TNoProgress none;
    const auto blocks = [&] {
        const auto out = ReadRecords("PATHS.BIN");
        return std::count_if(out.begin(), out.end(), [](auto& r) { return r.Op == OpToolEnd; });
    };

    // Going on: layer 2 is written without a block.
    answers = {TDrawingToPathAsk::GoOn};
    EXPECT_EQ(ConvertDrawingToPaths(kTextLinesFile, target, list, true, true, ask, none),
              ErrorCode::None);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Layer: 2"), std::string::npos) << asked[0];
    EXPECT_EQ(blocks(), 1);
    EXPECT_TRUE(edited.empty());

    // Editing the tool: layer 2 gets the block of the tool the editor set.
    answers = {TDrawingToPathAsk::EditTool};
    EXPECT_EQ(ConvertDrawingToPaths(kTextLinesFile, target, list, true, true, ask, none),
              ErrorCode::None);
    EXPECT_EQ(edited, (std::vector<int16_t>{2}));
    EXPECT_EQ(blocks(), 2);

    // Cancelling: the run stops and leaves nothing behind (the table on disk still has no tool
    // for layer 2: the editor above changed the run's copy only).
    answers = {TDrawingToPathAsk::Cancel};
    EXPECT_EQ(ConvertDrawingToPaths(kTextLinesFile, target, list, true, true, ask, none),
              ErrorCode::Cancelled);
    EXPECT_EQ(ReadFile("PATHS.BIN"), "");
    EXPECT_EQ(TakeBox(), "");
    EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(DrawingToPath, ACancelFromTheProgressLeavesAnEmptyTarget) {
    PutLayer(0, {R(11, 1, 1), R(10, 2, 2)});
    PutLayer(2, {R(11, 5, 5), R(10, 6, 6)});
    uint8_t list[kLayerListSize];
    List({0, 2}, list);
    const std::string target = Path("PATHS.BIN").string();
    // Not cancelled: both layers behind their markers.
    CancelAtQuestion never(0);
    EXPECT_EQ(ConvertDrawingToPaths(kTextLinesFile, target, list, false, true, {}, never),
              ErrorCode::None);
    EXPECT_EQ(ReadRecords("PATHS.BIN").size(), 6u);
    EXPECT_GE(never.asked, 2);
    // Cancelled at the first and at the second question (the second layer).
    for (int at : {1, 2}) {
        SCOPED_TRACE(at);
        CancelAtQuestion progress(at);
        EXPECT_EQ(ConvertDrawingToPaths(kTextLinesFile, target, list, false, true, {}, progress),
                  ErrorCode::Cancelled);
        EXPECT_EQ(progress.asked, at);
        EXPECT_EQ(ReadFile("PATHS.BIN"), "");
    }
    EXPECT_EQ(TakeBox(), "");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
