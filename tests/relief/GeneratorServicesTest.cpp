// What the generator dialogs share: numbered markers that give the screen back, fresh profile
// names in the "PROJECT" folder, temporary profiles deleted only there, the clearing steps held
// to the relief's pitch, the distance between two picks and the info panel at the foot of the
// side panel.
#include "tests/relief/ReliefViewFixture.h"
#include "tests/support/Reference.h"

#include "construct/Measure.h"
#include "kernel/ProfileFiles.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_window.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorServices.h"
#include "state/ProgramState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Fixture for these tests, set on top of the relief view. It gives the view a fixed graphic area,
// creates the folder for profile files and swaps one shared hook for the time of a test. The
// Script helpers only queue input, so a test queues its mouse moves and clicks first and then
// calls the function that waits for them.
class GeneratorServices : public ReliefView {
  protected:
    void SetUp() override {
        ReliefView::SetUp();
        ScreenLayout.GraphicArea = TAreaRecord{0, 100, 100, 900, 500};
        // Several tests write straight into this folder. The call does no harm if it is already
        // there.
        std::filesystem::create_directories(Path("PROJECT"));
        // SharedDialogs outlives the single test, so the hook is kept here and put back in
        // TearDown; otherwise later tests would run with the one set below.
        savedDistance_ = SharedDialogs.FormatPointDistance;
        // The formatter takes vector records, so both points are wrapped with Z 0 and the readout
        // is the distance in the plane.
        SharedDialogs.FormatPointDistance = [](const TH2RRecord& a, const TH2RRecord& b) {
            return FormatDistanceReadout(TVectorRecord{10, a.X, a.Y, 0},
                                         TVectorRecord{10, b.X, b.Y, 0});
        };
    }
    void TearDown() override {
        // Tests leave saved backgrounds in the shared marker buffer. They are released before the
        // base fixture takes down the view they belong to.
        FreeViewMarkers();
        SharedDialogs.FormatPointDistance = savedDistance_;
        ReliefView::TearDown();
    }
    // View coordinates are turned into pixels when the move is queued, not when it is played, so
    // the view must not change in between.
    void ScriptMoveTo(float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        Host().ScriptMouseMove(sx, sy);
        Host().ScriptWait(40);
        Host().ScriptMouseMove(sx, sy);
        Host().ScriptWait(40);
    }
    // Press and release are separate events with a wait between them, so a polling loop can see
    // the button held down. Pass the right button to script a cancel.
    void ScriptClickAt(float x, float y, host::MouseButton button = host::MouseButton::Left) {
        int sx, sy;
        Screen(x, y, sx, sy);
        Host().ScriptMouseButton(button, true, sx, sy);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(button, false, sx, sy);
        Host().ScriptWait(30);
    }
    // MakeUniqueProfileName rewrites its argument in place; working on a copy leaves the caller's
    // name as it was.
    static std::string Unique(const std::string& name, int16_t kind) {
        Str255 n(name);
        MakeUniqueProfileName(n, 255, kind);
        return n.str();
    }
    // The framebuffer's pixel of a colour code.
    static uint32_t Fb(TColourCode code) { return SwapRedBlue(ColourCodeToRgb(code)) & 0xFFFFFF; }
    decltype(SharedDialogs.FormatPointDistance) savedDistance_ = nullptr;
};

// ---- Markers ----------------------------------------------------------------------------------

TEST_F(GeneratorServices, AMarkerGivesBackTheScreenBelowItPixelForPixel) {
    // A full copy of the screen, since Fb() goes on changing as the marker is drawn.
    const host::Framebuffer before = Host().Fb();
    const TH2RRecord p{10, 50, 25};
    PlotViewMarker(p, 12, 1, 3.25f);
    EXPECT_NE(Host().Fb().pixels, before.pixels) << "the marker is drawn";
    // A reference into the live buffer: the four edges have to be checked before
    // RestoreViewMarker, which makes left negative.
    const TViewMarker& m = (*ViewMarkers.Buffer)[1];
    int16_t x, y;
    MarkerScreenPoint(p.X, p.Y, x, y);
    // The saved area reaches 10 pixels to the left, above and below the point and 40 to the right.
    // Whatever a marker draws must stay within it, or restoring leaves pixels behind.
    EXPECT_EQ(m.left, x - 10);
    EXPECT_EQ(m.top, y - 10);
    EXPECT_EQ(m.right, x + 40);
    EXPECT_EQ(m.bottom, y + 10);
    RestoreViewMarker(1);
    EXPECT_EQ(Host().Fb().pixels, before.pixels);
    // A negative left edge marks an entry as empty. That is why the second restore below changes
    // nothing.
    EXPECT_LT((*ViewMarkers.Buffer)[1].left, 0) << "restored once, then empty";
    RestoreViewMarker(1);
    EXPECT_EQ(Host().Fb().pixels, before.pixels);
}

TEST_F(GeneratorServices, TheMarkerBufferHoldsFourEntriesAndNothingBeyond) {
    const TH2RRecord inside{10, 50, 25}, outside{10, 500, 25};
    // The view origin lies at the lower left corner of the graphic area, so an area saved around
    // it runs over two edges.
    const TH2RRecord corner{10, View.ViewOriginX, View.ViewOriginY};
    for (int n = 0; n < kViewMarkerCount; ++n) SaveViewMarkerBackground(inside, n);
    // The state of the four filled entries, compared below after calls with the numbers 4 to 11. A
    // write past the end or a number wrapped into the range would show up as a changed bitmap or
    // edge.
    const auto entries = *ViewMarkers.Buffer;
    // Numbers beyond the buffer are never stored; their markers are still drawn.
    for (int n = kViewMarkerCount; n < 12; ++n) {
        SaveViewMarkerBackground(inside, n);
        PlotViewMarker(outside, 12, n, 0);
        PlotViewMarker(inside, 12, n, 0);
        RestoreViewMarker(n);
    }
    for (int n = 0; n < kViewMarkerCount; ++n) {
        EXPECT_EQ((*ViewMarkers.Buffer)[n].bitmap, entries[n].bitmap) << n;
        EXPECT_EQ((*ViewMarkers.Buffer)[n].left, entries[n].left) << n;
    }
    // A negative number is entry 0; a point outside the view leaves its entry empty.
    SaveViewMarkerBackground(outside, -3);
    // Entry 0 was filled by the first loop, so this shows that a save outside the view drops the
    // old background and does not merely skip the entry.
    EXPECT_LT((*ViewMarkers.Buffer)[0].left, 0);
    EXPECT_EQ((*ViewMarkers.Buffer)[0].bitmap, 0u);
    // Near the view's corner the saved area is cut at the graphic area's edges.
    SaveViewMarkerBackground(corner, 2);
    const TViewMarker& m = (*ViewMarkers.Buffer)[2];
    // The unary plus hands the macro a value instead of a reference to the field, which matters
    // where a record is packed.
    EXPECT_EQ(+m.bottom, +ScreenLayout.GraphicArea.bottom);
    EXPECT_GE(+m.left, +ScreenLayout.GraphicArea.left);
}

TEST_F(GeneratorServices, PointMarksAreDrawnOnlyStrictlyInsideTheView) {
    const host::Framebuffer before = Host().Fb();
    // X equals the view origin exactly, so the point is on the border and not inside: no pixel may
    // change.
    DrawPointMarker(TH2RRecord{11, View.ViewOriginX, 25});
    EXPECT_EQ(Host().Fb().pixels, before.pixels);
    DrawPointMarker(TH2RRecord{11, 50, 25}); // a box
    int sx, sy;
    Screen(50, 25, sx, sy);
    // The record's first field picks the shape. The box for 11 has its left side 4 pixels from the
    // centre, the triangle for 10 its apex 5 pixels above, each in its own colour.
    EXPECT_EQ(Host().Fb().At(sx - 4, sy) & 0xFFFFFF, Fb(2));
    DrawPointMarker(TH2RRecord{10, 30, 25}); // a triangle, its apex 5 pixels above
    Screen(30, 25, sx, sy);
    EXPECT_EQ(Host().Fb().At(sx, sy - 5) & 0xFFFFFF, Fb(4));
}

// ---- Profile files ------------------------------------------------------------------------------

TEST_F(GeneratorServices, FreshProfileNamesTakeTheFirstFreeNumberInTheProjectFolder) {
    // The folder path ends with its separator, so file names can be appended directly.
    const std::string project = ProjectFolderPath().str();
    WriteFile("PROJECT/SPIE0001.PLI", "x");
    WriteFile("PROJECT/LINE0001.PLI", "x");
    WriteFile("PROJECT/LINE0002.PLI", "x");
    struct {
        std::string name;
        int16_t kind;
        std::string expected;
    } cases[] = {
        {"", 0, project + "SPIE0002.PLI"},
        {kStandardProfileFile, 1, project + "LINE0003.PLI"},
        {"#Rad003.000", 1, project + "LINE0003.PLI"},
        {"#Rad001.000", 0, project + "SPIE0002.PLI"},
        {project + "mine.PLI", 0, project + "mine.PLI"}, // a user's profile stays
        {"", 2, project + "LEITK0001.PLI"},              // the two-sided profiles
        {"", 3, ""},                                     // no numbered names of that kind
    };
    for (const auto& c : cases) EXPECT_EQ(Unique(c.name, c.kind), c.expected) << c.name;
}

TEST_F(GeneratorServices, BuiltinNamesResolveToTheStandardProfileOthersStay) {
    for (const std::string builtin : {"", "#Rad004.000"}) {
        // Removed on each pass, so that a file found afterwards was written by this very call.
        std::filesystem::remove(Path(kStandardProfileFile));
        Str255 name(builtin);
        ResolveBuiltinProfile(name, 255, 40);
        EXPECT_EQ(name.str(), kStandardProfileFile);
        EXPECT_GT(ReadFile(kStandardProfileFile).size(), 13u * 2) << builtin;
    }
    // The loop above left the file behind. Without this the checks below could not tell whether a
    // foreign name had caused it to be written.
    std::filesystem::remove(Path(kStandardProfileFile));
    for (const char* other : {"mine.PLI", "#rad001.000", "#Rad006.000"}) {
        Str255 own(other);
        ResolveBuiltinProfile(own, 255, 40);
        EXPECT_EQ(own.str(), other) << "only the exact built-in names are built in";
        EXPECT_FALSE(Exists(kStandardProfileFile)) << other;
    }
}

TEST_F(GeneratorServices, AMissingProfileBecomesAFreshCopyOfTheBuiltinArcAndIsShown) {
    TPopupWindow box;
    box.x1 = 600, box.x2 = 776, box.y1 = 150, box.y2 = 330;
    const host::Framebuffer before = Host().Fb();
    Str255 name("PROJECT\\gone.PLI");
    EnsureProfileFile(name, 255, box, 0);
    EXPECT_EQ(name.str(), ProjectFolderPath().str() + "SPIE0001.PLI");
    // A point file of the rising quarter circle about (1, 0).
    const std::string bytes = ReadFile("PROJECT/SPIE0001.PLI");
    // A point takes 9 bytes: at least five points, and no part of one left over.
    ASSERT_GE(bytes.size(), 9u * 5);
    EXPECT_EQ(bytes.size() % 9, 0u);
    const std::vector<TH2RRecord> points = ReadProfilePoints(name.view());
    // Each point must lie 1 away from (1, 0), within 0.001; (0, 0) and (1, 1) both do.
    for (const TH2RRecord& q : points) EXPECT_NEAR(std::hypot(+q.X - 1, +q.Y), 1, 1e-3);
    // The preview: the caption across the box's top and the curve inside.
    int changed = 0;
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x) changed += Host().Fb().At(x, y) != before.At(x, y);
    // The box covers 177 x 181 = 32037 pixels with its edges, so 500 changed ones ask for a
    // visible drawing without fixing its exact look.
    EXPECT_GT(changed, 500);
    // An existing profile stays as it is; a falling one gets a "LINE" name.
    EnsureProfileFile(name, 255, box, 0);
    EXPECT_EQ(name.str(), ProjectFolderPath().str() + "SPIE0001.PLI");
    Str255 empty;
    EnsureProfileFile(empty, 255, box, 1);
    EXPECT_EQ(empty.str(), ProjectFolderPath().str() + "LINE0001.PLI");
    // The work copy of a shape code.
    ASSERT_TRUE(LoadProfileToWork(1, 2, 3));
    const std::vector<TVectorRecord> work = ReadRecords(kVekAR2);
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(work.empty());
    EXPECT_FLOAT_EQ(+work.back().X, 5);
    EXPECT_FLOAT_EQ(+work.back().Y, 2);
}

// Deleting takes three things at once: the first flag true, the second argument 0 and a path in
// the project folder. Each of the first three calls breaks just one of them, and the last meets
// them all.
TEST_F(GeneratorServices, TemporaryProfilesAreDeletedOnlyInTheProjectFolder) {
    WriteFile("PROJECT/SPIE0005.PLI", "x");
    WriteFile("elsewhere.PLI", "x");
    const std::string inProject = ProjectFolderPath().str() + "SPIE0005.PLI";
    DeleteTempProfile(true, 1, inProject); // the user kept it
    DeleteTempProfile(false, 0, inProject);
    EXPECT_TRUE(Exists("PROJECT/SPIE0005.PLI"));
    DeleteTempProfile(true, 0, Program.WorkFolder.str() + "elsewhere.PLI");
    EXPECT_TRUE(Exists("elsewhere.PLI"));
    DeleteTempProfile(true, 0, inProject);
    EXPECT_FALSE(Exists("PROJECT/SPIE0005.PLI"));
}

TEST_F(GeneratorServices, TheChosenProjectFileIsDeleted) {
    WriteFile("PROJECT/old.PLI", "x");
    const auto saved = FrameServices.ChooseFile;
    // The hook's lambda captures nothing, so it can only hand its arguments back through statics.
    static std::string folder;
    static int fileClass = -1;
    FrameServices.ChooseFile = [](const Str255& name, const Str255&, uint8_t cls, uint8_t,
                                  Str255& out) {
        folder = name.str();
        fileClass = cls;
        out = Str255(ProjectFolderPath().str() + "old.PLI");
    };
    Str255 name("something");
    DeleteChosenProjectFile(name, 255);
    EXPECT_FALSE(Exists("PROJECT/old.PLI"));
    EXPECT_EQ(name.str(), ProjectFolderPath().str() + "old.PLI");
    EXPECT_EQ(folder, ProjectFolderPath().str());
    EXPECT_EQ(fileClass, 5);
    // Cancelled: nothing is deleted and the name is empty.
    WriteFile("PROJECT/kept.PLI", "x");
    // An empty result is how the file dialog reports a cancel.
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
        out = Str255();
    };
    DeleteChosenProjectFile(name, 255);
    EXPECT_TRUE(name.Empty());
    EXPECT_TRUE(Exists("PROJECT/kept.PLI"));
    // The checks above are all EXPECT, which carry on after a failure, so this line is reached. An
    // ASSERT before it could leave the fake dialog in place for later tests.
    FrameServices.ChooseFile = saved;
}

TEST_F(GeneratorServices, AProblemFileIsNamedBetweenItsTwoTexts) {
    const std::string text = FileProblemText("PROJECT\\a.PLI").str();
    EXPECT_EQ(text, GetText(1704, -20).str() + " PROJECT\\a.PLI " + GetText(1809, -29).str());
    // If the text were missing, both sides of the comparison above would lack it alike and still
    // match.
    EXPECT_FALSE(GetText(1704, -20).Empty());
}

// ---- Clearing steps ----------------------------------------------------------------------------

TEST_F(GeneratorServices, ClearingStepsFinerThanThePitchAreRaisedToIt) {
    TPathViewSettings s = ReadGroup<TPathViewSettings>();
    s.GridStepX = 0.1f, s.GridStepY = 2.0f;
    // The switch is set by its byte offset in the settings record, so 2708 must follow any change
    // to that layout.
    reinterpret_cast<uint8_t*>(&s)[2708] = 1; // without asking
    EXPECT_TRUE(CheckClearingStepsAgainstPitch(s));
    EXPECT_FLOAT_EQ(+s.GridStepX, header_.PitchX);
    EXPECT_FLOAT_EQ(+s.GridStepY, header_.PitchY);
    // The raised step is also written to the stored settings, not just to the caller's copy.
    EXPECT_FLOAT_EQ(ReadGroup<TPathViewSettings>().GridStepX, header_.PitchX);
    EXPECT_TRUE(Messages.LastBoxText.empty());
    // Steps as coarse as the pitch stay.
    EXPECT_FALSE(CheckClearingStepsAgainstPitch(s));
    // Asked: No keeps them, Yes raises them.
    s.GridStepX = 0.1f;
    reinterpret_cast<uint8_t*>(&s)[2708] = 0;
    // Queued before the call, because the question box waits for its answer inside it.
    TypeText("n");
    EXPECT_FALSE(CheckClearingStepsAgainstPitch(s));
    EXPECT_NE(TakeBox().find(GetText(2878, -39).str()), std::string::npos);
    EXPECT_FLOAT_EQ(+s.GridStepX, 0.1f);
    AnswerBoxes();
    // The No above left the step at 0.1, so the same settings can be asked about again.
    EXPECT_TRUE(CheckClearingStepsAgainstPitch(s));
    EXPECT_FLOAT_EQ(+s.GridStepX, header_.PitchX);
}

// ---- Measuring ----------------------------------------------------------------------------------

TEST_F(GeneratorServices, TwoPicksGiveTheirDistanceAndTheReadoutFollowsTheMouse) {
    // The whole input is queued first, as MeasureDistance does not return until the second pick or
    // a cancel.
    ScriptMoveTo(20, 10);
    ScriptClickAt(20, 10);
    ScriptMoveTo(40, 20);
    ScriptMoveTo(50, 50);
    host::Framebuffer shot;
    // Runs as part of the script, after the last move and before the second click, when the
    // readout is still on the screen.
    Host().ScriptCall([&] { shot = Host().Fb(); });
    ScriptClickAt(50, 50);
    const float d = MeasureDistance();
    // From (20, 10) to (50, 50) is 30 across and 40 up, so 50. The tolerance covers picks that
    // fall on whole pixels.
    EXPECT_NEAR(d, std::hypot(30.0, 40.0), 0.2) << "the picks as the view maps the pixels";
    // The readout of the last mouse position stands in text cell (1, 2).
    ASSERT_GT(shot.width, 0);
    // Text cells are 8 x 16 pixels, so cell (1, 2) starts at (8, 32). The pixel (9, 38) shows the
    // readout's background, and row 42 is then searched for the text colour.
    EXPECT_EQ(shot.At(8 * 1 + 1, 16 * 2 + 6) & 0xFFFFFF, Fb(261));
    bool text = false;
    for (int x = 8; x < 8 * 40; ++x) text = text || (shot.At(x, 16 * 2 + 10) & 0xFFFFFF) == Fb(274);
    EXPECT_TRUE(text);
}

// Three ways out: Esc after the first pick, Esc before any pick, and a right click in place of the
// second pick.
TEST_F(GeneratorServices, EscOrARightClickGivesZero) {
    ScriptMoveTo(20, 10);
    ScriptClickAt(20, 10);
    ScriptMoveTo(40, 20);
    PressKey(host::VkEscape, 1);
    EXPECT_EQ(MeasureDistance(), 0.0f);
    PressKey(host::VkEscape, 1); // at the first position
    EXPECT_EQ(MeasureDistance(), 0.0f);
    ScriptMoveTo(20, 10);
    ScriptClickAt(20, 10);
    ScriptMoveTo(40, 20);
    ScriptClickAt(40, 20, host::MouseButton::Right);
    EXPECT_EQ(MeasureDistance(), 0.0f);
}

// ---- The info panel at the foot of the side panel ---------------------------------------------

TEST_F(GeneratorServices, TheInfoPanelNeedsAScreenOf616RowsAndShowsTheRelief) {
    const int16_t savedY = Win.ScreenMaxY;
    // ScreenMaxY is the last row, counted from 0: 599 means 600 rows, and the panel needs at least
    // 615.
    Win.ScreenMaxY = 599; // a screen 600 pixels high
    const host::Framebuffer before = Host().Fb();
    ShowReliefInfoPanel();
    EXPECT_EQ(Host().Fb().pixels, before.pixels);
    // Put back before the ASSERT below, which would otherwise leave the test with the shortened
    // screen still set.
    Win.ScreenMaxY = savedY;
    ASSERT_GE(Win.ScreenMaxY, 615);
    ShowReliefInfoPanel();
    // 121 x 61 points: the inner area is green.
    const int16_t x = static_cast<int16_t>(Win.ScreenMaxX - 100);
    const int16_t y = static_cast<int16_t>(Win.ScreenMaxY - 157); // between two rows
    // The framebuffer holds red and blue the other way round from RgbColour, and the mask drops
    // the top byte.
    EXPECT_EQ(Host().Fb().At(x, y) & 0xFFFFFF, SwapRedBlue(RgbColour(200, 255, 200)) & 0xFFFFFF);
    // False means that the picture was just written and nothing was compared, so the test reports
    // a skip instead of a pass.
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/ReliefInfoPanelSide.png"))
        GTEST_SKIP() << "reference written";
}

// Both limits belong to the lower step: 4000 is still green and 25000 still the middle colour.
TEST_F(GeneratorServices, TheInfoPanelColourSaysHowLargeTheReliefIs) {
    EXPECT_EQ(ReliefInfoPanelColour(0), RgbColour(200, 255, 200));
    EXPECT_EQ(ReliefInfoPanelColour(4000), RgbColour(200, 255, 200));
    EXPECT_EQ(ReliefInfoPanelColour(4001), RgbColour(227, 220, 220));
    EXPECT_EQ(ReliefInfoPanelColour(25000), RgbColour(227, 220, 220));
    EXPECT_EQ(ReliefInfoPanelColour(25001), RgbColour(255, 160, 160));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
