/*
 * Lets the user try a milling tool on a spot of the working relief before any path is made.
 * PreviewToolInRelief reads the relief's header for its pitch, AskToolAndStep asks for tool and
 * step-over and stores both in the milling job, and RunPreview then loads the relief and follows
 * the mouse. An outline of the cut-out moves over the relief view; a click cuts that window out,
 * has the preview computed and fills the four panels. The relief and the panel layout stay fixed
 * during the loop, so an outline can be erased with the coordinates it was drawn with.
 */
#include "relief/workspace/ToolPreviewCommand.h"

#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolProfile.h"
#include "platform/HTrack.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInspect.h"
#include "relief/machining/ToolPreview.h"
#include "state/HScreenLayout.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "vectordata/ReliefGrid.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kLastTool = 199;
constexpr int16_t kTitleStrip = 26, kMargin = 6;
// The completeness the preview needs of a tool: its tip and its number.
constexpr uint8_t kPreviewToolChecks = ToolNeedsTip | ToolNeedsNumber;

// The measure the step-over percentage refers to. AskToolAndStep and RunPreview both take it from
// here, so the step shown matches the percentage stored.
float ToolSize(const TToolRecord& tool) {
    const TToolShape s = TToolShape::Of(tool);
    return s.TipRadius + s.BallRadius;
}

// The dialog: tool number and step-over percentage, written back to the job's first role when
// confirmed. False when cancelled.
bool AskToolAndStep(float pitchY, int16_t& number, float& percent) {
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    // The stored job may hold a negative tool number for a role without a tool; clamping makes the
    // dialog open on tool 0 then.
    number = std::clamp<int16_t>(job.Role[0].Tool, 0, kLastTool);
    percent = std::clamp<float>(job.Role[0].StepPercent, 0, 100);
    TDialogItem items[20];
    SetDialogItem(items[0], GetText(682, -39), 'W', number, 0, kLastTool);
    items[0].previewFlags = 1;
    SetDialogItem(items[1], GetText(2811, -39), 'S', percent, 0, 100, 8, 3);
    uint8_t end = 0;
    ParamDialog(GetText(2810, -40), items, 2, 5, 0, end);
    if (DialogEndCode(items) == EndCancel) return false;
    number = int16_t(std::clamp<long>(std::lround(items[0].value), 0, kLastTool));
    TToolRecord tool;
    ReadToolRecord(tool, number);
    // A tool that lacks a value is named in a box, and the dialog counts as cancelled.
    if (const int16_t missing = ToolIncompleteMessage(CheckToolValues(tool, kPreviewToolChecks))) {
        ShowInfo(GetText(missing, -40));
        return false;
    }
    // PreviewToolStep gives back a percentage of its own beside the step, and that one is kept
    // instead of the typed value. The job stores it as a whole number, while the caller gets the
    // unrounded value.
    const TPreviewStep step = PreviewToolStep(ToolSize(tool), items[1].value, pitchY);
    percent = step.Percent;
    job.Role[0].Tool = number;
    job.Role[0].StepPercent = int16_t(std::lround(percent));
    WriteGroup(job);
    return true;
}

struct TPanelLayout {
    TPopupWindow Popup;
    TAreaRecord Panel[4];
    int16_t Width = 0, Height = 0; // pixels = points of the cut-out
};

// Four equal panels stacked at the right of the graphic area, a third of its width.
TPanelLayout LayOutPanels() {
    // For a graphic area 1200 wide and 900 high the panels are 1200 / 3 = 400 wide and (900 - 26 -
    // 5 * 6) / 4 = 211 high. The popup is then 400 + 12 = 412 wide and 26 + 844 + 30 = 900 high,
    // which fills the area's height. The lower limits of 16 and 8 pixels keep the sizes positive
    // in a tiny window, where the popup may reach below the area.
    TPanelLayout l;
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    const int16_t width = int16_t(std::max(16, (a.right - a.left) / 3));
    const int16_t height = int16_t(std::max(8, (a.bottom - a.top - kTitleStrip - 5 * kMargin) / 4));
    l.Width = width, l.Height = height;
    l.Popup.x2 = a.right;
    l.Popup.x1 = int16_t(a.right - width - 2 * kMargin);
    l.Popup.y1 = a.top;
    l.Popup.y2 = int16_t(a.top + kTitleStrip + 4 * height + 5 * kMargin);
    l.Popup.lineCount = int16_t((l.Popup.y2 - l.Popup.y1) / 16 + 2);
    for (int i = 0; i < 4; ++i) {
        TAreaRecord& p = l.Panel[i];
        p.left = int16_t(l.Popup.x1 + kMargin);
        p.right = int16_t(p.left + width);
        // With a height of 211, panel 0 starts 32 pixels below the popup's top and panel 1 at 32 +
        // 217 = 249.
        p.top = int16_t(l.Popup.y1 + kTitleStrip + kMargin + i * (height + kMargin));
        p.bottom = int16_t(p.top + height);
    }
    return l;
}

void DrawPanelFrame(const TAreaRecord& p) {
    ResetDrawMode();
    SetColour(0);
    DrawFrame(int16_t(p.left - 1), int16_t(p.top - 1), int16_t(p.right + 1), int16_t(p.bottom + 1));
}

// A text on a light grey box in the panel's lowest text line, from x on.
void PanelText(const TAreaRecord& p, int16_t x, const Str255& text) {
    // The box reckons 8 pixels a character and is cut at the panel's right edge, so a long text
    // does not widen it into the frame.
    const int16_t right = int16_t(std::min<int>(p.right, x + 8 * text.Length() + 2));
    FillRectangleRgb(int16_t(x - 2), int16_t(p.bottom - 15), right, p.bottom,
                     RgbColour(212, 212, 212));
    SetColour(0);
    DrawTextAt(x, int16_t(p.bottom - 13), text);
}

// A grid shaded from the relief light, one pixel a point, and its range in mm at the lower right.
void ShowPanel(const TAreaRecord& p, TReliefGrid grid, float rangeMm, int16_t label) {
    // The grid comes by value, so shading and blanking leave the caller's heights alone. When
    // shading fails, zero rows with a height range of 0 to 1 give the panel an even picture.
    if (ShadeReliefGrid(grid, kReliefLight, false, {}) != TShadeResult::Shaded) {
        for (std::vector<int16_t>& row : grid.Rows) std::fill(row.begin(), row.end(), 0);
        grid.Header.MinHeight = 0, grid.Header.MaxHeight = 1;
    }
    FillRectangleRgb(p.left, p.top, p.right, p.bottom, RgbColour(255, 255, 255));
    DrawGridPreview(grid,
                    TAreaRecord{0, p.left, int16_t(p.top - 1), p.right, int16_t(p.bottom + 1)});
    DrawPanelFrame(p);
    PanelText(p, int16_t(p.left + 2), GetText(label, -40));
    const std::string range = Fixed(8, 3, rangeMm);
    // Fixed pads the number to eight places; the blanks in front are cut off so that the text's
    // length gives its true width.
    const Str255 text((range.substr(range.find_first_not_of(' ')) + "mm").c_str());
    // Set against the right edge, but at least 70 pixels from the left one to leave room for the
    // label.
    PanelText(p, int16_t(std::max<int>(p.left + 70, p.right - 8 * text.Length() - 2)), text);
}

// The outline of the cut-out in the relief view, drawn and erased by exclusive or.
void OutlineXor(const TReliefHeader& h, int32_t firstColumn, int32_t firstRow, int32_t width,
                int32_t height) {
    float x1, y1, x2, y2;
    // Both corners are grid points that belong to the window, hence the - 1: 100 columns from
    // column 20 on end at column 119. The smaller and larger screen values are sorted out when
    // drawing, since world and screen may run in opposite directions.
    GridPointToWorld(h, firstColumn, firstRow + height - 1, x1, y1);
    GridPointToWorld(h, firstColumn + width - 1, firstRow, x2, y2);
    int16_t sx1, sy1, sx2, sy2;
    WorldToScreen(x1, y1, sx1, sy1);
    WorldToScreen(x2, y2, sx2, sy2);
    SetDrawModeColour(7, Gfx.XorColor);
    DrawFrame(std::min(sx1, sx2), std::min(sy1, sy2), std::max(sx1, sx2), std::max(sy1, sy2));
    ResetDrawMode();
}

bool InRelief(const TReliefHeader& h, float x, float y) {
    // Points span one pitch less than their number: 101 columns at a pitch of 0.5 reach 50 from
    // the origin. The edges count as inside.
    return x >= h.OriginX && y >= h.OriginY && x <= h.OriginX + (h.Columns - 1) * h.PitchX &&
           y <= h.OriginY + (h.Rows - 1) * h.PitchY;
}

void RunPreview(const TToolRecord& record, float percent) {
    TReliefGrid relief;
    // Ends without a window when the relief cannot be read, has fewer rows than its header says or
    // holds float heights. The row check lets the later code index rows by the header's count.
    if (!LoadReliefGridFile(WorkReliefName().view(), relief) ||
        relief.Rows.size() < relief.Header.Rows || IsFloatGrid(relief.Header))
        return;
    RepairReliefHeader(relief.Header);
    const TToolShape tool = TToolShape::Of(record);
    const float step = PreviewToolStep(ToolSize(record), percent, relief.Header.PitchY).Step;
    TPanelLayout l = LayOutPanels();
    HideMouseCursor();
    OpenPopup(l.Popup);
    // The step of the passes beside the title (0 for the closing by the tool).
    const std::string stepText = Fixed(8, 3, step);
    DrawPopupFrame(l.Popup, Str255((GetText(2810, -40).str() + "   " + GetText(2809, -40).str() +
                                    " " + stepText.substr(stepText.find_first_not_of(' ')) + "mm")
                                       .c_str()));
    const int16_t labels[4] = {2812, 2813, 2814, 2815};
    for (int i = 0; i < 4; ++i) {
        DrawPanelFrame(l.Panel[i]);
        PanelText(l.Panel[i], int16_t(l.Panel[i].left + 2), GetText(labels[i], -40));
    }
    SetArrowCursor();
    // A relief smaller than a panel limits the window: 250 columns under a 400 pixel panel give a
    // window 250 wide.
    const int32_t w = std::min<int32_t>(l.Width, relief.Header.Columns);
    const int32_t hgt = std::min<int32_t>(l.Height, relief.Header.Rows);
    // -1 means that no outline is on the screen yet, so there is none to erase.
    int32_t shownColumn = -1, shownRow = -1;
    uint8_t lastButtons = 0;
    WaitMouseRelease();
    for (;;) {
        ShowStatusMessage(0, GetText(2816, -40), 274, 261);
        TrackMouseInView();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 4 || buttons == 1) break;
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        const TAreaRecord& a = ScreenLayout.GraphicArea;
        const bool inArea = mx >= a.left && mx <= l.Popup.x1 && my >= a.top && my <= a.bottom;
        const float wx = View.MouseWorldPoint.X, wy = View.MouseWorldPoint.Y;
        // The buttons are noted here too, so that a button pressed outside and held while moving
        // into the relief does not count as a click. The last outline stays where it was.
        if (!inArea || !InRelief(relief.Header, wx, wy)) {
            lastButtons = buttons;
            continue;
        }
        int32_t column, row, first, top;
        WorldToGridPoint(relief.Header, wx, wy, column, row);
        PlacePreviewWindow(relief.Header.Columns, relief.Header.Rows, w, hgt, column, row, first,
                           top);
        // The old outline has to be erased at its old position before the new position is stored,
        // because drawing it a second time is what removes it.
        if (first != shownColumn || top != shownRow || buttons != lastButtons) {
            if (shownColumn >= 0) OutlineXor(relief.Header, shownColumn, shownRow, w, hgt);
            shownColumn = first, shownRow = top;
            OutlineXor(relief.Header, shownColumn, shownRow, w, hgt);
        }
        // A click is the change to button value 2, so holding the button down computes one
        // preview, not one in each pass.
        const bool click = buttons == 2 && lastButtons != 2;
        lastButtons = buttons;
        if (!click) continue;
        TReliefGrid cut;
        if (!CutOutReliefWindow(relief, first, top, w, hgt, cut)) continue;
        TScreenProgress progress;
        TToolPreview p;
        // An offset that fails still shows what it made: the preview clears the error.
        const TToolOffsetError e = BuildToolPreview(cut, tool, step, progress, p);
        if (e == TToolOffsetError::Cancelled) continue;
        // Result and remains get their display range widened by the cut-out's, so that their
        // shades can be compared with the relief beside them.
        for (int i = 2; i < 4; ++i) {
            TReliefGrid& g = i == 2 ? p.Result : p.Remains;
            WidenPreviewDisplayRange(g.Header, p.CutOut.Header);
        }
        const TReliefGrid* grids[4] = {&p.CutOut, &p.Offset, &p.Result, &p.Remains};
        for (int i = 0; i < 4; ++i)
            if (!grids[i]->Rows.empty()) ShowPanel(l.Panel[i], *grids[i], p.Range[i], labels[i]);
    }
    // The last outline is still in the picture and goes by being drawn once more, before the popup
    // closes.
    if (shownColumn >= 0) OutlineXor(relief.Header, shownColumn, shownRow, w, hgt);
    WaitMouseRelease();
    ClosePopup(l.Popup);
    RestoreCommandBar();
}

} // namespace

void PreviewToolInRelief() {
    TReliefHeader header;
    // Without a readable working relief the command ends before the dialog, which needs the pitch
    // to work out the step.
    if (!ReadWorkReliefHeader(header)) return;
    RepairReliefHeader(header);
    int16_t number = 0;
    float percent = 0;
    if (!AskToolAndStep(header.PitchY, number, percent)) return;
    TToolRecord tool;
    ReadToolRecord(tool, number);
    RunPreview(tool, percent);
}

} // namespace vumo
