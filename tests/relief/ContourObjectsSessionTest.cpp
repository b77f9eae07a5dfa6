// The contour cylinder, the line blend and the contour gradient as relief objects, run headless:
// made from the clipboard's rectangle, re-edited and rebuilt from their parameter lines; each
// relief checked point by point against the distances that make it, and pictured with its menu.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/support/Reference.h"

#include "relief/core/ReliefCombine.h"
#include "relief/generators/ContourCylinder.h"
#include "relief/generators/ContourGradient.h"
#include "relief/generators/LineBlend.h"
#include "relief/generators/ReliefRecompute.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ContourObjectSession : public GeneratorObjectSession {
  protected:
    // The clipboard's rectangle.
    static constexpr float kX0 = 14, kX1 = 26, kY0 = 2, kY1 = 8;

    void SetUp() override {
        GeneratorObjectSession::SetUp();
        const TVectorRecord r[] = {{OpMove, kX0, kY0, 0},
                                   {OpLine, kX1, kY0, 0},
                                   {OpLine, kX1, kY1, 0},
                                   {OpLine, kX0, kY1, 0},
                                   {OpLine, kX0, kY0, 0}};
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(r), sizeof r));
    }
    // Two points typed at the prompts.
    void TypePoints(const char* first, const char* second) {
        Host().ScriptWait(200);
        Host().ScriptText(first);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(200);
        Host().ScriptText(second);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    void TypeValue(const char* value) {
        Host().ScriptWait(200);
        Host().ScriptText(value);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // Signed distance from the rectangle's outline: positive inside.
    static double Inside(double x, double y) {
        const double in = std::min({x - kX0, kX1 - x, y - kY0, kY1 - y});
        if (in >= 0) return in;
        const double dx = std::max({kX0 - x, 0.0, x - kX1}), dy = std::max({kY0 - y, 0.0, y - kY1});
        return -std::hypot(dx, dy);
    }
    // Rebuilt from the caches and afresh: the same relief byte for byte.
    void RebuildsAlike(int32_t n) {
        const std::string relief = ReadFile(kWorkReliefFile);
        RecomputeAllReliefObjects(1);
        EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
        const std::string cache = ReliefObjectCacheName(n);
        std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
        RecomputeAllReliefObjects(1);
        EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    }
};

TEST_F(ContourObjectSession, AContourCylinderIsMadeOnItsAxisRaisedAndRebuiltAlike) {
    host::Framebuffer picture;
    Click(3); // rows: profile, base, axis, axis from the contour; logic, preview, OK
    TypePoints("15 5", "25 5");
    GrabAfterPreview(6, picture);
    Click(7);
    EditContourCylinderObject(1);
    Host().ClearScript();
    const TFeatureKOZYLI made = ReadFeatureKOZYLI(1);
    EXPECT_EQ(+made.P1.X, 15.0f);
    EXPECT_EQ(+made.P2.X, 25.0f);
    EXPECT_EQ(+made.P2.Y, 5.0f);
    EXPECT_EQ(made.Profile.view().find_first_of("\\/"), std::string_view::npos);
    const TProfileCurve curve = Curve(made.Profile);
    ASSERT_GT(curve.Length, 0.5f);
    const TCylinderAxis axis{TH2RRecord{OpMove, 15, 5}, TH2RRecord{OpLine, 25, 5}};
    // Inside: the profile at the axis distance, ends rounded; outside the rectangle nothing.
    const std::string relief = ReadFile(kWorkReliefFile);
    const int checked = ForEachPoint(relief, [&](double x, double y, int16_t v) {
        const double in = Inside(x, y);
        if (in < -0.3) {
            EXPECT_EQ(v, 0) << x << " " << y;
            return false;
        }
        const double d = CylinderAxisDistance(axis, x, y);
        if (in < 0.3 || d > curve.Length - 0.15) return false;
        double lo = 0, hi = 0;
        ProfileRange(curve, d, lo, hi);
        if (hi <= kCylinderLeastHeight) return false;
        EXPECT_GE(v, std::lround(lo / 0.01) - 1) << x << " " << y;
        EXPECT_LE(v, std::lround(hi / 0.01) + 1) << x << " " << y;
        return true;
    });
    EXPECT_GT(checked, 100);

    // Re-edited with a base of 1 mm: the relief stays until the rebuild, which lifts every
    // raised point by 100 steps.
    Click(2);
    TypeValue("1");
    Click(7);
    ReEdit(EditContourCylinderObject);
    EXPECT_FLOAT_EQ(ReadFeatureKOZYLI(1).BaseHeight, 1);
    EXPECT_EQ(+ReadFeatureKOZYLI(1).P1.X, 15.0f); // the axis kept
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    RecomputeAllReliefObjects(1);
    const TReliefFileContents a = ReadRelief(relief), b = ReadRelief(ReadFile(kWorkReliefFile));
    for (size_t r = 0; r < a.Rows.size(); ++r)
        for (size_t c = 0; c < a.Rows[r].size(); ++c)
            if (a.Rows[r][c] > 0) EXPECT_EQ(b.Rows[r][c], a.Rows[r][c] + 100);
    RebuildsAlike(1);
    if (!MatchReferencePicture(picture, "tests/relief/data/ContourCylinderObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(ContourObjectSession, AContourCylinderWithoutAxisAsksAndYesCancels) {
    const std::string before = ReadFile(kWorkReliefFile);
    Click(7);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // Yes
    EditContourCylinderObject(1);
    Host().ClearScript();
    EXPECT_NE(Messages.LastBoxText.find(GetText(4291, -39).str()), std::string::npos)
        << Messages.LastBoxText;
    EXPECT_EQ(Layer(), "");
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    EXPECT_EQ(ReadFile(kVekArZw).size(), 5 * 13u); // the contour back on the clipboard
}

TEST_F(ContourObjectSession, ALineBlendRisesToItsGuidePointAndTurnsParabolic) {
    host::Framebuffer picture;
    Click(1); // rows: guide, level, blend, column step; logic, preview, OK
    TypePoints("20 5", "20 5");
    GrabAfterPreview(6, picture);
    Click(7);
    EditLineBlendObject(1);
    Host().ClearScript();
    const TFeatureLINIEA made = ReadFeatureLINIEA(1);
    EXPECT_EQ(+made.P1.X, 20.0f);
    EXPECT_EQ(made.Steps, 2);
    EXPECT_FLOAT_EQ(made.Level, 1);
    const TGuideLine guide{TH2RRecord{OpLine, 20, 5}, TH2RRecord{0, 20, 5}};
    auto check = [&](uint8_t mode, int tolerance) {
        return ForEachPoint(ReadFile(kWorkReliefFile), [&](double x, double y, int16_t v) {
            const double in = Inside(x, y);
            if (in < -0.3) {
                EXPECT_EQ(v, 0) << x << " " << y;
                return false;
            }
            if (in < 0.3) return false;
            const double b = LineBlendFactor(in, LineBlendGuideDistance(guide, x, y), mode);
            EXPECT_NEAR(v, 100 * b, tolerance) << x << " " << y;
            return true;
        });
    };
    // Every second column computed, the rest filled in between.
    EXPECT_GT(check(BlendLinear, 4), 400);
    Click(3);
    Click(7);
    ReEdit(EditLineBlendObject);
    EXPECT_EQ(ReadFeatureLINIEA(1).CurveKind, BlendParabolic);
    RecomputeAllReliefObjects(1);
    EXPECT_GT(check(BlendParabolic, 4), 400);
    RebuildsAlike(1);
    if (!MatchReferencePicture(picture, "tests/relief/data/LineBlendObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(ContourObjectSession, AContourGradientRunsOutwardThenInwardAfterItsSideIsTurned) {
    host::Framebuffer picture;
    GrabAfterPreview(6, picture); // rows: profile, corners, side, base; logic, preview, OK
    Click(7);
    EditContourGradientObject(1);
    Host().ClearScript();
    const TFeatureKONTUR made = ReadFeatureKONTUR(1);
    EXPECT_EQ(made.SharpCorners, 1);
    EXPECT_EQ(made.Offset2D, 1);
    const TProfileCurve curve = Curve(made.Profile);
    ASSERT_GT(curve.Length, 0.5f);
    // The profile by the distance on one side of the rectangle; the other side stays 0.
    auto check = [&](int side) {
        return ForEachPoint(ReadFile(kWorkReliefFile), [&](double x, double y, int16_t v) {
            const double d = side * Inside(x, y);
            if (d < -0.3) {
                EXPECT_EQ(v, 0) << x << " " << y;
                return false;
            }
            if (d < 0.3 || d > curve.Length - 0.3) return false;
            // Outward the corners are cut by the offsets' bevels: only beside the sides.
            const bool besideSide = (x > kX0 && x < kX1) || (y > kY0 && y < kY1);
            if (!besideSide) return false;
            double lo = 1e9, hi = -1e9;
            for (double e : {-0.3, 0.0, 0.3}) {
                const double h = ProfileHeightAt(curve, float(d + e));
                lo = std::min(lo, h), hi = std::max(hi, h);
            }
            EXPECT_GE(v, std::lround(lo / 0.01) - 1) << x << " " << y;
            EXPECT_LE(v, std::lround(hi / 0.01) + 1) << x << " " << y;
            return true;
        });
    };
    EXPECT_GT(check(-1), 50); // outward
    Click(3);
    Click(7);
    ReEdit(EditContourGradientObject);
    EXPECT_EQ(ReadFeatureKONTUR(1).Offset2D, 0);
    RecomputeAllReliefObjects(1);
    EXPECT_GT(check(1), 50); // inward
    RebuildsAlike(1);
    if (!MatchReferencePicture(picture, "tests/relief/data/ContourGradientObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
