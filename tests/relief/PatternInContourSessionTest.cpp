// The pattern in contour as a relief object, run headless over the dome relief: made from the
// pattern menu's entry with an element chosen in the element chooser and a spacing typed in,
// nothing changed outside the contour; re-edited (the line changes, the relief does not); rebuilt
// alone on a cleared relief, where the elements stand inside the contour at their grid places and
// nothing lies outside it.
#include "tests/relief/ReliefCommandFixture.h"

#include "platform/HIconMenu.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/PatternInContour.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cmath>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kX0 = 30, kY0 = 15, kX1 = 70, kY1 = 35;

class PatternInContourSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1; // the whole clipboard is the selection
        RebuildOnlyOnRequest();
    }
    static TFeatureMUSTFL Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return ParseFeatureMUSTFL(line.view());
    }
    static bool Outside(double x, double y, double margin) {
        return x < kX0 - margin || x > kX1 + margin || y < kY0 - margin || y > kY1 + margin;
    }
    // Every point of the relief with its place: f(x, y, row, column).
    static void EachPoint(const TReliefFileContents& w,
                          const std::function<void(double, double, size_t, size_t)>& f) {
        const TReliefHeader& h = w.Header;
        for (size_t r = 0; r < w.Rows.size(); ++r)
            for (size_t c = 0; c < w.Rows[r].size(); ++c)
                f(h.OriginX + c * h.PitchX, h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY, r, c);
    }
    bool wrote_ = false;
};

TEST_F(PatternInContourSession, MadeWithAChosenElementReEditedAndRebuilt) {
    WriteFile(kVekArZw,
              RecordBytes({TVectorRecord{OpMove, kX0, kY0, 0}, TVectorRecord{OpLine, kX1, kY0, 0},
                           TVectorRecord{OpLine, kX1, kY1, 0}, TVectorRecord{OpLine, kX0, kY1, 0},
                           TVectorRecord{OpLine, kX0, kY0, 0}}));
    const TReliefFileContents before = Work();
    host::Framebuffer menu, chooser;
    Menu(3); // the pattern menu's "Muster in Kontur"
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(2);                                              // the element chooser
    for (int i = 1; i < kPatternFirstRound; ++i) Menu(1); // on to the first round element
    Host().ScriptWait(300);
    Host().ScriptCall([&] { chooser = Host().Fb(); });
    Menu(3); // take it
    Menu(4); // spacing X
    Type({"8"});
    Menu(12); // OK
    Run(1736);

    TFeatureMUSTFL want;
    want.Int1 = kPatternFirstRound, want.SpacingX = 8;
    EXPECT_EQ(Line(1), want);
    // Nothing changes outside the contour.
    const TReliefFileContents made = Work();
    const TReliefHeader& h = made.Header;
    int changed = 0;
    EachPoint(made, [&](double x, double y, size_t r, size_t c) {
        const bool differs = made.Rows[r][c] != before.Rows[r][c];
        if (Outside(x, y, h.PitchX)) EXPECT_FALSE(differs) << x << "," << y;
        changed += differs;
    });
    EXPECT_GT(changed, 0);

    // Re-edited: a row pitch of 6; the line changes, the relief does not.
    const std::string bytes = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(5);
    Type({"6"});
    Menu(12);
    EditPatternInContourObject(0);
    Host().ClearScript();
    want.SpacingY = 6;
    EXPECT_EQ(Line(1), want);
    EXPECT_EQ(ReadFile(kWorkReliefFile), bytes);

    // Rebuilt on a cleared relief: domes of radius 1 at the grid's places inside, nothing else.
    Rebuild();
    const TReliefFileContents rebuilt = Work();
    TPatternGridSettings g;
    g.Shape = want.Int1, g.SpacingX = 8, g.SpacingY = 6;
    std::vector<TVectorRecord> positions;
    ASSERT_EQ(
        BuildPatternGrid(positions, TExtentsPairH2R{{OpMove, kX0, kY0}, {OpLine, kX1, kY1}}, g),
        TPatternGridError::None);
    int domes = 0;
    EachPoint(rebuilt, [&](double x, double y, size_t r, size_t c) {
        const int16_t v = rebuilt.Rows[r][c];
        double best = 1e9;
        for (const TVectorRecord& p : positions)
            best = std::min(best, std::hypot(p.X - x, p.Y - y));
        if (Outside(x, y, h.PitchX) || best > 1 + h.PitchX) {
            EXPECT_EQ(v, 0) << x << "," << y;
        } else if (!Outside(x, y, -h.PitchX) && best < 0.1) {
            ++domes;
            EXPECT_NEAR(v * h.ZStep, 1, 0.05) << x << "," << y;
        }
    });
    EXPECT_GE(domes, 12); // rows at 32, 26 and 20 (and 14 clipped), columns 34 .. 66

    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/PatternInContourRelief.png"))
        wrote_ = true;
    ASSERT_GT(menu.width, 0);
    ASSERT_GT(chooser.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/PatternInContourMenu.png")) wrote_ = true;
    if (!MatchReferencePicture(chooser, "tests/relief/data/PatternInContourChooser.png"))
        wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(PatternInContourSession, AProfileElementTakesItsProfileFromItsFile) {
    // Domes from a profile that falls from 2 mm on the centre to 0 at 2 mm, 10 mm apart.
    WriteFile("DOME.TMP",
              RecordBytes({TVectorRecord{OpMove, 0, 2, 0}, TVectorRecord{OpLine, 1, 1.5f, 0},
                           TVectorRecord{OpLine, 2, 0, 0}}));
    WriteFile(kVekAR1,
              RecordBytes({TVectorRecord{OpMove, kX0, kY0, 0}, TVectorRecord{OpLine, kX1, kY0, 0},
                           TVectorRecord{OpLine, kX1, kY1, 0}, TVectorRecord{OpLine, kX0, kY1, 0},
                           TVectorRecord{OpLine, kX0, kY0, 0}}));
    ASSERT_TRUE(ClearWorkRelief());
    TPatternInContourSettings s;
    s.Grid.Shape = kPatternProfileDome;
    TNoProgress none;
    RasterizePatternInContour(Path("DOME.TMP").string(), s, kLogicAdd, none);
    std::vector<TVectorRecord> positions;
    ASSERT_EQ(BuildPatternGrid(positions, TExtentsPairH2R{{OpMove, kX0, kY0}, {OpLine, kX1, kY1}},
                               s.Grid),
              TPatternGridError::None);
    const TReliefFileContents work = Work();
    const TReliefHeader& h = work.Header;
    int tops = 0;
    EachPoint(work, [&](double x, double y, size_t r, size_t c) {
        double best = 1e9;
        for (const TVectorRecord& p : positions)
            best = std::min(best, std::hypot(p.X - x, p.Y - y));
        const double z = work.Rows[r][c] * h.ZStep;
        if (Outside(x, y, h.PitchX) || best > 2 + h.PitchX) {
            EXPECT_EQ(z, 0) << x << "," << y;
        } else if (best < 0.1) {
            ++tops;
            EXPECT_NEAR(z, 2, 0.03) << x << "," << y;
        } else if (std::fabs(best - 1) < 0.05 && !Outside(x, y, -h.PitchX)) {
            EXPECT_NEAR(z, 1.5, 0.1) << x << "," << y;
        }
    });
    EXPECT_EQ(tops, 8); // rows at 30 and 20, columns at 35 .. 65
}

TEST_F(PatternInContourSession, OkWithoutTheElementsProfileKeepsTheMenuOpen) {
    WriteFile(
        kVekArZw,
        RecordBytes({TVectorRecord{OpMove, kX0, kY0, 0}, TVectorRecord{OpLine, kX1, kY0, 0},
                     TVectorRecord{OpLine, kX1, kY1, 0}, TVectorRecord{OpLine, kX0, kY0, 0}}));
    const std::string relief = ReadFile(kWorkReliefFile);
    int entries = 0;
    std::string texts;
    Menu(3);  // the pattern menu's "Muster in Kontur": element 1, a course, needs a profile
    Menu(12); // OK: refused
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message box
    Host().ScriptWait(200);
    Host().ScriptCall([&] {
        entries = OpenIconMenuEntries();
        texts = OpenIconMenuTexts();
    });
    Menu(1);  // relief copies: again no file
    Menu(11); // preview: refused too
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(200);
    ScriptClick(20, 20, host::MouseButton::Right); // cancel
    Run(1736);
    EXPECT_EQ(entries, 12);
    EXPECT_NE(texts.find("Create object"), std::string::npos) << texts;
    EXPECT_TRUE(ObjectLayer().empty());
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
