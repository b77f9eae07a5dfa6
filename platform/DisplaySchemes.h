// Display schemes and colour settings: what the palette indices show (32 fixed base colours and
// the ramp of the display scheme above them), the screen scheme (drawing area, exclusive-or
// colour, grid lines), the colour curves, the grey tables that map heights to ramp indices and
// the ramp's legend. Settings that live in parameter groups come in as arguments, so that the
// callers that read the groups decide when they apply.
#pragma once

#include <array>
#include <cstdint>

namespace vumo {

// The 16 scheme colours of the interface (platform colours, 0x00BBGGRR). The colour schemes of
// the screen colour dialog set them; the values here are those in force before a scheme runs.
struct TSchemeColours {
    int32_t UiColorBar = 0xFFBEBE;
    int32_t UiColorBarBgr = 0xBEBEFF;
    int32_t UiColorPanel = 0xC8C0C0;
    int32_t UiColorAccent = 0xFFE1E1;
    int32_t UiColorView = 0xFFE1E1;
    int32_t UiColorBack = 0xFFDCDC;
    int32_t UiColorRuler = 0xE6C8B4;
    int32_t UiColorStatus = 0xFFDCDC;
    int32_t UiColorLegend = 0xFFDCDC;
    int32_t UiColorTitle = 0xF5F5F5;
    int32_t UiColorField = 0xB4FFFF;
    int32_t UiColorFrame = 0xFFD2D2;
    int32_t UiColorTitleAlt = 0xFFFFFF;
    int32_t UiColorHighlight = 0xDCDCDC;
    int32_t UiColorLine = 0x043D6B;
    int32_t UiColorLine2 = 0xD2E6E6;
};
extern TSchemeColours Scheme;

// One colour curve (a row of parameter group 74), 25 bytes.
#pragma pack(push, 1)
struct TDisplayCurve {
    float RedControl = 0; // offset from 127
    float GreenControl = 0;
    float BlueControl = 0;
    float Lift = 0;
    float InputControl = 0; // offset from 127
    uint8_t Unused[4] = {0, 0, 0, 0};
    uint8_t Flip = 0; // 1: the ramp runs the other way on the screen
};
#pragma pack(pop)
static_assert(sizeof(TDisplayCurve) == 25, "a display curve row is 25 bytes");
using TDisplayCurves = std::array<TDisplayCurve, 14>;
static_assert(sizeof(TDisplayCurves) == 350, "group 74 holds 14 curve rows");

// The screen-scheme globals and the globals of the ramps.
struct TDisplayState {
    int16_t ForegroundColor = 261; // colour code of the drawing area
    uint8_t GridLinesOn = 1;
    uint8_t AuxDrawColour = 5;
    uint8_t GlyphColour = 5;   // colour code of glyph contours (font preview and editor)
    uint8_t GreyRampBase = 42; // the index at which grey tables start
    // Set when the grey legend was drawn over the top bar: the icon menu bar redraws.
    uint8_t IconMenuRedrawPending = 0;
};
extern TDisplayState Display;

using TRgbTriples = std::array<uint8_t, 256 * 3>; // red, green, blue per palette index

// Display scheme codes of the curve rows 0..13.
extern const int16_t kCurveSchemeCodes[14];

// ---- Colours and schemes -------------------------------------------------------------------
// screenScheme: byte 52 of parameter group 3 (its low three bits count).
void ApplyDefaultColours(uint8_t screenScheme);
void LoadBasePalette();
void ApplyScreenScheme(uint8_t screenScheme);
// code: the display scheme code (offset 50 of group 3); curves: group 74.
void SelectDisplayScheme(int16_t code, const TDisplayCurves& curves);
void ApplyDisplayScheme(int16_t storedCode, const TDisplayCurves& curves);
void LoadSpectrumPalette(uint8_t flags);
void LoadGreyRamp(uint8_t flags);
void LoadBlueWhiteRamp();
void LoadColourRamp(float endRed, float endGreen, float endBlue);
void LoadCurveScheme(int16_t row, const TDisplayCurves& curves);
void LoadCurvePalette(const TDisplayCurve& curve);
float CurveValue(float control, float x, float lift);
std::array<uint8_t, 256 * 3> BuildCurveTable(const TDisplayCurve& curve);
// image: an 8-bit bitmap file image; its colour table at byte 54 (256 x blue, green, red, 0).
void SetBitmapSchemeColours(uint8_t* image, int16_t storedCode, const TDisplayCurves& curves);
void LoadBackPicturePalette(int16_t backPictureMode);
// The colour code of the cross-hair on the drawing area's colour.
int16_t GetCursorColor();
// The colour code of layer n (50 layers, 27 colours).
int16_t LayerColour(int16_t n);

// ---- Grey tables and legend ----------------------------------------------------------------
float GreyScaleFactor(int32_t highest, int32_t lowest);
void BuildGreyTable(int32_t highest, int32_t lowest, uint8_t* table); // 65,536 bytes
void BuildGreyTableScaled(int32_t highest, int32_t lowest, uint8_t* table, float multiplier);
void FillGreyRgbTable(int32_t* table); // 256 entries
void DrawGreyLegend(int16_t x, int16_t y, int16_t height, int16_t width);
// topBarLegendX: where the top bar keeps room for the legend.
void DrawGreyScaleLegend(int16_t topBarLegendX);

} // namespace vumo
