// The ellipse and the hammer blows as relief objects, run headless over the dome relief: the
// ellipse made by command 1727 and by its dialog with typed values, its anchor written into a
// fresh selection whatever the selection held, re-edited in place and rebuilt as the ellipsoid
// cap; the hammer made by command 1814 inside its contour only, re-edited to the band around
// the contour and rebuilt there from its stored values.
#include "tests/relief/ReliefObjectSession.h"

#include "kernel/GeneratorRandom.h"
#include "platform/LanguageWords.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/Ellipse.h"
#include "relief/generators/Hammer.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/Selection.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

std::vector<TVectorRecord> Records(const std::string& bytes) {
    std::vector<TVectorRecord> v(bytes.size() / 13);
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 13);
    return v;
}

// The relief point (column, row from the top) in mm.
void Place(const TReliefHeader& h, size_t topRow, size_t column, double& x, double& y) {
    x = h.OriginX + column * h.PitchX;
    y = h.OriginY + (h.Rows - 1 - double(topRow)) * h.PitchY;
}

class ObjectSession : public ReliefObjectSession {
  protected:
    void SetUp() override {
        ReliefObjectSession::SetUp();
        GeneratorRandomState.InjectedSeed = 77;
    }
    void TearDown() override {
        GeneratorRandomState.InjectedSeed.reset();
        ReliefObjectSession::TearDown();
    }
};

// The dome cap of height h on radius r about (cx, cy), in mm; -1 outside its base circle.
double Cap(double x, double y, double cx, double cy, double h, double r) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    if (d2 >= r * r) return -1;
    const double z = std::sqrt(r * r - d2) - (r - h);
    return z > 0 ? z : -1;
}

TEST_F(ObjectSession, TheEllipseIsMadeReEditedInPlaceAndRebuilt) {
    // Whatever the selection held before (here another object's path) is not where the anchor
    // goes: the new object is numbered afresh and its anchor is two records.
    WriteFile(
        kVekAR1,
        RecordBytes(
            {{OpMove, 1, 1, -1005}, {OpLine, 5, 1, 0}, {OpLine, 5, 5, 0}, {OpLine, 1, 1, 0}}));
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    GrabMenu(menu);
    Menu(2);
    Type({"2"}); // shown height 2: a dome
    Menu(9);
    Run(1727);
    const std::vector<TVectorRecord> anchor = Records(ObjectLayer());
    ASSERT_EQ(anchor.size(), 2u);
    EXPECT_EQ(anchor[0].Op, OpMove);
    EXPECT_EQ(+anchor[0].Z, -1001.0f);
    EXPECT_EQ(anchor[1].Op, OpLine);
    for (const TVectorRecord& r : anchor) {
        EXPECT_EQ(+r.X, 50.0f);
        EXPECT_EQ(+r.Y, 25.0f);
    }
    TFeatureELLIPS made = ParseFeatureELLIPS(Line(1));
    EXPECT_EQ(made.Depth, -2.0f);
    EXPECT_EQ(made.RadiusX, 10.0f);
    EXPECT_EQ(made.RadiusY, 10.0f);
    EXPECT_EQ(made.Logic, 4);
    // Added onto the dome: the cap of height 2 inside its base circle of radius 6.
    const TReliefFileContents after = Work();
    int32_t raised = 0;
    for (size_t r = 0; r < after.Rows.size(); ++r)
        for (size_t c = 0; c < after.Rows[r].size(); ++c) {
            double x, y;
            Place(after.Header, r, c, x, y);
            const double z = Cap(x, y, 50, 25, 2, 10);
            const int32_t added = after.Rows[r][c] - before.Rows[r][c];
            if (z < 0) {
                EXPECT_EQ(added, 0) << x << "," << y;
                continue;
            }
            EXPECT_NEAR(added * 0.01, z, 0.01) << x << "," << y;
            ++raised;
        }
    EXPECT_GT(raised, 400); // about pi 6² / 0.25

    // Re-edited: COPY stored, the anchor replaced in place, the relief as it was.
    const std::string relief = ReadFile(kWorkReliefFile);
    SelectObject();
    Menu(7);
    Menu(3); // COPY
    Menu(9);
    EditEllipseEntry(0);
    Host().ClearScript();
    made = ParseFeatureELLIPS(Line(1));
    EXPECT_EQ(made.Logic, 0);
    EXPECT_EQ(made.Depth, -2.0f);
    EXPECT_EQ(ObjectLayer(), RecordBytes(anchor));
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);

    // Rebuilt on a relief of height 0: the cap alone.
    Rebuild();
    const TReliefFileContents rebuilt = Work();
    for (size_t r = 0; r < rebuilt.Rows.size(); ++r)
        for (size_t c = 0; c < rebuilt.Rows[r].size(); ++c) {
            double x, y;
            Place(rebuilt.Header, r, c, x, y);
            const double z = Cap(x, y, 50, 25, 2, 10);
            EXPECT_NEAR(rebuilt.Rows[r][c] * 0.01, std::max(z, 0.0), 0.01) << x << "," << y;
        }
    Picture("tests/relief/data/EllipseRelief.png");
    MenuPicture(menu, "tests/relief/data/EllipseMenu.png");
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

// The centre typed, then picked again and typed into at once: the second input starts with the
// bar's cursor where the first left it (past the end of an empty line). Every key of both arrives
// and the typed point is taken; the object is made and its line journaled.
TEST_F(ObjectSession, TheCentreTypedTwiceTakesEveryKeyOfTheSecondPoint) {
    Menu(1); // centre
    Type({"72 48"});
    Host().ScriptWait(100);
    ScriptIconMenuClick(1); // centre again, typed into at once
    Host().ScriptText("7 30");
    Host().ScriptKey(Key(host::VkReturn, 28));
    Menu(9); // OK
    Program.CurrentCommand = 1727;
    Run(1727);
    const std::vector<TVectorRecord> anchor = Records(ObjectLayer());
    ASSERT_EQ(anchor.size(), 2u);
    for (const TVectorRecord& r : anchor) {
        EXPECT_EQ(+r.X, 7.0f);
        EXPECT_EQ(+r.Y, 30.0f);
    }
    const std::string journal = ReadFile("MENUREC.TXT");
    EXPECT_NE(journal.find("#0000 : " + LanguageWord(kWordFinished).str() + " ELLIPS #1\r\n"),
              std::string::npos)
        << journal;
}

TEST_F(ObjectSession, AnEllipseTooHighForItsRadiiIsCutAtOk) {
    TVectorRecord centre{OpLine, 40, 20, 0};
    Menu(9);
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkReturn, 28)); // the message that the height is cut
    RunEllipseDialog(centre, 4, 0, -12, 10, 8);
    Host().ClearScript();
    const TFeatureELLIPS made = ParseFeatureELLIPS(Line(1));
    EXPECT_NEAR(made.Depth, -7.999f, 1e-4);
    // The preview shows the cap alone on a cleared relief; a cancelled create then writes
    // nothing and puts the relief back.
    const std::string layer = ObjectLayer(), relief = ReadFile(kWorkReliefFile);
    std::string during;
    Menu(8);
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    Host().ScriptWait(150);
    ScriptClick(20, 20, host::MouseButton::Right);
    RunEllipseDialog(centre, 4, 0, -1, 10, 8);
    Host().ClearScript();
    EXPECT_EQ(ObjectLayer(), layer);
    EXPECT_EQ(Line(2), "");
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    // Half-axes 10 and 8, height 1: the base ellipse of half-axes sqrt(15) / 0.8 and sqrt(15).
    const TReliefFileContents shown = ReadRelief(during);
    int32_t raised = 0;
    for (size_t r = 0; r < shown.Rows.size(); ++r)
        for (size_t c = 0; c < shown.Rows[r].size(); ++c) {
            double x, y;
            Place(shown.Header, r, c, x, y);
            const double u = (x - 40) * 0.8, v = y - 20, d2 = u * u + v * v;
            const double z = d2 < 64 ? std::sqrt(64 - d2) - 7 : 0;
            EXPECT_NEAR(shown.Rows[r][c] * 0.01, std::max(z, 0.0), 0.01) << x << "," << y;
            raised += shown.Rows[r][c] > 0;
        }
    EXPECT_GT(raised, 200); // about pi x 4.84 x 3.87 / 0.25
}

std::vector<TVectorRecord> HammerSquare() {
    return {{OpMove, 35, 15, 0},
            {OpLine, 65, 15, 0},
            {OpLine, 65, 35, 0},
            {OpLine, 35, 35, 0},
            {OpLine, 35, 15, 0}};
}

bool InSquare(double x, double y, double margin) {
    return x > 35 + margin && x < 65 - margin && y > 15 + margin && y < 35 - margin;
}

TEST_F(ObjectSession, TheHammerIsMadeInsideReEditedToTheBandAndRebuilt) {
    WriteFile(kVekArZw, RecordBytes(HammerSquare()));
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    GrabMenu(menu);
    std::string during;
    Menu(13); // the preview: the blows alone on a cleared relief
    Host().ScriptCall([&] { during = ReadFile(kWorkReliefFile); });
    Menu(14);
    Run(1814);
    const TReliefFileContents preview = ReadRelief(during);
    int32_t previewed = 0;
    for (size_t r = 0; r < preview.Rows.size(); ++r)
        for (size_t c = 0; c < preview.Rows[r].size(); ++c) {
            double x, y;
            Place(preview.Header, r, c, x, y);
            const int16_t v = preview.Rows[r][c];
            if (!InSquare(x, y, -0.6)) EXPECT_EQ(v, 0) << x << "," << y;
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 100);
            previewed += v > 0;
        }
    EXPECT_GT(previewed, 1500);
    TFeatureHAMMER made = ParseFeatureHAMMER(Line(1));
    EXPECT_EQ(made, TFeatureHAMMER{});
    const std::vector<TVectorRecord> layer = Records(ObjectLayer());
    ASSERT_EQ(layer.size(), 5u);
    EXPECT_EQ(+layer[0].Z, -1001.0f);
    // Blows of up to level 1 added inside the square, nothing outside it.
    const TReliefFileContents after = Work();
    int32_t raised = 0;
    for (size_t r = 0; r < after.Rows.size(); ++r)
        for (size_t c = 0; c < after.Rows[r].size(); ++c) {
            double x, y;
            Place(after.Header, r, c, x, y);
            const int32_t added = after.Rows[r][c] - before.Rows[r][c];
            if (!InSquare(x, y, -0.6)) EXPECT_EQ(added, 0) << x << "," << y;
            EXPECT_GE(added, 0);
            EXPECT_LE(added, 100);
            raised += InSquare(x, y, 0.6) && added > 0;
        }
    EXPECT_GT(raised, 1500);

    // Re-edited to the band around the contour with random number 3 typed; rebuilt: the square's
    // inside 0, the band hammered, and again the same bytes without the cache.
    SelectObject();
    Menu(5);
    Type({"3"});
    Menu(11);
    Menu(14);
    EditHammerObject(0);
    Host().ClearScript();
    made = ParseFeatureHAMMER(Line(1));
    EXPECT_EQ(made.Int1, 3);
    EXPECT_EQ(made.Int2, 1);
    Rebuild();
    const TReliefFileContents rebuilt = Work();
    int32_t band = 0;
    for (size_t r = 0; r < rebuilt.Rows.size(); ++r)
        for (size_t c = 0; c < rebuilt.Rows[r].size(); ++c) {
            double x, y;
            Place(rebuilt.Header, r, c, x, y);
            if (InSquare(x, y, 0.6)) EXPECT_EQ(rebuilt.Rows[r][c], 0) << x << "," << y;
            band += !InSquare(x, y, -0.6) && rebuilt.Rows[r][c] > 0;
        }
    EXPECT_GT(band, 2000);
    Picture("tests/relief/data/HammerRelief.png");
    MenuPicture(menu, "tests/relief/data/HammerMenu.png");
    const std::string once = ReadFile(kWorkReliefFile);
    std::filesystem::remove(
        Path(ReliefObjectCacheName(1).substr(ReliefObjectCacheName(1).find_last_of("\\/") + 1)));
    GeneratorRandomState.InjectedSeed = 78; // a stored number does not ask the clock
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
