// Popup windows: the saved background at the screen edges and when clamped, the slots and their
// repaint order, dragging by the title bar and its limits, the title bar look, BMP pictures.
#include "tests/platform/WidgetFixture.h"

#include "frame/ScreenFrame.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"

#include <fstream>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

using Popups_ = test::WidgetTest;

// Only fills in the record; nothing is saved or drawn until one of the open calls gets it. The
// narrowing to int16_t keeps negative corners such as -20, which the edge cases rely on.
TPopupWindow Popup(int x1, int y1, int x2, int y2, int lines, bool cells = false) {
    TPopupWindow p;
    p.x1 = static_cast<int16_t>(x1);
    p.y1 = static_cast<int16_t>(y1);
    p.x2 = static_cast<int16_t>(x2);
    p.y2 = static_cast<int16_t>(y2);
    p.lineCount = static_cast<int16_t>(lines);
    p.cellAligned = cells ? 1 : 0;
    return p;
}

// The saved height follows from the line count, not from y2: 4 lines give 16 * 4 + 1 = 65 rows.
// For the popup inside, rows 30 to 93 are its 64 rows and row 29 is the extra one above.
TEST_F(Popups_, TheSavedBackgroundCoversTheFrameOneLeftAndAboveExceptAtTheEdges) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2, lines;
        int left, top, right; // the saved columns and first row
    };
    const int maxX = Win.ScreenMaxX;
    // Inside the screen the saved part starts at x1 - 1 and y1 - 1, so 40, 30 becomes 39, 29 and
    // the width is 140 - 39 + 1 = 102. At column or row 0 there is nothing further left or above,
    // so the start stays 0.
    const Case cases[] = {
        {"at the origin", 0, 0, 99, 63, 4, 0, 0, 99},
        {"inside", 40, 30, 140, 93, 4, 39, 29, 140},
        {"x2 beyond the screen is clamped first", 1200, 100, 1400, 163, 4, 1199, 99, maxX},
        {"negative corner is clamped to 0", -20, -5, 60, 40, 3, 0, 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillPattern();
        const auto before = Fb().pixels;
        TPopupWindow p = Popup(c.x1, c.y1, c.x2, c.y2, c.lines);
        OpenPopup(p);
        EXPECT_EQ(before, Fb().pixels) << "opening draws nothing";
        ASSERT_NE(0u, p.background);
        // The surface has to be looked up while the popup is open, because ClosePopup sets the
        // handle back to 0.
        const host::Framebuffer* saved = BitmapSurface(p.background);
        ASSERT_NE(nullptr, saved);
        EXPECT_EQ(c.right - c.left + 1, saved->width);
        EXPECT_EQ(16 * c.lines + 1, saved->height);
        // Comparing the first saved pixel with the screen at (left, top) shows where the copy
        // starts; the size alone would also fit a copy shifted by one pixel.
        EXPECT_EQ(before[static_cast<size_t>(c.top) * Fb().width + c.left], saved->At(0, 0));
        // The text origin is checked against the corner as it stands in the record after opening,
        // 8 to the right and 38 below.
        EXPECT_EQ(p.x1 + 8, p.textX);
        EXPECT_EQ(p.y1 + 38, p.textY);
        // A popup opened without a callback takes no slot, so RepaintPopups has nothing to call
        // for it.
        EXPECT_EQ(kNoPopupSlot, p.slot);
        DrawPopupFrame(p, Str255("Title"));
        ClosePopup(p);
        EXPECT_EQ(0u, p.background);
        EXPECT_EQ(before, Fb().pixels) << "closing puts back exactly what was there";
    }
}

// A popup opened while the crosshair is on the screen leaves no line of it behind when it closes.
TEST_F(Popups_, NoCrosshairLineStaysBehindAClosedPopup) {
    FillPattern();
    // Taken before the crosshair is drawn, so the comparison at the end fails on any leftover of
    // the lines as well as on damage by the popup.
    const auto before = Fb().pixels;
    SetViewPortRect(50, 50, 900, 700);
    Cursor.CursorKind = 1; // the solid crosshair
    Cursor.MouseX = Cursor.MouseY = 300;
    DrawMouseCursor(300, 300);
    // DrawMouseCursor is called directly here, so the test itself records that the crosshair is on
    // the screen. The popup spans 200 to 420 and 250 to 361, so both lines through (300, 300)
    // cross it.
    Cursor.CursorDrawn = 1;
    ASSERT_NE(before, Fb().pixels);
    TPopupWindow p = Popup(200, 250, 420, 361, 7);
    OpenPopup(p);
    DrawPopupFrame(p, Str255("Title"));
    ClosePopup(p);
    HideMouseCursor();
    EXPECT_EQ(before, Fb().pixels);
}

TEST_F(Popups_, ClosingTwiceRestoresOnce) {
    TPopupWindow p = Popup(100, 100, 200, 147, 3);
    OpenPopup(p);
    ClosePopup(p);
    // Painting over the place after the first close makes a second restore visible: the old
    // background would replace this colour.
    FillRectangleRgb(100, 100, 200, 147, RgbColour(1, 2, 3));
    const auto after = Fb().pixels;
    ClosePopup(p);
    // The callback form must also cope with a popup that is already closed and never had a slot.
    ClosePopupWithCallback(p);
    EXPECT_EQ(after, Fb().pixels);
}

// Shared by the instances of Record and kept between tests, so a test that reads it clears it
// first.
std::vector<int> calls;
// The number is a template argument because a popup callback is a plain function without
// parameters. Each instance paints from 100 + 10 * N in red N * 40, so Record<1> starts at column
// 110 with red 40 and Record<2> at 120 with red 80.
template <int N> void Record() {
    calls.push_back(N);
    FillRectangleRgb(static_cast<int16_t>(100 + 10 * N), 100, 300, 200, RgbColour(N * 40, 0, 0));
}

// Slots are handed out from 0 upwards and repainted in that order, so a later popup ends up on top
// of an earlier one.
TEST_F(Popups_, SlotsRepaintInOrderAndRunningOutIsAnErrorOfItsOwn) {
    calls.clear();
    TPopupWindow first = Popup(100, 100, 300, 200, 7), second = Popup(100, 100, 300, 200, 7);
    OpenPopupWithCallback(Record<1>, first);
    OpenPopupWithCallback(Record<2>, second);
    EXPECT_EQ(0, first.slot);
    EXPECT_EQ(1, second.slot);
    EXPECT_EQ(first.x1, Popups.PopupSlots[0].x1);
    EXPECT_EQ(7, Popups.PopupSlots[1].lineCount);
    RepaintPopups();
    EXPECT_EQ((std::vector<int>{1, 2}), calls);
    // Both callbacks cover (150, 150), so the colour there tells which one ran last. RgbColour
    // keeps red in the low byte and the framebuffer in the high one, hence the swap.
    EXPECT_EQ(SwapRedBlue(RgbColour(80, 0, 0)), Pixel(150, 150)) << "slot 1 is drawn over slot 0";

    // Two slots are taken already, so 14 more fill slots 2 to 15 and the next popup finds none
    // free.
    std::vector<TPopupWindow> more(14, Popup(10, 10, 50, 40, 2));
    for (auto& p : more) OpenPopupWithCallback(Record<3>, p);
    EXPECT_EQ(15, more.back().slot);
    EXPECT_EQ(0, PendingErrorCode);
    TPopupWindow extra = Popup(10, 10, 50, 40, 2);
    OpenPopupWithCallback(Record<4>, extra);
    EXPECT_EQ(kNoPopupSlot, extra.slot);
    EXPECT_NE(0u, extra.background) << "the popup opens all the same";
    // Running out of slots costs the popup only its repainting: its background is saved and it can
    // be closed as usual, but the pending error reports the shortage.
    EXPECT_EQ(kPopupSlotsExhausted, PendingErrorCode);
    EXPECT_NE(1, PendingErrorCode) << "not a cancel by the user";
    ClosePopupWithCallback(extra);
    // The error code is global, so it is cleared once checked and does not stay pending for the
    // rest of the test.
    PendingErrorCode = Code(ErrorCode::None);

    // Closed newest first, because these popups lie on the same place and each one saved what was
    // on the screen when it opened.
    for (auto it = more.rbegin(); it != more.rend(); ++it) ClosePopupWithCallback(*it);
    ClosePopupWithCallback(second);
    EXPECT_EQ(nullptr, Popups.PopupSlots[1].callback);
    EXPECT_EQ(kNoPopupSlot, second.slot);
    calls.clear();
    RepaintPopups();
    // Only slot 0 is still in use, so a repaint calls Record<1> alone and passes over the emptied
    // slots.
    EXPECT_EQ(std::vector<int>{1}, calls);
    ClosePopupWithCallback(first);
}

class Drag : public test::WidgetTest {
  protected:
    // Presses at (x, y), moves through the points and releases, then drags the popup.
    void Run(TPopupWindow& p, int x, int y, std::initializer_list<std::pair<int, int>> moves) {
        Press(host::MouseButton::Left, x, y);
        // Holds the last point reached, so the button is released where the movement ended, or at
        // the press itself when the list is empty.
        int lx = x, ly = y;
        for (auto [mx, my] : moves) {
            Move(mx, my);
            Host().ScriptWait(5);
            lx = mx, ly = my;
        }
        Release(host::MouseButton::Left, lx, ly);
        // The whole gesture is scripted beforehand, since DragPopup follows the mouse itself until
        // the release. TrackMouse has to take in the press first, so that the drag starts from
        // that point.
        TrackMouse(); // the press
        DragPopup(p);
    }
};

TEST_F(Drag, MovesWithItsContentsAndStopsAtTheScreenEdges) {
    FillPattern();
    const auto before = Fb().pixels;
    TPopupWindow p = Popup(200, 200, 400, 279, 5);
    OpenPopup(p);
    DrawPopupFrame(p, Str255("Drag me"));
    const uint32_t inside = Pixel(300, 260);
    // From (250, 210) to (-100, 100) is -350, -110. x1 would become -150 and is held at 0 with the
    // width of 200 kept, while y moves freely to 200 - 110 = 90.
    Run(p, 250, 210, {{150, 150}, {-100, 100}});
    EXPECT_EQ(0, p.x1) << "stopped at the left edge";
    EXPECT_EQ(200, p.x2);
    EXPECT_EQ(90, p.y1);
    EXPECT_EQ(169, p.y2);
    EXPECT_EQ(8, p.textX);
    EXPECT_EQ(128, p.textY);
    // The sample lay 100 right of and 60 below the old corner, so it is looked for at (0 + 100, 90
    // + 60). The old position (300, 260) is outside the moved popup and must show the pattern
    // again.
    EXPECT_EQ(inside, Pixel(100, 150)) << "the contents moved along";
    EXPECT_EQ(before[static_cast<size_t>(260) * Fb().width + 300], Pixel(300, 260))
        << "the old place is restored";
    ClosePopup(p);
    EXPECT_EQ(before, Fb().pixels);
}

TEST_F(Drag, LimitsOnTheRightAndBottom) {
    TPopupWindow p = Popup(200, 200, 400, 279, 5);
    OpenPopup(p);
    // A target far beyond both limits: the lower right corner stops at the last column and row of
    // the screen.
    Run(p, 250, 210, {{2000, 2000}});
    EXPECT_EQ(Win.ScreenMaxX, p.x2);
    EXPECT_EQ(Win.ScreenMaxY, p.y2);
    ClosePopup(p);
}

TEST_F(Drag, ACellAlignedPopupMovesInWholeCells) {
    TPopupWindow p = Popup(80, 96, 280, 175, 5, true);
    OpenPopup(p);
    Run(p, 100, 100, {{113, 121}});
    // The press snaps to (96, 96) and the pointer to (112, 112): one cell right, one row down.
    EXPECT_EQ(96, p.x1);
    // The raw movement is 13 by 21 pixels, but the snapped points differ by 16 by 16, so the
    // corner goes from (80, 96) to (96, 112).
    EXPECT_EQ(112, p.y1);
    ClosePopup(p);
}

TEST_F(Drag, PressingBelowTheTitleBarOrReleasingInPlaceChangesNothing) {
    FillPattern();
    TPopupWindow p = Popup(200, 200, 400, 279, 5);
    OpenPopup(p);
    const uint32_t bg = p.background;
    const auto shown = Fb().pixels;
    // Row 223 is 23 below the top edge and no longer starts a drag, whereas row 210 in the other
    // runs does. Otherwise this movement would shift the popup by 150 to the left.
    Run(p, 250, 223, {{100, 100}});
    EXPECT_EQ(200, p.x1);
    EXPECT_EQ(200, p.y1);
    // The pointer leaves and comes back to the press point, so the total movement is zero although
    // an outline was shown on the way.
    Run(p, 250, 210, {{260, 215}, {250, 210}});
    EXPECT_EQ(200, p.x1);
    EXPECT_EQ(bg, p.background) << "the saved background is untouched";
    EXPECT_EQ(shown, Fb().pixels) << "the outline is gone again";
    ClosePopup(p);
}

TEST_F(Popups_, SmallServices) {
    const std::pair<int, int> lines[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}};
    // Heights are rounded up to whole lines of 16 pixels: 16 still fits one line, 17 needs two.
    for (auto [h, n] : lines) EXPECT_EQ(n, LinesForHeight(static_cast<int16_t>(h))) << h;
    Win.ScreenMaxX = 799;
    Win.ScreenMaxY = 599;
    int16_t x = 0, y = 0;
    GetScreenCentreCell(x, y);
    // Half of 799 is 399, cut down to the multiple of 8 gives 392; half of 599 is 299, cut down to
    // the multiple of 16 gives 288.
    EXPECT_EQ(392, x);
    EXPECT_EQ(288, y);
}

TEST_F(Popups_, ATitleWithABarIsDrawnWithoutItOnThePanelColour) {
    DrawTitleBar(100, 100, 300, 200, Str255("|Panel"), 1);
    EXPECT_EQ(SwapRedBlue(static_cast<uint32_t>(Scheme.UiColorPanel)), Pixel(110, 106));
    DrawTitleBar(100, 300, 300, 400, Str255("Shaded"), 4);
    EXPECT_EQ(0x0E1DCDu, Pixel(290, 305)) << "row 1 of the light shaded bar: 104 - 90, +15, 205";
}

TEST_F(Popups_, GradientsRunFromTheirBaseColourAtTheFirstArgument) {
    FillGradient(100, 10, 200, 20);
    EXPECT_EQ(0xBED7FFu, Pixel(100, 15));
    EXPECT_EQ(0xE6F5FFu, Pixel(200, 20));
    // The base colour belongs to the first x argument, not to the left edge, so with 200 given
    // first it appears on the right.
    FillGradient(200, 30, 100, 40);
    EXPECT_EQ(0xBED7FFu, Pixel(200, 35)) << "swapped arguments mirror the gradient";
    FillBlueGradient(0, 50, 100, 60);
    EXPECT_EQ(0x0A246Au, Pixel(0, 55));
}

// ---- BMP pictures ---------------------------------------------------------------------------

std::string Bmp(int width, int height, int bits, const std::vector<uint8_t>& indices) {
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 4 bytes at 8 bits and 12 at 24
    // bits.
    const int rowLen = (width * (bits / 8) + 3) / 4 * 4;
    const int paletteBytes = bits == 8 ? 1024 : 0;
    // 54 is the 14-byte file header plus the 40-byte info header. Everything starts as zero, so
    // fields not set below stay 0, among them the compression field, which means uncompressed.
    std::string f(54 + paletteBytes + rowLen * height, '\0');
    // Writes the lowest byte first, as BMP requires, whatever the byte order of the machine.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, static_cast<uint32_t>(54 + paletteBytes));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    f[26] = 1;
    f[28] = static_cast<char>(bits);
    for (int i = 0; i < 256 && bits == 8; ++i) { // index i: blue i, green 2i, red 3i
        f[54 + 4 * i] = static_cast<char>(i);
        f[55 + 4 * i] = static_cast<char>(2 * i);
        f[56 + 4 * i] = static_cast<char>(3 * i);
    }
    // BMP stores the bottom row first, so row y goes to height - 1 - y. One byte is written per
    // pixel, so indices suit 8-bit pictures only; an empty list leaves the pixels zero.
    for (int y = 0; y < height && !indices.empty(); ++y) // indices given top row first
        for (int x = 0; x < width; ++x)
            f[54 + paletteBytes + rowLen * (height - 1 - y) + x] =
                static_cast<char>(indices[static_cast<size_t>(y * width + x)]);
    return f;
}

// The framebuffer value of palette entry i as Bmp writes it, with the same wrap at 256: entry 6
// gives 0x120C06, and at entry 100 red is 300 - 256 = 44.
uint32_t IndexColour(int i) {
    return ((3u * i) & 0xFF) << 16 | ((2u * i) & 0xFF) << 8 | (i & 0xFF);
}

TEST_F(Popups_, Bmp8PicturesWithAndWithoutTransparency) {
    // The top row is 5 6 5 and the bottom row 7 8 9. Index 5 occurs twice in the top row, so
    // transparency can be seen away from the corner too.
    WriteFile("pic.bmp", Bmp(3, 2, 8, {5, 6, 5, 7, 8, 9}));
    Fill(0x123456);
    ShowBmp8File(Str255("pic.bmp"), 0, 10, 2.0f, 20, 100, 100);
    EXPECT_EQ(IndexColour(5), Pixel(10, 20)) << "no transparency: every pixel, no fading";
    EXPECT_EQ(IndexColour(6), Pixel(11, 20));
    EXPECT_EQ(IndexColour(9), Pixel(12, 21));
    Fill(0x123456);
    // 256 as second argument switches transparency on, 0 leaves it off. The background was filled
    // again first, since otherwise the earlier picture would show through the holes.
    ShowBmp8File(Str255("pic.bmp"), 256, 10, 1.0f, 20, 100, 100);
    EXPECT_EQ(0x123456u, Pixel(10, 20)) << "the top-left index is transparent";
    EXPECT_EQ(0x123456u, Pixel(12, 20));
    EXPECT_EQ(IndexColour(6), Pixel(11, 20));
    EXPECT_EQ(IndexColour(8), Pixel(11, 21));
    Fill(0x123456);
    ShowBmp8File(Str255("pic.bmp"), 256, 10, 2.0f, 20, 100, 100);
    // Each channel is divided by the factor and raised by 127, so 18, 12, 6 become 136, 133, 130.
    const int r = 18 / 2 + 255 - 128, g = 12 / 2 + 255 - 128, b = 6 / 2 + 255 - 128;
    EXPECT_EQ(static_cast<uint32_t>(r << 16 | g << 8 | b), Pixel(11, 20))
        << "a factor of 2 pales the colour";
}

TEST_F(Popups_, PicturesThatAreNotShown) {
    WriteFile("true.bmp", Bmp(3, 2, 24, {}));
    WriteFile("wide.bmp", Bmp(4000, 1, 8, {}));
    WriteFile("MENUREC.TXT", ""); // the journal, as start-up leaves it
    Fill(0x123456);
    const auto before = Fb().pixels;
    // A 24-bit picture and a missing file are passed over silently; neither draws anything or sets
    // an error.
    ShowBmp8File(Str255("true.bmp"), 0, 10, 1.0f, 20, 100, 100);
    EXPECT_EQ(0, PendingErrorCode);
    ShowBmp8File(Str255("missing.bmp"), 0, 10, 1.0f, 20, 100, 100);
    EXPECT_EQ(0, PendingErrorCode);
    ShowBmp8File(Str255("wide.bmp"), 0, 0, 1.0f, 20, 4000, 1);
    EXPECT_EQ(before, Fb().pixels);
    EXPECT_EQ(kPictureTooWide, PendingErrorCode)
        << "wider than the row buffer: refused with an error";
    EXPECT_NE(std::string::npos, ReadFile("MENUREC.TXT").find("wide.bmp"));
    PendingErrorCode = Code(ErrorCode::None);
    // The same file is accepted now because the width to show is 100, so the limit concerns the
    // part shown and not the width of the picture.
    ShowBmp8File(Str255("wide.bmp"), 0, 0, 1.0f, 20, 100, 1);
    EXPECT_EQ(0, PendingErrorCode)
        << "a width limit within the buffer shows the picture's left part";
    // The picture has no indices of its own, so its pixels are index 0, which is black and differs
    // from the filled background.
    EXPECT_EQ(IndexColour(0), Pixel(5, 20));
}

TEST_F(Popups_, GraphicAreaSaveAndRestore) {
    ScreenLayout.GraphicArea = TAreaRecord{1, 30, 60, 500, 400};
    FillPattern();
    const auto before = Fb().pixels;
    SaveGraphicArea();
    ASSERT_NE(nullptr, Popups.GraphicAreaSave);
    // Rows 60 to 400 are 341, which rounds up to 22 lines of 16.
    EXPECT_EQ(22, Popups.GraphicAreaSave->lineCount);
    // The fill starts at column 0 although the area starts at 30, so the saved part has to reach
    // the left screen edge for the comparison to hold.
    FillRectangleRgb(0, 60, 500, 400, 0);
    RestoreGraphicArea();
    EXPECT_EQ(before, Fb().pixels);
    FreeGraphicAreaSave();
    EXPECT_EQ(nullptr, Popups.GraphicAreaSave);
}

TEST_F(Popups_, AViewPopupHostsASmallViewAndGivesTheStateBack) {
    SetViewPortRect(40, 60, 1000, 900);
    ScreenLayout.GraphicArea = TAreaRecord{1, 26, 46, 1000, 900};
    View.ViewOriginX = 5, View.ViewMaxX = 50, View.ViewScaleX = 3;
    FillPattern();
    const auto before = Fb().pixels;
    const int16_t maxX = Win.ScreenMaxX, maxY = Win.ScreenMaxY;
    TViewPopup p;
    OpenViewPopup(p, 100, 100, 400, 300, TH2RRecord{1, 0, 0}, TH2RRecord{5, 100, 50});
    // While the view popup is active, the screen limits describe its inside: 400 - 100 - 12 = 288
    // and 300 - 100 - 12 = 188. Drawing code that reads them then works within the popup.
    EXPECT_EQ(288, Win.ScreenMaxX);
    EXPECT_EQ(188, Win.ScreenMaxY);
    EXPECT_EQ(0, ScreenLayout.MenuBarHeight);
    EXPECT_EQ(288, int{ScreenLayout.GraphicArea.right});
    EXPECT_EQ(13, p.lineCount);
    EXPECT_GT(View.ViewScaleX, 1.0f) << "the world window fits the extents into the popup";
    EXPECT_EQ(SwapRedBlue(ColourCodeToRgb(260)), Pixel(200, 200))
        << "the inside is cleared in colour 260";
    // Leaving gives back the state of the main view but keeps the popup open, so it can be entered
    // again. Each enter is paired with a leave before the popup is closed.
    LeaveViewPopup(p);
    EXPECT_EQ(maxX, Win.ScreenMaxX);
    EXPECT_EQ(1000, View.ViewPort[2]);
    EnterViewPopup(p, false);
    EXPECT_EQ(288, Win.ScreenMaxX);
    LeaveViewPopup(p);
    CloseViewPopup(p);
    EXPECT_EQ(maxY, Win.ScreenMaxY);
    EXPECT_EQ(51, ScreenLayout.MenuBarHeight);
    EXPECT_EQ(3.0f, View.ViewScaleX);
    EXPECT_EQ(50.0f, View.ViewMaxX);
    EXPECT_EQ(before, Fb().pixels);

    // The saved state covers the screen limits as well as the view, so both are changed here
    // before it is restored.
    TViewState state;
    SaveViewState(state);
    View.ViewScaleX = 9;
    Win.ScreenMaxX = 10;
    RestoreViewState(state);
    EXPECT_EQ(3.0f, View.ViewScaleX);
    EXPECT_EQ(maxX, Win.ScreenMaxX);
}

TEST_F(Popups_, LooksLikeItsReference) {
    Fill(0x808080);
    TPopupWindow p;
    // Only the line count is set beforehand; position and width come from OpenPopupAtOrigin. The
    // comparison must run before ClosePopup, which takes the picture off the screen again.
    p.lineCount = 8;
    OpenPopupAtOrigin(p, 300, Str255("Popup title"));
    DrawEtchedLine(20, 80, 280);
    DrawFramedBox(20, 90, 140, 115, RgbColour(230, 240, 255));
    DrawSunkenPanel(160, 90, 280, 115);
    ExpectMatchesReference("Popup", 0, 0, 310, 135);
    ClosePopup(p);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
