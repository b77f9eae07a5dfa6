// Offsetting with retries and the contour-parallel clearing. The retry sequences are watched
// through the clearing's engine calls; the clearing itself runs on the real engine and is
// checked geometrically: the rings never come nearer to a contour than the tool's radius, never
// cross, and every place the tool can reach lies within its radius of a ring.
#include "tests/support/TestProgress.h"
#include "tests/toolpath/GlyphFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "fonts/HZE.h"
#include "kernel/EngineFiles.h"
#include "kernel/offset/OffsetClearing.h"
#include "kernel/offset/OffsetClearing_internal.h"
#include "kernel/offset/OffsetCommands.h"
#include "kernel/paths/PathChain.h"
#include "kernel/paths/PathDirection.h"
#include "platform/Geometry.h"
#include "state/ErrorCodes.h"
#include "state/WorkFiles.h"
#include "vectordata/VecStatus.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

float Radians(float degrees) {
    return static_cast<float>(degrees * kPi / 180.0);
}

// ---- Watching the engine calls -----------------------------------------------------------------

struct TPrepareCall {
    float Dw, roundStep, cornerLimit;
    uint8_t side;
};
struct TReduceCall {
    float tolerance, scaleCode, multiplier;
};
struct TWatch {
    std::vector<TReduceCall> reduces;
    std::vector<TPrepareCall> prepares;
    std::vector<float> chains;    // Dt of every try
    int reducedRecords = 5;       // what the reduction leaves
    std::vector<int> chainErrors; // the error of try k (0 past the end)
    Polyline ring = Rectangle(4, 4, 6, 6);
};
TWatch* watch = nullptr;

// Written through the program's file layer, which knows the work folder's names.
void Save(std::string_view file, const std::vector<TVectorRecord>& recs) {
    TQuietFile<TVectorRecord> f;
    ASSERT_TRUE(f.Create(file));
    f.Write(recs.data(), static_cast<int32_t>(recs.size()));
    f.Close();
}

class ClearingCallsWatched {
  public:
    explicit ClearingCallsWatched(TWatch& w) {
        watch = &w;
        ClearingCalls.Reduce = [](std::string_view, std::string_view out, std::string_view, int16_t,
                                  float t, float s, float m, float) {
            watch->reduces.push_back({t, s, m});
            std::vector<TVectorRecord> recs = RecordsOf({Rectangle(0, 0, 10, 10)});
            recs.resize(static_cast<size_t>(watch->reducedRecords), recs.back());
            Save(out, recs);
        };
        ClearingCalls.Prepare = [](std::string_view, uint8_t side, float Dw, float r, float c) {
            watch->prepares.push_back({Dw, r, c, side});
        };
        ClearingCalls.Chain = [](std::string_view, std::string_view target, uint8_t, float,
                                 float Dt, int16_t) {
            const size_t k = watch->chains.size();
            watch->chains.push_back(Dt);
            Save(target, RecordsOf({watch->ring}));
            PendingErrorCode =
                k < watch->chainErrors.size() ? watch->chainErrors[k] : Code(ErrorCode::None);
        };
    }
    ~ClearingCallsWatched() {
        ResetClearingCalls();
        watch = nullptr;
    }
};

class OffsetClearing : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        InitCorrectionSettings(settings);
    }
    TCorrectionSettings settings{};

    // A pocket with letters standing in it, and an open part 9 deep beside them: a plate outline
    // and letters (with their own holes), oriented so that the pocket's material lies left of
    // every contour.
    std::vector<Polyline> LetterPocket() {
        std::vector<Polyline> raw = {Rectangle(-4, -6, 70, 30)};
        for (auto [font, c, x] : {std::tuple{"DUPLEX.HZE", 'O', 0.0},
                                  {"TRIPLEX.HZE", '3', 22.0},
                                  {"DUPLEX.HZE", 'Q', 32.0}}) {
            for (const Polyline& l : GlyphLoops(font, c, x)) raw.push_back(l);
            FreeFontBuffers();
        }
        WriteRecords("RAW.TMP", RecordsOf(raw));
        CreateEmptyFile("POCKET.TMP");
        OrientPathsAppend("RAW.TMP", "POCKET.TMP", 0, false, true, NoProgress());
        return PathsOf(ReadRecords("POCKET.TMP"));
    }
};

TEST_F(OffsetClearing, RetriesGrowTheDistanceUntilThePiecesClose) {
    struct Case {
        float Dt, Dw;
        std::vector<int> errors;
        std::vector<float> tries;
        int32_t result;
    };
    const Case cases[] = {
        // Dw - Dt = 0.004: steps of 0.002, held at 0.999 Dw; one more try after that.
        {1.0f, 1.004f, {102, 102, 102, 102}, {1.0f, 1.002f, 0.999f * 1.004f}, 103},
        // Steps of at most 0.01; six failures give 103.
        {1.0f, 2.0f, std::vector<int>(9, 102), {1.0f, 1.01f, 1.02f, 1.03f, 1.04f, 1.05f}, 103},
        // The third try closes.
        {1.0f, 2.0f, {102, 102}, {1.0f, 1.01f, 1.02f}, 0},
        // Another error ends at once.
        {1.0f, 2.0f, {100}, {1.0f}, 100},
        // A negative code counts as none.
        {1.0f, 2.0f, {-3}, {1.0f}, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Dw);
        TWatch w;
        w.chainErrors = c.errors;
        ClearingCallsWatched watched(w);
        PendingErrorCode = Code(ErrorCode::None);
        OffsetWithRetries("RING.TMP", 0, -1, c.Dt, c.Dw);
        EXPECT_EQ(PendingErrorCode, c.result);
        ASSERT_EQ(w.chains.size(), c.tries.size());
        for (size_t k = 0; k < c.tries.size(); ++k) EXPECT_NEAR(w.chains[k], c.tries[k], 1e-6);
    }
}

TEST_F(OffsetClearing, AWholeFileOffsetTriesCoarserSettingsTwice) {
    TWatch w;
    w.chainErrors = std::vector<int>(30, 102); // every pass ends with 103
    ClearingCallsWatched watched(w);
    settings.A2 = 50;
    settings.PN = 3;
    const TCorrectionSettings before = settings;
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContourFile("SRC.TMP", "OUT.TMP", -1, settings, 2.0f);
    EXPECT_EQ(PendingErrorCode, 103);
    ASSERT_EQ(w.prepares.size(), 3u);
    const float dw = OffsetWorkDistanceNoBox(2.0f);
    const float dws[3] = {dw, dw * 1.1f, 1.001f * 2.0f};
    const float angles[3] = {50, 45, 44};
    const float tolerances[3] = {0.001f, 0.002f, 0.004f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(w.prepares[k].Dw, dws[k], 1e-5);
        EXPECT_NEAR(w.prepares[k].roundStep, Radians(angles[k]), 1e-6);
        EXPECT_EQ(w.prepares[k].cornerLimit, kOffsetNoSharpCorners);
        EXPECT_NEAR(w.reduces[k].tolerance, tolerances[k], 1e-7);
        EXPECT_EQ(w.reduces[k].scaleCode, -3.0f);
        EXPECT_NEAR(w.reduces[k].multiplier, dws[k], 1e-5);
    }
    // The caller's settings are as they were.
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);

    // Three records left after the reduction: 100, nothing prepared.
    TWatch few;
    few.reducedRecords = 3;
    ClearingCallsWatched watchedFew(few);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContourFile("SRC.TMP", "OUT.TMP", -1, settings, 2.0f);
    EXPECT_EQ(PendingErrorCode, 100);
    EXPECT_TRUE(few.prepares.empty());
}

TEST_F(OffsetClearing, ARingBatchPreparesAgainAndKeepsItsRings) {
    struct Case {
        const char* name;
        bool medial;
        float angle;
        // Dw and rounding angle of the three preparations.
        float dw[3];
        float angles[3];
        float cornerLimit;
    };
    const float step = 0.5f;
    const float dw0 = OffsetWorkDistanceNoBox(step * 4);
    const Case cases[] = {
        // After the first failure Dw x 1.2; after the second the batch ends at the failing ring.
        {"normal",
         false,
         25,
         {dw0, dw0 * 1.2f, OffsetWorkDistanceNoBox(step * 3)},
         {25, 20, 18},
         kOffsetNoSharpCorners},
        {"steep",
         false,
         60,
         {dw0, dw0 * 1.2f, OffsetWorkDistanceNoBox(step * 3)},
         {60, 45, 35},
         kOffsetNoSharpCorners},
        // The medial batch: Dw x 1.1, then just above the failing ring's distance.
        {"medial",
         true,
         25,
         {dw0, dw0 * 1.1f, 1.05f * step * 3},
         {25, 20, 18},
         kOffsetSharpCorners36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWatch w;
        // Ring 1 closes; ring 2 fails six times (103); in the second pass ring 2 closes and ring
        // 3 fails; in the third ring 3 closes.
        w.chainErrors = {0, 102, 102, 102, 102, 102, 102, 0, 102, 102, 102, 102, 102, 102, 0};
        if (c.medial) {
            // The deep parts come from the real second stage: a preparation to cut them from.
            WriteRecords("SQ.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
            PendingErrorCode = Code(ErrorCode::None);
            OffsetContours("SQ.TMP", 0, dw0 * 1.1f, Radians(25), kOffsetNoSharpCorners);
            ASSERT_EQ(PendingErrorCode, 0);
        }
        ClearingCallsWatched watched(w);
        settings.A2 = c.angle;
        const TCorrectionSettings before = settings;
        CreateEmptyFile("OUT.TMP");
        PendingErrorCode = Code(ErrorCode::None);
        if (c.medial)
            OffsetRingBatchMedial("SRC.TMP", "OUT.TMP", "WORK.TMP", settings, -1, 4, 1, step);
        else
            OffsetRingBatch("SRC.TMP", "OUT.TMP", "WORK.TMP", settings, 'V', -1, 4, 1, step);
        ASSERT_EQ(w.prepares.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(w.prepares[k].Dw, c.dw[k], 1e-5) << k;
            EXPECT_NEAR(w.prepares[k].roundStep, Radians(c.angles[k]), 1e-6) << k;
            EXPECT_EQ(w.prepares[k].cornerLimit, c.cornerLimit);
            EXPECT_NEAR(w.reduces[k].tolerance,
                        ClearingTolerance(step) * static_cast<float>(1 << k), 1e-7);
        }
        // The rings at 0.5, 1.0, 1.5; the normal batch stops after ring 3 (the batch was cut
        // there), the medial one goes on to ring 4, whose chaining gives nothing more to fail.
        EXPECT_NEAR(w.chains.front(), 0.5f, 1e-6);
        EXPECT_NEAR(w.chains[7], 1.0f, 1e-6);
        EXPECT_NEAR(w.chains[14], 1.5f, 1e-6);
        EXPECT_EQ(w.chains.size(), c.medial ? 16u : 15u);
        EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
        if (!c.medial) {
            // Each ring that closed was appended.
            EXPECT_EQ(ReadRecords("OUT.TMP").size(), 3 * 5u);
            EXPECT_EQ(PendingErrorCode, 0);
        }
    }

    // A ring outside the source's extents is a failure of the preparation as well.
    TWatch out;
    out.ring = Rectangle(-3, 4, 6, 6);
    ClearingCallsWatched watched(out);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetRingBatch("SRC.TMP", "OUT.TMP", "WORK.TMP", settings, 'V', -1, 4, 1, step);
    EXPECT_EQ(PendingErrorCode, 103);
    EXPECT_EQ(out.prepares.size(), 3u);
    // Outward ('E') the box is widened by the working distance: the same ring is inside it.
    TWatch wide;
    wide.ring = Rectangle(-1, 4, 6, 6);
    ClearingCallsWatched watchedWide(wide);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetRingBatch("SRC.TMP", "OUT.TMP", "WORK.TMP", settings, 'E', -1, 4, 1, step);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(wide.prepares.size(), 1u);
}

TEST_F(OffsetClearing, TheRingsPerBatchComeFromTheWidthAndTheStep) {
    for (auto [width, step, rings] :
         {std::tuple{10.0f, 3.0f, 3}, {1000.0f, 1.0f, 100}, {0.2f, 1.0f, 1}}) {
        TWatch w;
        w.chainErrors = {0, 100}; // the first ring, then the area is used up
        ClearingCallsWatched watched(w);
        CreateEmptyFile("OUT.TMP");
        PendingErrorCode = Code(ErrorCode::None);
        const TExtentsPairH2R box{};
        ClearByOffsets("OUT.TMP", "", true, -1, box, settings, width, step, 1.0f, 1.06f);
        EXPECT_EQ(PendingErrorCode, 0);
        ASSERT_FALSE(w.prepares.empty());
        EXPECT_NEAR(w.prepares[0].Dw, OffsetWorkDistanceNoBox(step * rings), 1e-4);
    }
    // A radius below 0.01: nothing happens.
    WriteRecords("OUT.TMP", RecordsOf({Rectangle(0, 0, 1, 1)}));
    const std::string before = ReadFile("OUT.TMP");
    TWatch none;
    ClearingCallsWatched watched(none);
    ClearByOffsets("OUT.TMP", "", true, -1, TExtentsPairH2R{}, settings, 10, 1, 0.005f, 1);
    EXPECT_EQ(ReadFile("OUT.TMP"), before);
    EXPECT_TRUE(none.chains.empty());
}

TEST_F(OffsetClearing, ClearingToleranceByStep) {
    for (auto [step, tolerance] : {std::pair{3.0f, 0.01f},
                                   {2.0f, 0.008f},
                                   {1.0f, 0.004f},
                                   {0.75f, 0.003f},
                                   {0.5f, 0.002f},
                                   {0.25f, 0.001f},
                                   {0.1f, 0.001f}})
        EXPECT_EQ(ClearingTolerance(step), tolerance) << step;
}

// ---- The clearing on the real engine -----------------------------------------------------------

// The tool never comes nearer to a contour than its radius, the rings do not cross, and every
// place where the tool fits lies within its radius of a ring.
void ExpectCleared(const std::vector<Polyline>& rings, const std::vector<Polyline>& contours,
                   double radius, double step) {
    ASSERT_FALSE(rings.empty());
    int near = 0;
    for (const Pt& p : Samples(rings, 0.2))
        if (DistanceTo(p, contours) < radius - 0.01 && ++near <= 5)
            ADD_FAILURE() << "too near at " << p.x << ", " << p.y << ": "
                          << DistanceTo(p, contours);
    EXPECT_EQ(near, 0);
    for (const Polyline& r : rings) EXPECT_TRUE(IsClosed(r, 0.002)) << r.size();
    EXPECT_EQ(CountCrossingsSwept(rings), 0);
    double xmin = 1e9, ymin = 1e9, xmax = -1e9, ymax = -1e9;
    for (const Polyline& c : contours)
        for (const Pt& p : c)
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x), ymin = std::min(ymin, p.y),
            ymax = std::max(ymax, p.y);
    int missed = 0, reachable = 0;
    const double grid = step / 2;
    for (double x = xmin; x <= xmax; x += grid)
        for (double y = ymin; y <= ymax; y += grid) {
            const Pt p{x, y};
            if (!Inside(p, contours) || DistanceTo(p, contours) < radius) continue;
            ++reachable;
            if (DistanceTo(p, rings) > radius + 0.01 && ++missed <= 5)
                ADD_FAILURE() << "not cleared at " << x << ", " << y;
        }
    EXPECT_EQ(missed, 0);
    EXPECT_GT(reachable, 0);
}

TEST_F(OffsetClearing, ALetterPocketIsClearedWithRingsUntilItIsUsedUp) {
    const std::vector<Polyline> pocket = LetterPocket();
    ASSERT_GE(pocket.size(), 5u);
    const float radius = 1.0f, step = 0.8f;
    const float Dw = OffsetWorkDistanceNoBox(radius);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("POCKET.TMP", settings.GL, Dw, Radians(settings.A2), kOffsetNoSharpCorners);
    ASSERT_EQ(PendingErrorCode, 0);
    // The first ring, which the operation cuts as the contour path.
    OffsetWithRetries("FIRST.TMP", settings.GL, -1, radius, Dw);
    ASSERT_EQ(PendingErrorCode, 0);
    CreateEmptyFile("RINGS.TMP");
    const TCorrectionSettings before = settings;
    ClearByOffsets("RINGS.TMP", "", true, -1, TExtentsPairH2R{}, settings, 1.6f, step, radius, Dw);
    EXPECT_EQ(PendingErrorCode, 0); // the area was used up and that was no error
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
    const auto recs = ReadRecords("RINGS.TMP");
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0].Op, OpLayer);
    EXPECT_EQ(+recs[0].Z, 2 * radius);
    std::vector<Polyline> rings = PathsOf(recs);
    // Two rings a batch: the open part of the plate needs many batches, each going on from the
    // last ring of the one before.
    EXPECT_GT(rings.size(), 2 * 5u);
    std::vector<Polyline> all = PathsOf(ReadRecords("FIRST.TMP"));
    all.insert(all.end(), rings.begin(), rings.end());
    ExpectCleared(all, pocket, radius, step);
}

TEST_F(OffsetClearing, OffsetAndClearCutsTheFirstRingAndTheRest) {
    const std::vector<Polyline> pocket = LetterPocket();
    const uint8_t progress = ProgressEnabled = 1;
    CreateEmptyFile("RINGS.TMP");
    PendingErrorCode = Code(ErrorCode::None);
    OffsetAndClear("POCKET.TMP", "RINGS.TMP", settings, -1, 0.9f, 1.2f);
    EXPECT_EQ(PendingErrorCode, 0);
    EXPECT_EQ(ProgressEnabled, progress);
    const auto recs = ReadRecords("RINGS.TMP");
    ASSERT_GT(recs.size(), 1u);
    EXPECT_EQ(recs[0].Op, OpLayer);
    EXPECT_NEAR(+recs[0].Z, 2.4, 1e-6);
    // The first ring is kept apart as well, and stands first behind the marker.
    const auto first = ReadRecords(kVekAR3);
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(SameRecord(recs[1 + i], first[i])) << i;
    ExpectCleared(PathsOf(recs), pocket, 1.2, 0.9);
}

TEST_F(OffsetClearing, TheMedialVariantAlsoCutsTheMiddleOfANarrowStrip) {
    // A strip 6 wide: rings at 1, 1.8 and 2.6 from the walls; the next one (3.4) does not fit,
    // but the strip's middle line (3 from the walls) is 0.4 from the last ring: deep enough.
    WriteRecords("STRIP.TMP", RecordsOf({Rectangle(0, 0, 20, 6)}));
    const std::vector<Polyline> strip = {Rectangle(0, 0, 20, 6)};
    auto nearMiddle = [](const std::vector<Polyline>& paths) {
        return DistanceTo({10, 3}, paths) < 0.05;
    };
    CreateEmptyFile("PLAIN.TMP");
    PendingErrorCode = Code(ErrorCode::None);
    OffsetAndClear("STRIP.TMP", "PLAIN.TMP", settings, -1, 0.8f, 1.0f);
    EXPECT_EQ(PendingErrorCode, 0);
    const std::vector<Polyline> plain = PathsOf(ReadRecords("PLAIN.TMP"));
    EXPECT_FALSE(nearMiddle(plain));
    EXPECT_NEAR(DistanceTo({10, 3}, plain), 0.4, 0.01);

    CreateEmptyFile("MEDIAL.TMP");
    PendingErrorCode = Code(ErrorCode::None);
    OffsetAndClearMedial("STRIP.TMP", "MEDIAL.TMP", settings, -1, 0.8f, 1.0f);
    EXPECT_EQ(PendingErrorCode, 0);
    const std::vector<Polyline> medial = PathsOf(ReadRecords("MEDIAL.TMP"));
    EXPECT_TRUE(nearMiddle(medial));
    // The middle line runs along the strip and stays the radius away from its walls.
    for (const Pt& p : Samples(medial, 0.1)) EXPECT_GE(DistanceTo(p, strip), 1.0 - 0.01);
    int along = 0;
    for (double x = 4; x <= 16; x += 0.5) along += DistanceTo({x, 3}, medial) < 0.02;
    EXPECT_EQ(along, 25);

    // The letter pocket with the medial rings at twice the step.
    const std::vector<Polyline> pocket = LetterPocket();
    const float Dw = OffsetWorkDistanceNoBox(1.0f);
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContours("POCKET.TMP", settings.GL, Dw, Radians(settings.A2), kOffsetNoSharpCorners);
    OffsetWithRetries("FIRST.TMP", settings.GL, -1, 1.0f, Dw);
    CreateEmptyFile("RINGS.TMP");
    ClearByOffsetsMedial("RINGS.TMP", "", true, -1, TExtentsPairH2R{}, settings, 0.45f, 1.0f, Dw);
    EXPECT_EQ(PendingErrorCode, 0);
    std::vector<Polyline> all = PathsOf(ReadRecords("FIRST.TMP"));
    const std::vector<Polyline> rings = PathsOf(ReadRecords("RINGS.TMP"));
    all.insert(all.end(), rings.begin(), rings.end());
    int near = 0;
    for (const Pt& p : Samples(rings, 0.2)) near += DistanceTo(p, pocket) < 1.0 - 0.01;
    EXPECT_EQ(near, 0);
}

TEST_F(OffsetClearing, TheDeepPartOfAPath) {
    WriteRecords("DEPTH.TMP",
                 std::vector<TVectorRecord>{R(OpMove, 0, 0, 0.2f), R(OpLine, 1, 0, 0.6f),
                                            R(OpLine, 2, 0, 0.8f), R(OpLine, 3, 0, 0.3f),
                                            R(OpLine, 4, 0, 0.1f), R(OpMove, 5, 0, 0.9f),
                                            R(OpLine, 5.0005f, 0, 0.9f), R(OpLine, 6, 0, 0.95f),
                                            R(OpLine, 7, 1, 0.9f), R(OpLayer, 9, 9, 9)});
    WriteRecords("DEEP.TMP", std::vector<TVectorRecord>{R(OpMove, -1, -1)});
    ExtractDeepPart("DEPTH.TMP", "DEEP.TMP", -1);
    const std::vector<TVectorRecord> want = {
        R(OpMove, -1, -1),   R(OpMove, 0.725f, 0), R(OpLine, 1, 0), R(OpLine, 2, 0),
        R(OpLine, 2.62f, 0), R(OpMove, 5, 0),      R(OpLine, 6, 0), R(OpLine, 7, 1)};
    const auto got = ReadRecords("DEEP.TMP");
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].Op, want[i].Op) << i;
        EXPECT_NEAR(+got[i].X, +want[i].X, 1e-5) << i;
        EXPECT_NEAR(+got[i].Y, +want[i].Y, 1e-5) << i;
        EXPECT_EQ(+got[i].Z, 0.0f) << i;
    }
}

TEST_F(OffsetClearing, BoundariesAndWholeFileOffsets) {
    // The box as a closed path: clockwise for direction 1, counter-clockwise for 0.
    const TExtentsPairH2R box{{0, -5, -5}, {0, 15, 15}};
    CreateEmptyFile("B.TMP");
    AppendBoundary("B.TMP", "W.TMP", "", -1, 1, box);
    AppendBoundary("B.TMP", "W.TMP", "", -1, 0, box);
    std::vector<Polyline> b = PathsOf(ReadRecords("B.TMP"));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(SignedArea(b[0]), -400, 1e-3);
    EXPECT_NEAR(SignedArea(b[1]), 400, 1e-3);
    EXPECT_NEAR(b[0][0].x, -5, 1e-6);
    EXPECT_NEAR(b[0][0].y, -5, 1e-6);
    // A boundary file: turned around for direction 0, as it is for 1.
    WriteRecords("FRAME.TMP", RecordsOf({Rectangle(0, 0, 30, 20)}));
    CreateEmptyFile("B.TMP");
    AppendBoundary("B.TMP", "W.TMP", "FRAME.TMP", -1, 0, box);
    AppendBoundary("B.TMP", "W.TMP", "FRAME.TMP", -1, 1, box);
    b = PathsOf(ReadRecords("B.TMP"));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(SignedArea(b[0]), -600, 1e-3);
    EXPECT_NEAR(SignedArea(b[1]), 600, 1e-3);

    // A whole-file offset on the real engine: the square shrunk by 1.5.
    WriteRecords("SQ.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
    PendingErrorCode = Code(ErrorCode::None);
    OffsetContourFile("SQ.TMP", "OUT.TMP", -1, settings, 1.5f);
    ASSERT_EQ(PendingErrorCode, 0);
    const std::vector<Polyline> out = PathsOf(ReadRecords("OUT.TMP"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(std::fabs(SignedArea(out[0])), 7.0 * 7.0, 0.01);
    // A file that reduces to three records: 100.
    WriteRecords("SHORT.TMP", std::vector<TVectorRecord>{R(OpMove), R(OpLine, 1), R(OpLine, 1, 1)});
    OffsetContourFile("SHORT.TMP", "OUT.TMP", -1, settings, 1.5f);
    EXPECT_EQ(PendingErrorCode, 100);

    // The orientation test at the leftmost point.
    EXPECT_TRUE(RunsCounterClockwiseAtLeftmost("SQ.TMP"));
    WriteRecords("CW.TMP", RecordsOf({Closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}})}));
    EXPECT_FALSE(RunsCounterClockwiseAtLeftmost("CW.TMP"));
    WriteRecords("CW.TMP", RecordsOf({Closed({{0, 5}, {5, 10}, {10, 5}, {5, 0}})}));
    EXPECT_FALSE(RunsCounterClockwiseAtLeftmost("CW.TMP"));
    EXPECT_TRUE(RunsCounterClockwiseAtLeftmost("SHORT.TMP"));
}

TEST_F(OffsetClearing, RingsBetweenAContourAndItsBoundary) {
    // Outward from a square (side 1, right of its counter-clockwise run) and inward from the
    // box, until they meet.
    WriteRecords("SQ.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
    settings.GL = 1;
    const TExtentsPairH2R box{{0, -6, -6}, {0, 16, 16}};
    CreateEmptyFile("RINGS.TMP");
    PendingErrorCode = Code(ErrorCode::None);
    OffsetWithBoundary("SQ.TMP", "RINGS.TMP", "", -1, box, 0, 1.0f, 0, 0, settings);
    EXPECT_EQ(PendingErrorCode, 0);
    const std::vector<Polyline> rings = PathsOf(ReadRecords("RINGS.TMP"));
    ASSERT_GE(rings.size(), 4u);
    const std::vector<Polyline> area = {Rectangle(-6, -6, 16, 16), Rectangle(0, 0, 10, 10)};
    for (const Pt& p : Samples(rings, 0.25)) {
        EXPECT_TRUE(Inside(p, area)) << p.x << ", " << p.y;
        EXPECT_GE(DistanceTo(p, area), 1.0 - 0.01);
    }
    EXPECT_EQ(CountCrossingsSwept(rings), 0);
}

// A square near one side of a long box: the rings meet there first and the last sliver of the
// area farther on must end the run, not grow outward again past the box.
TEST_F(OffsetClearing, RingsEndWhereTheAreaIsUsedUp) {
    WriteRecords("SQ.TMP", RecordsOf({Rectangle(10, 10, 30, 30)}));
    settings.GL = 1;
    const TExtentsPairH2R box{{0, 0, 0}, {0, 100, 50}};
    CreateEmptyFile("RINGS.TMP");
    PendingErrorCode = Code(ErrorCode::None);
    OffsetWithBoundary("SQ.TMP", "RINGS.TMP", "", -1, box, BoundarySideOne, 2.5f, 2.5f, 2.625f,
                       settings);
    EXPECT_EQ(PendingErrorCode, 0);
    const std::vector<Polyline> rings = PathsOf(ReadRecords("RINGS.TMP"));
    ASSERT_GE(rings.size(), 4u);
    const std::vector<Polyline> area = {Rectangle(0, 0, 100, 50), Rectangle(10, 10, 30, 30)};
    for (const Pt& p : Samples(rings, 0.25)) {
        EXPECT_TRUE(Inside(p, area)) << p.x << ", " << p.y;
        EXPECT_GE(DistanceTo(p, area), 2.5 - 0.01) << p.x << ", " << p.y;
    }
}

TEST_F(OffsetClearing, RingsOutwardFromContours) {
    WriteRecords("SQ.TMP", RecordsOf({Rectangle(0, 0, 10, 10)}));
    settings.GL = 0; // the contours are turned around first
    PendingErrorCode = Code(ErrorCode::None);
    ClearContourFile("SQ.TMP", "RINGS.TMP", settings, -1, 3.0f, 1.0f);
    EXPECT_EQ(PendingErrorCode, 0);
    const std::vector<Polyline> rings = PathsOf(ReadRecords("RINGS.TMP"));
    // The contour, then three rings at 1, 2 and 3 outside it.
    ASSERT_EQ(rings.size(), 4u);
    const std::vector<Polyline> square = {Rectangle(0, 0, 10, 10)};
    for (int k = 1; k <= 3; ++k)
        for (const Pt& p : Samples({rings[k]}, 0.5)) {
            EXPECT_FALSE(Inside(p, square));
            EXPECT_GE(DistanceTo(p, square), k - 0.01);
        }
    // "VekAR8.TMP": the outermost ring and the contours.
    const std::vector<Polyline> last = PathsOf(ReadRecords(kVekAR8));
    ASSERT_EQ(last.size(), 2u);
    EXPECT_NEAR(DistanceTo(last[0][0], square), 3.0, 0.05);
}

// The work files that every ring rewrites are made anew rather than cut to nothing: what the
// clearing writes is byte for byte what the engine calls write on the files in place, on
// pockets with letters, a narrow strip and a frame with an island, inward and outward, and no
// file is left set aside.
TEST_F(OffsetClearing, RingsWrittenAnewAreTheRingsWrittenInPlace) {
    ASSERT_GE(LetterPocket().size(), 5u);
    WriteRecords("STRIP.TMP", RecordsOf({Rectangle(0, 0, 20, 6)}));
    WriteRecords("FRAME.TMP", RecordsOf({Rectangle(0, 0, 30, 20),
                                         Closed({{10, 5}, {10, 12}, {18, 12}, {18, 5}})}));
    struct Run {
        std::string result, first, last; // the result, "VekAR3.TMP", "VekAR8.TMP"
    };
    const auto clear = [&](int what, const char* source, float step) {
        CreateEmptyFile("RINGS.TMP");
        PendingErrorCode = Code(ErrorCode::None);
        switch (what) {
        case 0:
            OffsetAndClear(source, "RINGS.TMP", settings, -1, step, 1.0f);
            break;
        case 1:
            OffsetAndClearMedial(source, "RINGS.TMP", settings, -1, step, 1.0f);
            break;
        case 2: {
            const float Dw = OffsetWorkDistanceNoBox(1.0f);
            OffsetContours(source, settings.GL, Dw, Radians(settings.A2), kOffsetNoSharpCorners);
            ClearByOffsets("RINGS.TMP", "", true, -1, TExtentsPairH2R{}, settings, 3 * step, step,
                           1.0f, Dw);
            break;
        }
        default:
            WriteRecords("OUTWARD.TMP", ReadRecords(source));
            ClearContourFile("OUTWARD.TMP", "RINGS.TMP", settings, -1, 4 * step, step);
            break;
        }
        EXPECT_EQ(PendingErrorCode, 0);
        return Run{ReadFile("RINGS.TMP"), ReadFile(kVekAR3), ReadFile(kVekAR8)};
    };
    int compared = 0;
    for (int what = 0; what < 4; ++what)
        for (auto [source, step] :
             {std::pair{"POCKET.TMP", 0.9f}, {"STRIP.TMP", 0.3f}, {"FRAME.TMP", 0.6f}}) {
            SCOPED_TRACE(std::to_string(what) + " " + source);
            const Run anew = clear(what, source, step);
            ClearingCalls = TClearingCalls{ReducePathPoints, OffsetContours, OffsetAndChain};
            const Run inPlace = clear(what, source, step);
            ResetClearingCalls();
            EXPECT_EQ(anew.result, inPlace.result);
            EXPECT_EQ(anew.first, inPlace.first);
            EXPECT_EQ(anew.last, inPlace.last);
            // Equal bytes are equal rings; there were rings to compare.
            const std::vector<Polyline> rings = PathsOf(ReadRecords("RINGS.TMP"));
            EXPECT_GE(rings.size(), 2u);
            compared += static_cast<int>(rings.size());
        }
    EXPECT_GT(compared, 50);
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
        EXPECT_NE(entry.path().filename().string().back(), '~') << entry.path();
}

// A step that leaves a file unwritten leaves it as it was; one that writes it leaves the new
// content, and a file that was not there is not made.
TEST_F(OffsetClearing, AFileWrittenAnewIsPutBackWhenTheStepLeftIt) {
    WriteRecords("KEPT.TMP", RecordsOf({Rectangle(0, 0, 1, 1)}));
    WriteRecords("NEW.TMP", RecordsOf({Rectangle(0, 0, 2, 2)}));
    const std::string kept = ReadFile("KEPT.TMP");
    {
        const clearing::TWrittenAnew anew{"KEPT.TMP", "NEW.TMP", "NONE.TMP", ""};
        EXPECT_FALSE(FileExistsWild("KEPT.TMP"));
        WriteRecords("NEW.TMP", RecordsOf({Rectangle(0, 0, 3, 3)}));
    }
    EXPECT_EQ(ReadFile("KEPT.TMP"), kept);
    const std::vector<Polyline> now = PathsOf(ReadRecords("NEW.TMP"));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NEAR(std::fabs(SignedArea(now[0])), 9.0, 1e-6);
    EXPECT_FALSE(FileExistsWild("NONE.TMP"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) {
        EXPECT_NE(entry.path().filename().string().back(), '~') << entry.path();
        ++files;
    }
    EXPECT_GT(files, 1);
}

TEST_F(OffsetClearing, ThinningKeepsStartsAndTrueEnds) {
    // A path whose points are 0.1 apart, thinned at 0.55: its start, the first point after it,
    // every point more than 0.55 from the last one kept, and its end.
    std::vector<TVectorRecord> recs = {R(OpMove, 0, 0)};
    for (int i = 1; i <= 23; ++i) recs.push_back(R(OpLine, i * 0.1f, 0));
    // A second, closed path starting within the distance of the first one's end, and records
    // that are not kept at all.
    recs.push_back(R(OpMove, 2.4f, 0));
    recs.push_back(R(OpLayer, 1));
    for (auto [x, y] : {std::pair{3.0f, 0.0f}, {3.0f, 1.0f}, {2.45f, 0.1f}, {2.4f, 0.0f}})
        recs.push_back(R(OpLine, x, y));
    TRecordArray a{};
    AllocRecordArrayOfCount(a, static_cast<int32_t>(recs.size()));
    std::copy(recs.begin(), recs.end(), a.Items);
    ThinRecordArray(a, 0.55f);
    // The first path: 0, 0.1, 0.7, 1.3 and 1.9, whose place its true end 2.3 takes. The second
    // keeps its start and ends where it began.
    const std::vector<float> xs = {0, 0.1f, 0.7f, 1.3f, 2.3f, 2.4f, 3.0f, 3.0f, 2.4f};
    const std::vector<uint8_t> ops = {OpMove, OpLine, OpLine, OpLine, OpLine,
                                      OpMove, OpLine, OpLine, OpLine};
    ASSERT_EQ(a.Count, static_cast<int32_t>(xs.size()));
    for (int32_t i = 0; i < a.Count; ++i) {
        EXPECT_EQ(a.Items[i].Op, ops[i]) << i;
        EXPECT_NEAR(+a.Items[i].X, xs[i], 1e-5) << i;
    }
    FreeRecordArray(a);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
