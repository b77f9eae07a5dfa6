// The pattern along a line as a relief object, run headless over the dome relief: made from the
// pattern menu's entry with domes twice the size every 20 mm (the relief keeps the higher height,
// the domes only near their positions), re-edited (the line changes, the relief does not),
// rebuilt alone on a cleared relief, where each dome stands at its position as high as its
// size, and again from its cache; a motif takes its profile from the project folder and a
// profile element without its profile, like relief copies without their file, is refused.
#include "tests/relief/ReliefCommandFixture.h"

#include "platform/HMessages.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/PatternAlongLine.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The pattern menu's entry and the entries of the generator's menu.
constexpr int kPatternLineEntry = 6;
constexpr int kSpacingEntry = 4, kTurnEntry = 6, kSizesEntry = 7, kOkEntry = 13;

class PatternLineSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1; // the whole clipboard is the selection
        RebuildOnlyOnRequest();
    }
    static TFeatureMUSTLI Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return ParseFeatureMUSTLI(line.view());
    }
    // Domes of radius r at x = 30, 50, 70 on y = 25: points farther than r (and a pitch) from
    // every centre keep their height, none is lower than before. Returns how many rose.
    static int CheckDomes(const TReliefFileContents& before, const TReliefFileContents& after,
                          double r) {
        int changed = 0;
        const double reach = r + after.Header.PitchX;
        ForEachReliefPoint(after, [&](size_t row, size_t c, double x, double y) {
            const int rise = after.Rows[row][c] - before.Rows[row][c];
            EXPECT_GE(rise, 0) << x << "," << y;
            double nearest = 1e9;
            for (double cx : {30.0, 50.0, 70.0})
                nearest = std::min(nearest, std::hypot(x - cx, y - 25));
            if (nearest > reach) EXPECT_EQ(rise, 0) << x << "," << y;
            changed += rise > 0;
        });
        return changed;
    }
    bool wrote_ = false;
};

TEST_F(PatternLineSession, MadeReEditedAndRebuilt) {
    WriteFile(kVekArZw,
              RecordBytes({TVectorRecord{OpMove, 30, 25, 0}, TVectorRecord{OpLine, 70, 25, 0}}));
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    Menu(kPatternLineEntry);
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(kSpacingEntry);
    Type({"20"});
    Menu(kSizesEntry);
    Type({"2", "2", "1"});
    Menu(kOkEntry);
    Run(1736);

    TFeatureMUSTLI want;
    want.Number1 = 20;
    want.Number2 = 2, want.Number3 = 2;
    EXPECT_EQ(Line(1), want);
    // Domes of size 2 at both ends and in the middle of the line.
    EXPECT_GT(CheckDomes(before, Work(), 2), 10);
    const std::string layer = ObjectLayer();
    ASSERT_EQ(layer.size(), 2 * 13u);

    // Re-edited: turned with the line; the line changes, the relief does not.
    const std::string made = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(kTurnEntry);
    Menu(kOkEntry);
    EditPatternAlongLineObject(0);
    Host().ClearScript();
    want.Rotate = 'J';
    EXPECT_EQ(Line(1), want);
    EXPECT_EQ(ReadFile(kWorkReliefFile), made);

    // Rebuilt on a cleared relief: the domes alone, each as high as its size at its centre.
    Rebuild();
    TReliefFileContents cleared = before;
    for (auto& row : cleared.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    const TReliefFileContents alone = Work();
    EXPECT_GT(CheckDomes(cleared, alone, 2), 100);
    const TReliefHeader& h = alone.Header;
    const auto at = [&](double x, double y) {
        const size_t c = size_t(std::lround((x - h.OriginX) / h.PitchX));
        const size_t r = size_t(std::lround(h.Rows - 1 - (y - h.OriginY) / h.PitchY));
        return alone.Rows[r][c] * h.ZStep;
    };
    for (double cx : {30.0, 50.0, 70.0}) {
        EXPECT_NEAR(at(cx, 25), 2, 0.01) << cx;
        // Half the radius out: the sphere's height there.
        EXPECT_NEAR(at(cx + 1, 25), std::sqrt(3.0), 0.02) << cx;
    }
    const std::string once = ReadFile(kWorkReliefFile);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);

    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/PatternLineRelief.png"))
        wrote_ = true;
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/PatternLineMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

// A motif swept with a profile of the project folder: the line keeps the profile's bare name, the
// rebuild finds it there and sweeps the strokes along the line; a re-edit keeps it, and once the
// profile is gone OK is refused.
TEST_F(PatternLineSession, AMotifTakesItsProfileFromTheProjectFolder) {
    // A falling profile 0.5 mm wide and high, as point records.
    const TH2RRecord points[] = {{OpMove, 0, 0.5f}, {OpLine, 0.5f, 0}};
    WriteFile("PROJECT/LINE0001.PLI",
              std::string(reinterpret_cast<const char*>(points), sizeof points));
    WriteFile(kVekArZw,
              RecordBytes({TVectorRecord{OpMove, 30, 25, 0}, TVectorRecord{OpLine, 70, 25, 0}}));
    Menu(kPatternLineEntry);
    Menu(kOkEntry);
    Run(1736);
    // The object becomes horizontal strokes of half-length 2 every 20 mm, turned with the line.
    TFeatureMUSTLI p = Line(1);
    p.Int1 = 24;
    p.FileName = "LINE0001.PLI";
    p.Number1 = 20, p.Number2 = 2;
    p.Rotate = 'J';
    Str255 section;
    ReadFeatureSection(1, section);
    SetFeatureLine(section, "MUSTLI", FormatFeatureMUSTLI(p));
    WriteFeatureSection(1, section);
    // The raster kept of the domes is no longer the object's.
    const std::string cache = ReliefObjectCacheName(1);
    std::filesystem::remove(Path(cache.substr(cache.find_last_of("\\/") + 1)));

    Rebuild();
    const TReliefFileContents alone = Work();
    int raised = 0;
    ForEachReliefPoint(alone, [&](size_t row, size_t c, double x, double y) {
        double toStroke = 1e9;
        for (double cx : {30.0, 50.0, 70.0})
            toStroke = std::min(toStroke, std::hypot(x - std::clamp(x, cx - 2, cx + 2), y - 25));
        const double z = alone.Rows[row][c] * alone.Header.ZStep;
        // The profile's height at the distance from the stroke, nothing beyond its width (the
        // sweep takes the height a tenth of a pitch away: 0.05 mm on this slope of 1).
        EXPECT_NEAR(z, std::max(0.0, 0.5 - toStroke), 0.06) << x << "," << y;
        raised += z > 0;
    });
    EXPECT_GT(raised, 30);

    // Re-edited and confirmed: the bare name stays; the box above the menu shows the profile.
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    host::Framebuffer menu;
    Host().ScriptWait(300);
    Host().ScriptCall([&] {
        menu = Host().Fb();
        BlankInfoBoxCaption(menu);
    });
    Menu(kOkEntry);
    EditPatternAlongLineObject(0);
    Host().ClearScript();
    EXPECT_EQ(Line(1), p);
    ASSERT_GT(menu.width, 0);
    const bool wrote = !MatchReferencePicture(menu, "tests/relief/data/PatternLineProfileMenu.png");
    // Without the profile, OK is refused and the object stays as it was.
    std::filesystem::remove(Path("PROJECT/LINE0001.PLI"));
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(kTurnEntry);
    Menu(kOkEntry);
    Host().ScriptWait(300);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    Host().ScriptWait(300);
    ScriptClick(20, 20, host::MouseButton::Right); // the menu cancelled
    EditPatternAlongLineObject(0);
    Host().ClearScript();
    EXPECT_NE(Messages.LastBoxText.find(GetText(2693, -39).str()), std::string::npos);
    EXPECT_EQ(Line(1), p);
    if (wrote) GTEST_SKIP() << "wrote the reference";
}

// Relief copies without a relief file: OK is refused with the message and the menu stays, so
// nothing is made until the menu is left.
TEST_F(PatternLineSession, ElementsWithoutTheirFileAreRefused) {
    WriteFile(kVekArZw,
              RecordBytes({TVectorRecord{OpMove, 30, 25, 0}, TVectorRecord{OpLine, 70, 25, 0}}));
    const std::string before = ReadFile(kWorkReliefFile);
    Menu(kPatternLineEntry);
    Menu(1); // relief copies
    Menu(kOkEntry);
    Host().ScriptWait(300);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message
    Host().ScriptWait(300);
    ScriptClick(20, 20, host::MouseButton::Right); // the menu cancelled
    Run(1736);
    EXPECT_NE(Messages.LastBoxText.find(GetText(3464, -39).str()), std::string::npos);
    EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    EXPECT_TRUE(ObjectLayer().empty());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
