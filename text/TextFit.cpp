/*
 * Fits the text lines into the plate's area between its margins, and moves a line or block to a
 * place given by the mouse or by typed numbers. For fitting, FitTextDialog changes the options,
 * RunTextFit saves the undo state and stores them, and FitTextLinesToPlate measures, scales,
 * stacks and writes the lines. For moving, PositionTextLine shows a preview, NewTextPosition works
 * out the target and MoveCurrentTextBlock writes it. In both the undo snapshot has to precede the
 * first write.
 */
#include "text/TextFit.h"

#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "text/TextGeometry.h"
#include "text/TextMarks.h"
#include "text/TextProperties.h"
#include "text/TextSettings.h"
#include "text/TextWorkspace.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

// Loads the header first, so the count is that of the stored text; a negative count is taken as no
// lines.
int32_t StoredLineCount() {
    LoadTextHeader();
    const int16_t count = TextStore.DrawingHeader.LineCount;
    return std::max<int32_t>(count, 0);
}

// Any letter but l and r counts as centred. RunTextFit turns the same three codes back into
// letters, so the two have to agree.
uint8_t HorizontalCode(char placement) {
    return placement == 'l' ? 12 : placement == 'r' ? 18 : 26;
}

// The plate's four edges and then its margins. Plate() fills the fields by position, so their
// order must follow the corners and the margin array.
struct TPlate {
    float xmin, ymin, xmax, ymax, left, bottom, right, top;
    float W() const { return xmax - xmin - left - right; }
    float H() const { return ymax - ymin - bottom - top; }
    // The top of a block of height b centred in the available height.
    float Top(float b) const {
        // With edges 0 and 100 and margins of 10, the middle is at 50; a block of height 40 gets
        // 10 + 20 + 40 = 70 as its top and reaches down to 30.
        return (ymin + bottom) + b / 2 + ((ymax - top) - (ymin + bottom)) / 2;
    }
    // The reference point that matches the alignment code: the left margin, the right margin or
    // the middle between them. Setting X without the matching alignment would shift the text off
    // its place.
    float X(char placement) const {
        return placement == 'l'   ? xmin + left
               : placement == 'r' ? xmax - right
                                  : ((xmax - right) + (xmin + left)) / 2;
    }
};

TPlate Plate() {
    float m[4];
    ComputePlateMargins(m);
    const TAreaRect& a = View.WorkArea;
    return {a.lowerLeft.X, a.lowerLeft.Y, a.upperRight.X, a.upperRight.Y, m[0], m[1], m[2], m[3]};
}

// Y of each line from the top of the block down by the next-line rule.
void StackFromTop(std::vector<TTextLine>& lines, float top) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            lines[0].Y = top - lines[0].Height;
        } else {
            float x = 0, y = 0;
            NextLinePosition(lines[i - 1], lines[i], x, y);
            lines[i].Y = y;
        }
    }
}

void WriteLines(std::vector<TTextLine>& lines) {
    // Stored lines are numbered from 1, the vector from 0.
    for (size_t i = 0; i < lines.size(); ++i) SaveTextLine(static_cast<int32_t>(i + 1), lines[i]);
}

} // namespace

TTextFitOptions LoadTextFitOptions() {
    return ReadGroup<TTextSettings>().Fit;
}

void StoreTextFitOptions(const TTextFitOptions& o) {
    // The whole group is read and only its fit options are replaced, so the other text settings
    // survive the write.
    TTextSettings settings = ReadGroup<TTextSettings>();
    settings.Fit = o;
    WriteGroup(settings);
}

// Goes from A to V to E and back to A. V and E set the text height themselves and exclude the two
// switches, so these go back to A; the toggles below do the reverse. Spacing and distortion can be
// on together.
void CycleFitMode(TTextFitOptions& o) {
    o.FitMode = o.FitMode == 'A' ? 'V' : o.FitMode == 'V' ? 'E' : 'A';
    if (o.FitMode != 'A') o.Spacing = o.Distortion = 'A';
}

void ToggleFitSpacing(TTextFitOptions& o) {
    o.Spacing = o.Spacing == 'E' ? 'A' : 'E';
    if (o.Spacing == 'E') o.FitMode = 'A';
}

void ToggleFitDistortion(TTextFitOptions& o) {
    o.Distortion = o.Distortion == 'E' ? 'A' : 'E';
    if (o.Distortion == 'E') o.FitMode = 'A';
}

// Gives false after a message when the text cannot be fitted. It takes no undo snapshot, so a
// direct caller has to see to that.
bool FitTextLinesToPlate(const TTextFitOptions& o) {
    const int32_t n = StoredLineCount();
    std::vector<TTextLine> lines(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) LoadTextLineParams(i + 1, lines[static_cast<size_t>(i)]);
    if (o.Spacing == 'E' && n >= 2) {
        // The even gap computed later is turned into a pitch by the line height, so all lines
        // first take the height of the first one.
        for (int32_t i = 1; i < n; ++i) lines[static_cast<size_t>(i)].Height = lines[0].Height;
        WriteLines(lines);
    }
    // Measure: the longest line L, the block height T and the sum of the heights S.
    float longest = 0, total = 0, sum = 0, lastTextHeight = 0;
    bool anyText = false, turned = false;
    for (int32_t i = 0; i < n; ++i) {
        // Measuring works on a copy, so the reference values set here, such as height 10 and width
        // factor 1, do not end up in the stored lines.
        TTextLine m = lines[static_cast<size_t>(i)];
        if (o.FitMode == 'E') m.Height = 10.0f;
        if (o.Distortion == 'E') m.WidthFactor = 1.0f;
        if (o.Spacing == 'E') m.LinePitch = 15.0f;
        if (m.WidthMode == 'T') m.WidthMode = 'V';
        const float h = m.Height;
        const float h0 = lines[static_cast<size_t>(i)].Height;
        if (m.Text.len > 0) {
            // One curved or rotated line with text makes the whole fit refuse, because its length
            // does not run along the plate's width. Empty lines do not count.
            if (m.ArcRadius != 0 || m.Angle != 0) turned = true;
            float mh = 0, length = 0;
            MeasureTextLine(TextStore.DrawingHeader, m, mh, length);
            longest = std::max(longest, length);
            anyText = true;
        }
        // The first line adds its height alone. A pitch from 0 up is in tenths of the height:
        // pitch 15 at height 8 adds 12. A negative pitch is a gap added to the height and scaled
        // with it: height 10, pitch -4 and a last text height of 8 add 10 + 4 * 10 / 8 = 15.
        if (i == 0)
            total += h;
        else if (m.LinePitch >= 0)
            total += h * m.LinePitch / 10.0f;
        else
            total += lastTextHeight > 0 ? h + std::fabs(m.LinePitch) * h / lastTextHeight
                                        : h + std::fabs(m.LinePitch);
        // The stored height is kept here, not the reference height of 10, so that the gap above is
        // scaled from the size it was set for.
        if (m.Text.len > 0) lastTextHeight = h0;
        sum += h;
    }
    if (turned) {
        ShowError(GetText(333, -39));
        return false;
    }
    // Also keeps the divisions by longest and total below from meeting a zero.
    if (!anyText || longest <= 0 || total <= 0) {
        ShowErrorByNumber(42);
        return false;
    }
    const TPlate p = Plate();
    const float W = p.W(), H = p.H();
    const uint8_t alignment = static_cast<uint8_t>(64 + HorizontalCode(o.Horizontal));
    if (o.FitMode == 'E' || o.Spacing == 'E' || o.Distortion == 'E') {
        // The smaller factor is used for scaling, so the text fits both ways and touches the limit
        // in one of them.
        const float sx = W / longest, sy = H / total, s = std::min(sx, sy);
        float newHeight = 0, block = 0, gap = 0;
        bool recompute = false, withGap = false;
        if (o.FitMode == 'E') {
            // The lines were measured at height 10. With longest 200 on a width of 300 and total
            // 50 on a height of 100, s is the smaller of 1.5 and 2, which gives height 15 and a
            // block of 75.
            newHeight = 10 * s;
            block = total * s;
            recompute = true;
        } else if (o.Spacing == 'E') {
            // The heights alone already fill the plate, so nothing would be left for the gaps.
            if (H <= sum) {
                ShowError(GetText(334, -39));
                return false;
            }
            block = H;
            recompute = true;
            if (n > 1) {
                // Three lines of height 20 on a height of 100 leave 40, so each of the two gaps is
                // 20. The pitch is then 20 / 20 * 10 + 10 = 20, two line heights from line to
                // line.
                gap = (H - sum) / static_cast<float>(n - 1);
                withGap = true;
            }
        }
        for (TTextLine& l : lines) {
            if (newHeight > 0) l.Height = newHeight;
            if (withGap) l.LinePitch = gap / l.Height * 10 + 10;
            // The lengths were measured at factor 1, so this makes the longest line fill the
            // width: 150 on a width of 300 gives 2.
            if (o.Distortion == 'E') l.WidthFactor = sx;
            l.Alignment = alignment;
            l.X = p.X(o.Horizontal);
        }
        // Distortion alone changes no height or pitch, so the lines then keep their Y.
        if (recompute) StackFromTop(lines, p.Top(block));
        WriteLines(lines);
        return true;
    }
    // Mode A keeps the text size, so a block that is too high is refused, whereas V scales it.
    if (o.FitMode == 'A' && total > H) {
        ShowError(GetText(334, -39));
        return false;
    }
    for (TTextLine& l : lines) {
        l.Alignment = alignment;
        l.X = p.X(o.Horizontal);
    }
    StackFromTop(lines, p.Top(total));
    // The factor may also be above 1: width 300 for 200 and height 100 for 80 give 1.25. The first
    // stacking used the old heights, so the lines are stacked again with the scaled block height.
    if (o.FitMode == 'V') {
        const float s = std::min(W / longest, H / total);
        for (TTextLine& l : lines) l.Height *= s;
        StackFromTop(lines, p.Top(total * s));
    }
    WriteLines(lines);
    return true;
}

bool RunTextFit(TTextFitOptions o, uint8_t alignment) {
    if (!TextLineFileHasLines() || StoredLineCount() < 1) {
        ShowErrorByNumber(42);
        return false;
    }
    SaveUndoSnapshot(UndoTextLines);
    o.Unused = 0;
    o.Vertical = 'M';
    // V centres the text whatever the caller's alignment says. The low six bits hold the placement
    // and the upper two are kept: 76 becomes 64 + 26 = 90.
    if (o.FitMode == 'V') alignment = static_cast<uint8_t>((alignment & 0xC0) | 26);
    switch (alignment & 63) {
    case 12:
        o.Horizontal = 'l';
        break;
    case 18:
        o.Horizontal = 'r';
        break;
    case 26:
        o.Horizontal = 'z';
        break;
    // Any other code leaves the stored horizontal placement as it is.
    default:
        break;
    }
    StoreTextFitOptions(o);
    return FitTextLinesToPlate(o);
}

bool FitTextDialog(uint8_t alignment) {
    // The three switches as entries of a small menu at the side panel, with the explanation of the
    // present choice under them; the last entry confirms.
    TTextFitOptions o = LoadTextFitOptions();
    // The menu is built again on each pass so that it shows the options just changed. They live in
    // the local copy until the last entry runs the fit; leaving the menu otherwise discards them.
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = ScreenLayout.SidePanelLeft;
        menu.y = 40;
        menu.title = GetText(1510, -39).view();
        menu.texts[0] = GetText(o.FitMode == 'V'   ? 2411
                                : o.FitMode == 'E' ? 2072
                                                   : 2070,
                                -20)
                            .view();
        menu.keys[0] = o.FitMode == 'V' ? "1TextAnpVergr" : "1TextAnpassHoehe";
        menu.states[0] = o.FitMode == 'A' ? 1 : 2;
        menu.texts[1] = GetText(2076, -20).view();
        menu.keys[1] = "1TextAnpassAbst";
        menu.states[1] = o.Spacing == 'E' ? 2 : 1;
        menu.texts[2] = GetText(2078, -20).view();
        menu.keys[2] = "1TextAnpassVerz";
        menu.states[2] = o.Distortion == 'E' ? 2 : 1;
        menu.texts[3] = GetText(787, -20).view();
        menu.keys[3] = "1OK";
        menu.states[3] = 1;
        ShowIconMenu(menu);
        switch (menu.result) {
        case 1:
            CycleFitMode(o);
            break;
        case 2:
            ToggleFitSpacing(o);
            break;
        case 3:
            ToggleFitDistortion(o);
            break;
        case 4:
            return RunTextFit(o, alignment);
        default:
            return false;
        }
    }
}

// Bit 1 of the mode lets X move and bit 2 lets Y move; 7 moves both and takes typed numbers as
// absolute. From 10, 20 the typed values 5 and -2 give 15, 18 in mode 3 but 5, -2 in mode 7.
// Without numbers the mouse point counts. A count of numbers that does not suit the mode gives
// false, and the caller then moves nothing.
bool NewTextPosition(uint8_t mode, float x0, float y0, const TParsedPoints& typed, uint8_t count,
                     float mouseX, float mouseY, float& x, float& y) {
    x = x0, y = y0;
    if (count == 0) {
        if (mode & 1) x = mouseX;
        if (mode & 2) y = mouseY;
        return mode != 0;
    }
    const float a = typed.p[0].X, b = typed.p[0].Y;
    switch (mode) {
    case 1:
        if (count != 1) return false;
        x = x0 + a;
        return true;
    case 2:
        if (count != 1) return false;
        y = y0 + a;
        return true;
    case 3:
        if (count != 2) return false;
        x = x0 + a, y = y0 + b;
        return true;
    case 7:
        if (count != 2) return false;
        x = a, y = b;
        return true;
    default:
        return false;
    }
}

void MoveCurrentTextBlock(float x, float y) {
    SaveUndoSnapshot(UndoTextLines);
    const int32_t current = TextStore.CurrentTextObject;
    int32_t first = current, last = current;
    // The position is set on the first line of the block, even when the current line is a later
    // one.
    FindTextBlock(current, TextBlock.TextBlockMode != 0, first, last);
    TTextLine moved;
    LoadTextLineParams(first, moved);
    moved.X = x;
    moved.Y = y;
    // Applying no property writes the line and, in block mode, places the rest of its block below.
    const uint16_t keep = TextStore.CurrentTextObject;
    // The first line is made current just for this call; the user's line comes back right after
    // it.
    TextStore.CurrentTextObject = static_cast<uint16_t>(first);
    ApplyTextLineProperty(first, moved, PropNone);
    TextStore.CurrentTextObject = keep;
    // The current line's record in memory dates from before the move, so it is read again, and its
    // frame is cleared because it belonged to the old place.
    LoadTextLineParams(keep, TextStore.TextFontRecord);
    ClearTextLineExtra(TextStore.TextFontRecord.Frame);
}

void PositionTextLine(uint8_t mode) {
    if (mode == 0) {
        int16_t x = 0, y = 0;
        ReadMouse(x, y);
        // In the order of the menu entries below, and shifted by one because choice 0 means none.
        static constexpr uint8_t kModes[4] = {7, 3, 1, 2};
        const int choice =
            ChooseIconMenuEntry(GetText(777, -39), x, static_cast<int16_t>(std::max(0, y - 32)),
                                {{GetText(664, -20), "ABSOLUT"},
                                 {GetText(665, -20), "RELATIV"},
                                 {GetText(666, -20), "SCHIEBEN"},
                                 {GetText(667, -20), "SCHIEBEY"}});
        if (choice == 0) return;
        mode = kModes[choice - 1];
    }
    const int16_t prompt = mode == 1 ? 80 : mode == 2 ? 81 : mode == 3 ? 79 : 32;
    ShowPrompt(GetText(prompt, -39));
    int32_t first = TextStore.CurrentTextObject, last = first;
    FindTextBlock(first, TextBlock.TextBlockMode != 0, first, last);
    TTextLine line;
    LoadTextLineParams(first, line);
    const float x0 = line.X, y0 = line.Y;
    // The frame mark follows the mouse as a preview of the new place.
    EraseOriginMark();
    // ShiftFrameMark moves a mark that is already there, so one has to be shown before the preview
    // starts.
    if (!TextMarks.FrameShown)
        MarkCurrentTextBlock(TextStore.CurrentTextObject, TextBlock.TextBlockMode != 0);
    float shownX = x0, shownY = y0;
    const auto preview = [&](float x, float y) {
        if (x == shownX && y == shownY) return;
        // The shift is the step from the place last shown, not from the start, so shownX and
        // shownY must follow every shift.
        ShiftFrameMark(x - shownX, y - shownY);
        shownX = x, shownY = y;
        const auto f = [](float v) { return FormatFloat(0, 3, v).str(); };
        const std::string dx = "dX=" + f(x - x0), dy = "dY=" + f(y - y0);
        if (mode == 7)
            ShowBarInfo("PosAbs", Str255("X=" + f(x) + " Y=" + f(y)));
        else
            ShowBarInfo("PosRel", Str255(mode == 1 ? dx : mode == 2 ? dy : dx + " " + dy));
    };
    const auto mousePoint = [&](float& x, float& y) {
        TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        // Snapping comes before the axis is chosen, so a move along one axis keeps the other
        // coordinate exactly at its start value.
        SnapToGuideLines(p);
        x = (mode & 1) ? +p.X : x0;
        y = (mode & 2) ? +p.Y : y0;
    };
    // Typed numbers wait in the bar until a button ends the input (Enter left, Esc right).
    Str255 typed;
    WaitMouseRelease();
    ClearKeyBuffer();
    while (GetMouseButtons() == 0) {
        EditCommandLine(typed);
        // Once something is typed the preview stands still, because the numbers then decide the
        // place.
        if (typed.Length() != 0) continue;
        float x = x0, y = y0;
        mousePoint(x, y);
        preview(x, y);
    }
    // Read before the wait, after which no button would be down any more.
    const uint8_t buttons = GetMouseButtons();
    WaitMouseRelease();
    RestoreCommandBar();
    // The preview goes; the workspace marks the line where it ends up.
    ShiftFrameMark(x0 - shownX, y0 - shownY);
    EraseFrameMark();
    // Anything but the left button alone gives up the move, with the preview already taken back.
    if (buttons != 2) return;
    TParsedPoints points{};
    const uint8_t count = ScanCoordinates(typed.view(), points);
    float mouseX = x0, mouseY = y0;
    mousePoint(mouseX, mouseY);
    float x = 0, y = 0;
    if (!NewTextPosition(mode, x0, y0, points, count, mouseX, mouseY, x, y)) return;
    // A place outside the view brings up a notice, but the move is still carried out.
    if (x < View.ViewOriginX || x > View.ViewMaxX || y < View.ViewOriginY || y > View.ViewMaxY)
        ShowInfo(GetText(3140, -39));
    MoveCurrentTextBlock(x, y);
}

} // namespace vumo
