// The poly radius as a relief object, run headless through its workspace command: a line from the
// clipboard with the remembered radius profile raises a round body over it, stored with the
// profile's bare name; re-edited to a target height and rebuilt alike from its cache and afresh;
// a selection that is not one line is refused.
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "relief/core/GeneratorFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/PolyRadius.h"
#include "relief/generators/ReliefObjects.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The line from (30, 25.02) to (50, 25.02): the body's scan lines fall on the relief's rows.
constexpr float kAx = 30, kBx = 50, kY = 25.02f, kRadius = 2;

class PolyRadiusSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1;
        RebuildOnlyOnRequest();
        // A radius profile of 2 mm along 20 mm, remembered as the last one used.
        const TH2RRecord points[2] = {{OpLine, 0, kRadius}, {OpLine, 20, kRadius}};
        WriteFile("PROJECT/RAD.PLI",
                  std::string(reinterpret_cast<const char*>(points), sizeof points));
        TPolyRadiusSettings s = ReadGroup<TPolyRadiusSettings>();
        s.Profile = Str255(ProjectFolderPath().str() + "RAD.PLI");
        s.Logic = kLogicOr;
        s.BaseHeight = 0;
        WriteGroup(s);
        WriteFile(kVekArZw, RecordBytes({{OpMove, kAx, kY, 0}, {OpLine, kBx, kY, 0}}));
    }
    // Every point: the cylinder's cross-section over the line times the scale, 0 elsewhere; the
    // points raised.
    int CheckBody(double scale) {
        const TReliefFileContents r = Work();
        int raised = 0;
        for (size_t row = 0; row < r.Rows.size(); ++row)
            for (size_t c = 0; c < r.Rows[row].size(); ++c) {
                const double x = r.Header.OriginX + double(c) * r.Header.PitchX;
                const double y = r.Header.OriginY + (r.Header.Rows - 1 - double(row)) * 0.5;
                const double d = std::fabs(y - kY);
                const double h =
                    x >= kAx && x <= kBx && d < kRadius ? std::sqrt(kRadius * kRadius - d * d) : 0;
                EXPECT_NEAR(r.Rows[row][c], h * scale / 0.01, 1.0) << x << " " << y;
                raised += h > 0;
            }
        return raised;
    }
};

TEST_F(PolyRadiusSession, ALineRaisesItsBodyIsReEditedToATargetHeightAndRebuilt) {
    // rows: profile, target height, base height; logic 4, preview 5, OK 6
    host::Framebuffer picture;
    Menu(5);
    Host().ScriptWait(300);
    Host().ScriptCall([&] {
        picture = Host().Fb();
        BlankInfoBoxCaption(picture); // the profile's folder is the test's own
    });
    Menu(6);
    Run(1807);
    const TFeaturePOLYRA made = ReadFeaturePOLYRA(1);
    EXPECT_EQ(made.Profile.str(), "RAD.PLI");
    EXPECT_EQ(made.ScaleZ, 0);
    EXPECT_EQ(made.Logic, kLogicOr);
    Rebuild();
    EXPECT_GT(CheckBody(1), 300);

    // Re-edited from the object list: the body scaled to 1.5 mm.
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(2);
    Type({"1.5"});
    Menu(6);
    EditSelectedReliefObject();
    Host().ClearScript();
    EXPECT_FLOAT_EQ(ReadFeaturePOLYRA(1).ScaleZ, 1.5f);
    EXPECT_EQ(CountReliefObjects(DrawingLayerFileName(Params.ReliefVectorLayer)), 1);
    Rebuild();
    const std::string scaled = ReadFile(kWorkReliefFile);
    EXPECT_GT(CheckBody(1.5 / 2), 300);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), scaled);
    const std::string cache = ReliefObjectCacheName(1);
    std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), scaled);
    if (!MatchReferencePicture(picture, "tests/relief/data/PolyRadiusObject.png"))
        GTEST_SKIP() << "wrote the reference";
}

TEST_F(PolyRadiusSession, ABrokenLineIsRefused) {
    WriteFile(kVekArZw,
              RecordBytes({{OpMove, kAx, kY, 0}, {OpLine, 40, 30, 0}, {OpLine, kBx, kY, 0}}));
    const std::string relief = ReadFile(kWorkReliefFile);
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the refusal said
    Run(1807);
    EXPECT_EQ(ReadFeaturePOLYRA(1).Profile.str(), "");
    EXPECT_EQ(CountReliefObjects(DrawingLayerFileName(Params.ReliefVectorLayer)), 0);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
