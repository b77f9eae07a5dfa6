// Building blocks of the targets' seeds: records, tool blocks and a drawing in work with every
// kind of content, written with the program's own record layouts.
#pragma once

#include "fuzz/FuzzTarget.h"
#include "state/VecRecords.h"
#include "tests/support/PathRecords.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace vumo::fuzz {

// The fixtures of the exchange tests, written by outside tools (see their README), as seeds.
inline std::vector<TSeed> ExchangeFixtures(std::initializer_list<const char*> names) {
    std::vector<TSeed> seeds;
    for (const char* name : names) {
        std::ifstream in(SourceFile("tests/exchange/fixtures/") + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        seeds.push_back({name, ss.str()});
    }
    return seeds;
}

inline TVectorRecord R(uint8_t op, float x = 0, float y = 0, float z = 0) {
    return TVectorRecord{op, x, y, z};
}

using test::TextRecord;
using test::ToolBlock;

// Drawing records of every kind a layer keeps: paths with a feature link, an arc element, a
// Bezier run, an ellipse, a rectangle, a smooth curve and points.
inline std::vector<TVectorRecord> DrawingRecords() {
    return {R(OpMove, 10, 10, -1001),
            R(OpLine, 40, 10),
            R(OpLine, 40, 30),
            R(OpLine, 10, 10),
            R(OpMove, 60, 20),
            R(OpArc, 5, 0, 3.1415f),
            R(OpEmpty, 55, 20),
            R(OpMove, 0, 0),
            R(OpBezier1, 5, 10),
            R(OpBezier2, 15, 10),
            R(OpBezierEnd, 20, 0),
            R(OpMove, 70, 40),
            R(OpEllipse, 6, 3, -1),
            R(OpMove, 5, 40),
            R(OpRectangle, 20, 8),
            R(OpSmooth),
            R(OpSmoothPoint, 1, 1),
            R(OpSmoothPoint, 3, 4),
            R(OpSmooth),
            R(OpPoint, 90, 45),
            R(OpLine3D, 1, 2, -0.5f)};
}

// A path file as the output makes it: a tool block, moves, lines, 3D lines, a plunge.
inline std::vector<TVectorRecord> PathRecords() {
    std::vector<TVectorRecord> v = ToolBlock(1, 0.5f, 2.0f, 1.2f, 0.6f, 18000, "V-CUT 60");
    const std::vector<TVectorRecord> paths = {
        R(OpMove, 10, 10),       R(OpLine, 40, 10),         R(OpLine, 40, 30),
        R(OpLine, 10, 10),       R(OpMove, 50, 50),         R(OpLine, 50.5f, 50.2f),
        R(OpLine, 51, 50.8f),    R(OpLine, 51.2f, 51.6f),   R(OpLine, 51.2f, 52.4f),
        R(OpLine, 51, 53.2f),    R(OpLine3D, 60, 60, 0.3f), R(OpLine3D, 70, 60, 0.6f),
        R(OpAngles, 0, 0.5f, 0), R(OpMove, 5, 5),           R(OpLine, 95, 5)};
    v.insert(v.end(), paths.begin(), paths.end());
    const auto second = ToolBlock(2, 1.0f, 2.0f, 2.0f, 1.0f, 24000, "END MILL 3");
    v.insert(v.end(), second.begin(), second.end());
    v.push_back(R(OpMove, 20, 20));
    v.push_back(R(OpLine, 80, 20));
    return v;
}

} // namespace vumo::fuzz
