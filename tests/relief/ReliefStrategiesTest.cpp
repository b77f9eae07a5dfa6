// The contour patterns of the relief milling job on a frame with a square hole: every pattern
// stays inside the contours, covers the area at the step-over, hatches at the angle asked, and a
// failed hatch leaves no pattern behind.
#include "relief/machining/ReliefStrategies.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/construct/PathGeometry.h"
#include "tests/support/TestProgress.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using pathgeo::DistanceToPaths;
using pathgeo::InsideOf;
using pathgeo::TRecs;

constexpr float kStep = 2.0f;

class ReliefStrategies : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        // The rings grow from the clearing engine's own ring source in the work folder.
        oriented_ = WorkFile(kVekAR11);
        files_ = {.ContourStore = "STORE.TMP",
                  .Pattern = "PATTERN.TMP",
                  .OnRelief = "ONREL.TMP",
                  .Rings = "RINGS.TMP",
                  .Oriented = oriented_.view(),
                  .HatchInput = "HIN.H2R",
                  .HatchOutput = "HOUT.H2R",
                  .HatchBand = "BAND.TMP"};
        // A 40 x 30 frame with a 10 x 10 hole, both closed.
        store_ = {R(OpMove, 0, 0), R(OpLine, 40, 0), R(OpLine, 40, 30), R(OpLine, 0, 30),
                  R(OpLine, 0, 0)};
        const TRecs hole = Square(15, 10, 10);
        store_.insert(store_.end(), hole.begin(), hole.end());
        WriteRecords(std::string(files_.ContourStore), store_);
        rect_.Min = TH2RRecord{0, -5, -5};
        rect_.Max = TH2RRecord{0, 45, 35};
        correction_.A2 = 10;
        correction_.GL = 0;
    }
    ErrorCode Build(char letter, float angle) {
        TNoProgress none;
        if (letter == 'E' || letter == 'F')
            return BuildCombinedContourPattern(files_, letter, correction_, rect_, angle, kStep,
                                               none);
        return BuildContourHatchPattern(files_, 'A', letter, rect_, correction_, angle, kStep,
                                        none);
    }
    double ContourDistance(double x, double y) const { return DistanceToPaths(x, y, store_); }
    Str255 oriented_;
    TReliefPatternFiles files_;
    TRecs store_;
    TExtentsPairH2R rect_{};
    TCorrectionSettings correction_{};
};

TEST_F(ReliefStrategies, EveryContourLetterStaysInsideAndCoversTheArea) {
    struct TCase {
        char letter;
        bool contoursAdded;
        double inset; // how far inside the contours the pattern keeps
    };
    for (const TCase c : {TCase{'A', true, 0}, TCase{'a', false, kStep / 2}, TCase{'Z', true, 0},
                          TCase{'z', false, kStep / 2}, TCase{'D', false, kStep},
                          TCase{'E', false, kStep}, TCase{'F', false, kStep}}) {
        SCOPED_TRACE(c.letter);
        ASSERT_EQ(Build(c.letter, 30), ErrorCode::None);
        const TRecs pattern = ReadRecords(std::string(files_.Pattern));
        ASSERT_GT(pattern.size(), 20u);
        // Inside: every point of the pattern lies in the frame and outside the hole (on the
        // contour for the letters that add it); the rings keep their distance.
        for (const TVectorRecord& r : pattern) {
            const double d = ContourDistance(r.X, r.Y);
            EXPECT_TRUE(InsideOf(r.X, r.Y, store_) || d < 1e-3) << r.X << " " << r.Y;
            if (c.letter == 'D') EXPECT_GT(d, c.inset - 0.05) << r.X << " " << r.Y;
        }
        pathgeo::ForEachSample(pattern, 4, [&](double x, double y) {
            EXPECT_TRUE(InsideOf(x, y, store_) || ContourDistance(x, y) < 1e-3) << x << " " << y;
        });
        // Coverage: every point of the area at least a step inside is within half a step of
        // the pattern (sampled on a 0.5 mm grid). The rings of D lie at whole steps from the
        // contours, so where the rings of the frame meet those of the hole no further ring fits
        // and a point may be up to a step from the last one.
        const double reach = c.letter == 'D' ? kStep : kStep / 2;
        int sampled = 0;
        for (double y = 0.25; y < 30; y += 0.5)
            for (double x = 0.25; x < 40; x += 0.5) {
                if (!InsideOf(x, y, store_) || ContourDistance(x, y) < kStep) continue;
                ++sampled;
                EXPECT_LE(DistanceToPaths(x, y, pattern), reach + 0.05) << x << " " << y;
            }
        EXPECT_GT(sampled, 1000);
        // The contours themselves follow the lines of A and Z.
        for (const TVectorRecord& v : store_)
            if (c.contoursAdded) EXPECT_LT(DistanceToPaths(v.X, v.Y, pattern), 1e-3);
        // The hatch runs at the angle: every long segment of separate lines is at 30 degrees.
        if (c.letter == 'z' || c.letter == 'Z') {
            int lines = 0;
            for (size_t k = 1; k < pattern.size(); ++k) {
                const TVectorRecord &a = pattern[k - 1], &b = pattern[k];
                if (b.Op != OpLine || std::hypot(b.X - a.X, b.Y - a.Y) < 3 * kStep) continue;
                if (c.letter == 'Z' && ContourDistance((a.X + b.X) / 2, (a.Y + b.Y) / 2) < 1e-3)
                    continue;
                ++lines;
                double deg = std::atan2(b.Y - a.Y, b.X - a.X) * 180 / std::numbers::pi;
                if (deg < 0) deg += 180;
                EXPECT_NEAR(deg, 30, 0.01);
            }
            EXPECT_GT(lines, 10);
        }
    }
}

TEST_F(ReliefStrategies, RingsRunAlongTheContoursAtTheStep) {
    ASSERT_EQ(Build('D', 0), ErrorCode::None);
    const TRecs pattern = ReadRecords(std::string(files_.Pattern));
    // Rings at s, 2s, ...: each vertex lies near a multiple of the step from the contours.
    int near = 0;
    for (const TVectorRecord& r : pattern) {
        const double d = ContourDistance(r.X, r.Y) / kStep;
        if (std::abs(d - std::round(d)) < 0.05) ++near;
    }
    EXPECT_GT(near, static_cast<int>(pattern.size() * 9 / 10));
}

TEST_F(ReliefStrategies, TheStoreFlattenedIsItsOwnPathsAtZeroHeight) {
    TRecs lifted = store_;
    for (TVectorRecord& r : lifted) r.Z = 3.5f;
    lifted[2].Op = OpLine3D;
    WriteRecords(std::string(files_.ContourStore), lifted);
    ASSERT_EQ(FlattenObjectContours(files_.ContourStore, files_.Pattern), ErrorCode::None);
    const TRecs pattern = ReadRecords(std::string(files_.Pattern));
    ASSERT_EQ(pattern.size(), store_.size());
    for (size_t k = 0; k < pattern.size(); ++k) {
        EXPECT_FLOAT_EQ(+pattern[k].X, +store_[k].X);
        EXPECT_FLOAT_EQ(+pattern[k].Y, +store_[k].Y);
        if (pattern[k].Op != OpMove) {
            EXPECT_EQ(+pattern[k].Op, +OpLine);
            EXPECT_EQ(+pattern[k].Z, 0.0f);
        }
    }
}

TEST_F(ReliefStrategies, AFailedHatchLeavesNoEarlierPattern) {
    // An earlier run's pattern, then a store without contours: the hatch engine refuses and the
    // pattern file holds nothing a role could mill.
    WriteRecords(std::string(files_.Pattern), Square(1, 1, 5));
    WriteRecords(std::string(files_.ContourStore), TRecs{});
    for (char letter : {'A', 'z', 'E'}) {
        SCOPED_TRACE(letter);
        const ErrorCode e = Build(letter, 0);
        EXPECT_EQ(e, ErrorCode::HatchNoData);
        EXPECT_TRUE(ReadRecords(std::string(files_.Pattern)).empty());
        EXPECT_LE(PendingErrorCode, 0) << "the builder hands its error back";
    }
}

TEST_F(ReliefStrategies, ACancelledHatchIsNoPattern) {
    TCancelAt cancel(1);
    const ErrorCode e =
        BuildContourHatchPattern(files_, 'A', 'a', rect_, correction_, 0, kStep, cancel);
    EXPECT_EQ(e, ErrorCode::Cancelled);
    EXPECT_TRUE(ReadRecords(std::string(files_.Pattern)).empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
