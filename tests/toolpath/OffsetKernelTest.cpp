// The offset engine called as a pure core: contours in memory, a store of files the test names,
// a progress object instead of the bar and Esc, the result as its return value. No dialog is
// shown and PendingErrorCode stays untouched.
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "kernel/OffsetEngine.h"
#include "platform/DefaultRecords.h"

#include <cmath>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Counts what the engine reports and cancels at the given question (0: never).
class TCountingProgress final : public TProgress {
  public:
    explicit TCountingProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
    void Begin(int32_t steps) override {
        ++begins;
        last = 0;
        total = steps;
    }
    void Step(int32_t done) override {
        ++steps;
        if (done > total) beyond = true;
        last = done;
    }
    bool Cancelled() override { return ++asked == cancelAt_; }
    int begins = 0, steps = 0, asked = 0;
    int32_t last = 0, total = 0;
    bool beyond = false;

  private:
    int cancelAt_;
};

class OffsetKernel : public VecTest {
  protected:
    TOffsetStore Store() {
        return TOffsetStore{Str255(Path("store-prepared.bin").string()),
                            Str255(Path("store-boundary.bin").string()),
                            Str255(Path("store-index.bin").string()),
                            Str255(Path("store-overflow.bin").string())};
    }
    static std::vector<Polyline> Squares() {
        return {Rectangle(0, 0, 10, 10), Rectangle(20, 0, 30, 10), Rectangle(0, 20, 10, 30)};
    }
    // Stage 2 inside the squares at dt, continuous mode, into "inside.bin".
    std::vector<Polyline> Inside(double dt, ErrorCode& result) {
        TOffsetPaths paths;
        paths.Side = 0;
        paths.Dw = static_cast<float>(1.5 * dt);
        paths.Dt = static_cast<float>(dt);
        result = TraceOffsetPaths(Store(), paths, Path("inside.bin").string(), "");
        return PathsOf(ReadRecords("inside.bin"));
    }
};

TEST_F(OffsetKernel, OffsetsContoursInMemoryIntoTheStoreItIsGiven) {
    PendingErrorCode = Code(ErrorCode::OffsetTooManyContours); // left as it was
    TCountingProgress progress;
    const std::vector<TVectorRecord> contours = RecordsOf(Squares());
    const TOffsetPreparation settings{0, 1.5f, kOffsetRoundStep20, kOffsetNoSharpCorners};
    ASSERT_EQ(PrepareOffsets(contours, settings, Store(), progress), ErrorCode::None);
    ErrorCode result{};
    const std::vector<Polyline> paths = Inside(1.0, result);
    EXPECT_EQ(result, ErrorCode::None);
    // Every square shrunk by 1 with sharp corners: every point at 1 from the contours, each
    // square's middle inside its path, the path's area 8 x 8.
    ASSERT_EQ(paths.size(), 3u);
    for (const Pt& p : Samples(paths, 0.1)) EXPECT_NEAR(DistanceTo(p, Squares()), 1.0, 0.003);
    for (const Polyline& l : paths) EXPECT_NEAR(std::fabs(SignedArea(l)), 64.0, 0.01);
    for (const Pt& middle : {Pt{5, 5}, Pt{25, 5}, Pt{5, 25}})
        EXPECT_TRUE(vumo::test::Inside(middle, paths));
    // The progress was reported in both parts of the stage, never beyond its steps; nobody was
    // asked a question on the screen and the program's error word is as it was.
    EXPECT_EQ(progress.begins, 2);
    EXPECT_GT(progress.steps, 0);
    EXPECT_FALSE(progress.beyond);
    EXPECT_GT(progress.asked, 0);
    EXPECT_EQ(TakeBox(), "");
    EXPECT_EQ(PendingErrorCode, Code(ErrorCode::OffsetTooManyContours));
    EXPECT_FALSE(Exists("store-overflow.bin"));
}

TEST_F(OffsetKernel, ACancelEndsTheRunAndLeavesNothingHalfWritten) {
    const std::vector<TVectorRecord> contours = RecordsOf(Squares());
    const TOffsetPreparation settings{0, 1.5f, kOffsetRoundStep20, kOffsetNoSharpCorners};
    // Cancelled at the first question (after the first contour) and at a later one (within the
    // grid or the tracing).
    for (int at : {1, 4, 8}) {
        SCOPED_TRACE(at);
        TCountingProgress progress(at);
        EXPECT_EQ(PrepareOffsets(contours, settings, Store(), progress), ErrorCode::Cancelled);
        EXPECT_EQ(progress.asked, at);
        for (const char* file : {"store-prepared.bin", "store-boundary.bin", "store-index.bin"})
            EXPECT_EQ(ReadFile(file), "") << file;
        ErrorCode result{};
        EXPECT_TRUE(Inside(1.0, result).empty());
        EXPECT_EQ(result, ErrorCode::None);
    }
    EXPECT_EQ(TakeBox(), "");
}

TEST_F(OffsetKernel, RefusedInputTouchesNoFile) {
    TNoProgress none;
    const std::vector<TVectorRecord> contours = RecordsOf(Squares());
    struct TCase {
        float dw, roundStep;
        size_t records;
        ErrorCode error;
    } cases[] = {
        {0.0f, kOffsetRoundStep20, contours.size(),
         ErrorCode::OffsetContourFault}, // no working distance
        {-1.0f, kOffsetRoundStep20, contours.size(),
         ErrorCode::OffsetContourFault},                                           // a negative one
        {NAN, kOffsetRoundStep20, contours.size(), ErrorCode::OffsetContourFault}, // none at all
        {1.5f, 0.0f, contours.size(), ErrorCode::OffsetContourFault}, // no rounding step
        {1.5f, kOffsetRoundStep20, 3, ErrorCode::ChainNoData},        // too few records
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Code(c.error));
        const TOffsetPreparation settings{0, c.dw, c.roundStep, kOffsetNoSharpCorners};
        const std::span<const TVectorRecord> input(contours.data(), c.records);
        EXPECT_EQ(PrepareOffsets(input, settings, Store(), none), c.error);
        EXPECT_FALSE(Exists("store-prepared.bin"));
        EXPECT_FALSE(Exists("store-boundary.bin"));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
