// The DXF reader on files written by an outside DXF writer (fixtures/make_dxf.sh) and on small
// hand-written files for the cases no writer makes: blocks placed by their inserts, polylines
// with bulges, texts, line types, and damaged input.
#include "tests/exchange/DxfGeometry.h"
#include "tests/vectordata/VecFixture.h"

#include "exchange/DXFImp.h"
#include "kernel/fonts/HZE_font.h"
#include "platform/Geometry.h"
#include "vectordata/TextLineStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Layer indexes of the fixtures: "0" and "Defpoints" come first in ezdxf's layer table.
constexpr int kLayer0 = 0, kCut = 2, kEngrave = 3;

TDxfOutput Read(const std::string& text) {
    TDxfOutput out;
    ReadDxfText(text, out);
    return out;
}

// A DXF file of the given groups, one "code value" pair a line of the table.
std::string Dxf(std::initializer_list<std::pair<int, std::string>> groups,
                const char* eol = "\r\n") {
    std::string s;
    for (const auto& [code, value] : groups) s += std::to_string(code) + eol + value + eol;
    return s;
}

std::string Ops(const std::vector<TVectorRecord>& records) {
    std::string s;
    for (const auto& r : records) s += std::to_string(r.Op) + " ";
    return s;
}

// The points of a placement I + rotate(r) (S (P - B)).
TPt Placed(TPt p, TPt base, double sx, double sy, double degrees, TPt insert) {
    const double a = degrees * kPi / 180, x = sx * (p.x - base.x), y = sy * (p.y - base.y);
    return {insert.x + std::cos(a) * x - std::sin(a) * y,
            insert.y + std::sin(a) * x + std::cos(a) * y};
}

void ExpectSquare(const std::vector<TGeoPath>& paths, int layer, double sx, double sy,
                  double degrees, TPt insert) {
    const TPt corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        const TPt a = Placed(corners[i], {5, 5}, sx, sy, degrees, insert);
        const TPt b = Placed(corners[(i + 1) % 4], {5, 5}, sx, sy, degrees, insert);
        EXPECT_TRUE(HasSegment(paths, layer, a, b))
            << "edge " << i << " of the square at " << insert.x << ", " << insert.y;
    }
}

TEST(DxfReader, BlocksArePlacedByTheirInsertsNestedScaledMirroredAndRotated) {
    const TDxfOutput out = Read(ReadFixture("blocks_r12.dxf"));
    ASSERT_EQ(out.Report.Result, DxfDone);
    const auto paths = GeoPathsOf(out.Records);
    // The square's lines lie on layer 0 in the block: they take their insert's layer.
    ExpectSquare(paths, kEngrave, 1, 1, 0, {0, 0});
    ExpectSquare(paths, kLayer0, 2, 2, 30, {50, 0});
    ExpectSquare(paths, kLayer0, -1, 1, 0, {100, 0});
    // Its circle stays on CUT wherever it goes, and scaled by 2 it has twice the radius.
    const auto circle = [&](TPt c, double r) {
        return [c, r](TPt q) { return std::fabs(Dist(q, c) - r) < 1e-3; };
    };
    const TPt c2 = Placed({5, 5}, {5, 5}, 2, 2, 30, {50, 0});
    bool found = false;
    for (const auto& p : paths)
        if (p.layer == kCut && p.pts.size() > 10 &&
            std::all_of(p.pts.begin(), p.pts.end(), circle(c2, 4)))
            found = found || CoversFullTurn(p, c2);
    EXPECT_TRUE(found) << "the circle of radius 2 scaled by 2";
    // The arc on the right of the square (270 to 90 degrees about (10, 5)); mirrored it opens to
    // the left.
    const TPt arcCentre = Placed({10, 5}, {5, 5}, 1, 1, 0, {0, 0});
    EXPECT_TRUE(HasCurve(
        paths, kCut, [&](TPt q) { return circle(arcCentre, 3)(q) && q.x >= arcCentre.x - 1e-3; },
        {arcCentre.x, arcCentre.y - 3}, {arcCentre.x, arcCentre.y + 3}));
    const TPt mirrored = Placed({10, 5}, {5, 5}, -1, 1, 0, {100, 0});
    EXPECT_TRUE(HasCurve(paths, kCut,
                         [&](TPt q) { return circle(mirrored, 3)(q) && q.x <= mirrored.x + 1e-3; },
                         {mirrored.x, mirrored.y - 3}, {mirrored.x, mirrored.y + 3}))
        << "the mirrored arc";
    // The ring scaled 2 by 3 is an ellipse; rotated by 90 degrees its long axis lies along X.
    const auto ellipse = [](TPt c, double a, double b) {
        return [=](TPt q) {
            const double u = (q.x - c.x) / a, v = (q.y - c.y) / b;
            return std::fabs(u * u + v * v - 1) < 1e-3;
        };
    };
    EXPECT_TRUE(HasCurve(paths, kLayer0, ellipse({0, 50}, 8, 12), {8, 50}, {8, 50}));
    EXPECT_TRUE(HasCurve(paths, kLayer0, ellipse({30, 50}, 12, 8), {30, 58}, {30, 58}));
    // The nested insert: a half-size square turned by 90 degrees inside NEST, NEST turned by 180
    // degrees on CUT; the square's layer-0 lines end up on CUT, NEST's own line on ENGRAVE.
    const auto nest = [](TPt p) { return Placed(p, {0, 0}, 1, 1, 180, {60, 50}); };
    const auto inNest = [](TPt p) { return Placed(p, {5, 5}, 0.5, 0.5, 90, {20, 0}); };
    const TPt corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            HasSegment(paths, kCut, nest(inNest(corners[i])), nest(inNest(corners[(i + 1) % 4]))))
            << "nested edge " << i;
    EXPECT_TRUE(HasSegment(paths, kEngrave, {60, 50}, {30, 50}));
    EXPECT_EQ(out.Report.Warnings & (DxfUndefinedBlock | DxfUndefinedLayer), 0);
}

TEST(DxfReader, PolylinesFollowTheirBulges) {
    const TDxfOutput out = Read(ReadFixture("polylines_r12.dxf"));
    ASSERT_EQ(out.Report.Result, DxfDone);
    const auto paths = GeoPathsOf(out.Records);
    // The closed slot: its straight sides, a half circle to the right of x = 20 and one to the
    // left of x = 0, the last segment back from the fourth vertex to the first.
    EXPECT_TRUE(HasSegment(paths, kLayer0, {0, 0}, {20, 0}));
    EXPECT_TRUE(HasSegment(paths, kLayer0, {20, 10}, {0, 10}));
    const auto half = [](TPt c, bool right) {
        return [=](TPt q) {
            return std::fabs(Dist(q, c) - 5) < 1e-3 &&
                   (right ? q.x >= c.x - 1e-3 : q.x <= c.x + 1e-3);
        };
    };
    EXPECT_TRUE(HasCurve(paths, kLayer0, half({20, 5}, true), {20, 0}, {20, 10}));
    EXPECT_TRUE(HasCurve(paths, kLayer0, half({0, 5}, false), {0, 10}, {0, 0}));
    // The open zigzag: a clockwise quarter circle about (60, 0) from (50, 0) to (60, 10), written
    // from its first point with a negative sweep, so that the polyline's path stays one way.
    bool quarter = false;
    for (size_t i = 1; i < out.Records.size(); ++i) {
        const TVectorRecord& r = out.Records[i];
        const TVectorRecord& m = out.Records[i - 1];
        if (r.Op != OpArc) continue;
        if (m.Op == OpMove && std::fabs(m.X - 50) < 1e-4 && std::fabs(m.Y) < 1e-4) {
            EXPECT_NEAR(r.X, 10, 1e-4);
            EXPECT_NEAR(r.Z, -kPi / 2, 1e-5);
            quarter = true;
        }
    }
    EXPECT_TRUE(quarter);
    EXPECT_TRUE(HasSegment(paths, kLayer0, {40, 0}, {50, 0}));
    EXPECT_TRUE(HasSegment(paths, kLayer0, {60, 10}, {70, 10}));
    EXPECT_FALSE(HasSegment(paths, kLayer0, {70, 10}, {40, 0})) << "the zigzag stays open";
}

TEST(DxfReader, TextsBecomeTextLines) {
    const TDxfOutput out = Read(ReadFixture("texts_r12.dxf"));
    ASSERT_EQ(out.Report.Result, DxfDone);
    ASSERT_EQ(out.Texts.size(), 6u);
    struct Case {
        const char* text;
        float x, y, height, angle;
        uint8_t alignment;
    };
    const Case cases[] = {
        {"LEFT", 10, 10, 5, 0, 76},    {"CENTRE", 50, 20, 4, 0, 90},  {"RIGHT", 90, 30, 3, 0, 82},
        {"TURNED", 20, 40, 5, 90, 76}, {"FLAT", 30, 60, 2.5f, 0, 76},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TTextLine& t = out.Texts[i];
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(t.Text.str(), c.text);
        EXPECT_NEAR(t.X, c.x, 1e-4);
        EXPECT_NEAR(t.Y, c.y, 1e-4);
        EXPECT_NEAR(t.Height, c.height, 1e-4);
        EXPECT_NEAR(t.Angle, c.angle, 1e-3);
        EXPECT_EQ(+t.Alignment, c.alignment);
        EXPECT_EQ(+t.WidthMode, 'V');
        EXPECT_FLOAT_EQ(t.WidthFactor, 1.0f);
        EXPECT_EQ(+t.Layer, kLayer0);
    }
    EXPECT_EQ(out.Texts[0].FontName.str(), MakeFontFileName("romans.shx").str());
    // The Windows code page of the file in the program's own: its umlauts at their DOS places.
    EXPECT_EQ(out.Texts[5].Text.str(), "Gr\x81\xE1"
                                       "e");
    // A layer that the table does not name gets an index of its own after the table's.
    EXPECT_EQ(+out.Texts[5].Layer, 2);
    EXPECT_NE(out.Report.Warnings & DxfUndefinedLayer, 0);
}

TEST(DxfReader, LineTypesAndTheirChanges) {
    const TDxfOutput out = Read(ReadFixture("linetypes_r12.dxf"));
    ASSERT_EQ(out.Report.Result, DxfDone);
    const TDxfLineTypeRecord* dashed = nullptr;
    for (const auto& t : out.LineTypes)
        if (t.Elements == 2 && std::fabs(t.PatternLength - 7.0f) < 1e-5) dashed = &t;
    ASSERT_NE(dashed, nullptr);
    EXPECT_FLOAT_EQ(dashed->Dashes[0], 5.0f);
    EXPECT_FLOAT_EQ(dashed->Dashes[1], -2.0f);
    EXPECT_FLOAT_EQ(dashed->Dashes[2], 0.0f);
    // Each line is preceded by its line type: the dashed layer's, the dashed entity's, and the
    // continuous one of layer 0 last.
    std::vector<int> types;
    for (const auto& r : out.Records)
        if (r.Op == OpDxfLineType) types.push_back(static_cast<int>(r.X));
    ASSERT_EQ(types.size(), 2u) << "the second line repeats the type of the first";
    EXPECT_EQ(types[0], +dashed->Index);
    EXPECT_NE(types[1], +dashed->Index);
}

TEST(DxfReader, ALaterReleaseIsReadAsFarAsR12ReachesAndTheRestIsCounted) {
    const std::string text = ReadFixture("later_r2000.dxf");
    EXPECT_EQ(DxfRelease(text), 1015);
    EXPECT_EQ(DxfRelease(ReadFixture("blocks_r12.dxf")), 1009);
    EXPECT_EQ(DxfRelease("0\nSECTION\n"), 0);
    const TDxfOutput out = Read(text);
    ASSERT_EQ(out.Report.Result, DxfDone);
    const auto paths = GeoPathsOf(out.Records);
    EXPECT_TRUE(HasSegment(paths, kLayer0, {0, 0}, {10, 10}));
    const auto count = [](const auto& list, const std::string& name) {
        for (const auto& [n, c] : list)
            if (n == name) return c;
        return 0;
    };
    EXPECT_EQ(count(out.Report.SkippedEntities, "LWPOLYLINE"), 1);
    EXPECT_EQ(count(out.Report.SkippedEntities, "ELLIPSE"), 1);
    EXPECT_EQ(count(out.Report.SkippedSections, "OBJECTS"), 1);
    EXPECT_EQ(count(out.Report.SkippedSections, "CLASSES"), 1);
    EXPECT_EQ(out.Report.Entities, 2) << "the line and the circle";
}

// ---- Hand-written files ------------------------------------------------------------------------

TEST(DxfReader, ACircleIsAMoveAndAWholeClockwiseArc) {
    const auto out = Read(Dxf({{0, "SECTION"},
                               {2, "ENTITIES"},
                               {0, "CIRCLE"},
                               {8, "0"},
                               {10, "3"},
                               {20, "4"},
                               {40, "2"},
                               {0, "ENDSEC"},
                               {0, "EOF"}}));
    ASSERT_EQ(Ops(out.Records), "128 152 153 22 11 13 ");
    EXPECT_TRUE(SameRecord(out.Records[4], R(11, 5, 4)));
    EXPECT_TRUE(SameRecord(out.Records[5], R(13, 2, 0, -6.2831855f)));
}

TEST(DxfReader, ThicknessIsNoHeightAndModelSpaceStays) {
    const auto line = [](std::initializer_list<std::pair<int, std::string>> extra) {
        std::vector<std::pair<int, std::string>> g = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"},
                                                      {8, "0"},       {10, "0"},       {20, "0"},
                                                      {11, "5"},      {21, "0"}};
        g.insert(g.end(), extra);
        g.push_back({0, "ENDSEC"});
        g.push_back({0, "EOF"});
        std::string s;
        for (const auto& [c, v] : g) s += std::to_string(c) + "\n" + v + "\n";
        return Read(s);
    };
    EXPECT_EQ(Ops(line({{39, "5"}}).Records), "128 152 153 22 11 10 ") << "thickness";
    EXPECT_EQ(Ops(line({{38, "2"}}).Records), "128 152 153 22 11 12 12 ") << "elevation";
    EXPECT_EQ(Ops(line({{67, "0"}}).Records), "128 152 153 22 11 10 ") << "model space";
    const auto paper = line({{67, "1"}});
    EXPECT_EQ(Ops(paper.Records), "") << "paper space";
    ASSERT_EQ(paper.Report.SkippedEntities.size(), 1u);
    EXPECT_EQ(paper.Report.SkippedEntities[0].second, 1) << "and counted";
}

TEST(DxfReader, LineEndsOfEveryKindReadAlike) {
    const std::initializer_list<std::pair<int, std::string>> groups = {
        {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "0"},      {10, "1"},
        {20, "2"},      {11, "3"},       {21, "4"},   {0, "ENDSEC"}, {0, "EOF"}};
    const auto reference = Read(Dxf(groups, "\r\n")).Records;
    ASSERT_EQ(reference.size(), 6u);
    for (const char* eol : {"\r", "\n", "\n\r\n"}) {
        SCOPED_TRACE(std::string(eol) == "\r" ? "CR" : std::string(eol) == "\n" ? "LF" : "mixed");
        const auto records = Read(Dxf(groups, std::string(eol) == "\n\r\n" ? "\n" : eol)).Records;
        ASSERT_EQ(records.size(), reference.size());
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_TRUE(SameRecord(records[i], reference[i]));
    }
    // Blanks around codes and values do not matter.
    const auto padded = Read("  0  \r\nSECTION\r\n  2\r\n ENTITIES \r\n  0\r\nLINE\r\n  8\r\n0\r\n"
                             " 10\r\n 1\r\n 20\r\n2\r\n 11\r\n3\r\n 21\r\n4\r\n  0\r\nEOF\r\n");
    EXPECT_EQ(padded.Records.size(), reference.size());
}

TEST(DxfReader, ADamagedOrTruncatedFileKeepsWhatIsComplete) {
    const std::string head = Dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "LINE"},
                                  {8, "0"},
                                  {10, "0"},
                                  {20, "0"},
                                  {11, "5"},
                                  {21, "0"},
                                  {0, "LINE"},
                                  {8, "0"},
                                  {10, "7"}});
    // A group code that is no number: reading stops there, the first line is kept, the second
    // (not complete) is not.
    auto out = Read(head + "abc\r\n20\r\n");
    EXPECT_EQ(out.Report.Result, DxfBadGroupCode);
    EXPECT_EQ(out.Report.StopLine, 23);
    auto paths = GeoPathsOf(out.Records);
    EXPECT_TRUE(HasSegment(paths, 0, {0, 0}, {5, 0}));
    EXPECT_EQ(paths.size(), 1u);
    // The file ends inside the second line.
    out = Read(head);
    EXPECT_EQ(out.Report.Result, DxfDone);
    EXPECT_TRUE(out.Report.Truncated);
    EXPECT_EQ(GeoPathsOf(out.Records).size(), 1u);
    // A file that ends after its last complete entity without its end mark is no damage.
    out = Read(
        Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {10, "1"}, {20, "1"}, {0, "ENDSEC"}}));
    EXPECT_FALSE(out.Report.Truncated);
    EXPECT_EQ(out.Report.Entities, 1);
}

TEST(DxfReader, TheLineTypeTableKeepsTwelveDashes) {
    std::vector<std::pair<int, std::string>> g = {{0, "SECTION"}, {2, "TABLES"}, {0, "LTYPE"},
                                                  {2, "LONG"},    {73, "13"},    {40, "26"}};
    for (int i = 1; i <= 13; ++i) g.push_back({49, std::to_string(i % 2 ? i : -i)});
    g.push_back({0, "ENDTAB"});
    g.push_back({0, "EOF"});
    std::string s;
    for (const auto& [c, v] : g) s += std::to_string(c) + "\n" + v + "\n";
    const auto out = Read(s);
    ASSERT_EQ(out.LineTypes.size(), 1u);
    EXPECT_EQ(+out.LineTypes[0].Elements, 12) << "never more elements than dashes kept";
    EXPECT_FLOAT_EQ(out.LineTypes[0].Dashes[11], -12.0f);
}

TEST(DxfReader, TextsWithoutHeightTakeTheirStylesOrAreLeftOut) {
    const std::string tables = Dxf({{0, "SECTION"},
                                    {2, "TABLES"},
                                    {0, "STYLE"},
                                    {2, "FIXED"},
                                    {3, "txt"},
                                    {40, "6"},
                                    {0, "STYLE"},
                                    {2, "FREE"},
                                    {40, "0"},
                                    {0, "ENDTAB"},
                                    {0, "ENDSEC"}});
    const std::string entities =
        Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"},   {10, "1"}, {20, "2"}, {40, "0"},
             {1, "A"},       {7, "FIXED"},    {0, "TEXT"},   {10, "1"}, {20, "2"}, {40, "0"},
             {1, "B"},       {7, "FREE"},     {0, "TEXT"},   {10, "1"}, {20, "2"}, {40, "nan"},
             {1, "C"},       {0, "TEXT"},     {10, "1"},     {20, "2"}, {40, "3"}, {1, "D"},
             {72, "1"},      {0, "TEXT"},     {10, "50000"}, {20, "2"}, {40, "3"}, {1, "E"},
             {0, "ENDSEC"},  {0, "EOF"}});
    const auto out = Read(tables + entities);
    ASSERT_EQ(out.Texts.size(), 2u);
    EXPECT_EQ(out.Texts[0].Text.str(), "A");
    EXPECT_FLOAT_EQ(out.Texts[0].Height, 6.0f) << "the style's fixed height";
    EXPECT_EQ(out.Report.TextsRepaired, 1);
    EXPECT_EQ(out.Report.TextsSkipped, 3) << "no height at all, and a place beyond the plate";
    // Centred without an alignment point: centred on its insertion point.
    EXPECT_EQ(out.Texts[1].Text.str(), "D");
    EXPECT_EQ(+out.Texts[1].Alignment, 90);
    EXPECT_FLOAT_EQ(out.Texts[1].X, 1.0f);
    EXPECT_FLOAT_EQ(out.Texts[1].Y, 2.0f);
    // Every line handed on is one the text store keeps.
    for (TTextLine t : out.Texts) {
        t.Length = 1.0f;
        EXPECT_FALSE(TextLineInvalid(t)) << t.Text.str();
    }
}

TEST(DxfReader, InsertsThatNestWithoutEndStop) {
    // A block that inserts itself, and two that insert each other.
    const auto out =
        Read(Dxf({{0, "SECTION"}, {2, "BLOCKS"},   {0, "BLOCK"},  {2, "SELF"},   {0, "LINE"},
                  {10, "0"},      {20, "0"},       {11, "1"},     {21, "0"},     {0, "INSERT"},
                  {2, "SELF"},    {10, "1"},       {20, "0"},     {0, "ENDBLK"}, {0, "BLOCK"},
                  {2, "A"},       {0, "INSERT"},   {2, "B"},      {0, "ENDBLK"}, {0, "BLOCK"},
                  {2, "B"},       {0, "INSERT"},   {2, "A"},      {0, "ENDBLK"}, {0, "ENDSEC"},
                  {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "SELF"},   {0, "INSERT"},
                  {2, "A"},       {0, "INSERT"},   {2, "NONE"},   {0, "ENDSEC"}, {0, "EOF"}}));
    EXPECT_EQ(out.Report.Result, DxfDone);
    EXPECT_EQ(out.Report.Entities, 1) << "the line once";
    EXPECT_NE(out.Report.Warnings & DxfUndefinedBlock, 0);
}

TEST(DxfReader, ALayerNamedByANumberKeepsIt) {
    const auto out = Read(Dxf({{0, "SECTION"},
                               {2, "ENTITIES"},
                               {0, "POINT"},
                               {8, "7"},
                               {10, "1"},
                               {20, "1"},
                               {0, "POINT"},
                               {8, "WOOD"},
                               {10, "2"},
                               {20, "2"},
                               {0, "ENDSEC"},
                               {0, "EOF"}}));
    const auto paths = GeoPathsOf(out.Records);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].layer, 7);
    EXPECT_EQ(paths[1].layer, 8) << "the next index after the ones taken";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(DxfReader, InsertsThatMultiplyBeyondTheLimitAreReadUpToIt) {
    // A block of ten lines, inserted ten times by a second block, which is inserted ten times:
    // 1,000 lines from one insert.
    std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nTEN\n";
    for (int i = 0; i < 10; ++i)
        s +=
            "0\nLINE\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n1\n";
    s += "0\nENDBLK\n0\nBLOCK\n2\nHUNDRED\n";
    for (int i = 0; i < 10; ++i)
        s += "0\nINSERT\n2\nTEN\n10\n0\n20\n" + std::to_string(2 * i) + "\n";
    s += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 10; ++i)
        s += "0\nINSERT\n2\nHUNDRED\n10\n" + std::to_string(20 * i) + "\n20\n0\n";
    s += "0\nENDSEC\n0\nEOF\n";
    TDxfOutput out;
    ReadDxfText(s, out);
    EXPECT_EQ(out.Report.Entities, 1000);
    EXPECT_FALSE(out.Report.TooLarge);
    // Each insertion is counted before it is written: the third would pass 250, so reading
    // ends after the second, and the report names the block.
    TDxfLimits limits;
    limits.MaxEntities = 250;
    ReadDxfText(s, out, limits);
    EXPECT_EQ(out.Report.Entities, 200);
    EXPECT_TRUE(out.Report.TooLarge);
    EXPECT_EQ(out.Report.TooLargeBlock, "HUNDRED");
    EXPECT_EQ(GeoPathsOf(out.Records).size(), 200u);
}

TEST(DxfReader, BlocksThatInsertEachOtherOverManyLevelsAreCountedBeforeAnythingIsWritten) {
    // Twelve levels of blocks that insert the level below four times, over a block of one line
    // (one insertion of the top block would write 4^12 = 16.7 million lines) or over an empty
    // block (it writes nothing but would walk 4^12 blocks). Reading ends at that insertion,
    // before any of it; the line before it is kept. Below the limit the same blocks are written
    // in full from level 6: 4^6 lines, or none after walking 1 + 4 + ... + 4^6 = 5461 blocks.
    const struct {
        const char* file;
        int64_t sixLevels;
    } cases[] = {{"blocks-inserting-each-other-4-times-over-12-levels.dxf", 1 + 4096},
                 {"blocks-inserting-an-empty-block-4-times-over-12-levels.dxf", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string s = ReadRegressionInput("dxf", c.file);
        ASSERT_FALSE(s.empty());
        TDxfOutput out;
        ReadDxfText(s, out);
        EXPECT_TRUE(out.Report.TooLarge);
        EXPECT_EQ(out.Report.TooLargeBlock, "L12");
        EXPECT_EQ(out.Report.Entities, 1);
        EXPECT_EQ(GeoPathsOf(out.Records).size(), 1u);
        std::string six = s;
        six.replace(six.rfind("2\nL12\n"), 7, "2\nL6\n");
        ReadDxfText(six, out);
        EXPECT_FALSE(out.Report.TooLarge);
        EXPECT_EQ(out.Report.Entities, c.sixLevels);
    }
    // The walks have a limit of their own: one below the 5461 of the empty blocks' six levels.
    std::string six =
        ReadRegressionInput("dxf", "blocks-inserting-an-empty-block-4-times-over-12-levels.dxf");
    six.replace(six.rfind("2\nL12\n"), 7, "2\nL6\n");
    TDxfOutput out;
    TDxfLimits walks;
    walks.MaxBlockWalks = 5460;
    ReadDxfText(six, out, walks);
    EXPECT_TRUE(out.Report.TooLarge);
    EXPECT_EQ(out.Report.TooLargeBlock, "L6");
    // A block that inserts itself, directly or through another, counts only what is written.
    const std::string loop =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
        "0\nINSERT\n2\nB\n0\nENDBLK\n0\nBLOCK\n2\nB\n0\nINSERT\n2\nA\n0\nINSERT\n2\nA\n"
        "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n0\nENDSEC\n0\nEOF\n";
    TDxfLimits limits;
    limits.MaxEntities = 1;
    ReadDxfText(loop, out, limits);
    EXPECT_FALSE(out.Report.TooLarge);
    EXPECT_EQ(out.Report.Entities, 1);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(DxfReader, TextsComeInTheProgramsCodePageFromEitherCodePageOfTheFile) {
    // "ü" is 0x81 in DOS 850 and 0xFC in the Windows code page; the program keeps it at 0x81.
    struct Case {
        const char* codePage;
        std::string text;
    };
    const Case cases[] = {
        {"dos850", "M\x81hle"}, {"ANSI_1252", "M\xFChle"}, {"UNDEFINED", "M\xFChle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        const std::string file =
            "0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\n" + std::string(c.codePage) +
            "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n1\n20\n1\n40\n2\n1\n" + c.text +
            "\n0\nENDSEC\n0\nEOF\n";
        TDxfOutput out;
        ReadDxfText(file, out);
        ASSERT_EQ(out.Texts.size(), 1u);
        EXPECT_EQ(out.Texts[0].Text.str(), "M\x81hle");
    }
}

TEST(DxfReader, TextsOfLaterReleasesAreUtf8AndEscapesNameCharactersInAnyRelease) {
    // ezdxf's files: in the program's code page the umlauts, sharp s, degree and plus-minus stand
    // at their DOS places, the euro sign at its Windows place; the omega, which the code page
    // does not hold, becomes "?".
    const TDxfOutput later = Read(ReadFixture("texts_r2010.dxf"));
    ASSERT_EQ(later.Report.Result, DxfDone);
    ASSERT_EQ(later.Texts.size(), 2u);
    EXPECT_EQ(later.Texts[0].Text.str(), "Gr\x94\xE1"
                                         "e \x8E\x99\x9A \x84\x94\x81");
    EXPECT_EQ(later.Texts[1].Text.str(), "45\xF8 \xF1 0.1 \x80 5 ?");
    const TDxfOutput r12 = Read(ReadFixture("escapes_r12.dxf"));
    ASSERT_EQ(r12.Report.Result, DxfDone);
    ASSERT_EQ(r12.Texts.size(), 1u);
    EXPECT_EQ(r12.Texts[0].Text.str(), "90\xF8 M\x81nze \x84 ?");
}

TEST(DxfReader, TextsAreReadByTheirReleaseAndCodePage) {
    struct Case {
        const char* release;
        const char* codePage;
        std::string text, expected;
    };
    // A value of more than 255 bytes is cut inside its last "ü".
    const std::string longUtf8 = "\xC3\xBC" + std::string(252, 'a') + "\xC3\xBC";
    const Case cases[] = {
        // Before AC1021 the bytes are the code page's, whatever they look like.
        {"AC1018", "ANSI_1252", "M\xC3\xBChle", "M\xC3\xBChle"},
        // From AC1021 on UTF-8; a text that is not UTF-8 is read in the code page after all.
        {"AC1021", "ANSI_1252", "M\xC3\xBChle", "M\x81hle"},
        {"AC1024", "ANSI_1252", "M\xFChle", "M\x81hle"},
        // A value cut at the end of its line loses the character it cut, not its reading.
        {"AC1027", "ANSI_1252", longUtf8, "\x81" + std::string(99, 'a')},
        {"AC1027", "ANSI_1252", std::string(98, 'a') + "\xC3\xBC", std::string(98, 'a') + "\x81"},
        // Escapes in a DOS file, in either case of hex digits; what is no escape stays.
        {"AC1009", "dos850", "\\U+00FC\\U+00dc\\U+00G0\\U+00F", "\x81\x9A\\U+00G0\\U+00F"},
        {"AC1024", "ANSI_1252", "\\U+2126\\U+20AC\\U+0041",
         "?\x80"
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.release) + " " + c.text);
        const std::string file = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" +
                                 std::string(c.release) + "\n9\n$DWGCODEPAGE\n3\n" + c.codePage +
                                 "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n1\n20\n1\n40\n"
                                 "2\n1\n" +
                                 c.text + "\n0\nENDSEC\n0\nEOF\n";
        TDxfOutput out;
        ReadDxfText(file, out);
        ASSERT_EQ(out.Texts.size(), 1u);
        EXPECT_EQ(out.Texts[0].Text.str(), c.expected);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
