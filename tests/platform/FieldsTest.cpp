// The field editors and the number texts: FormatFloat and its companions as tables, the numeric
// fields' limits, beeps and end codes, the character and choice fields, the work timer.
#include "tests/platform/WidgetFixture.h"

#include "kernel/NcNumbers.h"
#include "platform/FieldRows.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HMedia.h"
#include "platform/HMessages.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vumo {
namespace VUMO_TEST_LOCAL {

// The width field is a minimum, not a limit, so the rows pair widths with values that fit and
// values that don't. Trimming of zeros shows where three decimals meet a width smaller than three:
// width 1 gives "-3", while width 3 keeps "1.500".
TEST(FormatFloat, Table) {
    struct Case {
        int width, decimals;
        float x;
        const char* text;
    };
    // An over-wide number gives up decimals until it fits: 100000.19 with three decimals would
    // need ten characters, so in a field of 8 one decimal is left, "100000.2". At 123456784 the
    // nine digits alone exceed 8, so the decimals go and the text overflows the field.
    const Case cases[] = {
        {0, 3, 7.0f, "7"},
        {0, 3, 0.25f, "0.25"},
        {0, 3, 12.5f, "12.5"},
        {0, 3, 12.345f, "12.345"},
        {1, 3, -3.0f, "-3"},
        {0, 2, 7.0f, "7.00"},  // only three decimals are trimmed
        {3, 3, 1.5f, "1.500"}, // decimals equal to the width: no trimming
        {8, 3, 12.5f, "  12.500"},
        {8, 0, 42.0f, "      42"},
        {6, 2, -1.5f, " -1.50"},
        // Wider than the field: the decimals give way, the digits before the point never do.
        {8, 3, 100000.19f, "100000.2"},
        {8, 3, -1234567.0f, "-1234567"},
        {8, 0, 1.0e9f, "1000000000"},
        {8, 2, 123456784.0f, "123456784"},
        {10, 2, 123456784.0f, "123456784.00"},
        // Long compact texts keep all their digits.
        {0, 3, 1.0e9f, "1000000000"},
        {0, 3, -100000.0f, "-100000"},
        {0, 3, 1234567.5f, "1234567.5"},
    };
    // The rows have no names, so width, decimals and value are printed to tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(
            std::string(c.text),
            FormatFloat(static_cast<uint8_t>(c.width), static_cast<uint8_t>(c.decimals), c.x).str())
            << c.width << " " << c.decimals << " " << c.x;
}

// The rows of a dialog walked by end codes: the numbering dialog's two rows (page-up moves on) and
// rows with a spacer where confirming the last row's field confirms the dialog.
bool RowSixIsASpacer(int row) {
    // Stands for a blank line inside a dialog. A step that would land on row 6 goes on in its own
    // direction, so down from 5 gives 7 and up from 7 gives 5.
    return row == 6;
}

// Drives StepFieldRow without any dialog on screen. The first walk has rows 0 to 1, the second
// rows 2 to 8 with the spacer; steps beyond either end stay on the end row.
TEST(FieldRows, EndCodesMoveWithinTheRowsAndEndTheDialog) {
    // One set of rows with the expected outcome of each code. Each list of rows in After runs
    // parallel to Codes, so a code added to one must be added to every list of the same walk.
    struct TWalk {
        TFieldRows Rows;
        std::vector<uint8_t> Codes;
        std::vector<std::pair<int, std::vector<int>>> After; // a row, and the row after each code
        uint8_t AcceptOnLast;                                // the result of confirming the last
    } walks[] = {
        {{0, 1, nullptr, false, true},
         {EndAccept, EndDown, EndPgUp, EndUp, EndPgDn, EndLeft},
         {{0, {1, 1, 1, 0, 0, 0}}, {1, {1, 1, 1, 0, 0, 1}}},
         0},
        {{2, 8, RowSixIsASpacer, true, false},
         {EndAccept, EndDown, EndPgDn, EndUp, EndPgUp},
         {{2, {3, 3, 3, 2, 2}}, {5, {7, 7, 7, 4, 4}}, {7, {8, 8, 8, 5, 5}}, {8, {8, 8, 8, 7, 7}}},
         EndF1}};
    for (const TWalk& w : walks) {
        for (const auto& [from, after] : w.After)
            for (size_t i = 0; i < w.Codes.size(); ++i) {
                // Row and result start afresh for each code, so the expected rows are single steps
                // from the starting row and not a path. From row 5, EndAccept and EndDown both
                // give 7.
                int row = from;
                uint8_t result = 0;
                StepFieldRow(w.Rows, w.Codes[i], row, result);
                EXPECT_EQ(row, after[i]) << "code " << int(w.Codes[i]) << " from row " << from;
                // A result other than 0 ends the dialog. Confirming the last row gives it in the
                // second walk, as EndF1; in the first walk AcceptOnLast is 0, so confirming row 1
                // leaves the result at 0 too.
                const bool ends = w.Codes[i] == EndAccept && from == w.Rows.Last;
                EXPECT_EQ(result, ends ? w.AcceptOnLast : 0) << "code " << int(w.Codes[i]);
            }
        // These codes end the dialog from within the rows and must leave the row where it was.
        // EndF10 is reported as EndF1, so a caller has one code less to tell apart.
        for (const auto& [code, result] :
             {std::pair<uint8_t, uint8_t>{EndCancel, EndCancel}, {EndF1, EndF1}, {EndF10, EndF1}}) {
            int row = w.Rows.Last;
            uint8_t got = 0;
            StepFieldRow(w.Rows, code, row, got);
            EXPECT_EQ(got, result) << "code " << int(code);
            EXPECT_EQ(row, w.Rows.Last);
        }
    }
}

// Width 0 means no padding. The padded forms fill on the left, and a number longer than its
// zero-padded width keeps all its digits, as 12345 does with width 3.
TEST(NumberTexts, IntegersTimesAndBits) {
    EXPECT_EQ("  5", IntToStr16(5, 3).str());
    EXPECT_EQ("-5", IntToStr16(-5, 0).str());
    EXPECT_EQ("-214748364", IntToStr32(INT32_MIN, 0).str()) << "cut to its first 10 characters";
    EXPECT_EQ("    12", IntToStr32(12, 6).str());
    EXPECT_EQ("007", IntToStrZeroPad(7, 3).str());
    EXPECT_EQ("12345", IntToStrZeroPad(12345, 3).str());
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5.
    EXPECT_EQ("01:02:05", SecondsToHms(3725).str());
    EXPECT_EQ("00:00:00", SecondsToHms(0).str());
    // The hours do not wrap at a day or at two digits: 360010 is 100 * 3600 + 10.
    EXPECT_EQ("100:00:10", SecondsToHms(360010).str());
    EXPECT_EQ("(00000101)B", ByteToBinText(5).str());
    EXPECT_EQ("(10000000)B", ByteToBinText(128).str());
    EXPECT_EQ("1010", NibbleToBinText(10).str());
    // Just the low four bits count, and those of 16 are all zero.
    EXPECT_EQ("0000", NibbleToBinText(16).str());
}

// Fixed computes its digits itself; the C library's printf is the reference it must match
// byte for byte: exact ties go to the even neighbour, negative zero and negatives that round
// to zero keep their sign, huge and tiny values and every precision and width in use.
std::string PrintfFixed(int width, int decimals, double x) {
    // snprintf writes at most 399 characters and the closing null here, so longer texts come back
    // cut. The comparison of the widest text further down relies on exactly this size.
    char buf[400];
    // Through the star, a negative width means left-aligned in its absolute value and a negative
    // precision counts as not given, which makes it six decimals. Fixed is held to both rules.
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, x);
    return buf;
}

TEST(NumberTexts, FixedMatchesPrintfOnATableOfValues) {
    // Picked for the places where digit code tends to break: ties, carries that lengthen the
    // number (999.9995), both sides of the 64-bit integer range, the largest and smallest doubles,
    // and values that are no finite number.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -0.5,
                                  -2.5,
                                  0.125,
                                  0.375,
                                  -0.0625,
                                  1.0005,
                                  0.0005,
                                  -0.0005,
                                  0.00049999999999999999,
                                  -0.0001,
                                  999.9995,
                                  9.9999999,
                                  -9.99951,
                                  12.345,
                                  100000.19,
                                  4503599627370495.5,
                                  9007199254740993.0,
                                  1.0e15,
                                  1.0e18,
                                  9.2233720368547758e18,
                                  1.8446744073709552e19,
                                  1.0e20,
                                  1.0e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  1.0e-300,
                                  1.0e-17,
                                  5.0e-18,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Every half, quarter, ... up to 2^-20 steps near zero and near the NC range: the ties.
    for (int shift = 1; shift <= 20; ++shift)
        for (int k = -40; k <= 40; ++k) {
            // These are k / 2^shift, which a double holds exactly, so the ties are real ones. With
            // shift 3 and k 1 the value is 0.125, which two decimals must turn into 0.12; with
            // shift 1 and k 5 it is 2.5, which no decimals must turn into 2.
            values.push_back(std::ldexp(k, -shift));
            // The same fractions behind a whole number of four digits, so that a tie is also met
            // with digits in front of it.
            values.push_back(1234.0 + std::ldexp(k, -shift));
        }
    // Random floats as the program passes them (single precision widened), and random doubles
    // from their bit patterns over the whole range.
    std::mt19937_64 random(20240611);
    // One draw of 64 bits feeds four values of different kinds. The seed is fixed, so a failure
    // comes back on the next run.
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        float f;
        const uint32_t low = static_cast<uint32_t>(bits);
        // The low half is taken as the bits of a float, so infinities, NaNs and denormal numbers
        // can turn up as well.
        std::memcpy(&f, &low, 4);
        values.push_back(f);
        // Whole thousandths from -2000.000 to 1999.999, rounded to single precision before they
        // are widened.
        values.push_back(static_cast<float>(static_cast<int64_t>(bits % 4000000) - 2000000) /
                         1000.0f);
        values.push_back(std::bit_cast<double>(bits));
        // Shifting by 11 leaves 53 bits, which a double holds without rounding. The scale of 2^0
        // down to 2^-69 then puts the binary point at many places within and before those bits.
        values.push_back(std::ldexp(static_cast<double>(bits >> 11), -static_cast<int>(bits % 70)));
    }
    const std::vector<std::pair<int, int>> formats = {
        {9, 3}, {11, 4}, {9, 2}, {9, 0}, {10, 3}, {8, 3}, {0, 4}, {0, 3}, {2, 0}, {6, 0}, {0, 0}};
    size_t compared = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double x = values[i];
        for (auto [width, decimals] : formats) {
            // An assertion rather than an expectation: the first mismatch stops the test instead
            // of printing many thousands. The value is shown in hexadecimal because decimal output
            // could hide its last bits.
            ASSERT_EQ(Fixed(width, decimals, x), PrintfFixed(width, decimals, x))
                << width << "." << decimals << " of " << std::hexfloat << x;
            ++compared;
        }
        // Every precision and a spread of widths, negative ones (left-aligned) included.
        const int width = static_cast<int>(i % 83) - 8, decimals = static_cast<int>(i % 23) - 1;
        ASSERT_EQ(Fixed(width, decimals, x), PrintfFixed(width, decimals, x))
            << width << "." << decimals << " of " << std::hexfloat << x;
        // The buffer must hold the longest text asked for here: up to 309 digits before the point
        // for the largest doubles, with the point, 21 decimals and a sign.
        char out[kFixedTextCapacity];
        ASSERT_EQ(FixedTo(out, width, decimals, x), PrintfFixed(width, decimals, x).size());
    }
    // Keeps the test from passing on a shrunken list. There are 37 table values, 3240 ties and
    // 80000 random ones, which with 11 formats makes 916047 comparisons.
    EXPECT_GT(compared, 800000u);
    // The widest text is cut where printf's buffer of 400 characters ends.
    EXPECT_EQ(Fixed(0, 100, 1.0e300), PrintfFixed(0, 100, 1.0e300));
    // Uncut this would be 301 digits, the point and 100 decimals, 402 characters.
    EXPECT_EQ(Fixed(0, 100, 1.0e300).size(), 399u);
    // Padding that stays just inside the limit: 22 characters of number are filled up to 390.
    EXPECT_EQ(Fixed(390, 20, 1.0), PrintfFixed(390, 20, 1.0));
}

// The NC writer's texts: printf's digits with trailing zeros of the decimals cut, the point too
// where all went and it may go. Floats on both sides of the 2^32 units that its short way takes.
TEST(NumberTexts, CutFixedIsPrintfWithItsTrailingZerosCut) {
    // With three decimals 4294967.0 is 4294967000 units, just below 2^32 = 4294967296, and
    // 4294967.5 is 4294967500, just above. The 429496 pair does the same for four decimals.
    std::vector<double> values = {0.0,         -0.0,       0.5,         -2.5,       0.0005f,
                                  -0.0005f,    10.0,       100.25,      1.0e-30,    4294967.0f,
                                  4294967.5f,  4294968.0f, -4294968.0f, 429496.72f, 429496.8f,
                                  42949672.0f, 1.0e15,     3.0e38f,     25.4 / 3,   std::nan("")};
    std::mt19937 random(977);
    // Odd rounds give thousandths, even rounds 64ths. The 64ths are exact in binary and have up to
    // six decimals, so 1/64 = 0.015625 is a true tie at five decimals.
    for (int i = 0; i < 3000; ++i)
        values.push_back(static_cast<float>(static_cast<int32_t>(random() % 8000001) - 4000000) /
                         (i % 2 ? 1000.0f : 64.0f));
    for (const double x : values)
        for (int decimals = 0; decimals <= 5; ++decimals)
            for (int zeros = 0; zeros <= decimals; ++zeros)
                for (const bool pointGoes : {false, true}) {
                    // The expected text is made by plain string cutting, independent of the code
                    // under test. 100.25 with four decimals is "100.2500"; one zero cut leaves
                    // "100.250", two leave "100.25".
                    std::string expected = PrintfFixed(0, decimals, x);
                    // The search for the point protects zeros of the whole number: 10 without
                    // decimals has no point, so it stays "10" rather than becoming "1".
                    for (int k = 0; k < zeros && expected.back() == '0' &&
                                    expected.find('.') != std::string::npos;
                         ++k)
                        expected.pop_back();
                    // When the point may not go, 10 with all its decimals cut stays "10.".
                    if (pointGoes && expected.back() == '.') expected.pop_back();
                    char text[32];
                    // The text is written backwards so that it ends at the address passed in. It
                    // starts wherever the result points and is read up to the buffer's end, not up
                    // to a null.
                    const char* start =
                        CutFixedBefore(text + sizeof text, x, decimals, zeros, pointGoes);
                    if (!std::isfinite(x)) {
                        EXPECT_EQ(start, nullptr);
                    }
                    // Beyond 64 bits of units the caller takes printf's way.
                    if (!std::isfinite(x) || std::fabs(x) * std::pow(10.0, decimals) > 1.0e18)
                        continue;
                    // The bound above is inclusive: 1.0e15 with three decimals makes 1.0e18 units
                    // and is still compared, while with four decimals it is skipped.
                    ASSERT_NE(start, nullptr) << x;
                    ASSERT_EQ(std::string(start, static_cast<const char*>(text + sizeof text)),
                              expected)
                        << decimals << " decimals, " << zeros << " zeros of " << std::hexfloat << x;
                }
}

// The plain format's word by the table of thousandths: printf's three decimals with their
// trailing zeros and a lone point cut, behind its letter and whatever the text held before.
TEST(NumberTexts, ThousandthsWordIsPrintfWithItsTrailingZerosCut) {
    // Negative values that round to zero are included because their sign stays: -0.0004 becomes
    // "-0.000" and, once cut, "-0".
    std::vector<float> values = {0.0f,       -0.0f,      0.5f,        -2.5f,      0.0005f,
                                 -0.0005f,   0.0015f,    -0.0004f,    10.0f,      100.25f,
                                 1.0e-30f,   4294967.0f, 4294967.5f,  4294968.0f, -4294968.0f,
                                 429496.72f, 429496.8f,  42949672.0f, 3.0e38f,    1.2345f,
                                 999.9995f,  -999.9995f, 0.1f,        0.01f,      0.001f};
    // Each length of the whole number, at both of its ends, with and without thousandths.
    for (float decade = 1.0f; decade <= 1.0e6f; decade *= 10.0f)
        for (const float v : {decade - 1.0f, decade, decade - 0.001f, decade + 0.5f})
            values.insert(values.end(), {v, -v});
    std::mt19937 random(978);
    for (int i = 0; i < 20000; ++i) {
        const int32_t n = static_cast<int32_t>(random() % 8000001) - 4000000;
        // Thousandths mostly come out as short texts, 64ths bring exact ties, and sevenths seldom
        // end within three decimals.
        values.push_back(static_cast<float>(n) / (i % 3 == 0   ? 1000.0f
                                                  : i % 3 == 1 ? 64.0f
                                                               : 7.0f));
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random()))); // any bits
    }
    for (const float v : values)
        for (const std::string_view letter : {std::string_view(), std::string_view(" X"),
                                              std::string_view("LONGER THAN ANY NUMBER TEXT ")}) {
            // Both texts begin with something already in them, so a function that overwrites
            // instead of appending is noticed.
            std::string got = "G1", expected = "G1";
            const bool took = AppendNcThousandthsWord(got, letter, v);
            // The general function decides which values have a word at all. The table version must
            // refuse whenever this one does and accept whenever it accepts, since the two are
            // meant to be interchangeable.
            if (!AppendNcFixedWord(expected, letter, v, 3, 3, true)) {
                // Where there are no fixed digits (no number, or far beyond any machine) the
                // caller takes the general way.
                EXPECT_FALSE(took) << v;
                continue;
            }
            std::string number = PrintfFixed(0, 3, v);
            while (number.back() == '0') number.pop_back();
            // Three decimals guarantee a point, which stops the loop above before it reaches the
            // whole number: "10.000" becomes "10." and then "10".
            if (number.back() == '.') number.pop_back();
            ASSERT_TRUE(took) << v;
            ASSERT_EQ(got, "G1" + std::string(letter) + number) << std::hexfloat << v;
            ASSERT_EQ(got, expected) << std::hexfloat << v;
        }
}

// Halves go to the even neighbour: 0.125 to 0.12, 2.5 to 2, 3.5 to 4, and -0.75 to -0.8. With 7
// decimals the expected result is a whole number, 3 for 3.14159.
TEST(NumberTexts, RoundToDecimals) {
    struct Case {
        float in;
        int decimals;
        float out;
    };
    for (const Case c :
         {Case{0.125f, 2, 0.12f}, Case{2.5f, 0, 2.0f}, Case{3.5f, 0, 4.0f}, Case{3.14159f, 7, 3.0f},
          Case{1.23456f, 3, 1.235f}, Case{-0.75f, 1, -0.8f}, Case{2.000004f, 5, 2.0f}}) {
        // Rounding works in place, so it gets a copy and the row's input remains for the failure
        // text.
        float v = c.in;
        RoundToDecimals(v, static_cast<int16_t>(c.decimals));
        EXPECT_FLOAT_EQ(c.out, v) << c.in << " " << c.decimals;
    }
}

// A move is steep when it rises by more than its sideways travel divided by 0.2. For 0.9 sideways
// that is 4.5, so a rise of 5 counts; for 1.1 it is 5.5 and the same rise does not. Tiny rises do
// not count even when they go straight up.
TEST(SteepRetract, Table) {
    struct Case {
        TVectorRecord previous, current;
        bool steep;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 5}, true},
        {{0, 0, 0, 0}, {0, 10, 0, 5}, false},
        {{0, 0, 0, 0}, {0, 0, 0, 0.0005f}, false},
        {{0, 0, 0, 0}, {0, 0.9f, 0, 5}, true}, // 5 > 0.9 / 0.2
        {{0, 0, 0, 0}, {0, 1.1f, 0, 5}, false},
        {{0, 0, 0, 6}, {0, 0, 0, 1}, false},       // falling
        {{0, 0, 0, -5}, {0, 0, 0, 0.001f}, false}, // not above the work piece
    };
    // The function takes the current point first and the previous one second, the reverse of the
    // table's order.
    for (const auto& c : cases)
        EXPECT_EQ(c.steep, IsSteepRetract(c.current, c.previous))
            << c.current.X << " " << c.current.Z;
}

// Runs the field editors on scripted input. An editor returns only after an end code, so a test
// first calls Begin, queues its keys, then calls the editor, checks the outcome and calls Drain.
class Fields_ : public test::WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        OpenMessageFile();
        Media.SoundMode = 2;
    }
    void Enter() { Plain(host::VkReturn, 28); }
    void Esc() { Plain(host::VkEscape, 1); }
    void Tab() { Plain(host::VkTab, 15); }
    // The field waits for released buttons first; the script is used up afterwards.
    void Begin() { Host().ScriptWait(20); }
    // An editor may return while scripted input is left over. Pumping it away keeps one case's
    // keys from reaching the next case's field.
    void Drain() {
        while (!Host().ScriptDone()) PumpAndUpdateButtons();
    }
};

TEST_F(Fields_, YesNoTexts) {
    // The first five characters of the message, blanks included.
    EXPECT_EQ("   Yes  ", YesNoText('J').str());
    // O counts as yes just as J does; X, which is neither, gives the text for no.
    EXPECT_EQ("   Yes  ", YesNoText('O').str());
    EXPECT_EQ("   No   ", YesNoText('X').str());
    EXPECT_EQ(1.0f, YesCharToFloat('Y'));
    EXPECT_EQ(0.0f, YesCharToFloat('N'));
}

// A value over the limit is refused with a beep on Enter, but Esc brings it into range silently.
// The clamping variant takes the limit on the first Enter and still beeps.
TEST_F(Fields_, FloatFieldLimitsBeepsAndEndCodes) {
    using K = std::function<void(Fields_&)>;
    auto text = [](const char* t) { return K([=](Fields_& f) { f.Text(t); }); };
    const K enter = [](Fields_&f) { f.Enter(); }, esc = [](Fields_&f) { f.Esc(); };
    struct Case {
        const char* name;
        bool clamp;
        float maximum, minimum;
        int decimals;
        float before;
        std::vector<K> keys;
        float after;
        int endCode;
        int beeps;
    };
    // After a refused 12 the field shows the limit 10: typing 4 replaces it, while a second Enter
    // accepts the 10. In the row with rounded limits, 0.125 becomes 0.12 at two decimals, and the
    // untouched 5 is brought down to it without a beep.
    const Case cases[] = {
        {"in range", false, 10, 0, 3, 5, {text("7"), enter}, 7, 2, 0},
        {"arithmetic", false, 10, 0, 3, 5, {text("2*3"), enter}, 6, 2, 0},
        {"out of range: beep and edit again",
         false,
         10,
         0,
         3,
         5,
         {text("12"), enter, text("4"), enter},
         4,
         2,
         1},
        {"out of range shown clamped for editing",
         false,
         10,
         0,
         3,
         5,
         {text("12"), enter, enter},
         10,
         2,
         1},
        {"not a number: edited again without a beep",
         false,
         10,
         0,
         3,
         5,
         {text("1a"), enter, text("3"), enter},
         3,
         2,
         0},
        {"Esc keeps the entry, clamped", false, 10, 0, 3, 5, {text("25"), esc}, 10, 3, 0},
        {"Esc leaves a field that is not a number with the old value",
         false,
         10,
         0,
         3,
         5,
         {text("1a"), esc},
         5,
         3,
         0},
        {"Up ends",
         false,
         10,
         0,
         3,
         5,
         {text("8"), [](Fields_& f) { f.Extended(host::VkUp, 72); }},
         8,
         4,
         0},
        {"clamp variant takes the limit at once", true, 10, 0, 3, 5, {text("12"), enter}, 10, 2, 1},
        {"limits are rounded first (halves to even)", false, 0.125f, 0, 2, 5, {enter}, 0.12f, 2, 0},
        {"a plain Enter keeps every digit", false, 10, 0, 3, 1.23456f, {enter}, 1.23456f, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host collects beeps across cases, so the count must start from nothing each time.
        Host().beeps.clear();
        Begin();
        for (const auto& k : c.keys) k(*this);
        float value = c.before;
        // No case expects 99, so an editor that leaves the end code unset fails the check.
        uint8_t endCode = 99;
        if (c.clamp)
            EditFloatFieldClamp(value, 3, 6, c.maximum, c.minimum, static_cast<uint8_t>(c.decimals),
                                endCode);
        else
            EditFloatField(value, 3, 6, c.maximum, c.minimum, static_cast<uint8_t>(c.decimals),
                           endCode);
        EXPECT_FLOAT_EQ(c.after, value);
        EXPECT_EQ(c.endCode, endCode);
        EXPECT_EQ(static_cast<size_t>(c.beeps), Host().beeps.size());
        Drain();
    }
}

// A range test made after narrowing to 16 bits would accept 70000 as 70000 - 65536 = 4464. The one
// beep shows that the entry was refused, and -3 then shows that negative entries pass.
TEST_F(Fields_, IntegerFieldsTestTheRangeBeforeTheValueWraps) {
    Begin();
    Text("70000"); // 4464 in 16 bits, which would lie in range
    Enter();
    Text("-3");
    Enter();
    int16_t value = 1;
    uint8_t endCode = 0;
    EditShortField(value, 10000, -10000, 6, 3, 6, endCode);
    EXPECT_EQ(-3, value);
    EXPECT_EQ(1u, Host().beeps.size());
    Drain();

    // The 32-bit field takes text that is no number the same way as the float field: it stays open
    // and the next entry counts.
    Begin();
    Text("1x");
    Enter();
    Text("42");
    Enter();
    int32_t big = 7;
    EditIntField(big, 100000, 0, 3, 6, endCode);
    EXPECT_EQ(42, big);
    EXPECT_EQ(2, endCode);
    Drain();
}

// Esc differs here from the float field, which keeps a clamped entry: the prompt goes back to the
// value it was called with.
TEST_F(Fields_, ShortInPromptTestsTheRangeOnEnterAndRestoresOnEsc) {
    Begin();
    Text("50");
    Extended(host::VkDown, 80); // not Enter: no range test
    int16_t value = 3;
    uint8_t endCode = 0;
    EditShortInPrompt(Str255("Count:"), value, 20, 1, endCode);
    EXPECT_EQ(5, endCode);
    EXPECT_EQ(20, value) << "kept clamped";
    EXPECT_TRUE(Host().beeps.empty());
    Drain();

    // The refused 50 and the typed 9 must both be forgotten on Esc, so the result is neither 20
    // nor 9 but the 3 from before the call.
    Begin();
    Text("50");
    Enter();
    Text("9");
    Esc();
    value = 3;
    EditShortInPrompt(Str255("Count:"), value, 20, 1, endCode);
    EXPECT_EQ(3, endCode);
    EXPECT_EQ(3, value);
    EXPECT_EQ(1u, Host().beeps.size());
    Drain();
}

// The field ends on the first allowed character without waiting for Enter. Keys and clicks that
// end it otherwise leave the old 'A' in place and differ in the end code alone.
TEST_F(Fields_, CharacterField) {
    using K = std::function<void(Fields_&)>;
    struct Case {
        const char* name;
        std::vector<K> keys;
        char after;
        int endCode;
    };
    // The allowed set is "ABCc". In "xb" the x matches in neither case and is passed over, and b
    // is found as B. A typed c is in the set as it stands, so it is not turned into C.
    const Case cases[] = {
        {"an allowed character, upper-cased", {[](Fields_& f) { f.Text("xb"); }}, 'B', 2},
        {"as typed first", {[](Fields_& f) { f.Text("c"); }}, 'c', 2},
        {"Tab", {[](Fields_& f) { f.Tab(); }}, 'A', 5},
        {"Esc", {[](Fields_& f) { f.Esc(); }}, 'A', 3},
        {"PgUp", {[](Fields_& f) { f.Extended(host::VkPrior, 73); }}, 'A', 7},
        {"F1", {[](Fields_& f) { f.Plain(host::VkF1, 59); }}, 'A', 8},
        {"right click", {[](Fields_& f) { f.Click(5, 5, host::MouseButton::Right); }}, 'A', 3},
        {"middle click", {[](Fields_& f) { f.Click(5, 5, host::MouseButton::Middle); }}, 'A', 9},
        {"left click", {[](Fields_& f) { f.Click(5, 5); }}, 'A', 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Begin();
        for (const auto& k : c.keys) k(*this);
        char value = 'A';
        uint8_t endCode = 0;
        EditCharField(value, Str255("ABCc"), 3, 6, endCode);
        EXPECT_EQ(c.after, value);
        EXPECT_EQ(c.endCode, endCode);
        Drain();
    }
}

TEST_F(Fields_, YesNoChoiceField) {
    struct Case {
        const char* typed;
        char before, after;
    };
    TChoiceOption options[6];
    YesNoOptions(options);
    // The letter o is a second way to say yes and is stored as J, whereas y is not an option and
    // leaves N. A plain Enter on 'Q', which is no option either, gives 0, so callers must expect
    // an answer that is neither J nor N.
    for (const Case c :
         {Case{"o", 'N', 'J'}, Case{"j", 'N', 'J'}, Case{"n", 'J', 'N'}, Case{"y", 'N', 'N'},
          Case{" ", 'J', ' '}, Case{"on", 'N', 'N'}, Case{"", 'Q', 0}}) {
        SCOPED_TRACE(c.typed);
        Begin();
        if (*c.typed) Text(c.typed);
        Enter();
        char answer = c.before;
        uint8_t endCode = 0;
        EditYesNoField(answer, options, 3, 6, endCode);
        EXPECT_EQ(c.after, answer);
        EXPECT_EQ(2, endCode);
        Drain();
    }
}

// Both page keys flip the answer, whichever direction they stand for.
TEST_F(Fields_, ToggleYesNoByPageKeys) {
    char answer = 'J';
    uint8_t code = EndPgDn;
    ToggleYesNo(answer, code, 10, 3);
    EXPECT_EQ('N', answer);
    code = EndPgUp;
    ToggleYesNo(answer, code, 10, 3);
    EXPECT_EQ('J', answer);
    // Other codes must pass through with answer and code untouched, so that the caller can still
    // act on them.
    code = EndUp;
    ToggleYesNo(answer, code, 10, 3);
    EXPECT_EQ('J', answer);
    EXPECT_EQ(EndUp, code);
}

// The start is later in the day than the end, so a plain difference would be negative; the timer
// has to count across midnight. The text gives minutes, seconds and hundredths, padded with
// blanks: 3.42 s reads " 3:42".
TEST_F(Fields_, WorkTimeText) {
    host::LocalTime t;
    t.hour = 23, t.minute = 58, t.second = 50, t.millisecond = 500;
    Host().SetLocalTime(t);
    StartWorkTimer();
    t.hour = 0, t.minute = 5, t.second = 53,
    t.millisecond = 920; // 7 min 3.42 s later, past midnight
    Host().SetLocalTime(t);
    EXPECT_EQ("ArbZeit =  7: 3:42", WorkTimeText().str());
    // From one hour on, the hours are put in front; below that they are left out.
    t.hour = 2;
    Host().SetLocalTime(t);
    EXPECT_EQ("ArbZeit =  2: 7: 3:42", WorkTimeText().str());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo
