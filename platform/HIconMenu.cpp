/*
 * Draws a modal pop-up list, waits for the mouse or keyboard and leaves the outcome in the menu's
 * result field. RunIconMenuBox first has Layout trim the texts, size and place the box and save
 * the screen beneath it, then DrawMenuBox paints it, and a loop polls the input until something
 * ends it. One TMenuRun carries the geometry through these steps, so Layout has to come before any
 * drawing or hit test. The drawn rectangles are copied to ShownRects and the running menu is
 * reachable through WaitingMenu, which lets outside code ask what is on the screen. The picture
 * helpers near the end work independently of the menu loop.
 */
#include "platform/HIconMenu.h"

#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HChoiceLists.h"
#include "platform/HCursor.h"
#include "platform/HTrack.h"
#include "platform/PictureServices.h"
#include "platform/Rounding.h"
#include "platform/TextPlaces.h"
#include "platform/host/HostFiles.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"

#include <algorithm>

namespace vumo {

namespace {

// Working data of one menu run, a local of RunIconMenuBox. The caller's TIconMenu is referenced,
// not copied, so it must outlive the run, and changes made to it by Layout or by dragging are seen
// by the caller.
struct TMenuRun {
    TIconMenu* menu = nullptr;
    TPopupWindow box;
    // Index 0 is the close box and 1 to n are the entries, so entry j has its text, key and state
    // at index j - 1 in the menu.
    TButtonRect rects[kIconMenuEntries + 1];
    int n = 1;
    // Width of the entry rows in steps of 8 pixels; LayOutRects adds one more step.
    int columns = 0;
    // Pixels reserved for icons, 0 when no entry has a key. DrawEntry uses it just as a yes or no.
    int iconColumn = 0;
    // Size of the area left of the entries that holds the picture and the explanatory lines; a
    // width of 0 means there is no such area.
    int pictureWidth = 0, pictureHeight = 8;
    bool showPicture = false;
    // Entry that now carries the hover frame, 0 for the close box, -1 for none.
    int hovered = -1;
    int16_t rowHeight = 21, fontMode = 0;
    bool hasTitle() const { return menu->title.Length() > 0; }
};

// DrawMenuText tests the same font mode value, so a new mode has to be added in both places.
int16_t MeasureText(const Str255& text, int16_t fontMode) {
    return fontMode == 4 ? TextWidthNarrow(text) : TextWidthSmall(text);
}

void DrawMenuText(int16_t x, int16_t y, const Str255& text, int16_t fontMode, int room) {
    DrawTextInPlace(fontMode == 4 ? TTextFont::Narrow : TTextFont::Alt, x, y, text, room,
                    "icon menu entry");
}

// The title's caption bar starts 8 pixels in; the close box takes the last 26.
constexpr int kTitleLeft = 8, kCloseBoxRoom = 30;

// The rectangles of the menu on the screen, for scripted input.
TButtonRect ShownRects[kIconMenuEntries + 1];
VUMO_STATE(ShownRects, Command);
// The menu that waits for a choice, while it does.
const TMenuRun* WaitingMenu = nullptr;
VUMO_STATE(WaitingMenu, Command);

// Computes the click areas from the box's current position, and also paints the close box, so it
// must run after the title bar is drawn and again whenever the box has moved. Rows are measured
// from the right edge: with box.x2 = 305 and 20 columns a row runs from x = 132 to 300. With a
// title, box.y1 = 100 and rows of 21, the first row spans y = 128 to 149 and the second starts at
// 149.
void LayOutRects(TMenuRun& r) {
    const int top = r.box.y1 + (r.hasTitle() ? 24 : 0);
    for (int j = 1; j <= r.n; ++j) {
        auto& b = r.rects[j];
        b.flag = 1;
        b.x2 = Wrap16(r.box.x2 - 5);
        b.x1 = Wrap16(b.x2 - 8 * (r.columns + 1));
        b.y1 = Wrap16(top + 4 + (j - 1) * r.rowHeight);
        b.y2 = Wrap16(b.y1 + r.rowHeight);
    }
    if (r.hasTitle()) {
        r.rects[0] = TButtonRect{1, Wrap16(r.box.x2 - 26), Wrap16(r.box.y1 + 4),
                                 Wrap16(r.box.x2 - 3), Wrap16(r.box.y1 + 26)};
        DrawTextButton(Str255(), r.rects[0], 260, 274, false);
        DrawNamedBitmap(Wrap16(r.rects[0].x1 + 3), Wrap16(r.rects[0].y1 + 2), 16, 16,
                        Str255("Abbruch"), host::RopSrcCopy);
    } else {
        r.rects[0] = TButtonRect{};
    }
}

// Paints one row completely, background first, so it serves both the first drawing and the removal
// of a hover frame. The fill starts one pixel inside the left, top and right edges, which leaves
// those edges to the frame.
void DrawEntry(const TMenuRun& r, int j) {
    const TIconMenu& m = *r.menu;
    const TButtonRect& b = r.rects[j];
    const int16_t state = m.states[j - 1];
    FillRectangleRgb(Wrap16(b.x1 + 1), Wrap16(b.y1 + 1), Wrap16(b.x2 - 1), b.y2,
                     IconMenuBackground(state));
    const int16_t cy = Wrap16((b.y1 + b.y2) / 2);
    const auto& key = m.keys[j - 1];
    if (key.Length() > 0) {
        // A leading '1' selects the 32 x 32 size and is cut off before the name is looked up; any
        // other key is used whole as a 16 x 16 bitmap name.
        if (key[1] == '1')
            DrawNamedBitmap(Wrap16(b.x1 + 2), Wrap16(cy - 16), 32, 32, CopyStr(key.view(), 2, 255),
                            host::RopSrcCopy);
        else
            DrawNamedBitmap(Wrap16(b.x1 + 6), Wrap16(cy - 8), 16, 16, Str255(key.view()),
                            host::RopSrcCopy);
    }
    const Str255 text(m.texts[j - 1].view());
    // A text made of the single character with code 1 is a separator: a horizontal line through
    // the middle of the row. It still has a rectangle and an entry number like other rows.
    if (text.Length() == 1 && text[1] == 1) {
        SetColour(7);
        ResetDrawMode();
        SetLineStyle(0, 0, 1);
        DrawLine(Wrap16(b.x1 + 4), cy, Wrap16(b.x2 - 4), cy);
        return;
    }
    SetPenAndTextRgb(IconMenuTextColour(state, m.titleStyle));
    ResetDrawMode();
    // One key in any entry indents the texts of all rows, so they stay aligned. With an icon size
    // of 16 the text starts 30 pixels from the row's left edge, without icons 6.
    const int16_t tx = r.iconColumn ? Wrap16(b.x1 + m.iconSize + 14) : Wrap16(b.x1 + 6);
    const int16_t ty = Wrap16(cy - 4);
    const int room = b.x2 - tx;
    // A leading character 136 is dropped and switches off the splitting at a colon, so a text
    // containing a colon can be drawn in one piece.
    if (text.Length() > 0 && static_cast<uint8_t>(text[1]) == 136) {
        DrawMenuText(tx, ty, CopyStr(text.view(), 2, 255), r.fontMode, room);
        return;
    }
    // Only the first colon splits the text. The part up to and including it stays left, the rest
    // is set against the right edge of the box: with box.x2 = 305 and a right part 40 pixels wide,
    // it starts at 255.
    const size_t colon = text.view().find(':');
    if (colon == std::string_view::npos) {
        DrawMenuText(tx, ty, text, r.fontMode, room);
        return;
    }
    const Str255 left(text.view().substr(0, colon + 1)), right(text.view().substr(colon + 1));
    const int16_t rightX = Wrap16(r.box.x2 - MeasureText(right, r.fontMode) - 10);
    // The left part may reach to 4 pixels before the right part; when nothing follows the colon it
    // has the whole row.
    DrawMenuText(tx, ty, left, r.fontMode, right.Empty() ? room : rightX - 4 - tx);
    DrawMenuText(rightX, ty, right, r.fontMode, b.x2 - 2 - rightX);
}

// The name is raised to upper case but ext is compared as given, so callers must pass it in
// capitals. A name shorter than ext does not match.
bool EndsWithUpper(const Str255& name, const char* ext) {
    std::string s(name.view());
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string e(ext);
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Paints the whole box, both on opening and when the loop finds that the screen needs repainting.
// It relies on the geometry from Layout and does not save the background again.
void DrawMenuBox(TMenuRun& r) {
    TIconMenu& m = *r.menu;
    HideMouseCursor();
    DrawTitleBar(r.box.x1, r.box.y1, r.box.x2, r.box.y2, Str255(m.title.view()), m.titleStyle);
    if (r.hasTitle())
        CheckTextPlace("icon menu title", Str255(m.title.view()), Wrap16(r.box.x1 + kTitleLeft),
                       r.box.y1, TextWidthIn(TTextFont::Alt, Str255(m.title.view())),
                       r.box.x2 - r.box.x1 - kTitleLeft - kCloseBoxRoom);
    // Distance from the top of the box to its contents: 8 pixels, plus 24 for the title bar if
    // there is one.
    const int t = r.hasTitle() ? 32 : 8;
    if (r.showPicture || m.extraLines)
        DrawEtchedVLine(Wrap16(r.box.x1 + r.pictureWidth - 2), Wrap16(r.box.y1 + t - 4),
                        Wrap16(r.box.y2 - 4));
    if (r.showPicture) {
        const int16_t px = Wrap16(r.box.x1 + 6), py = Wrap16(r.box.y1 + t - 2);
        if (EndsWithUpper(m.picture, ".JPG") || EndsWithUpper(m.picture, ".GIF") ||
            EndsWithUpper(m.picture, ".BMP")) {
            const uint8_t held = ScreenFrame.ScreenState;
            ShowPictureFile(
                m.picture,
                TButtonRect{1, px, py, Wrap16(px + m.pictureWidth), Wrap16(py + m.pictureHeight)},
                0);
            ScreenFrame.ScreenState = held;
        } else if (EndsWithUpper(m.picture, ".HPX")) {
            if (FileExistsChecked(m.picture.view()))
                ShowBmp8File(m.picture, 0, px, 1.0f, py, m.pictureWidth, m.pictureHeight);
        } else {
            DrawNamedBitmap(px, py, m.pictureWidth, m.pictureHeight, m.picture, host::RopSrcCopy);
        }
    }
    if (m.extraLines) {
        SetColour(274);
        ResetDrawMode();
        for (int i = 0; i < 11; ++i)
            DrawTextInPlace(TTextFont::Alt, Wrap16(r.box.x1 + 12),
                            Wrap16(r.box.y1 + t + m.pictureHeight + 16 * i + 2),
                            Str255((*m.extraLines)[i].view()), r.pictureWidth - 16,
                            "icon menu explanation");
    }
    LayOutRects(r);
    for (int j = 1; j <= r.n; ++j) DrawEntry(r, j);
    // The fresh rows carry no hover frame, so the index must be cleared or Hover would take the
    // frame as already drawn.
    r.hovered = -1;
    // The loop in RunIconMenuBox redraws while this is not 0, so leaving it set would repaint the
    // box on each pass.
    ScreenFrame.ScreenState = 0;
}

// Turns the menu's contents into the box position, row width and row count, then saves the screen
// under the box. It changes the caller's menu: trailing spaces are removed and x and y are raised
// to their lower limits.
void Layout(TMenuRun& r, int16_t minimumWidth) {
    TIconMenu& m = *r.menu;
    // The count runs to the last entry with text, at least 1, so empty entries in between keep
    // their rows and numbers. It is taken before the trimming, so a last entry made of spaces
    // still counts as a row.
    r.n = kIconMenuEntries;
    while (r.n > 1 && m.texts[r.n - 1].Length() == 0) --r.n;
    for (int j = 0; j < r.n; ++j)
        while (m.texts[j].Length() > 0 && m.texts[j][m.texts[j].Length()] == ' ') --m.texts[j].len;
    r.iconColumn = 0;
    for (const auto& k : m.keys)
        if (k.Length() > 0) r.iconColumn = m.iconSize;
    int widest = 0;
    for (const auto& text : m.texts) {
        int w = MeasureText(Str255(text.view()), r.fontMode);
        if (r.iconColumn) w += m.iconSize + 6;
        widest = std::max(widest, w);
    }
    // Rounds up with 8 to 15 pixels to spare: a widest text of 80 gives 11 columns (88 pixels), 81
    // gives 12 (96 pixels).
    r.columns = widest % 8 == 0 ? widest / 8 + 1 : widest / 8 + 2;
    r.pictureWidth = 0;
    r.pictureHeight = 8;
    // A picture name without a positive width and height is treated as no picture.
    r.showPicture = m.picture.Length() > 0 && m.pictureWidth > 0 && m.pictureHeight > 0;
    if (r.showPicture) {
        r.pictureWidth = m.pictureWidth + 4;
        r.pictureHeight = m.pictureHeight + 4 + 8;
    }
    if (m.extraLines) {
        for (const auto& line : *m.extraLines) {
            if (line.Length() == 0) continue;
            r.pictureHeight += 16;
            r.pictureWidth = std::max(r.pictureWidth, TextWidthSmall(Str255(line.view())) + 12);
        }
    }
    // Gap between the left area and the entries. A 100 x 80 picture without explanatory lines ends
    // up with a width of 112 and a height of 92.
    if (r.pictureWidth > 0) r.pictureWidth += 8;
    m.x = std::max<int16_t>(m.x, 0);
    // A menu starting left of the side panel may go up to y = 16; one that reaches it with x + 10
    // has to stay below y = 66.
    const int16_t minTop = m.x + 10 < ScreenLayout.SidePanelLeft ? 16 : 66;
    m.y = std::max(m.y, minTop);
    int boxWidth = std::max(8 * r.columns + r.pictureWidth + 16,
                            TextWidthSmall(Str255(m.title.view())) + r.pictureWidth);
    // The title's caption must not run under the close box.
    if (r.hasTitle())
        boxWidth =
            std::max(boxWidth, kTitleLeft + TextWidthIn(TTextFont::Alt, Str255(m.title.view())) +
                                   kCloseBoxRoom);
    // Rows span the whole box, so that a click left of a short entry still hits it.
    r.columns = std::max(r.columns, (boxWidth - r.pictureWidth - 16) / 8);
    // The minimum is rounded down to whole columns: 205 without a picture gives 23 columns and a
    // box 200 pixels wide.
    if (boxWidth < minimumWidth) {
        r.columns = (minimumWidth - r.pictureWidth) / 8 - 2;
        boxWidth = 8 * ((minimumWidth - r.pictureWidth) / 8) + r.pictureWidth;
    }
    // The taller of rows and left area decides. Three rows of 21 need 71 pixels, or 95 with a
    // title.
    int boxHeight = std::max(r.n * r.rowHeight + 8, r.pictureHeight);
    if (r.hasTitle()) boxHeight += 24;
    int x1 = m.x, x2 = m.x + boxWidth, y1 = m.y, y2 = m.y + boxHeight;
    // A box that would run off the right or bottom edge is moved back as a whole, keeping its
    // size.
    if (x2 > Win.ScreenMaxX - 1) {
        const int excess = x2 - (Win.ScreenMaxX - 1);
        x1 -= excess;
        x2 -= excess;
    }
    if (y2 > Win.ScreenMaxY) {
        const int excess = y2 - Win.ScreenMaxY;
        y1 -= excess;
        y2 -= excess;
    }
    r.box = TPopupWindow{};
    r.box.x1 = Wrap16(x1);
    r.box.x2 = Wrap16(x2);
    r.box.y2 = Wrap16(y2);
    // The height is counted in lines of 16 pixels, rounded up so that the saved area covers the
    // box: 95 pixels give 6 lines.
    r.box.lineCount = Wrap16((y2 - y1) / 16 + 1);
    r.box.y1 = Wrap16(std::max(0, y1));
    // Must happen before RunIconMenuBox dims the screen or draws the box, since after that the
    // pixels beneath are gone.
    SaveScreenRect(r.box.x1, r.box.x2, r.box.y1, r.box.lineCount, r.box.background);
}

// Takes the hover frame off again. DrawEntry does not fill the row's outer edges, so the frame is
// painted over first and the row redrawn after it. The close box gets no frame, so for index 0 it
// is enough to clear the index.
void RestoreHovered(TMenuRun& r) {
    if (r.hovered >= 1) {
        const TButtonRect& b = r.rects[r.hovered];
        SetLineStyle(0, 0, 1);
        SetPenRgb(IconMenuBackground(static_cast<int16_t>(r.menu->states[r.hovered - 1] & 0xF0)));
        ResetDrawMode();
        DrawFrame(b.x1, b.y1, b.x2, b.y2);
        DrawEntry(r, r.hovered);
    }
    r.hovered = -1;
}

// Moves the hover frame to the row under the mouse. The cursor is hidden before anything is drawn,
// and nothing is drawn while the mouse stays on the same row.
void Hover(TMenuRun& r) {
    int j = -1;
    for (int i = r.hasTitle() ? 0 : 1; i <= r.n && j < 0; ++i)
        if (MouseInButton(r.rects[i])) j = i;
    if (j < 0) {
        if (r.hovered >= 0) {
            HideMouseCursor();
            RestoreHovered(r);
        }
        return;
    }
    if (j == r.hovered) return;
    HideMouseCursor();
    RestoreHovered(r);
    r.hovered = j;
    if (j < 1) return;
    const TButtonRect& b = r.rects[j];
    SetLineStyle(0, 0, 1);
    ResetDrawMode();
    SetColour(274);
    MoveToScreen(b.x1, b.y2);
    LineToScreen(b.x2, b.y2);
    LineToScreen(b.x2, b.y1);
    SetColour(261);
    MoveToScreen(Wrap16(b.x2 - 2), b.y1);
    LineToScreen(Wrap16(b.x1 + 1), b.y1);
    LineToScreen(Wrap16(b.x1 + 1), Wrap16(b.y2 - 2));
}

} // namespace

// The low four bits of a state choose the text colour and the bits above them the background, so
// the two can be added: 34 is 32 + 2, blue text on a light blue row. Values 9 to 15 share the grey
// of the default case.
uint32_t IconMenuTextColour(int16_t state, int16_t titleStyle) {
    switch (state & 0x0F) {
    case 0:
        return titleStyle == 5 ? static_cast<uint32_t>(Scheme.UiColorHighlight)
                               : static_cast<uint32_t>(Scheme.UiColorPanel);
    case 1:
        return RgbColour(0, 0, 0);
    case 2:
        return RgbColour(0, 0, 204);
    case 3:
        return RgbColour(160, 160, 170);
    case 4:
        return RgbColour(255, 0, 0);
    case 5:
        return RgbColour(255, 0, 255);
    case 6:
        return RgbColour(0, 204, 255);
    case 7:
        return RgbColour(50, 50, 50);
    case 8:
        return RgbColour(100, 100, 180);
    default:
        return RgbColour(155, 155, 155);
    }
}

// The mask drops the text colour bits, so states 32 to 47 have the same background. Values without
// a case of their own, such as 0 and 16, get the default.
uint32_t IconMenuBackground(int16_t state) {
    switch (state & 0xFFF0) {
    case 32:
        return RgbColour(201, 228, 247);
    case 48:
        return RgbColour(130, 255, 150);
    case 64:
        return RgbColour(211, 244, 252);
    case 80:
        return RgbColour(255, 165, 165);
    case 96:
        return RgbColour(255, 76, 121);
    case 112:
        return RgbColour(127, 199, 255);
    case 128:
        return RgbColour(245, 245, 245);
    case 256:
        // The scheme's panel colour: entries that sit on the panel (the generator menus). The
        // scheme's text colour would hide their black text.
        return static_cast<uint32_t>(Scheme.UiColorPanel);
    default:
        return RgbColour(240, 240, 245);
    }
}

void InitIconMenuBox(TIconMenu& menu) {
    menu = TIconMenu{};
    // A fresh TIconMenu has state 0, whose text colour depends on the scheme; 1 gives black text
    // on the default background.
    SetIconMenuStates(menu, 1);
}

void SetIconMenuStates(TIconMenu& menu, int16_t value) {
    for (auto& s : menu.states) s = value;
}

// Runs the menu until it ends and leaves the outcome in menu.result. clickMode decides how a press
// outside the entries, a repaint and the wait for the button's release are handled; the switch at
// the end of the loop and the repaint test hold the differences.
void RunIconMenuBox(TIconMenu& menu, int16_t rowHeight, int16_t clickMode, int16_t fontMode,
                    int16_t minimumWidth) {
    TMenuRun r;
    r.menu = &menu;
    r.rowHeight = rowHeight;
    r.fontMode = fontMode;
    Layout(r, minimumWidth);
    // Read once, so that dimming and undimming stay paired even if the field changes while the
    // menu is open.
    const bool dimmed = menu.dim != 0;
    if (dimmed) DimScreen(80);
    DrawMenuBox(r);
    std::copy(std::begin(r.rects), std::end(r.rects), std::begin(ShownRects));
    HideMouseCursor();
    const uint8_t savedKind = Cursor.CursorKind;
    Cursor.CursorKind = 132;
    // Without this wait, a button still held down from before the menu opened would count as a
    // click in the first pass.
    WaitMouseRelease();
    menu.result = 0;
    bool ended = false;
    // Given back however the loop is left, also when the input ends under it.
    struct TWaiting {
        // A menu opened while another one waits hands the pointer back to that one. The pointer
        // refers to a local variable, so it must not outlive this call.
        const TMenuRun* outer = WaitingMenu;
        explicit TWaiting(const TMenuRun& r) { WaitingMenu = &r; }
        ~TWaiting() { WaitingMenu = outer; }
    } waiting(r);
    do {
        TrackMouse();
        const uint8_t b = GetMouseButtons();
        if (b == 2 || b == 1) {
            bool hit = false;
            // Index 0, the close box, takes part only when there is a title. Hitting it stores 0,
            // which equals IconMenuCancelled.
            for (int i = r.hasTitle() ? 0 : 1; i <= r.n && !hit; ++i)
                if (MouseInButton(r.rects[i])) {
                    menu.result = Wrap16(i);
                    ended = hit = true;
                }
            // A press with value 2 that hits nothing drags the box if bit 0 of the options is set.
            if (!hit && b == 2 && (menu.options & 1)) {
                const int16_t oldX = r.box.x1, oldY = r.box.y1;
                DragPopup(r.box);
                if (r.box.x1 != oldX || r.box.y1 != oldY) {
                    // The click areas are absolute screen positions, so after a move they and
                    // their copy in ShownRects have to follow the box.
                    LayOutRects(r);
                    std::copy(std::begin(r.rects), std::end(r.rects), std::begin(ShownRects));
                    menu.x = r.box.x1;
                    menu.y = r.box.y1;
                }
            }
        } else if (b >= 4) {
            menu.result = 0;
            ended = true;
        } else {
            Hover(r);
        }
        // These keys close the menu with IconMenuNavigation, and this replaces a choice made by
        // mouse in the same pass.
        if (menu.closeOnArrows && Track.ExtendedKey == 1 &&
            (Track.KeyCode == KeyHome || Track.KeyCode == KeyUp || Track.KeyCode == KeyPgUp ||
             Track.KeyCode == KeyEnd || Track.KeyCode == KeyDown || Track.KeyCode == KeyPgDn)) {
            menu.result = IconMenuNavigation;
            ended = true;
        }
        // Something else has asked for a repaint. In modes -1 and -2 the caller is told and the
        // menu closes; in the others the menu paints itself again and the end flag is cleared.
        if (ScreenFrame.ScreenState != 0) {
            if (clickMode == -1 || clickMode == -2) {
                menu.result = IconMenuRepainted;
                ended = true;
            } else {
                DrawMenuBox(r);
                ended = false;
            }
        }
        // Mode -3 reports a press outside the entries, modes -1 and 0 wait for the release just
        // once the menu has ended, and mode 1 closes on any press with value 2, with result 0 if
        // it hit nothing. Other values wait for the release after each press.
        switch (clickMode) {
        case -3:
            if (!ended && b == 2) {
                menu.result = IconMenuClickOutside;
                ended = true;
            }
            break;
        case -1:
        case 0:
            if (ended) WaitMouseRelease();
            break;
        case 1:
            if (b == 2) {
                if (!ended) menu.result = 0;
                ended = true;
            }
            break;
        default:
            // Only a button this pass saw is waited out: the wait pumps, and a press that
            // arrived since the look above would be swallowed unseen.
            if (b != 0) WaitMouseRelease();
            break;
        }
    } while (!ended);
    HideMouseCursor();
    Cursor.CursorKind = savedKind;
    ClosePopup(r.box);
    if (dimmed) UndimScreen();
}

// The plain form: rows of 21 pixels and mode 0, in which a press beside the entries does not close
// the menu.
void ShowIconMenu(TIconMenu& menu) {
    RunIconMenuBox(menu, 21, 0, 0, 0);
}

// Builds a temporary menu and runs it. Entries beyond the 26th are left out, and a current of 0
// marks none because numbering starts at 1.
int ChooseIconMenuEntry(const Str255& title, int16_t x, int16_t y,
                        std::initializer_list<TIconMenuChoice> entries, int current) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = x;
    menu.y = y;
    menu.title = title.view();
    int n = 0;
    for (const TIconMenuChoice& e : entries) {
        if (n == kIconMenuEntries) break;
        menu.texts[n] = e.text.view();
        // "1" + name, built in place: a temporary std::string here trips a false bounds warning
        // of GCC 12 at -O3.
        menu.keys[n] = e.key ? "1" : "";
        // A null key leaves the menu key empty, so DrawEntry draws no icon for that entry.
        if (e.key) menu.keys[n].Append(e.key);
        menu.states[n] = n + 1 == current ? 2 : 1;
        ++n;
    }
    ShowIconMenu(menu);
    // The special results are negative, so they come back as 0, the same as a cancelled menu.
    return menu.result > 0 && menu.result <= n ? menu.result : 0;
}

// The rectangles stay available after the menu has closed, until the next one opens or
// ResetIconMenuState runs. Numbers outside 0 to 26, and entries the menu did not have, give an
// empty default rectangle.
TButtonRect IconMenuEntryRect(int entry) {
    return entry >= 0 && entry <= kIconMenuEntries ? ShownRects[entry] : TButtonRect{};
}

// Picks the way to draw by the last four characters, compared with exact case: ".BMP" is loaded as
// a file, while ".bmp" falls through to the named bitmap, as do names under four characters.
// transparentIndex matters just for the first branch.
void ShowKeyedPicture(const Str255& pictureName, int16_t x, int16_t y, int16_t width,
                      int16_t height, int16_t transparentIndex) {
    const std::string_view name = pictureName.view();
    const std::string_view last =
        name.size() >= 4 ? name.substr(name.size() - 4) : std::string_view();
    if (last == ".hpx" || last == ".BMP")
        ShowBmp8File(pictureName, transparentIndex, x, 1.0f, y, width, height);
    else if (last == ".GIF" || last == ".JPG")
        ShowArchiveFittedPicture(Str255("TLVBild.DAT"), pictureName, x, y, width, height);
    else
        DrawNamedBitmap(x, y, width, height, pictureName, host::RopSrcCopy);
}

// Unpacks the picture into a temporary file that keeps the extension, so "A.GIF" becomes
// "_BildDat.GIF", and shows it from there. If unpacking fails, nothing is drawn.
void ShowArchiveFittedPicture(const Str255& archiveName, const Str255& pictureName, int16_t x,
                              int16_t y, int16_t width, int16_t height) {
    const std::string_view name = pictureName.view();
    const size_t dot = name.rfind('.');
    const Str255 temp = Str255("_BildDat") +
                        (dot == std::string_view::npos ? std::string_view() : name.substr(dot));
    if (ExtractArchivePicture(archiveName, pictureName, temp) && FileExistsChecked(temp.view()))
        ShowPictureFile(temp, TButtonRect{1, x, y, Wrap16(x + width), Wrap16(y + height)}, 0);
    // The temporary file is erased on success and failure alike, and the error value is ignored
    // because the file may not exist.
    int err = 0;
    host::EraseFile(temp.view(), err);
}

int OpenIconMenuEntries() {
    return WaitingMenu ? WaitingMenu->n : 0;
}

// Joins the title and the texts with bars, for example "Colour|Red|Blue". Empty entries are kept
// as nothing between two bars, so positions match entry numbers. Layout has run before WaitingMenu
// is set, so the texts are already trimmed.
std::string OpenIconMenuTexts() {
    if (!WaitingMenu) return {};
    std::string t(WaitingMenu->menu->title.view());
    for (int j = 0; j < WaitingMenu->n; ++j)
        t += "|" + std::string(WaitingMenu->menu->texts[j].view());
    return t;
}

// Unlike OpenIconMenuTexts this leaves out empty lines, so a position in the result does not tell
// the line's index.
std::string OpenIconMenuExplanation() {
    if (!WaitingMenu || !WaitingMenu->menu->extraLines) return {};
    std::string t;
    for (const auto& line : *WaitingMenu->menu->extraLines) {
        if (line.Length() == 0) continue;
        if (!t.empty()) t += "|";
        t += std::string(line.view());
    }
    return t;
}

// WaitingMenu is left alone, since the running menu's TWaiting object restores it.
void ResetIconMenuState() {
    std::fill(std::begin(ShownRects), std::end(ShownRects), TButtonRect{});
}

} // namespace vumo
