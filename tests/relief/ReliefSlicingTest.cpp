// A relief cut at a height into a scan bitmap: its size and border, which points are set, the
// clamping of the slice value, a cancel and a missing header; and a cone's slice traced into a
// circle of the cone's radius at that height.
#include "relief/core/ReliefSlicing.h"
#include "kernel/scan/ScanBitmap.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefFilterGrids.h"
#include "tests/support/TestProgress.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefSlicing : public ReliefFileKernelTest {
  protected:
    std::string Bitmap() const { return Path(kScanBitmapFile).string(); }
    TScanPicture LoadBitmap(const TReliefSlice& s) const {
        TScanPicture p;
        EXPECT_TRUE(LoadScanPicture<QuietIo>(Bitmap(), s.ScanWidth, s.ScanHeight, p));
        return p;
    }
};

TEST_F(ReliefSlicing, SetsThePointsAtOrAboveTheSliceInsideABlankBorder) {
    // 3 rows of 10 columns: heights 0..9 along the row, one empty point.
    TRows rows = MakeRows(3, 10, [](int r, int c) { return c * 10 + r; });
    rows[1][7] = E;
    WriteIn(rows, 0.5f, 0.01f);
    const TReliefHeader h = ReadIn().Header;
    TReliefSlice s;
    // A depth of 40 steps below the top (92).
    ASSERT_EQ(SliceReliefFile(In(), Bitmap(), false, 40 * h.ZStep, none, s),
              TReliefSliceError::None);
    EXPECT_EQ(s.Value, h.MaxHeight - 40);
    // ceil((10 + 2) / 8) bytes a row, two rows more than the relief.
    EXPECT_EQ(s.ScanWidth, 16);
    EXPECT_EQ(s.ScanHeight, 5);
    EXPECT_EQ(std::filesystem::file_size(Bitmap()), 2u * 5u);
    const TScanPicture p = LoadBitmap(s);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 16; ++x) {
            bool want = false;
            if (y >= 1 && y <= 3 && x >= 1 && x <= 10) {
                const int16_t v = rows[size_t(y - 1)][size_t(x - 1)];
                want = v >= s.Value;
            }
            EXPECT_EQ(ScanPixel(p.Row(y), x), want) << x << "," << y;
        }
}

TEST_F(ReliefSlicing, HoldsTheSliceValueBetweenTheLowestPlusTwoAndTheHighest) {
    WriteIn(Plane(2, 4, 0, 100, -50), 0.5f, 0.01f); // heights -50 .. 250
    const TReliefHeader h = ReadIn().Header;
    struct TCase {
        bool absolute;
        float level;
        int32_t want;
    };
    const double z0 = h.ZOffset;
    const TCase cases[] = {
        {true, float(-(z0 + 1.00)), 100}, // 1 mm above the Z offset: step 100
        {true, float(-(z0 - 10.0)), -48}, // far below the lowest point
        {true, float(-(z0 - 0.49)), -48}, // the lowest + 1 slices at the lowest + 2
        {true, float(-(z0 + 9.0)), 250},  // above the highest
        {false, 0.0f, 250},               // no depth below the top
        {false, 1.5f, 100},               // 150 steps below the top
        {false, std::nanf(""), 250},      // no number: no wild cast
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.absolute << " " << c.level);
        EXPECT_EQ(ReliefSliceValue(h, c.absolute, c.level), c.want);
    }
}

TEST_F(ReliefSlicing, ACancelClosesTheBitmapAndAMissingHeaderWritesNothing) {
    WriteIn(Constant(6, 5, 100));
    TCancelAt cancel(3);
    TReliefSlice s;
    ASSERT_EQ(SliceReliefFile(In(), Bitmap(), false, 0, cancel, s), TReliefSliceError::None);
    EXPECT_TRUE(s.Cancelled);
    // The blank row on top, the two rows sliced before the cancel, the blank row below.
    EXPECT_EQ(s.ScanHeight, 4);
    const TScanPicture p = LoadBitmap(s);
    EXPECT_TRUE(ScanPixel(p.Row(2), 3));
    EXPECT_FALSE(ScanPixel(p.Row(3), 3));

    std::filesystem::remove(Bitmap());
    WriteFile("SHORT.TMR", std::string(100, '\0'));
    EXPECT_EQ(SliceReliefFile(Path("SHORT.TMR").string(), Bitmap(), true, 0, none, s),
              TReliefSliceError::NoHeader);
    EXPECT_EQ(SliceReliefFile(Path("NONE.TMR").string(), Bitmap(), true, 0, none, s),
              TReliefSliceError::NoHeader);
    EXPECT_FALSE(std::filesystem::exists(Bitmap()));
}

TEST_F(ReliefSlicing, ACutThroughAConeIsACircleOfTheConesRadiusAtThatHeight) {
    // A cone 10 mm high over a radius of 10 mm, pitch 0.25 mm, Z step 0.01 mm.
    constexpr float pitch = 0.25f;
    constexpr int n = 101;
    const TRows cone = MakeRows(n, n, [](int r, int c) {
        const double d = std::hypot(r - 50, c - 50) * 0.25;
        return int(std::lround(std::max(0.0, 10.0 - d) / 0.01));
    });
    std::string bytes = ReliefBytes(cone, pitch, 0.01f);
    TReliefHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    h.PitchY = pitch;
    std::memcpy(bytes.data(), &h, sizeof h);
    WriteFile("IN.TMR", bytes);
    // The relief's centre in mm: column 50, and row 50 counted from the top.
    const double cx = h.OriginX + 50 * pitch, cy = h.OriginY + (n - 1 - 50) * pitch;

    for (const double height : {2.0, 6.0}) {
        SCOPED_TRACE(height);
        TReliefTraceRequest r;
        const std::string out = Path("OUT.TMP").string(), swap = Path(kScanWorkBitmapFile).string();
        const std::string bitmap = Bitmap();
        r.Bitmap = bitmap;
        r.Swap = swap;
        r.Output = out;
        ASSERT_EQ(SliceReliefFileToContoursIn(In(), float(height + h.ZOffset), r, none),
                  TScanTraceError::None);
        const std::string recs = ReadFile("OUT.TMP");
        ASSERT_GT(recs.size(), 13u * 8);
        // The cone stands at or above the height inside the radius 10 - height.
        const double radius = 10.0 - height;
        int draws = 0;
        for (size_t k = 0; k + 13 <= recs.size(); k += 13) {
            TVectorRecord v;
            std::memcpy(&v, recs.data() + k, 13);
            if (v.Op != 10 && v.Op != 11 && v.Op != 12) continue;
            ++draws;
            // The traced outline follows the pixel edges around the set points: within a pitch.
            EXPECT_NEAR(std::hypot(v.X - cx, v.Y - cy), radius, 1.0 * pitch) << v.X << " " << v.Y;
        }
        EXPECT_GT(draws, 16);
    }
}

TEST_F(ReliefSlicing, ASliceWithoutContoursLeavesAnEmptyOutputOfEveryContourType) {
    WriteIn(Constant(5, 6, 100));
    TReliefSlice s;
    // The slice gives the size; a bitmap with no pixel set stands for a slice above the top.
    ASSERT_EQ(SliceReliefFile(In(), Bitmap(), false, 0, none, s), TReliefSliceError::None);
    const std::string bitmap = Bitmap(), swap = Path(kScanWorkBitmapFile).string();
    const std::string out = Path("OUT.TMP").string(), w1 = Path("W1.TMP").string(),
                      w2 = Path("W2.TMP").string();
    WriteFile(kScanBitmapFile, std::string(size_t(s.ScanWidth / 8 * s.ScanHeight), '\0'));
    for (int16_t type = 0; type <= 2; ++type) {
        SCOPED_TRACE(type);
        std::filesystem::remove(out);
        TReliefTraceRequest r;
        r.Bitmap = bitmap;
        r.Swap = swap;
        r.Output = out;
        r.Work1 = w1;
        r.Work2 = w2;
        r.ContourType = type;
        EXPECT_EQ(TraceReliefSlice(s, r, none), TScanTraceError::None);
        ASSERT_TRUE(std::filesystem::exists(out));
        EXPECT_EQ(std::filesystem::file_size(out), 0u);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
