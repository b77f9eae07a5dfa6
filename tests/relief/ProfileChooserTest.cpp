// The profile chooser: the parametric profiles it makes (their ends, the flat part, the handles
// of their curve, the ranges of their numbers), the header that carries the numbers in the files
// it writes and reads back, the numbered names, and sessions in its dialog that type numbers,
// watch the preview follow them, accept and cancel.
#include "tests/construct/ConstructionFixture.h"

#include "kernel/ProfileFiles.h"
#include "platform/FrameServices.h"
#include "platform/ParamDefaults.h"
#include "relief/core/GeneratorServices.h"
#include "relief/generators/ProfileChooser.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ProfileChooser : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        SetDefaultParams();
        std::filesystem::create_directories(Path("PROJECT"));
    }
    std::string P(const std::string& name) { return Path(name).string(); }
    // The pixels of the dialog's preview field that are not its white ground.
    static std::vector<std::pair<int, int>> DrawnPreview() {
        std::vector<std::pair<int, int>> out;
        const host::Framebuffer& fb = host::Current().Fb();
        const int x2 = Win.ScreenMaxX / 8 * 8 - 1, x1 = x2 - 327;
        const int top = ScreenLayout.GraphicArea.top + 15;
        for (int y = top + 87; y < top + 196; ++y)
            for (int x = x1 + 9; x < x2 - 8; ++x)
                if ((fb.At(x, y) & 0xFFFFFF) != 0xFFFFFF) out.push_back({x, y});
        return out;
    }
};

double Degrees(double y, double x) {
    return std::atan2(y, x) * 180 / std::numbers::pi;
}

TEST_F(ProfileChooser, ParametricProfilesRunFromTheirStartAlongTheirHandlesToTheirEnd) {
    struct Case {
        int16_t kind;
        TProfileChooserParams p;
        float startX, startY, endX, endY;
    };
    const Case cases[] = {
        {ProfileKindRising, {4, 1, 6, 30, 10}, 0, 1, 6, 4},
        {ProfileKindRising, {4, 0, 6, 60, -20}, 0, 0, 6, 4},
        {ProfileKindFalling, {3, 0, 5, -45, 45}, 0, 3, 5, 0},
        {ProfileKindStamp, {2, 1, 4, -30, 20}, 1, 2, 4, 0},
    };
    for (const Case& c : cases) {
        const std::vector<TVectorRecord> pts = ParametricProfile(c.p, c.kind);
        const bool flat = c.p.Offset > 0;
        ASSERT_EQ(pts.size(), (flat ? 2u : 1u) + 40u) << c.kind;
        EXPECT_EQ(+pts[0].Op, OpMove);
        EXPECT_FLOAT_EQ(+pts[0].X, 0);
        EXPECT_FLOAT_EQ(+pts[0].Y, c.kind == ProfileKindRising ? 0.0f : c.p.Height);
        // The curve starts where the flat part (or the move) ends.
        const TVectorRecord& start = pts[flat ? 1 : 0];
        EXPECT_NEAR(+start.X, c.startX, 1e-5);
        EXPECT_NEAR(+start.Y, c.startY, 1e-5);
        EXPECT_NEAR(+pts.back().X, c.endX, 1e-4);
        EXPECT_NEAR(+pts.back().Y, c.endY, 1e-4);
        // Its first step leaves along the start handle, its last arrives along the end handle.
        const double H = c.p.Height, W = c.p.Width;
        const double m = std::min(std::sqrt(W * W + H * H) / 3, W), n = std::min(m, H - c.p.Offset);
        const double as = c.p.StartAngle * std::numbers::pi / 180;
        const double ae = c.p.EndAngle * std::numbers::pi / 180;
        const TVectorRecord& first = pts[flat ? 2 : 1];
        EXPECT_NEAR(Degrees(first.Y - start.Y, first.X - start.X),
                    Degrees(n * std::sin(as), m * std::cos(as)), 3)
            << c.kind;
        const TVectorRecord& before = pts[pts.size() - 2];
        EXPECT_NEAR(Degrees(pts.back().Y - before.Y, pts.back().X - before.X),
                    Degrees(-n * std::sin(ae), m * std::cos(ae)), 3)
            << c.kind;
        for (size_t i = 1; i < pts.size(); ++i) {
            EXPECT_EQ(+pts[i].Op, OpLine);
            EXPECT_GE(+pts[i].X, pts[i - 1].X - 1e-5) << "runs forward, point " << i;
        }
    }
}

TEST_F(ProfileChooser, NumbersAreHeldToTheRangesOfTheirKind) {
    const TProfileChooserParams wild{0, -3, 5000, 120, -120};
    const TProfileChooserParams rising = ClampProfileParams(wild, ProfileKindRising);
    EXPECT_FLOAT_EQ(rising.Height, 0.01f);
    EXPECT_FLOAT_EQ(rising.Offset, 0);
    EXPECT_FLOAT_EQ(rising.Width, 1000);
    EXPECT_FLOAT_EQ(rising.StartAngle, 90);
    EXPECT_FLOAT_EQ(rising.EndAngle, -90);
    const TProfileChooserParams falling = ClampProfileParams(wild, ProfileKindFalling);
    EXPECT_FLOAT_EQ(falling.StartAngle, 0);
    EXPECT_FLOAT_EQ(falling.EndAngle, 0);
    EXPECT_FLOAT_EQ(ClampProfileParams({1, 1, 1, -20, 30}, ProfileKindStamp).StartAngle, -20);
    const TProfileChooserParams broken{NAN, 1, 1, 0, 0};
    EXPECT_FLOAT_EQ(ClampProfileParams(broken, ProfileKindFalling).Height, 0.01f);
}

TEST_F(ProfileChooser, TheHeaderCarriesTheNumbersThroughTheFile) {
    const TProfileChooserParams p{3, 0.5f, 7, -20, 35};
    struct Case {
        int16_t kind;
        const char* name;
        size_t recordSize;
    };
    for (const Case& c :
         {Case{ProfileKindFalling, "PROJECT/LINE0001.PLI", 9},
          Case{ProfileKindRising, "PROJECT/SPIE0001.PLI", 9}, Case{ProfileKindStamp, "S.TMP", 13},
          Case{ProfileKindStamp, "S.H2R", 9}}) {
        const TProfileChooserParams q =
            c.kind == ProfileKindRising ? TProfileChooserParams{3, 0.5f, 7, 20, 35} : p;
        ASSERT_TRUE(WriteParametricProfile(P(c.name), q, c.kind)) << c.name;
        const std::vector<TVectorRecord> points = ParametricProfile(q, c.kind);
        EXPECT_EQ(ReadFile(c.name).size(), (4 + points.size()) * c.recordSize) << c.name;
        TProfileChooserParams back{1, 1, 1, 0, 0};
        EXPECT_TRUE(ReadProfileHeader(back, c.kind, P(c.name))) << c.name;
        EXPECT_EQ(std::memcmp(&back, &q, sizeof q), 0) << c.name;
        // Readers of profile points skip the header.
        const std::vector<TH2RRecord> read = ReadProfilePoints(P(c.name));
        ASSERT_EQ(read.size(), points.size()) << c.name;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_FLOAT_EQ(+read[i].X, +points[i].X);
            EXPECT_FLOAT_EQ(+read[i].Y, +points[i].Y);
        }
    }
}

TEST_F(ProfileChooser, AHeaderOfAnotherKindOrAnOldFormatIsRefused) {
    const TProfileChooserParams p{3, 0, 7, -20, 35};
    ASSERT_TRUE(WriteParametricProfile(P("F.PLI"), p, ProfileKindFalling));
    TProfileChooserParams q{1, 1, 1, 10, 10};
    AnswerBoxes();
    EXPECT_FALSE(ReadProfileHeader(q, ProfileKindRising, P("F.PLI")));
    EXPECT_EQ(TakeBox(), "Falscher Spiegelverlauf!");
    EXPECT_FLOAT_EQ(q.Height, 1) << "a refused header changes nothing";
    WriteRecords("OLD.TMP", std::vector{R(135, 6, 2), R(136, 9, 9), R(OpMove, 0, 0)});
    EXPECT_FALSE(ReadProfileHeader(q, ProfileKindFalling, P("OLD.TMP")));
    // Without a file or without a header the numbers stay and the header counts as usable.
    WriteRecords("PLAIN.TMP", std::vector{R(OpMove, 0, 0), R(OpLine, 5, 1)});
    EXPECT_TRUE(ReadProfileHeader(q, ProfileKindFalling, P("PLAIN.TMP")));
    EXPECT_TRUE(ReadProfileHeader(q, ProfileKindFalling, P("NONE.TMP")));
    EXPECT_FLOAT_EQ(q.Height, 1);
}

TEST_F(ProfileChooser, NewProfilesTakeTheFirstFreeNumber) {
    EXPECT_EQ(NumberedProfileName(ProfileKindFalling).str(),
              (Program.WorkFolder + "PROJECT\\LINE0001.PLI").str());
    WriteFile("PROJECT/LINE0001.PLI", "x");
    EXPECT_EQ(NumberedProfileName(ProfileKindStamp).str(),
              (Program.WorkFolder + "PROJECT\\LINE0002.PLI").str());
    EXPECT_EQ(NumberedProfileName(ProfileKindRising).str(),
              (Program.WorkFolder + "PROJECT\\SPIE0001.PLI").str());
}

// A user types a new width and height: the preview follows each; OK writes the profile under a
// fresh number and keeps the numbers of its kind in group 45.
TEST_F(ProfileChooser, TypedNumbersRedrawThePreviewAndOkWritesTheProfile) {
    TProfileShape shape = ReadGroup<TProfileShape>();
    SetChooserParamsOfKind(shape, ProfileKindFalling, TProfileChooserParams{2, 0, 3, -30, 30});
    WriteGroup(shape);
    std::vector<std::vector<std::pair<int, int>>> previews;
    const auto look = [&] {
        Host().ScriptWait(20);
        Host().ScriptCall([&] { previews.push_back(DrawnPreview()); });
    };
    look();
    Enter();    // the height stays
    Enter();    // the offset stays
    Type("12"); // the width: a long, flat profile
    look();
    for (int k = 0; k < 3; ++k) PressKey(host::VkUp, 72, true); // back from the start angle
    Type("9");                                                  // the height
    look();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Str255 name;
    EXPECT_TRUE(ChooseProfileCurve(name, ProfileKindFalling));
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_EQ(previews.size(), 3u);
    for (const auto& shown : previews) EXPECT_GT(shown.size(), 40u) << "the curve is drawn";
    EXPECT_NE(previews[0], previews[1]) << "a new width redraws the preview";
    EXPECT_NE(previews[1], previews[2]) << "a new height redraws the preview";
    EXPECT_EQ(name.str(), (Program.WorkFolder + "PROJECT\\LINE0001.PLI").str());
    const std::vector<TH2RRecord> written = ReadProfilePoints(name.view());
    ASSERT_FALSE(written.empty());
    EXPECT_NEAR(+written.front().Y, 9, 1e-5);
    EXPECT_NEAR(+written.back().X, 12, 1e-4);
    const TProfileChooserParams kept =
        ChooserParamsOfKind(ReadGroup<TProfileShape>(), ProfileKindFalling);
    EXPECT_FLOAT_EQ(kept.Height, 9);
    EXPECT_FLOAT_EQ(kept.Width, 12);
    EXPECT_FLOAT_EQ(kept.StartAngle, -30);
}

TEST_F(ProfileChooser, EscLeavesNameFileAndSettingsAsTheyWere) {
    const std::vector<uint8_t> before = ReadParamGroupBytes(TProfileShape::kGroup);
    Type("7");
    Esc();
    Str255 name("PROJECT\\MINE.PLI");
    EXPECT_FALSE(ChooseProfileCurve(name, ProfileKindFalling));
    EXPECT_EQ(name.str(), "PROJECT\\MINE.PLI");
    EXPECT_FALSE(Exists("PROJECT/MINE.PLI"));
    EXPECT_EQ(ReadParamGroupBytes(TProfileShape::kGroup), before);
    // Kind 2 has no profile to choose.
    EXPECT_FALSE(ChooseProfileCurve(name, ProfileKindNone));
}

// An object whose profile is still a built-in one gets a numbered file of its own: the shared
// "Standard.RO1" stays as it was, and the chosen profile is shown in the generator's box.
TEST_F(ProfileChooser, ABuiltinProfileGivesWayToAFreshNumberedFile) {
    Str255 standard("#Rad003.000");
    ResolveBuiltinProfile(standard, 255, 40);
    const std::string before = ReadFile(kStandardProfileFile);
    ASSERT_FALSE(before.empty());
    TPopupWindow box;
    box.x1 = 20, box.x2 = 200, box.y1 = 400, box.y2 = 560;
    const auto boxPixels = [&] {
        std::vector<uint32_t> out;
        for (int y = box.y1; y <= box.y2; ++y)
            for (int x = box.x1; x <= box.x2; ++x) out.push_back(Host().Fb().At(x, y));
        return out;
    };
    const std::vector<uint32_t> empty = boxPixels();
    Host().ScriptWait(20);
    Host().ScriptKey(Key(host::VkF1, 59));
    Str255 name("#Rad003.000");
    EXPECT_TRUE(ChooseProfileCurve(name, box, ProfileKindFalling));
    EXPECT_EQ(name.str(), (Program.WorkFolder + "PROJECT\\LINE0001.PLI").str());
    EXPECT_EQ(ReadFile(kStandardProfileFile), before);
    // The numbered file carries the kind's numbers and a falling profile.
    TProfileChooserParams back{};
    EXPECT_TRUE(ReadProfileHeader(back, ProfileKindFalling, name.view()));
    const std::vector<TH2RRecord> points = ReadProfilePoints(name.view());
    ASSERT_GE(points.size(), 41u);
    EXPECT_NEAR(+points.front().Y, back.Height, 1e-5);
    EXPECT_NEAR(+points.back().X, back.Width, 1e-4);
    EXPECT_NEAR(+points.back().Y, 0, 1e-4);
    EXPECT_NE(boxPixels(), empty) << "the chosen profile is shown";
}

// The dialog as the user sees it: title, buttons, the file name, the preview with its handles and
// size, the five rows and the drawing button.
TEST_F(ProfileChooser, TheDialogLooksAsItsReference) {
    TProfileShape shape = ReadGroup<TProfileShape>();
    SetChooserParamsOfKind(shape, ProfileKindRising, TProfileChooserParams{4, 1, 6, 40, -20});
    WriteGroup(shape);
    host::Framebuffer part;
    Host().ScriptWait(20);
    Host().ScriptCall([&] {
        const host::Framebuffer& fb = Host().Fb();
        const int x2 = Win.ScreenMaxX / 8 * 8 - 1, x1 = x2 - 327;
        const int y1 = ScreenLayout.GraphicArea.top + 15, y2 = y1 + 335;
        part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                part.pixels[size_t(y - y1) * part.width + size_t(x - x1)] = fb.At(x, y);
    });
    Esc();
    Str255 name;
    EXPECT_FALSE(ChooseProfileCurve(name, ProfileKindRising));
    ASSERT_GT(part.width, 0);
    MatchReferencePicture(part, "tests/relief/data/ProfileChooser.png");
}

// The user opens a profile whose header was written for falling profiles while choosing a rising
// one: the dialog says so and takes the file as an imported profile, and the numbers kept for
// rising profiles stay as they were.
TEST_F(ProfileChooser, OpeningAProfileOfAnotherKindIsSaidAndKeepsTheKindsNumbers) {
    ASSERT_TRUE(WriteParametricProfile(
        P("PROJECT/OTHER.PLI"), TProfileChooserParams{3, 0, 7, -20, 35}, ProfileKindFalling));
    TProfileShape shape = ReadGroup<TProfileShape>();
    const TProfileChooserParams rising{4, 1, 6, 40, -20};
    SetChooserParamsOfKind(shape, ProfileKindRising, rising);
    WriteGroup(shape);
    static std::string chosen;
    chosen = P("PROJECT/OTHER.PLI");
    const auto saved = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
        out = Str255(chosen);
    };
    const int x2 = Win.ScreenMaxX / 8 * 8 - 1, x1 = x2 - 327;
    const int y1 = ScreenLayout.GraphicArea.top + 15;
    Host().ScriptWait(20);
    const int bx = x1 + 8 + 3 * 40 + 15, by = y1 + 43; // "OEFFNEN"
    Host().ScriptMouseMove(bx, by);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, true, bx, by);
    Host().ScriptWait(30);
    Host().ScriptMouseButton(host::MouseButton::Left, false, bx, by);
    Host().ScriptWait(100);
    AnswerBoxes();
    Str255 name;
    const bool chosenOne = ChooseProfileCurve(name, ProfileKindRising);
    FrameServices.ChooseFile = saved;
    EXPECT_TRUE(chosenOne);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(TakeBox(), "Falscher Spiegelverlauf!");
    EXPECT_EQ(name.str(), chosen);
    const TProfileChooserParams kept =
        ChooserParamsOfKind(ReadGroup<TProfileShape>(), ProfileKindRising);
    EXPECT_EQ(std::memcmp(&kept, &rising, sizeof kept), 0);
    // The opened profile is the work path file, without its header.
    const std::vector<TH2RRecord> work = ReadProfilePoints(WorkFile(kVekAR2).view());
    EXPECT_EQ(
        work.size(),
        ParametricProfile(TProfileChooserParams{3, 0, 7, -20, 35}, ProfileKindFalling).size());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
