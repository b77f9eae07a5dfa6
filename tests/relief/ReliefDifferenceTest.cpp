// The working relief combined with the background relief in mm (all three modes, other Z steps
// and offsets, results at the int16 limits, points without height), the shifted background copy
// and the emboss difference, with the target left alone or removed where nothing may be written.
#include "relief/core/ReliefDifference.h"
#include "relief/workspace/ReliefFilterMenus.h"
#include "state/VumoPar.h"
#include "tests/relief/ReliefFilterGrids.h"
#include "tests/support/TestProgress.h"

#include <cmath>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Adds a second input to the kernel fixture: a test writes the working relief and BACK.TMH, runs
// the kernel into Out(), then reads the result back and compares it point by point or in mm.
class ReliefDifference : public ReliefFileKernelTest {
  protected:
    std::string Back() const { return Path("BACK.TMH").string(); }
    // A relief file with its own Z step and Z offset.
    void WriteRelief(const std::string& name, const TRows& rows, float zStep, float zOffset) {
        // ReliefBytes is given the Z step but no Z offset here, so the header at the front of the
        // bytes is copied out, changed and copied back; the rows behind it stay as they were.
        std::string bytes = ReliefBytes(rows, 0.5f, zStep);
        TReliefHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        h.ZOffset = zOffset;
        std::memcpy(bytes.data(), &h, sizeof h);
        WriteFile(name, bytes);
    }
    // Stored steps become mm through the relief's own header: with a Z step of 0.01 and an offset
    // of 1.5, the value 30 is 30 * 0.01 + 1.5 = 1.8 mm.
    static double Mm(const TReliefHeader& h, int16_t v) { return double(v) * h.ZStep + h.ZOffset; }
};

TEST_F(ReliefDifference, CombinesInMillimetresInEveryMode) {
    const TRows work = Plane(4, 5, 30, -7, 100);
    // Runs from -90 to 19 * 13 - 90 = 157, so the background has heights on both sides of 0: with
    // its step of 0.02 and offset of -0.25 that is -2.05 to 2.89 mm.
    const TRows back = MakeRows(4, 5, [](int r, int c) { return (r * 5 + c) * 13 - 90; });
    struct TCase {
        TBackgroundMode mode;
        double (*f)(double, double);
    };
    // In each formula g is the working relief's height and h the background's, both in mm. The
    // order matters for Difference and Doubled, which subtract the background.
    const TCase cases[] = {
        {TBackgroundMode::Difference, [](double g, double h) { return g - h; }},
        {TBackgroundMode::Sum, [](double g, double h) { return g + h; }},
        {TBackgroundMode::Doubled, [](double g, double h) { return 2 * g - h; }},
    };
    WriteRelief("IN.TMR", work, 0.01f, 1.5f);
    // The background has another Z step and offset: the heights meet in mm, not in steps.
    WriteRelief("BACK.TMH", back, 0.02f, -0.25f);
    // The headers are read back from the files, so the expected heights use the step and offset as
    // they are stored, not the literals above.
    const TReliefHeader wh = ReadIn().Header;
    const TReliefHeader bh = ReadRelief(ReadFile("BACK.TMH")).Header;
    for (const TCase& t : cases) {
        SCOPED_TRACE(int(t.mode));
        ASSERT_EQ(CombineWithBackgroundRelief(In(), Back(), Out(), t.mode, none),
                  TReliefKernelError::None);
        const TReliefFileContents out = ReadOut();
        ASSERT_EQ(out.Rows.size(), work.size());
        int lo = 32767, hi = -32767;
        for (size_t r = 0; r < work.size(); ++r)
            for (size_t c = 0; c < work[r].size(); ++c) {
                const double want = t.f(Mm(wh, work[r][c]), Mm(bh, back[r][c]));
                // The result is stored in whole steps of the working relief, so rounding may cost
                // half a step, 0.005 mm; the extra 1e-4 covers float arithmetic.
                EXPECT_NEAR(Mm(out.Header, out.Rows[r][c]), want, 0.5 * wh.ZStep + 1e-4);
                lo = std::min<int>(lo, out.Rows[r][c]);
                hi = std::max<int>(hi, out.Rows[r][c]);
            }
        EXPECT_EQ(out.Header.MinHeight, lo);
        EXPECT_EQ(out.Header.MaxHeight, hi);
        // The result keeps the working relief's scale; the background's step of 0.02 and offset of
        // -0.25 serve just to turn its heights into mm.
        EXPECT_EQ(float(out.Header.ZStep), float(wh.ZStep));
        EXPECT_EQ(float(out.Header.ZOffset), float(wh.ZOffset));
    }
}

TEST_F(ReliefDifference, RangeComesFromTheDataAndHeightsStopAtTheLimits) {
    // Z offset 0: the steps add and subtract directly.
    const TRows work = {
        {30000, 32000, 100, 200, 300}, {-30000, -32000, 150, 250, 350}, {5, 6, 7, E, 9}};
    const TRows back = {{2740, 737, 50, 60, 70}, {10000, 766, 50, 60, 70}, {1, 1, 1, 1, E}};
    WriteRelief("IN.TMR", work, 0.01f, 0.0f);
    WriteRelief("BACK.TMH", back, 0.01f, 0.0f);
    ASSERT_EQ(CombineWithBackgroundRelief(In(), Back(), Out(), TBackgroundMode::Sum, none),
              TReliefKernelError::None);
    TReliefFileContents out = ReadOut();
    // 30000 + 2740 = 32740 and 32000 + 737 = 32737 lie just below the limit of 32767, so both must
    // come through unchanged.
    EXPECT_EQ(out.Rows[0][0], 32740);
    EXPECT_EQ(out.Rows[0][1], 32737);
    // A point without height in either relief leaves the result without one: column 3 is empty in
    // the working relief, column 4 in the background.
    EXPECT_EQ(out.Rows[2][3], E);
    EXPECT_EQ(out.Rows[2][4], E);
    ASSERT_EQ(CombineWithBackgroundRelief(In(), Back(), Out(), TBackgroundMode::Doubled, none),
              TReliefKernelError::None);
    out = ReadOut();
    // 60000 - 2740 is past the top: held at 32767; -64000 - 766 held at the lowest height, which
    // is still a height and not a point without one.
    EXPECT_EQ(out.Rows[0][0], 32767);
    EXPECT_EQ(out.Rows[1][1], E + 1);
    // 2 * -30000 - 10000 = -70000 stops at the same lowest height.
    EXPECT_EQ(out.Rows[1][0], E + 1);
    EXPECT_EQ(out.Header.MaxHeight, 32767);
    // Row 2 still holds two points of value E, which is below E + 1, so the header's range has to
    // pass over points without height.
    EXPECT_EQ(out.Header.MinHeight, E + 1);
    // A relief all above 0: the range starts at the data, not at 0.
    const TRows high = Constant(3, 5, 400);
    WriteRelief("IN.TMR", high, 0.01f, 0.0f);
    WriteRelief("BACK.TMH", Constant(3, 5, 100), 0.01f, 0.0f);
    ASSERT_EQ(CombineWithBackgroundRelief(In(), Back(), Out(), TBackgroundMode::Difference, none),
              TReliefKernelError::None);
    out = ReadOut();
    // 400 - 100 = 300 at each point, so lowest and highest are equal; the range is not widened for
    // a flat result.
    EXPECT_EQ(out.Header.MinHeight, 300);
    EXPECT_EQ(out.Header.MaxHeight, 300);
}

TEST_F(ReliefDifference, ReliefsOfAnotherSizeOrPlaceAreNotCombined) {
    WriteIn(Constant(4, 5, 10));
    // Stands in for an existing target; a refused call must return before it opens the output for
    // writing.
    WriteFile("OUT.TMR", "keep");
    struct TCase {
        const char* name;
        TRows rows;
        float originShift;
    };
    const TCase cases[] = {{"rows", Constant(5, 5, 10), 0},
                           {"columns", Constant(4, 6, 10), 0},
                           {"origin", Constant(4, 5, 10), 0.5f}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        std::string bytes = ReliefBytes(t.rows);
        TReliefHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        // Rows and columns match in this case, so the moved origin alone must cause the refusal.
        h.OriginX += t.originShift;
        std::memcpy(bytes.data(), &h, sizeof h);
        WriteFile("BACK.TMH", bytes);
        EXPECT_EQ(CombineWithBackgroundRelief(In(), Back(), Out(), TBackgroundMode::Sum, none),
                  TReliefKernelError::BadSetting);
        EXPECT_EQ(ReadFile("OUT.TMR"), "keep");
    }
}

TEST_F(ReliefDifference, CancelLeavesNoTarget) {
    WriteIn(Plane(6, 6, 3, 4));
    WriteFile("BACK.TMH", ReliefBytes(Plane(6, 6, 1, 1)));
    TCancelAt cancel(2);
    EXPECT_EQ(CombineWithBackgroundRelief(In(), Back(), Out(), TBackgroundMode::Sum, cancel),
              TReliefKernelError::Cancelled);
    // Unlike a refused setting, a cancel comes once the work has begun, so no partly written
    // relief may stay behind.
    EXPECT_FALSE(OutExists());
}

TEST_F(ReliefDifference, ShiftedCopyMovesTheReliefRightAndUp) {
    const TRows rows = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    WriteIn(rows);
    ASSERT_EQ(ShiftReliefCopy(In(), Out(), 2, 2, none), TReliefKernelError::None);
    const TReliefFileContents out = ReadOut();
    // Row 0 is the top, so moving up takes heights from rows further down: the 7 at row 2, column
    // 0 lands at row 0, column 2. Points with no source become 0, not points without height.
    const TRows want = {{0, 0, 7}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(out.Rows, want);
    EXPECT_EQ(out.Header.Rows, 3);
    // The grid itself stays in place; the heights move within it and those pushed past its edge
    // are lost.
    EXPECT_EQ(float(out.Header.OriginX), float(ReadIn().Header.OriginX));
    // Geometrically: every height moved by two pitches in +X and +Y.
    const TRows big = Plane(6, 7, 11, 5, 20);
    WriteIn(big);
    // Different shifts in X and Y show up a swap of the two arguments.
    ASSERT_EQ(ShiftReliefCopy(In(), Out(), 2, 1, none), TReliefKernelError::None);
    const TReliefFileContents moved = ReadOut();
    const TReliefHeader& h = moved.Header;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c) {
            const TWorldPoint p = WorldOf(h, r, c, moved.Rows[size_t(r)][size_t(c)]);
            // The source of (r, c) is (r + 1, c - 2), which falls outside the 6 x 7 grid for the
            // first two columns and the last row.
            if (c < 2 || r >= 5) {
                EXPECT_EQ(moved.Rows[size_t(r)][size_t(c)], 0);
                continue;
            }
            // The source point one pitch lower in Y and two to the left in X.
            const TWorldPoint q = WorldOf(h, r + 1, c - 2, big[size_t(r + 1)][size_t(c - 2)]);
            EXPECT_NEAR(p.X - q.X, 2 * h.PitchX, 1e-5);
            EXPECT_NEAR(p.Y - q.Y, h.PitchY, 1e-5);
            EXPECT_NEAR(p.Z, q.Z, 1e-6);
        }
}

TEST_F(ReliefDifference, ShiftedCopyOfASmallReliefKeepsTheOldTarget) {
    WriteFile("OUT.TMR", ReliefBytes(Constant(4, 4, 9)));
    const std::string old = ReadFile("OUT.TMR");
    // With a shift of 2, two rows or two columns would leave nothing of the source to copy; the 3
    // x 3 relief above still keeps one point.
    for (const TRows& rows : {Constant(2, 5, 3), Constant(5, 2, 3)}) {
        WriteIn(rows);
        EXPECT_EQ(ShiftReliefCopy(In(), Out(), 2, 2, none), TReliefKernelError::TooSmall);
        EXPECT_EQ(ReadFile("OUT.TMR"), old);
    }
}

TEST_F(ReliefDifference, EmbossSubtractsStepsHeldWithinTheLimits) {
    const TRows base = {{100, 200, E, 30000}, {-30000, 0, 5, 7}};
    const TRows smooth = {{50, 250, 10, -10000}, {10000, 0, E, 7}};
    WriteIn(base);
    WriteFile("SMOOTH.TMR", ReliefBytes(smooth));
    ASSERT_EQ(SubtractSmoothedRelief(In(), Path("SMOOTH.TMR").string(), Out(), none),
              TReliefKernelError::None);
    const TReliefFileContents out = ReadOut();
    // Steps are subtracted directly: 100 - 50 = 50 and 200 - 250 = -50. 30000 + 10000 = 40000 is
    // held at 32767 and -30000 - 10000 = -40000 at E + 1, so a held height never turns into the
    // empty mark E. A point empty in either input stays empty.
    const TRows want = {{50, -50, E, 32767}, {E + 1, 0, E, 0}};
    EXPECT_EQ(out.Rows, want);
    EXPECT_EQ(out.Header.MinHeight, E + 1);
    EXPECT_EQ(out.Header.MaxHeight, 32767);
}

TEST(ReliefDifferenceSteps, HeightsBecomeStepsRoundedHalfToEven) {
    TReliefHeader h;
    h.ZStep = 0.5f;
    h.ZOffset = 1.0f;
    struct TCase {
        float mm;
        int16_t steps;
    };
    // Steps are (mm - 1) / 0.5: 1.25 gives 0.5 and rounds to 0, 1.75 gives 1.5 and 2.25 gives 2.5,
    // and both round to 2. 20000 gives 39998 and -20000 gives -40002, past the int16 limits on
    // either side.
    const TCase cases[] = {{1.0f, 0},   {1.25f, 0},        {1.75f, 2},        {2.25f, 2},
                           {-1.0f, -4}, {20000.0f, 32767}, {-20000.0f, E + 1}};
    for (const TCase& t : cases) EXPECT_EQ(HeightToSteps(h, t.mm), t.steps) << t.mm;
    // A Z step of 0 or a height that is not a number: the offset's own height, no wild cast.
    h.ZStep = 0;
    // The height equals the offset, so a plain division would be 0 / 0 and give no number to
    // convert.
    EXPECT_EQ(HeightToSteps(h, 1.0f), 0);
    h.ZStep = 0.5f;
    EXPECT_EQ(HeightToSteps(h, std::nanf("")), 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ReliefCorrectionFilter, ToolIsAFlatTipOrABallOfTheSize) {
    struct TCase {
        uint8_t choice;
        float size;
        ToolProfile kind;
        float tipRadius, ballRadius;
    };
    // Choice 0 sets the tip radius to half the size and leaves the ball radius at 0. Choice 1 does
    // the reverse with a ball radius of the whole size, 0.4, while the cutter radius stays at
    // half, 0.2.
    const TCase cases[] = {{0, 0.4f, ToolProfile::Flat, 0.2f, 0.0f},
                           {1, 0.4f, ToolProfile::Ball, 0.0f, 0.4f},
                           {0, 2.0f, ToolProfile::Flat, 1.0f, 0.0f}};
    for (const TCase& t : cases) {
        const TToolShape tool = CorrectionFilterTool(t.choice, t.size);
        EXPECT_EQ(tool.Kind(), t.kind) << int(t.choice);
        EXPECT_FLOAT_EQ(tool.CutterRadius, t.size / 2);
        EXPECT_FLOAT_EQ(tool.TipRadius, t.tipRadius);
        EXPECT_FLOAT_EQ(tool.BallRadius, t.ballRadius);
        EXPECT_FLOAT_EQ(tool.FlankAngle, 0);
        // The tool cuts no wider than the size at any depth.
        EXPECT_LE(tool.WidthAt(10 * t.size), t.size / 2 + 1e-6f);
    }
}

class ReliefCorrectionSettings : public SessionTest {
  protected:
    void SetUp() override {
        // The base session is set up first, so an image it has already made is kept.
        SessionTest::SetUp();
        // A parameter image of zeros, as a first start has it.
        if (!Params.Image) Params.Image = std::make_unique<TParamImage>();
    }
};

TEST_F(ReliefCorrectionSettings, AFirstStartTakesTheDefaultsAndChangesAreKept) {
    const TDraftSettings s = ReadDraftSettings();
    // 0.1 and 2 differ from what zeroed memory would hold, so reading the settings has to supply
    // them; for the tool 0 is itself the default.
    EXPECT_FLOAT_EQ(s.FilterSize, 0.1f);
    EXPECT_EQ(s.OffsetMode, 2);
    EXPECT_EQ(s.FilterTool, 0);
    // Starts from the settings just read, so the fields not changed here are written back with
    // their present values. The three new values all differ from the defaults, so a field that is
    // not stored shows up.
    TDraftSettings changed = s;
    changed.FilterSize = 2.5f;
    changed.OffsetMode = 3;
    changed.FilterTool = 1;
    WriteDraftSettings(changed);
    const TDraftSettings back = ReadDraftSettings();
    EXPECT_FLOAT_EQ(back.FilterSize, 2.5f);
    EXPECT_EQ(back.OffsetMode, 3);
    EXPECT_EQ(back.FilterTool, 1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
