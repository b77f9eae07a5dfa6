// The directional surface and the slope as relief objects, run headless: made from the
// clipboard's rectangle, re-edited and rebuilt from their parameter lines; each relief checked
// point by point against the profile or the corners that make it, and pictured after a preview.
#include "tests/relief/GeneratorObjectSession.h"
#include "tests/relief/ReliefPathFiles.h"
#include "tests/support/Reference.h"

#include "relief/core/ReliefCombine.h"
#include "relief/generators/DirectionalSurface.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Slope.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class DirectionalSlopeSession : public GeneratorObjectSession {
  protected:
    // The clipboard's rectangle.
    static constexpr float kX0 = 14, kX1 = 26, kY0 = 2, kY1 = 8;

    void SetUp() override {
        GeneratorObjectSession::SetUp();
        WriteFile(kVekArZw, RecordBytes({{OpMove, kX0, kY0, 0},
                                         {OpLine, kX1, kY0, 0},
                                         {OpLine, kX1, kY1, 0},
                                         {OpLine, kX0, kY1, 0},
                                         {OpLine, kX0, kY0, 0}}));
    }
    void TypeValue(const char* value) {
        Host().ScriptWait(200);
        Host().ScriptText(value);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // Rebuilt from the caches and afresh: the same relief byte for byte.
    void RebuildsAlike(int32_t n) {
        const std::string relief = ReadFile(kWorkReliefFile);
        RecomputeAllReliefObjects(1);
        EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
        DropCache(n);
        RecomputeAllReliefObjects(1);
        EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    }
    void DropCache(int32_t n) {
        const std::string cache = ReliefObjectCacheName(n);
        std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
    }
    // The object's contours in the layer moved by dx.
    void MoveLayer(float dx) {
        std::string bytes = Layer();
        std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
        std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        for (TVectorRecord& p : r) p.X = p.X + dx;
        std::memcpy(bytes.data(), r.data(), r.size() * sizeof(TVectorRecord));
        WriteFile(DrawingLayerFileName(Params.ReliefVectorLayer), bytes);
    }
    // The scan lines of the slope lie a tenth of a row above the rows they fill.
    static double LineY(double y) { return y + 0.05; }
};

TEST_F(DirectionalSlopeSession, ADirectionalSurfaceRunsItsProfileAlongTheArrowAndKeepsItsCross) {
    host::Framebuffer picture;
    Click(2); // rows: profile, angle, base, passes; logic, preview, OK
    TypeValue("90");
    GrabAfterPreview(6, picture);
    Click(7);
    EditDirectionalSurfaceObject(1);
    Host().ClearScript();
    const TFeatureSURFAR made = ReadFeatureSURFAR(1);
    EXPECT_FLOAT_EQ(made.Direction, 90);
    EXPECT_TRUE(made.Name2.Empty());
    EXPECT_EQ(made.Byte2, 0);
    EXPECT_EQ(made.Logic, 4);
    const TProfileCurve curve = Curve(made.Profile);
    ASSERT_GT(curve.Length, 0.5f);
    // Every vertical line inside (0.5 mm apart, the columns between filled alike) holds the
    // whole profile from the lower edge up to the upper one; outside nothing.
    auto check = [&](const std::string& relief, double base) {
        return ForEachPoint(relief, [&](double x, double y, int16_t v) {
            if (x < kX0 - 0.1 || x > kX1 + 0.1 || y < kY0 - 0.1 || y > kY1 + 0.1) {
                EXPECT_EQ(v, 0) << x << " " << y;
                return false;
            }
            if (x > kX1 - 0.5) return false; // the last line lies on the right edge
            const int64_t k = std::lround((y - kY0) / 0.5) * (kProfileSamples - 1) / 12;
            EXPECT_NEAR(v, (curve.Samples[size_t(k)] + base) / 0.01, 1.0) << x << " " << y;
            return true;
        });
    };
    const std::string relief = ReadFile(kWorkReliefFile);
    EXPECT_EQ(check(relief, 0), 47 * 13);

    // A cross profile and mode that only a stored line holds survive a re-edit of the base.
    TFeatureSURFAR stored = made;
    stored.Name2 = Str255("Quer.RO1");
    stored.Byte2 = 2;
    WriteFile(kVekAR1, Layer());
    WriteFeatureSURFAR(WorkFile(kVekAR1).view(), stored, false);
    Click(3);
    TypeValue("1");
    Click(7);
    ReEdit(EditDirectionalSurfaceObject);
    const TFeatureSURFAR again = ReadFeatureSURFAR(1);
    EXPECT_FLOAT_EQ(again.BaseHeight, 1);
    EXPECT_EQ(again.Name2.view(), "Quer.RO1");
    EXPECT_EQ(again.Byte2, 2);
    EXPECT_FLOAT_EQ(again.Direction, 90);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(check(ReadFile(kWorkReliefFile), 1), 47 * 13);
    RebuildsAlike(1);
    if (!MatchReferencePicture(picture, "tests/relief/data/DirectionalSurfaceObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(DirectionalSlopeSession, ARelativeSlopeMovesWithItsContoursAndTurnsIntoFourPoints) {
    host::Framebuffer picture;
    Click(2); // rows: P1 Z1 P2 Z2 P3 Z3 P4 Z4, anchor, points; logic, preview, OK
    TypeValue("1");
    GrabAfterPreview(12, picture);
    Click(13);
    EditSlopeObject(1, 1);
    Host().ClearScript();
    // Stored about the rectangle's centre (20, 5); the fourth corner all zero.
    const TFeatureSCHRAEG made = ReadFeatureSCHRAEG(1, 'a');
    EXPECT_EQ(made.PointRule, 'r');
    EXPECT_EQ(made.Logic, 4);
    EXPECT_EQ(+made.P1.X, -6.0f);
    EXPECT_EQ(+made.P1.Y, 3.0f);
    EXPECT_EQ(+made.P1.Z, 1.0f);
    EXPECT_EQ(+made.P2.X, 6.0f);
    EXPECT_EQ(+made.P3.Y, -3.0f);
    EXPECT_TRUE(IsThreePointSlope(TSlopeCorners{made.P1, made.P2, made.P3, made.P4}));
    // The plane through (x0, y1, 1), (x1, y1, 0) and (x0, y0, 0), moved by dx.
    auto check = [&](double dx, const std::function<double(double, double)>& z) {
        return ForEachPoint(ReadFile(kWorkReliefFile), [&](double x, double y, int16_t v) {
            if (x < kX0 + dx - 0.1 || x > kX1 + dx + 0.1 || y < kY0 - 0.1 || y > kY1 - 0.4) {
                EXPECT_EQ(v, 0) << x << " " << y;
                return false;
            }
            EXPECT_NEAR(v, z(x - dx, LineY(y)) / 0.01, 1.0) << x << " " << y;
            return true;
        });
    };
    auto plane = [](double x, double y) { return (y - kY0) / 6 - (x - kX0) / 12; };
    EXPECT_EQ(check(0, plane), 49 * 12);
    // The contours moved 2 mm to the right: the slope goes with them.
    MoveLayer(2);
    DropCache(1);
    RecomputeAllReliefObjects(1);
    EXPECT_EQ(check(2, plane), 49 * 12);

    // Four points: the new corner at the contours' lower right, raised to 2.
    Click(10);
    Click(8);
    TypeValue("2");
    Click(13);
    ReEdit([](uint8_t create) { EditSlopeObject(create, 1); });
    const TFeatureSCHRAEG four = ReadFeatureSCHRAEG(1, 'a');
    EXPECT_EQ(+four.P4.X, 6.0f);
    EXPECT_EQ(+four.P4.Y, -3.0f);
    EXPECT_EQ(+four.P4.Z, 2.0f);
    RecomputeAllReliefObjects(1);
    auto ruled = [](double x, double y) {
        const double u = (x - kX0) / 12, w = (y - kY0) / 6;
        return (1 - u) * w * 1 + u * (1 - w) * 2;
    };
    EXPECT_EQ(check(2, ruled), 49 * 12);
    RebuildsAlike(1);

    // Back to three points: the fourth corner is stored as zeros again.
    Click(10);
    Click(13);
    ReEdit([](uint8_t create) { EditSlopeObject(create, 0); });
    const TFeatureSCHRAEG back = ReadFeatureSCHRAEG(1, 'a');
    EXPECT_TRUE(IsThreePointSlope(TSlopeCorners{back.P1, back.P2, back.P3, back.P4}));
    EXPECT_EQ(+back.P1.Z, 1.0f);
    if (!MatchReferencePicture(picture, "tests/relief/data/SlopeObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(DirectionalSlopeSession, ASlopeWhoseCornersSpanNoPlaneTellsSoAndAddsNothing) {
    Click(13);
    EditSlopeObject(1, 1);
    Host().ClearScript();
    // The stored corners put on one line: the rebuild says so and the relief stays level.
    TFeatureSCHRAEG p = ReadFeatureSCHRAEG(1, 'a');
    p.P2 = TVectorRecord{OpLine, 0, 0, 1};
    p.P3 = TVectorRecord{OpLine, 6, -3, 2};
    WriteFile(kVekAR1, Layer());
    WriteFeatureSCHRAEG(WorkFile(kVekAR1).view(), p, false);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message's OK
    RecomputeAllReliefObjects(1);
    Host().ClearScript();
    EXPECT_NE(Messages.LastBoxText.find(GetText(302, -39).str()), std::string::npos)
        << Messages.LastBoxText;
    EXPECT_EQ(ForEachPoint(ReadFile(kWorkReliefFile),
                           [](double x, double y, int16_t v) {
                               EXPECT_EQ(v, 0) << x << " " << y;
                               return true;
                           }),
              kColumns * kRows);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
