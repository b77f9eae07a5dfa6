/*
 * Repeats one shape at the point of each move record in a list of marks and skips the other
 * records. Circles are one polygon computed about the origin and copied with an offset, while
 * holes are computed afresh at each mark, by drilling or by MillHoleAtPoint. The output must be
 * another list than the marks, since it grows while the marks are being read.
 */
#include "kernel/features/MarkHoles.h"

#include "kernel/features/FeaturePaths.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <cmath>

namespace vumo {

void CirclesAtMarks(const std::vector<TVectorRecord>& marks, float diameter,
                    std::vector<TVectorRecord>& out) {
    const float r = diameter / 2;
    TVectorRecord buf[kMaxCurvePoints + 2];
    int16_t count = 0;
    AppendArcPoints(buf, count, r, 0, 0, r, r, 0, kTwoPiF);
    std::vector<TVectorRecord> circle{{OpMove, r, 0, 0}};
    for (int16_t k = 0; k < count; ++k)
        if (k > 0 || buf[k].X != r || buf[k].Y != 0)
            circle.push_back({OpLine, buf[k].X, buf[k].Y, 0});
    if (circle.back().X != r || circle.back().Y != 0) circle.push_back({OpLine, r, 0, 0});
    for (const TVectorRecord& m : marks) {
        if (m.Op != OpMove) continue;
        for (const TVectorRecord& p : circle) out.push_back({p.Op, p.X + m.X, p.Y + m.Y, 0});
    }
}

TMarkHoles HolesAtMarks(const std::vector<TVectorRecord>& marks, const TToolRecord& tool,
                        float toolWidth, float diameter, const TMillFeatureSettings& settings,
                        std::vector<TVectorRecord>& out) {
    TMarkHoles result;
    // Diameter 10 and toolWidth 2 give a path radius of 3. A 10 percent allowance then makes the
    // roughing radius 2.8 and, for a depth of 5, the roughing depth 4.5.
    double r = diameter / 2.0 - toolWidth;
    if (r < -0.001) {
        result.TooWide = true;
        r = 0;
    }
    const float depth = std::max(+tool.FEt, 0.001f);
    // A step of 0 would never reach the depth: the whole depth then in one pass.
    const float step = tool.SMX < 0.01f ? depth : tool.SMX;
    const float allowance = tool.Sof;
    const float rough = static_cast<float>(std::max(0.0, r - toolWidth * allowance / 100));
    for (const TVectorRecord& m : marks) {
        if (m.Op != OpMove) continue;
        if (r <= 0.001) {
            if (!AppendDrillCycle(out, tool, 1, m.X, m.Y, 0, depth, step, tool.Sbh,
                                  settings.FirstPlungeFeed))
                result.CycleCut = true;
            continue;
        }
        // Each hole gets its own list because InsertSlowDownFeed measures the size of the whole
        // list and works back from its end; given out, it would take in the earlier holes as well.
        std::vector<TVectorRecord> hole;
        if (!MillHoleAtPoint(hole, tool, 'L', m.X, m.Y, rough, static_cast<float>(r), 0,
                             depth * (1 - allowance / 100), depth, step, settings.RampAngle,
                             tool.Sbh, settings.FirstPlungeFeed, 1))
            result.CycleCut = true;
        InsertSlowDownFeed(hole, settings, tool.Off, depth, tool.VXY, toolWidth);
        out.insert(out.end(), hole.begin(), hole.end());
    }
    return result;
}

} // namespace vumo
