// Contours grouped for clearing: every outer contour with the holes directly inside it; an
// island in a hole starts a group of its own; short paths are left out; the group file's markers.
#include "kernel/paths/ContourGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using TRecords = std::vector<TVectorRecord>;

void AddSquare(TRecords& r, float x0, float y0, float size) {
    r.push_back({OpMove, x0, y0, 0});
    r.push_back({OpLine, x0 + size, y0, 0});
    r.push_back({OpLine, x0 + size, y0 + size, 0});
    r.push_back({OpLine, x0, y0 + size, 0});
    r.push_back({OpLine, x0, y0, 0});
}

// The lower left corners of the contours of a group, in order.
std::vector<float> Corners(const TRecords& group) {
    std::vector<float> out;
    for (const TVectorRecord& r : group)
        if (r.Op == OpMove) out.push_back(+r.X);
    return out;
}

TEST(ContourGroups, OuterContoursTakeTheirOwnHolesOnly) {
    TRecords c;
    AddSquare(c, 3, 3, 4);            // island in the hole below: a group of its own
    AddSquare(c, 0, 0, 10);           // outer
    AddSquare(c, 2, 2, 6);            // hole of the outer
    AddSquare(c, 20, 0, 5);           // a second outer contour
    AddSquare(c, 21, 1, 1);           // its hole
    AddSquare(c, 23, 1, 1);           // and another
    c.push_back({OpMove, 40, 40, 0}); // a path too short to enclose anything
    c.push_back({OpLine, 41, 40, 0});
    const auto groups = GroupContours(c);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(Corners(groups[0]), (std::vector<float>{3}));
    EXPECT_EQ(Corners(groups[1]), (std::vector<float>{0, 2}));
    EXPECT_EQ(Corners(groups[2]), (std::vector<float>{20, 21, 23}));
}

TEST(ContourGroups, GroupFilesSplitAtTheirMarkers) {
    TRecords file;
    AddSquare(file, 0, 0, 1);
    file.push_back({kContourGroupEnd, 0, 0, 0});
    AddSquare(file, 5, 0, 1);
    file.push_back({kContourGroupEnd, 0, 0, 0});
    AddSquare(file, 9, 0, 1); // a last group without its marker
    const auto groups = SplitContourGroups(file);
    ASSERT_EQ(groups.size(), 3u);
    for (const TRecords& g : groups) {
        EXPECT_EQ(g.size(), 5u);
        EXPECT_TRUE(std::none_of(g.begin(), g.end(),
                                 [](const TVectorRecord& r) { return r.Op == kContourGroupEnd; }));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
