// Replacing the stretch of one path between two picked nodes: by a straight segment (kind 1), a
// corner through a picked point (2), an arc through a picked point (3), nothing (8, the stretch
// is deleted) or a curve that leaves each node along the old stretch (13). The stretch is the
// inner one (from the first node to the second) or, on a closed path, the outer one (from the
// second node around the start to the first).
#pragma once

#include "construct/EditCommon.h"

#include <cstdint>
#include <string_view>

namespace vumo {

enum TPathPartKind : uint8_t {
    PartLine = 1,
    PartCorner = 2,
    PartArc = 3,
    PartDelete = 8,
    PartCurve = 13,
};

struct TPathPartRun {
    int32_t FirstNode = 0; // below SecondNode
    int32_t SecondNode = 0;
    bool Inner = true; // the stretch FirstNode .. SecondNode, else the one around the start
    bool Closed = false;
    bool ThreeD = false; // both nodes are op-12 points
    float StartZ = 0;    // the start's link (feature link or path code)
};

// The run for picks nearest to nodes first, second and side (the nodes in any order); false when
// the picks cannot make a stretch (equal nodes, the outer stretch of an open path, a stretch of
// neighbours).
bool PlanPathPart(const TPath& path, int32_t first, int32_t second, int32_t side,
                  TPathPartRun& run);
// The node where the replacement starts and the one where it ends.
const TVectorRecord& PartStartNode(const TPath& path, const TPathPartRun& run);
const TVectorRecord& PartEndNode(const TPath& path, const TPathPartRun& run);
// The path with the stretch replaced by the points (from after the start node to before the end
// node; X and Y are used). On a 3D run the points become op-12 records whose Z runs from the
// start node's Z to the end node's Z in proportion to the length travelled.
TPath RebuildPathPart(const TPath& path, const TPathPartRun& run, uint8_t kind,
                      const TPath& points);

// The points of an arc from s through m to e (without e); none when m lies on s or e or the
// three points are collinear.
TPath ArcPartPoints(const TVectorRecord& s, const TVectorRecord& m, const TVectorRecord& e);
// The tangent handles of a curve replacement: a third of the nodes' distance long, each pointing
// from its node along the old stretch; false when a neighbour coincides with its node.
bool CurvePartHandles(const TPath& path, const TPathPartRun& run, TVectorRecord& startHandle,
                      TVectorRecord& endHandle);
// The curve points (without the end node): quadratic through the shaping point, or quartic with
// the two handles; n steps.
TPath CurvePartPoints(const TVectorRecord& s, const TVectorRecord& h1, const TVectorRecord& m,
                      const TVectorRecord& h2, const TVectorRecord& e, bool quartic, int n);

// The turning sense of the path of the smallest X in the records (a probe line through that
// point); false for fewer than 4 records.
bool IsPathCounterClockwiseByProbe(const TPath& records);
bool IsPathFileCounterClockwise(std::string_view file);

// The command: commands 614 (1), 615 (2), 616 (3), 620 (8) and 611 (13).
void ReplacePathPart(uint8_t kind);

} // namespace vumo
