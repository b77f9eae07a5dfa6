// Nearest-neighbour order of paths and its paged table.
#include "kernel/PathOrder.h"

#include "platform/DefaultRecords.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/VecStatus.h"

#include <memory>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(PathTable, PagesAreMadeOnFirstStore) {
    auto table = std::make_unique<TPathTable>();
    InitPathTable(*table);
    table->Entry.FirstRecord = 7;
    table->Entry.StartX = 1.5f;
    ASSERT_TRUE(StorePathEntry(*table, 400)); // page 1
    EXPECT_TRUE(table->Pages[1] != nullptr);
    EXPECT_TRUE(table->Pages[0] == nullptr);
    LoadPathEntry(*table, 3); // never stored: missing
    EXPECT_TRUE(table->Missing);
    EXPECT_EQ(table->Entry.FirstRecord, 0);
    LoadPathEntry(*table, 400);
    EXPECT_FALSE(table->Missing);
    EXPECT_EQ(table->Entry.FirstRecord, 7);
    EXPECT_EQ(+table->Entry.StartX, 1.5f);
    // Switching stores the current entry where it came from.
    table->Entry.FirstRecord = 9;
    SwitchPathEntry(*table, 401);
    LoadPathEntry(*table, 400);
    EXPECT_EQ(table->Entry.FirstRecord, 9);
    EXPECT_FALSE(StorePathEntry(*table, kPathTableEntries));
    EXPECT_FALSE(StorePathEntry(*table, -1));
    FreePathTable(*table);
    EXPECT_TRUE(table->Pages[1] == nullptr);
}

TEST(PathTable, OneEntryPerPathWithItsBoxAndLink) {
    std::vector<TVectorRecord> recs = {
        R(OpMove, 0, 0, -4),  R(OpLine, 4, 2), R(OpLine, 1, 6),
        R(OpLayer, 3, 0, 10), // the paths after it may be linked over 7
        R(OpMove, 9, 9),      // a path of its move alone gives its entry away
        R(OpMove, 5, 5, -5),  R(OpLine, 6, 5), R(OpTool7, 80, 80, 1)};
    TRecordArray a{recs.data(), static_cast<int32_t>(recs.size()),
                   static_cast<int32_t>(recs.size())};
    auto table = std::make_unique<TPathTable>();
    InitPathTable(*table);
    int32_t last = -5;
    BuildPathTable(a, last, *table, 2.0f);
    EXPECT_EQ(ResultCode, 0);
    ASSERT_EQ(last, 1);
    LoadPathEntry(*table, 0);
    const TPathEntry e0 = table->Entry;
    EXPECT_EQ(e0.FirstRecord, 0);
    EXPECT_EQ(e0.LastRecord, 2);
    EXPECT_EQ(+e0.EndX, 1.0f);
    EXPECT_EQ(+e0.Box[2], 4.0f);
    EXPECT_EQ(+e0.Box[3], 6.0f);
    EXPECT_EQ(+e0.MiddleHeight, 3.0f);
    EXPECT_EQ(+e0.LinkDistance, 2.0f);
    EXPECT_EQ(e0.SideMark, 252);
    LoadPathEntry(*table, 1);
    const TPathEntry e1 = table->Entry;
    EXPECT_EQ(e1.FirstRecord, 5);
    EXPECT_EQ(+e1.LinkDistance, 7.0f);
    EXPECT_EQ(e1.SideMark, 251);
    // The tool record behind the path is no point of it.
    EXPECT_EQ(e1.LastRecord, 6);
    EXPECT_EQ(+e1.EndX, 6.0f);
    FreePathTable(*table);
    recs.resize(3);
    a.Count = 3;
    BuildPathTable(a, last, *table, 2.0f);
    EXPECT_EQ(ResultCode, 1103);
    EXPECT_EQ(last, -1);
}

class Ordering : public VecTest {
  protected:
    std::vector<TVectorRecord> Order(const std::vector<TVectorRecord>& paths,
                                     const std::vector<TVectorRecord>& contours, float d,
                                     bool alwaysLink = false, bool forward = true) {
        WriteRecords("A.TMP", paths);
        WriteRecords("C.TMP", contours);
        WriteFile("B.TMP", "");
        OrderPathsNearest("A.TMP", "B.TMP", "C.TMP", d, -1, alwaysLink, forward);
        return ReadRecords("B.TMP");
    }
};

std::vector<TVectorRecord> Line(float x0, float y0, float x1, float y1) {
    return {R(OpMove, x0, y0), R(OpLine, x1, y1)};
}

std::vector<TVectorRecord> CatPaths(std::initializer_list<std::vector<TVectorRecord>> parts) {
    std::vector<TVectorRecord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The ops and starting points of the written records, for comparing orders.
std::string Trace(const std::vector<TVectorRecord>& recs) {
    std::string s;
    for (const TVectorRecord& r : recs)
        s += (r.Op == OpMove ? "M" : "L") + std::to_string(static_cast<int>(r.X)) + "," +
             std::to_string(static_cast<int>(r.Y)) + " ";
    return s;
}

TEST_F(Ordering, NearestFirstJoinedWhereTheLinkIsShortAndClear) {
    // Four short lines out of order along the X axis, gaps of 1 between them.
    const auto a = Line(0, 0, 2, 0), b = Line(3, 0, 5, 0), c = Line(6, 0, 8, 0),
               d = Line(9, 0, 11, 0);
    const auto scrambled = CatPaths({a, c, d, b});
    struct Case {
        const char* what;
        std::vector<TVectorRecord> contours;
        float distance;
        bool alwaysLink, forward;
        const char* expected;
    } cases[] = {
        {"gaps below 0.7 d: one run",
         {},
         2.0f,
         false,
         true,
         "M0,0 L2,0 L3,0 L5,0 L6,0 L8,0 L9,0 L11,0 "},
        // A refused link starts the next run with the first path left in table order.
        {"gaps beyond 0.7 d: moves",
         {},
         1.0f,
         false,
         true,
         "M0,0 L2,0 M6,0 L8,0 M9,0 L11,0 M3,0 L5,0 "},
        {"always linked", {}, 0.01f, true, true, "M0,0 L2,0 L3,0 L5,0 L6,0 L8,0 L9,0 L11,0 "},
        // A contour across the gap between b and c refuses that link: c opens a new run.
        {"a refused link", Line(5.5f, -1, 5.5f, 1), 2.0f, false, true,
         "M0,0 L2,0 L3,0 L5,0 M6,0 L8,0 L9,0 L11,0 "},
        // Touching the contour at the link's very end counts as crossing.
        {"a link touching a contour", Line(6, -1, 6, 1), 2.0f, true, true,
         "M0,0 L2,0 L3,0 L5,0 M6,0 L8,0 L9,0 L11,0 "},
        {"backward from the last path",
         {},
         1.0f,
         false,
         false,
         "M3,0 L5,0 M9,0 L11,0 M6,0 L8,0 M0,0 L2,0 "},
        {"backward, gaps below 0.7 d",
         {},
         2.0f,
         false,
         false,
         "M3,0 L5,0 L6,0 L8,0 L9,0 L11,0 M0,0 L2,0 "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto out = Order(scrambled, k.contours, k.distance, k.alwaysLink, k.forward);
        EXPECT_EQ(ResultCode, 0);
        EXPECT_EQ(Trace(out), k.expected);
        EXPECT_FALSE(Exists("A.TMP")) << "the source is deleted";
    }
}

TEST_F(Ordering, LayerMarkersSetTheLinkDistanceOnlyPathsAreCopied) {
    // A marker with Z 10 lets the paths after it be joined over gaps below 7; the first path's
    // gap limit stays 0.7, but it opens the run.
    const auto out = Order(CatPaths({Line(0, 0, 1, 0),
                                     {R(OpLayer, 2, 0, 10)},
                                     Line(6, 0, 7, 0),
                                     {R(OpTool7, 1, 1, 1)},
                                     Line(13, 0, 14, 0),
                                     Line(30, 0, 31, 0)}),
                           {}, 1.0f);
    EXPECT_EQ(Trace(out), "M0,0 L1,0 L6,0 L7,0 L13,0 L14,0 M30,0 L31,0 ");
    // Without the marker every gap is too wide.
    const auto plain =
        Order(CatPaths({Line(0, 0, 1, 0), Line(6, 0, 7, 0), Line(13, 0, 14, 0)}), {}, 1.0f);
    EXPECT_EQ(Trace(plain), "M0,0 L1,0 M6,0 L7,0 M13,0 L14,0 ");
}

TEST_F(Ordering, ASourceTooSmallOrTooLarge) {
    WriteRecords("A.TMP",
                 std::vector<TVectorRecord>{R(OpMove, 0, 0), R(OpLine, 1, 0), R(OpLine, 2, 0)});
    WriteRecords("B.TMP", std::vector<TVectorRecord>{R(OpTool7, 1, 2, 3)});
    OrderPathsNearest("A.TMP", "B.TMP", "C.TMP", 1, -1, false, true);
    EXPECT_EQ(ResultCode, 1103);
    EXPECT_EQ(ReadRecords("B.TMP").size(), 1u);
    EXPECT_FALSE(Exists("A.TMP"));
    // More paths than the table holds: nothing written, and the source is kept.
    std::vector<TVectorRecord> many;
    many.reserve(2 * static_cast<size_t>(kPathTableEntries));
    for (int i = 0; i < kPathTableEntries; ++i) {
        many.push_back(R(OpMove, static_cast<float>(i % 1000), static_cast<float>(i / 1000)));
        many.push_back(
            R(OpLine, static_cast<float>(i % 1000) + 0.5f, static_cast<float>(i / 1000)));
    }
    WriteRecords("A.TMP", many);
    OrderPathsNearest("A.TMP", "B.TMP", "C.TMP", 1, -1, false, true);
    EXPECT_EQ(ResultCode, 1101);
    EXPECT_EQ(ReadRecords("B.TMP").size(), 1u);
    EXPECT_TRUE(Exists("A.TMP"));
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
