/*
 * Runs a modal dialog that lists the indexed fonts, previews the selected one and hands the chosen
 * file name back through its parameter. FontChooser loads the lists into the shared state behind
 * D(), paints the window and stays in RunLoop until the user chooses or cancels. The lists must be
 * loaded before anything is painted, since painting and selecting index them by Count. Selected
 * and Top count from 1 while the vectors count from 0, hence the "- 1" at each access. A changed
 * selection repaints list and preview, whereas scrolling repaints the list alone.
 */
#include "fonts/FontChooser.h"

#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_render.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cmath>

namespace vumo {

TFontChooserState FontChooserDialog;
VUMO_STATE(FontChooserDialog, Command);

namespace {

constexpr int16_t kRowHeight = 16;
constexpr int16_t kScrollWidth = 20;
constexpr uint32_t kFirstRepeatMs = 400, kNextRepeatMs = 50;
constexpr int kDoubleClickHundredths = 40;
// A, B, C, Ä, a, b, c, ö, 1, 2, 3, ü, !, &, ?, ß in the program's code page.
constexpr const char kOwnSample[] = "ABC\x8E"
                                    "abc\x94"
                                    "123\x81!&?\xE1";

TFontChooserState& D() {
    return FontChooserDialog;
}

// The edges count as inside. Neighbouring buttons share an edge (ok ends where cancel begins), so
// on that line the order of the tests in RunLoop decides.
bool Inside(const TButtonRect& r, int16_t x, int16_t y) {
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// Only the hundredths within the current second (0..99) are returned, so two readings can be
// compared only through HundredthsSince and only when less than a second apart.
int Hundredths() {
    uint16_t h = 0, m = 0, s = 0, hs = 0;
    GetTime(h, m, s, hs);
    return hs;
}

void DrawList(TFontChooserLayout& g) {
    HideMouseCursor();
    // The box is cleared before the rows are drawn, so rows left over from the previous state
    // vanish when fewer entries follow. The scroll column on the right is left out of the fill.
    FillRectangleRgb(g.listX1, g.listY1, Wrap16(g.listX2 - kScrollWidth - 1),
                     Wrap16(g.rowTop + kFontChooserRows * kRowHeight + 3),
                     RgbColour(255, 255, 255));
    SetPenRgb(0);
    DrawFrame(g.listX1, g.listY1, g.listX2, Wrap16(g.rowTop + kFontChooserRows * kRowHeight + 3));
    for (int row = 0; row < kFontChooserRows; ++row) {
        const int n = D().Top + row;
        if (n > D().Count) break;
        const int16_t y = Wrap16(g.rowTop + row * kRowHeight);
        const bool selected = n == D().Selected;
        if (selected)
            FillRectangleRgb(Wrap16(g.listX1 + 2), y, Wrap16(g.listX2 - kScrollWidth - 2),
                             Wrap16(y + kRowHeight - 1), RgbColour(0, 0, 128));
        SetPenAndTextRgb(selected ? RgbColour(255, 255, 255) : RgbColour(0, 0, 0));
        const std::string_view file = D().Files[static_cast<size_t>(n - 1)].view();
        // The last four characters of the file name, a point and three letters, are not shown. The
        // size test keeps the unsigned subtraction from wrapping round on shorter names, which
        // show as empty.
        const std::string shown(file.substr(0, file.size() >= 4 ? file.size() - 4 : 0));
        DrawTextSmall(Wrap16(g.x2 - 472), Wrap16(y + 2), Str255(shown));
        DrawTextSmall(Wrap16(g.x2 - 312), Wrap16(y + 2),
                      Str255("| ") + D().Names[static_cast<size_t>(n - 1)].view());
    }
    DrawScrollButtons(g.listX2, g.listY1, Wrap16(g.rowTop + kFontChooserRows * kRowHeight + 3),
                      kScrollWidth, g.rowUp, g.pageUp, g.pageDown, g.rowDown);
}

// Sets the sample in the selected font into the preview area.
void Preview(TFontChooserLayout& g, std::string_view sample) {
    HideMouseCursor();
    FillRectangleRgb(g.previewX1, g.previewY1, g.previewX2, g.previewY2, RgbColour(240, 240, 240));
    SetPenRgb(0);
    DrawFrame(g.previewX1, g.previewY1, g.previewX2, g.previewY2);
    // With an empty list Selected is still 1 but Count is 0, so the preview stays an empty frame.
    if (D().Selected < 1 || D().Selected > D().Count) return;
    const std::string file(D().Files[static_cast<size_t>(D().Selected - 1)].view());
    if (file.empty()) return;
    // A missing font shows nothing: no empty font file is made in its place.
    if (!FileExistsChecked(file)) return;
    SelectFontFile(file);
    const int16_t ix1 = Wrap16(g.previewX1 + 1), iy1 = Wrap16(g.previewY1 + 1),
                  ix2 = Wrap16(g.previewX2 - 1), iy2 = Wrap16(g.previewY2 - 1);
    // The inner height stands for 18 glyph units. With the layout's numbers it is 433 - 345 + 1 =
    // 89 pixels, so s is about 4.94 pixels per unit, and the 471 pixels of width give room for
    // about 95 units.
    const double h = iy2 - iy1 + 1, s = h / 18.0;
    const double room = (ix2 - ix1 + 1) / h * 18.0;

    const Str255 work = WorkFile(kVekAR2);
    uint16_t handle = 0;
    // The glyphs are first rendered as records into a work file and then read back and drawn. The
    // record buffer is taken before the file is opened and given back only after it is closed.
    AllocRecordBuffer(13, true);
    OpenDataFile(work.view(), 2, handle, 2);
    if (handle != 0) {
        TGlyphPlacement pl;
        pl.OutputHandle = static_cast<int16_t>(handle);
        pl.X = 1;
        // Starting at 5 of the 18 units leaves space below the glyph origin for parts that reach
        // under it.
        pl.Y = 5;
        for (const char ch : FontPreviewSample(sample)) {
            const auto c = static_cast<uint8_t>(ch);
            // A character without a glyph but with a width (the space) leaves its gap, as in a
            // text line; one with neither is left out.
            if (GlyphExists(c)) {
                pl.Code = c;
                RenderGlyph(pl);
            } else if (GetCharWidth(c) <= 0) {
                continue;
            }
            pl.X += GetCharWidth(c) + 2.5f;
            // The test comes after the step, so the last character may begin inside the room and
            // run past its end.
            if (pl.X > room) break;
        }
        CloseDataFile(handle);
    }
    AllocRecordBuffer(13, false);
    std::vector<TVectorRecord> recs;
    LoadRecords(work.view(), recs);
    // From here to ResetViewPort coordinates count from the inner corner of the preview, which is
    // why no offset is added to the points.
    SetViewPort(ix1, iy1, ix2, iy2);
    SetDrawModeColour(13, 13);
    for (const TVectorRecord& r : recs) {
        // Glyph y grows upwards and screen y downwards, so it is subtracted from the height. With
        // h = 89 and s about 4.94, Y = 5 scales to 25 and lands on 89 + 4 - 25 = 68.
        const auto x = Wrap16(std::lround(r.X * s)),
                   y = Wrap16(std::lround(h + 4 - std::lround(r.Y * s)));
        // Code 11 starts a stroke and code 10 draws to the next point; other records are not
        // drawn.
        if (r.Op == 11)
            MoveToScreen(x, y);
        else if (r.Op == 10)
            LineToScreen(x, y);
    }
    ResetViewPort();
}

void Show(TFontChooserLayout& g, std::string_view sample) {
    DrawList(g);
    Preview(g, sample);
}

// A new selection (clamped to the list) with the top row following it.
void SelectEntry(TFontChooserLayout& g, int n, std::string_view sample) {
    // An empty list must leave here, because std::clamp with a lower bound of 1 and an upper bound
    // of 0 is undefined.
    if (D().Count == 0) return;
    n = std::clamp(n, 1, D().Count);
    // At either end of the list the clamped number equals the present one, so further key presses
    // repaint nothing.
    if (n == D().Selected) return;
    D().Selected = n;
    if (D().Selected < D().Top) D().Top = D().Selected;
    // The top row moves just far enough to bring the selection into the last row: with Top 1 and
    // entry 16 selected, Top becomes 2 and rows 2..16 are shown.
    if (D().Selected >= D().Top + kFontChooserRows) D().Top = D().Selected - kFontChooserRows + 1;
    Show(g, sample);
}

// Scrolls the rows shown (the selection stays); false when nothing moved.
bool Scroll(TFontChooserLayout& g, int rows) {
    // The last top row that still fills the page: 40 entries give 26, showing 26..40. With 15
    // entries or fewer it is 1, so nothing scrolls.
    const int last = std::max(1, D().Count + 1 - kFontChooserRows);
    const int top = std::clamp(D().Top + rows, 1, last);
    if (top == D().Top) return false;
    D().Top = top;
    DrawList(g);
    return true;
}

// A held scroll button repeats: first after 0.40 s, then every 0.05 s.
void RunScrollButton(TFontChooserLayout& g, int rows) {
    Scroll(g, rows);
    uint32_t next = GetTicks() + kFirstRepeatMs;
    for (;;) {
        Delay(1);
        PumpAndUpdateButtons();
        // The repeat ends with the button state alone; the pointer may leave the scroll button
        // while it is held. At the end of the list Scroll does nothing and the loop keeps waiting
        // for the release.
        if (GetMouseButtons() != 2) return;
        if (GetTicks() >= next) {
            Scroll(g, rows);
            // The next step is timed from the end of the repaint, so slow drawing stretches the
            // interval instead of piling up steps.
            next = GetTicks() + kNextRepeatMs;
        }
    }
}

// After a press on a row: true when the button comes down again within 40 hundredths.
bool SecondPress(int first) {
    // The first press must be released before a second one can be recognised. The time runs from
    // the first press, so holding the button uses up part of the 40 hundredths.
    while (GetMouseButtons() != 0) {
        Delay(1);
        PumpAndUpdateButtons();
    }
    while (HundredthsSince(first, Hundredths()) < kDoubleClickHundredths) {
        Delay(1);
        PumpAndUpdateButtons();
        if (GetMouseButtons() == 2) return true;
    }
    return false;
}

// The input loop: 1 chosen, 0 cancelled.
int RunLoop(TFontChooserLayout& g, std::string_view sample) {
    for (;;) {
        TrackMouse();
        if (Win.WheelDelta != 0) {
            Scroll(g, Win.WheelDelta > 0 ? -1 : 1);
            // The wheel movement is used up here so that one turn is acted on once; its size does
            // not matter, only its sign.
            Win.WheelDelta = 0;
        }
        const uint8_t key = Track.KeyCode;
        if (key == 13) return 1;
        const uint8_t buttons = GetMouseButtons();
        if (buttons >= 4) return 0;
        if (buttons == 2) {
            const int16_t x = Cursor.MouseX, y = Cursor.MouseY;
            // Division truncates towards zero: with rowTop 97 a click at y = 90 also gives row 0.
            // That is why the row branch below tests y against rowTop as well.
            const int row = (y - g.rowTop) / kRowHeight;
            if (Inside(g.ok, x, y)) return 1;
            if (Inside(g.cancel, x, y)) return 0;
            if (Inside(g.rowUp, x, y))
                RunScrollButton(g, -1);
            else if (Inside(g.rowDown, x, y))
                RunScrollButton(g, 1);
            else if (Inside(g.pageUp, x, y))
                RunScrollButton(g, -kFontChooserRows);
            else if (Inside(g.pageDown, x, y))
                RunScrollButton(g, kFontChooserRows);
            else if (x > g.listX1 && x < g.listX2 - kScrollWidth && y >= g.rowTop &&
                     row < kFontChooserRows && D().Top + row <= D().Count) {
                // The time is taken before SelectEntry, so repainting the preview counts towards
                // the double click. Pressing a row that is already selected repaints nothing but
                // can still start a double click.
                const int first = Hundredths();
                SelectEntry(g, D().Top + row, sample);
                if (SecondPress(first)) return 1;
            }
            // Without this wait a button still held would be handled as a new press on the next
            // pass.
            WaitMouseRelease();
            continue;
        }
        // The key codes as they come: the letters H, I, P and Q act like the arrow and page keys.
        if (key == KeyUp)
            SelectEntry(g, D().Selected - 1, sample);
        else if (key == KeyDown)
            SelectEntry(g, D().Selected + 1, sample);
        else if (key == KeyPgUp)
            SelectEntry(g, D().Selected - kFontChooserRows, sample);
        else if (key == KeyPgDn)
            SelectEntry(g, D().Selected + kFontChooserRows, sample);
    }
}

} // namespace

TFontChooserLayout FontChooserGeometry() {
    const int16_t m = Win.ScreenMaxX;
    TFontChooserLayout g;
    g.x1 = Wrap16(m - 484), g.y1 = 65, g.x2 = m, g.y2 = 442;
    g.listX1 = Wrap16(m - 476), g.listY1 = 95, g.listX2 = Wrap16(m - 6);
    g.rowTop = Wrap16(g.listY1 + 2);
    auto place = [](TButtonRect& b, int x1, int y1, int x2, int y2) {
        b = TButtonRect{1, Wrap16(x1), Wrap16(y1), Wrap16(x2), Wrap16(y2)};
    };
    place(g.cancel, m - 26, 69, m - 4, 91);
    place(g.ok, m - 48, 69, m - 26, 91);
    // With rowTop 97 the bottom is 97 + 15 * 16 + 3 = 340. The upper buttons take 95..115 and
    // 115..135, the lower ones 300..320 and 320..340, and the preview starts at 344. DrawList
    // computes the same bottom for its frame, so the two must change together.
    const int bottom = g.rowTop + kFontChooserRows * kRowHeight + 3, left = g.listX2 - kScrollWidth;
    place(g.rowUp, left, g.listY1, g.listX2, g.listY1 + kScrollWidth);
    place(g.pageUp, left, g.listY1 + kScrollWidth, g.listX2, g.listY1 + 2 * kScrollWidth);
    place(g.pageDown, left, bottom - 2 * kScrollWidth, g.listX2, bottom - kScrollWidth);
    place(g.rowDown, left, bottom - kScrollWidth, g.listX2, bottom);
    g.previewX1 = Wrap16(m - 476), g.previewY1 = Wrap16(bottom + 4), g.previewX2 = Wrap16(m - 4),
    g.previewY2 = 434;
    return g;
}

bool LoadFontIndex() {
    const bool read = ReadFontIndex(D().Files, D().Names);
    // The shorter list sets the count, so each entry up to Count has both a file name and a
    // display name.
    D().Count = static_cast<int>(std::min(D().Files.size(), D().Names.size()));
    return read;
}

int FontChooserTopRow(int count, int selected) {
    // With 40 entries, selection 30 gives min(30, 26) = 26. With 10 entries the second term is -4,
    // and the outer max lifts the result to 1.
    return std::max(1, std::min(selected, count + 1 - kFontChooserRows));
}

int HundredthsSince(int first, int now) {
    // A smaller later reading means the second has turned over: from 90 to 20 is 20 + 100 - 90 =
    // 30.
    return now < first ? now + 100 - first : now - first;
}

std::string FontPreviewSample(std::string_view sample) {
    if (sample.empty()) return kOwnSample;
    return std::string(sample.substr(0, 30));
}

void FontChooser(Str255& name, std::string_view sample) {
    D() = TFontChooserState{};
    LoadFontIndex();
    const size_t sep = name.view().find_last_of('\\');
    const std::string_view given =
        sep == std::string_view::npos ? name.view() : name.view().substr(sep + 1);
    D().Selected = 1;
    // The comparison is exact, including upper and lower case. A name that is not in the index, or
    // an empty one, leaves the first entry selected.
    for (int i = 0; i < D().Count; ++i)
        if (!given.empty() && D().Files[static_cast<size_t>(i)].view() == given) {
            D().Selected = i + 1;
            break;
        }
    D().Top = FontChooserTopRow(D().Count, D().Selected);

    TFontChooserLayout g = FontChooserGeometry();
    const int32_t pending = PendingErrorCode;
    DimScreen(80);
    TPopupWindow popup;
    popup.x1 = g.x1, popup.x2 = g.x2, popup.y1 = g.y1;
    // The number of 16-pixel lines that cover the window: (442 - 65) / 16 + 1 = 24.
    popup.lineCount = Wrap16((g.y2 - g.y1) / kRowHeight + 1);
    popup.y2 = g.y2;
    OpenPopup(popup);
    HideMouseCursor();
    Str255 title = GetText(350, 19);
    title.Append(" ").Append(GetText(757, -29));
    DrawTitleBar(g.x1, g.y1, g.x2, g.y2, title, 7);
    PlaceIconButton(g.cancel, g.cancel.x1, g.cancel.y1, Str255("Abbruch"));
    PlaceIconButton(g.ok, g.ok.x1, g.ok.y1, Str255("OK"));
    Show(g, sample);
    // The click that opened the dialog may still be held and would otherwise count as a press
    // inside it.
    WaitMouseRelease();
    const int chosen = RunLoop(g, sample);
    // Enter or OK on an empty list also ends here with a chosen result, but the range test fails
    // and the name comes back empty, as after a cancel.
    if (chosen && D().Selected >= 1 && D().Selected <= D().Count)
        name = Str255(D().Files[static_cast<size_t>(D().Selected - 1)].view());
    else
        name = Str255();
    // The Esc that ended the dialog is its cancel, not a cancel of the caller's operation.
    PendingErrorCode = pending;
    WaitMouseRelease();
    ClosePopup(popup);
    UndimScreen();
    // The lists are released, while Selected, Top and Count keep their last values until the next
    // opening resets the whole state.
    D().Files.clear();
    D().Names.clear();
    SetArrowCursor();
}

void FontChooser(ShortString<12>& name) {
    Str255 chosen(name.view());
    FontChooser(chosen, {});
    // A name cut to 12 characters would point to a different file or to none, so it is dropped
    // whole. The caller cannot tell this from a cancel.
    name = chosen.view().size() <= 12 ? ShortString<12>(chosen.view()) : ShortString<12>();
}

} // namespace vumo
