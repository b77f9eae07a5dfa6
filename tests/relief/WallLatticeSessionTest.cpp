// The wall and the lattice as relief objects, run headless over the dome relief: each made from
// its pattern menu entry on a square of the clipboard with the profile the dialog makes, the
// relief changed inside the square only (the wall cut in, the lattice added); re-edited (the
// line changes, the relief does not); rebuilt alone on a cleared relief.
#include "tests/relief/ReliefCommandFixture.h"

#include "platform/FileUtils.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/WallLattice.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class WallLatticeSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1; // the whole clipboard is the selection
        RebuildOnlyOnRequest();
    }
    static std::string Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return line.str();
    }
    // The square (30, 15) .. (50, 35) on the clipboard.
    void SquareOnClipboard() {
        WriteFile(kVekArZw, RecordBytes({{OpMove, 30, 15, 0},
                                         {OpLine, 50, 15, 0},
                                         {OpLine, 50, 35, 0},
                                         {OpLine, 30, 35, 0},
                                         {OpLine, 30, 15, 0}}));
    }
    // The change of every relief point from before to after: none outside the square (a point's
    // pitch beside its edge may be touched), only in the sign given inside; the count of points
    // changed.
    static int CheckInSquare(const TReliefFileContents& before, const TReliefFileContents& after,
                             int sign) {
        const TReliefHeader& h = after.Header;
        int changed = 0;
        for (size_t r = 0; r < after.Rows.size(); ++r)
            for (size_t c = 0; c < after.Rows[r].size(); ++c) {
                const double x = h.OriginX + c * h.PitchX;
                const double y = h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY;
                const int change = after.Rows[r][c] - before.Rows[r][c];
                const bool outside = x < 29.5 || x > 50.5 || y < 14.5 || y > 35.5;
                if (outside) {
                    EXPECT_EQ(change, 0) << x << "," << y;
                } else if (change != 0) {
                    ++changed;
                    EXPECT_EQ(change > 0 ? 1 : -1, sign) << x << "," << y;
                }
            }
        return changed;
    }
    void ReEdit(int entry, int ok, void (*edit)(uint8_t)) {
        WriteFile(kVekAR1, ObjectLayer());
        Drawing.MarkActive = 1;
        Menu(entry);
        Menu(ok);
        edit(0);
        Host().ClearScript();
    }
    TReliefFileContents Cleared(const TReliefFileContents& r) {
        TReliefFileContents z = r;
        for (auto& row : z.Rows) std::fill(row.begin(), row.end(), int16_t(0));
        return z;
    }
    // The pattern menu's entry made with the dialog's values, its menu grabbed as it first shows.
    void CreateFromPatternMenu(int entry, host::Framebuffer& menu) {
        Menu(entry);
        Host().ScriptWait(300);
        Host().ScriptCall([&] {
            menu = Host().Fb();
            BlankInfoBoxCaption(menu); // the profile's name holds the test's folder
        });
        Menu(7); // OK
        Run(1736);
    }
    bool wrote_ = false;
};

TEST_F(WallLatticeSession, AWallIsCutIntoItsContourReEditedAndRebuilt) {
    SquareOnClipboard();
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    CreateFromPatternMenu(2, menu); // the wall

    std::vector<TVectorRecord> layer(ObjectLayer().size() / 13);
    ASSERT_EQ(layer.size(), 5u);
    std::memcpy(layer.data(), ObjectLayer().data(), layer.size() * 13);
    EXPECT_EQ(ReliefObjectNumber(layer[0]), 1);
    TFeatureRMAUER made = ParseFeatureRMAUER(Line(1));
    EXPECT_EQ(made.Value1, 5.0f);
    EXPECT_EQ(made.Value2, 2.0f);
    EXPECT_EQ(made.Value3, 0.0f);
    EXPECT_EQ(made.Logic, kLogicSub);
    EXPECT_EQ(made.RoundEnds, 0);
    EXPECT_FALSE(made.Profile.Empty());
    EXPECT_GT(CheckInSquare(before, Work(), -1), 200);

    // Re-edited to round ends: the line changes, the relief does not.
    const std::string relief = ReadFile(kWorkReliefFile);
    ReEdit(3, 7, EditWallObject);
    made.RoundEnds = 1;
    EXPECT_EQ(ParseFeatureRMAUER(Line(1)), made);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);

    // Rebuilt on a cleared relief: the joints cut into 0 inside the square alone.
    Rebuild();
    EXPECT_GT(CheckInSquare(Cleared(before), Work(), -1), 200);
    // A line that names the work folder's standard profile takes the wall's built-in one.
    made.Profile = Str255(kStandardProfileFile);
    WriteFeatureSection(1, Str255("RMAUER " + FormatFeatureRMAUER(made)));
    DeleteFileIfExists(MakeFeatureReliefName(1).view());
    Rebuild();
    EXPECT_GT(CheckInSquare(Cleared(before), Work(), -1), 200);
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/WallRelief.png")) wrote_ = true;
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/WallMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

TEST_F(WallLatticeSession, ALatticeIsAddedInItsContourReEditedAndRebuilt) {
    SquareOnClipboard();
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    CreateFromPatternMenu(1, menu); // the lattice

    TFeatureGITTER made = ParseFeatureGITTER(Line(1));
    EXPECT_EQ(made.Value1, 5.0f);
    EXPECT_EQ(made.Value3, 2.0f);
    EXPECT_EQ(made.Value4, 2.0f);
    EXPECT_EQ(made.BaseHeight, 2.0f);
    EXPECT_EQ(made.Logic, kLogicAdd);
    EXPECT_GT(CheckInSquare(before, Work(), 1), 200);

    const std::string relief = ReadFile(kWorkReliefFile);
    ReEdit(3, 7, EditLatticeObject);
    made.RoundEnds = 1;
    EXPECT_EQ(ParseFeatureGITTER(Line(1)), made);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    // Re-edited in the pattern dialog: spacing 4 at 30 degrees, lift and bar width 1.
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(1);
    Host().ScriptWait(300);
    for (const char* v : {"4", "30", "1", "1"}) {
        Host().ScriptText(v);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(20);
    }
    Host().ScriptKey(Key(host::VkF1, 59));
    Menu(7);
    EditLatticeObject(0);
    Host().ClearScript();
    made.Value1 = 4, made.Value2 = 30, made.Value3 = 1, made.Value4 = 1;
    EXPECT_EQ(ParseFeatureGITTER(Line(1)), made);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);

    Rebuild();
    EXPECT_GT(CheckInSquare(Cleared(before), Work(), 1), 200);
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/LatticeRelief.png")) wrote_ = true;
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/LatticeMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
