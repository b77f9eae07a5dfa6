// Rhinestone layouts on the program folder's files: along the contours, filling their area with
// hatch lines or offsets, as rasters and on patterns. Every stone lies inside its contours (or on
// them, for the outline stones) and no two stones come closer than the minimum distance; the marks
// of a layer become circles or drilling paths, and a layer of anything else is refused.
#include "construct/Rhinestones.h"
#include "tests/construct/ConstructionFixture.h"

#include "kernel/ToolTable.h"
#include "platform/DefaultRecords.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerFiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecs = std::vector<TVectorRecord>;

TRecs Polygon(const std::vector<std::pair<float, float>>& corners) {
    TRecs r;
    for (const auto& [x, y] : corners) r.push_back(R(r.empty() ? 11 : 10, x, y));
    r.push_back(R(10, corners[0].first, corners[0].second));
    return r;
}

// A frame with a square hole: the hole is outside.
TRecs Frame() {
    TRecs f = Polygon({{0, 0}, {30, 0}, {30, 24}, {0, 24}});
    const TRecs hole = Polygon({{10, 8}, {20, 8}, {20, 16}, {10, 16}});
    f.insert(f.end(), hole.begin(), hole.end());
    return f;
}

double SegmentDistance(const TVectorRecord& a, const TVectorRecord& b, double x, double y) {
    const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(x - (a.X + t * dx), y - (a.Y + t * dy));
}

double DistanceToOutline(const TRecs& c, double x, double y) {
    double best = 1e300;
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i].Op == 10) best = std::min(best, SegmentDistance(c[i - 1], c[i], x, y));
    return best;
}

bool Inside(const TRecs& c, double x, double y) {
    bool in = false;
    for (size_t i = 1; i < c.size(); ++i) {
        if (c[i].Op != 10) continue;
        const TVectorRecord &a = c[i - 1], &b = c[i];
        if ((a.Y > y) != (b.Y > y) && x < a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y)) in = !in;
    }
    return in;
}

class Rhinestones : public ConstructionTest {
  protected:
    static constexpr int16_t kLayer = 5;
    void SetUp() override {
        ConstructionTest::SetUp();
        s = ReadGroup<TStonePatternSettings>();
        s.TargetLayer = kLayer;
        s.Pitch = 2, s.MinDistance = 1.5f, s.SpacingRule = 1, s.PitchFactor = 1;
        s.RowSpacing = 2, s.RowFactor = 1, s.Angle = 30, s.Seed = 0;
        s.EdgeDistance = 1, s.AddOutline = 'J', s.KeepContours = 'N';
        s.Pattern = 1, s.CentreFromBox = 1;
        WriteRecords(kVekAR1, Frame());
        WriteRecords(Layer(kLayer), TRecs{});
    }
    // The stone marks of the target layer (each an op 11 and an op 10 at one point).
    std::vector<TVectorRecord> Stones() {
        const TRecs layer = ReadRecords(Layer(kLayer));
        std::vector<TVectorRecord> stones;
        EXPECT_EQ(layer.size() % 2, 0u);
        for (size_t i = 0; i + 1 < layer.size(); i += 2) {
            EXPECT_EQ(+layer[i].Op, 11);
            EXPECT_EQ(+layer[i + 1].Op, 10);
            EXPECT_EQ(+layer[i].X, +layer[i + 1].X);
            EXPECT_EQ(+layer[i].Y, +layer[i + 1].Y);
            stones.push_back(layer[i]);
        }
        return stones;
    }
    // Inside the frame or on its outline, and apart by the minimum distance.
    void ExpectPlaced(const std::vector<TVectorRecord>& stones, const std::string& what) {
        const TRecs frame = Frame();
        for (const TVectorRecord& p : stones)
            EXPECT_TRUE(Inside(frame, p.X, p.Y) || DistanceToOutline(frame, p.X, p.Y) < 1e-3)
                << what << " " << p.X << " " << p.Y;
        double nearest = 1e300;
        for (size_t i = 0; i < stones.size(); ++i)
            for (size_t j = i + 1; j < stones.size(); ++j)
                nearest =
                    std::min(nearest, std::hypot(static_cast<double>(stones[i].X) - stones[j].X,
                                                 static_cast<double>(stones[i].Y) - stones[j].Y));
        EXPECT_GE(nearest, s.MinDistance - 1e-5) << what;
    }
    TStonePatternSettings s{};
};

TEST_F(Rhinestones, EveryLayoutKeepsItsStonesInsideAndApart) {
    struct TCase {
        const char* what;
        int mode;
        int16_t fillKind, seed, pattern;
        size_t fewest;
    };
    const TCase cases[] = {
        {"along the paths", StonesAlongPathsMode, 2, 0, 1, 60},
        {"area hatched", StonesInAreaMode, 2, 0, 1, 90},
        {"area by offsets", StonesInAreaMode, 3, 0, 1, 60},
        {"regular raster", StonesInRasterMode, 2, 0, 1, 90},
        {"scattered raster", StonesInRasterMode, 2, 7, 1, 60},
        {"spiral", StonesOnPatternMode, 2, 0, 1, 80},
        {"circles", StonesOnPatternMode, 2, 0, 2, 80},
        {"spokes", StonesOnPatternMode, 2, 0, 3, 60},
    };
    for (const TCase& c : cases) {
        WriteRecords(kVekAR1, Frame());
        WriteRecords(Layer(kLayer), TRecs{});
        s.FillKind = c.fillKind, s.Seed = c.seed, s.Pattern = c.pattern;
        PendingErrorCode = Code(ErrorCode::None);
        const Str255 contours = WorkFile(kVekAR1), layer = LayerFileName(kLayer);
        PlaceStonesByMode(c.mode, s, contours.view(), layer.view());
        EXPECT_LE(PendingErrorCode, 0) << c.what;
        const std::vector<TVectorRecord> stones = Stones();
        EXPECT_GE(stones.size(), c.fewest) << c.what;
        ExpectPlaced(stones, c.what);
        // The area fills reach the middle of the frame's band, not only its outline.
        int deep = 0;
        for (const TVectorRecord& p : stones) deep += DistanceToOutline(Frame(), p.X, p.Y) > 2.5;
        if (c.mode == StonesInAreaMode) EXPECT_GE(deep, 10) << c.what;
    }
}

TEST_F(Rhinestones, AlongTheContoursEveryPitchOnce) {
    WriteRecords(kVekAR1, Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    PlaceStonesOnPaths(s, WorkFile(kVekAR1).view(), LayerFileName(kLayer).view());
    EXPECT_EQ(Stones().size(), 20u);
    // A path file of one record is an error, and nothing is written.
    WriteRecords(kVekAR1, TRecs{R(11, 0, 0)});
    WriteRecords(Layer(kLayer), TRecs{});
    PendingErrorCode = Code(ErrorCode::None);
    PlaceStonesOnPaths(s, WorkFile(kVekAR1).view(), LayerFileName(kLayer).view());
    EXPECT_EQ(PendingErrorCode, 1);
    EXPECT_TRUE(Stones().empty());
    PendingErrorCode = Code(ErrorCode::None);
}

TEST_F(Rhinestones, MarksBecomeCirclesOrHolesAndOtherContentIsRefused) {
    const TRecs marks = {R(11, 3, 4), R(10, 3, 4), R(11, 12, 7), R(10, 12, 7)};
    // A layer with a line in it is not a layer of stones (message 3955).
    WriteRecords(Layer(kLayer), TRecs{R(11, 0, 0), R(10, 5, 5)});
    AnswerBoxes(2);
    EXPECT_FALSE(PlaceCirclesAtStones(s));
    EXPECT_NE(TakeBox().find(GetText(3955, -40).str()), std::string::npos);
    EXPECT_FALSE(DrillAtStones(s));
    EXPECT_NE(TakeBox().find(GetText(3955, -40).str()), std::string::npos);
    EXPECT_EQ(ReadRecords(Layer(kLayer)).size(), 2u); // left as it was

    s.Diameter = 2.5f;
    WriteRecords(Layer(kLayer), marks);
    ASSERT_TRUE(PlaceCirclesAtStones(s));
    const TRecs circles = ReadRecords(Layer(kLayer));
    int starts = 0;
    for (const TVectorRecord& p : circles) {
        starts += p.Op == 11;
        const double d =
            std::min(std::hypot(p.X - 3.0, p.Y - 4.0), std::hypot(p.X - 12.0, p.Y - 7.0));
        EXPECT_NEAR(d, 1.25, 1e-4);
    }
    EXPECT_EQ(starts, 2);

    TToolRecord tool{};
    GetTool(0, tool);
    tool.WSt = 1, tool.FEt = 1.5f, tool.FrS = 0.5f, tool.FWi = 0, tool.SnR = 0.5f, tool.SMX = 0.5f;
    PutTool(tool, 0);
    s.DrillToolIndex = 0, s.Diameter = 0.8f; // narrower than the tool: drilled at the marks
    WriteRecords(Layer(kLayer), marks);
    AnswerBoxes(1);
    ASSERT_TRUE(DrillAtStones(s));
    const TRecs drilled = ReadRecords(Layer(kLayer));
    ASSERT_GT(drilled.size(), 13u);
    EXPECT_EQ(+drilled[0].Op, OpExtentsMin); // the tool block first
    float deepest = 0;
    for (size_t i = 13; i < drilled.size(); ++i) {
        const TVectorRecord& p = drilled[i];
        if (p.Op != 10 && p.Op != 11 && p.Op != 12) continue;
        const double d =
            std::min(std::hypot(p.X - 3.0, p.Y - 4.0), std::hypot(p.X - 12.0, p.Y - 7.0));
        EXPECT_LT(d, 1e-4);
        deepest = std::max(deepest, +p.Z);
    }
    EXPECT_NEAR(deepest, 1.5, 1e-5);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
