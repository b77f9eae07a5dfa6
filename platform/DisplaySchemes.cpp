/*
 * Fills the colour palette and picks the colour codes that drawing uses. Indices 0..31 hold fixed
 * colours and 32 up to the top index hold a ramp; the ramp loaders build a table with each triple
 * at 3 * index and replace only the ramp part. SelectDisplayScheme maps a scheme code to one of
 * these loaders, while SetBitmapSchemeColours writes a colour table into a bitmap in memory,
 * sharing the spectrum and curve builders. ApplyScreenScheme sets shared state in Display, Gfx and
 * Scheme, on which the cursor and layer colours then depend. The grey tables turn a height range
 * into indices through a scale factor.
 */
#include "platform/DisplaySchemes.h"

#include "platform/H3SYS.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vumo {

TSchemeColours Scheme;
VUMO_STATE(Scheme, Program);
TDisplayState Display;
VUMO_STATE(Display, Program);

// The position in this list is the curve row, so code 1017 means row 3. The codes are not sorted,
// hence the linear search in CurveRowOfCode, and the settings dialog indexes the list the other
// way to store a chosen row.
const int16_t kCurveSchemeCodes[14] = {1010, 1012, 1014, 1017, 1013, 1015, 1011,
                                       1018, 1019, 1020, 1021, 1008, 1016, 1022};

namespace {

// The 16 fixed colours as 6-bit components.
// clang-format off
constexpr uint8_t kBase6[16][3] = {{0, 0, 0},   {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {50, 2, 2},   {30, 0, 30},
                                   {42, 21, 0}, {39, 39, 39}, {4, 4, 4},    {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 8, 8},  {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
// clang-format on

inline uint8_t Six(int c) {
    // Widens 6 bits to 8 so that full intensity stays full: 63 gives 255 and 42 gives 171. Zero
    // becomes 3, not 0, so the fixed black is (3, 3, 3).
    return static_cast<uint8_t>(c * 4 + 3);
}

// The highest usable palette index, not a count: loading 0..p takes p + 1 entries and loading the
// ramp 32..p takes p - 31. The cap keeps every index inside the 256-entry tables.
int P() {
    return std::min<int>(Gfx.PaletteSize, 255);
}

inline uint8_t Byte(double v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(RoundEven(v), 0, 255));
}

// round((e - 32) * 255 / (P - 32)): the grey level of ramp entry e.
inline uint8_t RampGrey(int e, int p) {
    // With p = 255, entry 32 gives 0, entry 143 gives 111 * 255 / 223 = 126.9, so 127, and entry
    // 255 gives 255. A shorter palette still spans the whole grey range, in coarser steps.
    return Byte(static_cast<double>(e - 32) * 255.0 / (p - 32));
}

void SetGrey(TRgbTriples& t, int e, uint8_t v) {
    t[3 * e] = t[3 * e + 1] = t[3 * e + 2] = v;
}

// The table goes in from its start and the first index separately, so callers place triples at
// their absolute palette index, not relative to first.
void Load(const TRgbTriples& t, int first, int count) {
    SetPaletteColours(t.data(), first, count);
}

// 6-bit spectrum triples of entries 32..255 (after the reversal), already as loaded colours.
TRgbTriples SpectrumTable(uint8_t flags) {
    uint8_t six[256][3] = {};
    // Bit 0 picks the colour path and bit 2 the direction; bit 1 is not tested. Both paths run
    // through four segments that meet without a jump. With bit 0 set they go from magenta over red
    // and yellow to white, otherwise from blue over green and yellow to white.
    const bool variantA = (flags & 1) != 0;
    for (int i = 32; i <= 255; ++i) {
        int r = 0, g = 0, b = 0;
        if (i < 64) {
            if (variantA)
                r = i, g = 0, b = i;
            else
                r = 0, g = 0, b = i;
        } else if (i < 128) {
            if (variantA)
                r = 63, g = 0, b = 127 - i;
            else
                r = 0, g = i - 64, b = 127 - i;
        } else if (i < 192) {
            if (variantA)
                r = 63, g = i - 128, b = 0;
            else
                r = i - 128, g = 63, b = 0;
        } else {
            r = 63, g = 63, b = i - 192;
        }
        six[i][0] = static_cast<uint8_t>(r), six[i][1] = static_cast<uint8_t>(g),
        six[i][2] = static_cast<uint8_t>(b);
    }
    TRgbTriples t{};
    for (int i = 32; i <= 255; ++i) {
        // Mirrors the range onto itself: 32 takes the colour of 255 and 255 that of 32. Entries
        // 0..31 are outside this loop and stay zero in the result.
        const int src = (flags & 4) ? 287 - i : i;
        for (int k = 0; k < 3; ++k) t[3 * i + k] = Six(six[src][k]);
    }
    return t;
}

// Returns -1 for a code that belongs to no curve row; callers take that as the sign to fall back
// to a plain grey ramp.
int CurveRowOfCode(int16_t code) {
    for (int r = 0; r < 14; ++r)
        if (kCurveSchemeCodes[r] == code) return r;
    return -1;
}

} // namespace

// ---- Colours and schemes -------------------------------------------------------------------

void LoadBasePalette() {
    const int p = P();
    TRgbTriples t{};
    for (int e = 0; e < 16; ++e)
        for (int k = 0; k < 3; ++k) t[3 * e + k] = Six(kBase6[e][k]);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Entries 16..31 form a 4 by 4 block: i raises green, j raises red and blue together.
            // The last one, i = 3 and j = 3, is index 31 with 6-bit values 24, 48, 48, which
            // become 99, 195, 195.
            const int e = 16 + 4 * i + j;
            t[3 * e] = Six(8 * j), t[3 * e + 1] = Six(16 * i), t[3 * e + 2] = Six(24 + 8 * j);
        }
    // A palette that ends below 32 has no room for a ramp and gets the fixed colours only.
    if (p >= 32)
        for (int e = 32; e <= p; ++e) SetGrey(t, e, RampGrey(e, p));
    Load(t, 0, p + 1);
}

void ApplyScreenScheme(uint8_t screenScheme) {
    // Only the low three bits count, so 8 acts like 0. Each case sets the same five values, so
    // nothing from the scheme before survives; a new case has to set all five as well. UiColorView
    // receives a copy, so a later change to the member it came from shows up only after another
    // call.
    switch (screenScheme & 7) {
    case 3:
        Display.ForegroundColor = 511, Gfx.XorColor = 511, Display.GridLinesOn = 0;
        Scheme.UiColorView = Scheme.UiColorAccent;
        Display.AuxDrawColour = 5;
        break;
    case 4:
        // This is the only case that sets 274, the value that GetCursorColor and LayerColour test
        // to switch to their other colours.
        Display.ForegroundColor = 274, Gfx.XorColor = 261, Display.GridLinesOn = 0;
        Scheme.UiColorView = 0;
        Display.AuxDrawColour = 7;
        break;
    case 5:
        Display.ForegroundColor = 261, Gfx.XorColor = 261, Display.GridLinesOn = 0;
        Scheme.UiColorView = Scheme.UiColorTitleAlt;
        Display.AuxDrawColour = 5;
        break;
    case 6:
        Display.ForegroundColor = 261, Gfx.XorColor = 261, Display.GridLinesOn = 1;
        Scheme.UiColorView = Scheme.UiColorTitleAlt;
        Display.AuxDrawColour = 5;
        break;
    case 7:
        Display.ForegroundColor = 511, Gfx.XorColor = 511, Display.GridLinesOn = 0;
        Scheme.UiColorView = Scheme.UiColorTitle;
        Display.AuxDrawColour = 5;
        break;
    case 1:
        Display.ForegroundColor = 261, Gfx.XorColor = 261, Display.GridLinesOn = 0;
        Scheme.UiColorView = Scheme.UiColorAccent;
        Display.AuxDrawColour = 5;
        break;
    default: // 0 and 2
        Display.ForegroundColor = 261, Gfx.XorColor = 261, Display.GridLinesOn = 1;
        Scheme.UiColorView = Scheme.UiColorAccent;
        Display.AuxDrawColour = 5;
        break;
    }
}

void ApplyDefaultColours(uint8_t screenScheme) {
    LoadBasePalette();
    ApplyScreenScheme(screenScheme);
}

// Replaces the ramp only; the fixed colours stay as they are. The curves are used just for codes
// listed in kCurveSchemeCodes, and an unknown code ends in a grey ramp from black to white. The
// flags for 1001..1004 are repeated in SetBitmapSchemeColours, so a change here has to be made
// there too.
void SelectDisplayScheme(int16_t code, const TDisplayCurves& curves) {
    switch (code) {
    case 1001:
        LoadSpectrumPalette(1);
        return;
    case 1002:
        LoadSpectrumPalette(2);
        return;
    case 1003:
        LoadSpectrumPalette(5);
        return;
    case 1004:
        LoadSpectrumPalette(6);
        return;
    case 1007:
        LoadGreyRamp(2);
        return;
    case 1009:
        LoadBlueWhiteRamp();
        return;
    case 1023:
        LoadColourRamp(51, 255, 0);
        return;
    default:
        break;
    }
    const int row = CurveRowOfCode(code);
    if (row >= 0)
        LoadCurveScheme(static_cast<int16_t>(row), curves);
    else
        LoadColourRamp(255, 255, 255);
}

void ApplyDisplayScheme(int16_t storedCode, const TDisplayCurves& curves) {
    SelectDisplayScheme(storedCode, curves);
}

void LoadSpectrumPalette(uint8_t flags) {
    const int p = P();
    if (p < 32) return;
    TRgbTriples t = SpectrumTable(flags);
    // The spectrum is not stretched to the palette: if p is below 255, the entries above p are
    // simply left out.
    Load(t, 32, p - 31);
}

void LoadGreyRamp(uint8_t flags) {
    const int p = P();
    if (p < 32) return;
    TRgbTriples t{};
    // Bit 0 gives a ramp rising from black to white. Without it p + 32 - e mirrors the entry, so
    // 32 becomes white and p black.
    for (int e = 32; e <= p; ++e)
        SetGrey(t, e, (flags & 1) ? RampGrey(e, p) : RampGrey(p + 32 - e, p));
    Load(t, 32, p - 31);
}

void LoadBlueWhiteRamp() {
    const int p = P();
    if (p < 32) return;
    TRgbTriples t{};
    for (int e = 32; e <= p; ++e) {
        const float x = static_cast<float>(e - 32) / static_cast<float>(p - 32);
        t[3 * e] = t[3 * e + 1] = Byte(static_cast<double>(x) * 255);
        // Blue starts at 130 and reaches 125 + 130 = 255 at the top, where red and green are also
        // 255, so the ramp runs from a dark blue to white.
        t[3 * e + 2] = static_cast<uint8_t>(
            std::min<int64_t>(RoundEven(static_cast<double>(x) * 125) + 130, 255));
    }
    Load(t, 32, p - 31);
}

void LoadColourRamp(float endRed, float endGreen, float endBlue) {
    const int p = P();
    if (p < 32) return;
    // These are the steps per entry from black at 32 to the end colour at p. For an end red of 51
    // and p = 255, entry 143 gets 111 * 51 / 223 = 25.4, so 25.
    const float fr = endRed / static_cast<float>(p - 32),
                fg = endGreen / static_cast<float>(p - 32),
                fb = endBlue / static_cast<float>(p - 32);
    TRgbTriples t{};
    for (int e = 32; e <= p; ++e) {
        const double k = e - 32;
        t[3 * e] = Byte(k * fr), t[3 * e + 1] = Byte(k * fg), t[3 * e + 2] = Byte(k * fb);
    }
    Load(t, 32, p - 31);
}

// A quadratic curve over x / 256 that ends near 255, with control as its middle point. A positive
// lift raises the dark end and fades out towards the bright end, while a lift of zero or less
// moves the whole curve down evenly. With control 127 and x = 128, lift 0 gives 63.5 + 63.75 =
// 127.25, lift 40 gives 137.25 and lift -40 gives 87.25. The result is held within 0..255, so it
// can serve as x again.
float CurveValue(float control, float x, float lift) {
    const float t = x / 256.0f, u = 1.0f - t;
    const double c = control, s = lift, td = t, ud = u;
    double y = (s > 0) ? s * ud * ud + 2 * ud * td * c + 255 * td * td
                       : s + 2 * ud * td * c + 255 * td * td;
    if (y > 255) y = 255;
    if (y < 0) y = 0;
    return static_cast<float>(y);
}

std::array<uint8_t, 256 * 3> BuildCurveTable(const TDisplayCurve& curve) {
    std::array<uint8_t, 256 * 3> t{};
    for (int i = 0; i < 256; ++i) {
        // The input curve bends the level first, and its result o, still a fraction, is then the x
        // of all three colour curves. The lift therefore acts twice, once in each pass.
        const float o = CurveValue(curve.InputControl + 127, static_cast<float>(i), curve.Lift);
        t[3 * i] = Byte(CurveValue(curve.RedControl + 127, o, curve.Lift));
        t[3 * i + 1] = Byte(CurveValue(curve.GreenControl + 127, o, curve.Lift));
        t[3 * i + 2] = Byte(CurveValue(curve.BlueControl + 127, o, curve.Lift));
    }
    return t;
}

void LoadCurvePalette(const TDisplayCurve& curve) {
    const int p = P();
    if (p < 32) return;
    const auto table = BuildCurveTable(curve);
    TRgbTriples t{};
    for (int e = 32; e <= p; ++e) {
        // Spreads the ramp entries over the 256 table rows whatever the palette size. Flip mirrors
        // the row, so 127 becomes 128. It is applied here and not in BuildCurveTable, so bitmap
        // colour tables built from the same curve do not carry it.
        int h = RampGrey(e, p);
        if (curve.Flip != 0) h = 255 - h;
        for (int k = 0; k < 3; ++k) t[3 * e + k] = table[3 * h + k];
    }
    Load(t, 32, p - 31);
}

void LoadCurveScheme(int16_t row, const TDisplayCurves& curves) {
    // A row outside the 14 leaves the palette as it was.
    if (row < 0 || row >= 14) return;
    LoadCurvePalette(curves[static_cast<size_t>(row)]);
}

void SetBitmapSchemeColours(uint8_t* image, int16_t storedCode, const TDisplayCurves& curves) {
    if (!image) return;
    // The four-byte entries start right after the 14-byte file header and the 40-byte info header,
    // so the image must hold at least 54 + 1024 bytes. Unlike the screen palette, all 256 entries
    // are written, because pixel values here are plain levels with no fixed colours below 32. The
    // two plain grey branches leave the fourth byte of each entry untouched.
    uint8_t* table = image + 54;
    auto put = [&](int i, int r, int g, int b, bool reserved) {
        table[4 * i] = static_cast<uint8_t>(b);
        table[4 * i + 1] = static_cast<uint8_t>(g);
        table[4 * i + 2] = static_cast<uint8_t>(r);
        if (reserved) table[4 * i + 3] = 0;
    };
    const int row = CurveRowOfCode(storedCode);
    if (storedCode >= 1001 && storedCode <= 1004) {
        static constexpr uint8_t kFlags[4] = {1, 2, 5, 6};
        const TRgbTriples t = SpectrumTable(kFlags[storedCode - 1001]);
        // Entries 0..31 are not part of the spectrum; they stay grey.
        for (int i = 0; i < 32; ++i) put(i, i, i, i, true);
        for (int i = 32; i < 256; ++i) put(i, t[3 * i], t[3 * i + 1], t[3 * i + 2], true);
    } else if (storedCode == 1007) {
        for (int i = 0; i < 256; ++i) put(i, 255 - i, 255 - i, 255 - i, false);
    } else if (storedCode == 1009) {
        for (int i = 0; i < 256; ++i) {
            // Dividing by 256 keeps x below 1: entry 255 gives red and green 254 and blue 125 +
            // 130 = 255, so the sum needs no clamp.
            const float x = static_cast<float>(i) / 256.0f;
            const int rg = static_cast<int>(RoundEven(static_cast<double>(x) * 255));
            put(i, rg, rg, static_cast<int>(RoundEven(static_cast<double>(x) * 125)) + 130, true);
        }
    } else if (row >= 0) {
        const auto t = BuildCurveTable(curves[static_cast<size_t>(row)]);
        for (int i = 0; i < 256; ++i) put(i, t[3 * i], t[3 * i + 1], t[3 * i + 2], true);
    } else {
        for (int i = 0; i < 256; ++i) put(i, i, i, i, false);
    }
}

void LoadBackPicturePalette(int16_t backPictureMode) {
    const int p = P();
    if (p < 32) return;
    TRgbTriples t{};
    // The settings never store 0; should it come all the same, the factory value stands in.
    const int m = backPictureMode == 0 ? 5 : backPictureMode;
    // A negative mode gives an inverted ramp from 255 downwards, whatever its size. A positive one
    // sets brightness and contrast through k: mode 10 gives e - 32 unchanged, while mode 5 (k =
    // 0.5) starts at 127.5, rounded to 128, climbs by 2 per entry and is cut at 255 from entry 96
    // on. The zero case above also keeps k from being a zero divisor.
    const float k = static_cast<float>(std::abs(m)) / 10.0f;
    for (int e = 32; e <= p; ++e) {
        if (m < 0) {
            SetGrey(t, e, static_cast<uint8_t>(std::max(0, 255 - (e - 32))));
        } else {
            double v = (e - 32) / static_cast<double>(k) + (1 - static_cast<double>(k)) * 255;
            SetGrey(t, e, Byte(std::min(v, 255.0)));
        }
    }
    Load(t, 32, p - 31);
}

// ---- Grey tables and legend ----------------------------------------------------------------

float GreyScaleFactor(int32_t highest, int32_t lowest) {
    const int p = Gfx.PaletteSize;
    const int levels = p <= 32 ? p : p - 32;
    // The difference is taken in 64 bits because two 32-bit heights can be further apart than 32
    // bits hold. An empty or reversed range counts as 1, which avoids dividing by zero.
    int64_t span = static_cast<int64_t>(highest) - lowest;
    if (span <= 0) span = 1;
    return static_cast<float>(static_cast<double>(levels) / static_cast<double>(span));
}

void BuildGreyTableScaled(int32_t highest, int32_t lowest, uint8_t* table, float multiplier) {
    if (!table) return;
    const float f = GreyScaleFactor(highest, lowest) * multiplier;
    const float base = Display.GreyRampBase;
    for (int i = 0; i < 65536; ++i) {
        // The lowest height enters only through the span, so i counts from zero. With 223 levels,
        // a span of 1000 and base 42, i = 100 gives 22.3 + 42, so 64, and i = 1000 gives 265, cut
        // to 255. The negated test also turns a value that is not a number into 0.
        float v = static_cast<float>(i) * f + base;
        if (!(v >= 0)) v = 0;
        if (v > 255) v = 255;
        table[i] = static_cast<uint8_t>(RoundEven(v));
    }
}

void BuildGreyTable(int32_t highest, int32_t lowest, uint8_t* table) {
    BuildGreyTableScaled(highest, lowest, table, 1.0f);
}

void FillGreyRgbTable(int32_t* table) {
    if (!table) return;
    // The multiplication copies g into the three low bytes, so 128 becomes 0x808080; with equal
    // bytes the channel order does not matter.
    for (int g = 0; g < 256; ++g) table[g] = g * 0x010101;
}

void DrawGreyLegend(int16_t x, int16_t y, int16_t height, int16_t width) {
    const int p = Gfx.PaletteSize;
    // A height of zero would divide by zero in q below.
    if (p <= 16 || height <= 0) return;
    ResetDrawMode();
    const float q = static_cast<float>(p - 32) / static_cast<float>(height);
    for (int r = 0; r <= height; ++r) {
        // The top row shows the highest palette index and the bottom row index 32. With p = 255
        // and height 25, row 0 gives 223 + 32 = 255.
        SetColour(static_cast<TColourCode>(RoundEven(static_cast<double>(q) * (height - r)) + 32));
        DrawLine(x, static_cast<int16_t>(y + r), static_cast<int16_t>(x + width),
                 static_cast<int16_t>(y + r));
    }
    SetColour(274);
    SetTextJustify(2, 2);
    // Whole-number division places the ticks: height 25 gives m = 6 and ticks at y, y + 5, y + 11,
    // y + 17 and y + 23. The end ticks are the longest and the middle one is longer than the
    // quarter ones.
    const int m = (height + 1) / 4;
    auto tick = [&](int yy, int x2) {
        DrawLine(static_cast<int16_t>(x - 1), static_cast<int16_t>(yy), static_cast<int16_t>(x2),
                 static_cast<int16_t>(yy));
    };
    tick(y, x - 5);
    tick(y + m - 1, x - 3);
    tick(y + 2 * m - 1, x - 4);
    tick(y + 3 * m - 1, x - 3);
    tick(y + 4 * m - 1, x - 5);
    DrawTextSized(static_cast<int16_t>(x - 5), static_cast<int16_t>(y + 1), "0", 4, 10);
    DrawTextSized(static_cast<int16_t>(x - 5), static_cast<int16_t>(y + height - 6), "1", 4, 10);
    SetTextJustify(0, 2);
    Display.IconMenuRedrawPending = 1;
}

void DrawGreyScaleLegend(int16_t topBarLegendX) {
    // Repeats the palette test of DrawGreyLegend so that the background is not cleared when no
    // legend would follow.
    if (topBarLegendX <= 0 || Gfx.PaletteSize <= 16) return;
    FillRectangleRgb(static_cast<int16_t>(topBarLegendX - 10), 0,
                     static_cast<int16_t>(topBarLegendX + 16), 25,
                     static_cast<uint32_t>(Scheme.UiColorBack));
    DrawGreyLegend(topBarLegendX, 0, 25, 16);
}

int16_t GetCursorColor() {
    return Display.ForegroundColor == 274 ? 15 : 8;
}

int16_t LayerColour(int16_t n) {
    // Colours repeat after 27 layers within each block of 50: layers 0, 27 and 50 all give k = 0.
    // The remainder keeps the sign of n, so a negative layer gets 6 unless it comes out as zero.
    int m = n % 50;
    int k = m % 27;
    if (k < 0) return 6;
    static constexpr int16_t kFirst[11] = {8, 6, 2, 3, 1, 5, 14, 10, 11, 9, 13};
    if (k == 0) return Display.ForegroundColor == 274 ? 7 : 8;
    if (k <= 10) return kFirst[k];
    // Maps 11..26 to 16..31, so layer 38 (k = 11) gets 16. The result stays below 32, where the
    // ramp begins, so layer colours do not change with the display scheme.
    return static_cast<int16_t>(k + 5);
}

} // namespace vumo
