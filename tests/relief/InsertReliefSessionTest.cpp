// The insert relief generator run headless over the dome relief: command 1769 places a relief
// file of the "PROJECT" folder by typed position and scales and a mirror, a re-edit and a rebuild
// keep placement and mirror flags through the parameter line (a quarter turn included), the
// outline follows the mouse and erases itself, command 1829 makes a picture into a relief file
// of 100 mm and 1 mm, and a missing file leaves its object out of the rebuild.
#include "tests/relief/InsertReliefSource.h"
#include "tests/relief/ReliefCommandFixture.h"

#include "platform/FrameServices.h"
#include "platform/HIconMenu.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "tests/relief/GreyBmp.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Selection.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using namespace insert_relief;

namespace fs = std::filesystem;

// The source lies in "PROJECT" 1 mm apart in X and 2 mm in Y (8 x 12 mm), Z step 0.01 mm.
class InsertReliefSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        RebuildOnlyOnRequest();
        saved_ = FrameServices.ChooseFile;
        fs::create_directories(Path("PROJECT"));
        fs::create_directories(Path("RELIEFS"));
        WriteFile("PROJECT/src.HRL", ReliefBytes(SourceRows(), 1.0f, 0.01f));
        Answer("PROJECT\\src.HRL");
    }
    void TearDown() override {
        FrameServices.ChooseFile = saved_;
        ReliefCommandSession::TearDown();
    }
    // The file dialog answers with this file of the work folder (empty: cancelled).
    static void Answer(const std::string& name) {
        answer_ = name.empty() ? std::string() : std::string(Program.WorkFolder.view()) + name;
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
            out = Str255(answer_);
        };
    }
    // Numbers typed in the command bar while a mouse mode runs, then a left click.
    void TypeAndClick(const char* numbers) {
        Host().ScriptWait(150);
        Host().ScriptText(numbers);
        Host().ScriptWait(40);
        ClickAt(60, 35);
    }
    void RightClick() {
        Host().ScriptWait(150);
        ScriptClick(20, 20, host::MouseButton::Right);
    }
    std::vector<TVectorRecord> LayerRecords() const {
        const std::string l = ObjectLayer();
        std::vector<TVectorRecord> r(l.size() / 13);
        if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), l.data(), r.size() * 13);
        return r;
    }
    static std::string Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return line.str();
    }
    void SelectObject() {
        WriteFile(kVekAR1, ObjectLayer());
        Drawing.MarkActive = 1;
    }
    fs::path Cache1() const {
        const std::string name = ReliefObjectCacheName(1);
        return Path(name.substr(name.find_last_of("\\/") + 1));
    }
    // The height of the dome relief's point at a world point on its grid (20, 10 at 0.5 mm).
    static int16_t At(const TReliefFileContents& r, double x, double y) {
        const int c = int(std::lround((x - 20) / 0.5)), rb = int(std::lround((y - 10) / 0.5));
        EXPECT_TRUE(c >= 0 && c < 121 && rb >= 0 && rb < 61) << x << " " << y;
        return r.Rows[size_t(60 - rb)][size_t(c)];
    }
    // What the placed source adds at its sample (c, rb) of the (mirrored) work copy: steps above
    // the lowest times sz, lifted by the base height and the lowest height (0.1 mm) times sz; 0
    // at the lowest point, which adds nothing.
    static int Added(int16_t sample, float sz, float base) {
        if (sample == kLowest) return 0;
        return int(std::lround((sample - kLowest) * sz)) + int(std::lround(base / 0.01)) +
               int(std::lround(0.1 * sz / 0.01));
    }
    void Picture(const char* name) {
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        if (!MatchReferencePicture(Host().Fb(), name)) wrote_ = true;
    }
    bool wrote_ = false;
    static inline std::string answer_;
    decltype(FrameServices.ChooseFile) saved_ = nullptr;
};

TEST_F(InsertReliefSession, MadeFromAReliefFileReEditedAndRebuilt) {
    const TReliefFileContents before = Work();
    host::Framebuffer menu;
    Menu(1); // position: typed 30, 15
    TypeAndClick("30 15");
    Menu(5); // distort: 200 % in X, 50 % in Y, 300 % in Z
    TypeAndClick("200 50 300");
    Menu(7); // mirror
    Menu(1); // in X
    Host().ScriptWait(300);
    Host().ScriptCall([&] { menu = Host().Fb(); });
    Menu(12);
    Run(1769);

    // The line names the file of "PROJECT" by its name and holds the placement.
    const TFeatureRELIEF line = ReadFeatureRELIEF(1);
    EXPECT_EQ(line.FileName.str(), "src.HRL");
    EXPECT_FLOAT_EQ(line.Position.X, 30);
    EXPECT_FLOAT_EQ(line.Position.Y, 15);
    EXPECT_FLOAT_EQ(line.Scale.X, 2);
    EXPECT_FLOAT_EQ(line.Scale.Y, 0.5f);
    EXPECT_FLOAT_EQ(line.Scale.Z, 3);
    EXPECT_EQ(line.Mirror, kMirrorInX);
    EXPECT_EQ(line.Logic, 4);
    EXPECT_FALSE(fs::exists(Path(kRelief2File)));
    EXPECT_TRUE(fs::exists(Cache1()));

    // Each sample of the mirrored source lands 2 mm x 1 mm apart from (30, 15), added to the dome;
    // everything off the placed rectangle (30 .. 46 x 15 .. 21) is as it was.
    const TReliefFileContents made = Work();
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c) {
            const double x = 30 + 2.0 * c, y = 15 + 1.0 * rb;
            EXPECT_EQ(At(made, x, y),
                      At(before, x, y) + Added(SourceHeight(kColumns - 1 - c, rb), 3, 0))
                << c << "," << rb;
        }
    for (int rb = 0; rb < 61; ++rb)
        for (int c = 0; c < 121; ++c) {
            const double x = 20 + 0.5 * c, y = 10 + 0.5 * rb;
            if (x > 29.4 && x < 46.6 && y > 14.4 && y < 21.6) continue;
            EXPECT_EQ(made.Rows[size_t(60 - rb)][size_t(c)],
                      before.Rows[size_t(60 - rb)][size_t(c)])
                << x << " " << y;
        }
    // The object's contour is the placed rectangle, closed, carrying its number.
    const std::vector<TVectorRecord> contour = LayerRecords();
    ASSERT_EQ(contour.size(), 5u);
    const float corners[5][2] = {{30, 15}, {46, 15}, {46, 21}, {30, 21}, {30, 15}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(contour[i].X, corners[i][0], 1e-3);
        EXPECT_NEAR(contour[i].Y, corners[i][1], 1e-3);
    }
    EXPECT_EQ(contour[0].Op, OpMove);
    EXPECT_FLOAT_EQ(contour[0].Z, -1001.0f);

    // Rebuilt on a cleared relief from the cache, then without it: the placed relief alone.
    Rebuild();
    const std::string once = ReadFile(kWorkReliefFile);
    fs::remove(Cache1());
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);
    const TReliefFileContents rebuilt = Work();
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(At(rebuilt, 30 + 2.0 * c, 15 + 1.0 * rb),
                      Added(SourceHeight(kColumns - 1 - c, rb), 3, 0));

    // A quarter turn, a base height and both mirrors written into the line come back unchanged
    // through a re-edit that is confirmed at once; the contour turns with them.
    TFeatureRELIEF turned = line;
    turned.Position = {OpLine, 40, 12, 0.5f};
    turned.Angle = float(std::numbers::pi / 2);
    turned.Mirror = kMirrorInX | kMirrorInY;
    WriteInsertReliefSection(1, FormatFeatureRELIEF(turned));
    const std::string written = Line(1);
    SelectObject();
    Menu(12);
    EditInsertReliefObject();
    Host().ClearScript();
    EXPECT_EQ(Line(1), written);
    const std::vector<TVectorRecord> turnedContour = LayerRecords();
    ASSERT_EQ(turnedContour.size(), 5u);
    const float turnedCorners[4][2] = {{40, 12}, {40, 28}, {34, 28}, {34, 12}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(turnedContour[i].X, turnedCorners[i][0], 1e-3) << i;
        EXPECT_NEAR(turnedContour[i].Y, turnedCorners[i][1], 1e-3) << i;
    }
    // The rebuild places the source turned half round (both mirrors), then a quarter turn about
    // (40, 12): sample (c, rb) at (40 - rb, 12 + 2c), lifted by 0.5 mm.
    Rebuild();
    const TReliefFileContents quarter = Work();
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(At(quarter, 40 - 1.0 * rb, 12 + 2.0 * c),
                      Added(SourceHeight(kColumns - 1 - c, kRows - 1 - rb), 3, 0.5f))
                << c << "," << rb;
    Picture("tests/relief/data/InsertReliefObject.png");
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/InsertReliefMenu.png")) wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

// The Z reference "Z-Max" lifts the relief by its own height span once the user agrees; COPY
// puts the placed heights in place of the dome's.
TEST_F(InsertReliefSession, TheZReferenceSetsTheBaseHeightFromTheRelief) {
    const TReliefFileContents before = Work();
    Menu(1);
    TypeAndClick("30 15");
    Menu(8); // the Z reference
    Menu(3); // "Relief: Z-Max"
    Host().ScriptWait(100);
    Host().ScriptText("j");
    Menu(11); // "Logik"
    Menu(3);  // COPY
    Menu(12);
    Run(1769);
    const TFeatureRELIEF line = ReadFeatureRELIEF(1);
    int highest = 0;
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c) highest = std::max(highest, int(SourceHeight(c, rb)));
    EXPECT_NEAR(line.Position.Z, (highest - kLowest) * 0.01, 1e-5);
    EXPECT_EQ(line.Logic, 0);
    const TReliefFileContents made = Work();
    for (int rb = 0; rb < kRows; ++rb)
        for (int c = 0; c < kColumns; ++c) {
            const double x = 30 + 1.0 * c, y = 15 + 2.0 * rb;
            EXPECT_EQ(At(made, x, y), c == 0 && rb == 0
                                          ? At(before, x, y)
                                          : Added(SourceHeight(c, rb), 1, line.Position.Z))
                << c << "," << rb;
        }
}

// The numeric dialog, every figure typed: a changed percentage wins over the size typed for its
// axis; an unchanged one lets the size set the scale (the source is 8 x 12 x 1.12 mm).
TEST_F(InsertReliefSession, TheNumericDialogTakesTypedFigures) {
    Menu(10);
    Type({"12", "7", "0.5", "150", "100", "100", "99", "6", "0.56", "30"}, 40);
    ScriptConfirm();
    Menu(12);
    Run(1769);
    const TFeatureRELIEF line = ReadFeatureRELIEF(1);
    EXPECT_NEAR(line.Position.X, 12, 1e-5);
    EXPECT_NEAR(line.Position.Y, 7, 1e-5);
    EXPECT_NEAR(line.Position.Z, 0.5, 1e-5);
    EXPECT_NEAR(line.Scale.X, 1.5, 1e-5);
    EXPECT_NEAR(line.Scale.Y, 0.5, 1e-5);
    EXPECT_NEAR(line.Scale.Z, 0.5, 1e-4);
    EXPECT_NEAR(line.Angle, std::numbers::pi / 6, 1e-5);
}

// The outline hangs on the mouse: where it was, the screen is as before; where it is, drawn.
TEST_F(InsertReliefSession, TheOutlineFollowsTheMouseAndErasesItself) {
    const host::Framebuffer start = Host().Fb();
    host::Framebuffer first, second;
    Menu(1);
    MoveTo(30, 15);
    Host().ScriptCall([&] { first = Host().Fb(); });
    MoveTo(50, 12);
    Host().ScriptCall([&] { second = Host().Fb(); });
    ClickAt(50, 12, host::MouseButton::Right); // the mode is cancelled
    RightClick();                              // and the dialog
    Run(1769);
    ASSERT_GT(first.width, 0);
    ASSERT_GT(second.width, 0);
    // The top edge of the outline (8 x 12 mm) at (30, 15), and of the one at (50, 12): drawn
    // within a pixel of where the view puts it; where the first was, every pixel as before.
    auto differs = [&](const host::Framebuffer& fb, float x, float y, int dy) {
        int sx, sy;
        Screen(x, y, sx, sy);
        return fb.At(sx, sy + dy) != start.At(sx, sy + dy);
    };
    int drawnFirst = 0, erased = 0, drawnSecond = 0, samples = 0;
    for (float x = 31; x <= 37; x += 0.5f) {
        ++samples;
        bool first1 = false, second1 = false, still = false;
        for (int dy = -1; dy <= 1; ++dy) {
            first1 = first1 || differs(first, x, 27, dy);
            second1 = second1 || differs(second, x + 20, 24, dy);
        }
        for (int dy = -2; dy <= 2; ++dy) still = still || differs(second, x, 27, dy);
        drawnFirst += first1, drawnSecond += second1, erased += !still;
    }
    EXPECT_EQ(drawnFirst, samples);
    EXPECT_EQ(erased, samples);
    EXPECT_EQ(drawnSecond, samples);
    // Cancelled: nothing made.
    EXPECT_EQ(ReadFile(kWorkReliefFile), original_);
    EXPECT_EQ(ObjectLayer(), "");
    EXPECT_EQ(Line(1), "");
}

TEST_F(InsertReliefSession, APictureBecomesAReliefFileOfTheProjectFolder) {
    WriteFile("RELIEFS/pic.bmp", GreyBmp(41, 21, [](int c, int r) { return 40 + 4 * c + r; }));
    Answer("RELIEFS\\pic.bmp");
    Menu(12);
    Run(1829);
    ASSERT_TRUE(fs::exists(Path("PROJECT/PixRel0001.HRL")));
    const TReliefFileContents pix = ReadRelief(ReadFile("PROJECT/PixRel0001.HRL"));
    const TReliefHeader& h = pix.Header;
    EXPECT_NEAR(h.PitchX * (h.Columns - 1), 100, 1e-3);
    EXPECT_NEAR(h.PitchY * (h.Rows - 1), 50, 1e-3);
    EXPECT_NEAR((h.MaxHeight - h.MinHeight) * h.ZStep, 1, 1e-4);
    EXPECT_EQ(ReadFeatureRELIEF(1).FileName.str(), "PixRel0001.HRL");
    EXPECT_NE(ReadFile(kWorkReliefFile), original_);

    // The next picture takes the next number; cancelled, its relief file stays.
    RightClick();
    Run(1829);
    EXPECT_TRUE(fs::exists(Path("PROJECT/PixRel0002.HRL")));
    EXPECT_EQ(Line(2), "");
}

// A rebuild whose relief file is gone and whose replacement is not chosen adds nothing and
// leaves the line as it was.
TEST_F(InsertReliefSession, AMissingFileLeavesItsObjectOut) {
    Menu(12);
    Run(1769);
    const std::string line = Line(1);
    ASSERT_NE(line, "");
    fs::remove(Path("PROJECT/src.HRL"));
    fs::remove(Cache1());
    Answer("");
    Rebuild();
    EXPECT_EQ(Line(1), line);
    const TReliefFileContents r = Work();
    for (const auto& row : r.Rows)
        for (int16_t v : row) ASSERT_EQ(v, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
