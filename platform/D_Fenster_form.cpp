// The modal host form and its list window: a text window of the program's own drawing, shown
// modally over the dimmed screen (the help viewer's window). On this platform the form is a
// self-drawn window at the top left of the screen with a title bar, a close button and, when
// the text is longer than the window, a scroll bar.
#include "platform/D_Fenster.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <charconv>

namespace vumo {

// Holds the one list window model. InitListWindow builds it, ListWindowGeometry and DrawListWindow
// read it, and it stays in place after the window closes until FreeListWindow drops it.
TFensterState Fenster;
VUMO_STATE(Fenster, Command);

namespace {

constexpr int kRow = 14, kScrollBar = 18, kCaption = 26, kBorder = 4;

// The whole text must be a number: "12" gives 12, while "", " 12" and "12a" fail. A failed parse
// may still have written value, so test the return first.
bool ParseInt(std::string_view text, int& value) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

std::string_view UpToBlank(std::string_view text) {
    return text.substr(0, text.find(' '));
}
// Skips the whole run of blanks; a text without a blank gives an empty view. The view points into
// the caller's text and must not outlive it.
std::string_view AfterBlank(std::string_view text) {
    const size_t b = text.find(' ');
    if (b == std::string_view::npos) return {};
    text.remove_prefix(b);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

// The form while it is shown.
struct TForm {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;     // outer rectangle
    int16_t cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0; // the panel (the client area less the bar)
    int32_t range = 0, scroll = 0;              // content height and the top shown
    bool scrollBar = false;
    TButtonRect close, up, down, track;
    Str255 caption;

    int PageHeight() const { return cy2 - cy1 + 1; }
    int MaxScroll() const { return std::max(0, range - PageHeight()); }
    // The thumb takes the share of the track that the panel takes of the content, but at least
    // kScrollBar pixels. With a track of 400, a page of 500 and a range of 1000 it is 200 long; at
    // scroll 250 it starts 200 * 250 / 500 = 100 pixels below the track's top.
    TButtonRect Thumb() const {
        const int length = track.y2 - track.y1 + 1;
        const int thumb = std::max(kScrollBar, range > 0 ? length * PageHeight() / range : length);
        const int span = std::max(0, length - thumb);
        const int top = track.y1 + (MaxScroll() > 0 ? span * scroll / MaxScroll() : 0);
        return TButtonRect{1, track.x1, Wrap16(top), track.x2,
                           Wrap16(std::min<int>(top + thumb - 1, track.y2))};
    }
};

void DrawScrollBar(const TForm& f) {
    if (!f.scrollBar) return;
    const uint32_t face = ColourCodeToRgb(260);
    FillRectangleRgb(f.track.x1, f.track.y1, f.track.x2, f.track.y2, RgbColour(230, 230, 230));
    DrawTextButton(Str255("^"), f.up, 260, 274, false);
    DrawTextButton(Str255("v"), f.down, 260, 274, false);
    const TButtonRect t = f.Thumb();
    FillRectangleRgb(t.x1, t.y1, t.x2, t.y2, face);
    DrawRaisedFrame(t.x1, t.y1, t.x2, t.y2);
}

void PaintForm(const TForm& f, int16_t mode) {
    HideMouseCursor();
    DrawTitleBar(f.x1, f.y1, f.x2, f.y2, f.caption, 2);
    DrawIconButton("Abbruch", f.close, ColourCodeToRgb(260), false);
    // The panel: the model drawn in full, moved by the scroll position and cut at the panel.
    const TViewPortState saved = SaveViewPortState();
    SetViewPort(f.cx1, f.cy1, f.cx2, f.cy2);
    // DrawListWindow knows nothing of the scroll position: it draws from the model's top, and the
    // shifted origin brings model row f.scroll to the panel's top edge.
    GlobalDC.originY -= f.scroll;
    SelectGraphicsObjects();
    if (mode == 0) DrawListWindow();
    // The scroll bar's rectangles are screen coordinates, so the moved origin must be undone
    // before it is drawn.
    RestoreViewPortState(saved);
    SelectGraphicsObjects();
    DrawScrollBar(f);
}

} // namespace

// Copies and measures the lines to build the model that ShowFensterModal shows; a model from an
// earlier call is replaced. Lines beyond kListWindowLines are dropped and a negative count becomes
// 0.
void InitListWindow(const Str255& title, int32_t n, const ShortString<100>* lines) {
    auto m = std::make_unique<TListWindow>();
    n = std::clamp<int32_t>(n, 0, kListWindowLines);
    m->lineCount = n;
    for (int32_t k = 0; k < n; ++k) m->lines[k] = lines[k];
    // The caller passes a topic's header line: its first six characters are the number mark.
    Str255 t = TrimTrailingSpaces(CopyStr(title.view(), 7, 18).view());
    t = "'" + t + "'";
    int w = TextWidthSmall(t) + 48;
    // Starts at -1 because the 27 pixels added to the height below already hold one row: ten plain
    // lines give rows 9 and a height of 14 * 9 + 27 = 153, with the tenth line drawn at y 14 + 9 *
    // 14 = 140.
    int rows = -1;
    for (int32_t k = 0; k < n; ++k) {
        ShortString<100>& line = m->lines[k];
        if (line.Length() == 0) {
            line.s[0] = ' '; // an empty line keeps a blank first character and stays empty
            ++rows;
        } else if (line[1] == '%') {
            w = std::max(w, 8 * line.Length());
            ++rows;
        } else if (line[1] == '&') {
            Str255 name;
            int16_t pictureRows = 0, height = 0, width = 0;
            ParsePictureLine(Str255(line.view()), name, 39, pictureRows, height, width);
            w = std::max<int>(w, width);
            rows += pictureRows;
        } else {
            w = std::max<int>(w, TextWidthSmall(Str255(line.view())));
            ++rows;
        }
    }
    // At most 45 rows, or four fewer than the screen holds: a ScreenMaxY of 599 gives 42 - 4 = 38.
    // The four rows make up for the 27 extra pixels and the form's caption and border, so 38 rows
    // end at y 14 * 38 + 27 + 26 + 4 - 1 = 588.
    const int most = Win.ScreenMaxY / kRow > 49 ? 45 : Win.ScreenMaxY / kRow - 4;
    if (rows > most) {
        m->scrolls = 1;
        w += kScrollBar;
        rows = most;
    }
    w = std::min(w, Win.ScreenMaxX - 8);
    m->x1 = 0, m->y1 = 0;
    m->x2 = Wrap16(w + 14);
    m->y2 = Wrap16(kRow * rows + 27);
    m->caption = ShortString<40>(t.view().substr(0, 40));
    m->iconFlag = 0;
    m->textX = 8, m->textY = 14;
    Fenster.ListWindowModel = std::move(m);
    // A right button still held when ShowFensterModal starts would close the window as soon as it
    // was released.
    WaitMouseRelease();
    HideMouseCursor();
}

void FreeListWindow() {
    Fenster.ListWindowModel.reset();
}

// Without a model the outputs stay as they were, so callers must preset them. A scrollRange of 0
// tells ShowFensterModal that no scroll bar is needed.
void ListWindowGeometry(int16_t& height, int16_t& width, int16_t& left, int16_t& top,
                        int32_t& scrollRange, Str255& caption, int32_t& iconFlag) {
    const TListWindow* m = Fenster.ListWindowModel.get();
    if (!m) return;
    height = Wrap16(m->y2 - m->y1);
    width = Wrap16(m->x2 - m->x1);
    left = m->x1;
    top = m->y1;
    scrollRange = m->scrolls ? kRow * m->lineCount + 27 : 0;
    caption = Str255(m->caption.view());
    iconFlag = m->iconFlag;
}

// Reads a line such as "&logo 200 100": name logo, width 200, height 100 and (100 + 13) / 14 = 8
// rows, the height rounded up to whole rows. Numbers that are missing or unreadable keep their
// defaults; with a width alone the height stays 80 and the rows 6.
void ParsePictureLine(const Str255& line, Str255& name, int nameLength, int16_t& rows,
                      int16_t& height, int16_t& width) {
    width = 256, height = 80, rows = 6;
    const std::string_view rest = line.view().substr(std::min<size_t>(1, line.view().size()));
    name = Str255(UpToBlank(rest).substr(0, static_cast<size_t>(std::max(0, nameLength))));
    const std::string_view numbers = AfterBlank(rest);
    int value = 0;
    if (!ParseInt(UpToBlank(numbers), value)) return;
    width = Wrap16(value);
    if (!ParseInt(UpToBlank(AfterBlank(numbers)), value)) return;
    height = Wrap16(value);
    rows = Wrap16((value + kRow - 1) / kRow);
}

// Draws the whole content, even what lies outside the panel, and picks colour and text routine by
// each line's first character. Marked lines are drawn without their mark, other lines whole.
void DrawListWindow() {
    const TListWindow* m = Fenster.ListWindowModel.get();
    if (!m) return;
    const int16_t right = Wrap16(m->x2 - m->x1), bottom = Wrap16(kRow * m->lineCount + 27);
    FillRectangleRgb(0, 0, right, bottom, static_cast<uint32_t>(Scheme.UiColorField));
    DrawMakerLogo(0, 0, right, bottom, 3.0f);
    int y = m->textY;
    for (int32_t k = 0; k < m->lineCount; ++k) {
        const ShortString<100>& line = m->lines[k];
        const char mark = line.Length() > 0 ? line[1] : ' ';
        const Str255 rest(line.view().substr(line.Length() > 0 ? 1 : 0));
        switch (mark) {
        case '!':
            SetColour(12), DrawTextSmall(m->textX, Wrap16(y), rest);
            break;
        case '|':
            SetColour(1), DrawTextSmall(m->textX, Wrap16(y), rest);
            break;
        case '%':
            SetColour(274), DrawTextAt(m->textX, Wrap16(y), rest);
            break;
        case '&': {
            Str255 name;
            int16_t rows = 0, height = 0, width = 0;
            ParsePictureLine(Str255(line.view()), name, 39, rows, height, width);
            DrawNamedBitmap(m->textX, Wrap16(y), width, height, name, host::RopSrcCopy);
            // The step below the switch adds the last row, so a picture of 8 rows moves y by 7 *
            // 14 + 14 = 112.
            y += kRow * (rows - 1);
            break;
        }
        default:
            SetColour(274), DrawTextSmall(m->textX, Wrap16(y), Str255(line.view()));
            break;
        }
        y += kRow;
    }
}

void SelectGraphicsObjects() {
    SetBackgroundOpaque(false);
    SetLineStyle(0, 0xFFFF, 1);
    SetTextJustify(0, 2);
    SetTextAngle(0);
    ResetDrawMode();
    SetColour(274);
}

void PushScanCode(uint8_t scanCode) {
    PushKey(0);
    PushKey(scanCode);
}

// Stores the event in Win instead of acting on it; result is set to 0 and the return is false in
// every case. One button is recorded, left before right before middle.
bool DispatchFensterMouse(int16_t mode, bool shift, bool, bool ctrl, bool, bool left, bool right,
                          bool middle, int16_t x, int16_t y, int32_t& result) {
    if (ScreenFrame.ScreenState == 1) ScreenFrame.ScreenState = 0;
    Win.RawMouseX = x, Win.RawMouseY = y;
    Win.MouseButtons = left ? 2 : right ? 4 : middle ? 1 : 0;
    Win.MouseKeyFlags = static_cast<uint8_t>((ctrl ? 8 : 0) + (shift ? 4 : 0));
    result = 0;
    (void)mode;
    return false;
}

// Runs its own event loop until the window is closed. InitListWindow must have built the model and
// mode must be 0, otherwise the screen is only dimmed and restored.
void ShowFensterModal(int16_t mode) {
    DimScreen(160);
    int16_t height = 0, width = 0, left = 0, top = 0;
    int32_t range = 0, icon = 0;
    TForm f;
    if (mode != 0 || !Fenster.ListWindowModel) {
        UndimScreen();
        return;
    }
    ListWindowGeometry(height, width, left, top, range, f.caption, icon);
    // The form's frame around the client area; a form larger than the screen is cut.
    f.x1 = left, f.y1 = top;
    // The model's size is the client area, and the edges are inclusive: a client of 314 by 307 at
    // 0, 0 gives x2 = 314 + 8 - 1 = 321 and y2 = 26 + 307 + 4 - 1 = 336.
    f.x2 = Wrap16(std::min<int>(left + width + 2 * kBorder - 1, Win.ScreenMaxX));
    f.y2 = Wrap16(std::min<int>(top + kCaption + height + kBorder - 1, Win.ScreenMaxY));
    f.cx1 = Wrap16(f.x1 + kBorder), f.cy1 = Wrap16(f.y1 + kCaption);
    f.cy2 = Wrap16(f.y2 - kBorder);
    f.scrollBar = range > 0;
    const int16_t clientRight = Wrap16(f.x2 - kBorder);
    f.cx2 = f.scrollBar ? Wrap16(clientRight - kScrollBar) : clientRight;
    f.range = f.scrollBar ? range : 0;
    f.close =
        TButtonRect{1, Wrap16(f.x2 - 26), Wrap16(f.y1 + 2), Wrap16(f.x2 - 4), Wrap16(f.y1 + 24)};
    f.up = TButtonRect{1, Wrap16(f.cx2 + 1), f.cy1, clientRight, Wrap16(f.cy1 + kScrollBar - 1)};
    f.down = TButtonRect{1, Wrap16(f.cx2 + 1), Wrap16(f.cy2 - kScrollBar + 1), clientRight, f.cy2};
    f.track =
        TButtonRect{1, Wrap16(f.cx2 + 1), Wrap16(f.up.y2 + 1), clientRight, Wrap16(f.down.y1 - 1)};

    TPopupWindow popup;
    popup.x1 = f.x1, popup.y1 = f.y1, popup.x2 = f.x2, popup.y2 = f.y2;
    popup.lineCount = Wrap16((f.y2 - f.y1) / 16 + 1);
    OpenPopup(popup);
    ClearKeyBuffer(); // the form takes the focus
    const uint8_t savedState = ScreenFrame.ScreenState;
    ScreenFrame.ScreenState = 0;
    PaintForm(f, mode);
    Cursor.CursorKind = 4;
    // Starting from the present buttons keeps one already held from counting as a new press.
    uint8_t previous = GetMouseButtons();
    int dragFrom = -1, dragScroll = 0;
    const auto scrollTo = [&](int32_t to) {
        to = std::clamp<int32_t>(to, 0, f.MaxScroll());
        if (to == f.scroll) return;
        f.scroll = to;
        PaintForm(f, mode);
    };
    bool closedByPress = false;
    for (bool open = true; open;) {
        TrackMouse();
        const uint8_t buttons = GetMouseButtons();
        const int16_t mx = Cursor.MouseX, my = Cursor.MouseY;
        const bool inside = mx >= f.x1 && mx <= f.x2 && my >= f.y1 && my <= f.y2;
        int32_t result = 0;
        if (Win.WheelDelta != 0) {
            const int16_t delta = Win.WheelDelta;
            Win.WheelDelta = 0;
            if (f.scrollBar) scrollTo(f.scroll + (delta > 0 ? -kRow : kRow));
            DispatchFensterMouse(mode, false, false, false, false, buttons == 2, buttons == 4,
                                 buttons == 1, Wrap16(mx - f.cx1), Wrap16(my - f.cy1), result);
            if (buttons == 4) open = false;
        }
        // Only the change to pressed counts, so holding the button on an arrow scrolls once. The
        // thumb is tested before the track because it lies inside it.
        if (buttons == 2 && previous != 2 && inside) {
            if (MouseInRect(f.close))
                open = false, closedByPress = true;
            else if (f.scrollBar && MouseInRect(f.up))
                scrollTo(f.scroll - kRow);
            else if (f.scrollBar && MouseInRect(f.down))
                scrollTo(f.scroll + kRow);
            else if (f.scrollBar && MouseInRect(f.Thumb()))
                dragFrom = my, dragScroll = f.scroll;
            else if (f.scrollBar && MouseInRect(f.track))
                scrollTo(f.scroll + (my < f.Thumb().y1 ? -f.PageHeight() : f.PageHeight()));
        } else if (buttons == 2 && dragFrom >= 0) {
            // The drag works from the scroll position at the press, so rounding does not add up:
            // with a span of 200 and a MaxScroll of 500, 10 pixels move the content by 25. The max
            // avoids a division by zero.
            const int span =
                std::max(1, (f.track.y2 - f.track.y1 + 1) - (f.Thumb().y2 - f.Thumb().y1 + 1));
            scrollTo(dragScroll + (my - dragFrom) * f.MaxScroll() / span);
        }
        if (buttons == 0 && previous != 0) {
            dragFrom = -1;
            // The release goes to the panel; a released right button closes the window.
            if (inside && mx >= f.cx1 && mx <= f.cx2 && my >= f.cy1 && my <= f.cy2) {
                DispatchFensterMouse(mode, false, false, false, false, previous == 2, previous == 4,
                                     previous == 1, Wrap16(mx - f.cx1), Wrap16(my - f.cy1), result);
                Win.MouseButtons = 0; // the buttons are up
            }
            // Stands outside the test above, so a right button released anywhere on the screen
            // closes the window.
            if (previous == 4) open = false;
        }
        if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            PaintForm(f, mode);
        }
        previous = buttons;
    }
    // The window closes on the press of its close button; the release belongs to it too, so that
    // the click never reaches what lies below the button (the top menu line, a menu list).
    if (closedByPress) WaitMouseRelease();
    Win.MouseButtons = 0;
    // Undoes the setup in reverse: the popup was opened over the dimmed screen, so it goes before
    // the dimming does.
    ClosePopup(popup);
    ClearKeyBuffer(); // keys typed into the window reach nothing
    ScreenFrame.ScreenState = savedState;
    UndimScreen();
}

} // namespace vumo
