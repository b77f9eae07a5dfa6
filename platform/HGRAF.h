// The CAD view: the mapping between world millimetres (Y up) and screen pixels, clipping of world
// lines against the visible window, the world pen and the small symbols features draw at world
// points; drawing vector records into the view (vector files: vectordata/ViewFiles.h); rulers,
// grid, legend, gradients, the progress bar and 8 x 16 text cells; one step of mouse tracking with
// snap, readout, wheel zoom and panning, and the waits.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "state/HScreenLayout.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
// Upward: the view draws curve records (arcs, curves, ellipses) as lines through the vector
// data's curve flattening, whose state it keeps while a file is drawn.
#include "platform/CurveMath.h"

#include <algorithm>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <memory>

namespace vumo {

constexpr int kFillBufferCapacity = 8001; // records of one fill outline
constexpr int kPolylineCapacity = 8001;   // screen points of one fast-path polyline
constexpr int kDrawReadCapacity = 5001;   // records of the read buffer
constexpr uint16_t kDrawReadBlock = 5000; // records read per block

struct TProgressState {
    int32_t total = 1;
    int32_t subStart = 0, subEnd = 0, subTotal = 0;
    int32_t stepOffset = 0; // the range's start in the running operation's steps
    int32_t endMarkTotal = 1;
    int32_t lastTick = 0;
    int16_t x0 = 0, bottom = 0, drawn = 0;
    int16_t busyCount = 0;
    uint8_t subMode = 0;
};

struct TCadViewState {
    // ---- Transform (world window fitted into the view) ----
    int16_t ViewPort[4] = {0, 0, 0, 0}; // left, top, right, bottom (inclusive)
    float ViewScaleX = 1.0f, ViewScaleY = 1.0f;
    float ViewOriginX = 0.0f, ViewOriginY = 0.0f;
    float ViewMaxX = 1.0f, ViewMaxY = 1.0f;
    TAreaRect ViewWindow{};
    uint8_t ViewMargin = 20;
    float PixelAspect = 1.0f;
    // ---- World pen ----
    // ViewChanged (the device's current point left the world pen) is ScreenLayout.ViewChanged,
    // which the cell writers set too.
    float WorldPenX = 0.0f, WorldPenY = 0.0f;
    uint8_t PenState =
        11; // 11 after a move, 10 after a line, 12 after a line record with a start mark
    // ---- Settings of the view (parameter groups 0 and 3) ----
    float ToolRadius = 0.0f;
    uint8_t FillMode = 0;
    int32_t MaxPolylinePoints = 8000;
    int32_t ScreenCoordLimit = 16000;
    float GridStepX = 1.0f, GridStepY = 1.0f;
    uint8_t GridSnap = 0;
    uint8_t SidePanelLayout = 2;
    // The plate: two 9-byte corner records, and the guides (flag byte, left and bottom margins,
    // filler, right and top margins).
    TAreaRect WorkArea{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
    TAreaRect WorkAreaGuides{};
    // ---- Fill outlines ----
    std::unique_ptr<TVectorRecord[]> FillBuffer; // none, or kFillBufferCapacity records
    int16_t FillCount = 0;
    uint8_t FillRun = 0;
    // Curve records (arcs, curve runs, ellipse and rectangle elements) become lines from the pen.
    TCurveLineStream Curves;
    // ---- Mouse tracking ----
    TAreaPoint MouseWorldPoint{};
    uint8_t IdleHints = 1;
    int16_t MenuHintSlot = -1;
    THook ViewRedrawHook = nullptr;
    int16_t LastStepX = -32768, LastStepY = -32768; // pointer of the last step (an idle step rests)
    int16_t IdleSteps = 0;                          // idle steps in a row
    // ---- Progress bar ----
    TProgressState Progress;
};
extern TCadViewState View;

// ---- Start-up ------------------------------------------------------------------------------
// The module's start-up: the view state to its defaults and the view's drawing installed where
// the record layer and the font renderer call up into the view.
void InitCadView();
void ConnectViewHooks();

// ---- Settings ------------------------------------------------------------------------------
// Takes the view's settings from the parameter groups (called by the parameter apply step). A
// polyline limit beyond the buffers is held at their size.
void ApplyViewSettings();
// The polyline and fill-outline limit in force: MaxPolylinePoints held to 2 .. 8000.
inline int32_t PolylineLimit() {
    return std::clamp<int32_t>(View.MaxPolylinePoints, 2, kPolylineCapacity - 1);
}
// The screen layout places the view: sets ViewPort and the graph view port of the device context.
void SetViewPortRect(int16_t left, int16_t top, int16_t right, int16_t bottom);

// ---- Transform, clipping and markers -------------------------------------------------------
void WorldToScreen(float x, float y, int16_t& sx, int16_t& sy);
void WorldToScreen32(float x, float y, int32_t& sx, int32_t& sy);
// Rounds a pixel offset computed in double precision; values that no screen can show (and NaN)
// are held to a finite range first so that the conversion is always defined.
inline int64_t RoundPixel(double v) {
    if (!(v > -1.0e9)) return v != v ? 0 : -1000000000;
    if (v > 1.0e9) return 1000000000;
#if defined(__SSE2__)
    // One conversion in the rounding mode in force, as RoundEven's own arithmetic rounds: halves
    // to even. Every point of a drawing in the view passes here.
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return RoundEven(v);
#endif
}
// The screen point without the +-32000 clamp (still finite for any input). Inline: the view
// maps every point of a drawing through it.
inline void WorldToScreenUnclamped(float x, float y, int32_t& sx, int32_t& sy) {
    const int64_t dx = RoundPixel((static_cast<double>(x) - View.ViewOriginX) * View.ViewScaleX);
    const int64_t dy = RoundPixel((static_cast<double>(y) - View.ViewOriginY) * View.ViewScaleY);
    sx = static_cast<int32_t>(View.ViewPort[0] + dx);
    sy = static_cast<int32_t>(View.ViewPort[3] - dy);
}
void SetWorldWindow(const TAreaRect& extents);
// Steps 1 to 4 of the fitting and the pen reset, without tool circle or background.
void FitWorldWindow(const TAreaRect& extents);
// Fits a rectangle of grid units {x0, y0, x1, y1} into the view with one scale for X and Y, the
// smaller of (SidePanelLeft - 3) / width and (ScreenMaxY - MenuBarHeight) / height, at most 500;
// wholeScale rounds each to a whole number of at least 1.
void FitViewToGridRect(const int32_t (&rect)[4], bool wholeScale);
// Where the point lies against the world window: 1 left, 2 right, 4 below, 8 above.
inline uint8_t ClipOutcode(float x, float y) {
    uint8_t c = 0;
    if (x < View.ViewOriginX)
        c = 1;
    else if (x > View.ViewMaxX)
        c = 2;
    if (y < View.ViewOriginY)
        c |= 4;
    else if (y > View.ViewMaxY)
        c |= 8;
    return c;
}
void MoveToWorld(float x, float y);
void LineToWorld(float x, float y);
void LineToWorldMarked(float x, float y);
void DrawMarker(int16_t kind, float x, float y);
void DrawMarkerAtScreen(int16_t kind, int32_t x, int32_t y); // the symbol itself, no view test
void DrawRecordStartMark(const TVectorRecord& record);
void DrawWorldBox(int16_t n, float x, float y);
void DrawRecordBox(const TAreaPoint& point, int16_t n);
void DrawArrowMarker(int16_t x, int16_t y, TColourCode colour);
void DrawDirectionArrow(const TVectorRecord& from, const TVectorRecord& to);
void DrawWorldLabel(const Str255& text, TColourCode colour, uint8_t style, float x, float y);
void DrawWorldLabelLevel(const Str255& text, TColourCode colour, float x, float y);
void DrawWorldRect(const TAreaRect& extents);
void DrawWorldRectStyled(const TAreaPoint& p1, const TAreaPoint& p2, uint16_t pattern,
                         TColourCode colour, int rop, uint8_t style);
void PrepareToolCircle();

// ---- Records in the view -------------------------------------------------------------------
void DrawVectorRecord(const TVectorRecord& record);
void DrawVectorRecordSimple(const TVectorRecord& record);
void DrawFillOutline(const TVectorRecord* records, int count);
void FlushFillBuffer();
void FreeFillBuffer();
// The fill outline buffer: made empty (created when missing), a record appended (none when
// full), and a new outline started with a record.
void AllocFillBuffer();
void AppendFill(const TVectorRecord& record);
void StartFillWith(const TVectorRecord& record);
int16_t LayerLabelTextColour(int16_t n);
TColourCode RgbToColourCode(uint32_t rgb);
TColourCode ToolRecordColourCode(const TVectorRecord& record);
// A line record that separates the joined sub-paths of one path.
inline bool IsPathSeparator(const TVectorRecord& r) {
    const float z = r.Z;
    // Z rounds to -10000 or -10001.
    return z >= -10001.5f && z <= -9999.5f && (RoundEven(z) == -10000 || RoundEven(z) == -10001);
}

// Pixel offset from the view's top-left corner. y is H - [v] rather than [H - v]: the two differ
// only on exact halves, and this way both drawing paths put every point on the same pixel.
// A coordinate that is not a number (a damaged record) lies far outside the view.
inline double ClampViewOffset(double v) {
    return v == v ? std::clamp(v, -1.0e9, 1.0e9) : 1.0e9;
}
inline int32_t ViewOffsetX(float x) {
    const double v = (static_cast<double>(x) - View.ViewOriginX) * View.ViewScaleX;
    return static_cast<int32_t>(RoundEven(ClampViewOffset(v)));
}
inline int32_t ViewOffsetY(float y, int32_t h) {
    const double v = (static_cast<double>(y) - View.ViewOriginY) * View.ViewScaleY;
    return h - static_cast<int32_t>(RoundEven(ClampViewOffset(v)));
}

// ---- Rulers, grid, legend, backgrounds -----------------------------------------------------
void RulerTickStep(float scale, float& step, int16_t& decimals);
float GridStepForScale(float scale);
Str255 FormatRulerNumber(int16_t decimals, float value);
void DrawTopRuler();
void DrawLeftRuler();
void DrawRulersAndLegend();
void DrawLayerLegend();
void DrawViewBackground();
void DrawGrid();
void DrawGridLines(int16_t left, int16_t top, int16_t right, int16_t bottom);

// ---- Progress bar --------------------------------------------------------------------------
void StartProgress(int32_t n);
void BeginProgress(int32_t n);
void ClearProgressBar();
void StepProgress(int32_t i);
void ShowProgress(int32_t i);
void UpdateProgress(int32_t i);
void BeginSubProgress(int32_t position, int32_t end, int32_t total);
void SetSubProgressSteps(int32_t n);
void EndSubProgress();
void TickBusyIndicator();

// ---- Text cells (WriteCellText and DrawCellGlyphs: HScreenCells) ---------------------------
void WriteCellTextPlain(int16_t column, int16_t row, const Str255& text, TColourCode background,
                        TColourCode foreground);
void PutCellTextOnly(int16_t column, int16_t row, const Str255& text, TColourCode colourA,
                     TColourCode colourB, bool flag);
void FillCellsRgb(int16_t column, int16_t row, int16_t count, uint32_t rgb);
void PutCellTextOnlyRgb(int16_t column, int16_t row, const Str255& text, uint32_t rgbA,
                        uint32_t rgbB, bool flag);
void PutCellTextRgb(int16_t column, int16_t row, const Str255& text, uint32_t background,
                    uint32_t foreground);
void TrimTrailingBlanks(Str255& text);

// ---- Mouse tracking, zoom and pan (the widgets' step TrackMouse and the keys: HTrack) -------
void TrackMouseInView();
void ZoomAtMouse(bool zoomIn);
void HandleWheelZoom();
void PanAtEdge();
void DrawCoordinateBox(bool withLabels);
Str255 FormatCoordinate(float value);
bool IsMouseOnStatusToggles();
void TestMouseOnStatusToggles(uint8_t& buttonCode);
void WaitKeyOrClick();
void WaitKeyClickOrTime(uint32_t milliseconds);
uint8_t PollMouseButtons();
bool AskYesNoKey();
void SignalAttention();

// ---- Projection view panel ------------------------------------------------------------------
// Parameter group 5: the clearing patterns, the 3D path view with its projection panel, and the
// projection of paths onto the relief.
#pragma pack(push, 1)
struct TPathViewSettings {
    static constexpr int16_t kGroup = 5;

    uint8_t Reserved0[4];
    float ProjectionDepth; // 4: depth of the first point of every path set to depth
    uint8_t Reserved8[9];
    float GridStepX; // 17: mm
    float GridStepY; // 21: mm
    char SourceKind; // 25: 'H' the active layer, 'W' the tool-path layer files
    uint8_t Reserved26[18];
    // The clearing patterns.
    char RectDirection;     // 44: H, V, S, R, T, U
    float RectEdgeDistance; // 45
    float RectStep;         // 49
    float RectCornerRadius; // 53
    char RectFrame;         // 57: 'J' or 'N'
    float PatternCentreX;   // 58
    float PatternCentreY;   // 62
    float PatternRadiusA;   // 66
    float PatternRadiusB;   // 70
    float PatternStep;      // 74
    uint8_t Reserved78[4];  // 78
    float PatternAngleStep; // 82: degrees
    char SpiralEndCircle;   // 86: 'J' or 'N'
    float ProjectionB;      // 87: degrees, up and down (the tilt)
    float ProjectionA;      // 91: degrees, left and right (the rotation)
    uint8_t Reserved95[20];
    int16_t ProjectionLayout; // 115: 1 a centred popup, 0 docked
    uint8_t Reserved117[3];
    uint8_t ProjectionMode; // 120: display mode of the 3D path view
    float LevelZ;           // 121: mm; 10000 no level
    uint8_t Reserved125[2648];
    uint8_t SetToDepth;    // 2773: set the source to depth before projecting
    float SafetyHeight;    // 2774: moves between paths at Z = minus this
    uint8_t SourceAtDepth; // 2778: the source was set to depth
    uint8_t Reserved2779[66];
    uint8_t ProjectionState; // 2845: the relief side's, cleared when a projection starts
    int32_t ProjectionWord1; // 2846
    int32_t ProjectionWord2; // 2850
    uint8_t Reserved2854[8];
};
#pragma pack(pop)
static_assert(sizeof(TPathViewSettings) == 2862 &&
                  offsetof(TPathViewSettings, ProjectionDepth) == 4 &&
                  offsetof(TPathViewSettings, GridStepX) == 17 &&
                  offsetof(TPathViewSettings, GridStepY) == 21 &&
                  offsetof(TPathViewSettings, SourceKind) == 25 &&
                  offsetof(TPathViewSettings, RectDirection) == 44 &&
                  offsetof(TPathViewSettings, RectFrame) == 57 &&
                  offsetof(TPathViewSettings, PatternStep) == 74 &&
                  offsetof(TPathViewSettings, PatternAngleStep) == 82 &&
                  offsetof(TPathViewSettings, SpiralEndCircle) == 86 &&
                  offsetof(TPathViewSettings, ProjectionB) == 87 &&
                  offsetof(TPathViewSettings, ProjectionA) == 91 &&
                  offsetof(TPathViewSettings, ProjectionLayout) == 115 &&
                  offsetof(TPathViewSettings, ProjectionMode) == 120 &&
                  offsetof(TPathViewSettings, LevelZ) == 121 &&
                  offsetof(TPathViewSettings, SetToDepth) == 2773 &&
                  offsetof(TPathViewSettings, SafetyHeight) == 2774 &&
                  offsetof(TPathViewSettings, SourceAtDepth) == 2778 &&
                  offsetof(TPathViewSettings, ProjectionState) == 2845 &&
                  offsetof(TPathViewSettings, ProjectionWord1) == 2846 &&
                  offsetof(TPathViewSettings, ProjectionWord2) == 2850,
              "parameter group 5 is 2862 bytes");

// Kept while the panel's popup stays open between calls (docked steps, redraw requests).
struct TProjectionPanelState {
    int32_t lastTick = 0; // milliseconds of the last angle step
    int32_t delay = 0;    // auto-repeat delay in milliseconds
    uint8_t buttonsWereUp = 1;
    TPopupWindow popup;
    uint8_t open = 0;
};
struct TProjectionPanel {
    std::unique_ptr<TProjectionPanelState> State; // none while the panel is closed
};
extern TProjectionPanel Projection;

// Runs the panel until a result is set: 2 OK (centred), 92 OK (docked), 3 cancel, 97 an angle
// changed (docked), 98 redraw (docked), 99 zoom the view. Angle a (left/right) and b (up/down)
// in degrees, the preview kind (0 or less: no kind buttons; 1 .. 4) and the projection mode
// (0 .. 3) are loaded from parameter group 5 and returned changed. For 97, 98 and 99 without
// kinds the popup stays open for the next call.
void RunProjectionViewPanel(float& a, float& b, int16_t& kind, uint8_t& result, uint8_t& mode);

} // namespace vumo
