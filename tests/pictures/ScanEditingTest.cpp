// The editing and morphology commands of the picture mode run as the user runs them: questions,
// windows and polygons given by keys and clicks, the scan bitmap file changed as the engines
// change it, and parameter group 8 kept in step with the file.
#include "pictures/ScanEditing.h"
#include "kernel/scan/ScanBitmapEdit.h"
#include "kernel/scan/ScanMorphology.h"
#include "pictures/ScanDisplay.h"
#include "platform/HGRAF.h"
#include "state/ScanSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/pictures/ScanBitmaps.h"
#include "tests/support/Session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Drives the scan commands through a started program whose loop does not run. A test puts a drawn
// bitmap in place with PutScan, queues the keys and clicks, and only then calls the command, which
// takes its input from that queue. The file is afterwards read back by Scan and compared with
// drawn art, a pixel rule or the result of the same pass from Passed. PutScan has to come before
// TypeCorner and CornerOnScreen, because both work from the bitmap height, the pixel size and, for
// clicks, the view it leaves.
class ScanEditingSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
    }
    // The art as the scan bitmap (width a multiple of 8), the globals and group 8 set for it.
    void PutScan(const TArt& art) {
        // The first row gives the width for all rows, so the art must have at least one row, and a
        // longer row would be cut.
        const int32_t w = static_cast<int32_t>(art.front().size());
        WriteFile(kScanBitmapFile, ArtToBytes(art, w));
        ScanState.ScanWidth = w;
        ScanState.ScanHeight = static_cast<int32_t>(art.size());
        ScanState.ScanResolution = 254;
        WriteBackScanSettings();
        // Comes last because it fits the view to the file and globals just set; CornerOnScreen
        // depends on that view.
        FitScanBitmap();
    }
    // The rows are cut by the width in the globals, so a command that changed the file's width but
    // not ScanWidth would give wrong art here.
    TArt Scan() const { return BytesToArt(ReadFile(kScanBitmapFile), ScanState.ScanWidth); }
    // The file, the globals and group 8 tell the same size.
    void ExpectSettingsInStep(int32_t width, int32_t height) const {
        EXPECT_EQ(ScanState.ScanWidth, width);
        EXPECT_EQ(ScanState.ScanHeight, height);
        const TScanSettings s = ReadGroup<TScanSettings>();
        EXPECT_EQ(s.Width, width);
        EXPECT_EQ(s.Height, height);
        // Whole bytes a row, so the width must be a multiple of 8: 16 x 8 pixels make 2 * 8 = 16
        // bytes.
        EXPECT_EQ(ReadFile(kScanBitmapFile).size(), static_cast<size_t>(width / 8 * height));
    }
    // What the engine's pass makes of the art.
    TArt Passed(TScanPass pass, const TArt& art) const {
        const int32_t w = static_cast<int32_t>(art.front().size());
        // Works on a file of its own, so that the scan bitmap under test is not touched.
        WriteBytes(Path("expect.tmp"), ArtToBytes(art, w));
        TNoProgress none;
        EXPECT_EQ(
            RunScanPass(pass, Path("expect.tmp").string(), Path("expect1.tmp").string(), w, none)
                .error,
            TScanPassError::None);
        // The pass leaves its result under the first name. Doubling also doubles the row length,
        // so the bytes must be cut at 2 * w.
        return BytesToArt(ReadBytes(Path("expect.tmp")), pass == TScanPass::Double ? 2 * w : w);
    }
    // A typed window corner in the command bar: the world point of pixel corner (c, r from the
    // top).
    void TypeCorner(int32_t c, int32_t r) {
        const float p = ScanPixelSize();
        // Rows count down from the top while world Y runs up from the lower edge: in a bitmap of
        // 20 rows, corner row 14 lies 6 pixels up.
        const float x = static_cast<float>(c) * p,
                    y = static_cast<float>(ScanState.ScanHeight - r) * p;
        Host().ScriptWait(150);
        char text[40];
        std::snprintf(text, sizeof text, "%.3f %.3f", x, y);
        Host().ScriptText(text);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(50);
    }
    // The screen point of pixel corner (c, r from the top).
    void CornerOnScreen(int32_t c, int32_t r, int& x, int& y) const {
        const float p = ScanPixelSize();
        int16_t sx, sy;
        // Valid only for the view at the time of the call, so the clicks made from it need the
        // view to stay the same until the command reads them.
        WorldToScreen(static_cast<float>(c) * p, static_cast<float>(ScanState.ScanHeight - r) * p,
                      sx, sy);
        x = sx;
        y = sy;
    }
    void Yes() {
        // The letter alone answers the question; no Enter follows it.
        Host().ScriptWait(50);
        Host().ScriptText("y");
    }
    void No() {
        Host().ScriptWait(50);
        Host().ScriptText("n");
    }
    void Enter() {
        // Ends a typed number, and also stands for a left click where a command waits for a
        // confirming button.
        Host().ScriptWait(50);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
};

// A block of 6 x 4 pixels (columns 2 to 7, rows 2 to 5) and a lone pixel at column 12, row 3. Only
// '#' and '.' are used, as BytesToArt writes them, so the art can be compared directly.
const TArt kBlock = {
    "................", "................", "..######........", "..######....#...",
    "..######........", "..######........", "................", "................",
};

TEST_F(ScanEditingSession, QuestionedPassesChangeTheBitmapOnYesOnly) {
    struct C {
        const char* name;
        std::function<void()> command;
        std::function<TArt(const TArt&)> expected;
    };
    // The inner function holds its own copy of p, since it is called after the outer one has
    // returned.
    auto pass = [this](TScanPass p) { return [this, p](const TArt& a) { return Passed(p, a); }; };
    const C cases[] = {
        {"erode", ErodeScanBitmap, pass(TScanPass::Erode)},
        {"dilate", DilateScanCommand, pass(TScanPass::Dilate)},
        {"outline", OutlineScanBitmap, pass(TScanPass::Outline)},
        {"thin", ThinScanCommand, pass(TScanPass::Thin)},
        {"invert", InvertScanCommand,
         [](const TArt& a) {
             TArt b = a;
             for (std::string& row : b)
                 for (char& c : row) c = c == '#' ? '.' : '#';
             return b;
         }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        PutScan(kBlock);
        // The refusal runs first, on the same bitmap, so the comparison with kBlock shows that
        // nothing was written before the answer.
        No();
        c.command();
        EXPECT_EQ(Scan(), kBlock);
        Yes();
        c.command();
        EXPECT_TRUE(Host().ScriptDone());
        EXPECT_EQ(Scan(), c.expected(kBlock));
        ExpectSettingsInStep(16, 8);
        // The work file of a pass must not be left behind.
        EXPECT_FALSE(std::filesystem::exists(Path(kScanWorkBitmapFile)));
    }
}

TEST_F(ScanEditingSession, WithoutABitmapTheCommandsAskNothingAndChangeNothing) {
    const std::function<void()> commands[] = {
        ErodeScanBitmap,
        DilateScanCommand,
        OutlineScanBitmap,
        ThinScanCommand,
        InvertScanCommand,
        CropScanBitmap,
        ThinScanRepeated,
        SmoothScanMenu,
        EditScanPixels,
        [] { FillScanWindow(1); },
        [] { EditScanPolygon(1); },
    };
    // Four rows are too few for a bitmap.
    PutScan({"########", "########", "########", "########"});
    // Raw bytes are compared instead of art, so a changed file length would show as well.
    const std::string before = ReadFile(kScanBitmapFile);
    for (const auto& command : commands) {
        command(); // an empty script: a question or input would stop the run
        EXPECT_EQ(ReadFile(kScanBitmapFile), before);
    }
}

TEST_F(ScanEditingSession, APassOverAShortFileBringsTheSettingsInStep) {
    PutScan(kBlock);
    // The settings claim 12 rows; the file holds 8.
    ScanState.ScanHeight = 12;
    // Group 8 must claim 12 rows too, so that the file with its 8 rows is the only one telling the
    // true size.
    WriteBackScanSettings();
    Yes();
    DilateScanCommand();
    ExpectSettingsInStep(16, 8);
}

TEST_F(ScanEditingSession, CroppingToAWindowKeepsWholeBytesAndWritesTheSettings) {
    // A fixed seed gives the same pixels in each run, and an irregular pattern shows a shift by a
    // row or column that a plain block could hide.
    const TArt in = RandomArt(32, 20, 4);
    PutScan(in);
    TypeCorner(13, 14); // lower left: column 13, the lower edge of row 13
    TypeCorner(21, 4);  // upper right: columns up to 20, rows from 4
    Yes();
    CropScanBitmap();
    EXPECT_TRUE(Host().ScriptDone());
    // Columns 13 to 20 widen to the whole bytes 8 to 23, which makes 16. The window has only 10
    // rows, 4 to 13, yet the height becomes 16.
    ExpectSettingsInStep(16, 16);
    const TArt out = Scan();
    // Rows 0 to 9 must be the source moved by 8 columns and 4 rows, including the columns that
    // were kept only to fill the bytes; rows 10 to 15 must be clear.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(ArtPixel(out, x, y), y < 10 && ArtPixel(in, 8 + x, 4 + y)) << x << "," << y;
}

TEST_F(ScanEditingSession, CroppingAnsweredNoChangesNothing) {
    const TArt in = RandomArt(32, 20, 5);
    PutScan(in);
    TypeCorner(2, 10);
    TypeCorner(9, 3);
    // The corners make a proper window, columns 2 to 8 and rows 3 to 9, so the answer alone keeps
    // the bitmap as it was.
    No();
    CropScanBitmap();
    EXPECT_EQ(Scan(), in);
    ExpectSettingsInStep(32, 20);
}

TEST_F(ScanEditingSession, AWindowIsFilledOnALeftClickOnly) {
    const TArt in = RandomArt(24, 10, 6);
    PutScan(in);
    // Mode 1 sets columns 3 .. 12 of rows 2 .. 6, confirmed with Enter (a left click).
    TypeCorner(3, 7);
    TypeCorner(13, 2);
    Enter();
    FillScanWindow(1);
    TArt out = Scan();
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // A corner names a pixel edge, so corner column 13 ends the window after column 12,
            // and corner row 7 ends it after row 6.
            const bool inside = x >= 3 && x <= 12 && y >= 2 && y <= 6;
            ASSERT_EQ(ArtPixel(out, x, y), inside || ArtPixel(in, x, y)) << x << "," << y;
        }
    // Mode 2 confirmed with Esc (another button) changes nothing.
    const TArt filled = out;
    // The window spans the whole bitmap, so a change anywhere in it would be seen.
    TypeCorner(0, 10);
    TypeCorner(24, 0);
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkEscape, 1));
    FillScanWindow(2);
    EXPECT_EQ(Scan(), filled);
    ExpectSettingsInStep(24, 10);
}

TEST_F(ScanEditingSession, APolygonClickedInTheViewSetsThePixelsInside) {
    PutScan(TArt(12, std::string(24, '.')));
    int x, y;
    // The corners follow the outline in order, and x and y keep the last one, (3, 8), for the
    // right click below.
    for (auto [c, r] : {std::pair{3, 2}, {15, 2}, {15, 8}, {3, 8}}) {
        CornerOnScreen(c, r, x, y);
        ScriptClick(x, y);
    }
    ScriptClick(x + 40, y, host::MouseButton::Right); // ends the corners
    Enter();                                          // applies
    EditScanPolygon(1);
    EXPECT_TRUE(Host().ScriptDone());
    const TArt out = Scan();
    // The sides do not count alike: column 15 is set although the corners lie on its left edge,
    // while row 8, below the lower corners, stays clear. That makes 13 x 6 = 78 pixels.
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c < 24; ++c)
            ASSERT_EQ(ArtPixel(out, c, r), c >= 3 && c <= 15 && r >= 2 && r <= 7) << c << "," << r;
    ExpectSettingsInStep(24, 12);
}

TEST_F(ScanEditingSession, APolygonConfirmedWithAnotherButtonChangesNothing) {
    const TArt in = RandomArt(24, 12, 2);
    PutScan(in);
    int x, y;
    for (auto [c, r] : {std::pair{1, 1}, {20, 3}, {8, 11}}) {
        CornerOnScreen(c, r, x, y);
        ScriptClick(x, y);
    }
    // The right click only closes the corner list; the Esc after it is what refuses the change.
    ScriptClick(x, y, host::MouseButton::Right);
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkEscape, 1));
    EditScanPolygon(2);
    EXPECT_EQ(Scan(), in);
}

TEST_F(ScanEditingSession, ThePixelEditorSetsAndClearsUnderTheMouseAndBeepsOnChanges) {
    PutScan({"................", "................", "....#...........", "................",
             "................", "................"});
    int x0, y0, x1, y1;
    CornerOnScreen(4, 2, x0, y0);      // the set pixel's upper left corner
    CornerOnScreen(7, 4, x1, y1);      // a clear pixel's
    // Stays inside the pixel as long as a bitmap pixel is drawn at least 2 screen pixels wide.
    const int half = 1;                // a screen pixel into the pixel
    ScriptClick(x0 + half, y0 + half); // set already: nothing
    ScriptClick(x1 + half, y1 + half); // sets (7, 4)
    ScriptClick(x0 + half, y0 + half, host::MouseButton::Right); // clears (4, 2)
    Host().ScriptWait(50);
    Host().ScriptKey(Key(host::VkEscape, 1));
    // Counted before the command, so that earlier beeps do not matter. Three clicks give two
    // beeps, as the first finds its pixel already set.
    const size_t beeps = Host().beeps.size();
    EditScanPixels();
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Host().beeps.size() - beeps, 2u);
    EXPECT_EQ(Scan(), (TArt{"................", "................", "................",
                            "................", ".......#........", "................"}));
    ExpectSettingsInStep(16, 6);
}

TEST_F(ScanEditingSession, RepeatedThinningRunsTheAskedNumberOfPasses) {
    const TArt in = {"................", "................", "..############..", "................",
                     "................"};
    PutScan(in);
    Host().ScriptWait(50);
    Host().ScriptText("3");
    Enter();
    ThinScanRepeated();
    EXPECT_TRUE(Host().ScriptDone());
    // The innermost call is the first pass; each further one thins the result of the one before.
    EXPECT_EQ(Scan(),
              Passed(TScanPass::Thin, Passed(TScanPass::Thin, Passed(TScanPass::Thin, in))));
    // Each pass takes one pixel off both ends of the line, so its length goes 12, 10, 8, 6. The
    // drawn row checks this apart from the engine, which also made the expected art above.
    EXPECT_EQ(Scan()[2], ".....######.....");
}

TEST_F(ScanEditingSession, DoublingFromTheSmoothingMenuDoublesTheSizeInTheSettings) {
    const TArt in = RandomArt(16, 9, 3);
    PutScan(in);
    // Taken before doubling: resolution and pixel size must stay, so the bitmap becomes twice as
    // large in the world, not finer.
    const float p = ScanPixelSize();
    Host().ScriptWait(150);
    ScriptIconMenuClick(2, true);
    SmoothScanMenu();
    ExpectSettingsInStep(32, 18);
    EXPECT_EQ(ReadGroup<TScanSettings>().Resolution, 254);
    EXPECT_EQ(ScanPixelSize(), p);
    EXPECT_EQ(Scan(), Passed(TScanPass::Double, in));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
