/*
 * Contours are picked out of the records, tested pairwise for which lies inside which, and grouped
 * by nesting depth: an even depth opens a group, an odd depth joins the group of the nearest
 * enclosing contour. The file function loads records, groups them and writes a marker behind each
 * group; the same marker later lets the list be cut into groups again. Records are copied whole,
 * so a contour keeps its points and their order.
 */
#include "kernel/paths/ContourGroups.h"

#include "kernel/paths/ContourSplit.h"
#include "vectordata/DrawingIo.h"

#include <cmath>
#include <limits>

namespace vumo {

namespace {

struct TContour {
    size_t First = 0, Count = 0;
    double Area = 0; // absolute enclosed area, to find the nearest enclosing contour
    int Depth = 0;
    // Index into the contour list; -1 while no other contour encloses this one.
    int Parent = -1;
};

std::vector<TContour> FindContours(const std::vector<TVectorRecord>& r) {
    std::vector<TContour> out;
    for (size_t i = 0; i < r.size();) {
        if (r[i].Op != OpMove) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < r.size() && IsLineOp(r[j].Op)) ++j;
        if (j - i >= 4) {
            TContour c;
            c.First = i, c.Count = j - i;
            double twice = 0;
            for (size_t k = i + 1; k < j; ++k)
                twice += static_cast<double>(r[k - 1].X) * r[k].Y -
                         static_cast<double>(r[k].X) * r[k - 1].Y;
            // The closing edge from the last point back to the first; it adds 0 when the two are
            // equal.
            twice +=
                static_cast<double>(r[j - 1].X) * r[i].Y - static_cast<double>(r[i].X) * r[j - 1].Y;
            c.Area = std::fabs(twice) / 2;
            out.push_back(c);
        }
        i = j;
    }
    return out;
}

} // namespace

std::vector<std::vector<TVectorRecord>> GroupContours(const std::vector<TVectorRecord>& contours) {
    std::vector<TContour> cs = FindContours(contours);
    std::vector<TPath> paths(cs.size());
    for (size_t i = 0; i < cs.size(); ++i)
        paths[i].assign(contours.begin() + static_cast<std::ptrdiff_t>(cs[i].First),
                        contours.begin() + static_cast<std::ptrdiff_t>(cs[i].First + cs[i].Count));
    // Each index keeps a reference to its path, so paths must not grow or change while the indexes
    // are in use.
    std::vector<std::unique_ptr<TContourIndex>> index;
    index.reserve(cs.size());
    for (const TPath& p : paths) index.push_back(std::make_unique<TContourIndex>(p));
    // A contour lies inside another when the midpoint of its first segment does: contours of a
    // clearing do not cross.
    for (size_t i = 0; i < cs.size(); ++i) {
        const TVectorRecord &a = paths[i][0], &b = paths[i][1];
        const double x = (static_cast<double>(a.X) + b.X) / 2,
                     y = (static_cast<double>(a.Y) + b.Y) / 2;
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t j = 0; j < cs.size(); ++j) {
            if (j == i || !InsideContours(*index[j], x, y, true)) continue;
            ++cs[i].Depth;
            // Of several enclosing contours the smallest is the direct parent: with areas 100 and
            // 25 around this one, the 25 wins.
            if (cs[j].Area < nearest) nearest = cs[j].Area, cs[i].Parent = static_cast<int>(j);
        }
    }
    std::vector<std::vector<TVectorRecord>> groups;
    for (size_t i = 0; i < cs.size(); ++i) {
        // Three squares one inside the other have depths 0, 1 and 2: the middle one joins the
        // outer one's group, the innermost opens a second group.
        if (cs[i].Depth % 2 != 0) continue;
        std::vector<TVectorRecord> g = paths[i];
        for (size_t j = 0; j < cs.size(); ++j)
            if (cs[j].Depth % 2 == 1 && cs[j].Parent == static_cast<int>(i))
                g.insert(g.end(), paths[j].begin(), paths[j].end());
        groups.push_back(std::move(g));
    }
    return groups;
}

bool GroupContoursForClearing(std::string_view source, std::string_view target) {
    std::vector<TVectorRecord> in, out;
    if (!LoadRecords(source, in)) return false;
    for (const std::vector<TVectorRecord>& g : GroupContours(in)) {
        out.insert(out.end(), g.begin(), g.end());
        out.push_back(TVectorRecord{kContourGroupEnd, 0, 0, 0});
    }
    return SaveRecords(target, out, false);
}

std::vector<std::vector<TVectorRecord>>
SplitContourGroups(const std::vector<TVectorRecord>& records) {
    std::vector<std::vector<TVectorRecord>> groups;
    std::vector<TVectorRecord> current;
    for (const TVectorRecord& r : records) {
        if (r.Op == kContourGroupEnd) {
            groups.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied before it is filled
            // again.
            current.clear();
        } else {
            current.push_back(r);
        }
    }
    if (!current.empty()) groups.push_back(std::move(current));
    return groups;
}

} // namespace vumo
