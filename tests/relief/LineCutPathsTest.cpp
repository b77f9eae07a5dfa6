// The line cut and the relief pattern engraving on a small ramp relief: the patterns draped at
// the depth the relief has under each path point, inside the picture, behind the tool block;
// the direct outputs' threshold paths; the inverted picture milled without touching the relief.
#include "tests/vectordata/VecFixture.h"

#include "kernel/ToolBlocks.h"
#include "relief/photo/PhotoPatternPaths.h"
#include "vectordata/ReliefFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr int kColumns = 41, kRows = 31;
constexpr float kPitch = 0.5f;
// Heights rise along X by 0.1 mm per mm: 0 at X 0, 2 at X 20; the depth below the top is
// 2 - 0.1 X.
constexpr float kTop = 2.0f, kSlope = 0.1f;

class LineCutPaths : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        WriteRamp(0, 0);
        for (const char* n : {"RELIEF.TMR", "INV.TMR", "WORK.TMR", "PAT.TMP", "DRAPE.TMP",
                              "TARGET.TMP", "B.H2R", "H.H2R", "BAND.TMP"})
            names_.push_back(Path(n).string());
        s_.LineDistance = 2;
        s_.Wavelength = 3;
        s_.Amplitude = 30;
        s_.PatternAngle = 20;
        s_.DepthStep = 100; // one layer: the paths at their full depth
        s_.WidthScale = 100;
        s_.LowerThreshold = 0.1f;
        s_.UpperThreshold = 0.9f;
        BuiltInPhotoTool(run_.Tool);
        run_.Tolerance = 0.01f;
    }
    // The ramp relief with its first point at (x0, y0).
    void WriteRamp(float x0, float y0) {
        TReliefHeader h;
        std::memset(static_cast<void*>(&h), 0, sizeof h);
        BuildReliefHeader(h, kRows, kColumns, 0, 5 * (kColumns - 1), kPitch, kPitch, 0.01f, x0, y0,
                          0, "ramp");
        std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const int16_t v = static_cast<int16_t>(5 * c);
                bytes.append(reinterpret_cast<const char*>(&v), 2);
            }
        WriteFile("RELIEF.TMR", bytes);
        relief_ = bytes;
        x0_ = x0;
    }
    TPhotoPatternFiles Files() const {
        return {names_[0], names_[1], names_[2], names_[3], names_[4],
                names_[5], names_[6], names_[7], names_[8]};
    }
    // The path records behind the tool block.
    std::vector<TVectorRecord> Paths() {
        std::vector<TVectorRecord> all = ReadRecords("TARGET.TMP");
        EXPECT_GE(all.size(), size_t(kToolBlockHead));
        if (all.size() < size_t(kToolBlockHead)) return {};
        EXPECT_EQ(all[0].Op, 1);
        return {all.begin() + kToolBlockHead, all.end()};
    }
    // Every cutting point lies in the box at the depth of the relief under it (within the rise
    // over one grid pitch); returns how many there are.
    int ExpectDraped(const std::vector<TVectorRecord>& paths, float x0, float y0, float x1,
                     float y1, bool inverted = false) {
        int cutting = 0;
        float deepest = 0;
        for (const TVectorRecord& r : paths) {
            if (r.Op != OpMove && r.Op != OpLine && r.Op != OpLine3D) continue;
            EXPECT_GE(+r.X, x0 - 1e-3f);
            EXPECT_LE(+r.X, x1 + 1e-3f);
            EXPECT_GE(+r.Y, y0 - 1e-3f);
            EXPECT_LE(+r.Y, y1 + 1e-3f);
            if (r.Op != OpLine3D || !(r.Z > run_.Tolerance + 0.01f)) continue;
            const float x = std::min(r.X - x0_, (kColumns - 1) * kPitch);
            const float want = inverted ? kSlope * x : kTop - kSlope * x;
            EXPECT_NEAR(+r.Z, want, kSlope * kPitch + 0.01f) << r.X << " " << r.Y;
            deepest = std::max(deepest, +r.Z);
            ++cutting;
        }
        EXPECT_GT(deepest, 1.5f);
        return cutting;
    }
    std::string relief_;
    float x0_ = 0;
    std::vector<std::string> names_;
    TPhotoRasterParams s_{};
    TPhotoPatternRun run_;
    TNoProgress progress_;
};

TEST_F(LineCutPaths, WavesAndCirclesDrapedAtTheReliefDepth) {
    const float W = kColumns * kPitch, H = kRows * kPitch;
    for (int16_t form : {int16_t(2), int16_t(4), int16_t(6), int16_t(14), int16_t(10)}) {
        SCOPED_TRACE(form);
        s_.LineCutForm = form;
        const TPhotoPatternResult r = MakeLineCutPathFiles(s_, run_, Files(), progress_);
        EXPECT_EQ(r.Class, 0);
        EXPECT_NEAR(r.Depth, kTop, 1e-4);
        EXPECT_GT(ExpectDraped(Paths(), 0, 0, W, H), 100);
        // The flat pattern stays for the workspace; the relief copy is gone.
        EXPECT_GT(ReadRecords("PAT.TMP").size(), 10u);
        EXPECT_FALSE(Exists("WORK.TMR"));
        EXPECT_EQ(ReadFile("RELIEF.TMR"), relief_);
    }
}

TEST_F(LineCutPaths, PatternFollowsTheReliefWhereverItLies) {
    WriteRamp(20, 10);
    const float W = kColumns * kPitch, H = kRows * kPitch;
    for (int16_t form : {int16_t(3), int16_t(16)}) {
        s_.LineCutForm = form;
        ASSERT_EQ(MakeLineCutPathFiles(s_, run_, Files(), progress_).Class, 0);
        EXPECT_GT(ExpectDraped(Paths(), 20, 10, 20 + W, 10 + H), 100);
    }
}

TEST_F(LineCutPaths, LayersFollowTheDepthStep) {
    s_.LineCutForm = 1;
    s_.DepthStep = 0.5f; // 2 mm deep: five layers
    ASSERT_EQ(MakeLineCutPathFiles(s_, run_, Files(), progress_).Class, 0);
    const std::vector<TVectorRecord> paths = Paths();
    float deepest = 0;
    for (const TVectorRecord& r : paths)
        if (r.Op == OpLine3D) deepest = std::max(deepest, +r.Z);
    EXPECT_NEAR(deepest, kTop, kSlope * kPitch + 0.01f);
    EXPECT_EQ(PhotoLayerCount(2.0f, 0.5f), 5);
    EXPECT_EQ(PhotoLayerCount(2.0f, 0.01f), 99);
    EXPECT_EQ(PhotoLayerCount(2.0f, 0), 1);
}

TEST_F(LineCutPaths, EveryReliefPatternDrapedInsideThePicture) {
    const float x1 = (kColumns - 1) * kPitch, y1 = (kRows - 1) * kPitch;
    const float in = 0.8f * kPitch;
    struct TCase {
        int16_t kind;
        char letter;
        bool inner; // built or clipped inside the inner box
    };
    for (const TCase c :
         {TCase{0, 'b', false}, TCase{1, 'y', false}, TCase{2, 'B', true}, TCase{3, 'Y', true},
          TCase{4, 't', true}, TCase{5, 'k', true}, TCase{6, 'L', true}, TCase{7, 'P', true},
          TCase{8, 'O', true}, TCase{9, 'C', true}, TCase{42, 'b', false}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ReliefPatternLetter(c.kind), c.letter);
        s_.ReliefPatternKind = c.kind;
        s_.WidthScale = 50; // lines a millimetre apart
        const TPhotoPatternResult r = MakeReliefPatternPathFiles(s_, run_, Files(), progress_);
        EXPECT_EQ(r.Class, 0);
        const float m = c.inner ? in : 0.0f;
        EXPECT_GT(ExpectDraped(Paths(), m, m, x1 - m, y1 - m), 20);
        EXPECT_FALSE(Exists("WORK.TMR"));
    }
}

TEST_F(LineCutPaths, InvertedPictureLeavesTheReliefAsItWas) {
    s_.ReliefPatternKind = 0;
    s_.InvertPicture = 1;
    ASSERT_EQ(MakeReliefPatternPathFiles(s_, run_, Files(), progress_).Class, 0);
    ExpectDraped(Paths(), 0, 0, (kColumns - 1) * kPitch, (kRows - 1) * kPitch, true);
    EXPECT_EQ(ReadFile("RELIEF.TMR"), relief_);
    EXPECT_FALSE(Exists("INV.TMR"));
}

TEST_F(LineCutPaths, DirectOutputsCutByThresholds) {
    run_.Variant = 1;
    s_.ReliefPatternKind = 2;
    s_.DepthStep = 10;
    ASSERT_EQ(MakeReliefPatternPathFiles(s_, run_, Files(), progress_).Class, 0);
    const std::vector<TVectorRecord> paths = Paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0].Op, OpMove);
    int moves = 0, full = 0, travel = 0;
    for (const TVectorRecord& r : paths) {
        moves += r.Op == OpMove;
        const float z = r.Z;
        EXPECT_TRUE(z == 0.0f || z == 1.0f || (z > 0.1f && z < 0.9f)) << z;
        full += z == 1.0f;
        travel += z == 0.0f;
    }
    EXPECT_EQ(moves, 1);
    EXPECT_GT(full, 10); // the deep half of the ramp
    EXPECT_GT(travel, 2);
}

TEST_F(LineCutPaths, MissingReliefIsAFileError) {
    std::filesystem::remove(Path("RELIEF.TMR"));
    s_.LineCutForm = 2;
    EXPECT_EQ(MakeLineCutPathFiles(s_, run_, Files(), progress_).Class, 1);
    EXPECT_NE(MakeReliefPatternPathFiles(s_, run_, Files(), progress_).Class, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
