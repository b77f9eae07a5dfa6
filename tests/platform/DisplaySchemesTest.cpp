// Palette layout, ramps, colour curves, screen schemes and grey tables.
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "tests/support/Session.h"

#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// Checks the palette entries, colour curves and grey tables that the display scheme functions
// produce, mostly by reading entries back one at a time through GetPaletteColour. SetUp opens the
// window and allocates the palette, and the tests then load schemes into it: entries 0 to 31 hold
// base colours, 32 to 245 a ramp. The schemes write to shared palette state, so a test that
// compares two of them copies the ramp out between the calls. FactoryCurves supplies the rows that
// the curve schemes draw on.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb Entry(int i) {
    int16_t r, g, b;
    GetPaletteColour(i, r, g, b);
    return {r, g, b};
}

// The factory curves of group 74.
TDisplayCurves FactoryCurves() {
    const float rows[14][5] = {
        {0, 0, 0, 0, 100},        {0, 0, 127, 0, 0},        {127, -127, -127, 0, 0},
        {127, -127, 127, 0, 0},   {0, 127, 0, 0, 0},        {127, 127, -127, 0, 0},
        {127, 40, -127, 0, 40},   {127, 112, -127, -20, 0}, {127, 112, -10, -30, 0},
        {127, 90, 50, -40, 20},   {127, 50, 60, -40, 20},   {127, 40, -30, -20, -100},
        {-127, 127, 127, -10, 0}, {-120, 69, 71, -30, 0}};
    // Value-initialised because the table has no column for Flip: each row has to start unflipped.
    TDisplayCurves c{};
    for (int i = 0; i < 14; ++i) {
        c[i].RedControl = rows[i][0], c[i].GreenControl = rows[i][1], c[i].BlueControl = rows[i][2];
        c[i].Lift = rows[i][3], c[i].InputControl = rows[i][4];
    }
    return c;
}

class SchemeTest : public test::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
        // The highest entry index, so the palette has 246 entries; it is set before
        // AllocLogPalette creates the palette.
        Gfx.PaletteSize = 245;
        AllocLogPalette();
    }
    std::vector<Rgb> Ramp() {
        std::vector<Rgb> v;
        // 214 colours: front() is entry 32 and back() entry 245, which the flip test relies on.
        for (int e = 32; e <= 245; ++e) v.push_back(Entry(e));
        return v;
    }
};

TEST_F(SchemeTest, BasePaletteAndGreyRamp) {
    LoadBasePalette();
    EXPECT_EQ(Entry(0), (Rgb{3, 3, 3}));
    EXPECT_EQ(Entry(4), (Rgb{203, 11, 11}));
    EXPECT_EQ(Entry(12), (Rgb{255, 35, 35}));
    EXPECT_EQ(Entry(16), (Rgb{3, 3, 99}));
    EXPECT_EQ(Entry(31), (Rgb{99, 195, 195}));
    EXPECT_EQ(Entry(32), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(138), (Rgb{127, 127, 127}));
    EXPECT_EQ(Entry(245), (Rgb{255, 255, 255}));
    // The raster colour slots follow the palette, ten places up.
    EXPECT_EQ(Gfx.GreyDibColours[12 + 10], 0xFF2323u);

    // 1006 and codes the table does not name load the grey ramp of LoadGreyRamp(1).
    const auto curves = FactoryCurves();
    LoadGreyRamp(1);
    const auto grey = Ramp();
    for (int16_t code : {1006, 0, 1005, 4711}) {
        // Puts other colours into the ramp first; otherwise a code that changed nothing would
        // still find the grey ramp of the round before.
        LoadSpectrumPalette(1);
        SelectDisplayScheme(code, curves);
        EXPECT_EQ(Ramp(), grey) << code;
    }
    // A palette too small for a ramp is left alone.
    Gfx.PaletteSize = 20;
    LoadGreyRamp(2);
    EXPECT_EQ(Entry(245), (Rgb{255, 255, 255}));
}

TEST_F(SchemeTest, DisplaySchemeCodes) {
    const auto curves = FactoryCurves();
    struct Case {
        int16_t code;
        Rgb first, last;
    };
    // Six-bit levels n become 4n + 3: 63 gives 255, 53 gives 215, 32 gives 131 and 0 gives 3.
    // Schemes whose ends are plain 0 or 130 do not follow that rule.
    const Case cases[] = {
        {1003, {255, 255, 255}, {171, 3, 171}}, // the reversed spectrum starts at its white end
        {1001, {131, 3, 131}, {255, 255, 215}}, // variant A: entry 245 is (63, 63, 53) in 6 bits
        {1002, {3, 3, 131}, {255, 255, 215}},   {1007, {255, 255, 255}, {0, 0, 0}},
        {1009, {0, 0, 130}, {255, 255, 255}},   {1023, {0, 0, 0}, {51, 255, 0}},
    };
    for (const auto& c : cases) {
        SelectDisplayScheme(c.code, curves);
        EXPECT_EQ(Entry(32), c.first) << c.code;
        EXPECT_EQ(Entry(245), c.last) << c.code;
    }
    SelectDisplayScheme(1002, curves);
    // Green is 36 * 4 + 3 = 147 and blue 27 * 4 + 3 = 111: between the ends green climbs while
    // blue falls.
    EXPECT_EQ(Entry(100), (Rgb{3, (100 - 64) * 4 + 3, (127 - 100) * 4 + 3}));
}

TEST_F(SchemeTest, CurvesFlipAndBitmapTables) {
    EXPECT_EQ(CurveValue(127, 0, 0), 0.0f);
    EXPECT_EQ(CurveValue(-50, 0, 0), 0.0f);
    EXPECT_EQ(CurveValue(127, 0, 30), 30.0f); // a positive lift starts the dark end there
    EXPECT_EQ(CurveValue(127, 256, 0), 255.0f);
    // A steep control overshoots in the middle of the input range, so the result is clamped to 0
    // .. 255 at both ends.
    EXPECT_EQ(CurveValue(1000, 128, 0), 255.0f);
    EXPECT_EQ(CurveValue(-1000, 128, 0), 0.0f);

    auto curves = FactoryCurves();
    SelectDisplayScheme(1017, curves); // row 3
    const auto plain = Ramp();
    curves[3].Flip = 1;
    SelectDisplayScheme(1017, curves);
    const auto flipped = Ramp();
    EXPECT_NE(plain, flipped);
    EXPECT_EQ(flipped.front(), plain.back());
    EXPECT_EQ(flipped.back(), plain.front());

    // The bitmap colour table ignores the flip.
    std::vector<uint8_t> a(54 + 1024, 0xEE), b(54 + 1024, 0xEE);
    SetBitmapSchemeColours(a.data(), 1017, curves);
    curves[3].Flip = 0;
    SetBitmapSchemeColours(b.data(), 1017, curves);
    EXPECT_EQ(a, b);
    // 1007: white at entry 0 to black at 255; only the colour bytes are written.
    std::fill(a.begin(), a.end(), 0xEE);
    SetBitmapSchemeColours(a.data(), 1007, curves);
    EXPECT_EQ(a[54], 255);
    EXPECT_EQ(a[54 + 3], 0xEE);
    EXPECT_EQ(a[54 + 4 * 255 + 2], 0);
    SetBitmapSchemeColours(a.data(), 1009, curves);
    EXPECT_EQ(a[54 + 0], 130); // blue of entry 0
    // This byte still held the 0xEE filler after 1007, so unlike that scheme 1009 does write the
    // reserved byte.
    EXPECT_EQ(a[54 + 3], 0);
}

TEST_F(SchemeTest, ScreenSchemes) {
    struct Case {
        uint8_t value;
        int16_t foreground, xorColour;
        uint8_t grid, aux;
        int32_t view;
    };
    // Three different values, so that UiColorView tells which of them was copied.
    Scheme.UiColorAccent = 0x111111, Scheme.UiColorTitleAlt = 0x222222,
    Scheme.UiColorTitle = 0x333333;
    const Case cases[] = {
        {0, 261, 261, 1, 5, 0x111111}, {2, 261, 261, 1, 5, 0x111111}, {1, 261, 261, 0, 5, 0x111111},
        {3, 511, 511, 0, 5, 0x111111}, {4, 274, 261, 0, 7, 0},        {5, 261, 261, 0, 5, 0x222222},
        {6, 261, 261, 1, 5, 0x222222}, {7, 511, 511, 0, 5, 0x333333}, {12, 274, 261, 0, 7, 0}};
    // Nothing is reset between rounds, so a value must also clear what the one before set: 2 turns
    // the grid on and 1 has to turn it off.
    for (const auto& c : cases) {
        ApplyDefaultColours(c.value);
        EXPECT_EQ(Display.ForegroundColor, c.foreground) << int(c.value);
        EXPECT_EQ(Gfx.XorColor, c.xorColour) << int(c.value);
        EXPECT_EQ(Display.GridLinesOn, c.grid) << int(c.value);
        EXPECT_EQ(Display.AuxDrawColour, c.aux) << int(c.value);
        EXPECT_EQ(Scheme.UiColorView, c.view) << int(c.value);
    }
}

TEST_F(SchemeTest, GreyTablesAndBackPictures) {
    std::vector<uint8_t> table(65536);
    // Equal limits leave no span to divide by; the table turns into a step from 42 to 255.
    BuildGreyTable(100, 100, table.data());
    EXPECT_EQ(table[0], 42);
    EXPECT_EQ(table[1], 255);
    BuildGreyTable(1000, 0, table.data());
    EXPECT_EQ(table[0], 42);
    EXPECT_EQ(table[1000], 255);
    EXPECT_EQ(table[500], 148); // 500 * 0.213 + 42 = 148.5, halves to even
    EXPECT_EQ(table[65535], 255);
    // The factor halves the slope but not the base of 42: 1000 * 0.213 * 0.5 + 42 = 148.5, again
    // rounded to the even 148.
    BuildGreyTableScaled(1000, 0, table.data(), 0.5f);
    EXPECT_EQ(table[1000], 148);
    // The span of the full int32 range is 4294967295, which a signed 32-bit subtraction cannot
    // hold.
    EXPECT_FLOAT_EQ(GreyScaleFactor(INT32_MAX, INT32_MIN), 213.0f / 4294967295.0f);
    int32_t rgb[256];
    FillGreyRgbTable(rgb);
    EXPECT_EQ(rgb[255], 0xFFFFFF);
    EXPECT_EQ(rgb[1], 0x010101);

    LoadBackPicturePalette(5);
    EXPECT_EQ(Entry(32), (Rgb{128, 128, 128})); // 127.5 halves to even
    EXPECT_EQ(Entry(245), (Rgb{255, 255, 255}));
    LoadBackPicturePalette(-5);
    EXPECT_EQ(Entry(32), (Rgb{255, 255, 255}));
    EXPECT_EQ(Entry(33), (Rgb{254, 254, 254}));
    LoadBackPicturePalette(0); // never stored; stands for the factory value
    EXPECT_EQ(Entry(32), (Rgb{128, 128, 128}));
}

TEST_F(SchemeTest, GreyLegendShowsTheRampTopDown) {
    // The legend is painted from the current palette, so a ramp from black to white has to be
    // loaded first.
    LoadBasePalette();
    ResetViewPort();
    DrawGreyLegend(100, 50, 40, 16);
    const auto& fb = host::Current().Fb();
    EXPECT_EQ(fb.At(105, 50), 0xFFFFFFu); // entry 245 at the top
    EXPECT_EQ(fb.At(105, 90), 0x000000u); // entry 32 at the bottom
    EXPECT_EQ(Display.IconMenuRedrawPending, 1);
    EXPECT_EQ(Gfx.TextAlignH, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
