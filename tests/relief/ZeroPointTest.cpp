#include "platform/H3SYS.h"
#include "relief/workspace/FrNullpunkt.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefPathFiles.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Reference.h"
#include "tests/support/Session.h"
#include "vectordata/Extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TExtentsPairH2R Box(float x0, float y0, float x1, float y1) {
    return TExtentsPairH2R{{1, x0, y0}, {5, x1, y1}};
}

TEST(ZeroPoint, TheCodeOfExtentsNamesTheReferencePointAlreadyAtZero) {
    struct Case {
        TExtentsPairH2R box;
        uint8_t code;
        int button; // 0..8 reading order from the top left, 9 the outside point
    } cases[] = {
        {Box(0, 0, 20, 10), 76, 6},       // lower left
        {Box(-10, -5, 10, 5), 154, 4},    // centre
        {Box(-20, -10, 0, 0), 210, 2},    // upper right
        {Box(0, -10, 20, 0), 204, 0},     // upper left
        {Box(-10, 0, 10, 8), 90, 7},      // bottom middle
        {Box(10, 20, 30, 60), 0, 9},      // nothing at zero
        {Box(0, 5, 20, 30), 0, 9},        // only X: no reference point
        {Box(0.0005f, 0, 20, 10), 76, 6}, // within the tolerance
        {Box(0.002f, 0, 20, 10), 0, 9},   // beyond it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeroPointFromExtents(c.box), c.code)
            << c.box.Min.X << "," << c.box.Min.Y << " " << c.box.Max.X << "," << c.box.Max.Y;
        EXPECT_EQ(ZeroPointButtonIndex(c.code), c.button) << int(c.code);
    }
    // The nine buttons' codes mark their own buttons.
    for (int b = 1; b <= 9; ++b) EXPECT_EQ(ZeroPointButtonIndex(ZeroPointButtonCode(b)), b - 1);
}

TEST(ZeroPoint, TheShiftBringsTheChosenPointToZero) {
    const TExtentsPairH2R box = Box(10, 20, 30, 60);
    struct Case {
        uint8_t code;
        const char *x, *y;
        float dx, dy;
    } cases[] = {
        {154, "", "", -20, -40}, // "mm"
        {76, "", "", -10, -20},  // "ul"
        {210, "", "", -30, -60}, // "ro"
        {218, "", "", -20, -60}, // "mo"
        {146, "", "", -30, -40}, // "rm"
        {0, "5", "5", -5, -15},  // the outside point
        {0, "abc", "5", 0, -15}, // X no number: the data's own left edge
        {0, "x", "", 0, 0},      // neither: no move
        {ZeroCancelled, "5", "5", 0, 0},
    };
    for (const Case& c : cases) {
        const TH2RRecord s = ZeroPointShift(c.code, box, c.x, c.y);
        EXPECT_FLOAT_EQ(s.X, c.dx) << int(c.code) << " " << c.x << " " << c.y;
        EXPECT_FLOAT_EQ(s.Y, c.dy) << int(c.code) << " " << c.x << " " << c.y;
    }
}

TEST(ZeroPoint, ThePreviewFitsTheAreaAndTinyExtentsGetAPreviewOf144Pixels) {
    const int16_t panel = 370; // area 360 x 322
    struct Case {
        TExtentsPairH2R box;
        int width, height;
    } cases[] = {
        {Box(0, 0, 1, 100), 144, 322},     // narrow and tall: width from a tiny extent
        {Box(0, 0, 100, 10), 360, 144},    // wide and low
        {Box(0, 0, 0.1f, 0.1f), 323, 322}, // small but square: scaled up to the area
        {Box(5, 5, 5, 5), 144, 144},       // a point
    };
    for (const Case& c : cases) {
        const TZeroPointPreview p = LayoutZeroPointPreview(c.box, panel);
        EXPECT_EQ(p.width, std::min(c.width, 360)) << c.box.Max.X;
        EXPECT_EQ(p.height, c.height) << c.box.Max.X;
        // Centred in the area with its margin of 24 pixels, and the drawing inside the box.
        EXPECT_EQ(p.left, (360 - p.width) / 2 + 24);
        EXPECT_EQ(p.top, (322 - p.height) / 2 + 24);
        EXPECT_LE((c.box.Max.X - c.box.Min.X) * p.scale, p.width + 0.5f);
        EXPECT_LE((c.box.Max.Y - c.box.Min.Y) * p.scale, p.height + 0.5f);
    }
}

TEST(ZeroPoint, TheFrameValuesAreTheExtentsSeenFromTheChosenPoint) {
    const TExtentsPairH2R box = Box(10, 20, 30, 60); // 20 x 40
    struct Case {
        int index;
        float x0, x1, y0, y1;
    } cases[] = {{0, 0, 20, -40, 0}, {4, -10, 10, -20, 20}, {8, -20, 0, 0, 40}, {9, 5, 25, 7, 47}};
    for (const Case& c : cases) {
        const TZeroPointFrame f = ZeroPointFrameValues(c.index, box, "5", "7");
        EXPECT_FLOAT_EQ(f.x0, c.x0) << c.index;
        EXPECT_FLOAT_EQ(f.x1, c.x1) << c.index;
        EXPECT_FLOAT_EQ(f.y0, c.y0) << c.index;
        EXPECT_FLOAT_EQ(f.y1, c.y1) << c.index;
        // The frame is as wide and high as the data.
        EXPECT_FLOAT_EQ(f.x1 - f.x0, 20);
        EXPECT_FLOAT_EQ(f.y1 - f.y0, 40);
    }
}

class ZeroPointDialogSession : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
    }
    std::string File() const { return WorkFile(kVekAR1).str(); }
    void WritePaths(float x, float y) {
        TRecords r = Square(x, y, 20);
        const TRecords second = Square(x, y + 20, 20);
        r.insert(r.end(), second.begin(), second.end());
        WriteFile(kVekAR1, RecordBytes(r));
    }
    TExtentsPairH2R Extents() const {
        TExtentsPairH2R e{};
        ScanFileExtents2D(File(), e);
        return e;
    }
    // A click on a button of the open form (15: the close box of its title bar).
    void Click(int n) {
        for (bool down : {true, false}) {
            Host().ScriptWait(50);
            Host().ScriptCall([this, n, down] {
                const TButtonRect r = ZeroPointButtonRect(n);
                const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
                ASSERT_GT(x2, x1) << "no button " << n << " on the form";
                const int x = (x1 + x2) / 2, y = (y1 + y2) / 2;
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
        }
        Host().ScriptWait(50);
    }
    void ClickField(bool second) {
        for (bool down : {true, false}) {
            Host().ScriptWait(50);
            Host().ScriptCall([this, second, down] {
                const TButtonRect r = second ? ZeroPointDialog.Field2 : ZeroPointDialog.Field1;
                const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
                Host().Input().MouseMove(x, y);
                Host().Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
            });
        }
        Host().ScriptWait(80);
    }
    void Type(const char* text) {
        Host().ScriptText(text);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(80);
    }
    void Show() {
        ShowZeroPointDialog(File());
        Host().ClearScript();
    }
};

TEST_F(ZeroPointDialogSession, TheChosenPointBecomesZeroOnOkAndNothingMovesOnEscOrTheFrameClose) {
    struct Case {
        int button, close; // the reference button clicked (0 none), then OK, Esc or the close box
        float dx, dy;
    } cases[] = {{5, 12, -20, -40}, {9, 12, -30, -20}, {5, 11, 0, 0}, {5, 15, 0, 0}, {0, 12, 0, 0}};
    for (const Case& c : cases) {
        WritePaths(10, 20); // extents (10, 20) - (30, 60)
        const std::string before = ReadFile(kVekAR1);
        if (c.button) Click(c.button);
        Click(c.close);
        Show();
        const TExtentsPairH2R e = Extents();
        EXPECT_NEAR(e.Min.X, 10 + c.dx, 1e-4) << c.button << " then " << c.close;
        EXPECT_NEAR(e.Min.Y, 20 + c.dy, 1e-4) << c.button << " then " << c.close;
        EXPECT_NEAR(e.Max.X - e.Min.X, 20, 1e-4);
        EXPECT_NEAR(e.Max.Y - e.Min.Y, 40, 1e-4);
        if (c.dx == 0 && c.dy == 0) EXPECT_EQ(ReadFile(kVekAR1), before);
    }
}

TEST_F(ZeroPointDialogSession, TheOutsidePointPanelTakesTheLowerLeftCornerToTheTypedPoint) {
    WritePaths(10, 20);
    Click(10);
    Host().ScriptCall([] { EXPECT_TRUE(ZeroPointDialog.PanelShown); });
    ClickField(false);
    Type("5");
    ClickField(true);
    Type("5");
    Click(14); // the panel's OK
    Host().ScriptCall([] {
        EXPECT_FALSE(ZeroPointDialog.PanelShown);
        EXPECT_EQ(ZeroPointDialog.Code, ZeroOutside);
        EXPECT_EQ(ZeroPointDialog.Marked, 9);
    });
    Click(12);
    Show();
    const TExtentsPairH2R e = Extents();
    EXPECT_NEAR(e.Min.X, 5, 1e-4);
    EXPECT_NEAR(e.Min.Y, 5, 1e-4);
    EXPECT_NEAR(e.Max.Y, 45, 1e-4);
}

TEST_F(ZeroPointDialogSession, DataAtZeroOpensWithUlMarkedAndThePreviewComesWithTheTimer) {
    WritePaths(0, 0);
    const std::string before = ReadFile(kVekAR1);
    Host().ScriptWait(20);
    Host().ScriptCall([] {
        EXPECT_EQ(ZeroPointDialog.Marked, 6); // "ul"
        EXPECT_EQ(ZeroPointDialog.Code, 76);
        EXPECT_FALSE(ZeroPointDialog.PreviewDrawn); // the timer has not run yet
    });
    Host().ScriptWait(150);
    Host().ScriptCall([this] {
        ASSERT_TRUE(ZeroPointDialog.PreviewDrawn);
        // The paths are drawn in black over the white paint box, their edges on its edges.
        const TButtonRect b = ZeroPointDialog.PaintBox;
        const int x1 = b.x1, y1 = b.y1, x2 = b.x2, y2 = b.y2;
        const host::Framebuffer& fb = Host().Fb();
        int black = 0, white = 0;
        for (int y = y1; y <= y2 + 1; ++y) {
            for (int x = x1; x <= x2; ++x) {
                const uint32_t p = fb.At(x, y) & 0xFFFFFF;
                black += p == 0;
                white += p == 0xFFFFFF;
            }
        }
        EXPECT_GT(black, (y2 - y1) * 2);        // the outline and the middle line
        EXPECT_GT(ZeroPointDialog.Scale, 7.9f); // 322 pixels for the 40 mm
        EXPECT_GT(white, black);
        EXPECT_TRUE(MatchReferencePicture(fb, "tests/relief/data/ZeroPointDialog.png") ||
                    std::getenv("VUMO_WRITE_REFERENCE"));
    });
    Click(7); // "ul" again
    Click(12);
    Show();
    EXPECT_EQ(ReadFile(kVekAR1), before);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
