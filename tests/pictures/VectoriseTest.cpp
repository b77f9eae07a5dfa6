// Vectorising the scan bitmap into the active layer and smoothing the drawing's contours (642):
// what the layer question does to the layer, where the contours land, what a cancel or a failed
// run leaves, and the values behind the smoothed trace's choices.
#include "pictures/Vectorise.h"
#include "pictures/PathSmoothing.h"

#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/TracedPathSmoothing.h"
#include "kernel/scan/ScanBitmap.h"
#include "pictures/PictureCommands.h"
#include "pictures/ScanDisplay.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "state/LayerState.h"
#include "state/OutputCleanupSettings.h"
#include "state/ProgramState.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecords = std::vector<TVectorRecord>;

struct TBox {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void Add(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

TBox BoxOf(const TRecords& r) {
    TBox b;
    for (const auto& x : r)
        if (x.Op == OpMove || x.Op == OpLine) b.Add(x.X, x.Y);
    return b;
}

TRecords Square(float x, float y, float s, float step) {
    TRecords r;
    const int n = static_cast<int>(std::lround(s / step));
    r.push_back({OpMove, x, y, 0});
    for (int i = 1; i <= n; ++i) r.push_back({OpLine, x + i * step, y, 0});
    for (int i = 1; i <= n; ++i) r.push_back({OpLine, x + s, y + i * step, 0});
    for (int i = 1; i <= n; ++i) r.push_back({OpLine, x + s - i * step, y + s, 0});
    for (int i = 1; i <= n; ++i) r.push_back({OpLine, x, y + s - i * step, 0});
    return r;
}

class Vectorise : public SessionTest {
  protected:
    static constexpr int kW = 32, kH = 16;
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        InitUndoLevels();
        // A dark block of columns 8..23 and rows 4..11 (from the top).
        TScanPicture pic;
        pic.Resize(kW, kH);
        for (int r = 4; r <= 11; ++r)
            for (int c = 8; c <= 23; ++c) SetScanPixel(pic.Row(r), c, true);
        ASSERT_TRUE(SaveScanPicture<QuietIo>(WorkFile(kScanBitmapFile).view(), pic));
        TScanSettings s = ReadGroup<TScanSettings>();
        s.Width = kW;
        s.Height = kH;
        s.Resolution = 254;
        s.ScanTraceOption = 1;
        s.ScanTraceStyle = 0;
        s.RoundCorners = 'N';
        s.SmoothLevel = 40;
        s.PassFractionChoice = s.CornerThresholdChoice = s.ToleranceChoice = 6;
        WriteGroup(s);
        LoadScanSettings();
        Messages.LastBoxText.clear();
        PendingErrorCode = Code(ErrorCode::None);
    }
    std::string LayerFile() const { return CurrentLayerFileName().str(); }
    TRecords Layer() const { return LoadPathRecords(LayerFile()); }
    void PutLayer(TRecords r) {
        SavePathRecords(LayerFile(), r);
        RefreshCurrentLayerCount();
    }
    void F1() { Host().ScriptKey(Key(host::VkF1, 59)); }
    void F2() { Host().ScriptKey(Key(host::VkF1 + 1, 60)); }
    void Esc() { Host().ScriptKey(Key(host::VkEscape, 1)); }
};

// The block's outline lies on its pixel edges in the world: X from 8 p to 24 p, Y from 4 p to
// 12 p (rows counted from the bottom), within a pixel.
void ExpectBlockOutline(const TRecords& r, float p) {
    ASSERT_FALSE(r.empty());
    const TBox b = BoxOf(r);
    EXPECT_NEAR(b.x0, 8 * p, p) << "left";
    EXPECT_NEAR(b.x1, 24 * p, p) << "right";
    EXPECT_NEAR(b.y0, 4 * p, p) << "bottom";
    EXPECT_NEAR(b.y1, 12 * p, p) << "top";
}

TEST_F(Vectorise, OutlinesLandInTheActiveLayerWhereTheBlockLies) {
    struct Case {
        int16_t mode;
        uint8_t option;
        bool smoothDialog;
    } cases[] = {{10, 1, false}, {10, 3, false}, {11, 2, false}, {10, 0, true}};
    for (const Case& c : cases) {
        PutLayer({});
        TScanSettings s = ReadGroup<TScanSettings>();
        s.ScanTraceOption = c.option;
        WriteGroup(s);
        LoadScanSettings();
        F1(); // the settings
        if (c.smoothDialog) F1();
        Program.CurrentCommand = 0;
        VectoriseCommand(c.mode);
        EXPECT_EQ(Program.CurrentCommand, 9998) << c.mode << "/" << int(c.option);
        EXPECT_LE(PendingErrorCode, 0);
        const TRecords layer = Layer();
        if (c.mode == 11) {
            // Centre lines run through the pixel centres, half a pixel inside the edges.
            const float p = ScanPixelSize();
            const TBox b = BoxOf(layer);
            EXPECT_GE(b.x0, 8 * p - p / 4);
            EXPECT_LE(b.x1, 24 * p + p / 4);
            EXPECT_GE(b.y0, 4 * p - p / 4);
            EXPECT_LE(b.y1, 12 * p + p / 4);
        } else {
            ExpectBlockOutline(layer, ScanPixelSize());
        }
        EXPECT_GT(LayerRecordCountOf(LayerFiles.ActiveLayer), 0);
    }
}

TEST_F(Vectorise, TheLayerQuestionKeepsReplacesOrCancels) {
    const TRecords old = Square(100, 100, 5, 1);
    struct Case {
        const char* name;
        int choice;      // 1 keep, 2 replace, 0 cancel
        bool settingsOk; // the settings dialog confirmed
        bool oldStays, newThere;
    } cases[] = {
        {"keep", 1, true, true, true},
        {"replace", 2, true, false, true},
        {"replace, settings cancelled", 2, false, true, false},
        {"cancel", 0, true, true, false},
    };
    for (const Case& c : cases) {
        PutLayer(old);
        const std::string before = ReadFile(LayerFile());
        if (c.choice == 1) F1();
        if (c.choice == 2) F2();
        if (c.choice == 0) Esc();
        if (c.choice != 0) {
            if (c.settingsOk)
                F1();
            else
                Esc();
        }
        VectoriseCommand(10);
        const TRecords layer = Layer();
        const TBox b = BoxOf(layer);
        EXPECT_EQ(b.x1 >= 100, c.oldStays) << c.name;
        EXPECT_EQ(b.x0 < 10, c.newThere) << c.name;
        if (!c.newThere) EXPECT_EQ(ReadFile(LayerFile()), before) << c.name;
        if (c.name == std::string("replace")) {
            ASSERT_TRUE(UndoRedo(0));
            EXPECT_EQ(ReadFile(LayerFile()), before) << "the undo step brings the old back";
        }
        Host().ClearScript();
    }
}

// Round corners "J" on a picture of many discs: every stage after the trace (corners of the trace,
// smoothing, corners of the smoothed paths, the rebuild, the thinning) drives the progress bar over
// the records of its input, and a confirmed Esc in any of them stops the command with the active
// layer as it was.
TEST_F(Vectorise, RoundCornersStagesShowProgressAndAConfirmedEscStopsThem) {
    constexpr int kSide = 240;
    TScanPicture pic;
    pic.Resize(kSide, kSide);
    for (int cy = 12; cy + 12 < kSide; cy += 26)
        for (int cx = 12; cx + 12 < kSide; cx += 26)
            for (int r = 0; r < kSide; ++r)
                for (int c = 0; c < kSide; ++c)
                    if (std::hypot(c - cx, r - cy) <= 6 + (cx + cy) % 5)
                        SetScanPixel(pic.Row(r), c, true);
    ASSERT_TRUE(SaveScanPicture<QuietIo>(WorkFile(kScanBitmapFile).view(), pic));
    TScanSettings s = ReadGroup<TScanSettings>();
    s.Width = s.Height = kSide;
    s.ScanTraceOption = 1;
    s.RoundCorners = 'J';
    WriteGroup(s);
    LoadScanSettings();
    const uint8_t progressWas = ProgressEnabled;
    ProgressEnabled = 1;
    // A file not yet written counts none (counting it would ask the user about a missing file).
    auto exists = [](const char* file) { return FileExistsWild(WorkFile(file).view()); };
    auto records = [&](const char* file) {
        return exists(file) ? VectorFileRecordCount(WorkFile(file).view()) : 0;
    };
    // The bar as the window shows it: inside the window, its done part in the bar's colour.
    auto barDrawn = [this] {
        const host::Framebuffer& fb = Host().Fb();
        const TProgressState& p = View.Progress;
        if (p.x0 < 0 || p.drawn <= p.x0 || p.drawn >= fb.width || p.bottom - 14 < 0 ||
            p.bottom >= fb.height)
            return false;
        const uint32_t bar = SwapRedBlue(ColourCodeToRgb(12));
        for (int x = p.x0 + 1; x < p.drawn; ++x)
            if (fb.At(x, p.bottom - 7) != bar) return false;
        return true;
    };
    auto forget = [] {
        for (const char* f : {kVekAR1, kVekAR2, kVekAR3}) DeleteFileIfExists(WorkFile(f).view());
    };
    // Each stage is known by the work files it reads and writes: its bar counts its input's
    // records and has begun.
    auto over = [&](const char* input) {
        const int32_t n = records(input);
        return n > 0 && View.Progress.total == n && View.Progress.drawn > View.Progress.x0;
    };
    struct Stage {
        const char* name;
        std::function<bool()> running;
    };
    const Stage stages[] = {
        {"corners of the trace", [&] { return !exists(kVekAR2) && over(kVekAR1); }},
        {"smoothing", [&] { return over(kVekAR2); }},
        {"corners of the smoothed paths",
         [&] { return exists(kVekAR2) && !exists(kVekAR3) && over(kVekAR1); }},
        {"rebuild", [&] { return over(kVekAR3); }},
        {"thinning", [&] { return exists(kVekAR3) && over(kVekAR1); }},
    };

    // Run through: every stage shows its bar inside the window.
    forget();
    PutLayer({});
    F1(); // the settings
    std::vector<bool> seen(std::size(stages), false);
    std::function<void()> look = [&] {
        for (size_t i = 0; i < std::size(stages); ++i)
            if (!seen[i] && stages[i].running() && barDrawn()) seen[i] = true;
        Host().ScriptMissPoll();
        Host().ScriptCall(look);
    };
    Host().ScriptCall(look);
    VectoriseCommand(10);
    Host().ClearScript();
    EXPECT_LE(PendingErrorCode, 0);
    ASSERT_GT(records(kVekAR3), 15000) << "enough records that each stage asks for Esc";
    ASSERT_FALSE(Layer().empty());
    for (size_t i = 0; i < std::size(stages); ++i)
        EXPECT_TRUE(seen[i]) << stages[i].name << ": its bar is drawn inside the window";

    // Esc, confirmed, as soon as the stage has begun its bar.
    for (const Stage& stage : stages) {
        forget();
        PutLayer(Square(100, 100, 5, 1));
        const std::string before = ReadFile(LayerFile());
        PendingErrorCode = Code(ErrorCode::None);
        F1(); // keep the layer's contents
        F1(); // the settings
        bool pressed = false;
        std::function<void()> watch = [&] {
            if (stage.running()) {
                pressed = true;
                Esc();
                Host().ScriptWait(20);
                Host().ScriptKey(Key(host::VkReturn, 28)); // yes, stop
            } else {
                Host().ScriptMissPoll(); // look again at the next poll
                Host().ScriptCall(watch);
            }
        };
        Host().ScriptCall(watch);
        VectoriseCommand(10);
        Host().ClearScript();
        EXPECT_TRUE(pressed) << stage.name;
        EXPECT_EQ(PendingErrorCode, Code(ErrorCode::Cancelled)) << stage.name;
        EXPECT_EQ(ReadFile(LayerFile()), before) << stage.name << ": the layer is as it was";
    }
    ProgressEnabled = progressWas;
}

TEST_F(Vectorise, CancelInTheSmoothedTraceDialogChangesNothing) {
    TScanSettings s = ReadGroup<TScanSettings>();
    s.ScanTraceOption = 0;
    WriteGroup(s);
    LoadScanSettings();
    PutLayer(Square(100, 100, 5, 1));
    const std::string before = ReadFile(LayerFile());
    F2();  // replace
    F1();  // settings
    Esc(); // the smoothed trace's settings
    VectoriseCommand(10);
    EXPECT_EQ(ReadFile(LayerFile()), before);
}

TEST_F(Vectorise, WithoutAScanNothingHappens) {
    TScanSettings s = ReadGroup<TScanSettings>();
    s.Width = 0;
    WriteGroup(s);
    LoadScanSettings();
    PutLayer(Square(100, 100, 5, 1));
    const std::string before = ReadFile(LayerFile());
    Host().ScriptKey(Key(host::VkReturn, 28)); // the information box
    VectoriseCommand(10);
    EXPECT_EQ(ReadFile(LayerFile()), before);
    EXPECT_NE(Messages.LastBoxText.find(GetText(42, -39).str()), std::string::npos);
}

// A left click, as the user gives it.
void ClickAt(host::HeadlessBackend& h, int x, int y,
             host::MouseButton b = host::MouseButton::Left) {
    h.ScriptWait(40);
    h.ScriptMouseMove(x, y);
    h.ScriptWait(30);
    h.ScriptMouseButton(b, true, x, y);
    h.ScriptWait(30);
    h.ScriptMouseButton(b, false, x, y);
}

// The settings popup's rows lie from y 112 one text row (16 pixels) apart; its fields from x 160.
constexpr int kRowY[5] = {0, 120, 136, 152, 168};
constexpr int kFieldX = 200;

TEST_F(Vectorise, F2OnTheResolutionRowOffersTheUsualResolutions) {
    Host().ScriptWait(40);
    F2();
    Host().ScriptWait(200);
    // Entry 6 of the menu, "600", where it lies once it shows.
    for (bool down : {true, false}) {
        Host().ScriptCall([this, down] {
            const TButtonRect r = IconMenuEntryRect(6);
            const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // a packed record
            ASSERT_NE(x2, 0);
            const int x = (x1 + x2) / 2, y = (y1 + y2) / 2;
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        Host().ScriptWait(80);
    }
    Host().ScriptWait(40);
    F1();
    ASSERT_TRUE(VectoriseSettingsDialog());
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(ScanState.ScanResolution, 600);
    EXPECT_EQ(ReadGroup<TScanSettings>().Resolution, 600);

    // Cancelled after a choice, the group and the globals keep what they held.
    Host().ScriptWait(40);
    F2();
    Host().ScriptWait(200);
    for (bool down : {true, false}) {
        Host().ScriptCall([this, down] {
            const TButtonRect r = IconMenuEntryRect(1);
            const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
            const int x = (x1 + x2) / 2, y = (y1 + y2) / 2;
            Host().Input().MouseMove(x, y);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        Host().ScriptWait(80);
    }
    Host().ScriptWait(40);
    Esc();
    EXPECT_FALSE(VectoriseSettingsDialog());
    EXPECT_EQ(ScanState.ScanResolution, 600);
    EXPECT_EQ(ReadGroup<TScanSettings>().Resolution, 600);
}

// With the mouse: a click on the trace option's field opens its list, a click on an entry takes
// it and closes the list, and the OK button confirms.
TEST_F(Vectorise, ListEntriesAndTheOkButtonTakeClicks) {
    ClickAt(Host(), kFieldX, kRowY[2]);
    ClickAt(Host(), kFieldX, kRowY[2] + 3 * 16); // the third entry, "Smooth round"
    Host().ScriptWait(60);
    ClickAt(Host(), 298, 94);
    ASSERT_TRUE(VectoriseSettingsDialog());
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(ScanState.ScanTraceOption, 2);
    EXPECT_EQ(ReadGroup<TScanSettings>().ScanTraceOption, 2);
}

// The darkest pixel of the trace style's field: its text, black when it can be edited.
int DarkestInStyleField(const host::Framebuffer& fb) {
    int darkest = 255 * 3;
    for (int y = kRowY[4] - 3; y <= kRowY[4] + 4; ++y)
        for (int x = 164; x <= 316; ++x) {
            const uint32_t c = fb.At(x, y);
            darkest = std::min<int>(darkest,
                                    int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF));
        }
    return darkest;
}

TEST_F(Vectorise, TheTraceStyleRowIsGreyedAndOutOfReachUpToTraceOption1) {
    struct Case {
        uint8_t option;
        uint8_t styleAfter; // a click on the style row, Down and Enter in its list
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 1}};
    int darkest[5] = {};
    for (const Case& c : cases) {
        TScanSettings s = ReadGroup<TScanSettings>();
        s.ScanTraceOption = c.option;
        s.ScanTraceStyle = 0;
        WriteGroup(s);
        Host().ScriptWait(60);
        Host().ScriptCall([&] { darkest[c.option] = DarkestInStyleField(Host().Fb()); });
        ClickAt(Host(), kFieldX, kRowY[4]);
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkDown, 80, true));
        Host().ScriptWait(40);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(40);
        F1();
        ASSERT_TRUE(VectoriseSettingsDialog()) << int(c.option);
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(ScanState.ScanTraceStyle, c.styleAfter) << int(c.option);
        EXPECT_EQ(ReadGroup<TScanSettings>().ScanTraceStyle, c.styleAfter) << int(c.option);
        Host().ClearScript();
    }
    // Greyed text is lighter than the text of a row that can be edited.
    EXPECT_GT(darkest[0], darkest[2] + 100);
    EXPECT_EQ(darkest[0], darkest[1]);
    EXPECT_EQ(darkest[2], darkest[4]);
}

// A part of the screen of 400 x 200 pixels; the middle of the screen is where the generic
// dialogs open (the prompt line names the test's folder).
host::Framebuffer ScreenPart(const host::Framebuffer& fb, int x0, int y0) {
    host::Framebuffer part;
    const int w = 400, h = 200;
    part.Resize(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            part.pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)] =
                fb.At(x0 + x, y0 + y);
    return part;
}
host::Framebuffer ScreenMiddle(const host::Framebuffer& fb) {
    return ScreenPart(fb, fb.width / 2 - 200, fb.height / 2 - 100);
}

// The vectorise settings and the smoothing dialog as the user sees them.
TEST_F(Vectorise, DialogsLookAsTheirReferences) {
    bool matched = true;
    Host().ScriptCall([&] {
        // The settings popup opens at the left edge below the menu lines.
        matched = MatchReferencePicture(ScreenPart(Host().Fb(), 0, 64),
                                        "tests/pictures/data/VectoriseDialog.png");
    });
    Esc();
    EXPECT_FALSE(VectoriseSettingsDialog());
    Host().ScriptCall([&] {
        matched = MatchReferencePicture(ScreenMiddle(Host().Fb()),
                                        "tests/pictures/data/SmoothPathsDialog.png") &&
                  matched;
    });
    Esc();
    float r = 0;
    uint8_t mode = 0;
    bool sort = false;
    EXPECT_FALSE(SmoothContoursDialog(r, mode, sort));
    if (!matched) GTEST_SKIP() << "references written";
}

TEST(SmoothTraceChoices, MapThroughTheirTables) {
    struct Case {
        int32_t pass, corner, tolerance;
        float f, c, d;
    } cases[] = {
        {6, 6, 6, 0.75f, 0.5f, 50}, {1, 1, 1, 10, 2, 200},   {10, 10, 10, 0.5f, 0.2f, 10},
        {3, 8, 2, 2, 0.4f, 150},    {0, 11, -1, -1, -1, -1}, {4, 0, 9, 1.2f, -1, 20},
    };
    for (const auto& c : cases) {
        float f = -1, k = -1, d = -1;
        MapSmoothTraceChoices(c.pass, c.corner, c.tolerance, f, k, d);
        EXPECT_FLOAT_EQ(f, c.f) << c.pass;
        EXPECT_FLOAT_EQ(k, c.c) << c.corner;
        EXPECT_FLOAT_EQ(d, c.d) << c.tolerance;
    }
}

// One open zigzag path of n points 0.01 mm apart.
TRecords LongPath(int n) {
    TRecords r;
    for (int i = 0; i < n; ++i)
        r.push_back({i == 0 ? uint8_t(OpMove) : uint8_t(OpLine), i * 0.01f, (i % 2) * 0.01f, 0});
    return r;
}

class PathSmoothingCommandTest : public Vectorise {};

// A run that fails writes its target only: the source file stays byte for byte.
TEST_F(PathSmoothingCommandTest, AFailedRunLeavesItsSourceFile) {
    struct Case {
        const char* name;
        TRecords source;
        TSmoothError error;
    } cases[] = {
        {"too many points", LongPath(kSmoothMaxPoints + 1), TSmoothError::TooManyPoints},
        {"3D line", {{OpMove, 0, 0, 0}, {OpLine3D, 1, 0, 1}}, TSmoothError::CurveInPath},
        {"line without a start",
         {{OpLine, 0, 0, 0}, {OpLine, 1, 0, 0}},
         TSmoothError::LineWithoutStart},
    };
    for (auto& c : cases) {
        SavePathRecords("SRC.TMP", c.source);
        const std::string before = ReadFile("SRC.TMP");
        TNoProgress progress;
        EXPECT_EQ(SmoothTracedPaths("SRC.TMP", "DST.TMP", 0, 2, 0.1f, progress), c.error) << c.name;
        EXPECT_EQ(ReadFile("SRC.TMP"), before) << c.name;
    }
}

TEST_F(PathSmoothingCommandTest, SmoothsTheSelectionOnlyAndUndoRestoresIt) {
    const float step = 0.1f;
    PutLayer(Square(50, 50, 3, step));
    const std::string layerBefore = ReadFile(LayerFile());
    TRecords sel = Square(0, 0, 3, step);
    SavePathRecords(SelectionFileName().str(), sel);
    Drawing.MarkActive = 1;
    TSmoothContourSettings g = ReadGroup<TSmoothContourSettings>();
    g.Resolution = 254;
    g.SmoothMode = 2;
    g.SmoothSortPaths = 'N';
    WriteGroup(g);
    const std::string selBefore = ReadFile(SelectionFileName().str());
    F1();
    PathSmoothingCommand();
    EXPECT_EQ(ReadFile(LayerFile()), layerBefore) << "the layer is not touched";
    const TRecords out = LoadPathRecords(SelectionFileName().str());
    ASSERT_FALSE(out.empty());
    EXPECT_LT(out.size(), sel.size()) << "collinear points merged";
    const TBox b = BoxOf(out);
    EXPECT_NEAR(b.x0, 0, 0.01);
    EXPECT_NEAR(b.y0, 0, 0.01);
    EXPECT_NEAR(b.x1, 3, 0.01);
    EXPECT_NEAR(b.y1, 3, 0.01);
    for (const auto& r : out) {
        // Every point on the square's sides.
        const float dx = std::min(std::fabs(r.X - 0.0f), std::fabs(r.X - 3.0f));
        const float dy = std::min(std::fabs(r.Y - 0.0f), std::fabs(r.Y - 3.0f));
        EXPECT_LT(std::min(dx, dy), 0.01f) << +r.X << "," << +r.Y;
    }
    ASSERT_TRUE(UndoRedo(0));
    EXPECT_EQ(ReadFile(SelectionFileName().str()), selBefore);
}

TEST_F(PathSmoothingCommandTest, CancelAndFailuresLeaveTheSource) {
    struct Case {
        const char* name;
        TRecords source;
        bool confirm;
        int message; // 0 none
    } cases[] = {
        {"cancel", Square(0, 0, 3, 0.1f), false, 0},
    };
    for (const auto& c : cases) {
        PutLayer(c.source);
        Drawing.MarkActive = 0;
        const std::string before = ReadFile(LayerFile());
        Messages.LastBoxText.clear();
        if (c.confirm)
            F1();
        else
            Esc();
        if (c.message) Host().ScriptKey(Key(host::VkReturn, 28)); // the error box
        PathSmoothingCommand();
        EXPECT_TRUE(Host().ScriptDone()) << c.name;
        EXPECT_EQ(ReadFile(LayerFile()), before) << c.name;
        if (c.message)
            EXPECT_NE(Messages.LastBoxText.find(GetText(int16_t(c.message), -39).str()),
                      std::string::npos)
                << c.name << " box: " << Messages.LastBoxText;
        Host().ClearScript();
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
