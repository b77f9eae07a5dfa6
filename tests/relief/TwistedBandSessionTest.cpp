// The twisted band as a relief object, run headless over the dome relief: made from the pattern
// menu's entry with a shape chosen in the shape chooser (its heights flattened to 0 along the
// path), the band added along the path and nothing away from it; re-edited (the line changes,
// the relief does not); rebuilt alone on a cleared relief and again from its cache.
#include "tests/relief/ReliefCommandFixture.h"

#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/ShapeOutline.h"
#include "relief/generators/TwistedBand.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class TwistedBandSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1; // the whole clipboard is the selection
        RebuildOnlyOnRequest();
    }
    static TFeatureDREHBA Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return ParseFeatureDREHBA(line.view());
    }
    // The rise of every relief point over the one before, by its distance from the path y = 25
    // (x 30 .. 70): away from the band nothing, over the band's middle a rise up to the turned
    // section's highest corner.
    static int CheckBand(const TReliefFileContents& before, const TReliefFileContents& after,
                         double rx, double ry) {
        int on = 0;
        const TReliefHeader& h = after.Header;
        const double corner = std::hypot(rx, ry);
        for (size_t r = 0; r < after.Rows.size(); ++r)
            for (size_t c = 0; c < after.Rows[r].size(); ++c) {
                const double x = h.OriginX + c * h.PitchX;
                const double y = h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY;
                const int rise = after.Rows[r][c] - before.Rows[r][c];
                const bool beside = std::fabs(y - 25) > corner + 0.6 || x < 29 || x > 71;
                if (beside) {
                    EXPECT_EQ(rise, 0) << x << "," << y;
                } else if (std::fabs(y - 25) < 0.1 && x > 31 && x < 69) {
                    ++on;
                    EXPECT_GT(rise, 0) << x << "," << y;
                    EXPECT_LE(rise * h.ZStep, corner + 0.02) << x << "," << y;
                }
            }
        return on;
    }
    bool wrote_ = false;
};

TEST_F(TwistedBandSession, MadeWithAChosenShapeReEditedAndRebuilt) {
    // An open path across the dome; its heights go when the band is made.
    WriteFile(kVekArZw,
              RecordBytes({TVectorRecord{OpMove, 30, 25, 0}, TVectorRecord{OpLine3D, 50, 25, 3},
                           TVectorRecord{OpLine3D, 70, 25, 3}}));
    const TReliefFileContents before = Work();
    host::Framebuffer menu, chooser;
    Menu(9); // the pattern menu's "Gedrehtes Band"
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(1); // the shape chooser
    Host().ScriptWait(300);
    Host().ScriptCall([&] { chooser = Host().Fb(); });
    Menu(1); // the next shape: the triangle
    Menu(1); // the square
    Menu(2); // back to the triangle
    Menu(3); // the X radius
    Type({"2"});
    Menu(5); // OK
    Menu(8); // OK: the band
    Run(1736);

    TFeatureDREHBA want;
    want.Int1 = 1, want.Number1 = 2, want.Number2 = 1, want.Angle = 18, want.Resolution = 0.2f;
    want.Logic = kLogicAdd;
    EXPECT_EQ(Line(1), want);
    EXPECT_GT(CheckBand(before, Work(), 2, 1), 60);
    const std::string layer = ObjectLayer();
    ASSERT_EQ(layer.size(), 3 * 13u);
    TVectorRecord rec[3];
    std::memcpy(rec, layer.data(), sizeof rec);
    EXPECT_EQ(+rec[0].Z, -1001.0f);
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(rec[k].Op, OpLine);
        EXPECT_EQ(+rec[k].Z, 0.0f) << "made on height 0 along the path";
    }

    // Re-edited: a twist of 36 degrees per mm; the line changes, the relief does not.
    const std::string made = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(2);
    Type({"36"});
    Menu(8);
    EditTwistedBandObject(0);
    Host().ClearScript();
    want.Angle = 36;
    EXPECT_EQ(Line(1), want);
    EXPECT_EQ(ReadFile(kWorkReliefFile), made);

    // Rebuilt on a cleared relief: the band alone; again from its cache, the same bytes.
    Rebuild();
    TReliefFileContents cleared = before;
    for (auto& row : cleared.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    EXPECT_GT(CheckBand(cleared, Work(), 2, 1), 60);
    const std::string once = ReadFile(kWorkReliefFile);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);

    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/TwistedBandRelief.png"))
        wrote_ = true;
    ASSERT_GT(menu.width, 0);
    ASSERT_GT(chooser.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/TwistedBandMenu.png")) wrote_ = true;
    if (!MatchReferencePicture(chooser, "tests/relief/data/TwistedBandChooser.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(TwistedBandSession, AClosedPathOfNoLengthMakesNothing) {
    WriteFile(kVekAR1,
              RecordBytes({TVectorRecord{OpMove, 40, 25, -1001}, TVectorRecord{OpLine, 40, 25, 0},
                           TVectorRecord{OpLine, 40, 25, 0}}));
    const std::string relief = ReadFile(kWorkReliefFile);
    TTwistedBandSettings s;
    TNoProgress none;
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message box
    const TGeneratorEnd end = RasterizeTwistedBand(s, kLogicAdd, none);
    Host().ClearScript();
    EXPECT_FALSE(end.CacheWritten);
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled));
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
