// The ornament point as a relief object, run headless over the dome relief: made from the pattern
// menu's entry, one object per left click (at typed coordinates, then at the mouse), nothing for
// a middle click, the placement ended by a right click; each point's dome added about its anchor;
// re-edited (the line changes, the relief does not; a closed contour opens no dialog); rebuilt
// alone on a cleared relief.
#include "tests/relief/GeneratorGrids.h"
#include "tests/relief/ReliefCommandFixture.h"

#include "kernel/ProfileFiles.h"

#include "platform/HMessages.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/OrnamentPoint.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefObjects.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Records(const std::string& bytes) {
    std::vector<TVectorRecord> v(bytes.size() / 13);
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 13);
    return v;
}

class OrnamentPointSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        RebuildOnlyOnRequest();
    }
    static std::string Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return line.str();
    }
    struct TDome {
        double X, Y, S;
    };
    // The rise of every relief point over before: the hemisphere of radius s (0.001 below it)
    // about each centre, nothing elsewhere. The count of points inside a dome.
    static int CheckDomes(const TReliefFileContents& before, const TReliefFileContents& after,
                          const std::vector<TDome>& domes) {
        const TReliefHeader& h = after.Header;
        int inside = 0;
        for (size_t r = 0; r < after.Rows.size(); ++r)
            for (size_t c = 0; c < after.Rows[r].size(); ++c) {
                const double x = h.OriginX + c * h.PitchX;
                const double y = h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY;
                double z = -1, outside = 1e9;
                for (const TDome& p : domes) {
                    const double e = std::hypot(x - p.X, y - p.Y);
                    outside = std::min(outside, e - p.S);
                    if (e < p.S) z = std::max(z, std::sqrt(p.S * p.S - e * e) - 0.001);
                }
                const int rise = after.Rows[r][c] - before.Rows[r][c];
                if (outside > 0.3) {
                    EXPECT_EQ(rise, 0) << x << "," << y;
                } else if (outside < -0.3) {
                    ++inside;
                    EXPECT_NEAR(rise * h.ZStep, z, 0.03) << x << "," << y;
                }
            }
        return inside;
    }
    bool wrote_ = false;
};

TEST_F(OrnamentPointSession, EveryClickIsAnObjectReEditedAndRebuilt) {
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    Menu(10); // the pattern menu's ornament point
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(3); // the size
    Type({"4"});
    Menu(7); // OK: the placement
    Host().ScriptWait(150);
    Host().ScriptText("32 20");
    Host().ScriptWait(40);
    ClickAt(60, 30); // typed numbers win over the mouse
    ClickAt(55, 28);
    ClickAt(40, 30, host::MouseButton::Middle); // places nothing
    ClickAt(40, 30, host::MouseButton::Right);  // ends the placement
    Run(1736);

    const std::vector<TVectorRecord> layer = Records(ObjectLayer());
    ASSERT_EQ(layer.size(), 4u);
    const float pixel = 1.5f / View.ViewScaleX;
    const float at[2][2] = {{32, 20}, {55, 28}};
    for (int k = 0; k < 2; ++k) {
        const TVectorRecord& start = layer[size_t(2 * k)];
        const TVectorRecord& end = layer[size_t(2 * k + 1)];
        EXPECT_EQ(+start.Op, OpMove);
        EXPECT_EQ(ReliefObjectNumber(start), k + 1);
        EXPECT_EQ(+end.Op, OpLine);
        EXPECT_EQ(+end.Z, 0.0f);
        EXPECT_EQ(+start.X, +end.X);
        EXPECT_EQ(+start.Y, +end.Y);
        EXPECT_NEAR(+start.X, at[k][0], k == 0 ? 1e-4f : pixel);
        EXPECT_NEAR(+start.Y, at[k][1], k == 0 ? 1e-4f : pixel);
    }
    EXPECT_EQ(Line(1), Line(2));
    TFeatureORNPKT want;
    want.Size = 4, want.Shape = 1, want.Logic = kLogicAdd, want.BaseHeight = 0;
    EXPECT_EQ(ParseFeatureORNPKT(Line(1)), want);
    EXPECT_EQ(Line(3), "");
    EXPECT_GT(
        CheckDomes(before, Work(), {{layer[0].X, layer[0].Y, 4}, {layer[2].X, layer[2].Y, 4}}),
        2 * 150); // about pi 3.7² / 0.25 each

    // Re-edited: the second point's size becomes 3; its line changes, the first's and the relief
    // do not.
    const std::string made = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, RecordBytes({layer[2], layer[3]}));
    Drawing.MarkActive = 1;
    Menu(3);
    Type({"3"});
    Menu(7);
    EditSelectedReliefObject();
    Host().ClearScript();
    want.Size = 3;
    EXPECT_EQ(ParseFeatureORNPKT(Line(2)), want);
    want.Size = 4;
    EXPECT_EQ(ParseFeatureORNPKT(Line(1)), want);
    EXPECT_EQ(ReadFile(kWorkReliefFile), made);

    // A closed contour is no point: no dialog opens and nothing changes.
    WriteFile(kVekAR1, RecordBytes({{OpMove, 30, 15, -1002},
                                    {OpLine, 40, 15, 0},
                                    {OpLine, 40, 25, 0},
                                    {OpLine, 30, 15, 0}}));
    Drawing.MarkActive = 1;
    EditOrnamentPointObject(0);
    EXPECT_EQ(ParseFeatureORNPKT(Line(2)).Size, 3.0f);

    // Rebuilt on a cleared relief: the two domes alone, the second of radius 3.
    Rebuild();
    TReliefFileContents cleared = before;
    for (auto& row : cleared.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    EXPECT_GT(
        CheckDomes(cleared, Work(), {{layer[0].X, layer[0].Y, 4}, {layer[2].X, layer[2].Y, 3}}),
        150 + 80);
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/OrnamentPointRelief.png"))
        wrote_ = true;
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/OrnamentPointMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

// A band shape needs a profile: OK without one says so and keeps the menu, and a cancelled
// create places nothing. A re-edit's preview stores the values in the object's line (kept when
// the dialog is then cancelled) and shows the object alone; the relief comes back afterwards.
TEST_F(OrnamentPointSession, AProfileShapeNeedsItsProfileAndAPreviewStoresTheValues) {
    Menu(10);
    Menu(1); // the shape chooser
    for (int k = 0; k < 5; ++k) Menu(1);
    Menu(3); // shape 6: the first band element
    Menu(7); // OK without a profile
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(200);
    ScriptClick(20, 8, host::MouseButton::Right); // the menu cancelled
    Run(1736);
    EXPECT_EQ(Messages.LastBoxText, GetText(2693, -39).str());
    EXPECT_TRUE(ObjectLayer().empty());

    TOrnamentPointValues v;
    v.Shape = 2, v.Size = 4;
    ASSERT_EQ(StoreOrnamentPointObject(40, 25, v, false), 1);
    const std::string relief = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    std::string during;
    Menu(3);
    Type({"2"});
    Menu(6); // the preview
    Host().ScriptWait(200);
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    ScriptClick(20, 8, host::MouseButton::Right);
    EditOrnamentPointObject(0);
    Host().ClearScript();
    EXPECT_EQ(ParseFeatureORNPKT(Line(1)).Size, 2.0f);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    // The boss of radius 2 about (40, 25) on a cleared relief.
    const TReliefFileContents shown = ReadRelief(during);
    const TReliefHeader& h = shown.Header;
    int raised = 0;
    for (size_t r = 0; r < shown.Rows.size(); ++r)
        for (size_t c = 0; c < shown.Rows[r].size(); ++c) {
            const double x = h.OriginX + c * h.PitchX;
            const double y = h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY;
            if (shown.Rows[r][c] == 0) continue;
            ++raised;
            EXPECT_LE(std::hypot(x - 40, y - 25), 2.3) << x << "," << y;
        }
    EXPECT_GT(raised, 30); // about pi 2² / 0.25
}

// A motif placed with a stored profile: the profile swept along motif 7 about the clicked point,
// nothing farther away than the profile reaches; the line keeps the profile's name without its
// folder, and the rebuild stamps the same element again.
TEST_F(OrnamentPointSession, AMotifIsSweptWithItsProfileAboutTheClick) {
    const std::string name = ProjectFolderPath().str() + "ORN1.PLI";
    ASSERT_TRUE(WriteParametricProfile(name, TProfileChooserParams{1, 0, 1.5f, -30, -30},
                                       ProfileKindFalling));
    TProfileCurve curve;
    LoadProfileCurve(name, curve);
    TOrnamentPointValues v;
    v.Shape = 30, v.Size = 5, v.FileName = Str255(name);
    const TReliefFileContents before = Work();
    Host().ScriptWait(150);
    Host().ScriptText("45 25");
    Host().ScriptWait(40);
    ClickAt(30, 20);
    ClickAt(30, 20, host::MouseButton::Right);
    PlaceOrnamentPoints(v);
    Host().ClearScript();
    TFeatureORNPKT want;
    want.Size = 5, want.Shape = 30, want.Logic = kLogicAdd, want.FileName = Str255("ORN1.PLI");
    EXPECT_EQ(ParseFeatureORNPKT(Line(1)), want);
    EXPECT_EQ(Line(2), "");

    const std::vector<TVectorRecord> motif = BuildOrnamentMotif(7, 45, 25, 5, 5);
    auto check = [&](const TReliefFileContents& from, const TReliefFileContents& to) {
        const TReliefHeader& h = to.Header;
        int on = 0;
        for (size_t r = 0; r < to.Rows.size(); ++r)
            for (size_t c = 0; c < to.Rows[r].size(); ++c) {
                const double x = h.OriginX + c * h.PitchX;
                const double y = h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY;
                const double d = SegmentDistance(motif, x, y);
                const double rise = (to.Rows[r][c] - from.Rows[r][c]) * h.ZStep;
                if (d > 1.5 + 0.3) {
                    EXPECT_EQ(rise, 0) << x << "," << y;
                    continue;
                }
                if (d > 1.3) continue;
                double lo = 1e9, hi = -1e9;
                for (double e : {-0.15, 0.0, 0.15}) {
                    const double z = ProfileHeightAt(curve, float(std::max(0.0, d + e)));
                    lo = std::min(lo, z), hi = std::max(hi, z);
                }
                EXPECT_GE(rise, lo - 0.02) << x << "," << y;
                EXPECT_LE(rise, hi + 0.02) << x << "," << y;
                ++on;
            }
        return on;
    };
    EXPECT_GT(check(before, Work()), 100);
    Rebuild();
    TReliefFileContents cleared = before;
    for (auto& row : cleared.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    EXPECT_GT(check(cleared, Work()), 100);
}

// A motif whose stored profile is gone is said and stamps nothing: the rebuild leaves the relief
// at 0 rather than sweeping whatever profile ran last.
TEST_F(OrnamentPointSession, AMotifWhoseProfileIsGoneStampsNothing) {
    const std::string name = ProjectFolderPath().str() + "ORN2.PLI";
    ASSERT_TRUE(WriteParametricProfile(name, TProfileChooserParams{1, 0, 1.5f, -30, -30},
                                       ProfileKindFalling));
    TProfileCurve curve;
    ASSERT_TRUE(LoadOrnamentPointProfile(30, Str255(name), curve)); // now the running profile
    TOrnamentPointValues v;
    v.Shape = 30, v.Size = 5, v.FileName = Str255("GONE.PLI");
    ASSERT_EQ(StoreOrnamentPointObject(40, 25, v, false), 1);
    Messages.LastBoxText.clear();
    for (int k = 0; k < 3; ++k) {
        Host().ScriptWait(150);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    Rebuild();
    Host().ClearScript();
    EXPECT_FALSE(Messages.LastBoxText.empty());
    for (const auto& row : Work().Rows)
        for (int16_t h : row) ASSERT_EQ(h, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
