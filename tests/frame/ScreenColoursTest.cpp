// The colour schemes and the colour codes that follow them.
#include "frame/ScreenColours.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "tests/support/Session.h"

namespace vumo {
namespace VUMO_TEST_LOCAL {

using ScreenColoursTest = test::SessionTest;

TEST_F(ScreenColoursTest, SchemesSetTheSixteenColours) {
    struct Case {
        int16_t scheme;
        int32_t bar, panel, view, title, highlight, line2;
    };
    // Rows 13 and -3 repeat the colours of scheme 0: a number outside the table falls back to that
    // scheme instead of reading past the table.
    const Case cases[] = {
        {12, 0x965AD2, 0xC8A0C8, 0xD2B4E6, 0xFFD2FF, 0xDCC8DC, 0xC8B4C8},
        {1, 0xFFBEBE, 0xC8C0C0, 0xFFE1E1, 0xF5F5F5, 0xDCDCDC, 0xD2E6E6},
        {0, 0xF0AAA0, 0xD2B4B4, 0xF0BEBE, 0xFFDCDC, 0xDCC6C6, 0xE6C8C8},
        {13, 0xF0AAA0, 0xD2B4B4, 0xF0BEBE, 0xFFDCDC, 0xDCC6C6, 0xE6C8C8},
        {-3, 0xF0AAA0, 0xD2B4B4, 0xF0BEBE, 0xFFDCDC, 0xDCC6C6, 0xE6C8C8},
    };
    for (const auto& c : cases) {
        ApplyColourScheme(c.scheme);
        EXPECT_EQ(Scheme.UiColorBar, c.bar) << c.scheme;
        // The same bar colour with red and blue exchanged: 0x965AD2 for scheme 12 becomes
        // 0xD25A96. Both forms must change together.
        EXPECT_EQ(Scheme.UiColorBarBgr,
                  static_cast<int32_t>(SwapRedBlue(static_cast<uint32_t>(c.bar))))
            << c.scheme;
        EXPECT_EQ(Scheme.UiColorPanel, c.panel) << c.scheme;
        // Accent and view share one expected value in these schemes.
        EXPECT_EQ(Scheme.UiColorAccent, c.view) << c.scheme;
        EXPECT_EQ(Scheme.UiColorView, c.view) << c.scheme;
        EXPECT_EQ(Scheme.UiColorTitle, c.title) << c.scheme;
        EXPECT_EQ(Scheme.UiColorHighlight, c.highlight) << c.scheme;
        EXPECT_EQ(Scheme.UiColorLine2, c.line2) << c.scheme;
        // Colour codes 509-511 follow the scheme.
        EXPECT_EQ(ColourCodeToRgb(509), static_cast<uint32_t>(c.highlight));
        // The codes are looked up again after each change of scheme, so a colour remembered from
        // the previous scheme would fail here. Unlike the bar's second form, they return the
        // scheme's value without exchanging red and blue.
        EXPECT_EQ(ColourCodeToRgb(510), static_cast<uint32_t>(c.panel));
        EXPECT_EQ(ColourCodeToRgb(511), static_cast<uint32_t>(c.title));
    }
    // Scheme 11's remaining colours, in the table's order.
    SetSchemeColours(11);
    // The loop covers eight fields and these are the other eight, which makes the sixteen of the
    // test's name.
    EXPECT_EQ(Scheme.UiColorBack, 0xC3C3C3);
    EXPECT_EQ(Scheme.UiColorRuler, 0xADADAD);
    EXPECT_EQ(Scheme.UiColorStatus, 0xD2D2D2);
    EXPECT_EQ(Scheme.UiColorLegend, 0x646464);
    EXPECT_EQ(Scheme.UiColorField, 0xE1EBEB);
    EXPECT_EQ(Scheme.UiColorFrame, 0x969696);
    EXPECT_EQ(Scheme.UiColorTitleAlt, 0xF5F5F5);
    EXPECT_EQ(Scheme.UiColorLine, 0x333333);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
