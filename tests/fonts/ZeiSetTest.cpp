// ZEI character sets: small sets written from the file layout (identification, index of 101
// entries, elements with fixed-point values), decoded and converted into fonts, and crafted sets
// whose offsets and lengths point outside the data.
#include "fonts/import/ZeiSet.h"
#include "fonts/HZE.h"
#include "platform/Geometry.h"
#include "tests/fonts/FontFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A fixed-point value: units (uint16) and the hundredths byte (+100 when negative).
void Fixed(std::string& e, double v, bool hundredthsFirst = false) {
    // The sign travels in the hundredths byte, not in the units, so the split works on the
    // magnitude: -2.5 becomes units 2 and hundredths 50 + 100, the bytes 02 00 96.
    const double a = std::fabs(v);
    const auto units = static_cast<uint16_t>(a);
    // Rounded, not cut off: 0.29 * 100 lies just under 29 in binary and would otherwise be written
    // as 28.
    auto h = static_cast<uint8_t>(std::lround((a - units) * 100));
    if (v < 0) h = static_cast<uint8_t>(h + 100);
    if (hundredthsFirst) e += static_cast<char>(h);
    e += static_cast<char>(units & 0xFF);
    e += static_cast<char>(units >> 8);
    if (!hundredthsFirst) e += static_cast<char>(h);
}
// Wraps the fields in a length byte at both ends. The length counts the whole element, that is the
// fields, the type and the two length bytes themselves, so a circle with 3 bytes of fields gives
// 6. It must fit in one byte.
std::string Element(uint8_t type, const std::string& fields) {
    std::string e;
    e += static_cast<char>(fields.size() + 3);
    e += static_cast<char>(type);
    e += fields;
    e += static_cast<char>(fields.size() + 3);
    return e;
}
// Types 1 and 2: X units, X hundredths, pen, Y units, Y hundredths.
std::string Point(uint8_t type, double x, double y, char pen) {
    std::string f;
    Fixed(f, x);
    f += pen;
    Fixed(f, y);
    return Element(type, f);
}
// Angles are in degrees, and a negative sweep runs clockwise. The start angle is the one value
// here with its hundredths before its units, and the offsets below count from the element's
// leading length byte.
std::string Arc(double r, double startDeg, double sweepDeg) {
    std::string f;
    Fixed(f, r);
    Fixed(f, startDeg, true); // start: hundredths at 5, units at 6-7
    Fixed(f, sweepDeg);       // sweep: units at 8-9, hundredths at 10
    f += static_cast<char>(101);
    return Element(3, f);
}
std::string Circle(double r) {
    std::string f;
    Fixed(f, r);
    return Element(21, f);
}
// The width and height are the full sides, and the rectangle lies around the current point: 4 by 2
// at (5, 5) spans X 3 to 7 and Y 4 to 6. A zero byte stands where a point has its pen.
std::string Rectangle(double w, double h, char dir) {
    std::string f;
    Fixed(f, w);
    f += '\0';
    Fixed(f, h);
    f += dir;
    return Element(22, f);
}

// Builds a whole set in memory from 100 items and their widths. Items left empty still get an
// index entry, so a test fills in just the slots it needs.
struct ZeiFile {
    std::vector<std::string> items = std::vector<std::string>(100);
    std::vector<double> widths = std::vector<double>(100, 0);
    std::string Bytes() const {
        // The identification takes 6 + 12 + 2 + 1 = 21 bytes. The index follows at byte 21 with 6
        // bytes an entry, and the element data starts at 21 + 101 * 6 = 627.
        std::string out = "ubu 86" + std::string(12, ' ') + "20" + "0";
        std::string data;
        std::string index;
        // One entry more than there are items: entry 100 has no data of its own, its offset marks
        // where item 99 ends.
        for (int i = 0; i <= 100; ++i) {
            const double w = i < 100 ? widths[static_cast<size_t>(i)] : 0;
            const auto units = static_cast<uint16_t>(w);
            // Taken before the item is appended, and counted from the start of the element data.
            // An empty item therefore has the same offset as its successor. The field has 16 bits,
            // so the items together must stay below 65536 bytes.
            const auto off = static_cast<uint16_t>(data.size());
            index += '\0';
            index += static_cast<char>(std::lround((w - units) * 100));
            index += static_cast<char>(units & 0xFF), index += static_cast<char>(units >> 8);
            index += static_cast<char>(off & 0xFF), index += static_cast<char>(off >> 8);
            if (i < 100) data += items[static_cast<size_t>(i)];
        }
        return out + index + data;
    }
};

// An expected record. What x, y and z mean depends on op: for OpArc they are radius, start angle
// and sweep in radians, for moves and lines they are coordinates.
struct Rec {
    uint8_t op;
    double x, y, z;
};
void ExpectRecords(const std::vector<TVectorRecord>& got, const std::vector<Rec>& want,
                   const char* what) {
    // Ends this helper at a wrong count, before the loop could index past the shorter list; the
    // calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].op) << what << " " << i;
        EXPECT_NEAR(got[i].X, want[i].x, 1e-4) << what << " " << i;
        EXPECT_NEAR(got[i].Y, want[i].y, 1e-4) << what << " " << i;
        EXPECT_NEAR(got[i].Z, want[i].z, 1e-4) << what << " " << i;
    }
}

TEST(ZeiValues, HundredthsAboveNinetyNineAreNegative) {
    EXPECT_DOUBLE_EQ(ZeiValue(2, 29), 2.29);
    EXPECT_DOUBLE_EQ(ZeiValue(2, 129), -2.29);
    // Units of 0 cannot show a sign, so values between -1 and 0 depend on the hundredths byte
    // alone.
    EXPECT_DOUBLE_EQ(ZeiValue(0, 150), -0.5);
    EXPECT_DOUBLE_EQ(ZeiValue(300, 0), 300.0);
}

TEST(ZeiDecoding, ElementsBecomeRecords) {
    const double pi = std::numbers::pi;
    // In the arc case the start (2, 0) with radius 2 and angle 0 puts the centre at (0, 0). A
    // sweep of 90 degrees ends at (0, 2), and the relative point (1, 0) then gives (1, 2). A
    // circle instead has the current point as its centre, so the pen first moves to its rightmost
    // point: (3, 3) with radius 1.5 starts at (4.5, 3).
    struct Case {
        const char* what;
        std::string item;
        std::vector<Rec> want;
        bool error;
    } cases[] = {
        {"absolute and relative points, repeated points dropped, a move replaces a move",
         Point(2, 1, 1, 'A') + Point(2, 5, 5, 'A') + Point(2, 6, 5, 'E') + Point(2, 6, 5, 'E') +
             Point(1, 0, -2.5, 'E'),
         {{OpMove, 5, 5, 0}, {OpLine, 6, 5, 0}, {OpLine, 6, 2.5, 0}},
         false},
        {"an arc moves the reference point to its end",
         Point(2, 2, 0, 'A') + Arc(2, 0, 90) + Point(1, 1, 0, 'E'),
         {{OpMove, 2, 0, 0}, {OpArc, 2, 0, pi / 2}, {OpLine, 1, 2, 0}},
         false},
        {"a circle after a move: one move, the full circle and the move back (dropped at the end)",
         Point(2, 3, 3, 'A') + Circle(1.5),
         {{OpMove, 4.5, 3, 0}, {OpArc, 1.5, 0, 2 * pi}},
         false},
        {"a circle after a line keeps the line",
         Point(2, 0, 0, 'A') + Point(2, 3, 0, 'E') + Circle(1) + Point(1, 0, 2, 'E'),
         {{OpMove, 0, 0, 0},
          {OpLine, 3, 0, 0},
          {OpMove, 4, 0, 0},
          {OpArc, 1, 0, 2 * pi},
          {OpMove, 3, 0, 0},
          {OpLine, 3, 2, 0}},
         false},
        {"a rectangle in the direction of its byte",
         Point(2, 5, 5, 'A') + Rectangle(4, 2, 'i'),
         {{OpMove, 3, 4, 0},
          {OpLine, 3, 6, 0},
          {OpLine, 7, 6, 0},
          {OpLine, 7, 4, 0},
          {OpLine, 3, 4, 0}},
         false},
        {"a smooth curve: bracket points and inner points",
         Point(2, 0, 0, 'A') + Element(26, std::string("\x0a\0\x02", 3)) + Point(2, 1, 1, 'E') +
             Point(2, 2, 3, 'E') + Point(2, 3, 1, 'E') + Element(27, ""),
         {{OpMove, 0, 0, 0}, {OpSmooth, 1, 1, 0}, {OpSmoothPoint, 2, 3, 0}, {OpSmooth, 3, 1, 0}},
         false},
        {"an unknown type ends the item with the error flag",
         Point(2, 1, 0, 'A') + Point(2, 2, 0, 'E') + Element(24, "\x07") + Point(2, 9, 9, 'E'),
         {{OpMove, 1, 0, 0}, {OpLine, 2, 0, 0}},
         true},
    };
    for (const Case& c : cases) {
        ZeiFile f;
        f.items[0] = c.item;
        LoadZeiSetBytes(f.Bytes());
        // New flags for each case, so that the error compared below can come from this item alone.
        TZeiConversion flags;
        ExpectRecords(DecodeZeiItem(0, flags), c.want, c.what);
        EXPECT_EQ(flags.Error, c.error) << c.what;
    }
    // The loaded set is shared by the whole process; it is released so that no later test reads
    // these items.
    FreeZeiSet();
}

TEST(ZeiDrawingImport, ItemsBecomePlacedLinesWithArcsAndCurvesAsPoints) {
    // The arc settings are global, and the point count checked below depends on them: a quarter
    // circle at 26 steps per radian is 26 * pi / 2 = 40.8, hence 41 points.
    Geo.ArcResolution = 26;
    Geo.ArcStepsMin = kArcStepsMinDefault;
    Geo.ArcStepsMax = kArcStepsMaxDefault;
    ZeiFile f;
    std::string z3;
    // The relative 3D step (1, 0.5, 0.25). Y is put together by hand with its hundredths, 50,
    // before its units, 0. The two zero bytes need the explicit length, as a plain literal would
    // end at the first of them.
    Fixed(z3, 1), z3 += static_cast<char>(50), z3 += std::string("\x00\x00", 2), Fixed(z3, 0.25);
    // The arc starts at (10, 0), which is the 180 degree point of radius 5, so its centre is (15,
    // 0); sweeping -90 degrees leads over the top left to (15, 5).
    f.items[0] = Point(2, 1, 1, 'A') + Point(2, 1, 1, 'A') + Point(2, 3, 1, 'E') +
                 Element(101, z3 + "x") + Point(2, 10, 0, 'A') + Arc(5, 180, -90);
    // Items 1 and 2 differ by one curve point, to test both sides of the smallest count that gives
    // a curve.
    f.items[1] = Point(2, 0, 0, 'A') + Element(26, std::string("\x0a\0\x02", 3)) +
                 Point(2, 1, 1, 'E') + Point(2, 2, 0, 'E') + Point(2, 3, 1, 'E') + Element(27, "");
    f.items[2] = Point(2, 0, 0, 'A') + Element(26, std::string("\x0a\0\x02", 3)) +
                 Point(2, 1, 1, 'E') + Point(2, 2, 0, 'E') + Point(2, 3, 1, 'E') +
                 Point(2, 4, 0, 'E') + Element(27, "");
    // A line without a move before it: the item then starts from its origin, which is why two
    // records are expected below.
    f.items[3] = Point(2, 2, 0, 'E');
    f.widths[3] = 4;
    LoadZeiSetBytes(f.Bytes());
    // Points, the repeated one dropped, a 3D line, then an arc of radius 5 around (15, 0).
    const auto a = ReadZeiItem(0, {});
    ASSERT_GE(a.size(), 6u);
    EXPECT_EQ(a[0].Op, OpMove);
    EXPECT_FLOAT_EQ(a[0].X, 1);
    EXPECT_FLOAT_EQ(a[1].X, 3);
    // The step is added to the pen position (3, 1), which gives (4, 1.5).
    EXPECT_EQ(a[2].Op, OpLine3D);
    EXPECT_NEAR(a[2].X, 4, 1e-5);
    EXPECT_NEAR(a[2].Y, 1.5, 1e-5);
    EXPECT_NEAR(a[2].Z, 0.25, 1e-5);
    EXPECT_EQ(a[3].Op, OpMove);
    for (size_t i = 4; i < a.size(); ++i)
        EXPECT_NEAR(std::hypot(a[i].X - 15, a[i].Y), 5, 1e-4) << i;
    EXPECT_NEAR(a.back().X, 15, 1e-4);
    EXPECT_NEAR(a.back().Y, 5, 1e-4);
    EXPECT_EQ(a.size(),
              4u + 41u); // 41 points per quarter circle at 26 steps per radian, end included
    // A smooth curve with three points after its start gives nothing; with four it runs
    // through all of them.
    EXPECT_EQ(ReadZeiItem(1, {}).size(), 1u);
    const auto c = ReadZeiItem(2, {});
    // The move, then ten points for each of the four curve points.
    EXPECT_EQ(c.size(), 1u + 4 * 10);
    for (auto [x, y] : {std::pair{1, 1}, {2, 0}, {3, 1}, {4, 0}}) {
        // The distance from the curve point to the nearest record. The curve arrives as plain
        // points, so passing through a given point means that some record lies on it.
        double best = 1e9;
        for (const auto& r : c) best = std::min<double>(best, std::hypot(r.X - x, r.Y - y));
        EXPECT_LT(best, 1e-4) << x;
    }
    // Centred and turned by a quarter about the middle of the width, then moved.
    TZeiPlacement pl;
    pl.Centred = true;
    pl.Rotation = static_cast<float>(std::numbers::pi / 2);
    pl.XOffset = 100;
    const auto t = ReadZeiItem(3, pl);
    ASSERT_EQ(t.size(), 2u);
    // The item's origin lands on the offset point; (2, 0), its middle, lies a quarter turn from
    // it, 2 above.
    EXPECT_NEAR(t[0].X, 100, 1e-4);
    EXPECT_NEAR(t[0].Y, 0, 1e-4);
    EXPECT_NEAR(t[1].X, 100, 1e-4);
    EXPECT_NEAR(t[1].Y, 2, 1e-4);
    // Items run from 0 to 99; 100 is only the closing index entry and gives no records.
    EXPECT_TRUE(ReadZeiItem(100, {}).empty());
    FreeZeiSet();
}

class ZeiFontTest : public FontTest {};

TEST_F(ZeiFontTest, ItemsBecomeCharactersWithTheirWidthsAndLeftEdgeAtZero) {
    ZeiFile f;
    // Item n becomes code n + 32, so 33 is "A" (65) and 96 would be code 128. The leftmost X, 2.5,
    // is taken off every point, which turns 2.5, 4.5 and 6.5 into 0, 2 and 4.
    f.items[33] = Point(2, 2.5, 0, 'A') + Point(2, 4.5, 10, 'E') + Point(2, 6.5, 0, 'E'); // "A"
    f.widths[33] = 6.25;
    f.widths[1] = 3;                                         // "!" without elements
    f.items[40] = Point(2, 5, 5, 'A') + Circle(2);           // "H": a circle, leftmost point 3
    f.items[96] = Point(2, 0, 0, 'A') + Point(2, 1, 1, 'E'); // beyond code 127: not converted
    f.widths[96] = 1;
    LoadZeiSetBytes(f.Bytes());
    TZeiConversion flags;
    // The font is built from the loaded set, so this has to come before FreeZeiSet.
    WriteFile("Z.HZE", BuildZeiFont(flags));
    FreeZeiSet();
    EXPECT_FALSE(flags.Error);
    EXPECT_FALSE(flags.Range);
    SelectFontFile("Z.HZE");
    // The width comes from the set's index and not from the ink, which is only 4 wide.
    EXPECT_FLOAT_EQ(GetCharWidth('A'), 6.25f);
    EXPECT_FLOAT_EQ(GetCharWidth('!'), 3.0f);
    // A width alone makes no glyph; "!" has no elements but still keeps its advance of 3.
    EXPECT_FALSE(GlyphExists('!'));
    for (int c = 128; c <= 255; ++c) EXPECT_FALSE(GlyphExists(static_cast<uint8_t>(c))) << c;
    const int32_t offset128 = IndexEntry(FontEngine.Header, 128).Offset;
    // The data ends where code 128 would begin, so item 96 left no bytes behind either.
    EXPECT_EQ(HzeDataSize(FontEngine.Header), offset128);
    ReadGlyphRecords("G.TMP", 'A');
    ExpectRecords(ReadRecords(ReadFile("G.TMP")),
                  {{OpMove, 0, 0, 0}, {OpLine, 2, 10, 0}, {OpLine, 4, 0, 0}}, "A");
    // The circle keeps its radius; its centre moves with the left edge.
    ReadGlyphRecords("G.TMP", 'H');
    const auto h = ReadRecords(ReadFile("G.TMP"));
    ASSERT_GE(h.size(), 2u);
    // The circle starts at its rightmost point, 5 + 2 = 7, and moving the left edge from 3 to 0
    // makes that 4.
    EXPECT_NEAR(h[0].X, 4, 0.01);
    EXPECT_NEAR(h[0].Y, 5, 0.01);
    EXPECT_EQ(h[1].Op, OpArc);
    // X of an arc record is the radius; if it were shifted like a coordinate, 2 would become -1.
    EXPECT_NEAR(h[1].X, 2, 1e-5);
}

TEST_F(ZeiFontTest, ValuesBeyondTheFontsRangeAreClampedAndReported) {
    ZeiFile f;
    f.items[33] = Point(2, 0, 0, 'A') + Point(2, 400, 1, 'E');
    LoadZeiSetBytes(f.Bytes());
    TZeiConversion flags;
    WriteFile("Z.HZE", BuildZeiFont(flags));
    FreeZeiSet();
    EXPECT_TRUE(flags.Range);
    SelectFontFile("Z.HZE");
    ReadGlyphRecords("G.TMP", 'A');
    const auto a = ReadRecords(ReadFile("G.TMP"));
    ASSERT_EQ(a.size(), 2u);
    // 400 is cut to 327.67, which is 32767 hundredths, the largest signed 16-bit value. The glyph
    // keeps both its records.
    EXPECT_NEAR(a[1].X, 327.67, 1e-3);
}

TEST(ZeiBounds, CraftedOffsetsAndLengthsStayInsideTheData) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"offsets far beyond the data",
         [] {
             ZeiFile f;
             f.items[0] = Point(2, 1, 1, 'E');
             std::string b = f.Bytes();
             // Bytes 4 and 5 of index entry 1 hold its offset, here bytes 31 and 32 of the file.
             // Setting both to FF gives 65535, which is the start of item 1 and also the end of
             // item 0.
             b[21 + 6 * 1 + 4] = '\xFF', b[21 + 6 * 1 + 5] = '\xFF';
             return b;
         }()},
        {"an element longer than its item",
         [] {
             ZeiFile f;
             // The length byte claims 240 bytes in an item of 2, so the element would reach across
             // item 1 and past the end of the data.
             f.items[0] = std::string("\xF0\x03", 2);
             f.items[1] = Point(2, 1, 1, 'E');
             return f.Bytes();
         }()},
        {"elements of length 0",
         [] {
             ZeiFile f;
             // Stepping on by a length of 0 would stay on the same byte for ever, so part of the
             // check is that this case ends at all.
             f.items[0] = std::string(40, '\0');
             return f.Bytes();
         }()},
        {"a file of only the identification", std::string("ubu 86")},
        {"more than 50000 bytes",
         [] {
             ZeiFile f;
             // 99 * 600 = 59400 bytes of elements: above the 50000 of this case, but still below
             // 65536, so the 16-bit offsets do not wrap.
             for (int i = 0; i < 99; ++i)
                 f.items[static_cast<size_t>(i)] = std::string(600, '\x04');
             return f.Bytes();
         }()},
    };
    for (const Case& c : cases) {
        LoadZeiSetBytes(c.bytes);
        TZeiConversion flags;
        const std::string font = BuildZeiFont(flags);
        // Even a set without one usable element must give a font with a complete header.
        EXPECT_GE(font.size(), sizeof(THzeHeader)) << c.what;
        for (int i = 0; i < 100; ++i) {
            // i + 1 reaches 100, so the closing entry, the end of item 99, is held to the limit as
            // well.
            EXPECT_LE(ZeiItemOffset(i + 1), kZeiReadLimit) << c.what;
            // The records are not compared; what counts is that decoding returns for every item of
            // a damaged set.
            DecodeZeiItem(i, flags);
        }
    }
    FreeZeiSet();
    // With no set loaded the queries still answer, as for an empty item of width 0.
    EXPECT_FALSE(ZeiItemExists(0));
    EXPECT_FLOAT_EQ(ZeiItemWidth(0), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
