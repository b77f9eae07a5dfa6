// The poly blend as a relief object, run headless through its workspace command: a square outline
// from the clipboard, a cubic curve drawn into it and raised, the object stored with its net behind
// the separator, re-edited from the object list with a dragged and a typed point, and rebuilt alike
// from its cache and afresh; a net finer than its room is refused.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/PolyBlend.h"
#include "relief/generators/ReliefObjects.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Records(const std::string& bytes) {
    std::vector<TVectorRecord> v(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TVectorRecord));
    return v;
}

// The place of a relief point (row from the top) in mm.
void PointOf(const TReliefHeader& h, size_t topRow, size_t column, double& x, double& y) {
    x = h.OriginX + double(column) * h.PitchX;
    y = h.OriginY + (h.Rows - 1 - double(topRow)) * h.PitchY;
}

// The square outline 30 .. 50 x 15 .. 35 mm.
constexpr float kX0 = 30, kX1 = 50, kY0 = 15, kY1 = 35;

class PolyBlendSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1;
        RebuildOnlyOnRequest();
        Params.CurveQuality = 10;
        WriteFile(kVekArZw, RecordBytes({{OpMove, kX0, kY0, 0},
                                         {OpLine, kX1, kY0, 0},
                                         {OpLine, kX1, kY1, 0},
                                         {OpLine, kX0, kY1, 0},
                                         {OpLine, kX0, kY0, 0}}));
    }
    void EndLoop() {
        Host().ScriptWait(150);
        ScriptClick(20, 20, host::MouseButton::Right);
    }
    // The stored object: its outline and its net, split at the separator.
    void StoredObject(std::vector<TVectorRecord>& outline, std::vector<TPolyBlendCurve>& net) {
        const std::vector<TVectorRecord> layer = Records(ObjectLayer());
        size_t mark = 0;
        while (mark < layer.size() && !(layer[mark].Op == OpLine && layer[mark].Z == -10001))
            ++mark;
        outline.assign(layer.begin(), layer.begin() + ptrdiff_t(mark));
        std::vector<TVectorRecord> rest(layer.begin() + ptrdiff_t(mark), layer.end());
        for (TVectorRecord& r : rest)
            if (r.Op == OpLine && r.Z <= -10000) r.Op = OpMove, r.Z = 0;
        EXPECT_EQ(ParsePolyBlendNet(rest, net), TPolyBlendError::None);
    }
    // Every point of the relief against the blend of a single curve at its sample points: 0
    // outside the square, on the curve its height, within the square never above the highest
    // control point. The points checked on the curve.
    int CheckRelief(const TReliefFileContents& r, const TPolyBlendCurve& c) {
        const std::vector<TVectorRecord> points = ExpandPolyBlendCurve(c, 200);
        double top = 0;
        for (const TVectorRecord& p : c.P) top = std::max(top, double(p.Z));
        int onCurve = 0;
        for (size_t row = 0; row < r.Rows.size(); ++row)
            for (size_t col = 0; col < r.Rows[row].size(); ++col) {
                double x, y;
                PointOf(r.Header, row, col, x, y);
                const double h = r.Rows[row][col] * 0.01;
                if (x < kX0 - 0.3 || x > kX1 + 0.3 || y < kY0 - 0.3 || y > kY1 + 0.3) {
                    EXPECT_EQ(r.Rows[row][col], 0) << x << " " << y;
                    continue;
                }
                EXPECT_GE(h, 0) << x << " " << y;
                EXPECT_LE(h, top + 0.01) << x << " " << y;
                for (const TVectorRecord& p : points)
                    if (std::hypot(p.X - x, p.Y - y) < 0.06) {
                        EXPECT_NEAR(h, +p.Z, 0.06) << x << " " << y;
                        ++onCurve;
                        break;
                    }
            }
        return onCurve;
    }
};

TEST_F(PolyBlendSession, ACurveIsDrawnRaisedStoredBehindTheOutlineReEditedAndRebuilt) {
    // rows: curves, move, delete, wheel, type Z, blend, base, step, smoothing, method, wheel step;
    // logic 12, preview 13, OK 14
    Menu(1); // a cubic curve: its ends, then its inner control points
    for (const char* at : {"35 25.05", "45 25.05", "38 28.05", "42 28.05"}) Type({at});
    EndLoop();
    Menu(5); // the inner control points raised to 2 mm
    Type({"38 28.05"});
    Type({"2"});
    Type({"42 28.05"});
    Type({"2"});
    EndLoop();
    for (int i = 0; i < 3; ++i) Menu(8); // step 3 -> 1
    for (int i = 0; i < 5; ++i) Menu(9); // smoothing 1 -> 0
    host::Framebuffer picture;
    Menu(13); // the preview, the net drawn over it
    Host().ScriptWait(300);
    Host().ScriptCall([&] { picture = Host().Fb(); });
    Menu(14);
    Run(1809);
    const TFeaturePOLYLA made = ReadFeaturePOLYLA(1);
    EXPECT_EQ(made.Logic, kLogicOr);
    EXPECT_EQ(made.Byte1, 1);
    EXPECT_EQ(made.Byte2, 1);
    EXPECT_EQ(made.Byte3, 0);
    EXPECT_EQ(made.Byte4, PolyBlendHighest);
    std::vector<TVectorRecord> outline;
    std::vector<TPolyBlendCurve> net;
    StoredObject(outline, net);
    ASSERT_EQ(outline.size(), 5u);
    EXPECT_EQ(+outline[0].Z, -1001.0f);
    EXPECT_EQ(+outline[2].X, kX1);
    ASSERT_EQ(net.size(), 1u);
    const float xs[4] = {35, 38, 42, 45}, ys[4] = {25.05f, 28.05f, 28.05f, 25.05f};
    const float heights[4] = {0.5f, 2, 2, 0.5f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(+net[0].P[k].X, xs[k]) << k;
        EXPECT_FLOAT_EQ(+net[0].P[k].Y, ys[k]) << k;
        EXPECT_FLOAT_EQ(+net[0].P[k].Z, heights[k]) << k;
    }
    Rebuild();
    const TReliefFileContents first = Work();
    EXPECT_GT(CheckRelief(first, net[0]), 5);

    // Re-edited from the object list: the curve's end dragged up to (45, 30) with the button
    // held, by way of another place; its start moved by typed numbers.
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(2);
    Host().ScriptWait(150);
    MoveTo(45, 25.05f);
    Button(45, 25.05f, host::MouseButton::Left, true);
    MoveTo(47, 33);
    MoveTo(45, 30.05f);
    Button(45, 30.05f, host::MouseButton::Left, false);
    Type({"35 25.05"});
    Type({"34 25.05"});
    EndLoop();
    Menu(14);
    EditSelectedReliefObject();
    Host().ClearScript();
    StoredObject(outline, net);
    ASSERT_EQ(outline.size(), 5u);
    ASSERT_EQ(net.size(), 1u);
    // Where the button was released, to a pixel.
    const double pixel = 1.0 / View.ViewScaleX;
    EXPECT_NEAR(+net[0].P[3].X, 45, pixel);
    EXPECT_NEAR(+net[0].P[3].Y, 30.05, pixel);
    EXPECT_FLOAT_EQ(+net[0].P[3].Z, 0.5f);
    EXPECT_FLOAT_EQ(+net[0].P[0].X, 34);
    EXPECT_FLOAT_EQ(+net[0].P[0].Y, 25.05f);
    for (size_t k = 1; k < 3; ++k) EXPECT_FLOAT_EQ(+net[0].P[k].X, xs[k]) << k;
    EXPECT_EQ(CountReliefObjects(DrawingLayerFileName(Params.ReliefVectorLayer)), 1);
    Rebuild();
    const std::string moved = ReadFile(kWorkReliefFile);
    EXPECT_NE(Work().Rows, first.Rows);
    EXPECT_GT(CheckRelief(Work(), net[0]), 3);
    // From the cache and afresh: the same relief.
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), moved);
    const std::string cache = ReliefObjectCacheName(1);
    std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), moved);
    if (!MatchReferencePicture(picture, "tests/relief/data/PolyBlendObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(PolyBlendSession, ACurveIsDeletedAfterAYesAndAPointRaisedByTheWheel) {
    Menu(1);
    // Three curves, each with its inner control points on the thirds of its chord.
    for (const char* at : {"35 20.05", "45 20.05", "38.3333 20.05", "41.6667 20.05", "35 30.05",
                           "45 30.05", "38.3333 30.05", "41.6667 30.05", "36 25.05", "44 25.05",
                           "38.6667 25.05", "41.3333 25.05"})
        Type({at});
    EndLoop();
    Menu(3); // the lower curve asked about and kept, then the middle one deleted
    Type({"36 20.05"});
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Menu(3);
    Type({"36 25.05"});
    Host().ScriptWait(150);
    Host().ScriptText("j");
    Menu(4); // the upper curve's end raised by three notches of 0.1 mm
    Type({"45 30.05"});
    Host().ScriptWait(100);
    for (int i = 0; i < 3; ++i) {
        Host().ScriptWheel(1, 500, 300);
        Host().ScriptWait(60);
    }
    ClickAt(60, 20);
    EndLoop();
    Menu(14);
    Run(1809);
    std::vector<TVectorRecord> outline;
    std::vector<TPolyBlendCurve> net;
    StoredObject(outline, net);
    ASSERT_EQ(net.size(), 2u);
    EXPECT_FLOAT_EQ(+net[0].P[0].Y, 20.05f);
    EXPECT_FLOAT_EQ(+net[1].P[0].Y, 30.05f);
    for (size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(+net[1].P[k].Z, 0.5f) << k;
    EXPECT_NEAR(+net[1].P[3].Z, 0.8f, 1e-5);
    EXPECT_FLOAT_EQ(+net[0].P[3].Z, 0.5f);
}

TEST_F(PolyBlendSession, ACurveQualityBeyondTheRoomOfACurveCombinesNothing) {
    WriteFile(kVekAR1, ReadFile(kVekArZw));
    TPolyBlendCurve c;
    c.P = {TVectorRecord{OpLine3D, 35, 25, 1}, TVectorRecord{OpLine3D, 38, 25, 1},
           TVectorRecord{OpLine3D, 42, 25, 1}, TVectorRecord{OpLine3D, 45, 25, 1}};
    ASSERT_TRUE(WritePolyBlendNet(Path(kVekAR2).string(), {c}));
    const std::string before = ReadFile(kWorkReliefFile);
    TNoProgress none;
    Params.CurveQuality = 81;
    EXPECT_EQ(RasterizePolyBlend(1, 1, 0, 2, kLogicAdd, none).Net, TPolyBlendError::QualityTooHigh);
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    Params.CurveQuality = 80;
    const TPolyBlendRun run = RasterizePolyBlend(1, 1, 0, 2, kLogicAdd, none);
    EXPECT_EQ(run.Net, TPolyBlendError::None);
    EXPECT_NE(ReadFile(kWorkReliefFile), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
