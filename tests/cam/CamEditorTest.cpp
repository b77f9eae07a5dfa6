// The CAM data editor's engines: reading the objects of a layer, reordering that keeps every
// record of the layer (also those outside the listed objects and beyond the 199th), deleting,
// and copying an object with a stored operation that gets a queue file of its own.
#include "cam/camedit/CAMedit.h"

#include "kernel/ToolBlocks.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/CAMeditDB.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CamEditor : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        OpenWindow();
        EnsureCamStoreFile();
    }
    // An object: a tool block of tool n, a square path at x, the op-9 record.
    static std::vector<TVectorRecord> Object(int n, float x) {
        TToolRecord t;
        InitToolRecord(t, static_cast<int16_t>(n % 16));
        t.WSt = static_cast<uint16_t>(n), t.FrS = 0.5f, t.SnR = 1, t.FEt = 1;
        TToolBlock b;
        FillToolBlock(1, t, b, PathKindContour);
        std::vector<TVectorRecord> v(b.Rec, b.Rec + kToolBlockHead);
        auto s = Square(x, 5, 3, 1);
        for (auto& r : s) r.Op = r.Op == 10 ? 12 : r.Op;
        v.insert(v.end(), s.begin(), s.end());
        v.push_back(b.Rec[12]);
        return v;
    }
    // A drawing line, three objects with a marker between the second and the third, a point.
    std::vector<TVectorRecord> Layer3() {
        auto v = Join({{R(11, 0, 0), R(10, 1, 1)}, Object(1, 10), Object(2, 20)});
        v.push_back(R(133, 4, 4, 4));
        auto third = Object(3, 30);
        v.insert(v.end(), third.begin(), third.end());
        v.push_back(R(27, 50, 50));
        return v;
    }
    static std::vector<std::string> Sorted(const std::vector<TVectorRecord>& v) {
        std::vector<std::string> s;
        for (const auto& r : v) s.emplace_back(reinterpret_cast<const char*>(&r), 13);
        std::sort(s.begin(), s.end());
        return s;
    }
    static float ToolOfObject(const std::vector<TVectorRecord>& v, int k) {
        int seen = 0;
        for (const auto& r : v)
            if (r.Op == OpTool8 && seen++ == k) return r.Z;
        return -1;
    }
};

TEST_F(CamEditor, ObjectsAreReadWithTheirToolsAndRecords) {
    const auto v = Layer3();
    PutLayer(0, v);
    std::vector<TToolPathObject> o;
    ASSERT_EQ(ReadToolPathObjects(Layer(0), o, true), 3);
    EXPECT_EQ(o[0].FirstRecord, 2);
    EXPECT_EQ(o[0].LastRecord, 2 + 12 + 5);
    EXPECT_EQ(o[1].Tool.WSt, 2);
    EXPECT_EQ(o[2].FirstRecord, o[1].LastRecord + 2) << "the marker lies between";
    EXPECT_FLOAT_EQ(+o[2].Tool.FrS, 0.5f);
    EXPECT_EQ(o[2].Tool.PathKind, PathKindContour);
    EXPECT_EQ(o.size(), 200u);
}

TEST_F(CamEditor, MovingTheThirdObjectFirstKeepsEveryRecordOfTheLayer) {
    const auto v = Layer3();
    PutLayer(0, v);
    std::vector<TToolPathObject> o;
    const int16_t n = ReadToolPathObjects(Layer(0), o, false);
    int16_t current = 2;
    MoveObjectTo(o, current, 0);
    EXPECT_EQ(current, 0);
    ASSERT_TRUE(RewriteLayerInObjectOrder(Layer(0), o, n));
    const auto after = ReadRecords(Layer(0));
    EXPECT_EQ(Sorted(after), Sorted(v)) << "no record lost or doubled";
    EXPECT_FLOAT_EQ(ToolOfObject(after, 0), 3);
    EXPECT_FLOAT_EQ(ToolOfObject(after, 1), 1);
    EXPECT_FLOAT_EQ(ToolOfObject(after, 2), 2);
    EXPECT_EQ(after.back().Op, 27) << "what follows the last object stays at the end";
    // Moving the second to position 3 with the stepper's rule: 1, 3, 2.
    std::vector<TToolPathObject> again;
    ReadToolPathObjects(Layer(0), again, false);
    current = 1;
    MoveObjectTo(again, current, 2);
    ASSERT_TRUE(RewriteLayerInObjectOrder(Layer(0), again, n));
    const auto third = ReadRecords(Layer(0));
    EXPECT_FLOAT_EQ(ToolOfObject(third, 0), 3);
    EXPECT_FLOAT_EQ(ToolOfObject(third, 1), 2);
    EXPECT_FLOAT_EQ(ToolOfObject(third, 2), 1);
    EXPECT_EQ(Sorted(third), Sorted(v));
}

TEST_F(CamEditor, OfTwoHundredFiveObjects199AreListedAndReorderingKeepsAll) {
    std::vector<TVectorRecord> v;
    for (int k = 1; k <= 205; ++k) {
        auto o = Object(k, static_cast<float>(k % 30));
        v.insert(v.end(), o.begin(), o.end());
    }
    PutLayer(0, v);
    std::vector<TToolPathObject> o;
    const int16_t n = ReadToolPathObjects(Layer(0), o, false);
    EXPECT_EQ(n, 199);
    int16_t current = 198;
    MoveObjectTo(o, current, 0);
    ASSERT_TRUE(RewriteLayerInObjectOrder(Layer(0), o, n));
    const auto after = ReadRecords(Layer(0));
    EXPECT_EQ(Sorted(after), Sorted(v));
    EXPECT_FLOAT_EQ(ToolOfObject(after, 0), 199);
    EXPECT_FLOAT_EQ(ToolOfObject(after, 199), 200) << "the unlisted objects follow in order";
    EXPECT_FLOAT_EQ(ToolOfObject(after, 204), 205);
}

TEST_F(CamEditor, DeleteTakesOneObjectAndRefusesTheOnlyOne) {
    const auto v = Layer3();
    PutLayer(0, v);
    std::vector<TToolPathObject> o;
    int16_t n = ReadToolPathObjects(Layer(0), o, false), current = 1;
    const TToolPathObject gone = o[1];
    ASSERT_TRUE(DeleteToolPathObject(Layer(0), o, n, current));
    EXPECT_EQ(n, 2);
    const auto after = ReadRecords(Layer(0));
    EXPECT_EQ(after.size(), v.size() - (gone.LastRecord - gone.FirstRecord + 1));
    EXPECT_FLOAT_EQ(ToolOfObject(after, 1), 3);
    // The only object: an information box, nothing deleted.
    PutLayer(0, Object(4, 0));
    n = ReadToolPathObjects(Layer(0), o, false), current = 0;
    Host().ScriptWait(30);
    Host().ScriptKey(Key(host::VkReturn, 28));
    EXPECT_FALSE(DeleteToolPathObject(Layer(0), o, n, current));
    EXPECT_EQ(ReadRecords(Layer(0)).size(), 18u);
}

TEST_F(CamEditor, ACopyGetsItsOwnQueueFileSoDeletingTheOriginalKeepsIt) {
    auto v = Layer3();
    PutLayer(0, v);
    WriteRecords(kVekAR3, Square(10, 5, 3));
    const int32_t data = 7;
    std::vector<TToolPathObject> o;
    ReadToolPathObjects(Layer(0), o, false);
    ASSERT_TRUE(StoreCamOperation(CamOpRadiusCorrection, WorkFile(kVekAR3).view(), &data, 4,
                                  Layer(0), o[0].FirstRecord));
    const int32_t original = GetCamOperationLink(Layer(0), o[0].FirstRecord);
    ASSERT_GE(original, 0);
    ASSERT_TRUE(CopyToolPathObjectTo(Layer(0), o[0], Layer(1)));
    const int32_t copied = GetCamOperationLink(Layer(1), 0);
    ASSERT_GE(copied, 0);
    EXPECT_NE(copied, original);
    int32_t kind = 0, length = 0, back = 0;
    Str255 q1, q2;
    ASSERT_TRUE(ReadCamOperationRecord(original, kind, q1, length, &back, 4));
    ASSERT_TRUE(ReadCamOperationRecord(copied, kind, q2, length, &back, 4));
    EXPECT_NE(q1.str(), q2.str());
    EXPECT_EQ(back, 7);
    EXPECT_EQ(ReadFile(q1.str()), ReadFile(q2.str()));
    // Deleting the original takes its queue file only.
    int16_t n = ReadToolPathObjects(Layer(0), o, false), current = 0;
    ASSERT_TRUE(DeleteToolPathObject(Layer(0), o, n, current));
    EXPECT_FALSE(std::filesystem::exists(Path(q1.str())));
    EXPECT_TRUE(std::filesystem::exists(Path(q2.str())));
    ASSERT_TRUE(ReadCamOperationRecord(copied, kind, q2, length, &back, 4));
}

// The view submenu's "deepest parts" entry draws the object by depth: its deepest stretch in the
// high colour, the shallower one in the low colour.
TEST_F(CamEditor, TheViewShowsTheDeepestStretchInItsOwnColour) {
    auto v = Object(1, 0);
    // The path: at depth 1 from (10, 10) to (30, 10), down, at depth 3 up to (30, 30).
    const std::vector<TVectorRecord> path = {R(11, 10, 10, 1), R(12, 30, 10, 1), R(12, 30, 10, 3),
                                             R(12, 30, 30, 3)};
    v.erase(v.begin() + kToolBlockHead, v.end() - 1);
    v.insert(v.end() - 1, path.begin(), path.end());
    PutLayer(0, v);
    LoadBasePalette(); // the colour codes as the program shows them
    const auto colourAt = [](float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        return GetPixelIndex(static_cast<int16_t>(sx), static_cast<int16_t>(sy));
    };
    int shallow = -1, deep = -1;
    Host().ScriptWait(100);
    ScriptIconMenuClick(11); // the view submenu
    ScriptIconMenuClick(2);  // the deepest parts
    Host().ScriptCall([&] { shallow = colourAt(20, 10), deep = colourAt(30, 20); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptWait(100);
    Host().ScriptKey(Key(host::VkEscape, 1));
    RunCamDataEditor();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(deep, 9);
    EXPECT_EQ(shallow, 12);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
