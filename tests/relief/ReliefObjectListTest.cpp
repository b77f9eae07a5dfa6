// The relief object list: the rows describe every kind from its line; moving an object moves all
// its paths and never leaves it in two runs; the list editor (1733) reorders so that the rebuild
// follows the new order, and a cancelled editor leaves the layer byte for byte; new contours
// (1775) keep the object's number and line; the browser (1734) navigates, previews a cache and
// hands an object's contours to the clipboard.
#include "relief/generators/ReliefObjectList.h"
#include "relief/generators/ReliefObjectBrowser.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "platform/H3SYS_window.h"
#include "platform/HMessages.h"
#include "platform/MenuData.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/FrameAreas.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int16_t kObjectLayer = 2;

TVectorRecord R(uint8_t op, float x, float y, float z = 0) {
    return TVectorRecord{op, x, y, z};
}
float Z(int32_t n) {
    return -(1000.0f + static_cast<float>(n));
}
// A closed square path of side s from (x, y), its start carrying z.
std::vector<TVectorRecord> Path4(float x, float y, float s, float z, uint8_t startOp = OpMove) {
    return {R(startOp, x, y, z), R(OpLine, x + s, y), R(OpLine, x + s, y + s), R(OpLine, x, y + s),
            R(OpLine, x, y)};
}
void Append(std::vector<TVectorRecord>& to, const std::vector<TVectorRecord>& more) {
    to.insert(to.end(), more.begin(), more.end());
}
bool Same(const TVectorRecord& a, const TVectorRecord& b) {
    return a.Op == b.Op && a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}
bool SameRecords(const std::vector<TVectorRecord>& a, const std::vector<TVectorRecord>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Same);
}
// The number of runs each object's path starts form in the layer.
std::map<int32_t, int> Runs(const std::vector<TVectorRecord>& layer) {
    std::map<int32_t, int> runs;
    int32_t last = -1;
    for (const TVectorRecord& r : layer) {
        if (r.Op != OpMove) continue;
        const int32_t n = ReliefObjectNumber(r);
        if (n != last && n > 0) ++runs[n];
        last = n;
    }
    return runs;
}

// ---- Moving objects ------------------------------------------------------------------------

// Object A, object B in two runs (its first run two paths joined by a mark), a plain path P,
// object C, then B's second run.
struct TParts {
    std::vector<TVectorRecord> A = Path4(0, 0, 2, Z(1));
    std::vector<TVectorRecord> B1 = [] {
        auto b = Path4(10, 0, 2, Z(2));
        Append(b, Path4(14, 0, 2, -10000, OpLine));
        return b;
    }();
    std::vector<TVectorRecord> P = Path4(20, 0, 2, 0);
    std::vector<TVectorRecord> C = Path4(30, 0, 2, Z(3));
    std::vector<TVectorRecord> B2 = Path4(10, 10, 2, Z(2));
    std::vector<TVectorRecord> Layer() const {
        std::vector<TVectorRecord> l = A;
        for (const auto* p : {&B1, &P, &C, &B2}) Append(l, *p);
        return l;
    }
    // The layer in the order the letters give (B whole).
    std::vector<TVectorRecord> In(std::string_view order) const {
        std::vector<TVectorRecord> l;
        for (char c : order) {
            if (c == 'A') Append(l, A);
            if (c == 'B') Append(l, B1), Append(l, B2);
            if (c == 'P') Append(l, P);
            if (c == 'C') Append(l, C);
        }
        return l;
    }
};

TEST(ReliefObjectListMoves, EveryMoveTakesTheWholeObjectAndKeepsPlainPathsInPlace) {
    const TParts parts;
    struct Case {
        int32_t index;
        TObjectMove move;
        const char* order;
        int32_t newIndex;
    };
    const Case cases[] = {
        {0, TObjectMove::ToEnd, "BPCA", 2},      {1, TObjectMove::ToFront, "BAPC", 0},
        {2, TObjectMove::Earlier, "ACPB", 1},    {0, TObjectMove::Later, "BAPC", 1},
        {1, TObjectMove::ReverseAll, "CPBA", 1}, {2, TObjectMove::ToFront, "CABP", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        std::vector<TVectorRecord> layer = parts.Layer();
        EXPECT_EQ(MoveReliefObject(layer, c.index, c.move), c.newIndex);
        EXPECT_TRUE(SameRecords(layer, parts.In(c.order)));
        for (const auto& [n, runs] : Runs(layer)) EXPECT_EQ(runs, 1) << n;
        EXPECT_EQ(ListReliefObjects(layer).size(), 3u);
    }
    // A step beyond either end changes nothing, not even the runs.
    for (auto [index, move] : {std::pair{0, TObjectMove::Earlier}, {2, TObjectMove::Later}}) {
        std::vector<TVectorRecord> layer = parts.Layer();
        EXPECT_EQ(MoveReliefObject(layer, index, move), index);
        EXPECT_TRUE(SameRecords(layer, parts.Layer()));
    }
}

TEST(ReliefObjectListMoves, ANewNumberPutsTheObjectAtThatPlaceOfTheList) {
    const TParts parts;
    struct Case {
        int32_t index, number;
        const char* order;
        int32_t newIndex;
    };
    const Case cases[] = {
        {0, 3, "BPCA", 2}, {0, 99, "BPCA", 2}, {2, 1, "CABP", 0}, {2, -4, "CABP", 0},
        {0, 2, "BPAC", 1}, {1, 2, "=", 1}, // its own number: unchanged, runs and all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + std::to_string(c.number));
        std::vector<TVectorRecord> layer = parts.Layer();
        EXPECT_EQ(MoveReliefObjectTo(layer, c.index, c.number), c.newIndex);
        EXPECT_TRUE(SameRecords(layer, c.order == std::string_view("=") ? parts.Layer()
                                                                        : parts.In(c.order)));
        const auto objects = ListReliefObjects(layer);
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(
            objects[size_t(c.newIndex)].Number,
            ReliefObjectNumber(
                parts.Layer()[size_t(ListReliefObjects(parts.Layer())[size_t(c.index)].Position)]));
    }
}

TEST(ReliefObjectListMoves, TheNearestSegmentNamesItsPathStartAndTheEndPoint) {
    const TParts parts;
    const std::vector<TVectorRecord> layer = parts.Layer();
    // Beside the right edge of B's joined second part (14 .. 16): its path start is B's first.
    TH2RRecord p{0, 16.3f, 1.0f};
    EXPECT_EQ(NearestPathStart(layer, p), static_cast<int32_t>(parts.A.size()));
    EXPECT_FLOAT_EQ(p.X, 16.0f);
    EXPECT_FLOAT_EQ(p.Y, 2.0f);
    // Past the end of C's bottom edge: the distance to the nearer end counts.
    p = TH2RRecord{0, 33.0f, -0.5f};
    const int32_t c = NearestPathStart(layer, p);
    EXPECT_EQ(c, static_cast<int32_t>(parts.In("ABP").size() - parts.B2.size()));
    EXPECT_EQ(ReliefObjectNumber(layer[size_t(c)]), 3);
    p = TH2RRecord{0, 1e6f, 1e6f};
    EXPECT_EQ(NearestPathStart(layer, p), -1);
}

// ---- Rows ------------------------------------------------------------------------------------

class ReliefObjectRows : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Params.ReliefVectorLayer = kObjectLayer;
    }
};

TEST_F(ReliefObjectRows, EveryKindIsDescribedFromItsLine) {
    struct Case {
        std::string line;
        const char *kind, *second, *logic;
        std::string summary;
    };
    const std::string menu1725 = FindMenuText(1725).str(), menu1812 = FindMenuText(1812).str();
    const Case cases[] = {
        {"KONTUR \"C:\\PROF\\wave.pli\" 1 1 132 0", "RelKont", "", "_RELINACTIV", "wave"},
        {std::string(kKeyEINFUEG) + " 3 4", "RelLayerEinf", "", "RelADD", "#3"},
        {"VERLAU 1 3.5 0", "VerlBezStrecke", "", "RelCopy", " 1  3.5"},
        {"LINIEA 5 1 2 3 4 1 1 1", "RelLinAusgl", "RelLParab", "RelSUB", menu1725},
        {"SURFAS 0 4 3 1 1", "SurfSpline", "", "RelOR", " 4x 3"},
        {"ORNPKT 2 3 2 \"\" 0", "ZeBohrung", "", "RelAND", "Kegel"},
        {"ORNPKT 2 9 8 \"\" 0", "ZeBohrung", "", "_RelMinusOR", "andere"},
        {"ELLIPS -2.5 3 4 20", "PEllipse", "", "_RelANDClr", " 2.5 " + FindMenuText(1727).str()},
        {"LINE3D \"p\" 0.0004 2 1 7 1", "_RELLIN3D", "", "SkalierungZ", " 0 " + menu1812},
        {"SCULPT 1 \"rose\" 1 0 5 3 1 0 0 1 1 0 0 0 6", "_SCULPING", "", "SpiegelnZ",
         GetText(697, -39).str() + " rose"},
        {"SCULPT 2 \"rose\" 1 0 5 3 1 0 0 1 1 0 0 0 4", "_SCULPING", "", "RelADD", "SpiegelS "},
        {"DREHBA 3 1 1 18 1 0 4 0", "RelKordel", "", "RelADD", "Band 3"},
        {"RKETTE 3 2 0.5 0.5 2 1 0 9 3", "_RELKETTE", "", "", " 3  2  0.5"},
        {"TASCHE 1 2", "", "", "", ""},
    };
    std::string store;
    for (size_t i = 0; i < std::size(cases); ++i)
        store += FeatureSectionMarker(int32_t(i + 1)).str() + "\r\n" + cases[i].line + "\r\n";
    WriteFile(kFeatureStoreFile, store);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.line);
        const TObjectRowText row = DescribeReliefObject(Z(int32_t(i + 1)));
        EXPECT_EQ(row.KindIcon.str(), c.kind);
        EXPECT_EQ(row.SecondIcon.str(), c.second);
        EXPECT_EQ(row.LogicIcon.str(), c.logic);
        EXPECT_EQ(row.Summary.str(), c.summary);
    }
    // A long pattern text is cut to 50 characters.
    WriteFeatureSection(40,
                        Str255("MUSTFL 0 10 10 1 1 0 0 1 1 1 \"" + std::string(80, 'm') + "\""));
    EXPECT_EQ(DescribeReliefObject(Z(40)).Summary.str(), std::string(50, 'm'));
    EXPECT_EQ(DescribeReliefObject(0).KindIcon.str(), "");
}

TEST_F(ReliefObjectRows, TheRowsCountEachObjectOnceAroundTheCurrentOne) {
    const TParts parts;
    PutLayer(kObjectLayer, parts.Layer());
    const std::string layer = ReliefObjectLayerFile().str();
    EXPECT_EQ(CountObjectStarts(layer), 3);
    const TObjectRows rows = FillObjectListRows(layer, 1);
    EXPECT_EQ(rows.Position, static_cast<int32_t>(parts.A.size()));
    for (int r = 0; r < kObjectListRows; ++r)
        EXPECT_EQ(rows.Present[size_t(r)], r >= 9 && r <= 11) << r;
    EXPECT_EQ(ReliefObjectNumber(rows.Rows[9]), 1);
    EXPECT_EQ(ReliefObjectNumber(rows.Rows[11]), 3);
    EXPECT_EQ(FillObjectListRows(layer, 5).Position, static_cast<int32_t>(parts.Layer().size()));
    // B's second run lies behind C: it starts no row of its own and stands for B.
    const int32_t second = static_cast<int32_t>(parts.Layer().size() - parts.B2.size());
    EXPECT_EQ(ObjectIndexAtPosition(layer, second), 1);
    EXPECT_EQ(ObjectIndexAtPosition(layer, second + 1), 3);
    EXPECT_EQ(ObjectIndexAtPosition(layer, 0), 0);
}

// ---- Browser navigation and preview --------------------------------------------------------

TEST(ReliefObjectBrowserSteps, PagesAndRowClicksStayInsideTheList) {
    EXPECT_EQ(BrowseStepIndex(15, 20, TBrowseStep::PageOn), 20);
    EXPECT_EQ(BrowseStepIndex(5, 20, TBrowseStep::PageBack), 0);
    EXPECT_EQ(BrowseStepIndex(12, 20, TBrowseStep::PageBack), 3);
    EXPECT_EQ(BrowseStepIndex(0, 20, TBrowseStep::Previous), 0);
    EXPECT_EQ(BrowseStepIndex(20, 20, TBrowseStep::Next), 20);
    EXPECT_EQ(BrowseStepIndex(7, 20, TBrowseStep::Last), 20);
    EXPECT_EQ(ListRowAt(3), 0);
    EXPECT_EQ(ListRowAt(4 + 16 * 3 + 15), 3);
    EXPECT_EQ(IndexAfterRowClick(12, 20, 3), 5);
    EXPECT_EQ(IndexAfterRowClick(4, 20, 3), 0);
    EXPECT_EQ(IndexAfterRowClick(12, 20, 20), 20);
    EXPECT_EQ(IndexAfterRowClick(12, 30, 13), 15);
    EXPECT_EQ(IndexAfterRowClick(12, 20, 10), 12);
}

TEST(ReliefObjectBrowserSteps, ThePreviewKeepsTheGridUprightAndMarksEmptyPoints) {
    // 40 columns x 20 rows: the top half high, the bottom half low, one empty point.
    TReliefGrid grid;
    grid.Header.Rows = 20;
    grid.Header.Columns = 40;
    grid.Rows.assign(20, std::vector<int16_t>(40, 0));
    for (int r = 0; r < 10; ++r)
        std::fill(grid.Rows[size_t(r)].begin(), grid.Rows[size_t(r)].end(), 500);
    grid.Rows[16][30] = -32767;
    // Shrunk into 20 x 20 pixels: scale 0.5, so 20 x 10 pixels, pixel (x, y) from grid (2x, 2y).
    const TGreyPreview p = ReliefCachePreview(grid, 20, 20);
    ASSERT_EQ(p.Width, 20);
    ASSERT_EQ(p.Height, 10);
    auto at = [&](int x, int y) { return p.Levels[size_t(y) * size_t(p.Width) + size_t(x)]; };
    EXPECT_EQ(at(3, 1), 255); // the high half on top
    EXPECT_EQ(at(3, 8), 0);
    EXPECT_EQ(at(14, 8), 0);
    EXPECT_EQ(at(15, 8), 200); // the empty point
    int empty = 0;
    for (uint8_t v : p.Levels) empty += v == 200;
    EXPECT_EQ(empty, 1);
    // A grid smaller than the panel keeps its size.
    EXPECT_EQ(ReliefCachePreview(grid, 100, 100).Width, 40);
    EXPECT_TRUE(ReliefCachePreview(TReliefGrid{}, 10, 10).Levels.empty());
}

// ---- Sessions --------------------------------------------------------------------------------

// Two sand objects of constant height, combined by copy, overlapping between x = 40 and 50:
// object 1 (1 mm) from x = 30, object 2 (2 mm) to x = 60; a plain contour in between.
class ObjectListSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        Params.ReliefVectorLayer = kObjectLayer;
        first_ = Path4(30, 20, 20, Z(1));
        second_ = Path4(40, 22, 20, Z(2));
        std::vector<TVectorRecord> layer = first_;
        Append(layer, Path4(70, 40, 3, 0));
        Append(layer, second_);
        PutLayer(kObjectLayer, layer);
        WriteFeatureSection(1, Str255("SAND__ 1 0 1 0"));
        WriteFeatureSection(2, Str255("SAND__ 2 0 1 0"));
        before_ = ReadFile(Layer(kObjectLayer));
        count_ = LayerRecords().size();
    }
    std::vector<TVectorRecord> LayerRecords() {
        std::vector<TVectorRecord> r;
        LoadRecords(Path(Layer(kObjectLayer)).string(), r);
        return r;
    }
    float HeightAt(float x, float y) {
        float h = 0;
        WorkReliefHeightAt(h, x, y);
        return h;
    }
    void ExpectHeights(float overlap) {
        RecomputeAllReliefObjects(1);
        EXPECT_NEAR(HeightAt(35, 30), 1.0f, 0.02f);
        EXPECT_NEAR(HeightAt(55, 30), 2.0f, 0.02f);
        EXPECT_NEAR(HeightAt(45, 30), overlap, 0.02f);
        EXPECT_NEAR(HeightAt(25, 30), 0.0f, 0.02f);
    }
    std::vector<TVectorRecord> first_, second_;
    std::string before_;
    size_t count_ = 0;
};

TEST_F(ObjectListSession, MovingAnObjectToTheFrontChangesWhichCopyWinsAtTheNextRebuild) {
    ExpectHeights(2.0f); // the later object is copied last
    Host().ScriptWait(100);
    ClickAt(55, 22.3f); // the lower edge of object 2
    Menu(2);            // to the front
    Menu(7);            // done
    Run(1733);
    const std::vector<TVectorRecord> layer = LayerRecords();
    ASSERT_EQ(layer.size(), count_);
    EXPECT_EQ(ReliefObjectNumber(layer.front()), 2);
    EXPECT_EQ(ReliefRecompute.CurrentReliefObjectIndex, 0);
    // Lines and caches untouched, the relief too until the rebuild.
    Str255 line;
    ReadFeatureSection(2, line);
    EXPECT_EQ(line.str(), "SAND__ 2 0 1 0");
    ExpectHeights(1.0f);
}

TEST_F(ObjectListSession, ACancelledEditorLeavesTheLayerByteForByte) {
    Host().ScriptWait(100);
    ClickAt(30.2f, 30);
    Menu(6); // reverse the order
    Menu(3); // and move the object to the end
    Host().ScriptWait(100);
    ScriptEscapes(1);
    Run(1733);
    EXPECT_EQ(ReadFile(Layer(kObjectLayer)), before_);
}

TEST_F(ObjectListSession, WithOneObjectTheEditorLeavesTheLayerAlone) {
    PutLayer(kObjectLayer, first_);
    const std::string one = ReadFile(Layer(kObjectLayer));
    Host().ScriptWait(100);
    ClickAt(30.2f, 30);
    Run(1733);
    EXPECT_EQ(ReadFile(Layer(kObjectLayer)), one);
}

TEST_F(ObjectListSession, NewContoursKeepTheNumberAndLineAndReplaceEveryOldPath) {
    // Object 2 gets a second run behind a third object; its cache exists.
    std::vector<TVectorRecord> layer = LayerRecords();
    Append(layer, Path4(62, 12, 4, Z(3)));
    Append(layer, Path4(64, 30, 4, Z(2)));
    PutLayer(kObjectLayer, layer);
    WriteFeatureSection(3, Str255("SAND__ 3 0 1 0"));
    const auto cache = Path(FeatureReliefFileName(FormatFeatureId(2).view()));
    std::ofstream(cache) << "cache";
    const std::vector<TVectorRecord> fresh = Path4(21, 11, 6, 0);
    WriteRecords(std::string(kVekArZw), fresh);
    Host().ScriptWait(100);
    ClickAt(55, 22.3f); // object 2
    Host().ScriptWait(100);
    ClickAt(24, 11.1f); // the clipboard's contour
    Run(1775);
    const std::vector<TVectorRecord> after = LayerRecords();
    std::vector<TVectorRecord> expected = first_;
    Append(expected, Path4(70, 40, 3, 0));
    std::vector<TVectorRecord> replaced = fresh;
    replaced.front().Z = Z(2);
    Append(expected, replaced);
    Append(expected, Path4(62, 12, 4, Z(3)));
    EXPECT_TRUE(SameRecords(after, expected));
    Str255 line;
    ReadFeatureSection(2, line);
    EXPECT_EQ(line.str(), "SAND__ 2 0 1 0");
    EXPECT_FALSE(std::filesystem::exists(cache));
    // The new contour's place in the relief: the object's height moved with it.
    RecomputeAllReliefObjects(1);
    EXPECT_NEAR(HeightAt(24, 14), 2.0f, 0.02f);
    EXPECT_NEAR(HeightAt(58, 30), 0.0f, 0.02f);
    EXPECT_NEAR(HeightAt(66, 32), 0.0f, 0.02f);
    EXPECT_NEAR(HeightAt(64, 14), 3.0f, 0.02f);
}

TEST_F(ObjectListSession, TheBrowserStepsByKeysAndHandsTheContoursToTheClipboard) {
    ReliefRecompute.CurrentReliefObjectIndex = 0;
    // The copy button, fourth of the action row.
    const int copyX = Win.ScreenMaxX - 192 + 4 + 3 * 37 + 18;
    const int copyY = FrameAreas.SidePanelArea.top + 432 - 15;
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkDown, 80, true));
    Host().ScriptWait(100);
    Host().ScriptMouseMove(copyX, copyY);
    Host().ScriptWait(100); // the hint shows
    Host().ScriptCall([this] {
        EXPECT_TRUE(MatchReferencePicture(Host().Fb(), "tests/relief/data/ObjectBrowser.png"));
    });
    for (bool down : {true, false}) {
        Host().ScriptMouseButton(host::MouseButton::Left, down, copyX, copyY);
        Host().ScriptWait(40);
    }
    Run(1734);
    EXPECT_EQ(ReliefRecompute.CurrentReliefObjectIndex, 1);
    EXPECT_EQ(ReadFile(Layer(kObjectLayer)), before_);
    std::vector<TVectorRecord> clip;
    LoadRecords(Path(kVekArZw).string(), clip);
    ASSERT_FALSE(clip.empty());
    for (const TVectorRecord& r : clip) {
        EXPECT_GE(+r.Z, 0.0f);
        EXPECT_GE(+r.X, 40.0f);
        EXPECT_LE(+r.X, 60.0f);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
