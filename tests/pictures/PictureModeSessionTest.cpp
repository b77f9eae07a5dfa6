// A headless run of the picture mode as a user works in it: a scan is imported, cleaned up
// (erode, dilate, thin, crop, invert twice, a polygon cleared), traced into the active layer,
// which ends the mode, and the trace is undone.
#include "tests/pictures/ScanFixtures.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"

#include "frame/pVumo.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/scan/ScanBitmap.h"
#include "pictures/PictureMode.h"
#include "pictures/ScanDisplay.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/LanguageWords.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

// What the mode had done before each command was read.
struct TStep {
    uint16_t command;
    std::function<void()> script;
};
struct TSnapshot {
    int32_t width = 0, height = 0;
    int64_t dark = 0;
    TScanPicture picture;
};

struct TSessionState {
    std::vector<TStep> steps;
    size_t next = 0;
    std::vector<TSnapshot> seen;
    std::string picture;
};
TSessionState S;

TSnapshot Snapshot() {
    TSnapshot s;
    s.width = ScanState.ScanWidth, s.height = ScanState.ScanHeight;
    if (ScanBitmapPresent() &&
        LoadScanPicture<QuietIo>(WorkFile(kScanBitmapFile).view(), s.width, s.height, s.picture))
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) s.dark += ScanPixel(s.picture.Row(y), x);
    return s;
}

// The menu loop of the session: the state before the command, its input, then the command.
void FeedStep() {
    S.seen.push_back(Snapshot());
    if (S.next >= S.steps.size()) {
        Program.CurrentCommand = 9998;
        return;
    }
    const TStep& step = S.steps[S.next++];
    step.script();
    Program.CurrentCommand = step.command;
}

class PictureModeSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        InitUndoLevels();
        S = TSessionState{};
        // The picture as a scanner left it, somewhere the file dialog finds it.
        fs::copy_file(fs::path(SourceDir()) / "tests/pictures/data/scan100.pcx", Path("logo.pcx"));
        S.picture = Path("logo.pcx").string();
        // Outlines smoothed by the traced-path smoothing, no corner rebuilding.
        TScanSettings s = ReadGroup<TScanSettings>();
        s.ScanTraceOption = 1;
        s.RoundCorners = 'N';
        WriteGroup(s);
    }
    void Yes() {
        Host().ScriptWait(50);
        Host().ScriptText("y");
    }
    // A window corner typed in the command bar: the world point of pixel corner (c, r from the
    // top) of the bitmap as it is when the command runs.
    void TypeCorner(int32_t c, int32_t r) {
        Host().ScriptWait(150);
        Host().ScriptCall([this, c, r] {
            const float p = ScanPixelSize();
            char text[40];
            std::snprintf(text, sizeof text, "%.4f %.4f", static_cast<float>(c) * p,
                          static_cast<float>(ScanState.ScanHeight - r) * p);
            Host().Input().Text(text);
            Host().Input().Key(Key(host::VkReturn, 28));
        });
        Host().ScriptWait(50);
    }
    // A click at pixel corner (c, r) in the view as the mode shows the bitmap then.
    void ClickCorner(int32_t c, int32_t r, host::MouseButton button = host::MouseButton::Left) {
        const float p = ScanPixelSize();
        int16_t x = 0, y = 0;
        WorldToScreen(static_cast<float>(c) * p, static_cast<float>(ScanState.ScanHeight - r) * p,
                      x, y);
        ScriptClick(x, y, button);
    }
};

TEST_F(PictureModeSession, AScanIsImportedCleanedTracedIntoTheLayerAndUndone) {
    const auto choose = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& path) {
        path = Str255(S.picture);
    };
    const auto loop = FrameServices.ShowMainMenuLoop;
    FrameServices.ShowMainMenuLoop = FeedStep;
    const std::string layerBefore = ReadFile(CurrentLayerFileName().str());
    constexpr int32_t kCropWidth = 80, kCleared = 56;
    S.steps = {
        {8201, [] {}},
        {8205, [this] { Yes(); }},
        {8215, [this] { Yes(); }},
        {8206, [this] { Yes(); }},
        {8213,
         [this] {
             TypeCorner(0, 1);
             TypeCorner(kCropWidth, ScanState.ScanHeight - 1);
             Yes();
         }},
        {8214, [this] { Yes(); }},
        {8214, [this] { Yes(); }},
        // Everything right of column 56 is cleared by a polygon around it.
        {8218,
         [this] {
             ClickCorner(kCleared, 0);
             ClickCorner(kCropWidth + 2, 0);
             ClickCorner(kCropWidth + 2, ScanState.ScanHeight);
             ClickCorner(kCleared, ScanState.ScanHeight);
             ClickCorner(kCleared, ScanState.ScanHeight, host::MouseButton::Right);
             Host().ScriptWait(50);
             Host().ScriptKey(Key(host::VkReturn, 28));
         }},
        // The layer is empty: no question, only the settings (F1 confirms them).
        {8002, [this] { Host().ScriptKey(Key(host::VkF1, 59)); }},
    };
    PictureModeWorkspace(17);
    FrameServices.ShowMainMenuLoop = loop;
    FrameServices.ChooseFile = choose;
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    // The vectorising ended the mode itself, with the last step.
    ASSERT_EQ(S.next, S.steps.size());
    ASSERT_EQ(S.seen.size(), S.steps.size());
    const std::vector<TSnapshot>& v = S.seen;
    enum { kStart, kImported, kEroded, kDilated, kThinned, kCropped, kInverted, kBack, kPolygon };
    // The import reads the picture pixel for pixel.
    const TScanPicture expected = PbmFixture("scan100.pbm");
    EXPECT_EQ(v[kImported].height, expected.Height);
    EXPECT_EQ(DifferentPixels(v[kImported].picture, expected), 0);
    // Erosion takes pixels, dilation gives some back, thinning takes again; the size stays.
    EXPECT_LT(v[kEroded].dark, v[kImported].dark);
    EXPECT_GT(v[kDilated].dark, v[kEroded].dark);
    EXPECT_LT(v[kThinned].dark, v[kDilated].dark);
    for (int k : {kEroded, kDilated, kThinned}) EXPECT_EQ(v[k].width, v[kImported].width);
    // The crop keeps the window's pixels (rows 1 to 21) at the top and fills the rows up to a
    // multiple of 16 with blank ones.
    const int32_t kept = v[kThinned].height - 2;
    ASSERT_EQ(v[kCropped].width, kCropWidth);
    ASSERT_EQ(v[kCropped].height, (kept + 15) / 16 * 16);
    for (int32_t y = 0; y < v[kCropped].height; ++y)
        for (int32_t x = 0; x < kCropWidth; ++x)
            ASSERT_EQ(ScanPixel(v[kCropped].picture.Row(y), x),
                      y < kept && ScanPixel(v[kThinned].picture.Row(y + 1), x))
                << x << " " << y;
    // Inverted, every pixel turns; inverted again, the picture is back.
    EXPECT_EQ(v[kInverted].dark, int64_t{kCropWidth} * v[kCropped].height - v[kCropped].dark);
    EXPECT_EQ(DifferentPixels(v[kBack].picture, v[kCropped].picture), 0);
    // The polygon cleared its part and nothing else.
    int64_t darkRight = 0, changedLeft = 0;
    const TSnapshot& before = v[kBack];
    TScanPicture after;
    ASSERT_TRUE(LoadScanPicture<QuietIo>(WorkFile(kScanBitmapFile).view(), ScanState.ScanWidth,
                                         ScanState.ScanHeight, after));
    for (int32_t y = 0; y < before.height; ++y)
        for (int32_t x = 0; x < kCropWidth; ++x) {
            if (x >= kCleared + 1) darkRight += ScanPixel(after.Row(y), x);
            if (x < kCleared - 1)
                changedLeft += ScanPixel(after.Row(y), x) != ScanPixel(before.picture.Row(y), x);
        }
    EXPECT_EQ(darkRight, 0);
    EXPECT_EQ(changedLeft, 0);

    // The contours are in the active layer, on the cleaned picture: within its extents and left
    // of the cleared part.
    const std::vector<TVectorRecord> layer = LoadPathRecords(CurrentLayerFileName().str());
    const float p = ScanPixelSize();
    int moves = 0;
    for (const TVectorRecord& r : layer) {
        if (r.Op != OpMove && r.Op != OpLine) continue;
        moves += r.Op == OpMove;
        EXPECT_GE(+r.X, -p);
        EXPECT_LE(+r.X, (kCleared + 1) * p);
        EXPECT_GE(+r.Y, -p);
        EXPECT_LE(+r.Y, (ScanState.ScanHeight + 1) * p);
    }
    EXPECT_GT(moves, 0);
    // Undo gives the layer back as it was before the trace.
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(CurrentLayerFileName().str()), layerBefore);
    EXPECT_EQ(ReadFile("MENUREC.TXT").find(LanguageWord(kWordNotAvailable).str()),
              std::string::npos);
}

// The trace ends the mode in the drawing: its menus back, and the new contours drawn in the view
// at once (not only the plate until the user asks for the whole drawing).
TEST_F(PictureModeSession, AfterTheTraceTheDrawingShowsTheNewContours) {
    const auto choose = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& path) {
        path = Str255(S.picture);
    };
    const auto loop = FrameServices.ShowMainMenuLoop;
    FrameServices.ShowMainMenuLoop = FeedStep;
    S.steps = {{8201, [] {}}, {8002, [this] { Host().ScriptKey(Key(host::VkF1, 59)); }}};
    const int16_t menuBefore = Program.MenuMode;
    Program.CurrentCommand = 9917;
    DispatchMainCommand();
    FrameServices.ShowMainMenuLoop = loop;
    FrameServices.ChooseFile = choose;
    ASSERT_EQ(S.next, S.steps.size());
    EXPECT_EQ(Program.Workspace, WorkspaceDrawing);
    EXPECT_EQ(Program.MenuMode, menuBefore);
    // Every point of the contours shows in the layer's colour on the screen (within a pixel).
    int16_t red = 0, green = 0, blue = 0;
    GetPaletteColour(CurrentLayerColour(), red, green, blue);
    const uint32_t colour = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    const host::Framebuffer& fb = Host().Fb();
    size_t points = 0, shown = 0;
    for (const TVectorRecord& r : LoadPathRecords(CurrentLayerFileName().str())) {
        if (r.Op != OpMove && r.Op != OpLine) continue;
        ++points;
        int16_t x = 0, y = 0;
        WorldToScreen(r.X, r.Y, x, y);
        bool seen = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < fb.width && y + dy < fb.height)
                    seen = seen || (fb.At(x + dx, y + dy) & 0xFFFFFF) == colour;
        shown += seen;
    }
    ASSERT_GT(points, 20u);
    EXPECT_EQ(shown, points);
}

// The screens of the mode, looked at: the mode with a scan and its information panel, the
// vectorise settings and the smoothed trace's settings over it.
TEST_F(PictureModeSession, ReferencePicturesOfTheModeAndItsTraceDialogs) {
    static std::vector<host::Framebuffer> shots;
    shots.clear();
    // The import before the mode, as a previous visit leaves it; the smoothed trace (option 0).
    const auto choose = FrameServices.ChooseFile;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& path) {
        path = Str255(S.picture);
    };
    TScanSettings s = ReadGroup<TScanSettings>();
    s.ScanTraceOption = 0;
    WriteGroup(s);
    const auto loop = FrameServices.ShowMainMenuLoop;
    FrameServices.ShowMainMenuLoop = FeedStep;
    auto shoot = [this] {
        Host().ScriptWait(200);
        Host().ScriptCall([this] { shots.push_back(Host().Fb()); });
    };
    S.steps = {
        {8201, [] {}},
        {1105, [] {}},
        // The whole scan in the mode: the panel is drawn again over it for the picture.
        {8216,
         [this] {
             ShowScanInfoPanel();
             shots.push_back(Host().Fb());
         }},
        // The settings, then the smoothed trace's settings: each shown, then cancelled.
        {8002,
         [this, shoot] {
             shoot();
             Host().ScriptKey(Key(host::VkF1, 59));
             shoot();
             Host().ScriptWait(50);
             Host().ScriptKey(Key(host::VkEscape, 1));
         }},
    };
    PictureModeWorkspace(17);
    FrameServices.ShowMainMenuLoop = loop;
    FrameServices.ChooseFile = choose;
    EXPECT_TRUE(Host().ScriptDone());
    ASSERT_EQ(shots.size(), 3u);
    bool wrote = false;
    const char* names[] = {"PictureMode.png", "PictureModeVectorise.png", "SmoothTraceDialog.png"};
    for (size_t i = 0; i < shots.size(); ++i)
        if (!MatchReferencePicture(shots[i], std::string("tests/pictures/data/") + names[i]))
            wrote = true;
    if (wrote) GTEST_SKIP() << "wrote the references";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
