// Text lines: layout, control codes, measuring, width modes, mirrored text and frames.
#include "platform/Geometry.h"
#include "platform/ViewHooks.h"
#include "tests/fonts/FontFixtures.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Every glyph of the layout font is a move to its origin and a short line, so the first record of
// each glyph tells where it was set.
class LayoutTest : public FontTest {
  protected:
    // Builds L.HZE with easy widths: 6 for the letters A, V and B and the two umlauts, 50 for M
    // and 200 for W. With the text height of 10 the expected positions can be worked out by hand.
    void SetUp() override {
        FontTest::SetUp();
        RawFont f;
        // The line runs from 0 to 1, so its length in the output is the scale at which the glyph
        // was set.
        auto glyph = [&](int code, double width) {
            f.Glyph(code, Bytes().P16(11, 0, 0).P16(10, 1, 0)).Width(code, width);
        };
        for (int c : {int('A'), int('V'), int('B'), 132, 142}) glyph(c, 6);
        glyph('M', 50);
        glyph('W', 200);
        // The space has a width but no glyph: it moves the text on and leaves no record.
        f.Width(' ', 4);
        // Kerning counts in percent of the text height: -20 at height 10 moves the V 2 to the
        // left.
        f.header.PairKerning[2] = -20; // (A, V)
        PutFont("L.HZE", f);
        line_.FontName = "L.HZE";
        line_.Alignment = 76; // left, bottom
    }
    // Lays the line out from its computed frame into out_.
    std::vector<TVectorRecord> Render() {
        // The frame comes first because RenderTextLine is handed it; this call also updates
        // measured fields of the line such as Length.
        ComputeTextLineFrame(header_, line_, line_.Frame, 13, 0, false);
        // Emptied so that the result holds the records of this call only.
        FreeRecordArray(out_);
        RenderTextLine(header_, line_, line_.Frame, TRecordTarget{0, &out_});
        return ArrayRecords(out_);
    }
    // The origins of the glyphs set (their moves).
    std::vector<TVectorRecord> Origins() {
        std::vector<TVectorRecord> o;
        for (const TVectorRecord& r : Render())
            if (r.Op == OpMove) o.push_back(r);
        return o;
    }
    TTextHeader header_;
    TTextLine line_;
};

TEST_F(LayoutTest, KerningAndSpacingBetweenCharacters) {
    line_.Text = "AV";
    auto o = Origins();
    ASSERT_EQ(o.size(), 2u);
    EXPECT_NEAR(o[0].X, 0, 1e-5);
    // A is 6 wide, kerning takes 2 away and the normal spacing adds 2.5, so V starts at 6.5.
    EXPECT_NEAR(o[1].X, 6 + (-2 + 2.5), 1e-5);
    float h = 0, len = 0;
    MeasureTextLine(header_, line_, h, len);
    // No spacing follows the last character: 6.5 + 6 = 12.5.
    EXPECT_NEAR(len, 6.5 + 6, 1e-5);
    EXPECT_EQ(h, 10.0f);
}

TEST_F(LayoutTest, SpacesUseTheSpaceWidthFactor) {
    header_.SpaceFactor = 2;
    line_.Text = "A A";
    auto o = Origins();
    ASSERT_EQ(o.size(), 2u);
    // The factor widens the space itself, 4 * 2 = 8, but not the spacing of 2.5 on either side of
    // it: 6 + 2.5 + 8 + 2.5 = 19.
    EXPECT_NEAR(o[1].X, 6 + 2.5 + 4 * 2 + 2.5, 1e-5);
}

TEST_F(LayoutTest, ControlCodesKeepKerningAndChangeSize) {
    // The size code stands between A and V, and the pair must still be kerned as neighbours. The
    // second code has no character after it and must add no record.
    line_.Text = std::string("A\x18V\x18", 4);
    auto r = Render();
    ASSERT_EQ(r.size(), 4u);
    // 6 - 2 + 2.5, the same place as without the code: the larger size does not change the gap
    // before V.
    EXPECT_NEAR(r[2].X, 6.5, 1e-5);
    EXPECT_NEAR(r[3].X - r[2].X, 1.5, 1e-5); // V at 150 percent
}

TEST_F(LayoutTest, CapitalsModeSetsConvertedLettersSmall) {
    line_.CaseMode = 'G';
    // Code 132 is a small letter, so it is turned into its capital and set at 0.75. Code 142 is a
    // capital already and keeps its full size.
    for (auto [text, scale] : {std::pair<uint8_t, double>{132, 0.75}, {142, 1.0}}) {
        line_.Text = std::string(1, static_cast<char>(text));
        auto r = Render();
        ASSERT_EQ(r.size(), 2u) << int(text);
        EXPECT_NEAR(r[1].X, scale, 1e-5) << int(text);
    }
    bool changed = false;
    // The sharp s has no capital in CP437: it comes back as it is, and the flag stays false so
    // that it is not set small.
    EXPECT_EQ(ToUpperCP437(225, changed), 225);
    EXPECT_FALSE(changed);
    const std::pair<int, int> upper[] = {{'a', 'A'}, {'z', 'Z'}, {129, 154}, {130, 144},
                                         {132, 142}, {134, 143}, {145, 146}, {148, 153}};
    for (auto [in, out] : upper) {
        EXPECT_EQ(ToUpperCP437(static_cast<uint8_t>(in), changed), out);
        EXPECT_TRUE(changed);
    }
}

TEST_F(LayoutTest, MovingAndRaisingCodes) {
    // Each text holds one or two codes and an A, written as separate literals because A is a hex
    // digit: "\x1AA" would be read as one escape. The codes 1E and 1F move by half the height of
    // 10, and a second 1E takes the first one back.
    struct Case {
        std::string text;
        double x, y;
    } cases[] = {
        {"\x1A"
         "A",
         0.5, 0}, // half a character forward
        {"\x1B"
         "A",
         -0.5, 0}, // and back
        {"\x1E"
         "A",
         0, 5}, // raised by 50 percent of the height
        {"\x1F"
         "A",
         0, -5}, // lowered
        {"\x1E\x1E"
         "A",
         0, 0}, // and back
    };
    for (const Case& c : cases) {
        line_.Text = c.text;
        auto o = Origins();
        // The codes themselves leave no record, so the only move is that of the A.
        ASSERT_EQ(o.size(), 1u) << c.text.size();
        EXPECT_NEAR(o[0].X, c.x, 1e-5);
        EXPECT_NEAR(o[0].Y, c.y, 1e-5);
    }
}

TEST_F(LayoutTest, SlantAndShearCodes) {
    line_.Text = std::string("\x0F"
                             "A",
                             2);
    // The usual glyph lies flat on the baseline, where slant has no effect. An upright line of 10
    // shows it: its top moves sideways by 10 * tan(10 degrees), about 1.76.
    RawFont f;
    f.Glyph('A', Bytes().P16(11, 0, 0).P16(10, 0, 10)).Width('A', 6);
    PutFont("L.HZE", f);
    auto r = Render();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[1].X, 10 * std::tan(10 * kPi / 180), 1e-4);
    line_.Text = std::string("\x04"
                             "A",
                             2);
    // Shear raises points by their distance along the baseline, so here a flat line of 10 is
    // needed; its end rises by about 1.76.
    f.Glyph('A', Bytes().P16(11, 0, 0).P16(10, 10, 0));
    PutFont("L.HZE", f);
    r = Render();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[1].Y, 10 * std::tan(10 * kPi / 180), 1e-4);
}

TEST_F(LayoutTest, SwitchingWidenedSpacingOffRestoresTheSpacing) {
    // Twice the usual height, so widths, kerning and spacing all have to double.
    line_.Height = 20;
    line_.Text = std::string("\x13\x13"
                             "AV",
                             4);
    auto o = Origins();
    ASSERT_EQ(o.size(), 2u);
    // The second code has switched the widening off again: 12 + (-2 + 2.5) * 2 = 13.
    EXPECT_NEAR(o[1].X, 12 + (-2 + 2.5) * 2, 1e-4);
    line_.Text = std::string("\x13"
                             "AV",
                             3);
    o = Origins();
    // With the widening on, the spacing grows to 3.75 but the kerning stays: 12 + (-2 + 3.75) * 2
    // = 15.5.
    EXPECT_NEAR(o[1].X, 12 + (-2 + 2.5 * 1.5) * 2, 1e-4);
    // Measuring agrees with the layout.
    float h = 0, len = 0;
    line_.Text = std::string("\x13\x13"
                             "AV",
                             4);
    MeasureTextLine(header_, line_, h, len);
    // V starts at 13 and is 12 wide at this height, 25 in all.
    EXPECT_NEAR(len, 13 + 12, 1e-4);
}

TEST_F(LayoutTest, WidthModes) {
    float h = 0, len = 0;
    // MeasureTextLine reads the mode, the length and the width factor and writes the factor back
    // into the line, so each case gives the factor before and after the call.
    struct Case {
        char mode;
        const char* text;
        float length, factorBefore, factorAfter, lengthOut;
    } cases[] = {
        {'B', "M", 100, 1, 2, 100}, {'T', "M", 100, 1, 1, 100},     {'T', "W", 100, 1, 0.5f, 100},
        {'V', "M", 100, 1, 1, 50},  {'V', "W", 7, 0.5f, 0.5f, 100},
    };
    for (const Case& c : cases) {
        line_.WidthMode = c.mode;
        line_.Text = c.text;
        line_.Length = c.length;
        line_.WidthFactor = c.factorBefore;
        MeasureTextLine(header_, line_, h, len);
        EXPECT_FLOAT_EQ(line_.WidthFactor, c.factorAfter) << c.mode << c.text;
        EXPECT_FLOAT_EQ(len, c.lengthOut) << c.mode << c.text;
    }
    line_.WidthMode = 'V';
    line_.Text = "";
    MeasureTextLine(header_, line_, h, len);
    // An empty line has a small length instead of zero, and it keeps its height.
    EXPECT_FLOAT_EQ(len, 0.01f);
    EXPECT_FLOAT_EQ(h, 10.0f);
}

TEST_F(LayoutTest, RenderingLeavesTheParameterPartAsItWas) {
    for (char mode : {'V', 'T', 'B'}) {
        line_.WidthMode = mode;
        line_.Text = "AVW";
        line_.Length = 50;
        ComputeTextLineFrame(header_, line_, line_.Frame, 13, 0, false);
        // The copy is taken after the frame is computed, because that step may change the length
        // and the width factor; rendering may not.
        TTextLine before = line_;
        FreeRecordArray(out_);
        RenderTextLine(header_, line_, line_.Frame, TRecordTarget{0, &out_});
        EXPECT_EQ(0, std::memcmp(&before, &line_, kTextLineParamSize)) << mode;
        EXPECT_GT(out_.Count, 0);
    }
    // In mode 'T' the text is set at its own length, not squeezed.
    line_.WidthMode = 'T';
    // Set back because the modes before have changed the factor.
    line_.WidthFactor = 1;
    line_.Text = "W";
    line_.Length = 100;
    FreeRecordArray(out_);
    RenderTextLine(header_, line_, line_.Frame, TRecordTarget{0, &out_});
    // The frame was not computed again after the text changed, so the 200 can only come from
    // RenderTextLine, which writes the frame it is given.
    EXPECT_FLOAT_EQ(line_.Frame.P2X - line_.Frame.P1X, 200.0f);
}

TEST_F(LayoutTest, MirroredTextRunsItsPathsBackwards) {
    RawFont f;
    // Two paths of unequal length, the two legs with 3 records and the bar with 2, so that
    // reversing the whole glyph instead of each path would be noticed.
    f.Glyph('A', Bytes().P16(11, 0, 0).P16(10, 3, 10).P16(10, 6, 0).P16(11, 1, 4).P16(10, 5, 4))
        .Width('A', 6);
    PutFont("L.HZE", f);
    line_.Text = "AA";
    // A starting point away from zero shows that the text is reflected about its own origin: x
    // becomes 20 - x.
    line_.X = 10;
    auto plain = Render();
    line_.WidthFactor = -1;
    auto mirrored = Render();
    ASSERT_EQ(plain.size(), mirrored.size());
    // Paths: 3 + 2 records per glyph; each mirrored path is the plain path reflected about x = 10
    // and reversed.
    size_t i = 0;
    while (i < plain.size()) {
        // A path is a move and the lines after it; n counts its records.
        size_t n = 1;
        while (i + n < plain.size() && plain[i + n].Op == OpLine) ++n;
        for (size_t k = 0; k < n; ++k) {
            const TVectorRecord& p = plain[i + k];
            // For a path of 3, plain records 0, 1, 2 meet mirrored records 2, 1, 0. The paths
            // themselves keep their order.
            const TVectorRecord& m = mirrored[i + n - 1 - k];
            // The plain path's last point is the mirrored path's first, so it has to be the move.
            EXPECT_EQ(m.Op, k == n - 1 ? OpMove : OpLine);
            EXPECT_NEAR(m.X, 20 - p.X, 1e-4);
            EXPECT_NEAR(m.Y, p.Y, 1e-4);
        }
        i += n;
    }
    // Without a target nothing is laid out twice or kept.
    FreeRecordArray(out_);
    RenderTextLine(header_, line_, line_.Frame, TRecordTarget{});
    EXPECT_EQ(out_.Count, 0);
}

TEST_F(LayoutTest, TextOnAnArcFollowsTheCircle) {
    line_.ArcRadius = -100;
    line_.Direction = 'N';
    line_.Alignment = 90;
    line_.Text = "AAAA";
    auto r = Render();
    ASSERT_EQ(r.size(), 8u);
    // The middle of each advance lies on the circle: the origin moved half an advance along the
    // glyph's own baseline.
    std::vector<std::pair<double, double>> mid;
    for (size_t i = 0; i < r.size(); i += 2) {
        const double dx = r[i + 1].X - r[i].X, dy = r[i + 1].Y - r[i].Y, len = std::hypot(dx, dy);
        // 3 is half the advance of A; dividing by len gives a step of the same size whatever the
        // length of the glyph's line.
        mid.push_back({r[i].X + 3 * dx / len, r[i].Y + 3 * dy / len});
        EXPECT_NEAR(std::hypot(mid.back().first, mid.back().second), 100, 1e-3);
    }
    // Reading clockwise over the top, symmetric about the y axis.
    EXPECT_LT(mid[0].first, mid[1].first);
    EXPECT_NEAR(mid[0].first, -mid[3].first, 1e-3);
    EXPECT_NEAR(mid[0].second, mid[3].second, 1e-3);
    // Four letters and three gaps make 24 + 7.5 = 31.5, about 0.3 radians at this radius, so all
    // of them stay near the top.
    EXPECT_GT(mid[0].second, 90);

    // Facing the centre below it, reading counter-clockwise, baselines on the outer arc.
    line_.Direction = 'P';
    r = Render();
    ASSERT_EQ(r.size(), 8u);
    // The list is used again; without this the checks by index below would read the points of the
    // first direction.
    mid.clear();
    for (size_t i = 0; i < r.size(); i += 2) {
        const double dx = r[i + 1].X - r[i].X, dy = r[i + 1].Y - r[i].Y, len = std::hypot(dx, dy);
        mid.push_back({r[i].X + 3 * dx / len, r[i].Y + 3 * dy / len});
        // 110 is the radius of 100 plus the text height of 10: the letters stand on the outer arc
        // with their tops towards the centre.
        EXPECT_NEAR(std::hypot(mid.back().first, mid.back().second), 110, 1e-3);
        EXPECT_LT(mid.back().second, -100);
    }
    EXPECT_LT(mid[0].first, mid[3].first);
    EXPECT_NEAR(mid[0].first, -mid[3].first, 1e-3);
}

TEST_F(LayoutTest, DamagedLengthBytesAreNotFollowed) {
    line_.Text = "AV";
    line_.Text.len = 200; // more than the field holds: nothing is set
    EXPECT_TRUE(Render().empty());
    float h = 0, len = 0;
    MeasureTextLine(header_, line_, h, len);
    // The damaged line measures the same as an empty one.
    EXPECT_FLOAT_EQ(len, 0.01f);
    // A font name longer than its field reads as the field.
    line_.Text = "AV";
    line_.FontName.len = 250;
    // Both letters with two records each: the font is still found.
    EXPECT_EQ(Render().size(), 4u);
    EXPECT_EQ(GetCurrentFontName().view(), "L.HZE");
}

// One placement of a line and the frame expected for it. The text is always an M, 50 wide and 10
// high.
struct FrameCase {
    const char* name;
    float x, y, angle, slant, radius;
    uint8_t alignment;
    char direction;
    // P1 to P4 as x, y pairs: start and end of the baseline, then the corners above the end and
    // above the start.
    float p[8];
};

TEST_F(LayoutTest, FrameCornersOfStraightText) {
    RawFont f;
    f.Glyph('M', Bytes().P16(11, 0, 0).P16(10, 1, 0)).Width('M', 50);
    PutFont("L.HZE", f);
    // The alignment decides which point of the box lies at (10, 20): for "centre top" it reaches
    // 25 to either side and 10 down, so P1 is (-15, 10). Slant 45 moves the upper corners by 10 *
    // tan 45 = 10, and direction N turns the box half round its anchor. The last case has a radius
    // but still gets a straight frame, 10 lower than top alignment alone would put it.
    const FrameCase cases[] = {
        {"left bottom", 10, 20, 0, 0, 0, 76, 'P', {10, 20, 60, 20, 60, 30, 10, 30}},
        {"centre top", 10, 20, 0, 0, 0, 218, 'P', {-15, 10, 35, 10, 35, 20, -15, 20}},
        {"slant 45", 10, 20, 0, 45, 0, 76, 'P', {10, 20, 60, 20, 70, 30, 20, 30}},
        {"direction N", 10, 20, 0, 0, 0, 76, 'N', {10, 20, -40, 20, -40, 10, 10, 10}},
        {"right middle", 10, 20, 0, 0, 0, 146, 'P', {-40, 15, 10, 15, 10, 25, -40, 25}},
        {"angle 90", 0, 0, 90, 0, 0, 76, 'P', {0, 0, 0, 50, -10, 50, -10, 0}},
        {"radius -H top", 0, 0, 0, 0, -10, 204, 'P', {0, -20, 50, -20, 50, -10, 0, -10}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        line_.X = c.x, line_.Y = c.y, line_.Angle = c.angle, line_.Slant = c.slant,
        line_.ArcRadius = c.radius;
        line_.Alignment = c.alignment, line_.Direction = c.direction;
        line_.Text = "M";
        TTextFrame fr;
        // A mark in the reserved bytes, checked below: computing the frame must leave them as they
        // are.
        fr.Reserved[0] = 0x5A;
        ComputeTextLineFrame(header_, line_, fr, 13, 0, false);
        const float got[8] = {fr.P1X, fr.P1Y, fr.P2X, fr.P2Y, fr.P3X, fr.P3Y, fr.P4X, fr.P4Y};
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], c.p[i], 1e-4) << i;
        EXPECT_EQ(fr.ArcFlag, 0);
        EXPECT_FLOAT_EQ(fr.R1, 0.0f);
        EXPECT_FLOAT_EQ(fr.Sweep1, 0.0f);
        EXPECT_EQ(fr.Reserved[0], 0x5A);
        // The measured length is written back into the line.
        EXPECT_FLOAT_EQ(line_.Length, 50.0f);
    }
}

TEST_F(LayoutTest, FrameOfTextOnAnArc) {
    RawFont f;
    // 100 wide on a radius of 100 makes a sweep of exactly one radian.
    f.Glyph('M', Bytes().P16(11, 0, 0).P16(10, 1, 0)).Width('M', 100);
    PutFont("L.HZE", f);
    line_.Text = "M";
    line_.ArcRadius = -100;
    line_.Alignment = 90;
    for (char dir : {'N', 'P'}) {
        SCOPED_TRACE(dir);
        line_.Direction = dir;
        TTextFrame fr;
        ComputeTextLineFrame(header_, line_, fr, 13, 0, false);
        EXPECT_EQ(fr.ArcFlag, 1);
        // The text is centred, so it starts half a radian before the top of the circle, or before
        // the bottom for direction P.
        const double start = dir == 'N' ? kPi / 2 + 0.5 : -kPi / 2 - 0.5;
        // The first arc carries the baseline and the second the tops of the letters, so the radii
        // change places with the direction. The sweep stays 1 in both because it is reckoned at
        // the line's own radius, not at 110.
        EXPECT_NEAR(fr.R1, dir == 'N' ? 100 : 110, 1e-4);
        EXPECT_NEAR(fr.R2, dir == 'N' ? 110 : 100, 1e-4);
        EXPECT_NEAR(fr.Sweep1, dir == 'N' ? -1 : 1, 1e-6);
        EXPECT_NEAR(fr.Sweep2, -fr.Sweep1, 1e-6);
        EXPECT_NEAR(fr.Start1, start, 1e-6);
        // The second arc begins at the angle where the first one ends and runs back, so the two
        // make one closed outline.
        EXPECT_NEAR(fr.Start2, start + fr.Sweep1, 1e-6);
        // P1 and P2 symmetric about the y axis on the first arc, about the centre (0, 0).
        EXPECT_NEAR(fr.P1X, -fr.P2X, 1e-3);
        EXPECT_NEAR(fr.P1Y, fr.P2Y, 1e-3);
        EXPECT_NEAR(std::hypot(fr.P1X, fr.P1Y), fr.R1, 1e-3);
        EXPECT_NEAR(std::hypot(fr.P3X, fr.P3Y), fr.R2, 1e-3);
        EXPECT_EQ(fr.P1Y > 0, dir == 'N');
    }
}

// The log of the drawing hooks. Lambdas without captures cannot reach a test's local variables, so
// the list is static; it outlives each step and has to be cleared before the next one is counted.
std::vector<std::string>& FrameCalls() {
    static std::vector<std::string> calls;
    return calls;
}

TEST_F(LayoutTest, FramesAreDrawnOnlyInFastDisplay) {
    ViewHooks.Font.MoveToWorld = [](float, float) { FrameCalls().push_back("M"); };
    ViewHooks.Font.LineToWorld = [](float, float) { FrameCalls().push_back("L"); };
    line_.Text = "A";
    FrameCalls().clear();
    // Nothing is drawn yet, but the call fills line_.Frame, which is the old frame for the next
    // call.
    ComputeTextLineFrame(header_, line_, line_.Frame, 7, 5, true);
    EXPECT_TRUE(FrameCalls().empty());
    TextLayout.TextOutline = 1;
    ComputeTextLineFrame(header_, line_, line_.Frame, 7, 5, true);
    // The old frame and the new one: each a move and four lines.
    EXPECT_EQ(FrameCalls().size(), 10u);
    // A frame that was never computed draws nothing, so a new line has no old frame to remove.
    TTextFrame empty;
    FrameCalls().clear();
    DrawTextFrame(empty, 7, 5);
    EXPECT_TRUE(FrameCalls().empty());

    // On an arc: both arcs as polylines (here 3 points between the ends at the least steps per
    // radian), joined by the two radial lines.
    RawFont f;
    f.Glyph('M', Bytes().P16(11, 0, 0).P16(10, 1, 0)).Width('M', 100);
    PutFont("L.HZE", f);
    line_.Text = "M";
    line_.ArcRadius = -100;
    line_.Alignment = 90;
    // Only computes the frame; the calls counted below come from DrawTextFrame alone.
    ComputeTextLineFrame(header_, line_, line_.Frame, 7, 5, false);
    FrameCalls().clear();
    DrawTextFrame(line_.Frame, 7, 5);
    // One move, then 4 lines for the first arc, a radial line, 4 lines for the second arc and the
    // radial line back: 10 lines.
    const std::vector<std::string> expected = {"M", "L", "L", "L", "L", "L",
                                               "L", "L", "L", "L", "L"};
    EXPECT_EQ(FrameCalls(), expected);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
