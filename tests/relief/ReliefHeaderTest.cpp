// Relief headers: the repairs at their limits, the Z step for a depth at its thresholds, and the
// header of a relief file read whatever the file holds.
#include "tests/relief/ReliefTestFiles.h"
#include "vectordata/ReliefFile.h"

#include <cmath>
#include <limits>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// The starting point for the repair tests: each field is within its limits, so whatever a repair
// alters can be traced to the one change a test made. The heights run from -5 to 900 steps, or
// -0.05 to 9 mm before the offset.
TReliefHeader Sound() {
    TReliefHeader h;
    BuildReliefHeader(h, 10, 20, -5, 900, 0.5f, 0.5f, 0.01f, 100, -200, 3, "sound");
    return h;
}

// Each case spoils a sound header in one way and runs both repairs on it, since they must mend
// origin, offset, pitch and step alike. Limits are inclusive and apply to the size of a value, so
// a pitch of -10000 is kept.
TEST(ReliefHeader, RepairKeepsWhatIsInRangeAndMendsWhatIsNot) {
    struct Case {
        const char* what;
        void (*change)(TReliefHeader&);
        void (*check)(const TReliefHeader&);
    };
    const Case cases[] = {
        {"origin at the limit", [](TReliefHeader& h) { h.OriginX = 10000.0f; },
         [](const TReliefHeader& h) {
             // The limit itself still passes, and the untouched Z offset shows that nothing else
             // was reset along with it.
             EXPECT_FLOAT_EQ(+h.OriginX, 10000.0f);
             EXPECT_FLOAT_EQ(+h.ZOffset, 3.0f);
         }},
        {"origin beyond", [](TReliefHeader& h) { h.OriginX = 10001.0f; },
         [](const TReliefHeader& h) {
             // Origin and Z offset are judged together: one bad value among the three sets all of
             // them to 0, so a relief is never left half placed.
             EXPECT_EQ(+h.OriginX, 0.0f);
             EXPECT_EQ(+h.OriginY, 0.0f);
             EXPECT_EQ(+h.ZOffset, 0.0f);
         }},
        {"Z offset at the limit", [](TReliefHeader& h) { h.ZOffset = -5000.0f; },
         [](const TReliefHeader& h) { EXPECT_FLOAT_EQ(+h.ZOffset, -5000.0f); }},
        {"Z offset beyond", [](TReliefHeader& h) { h.ZOffset = 5000.5f; },
         [](const TReliefHeader& h) {
             EXPECT_EQ(+h.OriginY, 0.0f);
             EXPECT_EQ(+h.ZOffset, 0.0f);
         }},
        {"origin not a number",
         [](TReliefHeader& h) { h.OriginY = std::numeric_limits<float>::quiet_NaN(); },
         [](const TReliefHeader& h) {
             EXPECT_EQ(+h.OriginY, 0.0f);
             EXPECT_EQ(+h.OriginX, 0.0f);
         }},
        {"negative pitch", [](TReliefHeader& h) { h.PitchX = -0.5f; },
         [](const TReliefHeader& h) { EXPECT_FLOAT_EQ(+h.PitchX, -0.5f); }},
        {"pitch and step 0", [](TReliefHeader& h) { h.PitchX = 0, h.PitchY = 0, h.ZStep = 0; },
         [](const TReliefHeader& h) {
             // A pitch or step of 0 becomes 1, which keeps later divisions by it possible.
             EXPECT_EQ(+h.PitchX, 1.0f);
             EXPECT_EQ(+h.PitchY, 1.0f);
             EXPECT_EQ(+h.ZStep, 1.0f);
         }},
        // Steps that no view or kernel can work with, as a fuzzed file had them.
        {"step not a number",
         [](TReliefHeader& h) { h.ZStep = std::numeric_limits<float>::quiet_NaN(); },
         [](const TReliefHeader& h) { EXPECT_EQ(+h.ZStep, 1.0f); }},
        {"pitches infinite and of 1e38",
         [](TReliefHeader& h) {
             h.PitchX = std::numeric_limits<float>::infinity();
             h.PitchY = 1e38f;
             h.ZStep = -1e30f;
         },
         [](const TReliefHeader& h) {
             EXPECT_EQ(+h.PitchX, 1.0f);
             EXPECT_EQ(+h.PitchY, 1.0f);
             EXPECT_EQ(+h.ZStep, 1.0f);
         }},
        {"pitch and step at their limits",
         [](TReliefHeader& h) { h.PitchX = 10000, h.PitchY = -10000, h.ZStep = 1000; },
         [](const TReliefHeader& h) {
             EXPECT_EQ(+h.PitchX, 10000.0f);
             EXPECT_EQ(+h.PitchY, -10000.0f);
             EXPECT_EQ(+h.ZStep, 1000.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TReliefHeader quiet = Sound();
        c.change(quiet);
        // The copy is taken after the change but before the first repair, so the second repair
        // also gets the spoiled header and not a mended one.
        TReliefHeader ranged = quiet;
        // The two results mean different things. RepairReliefHeader returns true when the header
        // can be used, while RepairReliefHeaderRange returns true when it had to replace the
        // height range, which none of these cases calls for.
        EXPECT_TRUE(RepairReliefHeader(quiet));
        EXPECT_FALSE(RepairReliefHeaderRange(ranged));
        c.check(quiet);
        c.check(ranged);
        // Mending these fields leaves Kind alone; 255 is kept for a height range that is unknown.
        EXPECT_EQ(+quiet.Kind, 0);
        EXPECT_EQ(+ranged.Kind, 0);
    }
}

TEST(ReliefHeader, RangesThatCannotBeUsedAreMarkedUnknown) {
    TReliefHeader h = Sound();
    // RepairReliefHeader looks at the mm range ZMin to ZMax. An empty span can't be used there, so
    // it becomes -1000 to 1000 and Kind tells readers that the figures are not real ones.
    h.ZMax = h.ZMin; // all heights equal, even for an int16 relief
    EXPECT_TRUE(RepairReliefHeader(h));
    EXPECT_EQ(+h.ZMin, -1000.0f);
    EXPECT_EQ(+h.ZMax, 1000.0f);
    EXPECT_EQ(+h.Kind, 255);

    h = Sound();
    h.ZMax = std::numeric_limits<float>::infinity(); // a range without end
    EXPECT_TRUE(RepairReliefHeader(h));
    EXPECT_EQ(+h.ZMax, 1000.0f);
    EXPECT_EQ(+h.Kind, 255);

    h = Sound();
    // 32768 columns are the most a header may have. One more is not cut down to fit but makes the
    // repair return false, and the caller has to give the relief up.
    h.Columns = 32768;
    EXPECT_TRUE(RepairReliefHeader(h));
    h.Columns = 32769;
    EXPECT_FALSE(RepairReliefHeader(h)); // unusable

    h = Sound();
    // RepairReliefHeaderRange looks at the int16 range instead. Only a minimum above the maximum
    // is replaced, by the full -32767 to 32767; equal values, as in the 9 and 9 below, are a valid
    // flat relief.
    h.MinHeight = 10, h.MaxHeight = 9;
    EXPECT_TRUE(RepairReliefHeaderRange(h));
    EXPECT_EQ(+h.MinHeight, -32767);
    EXPECT_EQ(+h.MaxHeight, 32767);
    EXPECT_EQ(+h.Kind, 255);
    h = Sound();
    h.MinHeight = h.MaxHeight = 9;
    EXPECT_FALSE(RepairReliefHeaderRange(h));
    EXPECT_EQ(+h.MinHeight, 9);
    EXPECT_EQ(+h.Kind, 0);
}

// The step grows with the depth so that the heights still fit into int16. Depths of 3, 6.1, 25 and
// 31 still get the smaller step, whereas 21.1 already gets the larger. Above 3001 the step is the
// depth over 30000, so 6000 gives 0.2. Negative depths and NaN fall back to the finest step.
TEST(ReliefHeader, ChooseZStepAtItsThresholds) {
    const struct {
        float depth, step;
    } cases[] = {{0, 0.0001f},
                 {3, 0.0001f},
                 {std::nextafter(3.0f, 4.0f), 0.0002f},
                 {6.1f, 0.0002f},
                 {6.1001f, 0.0003f},
                 {21.1f, 0.0008f},
                 {21.09f, 0.0007f},
                 {25, 0.0008f},
                 {25.01f, 0.0009f},
                 {31, 0.001f},
                 {31.01f, 0.0015f},
                 {3001, 0.1f},
                 {3001.01f, 3001.01f / 30000},
                 {6000, 0.2f},
                 {-5, 0.0001f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0001f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ChooseZStep(c.depth), c.step) << c.depth;
}

TEST(ReliefHeader, BuildKeepsTheWidthOfTheWidestRelief) {
    TReliefHeader h;
    BuildReliefHeader(h, 2, 65535, 0, 10, 1.0f, 1.0f, 0.1f, 0, 0, 0, std::string(80, 'x'));
    // 65535 columns are cut to 65534 and the pitch is stretched to match, so columns times pitch
    // is still 65535 mm. The description is cut as well, from 80 characters to 63.
    EXPECT_EQ(+h.Columns, 65534);
    EXPECT_FLOAT_EQ(+h.PitchX, 65535.0f / 65534.0f);
    EXPECT_EQ(h.Description.len, 63);
    EXPECT_FLOAT_EQ(+h.ZMax, 1.0f);
}

class ReliefHeaderFile : public SessionTest {};

TEST_F(ReliefHeaderFile, AFileHoldsAReliefOnlyBeyondItsHeader) {
    // Only the size counts here: 128 zero bytes are a bare header, and two more, enough for one
    // int16 point, make the file pass although its header says nothing useful.
    WriteFile("h.TMR", std::string(128, '\0'));
    EXPECT_FALSE(IsReliefFileValid("h.TMR"));
    WriteFile("h.TMR", std::string(130, '\0'));
    EXPECT_TRUE(IsReliefFileValid("h.TMR"));
    EXPECT_FALSE(IsReliefFileValid("none.TMR"));

    TReliefHeader h;
    WriteFile("r.TMR", ReliefBytes({{1, 2}, {3, 4}}));
    EXPECT_TRUE(ReadReliefFileHeader("r.TMR", h));
    EXPECT_EQ(+h.Rows, 2);
    EXPECT_EQ(+h.Columns, 2);
    EXPECT_EQ(+h.Kind, 0);
    // A missing or short file: the repaired zero header.
    WriteFile("short.TMR", std::string(60, '\x11'));
    for (const char* name : {"none.TMR", "short.TMR"}) {
        // The header still holds the 2 x 2 relief read before, so the zeros show that a failed
        // read resets it. The repair then turns the zero pitch into 1 and the empty mm range into
        // -1000 to 1000 with Kind 255, which leaves values a caller can work with even after
        // false.
        EXPECT_FALSE(ReadReliefFileHeader(name, h));
        EXPECT_EQ(+h.Rows, 0);
        EXPECT_EQ(+h.Columns, 0);
        EXPECT_EQ(+h.Kind, 255);
        EXPECT_EQ(+h.PitchX, 1.0f);
        EXPECT_EQ(+h.ZMin, -1000.0f);
        EXPECT_EQ(+h.ZMax, 1000.0f);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
