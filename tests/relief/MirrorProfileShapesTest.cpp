// Mirror profile shapes: the Bezier shape of each type (its handles, lead-in, ends and tangents),
// the parameter records written and read back, records of another type or an old format refused,
// the shape files in both record sizes, and the fit of a shape into the preview.
#include "tests/vectordata/VecFixture.h"

#include "kernel/ProfileFiles.h"
#include "platform/ParamDefaults.h"
#include "relief/core/MirrorProfileShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

double Degrees(double y, double x) {
    return std::atan2(y, x) * 180 / std::numbers::pi;
}

TEST(MirrorProfileShapes, HandlesAreAThirdOfTheDiagonalHeldToWidthAndRise) {
    const TMirrorShape s = BuildMirrorProfileShape(0, TMirrorShapeParams{10, 2, 20, 0, 0});
    EXPECT_NEAR(s.Handle, 7.45, 0.005);
    EXPECT_NEAR(s.HandleX, 7.45, 0.005);
    EXPECT_NEAR(s.HandleY, 7.45, 0.005) << "E - D = 8 is larger";
    // A narrow, steep shape: the horizontal handle stops at the width, the vertical one at E - D.
    const TMirrorShape n = BuildMirrorProfileShape(0, TMirrorShapeParams{9, 6, 1, 30, 30});
    EXPECT_DOUBLE_EQ(n.HandleX, 1);
    EXPECT_DOUBLE_EQ(n.HandleY, 3);
}

TEST(MirrorProfileShapes, EachTypeRunsFromItsStartAlongItsHandlesToItsEnd) {
    struct Case {
        int16_t type;
        TMirrorShapeParams p;
        std::vector<std::pair<float, float>> leadIn; // the records before the curve
        float x0, y0, x3, y3;                        // the curve's ends
        bool foot;                                   // a last draw to (W, 0)
    };
    const Case cases[] = {
        {0, {10, 0, 20, 30, -20}, {{0, 0}}, 0, 0, 20, 10, false},
        {0, {10, 1, 20, 30, 10}, {{0, 0}, {0, 1}}, 0, 1, 20, 10, false},
        {1, {6, 2, 8, -40, 30}, {{0, 6}, {2, 6}}, 2, 6, 8, 0, false},
        {1, {6, 0, 8, -40, 30}, {{0, 6}}, 0, 6, 8, 0, false},
        {2, {6, 2, 8, -40, 10}, {{0, 6}}, 0, 6, 8, 2, true},
        {2, {6, 0, 8, -40, 10}, {{0, 6}}, 0, 6, 8, 0, false},
    };
    for (const Case& c : cases) {
        const TMirrorShape s = BuildMirrorProfileShape(c.type, c.p);
        ASSERT_EQ(s.Status, MirrorShapeReady) << c.type;
        const size_t lead = c.leadIn.size();
        ASSERT_EQ(s.Records.size(), lead + 40 + (c.foot ? 1 : 0)) << c.type;
        EXPECT_EQ(+s.Records[0].Op, OpMove);
        for (size_t k = 0; k < lead; ++k) {
            EXPECT_FLOAT_EQ(+s.Records[k].X, c.leadIn[k].first) << c.type;
            EXPECT_FLOAT_EQ(+s.Records[k].Y, c.leadIn[k].second) << c.type;
        }
        EXPECT_FLOAT_EQ(+s.P[0].X, c.x0);
        EXPECT_FLOAT_EQ(+s.P[0].Y, c.y0);
        const TVectorRecord& end = s.Records[lead + 39];
        EXPECT_NEAR(+end.X, c.x3, 1e-4) << c.type;
        EXPECT_NEAR(+end.Y, c.y3, 1e-4) << c.type;
        if (c.foot) {
            EXPECT_FLOAT_EQ(+s.Records.back().X, c.p.Width);
            EXPECT_FLOAT_EQ(+s.Records.back().Y, 0);
        }
        // The curve leaves along the start handle and arrives along the end handle.
        const double a = c.p.StartAngle * std::numbers::pi / 180;
        const double b = c.p.EndAngle * std::numbers::pi / 180;
        const TVectorRecord& first = s.Records[lead];
        EXPECT_NEAR(Degrees(first.Y - c.y0, first.X - c.x0),
                    Degrees(std::sin(a) * s.HandleY, std::cos(a) * s.HandleX), 3)
            << c.type;
        const TVectorRecord& before = s.Records[lead + 38];
        EXPECT_NEAR(Degrees(end.Y - before.Y, end.X - before.X),
                    Degrees(-std::sin(b) * s.HandleY, std::cos(b) * s.HandleX), 3)
            << c.type;
        for (size_t k = 1; k < s.Records.size(); ++k) EXPECT_EQ(+s.Records[k].Op, OpLine);
    }
    // Other types make no shape.
    const TMirrorShape none = BuildMirrorProfileShape(5, TMirrorShapeParams{6, 0, 8, 0, 0});
    EXPECT_EQ(none.Status, MirrorShapeNone);
    EXPECT_TRUE(none.Records.empty());
}

class MirrorShapeFiles : public VecTest {
  protected:
    std::string P(const std::string& name) { return Path(name).string(); }
};

TEST_F(MirrorShapeFiles, ParametersTravelThroughTheFileInBothRecordSizes) {
    const TMirrorShapeParams p{4, 1.5f, 9, 25, -35};
    struct Case {
        const char* name;
        int16_t type;
        bool h2r; // WriteMirrorShapeH2R, else WriteMirrorShapeFile
        size_t recordSize;
    };
    for (const Case& c :
         {Case{"A.PLI", 0, false, 9}, Case{"A.RO1", 0, false, 13}, Case{"B.TMP", 1, false, 13},
          Case{"B.H2R", 1, true, 9}, Case{"C.PLI", 3, true, 9}, Case{"C.RO1", 3, false, 13}}) {
        ASSERT_TRUE(c.h2r ? WriteMirrorShapeH2R(p, c.type, true, P(c.name))
                          : WriteMirrorShapeFile(p, c.type, true, P(c.name)))
            << c.name;
        const TMirrorShape s = BuildMirrorProfileShape(c.type == 3 ? 1 : c.type, p);
        EXPECT_EQ(ReadFile(c.name).size(), (4 + s.Records.size()) * c.recordSize) << c.name;
        TMirrorShapeParams back{1, 1, 1, 1, 1};
        EXPECT_TRUE(LoadMirrorShapeParams(back, c.type, P(c.name))) << c.name;
        EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0) << c.name;
        // The profile readers see the shape alone.
        const std::vector<TH2RRecord> points = ReadProfilePoints(P(c.name));
        ASSERT_EQ(points.size(), s.Records.size()) << c.name;
        for (size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ(+points[k].X, +s.Records[k].X);
            EXPECT_EQ(+points[k].Y, +s.Records[k].Y);
        }
    }
    // Without its parameters the file holds the shape alone and changes no number.
    ASSERT_TRUE(WriteMirrorShapeFile(p, 2, false, P("D.PLI")));
    EXPECT_EQ(ReadFile("D.PLI").size(), BuildMirrorProfileShape(2, p).Records.size() * 9);
    TMirrorShapeParams q{1, 1, 1, 1, 1};
    EXPECT_TRUE(LoadMirrorShapeParams(q, 0, P("D.PLI")));
    EXPECT_EQ(q.Height, 1);
    // A shape of no type writes nothing.
    EXPECT_FALSE(WriteMirrorShapeFile(p, 7, true, P("E.PLI")));
    EXPECT_FALSE(Exists("E.PLI"));
}

TEST_F(MirrorShapeFiles, RecordsOfAnotherTypeOrAnOldFormatAreRefused) {
    SetDefaultParams();
    const TMirrorShapeParams p{4, 1, 9, -20, 35};
    std::array<TVectorRecord, 4> records{};
    ASSERT_TRUE(MakeMirrorShapeRecords(p, 1, records));
    EXPECT_EQ(+records[0].Op, 135);
    EXPECT_EQ(+records[0].Y, 2);
    EXPECT_EQ(+records[2].Op, 138);
    TMirrorShapeParams q{1, 1, 1, 1, 1};
    AnswerBoxes();
    EXPECT_FALSE(ParseMirrorShapeRecords(q, 0, records));
    EXPECT_EQ(TakeBox(), "Falscher Spiegelverlauf!");
    EXPECT_EQ(q.Height, 1) << "nothing was read before the mark";
    // Type 3 carries the mark of type 0, so they read each other's records.
    ASSERT_TRUE(MakeMirrorShapeRecords(p, 3, records));
    EXPECT_EQ(+records[2].Op, 137);
    EXPECT_TRUE(ParseMirrorShapeRecords(q, 0, records));
    EXPECT_EQ(std::memcmp(&q, &p, sizeof p), 0);
    EXPECT_FALSE(MakeMirrorShapeRecords(p, 2, records));
    // An old format mark fails without a word.
    records[0].X = 6;
    EXPECT_FALSE(ParseMirrorShapeRecords(q, 0, records));
    // Written for type 1, loaded for type 0.
    ASSERT_TRUE(WriteMirrorShapeH2R(p, 1, true, P("F.PLI")));
    AnswerBoxes();
    EXPECT_FALSE(LoadMirrorShapeParams(q, 0, P("F.PLI")));
    EXPECT_EQ(TakeBox(), "Falscher Spiegelverlauf!");
}

TEST(MirrorProfileShapes, TheViewFitsTheBoxIntoTheArea) {
    struct Case {
        double w, h, aw, ah;
    };
    for (const Case& c : {Case{20, 10, 300, 94}, Case{2, 10, 300, 94}, Case{100, 1, 120, 200}}) {
        const double s = FitViewToBox(c.w, c.h, c.aw, c.ah);
        EXPECT_LE(c.w * s, c.aw + 1e-9);
        EXPECT_LE(c.h * s, c.ah - 5 + 1e-9);
        // One side fills its room.
        EXPECT_TRUE(std::fabs(c.h * s - (c.ah - 5)) < 1e-9 ||
                    std::fabs(c.w * s - c.aw * (c.ah - 5) / c.ah) < 1e-9);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
