// The ".HZE" layout and its element coding.
#include "tests/fonts/FontFixtures.h"

#include "platform/Rounding.h"

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The reals are checked as values and as bytes, because other readers of the format depend on the
// exact 6-byte form. The second is the reciprocal of the first: 1 / 180900000 is about 5.5279e-9.
TEST(HzeHeader, DefaultsOfANewFont) {
    THzeHeader h;
    FillDefaultHzeHeader(h);
    EXPECT_EQ(h.Maker.view(), "Tolvan");
    EXPECT_EQ(h.Flag, 1);
    EXPECT_EQ(h.DisplayName.view(), "KeinName");
    EXPECT_DOUBLE_EQ(Real48ToDouble(h.ScaleReal), 180900000.0);
    EXPECT_NEAR(Real48ToDouble(h.ReciprocalReal), 5.5279e-9, 1e-13);
    // The two reals as the file holds them.
    const uint8_t scale[6] = {156, 0, 0, 10, 133, 44}, reciprocal[6] = {101, 2, 42, 16, 240, 61};
    EXPECT_EQ(0, std::memcmp(scale, h.ScaleReal, 6));
    EXPECT_EQ(0, std::memcmp(reciprocal, h.ReciprocalReal, 6));
    // The loop includes entry 256, which holds the end of the data, so zero there means a font
    // with no glyph data.
    for (int c = 32; c <= 256; ++c) {
        EXPECT_EQ(+IndexEntry(h, c).Offset, 0);
        EXPECT_EQ(+IndexEntry(h, c).Width, 0);
    }
    EXPECT_EQ(h.KerningDistance, 0);
    // Filler bytes of the short strings are zero.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&h);
    // Maker has a length byte and the 6 letters of "Tolvan" in bytes 0 to 6, which leaves byte 7
    // as its filler.
    for (int i = 1 + 6; i < 8; ++i) EXPECT_EQ(bytes[i], 0);
}

// The length is the number of bytes that the decoder must report as consumed. It equals the size
// of the bytes given, so cutting off one byte makes each element incomplete.
struct ElementCase {
    const char* name;
    Bytes bytes;
    TVectorRecord expected;
    int length;
};

// 16-bit forms hold hundredths: 250 is a radius of 2.5 and 9000 an angle of 90 degrees, which the
// record has in radians. Ops 8 and 9 differ only in the sign of the sweep. The float ops 127 down
// to 119 decode to the same record ops as their 16-bit partners.
TEST(HzeElement, EveryFormDecodesToItsRecord) {
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const ElementCase cases[] = {
        {"line 16", Bytes().P16(10, 1.25, -2.5), Rec(10, 1.25f, -2.5f), 5},
        {"move 16", Bytes().P16(11, -3, 4), Rec(11, -3, 4), 5},
        {"bezier 1", Bytes().P16(14, 1, 2), Rec(14, 1, 2), 5},
        {"bezier 2", Bytes().P16(15, 1, 2), Rec(15, 1, 2), 5},
        {"bezier end", Bytes().P16(16, 1, 2), Rec(16, 1, 2), 5},
        {"smooth bracket", Bytes().P16(17, 1, 2), Rec(17, 1, 2), 5},
        {"smooth point", Bytes().P16(18, 1, 2), Rec(18, 1, 2), 5},
        {"spline control", Bytes().P16(25, 1, 2), Rec(25, 1, 2), 5},
        {"spline end", Bytes().P16(26, 1, 2), Rec(26, 1, 2), 5},
        {"layer", Bytes().P16(128, 3, 4), Rec(128, 3, 4), 5},
        {"arc ccw", Bytes().Op(8).U16(250).U16(9000).U16(18000),
         Rec(13, 2.5f, static_cast<float>(90 * kDeg), static_cast<float>(180 * kDeg)), 7},
        {"arc cw", Bytes().Op(9).U16(250).U16(9000).U16(18000),
         Rec(13, 2.5f, static_cast<float>(90 * kDeg), static_cast<float>(-180 * kDeg)), 7},
        {"arc float", Bytes().Op(13).F(2.5f).F(1.0f).F(-0.5f), Rec(13, 2.5f, 1.0f, -0.5f), 13},
        {"line float", Bytes().PF(127, 1.5f, 2.5f), Rec(10, 1.5f, 2.5f), 9},
        {"move float", Bytes().PF(126, 1.5f, 2.5f), Rec(11, 1.5f, 2.5f), 9},
        {"bezier 1 float", Bytes().PF(125, 1.5f, 2.5f), Rec(14, 1.5f, 2.5f), 9},
        {"bezier 2 float", Bytes().PF(124, 1.5f, 2.5f), Rec(15, 1.5f, 2.5f), 9},
        {"bezier end float", Bytes().PF(123, 1.5f, 2.5f), Rec(16, 1.5f, 2.5f), 9},
        {"smooth bracket float", Bytes().PF(122, 1.5f, 2.5f), Rec(17, 1.5f, 2.5f), 9},
        {"smooth point float", Bytes().PF(121, 1.5f, 2.5f), Rec(18, 1.5f, 2.5f), 9},
        {"spline control float", Bytes().PF(120, 1.5f, 2.5f), Rec(25, 1.5f, 2.5f), 9},
        {"spline end float", Bytes().PF(119, 1.5f, 2.5f), Rec(26, 1.5f, 2.5f), 9},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        TVectorRecord r{};
        int32_t damaged = 0;
        ASSERT_EQ(DecodeHzeElement(c.bytes.b.data(), c.bytes.b.size(), r, damaged), c.length);
        EXPECT_EQ(r.Op, c.expected.Op);
        EXPECT_FLOAT_EQ(r.X, c.expected.X);
        EXPECT_FLOAT_EQ(r.Y, c.expected.Y);
        EXPECT_FLOAT_EQ(r.Z, c.expected.Z);
        EXPECT_EQ(damaged, 0);
        // Cut off by one byte: not an element.
        EXPECT_EQ(DecodeHzeElement(c.bytes.b.data(), c.bytes.b.size() - 1, r, damaged), -1);
    }
}

// An unknown op returns 0 and a cut element -1, so a caller can tell the end of a glyph from
// missing data. The buffer of 16 bytes is longer than the longest element, 13, so the 0 can only
// come from the op.
TEST(HzeElement, UnknownOpsEndTheGlyph) {
    for (uint8_t op : {0, 1, 12, 19, 27, 118, 129, 255}) {
        uint8_t bytes[16] = {op};
        TVectorRecord r{};
        int32_t damaged = 0;
        EXPECT_EQ(DecodeHzeElement(bytes, sizeof bytes, r, damaged), 0) << int(op);
        EXPECT_EQ(HzeElementLength(op), 0);
    }
}

TEST(HzeElement, DamagedFloatsReadAsZeroAndAreCounted) {
    // NaN is listed because it compares false with both limits, so a test that only looks for
    // values beyond them would let it pass.
    const float bad[] = {200000.0f, -100000.5f, INFINITY, NAN};
    for (float v : bad) {
        Bytes b;
        b.PF(127, v, 1.0f);
        TVectorRecord r{};
        int32_t damaged = 0;
        // The full length of 9 is returned even for a damaged value, so the elements behind it are
        // still found in the right place.
        ASSERT_EQ(DecodeHzeElement(b.b.data(), b.b.size(), r, damaged), 9);
        EXPECT_FLOAT_EQ(r.X, 0.0f);
        EXPECT_FLOAT_EQ(r.Y, 1.0f);
        EXPECT_EQ(damaged, 1);
    }
    Bytes edge;
    // The limit itself is allowed: exactly 100000 in either direction is kept and not counted,
    // while -100000.5 above is already damaged.
    edge.PF(127, 100000.0f, -100000.0f);
    TVectorRecord r{};
    int32_t damaged = 0;
    DecodeHzeElement(edge.b.data(), edge.b.size(), r, damaged);
    EXPECT_EQ(damaged, 0);
    EXPECT_FLOAT_EQ(r.X, 100000.0f);
}

// Each record is encoded, decoded again and compared, so the two functions must agree on each
// form. Coordinates are written as floats and come back exactly. The layer marker has only a
// 16-bit form, so it is rounded to hundredths: 3.004 becomes 3 and -4.006 becomes -4.01.
TEST(HzeElement, ReplacementWritesFloatFormsArcsAndLayerMarkers) {
    struct Case {
        TVectorRecord in;
        std::vector<uint8_t> ops; // expected element op, empty = nothing written
        int length;
    } cases[] = {
        {Rec(10, 1, 2), {127}, 9},
        {Rec(127, 1, 2), {127}, 9},
        {Rec(11, 1, 2), {126}, 9},
        {Rec(126, 1, 2), {126}, 9},
        {Rec(14, 1, 2), {125}, 9},
        {Rec(15, 1, 2), {124}, 9},
        {Rec(16, 1, 2), {123}, 9},
        {Rec(17, 1, 2), {122}, 9},
        {Rec(18, 1, 2), {121}, 9},
        {Rec(25, 1, 2), {120}, 9},
        {Rec(26, 1, 2), {119}, 9},
        {Rec(13, 1, 2, 3), {13}, 13},
        {Rec(128, 3.004f, -4.006f), {128}, 5},
        {Rec(12, 1, 2), {}, 0},
        {Rec(27, 1, 2), {}, 0},
    };
    for (const Case& c : cases) {
        uint8_t out[16];
        int n = EncodeHzeElement(c.in, out, false);
        ASSERT_EQ(n, c.length) << int(c.in.Op);
        // Records without an element write nothing, so there is no op byte to look at and the list
        // of expected ops is empty.
        if (n == 0) continue;
        EXPECT_EQ(out[0], c.ops[0]);
        TVectorRecord back{};
        int32_t damaged = 0;
        ASSERT_EQ(DecodeHzeElement(out, n, back, damaged), n);
        if (c.in.Op == 128) {
            EXPECT_FLOAT_EQ(back.X, 3.0f);
            EXPECT_FLOAT_EQ(back.Y, -4.01f);
        } else {
            EXPECT_FLOAT_EQ(back.X, c.in.X);
            EXPECT_FLOAT_EQ(back.Y, c.in.Y);
            // Only arcs carry a third value; for the other records Z must read back as zero,
            // whatever the element bytes hold.
            EXPECT_FLOAT_EQ(back.Z, c.in.Op == 13 ? c.in.Z : 0.0f);
        }
    }
    // The character-set form takes drawing records only.
    uint8_t out[16];
    // With the last argument true, the ops 127 and 128 are refused, although the loop above shows
    // them being written with false.
    EXPECT_EQ(EncodeHzeElement(Rec(127, 1, 2), out, true), 0);
    EXPECT_EQ(EncodeHzeElement(Rec(128, 1, 2), out, true), 0);
    EXPECT_EQ(EncodeHzeElement(Rec(10, 1, 2), out, true), 9);
}

// The writer picks the shortest form that fits. The three points of 'A' take 5 bytes each, 15 in
// all. X = 1000 would be 100000 hundredths, too much for 16 bits, so that line takes 9 bytes and
// the glyph of 255 takes 14, for 29 bytes of data.
TEST(HzeImage, WriterBuildsIndexAndOptionalKerningTable) {
    auto src = std::make_unique<THzeFontSource>();
    FillDefaultHzeHeader(src->Header);
    src->Glyphs[uint8_t('A')] = {Rec(11, 0, 0), Rec(10, 5, 10), Rec(10, 10, 0)};
    src->Glyphs[255] = {Rec(11, 0, 0), Rec(10, 1000, 0)}; // beyond the 16-bit form
    std::vector<uint8_t> img = BuildHzeFontImage(*src);
    // BuildHzeFontImage fills in the index of the source's own header, so the offsets can be
    // checked there after the call. 'B' has no glyph and gets offset 15, the same as the next
    // glyph that exists.
    const THzeHeader& h = src->Header;
    EXPECT_EQ(+IndexEntry(h, 'A').Offset, 0);
    EXPECT_EQ(+IndexEntry(h, 'B').Offset, 15);
    EXPECT_EQ(+IndexEntry(h, 255).Offset, 15);
    EXPECT_EQ(HzeDataSize(h), 15 + 5 + 9);
    EXPECT_EQ(img.size(), size_t(kHzeHeaderSize + 29));
    src->HasKerningTable = true;
    EXPECT_EQ(BuildHzeFontImage(*src).size(), size_t(kHzeHeaderSize + 29 + kHzeKerningTableSize));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
