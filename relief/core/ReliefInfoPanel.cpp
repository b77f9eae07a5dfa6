/*
 * Shows the key figures of one relief file in a popup. The open panel lives in ReliefInfo: opening
 * stores the file name there and hands DrawReliefInfoPanel to the popup as its repaint, which
 * reads the header again, turns it into text through ReliefInfoFigures and paints it. The state
 * therefore has to be filled before the popup opens and freed after it closes. The information
 * command wraps the same open and close calls in a dimmed screen and a mouse loop.
 */
#include "relief/core/ReliefInfoPanel.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <cmath>
#include <string>

namespace vumo {

TReliefInfoPanelState ReliefInfo;
VUMO_STATE(ReliefInfo, Command);

namespace {

// The panel: ten 16-pixel lines of 473 pixels at the top left.
constexpr int16_t kPanelRight = 472, kPanelBottom = 159, kPanelLines = 10;
// Where the value columns start.
constexpr int16_t kColumnX = 216, kColumnY = 304, kColumnZ = 392, kSizeColumn = 232;
// The opacity of the dimmed screen below the information command's panel.
constexpr uint8_t kDimOpacity = 80;
constexpr uint16_t kNoWorkRelief = 42;

// The value is narrowed to float before it is formatted, so whole numbers above 16777216 can
// differ in their last digits.
std::string Figure(double v, int decimals) {
    return FormatFloat(8, static_cast<uint8_t>(decimals), static_cast<float>(v)).str();
}

// The close button's rectangle at the panel's top right.
TButtonRect CloseButtonRect(const TPopupWindow& p) {
    // Measured from the popup's right edge: with x2 = 472 and y1 = 0 it spans 446..469 by 4..26.
    // Drawing and click test both use this rectangle, so they stay in step.
    return TButtonRect{1, static_cast<int16_t>(p.x2 - 26), static_cast<int16_t>(p.y1 + 4),
                       static_cast<int16_t>(p.x2 - 3), static_cast<int16_t>(p.y1 + 26)};
}

Str255 Cut8(int16_t n) {
    return GetText(n, -8);
}

} // namespace

TReliefInfoFigures ReliefInfoFigures(const TReliefHeader& h, bool absolute) {
    TReliefInfoFigures f;
    const double columns = h.Columns, rows = h.Rows;
    const double range = static_cast<double>(h.MaxHeight) - h.MinHeight;
    // The offset enters the Z of the two corners but not the Z dimension, which is a difference
    // and needs none.
    const double offset = absolute ? h.ZOffset : 0.0;
    // Two bytes per point and a 128-byte header: 1000 by 500 points give 1000128 bytes, about
    // 976.7 KB. The product is formed in double, so a large grid does not overflow.
    f.sizeKb = Figure((columns * rows * 2 + 128) / 1024, 0);
    f.grid[0] = Figure(columns, 0), f.grid[1] = Figure(rows, 0), f.grid[2] = Figure(range, 0);
    // The dimensions count whole cells, the upper right corner the last point: 100 columns at
    // pitch 0.5 are 50 wide, but the corner lies 49.5 from the origin.
    f.dimensions[0] = Figure(columns * h.PitchX, 3);
    f.dimensions[1] = Figure(rows * h.PitchY, 3);
    f.dimensions[2] = Figure(range * h.ZStep, 3);
    f.lowerLeft[0] = Figure(h.OriginX, 3), f.lowerLeft[1] = Figure(h.OriginY, 3);
    f.lowerLeft[2] = Figure(static_cast<double>(h.MinHeight) * h.ZStep + offset, 3);
    f.upperRight[0] = Figure((columns - 1) * h.PitchX + h.OriginX, 3);
    f.upperRight[1] = Figure((rows - 1) * h.PitchY + h.OriginY, 3);
    f.upperRight[2] = Figure(static_cast<double>(h.MaxHeight) * h.ZStep + offset, 3);
    f.pitch[0] = Figure(h.PitchX, 3), f.pitch[1] = Figure(h.PitchY, 3);
    f.pitch[2] = Figure(h.ZStep, 4);
    return f;
}

void DrawReliefInfoPanel() {
    if (!ReliefInfo.Panel) return;
    const TReliefInfoPanel& panel = *ReliefInfo.Panel;
    const TPopupWindow& p = panel.Popup;
    TReliefHeader h{};
    ReadReliefFileHeader(panel.FileName.view(), h);
    // The repair works on the header copy read here, so a file with a bad range is logged again at
    // the next repaint.
    if (RepairReliefHeaderRange(h)) WriteLogEntry(697, GetText(58, -39).view());
    // A nonzero ReliefInvert selects absolute heights here; the title shows which kind is in use.
    const bool absolute = Params.ReliefInvert != 0;
    HideMouseCursor();
    // The caller's view port is put back at the end, so a return added below has to restore it
    // too.
    const TViewPortState viewPort = SaveViewPortState();
    ResetViewPort();
    DrawTitleBarStd(p.x1, p.y1, p.x2, p.y2,
                    GetText(1803, -39) + "  [Z=" + Cut8(absolute ? 336 : 337).view() + "]");
    if (panel.CloseButton) {
        const TButtonRect r = CloseButtonRect(p);
        DrawTextButton(Str255(), r, 260, 274, false);
        DrawNamedBitmap(static_cast<int16_t>(p.x2 - 23), static_cast<int16_t>(p.y1 + 7), 16, 16,
                        Str255("Abbruch"), host::RopSrcCopy);
    }
    const int16_t b = p.x1, c = p.y1;
    const char* pictures[] = {"SPEICHE",      "ReliefRaster", "AbmessungXY", "ABLinksUnten",
                              "ABRechtsOben", "VerzerrenXYZ", "AKTNAVIG"};
    for (int i = 0; i < 7; ++i)
        DrawNamedBitmap(static_cast<int16_t>(b + 8), static_cast<int16_t>(c + 32 + 16 * i), 16, 16,
                        Str255(pictures[i]), host::RopSrcCopy);
    SetDrawModeColour(13, 274);
    // Six labels for seven pictures: the last row carries the file's description instead. Texts
    // sit 4 pixels below the top of their 16-pixel row.
    const int16_t labels[] = {1222, 1223, 1224, 1804, 1805, 1226};
    for (int i = 0; i < 6; ++i)
        DrawTextSmall(static_cast<int16_t>(b + 32), static_cast<int16_t>(c + 36 + 16 * i),
                      GetText(labels[i], -39));
    const TReliefInfoFigures f = ReliefInfoFigures(h, absolute);
    DrawTextSmall(static_cast<int16_t>(b + kSizeColumn), static_cast<int16_t>(c + 36),
                  Str255(f.sizeKb));
    // The first row holds the size alone, so these five start one row lower, at 52.
    const std::string* lines[] = {f.grid, f.dimensions, f.lowerLeft, f.upperRight, f.pitch};
    const int16_t columns[] = {kColumnX, kColumnY, kColumnZ};
    const char* prefixes[] = {"x=", "y=", "z="};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            DrawTextSmall(static_cast<int16_t>(b + columns[k]),
                          static_cast<int16_t>(c + 52 + 16 * i), Str255(prefixes[k] + lines[i][k]));
    SetColour(1);
    DrawTextSized(static_cast<int16_t>(b + 32), static_cast<int16_t>(c + 135),
                  Str255(h.Description.view()), 4, 12);
    ResetDrawMode();
    RestoreViewPortState(viewPort);
}

void CloseReliefInfoPanel() {
    if (!ReliefInfo.Panel) return;
    // The popup record lies inside the panel, so it is closed before the panel is freed.
    ClosePopupWithCallback(ReliefInfo.Panel->Popup);
    ReliefInfo.Panel.reset();
}

void ShowReliefFileInfoPanel(const Str255& file, uint8_t closeButton) {
    // One panel at a time: a panel left open is closed before the next one opens.
    CloseReliefInfoPanel();
    HideMouseCursor();
    ReliefInfo.Panel = std::make_unique<TReliefInfoPanel>();
    TReliefInfoPanel& panel = *ReliefInfo.Panel;
    // The name is copied after the old panel is gone, so file must not refer to that panel's own
    // FileName.
    panel.FileName = file;
    panel.CloseButton = closeButton;
    panel.Popup.x1 = 0, panel.Popup.x2 = kPanelRight;
    panel.Popup.y1 = 0, panel.Popup.y2 = kPanelBottom;
    panel.Popup.lineCount = kPanelLines;
    OpenPopupWithCallback(DrawReliefInfoPanel, panel.Popup);
    DrawReliefInfoPanel();
}

void ShowWorkReliefInfoPanel(uint8_t closeButton) {
    ShowReliefFileInfoPanel(WorkFile(kWorkReliefFile), closeButton);
}

void ShowReliefInfo() {
    if (!IsReliefFileValid(WorkFile(kWorkReliefFile).view())) {
        ShowErrorByNumber(kNoWorkRelief);
        return;
    }
    DimScreen(kDimOpacity);
    ShowWorkReliefInfoPanel(1);
    // The press that started the command must be over, or the loop could take it for a click.
    WaitMouseRelease();
    const TButtonRect close = CloseButtonRect(ReliefInfo.Panel->Popup);
    for (;;) {
        TrackMouse();
        const uint8_t buttons = GetMouseButtons();
        if (buttons == 2 && MouseInButton(close)) break;
        if (buttons == 4) break;
        if (!ReliefInfo.Panel) break; // closed from elsewhere (a repaint cannot do that)
    }
    WaitMouseRelease();
    // Undone in reverse order: the panel was opened over the dimmed screen, so it goes first.
    CloseReliefInfoPanel();
    UndimScreen();
}

} // namespace vumo
