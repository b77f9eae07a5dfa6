// Records of path files as the output makes them, for the tests and the fuzz targets' seeds: a
// tool name held in a record, and a whole tool block.
#pragma once

#include "state/VecRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

// A record of the kind with its three values.
inline TVectorRecord R(uint8_t op, float x = 0, float y = 0, float z = 0) {
    return TVectorRecord{op, x, y, z};
}
// A square path from its lower left corner: a move and four lines counter-clockwise.
inline std::vector<TVectorRecord> Square(float x, float y, float side) {
    return {R(OpMove, x, y), R(OpLine, x + side, y), R(OpLine, x + side, y + side),
            R(OpLine, x, y + side), R(OpLine, x, y)};
}

// A record holding a short string of up to 11 characters in its data bytes (tool names).
inline TVectorRecord TextRecord(uint8_t op, const std::string& text) {
    TVectorRecord r{op, 0, 0, 0};
    uint8_t bytes[12] = {};
    bytes[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 11));
    std::memcpy(bytes + 1, text.data(), bytes[0]);
    std::memcpy(&r.X, bytes, 12);
    return r;
}

// The records of a tool block as the path files carry it: tool number, cutting depth, clearance,
// feeds in m/min and spindle speed.
inline std::vector<TVectorRecord> ToolBlock(int tool, float depth, float clearance, float feed,
                                            float plungeFeed, float speed,
                                            const std::string& name) {
    auto r = [](uint8_t op, float x = 0, float y = 0, float z = 0) {
        return TVectorRecord{op, x, y, z};
    };
    return {r(OpExtentsMin),
            r(OpExtentsMax),
            r(OpToolHeader),
            r(OpToolNumber),
            r(OpTool1, 1.5f, 0.1f, 30.0f),
            r(OpTool2, 0.0f),
            TextRecord(OpToolName1, name),
            TextRecord(OpToolName2, ""),
            r(OpTool5, 1.5f, 0.1f, 30.0f),
            r(OpTool6, 50, 0, plungeFeed),
            r(OpTool7, feed, depth, clearance),
            r(OpTool8, speed, 0, static_cast<float>(tool))};
}

} // namespace vumo::test
