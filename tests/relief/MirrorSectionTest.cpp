// The mirror section kernel on small cases checked against the geometry of a section: a straight
// profile mirrored about the ridge point, tilted linearly across the span; rows only, columns only
// and both (their geometric mean), ridge shifts and tilts; a dome over a circle; shifts beyond
// the limit; threads and a cancel.
#include "relief/generators/MirrorSection.h"

#include "kernel/ProfileShapePoints.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "relief/core/ReliefCombine.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefObjects.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefCommandFixture.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/support/Reference.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefObjectParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

constexpr float kZStep = 0.01f;
constexpr float kPitch = 0.2f;
constexpr float kProfileHeight = 2;

TGeneratorGrid EmptyGrid(int32_t rows, int32_t columns, float x0, float y0) {
    TGeneratorGrid g;
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, kPitch, kPitch, kZStep, x0,
                      y0, 0, "grid");
    g.Rows = rows, g.Columns = columns;
    g.Cells.assign(size_t(rows) * size_t(columns), E);
    return g;
}

struct TContours {
    std::vector<TVectorRecord> Records;
    TExtentsPairH2R Bounds{};
};

TContours Polygon(const std::vector<std::pair<float, float>>& points) {
    TContours c;
    for (size_t i = 0; i <= points.size(); ++i) {
        const auto& [x, y] = points[i % points.size()];
        c.Records.push_back({i == 0 ? OpMove : OpLine, x, y, 0});
    }
    GetRecordListBounds(c.Records.data(), int32_t(c.Records.size()), c.Bounds);
    return c;
}

// The rectangle 0 .. 6 x 0 .. 20 mm.
TContours Rectangle() {
    return Polygon({{0, 0}, {6, 0}, {6, 20}, {0, 20}});
}

// A straight profile rising from 0 to its height over its length (the height).
TProfileCurve StraightProfile() {
    TProfileCurve p;
    BuildProfileCurveFromShape(1, p, 1, 1, kProfileHeight, 0);
    return p;
}

// The section of a span a .. b at p: the ridge lies at a + (1 + shift) of the half span; the
// height rises straight from each crossing to the profile height at the ridge, times a factor
// running straight from tilt at a to 2 - tilt at b.
double Section(double a, double b, double p, double shift, double tilt) {
    const double ridge = a + (b - a) / 2 * (1 + shift);
    const double v = p <= ridge ? (p - a) / (ridge - a) : (b - p) / (b - ridge);
    const double w = tilt + (2 - 2 * tilt) * (p - a) / (b - a);
    return w * kProfileHeight * std::min(v, 1.0);
}

struct TSectionCase {
    const char* name;
    uint8_t direction;
    float shiftX, shiftY, tiltX, tiltY;
};

// Every point at least a pitch inside the rectangle holds its section's height (rows: across
// the 6 mm; columns: along the 20 mm; both: their geometric mean); every point a pitch outside
// stays empty.
TEST(MirrorSection, SectionsOfARectangleFollowTheirGeometry) {
    const TSectionCase cases[] = {
        {"HOR", 1, 0, 0, 1, 1},
        {"VER", 2, 0, 0, 1, 1},
        {"UNI", 0, 0, 0, 1, 1},
        {"HOR shifted", 1, 0.5f, 0, 1, 1},
        {"VER shifted", 2, 0, -0.3f, 1, 1},
        {"HOR tilted", 1, 0, 0, 0, 1},
        {"VER tilted", 2, 0, 0, 1, 1.6f},
        {"UNI both", 0, -0.4f, 0.2f, 0.5f, 1.5f},
    };
    const TContours rect = Rectangle();
    const TProfileCurve profile = StraightProfile();
    for (const TSectionCase& k : cases) {
        TGeneratorGrid g = EmptyGrid(115, 45, -1.05f, -1.03f);
        TMirrorSectionSettings s;
        s.Direction = k.direction;
        s.ShiftX = k.shiftX, s.ShiftY = k.shiftY, s.TiltX = k.tiltX, s.TiltY = k.tiltY;
        TNoProgress none;
        ASSERT_EQ(RasterizeMirrorSectionCore(g, rect.Records, rect.Bounds, s, profile, none),
                  TGeneratorInputError::None);
        int32_t inside = 0;
        for (int32_t r = 0; r < g.Rows; ++r)
            for (int32_t c = 0; c < g.Columns; ++c) {
                const double x = g.Header.OriginX + c * kPitch, y = g.Header.OriginY + r * kPitch;
                const double margin = std::min({x, y, 6 - x, 20 - y});
                const int16_t v = g.Row(r)[c];
                if (margin < -kPitch) {
                    ASSERT_EQ(v, E) << k.name << " outside " << x << " " << y;
                    continue;
                }
                if (margin < kPitch) continue;
                const double row = Section(0, 6, x, k.shiftX, k.tiltX) / kZStep;
                const double column = Section(0, 20, y, k.shiftY, k.tiltY) / kZStep;
                const double expected = k.direction == 1 ? row
                                        : k.direction == 2
                                            ? column
                                            : std::sqrt(std::round(row) * std::round(column));
                // A mean multiplies the rounding of both values.
                ASSERT_NEAR(v, expected, k.direction == 0 ? 2.5 : 1.01)
                    << k.name << " at " << x << " " << y;
                ++inside;
            }
        EXPECT_GT(inside, 2000) << k.name;
    }
}

// A ridge shift of 0.5 puts every row's highest point three quarters across the span.
TEST(MirrorSection, ARidgeShiftMovesTheRidgeOfEveryRow) {
    const TContours rect = Rectangle();
    TGeneratorGrid g = EmptyGrid(115, 45, -1.05f, -1.03f);
    TMirrorSectionSettings s;
    s.Direction = MirrorSectionRows;
    s.ShiftX = 0.5f;
    TNoProgress none;
    RasterizeMirrorSectionCore(g, rect.Records, rect.Bounds, s, StraightProfile(), none);
    for (int32_t r = 10; r < 100; ++r) {
        const int16_t* row = g.Row(r);
        const int32_t top = int32_t(std::max_element(row, row + g.Columns) - row);
        const double x = g.Header.OriginX + top * kPitch;
        EXPECT_NEAR(x, 4.5, kPitch) << r;
        EXPECT_NEAR(row[top], Section(0, 6, x, 0.5, 1) / kZStep, 1) << r;
    }
}

// A circle of diameter 20 with the arc profile, both directions: a dome whose highest point is
// the centre at the profile's end height, symmetric about both axes and the diagonal.
TEST(MirrorSection, BothDirectionsMakeADomeOverACircle) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 360; ++i) {
        const double a = i * std::numbers::pi / 180;
        points.emplace_back(float(10 * std::cos(a)), float(10 * std::sin(a)));
    }
    const TContours circle = Polygon(points);
    TProfileCurve arc;
    BuildProfileCurveFromShape(2, arc, 1, 1, 1, 0);
    TGeneratorGrid g = EmptyGrid(111, 111, -11, -11);
    TNoProgress none;
    RasterizeMirrorSectionCore(g, circle.Records, circle.Bounds, TMirrorSectionSettings{}, arc,
                               none);
    const int32_t centre = 55; // x = y = 0
    EXPECT_NEAR(g.Row(centre)[centre], arc.EndHeight / kZStep, 1);
    EXPECT_EQ(*std::max_element(g.Cells.begin(), g.Cells.end()), g.Row(centre)[centre]);
    for (int32_t r = 0; r < g.Rows; ++r)
        for (int32_t c = 0; c < g.Columns; ++c) {
            const double x = -11 + c * kPitch, y = -11 + r * kPitch;
            const double d = std::hypot(x, y);
            if (d > 10 + kPitch) ASSERT_EQ(g.Row(r)[c], E) << x << " " << y;
            if (d > 9.5) continue;
            ASSERT_GE(g.Row(r)[c], 0);
            ASSERT_NEAR(g.Row(r)[c], g.Row(r)[110 - c], 2) << x << " " << y;
            ASSERT_NEAR(g.Row(r)[c], g.Row(110 - r)[c], 2) << x << " " << y;
            ASSERT_NEAR(g.Row(r)[c], g.Row(c)[r], 2) << x << " " << y;
        }
    // It falls from the centre outwards.
    for (int32_t c = centre; c < centre + 45; ++c)
        EXPECT_GE(g.Row(centre)[c], g.Row(centre)[c + 1]);
}

// A stored shift of 1 or more would leave no room on one side of the ridge: it counts as 0.99.
TEST(MirrorSection, ShiftsBeyondTheLimitCountAsTheLimit) {
    const TProfileCurve profile = StraightProfile();
    for (float shift : {1.0f, 3.0f, -1.0f}) {
        const float limited = std::clamp(shift, -kRidgeShiftLimit, kRidgeShiftLimit);
        for (float u = 0; u <= 6; u += 0.25f) {
            const float h = MirrorSectionHeight(profile, u, 6 - u, 3, shift, 1);
            ASSERT_TRUE(std::isfinite(h));
            EXPECT_EQ(h, MirrorSectionHeight(profile, u, 6 - u, 3, limited, 1))
                << shift << " " << u;
        }
    }
}

TEST(MirrorSection, AnyNumberOfThreadsGivesTheGridOfOne) {
    const TContours shape = Polygon({{0, 0}, {9, 1}, {5, 4}, {8, 12}, {1, 9}, {3, 5}});
    const TProfileCurve profile = StraightProfile();
    TMirrorSectionSettings s;
    s.ShiftX = 0.3f, s.TiltY = 0.4f, s.ExtraHeight = 0.25f;
    TNoProgress none;
    TGeneratorGrid one = EmptyGrid(70, 55, -0.9f, -0.7f);
    RasterizeMirrorSectionCore(one, shape.Records, shape.Bounds, s, profile, none, 1);
    for (int threads : {2, 5, 16}) {
        TGeneratorGrid many = EmptyGrid(70, 55, -0.9f, -0.7f);
        RasterizeMirrorSectionCore(many, shape.Records, shape.Bounds, s, profile, none, threads);
        EXPECT_EQ(many.Cells, one.Cells) << threads;
    }
}

class TCancelAfter final : public TProgress {
  public:
    explicit TCancelAfter(int32_t steps) : Left(steps) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override { --Left; }
    bool Cancelled() override { return Left <= 0; }
    int32_t Left;
};

// Esc in the row pass ends the kernel: the column pass never runs, so no point is a mean.
TEST(MirrorSection, ACancelInTheRowPassSkipsTheColumnPass) {
    const TContours rect = Rectangle();
    TGeneratorGrid g = EmptyGrid(115, 45, -1.05f, -1.03f);
    TCancelAfter cancel(5);
    EXPECT_EQ(RasterizeMirrorSectionCore(g, rect.Records, rect.Bounds, TMirrorSectionSettings{},
                                         StraightProfile(), cancel, 1),
              TGeneratorInputError::Cancelled);
    int32_t set = 0;
    for (int16_t v : g.Cells) set += v != E;
    EXPECT_GT(set, 0);
    EXPECT_LE(set, 5 * g.Columns);
}

// ---- The object: create, re-edit, recompute --------------------------------------------------

// A flat relief of 21 x 21 points (0.5 x 1 mm from (10, -5)) and the square 12 .. 18 x 0 .. 6 in
// the clipboard.
class MirrorSectionSession : public SessionTest {
  protected:
    static constexpr int kSize = 21;
    static constexpr int16_t kBase = 7;
    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        WriteFile(kWorkReliefFile, Base());
        ScreenLayout.AutomarkOn = 1;
        const std::vector<TVectorRecord> square = {{OpMove, 12, 0, 0},
                                                   {OpLine, 18, 0, 0},
                                                   {OpLine, 18, 6, 0},
                                                   {OpLine, 12, 6, 0},
                                                   {OpLine, 12, 0, 0}};
        WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(square.data()), 5 * 13));
    }
    std::string Base() const {
        return ReliefBytes(TRows(kSize, std::vector<int16_t>(kSize, kBase)), 0.5f, 0.01f, "F");
    }
    std::string Layer() const { return ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)); }
    void Click(int entry) {
        Host().ScriptWait(150);
        ScriptIconMenuClick(entry);
    }
    // A create runs as the workspace's command 1735 runs it.
    void Run(uint8_t create) {
        if (create == 1)
            EXPECT_TRUE(RunGeneratorCommand(1735));
        else
            EditMirrorSectionObject(create);
        Host().ClearScript();
    }
    // The height at (x, y) mm.
    static int16_t At(const std::string& relief, float x, float y) {
        const int c = int(std::lround((x - 10) / 0.5)), r = int(std::lround((y + 5) / 1.0));
        return ReadRelief(relief).Rows[size_t(kSize - 1 - r)][size_t(c)];
    }
};

// Entries: 1 .. 9 the values, 10 the combine mode, 11 the preview, 12 OK.
TEST_F(MirrorSectionSession, CreateReEditAndRecompute) {
    Click(12);
    Run(1);
    // ADD of a dome over the square: the profile's end height (1 mm) at the centre, rising from
    // the edges, nothing outside.
    std::string relief = ReadFile(kWorkReliefFile);
    EXPECT_NEAR(At(relief, 15, 3), kBase + 100, 1);
    EXPECT_GT(At(relief, 15, 3), At(relief, 13, 3));
    EXPECT_GT(At(relief, 13, 3), kBase);
    EXPECT_EQ(At(relief, 11, 3), kBase);
    EXPECT_EQ(At(relief, 15, -2), kBase);
    TVectorRecord first{};
    const std::string layer = Layer();
    ASSERT_EQ(layer.size(), 5 * 13u);
    std::memcpy(&first, layer.data(), 13);
    ASSERT_EQ(+first.Z, -1001.0f);
    EXPECT_EQ(ReadFeatureSURFA2(1), (TFeatureSURFA2{1, 0, 0, 0, 1, 1, 0, 2, 0, 4}));
    // Re-edit: the direction to HOR; the relief stays, the line changes.
    WriteFile(kVekAR1, layer);
    Drawing.MarkActive = 1;
    Click(8);
    Click(12);
    Run(0);
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    EXPECT_EQ(+ReadFeatureSURFA2(1).Direction, +MirrorSectionRows);
    // The recompute runs the rows only: every row of the square gets the same section, its ridge
    // the full height along x = 15.
    WriteFile(kWorkReliefFile, Base());
    WriteFile(kVekAR1, layer);
    RecomputeMirrorSectionObject(1);
    relief = ReadFile(kWorkReliefFile);
    for (float y : {1.0f, 3.0f, 5.0f}) {
        EXPECT_NEAR(At(relief, 15, y), kBase + 100, 1) << y;
        EXPECT_EQ(At(relief, 13, y), At(relief, 13, 3)) << y;
    }
    EXPECT_EQ(At(relief, 20, 3), kBase);
}

// A stored line whose shape and combine mode are out of range reads as shape 0 and ADD.
TEST_F(MirrorSectionSession, OutOfRangeBytesOfAStoredLineReadAsTheirDefaults) {
    const TFeatureSURFA2 p = ParseFeatureSURFA2("SURFA2 1 0.1 0 0 1 1 0 300 1 300");
    EXPECT_EQ(+p.Shape, 0);
    EXPECT_EQ(+p.Logic, 4);
    EXPECT_EQ(+p.Direction, 1);
}

// ---- A relief made with it, looked at
// ------------------------------------------------------------

class MirrorSectionPicture : public ReliefCommandSession {};

// A leaf-shaped outline over the dome's flank and its step, sections both ways, added.
TEST_F(MirrorSectionPicture, ALeafOnTheDomeRelief) {
    std::vector<TVectorRecord> leaf;
    for (int i = 0; i <= 72; ++i) {
        const double a = i * std::numbers::pi / 36;
        const double r = 6 + 2.5 * std::cos(2 * a);
        leaf.push_back({uint8_t(i == 0 ? OpMove : OpLine), float(62 + 1.6 * r * std::cos(a)),
                        float(25 + r * std::sin(a)), 0});
    }
    WriteFile(kVekArZw, std::string(reinterpret_cast<const char*>(leaf.data()), leaf.size() * 13));
    ScreenLayout.AutomarkOn = 1;
    // The leaf is not convex: the user hears so, and the dialog opens all the same.
    Host().ScriptWait(150);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Menu(1); // the profile height: 8 mm
    Type({"8"});
    Menu(12);
    Run(1735);
    EXPECT_NE(Messages.LastBoxText.find(GetText(2129, -39).str()), std::string::npos);
    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    const TReliefFileContents work = Work();
    // Raised inside the leaf: its centre (62, 25) by the profile's end height (8 mm).
    const int c = int(std::lround((62 - 20) / 0.5)), r = 60 - int(std::lround((25 - 10) / 0.5));
    EXPECT_NEAR(work.Rows[size_t(r)][size_t(c)] - ReadRelief(original_).Rows[size_t(r)][size_t(c)],
                800, 1);
    MatchReferencePicture(Host().Fb(), "tests/relief/data/MirrorSectionLeaf.png");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
