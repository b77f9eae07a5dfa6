// Profile outline offsets: the offset of a profile lies its margin above it, inside the clip
// window; the rise test and the flat clipboard.
#include "construct/ProfileOutline.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/construct/PathGeometry.h"

#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {
using namespace pathgeo;

class ProfileOutline : public ConstructionTest {};

TEST_F(ProfileOutline, TheOffsetLiesTheMarginAboveTheProfile) {
    // A profile rising from (0, 0) over a ramp to a flat top at height 4.
    const TRecs profile{R(11, 0, 0), R(10, 4, 4), R(10, 10, 4)};
    WriteRecords("P.TMP", profile);
    BuildProfileOutline(WorkFile("P.TMP").view(), WorkFile("O.TMP").view(), false, 1.0f);
    const TRecs out = ReadRecords("O.TMP");
    ASSERT_FALSE(out.empty());
    ForEachSample(out, 4, [&](double x, double y) {
        // Beyond the profile's end the outline runs on along its margin line.
        if (x <= 10) {
            EXPECT_NEAR(DistanceToPaths(x, y, profile), 1.0, 0.03) << x << ", " << y;
        }
        // The window: Xmin .. Xmax + 1, above Ymin + 1.
        EXPECT_GE(x, -1e-4);
        EXPECT_LE(x, 11 + 1e-4);
        EXPECT_GE(y, 1 - 1e-4);
    });
    // Margin 0 copies the profile.
    BuildProfileOutline(WorkFile("P.TMP").view(), WorkFile("O.TMP").view(), false, 0);
    EXPECT_EQ(ReadRecords("O.TMP").size(), 3u);
}

TEST_F(ProfileOutline, RisesAndTheFlatClipboard) {
    WriteRecords("UP.TMP", {R(11, 0, 0), R(10, 5, 0.0025f)});
    WriteRecords("FLAT.TMP", {R(11, 0, 0), R(10, 5, 0.002f), R(10, 9, -3)});
    EXPECT_TRUE(ProfileRisesAboveStart(WorkFile("UP.TMP").view()));
    EXPECT_FALSE(ProfileRisesAboveStart(WorkFile("FLAT.TMP").view()));
    WriteRecords(kVekArZw, {R(11, 1, 1, -1005), R(12, 2, 2, -3), R(13, 1, 0, 1), R(10, 3, 3)});
    ClipboardToSelection2D();
    const TRecs sel = ReadRecords(Sel());
    ASSERT_EQ(sel.size(), 3u);
    EXPECT_EQ(+sel[1].Op, OpLine);
    EXPECT_EQ(+sel[1].Z, 0.0f);
    EXPECT_EQ(+sel[0].Z, -1005.0f);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
